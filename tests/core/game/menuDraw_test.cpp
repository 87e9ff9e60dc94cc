// Drawing the menus: rows, the selection pulse, sliders, scrolling lists, choices and page flashes.
#include "tests/core/game/MenuFixture.h"

#include "DrawnLayout.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// One recorded list's vertices: colour and bounding box.
struct SDrawn {
    // The box starts inside out, so the first vertex replaces all four edges; a list without
    // vertices keeps left greater than right.
    uint32_t colour = 0;
    float left = 1e9f;
    float top = 1e9f;
    float right = -1e9f;
    float bottom = -1e9f;
    int32_t count = 0;
};

// Entries keep the order in which the lists were recorded, so the last one is what was drawn on
// top.
std::vector<SDrawn> drawnLists() {
    std::vector<SDrawn> out;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        SDrawn d;
        d.count = list.count;
        for (int32_t i = 0; i < list.count; ++i) {
            const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
            // Each vertex overwrites the colour, so the last one decides. That is enough for a
            // list of a single colour; a shaded list would be described by its final vertex only.
            d.colour = v.color;
            d.left = std::min(d.left, v.sx);
            d.right = std::max(d.right, v.sx);
            d.top = std::min(d.top, v.sy);
            d.bottom = std::max(d.bottom, v.sy);
        }
        out.push_back(d);
    }
    return out;
}

// Rectangles (four-vertex lists) of the opaque colour.
std::vector<SDrawn> rectangles(const uint32_t rgb) {
    std::vector<SDrawn> out;
    for (const SDrawn& d : drawnLists()) {
        // The alpha byte must be FF as well, so a translucent quad of the same colour is not
        // found. A textured quad tinted with that colour does match.
        if (d.count == 4 && d.colour == (0xFF000000u | rgb)) {
            out.push_back(d);
        }
    }
    return out;
}

// Every vertex colour of the text quads the fonts flushed.
std::vector<uint32_t> glyphColours() {
    std::vector<uint32_t> out;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // Vertex count is what separates text from rectangles here: a list of four vertices or
        // fewer is taken for a rectangle and passed over.
        if (list.count <= 4) {
            continue;
        }
        for (int32_t i = 0; i < list.count; ++i) {
            // Alpha is masked off, so the tests compare plain RGB values.
            out.push_back(list.vertex<SVertexD3DTL>(i).color & 0xFFFFFFu);
        }
    }
    return out;
}

