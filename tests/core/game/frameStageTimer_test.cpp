// The frame's stage timer: each change of stage charges the time since the last to the stage that
// ran, nested stages apart from the one around them; off, stages read no clock. A clock of the
// test's own steps 10 ns a read. The training mission's frame in the hall, with rain and shadows
// on, passes through every stage.
#include "tests/core/game/TrainingFixture.h"

#include "Mini3DDefaults.h"
#include "core/game/frameStageTimer.h"
#include "core/world/weather.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace {

namespace layout = traininglayout;

// Time moves only when the clock is read, so a stage's sum is ten times the number of intervals
// charged to it, whatever the speed of the machine.
uint64_t gTicks = 0;
int32_t gReads = 0;
uint64_t stepClock() {
    ++gReads;
    gTicks += 10;
    return gTicks;
}

using StageSums = std::array<uint64_t, kFrameStageCount>;

// Gathers the stages into one array, so a test can compare them all at once or keep a copy for
// later.
StageSums sums() {
    StageSums out{};
    for (int32_t i = 0; i < kFrameStageCount; ++i) {
        out[static_cast<size_t>(i)] = frameStageTimer::nanoseconds(static_cast<EFrameStage>(i));
    }
    return out;
}

class FrameStageTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTicks = 0;
        gReads = 0;
        // A measuring left running is stopped before the clock is changed, so it cannot mix
        // readings of two clocks.
        frameStageTimer::stop();
        frameStageTimer::setClock(stepClock);
    }
    void TearDown() override {
        frameStageTimer::stop();
        frameStageTimer::setClock(nullptr);
    }
};

