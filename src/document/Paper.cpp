#include "Paper.h"

#include <algorithm>

#include "raster/Parallel.h"

namespace {

// The zoom text of the title; an index outside the levels has none.
const char* ZoomText(int Zoom) {
  const TZoomLevel* Level = ZoomLevelOf(Zoom);
  return Level ? Level->Text : "";
}

// A band of canvas rows is worth a thread of its own only from this height, and from this
// many pixels.
constexpr int RowsPerThread = 4 * TileSize;
constexpr long long PixelsPerThread = RowsPerThread * RowsPerThread;

// Act(Y0, Y1) for bands of the rows Y .. Y + H - 1 of a W-wide rectangle, each band on a
// thread of its own when the rectangle is large; the bands meet at the edges of tile rows.
// Every pixel still receives the paper fill and then each layer in turn, so the picture is
// the serial one.
template <class F>
void InBands(int Y, int W, int H, F Act) {
  if (H <= 0) return;
  const long long ByArea = static_cast<long long>(std::max(W, 0)) * H / PixelsPerThread;
  const long long Wanted = std::min<long long>({PassThreads(), H / RowsPerThread, ByArea});
  const int Bands = static_cast<int>(std::clamp<long long>(Wanted, 1, 64));
  const long long BandRows = (H / Bands + TileSize - 1) / TileSize * TileSize;
  const long long End = static_cast<long long>(Y) + H;
  // Band K starts at the tile row edge at or before Y + K * BandRows (the first at Y).
  const auto Start = [&](int K) {
    if (K == 0) return static_cast<long long>(Y);
    return std::clamp((Y + K * BandRows) >> 6 << 6, static_cast<long long>(Y), End);
  };
  ParallelFor(Bands, [&](int K) {
    const long long Y0 = Start(K), Y1 = K + 1 == Bands ? End : Start(K + 1);
    if (Y1 > Y0) Act(static_cast<int>(Y0), static_cast<int>(Y1));
  });
}

}  // namespace

void TPaper::SetUp(const std::string& Name, int Width, int Height) {
  FName = Name;
  FCanvas.SetSize(Width, Height);
  FCanvas.Fill(0xFFFFFFFFu);
  // The old managers go first, so that two canvases never live side by side.
  FLayerMng.reset();
  FSelectMng.reset();
  FLayerMng = std::make_unique<TLayerMng>(Width, Height);
  FSelectMng = std::make_unique<TSelectMng>(Width, Height);
}

std::string TPaper::GetTitle() const {
  std::string Text = "<OFFLINE> ";
  if (FLocked) Text += "<LOCKED>";
  Text += " \"" + FName + "\" ";
  Text += std::to_string(FCanvas.Width()) + "*" + std::to_string(FCanvas.Height());
  Text += " : ";
  Text += ZoomText(FDisplay.Zoom());
  return Text;
}

void TPaper::RecompositeAll() {
  if (!FLayerMng) return;
  InBands(0, FCanvas.Width(), FCanvas.Height(), [this](int Y0, int Y1) { CompositeBand(Y0, Y1); });
}

// Rows Y0 .. Y1 - 1 of the canvas surface, from the paper up. Where the surface reaches past
// the layers (a canvas set up 0 pixels wide or high is a 2-pixel surface), it shows the paper.
void TPaper::CompositeBand(int Y0, int Y1) {
  const int Cols = std::min(FCanvas.Width(), FLayerMng->Width());
  const int Rows = std::clamp(FLayerMng->Height() - Y0, 0, Y1 - Y0);
  FLayerMng->CompositeOnPaper(FCanvas, 0, Y0, Cols, Rows);
  const std::uint32_t Paper = Opaque(FLayerMng->PaperColour());
  FCanvas.FillRect(Cols, Y0, FCanvas.Width() - Cols, Y1 - Y0, Paper);
  FCanvas.FillRect(0, Y0 + Rows, Cols, Y1 - Y0 - Rows, Paper);
}

void TPaper::RecompositeRect(int X, int Y, int W, int H) {
  if (!FLayerMng || W <= 0 || H <= 0) return;
  InBands(Y, W, H, [&](int Y0, int Y1) { FLayerMng->CompositeOnPaper(FCanvas, X, Y0, W, Y1 - Y0); });
}

void TPaper::ResizeSurface(int Width, int Height) {
  FCanvas.SetSize(Width, Height);
  FCanvas.Fill(0x00FFFFFFu);
  if (FSelectMng) FSelectMng->Resize(Width, Height);
}
