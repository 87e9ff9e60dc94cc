// The training hall as the game draws it without a back end, into the window's own frame: the rows
// of every full-screen pass and of the rooms are shared by the software drawing threads, and the
// picture and the depth buffer must come out exactly as one thread draws them.
#include "tests/core/game/TrainingFixture.h"

#include "Mini3DDefaults.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/rasterBands.h"
#include "engine/texture.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

namespace layout = traininglayout;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
// She runs north through the hall, between the pool and the crates, for a while before the frame
// is drawn again.
constexpr layout::Point kHallLine = {10.0f, 0.0f, 74.0f};
constexpr int32_t kDrawnFrame = 25;
constexpr float kBrightness = 0.6f;
constexpr uint32_t kUnwritten = 0x5A3C1E0Fu;

// The frame's pixels and depth values, row by row.
struct SPicture {
    std::vector<uint32_t> colour;
    std::vector<int32_t> depth;
};

SPicture readPicture() {
    SPicture picture;
    for (int32_t y = 0; y < screenHeight; ++y) {
        const uint32_t* const row = reinterpret_cast<const uint32_t*>(frameRows[y]);
        const int32_t* const depths = reinterpret_cast<const int32_t*>(depthRows[y]);
        picture.colour.insert(picture.colour.end(), row, row + screenWidth);
        picture.depth.insert(picture.depth.end(), depths, depths + screenWidth);
    }
    return picture;
}

void writePicture(const SPicture& picture) {
    for (int32_t y = 0; y < screenHeight; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(screenWidth);
        std::memcpy(frameRows[y], picture.colour.data() + at, static_cast<size_t>(screenWidth) * 4);
        std::memcpy(depthRows[y], picture.depth.data() + at, static_cast<size_t>(screenWidth) * 4);
    }
}

void fillPicture(const uint32_t word) {
    SPicture picture;
    picture.colour.assign(static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight), word);
    picture.depth.assign(picture.colour.size(), static_cast<int32_t>(word));
    writePicture(picture);
}

// What the watch drew at the chosen frame, with the threads of each drawing.
struct SDrawn {
    bool reached = false;
    std::vector<std::pair<int32_t, SPicture>> frames;  // the set's whole frame
    SPicture world;                                    // the world pass alone
    std::vector<std::pair<int32_t, SPicture>> passes;  // the brightness pass over it
};
SDrawn gDrawn;
int32_t gFrames = 0;

// The set's frame over a frame of unwritten words, as the game draws it in the frame's view; the
// generator is seeded alike, so the rain falls alike.
SPicture drawSetFrame(const int32_t threads) {
    setRasterThreadCount(threads);
    fillPicture(kUnwritten);
    std::srand(7);
    CMini3D::beginScene();
    gSet->render();
    CMini3D::endScene();
    return readPicture();
}

void drawAtTheChosenFrame() {
    gDrawn.reached = true;
    const float savedBrightness = gameBrightness;
    gameBrightness = kBrightness;
    for (const int32_t threads : {1, 1, 2, 3, 8}) {
        gDrawn.frames.emplace_back(threads, drawSetFrame(threads));
    }
    // The world pass alone, then the pass over the same picture with each number of threads. Its
    // first pixel is made black and its second white: the pass's amount shows on the first and
    // saturates on the second.
    setRasterThreadCount(1);
    fillPicture(kUnwritten);
    std::srand(7);
    CMini3D::beginScene();
    gSet->renderWorldPass();
    gDrawn.world = readPicture();
    gDrawn.world.colour[0] = 0;
    gDrawn.world.colour[1] = 0x00FFFFFFu;
    for (const int32_t threads : {1, 8}) {
        setRasterThreadCount(threads);
        writePicture(gDrawn.world);
        gSet->renderBrightnessPass();
        gDrawn.passes.emplace_back(threads, readPicture());
    }
    CMini3D::endScene();
    gameBrightness = savedBrightness;
    setRasterThreadCount(0);
}

void watchDrawing(const char* const step) {
    trainingplay::watchTraining(step);
    if (std::strcmp(step, "missionEnd") != 0 || std::strcmp(gMission.rootName, layout::kRootName) != 0 ||
        menuPage != 0 || gDrawn.reached) {
        return;
    }
    if (++gFrames == kDrawnFrame) {
        drawAtTheChosenFrame();
    }
}

// The first place where two pictures differ, or "".
std::string firstDifference(const SPicture& a, const SPicture& b) {
    for (size_t i = 0; i < a.colour.size() && i < b.colour.size(); ++i) {
        const std::string at = std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth);
        if (a.colour[i] != b.colour[i]) {
            return "colour at " + at;
        }
        if (a.depth[i] != b.depth[i]) {
            return "depth at " + at;
        }
    }
    return a.colour.size() == b.colour.size() ? "" : "size";
}

