/*
 * Checks that a lock on a path has one holder at a time and ends with that holder, first between
 * objects in one process, then against a forked child that is killed while holding it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileLock.h"
#include "support/TempFile.h"

TEST(FileLock, OneHolderAtATimeUntilItLetsGo) {
  const TempPath Path("");
  auto First = std::make_unique<TFileLock>(Path.Path());
  EXPECT_EQ(First->TryLock(), TFileLock::TResult::Held);
  EXPECT_TRUE(First->Held());
  EXPECT_EQ(First->TryLock(), TFileLock::TResult::Held);
  // A second object in the same process is refused just as another process would be.
  TFileLock Second(Path.Path());
  EXPECT_EQ(Second.TryLock(), TFileLock::TResult::HeldElsewhere);
  EXPECT_FALSE(Second.Held());
  First.reset();
  EXPECT_EQ(Second.TryLock(), TFileLock::TResult::Held);

  TFileLock Nowhere("/nonexistent-folder/lock");
  EXPECT_EQ(Nowhere.TryLock(), TFileLock::TResult::Unavailable);
}

// Whatever a lock file says, and whoever it names, only a live holder counts: one that was
// killed holds nothing.
TEST(FileLock, ALockOfAKilledHolderAndAnyContentAreNoHindrance) {
  const TempPath Path("");
  std::ofstream(Path.Path()) << "1\ntessera-viewer\nsomehost\n";
  int Ready[2];
  ASSERT_EQ(::pipe(Ready), 0);
  const pid_t Holder = ::fork();
  ASSERT_GE(Holder, 0);
  if (Holder == 0) {
    TFileLock Lock(Path.Path());
    const char Held = Lock.TryLock() == TFileLock::TResult::Held ? 'y' : 'n';
    static_cast<void>(::write(Ready[1], &Held, 1));
    ::pause();
    ::_exit(0);
  }
  char Held = 0;
  // Blocks until the child has tried its lock, so the parent's attempt cannot come first.
  ASSERT_EQ(::read(Ready[0], &Held, 1), 1);
  EXPECT_EQ(Held, 'y');
  TFileLock Mine(Path.Path());
  EXPECT_EQ(Mine.TryLock(), TFileLock::TResult::HeldElsewhere);
  ::kill(Holder, SIGKILL);
  ::waitpid(Holder, nullptr, 0);
  // SIGKILL runs no destructor; waiting for the child first makes sure its descriptors are closed.
  EXPECT_EQ(Mine.TryLock(), TFileLock::TResult::Held);
  ::close(Ready[0]);
  ::close(Ready[1]);
}
