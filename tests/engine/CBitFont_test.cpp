// Bitmap fonts: loading descriptors, measuring strings, drawing glyphs as quads and in software.
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/COSFont.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "tools/fontmaker/fontmaker.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A font of the operating system that records what reaches it.
class RecordingOSFont : public COSFont {
public:
    // The counter is optional: a test that does not care who deletes the font passes nothing and
    // the destructor counts nothing.
    explicit RecordingOSFont(int32_t* deletions = nullptr) : mDeletions(deletions) {}
    ~RecordingOSFont() override {
        if (mDeletions != nullptr) {
            ++*mDeletions;
        }
    }
    // Joins the arguments as text@x,y colour value, so a test can compare a whole call, and the
    // order of calls, as strings.
    int32_t drawText(const char* text, int32_t atX, int32_t atY, uint32_t colour, int32_t value) override {
        drawn.push_back(std::string(text) + "@" + std::to_string(atX) + "," + std::to_string(atY) + " " +
                        std::to_string(colour) + " " + std::to_string(value));
        return 0;
    }
    // A fixed 7 pixels for each character, unlike the glyph widths of the known font, shows which
    // of the two fonts did the measuring.
    int32_t getTextWidth(const char* text) override { return 7 * static_cast<int32_t>(std::string(text).size()); }
    int32_t getTextHeight(const char*) override { return 17; }
    // The added 1000 tells this answer apart from both the character itself and the 0 given
    // outside OS-font mode.
    int32_t spareQuery(int32_t c) override { return c + 1000; }

    std::vector<std::string> drawn;

private:
    // Not owned. The counter has to outlive the font, since it is written from the destructor.
    int32_t* mDeletions;
};

