/*
 * Computes the step for a frame index on demand, so no list of steps is stored.
 */
#include "FrameSchedule.h"

#include <algorithm>

TFrameSchedule TFrameSchedule::Spread(std::uint64_t First, std::uint64_t Last,
                                      std::uint64_t Count) {
  return {First, Last, std::max<std::uint64_t>(Count, 1), 0};
}

TFrameSchedule TFrameSchedule::Every(std::uint64_t First, std::uint64_t Last, std::uint64_t N) {
  N = std::max<std::uint64_t>(N, 1);
  const std::uint64_t Span = Last - First;
  // From 0 to 10 with N = 4 this counts 2 + 1 + 1 = 4 frames, at steps 0, 4, 8 and 10.
  return {First, Last, Span / N + 1 + (Span % N != 0 ? 1 : 0), N};
}

std::uint64_t TFrameSchedule::Step(std::uint64_t Index) const {
  if (FEvery != 0) return std::min(FFirst + Index * FEvery, FLast);
  // Also keeps the division below from dividing by zero.
  if (FCount == 1) return FLast;
  return FFirst + (FLast - FFirst) * Index / (FCount - 1);
}
