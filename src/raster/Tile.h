#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "Channel.h"
#include "TrueCnvs.h"

// A tile that would take its account past its limit; nothing of it was made.
struct TTileBudgetExceeded {
  std::size_t NeededBytes;  // what the account would have held with it
  std::size_t LimitBytes;
};

// The tile memory of one replay: the bytes of the live tiles that were made while it was the
// thread's current account (a tile shared by many blocks counts once), and the most it may
// hold. It must outlive those tiles.
class TTileAccount {
 public:
  explicit TTileAccount(std::size_t LimitBytes = SIZE_MAX) : FLimit(LimitBytes) {}

  std::size_t HeldBytes() const { return FHeld.load(std::memory_order_relaxed); }
  // The most held at any moment.
  std::size_t PeakBytes() const { return FPeak.load(std::memory_order_relaxed); }
  std::size_t LimitBytes() const { return FLimit; }

  // Counts a tile about to be made; throws TTileBudgetExceeded, counting nothing, when that
  // would pass the limit.
  void Charge(std::size_t Bytes);
  // Starts the peak afresh from what is held now.
  void ResetPeak() { FPeak.store(HeldBytes(), std::memory_order_relaxed); }
  void Refund(std::size_t Bytes) { FHeld.fetch_sub(Bytes, std::memory_order_relaxed); }

  // The account tiles made on this thread are charged to; nullptr when there is none.
  static TTileAccount* Current();

 private:
  friend class TTileAccountScope;

  const std::size_t FLimit;
  std::atomic<std::size_t> FHeld{0};
  std::atomic<std::size_t> FPeak{0};
};

// Makes an account (or none) the current one of this thread for the scope's lifetime.
class TTileAccountScope {
 public:
  explicit TTileAccountScope(TTileAccount* Account);
  ~TTileAccountScope();
  TTileAccountScope(const TTileAccountScope&) = delete;
  TTileAccountScope& operator=(const TTileAccountScope&) = delete;

 private:
  TTileAccount* FPrevious;
};

enum class TTileKind : bool { Colour, Channel };

inline constexpr int TileSize = 64;

class TTileRef;

// Where each row of a colour tile differs from one colour in its colour bytes (bytes 0..2):
// row Y (top-down, as PixelRow counts) between Begin[Y] and End[Y] - 1, and nowhere when
// Begin[Y] = End[Y].
struct TRowSpans {
  std::uint8_t Begin[TileSize];
  std::uint8_t End[TileSize];
  bool AllEmpty;  // no row differs
  bool AllFull;   // every row differs in its first and last pixel

  static const TRowSpans& None();   // no row differs
  static const TRowSpans& Whole();  // every row differs throughout
};

// A 64 x 64 tile bitmap (a TTC for colour tiles, a TChannel for 8-bit ones) that several
// blocks may hold at once. A tile that others hold is never written: a block that wants to
// write one takes a copy of its own first. A tile made with one value throughout knows that
// value until it is written.
class TTile {
 public:
  // A tile whose every pixel is Value: the whole 32 bits of a colour tile, the low 8 of an
  // 8-bit one.
  [[nodiscard]] static TTileRef Uniform(TTileKind Kind, std::uint32_t Value);
  // The same pixels, held by nobody else.
  [[nodiscard]] TTileRef Copy() const;

  TTileKind Kind() const { return FKind; }
  const TChannel& Pixels() const {
    return FKind == TTileKind::Colour ? FColour : FChannel;  // the same address
  }
  const TTC& ColourPixels() const { return FColour; }
  // Write access, for the one holder of the tile: it forgets its uniform value. The only
  // way to change a tile's pixels.
  TChannel& WritablePixels() {
    assert(!Shared());
    if (FUniform) FUniform.reset();
    FSpansOf.store(NoSpans, std::memory_order_relaxed);
    return FKind == TTileKind::Colour ? FColour : FChannel;
  }
  TTC& WritableColourPixels() { return static_cast<TTC&>(WritablePixels()); }
  // Whether every pixel holds V (the whole 32 bits of a colour tile).
  bool HoldsOnly(std::uint32_t V) const;
  // The value every pixel holds, if the tile holds one throughout (looked at when not known).
  std::optional<std::uint32_t> OneValue() const;
  // Learns whether the tile, held by nobody else, holds one value throughout; true if so.
  bool Settle();
  // Whether Other, of the same kind, holds the same pixels.
  bool SamePixels(const TTile& Other) const;
  bool Shared() const { return FRefs.load(std::memory_order_acquire) > 1; }
  // Every pixel's value, when the tile is known to hold one value throughout.
  std::optional<std::uint32_t> UniformValue() const { return FUniform; }
  // Where the rows of a colour tile differ from Colour (its colour bytes). Worked out once
  // and kept until the tile is written; Scratch holds them when they cannot be kept (being
  // kept by another thread, or kept for another colour).
  const TRowSpans& SpansApartFrom(std::uint32_t Colour, TRowSpans& Scratch) const;

  static std::size_t BytesOf(TTileKind Kind);

  ~TTile();
  TTile(const TTile&) = delete;
  TTile& operator=(const TTile&) = delete;

 private:
  friend class TTileRef;
  explicit TTile(TTileKind Kind);

  // FSpansOf: the colour FSpans are kept for, or one of these
  static constexpr std::uint64_t NoSpans = std::uint64_t{1} << 32;
  static constexpr std::uint64_t MakingSpans = std::uint64_t{1} << 33;

  std::atomic<int> FRefs{1};
  TTileKind FKind;
  std::optional<std::uint32_t> FUniform;
  mutable std::atomic<std::uint64_t> FSpansOf{NoSpans};
  mutable TRowSpans FSpans;
  TTileAccount* FAccount;
  // The bitmap lives in the tile itself, so a read reaches its rows as directly as through
  // a bitmap of the block's own.
  union {
    TTC FColour;
    TChannel FChannel;
  };
};

// One holder's reference to a tile; copying it shares the tile.
class TTileRef {
 public:
  TTileRef() = default;
  TTileRef(const TTileRef& Other) : FTile(Other.FTile) { AddRef(); }
  TTileRef(TTileRef&& Other) noexcept : FTile(Other.FTile) { Other.FTile = nullptr; }
  TTileRef& operator=(TTileRef Other) noexcept {
    std::swap(FTile, Other.FTile);
    return *this;
  }
  ~TTileRef() { Release(); }

  // Another reference to a tile somebody holds.
  static TTileRef Share(const TTile& Tile);

  TTile* get() const { return FTile; }
  TTile* operator->() const { return FTile; }
  TTile& operator*() const { return *FTile; }
  explicit operator bool() const { return FTile != nullptr; }
  void reset() {
    Release();
    FTile = nullptr;
  }

 private:
  friend class TTile;
  explicit TTileRef(TTile* Adopted) : FTile(Adopted) {}

  void AddRef() const {
    if (FTile) FTile->FRefs.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() {
    if (FTile && FTile->FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FTile;
  }

  TTile* FTile = nullptr;
};
