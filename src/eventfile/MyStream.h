#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

// The longest stream a buffer holds: its sizes are 32-bit signed.
inline constexpr std::int64_t MaxStreamBytes = std::numeric_limits<std::int32_t>::max();

// A growable block of bytes with a read cursor: the whole of an event file, read front to
// back. The read operations do not check bounds; callers check Remaining() first.
class TMyMemory {
public:
  explicit TMyMemory(int InitialCapacity);
  ~TMyMemory();
  TMyMemory(const TMyMemory&) = delete;
  TMyMemory& operator=(const TMyMemory&) = delete;

  // Makes room for N more bytes after the content, growing by at least GrowBy().
  void Reserve(int N);
  void Write(const void* Buffer, int N);
  void Skip(int N) { FPosition += N; }
  void Rewind() { FPosition = 0; }
  void Clear();  // keeps the storage

  // A non-zero offset peeks at Position() + Offset without moving the cursor.
  std::uint8_t ReadByte(int Offset = 0);
  std::uint16_t ReadWord(int Offset = 0);  // little-endian
  std::int16_t ReadSmallInt(int Offset = 0);

  // Replaces the content with the whole file. A file that cannot be read whole, or is too
  // large for a 32-bit size, leaves the buffer empty and gives False.
  [[nodiscard]] bool LoadFromFile(const std::string& FileName);

  // Percentage of the content read so far; 100 when there is nothing to read.
  float Progress() const;

  std::uint8_t* Memory() { return FData.get(); }
  const std::uint8_t* Memory() const { return FData.get(); }
  const std::uint8_t* Current() const { return FData.get() + FPosition; }
  int Remaining() const { return FSize - FPosition; }
  int Position() const { return FPosition; }
  int Capacity() const { return FCapacity; }
  int Size() const { return FSize; }
  int GrowBy() const { return FGrowBy; }

private:
  std::unique_ptr<std::uint8_t[]> FData;
  int FPosition = 0;
  int FCapacity = 0;
  int FSize = 0;
  int FGrowBy = 0;
};

// A read-only file, just enough to bring a whole file into a TMyMemory.
class TMyFile {
public:
  TMyFile() = default;
  ~TMyFile() { Close(); }
  TMyFile(const TMyFile&) = delete;
  TMyFile& operator=(const TMyFile&) = delete;

  [[nodiscard]] bool Open(const std::string& FileName);  // at offset 0
  int Read(void* Buffer, int N);                         // the count read
  void Close();

private:
  std::FILE* FHandle = nullptr;  // nullptr when closed
};

// The size of the named file in bytes, or -1 when it cannot be opened or measured.
std::int64_t FileSizeByName(const std::string& FileName);
