#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "CommandLine.h"
#include "StandardOutput.h"
#include "export/Watchdog.h"

int main(int argc, char* argv[]) {
  StartWatchdog();  // before any other thread
  QCoreApplication App(argc, argv);
  QCoreApplication::setApplicationName("tessera");
  QCoreApplication::setApplicationVersion(TESSERA_VERSION);
  TStandardOutput Output;
  QTextStream Out(&Output);
  QTextStream Err(stderr);
  const int Status = RunCommandLine(QCoreApplication::arguments(), Out, Err);
  Out.flush();
  EndWatchdog();
  return StatusAfterOutput(Status, Output.Failure(), Err);
}
