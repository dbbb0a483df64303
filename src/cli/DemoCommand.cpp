/*
 * Writes a sample recording to the one path given on the command line. RunDemoCommand parses the
 * arguments, and RunDemo builds the whole recording in memory before handing it to WriteOutputFile
 * in one piece. The success line is printed only after a result of Written; other results become
 * the exit status through OutputStatus.
 */
#include "DemoCommand.h"

#include <QCommandLineParser>

#include "CommandParsing.h"
#include "demo/DemoRecording.h"
#include "export/Console.h"
#include "export/PathBytes.h"

int RunDemo(const QString& Path, QTextStream& Out, QTextStream& Err) {
  const TEventWriter W = DemoRecording();
  // The length is given explicitly because a recording may hold zero bytes, at which a plain C
  // string would end.
  const QByteArray Bytes(reinterpret_cast<const char*>(W.Bytes().data()),
                         static_cast<qsizetype>(W.Size()));
  QString Error;
  const TWriteResult Written = WriteOutputFile(PathBytes(Path), Bytes, Error);
  if (Written != TWriteResult::Written) return OutputStatus(Written, Err, Path, Error);
  Out << "wrote " << Path << " (" << W.Size() << " bytes, " << DemoWidth << " x " << DemoHeight
      << ")\n";
  return 0;
}

int RunDemoCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                   QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription("Writes a small sample recording of 800 x 600.\n" +
                                   OverwriteRule());
  Parser.addPositionalArgument("demo", "Write a sample recording.", "demo");
  Parser.addPositionalArgument("out", "The file to write.", "OUT.vur");
  int Status = 0;
  const auto Files = ParseCommand(Parser, Program, "demo", Rest, Out, Err, Status);
  if (!Files) return Status;
  if (Files->size() != 1) return UsageError(Err, "demo: give exactly one output file");
  return RunDemo(Files->front(), Out, Err);
}
