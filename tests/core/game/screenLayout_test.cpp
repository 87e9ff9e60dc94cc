// Every menu page and the heads-up display drawn with the game's own fonts and pictures at the
// first-run size and two larger ones, recorded by the null back end: no text runs into another
// text, a bar or a picture, and nothing leaves the screen.
#include "tests/core/game/MenuPageStates.h"

#include "DrawnLayout.h"
#include "GameStateReset.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/overlay.h"
#include "core/game/overlayPanels.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "renderers/null/vyxnull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SScreenSize {
    int32_t width;
    int32_t height;
};

std::string sizeName(const ::testing::TestParamInfo<SScreenSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

uint32_t shadowRgb() {
    return static_cast<uint32_t>(vgaPalette[0]) << 16 | static_cast<uint32_t>(vgaPalette[1]) << 8 | vgaPalette[2];
}

class ScreenLayoutTest : public ::testing::TestWithParam<SScreenSize> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(frontendwalk::copyGameFolder(folder));
        ASSERT_TRUE(screen.open(GetParam().width, GetParam().height));
        pictures = std::make_unique<menupages::CMenuPicturesState>();
        program = std::make_unique<frontendwalk::CWalkProgram>();
        // The palette start-up reads: texts drawn in palette colours take it.
        std::memcpy(savedPalette, vgaPalette, sizeof savedPalette);
        const std::string palette = readFile("art/vga.act");
        ASSERT_GE(palette.size(), sizeof vgaPalette);
        std::memcpy(vgaPalette, palette.data(), sizeof vgaPalette);
        ASSERT_NE(gTitleFont, nullptr);
        // Dirt an earlier menu frame left alive would be drawn over the pages.
        clearFilmEffects();
    }
    void TearDown() override {
        std::memcpy(vgaPalette, savedPalette, sizeof savedPalette);
        program.reset();
        pictures.reset();
        screen.close();
    }

    std::vector<std::string> faultsOfTheDraw(const SLayoutChecks checks) const {
        return layoutFaults(readDrawnLayout(gTitleFont->depth, shadowRgb()), GetParam().width, GetParam().height,
                            checks);
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    std::unique_ptr<frontendwalk::CWalkProgram> program;
    std::unique_ptr<menupages::CMenuPicturesState> pictures;
    uint8_t savedPalette[sizeof vgaPalette] = {};
};

// The picture pages draw their texts on their pictures by design: there only texts and boxes count.
bool isPicturePage(const int32_t page) {
    return page >= kPageTownMap && page <= kPageTargetFile;
}

TEST_P(ScreenLayoutTest, EveryMenuPageKeepsItsTextsApartAndOnTheScreen) {
    for (const menupages::SPageView& view : menupages::pageViews()) {
        const menupages::CPageState state(view);
        ASSERT_EQ(menuPage, view.page) << view.name;
        CBitFont::flushAll();
        vyxnull::clearCalls();
        drawMenu();
        const SDrawnLayout layout = readDrawnLayout(gTitleFont->depth, shadowRgb());
        EXPECT_FALSE(layout.texts.empty() && !isPicturePage(view.page)) << view.name << " drew no text";
        const std::vector<std::string> faults = faultsOfTheDraw({!isPicturePage(view.page), true});
        EXPECT_TRUE(faults.empty()) << view.name << ":\n" << ::testing::PrintToString(faults);
    }
}

// The weapon panel open with its mode banner, all five objective icons, pick-up lines and the
// heroine's bar and panels: the banner stays clear of the icons.
TEST_P(ScreenLayoutTest, TheDisplayKeepsTheWeaponBannerClearOfTheObjectives) {
    for (const int32_t mode : {0, 1, 2, 3}) {
        const menupages::CHudDrawState kept;
        CMainCharacter hero;
        hero.weaponMode = mode;
        CBraskActor* const savedHero = gHeroes[0];
        gHeroes[0] = &hero;
        gOverlay->resetForMission();
        gOverlay->cacheTextures();
        for (int32_t i = 0; i < COverlay::kObjectives; ++i) {
            gOverlay->objectiveState[i] = i % 2;
        }
        gOverlay->addPickupLine("Picked up the Luger");
        hud::weaponPanelOn = 1;
        hud::weaponPanelTime = 1.0f;
        hud::modeBannerTime = 2.0f;
        CBitFont::flushAll();
        vyxnull::clearCalls();
        gOverlay->draw();
        // The frame's texts reach the back end when the fonts are flushed.
        CBitFont::flushAll();
        // The banner is drawn under the panel, on the objectives' band.
        const float s = hudpanels::currentFrame().s;
        const float bannerY = static_cast<float>(GetParam().height / 96) + 50.0f * s;
        const SDrawnLayout layout = readDrawnLayout(gTitleFont->depth, shadowRgb());
        EXPECT_TRUE(std::any_of(layout.texts.begin(), layout.texts.end(),
                                [&](const SLayoutText& t) {
                                    return t.bounds.top >= bannerY - 1.0f && t.bounds.top < bannerY + 40.0f &&
                                           t.bounds.width() > 100.0f;
                                }))
            << "weapon mode " << mode << ": no banner";
        // The display's pieces are layered (slots in their frames, the bar's pieces, the panel):
        // only the texts must keep clear of them and of each other.
        const std::vector<std::string> faults = faultsOfTheDraw({true, false});
        EXPECT_TRUE(faults.empty()) << "weapon mode " << mode << ":\n" << ::testing::PrintToString(faults);
        hud::weaponPanelOn = 0;
        hud::weaponPanelTime = 0.0f;
        hud::modeBannerTime = 0.0f;
        gHeroes[0] = savedHero;
        gOverlay->resetForMission();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayoutTest,
                         ::testing::Values(SScreenSize{640, 480}, SScreenSize{800, 600}, SScreenSize{1920, 1080}),
                         sizeName);

}  // namespace
