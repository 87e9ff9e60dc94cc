// The heroine's abilities in Act 1's first mission, played from "New Game" by recorded input on
// the display-less back end: the harpoon thrown at the guard, blows in a combo on him, and her
// death with the game-over page's "Continue".
#include "tests/core/game/ActPlayFixture.h"

#include "tools/gamedata/laChurch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

namespace layout = lachurch;
using actplay::CRouteBuilder;

class LaChurchAbilitiesTest : public actplay::CActPlayTest {
protected:
    LaChurchAbilitiesTest() : CActPlayTest(layout::kRootName) {}
};

// How near the watched character came to her, over the frames both were recorded.
float nearestApproach(const actplay::SActWatch& w, const std::string& name) {
    float nearest = 1e30f;
    const std::vector<actplay::Point>& places = w.placesOf.at(name);
    const size_t count = std::min(places.size(), w.path.size());
    for (size_t i = 0; i < count; ++i) {
        const float dx = places[i][0] - w.path[i][0];
        const float dz = places[i][2] - w.path[i][2];
        nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
    }
    return nearest;
}

// Into the nave, stopping short of the guard, and the Harpoon/Bite button held: no victim is in
// reach of a bite, so she throws the harpoon; it hooks the guard, the chain drags him to her feet
// and her kick slams him down.
TEST_F(LaChurchAbilitiesTest, TheHarpoonHooksTheGuardDragsHimInAndHerKickSlamsHim) {
    CRouteBuilder r;
    r.rest(10);
    r.run(55);
    r.check("short of the guard", {layout::kRouteX, 0.0f, 50.0f}, 10.0f);
    r.hold(actplay::kHarpoonBite, 60);
    r.rest(40);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kGuardName});
    const std::string where = run.table(w);
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    ASSERT_EQ(w.harpoonedAt.count(layout::kGuardName), 1u) << "the harpoon never caught him\n" << where;
    const float startGap = layout::kGuardStart[2] - w.path.at(static_cast<size_t>(w.harpoonedAt.at(layout::kGuardName)))[2];
    EXPECT_GT(startGap, 20.0f) << "he was hooked from afar\n" << where;
    // Her throw, pull and the pull-in that ends with her kick.
    EXPECT_EQ(w.heroStates.count(59), 1u) << where;
    EXPECT_EQ(w.heroStates.count(60), 1u) << where;
    EXPECT_EQ(w.heroStates.count(76), 1u) << where;
    // He is pulled from the front (321), dragged (324) and slammed (326), ending at her feet.
    const std::set<std::string>& guard = w.statesOf.at(layout::kGuardName);
    EXPECT_EQ(guard.count("STATE321"), 1u) << where;
    EXPECT_EQ(guard.count("STATE324"), 1u) << where;
    EXPECT_EQ(guard.count("STATE326"), 1u) << where;
    EXPECT_LT(nearestApproach(w, layout::kGuardName), 8.0f) << where;
    EXPECT_FALSE(w.gameOver) << where;
}

// From the gate to the guard in the nave, and blows until he is dead.
void toTheGuardAndKillHim(CRouteBuilder& r) {
    r.rest(10);
    r.run(90);
    r.check("at the guard", {layout::kRouteX, 0.0f, layout::kRooms[layout::kNave].z0 + 22.0f}, 4.0f);
    for (int32_t i = 0; i < 14; ++i) {
        r.strike(18);
    }
}

bool isFirstComboBlow(const int32_t state) {
    return state >= 10 && state <= 13;
}

