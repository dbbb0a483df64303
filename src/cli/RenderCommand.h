#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstddef>

// What `tessera render` was asked for.
struct TRenderOptions {
  QString Input;
  QString Output;
  QByteArray Format = "png";  // of the picture, as PictureFormat names it
  int Steps = 0;           // stop after this many steps in all; 0: no limit
  float AtPercent = -1;    // stop once the stream has been read this far; below 0: no limit
  QSize Size;              // fit the picture into this box; invalid: the canvas size
  bool Enlarge = true;     // a picture smaller than Size grows to fit it
  std::size_t BudgetBytes = 0;  // of live tiles
};

// Replays the input and writes the canvas as a picture of Format. 0 on success; 1 when the
// input is broken, the replay passes the budget or the picture cannot be written (no file is
// left then).
int RunRender(const TRenderOptions& Options, QTextStream& Err);

// `tessera render FILE -o OUT [options]`: its arguments after the command name.
int RunRenderCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                     QTextStream& Err);
