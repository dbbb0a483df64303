#pragma once

#include <cstdint>

// The mode byte of a layer, as records give it (0 to 3): how its image is applied to what
// lies below. It lives with the bitmaps because both the brush and the layers read it.
inline constexpr std::uint8_t ModeMultiply = 0;
inline constexpr std::uint8_t ModeAdd = 1;
inline constexpr std::uint8_t ModeSubtract = 2;
// Kept but never composited, like any other value; a Mixer stroke on such a layer counts the
// uncovered share of a pixel (255 - its top byte) as white.
inline constexpr std::uint8_t ModeUnblended = 3;
