/*
 * Implements the paint window interface without a real window: drawing calls are appended to Calls
 * in the order they arrive and error texts to Errors, while the sizes come from plain fields that
 * a test can set. A record keeps the address of its surface and not the pixels, so a surface's
 * content has to be checked on the surface itself, before it changes again.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "document/PaintWindow.h"
#include "support/PixelCompare.h"

// A window that records what the document asks of it. A stretch is recorded with the window
// rectangle its grid covers.
struct TRecordingWindow : IPaintWindow {
  enum class TKind { Copy, Stretch, Fill };
  struct TCall {
    TKind Kind;
    const TTC* Surface;
    int SX, SY, SW, SH, DX, DY, DW, DH;
    std::uint32_t Colour = 0;
    TZoomRatio Ratio = {};
    friend bool operator==(const TCall&, const TCall&) = default;
    // googletest finds this by argument-dependent lookup and uses it to print a record when a
    // comparison fails. Kinds is indexed by TKind and must keep its order.
    friend void PrintTo(const TCall& C, std::ostream* Out) {
      static constexpr const char* Kinds[] = {"copy", "stretch", "fill"};
      *Out << Kinds[static_cast<int>(C.Kind)] << " source " << C.SX << "," << C.SY << " " << C.SW
           << "x" << C.SH << " to " << C.DX << "," << C.DY << " " << C.DW << "x" << C.DH;
      if (C.Kind == TKind::Fill) *Out << " colour " << Hex(C.Colour);
      if (C.Kind == TKind::Stretch) *Out << " ratio " << C.Ratio.Times << "/" << C.Ratio.Parts;
    }
  };

  int ClientW = 200;
  int ClientH = 150;
  int ScreenW = 1000;
  std::vector<TCall> Calls;
  std::vector<std::string> Errors;

  void ClientSize(int& Width, int& Height) const override {
    Width = ClientW;
    Height = ClientH;
  }
  void SetClientSize(int Width, int Height) override {
    ClientW = Width;
    ClientH = Height;
  }
  int FullScreenWidth() const override { return ScreenW; }
  void CopyRect(const TTC& Surface, int SX, int SY, int W, int H, int DX, int DY) override {
    Calls.push_back({TKind::Copy, &Surface, SX, SY, W, H, DX, DY, W, H});
  }
  void StretchRect(const TTC& Surface, int SX, int SY, int SW, int SH, int OX, int OY,
                   TZoomRatio Ratio) override {
    const int DX = OX + Ratio.Start(SX);
    const int DY = OY + Ratio.Start(SY);
    // The size is the difference of two starts, since cells vary in width: at 3/2, 34 columns from
    // column 7 run from 10 to 61, which makes 51.
    Calls.push_back({TKind::Stretch, &Surface, SX, SY, SW, SH, DX, DY,
                     OX + Ratio.Start(SX + SW) - DX, OY + Ratio.Start(SY + SH) - DY, 0, Ratio});
  }
  void FillRect(int X, int Y, int W, int H, std::uint32_t Colour) override {
    Calls.push_back({TKind::Fill, nullptr, 0, 0, 0, 0, X, Y, W, H, Colour});
  }
  void ShowError(std::string_view Text) override { Errors.emplace_back(Text); }
};
