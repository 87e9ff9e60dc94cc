#pragma once
#include <cstdint>

// Nonzero when the rendering back end is to be used.
extern int32_t useDirect3D;
