// Palette look-up tables for 16-bit and 32-bit frames.
#include "engine/2d.h"
#include "engine/palette.h"

#include <gtest/gtest.h>

namespace {

// The tests write colours into vgaPalette, have the look-up tables rebuilt and read single entries
// back. bitsPerPixel picks the table that is built, so it has to be set before setPixelFormatMasks
// or updatePaletteLookup is called. Since depth and palette are globals, the fixture starts from
// an all-black palette and puts the depth back afterwards.
class PaletteLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedBits = bitsPerPixel;
        for (uint8_t& component : vgaPalette) {
            component = 0;
        }
    }
    void TearDown() override { bitsPerPixel = savedBits; }

    static void setEntry(const int32_t index, const uint8_t r, const uint8_t g, const uint8_t b) {
        vgaPalette[index * 3] = r;
        vgaPalette[index * 3 + 1] = g;
        vgaPalette[index * 3 + 2] = b;
    }

    int32_t savedBits = 32;
};

struct Entry16Case {
    uint8_t r, g, b;
    uint16_t pixel;
};

class FiveSixFiveLookupTest : public PaletteLookupTest, public ::testing::WithParamInterface<Entry16Case> {};

TEST_P(FiveSixFiveLookupTest, PacksEachChannelByItsScale) {
    const Entry16Case c = GetParam();
    // The entry must be in place before the masks are set, because setting them builds the table.
    setEntry(7, c.r, c.g, c.b);
    bitsPerPixel = 16;
    setPixelFormatMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(paletteTo16[7], c.pixel);
}

// 8, 4 and 8 are the smallest values that survive: 8 >> 3, 4 >> 2 and 8 >> 3 are each 1, giving
// 0x0800 + 0x0020 + 0x0001 = 0x0821. One less in each channel gives 0.
INSTANTIATE_TEST_SUITE_P(Entries, FiveSixFiveLookupTest,
                         ::testing::Values(Entry16Case{255, 255, 255, 0xFFFF}, Entry16Case{8, 4, 8, 0x0821},
                                           Entry16Case{7, 3, 7, 0x0000}, Entry16Case{255, 0, 0, 0xF800},
                                           Entry16Case{0, 255, 0, 0x07E0}, Entry16Case{0, 0, 255, 0x001F}));

TEST_F(PaletteLookupTest, ThirtyTwoBitEntriesAreTheBytesInPlace) {
    setEntry(9, 1, 2, 3);
    bitsPerPixel = 32;
    setPixelFormatMasks(0xFF0000, 0x00FF00, 0x0000FF);
    EXPECT_EQ(paletteTo32[9], 0x010203u);
    setPixelFormatMasks(0x0000FF, 0x00FF00, 0xFF0000);
    EXPECT_EQ(paletteTo32[9], 0x030201u) << "red in the low byte";
}

TEST_F(PaletteLookupTest, SixteenBitConstantsFollowTheFormat) {
    bitsPerPixel = 16;
    setPixelFormatMasks(0x7C00, 0x03E0, 0x001F);
    // A reference, so the checks after the second format see the new values.
    const SPixel16Constants& c = gPixel16Constants;
    EXPECT_EQ(c.redField, 0x7C00u);
    EXPECT_EQ(c.greenField, 0x03E0u);
    EXPECT_EQ(c.blueField, 0x001Fu);
    EXPECT_EQ(c.redKeptBits, 0xF80000u);
    EXPECT_EQ(c.greenKeptBits, 0xF800u);
    EXPECT_EQ(c.blueKeptBits, 0xF8u);
    // Five bits per channel lose 3 + 3 + 3 = 9 bits. With six green bits, further down, it is 3 +
    // 2 + 3 = 8.
    EXPECT_EQ(c.totalLoss, 9u);
    EXPECT_EQ(c.greenAndBlueLoss, 6u);
    EXPECT_EQ(c.blueLoss, 3u);

    setPixelFormatMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(c.redField, 0xF800u);
    EXPECT_EQ(c.greenField, 0x07E0u);
    EXPECT_EQ(c.redKeptBits, 0xF80000u);
    EXPECT_EQ(c.greenKeptBits, 0xFC00u);
    EXPECT_EQ(c.totalLoss, 8u);
    EXPECT_EQ(c.greenAndBlueLoss, 5u);
}

TEST_F(PaletteLookupTest, EachDepthLeavesTheOtherTableAlone) {
    setEntry(4, 255, 255, 255);
    bitsPerPixel = 16;
    setPixelFormatMasks(0xF800, 0x07E0, 0x001F);
    bitsPerPixel = 32;
    setPixelFormatMasks(0xFF0000, 0x00FF00, 0x0000FF);
    // Both tables now hold white. The depth is still 32, so the update reaches only that table.
    setEntry(4, 0, 0, 0);
    updatePaletteLookup();
    EXPECT_EQ(paletteTo32[4], 0u);
    EXPECT_EQ(paletteTo16[4], 0xFFFF) << "the 16-bit table keeps the old white";
    bitsPerPixel = 8;
    setEntry(4, 255, 255, 255);
    updatePaletteLookup();
    EXPECT_EQ(paletteTo32[4], 0u) << "nothing changes at 8 bits";
}

}  // namespace