// Exact match of a whole colour; the caller passes RGB without alpha, since that is what
// glyphColours returns.
bool contains(const std::vector<uint32_t>& colours, const uint32_t colour) {
    return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

class MenuDrawTest : public MenuTest {
protected:
    void draw() {
        // The recorder is emptied first, so the readers above see one frame only, even when a test
        // draws several times.
        vyxnull::clearCalls();
        drawMenu();
    }
};

TEST_F(MenuDrawTest, RowsShowTitleSelectionPulseAndSliderWhereThePagePutsThem) {
    // Half brightness is what makes the slider's fill half of its bar further down.
    gameBrightness = 0.5f;
    setMenuPage(kPageOptions);
    // Fade and phase are set after the page is chosen, so the frame is drawn with the test's own
    // values. With no fade, no flash covers the rows.
    menuPageFade = 0.0f;
    menuPulsePhase = 0.5f;
    draw();
    const std::vector<uint32_t> colours = glyphColours();
    EXPECT_TRUE(contains(colours, 0xC8AAAA)) << "the title";
    EXPECT_TRUE(contains(colours, pulseColour(0x280A0A, 0xF0B4B4))) << "the selected row pulses";
    EXPECT_TRUE(contains(colours, 0xF0E6E6)) << "the other rows";
    const std::vector<SDrawn> fill = rectangles(0x782828);
    // An assertion rather than an expectation, because the next lines index the first element.
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_FLOAT_EQ(fill[0].right - fill[0].left, kW / 4 * 0.5f) << "the bar's fill is half a quarter screen";
    // The margin is computed in the same integer steps as a centred column of 84 percent. At a
    // width of 640 the column is 537, the margin 103 / 2 = 51 and the right edge 589, so a
    // quarter-screen bar starts at 429 and half of it is 80 wide.
    const int32_t right = kW - (kW - kW * 84 / 100) / 2;
    EXPECT_FLOAT_EQ(fill[0].left, static_cast<float>(right - kW / 4));
    EXPECT_EQ(rectangles(0x460A0A).size(), 1u) << "the bar's frame";
}

TEST_F(MenuDrawTest, ALongListScrollsWithABarAndKeepsTheSelectionInView) {
    setMenuPage(kPageKeyList);
    // The last row is the one farthest from the top, so the list must scroll to show it.
    menuSelection = menuItemCount - 1;
    draw();
    EXPECT_GT(menuScrollTop, 0);
    const int32_t right = kW - (kW - kW * 84 / 100) / 2;
    const std::vector<SDrawn> track = rectangles(0x460A0A);
    ASSERT_FALSE(track.empty());
    // The track is 22 pixels wide and overlaps the column's right edge by one.
    EXPECT_FLOAT_EQ(track[0].left, static_cast<float>(right - 21));
    EXPECT_FLOAT_EQ(track[0].right, static_cast<float>(right + 1));
    const std::vector<SDrawn> thumb = rectangles(0x782828);
    ASSERT_FALSE(thumb.empty());
    // The thumb stays one pixel inside the track, so its lowest position is the track's bottom
    // minus one.
    EXPECT_FLOAT_EQ(thumb[0].bottom, track[0].bottom - 1.0f) << "scrolled to the end, the thumb reaches the bottom";
    // Selecting the first row again must bring the scroll position all the way back, not just far
    // enough to be near it.
    menuSelection = 0;
    draw();
    EXPECT_EQ(menuScrollTop, 0);
}

TEST_F(MenuDrawTest, ChoicesShowTheCurrentOneBrightAndTheOthersGrey) {
    setMenuPage(kPageControls);
    // Row 0 has to be unselected here, because a selected row dims its other choices in a
    // different colour, which the second half checks.
    menuSelection = 1;
    draw();
    const std::vector<uint32_t> colours = glyphColours();
    EXPECT_TRUE(contains(colours, 0x646464)) << "the other choice and the separator";
    menuSelection = 0;
    menuPulsePhase = 0.0f;
    draw();
    EXPECT_TRUE(contains(glyphColours(), 0x645050)) << "on the selected row the others are dimmed red";
}

TEST_F(MenuDrawTest, APageChangeFlashesTheScreen) {
    setMenuPage(kPageOptions);
    // A fade of 0.5 gives an alpha of 0.5 x 0.8 = 0.4, and 0.4 x 255 = 102 in the vertex colour.
    menuPageFade = 0.5f;
    draw();
    const std::vector<SDrawn> lists = drawnLists();
    ASSERT_FALSE(lists.empty());
    // The flash is expected as the very last list, because it has to cover everything drawn before
    // it.
    const SDrawn& flash = lists.back();
    EXPECT_EQ(flash.colour >> 24, static_cast<uint32_t>(std::lround(0.4 * 255))) << "alpha of fade x 0.8";
    EXPECT_FLOAT_EQ(flash.right - flash.left, static_cast<float>(kW));
    // The flash needs its own alpha and render state; both must be back at these values
    // afterwards, or whatever is drawn next would inherit them.
    EXPECT_EQ(CMini3D::alpha, 1.0f);
    EXPECT_EQ(CMini3D::renderFlags, 192);
    menuPageFade = 0.0f;
    draw();
    // Without a fade the last list is an ordinary part of the page, so its alpha must not be the
    // 102 of the flash.
    EXPECT_NE(drawnLists().back().colour >> 24, 102u);
}

TEST_F(MenuDrawTest, ATitlePageOfOneRowStandsAtTheFirstPlace) {
    setMenuPage(kPageTitle);
    // The count is cut after the page has been set up, which leaves only its first row to draw.
    menuItemCount = 1;
    menuSelection = 0;
    // At phase 1 the pulse sits exactly on its second colour, so the selected row can be picked
    // out by the fixed value F0B4B4.
    menuPulsePhase = 1.0f;
    draw();
    float left = 1e9f;
    float right = -1e9f;
    // The edges are gathered over all lists, whatever their size, so the result spans the whole
    // row however its glyphs were split up.
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        for (int32_t i = 0; i < list.count; ++i) {
            const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
            if ((v.color & 0xFFFFFFu) == 0xF0B4B4u) {
                left = std::min(left, v.sx);
                right = std::max(right, v.sx);
            }
        }
    }
    // Also catches the case of no matching vertex, where left and right still hold their inverted
    // starting values.
    ASSERT_LT(left, right) << "the row is drawn";
    // The row is centred on 109/512 of the width, rounded down: 136 at a width of 640. The
    // tolerance allows for glyphs that do not fill their cells evenly.
    EXPECT_NEAR((left + right) / 2.0f, kW * 109 / 512, 3.0f);
}

}  // namespace

