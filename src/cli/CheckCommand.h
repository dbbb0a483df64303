#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "eventfile/EventPacket.h"
#include "platform/InputFile.h"

// The verdict on one event file: validity and lock exactly as the packet loader gives them,
// with the scan's report to explain them.
struct TFileCheck {
  QString Path;
  QString Unreadable;  // why the file could not be read; empty when it was
  bool Valid = false;
  bool Locked = false;
  TScanReport Report;
};

TFileCheck CheckFile(const QString& Path);
// The same for a file read already (Input holds its bytes, or why there are none) into
// Packet, which holds the stream of a valid file afterwards.
TFileCheck CheckInput(const QString& Path, const TInputFile& Input, TEventPacket& Packet);

QString CheckText(const TFileCheck& Check);  // a few lines, each ending in a newline
// The verdict as JSON: "file", "valid", "locked", "fault" and "reason" (null when valid),
// "records" by kind, "record_count", "samples", "canvas" (null before a set-up), and where
// the fault has them "offset" and "code".
QJsonObject CheckObject(const TFileCheck& Check);
QByteArray CheckJson(const TFileCheck& Check);  // CheckObject as one line

// One line of compact JSON, no newline.
QByteArray JsonLine(const QJsonObject& Object);

enum class TCheckFormat { Text, Json };

// Checks each file and prints its verdict; 0 when all are valid, 1 when any is broken.
int RunCheck(const QStringList& Files, TCheckFormat Format, QTextStream& Out);

// `tessera check [--json] FILE...`: its arguments after the command name.
int RunCheckCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                    QTextStream& Err);
