/*
 * Checks what becomes of an output name that is already a device, a FIFO, a link or an open
 * descriptor. The first test takes render, info's thumbnail and demo through one sequence, with a
 * function per command that builds the arguments for a given output name. The kinds of target
 * follow one another under the same name, so each must be removed before the next is made. The
 * second test covers export, which follows links but refuses a FIFO.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <functional>

#include "demo/DemoRecording.h"
#include "support/ExportFolder.h"
#include "support/QtPrinting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool with its standard output appended to the file Out.
int TesseraInto(const QStringList& Arguments, const QString& Out) {
  QProcess P;
  // Append keeps what the file already holds; opening it afresh would empty it before the tool had
  // started, and the "head" check below could not pass.
  P.setStandardOutputFile(Out, QIODevice::Append);
  P.start(TESSERA_BINARY, Arguments);
  // What the tool prints is in the file now, so the status is all there is to hand back.
  return Finished(P, Arguments, 60000).Status;
}

// Every command that writes a file follows one rule for what stands at the output's name:
// a device or a FIFO is written into and stays, a link is written through and stays, an
// open descriptor's name (/dev/fd/N) is written into as it stands.
TEST(OutputTargets, EveryCommandWritesIntoDevicesAndFifosAndThroughLinks) {
  const TExportFolder F(TwoBlocks());
  const std::string D = F.Path("").toStdString();
  const QString Input = F.Input();
  // The recording is a temporary, so its first 16 bytes are copied into the array before the
  // statement ends.
  const QByteArray DemoStart =
      QByteArray(reinterpret_cast<const char*>(DemoRecording().Bytes().data()), 16);
  const struct {
    const char* Name;
    std::function<QStringList(const QString& Out)> Arguments;
    QByteArray Start;  // how the output begins
  } Commands[] = {
      {"render",
       [&](const QString& Out) {
         return QStringList{"render", Input, "-o", Out};
       },
       PngSignature},
      {"info",
       [&](const QString& Out) {
         return QStringList{"info", Input, "--thumbnail", Out};
       },
       PngSignature},
      {"demo",
       [](const QString& Out) {
         return QStringList{"demo", Out};
       },
       DemoStart},
  };
  const std::string Out = D + "/out", Target = D + "/target", Log = D + "/log";
  const QString OutName = QString::fromStdString(Out);
  for (const auto& C : Commands) {
    SCOPED_TRACE(C.Name);
    // Clears what the command before this one left; removing a name that does not exist is no
    // error, which the first round relies on.
    for (const std::string& Made : {Out, Target, Log}) fs::remove(Made);
    // Making a device node takes rights that not every user has, so this part is left out where it
    // fails.
    if (MakeNullDevice(Out)) {
      EXPECT_EQ(Tessera(C.Arguments(OutName)).Status, 0) << "a device";
      EXPECT_EQ(KindOfFile(Out), static_cast<mode_t>(S_IFCHR)) << "the device stays";
      fs::remove(Out);
    }

    ASSERT_TRUE(MakeFifo(Out));
    {
      // The reader lives in this block alone: it must be there before the tool opens the FIFO, and
      // gone again for the unread case below.
      const TFifoReader Reader(Out);
      EXPECT_EQ(Tessera(C.Arguments(OutName)).Status, 0) << "a FIFO";
      EXPECT_TRUE(Reader.Taken().startsWith(C.Start)) << "what the FIFO's reader got";
    }
    EXPECT_EQ(KindOfFile(Out), static_cast<mode_t>(S_IFIFO)) << "the FIFO stays";
    const ToolResult Unread = Tessera(C.Arguments(OutName));
    EXPECT_EQ(Unread.Status, 1) << "a FIFO nobody reads";
    EXPECT_TRUE(Unread.Err.contains("nothing reads from it")) << Unread.Err.toStdString();
    fs::remove(Out);

    { std::ofstream(Target) << "old"; }
    // The link is relative, so it is resolved from its own folder and not from the working
    // directory of the test.
    fs::create_symlink("target", Out);
    EXPECT_EQ(Tessera(C.Arguments(OutName)).Status, 0) << "a link";
    EXPECT_TRUE(fs::is_symlink(Out)) << "the link stays";
    EXPECT_TRUE(FileBytes(Target).startsWith(C.Start)) << "its target is replaced";

    { std::ofstream(Log) << "head\n"; }
    // In the tool, descriptor 1 is the log file opened for appending, so the name leads back to
    // that file.
    EXPECT_EQ(TesseraInto(C.Arguments("/dev/fd/1"), QString::fromStdString(Log)), 0);
    const QByteArray Logged = FileBytes(Log);
    EXPECT_TRUE(Logged.startsWith("head\n")) << "standard output is appended to, not replaced";
    // Searched for anywhere, not right after the head, since info prints its report to the same
    // place.
    EXPECT_TRUE(Logged.contains(C.Start)) << "standard output holds the output";
    EXPECT_EQ(KindOfFile(Log), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(StagesIn(QString::fromStdString(D)), QStringList());
  }
}

TEST(OutputTargets, ExportWritesThroughALinkAndRefusesAFifo) {
  const TExportFolder F(TwoBlocks());
  const std::string D = F.Path("").toStdString();
  const QString Input = F.Input();
  const std::string Link = D + "/link.gif", Fifo = D + "/fifo.gif", Target = D + "/target.gif";
  { std::ofstream(Target) << "old"; }
  fs::create_symlink("target.gif", Link);
  // Two frames (0.2 s at 10 a second) and no hold keep the export short.
  const QStringList Options = {"--duration", "0.2", "--fps", "10", "--hold", "0", "--quiet"};
  const ToolResult Linked =
      Tessera(QStringList{"export", Input, "-o", QString::fromStdString(Link)} + Options);
  EXPECT_EQ(Linked.Status, 0) << Linked.Err.toStdString();
  EXPECT_TRUE(fs::is_symlink(Link)) << "the link stays";
  EXPECT_TRUE(FileBytes(Target).startsWith("GIF89a")) << "its target is replaced";

  ASSERT_TRUE(MakeFifo(Fifo));
  // With a reader waiting, the refusal can only come from the kind of file, not from nobody
  // reading.
  const TFifoReader Reader(Fifo);
  const ToolResult Refused =
      Tessera(QStringList{"export", Input, "-o", QString::fromStdString(Fifo)} + Options);
  EXPECT_EQ(Refused.Status, 1);
  EXPECT_TRUE(Refused.Err.contains("is neither a file nor a folder")) << Refused.Err.toStdString();
  EXPECT_EQ(KindOfFile(Fifo), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(StagesIn(QString::fromStdString(D)), QStringList());
}

}  // namespace
