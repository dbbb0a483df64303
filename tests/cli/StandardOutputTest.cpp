#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QProcess>

#include "support/QtPrinting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

// Runs the tool with its standard output on the device Full (like /dev/full), or on a pipe
// nobody reads when Full is empty, and SIGPIPE as the caller left it: at its default, or
// ignored (as some callers pass it on).
ToolResult TesseraWithOutput(const QStringList& Arguments, const std::string& Full,
                             bool PipeIgnored) {
  QProcess P;
  P.setChildProcessModifier([&Full, PipeIgnored] {
    int Pipe[2] = {-1, -1};
    const int Out = !Full.empty() ? open(Full.c_str(), O_WRONLY) : (pipe(Pipe) == 0 ? Pipe[1] : -1);
    if (Pipe[0] >= 0) close(Pipe[0]);
    dup2(Out, STDOUT_FILENO);
    signal(SIGPIPE, PipeIgnored ? SIG_IGN : SIG_DFL);
  });
  P.start(TESSERA_BINARY, Arguments);
  return Finished(P, Arguments, 60000);
}

// Results that cannot be written are a failure; a reader that went away ends the command
// quietly, with the status of a tool ended by SIGPIPE, whatever SIGPIPE was set to.
TEST(StandardOutput, AFailedWriteIsAnErrorAndAVanishedReaderEndsQuietly) {
  const TempPath In;
  const QString Input = Saved(In, TwoBlocks());
  const TempPath Device("");
  const std::string FullDevice = MakeFullDevice(Device.Path()) ? Device.Path() : "/dev/full";
  const QStringList Commands[] = {
      {"check", Input}, {"info", Input}, {"render", Input, "-o", "/dev/fd/1"}};
  for (const QStringList& Command : Commands) {
    SCOPED_TRACE(Command.front().toStdString());
    const ToolResult Full = TesseraWithOutput(Command, FullDevice, false);
    EXPECT_EQ(Full.Status, 1);
    EXPECT_TRUE(Full.Err.contains("cannot write: No space left on device"))
        << Full.Err.toStdString();
    for (const bool Ignored : {false, true}) {
      const ToolResult Gone = TesseraWithOutput(Command, "", Ignored);
      EXPECT_EQ(Gone.Status, 141) << "SIGPIPE ignored: " << Ignored;
      EXPECT_EQ(Gone.Err, "") << "SIGPIPE ignored: " << Ignored;
    }
  }
}

}  // namespace
