#include "OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// As many links as the kernel follows in one name.
constexpr int MaxLinks = 40;
constexpr std::size_t StageRandomPart = 6;

QString SystemError(int Error = errno) { return QString::fromLocal8Bit(std::strerror(Error)); }

std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string WithoutTrailingSlashes(std::string Path) {
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  return Path;
}

// The links of /proc name open descriptors: they are opened as they stand, never followed
// by hand.
bool InProc(const std::string& Link) {
  const std::unique_ptr<char, decltype(&std::free)> Folder(
      realpath(FolderOf(Link).c_str(), nullptr), &std::free);
  return Folder &&
         (std::strcmp(Folder.get(), "/proc") == 0 || std::strncmp(Folder.get(), "/proc/", 6) == 0);
}

// A link in a folder that anyone may write into but only owners may delete from (/tmp),
// owned by neither this user nor the folder's owner: it may have been planted.
bool PlantedLink(const std::string& Link, const struct stat& LinkInfo) {
  struct stat Folder {};
  if (stat(FolderOf(Link).c_str(), &Folder) != 0) return false;
  const bool Shared = (Folder.st_mode & S_ISVTX) != 0 && (Folder.st_mode & S_IWOTH) != 0;
  return Shared && LinkInfo.st_uid != geteuid() && LinkInfo.st_uid != Folder.st_uid;
}

TOutputKind KindOf(mode_t Mode) {
  if (S_ISREG(Mode)) return TOutputKind::Regular;
  if (S_ISDIR(Mode)) return TOutputKind::Folder;
  if (S_ISCHR(Mode) || S_ISFIFO(Mode)) return TOutputKind::Stream;
  return TOutputKind::Other;
}

