// One picture of every menu page and of the heads-up display at the first-run size, drawn through
// the OpenGL back end with the game's own fonts and pictures, kept for a person to look at in the
// folder named by VYX_SHOTS_DIR, else in the build folder's "Testing/menu-shots".
#include "tests/core/game/GLScreenFixture.h"
#include "TestPaths.h"
#include "tests/core/game/MenuPageStates.h"

#include "core/characters/heroine/mainchar.h"
#include "core/game/overlay.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;

// The shots' folder. It is not emptied: the same names are written on every run, and another test
// program may be writing there at once.
std::string shotsFolder() {
    const char* const named = std::getenv("VYX_SHOTS_DIR");
    if (named != nullptr && named[0] != '\0') {
        return named;
    }
    return (std::filesystem::path(VYX_GAME_DIR).parent_path() / "Testing" / "menu-shots").string();
}

// Keeps one picture. The pictures are for people, so a folder that cannot be written is reported
// on the test's output and in its record, and fails nothing; the text says what was not kept.
std::string keepShot(const std::string& folder, const std::string& name, const std::vector<uint32_t>& picture) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + name;
    if (frontendwalk::writeTga(path, picture, kW, kH)) {
        return "";
    }
    const std::string unkept = "could not keep " + path + (error ? " (" + error.message() + ")" : "");
    std::fprintf(stderr, "%s\n", unkept.c_str());
    ::testing::Test::RecordProperty("unkept", unkept);
    return unkept;
}

// The share of pixels that are not black.
double litShare(const std::vector<uint32_t>& picture) {
    size_t lit = 0;
    for (const uint32_t p : picture) {
        lit += (p & 0xFFFFFFu) != 0 ? 1 : 0;
    }
    return picture.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(picture.size());
}

class MenuShotsGLTest : public GLScreenFixture<kW, kH> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(frontendwalk::copyGameFolder(folder));
        pictures = std::make_unique<menupages::CMenuPicturesState>();
        program = std::make_unique<frontendwalk::CWalkProgram>();
        // The palette start-up reads: texts drawn in palette colours take it.
        std::memcpy(savedPalette, vgaPalette, sizeof savedPalette);
        const std::string palette = readFile("art/vga.act");
        ASSERT_GE(palette.size(), sizeof vgaPalette);
        std::memcpy(vgaPalette, palette.data(), sizeof vgaPalette);
    }
    void TearDown() override {
        std::memcpy(vgaPalette, savedPalette, sizeof savedPalette);
        program.reset();
        pictures.reset();
        GLScreenFixture::TearDown();
    }

    std::unique_ptr<frontendwalk::CWalkProgram> program;
    std::unique_ptr<menupages::CMenuPicturesState> pictures;
    uint8_t savedPalette[sizeof vgaPalette] = {};
};

TEST_F(MenuShotsGLTest, EveryPageAndTheDisplayAreKeptAsPictures) {
    const std::string shots = shotsFolder();
    std::printf("The pictures of the pages and the display: %s\n", shots.c_str());
    int32_t unkept = 0;
    int32_t number = 0;
    for (const menupages::SPageView& view : menupages::pageViews()) {
        const menupages::CPageState state(view);
        const std::vector<uint32_t> picture = frame([] { drawMenu(); });
        char name[96];
        std::snprintf(name, sizeof name, "%02d-page%02d-%s.tga", number++, view.page, view.name.c_str());
        unkept += keepShot(shots, name, picture).empty() ? 0 : 1;
        // Every page shows its backdrop or picture: most of the screen is drawn.
        EXPECT_GT(litShare(picture), 0.5) << view.name;
    }

    const menupages::CHudDrawState kept;
    CMainCharacter hero;
    hero.weaponMode = 0;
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
    const std::vector<uint32_t> picture = frame([] {
        gOverlay->draw();
        CBitFont::flushAll();
    });
    hud::weaponPanelOn = 0;
    hud::weaponPanelTime = 0.0f;
    hud::modeBannerTime = 0.0f;
    gHeroes[0] = nullptr;
    gOverlay->resetForMission();
    unkept += keepShot(shots, "hud.tga", picture).empty() ? 0 : 1;
    EXPECT_GT(litShare(picture), 0.01) << "the display drew on the black frame";
    if (unkept > 0) {
        std::printf("%d pictures were not kept in %s\n", unkept, shots.c_str());
    }
}

// A folder that cannot be made (its path runs through a file) is reported and fails nothing.
TEST_F(MenuShotsGLTest, AFolderThatCannotBeWrittenIsReportedWithoutFailing) {
    const std::string throughFile = folder.write("plain-file", "not a folder");
    const std::vector<uint32_t> picture(static_cast<size_t>(kW) * kH, 0x808080u);
    const std::string unkept = keepShot(throughFile + "/shots", "hud.tga", picture);
    EXPECT_NE(unkept.find(throughFile + "/shots/hud.tga"), std::string::npos) << unkept;
    EXPECT_FALSE(std::filesystem::exists(throughFile + "/shots"));
    const std::string kept = keepShot(folder.path() + "/shots", "hud.tga", picture);
    EXPECT_EQ(kept, "");
    EXPECT_EQ(std::filesystem::file_size(folder.path() + "/shots/hud.tga"), 18u + 3u * kW * kH);
}

}  // namespace
