#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// What the export writes, chosen by the output's name.
enum class TExportFormat { Mp4, WebM, Gif, PngFolder };

// How hard the VP9 encoder works: "good" for files to keep, "realtime" for quick ones.
enum class TVp9Deadline { Good, Realtime };

// The raw frames that ffmpeg reads from its standard input.
struct TRawVideo {
  QSize Size;
  double Fps = 30;
};

// The argument lists handed to the ffmpeg program (never through a shell). Each asks for
// errors only on stderr and for its progress as key=value lines on stdout.

// Encodes the raw frames from stdin into Target: H.264 in MP4, VP9 in WebM, or for a GIF the
// lossless clip that the palette passes read.
QStringList EncodeArguments(TExportFormat Format, const TRawVideo& Input, TVp9Deadline Deadline,
                            const QString& Target);
// The GIF's first pass: one palette for the whole clip.
QStringList PaletteArguments(const QString& Clip, const QString& Palette);
// The GIF's second pass: the clip mapped through its palette.
QStringList GifArguments(const QString& Clip, const QString& Palette, const QString& Target);
// Reads the video of a finished clip back without decoding it; its progress counts the frames.
QStringList ReadBackArguments(const QString& Clip);
