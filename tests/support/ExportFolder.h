#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <filesystem>

#include "eventfile/EventWriter.h"
#include "support/TempFile.h"

// A folder of its own for one test, with a recording in it; outputs go beside it.
class TExportFolder {
public:
  explicit TExportFolder(const TEventWriter& Recording) {
    std::filesystem::create_directory(FRoot.Path());
    FInput = Path("in.vur");
    EXPECT_TRUE(Recording.SaveToFile(QFile::encodeName(FInput).toStdString()));
  }
  QString Path(const QString& Name) const {
    return QDir(QString::fromStdString(FRoot.Path())).filePath(Name);
  }
  const QString& Input() const { return FInput; }
  // Everything in the folder, hidden entries too, but the recording.
  QStringList Others() const {
    QStringList Names = QDir(QString::fromStdString(FRoot.Path()))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    Names.removeAll("in.vur");
    return Names;
  }
  // An executable shell script, for a stand-in of ffmpeg.
  QString Script(const QString& Name, const QString& Body) const {
    const QString File = Path(Name);
    QFile Out(File);
    EXPECT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(("#!/bin/sh\n" + Body + "\n").toUtf8());
    Out.close();
    Out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return File;
  }

  // A stand-in for ffmpeg: Encode for a run that makes a file, ReadBack for the read-back of
  // the finished clip. Both run in the stage folder, where the clip is "clip".
  QString StandIn(const QString& Name, const QString& Encode,
                  const QString& ReadBack = ReportFrames("0")) const {
    return Script(Name, "case \" $* \" in\n*\" -f null \"*)\n" + ReadBack + "\n;;\n*)\n" + Encode +
                            "\n;;\nesac");
  }
  // The final report of a run that wrote the file Name whole.
  static QString ReportWritten(const QString& Name) {
    return QString("printf 'total_size=%s\\nprogress=end\\n' $(wc -c < %1)").arg(Name);
  }
  // The final report of a read-back that counted Frames (a shell expression).
  static QString ReportFrames(const QString& Frames) {
    return QString("printf 'frame=%s\\nprogress=end\\n' %1").arg(Frames);
  }

private:
  TempPath FRoot{""};
  QString FInput;
};
