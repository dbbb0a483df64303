/*
 * Makes, shares, compares and scans reference-counted tiles, and charges their bytes to the
 * account current on the making thread. A tile is charged before its bitmap exists and refunds the
 * same account when its last reference goes. A known uniform value short-cuts the pixel scans, and
 * row spans against one colour are cached in the tile under an atomic tag that readers on several
 * threads can check.
 */
#include "Tile.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace {

thread_local TTileAccount* CurrentAccount = nullptr;

}  // namespace

void TTileAccount::Charge(std::size_t Bytes) {
  // Adding before testing reserves the bytes, so two threads cannot both take the same last room.
  // With a limit of 20000 and 16384 held, a 4096-byte tile gives 20480: the add is undone and the
  // throw reports 20480 against 20000.
  const std::size_t Held = FHeld.fetch_add(Bytes, std::memory_order_relaxed) + Bytes;
  if (Held > FLimit) {
    FHeld.fetch_sub(Bytes, std::memory_order_relaxed);
    throw TTileBudgetExceeded{Held, FLimit};
  }
  std::size_t Peak = FPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads Peak, so the loop ends once another thread has recorded a peak at
  // least as high.
  while (Held > Peak && !FPeak.compare_exchange_weak(Peak, Held, std::memory_order_relaxed)) {
  }
}

TTileAccount* TTileAccount::Current() { return CurrentAccount; }

// Scopes nest by each remembering the account before it, so they must end in reverse order on the
// thread that began them.
TTileAccountScope::TTileAccountScope(TTileAccount* Account) : FPrevious(CurrentAccount) {
  CurrentAccount = Account;
}

TTileAccountScope::~TTileAccountScope() { CurrentAccount = FPrevious; }

std::size_t TTile::BytesOf(TTileKind Kind) {
  return Kind == TTileKind::Colour ? TileSize * TileSize * 4 : TileSize * TileSize;
}

TTile::TTile(TTileKind Kind) : FKind(Kind), FAccount(TTileAccount::Current()) {
  if (FAccount) FAccount->Charge(BytesOf(Kind));  // before anything is made
  try {
    // Uniform and Copy, the only makers, set every pixel.
    if (Kind == TTileKind::Colour)
      new (&FColour) TTC(TileSize, TileSize, TTC::TPixelsSetByMaker{});
    else
      new (&FChannel) TChannel(TileSize, TileSize);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the charge is given back here.
    if (FAccount) FAccount->Refund(BytesOf(Kind));
    throw;
  }
}

TTile::~TTile() {
  if (FKind == TTileKind::Colour)
    FColour.~TTC();
  else
    FChannel.~TChannel();
  if (FAccount) FAccount->Refund(BytesOf(FKind));
}

TTileRef TTile::Uniform(TTileKind Kind, std::uint32_t Value) {
  TTileRef T(new TTile(Kind));
  if (Kind == TTileKind::Colour) {
    T->FColour.Fill(Value);
  } else {
    // Without the mask, 0x1FF would fill the tile with 0xFF yet be remembered as 0x1FF, and
    // HoldsOnly(0xFF) would fail.
    Value &= 0xFF;
    T->FChannel.Fill(static_cast<std::uint8_t>(Value));
  }
  T->FUniform = Value;
  return T;
}

TTileRef TTile::Copy() const {
  TTileRef T(new TTile(FKind));
  std::memcpy(T->WritablePixels().Bits(), Pixels().Bits(), BytesOf(FKind));
  // Must follow the memcpy line, since WritablePixels forgets the uniform value.
  T->FUniform = FUniform;
  return T;
}

bool TTile::HoldsOnly(std::uint32_t V) const {
  if (FUniform) return *FUniform == V;
  const TChannel& P = Pixels();
  const std::size_t N = static_cast<std::size_t>(TileSize) * TileSize;
  if (FKind == TTileKind::Channel)
    return std::all_of(P.Bits(), P.Bits() + N, [V](std::uint8_t B) { return B == V; });
  const auto* C = reinterpret_cast<const std::uint32_t*>(P.Bits());
  return std::all_of(C, C + N, [V](std::uint32_t B) { return B == V; });
}

