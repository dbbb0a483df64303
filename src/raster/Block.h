#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Channel.h"
#include "Point.h"
#include "Tile.h"
#include "TrueCnvs.h"

// Whether a disc fades from its centre to its rim.
enum class TSoft : bool { No, Yes };

inline constexpr int GridSize = 100;  // grid edge of a canvas-sized block (up to 6399 pixels)

// The k-th tile piece of a rectangle: canvas pixel (X + OffsetX + i, Y + OffsetY + j) is
// pixel (LocalX + i, LocalY + j) of tile (TileX, TileY).
struct TTilePiece {
  int LocalX = 0;
  int LocalY = 0;
  int LocalW = 0;
  int LocalH = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  int TileX = 0;
  int TileY = 0;
};

// How a layer's pixels are applied onto a picture (the transfers MultiplyRectTo, AddRectTo
// and SubtractRectTo), or not at all.
enum class TBlendRule : std::uint8_t { Multiply, Add, Subtract, None };

// The colour bytes of a layer pixel that leave the pixel under it as it is, on every kernel
// path and at every opacity: white for a product, black for a sum or a difference (the
// layers' back colours, which most pixels of a painted tile still hold).
inline std::uint32_t NeutralColourOf(TBlendRule Rule) {
  return Rule == TBlendRule::Multiply ? 0xFFFFFF : 0;
}

class TBlock;

// One layer of a composite: its image, rule and opacity.
struct TBlendLayer {
  const TBlock* Image;
  TBlendRule Rule;
  std::uint8_t Opacity;
  // The image a stroke draws into, whose tiles change between one composite and the next:
  // not worth learning where they leave the pixels under them alone.
  bool BeingDrawn = false;
};

// How a composite walks its rectangle: each layer over all of it in turn, or a 64 x 64 square
// of the tile grid at a time with every layer applied to the square while it is in the
// cache, which writes the rectangle once and reads it not at all. Both give the same pixels.
enum class TCompositeOrder : bool { ByLayers, BySquares };

// By squares, except on the reference kernel path, which keeps the plain order that the
// squares are held equal to.
TCompositeOrder ActiveCompositeOrder();

// Rectangle (X, Y, W, H) of Dst, clipped to it, filled with Paper when there is one and then
// given each of Layers in turn at the same position, as its transfer (MultiplyRectTo,
// AddRectTo or SubtractRectTo) applies it.
void CompositeLayersTo(TTC& Dst, int X, int Y, int W, int H, std::optional<std::uint32_t> Paper,
                       std::span<const TBlendLayer> Layers, TCompositeOrder Order);

// A canvas-sized image stored as a grid of 64 x 64 tiles created on first write. A colour
// block (TBlockImage) holds TTC tiles; an 8-bit block (TBlockChannel) holds TChannel tiles.
// Tile positions 0..Width div 64 and 0..Height div 64 are in range. Blocks share tiles where
// whole tiles are copied (TTile): every write goes through the write path below, which copies
// a tile that other blocks hold first, so a block reads exactly as if it owned copies.
class TBlock {
public:
  TBlock();
  ~TBlock();
  TBlock(const TBlock&) = delete;
  TBlock& operator=(const TBlock&) = delete;

