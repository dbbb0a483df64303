#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "eventfile/EventWriter.h"
#include "raster/Point.h"

// Geometry for the demo painting, in integers only, so that the recording comes out byte for
// byte the same with every compiler and library.

// 1024 * sin of Angle turns / 256.
int Sine1024(int Angle);

// A small deterministic generator (a linear congruential one) for the painter's variations.
class TDemoRandom {
public:
  explicit TDemoRandom(std::uint32_t Seed) : FState(Seed) {}
  int Below(int N);                                      // 0 .. N - 1
  int Between(int Low, int High) { return Low + Below(High - Low + 1); }  // inclusive

private:
  std::uint32_t FState;
};

// How hard the pen presses along a stroke: I of N, pressure 0 .. 1024.
enum class TPressure { Swell, Fade, Rise, Even };
std::int16_t PressureAt(TPressure Shape, int Low, int I, int N);

// Pen samples along the polyline Knots, about Spacing pixels apart, pressed by Shape from Low
// to full. The last knot is repeated so that the smoothed path reaches it.
std::vector<TSample> Trace(std::span<const TPoint> Knots, int Spacing, TPressure Shape, int Low);

// A wavy line from (X0, Y) to (X1, Y): Amplitude pixels up and down, Waves waves long.
std::vector<TPoint> WavyLine(int X0, int X1, int Y, int Amplitude, int Waves, int Phase,
                             int Spacing);

// Ellipse outline of N points around (CX, CY).
std::vector<TPoint> Ellipse(int CX, int CY, int RX, int RY, int N);

// A ridge from x = 0 to Width whose height wanders by Rough pixels around Heights (one knot
// per Step pixels, heights read cyclically), closed along Bottom.
std::vector<TPoint> Ridge(std::span<const int> Heights, int Step, int Width, int Bottom,
                          TDemoRandom& Random, int Rough);

// The polyline with its corners rounded off (Chaikin's cutting, Rounds times); the end
// points stay where they are.
std::vector<TPoint> Smooth(std::vector<TPoint> Points, int Rounds);

// A closed hill: the outline of Top followed by the two bottom corners at Bottom.
std::vector<TPoint> Closed(std::vector<TPoint> Top, int Bottom);

// A colour between A and B, I of N of the way (each channel in integers).
std::uint32_t MixColour(std::uint32_t A, std::uint32_t B, int I, int N);
