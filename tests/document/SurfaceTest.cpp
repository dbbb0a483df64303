/*
 * Checks a 32-bit drawing surface: its sizing, row layout, behaviour without memory, and the
 * rendering of a scaled and turned view into another bitmap. Sources are filled with pixels that
 * encode their own coordinates, so a wrong pixel tells which source position was read. Views at
 * whole zoom-out factors are checked by integer arithmetic. Free angles and scales are checked
 * against a fixed-point reference loop, which the renderer must match bit for bit, rounding
 * included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/BitmapTestSupport.h"
#include "raster/TrueCnvs.h"
#include "support/PixelCompare.h"

namespace {

struct TRecordedErrors : IErrorDisplay {
  std::vector<std::string> Messages;
  void ShowError(std::string_view Text) override { Messages.emplace_back(Text); }
};

// A source whose every pixel names its own position.
std::uint32_t Coded(int X, int Y) { return 0xAB000000u | static_cast<std::uint32_t>(Y << 12 | X); }

// Column and row sit in separate bits, 12 of them for the column: (10, 20) gives 0xAB01400A. The
// small sources used here therefore have no two equal pixels.
void FillCoded(TTCDC& S, int W, int H) {
  S.SetSize(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) S.PixelRow(Y)[X] = Coded(X, Y);
}

TEST(Surface, NewSurfaceIsBlackWithTopByteSet) {
  TTCDC S;
  ASSERT_EQ(S.Width(), 4);
  ASSERT_EQ(S.Height(), 4);
  EXPECT_TRUE(SamePixelList(PixelsOf(S), std::vector<std::uint32_t>(16, 0xFF000000u), 4));
  EXPECT_EQ(S.DC(nullptr), &S);
}

TEST(Surface, SizesBelowOneBecomeTwo) {
  TTCDC S;
  S.SetSize(-1, 0);
  EXPECT_EQ(S.Width(), 2);
  EXPECT_EQ(S.Height(), 2);
  S.SetSize(1, 1);
  EXPECT_EQ(S.Width(), 1);
  EXPECT_EQ(S.Height(), 1);
}

TEST(Surface, RowsAreBottomUp) {
  TTCDC S;
  S.SetSize(3, 2);
  // Three pixels of 4 bytes make a 12-byte row, and the top row is stored last, so row 0 starts at
  // byte 12.
  EXPECT_EQ(S.RowOffsets()[0], 12);
  EXPECT_EQ(S.RowOffsets()[1], 0);
}

TEST(Surface, SameSizeKeepsPixelsAndHandle) {
  TTCDC S;
  S.SetSize(5, 3);
  S.SetPixel(4, 2, 0x12345678u);
  const std::uint8_t* Bits = S.Bits();
  S.SetSize(5, 3);
  EXPECT_EQ(S.GetPixel(4, 2), 0x12345678u);
  EXPECT_EQ(S.Bits(), Bits);
  // 3 x 5 has the same 15 pixels as 5 x 3, so this shows that the dimensions decide, not the
  // amount of memory: the surface is cleared again.
  S.SetSize(3, 5);
  EXPECT_TRUE(SamePixelList(PixelsOf(S), std::vector<std::uint32_t>(15, 0xFF000000u), 3));
}

TEST(Surface, WithoutMemoryItHasNoDCAndSaysSo) {
  TTCDC S;
  S.SetSize(40000, 40000);  // more than 32-bit row offsets can address
  EXPECT_EQ(S.Width(), 0);
  EXPECT_EQ(S.Height(), 0);
  S.Fill(0xFFFFFFFFu);
  S.FillRect(0, 0, 10, 10, 0);
  TRecordedErrors Errors;
  EXPECT_EQ(S.DC(&Errors), nullptr);
  ASSERT_EQ(Errors.Messages.size(), 1u);
  EXPECT_EQ(Errors.Messages[0], "表示用画像ではありません(ZidaDovudoError)");
  EXPECT_EQ(S.DC(nullptr), nullptr);
  S.SetSize(6, 6);
  EXPECT_EQ(S.DC(&Errors), &S);
  EXPECT_EQ(S.GetPixel(5, 5), 0xFF000000u);
}

// The view of the system's inputs, in exact integers: source (CX + (x - hw) * k, ...).
std::uint32_t ExactView(const TTC& Src, const TTC& Dst, int CX, int CY, int K, int X, int Y) {
  // The middle of the destination shows (CX, CY), and each destination pixel moves K source
  // pixels. For a 40 x 30 view of (50, 50) at K = 2, pixel (0, 0) reads x = 50 - 20 * 2 = 10 and y
  // = 50 - 15 * 2 = 20.
  const int SX = CX + (X - Dst.Width() / 2) * K;
  const int SY = CY + (Y - Dst.Height() / 2) * K;
  if (SX < 0 || SY < 0 || SX >= Src.Width() || SY >= Src.Height()) return ViewBackground;
  return Src.PixelRow(SY)[SX];
}

TEST(Surface, RenderViewOfTheZoomedOutViews) {
  TTCDC Src;
  FillCoded(Src, 100, 100);
  struct TCase {
    const char* Name;
    int CX, CY, K;
  };
  // Only the first view stays inside the 100 x 100 source. In the last, column 0 reads x = 120 -
  // 20 * 4 = 40 and column 15 already reads x = 100, which is background.
  const TCase Cases[] = {
      {"50 % about the centre", 50, 50, 2},
      {"25 % about the centre", 50, 50, 4},
      {"50 % about the origin", 0, 0, 2},
      {"25 % far right", 120, 10, 4},
  };
  for (const TCase& C : Cases) {
    TTC Dst;
    Dst.SetSize(40, 30);
    Src.RenderView(Dst, C.CX, C.CY, 0.0f, static_cast<float>(C.K));
    std::vector<std::uint32_t> Want;
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 40; ++X) Want.push_back(ExactView(Src, Dst, C.CX, C.CY, C.K, X, Y));
    EXPECT_TRUE(SamePixelList(PixelsOf(Dst), Want, 40)) << C.Name;
  }
}

TEST(Surface, RenderViewNamedPixels) {
  TTCDC Src;
  FillCoded(Src, 100, 100);
  TTC Dst;
  Dst.SetSize(40, 30);
  Src.RenderView(Dst, 50, 50, 0.0f, 2.0f);
  EXPECT_EQ(Dst.GetPixel(0, 0), Coded(10, 20));
  EXPECT_EQ(Dst.GetPixel(39, 29), Coded(88, 78));
  Src.RenderView(Dst, 0, 0, 0.0f, 2.0f);
  EXPECT_EQ(Dst.GetPixel(19, 15), ViewBackground);  // source (-2, 0)
  EXPECT_EQ(Dst.GetPixel(20, 14), ViewBackground);  // source (0, -2)
  EXPECT_EQ(Dst.GetPixel(20, 15), Coded(0, 0));
}

// Straight from the rule: every column of the rectangle is stepped, stored or not.
void ReferenceViewRect(const TTC& Src, TTC& Dst, int CX, int CY, int X0, int Y0, int Cols,
                       int Rows, float Angle, float Scale) {
  const float hw = static_cast<float>(Dst.Width() / 2);
  const float hh = static_cast<float>(Dst.Height() / 2);
  // Source size in 16.16 fixed point. U and V are unsigned, so a negative coordinate wraps to a
  // huge value and one comparison with LU or LV rejects both sides: -1.0 becomes 0xFFFF0000.
  const std::uint32_t LU = static_cast<std::uint32_t>(Src.Width()) << 16;
  const std::uint32_t LV = static_cast<std::uint32_t>(Src.Height()) << 16;
  for (int y = Y0; y < Y0 + Rows; ++y) {
    if (y < 0 || y >= Dst.Height()) continue;
    const float c = std::cos(Angle);
    const float s = std::sin(Angle);
    const float a = -hw * Scale;
    const float b = (static_cast<float>(y) - hh) * Scale;
    float RowU = c * a - s * b + static_cast<float>(CX);
    float RowV = s * a + c * b + static_cast<float>(CY);
    const float StepU = c * Scale - s * (0.0f * Scale);
    const float StepV = s * Scale + c * (0.0f * Scale);
    // The start moves to column X0 in float, before the conversion. Stepping there in fixed point
    // could round differently and break the bit-for-bit match.
    RowU = RowU + static_cast<float>(X0) * StepU;
    RowV = RowV + static_cast<float>(X0) * StepV;
    // The detour through a signed 64-bit integer lets negative values wrap in a defined way; a
    // negative float cast straight to unsigned is undefined behaviour. The fraction beyond 16 bits
    // is cut towards zero.
    auto U = static_cast<std::uint32_t>(static_cast<std::int64_t>(RowU * 65536.0f));
    auto V = static_cast<std::uint32_t>(static_cast<std::int64_t>(RowV * 65536.0f));
    const auto DU = static_cast<std::uint32_t>(static_cast<std::int64_t>(StepU * 65536.0f));
    const auto DV = static_cast<std::uint32_t>(static_cast<std::int64_t>(StepV * 65536.0f));
    for (int x = X0; x < X0 + Cols; ++x) {
      const std::uint32_t C =
          (U < LU && V < LV) ? Src.PixelRow(static_cast<int>(V >> 16))[U >> 16] : ViewBackground;
      if (x >= 0 && x < Dst.Width()) Dst.PixelRow(y)[x] = C;
      U += DU;
      V += DV;
    }
  }
}

TEST(Surface, RenderViewRectWritesOnlyItsRectangleInsideTheDestination) {
  TTCDC Src;
  FillCoded(Src, 100, 100);
  struct TCase {
    const char* Name;
    int X0, Y0, Cols, Rows;
  };
  const TCase Cases[] = {
      {"inside", 5, 6, 10, 7},       {"over the top-left corner", -5, -5, 12, 9},
      {"over the bottom-right", 35, 25, 10, 10}, {"wider than the destination", -100, 3, 300, 2},
      {"entirely outside", 50, 40, 5, 5},          {"empty", 10, 10, 0, 0},
  };
  // No coded pixel can equal this value, as their top byte is 0xAB, so source data written outside
  // the rectangle shows up.
  const std::uint32_t Untouched = 0x00C0FFEEu;
  for (const TCase& C : Cases) {
    TTC Full;
    Full.SetSize(40, 30);
    Src.RenderView(Full, 50, 50, 0.0f, 2.0f);
    TTC Dst;
    Dst.SetSize(40, 30);
    Dst.Fill(Untouched);
    Src.RenderViewRect(Dst, 50, 50, C.X0, C.Y0, C.Cols, C.Rows, 0.0f, 2.0f);
    std::vector<std::uint32_t> Want;
    for (int Y = 0; Y < 30; ++Y) {
      for (int X = 0; X < 40; ++X) {
        const bool In = X >= C.X0 && X < C.X0 + C.Cols && Y >= C.Y0 && Y < C.Y0 + C.Rows;
        Want.push_back(In ? Full.PixelRow(Y)[X] : Untouched);
      }
    }
    EXPECT_TRUE(SamePixelList(PixelsOf(Dst), Want, 40)) << C.Name;
  }
}

TEST(Surface, RenderViewRectMatchesTheSteppedRuleForAnyAngleAndScale) {
  TTCDC Src;
  FillCoded(Src, 61, 47);
  std::mt19937 Rng(7);
  std::uniform_int_distribution<int> Pos(-80, 80);
  std::uniform_int_distribution<int> Len(0, 120);
  std::uniform_real_distribution<float> Angle(-4.0f, 4.0f);
  std::uniform_real_distribution<float> Scale(0.1f, 5.0f);
  for (int Trial = 0; Trial < 300; ++Trial) {
    const int CX = Pos(Rng), CY = Pos(Rng), X0 = Pos(Rng), Y0 = Pos(Rng);
    const int Cols = Len(Rng), Rows = Len(Rng);
    // Every third trial is unturned, an angle the random range would practically never produce.
    const float A = Trial % 3 == 0 ? 0.0f : Angle(Rng);
    const float K = Scale(Rng);
    TTC Want, Got;
    Want.SetSize(37, 29);
    Got.SetSize(37, 29);
    // The same fill on both sides lets the comparison also cover pixels outside the rectangle,
    // which neither renderer may touch.
    Want.Fill(1);
    Got.Fill(1);
    ReferenceViewRect(Src, Want, CX, CY, X0, Y0, Cols, Rows, A, K);
    Src.RenderViewRect(Got, CX, CY, X0, Y0, Cols, Rows, A, K);
    ASSERT_TRUE(SameBitmap(Got, Want)) << "trial " << Trial;
    ReferenceViewRect(Src, Want, CX, CY, 0, 0, 37, 29, A, K);
    Src.RenderView(Got, CX, CY, A, K);
    ASSERT_TRUE(SameBitmap(Got, Want)) << "whole view, trial " << Trial;
  }
}

// Rectangles of hundreds of rows, rendered in bands of rows on the pass threads.
TEST(Surface, RenderViewRectOfManyRowsMatchesTheSteppedRule) {
  TTCDC Src;
  FillCoded(Src, 61, 47);
  std::mt19937 Rng(11);
  std::uniform_int_distribution<int> Pos(-90, 90);
  std::uniform_int_distribution<int> Rows(100, 450);
  for (int Trial = 0; Trial < 12; ++Trial) {
    const int X0 = Pos(Rng), Y0 = Pos(Rng), N = Rows(Rng);
    const float A = Trial % 2 == 0 ? 0.0f : 0.3f * static_cast<float>(Trial);
    // Scales cycle through 0.25, 0.75, 1.25 and 1.75, and odd trials turn by 0.3 to 3.3 radians.
    // The first row may be negative and the last may pass row 400, so clipping is exercised at
    // both ends.
    const float K = 0.25f + 0.5f * static_cast<float>(Trial % 4);
    TTC Want, Got;
    Want.SetSize(90, 400);
    Got.SetSize(90, 400);
    Want.Fill(1);
    Got.Fill(1);
    ReferenceViewRect(Src, Want, 30, 20, X0, Y0, 120, N, A, K);
    Src.RenderViewRect(Got, 30, 20, X0, Y0, 120, N, A, K);
    ASSERT_TRUE(SameBitmap(Got, Want)) << "trial " << Trial;
  }
}

}  // namespace
