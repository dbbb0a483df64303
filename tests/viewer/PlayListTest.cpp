/*
 * Checks the play list's filling, sorting and stepping, and the free functions IsEventFileName and
 * FileDate. Where files matter, a TFolder makes them with chosen modification times, a TPlayList
 * takes them in through FindFiles or AddDroppedFiles, and the test reads names, dates and the
 * current index back. The dates expected of a list come from FileDate itself, which one test pins
 * to fixed values. Each test builds its own folders and lists, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QTemporaryDir>

#include "viewer/PlayList.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A scratch folder of files with chosen modification times (milliseconds since 1970).
class TFolder {
public:
  // Ends in a slash because callers append a bare file name to it.
  std::string Path() const { return FDir.path().toStdString() + "/"; }

  // Returns the full path. The stream is a temporary, closed at the end of its statement, so the
  // write is over before the time is set and cannot replace it. Files added without a time all get
  // the same date. Name may lead into a subfolder, but that folder must exist already.
  std::string Add(const std::string& Name, long long Millis = 1'600'000'000'000) {
    const std::string File = Path() + Name;
    std::ofstream(File).put('x');
    fs::last_write_time(File, file_clock::from_sys(sys_time<milliseconds>(milliseconds(Millis))));
    return File;
  }

private:
  // Deletes the folder when it is destroyed, so returned paths name real files only while the
  // TFolder lives.
  QTemporaryDir FDir;
};

std::vector<std::string> Names(const TPlayList& List) { return List.Names(); }

constexpr long long Second = 1000;
constexpr long long T0 = 1'600'000'000'000;  // an even second

}  // namespace

TEST(PlayList, RecognisesEventFilesByTheirUpperCasedExtension) {
  struct TCase {
    const char* Name;
    const char* Path;
    bool Expected;
  };
  // The extension starts at the last dot of the last path part. A name that is nothing but ".vur"
  // counts too, although std::filesystem's extension() would give an empty one for it.
  const TCase Cases[] = {
      {"lower", "/a/b.vur", true},          {"upper", "/a/b.VUR", true},
      {"mixed", "b.vUr", true},             {"only an extension", "/a/.vur", true},
      {"longer extension", "b.vurx", false}, {"second extension", "b.vur.bak", false},
      {"no dot", "/a/bvur", false},         {"dot in the folder", "/a.vur/b", false},
      {"empty", "", false},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(IsEventFileName(Case.Path), Case.Expected) << Case.Name;
}

TEST(PlayList, DatesHaveTwoSecondResolution) {
  TFolder Folder;
  const double Even = FileDate(Folder.Add("even.vur", T0));
  // A date is a count of days since 1970: 1,600,000,000 s / 86400 is about 18518.52. The
  // comparison is exact, so FileDate has to get there without a different rounding.
  EXPECT_EQ(Even, static_cast<double>(T0 / Second) / 86400.0);
  // 1999 ms later still falls into the slot that starts at T0; 2000 ms later opens the next one.
  EXPECT_EQ(FileDate(Folder.Add("later.vur", T0 + 1999)), Even);
  EXPECT_GT(FileDate(Folder.Add("next.vur", T0 + 2000)), Even);
  // A file that cannot be found has date 0.0 and raises no error.
  EXPECT_EQ(FileDate(Folder.Path() + "missing.vur"), 0.0);
}

TEST(PlayList, FolderListsEventFilesInNameOrderWithTheirDates) {
  TFolder Folder;
  Folder.Add("c.VUR", T0 + 4 * Second);
  Folder.Add("a.vur", T0);
  Folder.Add("B.vur", T0 + 2 * Second);
  Folder.Add("notes.txt");
  // The name alone would match, but a folder is no event file.
  fs::create_directory(Folder.Path() + "sub.vur");
  // Neither a FIFO nor a link to one is played.
  ASSERT_EQ(::mkfifo((Folder.Path() + "fifo.vur").c_str(), 0600), 0);
  fs::create_symlink(Folder.Path() + "fifo.vur", Folder.Path() + "fifo-link.vur");
  // A link to a regular file is listed, under the link's own name.
  fs::create_symlink(Folder.Path() + "a.vur", Folder.Path() + "d.vur");
  TPlayList List;
  ASSERT_TRUE(List.FindFiles(Folder.Path()));
  ASSERT_EQ(List.FileCount(), 4);
  // Byte order puts 'B' (66) before 'a' (97), and the names keep their case.
  EXPECT_EQ(Names(List), (std::vector<std::string>{"B.vur", "a.vur", "c.VUR", "d.vur"}));
  EXPECT_EQ(List.FileList(0), Folder.Path() + "B.vur");
  EXPECT_EQ(List.FileDates(0), FileDate(Folder.Path() + "B.vur"));
  EXPECT_EQ(List.FileDates(2), FileDate(Folder.Path() + "c.VUR"));
}

TEST(PlayList, FolderWithoutEventFilesChangesNothing) {
  TFolder Full;
  Full.Add("x.vur");
  TFolder Empty;
  Empty.Add("x.txt");
  TPlayList List;
  ASSERT_TRUE(List.FindFiles(Full.Path()));
  EXPECT_FALSE(List.FindFiles(Empty.Path()));
  // A folder that does not exist is treated like one without event files: false, and the old list
  // stays.
  EXPECT_FALSE(List.FindFiles(Empty.Path() + "absent/"));
  ASSERT_EQ(List.FileCount(), 1);
  EXPECT_EQ(List.FileList(0), Full.Path() + "x.vur");
}

TEST(PlayList, FolderKeepsTheFirst4094NamesOf5000) {
  TFolder Folder;
  for (int I = 0; I < 5000; ++I) {
    // Starting at 10000 gives every name five digits, so byte order equals number order and the
    // last name kept is 10000 + 4093 = 14093.
    const std::string Number = std::to_string(10000 + I);
    std::ofstream(Folder.Path() + Number + ".vur").put('x');
  }
  TPlayList List;
  ASSERT_TRUE(List.FindFiles(Folder.Path()));
  ASSERT_EQ(List.FileCount(), MaxFolderFiles);
  EXPECT_EQ(List.FileList(0), Folder.Path() + "10000.vur");
  EXPECT_EQ(List.FileList(MaxFolderFiles - 1), Folder.Path() + "14093.vur");
}

TEST(PlayList, SortByNameIsByteOrderOfFullPaths) {
  TFolder Folder;
  TPlayList List;
  EXPECT_EQ(List.AddDroppedFiles({Folder.Add("a.vur"), Folder.Add("_.vur"), Folder.Add("B.vur"),
                                  Folder.Add("b.vur")}),
            4);
  List.SortByName();
  // '_' (95) lies between the upper-case and lower-case letters, so this order shows that case is
  // not folded: folding to lower case would put "_" first, folding to upper case would put it
  // last.
  EXPECT_EQ(Names(List), (std::vector<std::string>{"B.vur", "_.vur", "a.vur", "b.vur"}));
}

TEST(PlayList, SortByDateIsNewestFirstAndKeepsEqualDatesInTheirOrder) {
  TFolder Folder;
  TPlayList List;
  // p and q share a two-second slot, as do r and s.
  List.AddDroppedFiles({Folder.Add("p.vur", T0), Folder.Add("r.vur", T0 + 4 * Second),
                        Folder.Add("q.vur", T0 + 1500), Folder.Add("t.vur", T0 + 6 * Second),
                        Folder.Add("s.vur", T0 + 5 * Second)});
  List.SortByDate();
  // r was dropped before s and p before q; an unstable sort could swap either pair.
  EXPECT_EQ(Names(List), (std::vector<std::string>{"t.vur", "r.vur", "s.vur", "p.vur", "q.vur"}));
  List.SortByName();
  EXPECT_EQ(Names(List), (std::vector<std::string>{"p.vur", "q.vur", "r.vur", "s.vur", "t.vur"}));
}

TEST(PlayList, SortFindsTheCurrentFileAgainByItsDate) {
  TFolder Folder;
  TPlayList List;
  List.AddDroppedFiles({Folder.Add("a.vur", T0), Folder.Add("b.vur", T0 + 10 * Second),
                        Folder.Add("c.vur", T0 + 10 * Second), Folder.Add("d.vur", T0 + 20 * Second)});
  List.SetCurrentIndex(0);
  List.SortByDate();  // d b c a
  // The entry is looked up by date, not by path, so the index is sure to follow its file only if
  // no other entry shares the date. T0 is a's alone, and the index goes from 0 to 3.
  EXPECT_EQ(List.CurrentIndex(), 3);
  // c shares its date with b, which comes first: b is taken for the current file.
  List.SetCurrentIndex(2);
  List.SortByName();  // a b c d
  EXPECT_EQ(List.CurrentIndex(), 1);
}

TEST(PlayList, SortReadsAStaleCurrentEntryAndKeepsTheIndexWhenNoDateMatches) {
  TFolder Folder;
  TPlayList List;
  List.AddDroppedFiles({Folder.Add("a.vur", T0), Folder.Add("b.vur", T0 + 2 * Second),
                        Folder.Add("c.vur", T0 + 4 * Second)});
  List.SetCurrentIndex(2);
  TFolder Other;
  Other.Add("y.vur", T0 + 40 * Second);
  Other.Add("z.vur", T0 + 60 * Second);
  // The new list has entries 0 and 1 only, yet the current index stays 2. It can therefore lie
  // past the end after a refill, and a caller must not take it to be below FileCount().
  ASSERT_TRUE(List.FindFiles(Other.Path()));
  // Entry 2 still holds c's date, which no new entry has.
  List.SortByDate();
  EXPECT_EQ(Names(List), (std::vector<std::string>{"z.vur", "y.vur"}));
  EXPECT_EQ(List.CurrentIndex(), 2);
}

TEST(PlayList, SortOfFewerThanTwoEntriesDoesNothing) {
  TPlayList List;
  // The path need not exist; the entry is kept with date 0.0.
  List.SetSingleFile("/x/b.vur");
  List.SetCurrentIndex(0);
  List.SortByDate();
  EXPECT_EQ(List.FileCount(), 1);
  EXPECT_EQ(List.FileList(0), "/x/b.vur");
  EXPECT_EQ(List.FileDates(0), 0.0);
}

TEST(PlayList, DropTakesTheEventFilesAmongTheFirst31InDropOrder) {
  TFolder Folder;
  std::vector<std::string> Paths;
  for (int I = 0; I < 40; ++I) Paths.push_back(Folder.Add("f" + std::to_string(100 + I) + ".vur"));
  TPlayList List;
  EXPECT_EQ(List.AddDroppedFiles(Paths), MaxDroppedFiles);
  EXPECT_EQ(List.FileCount(), MaxDroppedFiles);
  // With 31 entries, index 30 is the last one taken; the nine paths after it are left out.
  EXPECT_EQ(List.FileList(30), Paths[30]);

  const std::vector<std::string> Mixed = {Folder.Add("one.txt"), Folder.Add("z.Vur", T0),
                                          Folder.Add("two.png"), Folder.Add("a.VUR", T0 + 8 * Second),
                                          Folder.Add("three")};
  // A drop replaces the list rather than adding to it: 2 entries now, not 33. z stays before a
  // because a drop is not sorted.
  EXPECT_EQ(List.AddDroppedFiles(Mixed), 2);
  ASSERT_EQ(List.FileCount(), 2);
  EXPECT_EQ(List.FileList(0), Mixed[1]);
  EXPECT_EQ(List.FileList(1), Mixed[3]);
  // Skipped files must not shift the dates against the names: entry 1 has the date of Mixed[3],
  // not of Mixed[1].
  EXPECT_EQ(List.FileDates(1), FileDate(Mixed[3]));
}

TEST(PlayList, DropWithoutEventFilesKeepsTheList) {
  TFolder Folder;
  TPlayList List;
  List.AddDroppedFiles({Folder.Add("keep.vur")});
  EXPECT_EQ(List.AddDroppedFiles({Folder.Add("a.txt"), Folder.Add("b.vurx")}), 0);
  ASSERT_EQ(List.FileCount(), 1);
  EXPECT_EQ(List.FileList(0), Folder.Path() + "keep.vur");
}

TEST(PlayList, AdvanceWrapsToTheFirstEntry) {
  TFolder Folder;
  TPlayList List;
  List.AddDroppedFiles({Folder.Add("a.vur"), Folder.Add("b.vur"), Folder.Add("c.vur")});
  std::vector<int> Seen;
  for (int I = 0; I < 4; ++I) {
    List.Advance();
    Seen.push_back(List.CurrentIndex());
  }
  // The index starts at 0, so the first step already leads to the second entry.
  EXPECT_EQ(Seen, (std::vector<int>{1, 2, 0, 1}));
  List.SetSingleFile(Folder.Path() + "a.vur");
  List.Advance();
  // With a single entry, the step wraps back to that entry.
  EXPECT_EQ(List.CurrentIndex(), 0);
}

TEST(PlayList, PathsAreKeptWhole) {
  TFolder Folder;
  const std::string Long = std::string(200, 'n') + ".vur";
  // Add creates no folders, so this one has to be there first.
  fs::create_directories(Folder.Path() + std::string(120, 'd'));
  // Folder and name are each short enough for one path part; only together do they make the path
  // long, at least 120 + 1 + 204 bytes.
  const std::string Path = Folder.Add(std::string(120, 'd') + "/" + Long);
  ASSERT_GT(Path.size(), 260u);
  TPlayList List;
  ASSERT_TRUE(List.FindFiles(Folder.Path() + std::string(120, 'd') + "/"));
  EXPECT_EQ(List.FileList(0), Path);
  EXPECT_EQ(List.Names().front(), Long);
}
