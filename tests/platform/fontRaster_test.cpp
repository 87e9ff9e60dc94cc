// The font rasteriser: face names, widths, ink inside its cell and the encoding.
#include "platform/fontRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plat::font::GlyphImage;
using plat::font::OsFont;
using plat::font::TextEncoding;

// Opens font files and checks that the measurements a face reports agree with the ink it draws. A
// face comes either from OsFont::open, which takes a name and falls back to another font, or from
// OsFont::openFile, which takes a path and gives null on failure. The checks compare sizes, bounds
// and kinds of pixel values instead of exact images, so they do not depend on the precise shape of
// a letter. A usable font must exist at kFallbackFontPath.
TEST(FontRasterTest, FaceNameResolvesOrFallsBackToDejaVu) {
    const auto named = OsFont::open("DejaVu Sans", 14, TextEncoding::Windows1252);
    ASSERT_NE(named, nullptr);
    // Only part of the path is compared, since font folders differ between systems.
    EXPECT_NE(std::string(named->path()).find("DejaVu"), std::string::npos) << named->path();
    const auto unknown = OsFont::open("No Such Face Anywhere", 14, TextEncoding::Windows1252);
    ASSERT_NE(unknown, nullptr) << "an unknown name still gives a face";
    const auto empty = OsFont::open("", 14, TextEncoding::CodePage932);
    ASSERT_NE(empty, nullptr);
    // openFile has no fallback: a missing file gives null, and so does a pixel height of 0.
    EXPECT_EQ(OsFont::openFile("/nonexistent/face.ttf", 14, TextEncoding::Windows1252), nullptr);
    EXPECT_EQ(OsFont::openFile(plat::font::kFallbackFontPath, 0, TextEncoding::Windows1252), nullptr);
}

TEST(FontRasterTest, WidthsAddUpAndTheCellGrowsWithThePixelHeight) {
    const auto small = OsFont::openFile(plat::font::kFallbackFontPath, 10, TextEncoding::Windows1252);
    const auto large = OsFont::openFile(plat::font::kFallbackFontPath, 20, TextEncoding::Windows1252);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // A and V are a classic kerning pair, so the sum would not match if neighbours were moved
    // together.
    EXPECT_EQ(small->textWidth("AV"), small->textWidth("A") + small->textWidth("V")) << "no kerning";
    EXPECT_EQ(small->textWidth(""), 0);
    EXPECT_GT(small->textWidth("W"), small->textWidth("i"));
    EXPECT_GT(large->textWidth("Hello"), small->textWidth("Hello"));
    EXPECT_GE(small->ascent() + small->descent(), 10);
    EXPECT_GT(large->ascent() + large->descent(), small->ascent() + small->descent());
}

TEST(FontRasterTest, TextInkStaysInsideItsCell) {
    const auto face = OsFont::openFile(plat::font::kFallbackFontPath, 14, TextEncoding::Windows1252);
    ASSERT_NE(face, nullptr);
    const int32_t width = face->textWidth("Hg");
    const int32_t height = face->ascent() + face->descent();
    constexpr int32_t kPitch = 40;
    // The mask is larger than the 14 pixel text should need, so ink that leaves the cell lands in
    // the buffer and is noticed.
    std::vector<uint8_t> mask(kPitch * 30, 0);
    face->drawText("Hg", mask.data(), kPitch, 30, kPitch);
    int32_t ink = 0;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < kPitch; ++x) {
            const uint8_t value = mask[y * kPitch + x];
            // drawText gives ink or no ink, without smoothed steps between.
            EXPECT_TRUE(value == 0 || value == 255);
            if (value != 0) {
                ++ink;
                EXPECT_LT(x, width);
                EXPECT_LT(y, height);
            }
        }
    }
    // Without this an empty mask would pass, because the bounds above are checked only where there
    // is ink.
    EXPECT_GT(ink, 20);
    // A 4 x 4 mask inside rows of 8: ink beyond its width and height is dropped.
    std::vector<uint8_t> tiny(8 * 8, 0);
    // The mask is 4 wide but its rows lie 8 bytes apart. Column 5 of row 1 is byte 1 * 8 + 5 = 13,
    // outside the mask yet inside the buffer, so missed clipping shows up as ink there.
    face->drawText("HHHH", tiny.data(), 4, 4, 8);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            if (x >= 4 || y >= 4) {
                EXPECT_EQ(tiny[y * 8 + x], 0) << x << ", " << y;
            }
        }
    }
}

TEST(FontRasterTest, CharactersFollowTheEncoding) {
    const auto face = OsFont::openFile(plat::font::kFallbackFontPath, 14, TextEncoding::Windows1252);
    ASSERT_NE(face, nullptr);
    GlyphImage euro;
    ASSERT_TRUE(face->renderCharacter(0x80, true, euro)) << "0x80 is the euro sign";
    EXPECT_GT(euro.width, 0);
    GlyphImage unassigned;
    EXPECT_FALSE(face->renderCharacter(0x81, true, unassigned));
    GlyphImage smooth;
    GlyphImage mono;
    ASSERT_TRUE(face->renderCharacter('O', true, smooth));
    ASSERT_TRUE(face->renderCharacter('O', false, mono));
    // O is round, so its outline crosses pixels and smoothing must leave values strictly between 0
    // and 255.
    EXPECT_TRUE(std::any_of(smooth.coverage.begin(), smooth.coverage.end(),
                            [](const uint8_t c) { return c > 0 && c < 255; }))
        << "smoothed edges";
    EXPECT_TRUE(std::all_of(mono.coverage.begin(), mono.coverage.end(),
                            [](const uint8_t c) { return c == 0 || c == 255; }));
    // One byte per pixel with no padding at the row ends.
    EXPECT_EQ(smooth.coverage.size(), static_cast<size_t>(smooth.width * smooth.height));
    EXPECT_GT(smooth.top, 0) << "above the baseline";
    GlyphImage space;
    ASSERT_TRUE(face->renderCharacter(' ', true, space));
    // A space succeeds with an empty image; its advance still moves the pen, so success must not
    // be judged by the image size.
    EXPECT_EQ(space.width * space.height, 0);
    EXPECT_GT(space.advance, 0);
}

}  // namespace