TEST_F(FrameStageTimerTest, EachChangeOfStageChargesTheTimeSinceTheLastToTheStageThatRan) {
    const struct {
        const char* name;
        std::function<void()> frame;
        StageSums expected;  // by stage: other, update, world, actors, shadows, water, weather, hud, present
    } cases[] = {
        {"nothing in a stage", [] {}, {10, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one stage",
         [] { const CFrameStageScope world(kFrameStageWorld); },
         {20, 0, 10, 0, 0, 0, 0, 0, 0}},
        {"a stage inside a stage",
         [] {
             // Start reads 10, world opens at 20, actors opens at 30 and ends at 40, world ends at
             // 50 and stop reads 60. World is charged on both sides of actors, 20 in all, and
             // other gets the first and last 10.
             const CFrameStageScope world(kFrameStageWorld);
             { const CFrameStageScope actors(kFrameStageActors); }
         },
         {20, 0, 20, 10, 0, 0, 0, 0, 0}},
        {"the same stage inside itself",
         [] {
             // Opening the stage again still reads the clock, so water gets three intervals of 10:
             // before, within and after the inner scope.
             const CFrameStageScope water(kFrameStageWater);
             { const CFrameStageScope again(kFrameStageWater); }
         },
         {20, 0, 0, 0, 0, 30, 0, 0, 0}},
        {"three deep, then a stage after",
         [] {
             {
                 // Scopes end in reverse order, so the time passes back from water to actors to
                 // world. Actors and world each get 10 on the way in and 10 on the way out, and
                 // water gets 10.
                 const CFrameStageScope world(kFrameStageWorld);
                 const CFrameStageScope actors(kFrameStageActors);
                 const CFrameStageScope water(kFrameStageWater);
             }
             const CFrameStageScope present(kFrameStagePresent);
         },
         {30, 0, 20, 20, 0, 10, 0, 0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gTicks = 0;
        // Start has to clear the sums of the row before, as each row is compared with exact
        // totals.
        frameStageTimer::start();
        c.frame();
        frameStageTimer::stop();
        EXPECT_EQ(sums(), c.expected);
        uint64_t total = 0;
        for (const uint64_t sum : sums()) {
            total += sum;
        }
        // The first read, made by start, already returns 10, and nothing before it belongs to a
        // stage.
        EXPECT_EQ(total, gTicks - 10) << "the stages add up to the time from start to stop";
    }
}

TEST_F(FrameStageTimerTest, StoppedStagesReadNoClockAndChargeNothing) {
    frameStageTimer::start();
    { const CFrameStageScope world(kFrameStageWorld); }
    frameStageTimer::stop();
    const StageSums kept = sums();
    const int32_t reads = gReads;
    {
        const CFrameStageScope world(kFrameStageWorld);
        const CFrameStageScope hud(kFrameStageHud);
    }
    EXPECT_EQ(gReads, reads);
    EXPECT_EQ(sums(), kept) << "the sums of the last measuring stay";
    EXPECT_FALSE(frameStageTimer::running());
}

TEST_F(FrameStageTimerTest, AStopInsideAStageEndsTheMeasuringThere) {
    frameStageTimer::start();
    {
        // Start reads 10, the scope 20 and the stop 30, so other and world get 10 each. The scope
        // then ends with the timer already stopped.
        const CFrameStageScope world(kFrameStageWorld);
        frameStageTimer::stop();
    }
    const StageSums expected = {10, 0, 10, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(sums(), expected);
    EXPECT_EQ(gReads, 3) << "start, the stage and the stop; not the scope's end";
}

TEST_F(FrameStageTimerTest, StagesHaveTheirNames) {
    const struct {
        EFrameStage stage;
        const char* name;
    } cases[] = {{kFrameStageOther, "other"},     {kFrameStageUpdate, "update"},   {kFrameStageWorld, "world"},
                 {kFrameStageActors, "actors"},   {kFrameStageShadows, "shadows"}, {kFrameStageWater, "water"},
                 {kFrameStageWeather, "weather"}, {kFrameStageHud, "hud"},         {kFrameStagePresent, "present"},
                 {kFrameStageCount, ""}};
    for (const auto& c : cases) {
        EXPECT_STREQ(frameStageTimer::name(c.stage), c.name) << c.stage;
    }
    // The count is one past the last stage, and asking for it gives zero rather than a read beyond
    // the sums.
    EXPECT_EQ(frameStageTimer::nanoseconds(kFrameStageCount), 0u);
}

// ---- the game's frame ----

constexpr int32_t kMeasuredFrames = 20;
// On the hall's south side, between the pool and the crates.
constexpr layout::Point kHallStart = {10.0f, 0.0f, 74.0f};
int32_t gFramesSeen = 0;

// Rain and shadows on once the set is ready; the stages measured over the frames after the first.
void watchStages(const char* const step) {
    // Every step is handed on before the early return below, so the fixture's own watching goes on
    // for the whole run.
    trainingplay::watchTraining(step);
    if (std::strcmp(gMission.rootName, layout::kRootName) != 0) {
        return;
    }
    if (std::strcmp(step, "startTiming") == 0) {
        gWeather->setType(kWeatherRain);
        gameRenderShadows = 1;
    } else if (std::strcmp(step, "missionEnd") == 0) {
        ++gFramesSeen;
        // Measuring starts at the end of the first frame and stops at the end of the twenty-first,
        // so it spans 20 whole frames and leaves out the first.
        if (gFramesSeen == 1) {
            frameStageTimer::start();
        } else if (gFramesSeen == kMeasuredFrames + 1) {
            frameStageTimer::stop();
            setMenuPage(kPagePause);
        }
    }
}

class FrameStageGameTest : public FrameStageTimerTest {
protected:
    void SetUp() override {
        // The base installs the stepping clock, so the sums in this test too count clock reads and
        // not real time.
        FrameStageTimerTest::SetUp();
        // Saved before the first assertion: if that one fails, TearDown still runs and writes this
        // value back.
        savedShadows = gameRenderShadows;
        ASSERT_TRUE(screen.open(64, 48));
        trainingplay::CRouteBuilder route;
        route.run(200);
        run.begin(folder, route);
        gFramesSeen = 0;
    }
    void TearDown() override {
        run.end();
        gWeather->freeMemory();
        screen.close();
        gameRenderShadows = savedShadows;
        FrameStageTimerTest::TearDown();
    }

    // Declared before inFolder, which needs its path. Members are destroyed in reverse, so
    // inFolder goes before the folder does.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    trainingplay::CTrainingRun run;
    int32_t savedShadows = 0;
};

// She runs north along the pool's east side with the heads-up display showing: every stage of
// the frame has its share.
TEST_F(FrameStageGameTest, TheTrainingFrameInTheHallPassesThroughEveryStage) {
    // A fresh watch drops what an earlier run recorded, so the path read below belongs to this run
    // alone.
    trainingplay::gTrainingWatch = trainingplay::STrainingWatch();
    trainingplay::gTrainingWatch.frameLimit = 1000;
    trainingplay::gTrainingWatch.placeAtStart = true;
    trainingplay::gTrainingWatch.startPlace = kHallStart;
    setGameLoopStepObserver(watchStages);
    gGame->startMission(layout::kMissionFile);
    setGameLoopStepObserver(nullptr);

    ASSERT_EQ(gFramesSeen, kMeasuredFrames + 1) << run.log();
    // This has to be an ASSERT, as back() below must not be called on an empty path.
    ASSERT_GE(static_cast<int32_t>(trainingplay::gTrainingWatch.path.size()), kMeasuredFrames);
    const layout::SRoomPlace& hall = layout::kRooms[2];
    EXPECT_GT(trainingplay::gTrainingWatch.path.back()[2], hall.z0) << "she is in the hall";
    for (int32_t i = 0; i < kFrameStageCount; ++i) {
        const auto stage = static_cast<EFrameStage>(i);
        // One visit to a stage adds at least 10, so a sum of zero means that the stage was never
        // entered in the measured frames.
        EXPECT_GT(frameStageTimer::nanoseconds(stage), 0u) << frameStageTimer::name(stage);
    }
}

}  // namespace
