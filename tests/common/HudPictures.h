#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The heads-up display's pictures for tests: each a square of one flat colour with the texel
// rectangles the display draws in colours of their own, so a drawn frame shows which rectangle
// went where.
struct SPictureRect {
    int32_t left;  // inclusive texels
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint32_t colour;  // 0xAARRGGBB
};

struct SHudPicture {
    std::string name;
    int32_t size;
    uint32_t background;
    std::vector<SPictureRect> rects;
};

// The display's own pictures and the faces of its health bars.
const std::vector<SHudPicture>& hudPictures();
// The picture's texel at (x, y).
uint32_t hudPictureTexel(const SHudPicture& picture, int32_t x, int32_t y);
// Written by the image writer into "art" below the current folder.
void writeHudPictures();
// Put straight into the texture cache.
void addHudTextures();
