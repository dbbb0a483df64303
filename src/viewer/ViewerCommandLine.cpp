/*
 * Turns the argument list into one TViewerCommandLine in a single pass from left to right, without
 * printing or ending the program itself. A problem doesn't stop the pass: the first complaint is
 * kept, and the action is settled only after the last argument, so a --help that follows a bad
 * option still counts.
 */
#include "ViewerCommandLine.h"

#include <charconv>

namespace {

const std::string MemoryLimit = "--memory-limit";
// Shifted left by 20 bits, this cap gives 2^50 bytes, which fits a 64-bit size_t.
constexpr long long MaxMegabytes = 1LL << 30;

// A lone "-" or an empty argument counts as a file name.
bool IsOption(const std::string& Argument) { return Argument.size() > 1 && Argument[0] == '-'; }

std::optional<std::size_t> Megabytes(const std::string& Text) {
  long long Count = 0;
  const char* End = Text.data() + Text.size();
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Count);
  // Stop must reach the end, so "64MB" is refused, while "64" becomes 64 << 20 = 67108864 bytes.
  // Empty text is refused through Error.
  if (Error != std::errc() || Stop != End || Count < 1 || Count > MaxMegabytes) return {};
  return static_cast<std::size_t>(Count) << 20;
}

}  // namespace

TViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& Arguments) {
  TViewerCommandLine Result;
  bool Help = false;
  bool Version = false;
  bool Options = true;
  bool HaveFile = false;
  const auto Complain = [&](const std::string& Text) {
    if (Result.Complaint.empty()) Result.Complaint = Text;
  };
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    if (Options && Argument == "--") {
      Options = false;
    } else if (Options && Argument == "--help") {
      Help = true;
    } else if (Options && Argument == "--version") {
      Version = true;
    } else if (Options && (Argument == MemoryLimit || Argument.starts_with(MemoryLimit + "="))) {
      const bool Joined = Argument != MemoryLimit;
      const bool Given = Joined || I + 1 < Arguments.size();
      const std::string Value =
          Joined ? Argument.substr(MemoryLimit.size() + 1) : (Given ? Arguments[++I] : "");
      Result.MemoryBudget = Megabytes(Value);
      if (!Result.MemoryBudget)
        Complain(MemoryLimit + " takes a whole number of megabytes, at least 1");
    } else if (Options && IsOption(Argument)) {
      if (Result.UnknownOption.empty()) Result.UnknownOption = Argument;
      Complain("unknown option " + Argument);
    } else if (!HaveFile) {
      // Further file names are dropped without a complaint.
      Result.File = Argument;
      HaveFile = true;
    }
  }
  // Help wins when both are given. File and MemoryBudget stay filled in whatever the action.
  if (Help)
    Result.Action = TViewerCommandLine::TAction::ShowHelp;
  else if (Version)
    Result.Action = TViewerCommandLine::TAction::ShowVersion;
  else if (!Result.Complaint.empty())
    Result.Action = TViewerCommandLine::TAction::Refuse;
  return Result;
}

std::string ViewerHelpText() {
  return "Usage: tessera-viewer [OPTION]... [FILE.vur]\n"
         "Replays a painting recording stroke by stroke, then the other recordings of its play\n"
         "list one after another. With a viewer already running, FILE is handed over to it and\n"
         "this start ends.\n"
         "\n"
         "  --memory-limit MB  stop a replay whose pictures need more than MB megabytes\n"
         "                     (default: half of the physical memory)\n"
         "  --help             print this help and exit\n"
         "  --version          print the version and exit\n"
         "  --                 end of the options: a file named like one follows it\n"
         "                     (or is given as ./--help)\n";
}

std::string ViewerVersionText() { return std::string("tessera-viewer ") + TESSERA_VERSION + "\n"; }
