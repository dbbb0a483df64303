#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the program's command line asks for.
struct TViewerCommandLine {
  enum class TAction : std::uint8_t { Run, ShowHelp, ShowVersion, Refuse };

  TAction Action = TAction::Run;
  // The first argument that is not an option, as its own bytes; empty without one. This is
  // the file opened, or handed over to a running viewer.
  std::string File;
  std::optional<std::size_t> MemoryBudget;  // bytes, from --memory-limit
  std::string Complaint;                    // why it was refused
  // The first option it does not know. Before Qt has taken its own options out, that may be
  // one of Qt's.
  std::string UnknownOption;
};

// Reads the arguments that follow the program's name: --memory-limit MB (or
// --memory-limit=MB), --help and --version; "--" ends the options, so a file named like one
// is given after it or as ./--help. --help and --version win over any complaint.
[[nodiscard]] TViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& Arguments);

[[nodiscard]] std::string ViewerHelpText();
[[nodiscard]] std::string ViewerVersionText();
