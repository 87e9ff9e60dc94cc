#pragma once
#include <cstdint>

constexpr int32_t kRendererPathSize = 250;

// Nonzero when the rendering back end is to be used.
extern int32_t useDirect3D;
// Handed to the back end at its start.
extern int32_t useAGPFlag;
// The rendering back-end library.
extern char rendererDLLPath[kRendererPathSize];
