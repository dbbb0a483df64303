#pragma once

#include <QString>
#include <QTextStream>

#include "DemoRecording.h"

// Writes the demo recording to Path; 0 on success, 1 when the file cannot be written.
int RunDemo(const QString& Path, QTextStream& Out, QTextStream& Err);
