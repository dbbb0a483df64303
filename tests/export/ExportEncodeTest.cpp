#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstring>
#include <filesystem>

#include "demo/DemoRecording.h"
#include "export/Export.h"
#include "export/FfmpegArguments.h"
#include "support/ExportFolder.h"
#include "support/QtPrinting.h"
#include "support/ToolRun.h"
#include "support/TwoBlocks.h"

namespace {

ExportOptions Options(const ExportFolder& F, const QString& Output) {
  ExportOptions O;
  O.Input = F.Input();
  O.Output = F.Path(Output);
  O.BudgetBytes = std::size_t{1} << 30;
  O.Progress = TProgressShown::No;
  return O;
}

int Export(const ExportOptions& O, QString& Err) {
  QTextStream Stream(&Err);
  return RunExport(O, Stream);
}

TEST(FfmpegArguments, AreTheseLists) {
  const QStringList Common = {"-hide_banner", "-nostats", "-loglevel", "error",
                              "-progress",    "pipe:1",   "-y"};
  const QStringList Raw = {"-f",      "rawvideo",   "-pix_fmt", "bgr0", "-video_size",
                           "320x240", "-framerate", "12.5",     "-i",   "pipe:0"};
  const TRawVideo Input{{320, 240}, 12.5};
  const struct {
    const char* Name;
    QStringList Got, Want;
  } Cases[] = {
      {"mp4", EncodeArguments(TExportFormat::Mp4, Input, TVp9Deadline::Good, "o"),
       Common + Raw +
           QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f",
                       "mp4", "o"}},
      {"webm", EncodeArguments(TExportFormat::WebM, Input, TVp9Deadline::Good, "o"),
       Common + Raw +
           QStringList{"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", "32",
                       "-row-mt", "1", "-deadline", "good", "-cpu-used", "4", "-f", "webm", "o"}},
      {"webm quickly", EncodeArguments(TExportFormat::WebM, Input, TVp9Deadline::Realtime, "o"),
       Common + Raw +
           QStringList{"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", "32",
                       "-row-mt", "1", "-deadline", "realtime", "-cpu-used", "8", "-f", "webm",
                       "o"}},
      {"gif clip", EncodeArguments(TExportFormat::Gif, Input, TVp9Deadline::Good, "c.mkv"),
       Common + Raw + QStringList{"-c:v", "ffv1", "-f", "matroska", "c.mkv"}},
      {"gif palette", PaletteArguments("c.mkv", "p.png"),
       Common + QStringList{"-i", "c.mkv", "-vf", "palettegen", "-frames:v", "1", "-update", "1",
                            "-f", "image2", "p.png"}},
      {"gif", GifArguments("c.mkv", "p.png", "o"),
       Common + QStringList{"-i", "c.mkv", "-i", "p.png", "-lavfi", "paletteuse", "-loop", "0",
                            "-f", "gif", "o"}},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Got, C.Want) << C.Name;
}