// Starts every test in software mode at full opacity, with the known descriptor under data and its
// page under art. Derived fixtures switch to a frame or to the back end on top of this.
class BitFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        hardwareActive = 0;
        // Both alpha values are globals that some tests lower, so they are set again before each
        // test.
        CMini3D::alpha = 1.0f;
        spanAlpha = 255;
        initTextureCache(64);
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
    }
    void TearDown() override {
        killTextureCache();
        hardwareActive = 0;
    }

    // Loads a descriptor written under the name.
    void loadText(CBitFont& font, const std::string& name, const std::string& text) {
        // Written under data but loaded by its bare name, since load looks there itself.
        folder.write("data/" + name, text);
        font.load(name.c_str());
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(BitFontTest, LoadReadsMetricsGlyphsAndNamesThePage) {
    CBitFont font;
    EXPECT_EQ(font.load("known.fnt"), 1);
    EXPECT_EQ(font.spacing, 1);
    EXPECT_EQ(font.lineHeight, 10);
    EXPECT_EQ(font.lineGap, 2);
    EXPECT_EQ(font.shadowDx, 2);
    EXPECT_EQ(font.shadowDy, 1);
    constexpr int32_t kW = 'W';
    // The known page sets glyphs on a grid 16 pixels apart with 16 to a row. 'W' is code 87, in
    // column 87 % 16 = 7, so its x is 112.
    EXPECT_EQ(font.glyphs[kW].x, (kW % 16) * 16);
    EXPECT_EQ(font.glyphs[kW].width, 8);
    EXPECT_NEAR(font.glyphs[kW].uRight, knownGlyph(kW).uRight, 1e-6);
    // The descriptor covers codes 32 to 126, so 31 and 127 are the nearest codes on either side of
    // the range.
    EXPECT_EQ(font.glyphs[31].width, 0) << "glyphs outside the range stay zero";
    EXPECT_EQ(font.glyphs[127].width, 0);
    EXPECT_EQ(font.maxWidth, 8);
    EXPECT_EQ(font.maxHeight, 8);
    EXPECT_FLOAT_EQ(font.depth, 1.1f);
    // The reciprocal of the depth, 1 / 1.1, kept ready for the rhw of the quad vertices.
    EXPECT_FLOAT_EQ(font.recipDepth, 0.90909094f);
    EXPECT_STREQ(font.page.name, "known.tif");
    EXPECT_EQ(font.vertexCount, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(font.vertices) % 32, 0u) << "the vertices start on a 32-byte boundary";
    ASSERT_EQ(CBitFont::fontCount, 1);
    EXPECT_EQ(CBitFont::fontList[0], &font);
}

// The line height is the metric that starts at 0 and becomes 10 with the known descriptor. A font
// that was never loaded is not in the list, so flushAll has no reason to reach it.
TEST_F(BitFontTest, ConstructorAndResetGiveTheDefaults) {
    CBitFont font;
    EXPECT_EQ(font.spacing, 1);
    EXPECT_EQ(font.lineGap, 2);
    EXPECT_EQ(font.shadowDx, 2);
    EXPECT_EQ(font.shadowDy, 1);
    EXPECT_EQ(font.lineHeight, 0);
    EXPECT_FLOAT_EQ(font.depth, 0.0f);
    EXPECT_EQ(CBitFont::fontCount, 0) << "only loading adds a font to the list";
}

TEST_F(BitFontTest, DestructionAndReleaseLeaveTheFontList) {
    int32_t deletions = 0;
    auto first = std::make_unique<CBitFont>();
    CBitFont second;
    // Loaded first, so it takes slot 0. When it is destroyed, second must move down into that slot
    // and leave no gap.
    first->load("known.fnt");
    second.load("known.fnt");
    // Allocated with new because the destructor of CBitFont deletes the attached font.
    first->osFont = new RecordingOSFont(&deletions);
    first.reset();
    EXPECT_EQ(deletions, 1) << "the destructor deletes the attached font";
    ASSERT_EQ(CBitFont::fontCount, 1);
    EXPECT_EQ(CBitFont::fontList[0], &second);

    // A local object, which the font must not delete. release therefore has to clear osFont
    // without deleting it, or the destructor of second would later delete an object that was not
    // made with new.
    RecordingOSFont kept(&deletions);
    second.osFont = &kept;
    second.release();
    EXPECT_EQ(deletions, 1) << "release keeps the attached font";
    EXPECT_EQ(second.osFont, nullptr);
    EXPECT_EQ(CBitFont::fontCount, 0);
}

// text is the whole descriptor and message the part of the error output that must appear. name
// serves to point out the failing row.
struct DescriptorErrorCase {
    const char* name;
    std::string text;
    const char* message;
};

TEST_F(BitFontTest, DamagedDescriptorsStopTheProgram) {
    // The metrics are spacing, line height, line gap and the two shadow offsets, followed by the
    // first and last code and the number of glyph lines. 40 lines for codes 32 to 126 are too few,
    // as 95 are needed. A count of 0 lets a case append its own single glyph line for the range
    // 32,32.
    const DescriptorErrorCase cases[] = {
        {"version 2", knownDescriptor("2"), "bad.fnt is wrong version"},
        {"no version", "; c\n", "bad.fnt is corrupt"},
        {"four metrics", knownDescriptor("1", "1,10,2,2"), "bad.fnt is corrupt"},
        {"one code", knownDescriptor("1", "1,10,2,2,1", "32"), "bad.fnt is corrupt"},
        {"glyph lines end early", knownDescriptor("1", "1,10,2,2,1", "32,126", 40), "bad.fnt is corrupt"},
        {"first below 0", knownDescriptor("1", "1,10,2,2,1", "-1,126"), "bad.fnt is corrupt"},
        {"last above 255", knownDescriptor("1", "1,10,2,2,1", "32,256"), "bad.fnt is corrupt"},
        {"first after last", knownDescriptor("1", "1,10,2,2,1", "126,32"), "bad.fnt is corrupt"},
        {"negative width", knownDescriptor("1", "1,10,2,2,1", "32,32", 0) + "0,0, -4,7, 0, 0,0, 0,0\n",
         "bad.fnt is corrupt"},
        {"glyph left of the page", knownDescriptor("1", "1,10,2,2,1", "32,32", 0) + "-3,0, 4,7, 0, 0,0, 0,0\n",
         "bad.fnt is corrupt"},
        {"line height beyond any page", knownDescriptor("1", "1,2147483647,2,2,1"), "bad.fnt is corrupt"},
        {"negative line height", knownDescriptor("1", "1,-10,2,2,1"), "bad.fnt is corrupt"},
        {"line gap beyond any page", knownDescriptor("1", "1,10,2147483647,2,1"), "bad.fnt is corrupt"},
        {"spacing beyond any page", knownDescriptor("1", "-2147483647,10,2,2,1"), "bad.fnt is corrupt"},
        {"shadow beyond any page", knownDescriptor("1", "1,10,2,2,100000"), "bad.fnt is corrupt"},
        {"glyph offset beyond any page",
         knownDescriptor("1", "1,10,2,2,1", "32,32", 0) + "0,0, 4,7, 2147483647, 0,0, 0,0\n", "bad.fnt is corrupt"},
    };
    for (const DescriptorErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each load runs in a child process, so a font that was half read never enters the list of
        // the test process.
        EXPECT_EXIT(
            {
                CBitFont font;
                loadText(font, "bad.fnt", c.text);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message));
    }
    EXPECT_EXIT(
        {
            CBitFont font;
            font.load("missing.fnt");
        },
        ::testing::ExitedWithCode(1), HasSubstr("Can't open missing.fnt"));
}

TEST_F(BitFontTest, TheTwentyFirstFontIsTooMany) {
    EXPECT_EXIT(
        {
            std::vector<std::unique_ptr<CBitFont>> fonts;
            for (int32_t i = 0; i < kMaxFonts; ++i) {
                // Fonts enter the global list by address, so they live on the heap where growth of
                // the vector cannot move them. The marker printed after the loop and the error
                // text are matched as one string, which proves that the twentieth load passed and
                // the next one failed.
                fonts.push_back(std::make_unique<CBitFont>());
                fonts.back()->load("known.fnt");
            }
            std::fprintf(stderr, "twenty loaded\n");
            CBitFont extra;
            extra.load("known.fnt");
        },
        ::testing::ExitedWithCode(1), HasSubstr("twenty loaded\nVeltmoor: Too many fonts"));
}

TEST_F(BitFontTest, StringWidthIsTheWidestLine) {
    CBitFont font;
    font.load("known.fnt");
    // Spacing of 1 goes between glyphs and is left off after the last: "AB" is 5 + 1 + 5 = 11,
    // "WWW" 3 x 8 + 2 = 26. Two glyphs without width still leave one gap, so their line is 1 wide.
    // A line feed ends the measure of its line and adds nothing, unlike the carriage return.
    const struct {
        const char* text;
        int32_t width;
    } cases[] = {
        {"", 0},
        {"A", 5},
        {"AB", 11},
        {"A B", 15},
        {"AB\nWWW", 26},
        {"WWW\nAB", 26},
        {"A\r", 6},  // a carriage return counts, with its spacing
        {"A\n", 5},
        {"\x01\x01", 1},  // glyphs without width still take their spacing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font.getStringWidth(c.text), c.width) << '"' << c.text << '"';
    }
}

TEST_F(BitFontTest, StringHeightFollowsGlyphsOrLines) {
    CBitFont font;
    font.load("known.fnt");
    // One line is as high as its lowest-reaching glyph, offset included: 'A' is 1 + 7 = 8, 'g' 3 +
    // 8 = 11. As soon as there is a line feed the glyphs no longer matter and the result is lines
    // x 10 + gaps x 2: 22 for two lines, 34 for three. A feed at the end counts as starting a
    // line.
    const struct {
        const char* text;
        int32_t height;
    } cases[] = {
        {"", 0},
        {"A", 8},
        {"Ag", 11},
        {"..", 8},
        {"\x01", 0},
        {"A\n", 22},  // line height + gap + line height
        {"A\nB\nC", 34},
        {"\n", 22},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font.getStringHeight(c.text), c.height) << '"' << c.text << '"';
    }
}

