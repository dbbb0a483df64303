#pragma once

#include <QString>

#include <string>
#include <string_view>

// File names are bytes, and not every name is valid UTF-8. A QString carries any name
// through the command line's parsing without loss: valid UTF-8 as its text, every other
// byte B as the lone surrogate U+DC00 + B, which no valid text holds.

QString PathFromBytes(std::string_view Bytes);
// The bytes of a name made by PathFromBytes, or of any text (as UTF-8).
std::string PathBytes(const QString& Path);
