#pragma once

#include <algorithm>
#include <vector>

#include "Block.h"
#include "Parallel.h"

// Runs Act(First, End, Writes) for runs of whole bands First .. End - 1 of Bands, on the pass
// threads, where the writes of each band reach tiles of that band only (a tile row or a tile
// column of Block): each run writes its own tiles, its changes to the block as a whole
// gathered in Writes and added once the runs are over, also when one throws. A few runs per
// thread even out their loads; more would each pay for their set-up. False, with nothing
// run, when there is one thread or one band, or the block cannot take such writes.
template <class F>
bool WriteInBands(TBlock& Block, int Bands, F&& Act) {
  if (PassThreads() < 2 || Bands < 2 || !Block.BeginBandWrites()) return false;
  std::vector<TBlock::TBandWrites> Writes(
      static_cast<std::size_t>(std::min(Bands, 2 * PassThreads())));
  const int Runs = static_cast<int>(Writes.size());
  const auto AddWrites = [&] {
    for (const TBlock::TBandWrites& W : Writes) Block.EndBandWrites(W);
  };
  try {
    ParallelFor(Runs, [&](int K) {
      Act(Bands * K / Runs, Bands * (K + 1) / Runs, Writes[static_cast<std::size_t>(K)]);
    });
  } catch (...) {
    AddWrites();  // the tiles made before a run failed are held all the same
    throw;
  }
  AddWrites();
  return true;
}
