/*
 * Replays a recording on the document, one record or one stroke sample per call of Step. Step
 * makes sure that a whole record is in the buffer, reads its code and passes it to Interpret,
 * which picks the method that reads the operands and applies them. A freehand stroke stays open
 * between steps: StrokeBegin prepares the layer's work image, StrokePoint draws into it and
 * StrokeEnd copies the result into the layer. Operands are read before the layer index is checked,
 * so a record for a missing layer still leaves the cursor at the next one.
 */
#include <algorithm>

#include "Paper.h"
#include "brush/Stroke.h"
#include "eventfile/EventPacket.h"

namespace {

// Room of the point buffer of the polygon records: 65535 points and the closing one.
constexpr std::size_t PolygonRoom = 65536;

bool IsLockMarker(std::uint16_t Code) {
  return Code >= EventCode::FirstLockMarker && Code <= EventCode::LastSkippedMarker;
}

// Reads the code low byte first without moving the cursor: bytes 0x20 0x01 give 288. Two bytes
// must be there, which RecordLength checks before either use.
std::uint16_t PeekCode(const TMyMemory& Buffer, int Offset) {
  const std::uint8_t* P = Buffer.Current() + Offset;
  return static_cast<std::uint16_t>(P[0] | P[1] << 8);
}

// The length, code included, of the record that starts Offset bytes after the cursor; 0
// when the buffer does not hold all of it. A code without an operation counts alone.
int RecordLength(const TMyMemory& Buffer, int Offset) {
  const int Left = Buffer.Remaining() - Offset;
  if (Left < 2) return 0;
  const std::uint16_t Code = PeekCode(Buffer, Offset);
  const TRecordKind Kind = IsLockMarker(Code) ? TRecordKind::LockMarker : RecordKindOf(Code);
  // A length of 0 would make Step wait for more bytes; 2 lets it read the code and end the replay.
  if (Kind == TRecordKind::Invalid) return 2;
  const int Payload = PayloadLength(Kind, Buffer.Current() + Offset + 2, Left - 2);
  return Payload < 0 ? 0 : 2 + Payload;
}

// Records that show their own change, or change nothing that shows.
bool NeedsNoRefresh(TRecordKind Kind) {
  // A kind belongs here if its handler repaints through ShowRect or ShowStrokeRect, or if it
  // alters nothing visible, as SelectLayer does. Any other kind leaves the repainting to the
  // caller of Step.
  switch (Kind) {
    case TRecordKind::FreehandStroke:
    case TRecordKind::StraightStroke:
    case TRecordKind::UndoLayer:
    case TRecordKind::SelectLayer:
    case TRecordKind::EraseRect:
    case TRecordKind::FillRect:
    case TRecordKind::ErasePolygon:
    case TRecordKind::FillPolygon: return true;
    default: return false;
  }
}

// Records 288..292.
void EditLayer(TLayerMng& M, std::uint16_t Code, int L) {
  switch (Code) {
    case EventCode::FlipLayerVertical: M.FlipVertical(L); return;
    case EventCode::FlipLayerHorizontal: M.FlipHorizontal(L); return;
    case EventCode::RotateLayer180: M.Rotate180(L); return;
    case EventCode::InvertLayer: M.Invert(L); return;
    default: M.Clear(L); return;
  }
}

// Records 528..531.
void EditVisibleLayers(TLayerMng& M, std::uint16_t Code) {
  switch (Code) {
    case EventCode::FlipVisibleVertical: M.FlipVerticalAll(); return;
    case EventCode::FlipVisibleHorizontal: M.FlipHorizontalAll(); return;
    case EventCode::RotateVisible180: M.Rotate180All(); return;
    default: M.InvertAll(); return;
  }
}

}  // namespace

// The index comes from the recording, so it is tested before each use; the null test must stand
// first.
bool TPaper::HasLayer(int Index) const { return FLayerMng && FLayerMng->ValidIndex(Index); }

int TPaper::StrokeLayer(const TStroke& Stroke) const {
  // The -1 makes the stroke methods return early, so the samples of a stroke on a missing layer
  // are consumed without painting.
  return HasLayer(Stroke.LayerIndex()) ? Stroke.LayerIndex() : -1;
}

