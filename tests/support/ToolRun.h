#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "eventfile/EventWriter.h"
#include "support/TempFile.h"

// What a run of the built tool gave.
struct ToolResult {
  int Status = -1;  // -1 when it did not exit normally
  QString Out;
  QString Err;
};

// Waits up to Ms for the started run P of the tool (given Arguments) and gives what it gave.
inline ToolResult Finished(QProcess& P, const QStringList& Arguments, int Ms = 120000) {
  EXPECT_TRUE(P.waitForFinished(Ms)) << Arguments.join(' ').toStdString();
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
          QString::fromUtf8(P.readAllStandardOutput()), QString::fromUtf8(P.readAllStandardError())};
}

inline ToolResult Tessera(const QStringList& Arguments) {
  QProcess P;
  P.start(TESSERA_BINARY, Arguments);
  return Finished(P, Arguments);
}

// Saves the recording at File and gives its path.
inline QString Saved(const TempPath& File, const TEventWriter& W) {
  EXPECT_TRUE(W.SaveToFile(File.Path()));
  return QString::fromStdString(File.Path());
}
