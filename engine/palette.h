#pragma once

// The palette in the frame buffer's pixel format.

// Rebuilds the palette's 16- and 32-bit pixels for the current pixel format.
void updatePaletteLookup();
