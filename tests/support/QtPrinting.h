#pragma once

#include <QString>
#include <ostream>

// Lets GoogleTest show QStrings as text when a comparison fails.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
