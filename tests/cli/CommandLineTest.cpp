#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "DemoCommand.h"
#include "brush/Stroke.h"
#include "eventfile/EventPacket.h"
#include "support/QtPrinting.h"
#include "support/TempFile.h"

namespace {

struct Result {
  int Status = -1;
  QString Out;
  QString Err;
};

Result Tessera(const QStringList& Arguments) {
  QProcess P;
  P.start(TESSERA_BINARY, Arguments);
  EXPECT_TRUE(P.waitForFinished(30000)) << Arguments.join(' ').toStdString();
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
          QString::fromUtf8(P.readAllStandardOutput()),
          QString::fromUtf8(P.readAllStandardError())};
}

QString Saved(const TempPath& File, const EventWriter& W) {
  EXPECT_TRUE(W.SaveToFile(File.Path()));
  return QString::fromStdString(File.Path());
}

TEST(CommandLine, ExitStatusesOfTheTool) {
  const TempPath GoodFile, BadFile;
  EventWriter Good;
  Good.CanvasSetUp(8, 8).End();
  EventWriter Bad;
  Bad.CanvasSetUp(8, 8).Code(1000).End();
  const QString G = Saved(GoodFile, Good);
  const QString B = Saved(BadFile, Bad);
  struct Case {
    const char* Name;
    QStringList Arguments;
    int Status;
    const char* InOut;  // expected in standard output
    const char* InErr;  // expected in standard error
  };
  const Case Cases[] = {
      {"--version", {"--version"}, 0, "tessera " TESSERA_VERSION, ""},
      {"--help", {"--help"}, 0, "Usage:", ""},
      {"check --help", {"check", "--help"}, 0, "--json", ""},
      {"--help check", {"--help", "check"}, 0, "--json", ""},
      {"nothing", {}, 2, "", "no command"},
      {"unknown command", {"paint"}, 2, "", "unknown command 'paint'"},
      {"unknown option", {"--frobnicate"}, 2, "", "frobnicate"},
      {"check without files", {"check"}, 2, "", "no files"},
      {"check with an unknown option", {"check", "--xml", G}, 2, "", "xml"},
      {"demo without a file", {"demo"}, 2, "", "exactly one"},
      {"demo with two files", {"demo", "a.vur", "b.vur"}, 2, "", "exactly one"},
      {"check valid files", {"check", G, G}, 0, "valid, not locked, canvas 8 x 8", ""},
      {"check with a broken file", {"check", G, B}, 1, "broken (unknown code 1000 at offset 6)",
       ""},
      {"json after the files", {"check", B, "--json"}, 1, "\"fault\":\"unknown_code\"", ""},
  };
  for (const Case& C : Cases) {
    const Result R = Tessera(C.Arguments);
    EXPECT_EQ(R.Status, C.Status) << C.Name << "\n" << R.Err.toStdString();
    EXPECT_TRUE(R.Out.contains(C.InOut)) << C.Name << ": " << R.Out.toStdString();
    EXPECT_TRUE(R.Err.contains(C.InErr)) << C.Name << ": " << R.Err.toStdString();
  }
}

TEST(CommandLine, JsonIsOneObjectPerFile) {
  const TempPath GoodFile;
  EventWriter Good;
  Good.LockMarkers().CanvasSetUp(100, 50).End();
  const QString G = Saved(GoodFile, Good);
  const Result R = Tessera({"check", "--json", G, G});
  EXPECT_EQ(R.Status, 0);
  const QStringList Lines = R.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 2);
  for (const QString& Line : Lines) {
    QJsonParseError Error;
    const QJsonObject Json = QJsonDocument::fromJson(Line.toUtf8(), &Error).object();
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Line.toStdString();
    EXPECT_EQ(Json["file"].toString(), G);
    EXPECT_TRUE(Json["valid"].toBool());
    EXPECT_TRUE(Json["locked"].toBool());
    EXPECT_EQ(Json["records"].toObject()["lock_marker"].toInt(), 16);
  }
}

TEST(CommandLine, DemoWritesAValidRecordingThatCheckAccepts) {
  const TempPath Out;
  const QString Path = QString::fromStdString(Out.Path());
  const Result Written = Tessera({"demo", Path});
  ASSERT_EQ(Written.Status, 0) << Written.Err.toStdString();
  const Result Checked = Tessera({"check", Path});
  EXPECT_EQ(Checked.Status, 0) << Checked.Out.toStdString();
  EXPECT_TRUE(Checked.Out.contains("valid, not locked, canvas 800 x 600"))
      << Checked.Out.toStdString();

  const TempPath Folder;
  const Result Failed = Tessera({"demo", QString::fromStdString(Folder.Path() + "/missing/x.vur")});
  EXPECT_EQ(Failed.Status, 1);
  EXPECT_TRUE(Failed.Err.contains("cannot write"));
}

TEST(Demo, TheRecordingIsAPlausiblePainting) {
  const EventWriter W = DemoRecording();
  EXPECT_EQ(W.Bytes(), DemoRecording().Bytes()) << "the demo must not change from run to run";
  TMyMemory Source(16);
  Source.Write(W.Bytes().data(), static_cast<int>(W.Size()));
  Source.Rewind();
  TEventPacket Packet;
  bool Locked = true;
  TScanReport Report;
  ASSERT_TRUE(Packet.Scan(Source, Locked, &Report));
  EXPECT_FALSE(Locked);
  EXPECT_EQ(Report.Width, DemoWidth);
  EXPECT_EQ(Report.Height, DemoHeight);
  const auto Count = [&](TRecordKind K) { return Report.Records[static_cast<int>(K)]; };
  EXPECT_GE(Count(TRecordKind::AddLayer), 2u);
  EXPECT_GE(Count(TRecordKind::FillRect), 2u);
  EXPECT_GE(Count(TRecordKind::FillPolygon), 2u);
  EXPECT_GE(Count(TRecordKind::FreehandStroke), 5u);
  EXPECT_EQ(Count(TRecordKind::LayerOpacity), 1u);
  EXPECT_EQ(Count(TRecordKind::End), 1u);
  EXPECT_GT(Report.Samples, 100u);

  // Walk the stream: every freehand stroke is a Pen stroke, and pressure varies within them.
  TStroke Stroke;
  int Pens = 0;
  bool PressureVaries = false;
  TMyMemory& B = Packet.Buffer();
  for (std::uint16_t Code = Packet.ReadCode(); Code != EventCode::End; Code = Packet.ReadCode()) {
    const TRecordKind Kind = RecordKindOf(Code);
    if (Kind != TRecordKind::FreehandStroke) {
      const TRecordShape& Shape = RecordShapeOf(Kind);
      B.Skip(Shape.Fixed);
      if (Shape.Element != 0) B.Skip(B.ReadWord() * Shape.Element);
      continue;
    }
    EXPECT_EQ(Code, 0) << "stroke at offset " << B.Position() - 2;
    ++Pens;
    float X, Y, First, Pressure;
    Packet.ReadStrokeHeader(Stroke, X, Y, First);
    while (Packet.InStroke()) {
      (void)Packet.ReadStrokePoint(X, Y, Pressure);
      PressureVaries = PressureVaries || Pressure != First;
    }
  }
  EXPECT_EQ(Pens, static_cast<int>(Count(TRecordKind::FreehandStroke)));
  EXPECT_TRUE(PressureVaries);
}

}  // namespace
