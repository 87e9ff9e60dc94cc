#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The heads-up display's pictures as placeholders: each a square of one flat colour with the texel
// rectangles the display draws in colours of their own, so a drawn frame shows which rectangle went
// where. The build puts them into the game folder where they are missing; tests write them too.
namespace hudart {

struct SRect {
    int32_t left;  // inclusive texels
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint32_t colour;  // 0xAARRGGBB
};

struct SPicture {
    std::string name;
    int32_t size;
    uint32_t background;
    std::vector<SRect> rects;
};

// The display's own pictures and the faces of its health bars.
const std::vector<SPicture>& pictures();
// The menus' pictures (backdrops, overlays, target files, town maps, stamp, sound-device logo and
// controller icons) as flat placeholders; the officers' pictures are named by the roster.
const std::vector<SPicture>& menuPictures();
// A flat placeholder of the given name.
SPicture flatPicture(const char* name, uint32_t background);
// The picture's texel at (x, y).
uint32_t texel(const SPicture& picture, int32_t x, int32_t y);
// Writes the picture into the folder with the image writer; false with the writer's message.
bool writePicture(const SPicture& picture, const char* folder, char* message, size_t messageSize);
// The untextured drawing's white picture, "BBWHITE.RAW".
constexpr const char* kWhiteName = "BBWHITE.RAW";
std::string whiteRaw();

}  // namespace hudart
