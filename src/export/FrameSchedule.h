#pragma once

#include <cstdint>

// Which replay steps the frames of a clip show, from step First to step Last (both taken).
// Spread: Count frames at evenly spaced steps, the first at First and the last at Last (a
// single frame shows Last); steps repeat when there are more frames than steps. Every: every
// Nth step from First, and Last after them when the spacing does not land on it.
class TFrameSchedule {
public:
  static TFrameSchedule Spread(std::uint64_t First, std::uint64_t Last, std::uint64_t Count);
  static TFrameSchedule Every(std::uint64_t First, std::uint64_t Last, std::uint64_t N);

  std::uint64_t Count() const { return FCount; }
  // The step shown by frame Index, 0 .. Count() - 1; never decreasing.
  std::uint64_t Step(std::uint64_t Index) const;

private:
  TFrameSchedule(std::uint64_t First, std::uint64_t Last, std::uint64_t Count, std::uint64_t Every)
      : FFirst(First), FLast(Last), FCount(Count), FEvery(Every) {}

  std::uint64_t FFirst;
  std::uint64_t FLast;
  std::uint64_t FCount;
  std::uint64_t FEvery;  // 0 for a spread schedule
};
