// The system font drawn into the frame: ink inside its cell, clipping and frame depths.
#include "TestFrame.h"
#include "engine/2d.h"
#include "platform/fontRaster.h"
#include "wincore/CWinFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Draws short texts with CWinFont into small frames and reads the pixels back as rows of
// characters, which makes shifted or clipped pictures easy to compare. The draw calls name no
// frame: the text lands in the TestFrame made last, so a test that needs a second picture makes a
// new frame just before drawing. Pixels not written to are told apart from written ones, and
// guards around a frame reveal writes outside it. The fixture checks the guards of its own frame
// at the end; further frames have to be checked by the test that makes them.
constexpr int32_t kWidth = 60;
constexpr int32_t kHeight = 24;
// Its three low bytes differ, so swapped colour channels would give another value and show as '?'.
constexpr uint32_t kInk = 0x00123456;

// The inked pixels of a frame as rows: 'x' holds the ink colour, '.' untouched, '?' anything else.
std::vector<std::string> inkOf(const TestFrame& frame, const int32_t width, const int32_t height,
                               const uint32_t ink = kInk) {
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (!frame.untouched(x, y)) {
                rows[y][x] = frame.pixel(x, y) == ink ? 'x' : '?';
            }
        }
    }
    return rows;
}

// Leaves '?' out, so pixels of a wrong colour do not help to reach a minimum count.
int32_t inkCount(const std::vector<std::string>& rows) {
    int32_t count = 0;
    for (const std::string& row : rows) {
        count += static_cast<int32_t>(std::count(row.begin(), row.end(), 'x'));
    }
    return count;
}

class WinFontTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(frame.guardsIntact()) << "a write fell outside the frame"; }

    TestFrame frame{kWidth, kHeight, 32};
    // The last two numbers are the row offset and the extra height, both zero here so that text
    // starts at the row asked for.
    CWinFont font{"DejaVu Sans", 14, 0, 0};
};

TEST_F(WinFontTest, InkLandsOnlyInsideTheTextCellInOneColour) {
    ASSERT_NE(font.font, nullptr);
    const int32_t width = font.getTextWidth("Hj");
    const int32_t height = font.getTextHeight("Hj");
    // Minimum sizes, because with an empty cell the loop below would have no inside to check.
    ASSERT_GT(width, 8);
    ASSERT_GT(height, 10);
    EXPECT_EQ(font.drawText("Hj", 5, 3, kInk, -1), 0);
    const std::vector<std::string> ink = inkOf(frame, kWidth, kHeight);
    // A draw that did nothing would pass the checks outside the cell, so some ink is required.
    EXPECT_GT(inkCount(ink), 20);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // The right and lower bounds are exclusive: a width of 20 from x = 5 covers columns 5
            // to 24.
            const bool inside = x >= 5 && x < 5 + width && y >= 3 && y < 3 + height;
            if (!inside) {
                EXPECT_EQ(ink[y][x], '.') << x << ", " << y;
            } else {
                EXPECT_NE(ink[y][x], '?') << x << ", " << y << ": ink is the text's colour or nothing";
            }
        }
    }
    EXPECT_STREQ(font.text, "Hj");
    EXPECT_EQ(font.textWidth, width);
}

TEST_F(WinFontTest, TextAtTheRightEdgeIsCutToTheScreen) {
    // Starts at column 50 of 60, which leaves columns 50 to 59 for ink. Pixels running on past the
    // edge would appear at the left of the next row and be caught by the loop.
    font.drawText("MMMM", kWidth - 10, 2, kInk, -1);
    const std::vector<std::string> ink = inkOf(frame, kWidth, kHeight);
    EXPECT_GT(inkCount(ink), 5);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth - 10; ++x) {
            EXPECT_EQ(ink[y][x], '.') << "only the last 10 columns: " << x << ", " << y;
        }
    }
}

