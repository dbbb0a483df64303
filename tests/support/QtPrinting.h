#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <ostream>

// Lets GoogleTest show QStrings and JSON objects as text when a comparison fails.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
inline void PrintTo(const QJsonObject& O, std::ostream* Os) {
  *Os << QJsonDocument(O).toJson(QJsonDocument::Compact).toStdString();
}
