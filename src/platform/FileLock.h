#pragma once

#include <string>
#include <utility>

// An exclusive lock on a file, held by the kernel for as long as this object keeps the file
// open. It ends with the process however the process ends, so it never goes stale, and no
// process id is ever trusted to tell whether its holder still lives.
class TFileLock {
public:
  enum class TResult { Held, HeldElsewhere, Unavailable };

  explicit TFileLock(std::string Path) : FPath(std::move(Path)) {}
  // Releases the lock. The file stays: were it removed, a later start could lock a new file
  // of the same name while an earlier one still held the old.
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Takes the lock without waiting (creating the file when absent). Unavailable when the
  // file cannot be opened or locked at all.
  [[nodiscard]] TResult TryLock();
  bool Held() const { return FFd >= 0; }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
  int FFd = -1;
};
