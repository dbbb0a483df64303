#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstddef>
#include <optional>

#include "document/Replay.h"

// Pieces shared by the commands' own parsers.

// The parser's own --help-all counts as --help.
bool WantsHelp(const QCommandLineParser& Parser, const QCommandLineOption& Help);

// The one rule for what stands under an output's name, for the commands' help.
QString OverwriteRule();

// Prints the complaint and a pointer to the help; gives UsageErrorStatus.
int UsageError(QTextStream& Err, const QString& Message);

// Parses a command's own arguments (the command name stays the first positional one) and
// answers its --help. Gives the arguments after the command name, or nothing when the
// command is already done, with Status then its exit status.
std::optional<QStringList> ParseCommand(QCommandLineParser& Parser, const QString& Program,
                                        const QString& Command, const QStringList& Rest,
                                        QTextStream& Out, QTextStream& Err, int& Status);

// The same for a command that takes exactly one event file: adds the positional arguments
// (Summary says what the command does) and gives the file, or nothing when the command is
// done, with Status then its exit status.
std::optional<QString> ParseFileCommand(QCommandLineParser& Parser, const QString& Program,
                                        const QString& Command, const QString& Summary,
                                        const QStringList& Rest, QTextStream& Out, QTextStream& Err,
                                        int& Status);

// Reads a whole number in Low .. High from Text; False for anything else.
bool ParseCount(const QString& Text, long long Low, long long High, long long& Value);

// Parses "WxH" with both parts positive; an invalid size otherwise.
QSize ParseSize(const QString& Text);

// The --memory-limit option of the commands that replay; Default says what holds without it.
QCommandLineOption MemoryLimitOption(const QString& Default = "half of the physical memory");
// Budget from --memory-limit, or Default without it; a complaint for Command when the value
// is unusable, else empty.
QString ReadMemoryLimit(const QCommandLineParser& Parser, const QString& Command,
                        std::size_t& Budget, std::size_t Default = DefaultMemoryBudget());

// The --time-limit option of the commands that replay; Default, when given, says what holds
// without it.
QCommandLineOption TimeLimitOption(const QString& Default = {});
// Starts the time limit for the command on File (see Watchdog.h): the one given by
// --time-limit, else DefaultSeconds (0: none). A complaint for Command when the value is
// unusable, else empty.
QString StartTimeLimit(const QCommandLineParser& Parser, const QString& Command,
                       const QString& File, double DefaultSeconds = 0);