TEST_F(BitFontTest, CharacterQueriesAnswerZeroOutsideTheTable) {
    CBitFont font;
    font.load("known.fnt");
    EXPECT_EQ(font.getCharWidth('g'), 5);
    EXPECT_EQ(font.getCharHeight('g'), 11);
    EXPECT_EQ(font.getCharOffset('g'), 3);
    // The values just below and just above the table of 256 entries, and one far below, so a code
    // is not wrapped round to a valid entry.
    for (const int32_t c : {-1, 256, -129}) {
        EXPECT_EQ(font.getCharWidth(c), 0);
        EXPECT_EQ(font.getCharHeight(c), 0);
        EXPECT_EQ(font.getCharOffset(c), 0);
    }
    font.setSpaceWidth(10);
    EXPECT_EQ(font.getSpaceWidth(), 10);
    EXPECT_EQ(font.osFontQuery('A'), 0) << "not in OS-font mode";
}

TEST_F(BitFontTest, CharOffsetsCoverTheRangeHeldToTheTable) {
    CBitFont font;
    font.load("known.fnt");
    // With a single code the change covers just that glyph. With two, both ends are included, so
    // 'd' keeps its offset of 1.
    font.setCharOffsets(4, 'a');
    EXPECT_EQ(font.getCharOffset('a'), 4);
    EXPECT_EQ(font.getCharOffset('b'), 1);
    font.setCharOffsets(-2, 'b', 'c');
    EXPECT_EQ(font.getCharOffset('b'), -2);
    EXPECT_EQ(font.getCharOffset('c'), -2);
    EXPECT_EQ(font.getCharOffset('d'), 1);
    // The range -50 to 1000 is held to 0 to 255, and the first and last entries show that both
    // ends were still reached.
    font.setCharOffsets(9, -50, 1000);
    EXPECT_EQ(font.glyphs[0].offset, 9);
    EXPECT_EQ(font.glyphs[255].offset, 9);
}

// Software drawing into a 32-bit frame.
class BitFontDrawingTest : public BitFontTest {
protected:
    void SetUp() override {
        // The base must run first: it writes the descriptor that the next line loads.
        BitFontTest::SetUp();
        font.load("known.fnt");
    }

