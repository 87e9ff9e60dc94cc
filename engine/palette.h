#pragma once
#include <cstdint>

// The palette in the frame buffer's pixel format, and the constants the 16-bit span routines pack
// colours with.

// Each value sits in the low half of an 8-byte slot, so that it loads as a 64-bit operand.
struct SPixel16Constants {
    uint64_t redField;            // (255 >> redLoss) << redShift
    uint64_t greenField;          // (255 >> greenLoss) << greenShift
    uint64_t blueField;           // (255 >> blueLoss) << blueShift
    uint64_t redKeptBits;         // ((255 >> redLoss) << redLoss) << 16
    uint64_t greenKeptBits;       // ((255 >> greenLoss) << greenLoss) << 8
    uint64_t blueKeptBits;        // (255 >> blueLoss) << blueLoss
    uint64_t totalLoss;           // redLoss + greenLoss + blueLoss
    uint64_t greenAndBlueLoss;    // greenLoss + blueLoss
    uint64_t blueLoss;
};
static_assert(sizeof(SPixel16Constants) == 72);

// Starts as the 5-6-5 format's.
extern SPixel16Constants gPixel16Constants;

// Rebuilds paletteTo16 and the 16-bit constants at 16 bits per pixel, paletteTo32 at 32; nothing at
// other depths.
void updatePaletteLookup();
