/*
 * Checks the in-memory byte buffer TMyMemory and the file access of TMyFile and FileSizeByName.
 * The buffer tests cover how storage grows, how reads move the cursor or leave it alone, how
 * progress is rounded and what remains after a load succeeds or fails. Sequence supplies
 * recognisable content and Fill puts it into a buffer ready for reading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <vector>

#include "eventfile/MyStream.h"
#include "support/MemoryContent.h"
#include "support/TempFile.h"

namespace {

// The step of 7 shares no factor with 256, so the bytes repeat only after 256 values, and
// misplaced or missing bytes are noticed. Values wrap: index 36 gives 253 and index 37 gives 4.
std::vector<std::uint8_t> Sequence(int N) {
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) Bytes[I] = static_cast<std::uint8_t>(I * 7 + 1);
  return Bytes;
}

// Clears first, so earlier content does not remain in front, and rewinds so that the next read
// starts at the first byte.
void Fill(TMyMemory& M, const std::vector<std::uint8_t>& Bytes) {
  M.Clear();
  M.Write(Bytes.data(), static_cast<int>(Bytes.size()));
  M.Rewind();
}

// When the request does not fit behind the content, capacity rises by the larger of the request
// and GrowBy. The increase is added to the capacity, not to the size: with 16 allocated and 10
// used, asking for 40 gives 16 + 40 = 56, although 50 would hold it. GrowBy is the initial
// capacity, so a buffer that starts at 0 grows by exactly what is asked.
TEST(MyMemory, ReserveGrowsByAtLeastTheGrowthStep) {
  struct TCase {
    const char* Name;
    int Initial;
    int Content;
    int N;
    int Capacity;
  };
  const TCase Cases[] = {
      {"fits exactly", 16, 10, 6, 16},
      {"one byte more grows by GrowBy", 16, 10, 7, 32},
      {"a large request grows by itself", 16, 10, 40, 56},
      {"request equal to GrowBy", 16, 16, 16, 32},
      {"nothing requested", 16, 16, 0, 16},
      {"zero initial capacity", 0, 0, 5, 5},
  };
  for (const TCase& C : Cases) {
    TMyMemory M(C.Initial);
    const std::vector<std::uint8_t> Content = Sequence(C.Content);
    M.Write(Content.data(), C.Content);
    // The limit keeps the cursor inside the content for the case that has none.
    M.Skip(std::min(3, C.Content));
    const int Position = M.Position();
    M.Reserve(C.N);
    EXPECT_EQ(M.Capacity(), C.Capacity) << C.Name;
    EXPECT_EQ(M.GrowBy(), C.Initial) << C.Name;
    EXPECT_EQ(M.Size(), C.Content) << C.Name;
    EXPECT_EQ(M.Position(), Position) << C.Name;
    EXPECT_EQ(ContentOf(M), Content) << C.Name;
  }
}

TEST(MyMemory, WritesAppendAcrossGrowthAndClearKeepsTheStorage) {
  TMyMemory M(4);
  const std::vector<std::uint8_t> All = Sequence(11);
  M.Write(All.data(), 3);
  M.Write(All.data() + 3, 8);
  // The first 3 bytes fit into 4. The next 8 do not, and since 8 exceeds the step of 4, capacity
  // becomes 4 + 8 = 12.
  EXPECT_EQ(M.Capacity(), 12);
  EXPECT_EQ(ContentOf(M), All);

  M.Skip(5);
  const std::uint8_t* Storage = M.Memory();
  M.Clear();
  EXPECT_EQ(M.Size(), 0);
  EXPECT_EQ(M.Position(), 0);
  EXPECT_EQ(M.Capacity(), 12);
  // The same address shows that Clear reuses the block instead of allocating a new one.
  EXPECT_EQ(M.Memory(), Storage);
}

TEST(MyMemory, ContentBeyondA32BitSizeIsRefusedBeforeAnythingIsCopied) {
  TMyMemory M(4);
  const std::uint8_t One = 1;
  M.Write(&One, 1);
  // The size would become 2147483647 + 1, which a 32-bit int cannot hold. The source has just one
  // byte, so the check must come before any copying, or the copy would read past it.
  EXPECT_THROW(M.Write(&One, std::numeric_limits<std::int32_t>::max()), std::length_error);
  EXPECT_EQ(M.Size(), 1);
  EXPECT_EQ(M.Capacity(), 4);
}

TEST(MyMemory, WordsAreLittleEndianUnsignedOrSigned) {
  struct TCase {
    const char* Name;
    std::uint8_t Low, High;
    std::uint16_t Word;
    std::int16_t SmallInt;
  };
  const TCase Cases[] = {
      {"FF FF", 0xFF, 0xFF, 65535, -1},     {"34 12", 0x34, 0x12, 0x1234, 0x1234},
      {"00 80", 0x00, 0x80, 32768, -32768}, {"FF 7F", 0xFF, 0x7F, 32767, 32767},
      {"01 00", 0x01, 0x00, 1, 1},
  };
  for (const TCase& C : Cases) {
    TMyMemory M(8);
    // The pair is stored twice because each read moves the cursor by two: the first copy is read
    // as unsigned, the second as signed.
    Fill(M, {C.Low, C.High, C.Low, C.High});
    EXPECT_EQ(M.ReadWord(), C.Word) << C.Name;
    EXPECT_EQ(M.ReadSmallInt(), C.SmallInt) << C.Name;
    EXPECT_EQ(M.Position(), 4) << C.Name;
  }
}

// With the cursor at 1, an offset counts from there: ReadByte(2) gives index 3, and ReadWord(1)
// joins indices 2 and 3, low byte first, to 0x4030. Without an offset the same methods advance by
// what they read.
TEST(MyMemory, NonZeroOffsetsPeekWithoutMovingTheCursor) {
  TMyMemory M(8);
  Fill(M, {0x10, 0x20, 0x30, 0x40, 0x50, 0xFE, 0xFF});
  M.Skip(1);
  EXPECT_EQ(M.ReadByte(2), 0x40);
  EXPECT_EQ(M.ReadWord(1), 0x4030);
  EXPECT_EQ(M.ReadSmallInt(4), -2);
  EXPECT_EQ(M.Position(), 1);
  EXPECT_EQ(*M.Current(), 0x20);
  EXPECT_EQ(M.ReadByte(), 0x20);
  EXPECT_EQ(M.Position(), 2);
  EXPECT_EQ(M.ReadWord(), 0x4030);
  EXPECT_EQ(M.Position(), 4);
  EXPECT_EQ(M.Remaining(), 3);
}

// An empty buffer counts as finished, which also avoids dividing zero by zero.
TEST(MyMemory, ProgressIsHundredWhenThereIsNothingToRead) {
  TMyMemory Empty(16);
  EXPECT_EQ(Empty.Progress(), 100.0f);
  TMyMemory NoCapacity(0);
  EXPECT_EQ(NoCapacity.Progress(), 100.0f);

  TMyMemory M(16);
  Fill(M, Sequence(10));
  EXPECT_EQ(M.Progress(), 0.0f);
  M.Skip(10);
  EXPECT_EQ(M.Remaining(), 0);
  EXPECT_EQ(M.Progress(), 100.0f);
}

TEST(MyMemory, ProgressTruncatesToTheExactIntegerPercentage) {
  TMyMemory Hundred(100);
  Fill(Hundred, Sequence(100));
  Hundred.Skip(53);
  EXPECT_EQ(Hundred.Progress(), 53.0f);  // 53.0f / 100.0f * 100.0f would give 52.99...

  // Sizes above 100 matter because one byte is then less than a percent: 1 of 400 must give 0, and
  // 399 of 400 must give 99 rather than round up to 100.
  for (int Size = 1; Size <= 400; ++Size) {
    TMyMemory M(Size);
    Fill(M, Sequence(Size));
    for (int Position = 0; Position <= Size; ++Position) {
      ASSERT_EQ(static_cast<int>(M.Progress()), Position * 100 / Size)
          << Position << " of " << Size;
      M.Skip(1);
    }
  }
}

// Loading replaces content and cursor and sets the capacity to the exact file size, upwards to 300
// and then down to 5. GrowBy keeps its first value of 64, so later growth does not depend on the
// file loaded.
TEST(MyMemory, LoadFromFileTakesTheWholeFileAsCapacity) {
  const std::vector<std::uint8_t> Small = Sequence(5);
  const std::vector<std::uint8_t> Large = Sequence(300);
  const TempFile SmallFile(Small);
  const TempFile LargeFile(Large);
  TMyMemory M(64);
  M.Write(Large.data(), 20);
  M.Skip(7);

  ASSERT_TRUE(M.LoadFromFile(LargeFile.Path()));
  EXPECT_EQ(M.Capacity(), 300);
  EXPECT_EQ(M.Size(), 300);
  EXPECT_EQ(M.Position(), 0);
  EXPECT_EQ(M.GrowBy(), 64);
  EXPECT_EQ(ContentOf(M), Large);

  ASSERT_TRUE(M.LoadFromFile(SmallFile.Path()));
  EXPECT_EQ(M.Capacity(), 5);
  EXPECT_EQ(ContentOf(M), Small);
  EXPECT_EQ(M.GrowBy(), 64);
}

TEST(MyMemory, AnEmptyFileGivesAnEmptyBuffer) {
  const TempFile Empty(std::vector<std::uint8_t>{});
  TMyMemory M(64);
  ASSERT_TRUE(M.LoadFromFile(Empty.Path()));
  EXPECT_EQ(M.Size(), 0);
  EXPECT_EQ(M.Capacity(), 0);
  EXPECT_EQ(M.Progress(), 100.0f);
}

// A failed load does not bring back the old content: the buffer is empty with its cursor at 0, and
// must accept new writes.
TEST(MyMemory, AFileThatCannotBeReadLeavesTheBufferEmptyAndUsable) {
  const TempPath Missing;
  const TempPath Folder;
  // Some platforms let a folder be opened like a file and fail later, so this case differs from
  // the missing file.
  std::filesystem::create_directory(Folder.Path());
  const TSparseFile Huge(Over2GiB);
  struct TCase {
    const char* Name;
    std::string Path;
  };
  const TCase Cases[] = {
      {"missing file", Missing.Path()},
      {"a folder", Folder.Path()},
      {"over 2 GiB", Huge.Path()},
  };
  const std::vector<std::uint8_t> Before = Sequence(10);
  for (const TCase& C : Cases) {
    TMyMemory M(16);
    M.Write(Before.data(), 10);
    M.Skip(4);
    EXPECT_FALSE(M.LoadFromFile(C.Path)) << C.Name;
    EXPECT_EQ(M.Size(), 0) << C.Name;
    EXPECT_EQ(M.Position(), 0) << C.Name;
    EXPECT_LE(M.Capacity(), 16) << C.Name << ": nothing of the file's size may be allocated";
    EXPECT_EQ(M.Progress(), 100.0f) << C.Name;
    M.Write(Before.data(), 10);
    EXPECT_EQ(ContentOf(M), Before) << C.Name;
  }
}

// A missing file gives -1, which keeps it distinct from an empty one.
TEST(MyFile, FileSizeByNameMeasuresWithoutReading) {
  const TempFile File(Sequence(1234));
  EXPECT_EQ(FileSizeByName(File.Path()), 1234);
  const TempPath Missing;
  EXPECT_EQ(FileSizeByName(Missing.Path()), -1);
}

TEST(MyFile, ReadGivesTheCountReadAndNothingWhenClosed) {
  const TempFile File(Sequence(10));
  TMyFile F;
  std::uint8_t Buffer[16] = {};
  EXPECT_EQ(F.Read(Buffer, 16), 0);
  ASSERT_TRUE(F.Open(File.Path()));
  EXPECT_EQ(F.Read(Buffer, 4), 4);
  // Asks for more than is left and gets the 6 remaining bytes, so a short count marks the end of
  // the file and is not an error.
  EXPECT_EQ(F.Read(Buffer + 4, 16), 6);
  EXPECT_EQ(std::vector<std::uint8_t>(Buffer, Buffer + 10), Sequence(10));
  F.Close();
  // Closing a file that is already closed must have no effect.
  F.Close();
  EXPECT_EQ(F.Read(Buffer, 4), 0);
}

}  // namespace
