#pragma once
#include "tools/level/levelwriter.h"

#include <cstdint>
#include <cstdlib>

// Five plain-coloured sky pictures and one open room fogged as the training hall is, for the sky
// read-back tests in software and through OpenGL.
namespace skyscene {

constexpr float kQuarterTurn = 1.5707964f;
// The sky pictures, one plain colour each: the four sides of the box in turn, then overhead.
constexpr uint32_t kSkyColours[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};

// A picture's colour on the screen: the sky's quads are pre-lit at 0x3F grey.
inline uint32_t skyShade(const uint32_t texel) {
    uint32_t shaded = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        shaded |= ((texel >> shift & 0xFFu) * 0x3Fu / 0xFFu) << shift;
    }
    return shaded;
}

inline bool near(const uint32_t pixel, const uint32_t colour) {
    for (int32_t shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int32_t>(pixel >> shift & 0xFFu) - static_cast<int32_t>(colour >> shift & 0xFFu)) >
            2) {
            return false;
        }
    }
    return true;
}

// The sky picture whose colour the pixel shows, or -1.
inline int32_t skyPicture(const uint32_t pixel) {
    for (int32_t face = 0; face < 5; ++face) {
        if (near(pixel, skyShade(kSkyColours[face]))) {
            return face;
        }
    }
    return -1;
}

// One room (x, z 0..64) with its floor and nothing else, fogged as the training hall is (60 to
// 260).
inline levelwriter::SLevelDesc openRoom(const int32_t outdoors) {
    levelwriter::SGridOptions options;
    options.rooms = 1;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    level.rooms[0].outdoors = outdoors;
    level.rooms[0].lightMap = "white.tga";
    level.header.fogEnabled = 1;
    level.header.fogColour = {40, 44, 52};
    level.header.fogNear = 60.0f;
    level.header.fogFar = 260.0f;
    return level;
}

}  // namespace skyscene
