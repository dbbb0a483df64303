#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <fstream>

#include "support/QtPrinting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool in Folder through the shell, which makes each \0ooo of the arguments
// (printf's escapes) the byte it names: file names that are no valid UTF-8 reach the tool as
// bytes.
int TesseraInShell(const std::string& Folder, const QStringList& Arguments) {
  const QString Script =
      "cd \"$1\" && shift && for a do set -- \"$@\" \"$(printf %b \"$a\")\"; shift; done && "
      "exec \"$0\" \"$@\"";
  QProcess P;
  P.start("sh",
          QStringList{"-c", Script, TESSERA_BINARY, QString::fromStdString(Folder)} + Arguments);
  const ToolResult R = Finished(P, Arguments, 60000);
  EXPECT_EQ(R.Err, "") << Arguments.join(' ').toStdString();
  return R.Status;
}

// File names are bytes: one in Latin-1 is read and written as it stands.
TEST(FileNames, ThatAreNoUtf8AreReadAndWrittenAsTheirBytes) {
  const TempPath Root("");
  const std::string D = Root.Path();
  fs::create_directories(D + "/dir\351");
  ASSERT_TRUE(TwoBlocks().SaveToFile(D + "/latin\351.vur"));
  const struct {
    QStringList Arguments;
    const char* Written;  // the file it makes, "" for none
  } Cases[] = {
      {{"check", "latin\\0351.vur"}, ""},
      {{"info", "latin\\0351.vur", "--thumbnail", "thumb\\0351.png"}, "thumb\351.png"},
      {{"render", "latin\\0351.vur", "-o", "out\\0351.png"}, "out\351.png"},
      {{"export", "latin\\0351.vur", "-o", "dir\\0351/clip.gif", "--quiet", "--duration", "0.2"},
       "dir\351/clip.gif"},
  };
  for (const auto& C : Cases) {
    const std::string Name = C.Arguments.join(' ').toStdString();
    EXPECT_EQ(TesseraInShell(D, C.Arguments), 0) << Name;
    if (*C.Written != 0) {
      EXPECT_TRUE(fs::is_regular_file(D + "/" + C.Written)) << Name;
    }
  }
  EXPECT_EQ(StagesIn(QString::fromStdString(D + "/dir\351")), QStringList());
}

}  // namespace
