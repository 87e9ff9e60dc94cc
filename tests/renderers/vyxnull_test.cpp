// The display-less back end: textures in memory, 16-bit frames, frame dumps and clears.
#include "TestFolder.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "renderers/common/backEnd.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These tests check what the null back end holds in memory: uploaded texels, the back buffer and
// the frames it writes out. Most set a video mode first, clear to a known colour and then compare
// single pixels, indexed as row times width plus column. The back buffer stays in 0x00RRGGBB
// whatever the mode, so 16-bit frames go through the 5-6-5 conversions that the last test covers
// alone.
class NullBackEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        // A global, set here so that no test inherits the depth an earlier one left.
        bitsPerPixel = 32;
    }
    void TearDown() override { resetRendererBinding(); }
};

TEST_F(NullBackEndTest, KeepsUploadedTexturesInMemory) {
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<uint8_t> palette(768, 0);
    std::vector<uint8_t> opacity(10, 0xFF);
    STextureEntry entry = smallTextureEntry(kTextureTypeOpacityMap, 0, pixels, palette, opacity);
    const uintptr_t texture = APIDLLallocateTexture(&entry);
    ASSERT_NE(texture, 0u);
    APIDLLuploadTexture(texture, &entry);
    EXPECT_EQ(vyxnull::textureTexels(texture), pixels) << "both levels";
    EXPECT_EQ(APIDLLgetTextureInfo(0), 1);
    APIDLLfreeTexture(texture);
    EXPECT_EQ(vyxnull::textureCount(), 0);
    // The freed handle is still just a number, and looking it up gives an empty list.
    EXPECT_THAT(vyxnull::textureTexels(texture), ::testing::IsEmpty());
}

TEST_F(NullBackEndTest, SixteenBitModeLendsFiveSixFiveRows) {
    ASSERT_EQ(setRendererVideoMode(8, 4, 16, nullptr), 1);
    APIDLLclear(kRendererClearColour, 0x00FF0000);
    ASSERT_EQ(lockFrame(), 1);
    // The last pixel of the last row, which shows that the whole frame was converted when it was
    // lent: full red packs to 31 << 11 = 0xF800.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(frameRows[3])[7], 0xF800);
    reinterpret_cast<uint16_t*>(frameRows[1])[2] = 0x07E0;
    // Unlocking carries the written row back: 0x07E0 at column 2 of row 1 becomes 0x0000FF00 in
    // element 10.
    unlockFrame(1);
    EXPECT_EQ(vyxnull::backBuffer()[1 * 8 + 2], 0x0000FF00u);
    EXPECT_EQ(vyxnull::backBuffer()[0], 0x00FF0000u);
}

TEST_F(NullBackEndTest, DumpsShownFramesAsTga) {
    TestFolder folder;
    // Has to be set before the frame is presented, as that is when the file is written.
    vyxnull::options().dumpFolder = folder.path();
    ASSERT_EQ(setRendererVideoMode(4, 2, 32, nullptr), 1);
    APIDLLclear(kRendererClearColour, 0xFF112233);
    EXPECT_EQ(presentFrame(1), 1);
    EXPECT_EQ(vyxnull::frameCount(), 1);
    const std::string tga = readFile(folder.file("frame00001.tga"));
    ASSERT_EQ(tga.size(), 18u + 4 * 2 * 3);
    const std::string header = tga.substr(0, 18);
    // The length is given because the header contains zero bytes, at which a plain literal would
    // be cut off.
    EXPECT_EQ(header, std::string("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\2\0\x18\x20", 18));
    EXPECT_EQ(tga.substr(18, 3), "\x33\x22\x11") << "blue, green, red";
}

TEST_F(NullBackEndTest, ClearKeepsToTheViewport) {
    ASSERT_EQ(setRendererVideoMode(8, 4, 32, nullptr), 1);
    APIDLLclear(kRendererClearColour, 0x00111111);
    // The values are edges, not a size: left 2, top 1, right 20, bottom 3, the last two exclusive.
    // Cut to the 8 x 4 frame, that leaves columns 2..7 of rows 1 and 2, so row 3 keeps the first
    // colour.
    APIDLLsetViewport(2.0f, 1.0f, 20.0f, 3.0f, 1.0f, 100.0f);
    APIDLLclear(kRendererClearColour | kRendererClearDepth, 0xFF222222);
    const std::vector<uint32_t>& frame = vyxnull::backBuffer();
    EXPECT_EQ(frame[1 * 8 + 1], 0x00111111u);
    EXPECT_EQ(frame[1 * 8 + 2], 0x00222222u);
    EXPECT_EQ(frame[2 * 8 + 7], 0x00222222u) << "a viewport past the frame ends at its edge";
    EXPECT_EQ(frame[3 * 8 + 2], 0x00111111u);
    EXPECT_EQ(vyxnull::renderState().viewport[5], 100.0f);
    // The size is the same as before, yet setting the mode still replaces the viewport.
    ASSERT_EQ(setRendererVideoMode(8, 4, 32, nullptr), 1);
    EXPECT_EQ(vyxnull::renderState().viewport[2], 8.0f) << "a new mode is viewed whole";
}

// unpacked is separate from pixel because packing drops low bits. For 0x00808080 the channels
// become 16, 32 and 16, packed as 0x8410. They come back as 0x84, 0x82 and 0x84, since green keeps
// six bits and the others five.
struct PixelCase {
    uint32_t pixel;
    uint16_t packed;
    uint32_t unpacked;
};

class FiveSixFiveTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(FiveSixFiveTest, ConvertsBothWays) {
    EXPECT_EQ(backend::to565(GetParam().pixel), GetParam().packed);
    EXPECT_EQ(backend::from565(GetParam().packed), GetParam().unpacked);
}

INSTANTIATE_TEST_SUITE_P(Pixels, FiveSixFiveTest,
                         ::testing::Values(PixelCase{0x00FFFFFF, 0xFFFF, 0x00FFFFFF}, PixelCase{0, 0, 0},
                                           PixelCase{0x00FF0000, 0xF800, 0x00FF0000},
                                           PixelCase{0x0000FF00, 0x07E0, 0x0000FF00},
                                           PixelCase{0x000000FF, 0x001F, 0x000000FF},
                                           PixelCase{0x00808080, 0x8410, 0x00848284}));

}  // namespace
