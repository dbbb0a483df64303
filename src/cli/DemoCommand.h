#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// Writes the demo recording to Path; 0 on success, 1 when the file cannot be written.
int RunDemo(const QString& Path, QTextStream& Out, QTextStream& Err);

// `tessera demo OUT.vur`: its arguments after the command name.
int RunDemoCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                   QTextStream& Err);
