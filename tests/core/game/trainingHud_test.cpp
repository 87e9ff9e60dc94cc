// The training mission as a player sees it, played from "New Game" on the display-less back end:
// the corridor's hint while she is in the corridor at any frame rate, the pistol lying where she
// comes across it and named on the heads-up display once taken, and an objective icon for each
// objective the script sets.
#include "tests/core/game/TrainingFixture.h"

#include "Mini3DDefaults.h"
#include "core/characters/gun.h"
#include "core/game/overlay.h"
#include "renderers/null/vyxnull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace layout = traininglayout;

// Along the route, about the reach within which she takes a gun.
constexpr float kNearGun = 5.0f;

// What the player had before them after one frame's update.
struct SSeen {
    float z = 0.0f;        // where she stood along the route
    std::string message;   // the screen message while it shows
    std::vector<std::string> objectives;  // the script's
    std::array<int32_t, COverlay::kObjectives> icons = {};
    int32_t gunRoom = -1;
    bool gunDrawn = false;
    bool gunTaken = false;
    std::string gunName;
    std::string newestLine;  // the heads-up display's newest pick-up line
    bool weaponPanel = false;
};
std::vector<SSeen> gSeen;

void recordSeen() {
    SSeen seen;
    const CBraskActor* const hero = gHeroes[0];
    seen.z = hero != nullptr ? hero->position.z : -1.0f;
    if (gGame->messageTime > 0.0f) {
        seen.message = gGame->messageText;
    }
    seen.objectives = trainingplay::currentObjectives();
    std::copy(std::begin(gOverlay->objectiveState), std::end(gOverlay->objectiveState), seen.icons.begin());
    if (const CGun* const gun = trainingplay::actorNamed<CGun>("gun")) {
        seen.gunRoom = gun->room;
        seen.gunDrawn = gun->drawnThisFrame != 0;
        seen.gunTaken = hero != nullptr && gun->getCarrier() == hero;
        seen.gunName = gun->getDisplayName();
    }
    if (hud::lineCount > 0) {
        seen.newestLine = hud::lineText[hud::lineCount - 1];
    }
    seen.weaponPanel = hud::weaponPanelOn != 0;
    gSeen.push_back(seen);
}

// The fixture's watch, and what was seen on each frame the game drew.
void watchSeen(const char* const step) {
    trainingplay::watchTraining(step);
    if (std::strcmp(step, "drawing") == 0 && std::strcmp(gMission.rootName, layout::kRootName) == 0 &&
        menuPage == 0) {
        recordSeen();
    }
}

// A clock whose every read is one frame of the chosen length.
int64_t gNow = 0;
int64_t gFrameClockTicks = 0;
int64_t frameClock() {
    gNow += gFrameClockTicks;
    return gNow;
}

std::string textOf(const char* const tag) {
    for (const scriptdata::SDbLine& line : training::textLines()) {
        if (line.tag == tag) {
            return line.text;
        }
    }
    return {};
}

class TrainingHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(64, 48));
        run.begin(folder, false);
        gSeen.clear();
    }
    void TearDown() override {
        gSeen.clear();
        run.end();
        screen.close();
    }

    // "New Game", "Training", played for so many frames of frameTicks each (or the whole route
    // and its closing rest).
    void play(const int32_t frames, const int32_t frameTicks) {
        gNow = 0;
        gFrameClockTicks = int64_t{frameTicks} * kClockTicksPerFrameTick;
        setGameClock(frameClock);
        trainingplay::gTrainingWatch = trainingplay::STrainingWatch();
        trainingplay::gTrainingWatch.frameLimit = frames > 0 ? frames : run.route.length() + 150;
        setGameLoopStepObserver(watchSeen);
        gGame->startMission(layout::kMissionFile);
        setGameLoopStepObserver(nullptr);
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    trainingplay::CTrainingRun run;
};

