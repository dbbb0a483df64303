#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>

// A path in the temporary folder that is removed again when the test is done. Tests run in
// separate processes at once, so the name carries the test's name and a random part.
class TempPath {
public:
  explicit TempPath(const std::string& Suffix = ".vur") {
    const testing::TestInfo* Test = testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = "tessera-";
    if (Test) Name += std::string(Test->test_suite_name()) + "-" + Test->name() + "-";
    for (char& C : Name) {
      if (C == '/') C = '_';
    }
    Name += std::to_string(std::random_device{}()) + Suffix;
    FPath = std::filesystem::temp_directory_path() / Name;
  }
  ~TempPath() {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  TempPath(const TempPath&) = delete;
  TempPath& operator=(const TempPath&) = delete;

  std::string Path() const { return FPath.string(); }

private:
  std::filesystem::path FPath;
};

// A temporary file holding the given bytes.
class TempFile : public TempPath {
public:
  explicit TempFile(std::span<const std::uint8_t> Bytes, const std::string& Suffix = ".vur")
      : TempPath(Suffix) {
    std::ofstream Out(Path(), std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
  }
};

// A temporary sparse file of the given size: it costs no disk, whatever its size.
class TSparseFile : public TempPath {
public:
  explicit TSparseFile(std::uint64_t Size) {
    std::ofstream(Path()).close();
    std::filesystem::resize_file(Path(), Size);
  }
};

// One byte more than a 32-bit signed size can hold.
inline constexpr std::uint64_t Over2GiB = std::uint64_t{1} << 31;
