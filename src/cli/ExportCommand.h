#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// `tessera export FILE -o OUT [options]`: its arguments after the command name.
int RunExportCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                     QTextStream& Err);
