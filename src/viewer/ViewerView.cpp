#include "Viewer.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

namespace {

constexpr int BarThickness = 16;
constexpr std::uint32_t MarginColour = 0x808080;
constexpr int StartBand = 32;

// Trunc(Value * Z) and Trunc(Value / Z) in single precision, toward zero.
int Scaled(int Value, float Z) { return static_cast<int>(static_cast<float>(Value) * Z); }
int Unscaled(int Value, float Z) { return static_cast<int>(static_cast<float>(Value) / Z); }

// Where the view stands on one axis: the margin before the canvas, the first canvas pixel
// shown, and the grey strips [0, LeadEnd) and [TrailStart, Client).
struct TAxisView {
  int Offset = 0;
  int Scroll = 0;
  int LeadEnd = 0;
  int TrailStart = 0;
};

TAxisView ViewAxis(int Position, int Max, int Client, int Margin, float Z) {
  TAxisView Axis;
  Axis.TrailStart = Client;
  const int P = std::min(Position, Max - Client);
  if (P < Margin) {
    Axis.Offset = Margin - P;
    Axis.LeadEnd = Axis.Offset;
  } else {
    Axis.Scroll = Unscaled(P - Margin, Z);
  }
  if (Client + Margin + P >= Max) Axis.TrailStart = Client - (Client + Margin + P - Max);
  return Axis;
}

// The design's maximum includes the page; Qt's excludes it.
void SetBar(QScrollBar& Bar, int Max, int Client, int PageStep) {
  const QSignalBlocker Quiet(&Bar);
  Bar.setPageStep(std::max(PageStep, 0));
  Bar.setRange(0, std::max(Max - Client, 0));
}

void SetPosition(QScrollBar& Bar, int Position) {
  const QSignalBlocker Quiet(&Bar);
  Bar.setValue(Position);
}

}  // namespace

int TForm1::ViewMargin() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->availableGeometry().width() / 2 : 0;
}

int TForm1::HorizontalMax() const {
  return Scaled(Paper().Canvas().Width(), Paper().Display().ZoomFactor()) + 2 * ViewMargin();
}

int TForm1::VerticalMax() const {
  return Scaled(Paper().Canvas().Height(), Paper().Display().ZoomFactor()) + 2 * ViewMargin();
}

void TForm1::UpdateScrollBars() {
  const int W = width();
  const int H = height();
  const float Z = Paper().Display().ZoomFactor();
  ScrollBar1.setGeometry(0, H - BarThickness, W - BarThickness, BarThickness);
  ScrollBar2.setGeometry(W - BarThickness, 0, BarThickness, H - BarThickness);
  SetBar(ScrollBar1, HorizontalMax(), W, Unscaled(W - BarThickness, Z));
  SetBar(ScrollBar2, VerticalMax(), H, Unscaled(H - BarThickness, Z));
}

void TForm1::SetStartScrollPositions() {
  SetPosition(ScrollBar1, HorizontalMax() / 2 - Paper().Canvas().Width() / 2 - StartBand);
  SetPosition(ScrollBar2, VerticalMax() / 2 - Paper().Canvas().Height() / 2 - StartBand);
}

void TForm1::FillMargin(int X, int Y, int W, int H) {
  FViewWindow.FillRect(X, Y, W, H, MarginColour);
}

void TForm1::RefreshView() {
  UpdateScrollBars();
  const int W = width();
  const int H = height();
  const int Margin = ViewMargin();
  const float Z = Paper().Display().ZoomFactor();
  const TAxisView X = ViewAxis(ScrollBar1.value(), HorizontalMax(), W, Margin, Z);
  if (X.LeadEnd > 0) FillMargin(0, 0, X.LeadEnd, H);
  if (X.TrailStart < W) FillMargin(X.TrailStart, 0, W - X.TrailStart, H);
  const TAxisView Y = ViewAxis(ScrollBar2.value(), VerticalMax(), H, Margin, Z);
  if (Y.LeadEnd > 0) FillMargin(0, 0, W, Y.LeadEnd);
  if (Y.TrailStart < H) FillMargin(0, Y.TrailStart, W, H - Y.TrailStart);
  Paper().Display().SetOffset(X.Offset, Y.Offset);
  Paper().Display().SetScroll(X.Scroll, Y.Scroll);
  Paint();
}

