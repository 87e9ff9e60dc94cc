// Icon text: layout, line breaks, control names as icons, bad tokens and drawing.
#include "GameData.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/iconText.h"
#include "core/game/game.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "support/newmsg.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The test font: letters 5 wide ("W" 8), the space 3, 1 between glyphs, 'X' 8 high; so a text of
// n glyphs is the sum of their widths plus n - 1.
constexpr int32_t kLetterHeight = 8;

// Key codes with fixed names.
constexpr int32_t kKeyJ = 36;
constexpr int32_t kKeyW = 17;
constexpr int32_t kKeyS = 31;

// Each test gets a font loaded from a temporary folder, a layout using it and a known set of key
// bindings in the global game state. The game state is put back afterwards, so a test may change
// bindings freely.
class IconTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("data/known.fnt", knownDescriptor());
        font.load("known.fnt");
        layout.setFont(&font);
        // The copy has to be taken before the bindings below are written, because TearDown assigns
        // it back over the global game.
        saved = *gGame;
        // With control scheme 0 the tags resolve to key names: entry 3 is what jumpButtonName
        // shows, and entries 16 and 17 are the two halves of moveAxis, giving "W/S".
        gGame->gameControl = 0;
        gGame->keyButton[3] = kKeyJ;
        gGame->keyButton[16] = kKeyW;
        gGame->keyButton[17] = kKeyS;
    }
    void TearDown() override {
        *gGame = saved;
        // Some tests load a message list that replaces button names; freeing it keeps those
        // replacements out of the next test.
        freeMessages();
    }

    // The runs as "line|text|width", icons as "line|icon|width x height".
    std::vector<std::string> lay(const char* text, const int32_t width, const int32_t maximumRuns = 16) {
        // The buffer starts non-empty so that the check below proves a successful layout clears
        // it, rather than merely leaving it alone.
        char error[128] = "untouched";
        const int32_t count = layout.layout(text, width, runs, maximumRuns, error, sizeof error);
        EXPECT_STREQ(error, "") << text;
        std::vector<std::string> out;
        for (int32_t i = 0; i < count; ++i) {
            const SIconTextRun& run = runs[i];
            if (run.kind == 0) {
                out.push_back(std::to_string(run.line) + "|" + run.text + "|" + std::to_string(run.width));
            } else {
                // An icon has no text to compare, so its size stands in for it. A text run's
                // height is left out of the string and is checked in other tests.
                out.push_back(std::to_string(run.line) + "|icon|" + std::to_string(run.width) + " x " +
                              std::to_string(run.height));
            }
        }
        return out;
    }

    // Must be declared before inFolder, whose initialiser calls folder.path(). Members are
    // destroyed in reverse order, so inFolder also goes before the folder does.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CBitFont font;
    SIconTextLayout layout;
    // Sixteen entries, matching the default maximumRuns of lay(); a test that passes a larger
    // limit would let the layout write past the end.
    SIconTextRun runs[16];
    CGame saved;
};

TEST_F(IconTextTest, TheLayoutStartsWithTheTitleFontNoShadowAndOpaqueWhite) {
    const SIconTextLayout fresh;
    EXPECT_EQ(fresh.shadowColour, 0);
    EXPECT_EQ(fresh.colour, 0xFFFFFFFFu);
    SIconTextLayout coloured;
    coloured.setColour(0x80102030u);
    coloured.setFont(&font);
    // Two runs come back, "ab " and "J", so colour is checked on plain text and on a substituted
    // name. The call also shows that a null error buffer of size 0 is accepted.
    ASSERT_EQ(coloured.layout("ab @@jumpButtonName@@", 100, runs, 16, nullptr, 0), 2);
    EXPECT_EQ(runs[0].colour, 0x80102030u);
    EXPECT_EQ(runs[1].colour, 0x80102030u);
    EXPECT_EQ(runs[0].font, &font);
    EXPECT_EQ(runs[0].height, kLetterHeight);
}

// The expected runs are written in the string form that lay() produces, so an icon would appear as
// "line|icon|w x h".
struct SLayoutCase {
    const char* name;
    std::string text;
    int32_t width;
    std::vector<std::string> runs;
};

