#pragma once

#include <cstdint>
#include <vector>

#include "eventfile/MyStream.h"

// The valid bytes of a buffer, for exact comparisons.
inline std::vector<std::uint8_t> ContentOf(const TMyMemory& M) {
  return std::vector<std::uint8_t>(M.Memory(), M.Memory() + M.Size());
}
