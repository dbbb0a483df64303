#pragma once

// A canvas point of a polygon record: two 32-bit signed integers, X then Y.
struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};