bool TPaper::Step(TEventPacket& Packet, TStroke& Stroke, IPaintWindow* Wnd, bool& NeedsRefresh) {
  NeedsRefresh = false;
  // Once the end was met, later calls return false without touching the packet.
  if (FEnded) return false;
  if (Packet.InStroke()) {
    float X = 0, Y = 0, Pressure = 0;
    // The last sample is drawn like the others before StrokeEnd commits the stroke.
    const bool Last = Packet.ReadStrokePoint(X, Y, Pressure);
    StrokePoint(Wnd, Stroke, X, Y, Pressure);
    if (Last) StrokeEnd(Wnd, Stroke);
    return true;
  }
  // A run of lock markers and the record after it are one step; nothing is consumed
  // unless all of them are there.
  TMyMemory& Buffer = Packet.Buffer();
  int Offset = 0, Length = 0;
  // Offset moves past one marker at a time while the cursor stays put. The loop ends with Length
  // as the size of the first record that is no marker, or 0 if something is incomplete.
  while ((Length = RecordLength(Buffer, Offset)) != 0 && IsLockMarker(PeekCode(Buffer, Offset)))
    Offset += Length;
  // True with nothing consumed: the same step can be tried again when the buffer holds more.
  if (Length == 0) return true;
  Buffer.Skip(Offset);
  const std::uint16_t Code = Packet.ReadCode();
  const TRecordKind Kind = RecordKindOf(Code);
  // Set before the test for the end, so the step that returns false there reports true here.
  NeedsRefresh = !NeedsNoRefresh(Kind);
  if (Kind == TRecordKind::End || Kind == TRecordKind::Invalid) {
    FEnded = true;
    return false;
  }
  // The set-up records create the layer manager that the others work on. In the skip below, Length
  // includes the code, which has already been read, hence the 2 taken off.
  if (Kind == TRecordKind::CanvasSetUp || Kind == TRecordKind::AlternativeSetUp || FLayerMng)
    Interpret(Kind, Code, Packet, Stroke, Wnd);
  else  // a document that was never set up has nothing to apply the record to
    Buffer.Skip(Length - 2);
  return true;
}

void TPaper::Interpret(TRecordKind Kind, std::uint16_t Code, TEventPacket& Packet,
                       TStroke& Stroke, IPaintWindow* Wnd) {
  switch (Kind) {
    case TRecordKind::FreehandStroke: StrokeRecord(Code, Packet, Stroke, Wnd); return;
    case TRecordKind::StraightStroke: {
      int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
      Packet.ReadStraightStroke(Stroke, X1, Y1, X2, Y2);
      StrokeLine(Wnd, Stroke, X1, Y1, X2, Y2);
      return;
    }
    case TRecordKind::CanvasSetUp:
    case TRecordKind::AlternativeSetUp:
    case TRecordKind::CanvasResize:
    case TRecordKind::CanvasScale:
    case TRecordKind::RotateCanvas: CanvasRecord(Kind, Code, Packet); return;
    case TRecordKind::EraseRect:
    case TRecordKind::FillRect: RectRecord(Kind, Packet, Wnd); return;
    case TRecordKind::ErasePolygon:
    case TRecordKind::FillPolygon: PolygonRecord(Kind, Packet, Wnd); return;
    case TRecordKind::UndoLayer: {
      int L = 0;
      Packet.ReadLayer(L);
      UndoRecord(L, Wnd);
      return;
    }
    default: LayerRecord(Kind, Code, Packet); return;
  }
}

void TPaper::CanvasRecord(TRecordKind Kind, std::uint16_t Code, TEventPacket& Packet) {
  std::uint16_t W = 0, H = 0;
  int Anchor = 0;
  switch (Kind) {
    case TRecordKind::CanvasSetUp:
    case TRecordKind::AlternativeSetUp:
      Packet.ReadCanvasSize(W, H);
      // A set-up record met later in the recording replaces the layers and their undo steps as
      // well.
      SetUp("NONAME", W, H);
      return;
    case TRecordKind::CanvasResize:
      Packet.ReadCanvasResize(W, H, Anchor);
      ResizeCanvas(W, H, static_cast<std::uint8_t>(Anchor));
      return;
    case TRecordKind::CanvasScale:
      Packet.ReadCanvasSize(W, H);
      ScaleCanvas(W, H);
      return;
    default:
      RotateCanvas(Code == EventCode::RotateClockwise ? TTurn::Clockwise : TTurn::Anticlockwise);
      return;
  }
}

