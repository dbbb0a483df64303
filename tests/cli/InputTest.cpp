#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <fstream>

#include "support/QtPrinting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool with Input on its standard input.
ToolResult TesseraReading(const QStringList& Arguments, const QByteArray& Input) {
  QProcess P;
  P.start(TESSERA_BINARY, Arguments);
  P.write(Input);
  P.closeWriteChannel();
  return Finished(P, Arguments, 60000);
}

// One rule for every command's input: only a regular file is read, so a FIFO named like a
// recording holds nothing up, and what cannot be read says why; "-" is standard input.
TEST(Input, OnlyRegularFilesAreReadAndWhatCannotBeSaysWhy) {
  const TempPath Root("");
  const std::string D = Root.Path();
  fs::create_directories(D + "/folder.vur");
  ASSERT_TRUE(MakeFifo(D + "/fifo.vur"));
  { std::ofstream(D + "/big.vur").put('\0'); }
  fs::resize_file(D + "/big.vur", Over2GiB);  // sparse: it costs no disk
  const QString Out = QString::fromStdString(D + "/out");
  const struct {
    const char* Name;
    const char* Input;
    const char* Said;
  } Inputs[] = {
      {"a FIFO", "fifo.vur", "unreadable (not a regular file)"},
      {"a folder", "folder.vur", "unreadable (is a directory)"},
      {"nothing", "none.vur", "unreadable (no such file)"},
      {"a file too large", "big.vur", "unreadable (too large)"},
  };
  const QStringList Commands[] = {
      {"check"}, {"info"}, {"render", "-o", Out}, {"export", "-o", Out}};
  for (const auto& I : Inputs) {
    for (QStringList Command : Commands) {
      Command.insert(1, QString::fromStdString(D + "/" + I.Input));
      const std::string Name = std::string(I.Name) + ": " + Command.front().toStdString();
      QElapsedTimer Clock;
      Clock.start();
      const ToolResult R = Tessera(Command);
      EXPECT_LT(Clock.elapsed(), 10000) << Name << ": nothing waits for the FIFO";
      EXPECT_EQ(R.Status, 1) << Name;
      EXPECT_TRUE((R.Out + R.Err).contains(I.Said))
          << Name << ": " << (R.Out + R.Err).toStdString();
      EXPECT_FALSE(fs::exists(Out.toStdString())) << Name;
    }
  }
  EXPECT_EQ(KindOfFile(D + "/fifo.vur"), static_cast<mode_t>(S_IFIFO));
}

TEST(Input, ADashReadsTheRecordingFromStandardInputOnce) {
  const TempPath Root("");
  fs::create_directory(Root.Path());
  const QString D = QString::fromStdString(Root.Path());
  const QByteArray Recording(reinterpret_cast<const char*>(TwoBlocks().Bytes().data()),
                             static_cast<qsizetype>(TwoBlocks().Size()));
  const ToolResult Checked = TesseraReading({"check", "-"}, Recording);
  EXPECT_EQ(Checked.Status, 0) << Checked.Err.toStdString();
  EXPECT_TRUE(Checked.Out.contains("-: valid, not locked, canvas 8 x 6"))
      << Checked.Out.toStdString();
  EXPECT_EQ(TesseraReading({"info", "-"}, Recording).Status, 0);
  EXPECT_EQ(TesseraReading({"render", "-", "-o", D + "/out.png"}, Recording).Status, 0);
  EXPECT_TRUE(FileBytes((D + "/out.png").toStdString()).startsWith(PngSignature));
  // A cover replays the recording a second time, from the bytes read once.
  const ToolResult Exported =
      TesseraReading({"export", "-", "-o", D + "/frames", "--every", "1", "--cover", "0.1",
                      "--hold", "0", "--fps", "10", "--quiet"},
                     Recording);
  EXPECT_EQ(Exported.Status, 0) << Exported.Err.toStdString();
  EXPECT_EQ(QDir(D + "/frames").entryList(QDir::Files).size(), 5);  // the cover, then four steps
  EXPECT_EQ(TesseraReading({"check", "-"}, Recording.left(10)).Status, 1) << "cut short";
}

}  // namespace
