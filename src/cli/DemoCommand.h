#pragma once

#include <QString>
#include <QTextStream>

#include "eventfile/EventWriter.h"

inline constexpr int DemoWidth = 800;
inline constexpr int DemoHeight = 600;

// A small landscape recording: the same bytes on every run.
EventWriter DemoRecording();

// Writes the demo recording to Path; 0 on success, 1 when the file cannot be written.
int RunDemo(const QString& Path, QTextStream& Out, QTextStream& Err);
