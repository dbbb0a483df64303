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
class ExportFolder {
public:
  explicit ExportFolder(const EventWriter& Recording) {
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

private:
  TempPath FRoot{""};
  QString FInput;
};
