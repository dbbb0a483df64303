/*
 * Builds and orders the list of recordings in fixed arrays, where a path and its date share an
 * index. A folder scan, a drop or a single path fills the arrays from entry 0, and the count then
 * marks how far they are valid. Folder and drop entries must pass the extension test and get their
 * date from the file system. Only SetSingleFile resets the current index; the sorts move it by
 * date and Advance steps it.
 */
#include "PlayList.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <utility>

namespace fs = std::filesystem;

bool IsEventFileName(const std::string& Path) {
  // Searching for a dot or a slash together keeps a dot in a folder name from counting: "a.VUR/b"
  // stops at the slash and is refused.
  const std::size_t Dot = Path.find_last_of("./");
  if (Dot == std::string::npos || Path[Dot] != '.') return false;
  std::string Ext = Path.substr(Dot);
  // ASCII only, as the extension rule has always been.
  for (char& C : Ext)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Ext == ".VUR";
}

std::string FileNameOf(const std::string& Path) {
  const std::size_t Slash = Path.find_last_of('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

double FileDate(const std::string& Path) {
  std::error_code Error;
  const fs::file_time_type Time = fs::last_write_time(Path, Error);
  if (Error) return 0;
  using namespace std::chrono;
  long long Seconds =
      floor<seconds>(file_clock::to_sys(Time)).time_since_epoch().count();
  // The remainder is made non-negative first, so odd values go down on both sides of 1970: 7
  // becomes 6 and -3 becomes -4.
  Seconds -= ((Seconds % 2) + 2) % 2;
  return static_cast<double>(Seconds) / 86400.0;
}

void TPlayList::SetSingleFile(const std::string& Path) {
  FCurrentIndex = 0;
  FFileCount = 1;
  FFileList[0] = Path;
  FFileDates[0] = 0;
}

bool TPlayList::FindFiles(const std::string& Folder) {
  // Keep only the first MaxFolderFiles names in byte order, however large the folder.
  std::set<std::string> Found;
  std::error_code Error;
  // An error ends the scan, but names found before it still make the list.
  for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
    // Only regular files (or links to them) can be played; a FIFO would never end.
    std::error_code KindError;
    if (!It->is_regular_file(KindError)) continue;
    std::string Name = It->path().filename().string();
    if (!IsEventFileName(Name)) continue;
    Found.insert(std::move(Name));
    if (Found.size() > MaxFolderFiles) Found.erase(std::prev(Found.end()));
  }
  if (Found.empty()) return false;
  int I = 0;
  for (const std::string& Name : Found) {
    FFileList[I] = Folder + Name;
    FFileDates[I] = FileDate(FFileList[I]);
    ++I;
  }
  FFileCount = I;
  return true;
}

int TPlayList::AddDroppedFiles(const std::vector<std::string>& Paths) {
  const int Examined = std::min<int>(static_cast<int>(Paths.size()), MaxDroppedFiles);
  int K = 0;
  for (int I = 0; I < Examined; ++I) {
    if (!IsEventFileName(Paths[I])) continue;
    // K moves only on accepted paths, so a refused one leaves no gap.
    FFileList[K] = Paths[I];
    FFileDates[K] = FileDate(Paths[I]);
    ++K;
  }
  if (K > 0) FFileCount = K;
  return K;
}

// A stable sort: the same order as exchanging out-of-order neighbours pass after pass,
// which never exchanges equal entries.
template <typename Before> void TPlayList::Sort(Before Precedes) {
  if (FFileCount < 2) return;
  // Taken before the write-back below overwrites the dates.
  const double Current = FFileDates[FCurrentIndex];
  std::vector<std::pair<std::string, double>> Entries;
  Entries.reserve(FFileCount);
  for (int I = 0; I < FFileCount; ++I)
    Entries.emplace_back(std::move(FFileList[I]), FFileDates[I]);
  std::stable_sort(Entries.begin(), Entries.end(), Precedes);
  for (int I = 0; I < FFileCount; ++I) {
    FFileList[I] = std::move(Entries[I].first);
    FFileDates[I] = Entries[I].second;
  }
  // The first entry with the remembered date becomes current: with sorted dates 9, 5, 5 that is
  // index 1, whichever of the two was current before.
  for (int I = 0; I < FFileCount; ++I) {
    if (FFileDates[I] == Current) {
      FCurrentIndex = I;
      return;
    }
  }
}

void TPlayList::SortByName() {
  Sort([](const auto& A, const auto& B) { return A.first < B.first; });
}

void TPlayList::SortByDate() {
  // The comparison must stay strict, as std::stable_sort requires.
  Sort([](const auto& A, const auto& B) { return A.second > B.second; });
}

void TPlayList::Advance() {
  ++FCurrentIndex;
  // An empty list also ends at 0.
  if (FCurrentIndex >= FFileCount) FCurrentIndex = 0;
}

std::vector<std::string> TPlayList::Names() const {
  std::vector<std::string> Result;
  Result.reserve(FFileCount);
  for (int I = 0; I < FFileCount; ++I) Result.push_back(FileNameOf(FFileList[I]));
  return Result;
}
