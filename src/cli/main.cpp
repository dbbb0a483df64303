#include <QCoreApplication>
#include <QTextStream>

#include "CommandLine.h"
#include "StandardOutput.h"
#include "export/PathBytes.h"
#include "export/Watchdog.h"

namespace {

// The arguments as their bytes are, file names that are no valid UTF-8 among them: Qt's own
// list would turn those bytes into replacement characters.
QStringList Arguments(int Count, char* Values[]) {
  QStringList List;
  for (int I = 0; I < Count; ++I) List << PathFromBytes(Values[I]);
  return List;
}

}  // namespace

int main(int argc, char* argv[]) {
  StartWatchdog();  // before any other thread
  QCoreApplication App(argc, argv);
  QCoreApplication::setApplicationName("tessera");
  QCoreApplication::setApplicationVersion(TESSERA_VERSION);
  TStandardOutput Output;
  QTextStream Out(&Output);
  QTextStream Err(stderr);
  const int Status = RunCommandLine(Arguments(argc, argv), Out, Err);
  Out.flush();
  EndWatchdog();
  return StatusAfterOutput(Status, Output.Failure(), Err);
}
