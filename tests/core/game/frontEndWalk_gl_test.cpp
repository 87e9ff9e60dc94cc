// Every front-end and pause page walked with keys through the OpenGL back end.
#include "tests/core/game/FrontEndWalk.h"
#include "tests/core/game/GLScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

// Every page of the front end and of the pause menu walked with keys through the OpenGL back end,
// read back from the window, in a copy of the game folder the build made.

namespace {

using namespace frontendwalk;

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;

class FrontEndWalkGLTest : public GLScreenFixture<kW, kH> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        killTextureCache();
        initTextureCache(1024);
        ASSERT_NO_FATAL_FAILURE(copyGameFolder(folder));
        program = std::make_unique<CWalkProgram>();
    }
    void TearDown() override {
        program.reset();
        GLScreenFixture::TearDown();
    }

    std::unique_ptr<CWalkProgram> program;
};

// The share of pixels that are not black.
double litShare(const std::vector<uint32_t>& picture) {
    size_t lit = 0;
    for (const uint32_t p : picture) {
        lit += (p & 0xFFFFFFu) != 0 ? 1 : 0;
    }
    return picture.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(picture.size());
}

TEST_F(FrontEndWalkGLTest, KeysWalkEveryFrontEndAndPausePageDrawnWithTheGamesPictures) {
    const std::string frames = keptFramesFolder("gl", "keys");
    std::printf("The frames kept of each page: %s\n", frames.c_str());
    std::vector<double> shares;
    CWalker walk(
        [&shares] {
            std::vector<uint32_t> picture = readWindowPixels(kW, kH);
            shares.push_back(litShare(picture));
            return picture;
        },
        kW, kH, frames);
    CWalkHeroine heroine;
    ASSERT_TRUE(walk.walk(frontEndKeySteps(), [] { frontEndLoop(); })) << ::testing::PrintToString(walk.failures);
    ASSERT_TRUE(walk.walk(pauseKeySteps(heroine), [&] { walk.runInGameMenus(); }))
        << ::testing::PrintToString(walk.failures);

    for (const SMenuPage& page : menuPages()) {
        if (page.unreachable == nullptr && !isPadPage(page.page) &&
            !(page.page == kPageSoundDevice && getNumSoundDevices() < 1)) {
            EXPECT_EQ(walk.visited.count(page.page), 1u) << page.name << " (" << page.page << ") was not shown";
        }
    }
    ASSERT_EQ(walk.kept.size(), walk.visited.size());
    // Every page shows its backdrop or picture: most of the screen is drawn.
    for (size_t i = 0; i < shares.size(); ++i) {
        EXPECT_GT(shares[i], 0.5) << walk.kept[i];
    }
    EXPECT_TRUE(missingFileLines(walkLog()).empty()) << ::testing::PrintToString(missingFileLines(walkLog()));
}

}  // namespace