TEST_F(IconTextTest, TextsBreakAtTheLastBlankAndTokensBecomeNames) {
    // Longer than one run can hold: the first 255 letters measure 255 * 5 + 254 = 1529, and the
    // other 45 measure 45 * 5 + 44 = 269 on the next line, although the width would have room for
    // them.
    const std::string longWord(300, 'a');
    // "hello" is 5 * 5 + 4 = 29 wide and "hello world" 63, so at 40 the break falls at the blank,
    // which is dropped. In "abcdefgh" at 20 there is no blank: three letters take 17 and four
    // would take 23, so it is cut after three. A token that doesn't fit moves down: "go" is 11 and
    // "J" 5, too much for 12. "ESC" at 17 is also too wide for 12, but nothing precedes it on its
    // line, so it stays there.
    const SLayoutCase cases[] = {
        {"fits", "hello world", 100, {"0|hello world|63"}},
        {"break at the blank", "hello world", 40, {"0|hello|29", "1|world|29"}},
        {"trailing blanks leave the line", "ab   cd", 20, {"0|ab|11", "1|cd|11"}},
        {"only blanks", "   \t  ", 100, {}},
        {"empty", "", 100, {}},
        {"leading blanks of each line skipped", "  ab  cd", 12, {"0|ab|11", "1|cd|11"}},
        {"token between texts", "Press @@jumpButtonName@@ now", 100, {"0|Press |33", "0|J|5", "0| now|21"}},
        {"tag in lower case", "@@jumpbuttonname@@", 100, {"0|J|5"}},
        {"blanks around the tag", "@@  jumpButtonName\t@@", 100, {"0|J|5"}},
        {"token moves down after the blank", "go @@jumpButtonName@@", 18, {"0|go|11", "1|J|5"}},
        {"glued token moves down alone", "go@@jumpButtonName@@", 12, {"0|go|11", "1|J|5"}},
        {"over-wide token keeps its line", "@@startButtonName@@ ok", 12, {"0|ESC|17", "1|ok|11"}},
        {"material after the blank moves down", "a b @@jumpButtonName@@c", 20, {"0|a b|15", "1|J|5", "1|c|5"}},
        {"word wider than the line is cut", "abcdefgh", 20, {"0|abc|17", "1|def|17", "2|gh|11"}},
        {"cut after a token", "@@jumpButtonName@@abcd", 12, {"0|J|5", "0|a|5", "1|bc|11", "2|d|5"}},
        {"no width takes a glyph a line", "ab", 0, {"0|a|5", "1|b|5"}},
        {"255 characters a run", longWord, 100000,
         {"0|" + std::string(255, 'a') + "|1529", "1|" + std::string(45, 'a') + "|269"}},
        {"move axis joins two keys", "@@moveAxis@@", 100, {"0|W/S|20"}},
        {"turn axis is the mouse", "@@turnAxis@@ @@pointAxis@@", 100, {"0|Mouse|29", "0| |3", "0|Mouse|29"}},
        {"ok is a pad button", "@@okButtonName@@ @@cancelButtonName@@", 100, {"0|Button 1|45", "0| |3", "0|Button 2|45"}},
    };
    for (const SLayoutCase& c : cases) {
        EXPECT_EQ(lay(c.text.c_str(), c.width), c.runs) << c.name;
    }
}

