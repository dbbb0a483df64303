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

// Writes Picture as a PNG file at Path by the rule of WriteOutputFile.
[[nodiscard]] TWriteResult SavePng(const QImage& Picture, const QString& Path, QString& Error);
