#pragma once

#include <QString>

#include "eventfile/EventPacket.h"
#include "platform/InputFile.h"

// Reads the recording named Path, or standard input for "-", by the one rule for inputs:
// only a regular file is read, and nothing waits on a FIFO or a device.
TInputFile ReadRecording(const QString& Path);

// "unreadable (why)" for a recording that could not be read; Reason as in TInputFile.
QString UnreadableText(const QString& Reason);

// Why a recording cannot be replayed: it could not be read (Input says why), or its bytes
// failed validation (Report says why).
QString RecordingFault(const TInputFile& Input, const TScanReport& Report);