TEST_F(IconTextTest, ThePadSchemeNamesPadButtonsAndAxes) {
    // Scheme 1 switches the same tags to pad bindings. Button and axis numbers are stored from 0
    // but shown from 1, so button 2 reads "Button 3" and axis 1 reads "Axis 2"; -1 means unbound
    // and reads "(none)". Value 30 gets a d-pad name instead of a number.
    gGame->gameControl = 1;
    gGame->gamepadButton[3] = 2;
    gGame->gamepadButton[7] = 30;
    gGame->gamepadButton[15] = -1;
    gGame->gamepadAxis[0] = 1;
    gGame->gamepadAxis[2] = -1;
    const SLayoutCase cases[] = {
        {"binding through the pad", "@@jumpButtonName@@", 100, {"0|Button 3|45"}},
        {"the d-pad by name", "@@visionNormalButtonName@@", 100, {"0|D-Pad Up|45"}},
        {"no pad button", "@@centerViewButtonName@@", 100, {"0|(none)|35"}},
        {"axis by number", "@@moveAxis@@", 100, {"0|Axis 2|33"}},
        {"no axis", "@@turnAxis@@", 100, {"0|(none)|35"}},
        {"ok unchanged", "@@okButtonName@@", 100, {"0|Button 1|45"}},
    };
    for (const SLayoutCase& c : cases) {
        EXPECT_EQ(lay(c.text.c_str(), c.width), c.runs) << c.name;
    }
}

TEST_F(IconTextTest, AnEmptyNameBecomesAZeroSizedIcon) {
    // Button names are looked up in the message list, so mapping "ESC" to an empty string leaves
    // the token without text. Such a token becomes an icon run instead of an empty text run.
    folder.write("msglist.txt", messageList({{"ESC", ""}, {"D-Pad Left", ""}}));
    loadMessages("msglist.txt");
    EXPECT_EQ(lay("go @@startButtonName@@!", 100), (std::vector<std::string>{"0|go |15", "0|icon|0 x 0", "0|!|5"}));
    // Refers to the shared runs array that lay() has just filled, so it has to be checked before
    // the second lay() call below overwrites it.
    const SIconTextRun& icon = runs[1];
    EXPECT_STREQ(icon.texture.name, "controller_icons.tif");
    EXPECT_EQ(icon.texLeft, 0.0f);
    EXPECT_EQ(icon.texTop, 0.0f);
    EXPECT_EQ(icon.texRight, 0.0f);
    EXPECT_EQ(icon.texBottom, 0.0f);
    gGame->gameControl = 1;
    // Value 28 is named "D-Pad Left", the other name emptied above, so the pad scheme takes the
    // same path to an icon.
    gGame->gamepadButton[8] = 28;
    EXPECT_EQ(lay("@@visionAuraButtonName@@", 100), (std::vector<std::string>{"0|icon|0 x 0"}));
}

TEST_F(IconTextTest, LinesStackByTheirHeights) {
    // Any two of the words together exceed 40, so each gets its own line, and y grows by one line
    // height of 8 per line. Before alignment y is relative to the top of the text.
    ASSERT_EQ(layout.layout("hello world again", 40, runs, 16, nullptr, 0), 3);
    EXPECT_EQ(runs[0].y, 0);
    EXPECT_EQ(runs[1].y, kLetterHeight);
    EXPECT_EQ(runs[2].y, 2 * kLetterHeight);
    EXPECT_EQ(iconTextHeight(runs, 3), 3 * kLetterHeight);
    EXPECT_EQ(iconTextHeight(runs, 0), 0);
    EXPECT_EQ(iconTextHeight(nullptr, 3), 0);
}

TEST_F(IconTextTest, LayoutStopsAtTheMostRuns) {
    // Reaching the limit is not an error: the runs that fit are returned, the rest of the text is
    // dropped, and lay() still finds the error text empty. A limit of 0 gives a count of 0.
    EXPECT_EQ(lay("a @@jumpButtonName@@ b @@jumpButtonName@@", 100, 2), (std::vector<std::string>{"0|a |9", "0|J|5"}));
    EXPECT_EQ(layout.layout("abc", 100, runs, 0, nullptr, 0), 0);
}

struct SErrorCase {
    const char* name;
    std::string text;
    std::string error;
};

