#pragma once
#include <cstdint>

// The set-up options dialog; returns when the player leaves it or the game ends.
void runSetupOptions();

// What "Play" runs between setting and giving back the display mode: the front-end menu loop
// (frontEndLoop). Tests install their own; null restores the default.
using FrontEndLoop = void (*)();
void setFrontEndLoop(FrontEndLoop loop);

// The renderer table: index 0 software, 1 and 2 the back-end libraries.
constexpr int32_t kRendererEntries = 3;
const char* rendererDisplayName(int32_t index);
const char* rendererLibraryName(int32_t index);
// The index rendererDLLPath names (letter case ignored), 0 for neither library.
int32_t rendererIndexOfPath(const char* path);
// The mode after (width, height) in the resolution row's cycle.
void nextSetupResolution(int32_t height, int32_t* width, int32_t* newHeight);
