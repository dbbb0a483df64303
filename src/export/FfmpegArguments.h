#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What the export writes, chosen by the output's name.
enum class TExportFormat { Mp4, WebM, Gif, PngFolder };

// How hard the VP9 encoder works: "good" for files to keep, "realtime" for quick ones.
enum class TVp9Deadline { Good, Realtime };

// Frames a second as the fraction Frames / Seconds, so that a rate like 100/3 reaches ffmpeg
// exactly.
struct TFrameRate {
  double Frames = 30;
  int Seconds = 1;
  double PerSecond() const { return Frames / Seconds; }
};

// The raw frames that ffmpeg reads from its standard input.
struct TRawVideo {
  QSize Size;
  TFrameRate Rate;
};

// How the video encoders trade quality, size and time.
struct TEncoderSettings {
  std::optional<int> Crf;     // constant rate factor, lower is better; unset: DefaultCrf
  QString Preset = "medium";  // H.264's
  TVp9Deadline Deadline = TVp9Deadline::Good;
};

// The constant rate factors of H.264 (0 to 51) and VP9 (0 to 63); 0 for the other formats.
int DefaultCrf(TExportFormat Format);
int MaxCrf(TExportFormat Format);
// The presets of the H.264 encoder, fastest first.
const QStringList& H264Presets();

// The argument lists handed to the ffmpeg program (never through a shell). Each asks for
// errors only on stderr and for its progress as key=value lines on stdout.

// Encodes the raw frames from stdin into Target: H.264 in MP4 or VP9 in WebM, both 4:2:0
// converted with the BT.709 matrix to the limited range and tagged so; or for a GIF the
// lossless clip that the palette passes read.
QStringList EncodeArguments(TExportFormat Format, const TRawVideo& Input,
                            const TEncoderSettings& Settings, const QString& Target);
// The GIF's first pass: one palette for the whole clip.
QStringList PaletteArguments(const QString& Clip, const QString& Palette);
// The GIF's second pass: the clip mapped through its palette with ordered dithering, which
// keeps still areas still from frame to frame and so compresses far better than diffusion.
QStringList GifArguments(const QString& Clip, const QString& Palette, const QString& Target);
// Reads the video of a finished clip back without decoding it; its progress counts the frames.
QStringList ReadBackArguments(const QString& Clip);