namespace {

TEST_F(MenuDrawTest, TheDebugBuildMarksTheTitlePageAtTheTopCorners) {
    // Text vertices on the top margin's line, left and right of the middle.
    const auto textAtTop = [] {
        // The band starts at the top margin and is 12 pixels high. At a height of 480 it takes y
        // from 38 up to, but not including, 50.
        const float top = static_cast<float>(kH * 8 / 100);
        int32_t left = 0;
        int32_t right = 0;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            // The size test sits in the loop condition, so rectangles crossing the band are
            // skipped and only text is counted.
            for (int32_t i = 0; list.count > 4 && i < list.count; ++i) {
                const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
                if (v.sy >= top && v.sy < top + 12.0f) {
                    (v.sx < kW / 2 ? left : right) += 1;
                }
            }
        }
        return std::make_pair(left, right);
    };
    setMenuPage(kPageTitle);
    // The count without the flag must be zero on both sides; this proves that the title page puts
    // no other text in the band and that the later counts come from the marks.
    gGame->debugEnabled = 0;
    draw();
    EXPECT_EQ(textAtTop(), std::make_pair(0, 0));
    // The page is not set again, so the flag has to take effect at drawing time.
    gGame->debugEnabled = 1;
    draw();
    const auto [left, right] = textAtTop();
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

}  // namespace

namespace {

TEST_F(MenuDrawTest, APageWhosePicturesAreMissingStillDraws) {
    // The textures are dropped before the files are removed, so the next draw has to go back to
    // the files; pictures still loaded would hide their absence.
    freeMenuTextures();
    std::remove(folder.file("art/menu_background_ingame.tif").c_str());
    std::remove(folder.file("art/menu_overlay_ingame.tif").c_str());
    setMenuPage(kPageOptions);
    draw();
    EXPECT_FALSE(glyphColours().empty()) << "the rows are drawn without the background";
    // A missing picture is reported as false, while one whose file is still there loads as usual
    // after the same freeing.
    EXPECT_FALSE(selectMenuPicture(gMenuPictures.backgroundInGame));
    EXPECT_TRUE(selectMenuPicture(gMenuPictures.stamp));
}

}  // namespace

