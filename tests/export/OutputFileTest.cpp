/*
 * Sends bytes through WriteOutputFile to different kinds of path and checks what the path, and
 * whatever it leads to, holds afterwards. A table pairs a Make step that sets up the path with the
 * expected error text and a Check step, and one loop runs the rows, skipping those the user has no
 * rights to set up. Further tests cover a pipe without a reader and TOutputStage: clearing stages
 * left behind, and swapping a folder with a staged one.
 */
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "export/OutputFile.h"
#include "support/QtPrinting.h"
#include "support/SpecialFiles.h"
#include "support/TempFile.h"

namespace {

namespace fs = std::filesystem;

// New is 11 bytes and Old 32, so writing over Old in place without cutting the file would leave 21
// old bytes behind and fail the comparison.
const QByteArray New("new content");
const QByteArray Old("old content, longer than the new");

void Put(const std::string& Path, const QByteArray& Bytes, mode_t Mode = 0644) {
  // The temporary stream closes at the end of this statement, so the bytes are written before the
  // mode changes. The chmod then sets the exact bits whatever the umask.
  std::ofstream(Path, std::ios::binary) << Bytes.toStdString();
  chmod(Path.c_str(), Mode);
}

ino_t Inode(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 ? Info.st_ino : 0;
}

mode_t Permissions(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

TEST(OutputFile, ReplacesFilesWritesIntoDevicesAndFifosAndWritesThroughLinks) {
  const TempPath Root("");
  const std::string D = Root.Path();
  fs::create_directory(D);
  const bool Root_ = geteuid() == 0;
  struct TCase {
    const char* Name;
    const char* Out;                                   // in the test's folder
    std::function<bool(const std::string& Out)> Make;  // False: this user cannot make it
    const char* Said;                                  // the error, or "" for success
    std::function<void(const std::string& Out)> Check;
  };
  const std::string Target = D + "/target";
  const auto TargetHoldsNew = [&](const std::string& Out) {
    EXPECT_EQ(KindOfFile(Out), static_cast<mode_t>(S_IFLNK)) << "the link stays";
    EXPECT_EQ(FileBytes(Target), New);
  };
  const auto Unchanged = [&](const std::string& Out) {
    if (KindOfFile(Out) == S_IFREG) {
      EXPECT_EQ(FileBytes(Out), Old);
    }
  };
  // Make and Check of one row share these by reference: Before carries the old inode across the
  // write, and Reader keeps the FIFO's reading end alive until Check has taken the bytes.
  ino_t Before = 0;
  std::unique_ptr<TFifoReader> Reader;
  const TCase Cases[] = {
      {"nothing there", "out", [](auto&) { return true; }, "",
       [](const std::string& Out) { EXPECT_EQ(FileBytes(Out), New); }},
      {"a file, replaced as a whole with its permissions kept", "out",
       [&](const std::string& Out) {
         Put(Out, Old, 0640);
         Before = Inode(Out);
         return true;
       },
       "",
       [&](const std::string& Out) {
         EXPECT_EQ(FileBytes(Out), New);
         // The replacement exists beside the old file before the rename, so the two cannot share
         // an inode number.
         EXPECT_NE(Inode(Out), Before) << "renamed over, not written into";
         EXPECT_EQ(Permissions(Out), 0640u);
       }},
      {"a link to a file", "out",
       [&](const std::string& Out) {
         Put(Target, Old);
         return symlink("target", Out.c_str()) == 0;
       },
       "", TargetHoldsNew},
      {"a dangling link", "out",
       [&](const std::string& Out) { return symlink("target", Out.c_str()) == 0; }, "",
       TargetHoldsNew},
      {"a chain of links, one absolute", "out",
       [&](const std::string& Out) {
         // Out leads to middle by a relative name, and middle to Target by an absolute one. Target
         // itself is not made, so the write has to create it at the end of the chain.
         return symlink(Target.c_str(), (D + "/middle").c_str()) == 0 &&
                symlink("middle", Out.c_str()) == 0;
       },
       "", TargetHoldsNew},
      {"a link loop", "out",
       [&](const std::string& Out) {
         return symlink(fs::path(Out).filename().c_str(), Out.c_str()) == 0;
       },
       "Too many levels of symbolic links", [](auto&) {}},
      {"a folder", "out", [](const std::string& Out) { return fs::create_directory(Out); },
       "is a folder", [](const std::string& Out) { EXPECT_TRUE(fs::is_empty(Out)); }},
      {"a name with a trailing slash", "new/", [](auto&) { return true; }, "names a folder",
       [](const std::string& Out) { EXPECT_FALSE(fs::exists(fs::path(Out).parent_path())); }},
      {"a missing folder", "no/out", [](auto&) { return true; }, "cannot write beside it",
       [](auto&) {}},
      {"a FIFO with a reader", "out",
       [&](const std::string& Out) {
         // The reader must be there before the write: a FIFO opened for writing without one
         // blocks, or fails with ENXIO when opened non-blocking. The next row has no reader and
         // expects an error.
         if (!MakeFifo(Out)) return false;
         Reader = std::make_unique<TFifoReader>(Out);
         return true;
       },
       "",
       [&](const std::string& Out) {
         EXPECT_EQ(Reader->Taken(), New);
         EXPECT_EQ(KindOfFile(Out), static_cast<mode_t>(S_IFIFO));
       }},
      {"a FIFO nobody reads", "out", [](const std::string& Out) { return MakeFifo(Out); },
       "nothing reads from it",
       [](const std::string& Out) { EXPECT_EQ(KindOfFile(Out), static_cast<mode_t>(S_IFIFO)); }},
      {"a character device", "out", [](const std::string& Out) { return MakeNullDevice(Out); }, "",
       [](const std::string& Out) { EXPECT_EQ(KindOfFile(Out), static_cast<mode_t>(S_IFCHR)); }},
      {"another user's link in a shared folder", "out",
       [&](const std::string& Out) {
         Put(Target, Old);
         // Giving the link to another owner takes root, so Root_ comes first and stops other users
         // before the folder's mode changes. 01777 is world-writable with the sticky bit, like
         // /tmp.
         return Root_ && chmod(D.c_str(), 01777) == 0 && symlink("target", Out.c_str()) == 0 &&
                lchown(Out.c_str(), 4242, 4242) == 0;
       },
       "is another user's link in a shared folder",
       [&](const std::string&) { EXPECT_EQ(FileBytes(Target), Old); }},
  };
  for (const TCase& C : Cases) {
    // Rows reuse the names out and target, so what the previous row made has to go first.
    fs::remove_all(D);
    fs::create_directory(D);
    const std::string Out = D + "/" + C.Out;
    Reader.reset();
    if (!C.Make(Out)) {
      std::cout << "skipped, this user cannot make it: " << C.Name << "\n";
      continue;
    }
    QString Error;
    const TWriteResult Result = WriteOutputFile(Out, New, Error);
    // An empty Said stands for success, so one field sets both the result and the message: with
    // "is a folder" the result must be something other than Written.
    EXPECT_EQ(Result == TWriteResult::Written, *C.Said == 0)
        << C.Name << ": " << Error.toStdString();
    EXPECT_TRUE(Error.contains(C.Said)) << C.Name << ": " << Error.toStdString();
    if (*C.Said != 0) Unchanged(Out);
    C.Check(Out);
    EXPECT_EQ(StagesIn(QString::fromStdString(D)), QStringList()) << C.Name;
    chmod(D.c_str(), 0755);
  }
}

TEST(OutputFile, WritingIntoAPipeWhoseReaderIsGoneEndsQuietly) {
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  // With the only reading end closed, a write to the other end gets EPIPE.
  close(Pipe[0]);
  const std::string Name = "/dev/fd/" + std::to_string(Pipe[1]);
  QString Error;
  // Writes to a closed pipe fail with EPIPE here: the test's process ignores SIGPIPE as
  // the tool does.
  const auto Previous = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(WriteOutputFile(Name, New, Error), TWriteResult::ReaderGone) << Error.toStdString();
  signal(SIGPIPE, Previous);
  close(Pipe[1]);
}

TEST(OutputStage, RemovesOnlyStagesThatNoLiveRunHolds) {
  const TempPath Root("");
  const std::string D = Root.Path();
  fs::create_directory(D);
  const std::string Dead = D + "/" + StagePrefix + "abcdef";
  const std::string LookAlike = D + "/" + StagePrefix + "mine, not a stage";
  fs::create_directories(Dead + "/frames");
  Put(Dead + "/frames/frame000001.png", Old);
  fs::create_directory(LookAlike);
  const TOutputStage Live(D + "/a.mp4");
  QString Error;
  ASSERT_TRUE(Live.Ready(Error)) << Error.toStdString();
  // Path("") ends in a slash, so parent_path drops it and filename then gives the stage folder's
  // own name.
  const QString LiveName = QString::fromStdString(fs::path(Live.Path("")).parent_path().filename());

  const TOutputStage Next(D + "/b.mp4");
  ASSERT_TRUE(Next.Ready(Error)) << Error.toStdString();
  // Dead is already there when Live is set up, so either stage may have cleared it. Whether Live
  // is spared depends on Next alone.
  EXPECT_FALSE(fs::exists(Dead)) << "left by a run that died";
  EXPECT_TRUE(fs::exists(LookAlike)) << "not a stage folder's name";
  EXPECT_TRUE(StagesIn(QString::fromStdString(D)).contains(LiveName)) << "held by a live run";
}

TEST(OutputStage, ExchangeSwapsAFolderWithTheOneStagedAndBack) {
  const TempPath Root("");
  const std::string D = Root.Path();
  fs::create_directory(D);
  const std::string Target = D + "/frames";
  fs::create_directory(Target);
  Put(Target + "/old.png", Old);
  TOutputStage Stage(Target);
  QString Error;
  ASSERT_TRUE(Stage.Ready(Error)) << Error.toStdString();
  fs::create_directory(Stage.Path("frames"));
  Put(Stage.Path("frames/new.png"), New);

  ASSERT_TRUE(Stage.Exchange("frames", Error)) << Error.toStdString();
  EXPECT_TRUE(fs::exists(Target + "/new.png"));
  EXPECT_FALSE(fs::exists(Target + "/old.png"));
  EXPECT_TRUE(fs::exists(Stage.Path("frames/old.png"))) << "the old folder waits in the stage";
  // Exchange is its own inverse: the same call again brings old.png back and returns new.png to
  // the stage.
  ASSERT_TRUE(Stage.Exchange("frames", Error)) << Error.toStdString();
  EXPECT_TRUE(fs::exists(Target + "/old.png")) << "swapped back";
  EXPECT_TRUE(fs::exists(Stage.Path("frames/new.png")));
}

}  // namespace
