#pragma once
#include <cstdint>

// The frame-buffer description shared by every software drawer, and the software 2D layer: pixels,
// lines, runs and rectangles in palette colours, drawn through the frame rows.

// Rows in each row table. The tables never move: a back end keeps the table it was given and
// writes its rows on every lock, so a table that moved would leave it writing into the old one.
// Frames and buffers are at most this tall.
constexpr int32_t kFrameRowCapacity = 8192;
// recipTable holds at least this many entries; a wider frame makes it grow.
constexpr int32_t kRecipTableSize = 1920;
// Entries of the colour-cube quick map: 32 levels of red, green and blue.
constexpr int32_t kQuickMapSize = 32768;
// The palette entries the quick map chooses from.
constexpr int32_t kQuickMapFirstIndex = 10;
constexpr int32_t kQuickMapLastIndex = 229;

extern int32_t screenWidth;
extern int32_t screenHeight;
// 8, 16 or 32.
extern int32_t bitsPerPixel;
// Address of the first byte of each row of the frame buffer and of the 32-bit depth buffer. Both
// tables are halves of one block: the depth rows follow the frame rows.
extern uint8_t** frameRows;
extern uint8_t** depthRows;
// Entries in each of the two row tables (kFrameRowCapacity).
extern const int32_t frameRowCapacity;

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

// r, g, b of each palette entry, and each entry as a 16-bit and a 32-bit pixel.
extern uint8_t vgaPalette[256 * 3];
extern uint16_t paletteTo16[256];
extern uint32_t paletteTo32[256];

// The clip rectangle, inclusive on all four sides.
extern int32_t clipLeft;
extern int32_t clipTop;
extern int32_t clipRight;
extern int32_t clipBottom;

// The current 2D colour: its low 8 bits are a palette index here; the span routines read the same
// value as 0x00RRGGBB.
extern int32_t currentColorIndex;

// Per palette entry: 0.57735027 x sqrt(r^2 + g^2 + b^2).
extern float paletteBrightness[256];
// The palette index of each cell of the colour cube, at ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3).
extern uint8_t quickMap[kQuickMapSize];
// Entry 0 is 0xFFFFFFFF, entry k is 0xFFFFFFFF / k; gRecipTableSize entries, at least two more
// than the frame is wide.
extern uint32_t* recipTable;
extern int32_t gRecipTableSize;

// Makes recipTable hold spans as wide as the frame: at least the given number of entries.
void reserveRecipTable(int32_t entries);

// Derives the nine channel values from the masks (each non-zero), then rebuilds the palette
// look-up.
void setPixelFormatMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

// A palette colour as a pixel of the frame's depth; every depth other than 8 and 16 is taken as 32.
uint32_t framePixel(int32_t colorIndex);
// Stores a pixel value of the frame's depth; the point lies inside the frame.
void storeFramePixel(int32_t x, int32_t y, uint32_t pixel);

// One pixel of currentColorIndex; a point outside the clip rectangle is skipped.
void putPixel(int32_t x, int32_t y);
// A line of currentColorIndex, both end points drawn. Lines with an end point outside the clip
// rectangle are clipped to it.
void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Outcode of a point: 1 below bottom, 2 above top, 4 right of right, 8 left of left, ORed.
int32_t lineOutCode(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The line clipped to the clip rectangle, or to the given rectangle alone (held inside the frame).
void drawClippedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void drawLineInRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
// Clipped runs from the first to the second coordinate, both included.
void hLine(int32_t x0, int32_t y, int32_t x1);
void vLine(int32_t x, int32_t y0, int32_t y1);
void outlineRect2d(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Clipped filled rectangle, corners included; currentColorIndex is left as it was.
void fillRect2d(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colorIndex);
// The filled rectangle, then a one-pixel border around it.
void fillRectWithBorder2d(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t fillIndex, int32_t borderIndex);

// The palette index in first..last nearest to the colour; the lowest index wins a tie.
int32_t closestPaletteIndex(int32_t r, int32_t g, int32_t b, int32_t first, int32_t last);
// Recomputes paletteBrightness and quickMap from the palette, in memory only.
void rebuildQuickMap();

// Empties the typed keys, the mouse motion and the key table, so that keys pressed before do not
// act on what follows.
void flushKeyboard();

// Start-up: the palette, the back end, the quick map and the reciprocal table.
void init2d();
// The main window's buffers, then the back end.
void kill2d();