// The hint starts on her way to the corridor, a second or more before she takes the pistol it
// tells her about, and lasts while she passes the gun, also when each frame carries her as far as
// the longest frame step allows.
TEST_F(TrainingHudTest, TheCorridorHintShowsBeforeSheTakesThePistolAndWhileSheIsNearIt) {
    const layout::SRoomPlace& corridor = layout::kRooms[layout::kCorridorRoom];
    const std::string hint = textOf("tr_pickups");
    ASSERT_FALSE(hint.empty());
    const struct {
        const char* name;
        int32_t frameTicks;
        int32_t frames;  // enough to run through the corridor
    } cases[] = {
        {"a thirtieth of a second a frame", kDefaultFrameTicks, 100},
        {"the longest frame step", kMaxFrameTicks, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t second = kFrameTicksPerSecond / c.frameTicks;  // frames of a second
        gSeen.clear();
        play(c.frames, c.frameTicks);
        ASSERT_FALSE(gSeen.empty());
        ASSERT_GE(gSeen.back().z, corridor.z1) << "she ran through the corridor";

        const auto first = std::find_if(gSeen.begin(), gSeen.end(), [&](const SSeen& s) { return s.message == hint; });
        const auto taken = std::find_if(gSeen.begin(), gSeen.end(), [](const SSeen& s) { return s.gunTaken; });
        ASSERT_TRUE(first != gSeen.end()) << "the hint never showed";
        ASSERT_TRUE(taken != gSeen.end()) << "she never took the pistol";
        EXPECT_GT(first->z, layout::kStart[2]) << "not before she sets off";
        EXPECT_GE(taken - first, second) << "the hint shows a second before she takes the pistol (at z " << first->z
                                         << ", taken at z " << taken->z << ")";
        const bool nearGun = std::any_of(gSeen.begin(), gSeen.end(), [&](const SSeen& s) {
            return s.message == hint && std::fabs(s.z - layout::kGun[2]) <= kNearGun;
        });
        EXPECT_TRUE(nearGun) << "the hint shows as she reaches the gun";
        run.end();
        run.begin(folder, false);
    }
}

// The pistol lies in the corridor's room, where it is drawn and found; she takes it as she runs
// over it, and the display names it and opens the weapon panel.
TEST_F(TrainingHudTest, ThePistolLiesInTheCorridorAndTheDisplayNamesItOnceTaken) {
    play(100, kDefaultFrameTicks);
    ASSERT_FALSE(gSeen.empty());
    EXPECT_GE(gSeen.front().gunRoom, 0) << "the lying pistol is in a room";
    const auto taken = std::find_if(gSeen.begin(), gSeen.end(), [](const SSeen& s) { return s.gunTaken; });
    ASSERT_TRUE(taken != gSeen.end()) << "she never took the pistol";
    EXPECT_TRUE(std::any_of(gSeen.begin(), taken, [](const SSeen& s) { return s.gunDrawn; }))
        << "the pistol was never drawn lying on the floor";
    const layout::SRoomPlace& corridor = layout::kRooms[layout::kCorridorRoom];
    EXPECT_GE(taken->z, corridor.z0);
    EXPECT_LT(taken->z, corridor.z1) << "taken in the corridor";
    EXPECT_EQ(taken->newestLine, taken->gunName) << "the pick-up line names the gun";
    EXPECT_TRUE(taken->weaponPanel) << "the pick-up opens the weapon panel";
}

// Each objective the script sets shows its icon; once the script drops it for the next one the
// icon stays, marked done.
TEST_F(TrainingHudTest, EachObjectiveOfTheScriptShowsItsIconAndLeavesItDone) {
    play(0, kDefaultFrameTicks);
    ASSERT_TRUE(trainingplay::gTrainingWatch.endedByScript) << run.checkpointTable(trainingplay::gTrainingWatch);

    std::vector<std::string> met;
    int32_t framesWithIcons = 0;
    for (size_t frame = 0; frame < gSeen.size(); ++frame) {
        const SSeen& s = gSeen[frame];
        for (const std::string& tag : s.objectives) {
            if (std::find(met.begin(), met.end(), tag) == met.end()) {
                met.push_back(tag);
            }
        }
        for (const layout::SObjectiveIcon& objective : layout::kObjectiveIcons) {
            int32_t icon = -1;
            ASSERT_NE(parseObjectiveImage(objective.image, &icon), 0) << objective.image;
            const bool current =
                std::find(s.objectives.begin(), s.objectives.end(), objective.tag) != s.objectives.end();
            const bool earlier = std::find(met.begin(), met.end(), objective.tag) != met.end();
            const int32_t expected = current ? 0 : earlier ? 1 : -1;
            ASSERT_EQ(s.icons[icon], expected) << objective.tag << " at frame " << frame;
        }
        framesWithIcons += std::any_of(s.icons.begin(), s.icons.end(), [](const int32_t v) { return v == 0; }) ? 1 : 0;
    }
    EXPECT_EQ(met.size(), std::size(layout::kObjectiveIcons)) << "every objective was set";
    EXPECT_GT(framesWithIcons, 0);
}

}  // namespace