    // The frame's pixels as rows: '.' untouched, 'a'.. the palette letter, '?' anything else.
    std::vector<std::string> picture() const { return frame.picture(); }

    CBitFont font;
    // Drawing goes to the frame made most recently, without being passed to the font. A test that
    // needs another size or depth simply makes its own.
    TestFrame frame{24, 14, 32};
};

TEST_F(BitFontDrawingTest, GlyphsBlendOnlyWhereThePageIsOpaque) {
    // The result is how far the pen moved, with the spacing after the last glyph included: 6 + 6 +
    // 3 = 15.
    EXPECT_EQ(font.drawString("AB.", 1, 2, 3, kFontNoShadow), 6 + 6 + 3);
    // Full opacity at the 3D layer's full alpha blends 254/256 of the colour over the frame.
    const uint32_t ink = frame.pixel(1, 3);
    const uint32_t colour = paletteTo32[3];
    for (const int32_t shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int32_t>(ink >> shift & 255), static_cast<int32_t>(colour >> shift & 255), 2);
    }
    // The picture is built from the metrics: 'A' covers columns 1 to 5 and 'B' 7 to 11, in rows 3
    // to 9, since the offset of 1 lowers them from y 2. The dot covers columns 13 and 14 in rows 8
    // and 9.
    std::vector<std::string> expected(14, std::string(24, '.'));
    for (int32_t y = 3; y < 10; ++y) {
        for (int32_t x = 1; x < 6; ++x) {
            expected[y][x] = 'x';
        }
        for (int32_t x = 7; x < 12; ++x) {
            expected[y][x] = 'x';
        }
    }
    for (int32_t y = 8; y < 10; ++y) {
        expected[y][13] = expected[y][14] = 'x';
    }
    std::vector<std::string> drawn(14, std::string(24, '.'));
    for (int32_t y = 0; y < 14; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            if (!frame.untouched(x, y)) {
                // Every touched pixel must have the same colour, so the edges of a glyph are not
                // shaded.
                EXPECT_EQ(frame.pixel(x, y), ink) << x << ", " << y;
                drawn[y][x] = 'x';
            }
        }
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(frame.guardsIntact());
}

TEST_F(BitFontDrawingTest, ShadowIsDrawnFirstAndCoveredByTheText) {
    font.drawString("A", 1, 1, 3, 9);
    // The text covers columns 1 to 5 and rows 2 to 8. The shadow lies 2 right and 1 down, columns
    // 3 to 7 and rows 3 to 9, so its corner is at (7, 9) and clear of the text.
    const uint32_t shadow = frame.pixel(1 + 2 + 4, 1 + 1 + 7);  // the shadow's bottom-right pixel
    const uint32_t text = frame.pixel(1, 2);
    EXPECT_NE(shadow, text);
    EXPECT_EQ(frame.pixel(4, 4), text) << "the text covers the shadow where they overlap";
    EXPECT_TRUE(frame.untouched(2, 8 + 1)) << "the shadow starts 2 right";
    EXPECT_EQ(frame.pixel(3, 9), shadow);
}

TEST_F(BitFontDrawingTest, LineFeedStartsTheNextLineAtTheStart) {
    // 30 rows, because the second line starts at 12 and would run out of the 14 rows of the usual
    // frame.
    TestFrame tall(24, 30, 32);
    // The result follows the pen on the last line, 6 for one letter, and not the wider first line.
    EXPECT_EQ(font.drawString("AB\nA", 2, 0, 3, kFontNoShadow), 6);
    EXPECT_FALSE(tall.untouched(2, 1 + 12)) << "line height 10 + gap 2 lower";
    EXPECT_TRUE(tall.untouched(2, 12));
    EXPECT_TRUE(tall.untouched(8, 1 + 12)) << "one letter on the second line";
}

TEST_F(BitFontDrawingTest, GlyphTouchingTheClipEdgeFromOutsideIsNotDrawn) {
    // The clip edges are inclusive. At x 2 the glyph would end in column 6, and at y 1 in row 8,
    // each one past the edge. Such a glyph is left out whole instead of being cut. At (1, 0) it
    // ends exactly at (5, 7) and is drawn.
    clipRight = 5;
    clipBottom = 7;
    EXPECT_EQ(font.drawString("A", 2, 0, 3, kFontNoShadow), 6) << "the pen still moves";
    EXPECT_EQ(font.drawString("A", 0, 1, 3, kFontNoShadow), 6);
    for (int32_t y = 0; y < 14; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            EXPECT_TRUE(frame.untouched(x, y)) << x << ", " << y;
        }
    }
    font.drawString("A", 1, 0, 3, kFontNoShadow);
    EXPECT_FALSE(frame.untouched(5, 7)) << "a glyph ending on the clip edges is drawn";
}