// The whole client area. Below 100 % the window-sized view surface is rendered from the
// canvas about the view centre and copied; at 100 % and above only the visible part of the
// canvas is copied or stretched. (The document's own Paint takes this over once it has one.)
void TForm1::Paint() {
  TPaper& Doc = Paper();
  const TDisplay& View = Doc.Display();
  const float Z = View.ZoomFactor();
  const int ClientW = width();
  const int ClientH = height();
  if (View.Zoom() < 0) {
    TTCDC& Surface = Doc.ViewSurface();
    if (Surface.Width() != ClientW || Surface.Height() != ClientH) Surface.SetSize(ClientW, ClientH);
    int CX = 0;
    int CY = 0;
    View.ViewCenter(ClientW, ClientH, CX, CY);
    Doc.Canvas().RenderView(Surface, CX, CY, 0.0f, 1.0f / Z);
    if (const TTC* DC = Surface.DC(&FViewWindow))
      FViewWindow.CopyRect(*DC, 0, 0, Surface.Width(), Surface.Height(), 0, 0);
    return;
  }
  const TTC* DC = Doc.Canvas().DC(&FViewWindow);
  if (!DC) return;
  const int SW = std::min(Unscaled(ClientW, Z), Doc.Canvas().Width() - View.ScrollX());
  const int SH = std::min(Unscaled(ClientH, Z), Doc.Canvas().Height() - View.ScrollY());
  const int DW = Scaled(SW, Z);
  const int DH = Scaled(SH, Z);
  if (View.Zoom() == 0)
    FViewWindow.CopyRect(*DC, View.ScrollX(), View.ScrollY(), DW, DH, View.OffsetX(), View.OffsetY());
  else
    FViewWindow.StretchRect(*DC, View.ScrollX(), View.ScrollY(), SW, SH, View.OffsetX(),
                            View.OffsetY(), DW, DH);
}

// Until the document fits the window itself: the client becomes the zoomed canvas plus 80.
void TForm1::FitWindow() {
  static constexpr int Times[] = {1, 1, 1, 3, 2, 3, 4, 6, 8};
  static constexpr int Parts[] = {4, 2, 1, 2, 1, 1, 1, 1, 1};
  const int Zoom = Paper().Display().Zoom();
  if (Zoom < -2 || Zoom > 6) return;
  const int I = Zoom + 2;
  FViewWindow.SetClientSize(Times[I] * Paper().Canvas().Width() / Parts[I] + 80,
                            Times[I] * Paper().Canvas().Height() / Parts[I] + 80);
}

void TForm1::RedrawCanvas() {
  Paper().RecompositeAll();
  Paint();
}

// The replay has composited the canvas after such a step already, and the view update
// paints it; compositing and painting it once more first would show the same picture.
void TForm1::RefreshAfterStep(bool Fit) {
  if (Fit && IsNormalState()) FitWindow();
  RefreshView();
}

void TForm1::ZoomAt(Zooming Direction, bool Resize, int X, int Y) {
  // At 800 % and 25 % the step does nothing and the view is only centred again.
  static_cast<void>(Direction == Zooming::In ? Paper().Display().ZoomIn() : Paper().Display().ZoomOut());
  if (Resize && IsNormalState()) FitWindow();
  const float Z = Paper().Display().ZoomFactor();
  const int Margin = ViewMargin();
  // The ranges first, so the new positions are not clamped to the old zoom's.
  UpdateScrollBars();
  SetPosition(ScrollBar1, Margin + Scaled(X, Z) - Unscaled(width(), 2.0f));
  SetPosition(ScrollBar2, Margin + Scaled(Y, Z) - Unscaled(height(), 2.0f));
  RefreshView();
}

void TForm1::ZoomInAt(bool Resize, int X, int Y) { ZoomAt(Zooming::In, Resize, X, Y); }

void TForm1::ZoomOutAt(bool Resize, int X, int Y) { ZoomAt(Zooming::Out, Resize, X, Y); }

void TForm1::ZoomAboutViewCentre(Zooming Direction, bool Fit) {
  int CX = 0;
  int CY = 0;
  Paper().Display().ViewCenter(width(), height(), CX, CY);
  ZoomAt(Direction, Fit, CX, CY);
}
