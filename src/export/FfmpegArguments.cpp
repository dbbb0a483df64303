/*
 * Builds the complete ffmpeg command lines for encoding, the two GIF passes and reading a clip
 * back. Each list starts with the same shared options, followed by inputs, then output options and
 * the output name, because ffmpeg applies options to the next file named. TFfmpegProcess runs such
 * lists and depends on the shared options for its progress and error checks.
 */
#include "FfmpegArguments.h"

namespace {

QStringList Common() {
  // Finish takes any stderr text as a failure, so lesser messages must stay off; -y overwrites
  // without a prompt, since stdin carries frames.
  return {"-hide_banner", "-nostats", "-loglevel", "error", "-progress", "pipe:1", "-y"};
}

// Our frames as they lie in memory: B, G, R and an unused byte per pixel. Not bgra: the
// view background's top byte is 0 and would turn transparent in GIF and VP9.
QStringList RawInput(const TRawVideo& Input) {
  // Raw video has no header, so format, size and rate must precede -i. Ten digits keep a rate of
  // 100/3 as 33.33333333.
  return {"-f",          "rawvideo",
          "-pix_fmt",    "bgr0",
          "-video_size", QString("%1x%2").arg(Input.Size.width()).arg(Input.Size.height()),
          "-framerate",  QString::number(Input.Fps, 'g', 10),
          "-i",          "pipe:0"};
}

QStringList Encoder(TExportFormat Format, TVp9Deadline Deadline) {
  switch (Format) {
    case TExportFormat::Mp4:
      return {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4"};
    case TExportFormat::WebM:
      // For VP9, a zero bitrate makes -crf a pure constant-quality setting.
      return {"-c:v",      "libvpx-vp9",
              "-pix_fmt",  "yuv420p",
              "-b:v",      "0",
              "-crf",      "32",
              "-row-mt",   "1",
              "-deadline", Deadline == TVp9Deadline::Realtime ? "realtime" : "good",
              "-cpu-used", Deadline == TVp9Deadline::Realtime ? "8" : "4",
              "-f",        "webm"};
    default: return {"-c:v", "ffv1", "-f", "matroska"};  // the GIF's clip, lossless
  }
}

}  // namespace

QStringList EncodeArguments(TExportFormat Format, const TRawVideo& Input, TVp9Deadline Deadline,
                            const QString& Target) {
  return Common() + RawInput(Input) + Encoder(Format, Deadline) + QStringList{Target};
}

QStringList PaletteArguments(const QString& Clip, const QString& Palette) {
  // With -update 1, image2 writes a single file under the plain name, not a numbered sequence.
  return Common() + QStringList{"-i",      Clip, "-vf", "palettegen", "-frames:v", "1",
                                "-update", "1",  "-f",  "image2",     Palette};
}

QStringList ReadBackArguments(const QString& Clip) {
  // Packets are copied to the null muxer, so no file is made.
  return Common() + QStringList{"-i", Clip, "-map", "0:v:0", "-c", "copy", "-f", "null", "-"};
}

QStringList GifArguments(const QString& Clip, const QString& Palette, const QString& Target) {
  // Input order matters: paletteuse takes the clip first and the palette second. A -loop of 0
  // repeats forever.
  return Common() + QStringList{"-i",    Clip, "-i", Palette, "-lavfi", "paletteuse",
                                "-loop", "0",  "-f", "gif",   Target};
}