TEST_F(BitFontDrawingTest, ColourCodesSelectTrueAlternateOrPaletteColours) {
    CBitFont::setTrueColor(0xC08040);
    CBitFont::setAltColor(0x00204060);
    font.drawString("A", 0, 0, kFontTrueColour, kFontNoShadow);
    font.drawString("A", 6, 0, kFontAltColour, kFontNoShadow);
    font.drawString("A", 12, 0, -1, kFontNoShadow);
    // Blending does not quite reach the full colour, so each channel may be off by 2.
    const auto near = [](const uint32_t pixel, const uint32_t colour) {
        for (const int32_t shift : {0, 8, 16}) {
            if (std::abs(static_cast<int32_t>(pixel >> shift & 255) - static_cast<int32_t>(colour >> shift & 255)) > 2) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(frame.pixel(0, 1), 0xC08040));
    EXPECT_TRUE(near(frame.pixel(6, 1), 0x204060));
    EXPECT_TRUE(near(frame.pixel(12, 1), paletteTo32[255])) << "other negative codes take palette entry code & 255";
}

TEST_F(BitFontDrawingTest, HalfAlphaBlendsHalfTheColour) {
    spanAlpha = 128;
    // A known black pixel makes the frame's share of the blend 0, so the result depends on the
    // text colour and the alpha alone.
    frame.setPixel(1, 1, 0);
    CBitFont::setTrueColor(0xFFFFFF);
    font.drawString("A", 1, 0, kFontTrueColour, kFontNoShadow);
    // a = 255 x 128 / 256 = 127; (127 x 255 + 128 x 0) >> 8 = 126.
    EXPECT_EQ(frame.pixel(1, 1), 0x7E7E7Eu);
}

TEST_F(BitFontDrawingTest, NothingIsDrawnBelowThirtyTwoBits) {
    // The pen still moves by 2 x 6 = 12, so layout does not depend on the depth of the frame even
    // though no pixel changes.
    TestFrame wordFrame(24, 14, 16);
    EXPECT_EQ(font.drawString("AB", 0, 0, 3, kFontNoShadow), 12);
    for (int32_t y = 0; y < 14; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            EXPECT_TRUE(wordFrame.untouched(x, y));
        }
    }
}

TEST_F(BitFontDrawingTest, GlyphRectangleBeyondThePageIsNotRead) {
    std::string text = knownDescriptor("1", "1,10,2,2,1", "65,66", 0);
    text += "252,0, 5,7, 1, 0,0, 0,0\n";    // runs past the page's right edge
    text += "0,252, 5,7, 1, 0,0, 0,0\n";    // and past its bottom
    CBitFont outside;
    loadText(outside, "outside.fnt", text);
    // Takes its name from the descriptor, outside.fnt. It can be written after the load, because
    // loading just notes the name of the page.
    folder.write("art/outside.tif", blockPage());
    // Both glyphs still move the pen by 5 + 1, so a glyph that is not drawn keeps its place in the
    // line.
    EXPECT_EQ(outside.drawString("AB", 0, 0, 3, kFontNoShadow), 12);
    for (int32_t y = 0; y < 14; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            EXPECT_TRUE(frame.untouched(x, y)) << x << ", " << y;
        }
    }
}

TEST_F(BitFontDrawingTest, AlignedFormsPlaceTheText) {
    // The first and last inked columns of what the call draws on a fresh frame.
    const auto inkColumns = [](const auto& draw) {
        TestFrame fresh(24, 14, 32);
        draw();
        std::pair<int32_t, int32_t> columns{-1, -1};
        for (int32_t x = 0; x < 24; ++x) {
            for (int32_t y = 0; y < 14; ++y) {
                if (!fresh.untouched(x, y)) {
                    columns.first = columns.first < 0 ? x : columns.first;
                    columns.second = x;
                }
            }
        }
        return columns;
    };
    // "AB" is 11 wide, so it starts at 20 - 11 + 1 = 10.
    EXPECT_EQ(inkColumns([this] { font.printRight(20, 0, 3, kFontNoShadow, "AB"); }), std::make_pair(10, 20))
        << "the last pixel lies on x";
    EXPECT_EQ(inkColumns([this] { font.printCentered(10, 0, 3, kFontNoShadow, "A"); }), std::make_pair(8, 12))
        << "width 5 starts at x - (5 - 1) / 2";
    // (0 + 20 - 5 + 1) / 2 = 8, so the letter covers columns 8 to 12.
    EXPECT_EQ(inkColumns([this] { font.printfCenteredBetween(0, 20, 0, 3, kFontNoShadow, "%c", 'A'); }),
              std::make_pair(8, 12))
        << "(0 + 20 - 5 + 1) / 2";
    EXPECT_EQ(inkColumns([this] { font.printLeft(3, 0, 3, kFontNoShadow, "A"); }), std::make_pair(3, 7));
}

