#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/ExportFolder.h"
#include "support/QtPrinting.h"
#include "support/SlowPainting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

namespace fs = std::filesystem;

// Waits up to Ms for the condition; whether it came.
bool Within(int Ms, const std::function<bool()>& Condition) {
  QElapsedTimer Clock;
  Clock.start();
  // The condition is tried before the clock is read, so it gets at least one try even when the
  // time is already up.
  while (!Condition()) {
    if (Clock.elapsed() > Ms) return false;
    QThread::msleep(20);
  }
  return true;
}

// Whether the process has ended: gone, or a zombie nobody reaped yet.
bool Dead(qint64 Process) {
  std::ifstream Stat("/proc/" + std::to_string(Process) + "/stat");
  std::string Line;
  // A process that is gone has no stat file, so the read fails and it counts as dead.
  if (!std::getline(Stat, Line)) return true;
  // The line reads like "812 (sleep) Z 1": the state letter stands two places after the bracket
  // that closes the name. The last bracket is searched for because a name may itself contain
  // brackets or spaces.
  const std::size_t Name = Line.rfind(')');
  return Name != std::string::npos && Line.size() > Name + 2 && Line[Name + 2] == 'Z';
}

// An export to clip.mp4 (which holds "old clip") whose stand-in ffmpeg writes its process
// number to ffmpeg.pid and then sleeps, never reading: the export waits on it.
class THungExport {
public:
  // Name sets both the script and its pid file, so two exports can hang in one folder without
  // mixing up their process numbers.
  explicit THungExport(const TExportFolder& F, const QString& Name = "ffmpeg",
                       const QStringList& Options = {})
      : FPidFile(F.Path(Name + ".pid").toStdString()) {
    { std::ofstream(F.Path("clip.mp4").toStdString()) << "old clip"; }
    // $$ is the number of the shell, and exec turns that same process into sleep, so the number in
    // the file stays right. Without exec the sleep would be a child of its own, and killing the
    // noted process would miss it.
    const QString Ffmpeg = F.Script(
        Name, QString("echo $$ > '%1'\nexec sleep 1000").arg(QString::fromStdString(FPidFile)));
    FTool.start(TESSERA_BINARY, QStringList{"export", F.Input(), "-o", F.Path("clip.mp4"),
                                            "--ffmpeg", Ffmpeg, "--quiet"} +
                                    Options);
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // start is recorded and the test goes on.
    EXPECT_TRUE(FTool.waitForStarted());
  }
  ~THungExport() {
    FTool.kill();
    FTool.waitForFinished();
    if (FFfmpeg > 0) kill(static_cast<pid_t>(FFfmpeg), SIGKILL);
  }
  // Waits until ffmpeg runs; its process number.
  qint64 Ffmpeg() {
    // The shell creates the file before echo fills it, so its existence alone is not enough: an
    // empty file would give no number.
    EXPECT_TRUE(Within(20000, [&] { return fs::exists(FPidFile) && fs::file_size(FPidFile) > 0; }));
    std::ifstream(FPidFile) >> FFfmpeg;
    return FFfmpeg;
  }
  QProcess& Tool() { return FTool; }

private:
  std::string FPidFile;
  QProcess FTool;
  qint64 FFfmpeg = 0;
};

TEST(Interrupt, ASignalStopsFfmpegRemovesTheStageAndKeepsTheOldClip) {
  const struct {
    int Signal;
    int Status;
    // The exit codes are 128 plus the signal's number: SIGINT 2 gives 130, SIGTERM 15 gives 143,
    // SIGHUP 1 gives 129.
    const char* Said;
  } Cases[] = {{SIGINT, 130, "stopped by SIGINT"},
               {SIGTERM, 143, "stopped by SIGTERM"},
               {SIGHUP, 129, "stopped by SIGHUP"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Said);
    const TExportFolder F(TwoBlocks());
    THungExport Export(F);
    const qint64 Ffmpeg = Export.Ffmpeg();
    // Without a stage at this point, finding none after the signal would prove nothing.
    ASSERT_FALSE(StagesIn(F.Path("")).isEmpty()) << "the export is under way";
    kill(static_cast<pid_t>(Export.Tool().processId()), C.Signal);
    ASSERT_TRUE(Export.Tool().waitForFinished(10000));
    // A normal exit shows that the tool caught the signal and left by itself; dying from it would
    // be reported as a crash.
    EXPECT_EQ(Export.Tool().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Export.Tool().exitCode(), C.Status);
    EXPECT_TRUE(QString::fromUtf8(Export.Tool().readAllStandardError()).contains(C.Said));
    EXPECT_TRUE(Within(2000, [&] { return Dead(Ffmpeg); })) << "ffmpeg was stopped";
    EXPECT_EQ(StagesIn(F.Path("")), QStringList());
    EXPECT_EQ(FileBytes(F.Path("clip.mp4").toStdString()), "old clip");
  }
}

