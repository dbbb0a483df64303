#include "EventFileSource.h"

// The event stream is not read yet: every file counts as broken.
bool TEventFileSource::LoadFromFile(const std::string&, bool& Locked) {
  Locked = false;
  return false;
}

bool TEventFileSource::Step(TPaper&, IPaintWindow*, bool& NeedsRefresh) {
  NeedsRefresh = false;
  return false;
}

int TEventFileSource::Progress() const { return 0; }
