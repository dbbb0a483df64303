#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "eventfile/EventPacket.h"
#include "platform/InputFile.h"

// The verdict on one event file: validity and lock exactly as the packet loader gives them,
// with the scan's report to explain them.
struct FileCheck {
  QString Path;
  QString Unreadable;  // why the file could not be read; empty when it was
  bool Valid = false;
  bool Locked = false;
  TScanReport Report;
};

FileCheck CheckFile(const QString& Path);
// The same for a file read already (Input holds its bytes, or why there are none) into
// Packet, which holds the stream of a valid file afterwards.
FileCheck CheckInput(const QString& Path, const TInputFile& Input, TEventPacket& Packet);

QString CheckText(const FileCheck& Check);     // a few lines, each ending in a newline
QByteArray CheckJson(const FileCheck& Check);  // one line of compact JSON, no newline

enum class CheckFormat { Text, Json };

// Checks each file and prints its verdict; 0 when all are valid, 1 when any is broken.
int RunCheck(const QStringList& Files, CheckFormat Format, QTextStream& Out);

// `tessera check [--json] FILE...`: its arguments after the command name.
int RunCheckCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                    QTextStream& Err);
