#pragma once

#include <QStringList>
#include <QTextStream>

// Exit status of a command line that cannot be understood.
inline constexpr int UsageErrorStatus = 2;

// Runs the tool on its arguments (the program name first) and gives its exit status.
int RunCommandLine(const QStringList& Arguments, QTextStream& Out, QTextStream& Err);