TEST_F(IconTextTest, BadTokensFailWithTheirErrorTexts) {
    // The longest tag name accepted is 63 characters. At 63 the name is looked up and reported as
    // unknown; at 64 the token counts as malformed and gives a syntax error.
    const std::string tag63(63, 't');
    const std::string tag64(64, 't');
    // A syntax error quotes the text from the opening "@@" to its end, padded on the left to at
    // least 20 characters. "@@jumpButtonName" has 16, hence the four blanks; "@@@@" gets sixteen,
    // and the 68-character token gets none.
    const SErrorCase cases[] = {
        {"unknown tag", "press @@fireButtonName@@", "Unknown tag 'fireButtonName'"},
        {"no closing pair", "x @@jumpButtonName", "Syntax error starting at '    @@jumpButtonName'"},
        {"one closing at-sign", "@@jump@ x", "Syntax error starting at '           @@jump@ x'"},
        {"empty tag", "@@@@", "Syntax error starting at '                @@@@'"},
        {"longest tag is looked up", "@@" + tag63 + "@@", "Unknown tag '" + tag63 + "'"},
        {"longer tag is a syntax error", "@@" + tag64 + "@@", "Syntax error starting at '@@" + tag64 + "@@'"},
    };
    for (const SErrorCase& c : cases) {
        char error[256] = {};
        EXPECT_EQ(layout.layout(c.text.c_str(), 100, runs, 16, error, sizeof error), -1) << c.name;
        EXPECT_EQ(std::string(error), c.error) << c.name;
    }
}

TEST_F(IconTextTest, ALongUnclosedTokenStaysInsideTheErrorBuffer) {
    const std::string text = "@@" + std::string(2000, 'x');
    char buffer[48];
    // Filling the buffer with a marker makes a write beyond the stated size visible.
    std::memset(buffer, '#', sizeof buffer);
    // Only 40 of the 48 bytes are offered. The message is cut to 39 characters plus the
    // terminator, and the last eight bytes must keep their marker.
    EXPECT_EQ(layout.layout(text.c_str(), 100, runs, 16, buffer, 40), -1);
    EXPECT_EQ(std::strlen(buffer), 39u);
    EXPECT_EQ(std::string(buffer, 27), "Syntax error starting at '@");
    for (size_t i = 40; i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " past the buffer";
    }
}

// The box is left, top, right, bottom. For the two alignments -1 means left or top, 0 centre and 1
// right or bottom; x and y hold the expected position of each of the four runs.
struct SAlignCase {
    const char* name;
    int32_t box[4];
    int32_t horizontal;
    int32_t vertical;
    int32_t x[4];
    int32_t y[4];
};

TEST_F(IconTextTest, AlignmentCentresIconsAndSitsTextOnTheLineBottom) {
    // Line 0: text 10 x 8, icon 6 x 4, text 4 x 6; line 1: text 21 x 8.
    const int32_t kinds[4] = {0, 1, 0, 0};
    const int32_t widths[4] = {10, 6, 4, 21};
    const int32_t heights[4] = {8, 4, 6, 8};
    const int32_t lines[4] = {0, 0, 0, 1};
    const SAlignCase cases[] = {
        {"left top", {0, 0, 100, 50}, -1, -1, {0, 10, 16, 0}, {0, 2, 2, 8}},
        {"centre", {0, 0, 100, 50}, 0, 0, {40, 50, 56, 39}, {17, 19, 19, 25}},
        {"right bottom", {0, 0, 100, 50}, 1, 1, {80, 90, 96, 79}, {34, 36, 36, 42}},
        {"centre truncates toward zero", {-11, -11, 0, 0}, 0, 0, {-15, -5, 1, -16}, {-13, -11, -11, -5}},
    };
    for (const SAlignCase& c : cases) {
        // Built afresh for each case because alignment rewrites x and y in place.
        SIconTextRun aligned[4];
        for (int32_t i = 0; i < 4; ++i) {
            aligned[i].kind = kinds[i];
            aligned[i].width = widths[i];
            aligned[i].height = heights[i];
            aligned[i].line = lines[i];
            // Alignment expects y to hold the line's top as the layout leaves it, and adds the box
            // position to that.
            aligned[i].y = lines[i] * 8;
        }
        alignIconTextRuns(layout, aligned, 4, c.box[0], c.box[1], c.box[2], c.box[3], c.horizontal, c.vertical);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(aligned[i].x, c.x[i]) << c.name << " run " << i;
            EXPECT_EQ(aligned[i].y, c.y[i]) << c.name << " run " << i;
        }
        // The height must stay 16 after the runs have moved, so it can't depend on where the box
        // lies.
        EXPECT_EQ(iconTextHeight(aligned, 4), 16) << c.name;
    }
}

