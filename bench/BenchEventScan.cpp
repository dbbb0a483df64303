#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "eventfile/EventPacket.h"
#include "eventfile/EventWriter.h"

namespace {

constexpr std::size_t StreamBytes = 100u * 1000u * 1000u;

// About 100 MB of a typical recording: freehand strokes of 20 to 120 samples, with a layer
// record or a rectangle now and then.
const std::vector<std::uint8_t>& Stream() {
  static const std::vector<std::uint8_t> Bytes = [] {
    TEventWriter W;
    W.CanvasSetUp(3000, 2000).AddLayer(0);
    std::vector<TSample> Samples;
    TBrushBlock Brush{.Layer = 1, .Colour = 0x204080, .Flags = 3, .BrushSize = Fixed88(6.0)};
    for (int I = 0; W.Size() < StreamBytes; ++I) {
      Samples.resize(static_cast<std::size_t>(20 + I % 101));
      for (std::size_t K = 0; K < Samples.size(); ++K) {
        const int V = I * 7 + static_cast<int>(K) * 3;
        Samples[K] = {static_cast<std::int16_t>(V % 3000), static_cast<std::int16_t>(V % 2000),
                      static_cast<std::int16_t>(V % 1025)};
      }
      W.StrokeRecord(static_cast<std::uint8_t>(I % 5), Brush, Samples);
      if (I % 16 == 0) W.LayerOpacity(1, static_cast<std::uint8_t>(I));
      if (I % 64 == 0) W.FillRect(0, 10, 10, 100, 100, 0xFFEEDD);
    }
    W.End();
    return W.Bytes();
  }();
  return Bytes;
}

std::unique_ptr<TMyMemory> Source() {
  const std::vector<std::uint8_t>& Bytes = Stream();
  auto M = std::make_unique<TMyMemory>(static_cast<int>(Bytes.size()));
  M->Write(Bytes.data(), static_cast<int>(Bytes.size()));
  return M;
}

enum class TPacketKind { Warm, Fresh };

// The scan with its copy into the packet's buffer: a warm packet already holds a stream of
// this size; a fresh one, as when a file is opened, grows its buffer to it.
void BM_Scan(benchmark::State& State, TPacketKind Kind) {
  const auto M = Source();
  auto Packet = std::make_unique<TEventPacket>();
  bool Locked = false;
  for (auto _ : State) {
    M->Rewind();
    if (Kind == TPacketKind::Fresh) Packet = std::make_unique<TEventPacket>();
    const bool Valid = Packet->Scan(*M, Locked);
    benchmark::DoNotOptimize(Valid);
    if (!Valid) State.SkipWithError("the stream did not pass");
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * M->Size());
}
BENCHMARK_CAPTURE(BM_Scan, WarmPacket, TPacketKind::Warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, FreshPacket, TPacketKind::Fresh)->Unit(benchmark::kMillisecond);

// The yardstick: a plain copy of the same bytes into memory that is already there.
void BM_Memcpy(benchmark::State& State) {
  const std::vector<std::uint8_t>& Bytes = Stream();
  std::vector<std::uint8_t> Target(Bytes.size());
  for (auto _ : State) {
    std::memcpy(Target.data(), Bytes.data(), Bytes.size());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