  // Lifetime and geometry.
  void SetSize(int W, int H);
  void FreeTiles();
  void SetDefaultColour(std::uint32_t C) { FDefaultColour = C; }
  std::uint32_t DefaultColour() const { return FDefaultColour; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  static int TileIndex(int V) { return V >> 6; }
  static int TileOffset(int V) { return V & (TileSize - 1); }
  static int TileSpan(int Start, int Len);
  static int RectTileCount(int X, int Y, int W, int H);
  static TTilePiece RectPiece(int K, int X, int Y, int W, int H);
  // The piece in tile column Col and tile row Row of the rectangle's pieces (both from 0).
  static TTilePiece RectPieceAt(int Col, int Row, int X, int Y, int W, int H);

  bool TileInRange(int TX, int TY) const;
  const TChannel* GetTile(int TX, int TY) const;  // nullptr when absent or out of range
  const TTC* GetColourTile(int TX, int TY) const;
  // The tile at an in-range position (nullptr when absent), with what it knows of itself.
  const TTile* FindTile(int TX, int TY) const;
  bool HasTileAt(int X, int Y) const;
  bool EnsureTile(int TX, int TY);
  bool EnsureTileAt(int X, int Y);
  bool EnsureChannelTile(int TX, int TY);
  bool EnsureChannelTileAt(int X, int Y);
  int TileCount() const;  // tiles that exist

  void TileBounds(int& X, int& Y, int& W, int& H) const;
  void AllocateAll();
  void ReleaseUniformTiles();
  void ReleaseUniformTilesIn(int X, int Y, int W, int H);

  // Colour pixels.
  void SetPixel(int X, int Y, std::uint32_t C);
  void BlendPixel(int X, int Y, std::uint32_t C, std::uint8_t Alpha);
  std::uint32_t GetPixel(int X, int Y) const;
  void GetChannels(int X, int Y, std::uint32_t& Top, std::uint32_t& R, std::uint32_t& G,
                   std::uint32_t& B, TAccumulate Acc) const;

  // Colour fills and transfers.
  void Fill(std::uint32_t C);
  void FillRect(int X, int Y, int W, int H, std::uint32_t C);
  void LoadFrom(const TTC& Src);
  void CopyPixelsFrom(const TTC& Src, int SX, int SY, int W, int H, int DX, int DY);
  void CopyTo(TTC& Dst, int DX, int DY) const;
  void CopyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY) const;
  void MultiplyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                      std::uint8_t Alpha) const;
  void AddRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY, std::uint8_t Alpha) const;
  void SubtractRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                      std::uint8_t Alpha) const;
  void MultiplyTo(TTC& Dst, int DX, int DY, std::uint8_t Alpha) const;
  void AddTo(TTC& Dst, int DX, int DY, std::uint8_t Alpha) const;
  void SubtractTo(TTC& Dst, int DX, int DY, std::uint8_t Alpha) const;
  void CopyToBlock(TBlock& Dst, int DX, int DY) const;
  void CopyRectToBlock(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY) const;
  void CloneTo(TBlock& Dst) const;
  void PaintColourThroughMask(const TBlock& Mask, int X, int Y, int W, int H, std::uint32_t C);
  // LoadFrom of a W x H bitmap (a side below 1 counting as 2, as bitmaps do) filled with
  // Fill, with Under's canvas copied onto it when given, then Layers applied in turn (at most
  // two): made tile by tile without the bitmap, so Under and Layers may be this block.
  void LoadComposite(int W, int H, std::uint32_t Fill, const TBlock* Under,
                     std::span<const TBlendLayer> Layers);

  // Whole-canvas transforms.
  void FlipVertical();
  void FlipHorizontal();
  void Invert();
  void Rotate180To(TBlock& Dst) const;

  // Writes of a pass on threads that each write tiles no other one touches: BeginBandWrites
  // makes the tile slots (false for a block whose in-range tiles pass GridSize, whose slots
  // are made as they are written: its pass stays on one thread), each thread gathers in its
  // TBandWrites what its writes change of the block as a whole, and EndBandWrites adds that
  // on the calling thread.
  struct TBandWrites;
  bool BeginBandWrites();
  void EndBandWrites(const TBandWrites& Band);

  // 8-bit blocks.
  void SetChannelPixel(int X, int Y, std::uint8_t V);
  std::uint8_t GetChannelPixel(int X, int Y) const;
  void FillChannel(std::uint8_t V);
  // FillChannel(0), done only where the block was written since its last ClearChannel: the
  // rest of the canvas holds 0 already.
  void ClearChannel();
  void FillChannelRect(int X, int Y, int W, int H, std::uint8_t V);
  void CopyChannelTo(TBlock& Dst, int DX, int DY) const;
  void CopyChannelRectTo(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY) const;
  // Raises the N pixels from (X, Y) along the row to Values[0..N-1] where they are lower:
  // the maximum rule of the coverage primitives, a run at a time. Like those, it writes (and
  // creates) a tile only where a pixel rises.
  void RaiseChannelRow(int X, int Y, const std::uint8_t* Values, int N);
  // RaiseChannelRow for a pass that raises rows a tile row at a time: the tiles of the tile
  // row it raised last are fetched for writing once. Band: the writes of the run of bands
  // the rows belong to, on a pass thread.
  class TRowRaiser {
  public:
    explicit TRowRaiser(TBlock& Block, TBandWrites* Band = nullptr);
    void RaiseChannelRow(int X, int Y, const std::uint8_t* Values, int N);

  private:
    TBlock& FBlock;
    TBandWrites* FBand;
    int FTileRow = -1;
    std::vector<TChannel*> FTiles;  // per tile column, once written in FTileRow
  };

  // Drawing primitives (BlockDraw.cpp).
  void DrawColourDisc(std::uint32_t Colour, TSoft S, float CX, float CY, float Radius,
                      float Opacity);
  void DrawChannelDisc(std::uint8_t Value, float CX, float CY, float Radius, float Opacity,
                       TSoft S);
  void DrawChannelRowSpan(int Y, std::uint8_t Value, float X0, float X1, float Opacity);
  void DrawChannelColumnSpan(int X, std::uint8_t Value, float Y0, float Y1, float Opacity);
  // Points must have room for Count + 1 entries: the outline is closed in place, and
  // repeated points are removed from the caller's array.
  void FillPolygon(TPoint* Points, int Count);
  void DrawBlurDisc(const TBlock& Source, int Spread, float CX, float CY, float Radius);
  void MaskedBlurTo(TBlock& Target, const TBlock& Mask, int X, int Y, int W, int H) const;

