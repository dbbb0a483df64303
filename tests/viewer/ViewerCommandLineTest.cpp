/*
 * Checks the viewer's command line at three levels. A table runs ParseViewerCommandLine in this
 * process and compares each field of its result, then ViewerServicesFor is checked to carry the
 * memory limit into the replay's budget. Last, the real program is started to check exit codes and
 * printed text for command lines that must end without a window.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "ViewerProcess.h"
#include "document/Replay.h"
#include "viewer/ViewDpr.h"
#include "viewer/ViewerCommandLine.h"

namespace {

using TAction = TViewerCommandLine::TAction;
constexpr std::size_t MiB = std::size_t{1} << 20;
// The process test below spells this text out again behind the program's name, so a change of
// wording has to be made in both places.
const std::string BadLimit = "--memory-limit takes a whole number of megabytes, at least 1";

}  // namespace

TEST(ViewerCommandLine, TheFileIsTheFirstArgumentThatIsNoOption) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    TAction Action;
    std::string File;
    // Empty when no valid limit was given; the default is filled in later by ViewerServicesFor,
    // not by the parser.
    std::optional<std::size_t> Budget;
    std::string Complaint;
  };
  // The limit is counted in units of 2^20 bytes: 64 gives 67,108,864. The largest, 1073741824 =
  // 2^30, gives 2^50 bytes and so needs a 64-bit size_t; one more is refused. The argument after
  // --memory-limit is its value even if it starts with a dash, so "-5" is a bad limit and not an
  // unknown option. Parsing goes on after a complaint: the file is still reported with Refuse, and
  // a later --help still wins.
  const TCase Cases[] = {
      {"nothing", {}, TAction::Run, "", {}, ""},
      {"one file", {"a.vur"}, TAction::Run, "a.vur", {}, ""},
      {"later files are ignored", {"a.vur", "b.vur"}, TAction::Run, "a.vur", {}, ""},
      {"bytes that are not text", {"latin\351.vur"}, TAction::Run, "latin\351.vur", {}, ""},
      {"memory limit first", {"--memory-limit", "64", "a.vur"}, TAction::Run, "a.vur", 64 * MiB, ""},
      {"memory limit joined, after", {"a.vur", "--memory-limit=1"}, TAction::Run, "a.vur", MiB, ""},
      {"largest memory limit", {"--memory-limit", "1073741824"}, TAction::Run, "", MiB << 30, ""},
      {"memory limit without a value", {"--memory-limit"}, TAction::Refuse, "", {}, BadLimit},
      {"memory limit of 0", {"--memory-limit", "0"}, TAction::Refuse, "", {}, BadLimit},
      {"memory limit not a number", {"--memory-limit=12x"}, TAction::Refuse, "", {}, BadLimit},
      {"memory limit negative", {"--memory-limit", "-5", "a.vur"}, TAction::Refuse, "a.vur", {}, BadLimit},
      {"memory limit too large", {"--memory-limit", "1073741825"}, TAction::Refuse, "", {}, BadLimit},
      {"help", {"--help"}, TAction::ShowHelp, "", {}, ""},
      {"version after a file", {"a.vur", "--version"}, TAction::ShowVersion, "a.vur", {}, ""},
      {"help wins over a complaint", {"--bogus", "--help"}, TAction::ShowHelp, "", {}, "unknown option --bogus"},
      {"unknown option", {"--bogus", "a.vur"}, TAction::Refuse, "a.vur", {}, "unknown option --bogus"},
      {"unknown short option", {"-x"}, TAction::Refuse, "", {}, "unknown option -x"},
      {"a file named like an option", {"./--help"}, TAction::Run, "./--help", {}, ""},
      {"options end at --", {"--", "--help", "b.vur"}, TAction::Run, "--help", {}, ""},
      {"standard input's name is a file", {"-"}, TAction::Run, "-", {}, ""},
  };
  for (const TCase& Case : Cases) {
    const TViewerCommandLine Options = ParseViewerCommandLine(Case.Arguments);
    EXPECT_EQ(Options.Action, Case.Action) << Case.Name;
    EXPECT_EQ(Options.File, Case.File) << Case.Name;
    EXPECT_EQ(Options.MemoryBudget, Case.Budget) << Case.Name;
    EXPECT_EQ(Options.Complaint, Case.Complaint) << Case.Name;
    // UnknownOption is filled exactly when the complaint is about an unknown option, even if
    // --help then wins; a bad limit leaves it empty.
    EXPECT_EQ(Options.UnknownOption.empty(), !Case.Complaint.starts_with("unknown")) << Case.Name;
  }
}

TEST(ViewerCommandLine, MemoryLimitBecomesTheReplaysBudget) {
  EXPECT_EQ(ViewerServicesFor(ParseViewerCommandLine({"--memory-limit", "64"})).MemoryBudget,
            64 * MiB);
  // Without the option, the empty budget turns into the default here.
  EXPECT_EQ(ViewerServicesFor(ParseViewerCommandLine({"a.vur"})).MemoryBudget,
            DefaultMemoryBudget());
}

// --help and --version print and end without a window, even with no viewer running; a bad
// command line is a usage error. None of these may hang around as a first start.
TEST(ViewerCommandLine, HelpAndVersionPrintAndEndWithoutAWindow) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    // Only the start of standard output is compared, so an empty string accepts any output. Err is
    // compared whole, so help and version must print nothing there.
    std::string OutStart;
    std::string Err;
  };
  // Asking for help or the version is a success, 0; a command line that is refused ends with 2.
  const TCase Cases[] = {
      {"help", {"--help"}, 0, "Usage: tessera-viewer [OPTION]... [FILE.vur]\n", ""},
      {"version", {"--version"}, 0, "tessera-viewer ", ""},
      {"help beside a file", {"a.vur", "--help"}, 0, "Usage: ", ""},
      {"bad memory limit", {"--memory-limit", "0"}, 2, "",
       "tessera-viewer: --memory-limit takes a whole number of megabytes, at least 1\n"
       "Try 'tessera-viewer --help'.\n"},
      {"unknown option", {"--bogus"}, 2, "",
       "tessera-viewer: unknown option --bogus\nTry 'tessera-viewer --help'.\n"},
  };
  for (const TCase& Case : Cases) {
    // A fresh runtime directory for each case means there is no running viewer to hand over to, so
    // the program has to end by itself.
    QTemporaryDir Runtime;
    const TViewerRun Run = RunViewerProcess(Runtime.path().toStdString(),
                                            Runtime.path().toStdString(), Case.Arguments, 20000);
    EXPECT_EQ(Run.ExitCode, Case.ExitCode) << Case.Name << "\n" << Run.Err;
    EXPECT_TRUE(Run.Out.starts_with(Case.OutStart)) << Case.Name << ": " << Run.Out;
    EXPECT_EQ(Run.Err, Case.Err) << Case.Name;
  }
}
