/*
 * Checks how PrivateRuntimeFolder picks a folder that belongs to the user alone. It prefers the
 * runtime folder, then a folder of its own under the temporary one, then one under the cache, and
 * returns an empty string when none will do. Each case starts from a fresh set of good places, may
 * spoil some, and names the one that must win. Further tests cover a strict umask and the
 * environment variables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/PrivateFolder.h"
#include "support/TempFile.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t Nobody = 65534;

// lstat describes a link itself instead of its target. A failed call gives 0, which never equals
// the 0700 the tests expect.
mode_t ModeOf(const std::string& Path) {
  struct stat Info {};
  return ::lstat(Path.c_str(), &Info) == 0 ? (Info.st_mode & 07777) : 0;
}

// A scratch folder holding the three places: run/, tmp/ and cache/ (the last made by the
// code under test when absent).
class TPlaces {
public:
  // chmod follows each creation because the mode of a new folder depends on the umask, and group
  // or other bits would spoil the starting state.
  TPlaces() {
    fs::create_directory(Base());
    ::chmod(Base().c_str(), 0700);
    for (const std::string& Folder : {Runtime(), Temporary()}) {
      fs::create_directory(Folder);
      ::chmod(Folder.c_str(), 0700);
    }
  }
  std::string Base() const { return FScratch.Path(); }
  std::string Runtime() const { return Base() + "/run"; }
  std::string Temporary() const { return Base() + "/tmp"; }
  std::string Cache() const { return Base() + "/cache"; }
  std::string OwnTemporary() const {
    return Temporary() + "/tessera-viewer-" + std::to_string(::getuid());
  }
  std::string OwnCache() const { return Cache() + "/tessera-viewer"; }
  TFolderPlaces Places() const { return {Runtime(), Temporary(), Cache()}; }

private:
  TempPath FScratch{""};
};

}  // namespace

TEST(PrivateFolder, TakesTheFirstPlaceThatIsProvablyTheUsersOwn) {
  struct TCase {
    const char* Name;
    // Runs after the paths are copied into Places and before the choice; it may change the disk,
    // the paths or both.
    std::function<void(const TPlaces&, TFolderPlaces&)> Prepare;
    std::function<std::string(const TPlaces&)> Expected;
    bool NeedsSuperuser = false;
  };
  const auto Runtime = [](const TPlaces& P) { return P.Runtime(); };
  const auto OwnTemporary = [](const TPlaces& P) { return P.OwnTemporary(); };
  const auto OwnCache = [](const TPlaces& P) { return P.OwnCache(); };
  const auto None = [](const TPlaces&) { return std::string(); };
  const auto LooseRuntime = [](const TPlaces& P, TFolderPlaces&) {
    ::chmod(P.Runtime().c_str(), 0755);
  };
  const TCase Cases[] = {
      {"the runtime folder", [](const TPlaces&, TFolderPlaces&) {}, Runtime},
      {"runtime folder open to others", LooseRuntime, OwnTemporary},
      {"runtime folder unset", [](const TPlaces&, TFolderPlaces& F) { F.Runtime.clear(); },
       OwnTemporary},
      {"runtime folder relative", [](const TPlaces&, TFolderPlaces& F) { F.Runtime = "run"; },
       OwnTemporary},
      {"runtime folder absent",
       [](const TPlaces& P, TFolderPlaces&) { fs::remove(P.Runtime()); }, OwnTemporary},
      {"runtime folder is a link to a private one",
       [](const TPlaces& P, TFolderPlaces& F) {
         // The target alone would pass, so the link itself is the ground for refusal.
         fs::create_directory_symlink(P.Runtime(), P.Base() + "/link");
         F.Runtime = P.Base() + "/link";
       },
       OwnTemporary},
      {"own temporary folder already there",
       [](const TPlaces& P, TFolderPlaces& F) {
         ::mkdir(P.OwnTemporary().c_str(), 0700);
         F.Runtime.clear();
       },
       OwnTemporary},
      {"temporary folder shared but sticky",
       [](const TPlaces& P, TFolderPlaces& F) {
         ::chmod(P.Temporary().c_str(), 01777);
         // With the sticky bit only an entry's owner, the folder's owner or the superuser may
         // rename or delete it, so a shared folder will do.
         F.Runtime.clear();
       },
       OwnTemporary},
      {"temporary folder shared, not sticky",
       [](const TPlaces& P, TFolderPlaces& F) {
         ::chmod(P.Temporary().c_str(), 0777);
         // Without the sticky bit anyone could rename or replace the user's folder, so the choice
         // moves on to the cache.
         F.Runtime.clear();
       },
       OwnCache},
      {"a link in place of the own temporary folder",
       [](const TPlaces& P, TFolderPlaces& F) {
         fs::create_directory(P.Base() + "/elsewhere");
         ::chmod((P.Base() + "/elsewhere").c_str(), 0700);
         fs::create_directory_symlink(P.Base() + "/elsewhere", P.OwnTemporary());
         F.Runtime.clear();
       },
       OwnCache},
      {"a file in place of the own temporary folder",
       [](const TPlaces& P, TFolderPlaces& F) {
         std::ofstream(P.OwnTemporary()).put('x');
         F.Runtime.clear();
       },
       OwnCache},
      {"own temporary folder open to others",
       [](const TPlaces& P, TFolderPlaces& F) {
         ::mkdir(P.OwnTemporary().c_str(), 0700);
         ::chmod(P.OwnTemporary().c_str(), 0711);
         // Mode 0711 grants others nothing but passage, and even that rules the folder out.
         F.Runtime.clear();
       },
       OwnCache},
      {"own temporary folder made by another user",
       [](const TPlaces& P, TFolderPlaces& F) {
         ::mkdir(P.OwnTemporary().c_str(), 0700);
         // The mode stays 0700, so only the owner is wrong. Giving a folder away needs the
         // superuser, hence the flag on this case.
         static_cast<void>(::chown(P.OwnTemporary().c_str(), Nobody, Nobody));
         F.Runtime.clear();
       },
       OwnCache, true},
      {"runtime folder of another user",
       [](const TPlaces& P, TFolderPlaces&) {
         static_cast<void>(::chown(P.Runtime().c_str(), Nobody, Nobody));
       },
       OwnTemporary, true},
      {"nothing private anywhere",
       [](const TPlaces& P, TFolderPlaces& F) {
         F.Runtime.clear();
         ::chmod(P.Temporary().c_str(), 0777);
         // A plain file where the cache folder should be stops the last place from being made.
         std::ofstream(P.Cache()).put('x');
       },
       None},
      {"no places at all", [](const TPlaces&, TFolderPlaces& F) { F = {}; }, None},
  };
  for (const TCase& Case : Cases) {
    if (Case.NeedsSuperuser && ::geteuid() != 0) continue;
    const TPlaces P;
    TFolderPlaces Places = P.Places();
    Case.Prepare(P, Places);
    const std::string Chosen = PrivateRuntimeFolder(Places, "tessera-viewer");
    EXPECT_EQ(Chosen, Case.Expected(P)) << Case.Name;
    if (!Chosen.empty()) {
      EXPECT_EQ(ModeOf(Chosen), 0700u) << Case.Name;
    }
  }
}

TEST(PrivateFolder, AFolderMadeUnderATightMaskIsStillUsable) {
  const TPlaces P;
  // mkdir applies the mask: 0700 without the bits of 0277 is 0500, which lacks the owner's write
  // bit, so the mode has to be set afterwards.
  const mode_t Saved = ::umask(0277);
  const bool Made = MakePrivateFolder(P.OwnTemporary());
  ::umask(Saved);
  EXPECT_TRUE(Made);
  EXPECT_EQ(ModeOf(P.OwnTemporary()), 0700u);
  EXPECT_FALSE(MakePrivateFolder("relative/folder"));
}

TEST(PrivateFolder, PlacesComeFromTheEnvironmentButNeverFromTMPDIR) {
  ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  ::setenv("TMPDIR", "/shared/tmp", 1);
  ::setenv("XDG_CACHE_HOME", "/home/u/cache", 1);
  ::setenv("HOME", "/home/u", 1);
  TFolderPlaces Places = FolderPlacesFromEnvironment();
  EXPECT_EQ(Places.Runtime, "/run/user/4242");
  EXPECT_EQ(Places.Temporary, "/tmp");
  EXPECT_EQ(Places.Cache, "/home/u/cache");
  ::setenv("XDG_CACHE_HOME", "relative", 1);
  // A relative XDG_CACHE_HOME counts as unset, and HOME plus /.cache takes its place.
  EXPECT_EQ(FolderPlacesFromEnvironment().Cache, "/home/u/.cache");
  ::unsetenv("XDG_CACHE_HOME");
  ::setenv("HOME", "relative", 1);
  // With HOME relative too there is nothing absolute to build on, and the cache place stays empty.
  EXPECT_EQ(FolderPlacesFromEnvironment().Cache, "");
}