TEST_F(BitFontDrawingTest, FormattedFormsFormatFirst) {
    // The text is centred between these two inclusive edges. It covers columns 5 to 18, and the
    // columns on either side are checked to be empty.
    clipLeft = 2;
    clipRight = 21;
    font.printfCenteredInClip(0, 3, kFontNoShadow, "%d%s", 7, "W");
    // "7W" is 5 + 1 + 8 = 14 wide: (2 + 21 - 14 + 1) / 2 = 5.
    EXPECT_TRUE(frame.untouched(4, 1));
    EXPECT_FALSE(frame.untouched(5, 1));
    EXPECT_FALSE(frame.untouched(18, 1));
    EXPECT_TRUE(frame.untouched(19, 1));
    // Longer than the format buffer. One place of the buffer goes to the terminator and each
    // letter moves the pen by 6. The position lies outside the frame, so the returned pen movement
    // is what gets checked.
    const std::string longText(5000, 'A');
    EXPECT_EQ(font.printfLeft(100, 100, 3, kFontNoShadow, "%s", longText.c_str()), (kFontFormatBufferSize - 1) * 6)
        << "the formatted text is cut to its buffer";
}

// The back-end path: quads collect in the font's buffers and reach the display-less back end.
class BitFontQuadTest : public BitFontTest {
protected:
    void SetUp() override {
        BitFontTest::SetUp();
        // Loaded before the video mode is set, and the log is cleared last, so it holds just the
        // lists that the test causes.
        font.load("known.fnt");
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        ASSERT_EQ(hardwareActive, 1);
        vyxnull::clearCalls();
    }
    void TearDown() override {
        // The binding goes first, while the texture cache that the base tears down still exists.
        resetRendererBinding();
        BitFontTest::TearDown();
    }

    CBitFont font;
};

TEST_F(BitFontQuadTest, EachGlyphBecomesAQuadHalfAPixelUpAndLeft) {
    // Red equals the index and the other channels are constant, so the red byte of a vertex colour
    // reveals which palette entry was used.
    for (int32_t i = 0; i < 256; ++i) {
        vgaPalette[i * 3] = static_cast<uint8_t>(i);
        vgaPalette[i * 3 + 1] = 0x22;
        vgaPalette[i * 3 + 2] = 0x33;
    }
    CMini3D::alpha = 0.5f;
    // 'A' moves the pen by 6, the space by 4 and 'W' by 9. The space makes no quad, so two quads
    // give 8 vertices and 12 indices.
    EXPECT_EQ(font.drawString("A W", 10, 20, 7, kFontNoShadow), 6 + 4 + 9);
    ASSERT_EQ(font.vertexCount, 8) << "the space draws nothing";
    ASSERT_EQ(font.indexCount, 12);
    const SFontGlyph a = knownGlyph('A');
    const SVertexD3DTL& topLeft = font.vertices[0];
    EXPECT_FLOAT_EQ(topLeft.sx, 9.5f);
    // 20 plus the glyph's offset of 1, less the half pixel. Width 5 and height 7 from there give
    // the opposite corner at (14.5, 27.5).
    EXPECT_FLOAT_EQ(topLeft.sy, 20.5f);
    EXPECT_NEAR(topLeft.u, a.uLeft, 1e-6);
    EXPECT_NEAR(topLeft.v, a.vTop, 1e-6);
    EXPECT_FLOAT_EQ(topLeft.z, 1.1f);
    EXPECT_FLOAT_EQ(topLeft.rhw, 0.90909094f);
    EXPECT_EQ(topLeft.color, 0x7F072233u) << "alpha 0.5 x 255 truncated, palette entry 7";
    EXPECT_EQ(topLeft.specular, 0u);
    const SVertexD3DTL& bottomRight = font.vertices[2];
    EXPECT_FLOAT_EQ(bottomRight.sx, 14.5f);
    EXPECT_FLOAT_EQ(bottomRight.sy, 27.5f);
    EXPECT_NEAR(bottomRight.u, a.uRight, 1e-6);
    EXPECT_NEAR(bottomRight.v, a.vBottom, 1e-6);
    EXPECT_FLOAT_EQ(font.vertices[4].sx, 10.0f + 6 + 4 - 0.5f) << "W after the space's spacing + width";
    // Each quad is two triangles over four corners, which share the edge from its first to its
    // third corner. The second quad repeats the pattern 4 higher.
    EXPECT_THAT(std::vector<uint16_t>(font.indices, font.indices + 12),
                ElementsAre(0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7));
    font.flush();
    EXPECT_EQ(font.vertexCount, 0);
    EXPECT_EQ(font.indexCount, 0);
}

