#include "StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export/Console.h"

TStandardOutput::TStandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

qint64 TStandardOutput::writeData(const char* Data, qint64 Size) {
  if (FFailure != 0) return -1;
  for (qint64 Done = 0; Done < Size;) {
    const ssize_t Written =
        ::write(STDOUT_FILENO, Data + Done, static_cast<std::size_t>(Size - Done));
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) {
      FFailure = Written < 0 ? errno : EIO;
      return -1;
    }
    Done += Written;
  }
  return Size;
}

int StatusAfterOutput(int Status, int Failure, QTextStream& Err) {
  if (Failure == 0) return Status;
  if (Failure == EPIPE) return ReaderGoneStatus;
  Err << "tessera: standard output: cannot write: " << std::strerror(Failure) << "\n";
  Err.flush();
  return Status != 0 ? Status : 1;
}
