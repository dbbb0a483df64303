/*
 * Takes a whole-file flock without waiting and keeps its descriptor open, since closing it ends
 * the lock.
 */
#include "platform/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFileLock::~TFileLock() {
  if (FFd >= 0) ::close(FFd);
}

TFileLock::TResult TFileLock::TryLock() {
  if (Held()) return TResult::Held;
  // O_CLOEXEC matters here: a program started by exec would otherwise inherit the descriptor and
  // prolong the lock.
  const int Fd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (Fd < 0) return TResult::Unavailable;
  int Locked = -1;
  do {
    Locked = ::flock(Fd, LOCK_EX | LOCK_NB);
  } while (Locked != 0 && errno == EINTR);
  if (Locked == 0) {
    FFd = Fd;
    return TResult::Held;
  }
  // Read before close, which may change errno.
  const bool Elsewhere = errno == EWOULDBLOCK;
  ::close(Fd);
  return Elsewhere ? TResult::HeldElsewhere : TResult::Unavailable;
}
