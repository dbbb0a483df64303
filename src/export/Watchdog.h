#pragma once

#include <sys/types.h>

#include <QString>

#include <mutex>
#include <string>

// Ends a command cleanly when it is interrupted or runs out of time. A thread of its own
// waits for SIGINT, SIGTERM, SIGHUP and the time limit's SIGALRM, which every other thread
// blocks. On one it kills and reaps the ffmpeg runs, removes everything staged, says why on
// stderr and ends the process at once: with 128 + the signal's number for a signal, 1 for
// the time limit. So neither a long replay step nor a hung ffmpeg can hold it up, and
// nothing partial is left. An output being put in place is finished first; once the command
// is done (EndWatchdog), its outcome stands.

// Starts the watchdog; main calls it before any other thread exists. Also ignores SIGPIPE,
// so that a write to a pipe whose reader is gone fails with EPIPE and the writer decides.
void StartWatchdog();
// The command is done: a later signal no longer changes its outcome.
void EndWatchdog();
// Ends the command once Seconds have passed since the call, saying "File: ...". False
// without a watchdog.
bool SetTimeLimit(double Seconds, const QString& File);

// While it lives, Path is removed when the command is ended early.
class TStagedPath {
public:
  explicit TStagedPath(std::string Path);
  ~TStagedPath();
  TStagedPath(const TStagedPath&) = delete;
  TStagedPath& operator=(const TStagedPath&) = delete;

private:
  std::string FPath;
};

// While it lives, the child process is killed and reaped when the command is ended early.
class TWatchedChild {
public:
  explicit TWatchedChild(pid_t Child);
  ~TWatchedChild();
  TWatchedChild(const TWatchedChild&) = delete;
  TWatchedChild& operator=(const TWatchedChild&) = delete;

private:
  int FHandle;  // a pidfd: it names this process even after its number is reused
};

// Held while a staged output is renamed into place, so that an ending command does not
// remove the files of a folder being renamed.
std::unique_lock<std::mutex> HoldOffEnding();
