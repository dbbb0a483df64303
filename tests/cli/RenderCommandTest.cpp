/*
 * Runs the render command and compares its pictures pixel by pixel with a known formula
 * (TwoBlocksPixel), with a replay made inside the test, or with one another. Further tests cover
 * the size of thumbnails, the file kind chosen by extension, and failures, which must leave no
 * picture behind. Successful renders to a file mostly go through Rendered(), which runs the tool,
 * expects status 0 and a silent standard error, and loads the file back for the caller to compare.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <filesystem>

#include "demo/DemoRecording.h"
#include "document/Replay.h"
#include "export/CanvasImage.h"
#include "support/CombOutline.h"
#include "support/PictureCompare.h"
#include "support/QtPrinting.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

// The bit depth and colour type of a PNG file, from its header chunk.
std::string PngKind(const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return "unreadable";
  // The 8 bytes of signature, 8 of chunk length and type and 8 of width and height come first, so
  // the bit depth is byte 24 and the colour type byte 25; 26 bytes are enough for both.
  const QByteArray Head = File.read(26);
  if (Head.size() < 26 || !Head.startsWith("\x89PNG")) return "no PNG";
  const std::string Depth = std::to_string(static_cast<int>(Head[24])) + "-bit ";
  // Colour type 2 is plain RGB without alpha or palette; another type is spelled out as a number,
  // so a failed comparison shows what was written.
  return Depth + (Head[25] == 2 ? "RGB" : "colour type " + std::to_string(static_cast<int>(Head[25])));
}

QImage Rendered(const QString& Input, const QString& Output, QStringList Options = {}) {
  const ToolResult R = Tessera(QStringList{"render", Input, "-o", Output} + Options);
  // The function returns a picture, so the ASSERT macros cannot be used; after a failure it goes
  // on and hands back what could be loaded, perhaps a null image.
  EXPECT_EQ(R.Status, 0) << Options.join(' ').toStdString() << ": " << R.Err.toStdString();
  EXPECT_TRUE(R.Err.isEmpty()) << "stderr is no terminal here: " << R.Err.toStdString();
  const QImage Picture(Output);
  EXPECT_FALSE(Picture.isNull()) << Options.join(' ').toStdString();
  return Picture;
}

QString Demo(const TempPath& File) { return Saved(File, DemoRecording()); }

TEST(Render, StopsAfterTheAskedStepOrProgress) {
  const TempPath In, Out(".png");
  const QString File = Saved(In, TwoBlocks());
  const QString Png = QString::fromStdString(Out.Path());
  struct TCase {
    const char* Name;
    QStringList Options;
    int Blocks;  // rectangles painted when the replay stops
  };
  // The set-up counts as step 1, so --steps 1 shows the bare canvas and --steps 2 the first block.
  // A count beyond the end is no error and gives the whole replay.
  const TCase Cases[] = {
      {"the whole replay", {}, 2},
      {"--steps 1: the set-up only", {"--steps", "1"}, 0},
      {"--steps 2", {"--steps", "2"}, 1},
      {"--steps beyond the end", {"--steps", "99"}, 2},
      {"--at 0: the set-up only", {"--at", "0"}, 0},
      {"--at 16.6", {"--at", "16.6"}, 0},
      {"--at 50", {"--at", "50"}, 1},
      {"--at 55.6: just past the red block", {"--at", "55.6"}, 2},
      {"--at 100", {"--at", "100"}, 2},
  };
  for (const TCase& C : Cases) {
    const QImage Picture = Rendered(File, Png, C.Options);
    EXPECT_EQ(Picture.size(), QSize(8, 6)) << C.Name;
    EXPECT_EQ(PngKind(Png), "8-bit RGB") << C.Name;
    EXPECT_TRUE(PictureIs(Picture, [&](int X, int Y) { return TwoBlocksPixel(X, Y, C.Blocks); }))
        << C.Name;
  }
}

TEST(Render, WritesTheCanvasSurfaceWithoutItsTopByte) {
  const TempPath In, Out(".png");
  const QString File = Demo(In);
  const QImage Picture = Rendered(File, QString::fromStdString(Out.Path()));

  // The budget is in bytes here, 1 GiB, while the tool's --memory-limit takes MiB.
  TReplay Replay(std::size_t{1} << 30);
  ASSERT_TRUE(Replay.Open(In.Path()));
  Replay.Run();
  // A reference into the replay's own canvas, so Replay has to outlive the comparison.
  const TTC& Canvas = Replay.Paper().Canvas();
  ASSERT_EQ(Picture.size(), QSize(Canvas.Width(), Canvas.Height()));
  // The mask drops the top byte, which the picture does not carry: a canvas pixel 0xFF123456 is
  // compared as 0x123456.
  EXPECT_TRUE(PictureIs(Picture, [&](int X, int Y) { return Canvas.GetPixel(X, Y) & 0xFFFFFFu; }));
}

TEST(Render, TheDemoStartsWhiteAndEndsAsAtTheEnd) {
  const TempPath In, Full(".png"), First(".png"), Last(".png");
  const QString File = Demo(In);
  const QImage Whole = Rendered(File, QString::fromStdString(Full.Path()));
  const QImage SetUp = Rendered(File, QString::fromStdString(First.Path()), {"--steps", "1"});
  const QImage AtEnd = Rendered(File, QString::fromStdString(Last.Path()), {"--at", "100"});
  EXPECT_EQ(SetUp.size(), QSize(DemoWidth, DemoHeight));
  // After the set-up alone nothing is painted, so the whole canvas is white.
  EXPECT_TRUE(PictureIs(SetUp, [](int, int) { return 0xFFFFFFu; }));
  EXPECT_TRUE(SamePicture(AtEnd, Whole));
}

TEST(Render, ThumbnailsKeepTheAspect) {
  const TempPath In, Out(".png");
  const QString File = Saved(In, TwoBlocks());
  const QString Png = QString::fromStdString(Out.Path());
  struct TCase {
    const char* Size;
    QSize Expected;
  };
  // The 8 x 6 picture is scaled by the smaller of the two ratios, up as well as down. For 1600x600
  // these are 200 and 100, so it becomes 800 x 600; for 1x1 the height would be 0.75 and comes out
  // as 1.
  const TCase Cases[] = {
      {"200x200", {200, 150}}, {"100x300", {100, 75}}, {"1600x600", {800, 600}},
      {"16x16", {16, 12}}, {"1x1", {1, 1}},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(Rendered(File, Png, {"--size", C.Size}).size(), C.Expected) << C.Size;
  }
  // The factor is 10 / 1000, which makes the width 0.03; it is raised to 1, as a picture without
  // columns would be empty.
  EXPECT_EQ(Thumbnail(QImage(3, 1000, QImage::Format_RGB888), {10, 10}).size(), QSize(1, 10))
      << "a thin picture keeps at least one column";
}

// A picture of the kind its extension names, in any case; PNG without one and on standard
// output; nothing for another extension.
TEST(Render, WritesThePictureKindTheExtensionNames) {
  const TempPath In, Root("");
  std::filesystem::create_directory(Root.Path());
  const QString File = Saved(In, TwoBlocks());
  const struct {
    const char* Name;
    QByteArray Start;  // of the file
    bool Lossless;
  } Cases[] = {
      {"a.png", "\x89PNG", true},  {"b.PNG", "\x89PNG", true}, {"plain", "\x89PNG", true},
      {"c.jpg", "\xFF\xD8\xFF", false}, {"d.jpeg", "\xFF\xD8\xFF", false},
      {"e.webp", "RIFF", false}, {"f.bmp", "BM", true},
  };
  for (const auto& C : Cases) {
    const QString Out = QDir(QString::fromStdString(Root.Path())).filePath(C.Name);
    const QImage Picture = Rendered(File, Out);
    QFile Written(Out);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly)) << C.Name;
    // Four bytes cover the longest of the expected beginnings.
    EXPECT_TRUE(Written.read(4).startsWith(C.Start)) << C.Name;
    EXPECT_EQ(Picture.size(), QSize(8, 6)) << C.Name;
    // JPEG and the WebP written here may alter pixels, so for them the beginning and the size are
    // all that is compared.
    if (C.Lossless) {
      EXPECT_TRUE(PictureIs(Picture, [](int X, int Y) { return TwoBlocksPixel(X, Y, 2); }))
          << C.Name;
    }
  }

  // The process is run directly because ToolResult keeps the output as text, and decoding a PNG as
  // text would spoil its bytes.
  QProcess ToStdout;
  ToStdout.start(TESSERA_BINARY, {"render", File, "-o", "-"});
  ASSERT_TRUE(ToStdout.waitForFinished(60000));
  EXPECT_EQ(ToStdout.exitCode(), 0) << ToStdout.readAllStandardError().toStdString();
  QImage Streamed;
  EXPECT_TRUE(Streamed.loadFromData(ToStdout.readAllStandardOutput(), "PNG"));
  EXPECT_TRUE(PictureIs(Streamed, [](int X, int Y) { return TwoBlocksPixel(X, Y, 2); }));
  // The dash must not be taken for the name of a file in the working directory.
  EXPECT_FALSE(QFileInfo::exists("-"));

  // The last extension decides, so j.png.gz is refused although it contains .png, and the refusal
  // comes before a file is made.
  for (const char* Other : {"g.tif", "h.txt", "i.vur", "j.png.gz"}) {
    const QString Out = QDir(QString::fromStdString(Root.Path())).filePath(Other);
    const ToolResult R = Tessera({"render", File, "-o", Out});
    EXPECT_EQ(R.Status, 2) << Other;
    EXPECT_TRUE(R.Err.contains("the picture must end in .png, .jpg, .jpeg, .webp, .bmp"))
        << Other << ": " << R.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Out)) << Other;
  }
}

TEST(Render, FailuresLeaveNoPicture) {
  const TempPath Good, Bad, Large, Out(".png");
  TEventWriter Broken;
  Broken.CanvasSetUp(8, 8).Code(1000).End();
  // Three layers filled through a comb at 2000 x 2000: about 48 MB of tiles (a plain fill
  // would share one tile).
  TEventWriter Heavy;
  // Two added layers and the one from the set-up make the three that the loop fills, at 2000 x
  // 2000 x 4 = 16 million bytes each.
  Heavy.CanvasSetUp(2000, 2000).AddLayer(0).AddLayer(0);
  for (std::uint8_t L = 0; L < 3; ++L) Heavy.FillPolygon(L, 0x808080, CombOutline(2000));
  const QString G = Saved(Good, TwoBlocks());
  const QString B = Saved(Bad, Broken);
  const QString H = Saved(Large, Heavy.End());
  const QString Png = QString::fromStdString(Out.Path());
  struct TCase {
    const char* Name;
    QStringList Arguments;
    int Status;
    const char* InErr;
  };
  // Status 1 stands for sound arguments whose work fails, status 2 for arguments that are wrong in
  // themselves. In "0x10" the width is 0 and the height 10; it is not read as a hexadecimal
  // number.
  const TCase Cases[] = {
      {"a broken file", {B, "-o", Png}, 1, "broken (unknown code 1000 at offset 6)"},
      {"a missing file", {G + ".missing", "-o", Png}, 1, "unreadable (no such file)"},
      {"over the memory limit", {H, "-o", Png, "--memory-limit", "20"}, 1, "memory budget of 20 MiB"},
      {"an unwritable picture", {G, "-o", Png + "/no/such/folder.png"}, 1, "cannot write"},
      {"no picture named", {G}, 2, "no output picture"},
      {"no file", {"-o", Png}, 2, "exactly one event file"},
      {"two files", {G, G, "-o", Png}, 2, "exactly one event file"},
      {"--steps with --at", {G, "-o", Png, "--steps", "2", "--at", "5"}, 2, "not both"},
      {"--steps 0", {G, "-o", Png, "--steps", "0"}, 2, "--steps"},
      {"--steps of words", {G, "-o", Png, "--steps", "two"}, 2, "--steps"},
      {"--at above 100", {G, "-o", Png, "--at", "100.5"}, 2, "--at"},
      {"--at below 0", {G, "-o", Png, "--at", "-1"}, 2, "--at"},
      {"--size without a height", {G, "-o", Png, "--size", "300"}, 2, "--size"},
      {"--size of zero", {G, "-o", Png, "--size", "0x10"}, 2, "--size"},
      {"--memory-limit 0", {G, "-o", Png, "--memory-limit", "0"}, 2, "--memory-limit"},
      {"--time-limit 0", {G, "-o", Png, "--time-limit", "0"}, 2, "--time-limit takes"},
      {"--time-limit of words", {G, "-o", Png, "--time-limit", "soon"}, 2, "--time-limit takes"},
  };
  for (const TCase& C : Cases) {
    const ToolResult R = Tessera(QStringList{"render"} + C.Arguments);
    EXPECT_EQ(R.Status, C.Status) << C.Name << ": " << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(C.InErr)) << C.Name << ": " << R.Err.toStdString();
    // The cases share one output path, so a picture left by one of them would also fail those
    // after it.
    EXPECT_FALSE(QFile::exists(Png)) << C.Name;
    const auto Left = std::filesystem::directory_iterator(std::filesystem::temp_directory_path());
    for (const auto& Entry : Left) {
      // A leftover is recognised by the picture's full path within its own, which also catches
      // files that add an ending to that name. The folder is listed anew for each case, so the
      // message names the case that left it.
      EXPECT_EQ(Entry.path().string().find(Out.Path()), std::string::npos)
          << C.Name << " left " << Entry.path();
    }
  }
  // Shows that the failure above came from the limit of 20 MiB and not from the recording: about
  // 48 MB of tiles fit within 200.
  EXPECT_EQ(Tessera({"render", H, "-o", Png, "--memory-limit", "200"}).Status, 0)
      << "the same file within a larger limit";
}

}  // namespace