namespace {

// A string the menu drew, read back from the test font's glyphs (spaces are not drawn, so they
// are left out), with its colour and rectangle.
struct SReadText {
    std::string text;
    uint32_t rgb = 0;
    SLayoutRect bounds;
};

// Works backwards from texture coordinates: each drawn glyph's texel origin is looked up in the
// font's table to recover its character code.
std::vector<SReadText> readTexts(const CBitFont& font) {
    std::vector<SReadText> out;
    // Drop shadows are drawn in palette colour 0.
    const uint32_t shadow = static_cast<uint32_t>(vgaPalette[0]) << 16 | static_cast<uint32_t>(vgaPalette[1]) << 8 |
                            vgaPalette[2];
    for (const SLayoutText& t : readDrawnLayout(font.depth, shadow).texts) {
        SReadText read{"", t.colour & 0xFFFFFFu, t.bounds};
        for (const auto& [u, v] : t.texels) {
            // A glyph that matches no table entry stays a question mark, so the string fails to
            // match the expected text instead of silently losing a letter.
            char c = '?';
            // Codes start at 33, just after the space. Entries of zero width are ignored, and the
            // first entry with the same origin wins.
            for (int32_t code = 33; code < kFontGlyphs; ++code) {
                if (font.glyphs[code].width > 0 && font.glyphs[code].uLeft == u && font.glyphs[code].vTop == v) {
                    c = static_cast<char>(code);
                    break;
                }
            }
            read.text += c;
        }
        out.push_back(read);
    }
    return out;
}

// Brings an expected text into the form readTexts yields: "The Broken Front" becomes
// "TheBrokenFront".
std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

// The one drawn string of the text; fails the test when it is missing or drawn twice.
SReadText drawnText(const std::vector<SReadText>& texts, const std::string& text) {
    std::vector<SReadText> found;
    for (const SReadText& t : texts) {
        if (t.text == withoutSpaces(text)) {
            found.push_back(t);
        }
    }
    // An expectation is used because the assertion macros can only return from void functions. On
    // failure the test goes on, with an empty result if nothing was found.
    EXPECT_EQ(found.size(), 1u) << "\"" << text << "\" is drawn " << found.size() << " times";
    return found.empty() ? SReadText{} : found[0];
}

// The stage-0 texture each screen-space list was drawn with, by the order of the calls.
std::vector<std::string> listTextures() {
    std::vector<std::string> out;
    // The value used for lists drawn before any texture has been selected on stage 0.
    std::string texture = "0";
    for (const std::string& call : vyxnull::calls()) {
        // Selections for other stages are ignored, as their log entries do not end in " 0".
        if (call.rfind("selectTexture ", 0) == 0 && call.size() > 2 && call.substr(call.size() - 2) == " 0") {
            // The prefix has 14 characters and the stage suffix 2, so 16 come off the length. For
            // "selectTexture 7 0", 17 characters long, one character is taken from position 14:
            // "7".
            texture = call.substr(14, call.size() - 16);
        } else if (call.rfind("polyListD3DTL ", 0) == 0) {
            out.push_back(texture);
        }
    }
    return out;
}

// Finds the logged name of a picture by selecting it and reading the newest selection from the
// log. This clears the recorder, so a test must copy what it needs from the drawn frame first.
std::string textureOf(STextureRef& picture) {
    vyxnull::clearCalls();
    EXPECT_TRUE(selectMenuPicture(picture)) << picture.name;
    const std::vector<std::string>& calls = vyxnull::calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->rfind("selectTexture ", 0) == 0) {
            return it->substr(14, it->size() - 16);
        }
    }
    return "";
}

// Adds a known mission and script state to the drawing fixture: no objectives and no mission name
// unless the test sets them. The script's own values are saved and put back, because tests
// overwrite them in place.
class MenuDrawnPartsTest : public MenuDrawTest {
protected:
    void SetUp() override {
        MenuDrawTest::SetUp();
        savedRecords = gScript->dbRecords;
        savedRecordCount = gScript->dbRecordCount;
        savedObjectiveCount = gScript->objectiveCount;
        gScript->objectiveCount = 0;
        gMission.rootName[0] = '\0';
        gMission.rootNameCopy[0] = '\0';
    }
    void TearDown() override {
        // Restored before the base class tears down, because a test may have pointed the records
        // at an array on its own stack, which no longer exists by now.
        gScript->dbRecords = savedRecords;
        gScript->dbRecordCount = savedRecordCount;
        gScript->objectiveCount = savedObjectiveCount;
        gMission.rootName[0] = '\0';
        gMission.rootNameCopy[0] = '\0';
        MenuDrawTest::TearDown();
    }

    // The page's geometry at the test screen.
    static constexpr int32_t kLeft = (kW - kW * 84 / 100) / 2;
    // Texts aligned to the value edge end here; the margin is the same on both sides.
    static constexpr int32_t kRight = kW - kLeft;
    static constexpr int32_t kTop = kH * 8 / 100;
    static constexpr int32_t kBottom = kH - kTop;
    // The letter j gives the line height from which the expected row positions are built.
    int32_t lineH() const { return font.getCharHeight('j'); }
    // How far a capital's top lies below the top of its line. Expected text positions add it,
    // since the readers report glyph rectangles and not line tops.
    int32_t glyphOffset() const { return font.glyphs[static_cast<unsigned char>('A')].offset; }