// Each colour byte of a pixel plus the amount's, saturating.
uint32_t addedBytes(const uint32_t pixel, const uint32_t amount) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        out |= std::min((pixel >> shift & 255u) + (amount >> shift & 255u), 255u) << shift;
    }
    return out;
}

class TrainingSoftwareFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        savedWindowMode = windowModeFlag;
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
        applyDisplayMode();
        ASSERT_EQ(hardwareActive, 0) << "no back end: the game draws into the window's frame";
        ASSERT_EQ(screenWidth, kWidth);
        ASSERT_EQ(bitsPerPixel, 32);
        restoreLayerDefaults();
        CMini3D::init();
        initTextureCache(1024);
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        gDrawn = SDrawn();
        gFrames = 0;
        trainingplay::CRouteBuilder route;
        route.rest(10);
        route.run(kDrawnFrame + 10);
        run.startAt(kHallLine);
        run.begin(folder, route);
    }
    void TearDown() override {
        run.end();
        gDrawn = SDrawn();
        killTextureCache();
        CMini3D::kill();
        setRasterThreadCount(0);
        releaseRasterThreads();
        restoreLayerDefaults();
        destroyMainWindow();
        resetRendererBinding();
        windowModeFlag = savedWindowMode;
        screenWidth = savedWidth;
        screenHeight = savedHeight;
    }

    void play() {
        trainingplay::gTrainingWatch = trainingplay::STrainingWatch();
        trainingplay::gTrainingWatch.frameLimit = kDrawnFrame + 5;
        trainingplay::gTrainingWatch.placeAtStart = true;
        trainingplay::gTrainingWatch.startPlace = kHallLine;
        setGameLoopStepObserver(watchDrawing);
        gGame->startMission(layout::kMissionFile);
        setGameLoopStepObserver(nullptr);
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    trainingplay::CTrainingRun run;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
    int32_t savedWindowMode = 0;
};

// The hall with the pool, the crates, her and the rain, then the brightness pass: drawn by 2, 3
// and 8 threads, every pixel and every depth value is the one thread's.
TEST_F(TrainingSoftwareFrameTest, FrameDrawnOnEveryCoreIsTheFrameOfOne) {
    play();
    ASSERT_TRUE(gDrawn.reached) << "the mission ran to the frame";
    ASSERT_EQ(gDrawn.frames.size(), 5u);
    const SPicture& alone = gDrawn.frames[0].second;
    ASSERT_EQ(firstDifference(alone, gDrawn.frames[1].second), "") << "one thread draws the same frame twice";
    std::set<uint32_t> colours(alone.colour.begin(), alone.colour.end());
    ASSERT_GT(colours.size(), 500u) << "the rooms are drawn, textured, lit and fogged";
    EXPECT_EQ(colours.count(kUnwritten), 0u) << "the frame is drawn all over";
    for (size_t i = 2; i < gDrawn.frames.size(); ++i) {
        EXPECT_EQ(firstDifference(alone, gDrawn.frames[i].second), "") << gDrawn.frames[i].first << " threads";
    }
}

// Over the world pass's picture the pass adds the same amount to each colour byte, saturating, and
// leaves one depth everywhere; on 8 threads exactly as on one.
TEST_F(TrainingSoftwareFrameTest, BrightnessPassAddsItsLevelAndWritesItsDepthOnEveryCore) {
    play();
    ASSERT_TRUE(gDrawn.reached) << "the mission ran to the frame";
    ASSERT_EQ(gDrawn.passes.size(), 2u);
    const SPicture& world = gDrawn.world;
    std::set<int32_t> worldDepths(world.depth.begin(), world.depth.end());
    ASSERT_GT(worldDepths.size(), 1000u) << "the rooms lie at many depths";
    const SPicture& pass = gDrawn.passes[0].second;
    const uint32_t amount = pass.colour[0];
    EXPECT_NE(amount & 0xFFFFFFu, 0u) << "the level shows over black";
    EXPECT_EQ(pass.colour[1], 0x00FFFFFFu) << "white stays white";
    int32_t mismatches = 0;
    for (size_t i = 0; i < world.colour.size(); ++i) {
        const uint32_t expected = addedBytes(world.colour[i], amount);
        if (pass.colour[i] != expected && ++mismatches <= 3) {
            ADD_FAILURE() << "pixel " << i % kWidth << ", " << i / kWidth << ": " << std::hex << pass.colour[i]
                          << " over " << world.colour[i] << ", expected " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    const std::set<int32_t> passDepths(pass.depth.begin(), pass.depth.end());
    EXPECT_EQ(passDepths.size(), 1u) << "the full-screen quad's depth is written everywhere";
    EXPECT_EQ(firstDifference(pass, gDrawn.passes[1].second), "") << "8 threads";
}

}  // namespace
