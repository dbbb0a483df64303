#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "eventfile/EventPacket.h"

// The verdict on one event file: validity and lock exactly as the packet loader gives them,
// with the scan's report to explain them.
struct FileCheck {
  QString Path;
  bool Valid = false;
  bool Locked = false;
  TScanReport Report;
};

FileCheck CheckFile(const QString& Path);

// "unknown code 5 at offset 123" and the like; empty for a valid file.
QString FaultText(const TScanReport& Report);
// Stable names for scripts: "unknown_code", ...; empty for a valid file.
QString FaultKey(TScanFault Fault);
// "freehand stroke", ...; RecordKey gives the JSON key "freehand_stroke".
QString RecordName(TRecordKind Kind);
QString RecordKey(TRecordKind Kind);

QString CheckText(const FileCheck& Check);     // a few lines, each ending in a newline
QByteArray CheckJson(const FileCheck& Check);  // one line of compact JSON, no newline

enum class CheckFormat { Text, Json };

// Checks each file and prints its verdict; 0 when all are valid, 1 when any is broken.
int RunCheck(const QStringList& Files, CheckFormat Format, QTextStream& Out);