TEST_F(BitFontQuadTest, QuadColourComesFromTheCode) {
    CBitFont::setTrueColorRGB(0x11, 0x22, 0x33);
    font.drawString("A", 0, 0, kFontTrueColour, kFontNoShadow);
    font.drawString("A", 0, 0, -1, kFontNoShadow);
    font.drawString("A", 0, 0, -3, kFontNoShadow);
    // Each quad has four vertices, so 0, 4 and 8 are the first corners of the three letters. Full
    // alpha gives the FF on top. In software the code -1 picks palette entry 255 instead of white.
    EXPECT_EQ(font.vertices[0].color, 0xFF112233u);
    EXPECT_EQ(font.vertices[4].color, 0xFFFFFFFFu) << "white for other negative codes";
    EXPECT_EQ(font.vertices[8].color, 0xFFFFFFFFu);
}

TEST_F(BitFontQuadTest, TheFullIndexBufferIsDrawnBeforeTheNextQuad) {
    // 166 quads need 664 vertices and 996 indices, and one more would need 1002 indices. The next
    // letter therefore sends the 332 waiting triangles out and starts again with its own 4
    // vertices and 6 indices.
    const std::string many(166, 'A');
    font.drawString(many.c_str(), 0, 0, 3, kFontNoShadow);
    EXPECT_EQ(font.vertexCount, 664);
    EXPECT_EQ(font.indexCount, 996);
    EXPECT_TRUE(vyxnull::lists().empty()) << "nothing reaches the back end before the buffers fill";
    font.drawString("A", 0, 0, 3, kFontNoShadow);
    EXPECT_EQ(font.vertexCount, 4) << "the 166 quads went out and the buffers started again";
    EXPECT_EQ(font.indexCount, 6);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].name, "polyListD3DTL");
    EXPECT_EQ(vyxnull::lists()[0].count, 664);
    EXPECT_EQ(vyxnull::lists()[0].triangles, 332);
    font.flush();
    ASSERT_EQ(vyxnull::lists().size(), 2u);
    EXPECT_EQ(vyxnull::lists()[1].triangles, 2);
}

TEST_F(BitFontQuadTest, FlushDrawsWithThePageBlendedAndRestoresTheState) {
    font.drawString("AB", 0, 0, 3, kFontNoShadow);
    font.flush();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    // The flags recorded with the list show the state during the draw, while the checks on CMini3D
    // below show the state after it. Blending must be on for the text and off again for whatever
    // is drawn next.
    EXPECT_NE(vyxnull::lists()[0].flags & kRenderBlended, 0) << "alpha blending is on for the text";
    EXPECT_EQ(vyxnull::lists()[0].flags & kRenderFog, 0);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_TRUE(isTextureCached(&font.page)) << "the page was made current";
    // The second flush needs an empty log, or the list of the first one would still be found.
    vyxnull::clearCalls();
    font.flush();
    EXPECT_TRUE(vyxnull::lists().empty()) << "an empty font draws nothing";
}

TEST_F(BitFontQuadTest, FlushAllEmptiesEveryFont) {
    CBitFont other;
    // Loading puts this font in the global list as well, which is how flushAll finds it.
    other.load("known.fnt");
    font.drawString("AB", 0, 0, 3, kFontNoShadow);
    other.drawString("A", 0, 0, 3, kFontNoShadow);
    CBitFont::flushAll();
    EXPECT_EQ(font.vertexCount, 0);
    EXPECT_EQ(other.vertexCount, 0);
}

TEST_F(BitFontTest, OsFontModeHandsEachLineToTheAttachedFont) {
    CBitFont font;
    font.load("known.fnt");
    // Made with new because the font takes ownership. The pointer remains usable until font is
    // destroyed at the end of the test.
    auto* const os = new RecordingOSFont();
    font.osFont = os;
    font.osFontMode = 1;
    CBitFont::setTrueColorRGB(1, 2, 3);
    const char* const text = "one\ntwo";
    EXPECT_EQ(font.drawString(text, 5, 6, -2, kFontNoShadow), 0);
    // The text is split at the line feed without being written to, so a string literal may be
    // passed.
    EXPECT_STREQ(text, "one\ntwo");
    ASSERT_EQ(os->drawn.size(), 2u) << "each line is flushed at once";
    EXPECT_EQ(os->drawn[0], "one@5,6 " + std::to_string(CBitFont::getTrueColorPacked()) + " -1");
    // The second line is lower by line height 10 plus gap 2, 6 + 12 = 18. These steps still come
    // from the bitmap font's metrics.
    EXPECT_EQ(os->drawn[1], "two@5,18 " + std::to_string(CBitFont::getTrueColorPacked()) + " -1");
    // Four characters of 7 pixels each, with none of the bitmap font's spacing added.
    EXPECT_EQ(font.getStringWidth("ab\nabcd"), 28) << "the widest line as the OS font measures it";
    EXPECT_EQ(font.getStringHeight("abc"), 17);
    EXPECT_EQ(font.getStringHeight(""), 17) << "an empty line is as high as the OS font's text cell";
    EXPECT_EQ(font.getStringHeight("a\nb"), 22) << "several lines follow the line metrics";
    EXPECT_EQ(font.osFontQuery('x'), 'x' + 1000);
    os->drawn.clear();
    font.drawString("s", 0, 0, 3, 4);
    EXPECT_THAT(os->drawn, ElementsAre(HasSubstr("s@2,1"), HasSubstr("s@0,0"))) << "the shadow first";
}