TEST(Interrupt, ASignalEndsARenderAndKeepsTheOldPicture) {
  const TExportFolder F(SlowPainting());
  const std::string Out = F.Path("out.png").toStdString();
  { std::ofstream(Out) << "old picture"; }
  QProcess Render;
  Render.start(TESSERA_BINARY, {"render", F.Input(), "-o", QString::fromStdString(Out)});
  ASSERT_TRUE(Render.waitForStarted());
  // There is no pid file to wait for here, so a fixed pause lets the render get going. The
  // painting has to take longer than this, or the run would end with 0 before the signal.
  QThread::msleep(300);
  kill(static_cast<pid_t>(Render.processId()), SIGTERM);
  ASSERT_TRUE(Render.waitForFinished(10000));
  EXPECT_EQ(Render.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Render.exitCode(), 143);
  EXPECT_EQ(FileBytes(Out), "old picture");
  EXPECT_EQ(StagesIn(F.Path("")), QStringList());
}

// Killed outright, tessera can clean nothing up: ffmpeg dies with it all the same, and the
// next run into the folder removes the stage it left, but not that of a run still alive.
TEST(Interrupt, AKilledRunLeavesNoFfmpegAndItsStageGoesWithTheNextRun) {
  const TExportFolder F(TwoBlocks());
  // Started first and waited for, so that the list taken next holds the stage of this run and no
  // other.
  THungExport Alive(F, "ffmpeg-alive");
  Alive.Ffmpeg();
  const QStringList AliveStage = StagesIn(F.Path(""));
  THungExport Killed(F);
  const qint64 Ffmpeg = Killed.Ffmpeg();
  ASSERT_EQ(StagesIn(F.Path("")).size(), 2);
  // SIGKILL cannot be caught, so none of the tool's own clean-up runs.
  kill(static_cast<pid_t>(Killed.Tool().processId()), SIGKILL);
  ASSERT_TRUE(Killed.Tool().waitForFinished(10000));
  EXPECT_TRUE(Within(2000, [&] { return Dead(Ffmpeg); })) << "ffmpeg died with tessera";
  EXPECT_EQ(StagesIn(F.Path("")).size(), 2) << "nothing could remove the killed run's stage";

  // The output has another name than the killed run's clip.mp4, so what is cleared goes by the
  // folder and not by the output's name.
  const ToolResult Next = Tessera({"export", F.Input(), "-o", F.Path("frames"), "--quiet"});
  EXPECT_EQ(Next.Status, 0) << Next.Err.toStdString();
  EXPECT_EQ(StagesIn(F.Path("")), AliveStage) << "the dead run's stage went, the live run's stayed";
}

// The time limit ends a run whatever it is doing, a long replay step or a wait for a hung
// ffmpeg, with a clear message and nothing written.
TEST(TimeLimit, EndsARunWithAClearMessageAndNothingWritten) {
  const TExportFolder F(SlowPainting());
  const QString Limit = "--time-limit", Half = "0.5";
  const QString Out = F.Path("out.png"), Clip = F.Path("clip.mp4");
  const struct {
    const char* Name;
    QStringList Arguments;
    QString Output;
  } Cases[] = {
      {"render", {"render", F.Input(), "-o", Out, Limit, Half}, Out},
      {"info", {"info", F.Input(), "--thumbnail", Out, Limit, Half}, Out},
      {"export", {"export", F.Input(), "-o", Clip, "--quiet", Limit, Half}, Clip},
  };
  for (const auto& C : Cases) {
    { std::ofstream(C.Output.toStdString()) << "old"; }
    QElapsedTimer Clock;
    Clock.start();
    const ToolResult R = Tessera(C.Arguments);
    // Ten times the limit leaves room for a slow machine while still telling a stopped run from
    // one that went on.
    EXPECT_LT(Clock.elapsed(), 5000) << C.Name;
    EXPECT_EQ(R.Status, 1) << C.Name;
    EXPECT_TRUE(R.Err.contains(F.Input() + ": stopped, the time limit of 0.5 s ran out"))
        << C.Name << ": " << R.Err.toStdString();
    EXPECT_EQ(FileBytes(C.Output.toStdString()), "old") << C.Name;
    EXPECT_EQ(StagesIn(F.Path("")), QStringList()) << C.Name;
  }

  const TExportFolder Small(TwoBlocks());
  // Here the recording is short, so the half second runs out while the tool waits on an ffmpeg
  // that does not read.
  THungExport Hung(Small, "ffmpeg", {Limit, Half});
  const qint64 Ffmpeg = Hung.Ffmpeg();
  ASSERT_TRUE(Hung.Tool().waitForFinished(5000));
  EXPECT_EQ(Hung.Tool().exitCode(), 1);
  EXPECT_TRUE(Within(2000, [&] { return Dead(Ffmpeg); })) << "the hung ffmpeg was stopped";
  EXPECT_EQ(FileBytes(Small.Path("clip.mp4").toStdString()), "old clip");
  EXPECT_EQ(StagesIn(Small.Path("")), QStringList());

  const TempPath Png(".png");
  EXPECT_EQ(
      Tessera({"render", Small.Input(), "-o", QString::fromStdString(Png.Path()), Limit, "10"})
          .Status,
      0)
      << "within the limit";
}

}  // namespace
