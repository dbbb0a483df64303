/*
 * Checks event files and reports each verdict as text or JSON. The command entry parses the
 * arguments and passes the file list to a loop that reads, loads and prints one file at a time.
 * Both output forms are built from the same TFileCheck, so they differ in layout and detail but
 * not in the verdict. The exit status sums up the whole list.
 */
#include "CheckCommand.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

#include "CommandParsing.h"
#include "eventfile/RecordNames.h"
#include "export/Console.h"
#include "export/RecordingInput.h"

namespace {

// A negative width stands for no canvas, so a width of 0 still counts as one.
bool HasCanvas(const TScanReport& Report) { return Report.Width >= 0; }

std::uint64_t RecordTotal(const TScanReport& Report) {
  // Summed in 64 bits because the 32-bit counts could overflow together.
  std::uint64_t Total = 0;
  for (std::uint32_t Count : Report.Records) Total += Count;
  return Total;
}

// Why a file is not valid: why it could not be read, or the fault the scan found.
QString Reason(const TFileCheck& C) {
  return C.Unreadable.isEmpty() ? QString::fromStdString(FaultText(C.Report)) : C.Unreadable;
}

}  // namespace

TFileCheck CheckFile(const QString& Path) {
  // The packet is dropped on return, since only the verdict is wanted; a caller that needs the
  // stream as well uses CheckInput with its own packet.
  TEventPacket Packet;
  return CheckInput(Path, ReadRecording(Path), Packet);
}

TFileCheck CheckInput(const QString& Path, const TInputFile& Input, TEventPacket& Packet) {
  TFileCheck Check;
  Check.Path = Path;
  if (!Input.Read()) {
    // No scan runs for an unreadable file, so the fault is set by hand. Valid and Locked stay
    // false and Packet is left untouched.
    Check.Report.Fault = TScanFault::Unreadable;
    Check.Unreadable = QString::fromStdString(Input.Reason);
    return Check;
  }
  Check.Valid = Packet.LoadFromBytes(Input.Bytes, Check.Locked, &Check.Report);
  return Check;
}

QString CheckText(const TFileCheck& C) {
  const TScanReport& R = C.Report;
  const QString Verdict = !C.Unreadable.isEmpty() ? UnreadableText(C.Unreadable)
                          : C.Valid                  ? QString("valid")
                                                     : BrokenText(R);
  QString Text = C.Path + ": " + Verdict;
  Text += C.Locked ? ", locked" : ", not locked";
  if (HasCanvas(R)) Text += QString(", canvas %1 x %2").arg(R.Width).arg(R.Height);
  Text += "\n";
  // Without a scan there are no counts to show, so an unreadable file gets just the verdict line.
  if (R.Fault == TScanFault::Unreadable) return Text;
  QStringList Kinds;
  for (int K = 0; K < RecordKindCount; ++K) {
    // Kinds that do not occur are left out of the list in brackets, unlike in the JSON, which
    // keeps their zeros.
    if (R.Records[K] == 0) continue;
    Kinds << QString("%1 %2").arg(RecordName(static_cast<TRecordKind>(K))).arg(R.Records[K]);
  }
  Text += QString("  records: %1").arg(RecordTotal(R));
  if (!Kinds.isEmpty()) Text += " (" + Kinds.join(", ") + ")";
  Text += QString("\n  stroke samples: %1\n").arg(R.Samples);
  return Text;
}

QJsonObject CheckObject(const TFileCheck& C) {
  const TScanReport& R = C.Report;
  QJsonObject Records;
  for (int K = 0; K < RecordKindCount; ++K) {
    const QString Key = QString::fromStdString(RecordKey(static_cast<TRecordKind>(K)));
    // QJsonValue has no constructor for unsigned integers, so the counts are cast to qint64, which
    // holds any 32-bit count.
    Records[Key] = static_cast<qint64>(R.Records[K]);
  }
  // The keys listed here are present for valid and broken files alike; fault and reason are null
  // when the file is valid.
  QJsonObject Json{{"file", C.Path},
                   {"valid", C.Valid},
                   {"locked", C.Locked},
                   {"fault", C.Valid ? QJsonValue() : QJsonValue(FaultKey(R.Fault))},
                   {"reason", C.Valid ? QJsonValue() : QJsonValue(Reason(C))},
                   {"records", Records},
                   {"record_count", static_cast<qint64>(RecordTotal(R))},
                   {"samples", static_cast<qint64>(R.Samples)}};
  const bool HasOffset = R.Fault == TScanFault::UnknownCode || R.Fault == TScanFault::CutShort ||
                         R.Fault == TScanFault::FirstNotCanvas ||
                         R.Fault == TScanFault::CanvasTooLarge;
  // The offset is added only for the four faults tested above and is otherwise absent, not null.
  // An unknown code brings both offset and code.
  if (HasOffset) Json["offset"] = R.Offset;
  if (R.Fault == TScanFault::UnknownCode) Json["code"] = R.Code;
  Json["canvas"] = HasCanvas(R) ? QJsonValue(QJsonObject{{"width", R.Width}, {"height", R.Height}})
                                : QJsonValue();
  return Json;
}

QByteArray CheckJson(const TFileCheck& C) { return JsonLine(CheckObject(C)); }

QByteArray JsonLine(const QJsonObject& Object) {
  return QJsonDocument(Object).toJson(QJsonDocument::Compact);
}

int RunCheck(const QStringList& Files, TCheckFormat Format, QTextStream& Out) {
  bool AllValid = true;
  for (const QString& File : Files) {
    // The check runs before the results are combined, so a broken file does not stop the later
    // ones: valid, broken, valid prints three verdicts and returns 1. An empty list would return
    // 0, which is why RunCheckCommand rejects it first.
    const TFileCheck Check = CheckFile(File);
    AllValid = AllValid && Check.Valid;
    if (Format == TCheckFormat::Json) {
      // The JSON comes as UTF-8 bytes and has to be decoded, since the stream takes text.
      Out << QString::fromUtf8(CheckJson(Check)) << "\n";
    } else {
      Out << CheckText(Check);
    }
  }
  Out.flush();
  return AllValid ? 0 : 1;
}

int RunCheckCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                    QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Validates event files. For each file: valid or broken (and why), locked or not, the "
      "canvas size, the records by kind and the stroke samples.\nExit status: 0 when every "
      "file is valid, 1 when any is broken, 2 for a usage error.");
  const QCommandLineOption Json("json", "Print one JSON object per file, one per line.");
  Parser.addOption(Json);
  // Qt uses these declarations for the help text only and does not enforce them, hence the
  // explicit test for an empty list below.
  Parser.addPositionalArgument("check", "Validate event files.", "check");
  Parser.addPositionalArgument("files", "The event files (.vur); - reads standard input.",
                               "FILE...");
  int Status = 0;
  const auto Files = ParseCommand(Parser, Program, "check", Rest, Out, Err, Status);
  // An empty result means the command ends here, with the exit status that ParseCommand left in
  // Status.
  if (!Files) return Status;
  if (Files->isEmpty()) return UsageError(Err, "check: no files given");
  return RunCheck(*Files, Parser.isSet(Json) ? TCheckFormat::Json : TCheckFormat::Text, Out);
}
