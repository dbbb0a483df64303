#include "DemoCommand.h"

#include <QFile>

int RunDemo(const QString& Path, QTextStream& Out, QTextStream& Err) {
  const EventWriter W = DemoRecording();
  if (!W.SaveToFile(QFile::encodeName(Path).toStdString())) {
    Err << "tessera: cannot write " << Path << "\n";
    return 1;
  }
  Out << "wrote " << Path << " (" << W.Size() << " bytes, " << DemoWidth << " x " << DemoHeight
      << ")\n";
  return 0;
}
