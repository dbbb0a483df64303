#include "Tile.h"

#include <cstring>
#include <new>

namespace {

thread_local TTileAccount* CurrentAccount = nullptr;

}  // namespace

void TTileAccount::Charge(std::size_t Bytes) {
  const std::size_t Held = FHeld.fetch_add(Bytes, std::memory_order_relaxed) + Bytes;
  std::size_t Peak = FPeak.load(std::memory_order_relaxed);
  while (Held > Peak && !FPeak.compare_exchange_weak(Peak, Held, std::memory_order_relaxed)) {
  }
}

TTileAccount* TTileAccount::Current() { return CurrentAccount; }

TTileAccountScope::TTileAccountScope(TTileAccount* Account) : FPrevious(CurrentAccount) {
  CurrentAccount = Account;
}

TTileAccountScope::~TTileAccountScope() { CurrentAccount = FPrevious; }

std::size_t TTile::BytesOf(TTileKind Kind) {
  return Kind == TTileKind::Colour ? TileSize * TileSize * 4 : TileSize * TileSize;
}

TTile::TTile(TTileKind Kind) : FKind(Kind), FAccount(TTileAccount::Current()) {
  if (Kind == TTileKind::Colour)
    new (&FColour) TTC(TileSize, TileSize);
  else
    new (&FChannel) TChannel(TileSize, TileSize);
  if (FAccount) FAccount->Charge(BytesOf(Kind));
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
    Value &= 0xFF;
    T->FChannel.Fill(static_cast<std::uint8_t>(Value));
  }
  T->FUniform = Value;
  return T;
}

TTileRef TTile::Copy() const {
  TTileRef T(new TTile(FKind));
  std::memcpy(T->WritablePixels().Bits(), Pixels().Bits(), BytesOf(FKind));
  T->FUniform = FUniform;
  return T;
}

TTileRef TTileRef::Share(const TTile& Tile) {
  TTileRef R(const_cast<TTile*>(&Tile));  // shared tiles are only read
  R.AddRef();
  return R;
}
