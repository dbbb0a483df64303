#pragma once

#include <memory>

#include "raster/Block.h"
#include "raster/Point.h"

// The marching-ants outline of a selection. Selections are never drawn here, so the outline
// stays empty; the object exists because every selection slot carries one.
class TAnts {
public:
  int Count() const { return FCount; }
  const TPoint* Points() const { return FPoints.get(); }

  // Called whenever the slot's mask changes.
  void Rebuild(const TBlockChannel& Mask);

private:
  int FCount = 0;
  std::unique_ptr<TPoint[]> FPoints;
};