// Layer records with operands of their own, and those without a layer index.
void TPaper::LayerRecord(TRecordKind Kind, std::uint16_t Code, TEventPacket& Packet) {
  // Step lets only set-up records through without a layer manager, and those go to CanvasRecord,
  // so the pointer is set here.
  TLayerMng& M = *FLayerMng;
  int L = 0, A = 0, B = 0;
  std::uint32_t Colour = 0;
  switch (Kind) {
    case TRecordKind::AddLayer:
      // A mode the file cannot have still adds a layer, so that later indices stay right.
      Packet.ReadNewLayerMode(A);
      M.AddLayer(static_cast<std::uint8_t>(A));
      return;
    case TRecordKind::MoveLayer:
      Packet.ReadLayerMove(A, B);
      if (HasLayer(A) && HasLayer(B)) M.MoveLayer(A, B);
      return;
    case TRecordKind::LayerVisibility: {
      bool Visible = false;
      Packet.ReadLayerVisibility(L, Visible);
      if (HasLayer(L)) M.SetVisible(L, Visible);
      return;
    }
    case TRecordKind::LayerOpacity:
      Packet.ReadLayerOpacity(L, A);
      if (HasLayer(L)) M.SetOpacity(L, static_cast<std::uint8_t>(A));
      return;
    case TRecordKind::LayerMode:
      A = -1;  // stays so for a mode the file cannot have, and the record does nothing
      Packet.ReadLayerMode(L, A);
      if (HasLayer(L) && A >= 0) M.SetMode(L, static_cast<std::uint8_t>(A));
      return;
    case TRecordKind::FillLayer:
      Packet.ReadLayerColour(L, Colour);
      if (!HasLayer(L)) return;
      // The snapshot has to precede the change, or undo would bring back the filled layer. The
      // same order holds for the offset below and for the layer edits.
      M.PushUndo(L);
      M.Fill(L, FSelectMng->GetCurrent(), Colour);
      return;
    case TRecordKind::OffsetLayer:
      Packet.ReadLayerOffset(L, A, B);
      if (!HasLayer(L)) return;
      M.PushUndo(L);
      M.Offset(L, A, B);
      return;
    case TRecordKind::PaperColour:
      Packet.ReadColour(Colour);
      M.SetPaperColour(Colour);
      return;
    case TRecordKind::MergeVisible: (void)M.MergeVisible(); return;
    case TRecordKind::ClearAllUndo: M.ClearAllUndo(); return;
    case TRecordKind::VisibleLayersEdit: EditVisibleLayers(M, Code); return;
    default:
      Packet.ReadLayer(L);
      if (HasLayer(L)) OneLayerRecord(Kind, Code, L);
      return;
  }
}

// The records whose one operand is an existing layer's index.
void TPaper::OneLayerRecord(TRecordKind Kind, std::uint16_t Code, int L) {
  TLayerMng& M = *FLayerMng;
  switch (Kind) {
    case TRecordKind::DeleteLayer: M.DeleteLayer(L); return;
    case TRecordKind::DuplicateLayer: M.DuplicateLayer(L); return;
    case TRecordKind::MergeDown: (void)M.MergeDown(L); return;
    case TRecordKind::SelectLayer: M.Select(L); return;
    case TRecordKind::SoloLayer: M.ToggleSolo(L); return;
    case TRecordKind::ClearLayerUndo: M.ClearUndo(L); return;
    case TRecordKind::LayerEdit:
      M.PushUndo(L);
      EditLayer(M, Code, L);
      return;
    default: return;
  }
}

void TPaper::UndoRecord(int L, IPaintWindow* Wnd) {
  if (!HasLayer(L)) return;
  int X = 0, Y = 0, W = 0, H = 0;
  // Undo hands back the rectangle it changed, so only that part is shown again; the zeros above
  // stand for nothing to show.
  FLayerMng->Undo(L, X, Y, W, H);
  ShowRect(Wnd, X, Y, W, H);
}

