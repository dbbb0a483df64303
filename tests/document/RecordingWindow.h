#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/PaintWindow.h"

// A window that records what the document asks of it.
struct TRecordingWindow : IPaintWindow {
  enum class TKind { Copy, Stretch, Fill };
  struct TCall {
    TKind Kind;
    const TTC* Surface;
    int SX, SY, SW, SH, DX, DY, DW, DH;
    friend bool operator==(const TCall&, const TCall&) = default;
  };

  int ClientW = 200;
  int ClientH = 150;
  std::vector<TCall> Calls;
  std::vector<std::string> Errors;

  void ClientSize(int& Width, int& Height) const override {
    Width = ClientW;
    Height = ClientH;
  }
  void CopyRect(const TTC& Surface, int SX, int SY, int W, int H, int DX, int DY) override {
    Calls.push_back({TKind::Copy, &Surface, SX, SY, W, H, DX, DY, W, H});
  }
  void StretchRect(const TTC& Surface, int SX, int SY, int SW, int SH, int DX, int DY, int DW,
                   int DH) override {
    Calls.push_back({TKind::Stretch, &Surface, SX, SY, SW, SH, DX, DY, DW, DH});
  }
  void FillRect(int X, int Y, int W, int H, std::uint32_t) override {
    Calls.push_back({TKind::Fill, nullptr, 0, 0, 0, 0, X, Y, W, H});
  }
  void ShowError(std::string_view Text) override { Errors.emplace_back(Text); }
};