    SScriptDbRecord* savedRecords = nullptr;
    int32_t savedRecordCount = 0;
    int32_t savedObjectiveCount = 0;
};

TEST_F(MenuDrawnPartsTest, ASavedGameShowsItsDateAtTheValueEdgeAndItsPlayTimeUnderItsLabel) {
    setMenuPage(kPageSaveList);
    // The page already holds one row, so the one added next is the second and the first can serve
    // as the counterexample.
    ASSERT_EQ(menuItemCount, 1) << "(New save game)";
    SMenuItem* const row = addActionItem(198, "Kessa", nullptr);
    row->saveTime = 1767225600;
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, shown as 1:02:03.
    row->playSeconds = 3723;
    menuPageFade = 0.0f;
    draw();
    const std::vector<SReadText> texts = readTexts(font);
    const time_t when = 1767225600;
    struct tm local = {};
    // The expected date is formed in the local time zone of the machine, so the test does not
    // depend on where it runs.
    ASSERT_NE(localtime_r(&when, &local), nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%d/%m %H:%M", &local);
    const SReadText label = drawnText(texts, "Kessa");
    const SReadText shownDate = drawnText(texts, date);
    const SReadText played = drawnText(texts, "1:02:03");
    EXPECT_NEAR(shownDate.bounds.right, kRight, 1.5f) << "right-aligned at the value edge";
    EXPECT_FLOAT_EQ(shownDate.bounds.top, label.bounds.top) << "on the label's line";
    EXPECT_FLOAT_EQ(played.bounds.left, label.bounds.left) << "under the label";
    EXPECT_FLOAT_EQ(played.bounds.top, label.bounds.top + static_cast<float>(lineH()));
    // The new-game row has no date or play time: one date and one play time on the page.
    int32_t timed = 0;
    for (const SReadText& t : texts) {
        // Both the date and the play time contain a colon, so a third such string would mean that
        // the new-game row got one too.
        timed += t.text.find(':') != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(timed, 2);
}

TEST_F(MenuDrawnPartsTest, ThePauseAndSavePagesShowTheMissionNameAtTheTopAndThePlayTimeAtTheFoot) {
    for (const int32_t page : {kPagePause, kPageSavePrompt}) {
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "la_training");
        // The half second is cut off, not rounded up: the page still shows 1:02:03.
        gGame->gameplayTime = 3723.5f;
        setMenuPage(page);
        menuPageFade = 0.0f;
        draw();
        const std::vector<SReadText> texts = readTexts(font);
        const SReadText name = drawnText(texts, "la_training");
        EXPECT_NEAR(name.bounds.right, kRight, 1.5f) << page;
        // Text vertices lie half a pixel up and to the left of the whole-number position, hence
        // the 0.5 here and in the other text positions.
        EXPECT_FLOAT_EQ(name.bounds.top, static_cast<float>(kTop + glyphOffset()) - 0.5f) << page;
        EXPECT_EQ(name.rgb, 0xF0E6E6u) << page;
        const SReadText played = drawnText(texts, "1:02:03");
        EXPECT_NEAR(played.bounds.right, kRight, 1.5f) << page;
        // The play time's line starts two line heights above the bottom margin.
        EXPECT_FLOAT_EQ(played.bounds.top, static_cast<float>(kBottom - 2 * lineH() + glyphOffset()) - 0.5f) << page;
        // Leaves the page before the next round, so the second page is not entered from the first.
        setMenuPage(0);
    }
}

TEST_F(MenuDrawnPartsTest, ThePausePageNamesTheMissionAsItsScriptDescribesIt) {
    // The file's stem, and the name the mission's script gave it.
    std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "de_c1brokenfront_a");
    std::snprintf(gMission.rootNameCopy, sizeof gMission.rootNameCopy, "%s", "The Broken Front");
    setMenuPage(kPagePause);
    menuPageFade = 0.0f;
    draw();
    std::vector<SReadText> texts = readTexts(font);
    const SReadText name = drawnText(texts, "The Broken Front");
    EXPECT_NEAR(name.bounds.right, kRight, 1.5f);
    // A search for part of the stem over all strings, so it is caught even inside a longer text.
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const SReadText& t) { return t.text.find("brokenfront") != std::string::npos; }))
        << "the file's stem is not shown";
    setMenuPage(0);

    // Without a description the file's name stands.
    gMission.rootNameCopy[0] = '\0';
    setMenuPage(kPagePause);
    menuPageFade = 0.0f;
    draw();
    texts = readTexts(font);
    // The result is not needed; the check is the one inside drawnText, that the name appears
    // exactly once.
    drawnText(texts, "de_c1brokenfront_a");
    setMenuPage(0);
}

