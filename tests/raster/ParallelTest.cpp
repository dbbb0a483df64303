// The passes' threads: every task once, the caller's tile account on every thread, the first
// failure handed back, a pass from within a task kept on its thread, and callers on several
// threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "raster/Parallel.h"
#include "raster/Tile.h"

namespace {

class ParallelTest : public testing::Test {
protected:
  void SetUp() override { SetPassThreads(4); }
  void TearDown() override { SetPassThreads(FThreads); }

private:
  const int FThreads = PassThreads();
};

// Runs Count tasks and gives how often each ran.
std::vector<int> Runs(int Count) {
  std::vector<std::atomic<int>> Times(static_cast<std::size_t>(Count));
  ParallelFor(Count, [&](int K) { ++Times[static_cast<std::size_t>(K)]; });
  std::vector<int> Result;
  for (const std::atomic<int>& T : Times) Result.push_back(T.load());
  return Result;
}

TEST_F(ParallelTest, EveryTaskRunsOnceUnderTheCallersTileAccount) {
  for (int Pass = 0; Pass < 50; ++Pass)
    ASSERT_EQ(Runs(1000), std::vector<int>(1000, 1)) << "pass " << Pass;
  TTileAccount Tiles;
  const TTileAccountScope Scope(&Tiles);
  std::vector<TTileRef> Made(64);
  ParallelFor(64, [&](int K) {
    Made[static_cast<std::size_t>(K)] = TTile::Uniform(TTileKind::Channel, 1);
  });
  EXPECT_EQ(Tiles.HeldBytes(), 64 * TTile::BytesOf(TTileKind::Channel));
}

TEST_F(ParallelTest, TheFirstFailureIsThrownAndLaterPassesStillRun) {
  // Each task but the failing one takes a millisecond, so the pass would run for a second
  // were tasks still started after the failure: however late the thrower is scheduled, the
  // others cannot run out the tasks before it is seen.
  constexpr int Count = 4000;
  std::atomic<int> Started{0};
  EXPECT_THROW(ParallelFor(Count,
                           [&](int K) {
                             ++Started;
                             if (K == 10) throw std::runtime_error("task 10");
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           }),
               std::runtime_error);
  EXPECT_LT(Started.load(), Count / 2);
  EXPECT_EQ(Runs(500), std::vector<int>(500, 1));
}

TEST_F(ParallelTest, APassFromWithinATaskRunsOnThatTasksThread) {
  std::atomic<int> Inner{0}, Elsewhere{0};
  ParallelFor(8, [&](int) {
    const std::thread::id Outer = std::this_thread::get_id();
    ParallelFor(100, [&](int) {
      ++Inner;
      if (std::this_thread::get_id() != Outer) ++Elsewhere;
    });
  });
  EXPECT_EQ(Inner.load(), 800);
  EXPECT_EQ(Elsewhere.load(), 0);
}

TEST_F(ParallelTest, CallersOnSeveralThreadsEachGetTheirWholePass) {
  std::atomic<int> Wrong{0};
  std::vector<std::jthread> Callers;
  for (int C = 0; C < 3; ++C)
    Callers.emplace_back([&] {
      for (int Pass = 0; Pass < 100; ++Pass)
        if (Runs(300) != std::vector<int>(300, 1)) ++Wrong;
    });
  Callers.clear();  // joins them
  EXPECT_EQ(Wrong.load(), 0);
}

}  // namespace
