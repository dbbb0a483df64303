#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "ExportCommand.h"

// Adds the options of `tessera export` to Parser.
void AddExportOptions(QCommandLineParser& Parser);

// Fills Options from a parser that has read the export options; a complaint when they do
// not make sense, else empty.
QString ReadExportOptions(const QCommandLineParser& Parser, ExportOptions& Options);

// `tessera export FILE -o OUT [options]`: its arguments after the command name.
int RunExportCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                     QTextStream& Err);
