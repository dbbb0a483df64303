/*
 * Reads a recording under its exact byte name and words the reason when it cannot be used, with a
 * failed read taking precedence over the scan report.
 */
#include "RecordingInput.h"

#include "Console.h"
#include "PathBytes.h"
#include "eventfile/MyStream.h"

TInputFile ReadRecording(const QString& Path) {
  return ReadInputFile(PathBytes(Path), MaxStreamBytes);
}

QString UnreadableText(const QString& Reason) { return "unreadable (" + Reason + ")"; }

QString RecordingFault(const TInputFile& Input, const TScanReport& Report) {
  if (!Input.Read()) return UnreadableText(QString::fromStdString(Input.Reason));
  return BrokenText(Report);
}
