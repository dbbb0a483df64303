#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "CommandLine.h"

int main(int argc, char* argv[]) {
  QCoreApplication App(argc, argv);
  QCoreApplication::setApplicationName("tessera");
  QCoreApplication::setApplicationVersion(TESSERA_VERSION);
  QTextStream Out(stdout);
  QTextStream Err(stderr);
  return RunCommandLine(QCoreApplication::arguments(), Out, Err);
}