// Two presses of Blade Attack while the first blow lands: the second press follows it with the
// combo's second blow (state 16), not another opening one, and both blows cut the guard.
TEST_F(LaChurchAbilitiesTest, TwoBladeStrikesInARowLandOnTheGuardAsACombo) {
    CRouteBuilder r;
    r.rest(10);
    r.run(90);
    // He has walked from his rounds to meet her: she stops against him at the nave's south end.
    r.check("at the guard", {layout::kRouteX, 0.0f, layout::kRooms[layout::kNave].z0 + 22.0f}, 4.0f);
    // He strikes back: each press comes once his blow's flinch is over, so that no blow of his cuts
    // hers short.
    for (int32_t i = 0; i < 4; ++i) {
        r.strike(13);
    }
    r.rest(30);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kGuardName});
    const std::string where = run.table(w);
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    const std::vector<float>& guardHealth = w.healthOf.at(layout::kGuardName);
    const std::vector<int32_t>& states = w.heroStatePath;
    ASSERT_EQ(states.size(), guardHealth.size());
    // The combo's second blow and the opening blow just before it.
    const auto second = std::find(states.begin(), states.end(), 16);
    ASSERT_NE(second, states.end()) << "no combo's second blow\n" << where;
    const size_t secondAt = static_cast<size_t>(second - states.begin());
    size_t firstAt = secondAt;
    while (firstAt > 0 && !isFirstComboBlow(states[firstAt - 1])) {
        --firstAt;
    }
    ASSERT_GT(firstAt, 0u) << "no opening blow before it\n" << where;
    size_t firstStart = firstAt - 1;
    while (firstStart > 0 && isFirstComboBlow(states[firstStart - 1])) {
        --firstStart;
    }
    size_t secondEnd = secondAt;
    while (secondEnd + 1 < states.size() && states[secondEnd + 1] == 16) {
        ++secondEnd;
    }
    EXPECT_LT(guardHealth[firstAt], guardHealth[firstStart]) << "the opening blow missed\n" << where;
    EXPECT_LT(guardHealth[secondEnd], guardHealth[secondAt]) << "the combo's second blow missed\n" << where;
    // Her combo holds two blows: the count came back to the start after the second.
    EXPECT_EQ(w.longestCombo, 2) << where;
    EXPECT_GT(w.bloodlust.back(), 0.0f) << "landed blows fill the bloodlust\n" << where;
}

// Past the dead guard into the crypt, where she stands still while the daemite and the
// maraisreq kill her: the game-over page comes with its rows; "Continue" starts the mission
// again, with the first objective shown and the guard alive, and she plays on and kills him.
TEST_F(LaChurchAbilitiesTest, SheDiesTheGameOverPageContinuesAndTheMissionPlaysAgain) {
    CRouteBuilder r;
    toTheGuardAndKillHim(r);
    r.run(70);
    r.rest(2400);
    run.begin(folder, *mission, r);
    CRouteBuilder again;
    toTheGuardAndKillHim(again);
    again.rest(30);
    run.restartWith(again);
    const actplay::SActWatch& w = run.play({layout::kGuardName, layout::kDaemiteName, layout::kMaraisreqName});
    const std::string where = run.table(w);

    ASSERT_TRUE(w.gameOver) << "she never died\n" << where;
    EXPECT_LE(w.lowestHealth, 0.0f) << where;
    EXPECT_GE(w.deadBeforeRestart.at(layout::kGuardName), 0) << "the guard was killed before she died\n" << where;
    EXPECT_EQ(w.gameOverTitle, "Game Over");
    EXPECT_EQ(w.gameOverRows, (std::vector<std::string>{"Continue", "Quit", "Load"}));
    // Her death state, then the page after it.
    EXPECT_EQ(w.heroStates.count(41), 1u) << where;
    ASSERT_GE(w.restartFrame, w.gameOverFrame) << "\"Continue\" did not restart the mission\n" << where;
    const size_t restart = static_cast<size_t>(w.restartFrame);
    ASSERT_LT(restart, w.path.size()) << where;
    EXPECT_GT(w.health[restart], 0.0f) << "she lives again\n" << where;
    EXPECT_NEAR(w.path[restart][2], layout::kStart[2], 2.0f) << "she starts at the mission's start\n" << where;
    // The guard lives again (his health whole at the restart) and the first objective is shown
    // again; she kills him and the crypt's objective follows.
    const std::vector<float>& guardHealth = w.healthOf.at(layout::kGuardName);
    ASSERT_LT(restart, guardHealth.size());
    EXPECT_GT(guardHealth[restart], 0.0f) << where;
    std::vector<std::vector<std::string>> afterRestart;
    for (size_t i = 0; i < w.objectiveSets.size(); ++i) {
        if (w.objectiveFrames[i] >= w.restartFrame && !w.objectiveSets[i].empty()) {
            afterRestart.push_back(w.objectiveSets[i]);
        }
    }
    const std::vector<std::vector<std::string>> objectives = {{layout::kObjectiveGuard}, {layout::kObjectiveCrypt}};
    EXPECT_EQ(afterRestart, objectives) << where;
    EXPECT_GT(w.deadAt.at(layout::kGuardName), w.restartFrame) << "she kills him again\n" << where;
    EXPECT_STREQ(lastMissionFile, layout::kMissionFile);
}

}  // namespace
