#pragma once

#include <QImage>

#include <cstdint>

#include "support/PixelCompare.h"

// Qt's images in the pixel comparisons. Pictures written to files are compared in their
// colour bits: the top byte is the file format's, not the canvas's.

inline auto RgbOf(const QImage& Picture) {
  return [&Picture](int X, int Y) { return Picture.pixel(X, Y) & 0xFFFFFFu; };
}

// Every pixel of Picture equals Expected(x, y) in its colour bits.
template <class TExpected>
testing::AssertionResult PictureIs(const QImage& Picture, TExpected Expected) {
  return SamePixels({0, 0, Picture.width(), Picture.height()}, RgbOf(Picture), Expected);
}

inline testing::AssertionResult SamePicture(const QImage& Got, const QImage& Want) {
  if (auto R = SameSize(Got.width(), Got.height(), Want.width(), Want.height()); !R) return R;
  return PictureIs(Got, RgbOf(Want));
}

// The rows of a 32-bit image as it stores them, to compare whole.
inline auto ScanLines(const QImage& Image) {
  return [&Image](int Y) { return reinterpret_cast<const std::uint32_t*>(Image.constScanLine(Y)); };
}
