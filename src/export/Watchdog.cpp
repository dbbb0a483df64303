#include "Watchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "OutputFile.h"

namespace {

// How long a killed child may take to be gone before the stage is removed anyway.
constexpr int ReapMs = 5000;

// Held while an output is put in place, and for good once the command is done or ended.
std::mutex GEnding;
// Guards the lists; held for good once the command is being ended.
std::mutex GLock;
std::vector<std::string> GStaged;
std::vector<int> GChildren;  // pidfds
std::string GTimeLimitSaid;
bool GStarted = false;

// Through the system calls themselves: glibc 2.36 declares the wrappers without C linkage.
int OpenProcess(pid_t Process) { return static_cast<int>(syscall(SYS_pidfd_open, Process, 0)); }
void Kill(int Process) { syscall(SYS_pidfd_send_signal, Process, SIGKILL, nullptr, 0); }
// Waits until the process has ended, at most Ms, and reaps it.
void Reap(int Process, int Ms) {
  constexpr auto ByPidfd = static_cast<idtype_t>(3);  // P_PIDFD
  pollfd Ended{Process, POLLIN, 0};
  poll(&Ended, 1, Ms);
  siginfo_t Info{};
  waitid(ByPidfd, static_cast<id_t>(Process), &Info, WEXITED | WNOHANG | __WALL);
}

sigset_t Watched() {
  sigset_t Set;
  sigemptyset(&Set);
  for (int Signal : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&Set, Signal);
  return Set;
}

// Best effort: the process ends whether or not the words get out.
void Say(int Descriptor, const std::string& Text) {
  static_cast<void>(WriteAll(Descriptor, Text.data(), Text.size()));
}

[[noreturn]] void EndNow(int Status, const std::string& Why) {
  // Never given back: nothing is put in place or staged any more.
  GEnding.lock();
  GLock.lock();
  // The command's own threads, still running, say nothing more.
  const int Said = dup(STDERR_FILENO);
  const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(Null, STDOUT_FILENO);
  dup2(Null, STDERR_FILENO);
  for (int Child : GChildren) Kill(Child);
  // Gone before its files are, so that it writes no more of them.
  for (int Child : GChildren) Reap(Child, ReapMs);
  for (const std::string& Path : GStaged) {
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
  }
  // A progress line may stand on the terminal.
  Say(Said, (isatty(Said) == 1 ? "\ntessera: " : "tessera: ") + Why + "\n");
  _exit(Status);
}

void Watch() {
  const sigset_t Set = Watched();
  for (;;) {
    int Signal = 0;
    if (sigwait(&Set, &Signal) != 0) continue;
    if (Signal == SIGALRM) {
      std::string Why;
      {
        std::lock_guard Lock(GLock);
        Why = GTimeLimitSaid;
      }
      EndNow(1, Why);
    }
    EndNow(128 + Signal, std::string("stopped by SIG") + sigabbrev_np(Signal));
  }
}

}  // namespace

void StartWatchdog() {
  const sigset_t Set = Watched();
  pthread_sigmask(SIG_BLOCK, &Set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  std::thread(Watch).detach();
  GStarted = true;
}

void EndWatchdog() { GEnding.lock(); }

bool SetTimeLimit(double Seconds, const QString& File) {
  if (!GStarted) return false;
  {
    std::lock_guard Lock(GLock);
    GTimeLimitSaid =
        QString("%1: stopped, the time limit of %2 s ran out").arg(File).arg(Seconds).toStdString();
  }
  const double Whole = std::floor(Seconds);
  itimerval Timer{};
  Timer.it_value.tv_sec = static_cast<time_t>(Whole);
  Timer.it_value.tv_usec = std::max(static_cast<suseconds_t>((Seconds - Whole) * 1e6),
                                    static_cast<suseconds_t>(Whole == 0 ? 1 : 0));
  return setitimer(ITIMER_REAL, &Timer, nullptr) == 0;
}

TStagedPath::TStagedPath(std::string Path) : FPath(std::move(Path)) {
  std::lock_guard Lock(GLock);
  GStaged.push_back(FPath);
}

TStagedPath::~TStagedPath() {
  std::lock_guard Lock(GLock);
  std::erase(GStaged, FPath);
}

TWatchedChild::TWatchedChild(pid_t Child) : FHandle(OpenProcess(Child)) {
  if (FHandle < 0) return;
  std::lock_guard Lock(GLock);
  GChildren.push_back(FHandle);
}

TWatchedChild::~TWatchedChild() {
  if (FHandle < 0) return;
  {
    std::lock_guard Lock(GLock);
    std::erase(GChildren, FHandle);
  }
  close(FHandle);
}

std::unique_lock<std::mutex> HoldOffEnding() { return std::unique_lock(GEnding); }
