/*
 * Writes straight to standard output, keeps the first error and turns it into the exit status.
 */
#include "StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export/Console.h"
#include "export/OutputFile.h"

TStandardOutput::TStandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

qint64 TStandardOutput::writeData(const char* Data, qint64 Size) {
  // After a failure nothing more is written, so a later success can neither hide the error nor
  // leave a gap in the output.
  if (FFailure != 0) return -1;
  FFailure = WriteAll(STDOUT_FILENO, Data, static_cast<std::size_t>(Size));
  return FFailure != 0 ? -1 : Size;
}

int StatusAfterOutput(int Status, int Failure, QTextStream& Err) {
  if (Failure == 0) return Status;
  if (Failure == EPIPE) return ReaderGoneStatus;
  Err << "tessera: standard output: cannot write: " << std::strerror(Failure) << "\n";
  Err.flush();
  return Status != 0 ? Status : 1;
}
