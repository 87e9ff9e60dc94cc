#pragma once
#include <cstdint>

// The frame-buffer description and the software 2D layer.
extern int32_t screenWidth;
extern int32_t screenHeight;

void init2d();
void kill2d();
