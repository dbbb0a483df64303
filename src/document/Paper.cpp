#include "Paper.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The zoom texts of the title, four characters each; other indices have none.
const char* ZoomText(int Zoom) {
  static constexpr const char* Texts[] = {" 25%", " 50%", "100%", "150%", "200%",
                                          "300%", "400%", "600%", "800%"};
  return Zoom >= -2 && Zoom <= 6 ? Texts[Zoom + 2] : "";
}

std::uint32_t Opaque(std::uint32_t Colour) { return Colour | 0xFF000000u; }

// Threads of a full composite: TESSERA_COMPOSITE_THREADS when set, else the cores, at most 8.
int InitialCompositeThreads() {
  if (const char* Text = std::getenv("TESSERA_COMPOSITE_THREADS")) return std::atoi(Text);
  return std::min(static_cast<int>(std::thread::hardware_concurrency()), 8);
}

int CompositeThreadCount = InitialCompositeThreads();

// A band of canvas rows is worth a thread of its own only from this height on.
constexpr int RowsPerThread = 4 * TileSize;

}  // namespace

int TPaper::CompositeThreads() { return CompositeThreadCount; }

void TPaper::SetCompositeThreads(int Count) { CompositeThreadCount = Count; }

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

// Bands of whole tile rows go to threads of their own: every pixel still receives the paper
// fill and then each layer in turn, so the picture is the serial one.
void TPaper::RecompositeAll() {
  if (!FLayerMng) return;
  const int Rows = FCanvas.Height();
  const int Bands = std::clamp(std::min(CompositeThreads(), Rows / RowsPerThread), 1, 64);
  const int BandRows = (Rows / Bands + TileSize - 1) / TileSize * TileSize;
  std::vector<std::jthread> Workers;
  for (int Y = BandRows; Y < Rows; Y += BandRows)
    Workers.emplace_back([this, Y, BandRows] { CompositeBand(Y, Y + BandRows); });
  CompositeBand(0, BandRows);
}

// Rows Y0 .. Y1 - 1 of the canvas surface, from the paper up.
void TPaper::CompositeBand(int Y0, int Y1) {
  FCanvas.FillRect(0, Y0, FCanvas.Width(), Y1 - Y0, Opaque(FLayerMng->PaperColour()));
  const int LayerRows = std::min(Y1, FLayerMng->Height()) - Y0;
  if (LayerRows > 0) FLayerMng->CompositeRect(FCanvas, 0, Y0, FLayerMng->Width(), LayerRows);
}

void TPaper::RecompositeRect(int X, int Y, int W, int H) {
  if (!FLayerMng || W <= 0 || H <= 0) return;
  FCanvas.FillRect(X, Y, W, H, Opaque(FLayerMng->PaperColour()));
  FLayerMng->CompositeRect(FCanvas, X, Y, W, H);
}

void TPaper::ResizeSurface(int Width, int Height) {
  FCanvas.SetSize(Width, Height);
  FCanvas.Fill(0x00FFFFFFu);
  if (FSelectMng) FSelectMng->Resize(Width, Height);
}
