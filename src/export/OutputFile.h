#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>

#include "Watchdog.h"

// How every command's output reaches its name, one rule for all:
// - A regular file, or a name where nothing stands yet, is built in a stage folder beside
//   it, flushed to disk and renamed over it: the name holds the old content or the whole
//   new one, never a part, and a failed command leaves the old content.
// - A character device or a FIFO is written straight into and never replaced; so is an
//   open descriptor's name (/dev/stdout, /dev/fd/N), a regular file behind it being
//   appended to, as a shell's redirection expects.
// - A symbolic link is written through: the name it finally points to is what is
//   replaced, and the link stays.

// What stands at an output's name.
enum class TOutputKind {
  Missing,  // nothing yet
  Regular,  // a regular file, replaced as a whole
  Folder,
  Stream,      // a character device or a FIFO, written into
  Descriptor,  // a regular file behind an open descriptor's name, appended to
  Other,       // a block device or a socket: never written
};

struct TOutputTarget {
  std::string Path;  // links followed; no trailing slash
  TOutputKind Kind = TOutputKind::Missing;
  bool Slash = false;  // the name was given with a trailing slash: a folder is meant
};

// Follows the links of Path to the name they end at. False, with Error, when a link cannot
// be followed: a loop, or another user's link in a shared folder such as /tmp (which the
// kernel would not follow either).
[[nodiscard]] bool ResolveOutput(const std::string& Path, TOutputTarget& Target, QString& Error);

enum class TWriteResult {
  Written,
  Failed,      // Error says why
  ReaderGone,  // a pipe's reader went away: the command ends quietly
};

// Writes all Size bytes of Data to Descriptor, again after an interruption; 0, or the error
// that stopped it.
[[nodiscard]] int WriteAll(int Descriptor, const char* Data, std::size_t Size);

// Writes Bytes as the file at Path by the rule above.
[[nodiscard]] TWriteResult WriteOutputFile(const std::string& Path, const QByteArray& Bytes,
                                           QString& Error);

// Creates the file Name in the folder Folder (an open descriptor) and writes Bytes into it.
[[nodiscard]] bool WriteFileAt(int Folder, const std::string& Name, const QByteArray& Bytes,
                               QString& Error);

// A hidden folder beside an output in which the output is built; Commit renames the
// finished result to the output's name, and whatever is left goes with the folder. While
// the stage lives it holds a lock on its folder, so a later run that finds a stage folder
// nobody holds knows it was left by a run that died, and removes it; a command that is
// ended early removes it at once (Watchdog).
class TOutputStage {
public:
  // Target: the output's name with its links followed (TOutputTarget::Path).
  explicit TOutputStage(std::string Target);
  ~TOutputStage();
  TOutputStage(const TOutputStage&) = delete;
  TOutputStage& operator=(const TOutputStage&) = delete;

  [[nodiscard]] bool Ready(QString& Error) const;
  int Folder() const { return FFolder; }  // the stage folder, open
  std::string Path(const std::string& Name) const { return FPath + "/" + Name; }
  // Flushes the staged file or folder Name to disk, renames it to the output (a file or an
  // empty folder there is replaced; its permissions are kept) and flushes the rename.
  [[nodiscard]] bool Commit(const std::string& Name, QString& Error);
  // The same for a folder Name where a folder stands: the two swap names in one step, so the
  // old one is in the stage under Name afterwards (and goes with it) and nothing is lost when
  // the swap fails; a second call swaps them back.
  [[nodiscard]] bool Exchange(const std::string& Name, QString& Error);

private:
  bool PutInPlace(const std::string& Name, unsigned Flags, QString& Error);

  std::string FTarget;
  std::string FPath;  // of the stage folder; empty when it could not be made
  int FFolder = -1;
  std::unique_ptr<TStagedPath> FStaged;
  QString FError;
};

// The name of stage folders: this prefix and six random characters.
inline constexpr char StagePrefix[] = ".tessera-stage-";
