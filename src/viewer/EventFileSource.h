#pragma once

#include "ReplaySource.h"

// A recording read from an event file, replayed with its own brush state.
class TEventFileSource final : public TReplaySource {
public:
  [[nodiscard]] bool LoadFromFile(const std::string& FileName, bool& Locked) override;
  [[nodiscard]] bool Step(TPaper& Paper, IPaintWindow* Wnd, bool& NeedsRefresh) override;
  [[nodiscard]] int Progress() const override;
};
