#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "raster/TrueCnvs.h"

// The surface as an 8-bit RGB picture of its size; the top byte of each pixel is dropped.
QImage CanvasImage(const TTC& Surface);

// The size of a picture scaled to fit inside Box with its aspect kept (at least 1 x 1).
QSize FittedSize(QSize Picture, QSize Box);

// The picture scaled smoothly to fit inside Box with its aspect kept (at least 1 x 1).
QImage Thumbnail(const QImage& Picture, QSize Box);

// Writes Picture as a PNG under a temporary name and renames it to Path, so that no
// half-written file is ever left at Path. Error says why when it gives False.
[[nodiscard]] bool SavePng(const QImage& Picture, const QString& Path, QString& Error);
