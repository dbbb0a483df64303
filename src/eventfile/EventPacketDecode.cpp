/*
 * Decodes the payload of one record at a time from the packet's buffer, once ReadCode has consumed
 * the code. The record readers are built on a few private ones for coordinates, sizes, 8.8 values
 * and triples, and all of them advance the one cursor of FBuffer, so the order of the reads is the
 * record layout itself. Freehand strokes are the one record read over several calls: FPointsLeft
 * and FInStroke carry the state from the header to the last sample.
 */
#include "brush/Stroke.h"
#include "eventfile/EventPacket.h"

int TEventPacket::ReadCoordinate() {
  // The cast cuts toward zero, so a scaled -1.5 becomes -1. At a scale of 1 an int16 passes
  // through float unchanged.
  return static_cast<int>(static_cast<float>(FBuffer.ReadSmallInt()) * FScale);
}

std::uint16_t TEventPacket::ReadSize() {
  return static_cast<std::uint16_t>(
      static_cast<int>(static_cast<float>(FBuffer.ReadWord()) * FScale));
}

// The high byte is the whole part: 0x0180 is 384, which gives 1.5.
float TEventPacket::ReadFixed() { return static_cast<float>(FBuffer.ReadWord()) / 256.0f; }

std::uint32_t TEventPacket::ReadTriple() {
  // Three separate statements fix the order of the reads; within one expression C++ leaves it
  // open. The bytes FF 80 00 give 0xFF8000.
  const std::uint32_t C0 = FBuffer.ReadByte();
  const std::uint32_t C1 = FBuffer.ReadByte();
  const std::uint32_t C2 = FBuffer.ReadByte();
  return C0 * 65536 + C1 * 256 + C2;
}

void TEventPacket::ReadBrushBlock(TStroke& Stroke) {
  Stroke.SetLayerIndex(FBuffer.ReadByte());
  Stroke.SetColour(ReadTriple());
  const std::uint8_t Flags = FBuffer.ReadByte();
  Stroke.SetPressureSize((Flags & 1) != 0);
  Stroke.SetPressureOpacity((Flags & 2) != 0);
  Stroke.SetSoftEdge((Flags & 4) != 0);
  Stroke.SetMinSizePercent(ReadFixed());
  // The radius is the only one of the six parameters that follows FScale.
  Stroke.SetRadius(ReadFixed() * FScale);
  Stroke.SetPressureGamma(ReadFixed());
  Stroke.SetMixPercent(ReadFixed());
  Stroke.SetFollowPercent(ReadFixed());
  Stroke.SetFadeLength(ReadFixed());
}

void TEventPacket::ReadSample(float& X, float& Y, float& Pressure) {
  X = static_cast<float>(ReadCoordinate());
  Y = static_cast<float>(ReadCoordinate());
  Pressure = static_cast<float>(FBuffer.ReadSmallInt()) / 1024.0f;
}

void TEventPacket::ReadStrokeHeader(TStroke& Stroke, float& X, float& Y, float& Pressure) {
  ReadBrushBlock(Stroke);
  ReadSample(X, Y, Pressure);
  // The count leaves out the sample just read, so a stroke of five samples stores 4 here.
  FPointsLeft = FBuffer.ReadWord();
  // A stroke without further samples is over with its header.
  if (FPointsLeft >= 1) FInStroke = true;
}

bool TEventPacket::ReadStrokePoint(float& X, float& Y, float& Pressure) {
  ReadSample(X, Y, Pressure);
  // Call this only while InStroke() is true: at 0 the count would go negative and the sample would
  // be taken from the next record.
  FPointsLeft -= 1;
  if (FPointsLeft != 0) return false;
  FInStroke = false;
  return true;
}

void TEventPacket::ReadStraightStroke(TStroke& Stroke, int& X1, int& Y1, int& X2, int& Y2) {
  ReadBrushBlock(Stroke);
  const int Kind = FBuffer.ReadSmallInt();
  // The kind is consumed even when it is rejected, which keeps the coordinates after it aligned.
  if (Kind >= 0 && Kind <= 4) Stroke.SetToolKind(static_cast<std::uint8_t>(Kind));
  X1 = ReadCoordinate();
  Y1 = ReadCoordinate();
  X2 = ReadCoordinate();
  Y2 = ReadCoordinate();
}

void TEventPacket::ReadPoints(int& Count, TPoint* Points) {
  Count = FBuffer.ReadWord();
  for (int I = 0; I < Count; ++I) {
    Points[I].X = ReadCoordinate();
    Points[I].Y = ReadCoordinate();
  }
}

void TEventPacket::ReadPolygon(int& Layer, int& Count, TPoint* Points) {
  Layer = FBuffer.ReadByte();
  ReadPoints(Count, Points);
}

void TEventPacket::ReadColourPolygon(int& Layer, std::uint32_t& Colour, int& Count,
                                     TPoint* Points) {
  Layer = FBuffer.ReadByte();
  Colour = ReadTriple();
  ReadPoints(Count, Points);
}

void TEventPacket::ReadRect(int& Layer, int& X, int& Y, int& Width, int& Height) {
  Layer = FBuffer.ReadByte();
  X = ReadCoordinate();
  Y = ReadCoordinate();
  Width = ReadCoordinate();
  Height = ReadCoordinate();
}

void TEventPacket::ReadColourRect(int& Layer, int& X, int& Y, int& Width, int& Height,
                                  std::uint32_t& Colour) {
  // The colour comes after the rectangle here, but before the points in a filled polygon.
  ReadRect(Layer, X, Y, Width, Height);
  Colour = ReadTriple();
}

void TEventPacket::ReadLayerColour(int& Layer, std::uint32_t& Colour) {
  Layer = FBuffer.ReadByte();
  Colour = ReadTriple();
}

void TEventPacket::ReadLayerOffset(int& Layer, int& DX, int& DY) {
  Layer = FBuffer.ReadByte();
  DX = ReadCoordinate();
  DY = ReadCoordinate();
}

void TEventPacket::ReadColour(std::uint32_t& Colour) { Colour = ReadTriple(); }

void TEventPacket::ReadCanvasSize(std::uint16_t& Width, std::uint16_t& Height) {
  Width = ReadSize();
  Height = ReadSize();
}

void TEventPacket::ReadCanvasResize(std::uint16_t& Width, std::uint16_t& Height, int& Anchor) {
  ReadCanvasSize(Width, Height);
  Anchor = FBuffer.ReadByte();
}

void TEventPacket::ReadLayer(int& Layer) { Layer = FBuffer.ReadByte(); }

void TEventPacket::ReadLayerMove(int& From, int& To) {
  From = FBuffer.ReadByte();
  To = FBuffer.ReadByte();
}

void TEventPacket::ReadLayerOpacity(int& Layer, int& Opacity) {
  Layer = FBuffer.ReadByte();
  Opacity = FBuffer.ReadByte();
}

void TEventPacket::ReadLayerVisibility(int& Layer, bool& Visible) {
  Layer = FBuffer.ReadByte();
  Visible = FBuffer.ReadByte() == 1;
}

void TEventPacket::ReadNewLayerMode(int& Mode) {
  const int Value = FBuffer.ReadByte();
  // Mode keeps the caller's value when the byte is above 3, so it must be set beforehand.
  if (Value <= 3) Mode = Value;
}

void TEventPacket::ReadLayerMode(int& Layer, int& Mode) {
  Layer = FBuffer.ReadByte();
  ReadNewLayerMode(Mode);
}