TEST_F(WinFontTest, TextLeftOfTheScreenIsClippedAtColumnZero) {
    font.drawText("MW", 0, 2, kInk, -1);
    const std::vector<std::string> atZero = inkOf(frame, kWidth, kHeight);
    // A clean frame for the second draw; the first picture has already been read into atZero.
    TestFrame shifted(kWidth, kHeight, 32);
    font.drawText("MW", -7, 2, kInk, -1);
    const std::vector<std::string> atMinusSeven = inkOf(shifted, kWidth, kHeight);
    EXPECT_TRUE(shifted.guardsIntact()) << "nothing is written before the start of a row";
    for (int32_t y = 0; y < kHeight; ++y) {
        // Column 7 of the first picture must land in column 0. The 53 columns left after the cut
        // are filled up with 7 empty ones to 60, which holds because "MW" is short enough to fit
        // the frame whole.
        EXPECT_EQ(atMinusSeven[y], atZero[y].substr(7) + std::string(7, '.')) << "row " << y;
    }
}

TEST_F(WinFontTest, RowOffsetMovesTheTextDownAndRowsBelowTheFrameAreSkipped) {
    // A row offset of 2 and an extra height of 1: the measured height grows by 3, while the ink
    // moves down by just 2.
    CWinFont offset("DejaVu Sans", 14, 2, 1);
    EXPECT_EQ(offset.getTextHeight("H"), font.getTextHeight("H") + 3) << "row offset and extra height add up";
    font.drawText("H", 1, 0, kInk, -1);
    const std::vector<std::string> plain = inkOf(frame, kWidth, kHeight);
    TestFrame moved(kWidth, kHeight, 32);
    offset.drawText("H", 1, 0, kInk, -1);
    const std::vector<std::string> lower = inkOf(moved, kWidth, kHeight);
    // Rows 0 to 21 of the plain picture are matched with rows 2 to 23 of the moved one.
    for (int32_t y = 0; y + 2 < kHeight; ++y) {
        EXPECT_EQ(lower[y + 2], plain[y]) << "row " << y;
    }
    EXPECT_EQ(lower[0], std::string(kWidth, '.'));
    EXPECT_EQ(lower[1], std::string(kWidth, '.'));
    TestFrame bottom(kWidth, kHeight, 32);
    // Row 18 plus the offset of 2 starts the text at row 20, so 4 rows of it fit and the rest must
    // be skipped.
    offset.drawText("H", 1, kHeight - 6, kInk, -1);
    EXPECT_TRUE(bottom.guardsIntact());
    EXPECT_GT(inkCount(inkOf(bottom, kWidth, kHeight)), 0);
}

TEST_F(WinFontTest, BufferFollowsTheFrameDepth) {
    TestFrame words(kWidth, kHeight, 16);
    font.drawText("H", 0, 0, 0xF81F, -1);
    EXPECT_EQ(font.bufferBitsPerPixel, 16);
    EXPECT_EQ(font.bufferWidth, kWidth);
    // The font's own bitmap takes its width from the frame but its height from a constant, so it
    // does not grow with the frame.
    EXPECT_EQ(font.bufferHeight, kWinFontDefaultRows);
    EXPECT_GT(inkCount(inkOf(words, kWidth, kHeight, 0xF81F)), 5) << "16-bit pixels hold the value";
    EXPECT_TRUE(words.guardsIntact());
    // Same size as before, so the depth is the one thing that can make the font replace its
    // bitmap.
    TestFrame longs(kWidth, kHeight, 32);
    font.drawText("H", 0, 0, kInk, -1);
    EXPECT_EQ(font.bufferBitsPerPixel, 32) << "a depth change makes the bitmap again";
    EXPECT_GT(inkCount(inkOf(longs, kWidth, kHeight)), 5);
}

TEST_F(WinFontTest, WithoutAUsableBitmapNothingDrawsOrMeasures) {
    // A depth of 8 bits gives the font no bitmap to work with. Measuring must then answer 0 and
    // drawing must leave the frame alone, without failing.
    TestFrame bytes(kWidth, kHeight, 8);
    EXPECT_EQ(font.getTextWidth("H"), 0);
    EXPECT_EQ(font.getTextHeight("H"), 0);
    font.drawText("H", 0, 0, 1, -1);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            EXPECT_TRUE(bytes.untouched(x, y));
        }
    }
    EXPECT_EQ(font.spareQuery('a'), 0);
}

}  // namespace