TEST_F(MenuDrawnPartsTest, ThePausePageListsTheObjectivesUnderARule) {
    SScriptDbRecord records[2] = {};
    std::snprintf(records[0].tag, sizeof records[0].tag, "%s", "first");
    std::snprintf(records[0].text, sizeof records[0].text, "%s", "Find the gun.");
    std::snprintf(records[1].tag, sizeof records[1].tag, "%s", "second");
    std::snprintf(records[1].text, sizeof records[1].text, "%s", "Open the gate.");
    // The array lives only as long as this test body; TearDown puts the former pointer back.
    gScript->dbRecords = records;
    gScript->dbRecordCount = 2;
    // The objectives name the records by tag and in the opposite order. This tells a lookup by tag
    // apart from simply listing the records.
    std::snprintf(gScript->objectives[0], sizeof gScript->objectives[0], "%s", "second");
    std::snprintf(gScript->objectives[1], sizeof gScript->objectives[1], "%s", "first");
    gScript->objectiveCount = 2;
    std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "la_training");
    setMenuPage(kPagePause);
    menuPageFade = 0.0f;
    draw();
    const int32_t listTop = std::max(kTop + lineH() * 3 / 2, kH * 80 / 512);
    // The list of objectives begins five and a half lines below the top of the rows; with a line
    // height of 12 that is 66 pixels.
    const int32_t y0 = listTop + lineH() * 11 / 2;
    // The rule has the colour of the ordinary rows, but only a four-vertex list counts as a
    // rectangle, so the texts do not get in the way.
    const std::vector<SDrawn> rule = rectangles(0xF0E6E6);
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_FLOAT_EQ(rule[0].left, static_cast<float>(kLeft));
    // The rule lies half a line above the first objective.
    EXPECT_FLOAT_EQ(rule[0].top, static_cast<float>(y0 - lineH() / 2));
    EXPECT_FLOAT_EQ(rule[0].right - rule[0].left, static_cast<float>(kW * 84 / 100));
    EXPECT_FLOAT_EQ(rule[0].bottom - rule[0].top, static_cast<float>(kH * 2 / 480));
    const std::vector<SReadText> texts = readTexts(font);
    const SReadText first = drawnText(texts, "Open the gate.");
    const SReadText second = drawnText(texts, "Find the gun.");
    EXPECT_FLOAT_EQ(first.bounds.left, static_cast<float>(kLeft) - 0.5f);
    EXPECT_FLOAT_EQ(first.bounds.top, static_cast<float>(y0 + glyphOffset()) - 0.5f) << "in the script's order";
    EXPECT_FLOAT_EQ(second.bounds.top, first.bounds.top + static_cast<float>(3 * lineH() / 2))
        << "a line and a half further down";
    EXPECT_EQ(first.rgb, 0xF0E6E6u);
}

