/*
 * Runs whole exports into a temporary folder and checks the ffmpeg command lines, the error
 * messages and the files left behind. Shell scripts take ffmpeg's place where a test needs to see
 * what the export sends or to make the encoder fail, hang or report falsely. The later tests run
 * the real ffmpeg and read the clips back with ffprobe or a second ffmpeg run, so both programs
 * must be installed. Options and Export are the common way in: a test takes the basic options,
 * changes what it needs and gets the exit status and the messages.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "demo/DemoRecording.h"
#include "export/Export.h"
#include "export/FfmpegArguments.h"
#include "support/ExportFolder.h"
#include "support/PixelCompare.h"
#include "support/QtPrinting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

TExportOptions Options(const TExportFolder& F, const QString& Output) {
  TExportOptions O;
  O.Input = F.Input();
  O.Output = F.Path(Output);
  O.BudgetBytes = std::size_t{1} << 30;
  O.Progress = TProgressShown::No;
  return O;
}

// Gives back the exit status, 0 for success and 1 for the failures tested here. Messages are
// appended to Err, so callers pass an empty string.
int Export(const TExportOptions& O, QString& Err) {
  QTextStream Stream(&Err);
  return RunExport(O, Stream);
}

// The lists are compared whole and in order, because ffmpeg applies options to the next file named
// after them: an option moved across an input or output would mean something else.
TEST(FfmpegArguments, AreTheseLists) {
  const QStringList Common = {"-hide_banner", "-nostats", "-loglevel", "error",
                              "-progress",    "pipe:1",   "-y"};
  // Frames arrive on standard input as four bytes a pixel without any header, so size, pixel
  // format and rate have to be told before that input. The tiny second input stays out of the clip
  // because the map takes video from input 0 alone.
  const auto Raw = [](const char* Rate) {
    return QStringList{"-thread_queue_size", "2", "-f", "rawvideo", "-pix_fmt", "bgr0",
                       "-video_size", "320x240", "-framerate", Rate, "-i", "pipe:0", "-f",
                       "lavfi", "-i", "nullsrc=s=2x2:d=0.04", "-map", "0:v"};
  };
  // The filter converts the colours and the four tags say how it was done. They must agree, or a
  // player would decode with another matrix or range than the one used.
  const QStringList Bt709 = {"-vf",
                             "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                             "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace",
                             "bt709", "-color_range", "tv"};
  const TRawVideo Input{{320, 240}, {12.5, 1}};
  const TEncoderSettings Default;
  // One set of settings serves both video formats: the preset shows up only for MP4 and the
  // deadline only for WebM, where it also moves cpu-used from 4 to 8. Left unset, the quality is
  // chosen by format, 20 for MP4 and 32 for WebM.
  TEncoderSettings Quick;
  Quick.Crf = 28;
  Quick.Preset = "veryfast";
  Quick.Deadline = TVp9Deadline::Realtime;
  // A GIF takes three runs: a lossless clip, a palette made from all of it, then the GIF from
  // both. The clip is a file since it is read twice, which a pipe would not allow. Its rate of 100
  // frames in 3 seconds is written as the fraction 100/3, without rounding.
  const struct {
    const char* Name;
    QStringList Got, Want;
  } Cases[] = {
      {"mp4", EncodeArguments(TExportFormat::Mp4, Input, Default, "o"),
       Common + Raw("12.5") + Bt709 +
           QStringList{"-c:v", "libx264", "-preset", "medium", "-crf", "20", "-movflags",
                       "+faststart", "-f", "mp4", "o"}},
      {"mp4 quickly", EncodeArguments(TExportFormat::Mp4, Input, Quick, "o"),
       Common + Raw("12.5") + Bt709 +
           QStringList{"-c:v", "libx264", "-preset", "veryfast", "-crf", "28", "-movflags",
                       "+faststart", "-f", "mp4", "o"}},
      {"webm", EncodeArguments(TExportFormat::WebM, Input, Default, "o"),
       Common + Raw("12.5") + Bt709 +
           QStringList{"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-row-mt", "1",
                       "-deadline", "good", "-cpu-used", "4", "-f", "webm", "o"}},
      {"webm quickly", EncodeArguments(TExportFormat::WebM, Input, Quick, "o"),
       Common + Raw("12.5") + Bt709 +
           QStringList{"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "28", "-row-mt", "1",
                       "-deadline", "realtime", "-cpu-used", "8", "-f", "webm", "o"}},
      {"gif clip, in hundredths",
       EncodeArguments(TExportFormat::Gif, {{320, 240}, {100, 3}}, Default, "c.mkv"),
       Common + Raw("100/3") + QStringList{"-c:v", "ffv1", "-f", "matroska", "c.mkv"}},
      {"gif palette", PaletteArguments("c.mkv", "p.png"),
       Common + QStringList{"-i", "c.mkv", "-vf", "palettegen=stats_mode=full", "-frames:v", "1",
                            "-update", "1", "-f", "image2", "p.png"}},
      {"gif", GifArguments("c.mkv", "p.png", "o"),
       Common + QStringList{"-i", "c.mkv", "-i", "p.png", "-lavfi",
                            "paletteuse=dither=bayer:bayer_scale=5", "-loop", "0", "-f", "gif",
                            "o"}},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Got, C.Want) << C.Name;
}

TEST(ClipRate, GivesGifFramesWholeHundredthsOfAtLeastTwo) {
  // A rate is a number of frames in a number of seconds. For GIF the frames are fixed at 100, so
  // the seconds are also each frame's delay in hundredths: 24 fps gives 100 / 24 = 4.17, so 4, and
  // 40 fps gives 2.5, rounded up to 3. At 240 fps the result of 0.4 is raised to 2, and at 0.001
  // fps 100000 is cut to 65535, the most a GIF's 16-bit delay holds. Other formats keep their rate
  // as it is.
  const struct {
    TExportFormat Format;
    double Fps;
    double Frames;
    int Seconds;
  } Cases[] = {
      {TExportFormat::Mp4, 29.97, 29.97, 1}, {TExportFormat::WebM, 60, 60, 1},
      {TExportFormat::PngFolder, 240, 240, 1}, {TExportFormat::Gif, 10, 100, 10},
      {TExportFormat::Gif, 24, 100, 4},        {TExportFormat::Gif, 30, 100, 3},
      {TExportFormat::Gif, 40, 100, 3},        {TExportFormat::Gif, 41, 100, 2},
      {TExportFormat::Gif, 240, 100, 2},       {TExportFormat::Gif, 0.001, 100, 65535},
  };
  for (const auto& C : Cases) {
    const TFrameRate Rate = ClipRate(C.Format, C.Fps);
    EXPECT_EQ(Rate.Frames, C.Frames) << C.Fps;
    EXPECT_EQ(Rate.Seconds, C.Seconds) << C.Fps;
  }
}

TEST(Export, PipesTheFramesTopRowFirstWithTheArgumentsGiven) {
  const TExportFolder F(TwoBlocks());
  const QString Args = F.Path("args.txt");
  TExportOptions O = Options(F, "clip.mp4");
  // Eight by six pixels of four bytes, 192 in all. The read-back script divides the clip's length
  // by this, so six frames are 1152 / 192.
  constexpr int FrameBytes = 8 * 6 * 4;
  // Records its arguments and folder, and writes what it reads into its last argument.
  const QString Encode = QString(
                             "printf '%s\\n' \"$@\" > '%1'\npwd > '%2'\n"
                             "for a; do last=$a; done\ncat > \"$last\"\n")
                             .arg(Args, F.Path("folder.txt")) +
                         TExportFolder::ReportWritten("\"$last\"");
  const QString ReadBack =
      TExportFolder::ReportFrames(QString("$(( $(wc -c < clip) / %1 ))").arg(FrameBytes));
  O.Ffmpeg = F.StandIn("fake-ffmpeg", Encode, ReadBack);
  O.Fps = 10;
  O.Every = 1;
  O.Hold = 0.2;  // twice the finished picture
  QString Err;
  ASSERT_EQ(Export(O, Err), 0) << Err.toStdString();

  // The script ends each argument with a newline, which leaves an empty part after the last one
  // for the split to drop.
  QFile Arguments(Args);
  ASSERT_TRUE(Arguments.open(QIODevice::ReadOnly));
  QStringList Got = QString::fromUtf8(Arguments.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(Got.isEmpty());
  // The output is the bare name "clip", not the path asked for, as ffmpeg is started inside the
  // stage folder.
  EXPECT_EQ(Got, EncodeArguments(TExportFormat::Mp4, {{8, 6}, {10, 1}}, {}, "clip"));
  QFile Folder(F.Path("folder.txt"));
  ASSERT_TRUE(Folder.open(QIODevice::ReadOnly));
  const QString Staged = QString::fromUtf8(Folder.readAll()).trimmed();
  EXPECT_TRUE(QFileInfo(Staged).fileName().startsWith(".tessera-stage-"))
      << "ffmpeg runs in the stage folder beside the output: " << Staged.toStdString();
  EXPECT_EQ(QFileInfo(Staged).dir().path(), QFileInfo(F.Path("clip.mp4")).dir().path());
  EXPECT_EQ(F.Others(), (QStringList{"args.txt", "clip.mp4", "fake-ffmpeg", "folder.txt"}));

  // What ffmpeg read: the steps 1 to 4, the last twice more, 8 x 6 each.
  QFile Clip(F.Path("clip.mp4"));
  ASSERT_TRUE(Clip.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Clip.readAll();
  ASSERT_EQ(Bytes.size(), 6 * FrameBytes);
  // How many blocks are painted in each frame: none after the set-up, one, then two, which the end
  // of the stream and the two held frames leave unchanged.
  const int Blocks[] = {0, 1, 2, 2, 2, 2};
  for (int Frame = 0; Frame < 6; ++Frame) {
    // Rows follow each other without padding, so pixel (2, 1) of frame 1 starts at 192 + (8 + 2) *
    // 4 = 232. The copy avoids an unaligned read, and the mask drops the fourth byte, which
    // carries no colour.
    const auto Read = [&](int X, int Y) {
      std::uint32_t C = 0;
      std::memcpy(&C, Bytes.constData() + Frame * FrameBytes + (Y * 8 + X) * 4, 4);
      return C & 0xFFFFFFu;
    };
    const auto Want = [&](int X, int Y) { return TwoBlocksPixel(X, Y, Blocks[Frame]); };
    ASSERT_TRUE(SamePixels({0, 0, 8, 6}, Read, Want)) << "frame " << Frame;
  }
}

// ffmpeg's exit status is not its word: on a full disk ffmpeg 5.1 says so on stderr, leaves
// a clip cut short and exits with 0. A clip is put in place only when ffmpeg said no error,
// the file holds every byte ffmpeg reports writing, and it reads back with every frame.
TEST(Export, AFailingOrUntruthfulEncoderIsAClearErrorAndKeepsTheOldClip) {
  const TExportFolder F(DemoRecording());
  // Reads all frames and reports its size truthfully, so that in the cases using it only the
  // read-back can fail.
  const QString Written = "cat > clip\n" + TExportFolder::ReportWritten("clip");
  const QString AllFrames = TExportFolder::ReportFrames("120");  // 2 s and 2 s held, at 30 fps
  // The first six cases have a read-back that would pass, so their error must come from the
  // encoding. The one that fails after a while stops at 100000 bytes, inside the sixth frame of 80
  // x 60 x 4 = 19200 bytes, while the export still has frames to write.
  const struct {
    const char* Name;
    QString Encode, ReadBack;
    const char* Said;
  } Cases[] = {
      {"fails at once", "echo \"Unknown encoder 'libx264'\" >&2; exit 1", AllFrames,
       "Unknown encoder 'libx264'"},
      {"fails after a while", "head -c 100000 > /dev/null; echo 'No space left' >&2; exit 3",
       AllFrames, "exit status 3): No space left"},
      {"succeeds without writing", "cat > /dev/null\nprintf 'total_size=0\\nprogress=end\\n'",
       AllFrames, "ffmpeg reported success but made no file"},
      {"says it failed, exits with 0",
       "head -c 1000 > clip; cat > /dev/null\n"
       "echo 'Error writing trailer of clip: No space left on device' >&2\n" +
           TExportFolder::ReportWritten("clip"),
       AllFrames, "reported errors (exit status 0): Error writing trailer of clip: No space left"},
      {"ends without its final report", "cat > clip", AllFrames, "ended without its final report"},
      {"reports more bytes than the file holds",
       "cat > clip\nprintf 'total_size=99999999\\nprogress=end\\n'", AllFrames,
       "but ffmpeg reports writing 99999999"},
      {"a clip that does not read back", Written, "echo 'moov atom not found' >&2; exit 1",
       "the clip does not read back: ffmpeg failed (exit status 1): moov atom not found"},
      {"a clip that reads back short", Written, TExportFolder::ReportFrames("117"),
       "the clip holds 117 of its 120 frames"},
  };
  int I = 0;
  QStringList Scripts{"clip.webm"};
  for (const auto& C : Cases) {
    // The old clip is written afresh for each case, by a temporary stream that closes the file
    // before the export starts.
    TExportOptions O = Options(F, "clip.webm");
    { std::ofstream(O.Output.toStdString()) << "old clip"; }
    Scripts << QString("ffmpeg-%1").arg(++I);
    O.Ffmpeg = F.StandIn(Scripts.back(), C.Encode, C.ReadBack);
    O.Size = {80, 60};
    // The hold and the rate stay at their defaults, which the count of 120 frames above relies on.
    O.Duration = 2;
    QString Err;
    EXPECT_EQ(Export(O, Err), 1) << C.Name;
    EXPECT_TRUE(Err.contains(C.Said)) << C.Name << ": " << Err.toStdString();
    EXPECT_EQ(FileBytes(O.Output.toStdString()), "old clip") << C.Name;
  }
  // What remains is the old clip and one script a case, sorted to match the folder's listing.
  Scripts.sort();
  EXPECT_EQ(F.Others(), Scripts);
}

// A stall is ffmpeg showing no sign of work while the export waits for it: no progress line,
// no input taken, no processor time used. A hung ffmpeg is stopped; one that works without
// a word, as ffmpeg does through a whole palette pass, is left to finish.
TEST(Export, AStalledFfmpegIsStoppedButOneWorkingInSilenceIsNot) {
  const TExportFolder F(TwoBlocks());
  // The size is taken first because exec replaces the shell. The process the export started is
  // then perl itself, and its loop counts as that process's own processor time. The clock has
  // whole seconds, so the loop runs between two and three, well over the limit of one.
  const QString Busy =
      "cat > clip\nsize=$(wc -c < clip)\n"
      "exec perl -e '$e = time + 3; 1 while time < $e; "
      "print \"total_size=$ARGV[0]\\nprogress=end\\n\"' \"$size\"";
  const struct {
    const char* Name;
    QString Encode;
    const char* Said;  // "" for success
  } Cases[] = {
      {"never reads", "exec sleep 100", "ffmpeg stalled: no sign of work for 1 s"},
      {"reads everything, then hangs", "cat > /dev/null\nexec sleep 100",
       "ffmpeg stalled: no sign of work for 1 s"},
      {"works for 3 s without a word", Busy, ""},
  };
  int I = 0;
  for (const auto& C : Cases) {
    TExportOptions O = Options(F, "clip.mp4");
    // Four frames, one for each step, as nothing is held.
    O.Ffmpeg = F.StandIn(QString("ffmpeg-%1").arg(++I), C.Encode, TExportFolder::ReportFrames("4"));
    O.Every = 1;
    O.Hold = 0;
    O.StallSeconds = 1;
    QElapsedTimer Clock;
    Clock.start();
    QString Err;
    EXPECT_EQ(Export(O, Err), *C.Said == 0 ? 0 : 1) << C.Name << ": " << Err.toStdString();
    // Every string contains the empty one, so for the case that succeeds this adds nothing to the
    // status above.
    EXPECT_TRUE(Err.contains(C.Said)) << C.Name << ": " << Err.toStdString();
    // Far below the 100 seconds that the hung scripts sleep, so passing means they were stopped
    // and not waited for, with room for the busy one to finish.
    EXPECT_LT(Clock.elapsed(), 8000) << C.Name;
    EXPECT_EQ(StagesIn(F.Path("")), QStringList()) << C.Name;
  }
}

TEST(Export, AMissingFfmpegIsAClearError) {
  const TExportFolder F(TwoBlocks());
  TExportOptions O = Options(F, "clip.mp4");
  O.Ffmpeg = F.Path("no-such-ffmpeg");
  QString Err;
  EXPECT_EQ(Export(O, Err), 1);
  EXPECT_TRUE(Err.contains("cannot run ffmpeg '" + O.Ffmpeg + "'")) << Err.toStdString();
  EXPECT_TRUE(Err.contains("--ffmpeg")) << Err.toStdString();
  EXPECT_TRUE(F.Others().isEmpty()) << F.Others().join(' ').toStdString();
}

// Failing to start or running over a minute is recorded but does not end the test. Output that is
// not JSON gives an empty object, whose missing fields read as zeros and empty strings, so the
// caller's comparisons fail without a crash.
QJsonObject FfprobeJson(const QStringList& Arguments) {
  QProcess P;
  P.start("ffprobe", QStringList{"-v", "error", "-of", "json"} + Arguments);
  EXPECT_TRUE(P.waitForFinished(60000)) << "ffprobe did not run: install ffmpeg (scripts/setup)";
  return QJsonDocument::fromJson(P.readAllStandardOutput()).object();
}

// What ffprobe tells of a clip's video stream.
struct TProbe {
  QSize Size;
  int Frames = 0;
  double Seconds = 0;
  QString Codec, PixelFormat;
  QString Tags;                // matrix, primaries, transfer and range
  std::vector<int> Durations;  // of the frames, in the stream's time base (1/100 s for GIF)
};

// Counting frames makes ffprobe decode the whole stream, so the number is of frames that can be
// read and not what the header claims. It prints that count and the duration as JSON strings but
// width and height as numbers, hence the different conversions.
TProbe ProbeVideo(const QString& File) {
  const QJsonObject Json = FfprobeJson(
      {"-count_frames", "-select_streams", "v:0", "-show_entries",
       "stream=width,height,nb_read_frames,codec_name,pix_fmt,color_space,color_primaries,"
       "color_transfer,color_range:format=duration:packet=duration",
       File});
  const QJsonObject Stream = Json["streams"].toArray().at(0).toObject();
  // The values go in by position, so their order has to follow the members of TProbe.
  TProbe Got{{Stream["width"].toInt(), Stream["height"].toInt()},
             Stream["nb_read_frames"].toString().toInt(),
             Json["format"].toObject()["duration"].toString().toDouble(),
             Stream["codec_name"].toString(),
             Stream["pix_fmt"].toString(),
             QStringList{Stream["color_space"].toString(), Stream["color_primaries"].toString(),
                         Stream["color_transfer"].toString(), Stream["color_range"].toString()}
                 .join(' '),
             {}};
  for (const QJsonValue Packet : Json["packets"].toArray())
    Got.Durations.push_back(Packet.toObject()["duration"].toInt());
  return Got;
}

// In the order in which ProbeVideo joins the tags. A GIF has none of them, and four empty strings
// joined by spaces are the three spaces expected below.
constexpr const char* Bt709Tags = "bt709 bt709 bt709 tv";

TEST(Export, EncodesTheDemoInEveryFormat) {
  const TExportFolder F(DemoRecording());
  const struct {
    const char* Output;
    const char* Codec;
    const char* PixelFormat;
    const char* Tags;
  } Cases[] = {{"demo.mp4", "h264", "yuv420p", Bt709Tags},
               {"demo.webm", "vp9", "yuv420p", Bt709Tags},
               {"demo.gif", "gif", "bgra", "   "}};
  for (const auto& C : Cases) {
    TExportOptions O = Options(F, C.Output);
    O.Size = {161, 121};  // evened to 160 x 120 for video
    O.Fps = 10;
    O.Duration = 1;
    O.Hold = 0.5;
    O.Encoder.Deadline = TVp9Deadline::Realtime;
    QString Err;
    ASSERT_EQ(Export(O, Err), 0) << C.Output << ": " << Err.toStdString();
    const TProbe Got = ProbeVideo(O.Output);
    EXPECT_EQ(Got.Codec, C.Codec) << C.Output;
    EXPECT_EQ(Got.PixelFormat, C.PixelFormat) << C.Output;
    EXPECT_EQ(Got.Tags, C.Tags) << C.Output;
    EXPECT_EQ(Got.Size, C.Codec == QString("gif") ? QSize(161, 121) : QSize(160, 120))
        << C.Output;
    // One second and a half held, at 10 frames a second; for GIF the delay is exactly ten
    // hundredths.
    EXPECT_EQ(Got.Frames, 15) << C.Output;
    // Containers round time stamps; GIF keeps hundredths of a second.
    EXPECT_NEAR(Got.Seconds, 1.5, 0.011) << C.Output;
  }
  EXPECT_EQ(F.Others(), (QStringList{"demo.gif", "demo.mp4", "demo.webm"}));
}

// 2000 x 1200 filled in two steps: larger than every format's box for sharing.
TEventWriter Large() {
  TEventWriter W;
  W.CanvasSetUp(2000, 1200).FillRect(0, 0, 0, 1000, 1200, 0x3A7D44).End();
  return W;
}

TEST(Export, FitsClipsForSharingUnlessTheCanvasSizeIsAsked) {
  const TExportFolder Demo(DemoRecording());
  const TExportFolder Big(Large());
  // The demo is fitted into 0.5 s, the large canvas gives a frame a step (three); then both
  // hold for 0.1 s. A GIF's frame counts follow its rate in hundredths.
  const struct {
    const char* Name;
    const TExportFolder& In;
    const char* Output;
    bool Original;
    double Fps;
    QSize Size;
    int Frames;
    double Seconds;
    int Delay;  // of every GIF frame, in hundredths
  } Cases[] = {
      {"video fits into 1920 x 1080", Big, "big.mp4", false, 30, {1800, 1080}, 3 + 3, 0.2, 0},
      {"the canvas kept", Big, "original.webm", true, 30, {2000, 1200}, 3 + 3, 0.2, 0},
      {"a smaller canvas kept", Demo, "demo.mp4", false, 30, {800, 600}, 15 + 3, 0.6, 0},
      {"GIF fits into 480 x 480", Demo, "demo.gif", false, 30, {480, 360}, 17 + 3, 0.6, 3},
      {"GIF of the canvas, 50 fps", Big, "fast.gif", true, 60, {2000, 1200}, 3 + 5, 0.16, 2},
      {"GIF at 25 fps", Big, "slow.gif", false, 24, {480, 288}, 3 + 3, 0.24, 4},
  };
  for (const auto& C : Cases) {
    TExportOptions O = Options(C.In, C.Output);
    O.OriginalSize = C.Original;
    O.Fps = C.Fps;
    O.Hold = 0.1;
    O.Encoder.Deadline = TVp9Deadline::Realtime;
    O.Encoder.Preset = "ultrafast";
    // The folders are held by reference, so the address tells which recording the case uses. The
    // frames are chosen either by a length in time or by a number of steps.
    if (&C.In == &Demo) {
      O.Duration = 0.5;
    } else {
      O.Every = 1;
    }
    QString Err;
    ASSERT_EQ(Export(O, Err), 0) << C.Name << ": " << Err.toStdString();
    const TProbe Got = ProbeVideo(O.Output);
    EXPECT_EQ(Got.Size, C.Size) << C.Name;
    EXPECT_EQ(Got.Frames, C.Frames) << C.Name;
    EXPECT_NEAR(Got.Seconds, C.Seconds, 0.011) << C.Name;
    // A delay of 0 marks the video cases, whose packet durations are in other units.
    if (C.Delay != 0) {
      EXPECT_EQ(Got.Durations, std::vector<int>(C.Frames, C.Delay)) << C.Name;
    }
  }
}

// The demo's grass, a patch of one colour 32 pixels wide around this point.
constexpr int GrassX = 334, GrassY = 432;
// Red, green and blue, the order of the bytes in an rgb24 frame.
constexpr int Grass[3] = {91, 133, 64};

// The last frame of a clip as RGB, converted with the matrix and range that its tags name.
QByteArray LastFrameAsTagged(const QString& File, const TProbe& Tags) {
  const QStringList Tag = Tags.Tags.split(' ');
  QProcess P;
  P.start("ffmpeg", {"-v", "error", "-sseof", "-0.3", "-i", File, "-frames:v", "1", "-vf",
                     QString("scale=in_color_matrix=%1:in_range=%2:flags=accurate_rnd+full_chroma_"
                             "int,format=rgb24")
                         .arg(Tag[0], Tag[3]),
                     "-f", "rawvideo", "pipe:1"});
  EXPECT_TRUE(P.waitForFinished(60000));
  return P.readAllStandardOutput();
}

TEST(Export, ColoursDecodeBackThroughTheMatrixTagged) {
  const TExportFolder F(DemoRecording());
  for (const char* Output : {"demo.mp4", "demo.webm"}) {
    TExportOptions O = Options(F, Output);
    O.Fps = 10;
    O.Duration = 0.5;
    O.Hold = 0.5;
    O.Encoder.Deadline = TVp9Deadline::Realtime;
    QString Err;
    ASSERT_EQ(Export(O, Err), 0) << Output << ": " << Err.toStdString();
    const TProbe Got = ProbeVideo(O.Output);
    // The grass is given in canvas coordinates, which fit only a clip that was not scaled.
    ASSERT_EQ(Got.Size, QSize(DemoWidth, DemoHeight)) << Output;
    const QByteArray Rgb = LastFrameAsTagged(O.Output, Got);
    ASSERT_EQ(Rgb.size(), DemoWidth * DemoHeight * 3) << Output;
    // The 16 x 16 pixels tested keep 8 clear of the patch's edges, where colour shared between
    // neighbouring pixels and compression would blend in other colours. The difference of 2 allows
    // for rounding and loss.
    for (int Y = GrassY - 8; Y < GrassY + 8; ++Y) {
      for (int X = GrassX - 8; X < GrassX + 8; ++X) {
        for (int C = 0; C < 3; ++C) {
          // A plain char may be signed, and 133 would then read as -123.
          const int Value = static_cast<std::uint8_t>(Rgb[(Y * DemoWidth + X) * 3 + C]);
          ASSERT_NEAR(Value, Grass[C], 2) << Output << ", pixel (" << X << ", " << Y << ")";
        }
      }
    }
  }
}

TEST(Export, WritesTheDemoAsNumberedFrames) {
  const TExportFolder F(DemoRecording());
  TExportOptions O = Options(F, "frames");
  ASSERT_TRUE(QDir().mkpath(O.Output));  // an empty folder is taken over
  O.Size = {161, 121};
  O.Fps = 10;
  O.Duration = 1;
  O.Hold = 0.5;
  QString Err;
  ASSERT_EQ(Export(O, Err), 0) << Err.toStdString();
  // The numbers are padded to six digits, so sorting by name is sorting by frame.
  const QStringList Files = QDir(O.Output).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(Files.size(), 15);
  for (int I = 0; I < 15; ++I) {
    EXPECT_EQ(Files[I], QString("frame%1.png").arg(I + 1, 6, 10, QChar('0')));
    EXPECT_EQ(QImage(QDir(O.Output).filePath(Files[I])).size(), QSize(161, 121)) << I;
  }
  // The held frames are the finished picture, written once and linked (one file system here).
  const auto Frame = [&](int I) { return QDir(O.Output).filePath(Files[I]); };
  // Index 9 is the tenth and last frame of the one second, and 10 to 14 are the half second held.
  EXPECT_EQ(QImage(Frame(9)), QImage(Frame(14)));
  for (int I = 10; I < 15; ++I) {
    EXPECT_TRUE(std::filesystem::equivalent(QFile::encodeName(Frame(9)).toStdString(),
                                            QFile::encodeName(Frame(I)).toStdString()))
        << I;
  }
  // Frames before the finished picture are files of their own, even though they lie next to it.
  EXPECT_FALSE(std::filesystem::equivalent(QFile::encodeName(Frame(8)).toStdString(),
                                           QFile::encodeName(Frame(9)).toStdString()));
  EXPECT_EQ(F.Others(), QStringList{"frames"});
}

}  // namespace
