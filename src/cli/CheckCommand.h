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

QString CheckText(const FileCheck& Check);     // a few lines, each ending in a newline
QByteArray CheckJson(const FileCheck& Check);  // one line of compact JSON, no newline

enum class CheckFormat { Text, Json };

// Checks each file and prints its verdict; 0 when all are valid, 1 when any is broken.
int RunCheck(const QStringList& Files, CheckFormat Format, QTextStream& Out);

// `tessera check [--json] FILE...`: its arguments after the command name.
int RunCheckCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                    QTextStream& Err);
