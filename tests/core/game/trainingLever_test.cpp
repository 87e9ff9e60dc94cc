// The training mission's lever struck from the front: the heroine runs north at it on the upper
// floor until its handle stops her, facing it, and strikes once. A strike is only tested on the
// frames it runs, so the run is played at several frame rates.
#include "tests/core/game/TrainingFixture.h"

#include "Mini3DDefaults.h"
#include "renderers/null/vyxnull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace layout = traininglayout;

// Where the handle stops her: her centre this far south of the lever's post.
constexpr float kStopBeforeLever = 3.5f;
constexpr float kStopTolerance = 0.5f;
// Route frames (1/30 s) before the strike: a multiple of every tested frame's length, so that the
// press falls on a frame at each rate.
constexpr int32_t kLegsBeforeStrike = 60;

class TrainingLeverTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(64, 48));
        const int32_t rate = GetParam();
        trainingplay::CRouteBuilder r;
        r.rest(6);
        r.run(36);
        r.rest(18);
        ASSERT_EQ(r.length(), kLegsBeforeStrike);
        // The button held for one frame at the rate, then the strike plays out.
        r.legs.push_back({30 / rate, 0.0f, 0.0f, 0.0f, 0.0f, trainingplay::kBladeAttack});
        r.rest(45);
        run.begin(folder, r);
        run.setFrameRate(rate);
        run.startAt({layout::kRouteX, layout::kUpperFloor, layout::kLever[2] - 16.0f});
        strikeFrame = kLegsBeforeStrike * rate / 30;
    }
    void TearDown() override {
        run.end();
        screen.close();
    }

    // Her place after the frame, for messages.
    static std::string placeText(const trainingplay::STrainingWatch& w, const int32_t frame) {
        if (frame < 0 || frame >= static_cast<int32_t>(w.path.size())) {
            return "nowhere (frame " + std::to_string(frame) + ")";
        }
        const layout::Point& p = w.path[static_cast<size_t>(frame)];
        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }
    static bool stoppedByHandle(const trainingplay::STrainingWatch& w, const int32_t frame) {
        if (frame < 0 || frame >= static_cast<int32_t>(w.path.size())) {
            return false;
        }
        const layout::Point& p = w.path[static_cast<size_t>(frame)];
        return std::fabs(p[0] - layout::kRouteX) <= kStopTolerance &&
               std::fabs(p[2] - (layout::kLever[2] - kStopBeforeLever)) <= kStopTolerance;
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    trainingplay::CTrainingRun run;
    int32_t strikeFrame = 0;
};

TEST_P(TrainingLeverTest, OneStrikeFromWhereTheHandleStopsHerPullsTheLever) {
    const trainingplay::STrainingWatch& w = run.play();
    ASSERT_TRUE(w.routeStarted) << "the game loop never started:\n" << run.log();

    ASSERT_TRUE(stoppedByHandle(w, strikeFrame - 1))
        << "before the strike she stood at " << placeText(w, strikeFrame - 1) << ", not "
        << kStopBeforeLever << " before the lever";
    ASSERT_GE(w.leverPulled, strikeFrame) << "the lever was not pulled by her strike (-1: never); its trigger "
                                          << "has " << w.leverTriggerHitPoints << " hit points left";
    EXPECT_TRUE(stoppedByHandle(w, w.leverPulled)) << "pulled while she stood at " << placeText(w, w.leverPulled);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, TrainingLeverTest, ::testing::Values(30, 15, 10, 6, 5),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "At" + std::to_string(info.param);
                         });

}  // namespace
