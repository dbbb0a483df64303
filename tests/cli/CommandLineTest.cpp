/*
 * Runs the built command-line tool with a table of argument lists and checks its exit status and
 * output, then reads the JSON form of check line by line. The recordings are first written to
 * files with an event writer, one good and one with an unknown code, and the tool is given their
 * paths. Status 0 stands for work done, 2 for arguments that cannot be carried out, and 1 for a
 * well-formed call that met a broken file.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "support/QtPrinting.h"
#include "support/ToolRun.h"

namespace {

TEST(CommandLine, ExitStatusesOfTheTool) {
  const TempPath GoodFile, BadFile;
  TEventWriter Good;
  Good.CanvasSetUp(8, 8).End();
  TEventWriter Bad;
  // The set-up record fills bytes 0 to 5, so the unknown code is met at offset 6, which is the
  // offset the table expects in the message about the broken file.
  Bad.CanvasSetUp(8, 8).Code(1000).End();
  const QString G = Saved(GoodFile, Good);
  const QString B = Saved(BadFile, Bad);
  struct TCase {
    const char* Name;
    QStringList Arguments;
    int Status;
    const char* InOut;  // expected in standard output
    const char* InErr;  // expected in standard error
  };
  const TCase Cases[] = {
      {"--version", {"--version"}, 0, "tessera " TESSERA_VERSION, ""},
      {"--help", {"--help"}, 0, "Usage:", ""},
      {"check --help", {"check", "--help"}, 0, "--json", ""},
      {"render --help", {"render", "--help"}, 0, "--memory-limit <MB>", ""},
      {"--help lists render", {"--help"}, 0, "render FILE -o OUT.png", ""},
      {"--help check", {"--help", "check"}, 0, "--json", ""},
      // Every command that writes states the one rule for outputs.
      {"render --help, outputs", {"render", "--help"}, 0, "An output file is replaced", ""},
      {"export --help, outputs", {"export", "--help"}, 0, "An output file is replaced", ""},
      {"info --help, outputs", {"info", "--help"}, 0, "An output file is replaced", ""},
      {"demo --help, outputs", {"demo", "--help"}, 0, "An output file is replaced", ""},
      {"thumbnail --help, outputs", {"thumbnail", "--help"}, 0, "An output file is replaced", ""},
      {"nothing", {}, 2, "", "no command"},
      {"unknown command", {"paint"}, 2, "", "unknown command 'paint'"},
      {"unknown option", {"--frobnicate"}, 2, "", "frobnicate"},
      {"check without files", {"check"}, 2, "", "no files"},
      {"check with an unknown option", {"check", "--xml", G}, 2, "", "xml"},
      {"demo without a file", {"demo"}, 2, "", "exactly one"},
      {"demo with two files", {"demo", "a.vur", "b.vur"}, 2, "", "exactly one"},
      {"check valid files", {"check", G, G}, 0, "valid, not locked, canvas 8 x 8", ""},
      {"check with a broken file", {"check", G, B}, 1, "broken (unknown code 1000 at offset 6)", ""},
      {"json after the files", {"check", B, "--json"}, 1, "\"fault\":\"unknown_code\"", ""},
  };
  // EXPECT lets the rest of the table run after a failure, and Name tells which case it was.
  for (const TCase& C : Cases) {
    const ToolResult R = Tessera(C.Arguments);
    EXPECT_EQ(R.Status, C.Status) << C.Name << "\n" << R.Err.toStdString();
    EXPECT_TRUE(R.Out.contains(C.InOut)) << C.Name << ": " << R.Out.toStdString();
    EXPECT_TRUE(R.Err.contains(C.InErr)) << C.Name << ": " << R.Err.toStdString();
  }
}

TEST(CommandLine, JsonIsOneObjectPerFile) {
  const TempPath GoodFile;
  TEventWriter Good;
  Good.LockMarkers().CanvasSetUp(100, 50).End();
  const QString G = Saved(GoodFile, Good);
  // The same path given twice must still yield two lines, as the output goes by argument and not
  // by distinct file.
  const ToolResult R = Tessera({"check", "--json", G, G});
  EXPECT_EQ(R.Status, 0);
  const QStringList Lines = R.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 2);
  for (const QString& Line : Lines) {
    QJsonParseError Error;
    const QJsonObject Json = QJsonDocument::fromJson(Line.toUtf8(), &Error).object();
    // A line that does not parse gives an empty object, so stopping here keeps a syntax error from
    // showing up as wrong fields.
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Line.toStdString();
    EXPECT_EQ(Json["file"].toString(), G);
    EXPECT_TRUE(Json["valid"].toBool());
    EXPECT_TRUE(Json["locked"].toBool());
    // One LockMarkers call counts as 16 records, not as one.
    EXPECT_EQ(Json["records"].toObject()["lock_marker"].toInt(), 16);
  }
}

}  // namespace