void TPaper::RectRecord(TRecordKind Kind, TEventPacket& Packet, IPaintWindow* Wnd) {
  int L = 0, X = 0, Y = 0, W = 0, H = 0;
  std::uint32_t Colour = 0;
  if (Kind == TRecordKind::EraseRect)
    Packet.ReadRect(L, X, Y, W, H);
  else
    Packet.ReadColourRect(L, X, Y, W, H, Colour);
  if (!HasLayer(L)) return;
  // Negative sizes in the file make an empty rectangle: only the snapshot is taken.
  W = std::max(W, 0);
  // Clamped before the snapshot, so that the snapshot, the change and the repaint share one
  // rectangle.
  H = std::max(H, 0);
  FLayerMng->PushUndoRect(L, X, Y, W, H);
  if (Kind == TRecordKind::EraseRect)
    FLayerMng->ClearRect(L, X, Y, W, H);
  else
    FLayerMng->FillRect(L, X, Y, W, H, Colour);
  ShowRect(Wnd, X, Y, W, H);
}

void TPaper::PolygonRecord(TRecordKind Kind, TEventPacket& Packet, IPaintWindow* Wnd) {
  // Sized once and then reused, so entries past Count may be left over from earlier polygons.
  if (FPolygon.empty()) FPolygon.resize(PolygonRoom);
  int L = 0, Count = 0;
  std::uint32_t Colour = 0;
  if (Kind == TRecordKind::ErasePolygon)
    Packet.ReadPolygon(L, Count, FPolygon.data());
  else
    Packet.ReadColourPolygon(L, Colour, Count, FPolygon.data());
  if (!HasLayer(L)) return;
  int X = 0, Y = 0, W = 0, H = 0;  // a polygon without points covers nothing
  // With Count 0 the buffer holds no point of this record, so it is not measured.
  if (Count >= 1) PolygonBounds(FPolygon.data(), Count, X, Y, W, H);
  FLayerMng->PushUndoRect(L, X, Y, W, H);
  if (Kind == TRecordKind::ErasePolygon)
    FLayerMng->ErasePolygon(L, *FSelectMng, FPolygon.data(), Count);
  else
    FLayerMng->FillPolygon(L, *FSelectMng, FPolygon.data(), Count, Colour);
  ShowRect(Wnd, X, Y, W, H);
}

// Recomposites and repaints the part of the rectangle that lies on the canvas.
void TPaper::ShowRect(IPaintWindow* Wnd, int X, int Y, int W, int H) {
  // The clip narrows the local rectangle, and both calls below use the narrowed one.
  if (!ClipFill(FCanvas.Width(), FCanvas.Height(), X, Y, W, H)) return;
  RecompositeRect(X, Y, W, H);
  RepaintRect(Wnd, X, Y, W, H);
}

void TPaper::StrokeRecord(std::uint16_t Code, TEventPacket& Packet, TStroke& Stroke,
                          IPaintWindow* Wnd) {
  // The tool kind is the low byte of the code: 0x0102 would give 2. It is set before the header is
  // read into the same stroke.
  Stroke.SetToolKind(static_cast<std::uint8_t>(Code));
  float X = 0, Y = 0, Pressure = 0;
  Packet.ReadStrokeHeader(Stroke, X, Y, Pressure);
  StrokeBegin(Stroke, X, Y, Pressure);
  // No further sample will come to end it: the stroke is over with its header.
  if (!Packet.InStroke()) StrokeEnd(Wnd, Stroke);
}

void TPaper::StrokeBegin(TStroke& Stroke, float X, float Y, float Pressure) {
  const int L = StrokeLayer(Stroke);
  if (L < 0) return;
  // Squares kept from an earlier stroke may show layers that have changed since.
  FUnderStroke.Clear();
  TFlowImage& Flow = FLayerMng->FlowImage();
  Flow.Acquire(L, FLayerMng->Image(L));
  // The layer stays marked busy until StrokeEnd, so each StrokeBegin that finds its layer needs a
  // StrokeEnd.
  Flow.SetBusy(L, true);
  Stroke.BeginStroke(FLayerMng->Image(L), FLayerMng->LayerMode(L), X, Y, Pressure);
}

void TPaper::StrokePoint(IPaintWindow* Wnd, TStroke& Stroke, float X, float Y, float Pressure) {
  const int L = StrokeLayer(Stroke);
  if (L < 0) return;
  Stroke.AddSample(X, Y, Pressure);
  // The segment goes into the work image and the coverage; the layer itself keeps its old pixels
  // until StrokeEnd, which the undo snapshot and the redrawing in ShowStrokeRect rely on.
  Stroke.DrawSegment(FLayerMng->WorkImage(L), FLayerMng->Coverage(L), FLayerMng->Image(L));
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Stroke.GetSegmentRect(Left, Top, Right, Bottom);
  ShowStrokeRect(Wnd, Stroke, Left, Top, Right, Bottom);
}

