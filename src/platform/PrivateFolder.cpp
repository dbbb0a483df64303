/*
 * Finds a folder that only the current user can reach, trying the runtime, temporary and cache
 * places in turn. The check runs after mkdir, so a folder that was already there is judged like a
 * new one. An empty string means no such place and drops out because it is not absolute.
 */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsAbsolute(const std::string& Path) { return !Path.empty() && Path.front() == '/'; }

// Path must be absolute, so that a slash is found: "/run/user/" gives "/run", and "/run" gives
// "/".
std::string ParentOf(const std::string& Path) {
  std::string Parent = Path;
  while (Parent.size() > 1 && Parent.back() == '/') Parent.pop_back();
  const std::size_t Slash = Parent.find_last_of('/');
  return Slash == 0 ? "/" : Parent.substr(0, Slash);
}

// Others may rename entries of a folder they can write to, unless it is sticky.
bool KeepsEntriesOfOthers(const std::string& Folder) {
  struct stat Info {};
  if (::stat(Folder.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) return false;
  // A folder's owner can rename its entries whatever the mode, so only this user or root will do.
  if (Info.st_uid != ::getuid() && Info.st_uid != 0) return false;
  const bool OthersWrite = (Info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  // Mode 1777 passes by its sticky bit, 0777 fails.
  return !OthersWrite || (Info.st_mode & S_ISVTX) != 0;
}

std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value ? Value : "";
}

}  // namespace

bool IsPrivateFolder(const std::string& Path) {
  if (!IsAbsolute(Path)) return false;
  struct stat Info {};
  if (::lstat(Path.c_str(), &Info) != 0) return false;
  return S_ISDIR(Info.st_mode) && Info.st_uid == ::getuid() &&
         (Info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && (Info.st_mode & S_IRWXU) == S_IRWXU &&
         KeepsEntriesOfOthers(ParentOf(Path));
}

bool MakePrivateFolder(const std::string& Path) {
  if (!IsAbsolute(Path)) return false;
  // The mask may have taken bits from a folder just made; only one made here is widened.
  if (::mkdir(Path.c_str(), S_IRWXU) == 0) {
    if (::chmod(Path.c_str(), S_IRWXU) != 0) return false;
  } else if (errno != EEXIST) {
    return false;
  }
  return IsPrivateFolder(Path);
}

TFolderPlaces FolderPlacesFromEnvironment() {
  TFolderPlaces Places;
  Places.Runtime = Environment("XDG_RUNTIME_DIR");
  Places.Temporary = "/tmp";
  Places.Cache = Environment("XDG_CACHE_HOME");
  // An unset or relative value falls back to HOME.
  if (!IsAbsolute(Places.Cache)) {
    const std::string Home = Environment("HOME");
    Places.Cache = IsAbsolute(Home) ? Home + "/.cache" : "";
  }
  return Places;
}

std::string PrivateRuntimeFolder(const TFolderPlaces& Places, const std::string& Name) {
  if (IsPrivateFolder(Places.Runtime)) return Places.Runtime;
  if (IsAbsolute(Places.Temporary)) {
    // With Name "app" and user 1000 this is /tmp/app-1000, so users sharing the folder do not
    // collide.
    const std::string Own = Places.Temporary + "/" + Name + "-" + std::to_string(::getuid());
    if (MakePrivateFolder(Own)) return Own;
  }
  if (IsAbsolute(Places.Cache)) {
    // A new account may have no cache folder yet.
    static_cast<void>(::mkdir(Places.Cache.c_str(), S_IRWXU));
    const std::string Own = Places.Cache + "/" + Name;
    // mkdir makes only the last component, so this fails when the cache folder could not be made.
    if (MakePrivateFolder(Own)) return Own;
  }
  return {};
}