std::optional<std::uint32_t> TTile::OneValue() const {
  if (FUniform) return FUniform;
  const std::uint32_t First =
      FKind == TTileKind::Colour ? FColour.PixelRow(0)[0] : FChannel.Row(0)[0];
  return HoldsOnly(First) ? std::optional(First) : std::nullopt;
}

bool TTile::Settle() {
  assert(!Shared());
  FUniform = OneValue();
  return FUniform.has_value();
}

bool TTile::SamePixels(const TTile& Other) const {
  return std::memcmp(Pixels().Bits(), Other.Pixels().Bits(), BytesOf(FKind)) == 0;
}

namespace {

// Where the rows of T differ from Colour in their colour bytes.
void FindSpans(const TTC& T, std::uint32_t Colour, TRowSpans& S) {
  const auto Differs = [Colour](std::uint32_t P) { return ((P ^ Colour) & 0xFFFFFF) != 0; };
  S.AllEmpty = S.AllFull = true;
  for (int Y = 0; Y < TileSize; ++Y) {
    const std::uint32_t* Row = T.PixelRow(Y);
    // Most rows are alike throughout or differ at both ends: a whole-row test settles them
    // with one vectorised pass.
    std::uint32_t Any = 0;
    for (int X = 0; X < TileSize; ++X) Any |= (Row[X] ^ Colour) & 0xFFFFFF;
    int B = 0, E = 0;
    // A differing pixel exists, so both scans stop inside the row. Differences at X = 3 and 9
    // alone give B = 3, E = 10.
    if (Any != 0) {
      while (!Differs(Row[B])) ++B;
      E = TileSize;
      while (!Differs(Row[E - 1])) --E;
    }
    S.Begin[Y] = static_cast<std::uint8_t>(B);
    S.End[Y] = static_cast<std::uint8_t>(E);
    S.AllEmpty = S.AllEmpty && B == E;
    S.AllFull = S.AllFull && B == 0 && E == TileSize;
  }
}

}  // namespace

const TRowSpans& TRowSpans::None() {
  static constexpr TRowSpans Spans = {{}, {}, true, false};
  return Spans;
}

const TRowSpans& TRowSpans::Whole() {
  static const TRowSpans Spans = [] {
    TRowSpans S{{}, {}, false, true};
    std::fill_n(S.End, TileSize, static_cast<std::uint8_t>(TileSize));
    return S;
  }();
  return Spans;
}

const TRowSpans& TTile::SpansApartFrom(std::uint32_t Colour, TRowSpans& Scratch) const {
  assert(FKind == TTileKind::Colour);
  // Masked to 24 bits, a colour can never equal NoSpans or MakingSpans.
  Colour &= 0xFFFFFF;
  if (FUniform)
    return ((*FUniform ^ Colour) & 0xFFFFFF) == 0 ? TRowSpans::None() : TRowSpans::Whole();
  // Acquire pairs with the release store below, so a thread that sees its colour here also sees
  // the finished spans. Only the thread that turns NoSpans into MakingSpans fills FSpans; others
  // work in Scratch, which must then outlive the returned reference.
  std::uint64_t Of = FSpansOf.load(std::memory_order_acquire);
  if (Of == Colour) return FSpans;
  // Kept spans are never overwritten until the tile is written: a reader may be using them.
  TRowSpans& Into =
      Of == NoSpans && FSpansOf.compare_exchange_strong(Of, MakingSpans, std::memory_order_acquire)
          ? FSpans
          : Scratch;
  FindSpans(FColour, Colour, Into);
  if (&Into == &FSpans) FSpansOf.store(Colour, std::memory_order_release);
  return Into;
}

TTileRef TTileRef::Share(const TTile& Tile) {
  TTileRef R(const_cast<TTile*>(&Tile));  // shared tiles are only read
  // The constructor adopts without counting, so the new holder is counted here.
  R.AddRef();
  return R;
}