// Drawn through the null back end on a 64 x 48 screen.
class IconTextDrawTest : public IconTextTest {
protected:
    // The base set-up has to run first, since it saves the game state and loads the font; the
    // textures are added once the screen is open.
    void SetUp() override {
        IconTextTest::SetUp();
        ASSERT_TRUE(screen.open(64, 48));
        addColourTexture("controller_icons.tif", 0xFFFFFFFFu);
        addColourTexture("known.tif", 0xFFFFFFFFu);
    }
    void TearDown() override {
        // The font is released while the screen is still open, and the base class restores the
        // game state last.
        font.release();
        screen.close();
        IconTextTest::TearDown();
    }

    // A hand-made icon run covering x 10 to 16 and y 20 to 24, with unequal texture coordinates so
    // that a swapped corner would show up in the vertices.
    SIconTextRun iconRun() const {
        SIconTextRun run;
        run.kind = 1;
        run.x = 10;
        run.y = 20;
        run.width = 6;
        run.height = 4;
        run.colour = 0x80FF0000u;
        std::snprintf(run.texture.name, sizeof run.texture.name, "%s", "controller_icons.tif");
        run.texLeft = 0.25f;
        run.texTop = 0.5f;
        run.texRight = 0.75f;
        run.texBottom = 1.0f;
        return run;
    }

    CNullTestScreen screen;
};

