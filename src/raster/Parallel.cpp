#include "Parallel.h"

#include <algorithm>
#include <atomic>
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

}  // namespace

int PassThreads() { return PassThreadCount; }

void SetPassThreads(int Count) { PassThreadCount = Count; }

void ParallelFor(int Count, const std::function<void(int)>& Task, int Grain) {
  const int Threads = std::clamp(std::min(PassThreads(), Count / std::max(Grain, 1)), 1, 64);
  std::atomic<int> Next{0};
  std::atomic<bool> Failed{false};
  std::exception_ptr Failure;
  std::mutex FailureLock;
  TTileAccount* const Account = TTileAccount::Current();
  const auto Work = [&] {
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
  {
    std::vector<std::jthread> Workers;
    for (int T = 1; T < Threads; ++T) Workers.emplace_back(Work);
    Work();
  }
  if (Failure) std::rethrow_exception(Failure);
}
