#include "CheckCommand.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// In the order of TRecordKind.
constexpr const char* RecordNames[RecordKindCount] = {
    "freehand stroke",    "add layer",           "delete layer",     "merge visible layers",
    "duplicate layer",    "move layer",          "merge layer down", "undo on a layer",
    "select layer",       "layer visibility",    "layer opacity",    "layer blend mode",
    "solo layer",         "whole-layer edit",    "fill layer",       "offset layer",
    "erase rectangle",    "fill rectangle",      "erase polygon",    "fill polygon",
    "straight stroke",    "canvas set-up",       "paper colour",     "canvas resize",
    "canvas scale",       "rotate canvas",       "clear all undo",   "clear layer undo",
    "alternative set-up", "visible layers edit", "lock marker",      "end",
};

bool HasCanvas(const TScanReport& Report) { return Report.Width >= 0; }

std::uint64_t RecordTotal(const TScanReport& Report) {
  std::uint64_t Total = 0;
  for (std::uint32_t Count : Report.Records) Total += Count;
  return Total;
}

QString MarkersSeen(std::uint16_t Markers) {
  int Seen = 0;
  for (int K = 0; K < EventCode::LockMarkerCount; ++K) Seen += (Markers >> K) & 1;
  return QString::number(Seen);
}

}  // namespace

FileCheck CheckFile(const QString& Path) {
  FileCheck Check;
  Check.Path = Path;
  TEventPacket Packet;
  Check.Valid =
      Packet.LoadFromFile(QFile::encodeName(Path).toStdString(), Check.Locked, &Check.Report);
  return Check;
}

QString FaultKey(TScanFault Fault) {
  switch (Fault) {
    case TScanFault::None: return {};
    case TScanFault::Unreadable: return "unreadable";
    case TScanFault::MissingEnd: return "missing_end_record";
    case TScanFault::UnknownCode: return "unknown_code";
    case TScanFault::CutShort: return "record_cut_short";
    case TScanFault::FirstNotCanvas: return "first_record_not_canvas_set_up";
    case TScanFault::CanvasTooLarge: return "canvas_too_large";
    case TScanFault::IncompleteMarkers: return "incomplete_lock_markers";
  }
  return {};
}

QString FaultText(const TScanReport& R) {
  const QString At = QString(" at offset %1").arg(R.Offset);
  switch (R.Fault) {
    case TScanFault::None: return {};
    case TScanFault::Unreadable: return "unreadable";
    case TScanFault::MissingEnd: return "missing end record";
    case TScanFault::UnknownCode: return QString("unknown code %1").arg(R.Code) + At;
    case TScanFault::CutShort: return "record cut short" + At;
    case TScanFault::FirstNotCanvas:
      return QString("first record not a canvas set-up (code %1%2)").arg(R.Code).arg(At);
    case TScanFault::CanvasTooLarge:
      return QString("canvas too large (over %1 pixels)").arg(MaxCanvasEdge) + At;
    case TScanFault::IncompleteMarkers:
      return QString("incomplete lock markers (%1 of %2)")
          .arg(MarkersSeen(R.Markers))
          .arg(EventCode::LockMarkerCount);
  }
  return {};
}

QString RecordName(TRecordKind Kind) { return RecordNames[static_cast<int>(Kind)]; }

QString RecordKey(TRecordKind Kind) {
  QString Key = RecordName(Kind);
  return Key.replace(' ', '_').replace('-', '_');
}

QString CheckText(const FileCheck& C) {
  const TScanReport& R = C.Report;
  QString Text = C.Path + ": " + (C.Valid ? QString("valid") : "broken (" + FaultText(R) + ")");
  Text += C.Locked ? ", locked" : ", not locked";
  if (HasCanvas(R)) Text += QString(", canvas %1 x %2").arg(R.Width).arg(R.Height);
  Text += "\n";
  if (R.Fault == TScanFault::Unreadable) return Text;
  QStringList Kinds;
  for (int K = 0; K < RecordKindCount; ++K) {
    if (R.Records[K] == 0) continue;
    Kinds << QString("%1 %2").arg(RecordName(static_cast<TRecordKind>(K))).arg(R.Records[K]);
  }
  Text += QString("  records: %1").arg(RecordTotal(R));
  if (!Kinds.isEmpty()) Text += " (" + Kinds.join(", ") + ")";
  Text += QString("\n  stroke samples: %1\n").arg(R.Samples);
  return Text;
}

QByteArray CheckJson(const FileCheck& C) {
  const TScanReport& R = C.Report;
  QJsonObject Records;
  for (int K = 0; K < RecordKindCount; ++K) {
    Records[RecordKey(static_cast<TRecordKind>(K))] = static_cast<qint64>(R.Records[K]);
  }
  QJsonObject Json{{"file", C.Path},
                   {"valid", C.Valid},
                   {"locked", C.Locked},
                   {"fault", C.Valid ? QJsonValue() : QJsonValue(FaultKey(R.Fault))},
                   {"reason", C.Valid ? QJsonValue() : QJsonValue(FaultText(R))},
                   {"records", Records},
                   {"record_count", static_cast<qint64>(RecordTotal(R))},
                   {"samples", static_cast<qint64>(R.Samples)}};
  const bool HasOffset = R.Fault == TScanFault::UnknownCode || R.Fault == TScanFault::CutShort ||
                         R.Fault == TScanFault::FirstNotCanvas ||
                         R.Fault == TScanFault::CanvasTooLarge;
  if (HasOffset) Json["offset"] = R.Offset;
  if (R.Fault == TScanFault::UnknownCode) Json["code"] = R.Code;
  Json["canvas"] = HasCanvas(R) ? QJsonValue(QJsonObject{{"width", R.Width}, {"height", R.Height}})
                                : QJsonValue();
  return QJsonDocument(Json).toJson(QJsonDocument::Compact);
}

int RunCheck(const QStringList& Files, CheckFormat Format, QTextStream& Out) {
  bool AllValid = true;
  for (const QString& File : Files) {
    const FileCheck Check = CheckFile(File);
    AllValid = AllValid && Check.Valid;
    if (Format == CheckFormat::Json) {
      Out << QString::fromUtf8(CheckJson(Check)) << "\n";
    } else {
      Out << CheckText(Check);
    }
  }
  Out.flush();
  return AllValid ? 0 : 1;
}
