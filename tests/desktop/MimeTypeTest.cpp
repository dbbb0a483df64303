#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "eventfile/EventWriter.h"

// The file type of recordings as a desktop tells it: our MIME package alone in a database of
// its own, built by update-mime-database and asked through GIO, as file managers ask.

namespace {

namespace fs = std::filesystem;

const QString Ours = QStringLiteral("application/x-tessera-vur");

class MimeType : public testing::Test {
protected:
  void SetUp() override {
    for (const char* Tool : {"update-mime-database", "gio"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(Tool)).isEmpty())
        GTEST_SKIP() << Tool << " is missing (scripts/setup installs it)";
    ASSERT_TRUE(FData.isValid());
    const fs::path Packages = fs::path(FData.path().toStdString()) / "mime" / "packages";
    fs::create_directories(Packages);
    fs::copy_file(TESSERA_MIME_PACKAGE, Packages / "tessera.xml");
    QProcess Update;
    Update.setProcessEnvironment(Environment());
    Update.start(QStringLiteral("update-mime-database"), {FData.filePath(QStringLiteral("mime"))});
    ASSERT_TRUE(Update.waitForFinished(60000));
    ASSERT_EQ(Update.exitCode(), 0) << Update.readAllStandardError().toStdString();
  }

  // Only our database: what it does not know is no type of ours.
  QProcessEnvironment Environment() const {
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), FData.path());
    Env.insert(QStringLiteral("XDG_DATA_DIRS"), FData.path());
    return Env;
  }

  std::string Path(const std::string& Name) const {
    return FData.filePath(QString::fromStdString(Name)).toStdString();
  }

  std::string Save(const std::string& Name, const TEventWriter& W) const {
    EXPECT_TRUE(W.SaveToFile(Path(Name)));
    return Path(Name);
  }

  QString TypeOf(const std::string& Path) const {
    QProcess Gio;
    Gio.setProcessEnvironment(Environment());
    Gio.start(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("--attributes"),
                                      QStringLiteral("standard::content-type"),
                                      QString::fromStdString(Path)});
    EXPECT_TRUE(Gio.waitForFinished(60000));
    const QString Out = QString::fromUtf8(Gio.readAllStandardOutput());
    const QString Key = QStringLiteral("standard::content-type: ");
    const qsizetype At = Out.indexOf(Key);
    return At < 0 ? Out : Out.mid(At + Key.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
  }

private:
  QTemporaryDir FData;
};

TEventWriter Markers(int Count) {
  TEventWriter W;
  for (int I = Count - 1; I >= 0; --I) W.LockMarker(I);
  return W;
}

}  // namespace

// Without the extension, the first bytes tell: a canvas set-up, 512 or 520, with a canvas
// any painting has, at the start or after the sixteen lock markers in any order.
TEST_F(MimeType, RecordingsAreKnownByHowTheyStart) {
  struct TCase {
    const char* Name;
    TEventWriter Recording;
    bool IsOurs;
  };
  const TCase Cases[] = {
      {"set-up", TEventWriter().CanvasSetUp(800, 600).SelectLayer(0).End(), true},
      {"alternative set-up", TEventWriter().AlternativeSetUp(64, 48).End(), true},
      {"largest canvas", TEventWriter().CanvasSetUp(6399, 6399).End(), true},
      {"locked", TEventWriter().LockMarkers().CanvasSetUp(320, 200).End(), true},
      {"locked, markers backwards", Markers(16).AlternativeSetUp(320, 200).End(), true},
      {"fifteen markers", Markers(15).CanvasSetUp(320, 200).End(), false},
      {"canvas no painting has", TEventWriter().CanvasSetUp(8192, 600).End(), false},
      {"layer record first", TEventWriter().SelectLayer(0).CanvasSetUp(320, 200).End(), false},
  };
  for (const TCase& Case : Cases) {
    const QString Type = TypeOf(Save(std::string(Case.Name) + ".bin", Case.Recording));
    EXPECT_EQ(Type == Ours, Case.IsOurs) << Case.Name << ": " << Type.toStdString();
  }
}

TEST_F(MimeType, TheDemoCopiedWithoutItsExtensionIsARecording) {
  const std::string Copy = Path("demo");
  fs::copy_file(TESSERA_DEMO_RECORDING, Copy);
  EXPECT_EQ(TypeOf(Copy).toStdString(), Ours.toStdString());
}

// The name wins over the content: whatever a .vur file holds, it is a recording to open (and
// to be told broken by the viewer).
TEST_F(MimeType, AnyFileNamedVurIsARecording) {
  TEventWriter NotOne;
  NotOne.Code(0x2020);
  EXPECT_EQ(TypeOf(Save("notes.VUR", NotOne)).toStdString(), Ours.toStdString());
  EXPECT_EQ(TypeOf(Save("notes.vur", NotOne)).toStdString(), Ours.toStdString());
}
