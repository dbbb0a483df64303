#pragma once

#include <QIODevice>
#include <QTextStream>

// Standard output as a device that remembers why a write failed, so that a command whose
// results could not be written (a full disk, /dev/full) does not report success.
class TStandardOutput : public QIODevice {
public:
  TStandardOutput();
  bool isSequential() const override { return true; }
  int Failure() const { return FFailure; }  // the error of the first failed write; 0 for none

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* Data, qint64 Size) override;

private:
  int FFailure = 0;
};

// The exit status of a command that ended with Status and whose standard output failed
// with Failure: when a write failed, 1 (or the command's own failure) with the reason told;
// when the reader of a pipe went away, ReaderGoneStatus without a word.
int StatusAfterOutput(int Status, int Failure, QTextStream& Err);
