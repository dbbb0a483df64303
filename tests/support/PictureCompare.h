#pragma once

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <string>

// Says where Picture first differs from Expected(X, Y), or nothing when it does not.
template <class TExpected>
std::string FirstDifference(const QImage& Picture, TExpected&& Expected) {
  for (int Y = 0; Y < Picture.height(); ++Y) {
    for (int X = 0; X < Picture.width(); ++X) {
      const std::uint32_t Got = Picture.pixel(X, Y) & 0xFFFFFFu;
      const std::uint32_t Want = Expected(X, Y);
      if (Got != Want) {
        char Text[96];
        std::snprintf(Text, sizeof Text, "pixel (%d, %d) is %06X, expected %06X", X, Y, Got, Want);
        return Text;
      }
    }
  }
  return {};
}