// Writes all of Bytes to Descriptor and closes it; 0, or the error that stopped either.
int WriteAndClose(int Descriptor, const QByteArray& Bytes) {
  int Failure = WriteAll(Descriptor, Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
  if (close(Descriptor) != 0 && Failure == 0 && errno != EINTR) Failure = errno;
  return Failure;
}

// Whether an opened output is still what was resolved: a device or a FIFO, or behind an
// open descriptor's name a regular file too.
bool StillStraight(int Descriptor, TOutputKind Kind) {
  struct stat Info {};
  if (fstat(Descriptor, &Info) != 0) return false;
  return KindOf(Info.st_mode) == TOutputKind::Stream ||
         (Kind == TOutputKind::Descriptor && S_ISREG(Info.st_mode));
}

// Writes into a device, a FIFO or an open descriptor's file as it stands.
TWriteResult WriteStraight(const TOutputTarget& Target, const QByteArray& Bytes, QString& Error) {
  const bool Append = Target.Kind == TOutputKind::Descriptor;
  // Not waiting in open: a FIFO nobody reads from is refused at once.
  const int Flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (Append ? O_APPEND : 0);
  const int Descriptor = open(Target.Path.c_str(), Flags);
  if (Descriptor < 0) {
    Error = errno == ENXIO ? QString("nothing reads from it") : SystemError();
    return TWriteResult::Failed;
  }
  if (!StillStraight(Descriptor, Target.Kind)) {
    close(Descriptor);
    Error = "changed while it was opened";
    return TWriteResult::Failed;
  }
  fcntl(Descriptor, F_SETFL, fcntl(Descriptor, F_GETFL) & ~O_NONBLOCK);
  const int Failure = WriteAndClose(Descriptor, Bytes);
  if (Failure == 0) return TWriteResult::Written;
  if (Failure == EPIPE) return TWriteResult::ReaderGone;
  Error = SystemError(Failure);
  return TWriteResult::Failed;
}

bool IsStageName(const char* Name) {
  const std::size_t Prefix = sizeof StagePrefix - 1;
  return std::strncmp(Name, StagePrefix, Prefix) == 0 &&
         std::strlen(Name) == Prefix + StageRandomPart;
}

// Removes this user's stage folders in Folder that no live run holds.
void RemoveDeadStages(const std::string& Folder) {
  struct TCloseListing {
    void operator()(DIR* Listing) const { closedir(Listing); }
  };
  const std::unique_ptr<DIR, TCloseListing> Listing(opendir(Folder.c_str()));
  if (!Listing) return;
  while (const dirent* Entry = readdir(Listing.get())) {
    if (!IsStageName(Entry->d_name)) continue;
    const int Stage = openat(dirfd(Listing.get()), Entry->d_name,
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Stage < 0) continue;
    struct stat Info {};
    if (fstat(Stage, &Info) == 0 && Info.st_uid == geteuid() &&
        flock(Stage, LOCK_EX | LOCK_NB) == 0) {
      std::error_code Ignored;
      std::filesystem::remove_all(Folder + "/" + Entry->d_name, Ignored);
    }
    close(Stage);
  }
}

// Makes a stage folder in Folder and locks it; its path and open descriptor, or an error.
bool MakeStage(const std::string& Folder, std::string& Path, int& Descriptor, QString& Error) {
  // A dead run's sweep may take a stage folder between its making and its locking; the
  // name then no longer leads to the folder locked, and another one is made.
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    std::string Template = Folder + "/" + StagePrefix + std::string(StageRandomPart, 'X');
    if (!mkdtemp(Template.data())) {
      Error = SystemError();
      return false;
    }
    Descriptor = open(Template.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat Held {};
    struct stat Named {};
    const bool Locked = Descriptor >= 0 && flock(Descriptor, LOCK_EX) == 0 &&
                        fstat(Descriptor, &Held) == 0 && lstat(Template.c_str(), &Named) == 0 &&
                        Held.st_ino == Named.st_ino && Held.st_dev == Named.st_dev;
    if (Locked) {
      Path = Template;
      return true;
    }
    if (Descriptor >= 0) close(Descriptor);
    Descriptor = -1;
  }
  Error = "cannot lock a stage folder";
  return false;
}

// Flushes a staged file, or every file of the staged folder's file system, to disk.
int Flush(int Stage, const std::string& Name) {
  const int Entry = openat(Stage, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (Entry < 0) return errno;
  struct stat Info {};
  int Failure = fstat(Entry, &Info) == 0 ? 0 : errno;
  if (Failure == 0 && (S_ISDIR(Info.st_mode) ? syncfs(Entry) : fsync(Entry)) != 0) Failure = errno;
  close(Entry);
  return Failure;
}

// The replaced output's permissions go to the staged entry, and its owner too when the
// super-user replaces another user's file.
void KeepModeOf(const std::string& Target, int Stage, const std::string& Name) {
  struct stat Old {};
  if (stat(Target.c_str(), &Old) != 0) return;
  if (geteuid() == 0) {
    [[maybe_unused]] const int Kept =
        fchownat(Stage, Name.c_str(), Old.st_uid, Old.st_gid, AT_SYMLINK_NOFOLLOW);
  }
  // After the owner, whose change clears the set-id bits.
  fchmodat(Stage, Name.c_str(), Old.st_mode & 07777, 0);
}

int FlushFolder(const std::string& Folder) {
  const int Descriptor = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Descriptor < 0) return errno;
  const int Failure = fsync(Descriptor) == 0 ? 0 : errno;
  close(Descriptor);
  return Failure;
}

}  // namespace

bool ResolveOutput(const std::string& Path, TOutputTarget& Target, QString& Error) {
  Target = {};
  Target.Slash = Path.size() > 1 && Path.back() == '/';
  std::string Name = WithoutTrailingSlashes(Path);
  for (int Links = 0; Links <= MaxLinks; ++Links) {
    Target.Path = Name;
    struct stat Info {};
    if (lstat(Name.c_str(), &Info) != 0) return true;  // missing, or its folder says why later
    if (!S_ISLNK(Info.st_mode)) {
      Target.Kind = KindOf(Info.st_mode);
      return true;
    }
    if (InProc(Name)) {
      struct stat Opened {};
      if (stat(Name.c_str(), &Opened) == 0) Target.Kind = KindOf(Opened.st_mode);
      if (Target.Kind == TOutputKind::Regular) Target.Kind = TOutputKind::Descriptor;
      return true;
    }
    if (PlantedLink(Name, Info)) {
      Error = "is another user's link in a shared folder";
      return false;
    }
    std::string Text(PATH_MAX, '\0');
    const ssize_t Length = readlink(Name.c_str(), Text.data(), Text.size());
    if (Length < 0) {
      Error = SystemError();
      return false;
    }
    Text.resize(static_cast<std::size_t>(Length));
    Name = WithoutTrailingSlashes(Text.front() == '/' ? Text : FolderOf(Name) + "/" + Text);
  }
  Error = SystemError(ELOOP);
  return false;
}

