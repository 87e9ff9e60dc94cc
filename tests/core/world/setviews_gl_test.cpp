// The view modes' smears drawn through the OpenGL back end.
#include "core/game/game.h"
#include "core/world/set.h"
#include "tests/core/world/WorldGLFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// The view modes' smears read back from frames drawn through the OpenGL back end.

namespace {

// Draws the same level once in plain mode and once in a special view mode, then compares the two
// frames pixel by pixel, so the level's own colours cancel out and the mode's tint remains. Pixels
// hold red at shift 16, green at 8 and blue at 0, and this helper extracts one of them.
uint32_t channel(const uint32_t pixel, const int32_t shift) {
    return (pixel >> shift) & 0xFFu;
}

class ViewModeGLTest : public WorldGLTest {
protected:
    // The mode is set before the frame is drawn, and the pixels are returned by value, so a plain
    // frame stays valid for comparison after the next one.
    std::vector<uint32_t> drawMode(const int32_t mode) {
        gGameView.mode = mode;
        return drawFrame();
    }
};

TEST_F(ViewModeGLTest, ZoomRingLeavesTheCentreClearAndTintsTheEdge) {
    load(windowLevel());
    const std::vector<uint32_t> plain = drawMode(0);
    const std::vector<uint32_t> zoomed = drawMode(2);
    // At zoom 18 nothing is drawn within 4 pixels of the centre (32, 24).
    for (const auto& [x, y] : {std::pair{31, 23}, std::pair{32, 23}, std::pair{31, 24}, std::pair{32, 24}}) {
        EXPECT_EQ(at(zoomed, x, y), at(plain, x, y)) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 46}, std::pair{1, 40}}) {
        // Only an increase is required, not an amount, at three points near the frame's edge.
        EXPECT_GT(channel(at(zoomed, x, y), 8), channel(at(plain, x, y), 8)) << "greener at " << x << ", " << y;
        EXPECT_EQ(channel(at(zoomed, x, y), 16), channel(at(plain, x, y), 16)) << "the wall has no red to add";
    }
}

TEST_F(ViewModeGLTest, DoridOredTintsTheFrameRed) {
    // Mid grey leaves each channel room to rise or fall, so a tint cannot be hidden by a channel
    // already at 0 or 255.
    constexpr uint32_t kGrey = 0xFF808080u;
    load(windowLevel(), kGrey, kGrey);
    const std::vector<uint32_t> plain = drawMode(0);
    const std::vector<uint32_t> dorid = drawMode(5);
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 46}, std::pair{8, 30}, std::pair{50, 10}}) {
        const uint32_t before = at(plain, x, y);
        const uint32_t after = at(dorid, x, y);
        // Converted to signed first, because a channel that gets darker would wrap around in
        // unsigned arithmetic.
        const int32_t red = static_cast<int32_t>(channel(after, 16)) - static_cast<int32_t>(channel(before, 16));
        const int32_t green = static_cast<int32_t>(channel(after, 8)) - static_cast<int32_t>(channel(before, 8));
        const int32_t blue = static_cast<int32_t>(channel(after, 0)) - static_cast<int32_t>(channel(before, 0));
        EXPECT_GE(red, 32) << "redder at " << x << ", " << y;
        // Red must rise by more than three times the change in green: a rise of 12 in green needs
        // at least 37 in red, so plain brightening fails.
        EXPECT_GT(red, 3 * green) << x << ", " << y;
        EXPECT_GT(red, 3 * blue) << x << ", " << y;
    }
}

}  // namespace
