#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "Flow.h"
#include "Layer.h"
#include "document/SelectMng.h"
#include "raster/BaseSquares.h"
#include "raster/Block.h"
#include "raster/Point.h"
#include "raster/TrueCnvs.h"

// The block rule of a blend mode; other modes apply nothing.
TBlendRule BlendRuleOf(std::uint8_t Mode);

// Clips (X, Y, W, H) to the pixels Image can hold: its in-range tiles. Writes outside them
// are dropped and reads give the default colour, so nothing is lost; an empty result is
// (0, 0, 0, 0).
void ClipToTileArea(const TBlock& Image, int& X, int& Y, int& W, int& H);

// The layer stack of one document (1 to 24 canvas-sized layers, index 0 at the bottom), the
// paper colour under it and the work buffers strokes paint into. Requests the stack cannot
// meet (invalid indices, a 25th layer, deleting the last one, undo with an empty ring) are
// ignored; rectangles of fills are clipped to the layers' tile area.
class TLayerMng {
public:
  static constexpr int MaxLayers = 24;

  TLayerMng(int Width, int Height);
  TLayerMng(const TLayerMng&) = delete;
  TLayerMng& operator=(const TLayerMng&) = delete;

  // Accessors. Layer and Image need a valid index; the others tolerate any.
  std::uint32_t PaperColour() const { return FPaperColour; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int LastIndex() const { return FLastIndex; }
  int Current() const { return FCurrent; }
  bool ValidIndex(int Index) const { return Index >= 0 && Index <= FLastIndex; }
  TFlowImage& FlowImage() { return FFlowImage; }
  const TFlowImage& FlowImage() const { return FFlowImage; }
  TLayer& Layer(int Index) { return *FLayers[Index]; }
  const TLayer& Layer(int Index) const { return *FLayers[Index]; }
  TBlockImage& Image(int Index) { return FLayers[Index]->Image(); }
  const TBlockImage& Image(int Index) const { return FLayers[Index]->Image(); }
  TBlockImage& WorkImage(int Index) { return FFlowImage.ImageFor(Index); }
  const TBlockImage& WorkImage(int Index) const { return FFlowImage.ImageFor(Index); }
  TBlockChannel& Coverage(int Index) { return FFlowImage.CoverageFor(Index); }
  const TBlockChannel& Coverage(int Index) const { return FFlowImage.CoverageFor(Index); }
  std::uint8_t LayerMode(int Index) const;
  std::uint8_t LayerOpacity(int Index) const;
  bool LayerVisible(int Index) const;

  // Applies every visible layer, bottom first, onto rectangle (X, Y, W, H) of Dst at the
  // same position (nothing for an empty rectangle). Layer WorkLayer (when valid) is taken
  // from its work image, which shows the stroke in progress.
  void CompositeRect(TTC& Dst, int X, int Y, int W, int H, int WorkLayer = -1) const;
  // The same over the paper: the rectangle, clipped to Dst, holds the paper colour (top byte
  // set) under the first layer.
  void CompositeOnPaper(TTC& Dst, int X, int Y, int W, int H, int WorkLayer = -1) const;
  // The same, with the paper and the visible layers under WorkLayer taken from Under's
  // squares (made where it lacks them) when the composite goes by squares. The caller
  // clears Under whenever those layers may have changed.
  void CompositeOverUnder(TTC& Dst, int X, int Y, int W, int H, int WorkLayer,
                          TBaseSquares& Under) const;

  // Structure. Each ends by reloading the work buffers from the layer made current.
  void SetCanvasSize(int Width, int Height);
  void Reload(int Index);
  void Select(int Index);
  void AddLayer(std::uint8_t Mode);
  void DuplicateLayer(int Index);  // copies the current layer, whatever Index names
  void DeleteLayer(int Index);
  void MoveLayer(int From, int To);
  bool MergeVisible();
  bool MergeDown(int Index);
  // Makes layer To a copy of layer From: pixels, properties and undo ring.
  void CopyLayer(int From, int To);

  // Properties.
  void SetVisible(int Index, bool Visible);
  void SetOpacity(int Index, std::uint8_t Opacity);
  void SetMode(int Index, std::uint8_t Mode);
  void ToggleSolo(int Index);
  void SetPaperColour(std::uint32_t Colour) { FPaperColour = Colour; }

  // Content. Each keeps the layer's work copy equal to the layer and releases tiles that
  // have become uniform.
  void Clear(int Index);
  void Fill(int Index, const SelectionSlot& Selection, std::uint32_t Colour);
  void FillRect(int Index, int X, int Y, int W, int H, std::uint32_t Colour);
  void ClearRect(int Index, int X, int Y, int W, int H);
  void Offset(int Index, int DX, int DY);
  void FlipVertical(int Index);
  void FlipHorizontal(int Index);
  void Invert(int Index);
  void Rotate180(int Index);
  // Fill the layer through the polygon (rasterised into the current selection slot) with
  // the layer's back colour or with Colour; the selection is empty afterwards.
  void ErasePolygon(int Index, TSelectMng& SelectMng, const TPoint* Points, int Count);
  void FillPolygon(int Index, TSelectMng& SelectMng, const TPoint* Points, int Count,
                   std::uint32_t Colour);

  // Every visible layer, bottom first; no undo snapshots.
  void FlipVerticalAll();
  void FlipHorizontalAll();
  void InvertAll();
  void Rotate180All();

  // Undo.
  void PushUndo(int Index);
  // Keeps the whole rectangle, beyond the canvas too (a negative size counts as 0).
  void PushUndoRect(int Index, int X, int Y, int W, int H);
  [[nodiscard]] bool CanUndo(int Index) const;
  // Out: the restored rectangle, all 0 when there was nothing to undo.
  void Undo(int Index, int& X, int& Y, int& W, int& H);
  void ClearUndo(int Index);
  void ClearAllUndo();

private:
  std::unique_ptr<TLayer> NewLayer(std::uint8_t Mode) const;
  // Moves entry From to index To; the entries between shift by one towards From. Each moved
  // layer then releases its uniform tiles, which leaves exactly the state that copying it
  // into its new place (CopyLayer) would, without the deep copies.
  void MoveEntry(int From, int To);
  int VisibleCount() const;
  void Composite(TTC& Dst, int X, int Y, int W, int H, int WorkLayer,
                 std::optional<std::uint32_t> Paper, TBaseSquares* Under = nullptr) const;
  // The four-step frame of every content operation.
  template <class TChange>
  void EditLayer(int Index, TChange&& Change);
  void AfterChange(int Index);
  void PolygonFill(int Index, TSelectMng& SelectMng, const TPoint* Points, int Count,
                   std::uint32_t Colour);
  void EditVisible(void (TLayer::*Transform)());

  std::uint32_t FPaperColour = 0x00FFFFFF;
  int FWidth = 0;
  int FHeight = 0;
  int FLastIndex = 0;
  int FCurrent = 0;
  TFlowImage FFlowImage;
  std::array<std::unique_ptr<TLayer>, MaxLayers> FLayers;
};
