#pragma once

#include <cstdint>

// The vector forms of the row kernels of PixelKernels.h; D must not overlap S or M.
void AddRowFast(std::uint32_t* D, const std::uint32_t* S, int N, std::uint8_t Alpha);
void SubtractRowFast(std::uint32_t* D, const std::uint32_t* S, int N, std::uint8_t Alpha);
void MultiplyRowFast(std::uint32_t* D, const std::uint32_t* S, int N, std::uint8_t Alpha);
void PaintThroughMaskRowFast(std::uint32_t* D, const std::uint8_t* M, int N, std::uint32_t C);
