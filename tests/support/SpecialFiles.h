#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <fstream>
#include <iterator>
#include <string>

// Files of every kind an output may meet, made by the tests themselves.

// Character devices like /dev/null and /dev/full; False when this user may not make one.
// Tests write into devices of their own: a faulty writer run by the super-user would replace
// the system's.
inline bool MakeNullDevice(const std::string& Path) {
  return mknod(Path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
inline bool MakeFullDevice(const std::string& Path) {
  return mknod(Path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

inline bool MakeFifo(const std::string& Path) { return mkfifo(Path.c_str(), 0600) == 0; }

// A reader of a FIFO that is open before anything writes into it, so that a writer that
// refuses FIFOs nobody reads from finds one; it takes what was written once the writer is
// done (as much as a pipe holds).
class TFifoReader {
public:
  explicit TFifoReader(const std::string& Path)
      : FDescriptor(open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~TFifoReader() {
    if (FDescriptor >= 0) close(FDescriptor);
  }
  TFifoReader(const TFifoReader&) = delete;
  TFifoReader& operator=(const TFifoReader&) = delete;

  QByteArray Taken() const {
    QByteArray Bytes;
    char Buffer[4096];
    for (ssize_t Got; (Got = read(FDescriptor, Buffer, sizeof Buffer)) > 0;)
      Bytes.append(Buffer, Got);
    return Bytes;
  }

private:
  int FDescriptor;
};

inline QByteArray FileBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return QByteArray::fromStdString(
      std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()));
}

inline mode_t KindOfFile(const std::string& Path) {
  struct stat Info {};
  return lstat(Path.c_str(), &Info) == 0 ? (Info.st_mode & S_IFMT) : 0;
}

// What the tool has staged in Folder, or left there.
inline QStringList StagesIn(const QString& Folder) {
  return QDir(Folder).entryList({".tessera-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

inline const QByteArray PngSignature("\x89PNG\r\n\x1a\n");
