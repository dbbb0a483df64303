#pragma once

#include <array>
#include <string>
#include <vector>

// Capacity of the play list's arrays, and how much of it a folder or a drop may fill.
constexpr int PlayListCapacity = 4097;
constexpr int MaxFolderFiles = 4094;
constexpr int MaxDroppedFiles = 31;

// The recordings the main window replays one after another: full paths (native bytes), their
// modification dates and the entry being replayed. The arrays are fixed: entries past the
// count keep what an earlier list left there, and the sorts read the current entry's date
// before a caller resets the index, so even a stale index reads a defined value.
class TPlayList {
public:
  int FileCount() const { return FFileCount; }
  int CurrentIndex() const { return FCurrentIndex; }
  void SetCurrentIndex(int Index) { FCurrentIndex = Index; }
  // Valid for 0 <= Index < PlayListCapacity.
  const std::string& FileList(int Index) const { return FFileList[Index]; }
  double FileDates(int Index) const { return FFileDates[Index]; }

  // A list of one file with date 0 (open dialog, forwarded path, command line).
  void SetSingleFile(const std::string& Path);

  // Fills the list from the event files of Folder (which ends with a path delimiter) that are
  // regular files, in name order, at most MaxFolderFiles. False, and nothing changed, when
  // there is none.
  [[nodiscard]] bool FindFiles(const std::string& Folder);

  // Takes the event files among the first MaxDroppedFiles paths, in drop order, and returns
  // how many; the count changes only when there was at least one.
  int AddDroppedFiles(const std::vector<std::string>& Paths);

  // Ascending byte order of the full paths; newest first. Both keep equal entries in their
  // order and then find the current file again by its date.
  void SortByName();
  void SortByDate();

  // The next entry, wrapping to the first.
  void Advance();

  // The names without folder of entries 0 .. FileCount - 1, for the list box.
  std::vector<std::string> Names() const;

private:
  template <typename Before> void Sort(Before Precedes);

  std::array<std::string, PlayListCapacity> FFileList;
  std::array<double, PlayListCapacity> FFileDates{};
  int FFileCount = 0;
  int FCurrentIndex = 0;
};

// True when the path's extension, upper-cased, is ".VUR".
[[nodiscard]] bool IsEventFileName(const std::string& Path);

// The part of the path after its last delimiter.
[[nodiscard]] std::string FileNameOf(const std::string& Path);

// Modification time in days since 1970 at two-second resolution (the seconds truncated to an
// even number), so files changed within the same two seconds compare equal; 0 when the file
// cannot be read.
[[nodiscard]] double FileDate(const std::string& Path);
