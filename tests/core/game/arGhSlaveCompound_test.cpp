// Act 2's soldiers on the shipped mission, played from "New Game" on the display-less back end while
// the heroine keeps out of sight on the track: the slave guard walks his rounds on the level's
// patrol points, and the camp's posted soldiers stand watching the way she comes into their rooms.
#include "tests/core/game/ActPlayFixture.h"

#include "core/characters/enemy.h"
#include "tools/gamedata/arGhSlave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace layout = arghslave;
using actplay::CRouteBuilder;

// Within this of a patrol point he has reached it: he turns at the navigation cell nearest it (the
// lattice's step is 4) once within his arrival tolerance of 2.
constexpr float kAtPoint = 5.0f;
// Facing a point: within this many degrees either side of it.
constexpr float kFacingDegrees = 45.0f;

// Where she comes into a room: the middle of its south opening, at its floor.
actplay::Point wayInto(const int32_t room) {
    return {layout::kRouteX, 0.0f, layout::kRooms[room].z0};
}

struct SPosted {
    const char* name;
    int32_t room;
};
// Each soldier of the camp and the room she finds him in.
constexpr SPosted kPosted[] = {{layout::kOfficerName, layout::kCompound},
                               {layout::kGuardName, layout::kCompound},
                               {layout::kEliteName, layout::kQuarry},
                               {layout::kJetpackName, layout::kQuarry}};

struct SSoldierFrame {
    int32_t goal = -1;
    actplay::Point place = {};
    bool facingWayIn = false;
};
std::map<std::string, std::vector<SSoldierFrame>> gFrames;

SSoldierFrame soldierFrame(const SPosted& posted) {
    SSoldierFrame frame;
    CBraskActor* const actor = gMission.findActor(posted.name);
    const CEnemy* const enemy = actor != nullptr ? castActor<CEnemy>(actor) : nullptr;
    if (enemy != nullptr) {
        frame.goal = enemy->goal;
        frame.place = {enemy->position.x, enemy->position.y, enemy->position.z};
        const actplay::Point in = wayInto(posted.room);
        frame.facingWayIn = enemy->isFacingPoint(CVector{in[0], enemy->position.y, in[2]}, kFacingDegrees);
    }
    return frame;
}

// Where she waits unseen: the track's north-west corner, behind the wall beside the guard post, out
// of the line from every patrol point through the post.
constexpr actplay::Point kHidden = {2.5f, 0.0f, 35.0f};

void watchCamp(const char* const step) {
    if (std::strcmp(step, "startTiming") == 0 && gHeroes[0] != nullptr &&
        actplay::gActWatch.root == gMission.rootName && !actplay::gActWatch.routeStarted) {
        gHeroes[0]->position = CVector{kHidden[0], kHidden[1], kHidden[2]};
    }
    actplay::watchAct(step);
    if (std::strcmp(step, "drawing") == 0 && menuPage == 0 && actplay::gActWatch.root == gMission.rootName) {
        for (const SPosted& posted : kPosted) {
            gFrames[posted.name].push_back(soldierFrame(posted));
        }
    }
}

class ArGhSlaveCompoundTest : public actplay::CActPlayTest {
protected:
    ArGhSlaveCompoundTest() : CActPlayTest(layout::kRootName) {}
    void SetUp() override {
        CActPlayTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        gFrames.clear();
    }
    void TearDown() override {
        gFrames.clear();
        CActPlayTest::TearDown();
    }

    // Plays the mission with the route while she hides, watching the camp's soldiers.
    const actplay::SActWatch& playHidden(const CRouteBuilder& r) {
        run.begin(folder, *mission, r);
        actplay::SActWatch& w = actplay::gActWatch;
        w = actplay::SActWatch();
        w.root = layout::kRootName;
        w.frameLimit = r.length() + 10;
        for (const SPosted& posted : kPosted) {
            w.watched.emplace_back(posted.name);
            w.deadAt[posted.name] = -1;
        }
        setGameLoopStepObserver(watchCamp);
        gGame->startMission(layout::kMissionFile);
        setGameLoopStepObserver(nullptr);
        return w;
    }
};

// She waits hidden for twenty seconds while the slave guard walks his rounds.
TEST_F(ArGhSlaveCompoundTest, TheGuardWalksHisRoundsOnThePatrolPoints) {
    CRouteBuilder r;
    r.rest(630);
    const actplay::SActWatch& w = playHidden(r);
    ASSERT_TRUE(w.routeStarted) << run.log();
    ASSERT_FALSE(w.path.empty());
    EXPECT_NEAR(w.path.back()[0], kHidden[0], 1.0f) << "she stayed hidden";
    EXPECT_NEAR(w.path.back()[2], kHidden[2], 1.0f) << "she stayed hidden";
    const std::vector<SSoldierFrame>& frames = gFrames[layout::kGuardName];
    ASSERT_GT(frames.size(), 500u);
    EXPECT_EQ(w.deadAt.at(layout::kGuardName), -1);

    // He reaches one patrol point after another.
    std::vector<int32_t> reached;
    for (const SSoldierFrame& frame : frames) {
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
    for (size_t f = 0; f < frames.size(); ++f) {
        const int32_t goal = frames[f].goal;
        goals.insert(goal);
        patrolling += goal == kGoalPatrol ? 1 : 0;
        changes += f > 0 && goal != frames[f - 1].goal ? 1 : 0;
    }
    EXPECT_EQ(goals, (std::set<int32_t>{kGoalRelaxed, kGoalPatrol}));
    EXPECT_GE(patrolling, static_cast<int32_t>(frames.size()) * 9 / 10) << "frames on patrol of " << frames.size();
    EXPECT_LE(changes, 2 * static_cast<int32_t>(reached.size()) + 2) << "goal changes; " << points;
}

TEST_F(ArGhSlaveCompoundTest, TheCampsSoldiersStartFacingTheWayIntoTheirRooms) {
    CRouteBuilder r;
    r.rest(20);
    playHidden(r);
    for (const SPosted& posted : kPosted) {
        const std::vector<SSoldierFrame>& frames = gFrames[posted.name];
        ASSERT_FALSE(frames.empty()) << posted.name;
        EXPECT_TRUE(frames.front().facingWayIn) << posted.name;
    }
}

}  // namespace