private:
  friend struct TBlockRows;  // the row forms of the drawing primitives (BlockDrawRows.h)

  // RaiseChannelRow over row Y of the tile in column TX, Values a whole tile row. Written is
  // that tile when it was fetched for writing already (else nullptr), and is set when it is.
  void RaiseChannelTileRow(int TX, int Y, const std::uint8_t* Values, TChannel*& Written,
                           TBandWrites* Band = nullptr);

  // Tile positions written since the last ClearChannel (or since the tiles were freed).
  struct TTileBox {
    int X0 = 1 << 30, Y0 = 1 << 30, X1 = -1, Y1 = -1;
    void Add(int TX, int TY);
    bool Empty() const { return X1 < X0; }
  };

  // The write path: the tile at (TX, TY), created when absent and copied first when other
  // blocks hold it too; nullptr out of range.
  TChannel* WritableTile(int TX, int TY, TTileKind Kind, TBandWrites* Band = nullptr);
  TTC* WritableColourTile(int TX, int TY, TBandWrites* Band = nullptr);
  TChannel* WritableChannelTile(int TX, int TY);
  // An existing tile for changing in place (never creates one); nullptr when absent.
  TChannel* ExistingTile(int TX, int TY);
  // The tile at an in-range position (nullptr when absent), for passes that change it in
  // place on threads where nobody else holds it.
  TTile* FindOwnTile(int TX, int TY);
  // Makes the in-range position hold Tile, shared with whoever else holds it. Band: the
  // writes of a run of bands that the position belongs to, if on a pass thread (as for the
  // two below).
  void PutTile(int TX, int TY, const TTileRef& Tile, TBandWrites* Band = nullptr);
  // Creates the tile at (TX, TY) when it is absent and in range, as a fresh tile of Kind
  // shared with Fresh (made on first use): the tiles an operation creates without writing
  // them are one.
  void EnsureShared(int TX, int TY, TTileKind Kind, TTileRef& Fresh,
                    TBandWrites* Band = nullptr);
  // Which coordinates a mirror turns round: a flip turns one, the half turn both.
  enum class TMirror : std::uint8_t { AlongX, AlongY, AlongBoth };
  // The whole-canvas rebuild behind the flips and the half turn (BlockTransform.cpp): pixel
  // (x, y) of the W x H area := Src's pixel (RefW - 1 - x or x, RefH - 1 - y or y).
  void MirrorFrom(const TBlock& Src, int W, int H, int RefW, int RefH, TMirror Axes);
  // The value of a tile fresh from the write path.
  std::uint32_t FreshValue(TTileKind Kind) const;
  // The first pass of CopyRectToBlock off the tile grid (BlockTransfer.cpp).
  void SettleUniformLandings(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY,
                             std::vector<bool>& Settled) const;
  // Shared by FillRect and FillChannelRect: every in-range piece of (X, Y, W, H) holds
  // Value, a whole tile by sharing one uniform tile.
  void FillPieces(int X, int Y, int W, int H, TTileKind Kind, std::uint32_t Value);

  // Storage of the tile grid: private to Block.cpp (see there).
  struct TGrid;
  std::unique_ptr<TGrid> FGrid;
  std::uint32_t FDefaultColour = 0x00FFFFFF;
  int FWidth = 0;
  int FHeight = 0;
  TTileBox FWritten;
  bool FCleared = false;  // outside FWritten the block is as the last ClearChannel left it
};

struct TBlock::TBandWrites {
  TTileBox Written;
  int Made = 0;  // tiles created
};

class TBlockImage : public TBlock {};
class TBlockChannel : public TBlock {};

// The polygon's bounding rectangle grown by 2 pixels on every side (Count >= 1).
void PolygonBounds(const TPoint* Points, int Count, int& X, int& Y, int& W, int& H);
