// The heroine's abilities in Act 1's first mission, played from "New Game" by recorded input on
// the display-less back end: the harpoon thrown at the guard, blows in a combo on him, Dorid Ored
// once her blows have filled the meter, and her death with the game-over page's "Continue".
#include "tests/core/game/ActPlayFixture.h"

#include "Mini3DDefaults.h"
#include "renderers/null/vyxnull.h"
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

class LaChurchAbilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedUnlockMask = actUnlockMask;
        actUnlockMask = 3;
        ASSERT_TRUE(screen.open(64, 48));
        mission = actmission::findActMission(layout::kRootName);
        ASSERT_NE(mission, nullptr);
    }
    void TearDown() override {
        run.end();
        screen.close();
        actUnlockMask = savedUnlockMask;
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    actplay::CActRun run;
    const actmission::SActMission* mission = nullptr;
    uint8_t savedUnlockMask = 3;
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

}  // namespace