TWriteResult WriteOutputFile(const std::string& Path, const QByteArray& Bytes, QString& Error) {
  TOutputTarget Target;
  if (!ResolveOutput(Path, Target, Error)) return TWriteResult::Failed;
  switch (Target.Kind) {
    case TOutputKind::Folder: Error = "is a folder"; return TWriteResult::Failed;
    case TOutputKind::Other:
      Error = "is neither a file, a device nor a FIFO";
      return TWriteResult::Failed;
    case TOutputKind::Stream:
    case TOutputKind::Descriptor: return WriteStraight(Target, Bytes, Error);
    case TOutputKind::Missing:
    case TOutputKind::Regular: break;
  }
  if (Target.Slash) {
    Error = "names a folder";
    return TWriteResult::Failed;
  }
  TOutputStage Stage(Target.Path);
  const bool Done = Stage.Ready(Error) && WriteFileAt(Stage.Folder(), "file", Bytes, Error) &&
                    Stage.Commit("file", Error);
  return Done ? TWriteResult::Written : TWriteResult::Failed;
}

int WriteAll(int Descriptor, const char* Data, std::size_t Size) {
  while (Size > 0) {
    const ssize_t Written = write(Descriptor, Data, Size);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return Written < 0 ? errno : EIO;
    Data += Written;
    Size -= static_cast<std::size_t>(Written);
  }
  return 0;
}

bool WriteFileAt(int Folder, const std::string& Name, const QByteArray& Bytes, QString& Error) {
  const int File = openat(Folder, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (File < 0) {
    Error = SystemError();
    return false;
  }
  const int Failure = WriteAndClose(File, Bytes);
  if (Failure == 0) return true;
  Error = SystemError(Failure);
  return false;
}

TOutputStage::TOutputStage(std::string Target) : FTarget(std::move(Target)) {
  const std::string Folder = FolderOf(FTarget);
  RemoveDeadStages(Folder);
  QString Error;
  if (!MakeStage(Folder, FPath, FFolder, Error)) {
    FError = "cannot write beside it: " + Error;
    return;
  }
  FStaged = std::make_unique<TStagedPath>(FPath);
}

TOutputStage::~TOutputStage() {
  if (FPath.empty()) return;
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
  FStaged.reset();  // only once it is gone: a command ended meanwhile removes it too
  close(FFolder);
}

bool TOutputStage::Ready(QString& Error) const {
  if (FError.isEmpty()) return true;
  Error = FError;
  return false;
}

bool TOutputStage::Commit(const std::string& Name, QString& Error) {
  return PutInPlace(Name, 0, Error);
}

bool TOutputStage::Exchange(const std::string& Name, QString& Error) {
  return PutInPlace(Name, RENAME_EXCHANGE, Error);
}

bool TOutputStage::PutInPlace(const std::string& Name, unsigned Flags, QString& Error) {
  int Failure = Flush(FFolder, Name);
  if (Failure == 0) {
    KeepModeOf(FTarget, FFolder, Name);
    const auto Ending = HoldOffEnding();
    if (renameat2(FFolder, Name.c_str(), AT_FDCWD, FTarget.c_str(), Flags) != 0) Failure = errno;
  }
  if (Failure == 0) Failure = FlushFolder(FolderOf(FTarget));
  if (Failure == 0) return true;
  Error = "cannot put the result in place: " + SystemError(Failure);
  return false;
}
