/*
 * Runs the thumbnail command on recordings saved at temporary paths and judges each run by its
 * exit status, its error text and the file it leaves. The first test covers runs that succeed and
 * compares the size and pixels of the result. The second goes through a table of calls that must
 * fail, all aimed at one output path. It ends with a call that succeeds, which has to come last
 * because it creates that path.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "support/PictureCompare.h"
#include "support/CombOutline.h"
#include "support/QtPrinting.h"
#include "support/SlowPainting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

// How `tessera thumbnail` reads its arguments and fits the picture. How a desktop runs it,
// and its limits on hostile recordings, are tested with the thumbnailer entry
// (tests/desktop/ThumbnailerTest.cpp).

namespace {

// A picture is fitted into the box and never enlarged; the output is PNG whatever its name.
TEST(Thumbnail, FitsThePictureIntoTheBoxAsAPngWhateverTheName) {
  const TempPath In, Folder("");
  const QString File = Saved(In, TwoBlocks());
  // create_directory returns true only when it makes the folder, so this also checks that the path
  // was still unused.
  ASSERT_TRUE(std::filesystem::create_directory(Folder.Path()));
  // The picture is 8 x 6, so a box of 4 gives 4 x 3. At 6 the height works out at 6 * 6 / 8 = 4.5
  // and 4 is expected; at 1 it is 0.75 and 1 is expected, as an image needs at least one row.
  const struct {
    const char* Name;
    const char* Size;
    QSize Expected;
  } Cases[] = {
      {"thumb.png", "4", {4, 3}},     {"thumb", "6", {6, 4}},     {"thumb.jpg", "8", {8, 6}},
      {"thumb.JPEG", "1000", {8, 6}}, {"thumb.tmp", "1", {1, 1}},
  };
  for (const auto& C : Cases) {
    const QString Out = QString::fromStdString(Folder.Path()) + "/" + C.Name;
    const ToolResult R = Tessera({"thumbnail", File, Out, C.Size});
    EXPECT_EQ(R.Status, 0) << C.Name << ": " << R.Err.toStdString();
    EXPECT_TRUE(FileBytes(Out.toStdString()).startsWith(PngSignature)) << C.Name;
    const QImage Picture(Out, "PNG");
    EXPECT_EQ(Picture.size(), C.Expected) << C.Name << " at " << C.Size;
  }
  const QString Same = QString::fromStdString(Folder.Path()) + "/same.png";
  ASSERT_EQ(Tessera({"thumbnail", File, Same, "8"}).Status, 0);
  EXPECT_TRUE(PictureIs(QImage(Same), [](int X, int Y) { return TwoBlocksPixel(X, Y, 2); }))
      << "a box of the picture's size gives the finished picture as it is";
}

TEST(Thumbnail, UsageErrorsAndLimitsWriteNothing) {
  const TempPath Good, Bad, Heavy, Slow, Out(".png");
  const QString G = Saved(Good, TwoBlocks());
  // The set-up record fills bytes 0 to 5, so the unknown code starts at byte 6, the offset named
  // in the expected error.
  const QString B = Saved(Bad, TEventWriter().CanvasSetUp(8, 8).Code(1000).End());
  // Two layers filled through a comb at 2000 x 2000: about 32 MB of tiles.
  TEventWriter Large;
  // 32 MB is about 30.5 MiB, which lies between the two limits used below: 20 must refuse this
  // recording and 64 must let it through.
  Large.CanvasSetUp(2000, 2000).AddLayer(0);
  for (std::uint8_t L = 0; L < 2; ++L) Large.FillPolygon(L, 0x808080, CombOutline(2000));
  const QString H = Saved(Heavy, Large.End());
  const QString S = Saved(Slow, SlowPainting());
  const QString Png = QString::fromStdString(Out.Path());
  // Status 2 goes with a refused command line, 1 with a well-formed one whose work fails. In the
  // negative size case "--" ends the options, so that -5 is read as SIZE.
  const struct {
    const char* Name;
    QStringList Arguments;
    int Status;
    const char* InErr;
  } Cases[] = {
      {"no size", {G, Png}, 2, "give IN, OUT and SIZE"},
      {"no output", {G}, 2, "give IN, OUT and SIZE"},
      {"four arguments", {G, Png, "256", "256"}, 2, "give IN, OUT and SIZE"},
      {"size of words", {G, Png, "large"}, 2, "SIZE takes a whole number"},
      {"size 0", {G, Png, "0"}, 2, "SIZE takes a whole number"},
      {"size as WxH", {G, Png, "256x256"}, 2, "SIZE takes a whole number"},
      {"negative size", {"--", G, Png, "-5"}, 2, "SIZE takes a whole number"},
      {"--memory-limit 0", {"--memory-limit", "0", G, Png, "8"}, 2, "--memory-limit"},
      {"--time-limit 0", {"--time-limit", "0", G, Png, "8"}, 2, "--time-limit takes"},
      {"a broken recording", {B, Png, "8"}, 1, "broken (unknown code 1000 at offset 6)"},
      {"a missing recording", {G + ".missing", Png, "8"}, 1, "unreadable (no such file)"},
      {"over a smaller memory limit",
       {"--memory-limit", "20", H, Png, "64"},
       1,
       "more than the memory budget of 20 MiB"},
      {"over a shorter time limit",
       {"--time-limit", "0.5", S, Png, "64"},
       1,
       "stopped, the time limit of 0.5 s ran out"},
  };
  for (const auto& C : Cases) {
    const ToolResult R = Tessera(QStringList{"thumbnail"} + C.Arguments);
    EXPECT_EQ(R.Status, C.Status) << C.Name << ": " << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(C.InErr)) << C.Name << ": " << R.Err.toStdString();
    // Nothing removes Png between cases, so one that wrote it would make the later ones fail here
    // too; look at the first name reported.
    EXPECT_FALSE(QFile::exists(Png)) << C.Name;
  }
  EXPECT_EQ(Tessera({"thumbnail", H, Png, "64", "--memory-limit", "64"}).Status, 0)
      << "the same file within a larger limit";
}

}  // namespace
