#include "FfmpegArguments.h"

namespace {

QStringList Common() {
  return {"-hide_banner", "-nostats", "-loglevel", "error", "-progress", "pipe:1", "-y"};
}

QString RateText(const TFrameRate& Rate) {
  const QString Frames = QString::number(Rate.Frames, 'g', 10);
  return Rate.Seconds == 1 ? Frames : QString("%1/%2").arg(Frames).arg(Rate.Seconds);
}

// Our frames as they lie in memory: B, G, R and an unused byte per pixel. Not bgra: the
// view background's top byte is 0 and would turn transparent in GIF and VP9.
//
// ffmpeg 5 reads a single input on the thread that also converts the frames and feeds the
// encoder, so that thread waits for the pipe on every frame. A second input that gives
// nothing (one 2 x 2 frame, not mapped) makes ffmpeg read each input on a thread of its own,
// which takes the next frame from the pipe while the last one is converted; two frames may
// wait there.
QStringList RawInput(const TRawVideo& Input) {
  return {"-thread_queue_size", "2",
          "-f",                 "rawvideo",
          "-pix_fmt",           "bgr0",
          "-video_size",        QString("%1x%2").arg(Input.Size.width()).arg(Input.Size.height()),
          "-framerate",         RateText(Input.Rate),
          "-i",                 "pipe:0",
          "-f",                 "lavfi",
          "-i",                 "nullsrc=s=2x2:d=0.04",
          "-map",               "0:v"};
}

// The conversion to 4:2:0 done by our own filter with the matrix and range that the tags
// name; left to itself ffmpeg would convert with BT.601 whatever the tags say.
QStringList Bt709() {
  return {"-vf",          "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
          "-color_primaries", "bt709",
          "-color_trc",   "bt709",
          "-colorspace",  "bt709",
          "-color_range", "tv"};
}

QStringList Encoder(TExportFormat Format, const TEncoderSettings& S) {
  const QString Crf = QString::number(S.Crf.value_or(DefaultCrf(Format)));
  const bool Realtime = S.Deadline == TVp9Deadline::Realtime;
  switch (Format) {
    case TExportFormat::Mp4:
      return Bt709() + QStringList{"-c:v",      "libx264",    "-preset", S.Preset, "-crf", Crf,
                                   "-movflags", "+faststart", "-f",      "mp4"};
    case TExportFormat::WebM:
      return Bt709() + QStringList{"-c:v",      "libvpx-vp9",
                                   "-b:v",      "0",
                                   "-crf",      Crf,
                                   "-row-mt",   "1",
                                   "-deadline", Realtime ? "realtime" : "good",
                                   "-cpu-used", Realtime ? "8" : "4",
                                   "-f",        "webm"};
    default: return {"-c:v", "ffv1", "-f", "matroska"};  // the GIF's clip, lossless
  }
}

}  // namespace

int DefaultCrf(TExportFormat Format) {
  return Format == TExportFormat::Mp4 ? 20 : Format == TExportFormat::WebM ? 32 : 0;
}

int MaxCrf(TExportFormat Format) {
  return Format == TExportFormat::Mp4 ? 51 : Format == TExportFormat::WebM ? 63 : 0;
}

const QStringList& H264Presets() {
  static const QStringList Presets = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                      "medium",    "slow",      "slower",   "veryslow", "placebo"};
  return Presets;
}

QStringList EncodeArguments(TExportFormat Format, const TRawVideo& Input,
                            const TEncoderSettings& Settings, const QString& Target) {
  return Common() + RawInput(Input) + Encoder(Format, Settings) + QStringList{Target};
}

QStringList PaletteArguments(const QString& Clip, const QString& Palette) {
  return Common() + QStringList{"-i",        Clip, "-vf",     "palettegen=stats_mode=full",
                                "-frames:v", "1",  "-update", "1",
                                "-f",        "image2", Palette};
}

QStringList ReadBackArguments(const QString& Clip) {
  return Common() + QStringList{"-i", Clip, "-map", "0:v:0", "-c", "copy", "-f", "null", "-"};
}

QStringList GifArguments(const QString& Clip, const QString& Palette, const QString& Target) {
  return Common() + QStringList{"-i",     Clip,
                                "-i",     Palette,
                                "-lavfi", "paletteuse=dither=bayer:bayer_scale=5",
                                "-loop",  "0",
                                "-f",     "gif",
                                Target};
}
