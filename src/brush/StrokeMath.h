#pragma once

// Float helpers of the brush engine (private to src/brush).

namespace StrokeMath {

// Trunc toward zero. Every value an event file can lead to is far inside the limits; outside
// them (only reachable through direct calls) the result saturates and NaN gives 0, so the
// conversion is always defined.
inline int TruncToInt(float V) {
  constexpr int Limit = 1 << 30;
  if (V != V) return 0;
  if (V >= static_cast<float>(Limit)) return Limit;
  if (V <= -static_cast<float>(Limit)) return -Limit;
  return static_cast<int>(V);
}

// V clamped to 0..1; anything that is not >= 0, NaN included, becomes 0.
inline float ClampUnit(float V) {
  if (!(V >= 0.0f)) return 0.0f;
  return V > 1.0f ? 1.0f : V;
}

}  // namespace StrokeMath
