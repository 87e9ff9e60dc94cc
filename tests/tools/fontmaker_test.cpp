// The font maker: glyphs apart inside a power-of-two page, and ranges beyond the table.
#include "TestFolder.h"
#include "engine/CBitFont.h"
#include "engine/CImageFile.h"
#include "tools/fontmaker/fontmaker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The font and its page are written by full path but loaded by bare names, so each test runs with
// its own folder as the current directory.
class FontMakerTest : public ::testing::Test {
protected:
    SFontMakerOptions options(const int32_t pixelHeight) const {
        SFontMakerOptions made;
        made.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        made.pixelHeight = pixelHeight;
        made.descriptorPath = folder.file("data/made.fnt");
        made.pagePath = folder.file("art/made.tif");
        return made;
    }

    // The folder must be declared before inFolder: members are built in this order and destroyed
    // in reverse, so the path exists when the directory is entered and the directory is left
    // before the folder goes.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(FontMakerTest, GlyphsLieApartInsideAPowerOfTwoPage) {
    // The maker writes into folders that exist.
    folder.write("data/.keep", "");
    folder.write("art/.keep", "");
    for (const int32_t height : {9, 30}) {
        std::string error;
        ASSERT_TRUE(makeBitmapFont(options(height), error)) << error;
        CBitFont font;
        font.load("made.fnt");
        CImageFile page;
        page.setFileName("art", "made.tif");
        char message[128] = {};
        ASSERT_EQ(page.load(message, sizeof(message)), 1) << message;
        ASSERT_EQ(page.bitsPerPixel, 8);
        ASSERT_EQ(page.alphaKind, CImageFile::kOpacityPlane);
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 is
        // 64.
        EXPECT_EQ(page.width & (page.width - 1), 0);
        EXPECT_EQ(page.height & (page.height - 1), 0);
        // One cell for each page pixel holds the code of the glyph that covers it, or -1 while it
        // is free.
        std::vector<int32_t> owner(static_cast<size_t>(page.width) * page.height, -1);
        for (int32_t c = 0; c < kFontGlyphs; ++c) {
            const SFontGlyph& g = font.glyphs[c];
            if (g.width == 0 || g.height == 0) {
                continue;
            }
            // These two bounds stop the test on failure, because the loops below index owner
            // without any check of their own.
            ASSERT_LE(g.x + g.width, page.width) << "glyph " << c;
            ASSERT_LE(g.y + g.height, page.height) << "glyph " << c;
            EXPECT_NEAR(g.uLeft * page.width, g.x, 1e-3);
            for (int32_t y = g.y; y < g.y + g.height; ++y) {
                for (int32_t x = g.x; x < g.x + g.width; ++x) {
                    EXPECT_EQ(owner[static_cast<size_t>(y) * page.width + x], -1) << "glyphs " << c << " overlap";
                    owner[static_cast<size_t>(y) * page.width + x] = c;
                }
            }
        }
        // Cells still at -1 lie in no glyph. The opacity plane has its own row pitch, while owner
        // is packed at the page width.
        for (int32_t y = 0; y < page.height; ++y) {
            for (int32_t x = 0; x < page.width; ++x) {
                if (owner[static_cast<size_t>(y) * page.width + x] < 0) {
                    ASSERT_EQ(page.opacity[y * page.opacityPitch + x], 0) << "ink outside every glyph at " << x << ", " << y;
                }
            }
        }
        EXPECT_GT(font.getCharWidth('A'), 0);
        EXPECT_EQ(font.getCharWidth(0x81), 0) << "a code without a character";
    }
}

TEST_F(FontMakerTest, RefusesARangeBeyondTheTable) {
    SFontMakerOptions made = options(12);
    made.last = 256;
    std::string error;
    EXPECT_FALSE(makeBitmapFont(made, error));
    EXPECT_FALSE(error.empty());
    // Fresh options bring back a valid range, so the missing font file is the only reason left to
    // refuse. The error text still holds the first refusal, so just the result is checked here.
    made = options(12);
    made.fontFile = folder.file("none.ttf");
    EXPECT_FALSE(makeBitmapFont(made, error));
}

}  // namespace
