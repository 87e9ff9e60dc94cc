#pragma once
#include <cstdint>

// The frame-buffer description shared by every software drawer, and the software 2D layer.

// The row tables hold at least this many rows; a taller frame makes them grow.
constexpr int32_t kFrameRowTableSize = 1440;

extern int32_t screenWidth;
extern int32_t screenHeight;
// 8, 16 or 32.
extern int32_t bitsPerPixel;
// Address of the first byte of each row of the frame buffer and of the 32-bit depth buffer.
extern uint8_t** frameRows;
extern uint8_t** depthRows;
// Entries in each of the two row tables.
extern int32_t frameRowCapacity;

// The pixel format's channels, derived from the channel masks.
extern int32_t redShift;
extern int32_t redScale;
extern int32_t redLoss;
extern int32_t greenShift;
extern int32_t greenScale;
extern int32_t greenLoss;
extern int32_t blueShift;
extern int32_t blueScale;
extern int32_t blueLoss;

// r, g, b of each palette entry, and each entry as a 16-bit pixel.
extern uint8_t vgaPalette[256 * 3];
extern uint16_t paletteTo16[256];

// Makes both row tables hold at least the given number of rows; a growth moves them, so they are
// read through frameRows and depthRows again afterwards.
void reserveFrameRows(int32_t rows);

// Derives the nine channel values from the masks (each non-zero), then rebuilds the palette
// look-up.
void setPixelFormatMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

// Empties the typed keys, the mouse motion and the key table, so that keys pressed before do not
// act on what follows.
void flushKeyboard();

void init2d();
void kill2d();
