#pragma once
#include <cstdint>

// Rendering back-end binding and the display-mode glue.

// Nonzero when the rendering back end is to be used.
extern int32_t useDirect3D;
// Set while a back end's exports are bound.
extern int32_t rendererBound;
// 1 while the back end has a video mode and draws.
extern int32_t hardwareActive;

// Exports of the bound back end that the window uses; null while unbound or when the library
// lacks them.
extern void* (*APIDLLcreateWindow)(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t** rows,
                                   void* window);
extern void (*APIDLLdestroyWindow)(void* backEndWindow);
extern void (*APIDLLselectWindow)(void* backEndWindow, uint8_t** rows);
extern void (*APIDLLsetColorTable16)(const uint8_t* palette, const uint16_t* table16);

// Sets the back end's video mode; 1 on success.
int32_t setRendererVideoMode(int32_t width, int32_t height, int32_t bitsPerPixel, void* backEndWindow);

// The program goes to the background, or comes back.
void videoSave();
void videoRestore();

// Switches the main window between window mode (flag set) and full-screen mode; the cursor stays
// hidden.
void setMainWindowMode(int32_t flag);

// Shows the current frame (the back end's, or the main window's own picture), then pumps messages.
void presentOrInvalidate();
