#include "tests/core/game/MenuFixture.h"

#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"

#include <algorithm>
#include <cmath>

namespace {

// One recorded list's vertices: colour and bounding box.
struct SDrawn {
    uint32_t colour = 0;
    float left = 1e9f;
    float top = 1e9f;
    float right = -1e9f;
    float bottom = -1e9f;
    int32_t count = 0;
};

std::vector<SDrawn> drawnLists() {
    std::vector<SDrawn> out;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        SDrawn d;
        d.count = list.count;
        for (int32_t i = 0; i < list.count; ++i) {
            const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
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
        if (list.count <= 4) {
            continue;
        }
        for (int32_t i = 0; i < list.count; ++i) {
            out.push_back(list.vertex<SVertexD3DTL>(i).color & 0xFFFFFFu);
        }
    }
    return out;
}

bool contains(const std::vector<uint32_t>& colours, const uint32_t colour) {
    return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

class MenuDrawTest : public MenuTest {
protected:
    void draw() {
        vyxnull::clearCalls();
        drawMenu();
    }
};

TEST_F(MenuDrawTest, RowsShowTitleSelectionPulseAndSliderWhereThePagePutsThem) {
    gameBrightness = 0.5f;
    setMenuPage(kPageOptions);
    menuPageFade = 0.0f;
    gMenuPulsePhase = 0.5f;
    draw();
    const std::vector<uint32_t> colours = glyphColours();
    EXPECT_TRUE(contains(colours, 0xC8AAAA)) << "the title";
    EXPECT_TRUE(contains(colours, pulseColour(0x280A0A, 0xF0B4B4))) << "the selected row pulses";
    EXPECT_TRUE(contains(colours, 0xF0E6E6)) << "the other rows";
    const std::vector<SDrawn> fill = rectangles(0x782828);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_FLOAT_EQ(fill[0].right - fill[0].left, kW / 4 * 0.5f) << "the bar's fill is half a quarter screen";
    const int32_t right = kW - (kW - kW * 84 / 100) / 2;
    EXPECT_FLOAT_EQ(fill[0].left, static_cast<float>(right - kW / 4));
    EXPECT_EQ(rectangles(0x460A0A).size(), 1u) << "the bar's frame";
}

TEST_F(MenuDrawTest, ALongListScrollsWithABarAndKeepsTheSelectionInView) {
    setMenuPage(kPageKeyList);
    menuSelection = menuItemCount - 1;
    draw();
    EXPECT_GT(menuScrollTop, 0);
    const int32_t right = kW - (kW - kW * 84 / 100) / 2;
    const std::vector<SDrawn> track = rectangles(0x460A0A);
    ASSERT_FALSE(track.empty());
    EXPECT_FLOAT_EQ(track[0].left, static_cast<float>(right - 21));
    EXPECT_FLOAT_EQ(track[0].right, static_cast<float>(right + 1));
    const std::vector<SDrawn> thumb = rectangles(0x782828);
    ASSERT_FALSE(thumb.empty());
    EXPECT_FLOAT_EQ(thumb[0].bottom, track[0].bottom - 1.0f) << "scrolled to the end, the thumb reaches the bottom";
    menuSelection = 0;
    draw();
    EXPECT_EQ(menuScrollTop, 0);
}

TEST_F(MenuDrawTest, ChoicesShowTheCurrentOneBrightAndTheOthersGrey) {
    setMenuPage(kPageControls);
    menuSelection = 1;
    draw();
    const std::vector<uint32_t> colours = glyphColours();
    EXPECT_TRUE(contains(colours, 0x646464)) << "the other choice and the separator";
    menuSelection = 0;
    gMenuPulsePhase = 0.0f;
    draw();
    EXPECT_TRUE(contains(glyphColours(), 0x645050)) << "on the selected row the others are dimmed red";
}

TEST_F(MenuDrawTest, APageChangeFlashesTheScreen) {
    setMenuPage(kPageOptions);
    menuPageFade = 0.5f;
    draw();
    const std::vector<SDrawn> lists = drawnLists();
    ASSERT_FALSE(lists.empty());
    const SDrawn& flash = lists.back();
    EXPECT_EQ(flash.colour >> 24, static_cast<uint32_t>(std::lround(0.4 * 255))) << "alpha of fade x 0.8";
    EXPECT_FLOAT_EQ(flash.right - flash.left, static_cast<float>(kW));
    EXPECT_EQ(CMini3D::alpha, 1.0f);
    EXPECT_EQ(CMini3D::renderFlags, 192);
    menuPageFade = 0.0f;
    draw();
    EXPECT_NE(drawnLists().back().colour >> 24, 102u);
}

TEST_F(MenuDrawTest, ATitlePageOfOneRowStandsAtTheFirstPlace) {
    setMenuPage(kPageTitle);
    menuItemCount = 1;
    menuSelection = 0;
    gMenuPulsePhase = 1.0f;
    draw();
    float left = 1e9f;
    float right = -1e9f;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        for (int32_t i = 0; i < list.count; ++i) {
            const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
            if ((v.color & 0xFFFFFFu) == 0xF0B4B4u) {
                left = std::min(left, v.sx);
                right = std::max(right, v.sx);
            }
        }
    }
    ASSERT_LT(left, right) << "the row is drawn";
    EXPECT_NEAR((left + right) / 2.0f, kW * 109 / 512, 3.0f);
}

}  // namespace

namespace {

TEST_F(MenuDrawTest, TheDebugBuildMarksTheTitlePageAtTheTopCorners) {
    // Text vertices on the top margin's line, left and right of the middle.
    const auto textAtTop = [] {
        const float top = static_cast<float>(kH * 8 / 100);
        int32_t left = 0;
        int32_t right = 0;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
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
    gGame->debugEnabled = 0;
    draw();
    EXPECT_EQ(textAtTop(), std::make_pair(0, 0));
    gGame->debugEnabled = 1;
    draw();
    const auto [left, right] = textAtTop();
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

}  // namespace

namespace {

TEST_F(MenuDrawTest, APageWhosePicturesAreMissingStillDraws) {
    freeMenuTextures();
    std::remove(folder.file("art/menu_background_ingame.tif").c_str());
    std::remove(folder.file("art/menu_overlay_ingame.tif").c_str());
    setMenuPage(kPageOptions);
    draw();
    EXPECT_FALSE(glyphColours().empty()) << "the rows are drawn without the background";
    EXPECT_FALSE(selectMenuPicture(gMenuPictures.backgroundInGame));
    EXPECT_TRUE(selectMenuPicture(gMenuPictures.stamp));
}

}  // namespace
