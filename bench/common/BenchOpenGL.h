#pragma once
#include <cstdint>

// Opens the main window in window mode at width x height, 32 bits, with the OpenGL back end from
// the game folder drawing headless (SDL's offscreen driver on Mesa's software renderer). False when
// it cannot be had.
bool openOpenGLBackEnd(int32_t width, int32_t height);
// Kills the back end and closes the window, so what runs next draws in software as before.
void closeOpenGLBackEnd();
// The white texture stage 4 falls back to, made in memory (the texture cache owns the pixels).
void addWhiteTexture();
