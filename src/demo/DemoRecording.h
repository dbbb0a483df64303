#pragma once

#include "eventfile/EventWriter.h"

inline constexpr int DemoWidth = 800;
inline constexpr int DemoHeight = 600;

// A landscape being painted: the same bytes on every run. Plain C++, so that tools without
// Qt (the fuzzing seeds) can write it too.
TEventWriter DemoRecording();
