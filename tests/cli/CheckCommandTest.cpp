/*
 * Checks the file checker from the bytes of an event file to its printed reports and exit status.
 * Each test builds records with the event writer, stores them in a temporary file and passes its
 * path to the check. The result is then read twice, as text for people and as JSON, and both must
 * tell the same story. The main table also runs the real loader on the same file, so the checker's
 * verdict cannot drift away from what loading accepts.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <functional>

#include "cli/CheckCommand.h"
#include "eventfile/EventWriter.h"
#include "support/QtPrinting.h"
#include "support/TempFile.h"

namespace {

using Build = std::function<void(TEventWriter&)>;

// One event file with the outcome expected from it; the text and JSON reports are both checked
// against the same row.
struct TCase {
  const char* Name;
  Build Write;
  bool Valid;
  bool Locked;
  const char* Fault;   // JSON key, "" when valid
  const char* Reason;  // the text after "broken (", "" when valid
  int Offset;          // -1 when the reason has none
};

// Offsets count bytes from the start of the file to the start of the record concerned. The canvas
// set-up takes 6 bytes and the added layer 3, so the unknown code after them lies at 9. Lock
// markers count by distinct number: 1, 1 and 9 make 2 of 16.
const TCase Cases[] = {
    {"valid", [](TEventWriter& W) { W.CanvasSetUp(640, 480).AddLayer(0).End(); }, true, false, "",
     "", -1},
    {"locked", [](TEventWriter& W) { W.LockMarkers().CanvasSetUp(64, 32).End(); }, true, true, "",
     "", -1},
    {"unknown code", [](TEventWriter& W) { W.CanvasSetUp(8, 8).AddLayer(0).Code(300).End(); },
     false, false, "unknown_code", "unknown code 300 at offset 9", 9},
    {"cut short",
     [](TEventWriter& W) { W.CanvasSetUp(8, 8).FillRect(0, 1, 2, 3, 4, 5).Truncate(3); }, false,
     false, "record_cut_short", "record cut short at offset 6", 6},
    {"missing end", [](TEventWriter& W) { W.CanvasSetUp(8, 8).MergeVisible(); }, false, false,
     "missing_end_record", "missing end record", -1},
    {"first not a set-up", [](TEventWriter& W) { W.LockMarker(0).CanvasScale(8, 8).End(); }, false,
     false, "first_record_not_canvas_set_up",
     "first record not a canvas set-up (code 515 at offset 2)", 2},
    {"incomplete markers",
     [](TEventWriter& W) { W.CanvasSetUp(8, 8).LockMarker(1).LockMarker(1).LockMarker(9).End(); },
     false, false, "incomplete_lock_markers", "incomplete lock markers (2 of 16)", -1},
    {"canvas too large",
     [](TEventWriter& W) { W.CanvasSetUp(8, 8).CanvasResize(8, 6400, 0).End(); }, false, false,
     "canvas_too_large", "canvas too large (over 6399 pixels) at offset 6", 6},
};

TEST(CheckCommand, TheVerdictIsTheLoadersAndTheReasonSaysWhy) {
  for (const TCase& C : Cases) {
    TEventWriter W;
    C.Write(W);
    const TempFile File(W.Bytes());
    const TFileCheck Check = CheckFile(QString::fromStdString(File.Path()));

    TEventPacket Packet;
    bool Locked = false;
    // The loader gives its own verdict on the same file. The checker is compared with it first and
    // then with the table, so a failure shows which of the two has moved.
    const bool Valid = Packet.LoadFromFile(File.Path(), Locked);
    EXPECT_EQ(Check.Valid, Valid) << C.Name;
    EXPECT_EQ(Check.Locked, Locked) << C.Name;
    EXPECT_EQ(Check.Valid, C.Valid) << C.Name;
    EXPECT_EQ(Check.Locked, C.Locked) << C.Name;

    const QString FirstLine = CheckText(Check).section('\n', 0, 0);
    const QString Verdict = C.Valid ? QString("valid") : QString("broken (%1)").arg(C.Reason);
    // Cuts the path off at the first ": " and the rest at the first ", ". A reason in the table
    // must therefore hold no comma followed by a space.
    EXPECT_EQ(FirstLine.section(": ", 1).section(", ", 0, 0), Verdict) << C.Name;
    // The comma matters: ", locked" does not occur within ", not locked", whereas "locked" alone
    // would match both.
    EXPECT_TRUE(FirstLine.contains(C.Locked ? ", locked" : ", not locked")) << C.Name;

    const QJsonObject Json = QJsonDocument::fromJson(CheckJson(Check)).object();
    EXPECT_EQ(Json["file"].toString().toStdString(), File.Path()) << C.Name;
    EXPECT_EQ(Json["valid"].toBool(), C.Valid) << C.Name;
    EXPECT_EQ(Json["locked"].toBool(), C.Locked) << C.Name;
    EXPECT_EQ(Json["fault"].toString(), C.Fault) << C.Name;
    EXPECT_EQ(Json["reason"].toString(), C.Reason) << C.Name;
    // A valid file still has the key, with the value null; a missing key would not count as null.
    // The offset below works the other way and is left out when there is none, so toInt falls back
    // to -1.
    EXPECT_EQ(Json["fault"].isNull(), C.Valid) << C.Name;
    EXPECT_EQ(Json.contains("offset"), C.Offset >= 0) << C.Name;
    EXPECT_EQ(Json["offset"].toInt(-1), C.Offset) << C.Name;
  }
}

// A path without a file gives an ordinary result with a reason, and its canvas is null in the
// JSON.
TEST(CheckCommand, AMissingFileIsUnreadable) {
  const TempPath Missing;
  const TFileCheck Check = CheckFile(QString::fromStdString(Missing.Path()));
  EXPECT_FALSE(Check.Valid);
  EXPECT_EQ(CheckText(Check),
            QString::fromStdString(Missing.Path()) + ": unreadable (no such file), not locked\n");
  const QJsonObject Json = QJsonDocument::fromJson(CheckJson(Check)).object();
  EXPECT_EQ(Json["fault"].toString(), "unreadable");
  EXPECT_EQ(Json["reason"].toString(), "no such file");
  EXPECT_TRUE(Json["canvas"].isNull());
}

TEST(CheckCommand, CountsRecordsByKindAndStrokeSamples) {
  TEventWriter W;
  // The records add up to 1 + 2 + 2 + 1 + 1 = 7, and the samples to 5 + 2, which happens to be 7
  // as well.
  W.CanvasSetUp(320, 200).AddLayer(0).AddLayer(2);
  W.StrokeRecord(0, TBrushBlock{}, std::vector<TSample>(5))
      .StrokeRecord(3, TBrushBlock{}, std::vector<TSample>(2));
  W.EditLayer(TLayerEdit::Invert, 1).End();
  const TempFile File(W.Bytes());
  const TFileCheck Check = CheckFile(QString::fromStdString(File.Path()));
  const QString Path = QString::fromStdString(File.Path());
  // The text names only the kinds that occur, with the larger counts first.
  EXPECT_EQ(CheckText(Check), Path +
                                  ": valid, not locked, canvas 320 x 200\n"
                                  "  records: 7 (freehand stroke 2, add layer 2, "
                                  "whole-layer edit 1, canvas set-up 1, end 1)\n"
                                  "  stroke samples: 7\n");
  const QJsonObject Json = QJsonDocument::fromJson(CheckJson(Check)).object();
  EXPECT_EQ(Json["record_count"].toInt(), 7);
  EXPECT_EQ(Json["samples"].toInt(), 7);
  EXPECT_EQ(Json["canvas"].toObject()["width"].toInt(), 320);
  EXPECT_EQ(Json["canvas"].toObject()["height"].toInt(), 200);
  const QJsonObject Records = Json["records"].toObject();
  // The JSON lists every kind, including those with count 0 such as fill_polygon below.
  EXPECT_EQ(Records.size(), RecordKindCount);
  EXPECT_EQ(Records["freehand_stroke"].toInt(), 2);
  EXPECT_EQ(Records["add_layer"].toInt(), 2);
  EXPECT_EQ(Records["whole_layer_edit"].toInt(), 1);
  EXPECT_EQ(Records["canvas_set_up"].toInt(), 1);
  EXPECT_EQ(Records["end"].toInt(), 1);
  EXPECT_EQ(Records["fill_polygon"].toInt(), 0);
}

TEST(CheckCommand, RunCheckFailsWhenAnyFileIsBroken) {
  TEventWriter Good;
  Good.CanvasSetUp(8, 8).End();
  TEventWriter Bad;
  Bad.CanvasSetUp(8, 8);
  const TempFile GoodFile(Good.Bytes());
  const TempFile BadFile(Bad.Bytes());
  const QString G = QString::fromStdString(GoodFile.Path());
  const QString B = QString::fromStdString(BadFile.Path());
  struct TRun {
    const char* Name;
    QStringList Files;
    TCheckFormat Format;
    int Status;
    // Lines of output over all files: three per file as text, for a broken file too, and one per
    // file as JSON.
    int Lines;
  };
  const TRun Runs[] = {
      {"all valid", {G, G}, TCheckFormat::Text, 0, 6},
      {"one broken", {G, B, G}, TCheckFormat::Text, 1, 9},
      {"json, all valid", {G, G}, TCheckFormat::Json, 0, 2},
      {"json, one broken", {B, G}, TCheckFormat::Json, 1, 2},
  };
  for (const TRun& R : Runs) {
    QString Output;
    QTextStream Out(&Output);
    // A broken file sets the status to 1 but does not end the run; the files after it are still
    // reported.
    EXPECT_EQ(RunCheck(R.Files, R.Format, Out), R.Status) << R.Name;
    const QStringList Lines = Output.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(Lines.size(), R.Lines) << R.Name;
    if (R.Format != TCheckFormat::Json) continue;
    for (int I = 0; I < Lines.size(); ++I) {
      const QJsonObject Json = QJsonDocument::fromJson(Lines[I].toUtf8()).object();
      // The JSON lines come in the order of the arguments, even when the broken file is first.
      EXPECT_EQ(Json["file"].toString(), R.Files[I]) << R.Name << ", line " << I;
    }
  }
}

}  // namespace