TEST_F(IconTextDrawTest, AnIconIsTwoTrianglesWithoutDepthFlagsAndTheBlendStateComesBack) {
    // Run with blending off and on, because a draw that simply left one fixed state behind would
    // pass with only one of them.
    for (const int32_t blend : {0, 1}) {
        CMini3D::setAlphaBlend(blend);
        SIconTextRun run = iconRun();
        // Kept from before the draw: the icon takes the next 2D depth, which is smaller, and
        // leaves CMini3D::depth2D at the value it used.
        const float depth = CMini3D::depth2D;
        vyxnull::clearCalls();
        run.draw();
        ASSERT_EQ(vyxnull::lists().size(), 1u) << "blend " << blend;
        const vyxnull::SListCall& list = vyxnull::lists()[0];
        EXPECT_EQ(list.name, "polyListD3DTL");
        EXPECT_EQ(list.count, 4);
        EXPECT_EQ(list.triangles, 2);
        // The corners run top left, top right, bottom right, bottom left, and the two triangles
        // share the diagonal from 0 to 2.
        EXPECT_EQ(list.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(list.flags & (kRenderDepthTest | kRenderDepthWrite), 0) << "render flags 0 while drawing";
        EXPECT_EQ(list.flags & kRenderAlphaBlendBits, kRenderAlphaBlendBits) << "blended";
        const float corners[4][4] = {{10, 20, 0.25f, 0.5f}, {16, 20, 0.75f, 0.5f}, {16, 24, 0.75f, 1.0f}, {10, 24, 0.25f, 1.0f}};
        for (int32_t i = 0; i < 4; ++i) {
            const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
            EXPECT_EQ(v.sx, corners[i][0]) << i;
            EXPECT_EQ(v.sy, corners[i][1]) << i;
            EXPECT_EQ(v.u, corners[i][2]) << i;
            EXPECT_EQ(v.v, corners[i][3]) << i;
            EXPECT_LT(v.z, depth) << "the next 2D depth";
            EXPECT_EQ(v.z, CMini3D::depth2D);
            EXPECT_EQ(v.rhw, 1.0f / v.z);
            EXPECT_EQ(v.color, 0x80FF0000u);
            EXPECT_EQ(v.specular, 0u);
        }
        EXPECT_EQ(CMini3D::getAlphaBlend(), blend);
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    }
}

TEST_F(IconTextDrawTest, TextTakesItsOpacityFromTheColoursTopByte) {
    SIconTextRun run;
    run.kind = 0;
    run.font = &font;
    run.shadowColour = -1;
    run.colour = 0x80FF8000u;
    run.x = 3;
    run.y = 4;
    std::snprintf(run.text, sizeof run.text, "%s", "AB");
    // Deliberately different from the run's own opacity: the vertices must carry 0x80 from the
    // colour, and this global value must be back after the draw.
    CMini3D::alpha = 0.25f;
    vyxnull::clearCalls();
    run.draw();
    EXPECT_EQ(CMini3D::alpha, 0.25f) << "the opacity comes back";
    EXPECT_EQ(CBitFont::trueRed, 0xFF);
    EXPECT_EQ(CBitFont::trueGreen, 0x80);
    EXPECT_EQ(CBitFont::trueBlue, 0x00);
    // Text is only queued by draw(), unlike an icon, so no list reaches the back end until the
    // font is flushed.
    font.flush();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    EXPECT_EQ(list.triangles, 4) << "two glyphs";
    EXPECT_EQ(list.vertex<SVertexD3DTL>(0).color, 0x80FF8000u);
    // The run is at x 3, and glyph vertices are placed half a pixel to the left, giving 2.5.
    EXPECT_EQ(list.vertex<SVertexD3DTL>(0).sx, 2.5f) << "left edge at x";
}

TEST_F(IconTextDrawTest, DrawIconTextLaysOutFromTheCornerOrShowsTheError) {
    vyxnull::clearCalls();
    drawIconText(40, 10, &font, "ab cd");
    font.flush();
    // The width is 64 - 40 = 24: "ab" on the first line, "cd" one line lower, each glyph after
    // its shadow in colour 0 at (2, 1).
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // Four letters, each with a shadow, make 8 quads of two triangles and four vertices. Within a
    // run the shadows come first: vertices 0 to 7 are the shadows of "ab" and 8 to 15 its glyphs,
    // so the glyphs of "cd" start at 24. The first shadow lies at x 40 + 2 - 0.5 = 41.5 and y 10 +
    // 1 + 1 - 0.5 = 11.5.
    ASSERT_EQ(list.triangles, 16);
    EXPECT_EQ(list.vertex<SVertexD3DTL>(0).sx, 41.5f);
    EXPECT_EQ(list.vertex<SVertexD3DTL>(0).sy, 11.5f);
    EXPECT_EQ(list.vertex<SVertexD3DTL>(8).sx, 39.5f);
    EXPECT_EQ(list.vertex<SVertexD3DTL>(8).sy, 10.5f) << "glyph offset 1 below the line top";
    EXPECT_EQ(list.vertex<SVertexD3DTL>(24).sy, 18.5f) << "the second line";
    EXPECT_EQ(gIconTextRuns[1].x, 40);
    EXPECT_EQ(gIconTextRuns[1].y, 10 + kLetterHeight);

    vyxnull::clearCalls();
    // A failed layout draws its error message as text in place of the runs. The two blanks in the
    // message produce no triangles, which leaves 7 + 3 + 5 = 15 glyphs.
    drawIconText(0, 0, &font, "@@bad@@");
    font.flush();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].triangles, 2 * 15) << "the 15 glyphs of \"Unknown tag 'bad'\", no shadow";
}

TEST_F(IconTextDrawTest, CachingTheIconsLoadsTheirTexture) {
    cacheControllerIcons();
    SIconTextLayout icons;
    // An empty name for "ESC" is what turns the token into an icon run, whose texture name can
    // then be compared.
    folder.write("msglist.txt", messageList({{"ESC", ""}}));
    loadMessages("msglist.txt");
    ASSERT_EQ(icons.layout("@@startButtonName@@", 100, runs, 16, nullptr, 0), 1);
    EXPECT_STREQ(runs[0].texture.name, "controller_icons.tif");
    // Stops the test here if no texture is selected, since the next line reads through the
    // pointer.
    ASSERT_NE(getStageTexture(0), nullptr);
    EXPECT_STREQ(getStageTexture(0)->name, "controller_icons.tif") << "selected on stage 0";
}

}  // namespace
