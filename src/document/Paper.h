#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Display.h"
#include "eventfile/EventFormat.h"
#include "PaintWindow.h"
#include "SelectMng.h"
#include "layers/LayerMng.h"
#include "raster/Point.h"
#include "raster/TrueCnvs.h"

class TEventPacket;
class TStroke;

// The direction of a quarter turn of the canvas.
enum class TTurn : bool { Anticlockwise, Clockwise };

// The document: one canvas being replayed. It owns the canvas surface (the composite of the
// visible layers over the paper colour), a window-sized view surface for zoomed-out views,
// the view state and, once set up, the layer manager and the selection manager. A document
// that was never set up composites, paints and interprets layer records as nothing.
class TPaper {
public:
  TPaper() = default;
  TPaper(const TPaper&) = delete;
  TPaper& operator=(const TPaper&) = delete;

  const std::string& Name() const { return FName; }
  bool Locked() const { return FLocked; }
  TTCDC& Canvas() { return FCanvas; }
  const TTCDC& Canvas() const { return FCanvas; }
  TTCDC& ViewSurface() { return FViewSurface; }
  TDisplay& Display() { return FDisplay; }
  const TDisplay& Display() const { return FDisplay; }
  TLayerMng* LayerMng() { return FLayerMng.get(); }
  const TLayerMng* LayerMng() const { return FLayerMng.get(); }
  TSelectMng* SelectMng() { return FSelectMng.get(); }

  // Document (Paper.cpp).
  void SetUp(const std::string& Name, int Width, int Height);
  void SetLocked(bool Value) { FLocked = Value; }
  [[nodiscard]] std::string GetTitle() const;
  // Both composite large areas in bands of tile rows on PassThreads() threads.
  void RecompositeAll();
  void RecompositeRect(int X, int Y, int W, int H);
  void ResizeSurface(int Width, int Height);

  // The interpreter (PaperInterpreter.cpp). Step replays one record, or one sample of the
  // stroke record being replayed; False once the end (or a code without an operation) was
  // met. NeedsRefresh: the step changed the document without showing the change itself.
  [[nodiscard]] bool Step(TEventPacket& Packet, TStroke& Stroke, IPaintWindow* Wnd,
                          bool& NeedsRefresh);
  void StrokeBegin(TStroke& Stroke, float X, float Y, float Pressure);
  void StrokePoint(IPaintWindow* Wnd, TStroke& Stroke, float X, float Y, float Pressure);
  void StrokeEnd(IPaintWindow* Wnd, TStroke& Stroke);
  void StrokeLine(IPaintWindow* Wnd, TStroke& Stroke, int X0, int Y0, int X1, int Y1);
  // Composites the edge rectangle as it will look once the stroke is committed, and shows it.
  void ShowStrokeRect(IPaintWindow* Wnd, const TStroke& Stroke, int Left, int Top, int Right,
                      int Bottom);

  // Canvas size operations (PaperCanvasOps.cpp).
  void ResizeCanvas(int Width, int Height, std::uint8_t Anchor);
  void ScaleCanvas(int Width, int Height);
  void RotateCanvas(TTurn Turn);

  // Showing the canvas (PaperView.cpp). Paint shows it in the whole client area of Wnd,
  // RepaintRect just the canvas rectangle (X, Y, W, H) at its place in the view.
  void Paint(IPaintWindow* Wnd);
  void RepaintRect(IPaintWindow* Wnd, int X, int Y, int W, int H);
  // The view geometry of Wnd's client area at the current zoom: the ranges of its two scroll
  // bars, the view at given scroll positions (the grey margins filled, the offset and scroll
  // set and the canvas painted), and the positions that centre canvas point (X, Y).
  [[nodiscard]] TViewRanges ScrollRanges(const IPaintWindow& Wnd) const;
  void ShowView(IPaintWindow& Wnd, int PositionX, int PositionY);
  void CentredPositions(const IPaintWindow& Wnd, int X, int Y, int& PositionX,
                        int& PositionY) const;

private:
  // Interpreter helpers.
  void Interpret(TRecordKind Kind, std::uint16_t Code, TEventPacket& Packet, TStroke& Stroke,
                 IPaintWindow* Wnd);
  void CanvasRecord(TRecordKind Kind, std::uint16_t Code, TEventPacket& Packet);
  void LayerRecord(TRecordKind Kind, std::uint16_t Code, TEventPacket& Packet);
  void OneLayerRecord(TRecordKind Kind, std::uint16_t Code, int L);
  void UndoRecord(int L, IPaintWindow* Wnd);
  void RectRecord(TRecordKind Kind, TEventPacket& Packet, IPaintWindow* Wnd);
  void PolygonRecord(TRecordKind Kind, TEventPacket& Packet, IPaintWindow* Wnd);
  void StrokeRecord(std::uint16_t Code, TEventPacket& Packet, TStroke& Stroke, IPaintWindow* Wnd);
  void ShowRect(IPaintWindow* Wnd, int X, int Y, int W, int H);
  [[nodiscard]] bool HasLayer(int Index) const;
  // The stroke's layer, or -1 when it names none.
  [[nodiscard]] int StrokeLayer(const TStroke& Stroke) const;

  // The frame shared by the canvas size operations: every layer passes through a flat copy
  // Old of the old canvas and is rebuilt at Width x Height by Transform(Image, Old).
  template <class TTransform>
  void TransformLayers(int Width, int Height, TTransform&& Transform);

  void CompositeBand(int Y0, int Y1);

  // Painting helpers.
  void PaintZoomedOut(IPaintWindow& Wnd);
  void PaintEnlarged(IPaintWindow& Wnd);
  void RepaintZoomedOut(IPaintWindow& Wnd, int X, int Y, int W, int H);
  void ShowCanvasRect(IPaintWindow& Wnd, const TTC& DC, int X, int Y, int W, int H);

  std::string FName;
  bool FLocked = false;
  bool FEnded = false;  // a step has returned False
  TTCDC FCanvas;
  TTCDC FViewSurface;
  TDisplay FDisplay;
  std::unique_ptr<TLayerMng> FLayerMng;
  std::unique_ptr<TSelectMng> FSelectMng;
  std::vector<TPoint> FPolygon;  // point buffer of the polygon records, made on first use
  // The paper and the layers under the stroke layer, square by square, through one stroke:
  // nothing but the stroke layer's work image changes until the stroke ends.
  TBaseSquares FUnderStroke;
};
