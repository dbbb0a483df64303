// Writes the benchmark painting to a file, so that any build's `tessera render` can be timed
// on it: tessera_painting FILE [SIDE [SAMPLES]] (3000 and 200000 unless given).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PaintingGenerator.h"

namespace {

// A whole decimal number from Min to Max, or -1.
long Number(const char* Text, long Min, long Max) {
  char* End = nullptr;
  const long V = std::strtol(Text, &End, 10);
  return End != Text && *End == '\0' && V >= Min && V <= Max ? V : -1;
}

}  // namespace

int main(int Argc, char** Argv) {
  const long Side = Argc > 2 ? Number(Argv[2], 64, 6399) : 3000;
  const long Samples = Argc > 3 ? Number(Argv[3], 1, 10000000) : 200000;
  if (Argc < 2 || Argc > 4 || Side < 0 || Samples < 0) {
    std::fprintf(stderr, "usage: tessera_painting FILE [SIDE 64..6399 [SAMPLES]]\n");
    return 2;
  }
  if (!BenchmarkPainting(static_cast<int>(Side), static_cast<int>(Samples)).SaveToFile(Argv[1])) {
    std::fprintf(stderr, "tessera_painting: cannot write %s\n", Argv[1]);
    return 1;
  }
  return 0;
}
