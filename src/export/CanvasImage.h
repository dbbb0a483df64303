#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "OutputFile.h"
#include "raster/TrueCnvs.h"

// The surface as an 8-bit RGB picture of its size; the top byte of each pixel is dropped.
QImage CanvasImage(const TTC& Surface);

// The size of a picture scaled to fit inside Box with its aspect kept (at least 1 x 1).
QSize FittedSize(QSize Picture, QSize Box);

// The picture scaled smoothly to fit inside Box with its aspect kept (at least 1 x 1).
QImage Thumbnail(const QImage& Picture, QSize Box);

// The picture as the bytes of a PNG file; empty when it cannot be encoded.
QByteArray PngBytes(const QImage& Picture);

// The kind of picture file a name asks for by its extension (any case): PNG for .png and for
// a name without one (such as "-"), JPEG for .jpg and .jpeg, WebP for .webp, BMP for .bmp,
// each where this system's Qt can write it. Empty for any other name.
QByteArray PictureFormat(const QString& Name);
// The extensions that PictureFormat takes here, for messages: ".png, .jpg, ...".
QString PictureExtensions();

// Writes Picture at Path as a file of Format (as PictureFormat gives it), by the rule of
// WriteOutputFile; "-" is standard output.
[[nodiscard]] TWriteResult SavePicture(const QImage& Picture, const QString& Path,
                                       const QByteArray& Format, QString& Error);
