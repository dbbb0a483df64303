#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstddef>

// Pieces shared by the commands' own parsers.

// The parser's own --help-all counts as --help.
bool WantsHelp(const QCommandLineParser& Parser, const QCommandLineOption& Help);

// Prints the complaint and a pointer to the help; gives UsageErrorStatus.
int UsageError(QTextStream& Err, const QString& Message);

// Parses a command's own arguments; the command name stays the first positional argument.
bool ParseCommand(QCommandLineParser& Parser, const QString& Program, const QString& Command,
                  const QStringList& Rest, QTextStream& Err, int& Status);

// Reads a whole number in Low .. High from Text; False for anything else.
bool ParseCount(const QString& Text, long long Low, long long High, long long& Value);

// The --memory-limit option of the commands that replay.
QCommandLineOption MemoryLimitOption();
// Budget from --memory-limit, or half of the physical memory without it; a complaint for
// Command when the value is unusable, else empty.
QString ReadMemoryLimit(const QCommandLineParser& Parser, const QString& Command,
                        std::size_t& Budget);
