// Act 3's dugout on the shipped mission, played from "New Game" on the display-less back end while
// the heroine keeps out of sight in the trench: the officer walks his rounds on the level's patrol
// points, and both soldiers stand watching the way in from the trench.
#include "tests/core/game/ActPlayFixture.h"

#include "core/characters/enemy.h"
#include "tools/gamedata/deBrokenFront.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace layout = debrokenfront;
using actplay::CRouteBuilder;

// Within this of a patrol point he has reached it: he turns at the navigation cell nearest it (the
// lattice's step is 4) once within his arrival tolerance of 2.
constexpr float kAtPoint = 5.0f;
// Facing a point: within this many degrees either side of it.
constexpr float kFacingDegrees = 20.0f;

struct SSoldierFrame {
    int32_t goal = -1;
    actplay::Point place = {};
    bool facingEntrance = false;
};
std::vector<SSoldierFrame> gOfficerFrames;
std::vector<SSoldierFrame> gSentryFrames;

SSoldierFrame soldierFrame(const char* const name) {
    SSoldierFrame frame;
    CBraskActor* const actor = gMission.findActor(name);
    const CEnemy* const enemy = actor != nullptr ? castActor<CEnemy>(actor) : nullptr;
    if (enemy != nullptr) {
        frame.goal = enemy->goal;
        frame.place = {enemy->position.x, enemy->position.y, enemy->position.z};
        const CVector entrance = {layout::kDugoutEntrance[0], enemy->position.y, layout::kDugoutEntrance[2]};
        frame.facingEntrance = enemy->isFacingPoint(entrance, kFacingDegrees);
    }
    return frame;
}

// Where she waits unseen: the trench's north-west corner, behind the wall beside the way in, out
// of the line from every patrol point through the opening.
constexpr actplay::Point kHidden = {2.5f, 0.0f, 35.0f};
bool gHideHer = false;

void watchDugout(const char* const step) {
    if (gHideHer && std::strcmp(step, "startTiming") == 0 && gHeroes[0] != nullptr &&
        actplay::gActWatch.root == gMission.rootName && !actplay::gActWatch.routeStarted) {
        gHeroes[0]->position = CVector{kHidden[0], kHidden[1], kHidden[2]};
    }
    actplay::watchAct(step);
    if (std::strcmp(step, "drawing") == 0 && menuPage == 0 && actplay::gActWatch.root == gMission.rootName) {
        gOfficerFrames.push_back(soldierFrame(layout::kOfficerName));
        gSentryFrames.push_back(soldierFrame(layout::kSentryName));
    }
}

class DeBrokenFrontDugoutTest : public actplay::CActPlayTest {
protected:
    DeBrokenFrontDugoutTest() : CActPlayTest(layout::kRootName) {}
    void SetUp() override {
        CActPlayTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        gOfficerFrames.clear();
        gSentryFrames.clear();
    }
    void TearDown() override {
        gOfficerFrames.clear();
        gSentryFrames.clear();
        gHideHer = false;
        CActPlayTest::TearDown();
    }

    // Plays the mission with the route, watching the dugout's soldiers.
    const actplay::SActWatch& playWatchingTheDugout(const CRouteBuilder& r) {
        run.begin(folder, *mission, r);
        actplay::SActWatch& w = actplay::gActWatch;
        w = actplay::SActWatch();
        w.root = layout::kRootName;
        w.frameLimit = r.length() + 10;
        w.watched = {layout::kOfficerName, layout::kSentryName};
        for (const std::string& name : w.watched) {
            w.deadAt[name] = -1;
        }
        setGameLoopStepObserver(watchDugout);
        gGame->startMission(layout::kMissionFile);
        setGameLoopStepObserver(nullptr);
        return w;
    }
};

// She waits hidden for twenty seconds while the officer walks his rounds.
TEST_F(DeBrokenFrontDugoutTest, TheOfficerWalksHisRoundsOnThePatrolPoints) {
    CRouteBuilder r;
    r.rest(630);
    gHideHer = true;
    const actplay::SActWatch& w = playWatchingTheDugout(r);
    gHideHer = false;
    ASSERT_TRUE(w.routeStarted) << run.log();
    ASSERT_FALSE(w.path.empty());
    EXPECT_NEAR(w.path.back()[0], kHidden[0], 1.0f) << "she stayed hidden";
    EXPECT_NEAR(w.path.back()[2], kHidden[2], 1.0f) << "she stayed hidden";
    ASSERT_GT(gOfficerFrames.size(), 500u);
    EXPECT_EQ(w.deadAt.at(layout::kOfficerName), -1);

    // He reaches one patrol point after another.
    std::vector<int32_t> reached;
    for (const SSoldierFrame& frame : gOfficerFrames) {
        for (int32_t p = 0; p < static_cast<int32_t>(std::size(layout::kPatrol)); ++p) {
            const float dx = frame.place[0] - layout::kPatrol[p][0];
            const float dz = frame.place[2] - layout::kPatrol[p][2];
            if (std::sqrt(dx * dx + dz * dz) < kAtPoint && (reached.empty() || reached.back() != p)) {
                reached.push_back(p);
            }
        }
    }
    const std::string points = "patrol points reached in turn: " + ::testing::PrintToString(reached);
    EXPECT_GE(reached.size(), 4u) << points;
    const std::set<int32_t> distinct(reached.begin(), reached.end());
    EXPECT_GE(distinct.size(), 3u) << points;

    // He walks on patrol, resting a moment at each point he reaches: the goal is Patrol but for
    // those rests, and changes only as he arrives and sets off again.
    int32_t patrolling = 0;
    int32_t changes = 0;
    std::set<int32_t> goals;
    for (size_t f = 0; f < gOfficerFrames.size(); ++f) {
        const int32_t goal = gOfficerFrames[f].goal;
        goals.insert(goal);
        patrolling += goal == kGoalPatrol ? 1 : 0;
        changes += f > 0 && goal != gOfficerFrames[f - 1].goal ? 1 : 0;
    }
    EXPECT_EQ(goals, (std::set<int32_t>{kGoalRelaxed, kGoalPatrol}));
    EXPECT_GE(patrolling, static_cast<int32_t>(gOfficerFrames.size()) * 9 / 10)
        << "frames on patrol of " << gOfficerFrames.size();
    EXPECT_LE(changes, 2 * static_cast<int32_t>(reached.size()) + 2) << "goal changes; " << points;
}

TEST_F(DeBrokenFrontDugoutTest, BothSoldiersStartFacingTheWayIn) {
    CRouteBuilder r;
    r.rest(20);
    playWatchingTheDugout(r);
    ASSERT_FALSE(gOfficerFrames.empty());
    ASSERT_FALSE(gSentryFrames.empty());
    EXPECT_TRUE(gOfficerFrames.front().facingEntrance) << "the officer";
    EXPECT_TRUE(gSentryFrames.front().facingEntrance) << "the sentry";
    // The sentry keeps his post, watching it.
    EXPECT_TRUE(gSentryFrames.back().facingEntrance) << "the sentry, after " << gSentryFrames.size() << " frames";
}

}  // namespace