TEST(Export, PipesTheFramesTopRowFirstWithTheArgumentsGiven) {
  const ExportFolder F(TwoBlocks());
  const QString Args = F.Path("args.txt");
  ExportOptions O = Options(F, "clip.mp4");
  O.Ffmpeg = F.Script("fake-ffmpeg", QString("printf '%s\\n' \"$@\" > '%1'\n"
                                             "for a; do last=$a; done\ncat > \"$last\"")
                                         .arg(Args));
  O.Fps = 10;
  O.Every = 1;
  O.Hold = 0.2;  // twice the finished picture
  QString Err;
  ASSERT_EQ(Export(O, Err), 0) << Err.toStdString();

  QFile Arguments(Args);
  ASSERT_TRUE(Arguments.open(QIODevice::ReadOnly));
  QStringList Got = QString::fromUtf8(Arguments.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(Got.isEmpty());
  const QString Staged = Got.takeLast();
  QStringList Want = EncodeArguments(TExportFormat::Mp4, {{8, 6}, 10}, TVp9Deadline::Good, "");
  Want.removeLast();  // the target, staged beside the output
  EXPECT_EQ(Got, Want);
  EXPECT_TRUE(QFileInfo(Staged).dir().dirName().startsWith(".tessera-export-"))
      << Staged.toStdString();
  EXPECT_EQ(F.Others(), (QStringList{"args.txt", "clip.mp4", "fake-ffmpeg"}));

  // What ffmpeg read: the steps 1 to 4, the last twice more, 8 x 6 each.
  QFile Clip(F.Path("clip.mp4"));
  ASSERT_TRUE(Clip.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Clip.readAll();
  constexpr int FrameBytes = 8 * 6 * 4;
  ASSERT_EQ(Bytes.size(), 6 * FrameBytes);
  const int Blocks[] = {0, 1, 2, 2, 2, 2};
  for (int Frame = 0; Frame < 6; ++Frame) {
    for (int Y = 0; Y < 6; ++Y) {
      for (int X = 0; X < 8; ++X) {
        std::uint32_t C = 0;
        std::memcpy(&C, Bytes.constData() + Frame * FrameBytes + (Y * 8 + X) * 4, 4);
        ASSERT_EQ(C & 0xFFFFFF, TwoBlocksPixel(X, Y, Blocks[Frame]))
            << "frame " << Frame << ", pixel (" << X << ", " << Y << ")";
      }
    }
  }
}

TEST(Export, AFailingEncoderIsAClearErrorAndLeavesNothing) {
  const ExportFolder F(DemoRecording());
  const struct {
    const char* Name;
    QString Body;
    const char* Said;
  } Cases[] = {
      {"fails at once", "echo \"Unknown encoder 'libx264'\" >&2; exit 1",
       "Unknown encoder 'libx264'"},
      {"fails after a while", "head -c 100000 > /dev/null; echo 'No space left' >&2; exit 3",
       "exit status 3): No space left"},
      {"succeeds without writing", "cat > /dev/null", "cannot put the result in place"},
  };
  int I = 0;
  for (const auto& C : Cases) {
    ExportOptions O = Options(F, "clip.webm");
    O.Ffmpeg = F.Script(QString("ffmpeg-%1").arg(++I), C.Body);
    O.Size = {80, 60};
    O.Duration = 2;
    QString Err;
    EXPECT_EQ(Export(O, Err), 1) << C.Name;
    EXPECT_TRUE(Err.contains(C.Said)) << C.Name << ": " << Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(O.Output)) << C.Name;
  }
  EXPECT_EQ(F.Others(), (QStringList{"ffmpeg-1", "ffmpeg-2", "ffmpeg-3"}));
}

TEST(Export, AMissingFfmpegIsAClearError) {
  const ExportFolder F(TwoBlocks());
  ExportOptions O = Options(F, "clip.mp4");
  O.Ffmpeg = F.Path("no-such-ffmpeg");
  QString Err;
  EXPECT_EQ(Export(O, Err), 1);
  EXPECT_TRUE(Err.contains("cannot run ffmpeg '" + O.Ffmpeg + "'")) << Err.toStdString();
  EXPECT_TRUE(Err.contains("--ffmpeg")) << Err.toStdString();
  EXPECT_TRUE(F.Others().isEmpty()) << F.Others().join(' ').toStdString();
}

struct Probe {
  int Width = 0;
  int Height = 0;
  int Frames = 0;
  double Seconds = 0;
  QString Codec;
};

Probe ProbeVideo(const QString& File) {
  QProcess P;
  P.start("ffprobe",
          {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
           "stream=width,height,nb_read_frames,codec_name:format=duration", "-of", "json", File});
  EXPECT_TRUE(P.waitForFinished(60000)) << "ffprobe did not run: install ffmpeg (scripts/setup)";
  const QJsonObject Json = QJsonDocument::fromJson(P.readAllStandardOutput()).object();
  const QJsonObject Stream = Json["streams"].toArray().at(0).toObject();
  return {Stream["width"].toInt(), Stream["height"].toInt(),
          Stream["nb_read_frames"].toString().toInt(),
          Json["format"].toObject()["duration"].toString().toDouble(),
          Stream["codec_name"].toString()};
}

TEST(Export, EncodesTheDemoInEveryFormat) {
  const ExportFolder F(DemoRecording());
  const struct {
    const char* Output;
    const char* Codec;
  } Cases[] = {{"demo.mp4", "h264"}, {"demo.webm", "vp9"}, {"demo.gif", "gif"}};
  for (const auto& C : Cases) {
    ExportOptions O = Options(F, C.Output);
    O.Size = {161, 121};  // evened to 160 x 120 for video
    O.Fps = 10;
    O.Duration = 1;
    O.Hold = 0.5;
    O.Deadline = TVp9Deadline::Realtime;
    QString Err;
    ASSERT_EQ(Export(O, Err), 0) << C.Output << ": " << Err.toStdString();
    const Probe Got = ProbeVideo(O.Output);
    EXPECT_EQ(Got.Codec, C.Codec) << C.Output;
    EXPECT_EQ(Got.Width, C.Codec == QString("gif") ? 161 : 160) << C.Output;
    EXPECT_EQ(Got.Height, C.Codec == QString("gif") ? 121 : 120) << C.Output;
    EXPECT_EQ(Got.Frames, 15) << C.Output;
    // Containers round time stamps; GIF keeps hundredths of a second.
    EXPECT_NEAR(Got.Seconds, 1.5, 0.011) << C.Output;
  }
  EXPECT_EQ(F.Others(), (QStringList{"demo.gif", "demo.mp4", "demo.webm"}));
}

TEST(Export, WritesTheDemoAsNumberedFrames) {
  const ExportFolder F(DemoRecording());
  ExportOptions O = Options(F, "frames");
  ASSERT_TRUE(QDir().mkpath(O.Output));  // an empty folder is taken over
  O.Size = {161, 121};
  O.Fps = 10;
  O.Duration = 1;
  O.Hold = 0.5;
  QString Err;
  ASSERT_EQ(Export(O, Err), 0) << Err.toStdString();
  const QStringList Files = QDir(O.Output).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(Files.size(), 15);
  for (int I = 0; I < 15; ++I) {
    EXPECT_EQ(Files[I], QString("frame%1.png").arg(I + 1, 6, 10, QChar('0')));
    EXPECT_EQ(QImage(QDir(O.Output).filePath(Files[I])).size(), QSize(161, 121)) << I;
  }
  // The held frames are the finished picture.
  EXPECT_EQ(QImage(QDir(O.Output).filePath(Files[9])), QImage(QDir(O.Output).filePath(Files[14])));
  EXPECT_EQ(F.Others(), QStringList{"frames"});
}

}  // namespace
