/*
 * Keeps a whole file in one heap block and hands it out through a read cursor. Loading measures
 * the file by name, opens it again as a TMyFile and reads it with one call into a block of exactly
 * that size. Write appends after the content instead, and has Reserve move the content to a larger
 * block when the free room is too small. Appending leaves the cursor alone, so reading and writing
 * do not disturb each other.
 */
#include "eventfile/MyStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The bytes are left uninitialised; only those below FSize hold content.
std::unique_ptr<std::uint8_t[]> Allocate(int Bytes) {
  return std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(Bytes));
}

}  // namespace

TMyMemory::TMyMemory(int InitialCapacity)
    : FData(Allocate(InitialCapacity)), FCapacity(InitialCapacity), FGrowBy(InitialCapacity) {}

TMyMemory::~TMyMemory() = default;

void TMyMemory::Reserve(int N) {
  const std::int64_t Needed = static_cast<std::int64_t>(FSize) + N;
  if (Needed <= FCapacity) return;
  // A 32-bit size cannot say more; the larger growth step is capped rather than overflowed.
  if (Needed > MaxStreamBytes) throw std::length_error("TMyMemory: more than 2 GiB of content");
  // At least N, so the new block holds the request even if GrowBy() is small: with capacity 100,
  // size 90, GrowBy() 100 and N 300, 390 bytes are needed and 400 allocated.
  const std::int64_t Step = std::max(N, FGrowBy);
  const int NewCapacity = static_cast<int>(std::min(FCapacity + Step, MaxStreamBytes));
  std::unique_ptr<std::uint8_t[]> NewData = Allocate(NewCapacity);
  // Must come before FData is replaced, which frees the old block.
  if (FSize > 0) std::memcpy(NewData.get(), FData.get(), static_cast<std::size_t>(FSize));
  FData = std::move(NewData);
  FCapacity = NewCapacity;
}

void TMyMemory::Write(const void* Buffer, int N) {
  Reserve(N);
  if (N > 0) std::memcpy(FData.get() + FSize, Buffer, static_cast<std::size_t>(N));
  FSize += N;
}

void TMyMemory::Clear() {
  FPosition = 0;
  FSize = 0;
}

std::uint8_t TMyMemory::ReadByte(int Offset) {
  const std::uint8_t Value = FData[FPosition + Offset];
  if (Offset == 0) FPosition += 1;
  return Value;
}

std::uint16_t TMyMemory::ReadWord(int Offset) {
  const std::uint8_t* P = FData.get() + FPosition + Offset;
  // Put together from single bytes, so neither alignment nor the machine's byte order matters:
  // 0x34, 0x12 gives 0x1234.
  const auto Value = static_cast<std::uint16_t>(P[0] | (P[1] << 8));
  if (Offset == 0) FPosition += 2;
  return Value;
}

std::int16_t TMyMemory::ReadSmallInt(int Offset) {
  // ReadWord moves the cursor; the cast makes 0xFFFF into -1.
  return static_cast<std::int16_t>(ReadWord(Offset));
}

bool TMyMemory::LoadFromFile(const std::string& FileName) {
  Clear();
  const std::int64_t N = FileSizeByName(FileName);
  if (N < 0 || N > MaxStreamBytes) return false;
  TMyFile File;
  if (!File.Open(FileName)) return false;
  const int Bytes = static_cast<int>(N);
  FData.reset();
  FData = Allocate(Bytes);
  FCapacity = Bytes;
  if (File.Read(FData.get(), Bytes) != Bytes) return false;
  // Set only after a full read, so that a short one leaves the size at the 0 that Clear gave it.
  // An empty file loads successfully with size 0.
  FSize = Bytes;
  return true;
}

float TMyMemory::Progress() const {
  if (FCapacity == 0 || FSize == 0) return 100.0f;
  // In double: 53 of 100 must come out as exactly 53.
  return static_cast<float>(static_cast<double>(FPosition) / FSize * 100.0);
}

bool TMyFile::Open(const std::string& FileName) {
  Close();
  FHandle = std::fopen(FileName.c_str(), "rb");
  return FHandle != nullptr;
}

int TMyFile::Read(void* Buffer, int N) {
  if (!FHandle || N <= 0) return 0;
  return static_cast<int>(std::fread(Buffer, 1, static_cast<std::size_t>(N), FHandle));
}

void TMyFile::Close() {
  if (FHandle) std::fclose(FHandle);
  FHandle = nullptr;
}

std::int64_t FileSizeByName(const std::string& FileName) {
  std::FILE* File = std::fopen(FileName.c_str(), "rb");
  if (!File) return -1;
  const bool AtEnd = std::fseek(File, 0, SEEK_END) == 0;
  const long Size = AtEnd ? std::ftell(File) : -1L;
  std::fclose(File);
  return Size;
}