TEST_F(BitFontTest, TrueColourIsPackedForTheFrameDepth) {
    {
        // Each block makes its own frame, whose depth decides which packed form of the true colour
        // is written and answered.
        TestFrame frame(2, 2, 16);
        CBitFont::setTrueColorRGB(255, 128, 8);
        EXPECT_EQ(CBitFont::getTrueColorPacked(), packColor16(255, 128, 8));
        EXPECT_EQ(CBitFont::trueRed, 255);
        EXPECT_EQ(CBitFont::packRGB(1, 2, 3), 0x010203u);
    }
    {
        TestFrame frame(2, 2, 32);
        CBitFont::setTrueColor(0x102030);
        EXPECT_EQ(CBitFont::getTrueColorPacked(), 0x102030u);
    }
    {
        TestFrame frame(2, 2, 8);
        CBitFont::setTrueColorRGB(9, 9, 9);
        // The value is left from the 32-bit block before. The separate red, green and blue values
        // are stored at this depth too, as trueBlue shows.
        EXPECT_EQ(CBitFont::trueColor32, 0x102030u) << "no packed form changes at 8 bits";
        EXPECT_EQ(CBitFont::trueBlue, 9);
    }
    EXPECT_EXIT(
        {
            bitsPerPixel = 24;
            CBitFont::setTrueColor(0);
        },
        ::testing::ExitedWithCode(1), HasSubstr("Invalid bitsPerPixel in CBitFont::setTrueColor"));
}

// A font made from DejaVu Sans by the project's font maker draws its text inside the box its
// measures give.
TEST_F(BitFontTest, MadeFontDrawsInsideItsMeasuredBox) {
    SFontMakerOptions options;
    options.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    options.pixelHeight = 14;
    options.descriptorPath = folder.file("data/dejavu.fnt");
    options.pagePath = folder.file("art/dejavu.tif");
    // Without smoothing, pixels at the edge of a glyph are either inked or untouched, which keeps
    // the ink limits below clear.
    options.smooth = false;
    std::string error;
    ASSERT_TRUE(makeBitmapFont(options, error)) << error;
    CBitFont font;
    font.load("dejavu.fnt");
    EXPECT_GT(font.getCharWidth('M'), font.getCharWidth('i'));
    // Two equal letters are twice the width plus one spacing, so no pair of letters is moved
    // closer together.
    EXPECT_EQ(font.getStringWidth("ii"), 2 * font.getCharWidth('i') + font.spacing);

    TestFrame frame(80, 24, 32);
    const char* const text = "Veltmoor";
    const int32_t x = 3;
    const int32_t y = 2;
    const int32_t width = font.getStringWidth(text);
    const int32_t height = font.getStringHeight(text);
    // The pen movement includes the spacing after the last glyph, which the measured width leaves
    // out.
    EXPECT_EQ(font.drawString(text, x, y, 3, kFontNoShadow), width + font.spacing);
    // The starting values lie outside the picture on the wrong side, so a text that drew nothing
    // would fail the checks for inkLeft and inkRight.
    int32_t inkLeft = 80;
    int32_t inkRight = -1;
    int32_t inkBottom = -1;
    for (int32_t py = 0; py < 24; ++py) {
        for (int32_t px = 0; px < 80; ++px) {
            if (!frame.untouched(px, py)) {
                inkLeft = std::min(inkLeft, px);
                inkRight = std::max(inkRight, px);
                inkBottom = std::max(inkBottom, py);
            }
        }
    }
    EXPECT_GE(inkLeft, x);
    // A glyph may have an empty column at its side, so the ink may start one pixel late and end up
    // to three columns before the measured edge, but it must not pass that edge.
    EXPECT_LE(inkLeft, x + 1);
    EXPECT_LT(inkRight, x + width);
    EXPECT_GE(inkRight, x + width - 3);
    EXPECT_LT(inkBottom, y + height);
    EXPECT_TRUE(frame.guardsIntact());
}

}  // namespace
