#pragma once
#include <cstdint>

// Settings of the world set kept in the main settings file.
extern int32_t gameWideScreenFlag;
extern int32_t gameRenderShadows;
extern float gameBrightness;