void TPaper::StrokeEnd(IPaintWindow*, TStroke& Stroke) {
  const int L = StrokeLayer(Stroke);
  if (L < 0) return;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Stroke.GetStrokeRect(Left, Top, Right, Bottom);
  int X = Left, Y = Top, W = Right - Left, H = Bottom - Top;
  // The snapshot is taken while the layer still has its old pixels; the copy below overwrites
  // them.
  FLayerMng->PushUndoRect(L, X, Y, W, H);
  // Nothing outside the tile area can have changed; the clip keeps the block walks short.
  ClipToTileArea(FLayerMng->Image(L), X, Y, W, H);
  FLayerMng->WorkImage(L).CopyRectToBlock(FLayerMng->Image(L), X, Y, W, H, X, Y);
  // The next stroke on this layer must start from zero coverage, or this stroke's marks would show
  // up in it.
  FLayerMng->Coverage(L).FillChannelRect(X, Y, W, H, 0);
  FLayerMng->FlowImage().SetBusy(L, false);
  FUnderStroke.Clear();
}

void TPaper::StrokeLine(IPaintWindow* Wnd, TStroke& Stroke, int X0, int Y0, int X1, int Y1) {
  const int L = StrokeLayer(Stroke);
  if (L < 0) return;
  const auto FX0 = static_cast<float>(X0), FY0 = static_cast<float>(Y0);
  // A straight stroke runs through the same begin, draw, show and end as a freehand one, but
  // within a single step and at full pressure.
  StrokeBegin(Stroke, FX0, FY0, 1.0f);
  Stroke.DrawLine(FLayerMng->WorkImage(L), FLayerMng->Coverage(L), FX0, FY0, 1.0f,
                  static_cast<float>(X1), static_cast<float>(Y1), 1.0f, FLayerMng->Image(L));
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Stroke.GetStrokeRect(Left, Top, Right, Bottom);
  // Comes before StrokeEnd because it makes the work pixels of Pen and Soften, which StrokeEnd
  // then copies into the layer.
  ShowStrokeRect(Wnd, Stroke, Left, Top, Right, Bottom);
  StrokeEnd(Wnd, Stroke);
}

void TPaper::ShowStrokeRect(IPaintWindow* Wnd, const TStroke& Stroke, int Left, int Top,
                            int Right, int Bottom) {
  const int L = StrokeLayer(Stroke);
  if (L < 0) return;
  if (Right < 0 || Bottom < 0 || Left > FCanvas.Width() || Top > FCanvas.Height()) return;
  // Right and Bottom are exclusive: on a canvas 800 wide, -5 .. 12 becomes 0 .. 12, so W is 12. A
  // rectangle that starts at 800 passes the test above and is dropped as empty below.
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  Right = std::min(Right, FCanvas.Width());
  Bottom = std::min(Bottom, FCanvas.Height());
  if (Right <= Left || Bottom <= Top) return;
  const int W = Right - Left, H = Bottom - Top;
  // From here on the work runs without a window too: a headless replay needs these pixels for the
  // commit, and only the repaint at the end depends on Wnd.
  TBlockImage& Work = FLayerMng->WorkImage(L);
  const TBlockImage& Image = FLayerMng->Image(L);
  // Pen and Soften make the work pixels afresh from the layer and the coverage; the other
  // kinds painted into the work image directly.
  if (Stroke.ToolKind() == TToolKind::Pen) {
    // Rectangles of successive segments overlap. Starting again from the untouched layer keeps the
    // coverage from being applied twice to the same pixel.
    Image.CopyRectToBlock(Work, Left, Top, W, H, Left, Top);
    Work.PaintColourThroughMask(FLayerMng->Coverage(L), Left, Top, W, H, Opaque(Stroke.Colour()));
  } else if (Stroke.ToolKind() == TToolKind::Soften) {
    Image.MaskedBlurTo(Work, FLayerMng->Coverage(L), Left, Top, W, H);
  }
  // FUnderStroke keeps what lies below layer L from one segment to the next, which holds only
  // while those layers and the paper colour stay unchanged.
  FLayerMng->CompositeOverUnder(FCanvas, Left, Top, W, H, L, FUnderStroke);
  RepaintRect(Wnd, Left, Top, W, H);
}