TEST_F(MenuDrawnPartsTest, CalibrationShowsABarAndTheNameOfEachPresentAxis) {
    // Starts from a cleared controller, so no axis is present but the two set below. Leaving out
    // axis 1 shows that the bars close up and leave no empty line for it.
    gControllers[0] = SControllerState{};
    gControllers[0].axisPresent[0] = 1;
    gControllers[0].axisPresent[2] = 1;
    // The range -1 to 1 is mapped to 0 to 1 of the bar: -1 gives 0, and 0.5 gives 1.5 / 2 = 0.75.
    gControllers[0].axes[0] = -1.0f;
    gControllers[0].axes[2] = 0.5f;
    setMenuPage(kPageCalibrate1);
    menuPageFade = 0.0f;
    draw();
    const std::vector<SDrawn> frames = rectangles(0x460A0A);
    ASSERT_EQ(frames.size(), 2u) << "one frame per present axis";
    for (const SDrawn& f : frames) {
        // The frame is one pixel wider than the full bar on each side.
        EXPECT_FLOAT_EQ(f.left, static_cast<float>(kLeft - 1));
        EXPECT_FLOAT_EQ(f.right, static_cast<float>(kRight + 1));
        EXPECT_FLOAT_EQ(f.bottom - f.top, static_cast<float>(lineH() - 4));
    }
    EXPECT_FLOAT_EQ(frames[1].top - frames[0].top, static_cast<float>(lineH())) << "one line per axis";
    const std::vector<SDrawn> fills = rectangles(0x782828);
    // A fill of no width is not drawn at all, so the only one found belongs to the second axis.
    ASSERT_EQ(fills.size(), 1u) << "the axis at -1 has an empty fill";
    EXPECT_FLOAT_EQ(fills[0].left, static_cast<float>(kLeft));
    // The width is cut to whole pixels before drawing, and the expected value does the same.
    EXPECT_FLOAT_EQ(fills[0].right - fills[0].left, static_cast<float>(static_cast<int32_t>(0.75f * (kRight - kLeft))));
    EXPECT_FLOAT_EQ(fills[0].top, frames[1].top);
    const std::vector<SReadText> texts = readTexts(font);
    for (const int32_t axis : {0, 2}) {
        const SReadText name = drawnText(texts, gGame->getPadAxisName(axis));
        EXPECT_NEAR((name.bounds.left + name.bounds.right) / 2.0f, kW / 2.0f, 3.0f) << axis;
        // Dividing by two turns axes 0 and 2 into frames 0 and 1. The frame starts two pixels
        // below its line's top, so those are taken off to get the line the name stands on.
        EXPECT_FLOAT_EQ(name.bounds.top, frames[axis / 2].top - 2.0f + static_cast<float>(glyphOffset()) - 0.5f)
            << "on its bar's line";
    }
}

TEST_F(MenuDrawnPartsTest, TheSoundPageShowsTheLogoOnAWhiteQuadInTheLowerRightCorner) {
    setMenuPage(kPageSound);
    menuPageFade = 0.0f;
    draw();
    // Both readings are taken before textureOf is called, as that clears the recorded calls.
    const std::vector<std::string> textures = listTextures();
    const std::vector<SDrawn> lists = drawnLists();
    // The two results are matched by index, which only holds if each recorded list has exactly one
    // entry among the textures.
    ASSERT_EQ(textures.size(), lists.size());
    const float width = static_cast<float>(kW / 3);
    const float height = width * 0.2826087f;
    std::vector<std::string> drawnWith;
    for (size_t i = 0; i < lists.size(); ++i) {
        const SDrawn& d = lists[i];
        // The quad is recognised by its place and size alone, three pixels in from the right and
        // bottom edges, so backing and logo are both found whatever their texture.
        if (d.count == 4 && d.colour == 0xFFFFFFFFu && std::fabs(d.right - (kW - 3)) < 0.01f &&
            std::fabs(d.bottom - (kH - 3)) < 0.01f && std::fabs(d.right - d.left - width) < 0.01f &&
            std::fabs(d.bottom - d.top - height) < 0.01f) {
            drawnWith.push_back(textures[i]);
        }
    }
    const std::string white = textureOf(gMenuPictures.white);
    const std::string logo = textureOf(gMenuPictures.logo);
    // If both pictures gave the same name, the order check below would prove nothing.
    ASSERT_NE(white, logo);
    // Order matters: with the backing drawn second, it would cover the logo.
    EXPECT_EQ(drawnWith, (std::vector<std::string>{white, logo})) << "the white backing, then the logo over it";
    setMenuPage(kPageOptions);
    menuPageFade = 0.0f;
    draw();
    for (const std::string& texture : listTextures()) {
        EXPECT_NE(texture, logo) << "only the sound page shows the logo";
    }
}

}  // namespace
