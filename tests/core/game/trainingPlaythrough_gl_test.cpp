// The training mission played from "New Game" through the OpenGL back end without a display: the
// same recorded route, with the game's own screen shots taken on the way and kept as TGA files in
// the build's "playthrough" folder for a person to look at.
#include "engine/CImageFile.h"
#include "TestPaths.h"
#include "tests/core/game/GLScreenFixture.h"
#include "tests/core/game/TrainingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace layout = traininglayout;

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;

class TrainingPlaythroughGLTest : public GLScreenFixture<kScreenWidth, kScreenHeight> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        run.begin(folder, true);
        // The movie set-up's result: snapshots at the screen's size under the prefix.
        gCapture = SCaptureState{};
        gCaptureImage.freeImage();
        gCaptureImage.reset();
        gCaptureImage.width = kWidth;
        gCaptureImage.height = kHeight;
        gCaptureImage.bitsPerPixel = 32;
        ASSERT_EQ(gCaptureImage.allocate(), 1);
        ASSERT_TRUE(setCapturePrefix("training"));
        gCapture.movieArmed = 1;
    }
    void TearDown() override {
        gCaptureImage.freeImage();
        gCaptureImage.reset();
        gCapture = SCaptureState{};
        run.end();
        GLScreenFixture::TearDown();
    }

    trainingplay::CTrainingRun run;
};

// The distinct colours of a picture, up to a bound.
size_t colourCount(const CImageFile& image, const size_t bound) {
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < image.height && colours.size() < bound; ++y) {
        for (int32_t x = 0; x < image.width && colours.size() < bound; ++x) {
            colours.insert(image.getPixel(x, y) & 0xFFFFFFu);
        }
    }
    return colours.size();
}

TEST_F(TrainingPlaythroughGLTest, TheRoutePlaysToTheExitAndItsScreenShotsAreRealPictures) {
    const trainingplay::STrainingWatch& w = run.play();
    const std::string where = run.checkpointTable(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    EXPECT_TRUE(w.endedByScript) << "the mission did not end by its script\n" << where;
    EXPECT_GE(w.doorOpen, 0) << where;
    EXPECT_EQ(w.presented, w.frames);

    // The shots, in the order taken, copied out for a person to look at.
    std::vector<fs::path> shots;
    if (fs::is_directory(folder.file("sshot"))) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.file("sshot"))) {
            shots.push_back(entry.path());
        }
    }
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(static_cast<int32_t>(shots.size()), w.snapshots);
    EXPECT_EQ(w.snapshots, run.route.shots) << "a shot at each of the route's moments";
    const fs::path kept = fs::path(VYX_GAME_DIR).parent_path() / "playthrough";
    fs::create_directories(kept);
    for (const fs::path& shot : shots) {
        fs::copy_file(shot, kept / shot.filename(), fs::copy_options::overwrite_existing);
    }
    std::printf("training play-through frames: %s\n", kept.string().c_str());

    for (const fs::path& shot : shots) {
        CImageFile image;
        image.setFileName(("sshot\\" + shot.filename().string()).c_str());
        char message[128] = {};
        ASSERT_EQ(image.load(message, sizeof message), 1) << shot << ": " << message;
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        EXPECT_GE(colourCount(image, 64), 16u) << shot << " is not a drawn frame";
    }
}

}  // namespace
