/*
 * Runs the export command on a small recording whose canvas turns halfway, and judges it by exit
 * status, message and the files it leaves. Each test has its own export folder, which holds the
 * input recording and lists whatever else has appeared there. Refused arguments must end with
 * status 2 and failures during the work with status 1, both without leaving a partial output. The
 * remaining tests look at what is made: the arguments handed to the encoder, the names of folders
 * and clips, and the pixels of the exported frames.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <filesystem>

#include "support/CombOutline.h"
#include "support/ExportFolder.h"
#include "support/PictureCompare.h"
#include "support/QtPrinting.h"
#include "support/ToolRun.h"

namespace {

// 40 x 20 painted, then turned to 20 x 40 and painted again: five steps.
TEventWriter Turning() {
  TEventWriter W;
  // The red block covers the left quarter of the 40 x 20 canvas, x 0 to 9 over the full height.
  W.CanvasSetUp(40, 20).FillRect(0, 0, 0, 10, 20, 0xE01010);
  // The clockwise turn brings the left edge to the top, so red now fills rows 0 to 9 of the 20 x
  // 40 canvas and blue is painted into rows 30 to 39. The steps are set-up, red, turn, blue and
  // end; tests below count on these five.
  W.RotateCanvas(TCanvasRotation::Clockwise).FillRect(0, 0, 30, 20, 10, 0x1020E0).End();
  return W;
}

// These are faults that show in the arguments themselves, so the tool must refuse with status 2
// before it makes a file. The limits depend on the output's extension: a crf of 52 is too high for
// .mp4, while .webm takes up to 63 and .gif takes none.
TEST(ExportCommand, RefusesOptionsThatMakeNoSense) {
  const TExportFolder F(Turning());
  const QString In = F.Input(), Out = F.Path("out.mp4");
  const struct {
    const char* Name;
    QStringList Arguments;
    const char* Said;
  } Cases[] = {
      {"no output", {In}, "no output given (-o)"},
      {"two inputs", {In, In, "-o", Out}, "exactly one event file"},
      {"no input", {"-o", Out}, "exactly one event file"},
      {"unknown option", {In, "-o", Out, "--speed", "9"}, "speed"},
      {"fps of 0", {In, "-o", Out, "--fps", "0"}, "--fps takes a number above 0"},
      {"fps not a number", {In, "-o", Out, "--fps", "fast"}, "--fps takes a number above 0"},
      {"fps too high", {In, "-o", Out, "--fps", "500"}, "at most 240"},
      {"duration of 0", {In, "-o", Out, "--duration", "0"}, "--duration takes a number"},
      {"duration not finite", {In, "-o", Out, "--duration", "inf"}, "--duration takes a number"},
      {"duration and every", {In, "-o", Out, "--duration", "5", "--every", "3"}, "not both"},
      {"every of 0", {In, "-o", Out, "--every", "0"}, "--every takes a whole number"},
      {"every not whole", {In, "-o", Out, "--every", "2.5"}, "--every takes a whole number"},
      {"negative hold", {In, "-o", Out, "--hold", "-1"}, "--hold takes a number"},
      {"negative cover", {In, "-o", Out, "--cover", "-2"}, "--cover takes a number"},
      {"from after to", {In, "-o", Out, "--from", "60", "--to", "40"}, "--from must lie before"},
      {"from equal to to", {In, "-o", Out, "--from", "40", "--to", "40"}, "--from must lie"},
      {"to above 100", {In, "-o", Out, "--to", "101"}, "percentage from 0 to 100"},
      {"size without height", {In, "-o", Out, "--size", "320"}, "--size takes WIDTHxHEIGHT"},
      {"size of 0", {In, "-o", Out, "--size", "0x240"}, "--size takes WIDTHxHEIGHT"},
      {"size neither", {In, "-o", Out, "--size", "large"}, "both at least 1, or original"},
      {"crf above H.264's", {In, "-o", Out, "--crf", "52"}, "a whole number from 0 to 51"},
      {"crf above VP9's", {In, "-o", F.Path("o.webm"), "--crf", "64"}, "from 0 to 63"},
      {"crf of a GIF", {In, "-o", F.Path("o.gif"), "--crf", "20"}, "--crf is for .mp4 and .webm"},
      {"crf not whole", {In, "-o", Out, "--crf", "20.5"}, "--crf takes a whole number"},
      {"unknown preset", {In, "-o", Out, "--preset", "fastest"}, "--preset takes one of ultrafast"},
      {"preset of VP9", {In, "-o", F.Path("o.webm"), "--preset", "fast"}, "--preset is for .mp4"},
      {"unknown extension", {In, "-o", F.Path("out.avi")}, "must end in .mp4, .webm or .gif"},
      {"memory limit of 0", {In, "-o", Out, "--memory-limit", "0"}, "--memory-limit takes"},
      {"standard output", {In, "-o", "-"}, "a clip cannot go to standard output ('-')"},
      {"negative time limit", {In, "-o", Out, "--time-limit", "-1"}, "--time-limit takes"},
  };
  for (const auto& C : Cases) {
    const ToolResult R = Tessera(QStringList{"export"} + C.Arguments);
    EXPECT_EQ(R.Status, 2) << C.Name << ": " << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(C.Said)) << C.Name << ": " << R.Err.toStdString();
  }
  // Checked once after the whole table, so a leftover of any case shows up here.
  EXPECT_TRUE(F.Others().isEmpty()) << F.Others().join(' ').toStdString();
  // A relative name would land in the working directory, where the listing of the export folder
  // cannot see it.
  EXPECT_FALSE(QFileInfo::exists("-")) << "no folder named '-'";
}

TEST(ExportCommand, ForceReplacesAFolderOfFramesAndNothingElse) {
  TExportFolder F(Turning());
  TEventWriter Large;
  Large.CanvasSetUp(2048, 2048).FillPolygon(0, 0x808080, CombOutline(2048)).End();  // 16 MB
  ASSERT_TRUE(Large.SaveToFile(QFile::encodeName(F.Path("large.vur")).toStdString()));
  const QString Out = F.Path("frames");
  // With a hold of 0 no frames are added for the end, so the number of files follows from --every
  // alone: 5 steps give 5 frames with --every 1, and steps 1, 3 and 5 give 3 frames with --every
  // 2.
  const auto Export = [&](const QString& Input, QStringList More) {
    return Tessera(QStringList{"export", Input, "-o", Out, "--hold", "0", "--quiet"} + More);
  };
  // Counts every regular file in the folder, not just frames, which is why the notes file raises
  // the count later on.
  const auto Frames = [&] { return QDir(Out).entryList(QDir::Files).size(); };
  ASSERT_EQ(Export(F.Input(), {"--every", "1"}).Status, 0);
  ASSERT_EQ(Frames(), 5);

  // The arguments are valid and only the state of the disk stands in the way, hence status 1 and
  // not 2.
  const ToolResult Refused = Export(F.Input(), {"--every", "2"});
  EXPECT_EQ(Refused.Status, 1);
  EXPECT_TRUE(Refused.Err.contains("not an empty folder (--force replaces")) << Refused.Err.toStdString();
  // A canvas of 2048 x 2048 at four bytes a pixel needs 16 MB, far over the limit of 1 MB, so this
  // export fails although --force allows the replacement. The old frames may go only once the new
  // ones are complete.
  const ToolResult Failed =
      Export(F.Path("large.vur"), {"--every", "1", "--force", "--memory-limit", "1"});
  EXPECT_EQ(Failed.Status, 1);
  EXPECT_TRUE(Failed.Err.contains("memory budget")) << Failed.Err.toStdString();
  EXPECT_EQ(Frames(), 5) << "a failed export leaves the old frames";

  const ToolResult Forced = Export(F.Input(), {"--every", "2", "--force"});
  EXPECT_EQ(Forced.Status, 0) << Forced.Err.toStdString();
  EXPECT_EQ(Frames(), 3) << "replaced as a whole, none of the old frames left";

  // Opening for writing and closing is enough to create the file; its mere presence makes the
  // folder more than a set of frames.
  QFile Notes(QDir(Out).filePath("notes.txt"));
  ASSERT_TRUE(Notes.open(QIODevice::WriteOnly));
  Notes.close();
  // --force covers folders that hold nothing but frames. One foreign file stops the export, and
  // the three frames beside it stay as well.
  const ToolResult Kept = Export(F.Input(), {"--every", "1", "--force"});
  EXPECT_EQ(Kept.Status, 1);
  EXPECT_TRUE(Kept.Err.contains("holds more than the frames")) << Kept.Err.toStdString();
  EXPECT_EQ(Frames(), 4) << "three frames and the notes";
  // No working folder of the successful or the failed exports may remain beside the output.
  EXPECT_EQ(F.Others(), (QStringList{"frames", "large.vur"}));
}

// Here the arguments are well formed and the failure comes from the recording, the encoder, the
// disk or a limit, so each case must end with status 1. The outputs named a, a.mp4 and a.webm must
// not exist afterwards, not even in part.
TEST(ExportCommand, FailuresLeaveNothingUnderTheOutputsName) {
  TExportFolder F(Turning());
  TEventWriter Broken;
  Broken.CanvasSetUp(8, 8).Code(1000).End();
  TEventWriter Large;
  Large.CanvasSetUp(2048, 2048).FillPolygon(0, 0x808080, CombOutline(2048)).End();  // 16 MB
  ASSERT_TRUE(Broken.SaveToFile(QFile::encodeName(F.Path("broken.vur")).toStdString()));
  ASSERT_TRUE(Large.SaveToFile(QFile::encodeName(F.Path("large.vur")).toStdString()));
  // Two obstacles are laid out: a folder that already holds a file, and a folder that bears the
  // name of the wanted clip. Neither may be changed by the refused exports.
  ASSERT_TRUE(QDir().mkpath(F.Path("full")));
  QFile Inside(F.Path("full/keep.png"));
  ASSERT_TRUE(Inside.open(QIODevice::WriteOnly));
  Inside.close();
  ASSERT_TRUE(QDir().mkpath(F.Path("taken.mp4")));
  const struct {
    const char* Name;
    QStringList Arguments;
    const char* Said;
  } Cases[] = {
      {"broken recording",
       {F.Path("broken.vur"), "-o", F.Path("a.mp4")},
       "broken (unknown code 1000 at offset 6)"},
      {"missing recording", {F.Path("none.vur"), "-o", F.Path("a.mp4")}, "unreadable (no such file)"},
      {"over the memory limit",
       {F.Path("large.vur"), "-o", F.Path("a"), "--memory-limit", "1", "--every", "1"},
       "memory budget"},
      {"missing ffmpeg",
       {F.Input(), "-o", F.Path("a.webm"), "--ffmpeg", F.Path("nowhere")},
       "cannot run ffmpeg"},
      {"folder not empty", {F.Input(), "-o", F.Path("full")}, "not an empty folder"},
      {"a folder in the way", {F.Input(), "-o", F.Path("taken.mp4")}, "is a folder"},
      {"missing parent folder", {F.Input(), "-o", F.Path("no/such/a.gif")}, "cannot write beside"},
      {"too many frames",
       {F.Input(), "-o", F.Path("a"), "--fps", "240", "--duration", "5000"},
       "the clip would have 1200480 frames, more than 1000000"},
  };
  // In the last case 240 frames a second for 5000 seconds make 1200000 frames, and the expected
  // 1200480 has 480 more, two further seconds at that rate.
  for (const auto& C : Cases) {
    const ToolResult R = Tessera(QStringList{"export"} + C.Arguments);
    EXPECT_EQ(R.Status, 1) << C.Name << ": " << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(C.Said)) << C.Name << ": " << R.Err.toStdString();
  }
  // Exactly what the test itself laid out, so neither outputs nor working files are left behind.
  EXPECT_EQ(F.Others(), (QStringList{"broken.vur", "full", "large.vur", "taken.mp4"}));
  EXPECT_EQ(QDir(F.Path("full")).entryList(QDir::Files), QStringList{"keep.png"});
}

TEST(ExportCommand, HandsTheQualityAndPresetToTheEncoder) {
  const TExportFolder F(Turning());
  const QString Args = F.Path("args.txt");
  // The shell script stands in for the encoder: it writes its arguments to args.txt, one a line,
  // takes the last one as the output's name and copies the raw frames from standard input there.
  // QString::arg fills in %1 and leaves printf's %s alone.
  const QString Encode = QString(
                             "printf '%s\\n' \"$@\" > '%1'\nfor a; do last=$a; done\n"
                             "cat > \"$last\"\n")
                             .arg(Args) +
                         TExportFolder::ReportWritten("\"$last\"");
  // Frames of 40 x 40 (the canvas turns), four bytes a pixel.
  const QString ReadBack = TExportFolder::ReportFrames("$(( $(wc -c < clip) / 6400 ))");
  const ToolResult R =
      Tessera({"export", F.Input(), "-o", F.Path("a.mp4"), "--every", "1", "--crf", "17",
               "--preset", "veryslow", "--ffmpeg", F.StandIn("ffmpeg", Encode, ReadBack)});
  ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
  QFile File(Args);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // Joined by spaces, the arguments can be searched for neighbours in order, and the spaces at
  // both ends keep 17 from matching a longer number such as 170.
  const QString Got = QString::fromUtf8(File.readAll()).split('\n').join(' ');
  EXPECT_TRUE(Got.contains(" -preset veryslow -crf 17 ")) << Got.toStdString();
}

// Names as users give them: a folder with a trailing slash, new or empty; a folder whose
// name ffmpeg would read as a pattern of numbered files.
TEST(ExportCommand, TakesFoldersWithATrailingSlashAndNamesLikePatterns) {
  const TExportFolder F(Turning());
  ASSERT_TRUE(QDir().mkpath(F.Path("empty")));
  // The parent of a clip has to exist beforehand, as export does not create it; a folder of frames
  // such as new/ it makes itself.
  ASSERT_TRUE(QDir().mkpath(F.Path("x%03d")));
  const struct {
    const char* Output;
    const char* Made;  // a frame, or the clip
  } Cases[] = {
      {"new/", "new/frame000001.png"},
      {"empty/", "empty/frame000001.png"},
      {"x%03d/clip.gif", "x%03d/clip.gif"},
      {"frames%d/", "frames%d/frame000001.png"},
  };
  for (const auto& C : Cases) {
    const ToolResult R =
        Tessera({"export", F.Input(), "-o", F.Path(C.Output), "--every", "1", "--quiet"});
    EXPECT_EQ(R.Status, 0) << C.Output << ": " << R.Err.toStdString();
    EXPECT_TRUE(QFileInfo(F.Path(C.Made)).isFile()) << C.Output;
  }
  // The list has the four folders under their literal names, so no percent sign was expanded into
  // a number.
  EXPECT_EQ(F.Others(), (QStringList{"empty", "frames%d", "new", "x%03d"}));
}

// Grey surrounds the canvas in a frame and White is the bare paper; Red and Blue repeat the
// colours that Turning paints with.
constexpr std::uint32_t Grey = 0x606060, White = 0xFFFFFF, Red = 0xE01010, Blue = 0x1020E0;

TEST(ExportCommand, LetterboxesATurnedCanvasIntoTheLargestFrame) {
  const TExportFolder F(Turning());
  const QString Out = F.Path("frames");
  // A cover of 0.1 seconds at 10 frames a second is one frame, and with no hold the five steps
  // follow it, six files in all.
  const ToolResult R = Tessera({"export", F.Input(), "-o", Out, "--every", "1", "--hold", "0",
                                "--cover", "0.1", "--fps", "10", "--quiet"});
  ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
  // Pads the number to six digits, so 1 becomes frame000001.png.
  const auto Frame = [&](int N) {
    return QImage(QDir(Out).filePath(QString("frame%1.png").arg(N, 6, 10, QChar('0'))));
  };
  ASSERT_EQ(QDir(Out).entryList(QDir::Files).size(), 6);  // the cover, then five steps
  EXPECT_EQ(Frame(1).size(), QSize(40, 40));
  // The 40 x 20 canvas lies across the middle, its left quarter red after step 2.
  const auto Landscape = [](int Blocks) {
    // Blocks is the number of blocks painted so far. The canvas is 20 high in a frame of 40, which
    // leaves 10 grey rows above and 10 below.
    return [Blocks](int X, int Y) -> std::uint32_t {
      if (Y < 10 || Y >= 30) return Grey;
      return Blocks > 0 && X < 10 ? Red : White;
    };
  };
  // Turned clockwise, the red quarter is on top; the blue block fills the bottom quarter.
  const auto Portrait = [](int Blocks) {
    return [Blocks](int X, int Y) -> std::uint32_t {
      // The grey sides are tested first, since the red and blue rows reach only from x 10 to 29.
      if (X < 10 || X >= 30) return Grey;
      if (Y < 10) return Red;
      return Blocks > 1 && Y >= 30 ? Blue : White;
    };
  };
  // The cover shows the finished picture ahead of step 1, so it must equal the last frame.
  EXPECT_TRUE(PictureIs(Frame(1), Portrait(2))) << "the cover";
  EXPECT_TRUE(PictureIs(Frame(2), Landscape(0))) << "step 1";
  EXPECT_TRUE(PictureIs(Frame(3), Landscape(1))) << "step 2";
  EXPECT_TRUE(PictureIs(Frame(4), Portrait(1))) << "step 3";
  EXPECT_TRUE(PictureIs(Frame(5), Portrait(2))) << "step 4";
  EXPECT_TRUE(PictureIs(Frame(6), Portrait(2))) << "step 5, the end";
}

}  // namespace
