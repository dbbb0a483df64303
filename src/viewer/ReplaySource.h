#pragma once

#include <string>

class IPaintWindow;
class TPaper;

// The event stream and brush state of the file being replayed: what the main window
// replaces, besides the document, for every file it opens. The program's reads event files;
// tests script their own.
class TReplaySource {
public:
  virtual ~TReplaySource() = default;

  // Loads and validates the file; Locked: it carries the complete set of lock markers.
  [[nodiscard]] virtual bool LoadFromFile(const std::string& FileName, bool& Locked) = 0;
  // One step of the replay onto Paper: one record, or one pen sample of a stroke; False
  // once the end record is met.
  [[nodiscard]] virtual bool Step(TPaper& Paper, IPaintWindow* Wnd, bool& NeedsRefresh) = 0;
  // Percent of the stream read, truncated.
  [[nodiscard]] virtual int Progress() const = 0;
};
