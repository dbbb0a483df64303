#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "Tile.h"

namespace {

int InitialPassThreads() {
  if (const char* Text = std::getenv("TESSERA_COMPOSITE_THREADS")) return std::atoi(Text);
  return std::min(static_cast<int>(std::thread::hardware_concurrency()), 8);
}

int PassThreadCount = InitialPassThreads();

// Set on a thread while it works on a pass: a pass started from within one runs on that
// thread alone, so a task never waits for threads that may all be busy with its own pass.
thread_local bool InPass = false;

// Threads kept for the passes, started as passes first need them: a replay step may run
// several passes, and starting threads for each cost more than a small pass itself. One
// caller's pass at a time; a second caller meanwhile starts threads of its own. The pool
// lives as long as the process, its threads waiting between passes, so that a pass run by
// whatever is torn down at exit still finds it.
class TPassPool {
public:
  TPassPool() = default;
  TPassPool(const TPassPool&) = delete;
  TPassPool& operator=(const TPassPool&) = delete;

  // Runs Work on the calling thread and on Helpers pool threads at once, and returns when
  // all have returned; false, with nothing run, when another caller's pass holds the pool.
  bool TryRun(int Helpers, const std::function<void()>& Work) {
    const std::unique_lock<std::mutex> Busy(FBusy, std::try_to_lock);
    if (!Busy) return false;
    {
      const std::lock_guard<std::mutex> Hold(FLock);
      while (static_cast<int>(FThreads.size()) < Helpers)
        FThreads.emplace_back([this] { Serve(); });
      FWork = &Work;
      FToStart = Helpers;
      ++FPass;
    }
    FWake.notify_all();
    Work();
    std::unique_lock<std::mutex> Hold(FLock);
    FDone.wait(Hold, [this] { return FToStart == 0 && FRunning == 0; });
    FWork = nullptr;
    return true;
  }

private:
  // A pool thread: takes part in each pass that still wants a helper, once.
  void Serve() {
    InPass = true;
    std::uint64_t Seen = 0;
    std::unique_lock<std::mutex> Hold(FLock);
    while (true) {
      FWake.wait(Hold, [&] { return FPass != Seen && FToStart > 0; });
      Seen = FPass;
      --FToStart;
      ++FRunning;
      const std::function<void()>& Work = *FWork;
      Hold.unlock();
      Work();
      Hold.lock();
      if (--FRunning == 0 && FToStart == 0) FDone.notify_all();
    }
  }

  std::mutex FBusy;  // held by the caller whose pass the pool runs
  std::mutex FLock;  // guards what follows
  std::condition_variable FWake, FDone;
  std::vector<std::thread> FThreads;
  const std::function<void()>* FWork = nullptr;
  int FToStart = 0;  // helpers the current pass still wants
  int FRunning = 0;  // helpers in the current pass
  std::uint64_t FPass = 0;
};

TPassPool& Pool() {
  static TPassPool* const Kept = new TPassPool;
  return *Kept;
}

// Marks the calling thread's own share of a pass.
class TInPassScope {
public:
  TInPassScope() { InPass = true; }
  ~TInPassScope() { InPass = false; }
  TInPassScope(const TInPassScope&) = delete;
  TInPassScope& operator=(const TInPassScope&) = delete;
};

// Runs Work on the calling thread and on Helpers threads started for it.
void RunOnNewThreads(int Helpers, const std::function<void()>& Work) {
  std::vector<std::jthread> Workers;
  for (int T = 0; T < Helpers; ++T) Workers.emplace_back([&] {
    const TInPassScope Share;
    Work();
  });
  Work();
}

}  // namespace

int PassThreads() { return PassThreadCount; }

void SetPassThreads(int Count) { PassThreadCount = Count; }

void ParallelFor(int Count, const std::function<void(int)>& Task, int Grain) {
  const int Threads =
      InPass ? 1 : std::clamp(std::min(PassThreads(), Count / std::max(Grain, 1)), 1, 64);
  std::atomic<int> Next{0};
  std::atomic<bool> Failed{false};
  std::exception_ptr Failure;
  std::mutex FailureLock;
  TTileAccount* const Account = TTileAccount::Current();
  const std::function<void()> Work = [&] {
    const TTileAccountScope Scope(Account);
    for (int K; !Failed.load(std::memory_order_relaxed) && (K = Next++) < Count;) {
      try {
        Task(K);
      } catch (...) {
        const std::lock_guard<std::mutex> Hold(FailureLock);
        if (!Failure) Failure = std::current_exception();
        Failed = true;
      }
    }
  };
  if (Threads == 1) {
    Work();
  } else {
    const TInPassScope Share;
    if (!Pool().TryRun(Threads - 1, Work)) RunOnNewThreads(Threads - 1, Work);
  }
  if (Failure) std::rethrow_exception(Failure);
}
