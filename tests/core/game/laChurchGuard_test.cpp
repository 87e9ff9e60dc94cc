// Act 1's guard, a soldier without a gun, on the shipped data with the heroine driven by recorded
// input: he fights her when she stands before him (his blows land and each strike ends), and once
// killed he lies in his dead state, lays one blood pool and lets her go.
#include "tests/core/game/ActPlayFixture.h"

#include "core/characters/enemy.h"
#include "tools/gamedata/laChurch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace layout = lachurch;
using actplay::CRouteBuilder;

constexpr int32_t kStandFrames = 300;  // 10 s of play
constexpr float kStandGap = 5.0f;
// The soldier's AI presses strike within this distance.
constexpr float kAttackBand = 6.0f;
constexpr auto isStrike = actplay::isSoldierStrike;
constexpr auto isDead = actplay::isSoldierDead;

float gapAt(const actplay::SActWatch& w, const std::string& name, const size_t frame) {
    const actplay::Point& him = w.placesOf.at(name).at(frame);
    const actplay::Point& her = w.path.at(frame);
    return std::hypot(him[0] - her[0], him[2] - her[2]);
}

class LaChurchGuardTest : public actplay::CActPlayTest {
protected:
    LaChurchGuardTest() : CActPlayTest(layout::kRootName) {}
    void SetUp() override {
        CActPlayTest::SetUp();
    }

    actplay::CGoreBuffers goreBuffers;
};

// Into the nave, where she stops and stands for ten seconds; the guard comes to meet her and strikes
// from about five units. More than one blow takes her health, and no strike holds him.
TEST_F(LaChurchGuardTest, SheStandsBeforeTheUnarmedGuardAndHisBlowsLand) {
    CRouteBuilder r;
    r.rest(10);
    r.run(60);
    const int32_t standFrom = r.length();
    r.rest(kStandFrames);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kGuardName});
    const std::string where = run.table(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    const std::vector<int32_t>& states = w.stateOf.at(layout::kGuardName);
    const size_t from = static_cast<size_t>(standFrom);
    const size_t to = static_cast<size_t>(standFrom + kStandFrames);
    ASSERT_GE(states.size(), to) << where;
    ASSERT_GE(w.health.size(), to) << where;
    int32_t blows = 0;
    int32_t strikes = 0;
    float firstStrikeGap = -1.0f;
    size_t firstStrikeAt = to;
    size_t firstBlowAt = to;
    int32_t longestStrike = 0;
    int32_t streak = 0;
    std::ostringstream path;
    for (size_t f = from; f < to; ++f) {
        if (w.health[f] < w.health[f - 1]) {
            firstBlowAt = std::min(firstBlowAt, f);
            ++blows;
        }
        if (isStrike(states[f])) {
            if (!isStrike(states[f - 1])) {
                if (strikes == 0) {
                    firstStrikeGap = gapAt(w, layout::kGuardName, f);
                    firstStrikeAt = f;
                }
                ++strikes;
            }
            longestStrike = std::max(longestStrike, ++streak);
        } else {
            streak = 0;
        }
        if (f == from || states[f] != states[f - 1]) {
            path << " " << f << ":" << states[f];
        }
    }
    EXPECT_GE(strikes, 2) << "his states:" << path.str() << "\n" << where;
    // He strikes from about five units, inside his attack band, and the blow lands from there.
    EXPECT_GT(firstStrikeGap, kStandGap - 0.5f) << "his states:" << path.str() << "\n" << where;
    EXPECT_LT(firstStrikeGap, kAttackBand) << where;
    EXPECT_LT(firstBlowAt, firstStrikeAt + 20) << "his first strike missed; his states:" << path.str() << "\n" << where;
    EXPECT_GT(blows, 1) << "her health fell " << blows << " times; his states:" << path.str() << "\n" << where;
    EXPECT_LT(w.health[to - 1], w.health[from]) << where;
    // A strike of twenty frames ends in under a second, landed or not.
    EXPECT_LT(longestStrike, 30) << "a strike held him; his states:" << path.str() << "\n" << where;
}

// Her blades kill him: he falls into his dying state and on into his dead state, where he stays; a
// single blood pool spreads under him and he forgets her.
TEST_F(LaChurchGuardTest, AKilledGuardLiesDeadLaysOnePoolAndLetsHerGo) {
    CRouteBuilder r;
    r.rest(10);
    r.run(90);
    r.check("at the guard", {layout::kRouteX, 0.0f, layout::kRooms[layout::kNave].z0 + 22.0f}, 4.0f);
    for (int32_t i = 0; i < 14; ++i) {
        r.strike(18);
    }
    r.rest(90);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kGuardName});
    const std::string where = run.table(w);
    const int32_t died = w.deadAt.at(layout::kGuardName);
    ASSERT_GE(died, 0) << "he lives\n" << where;
    const std::vector<int32_t>& states = w.stateOf.at(layout::kGuardName);
    ASSERT_FALSE(states.empty());
    const int32_t last = states.back();
    EXPECT_TRUE(isDead(last)) << "he ends in state " << last << "\n" << where;
    // Once dead he stays in that state.
    size_t deadFrom = states.size();
    while (deadFrom > 0 && states[deadFrom - 1] == last) {
        --deadFrom;
    }
    EXPECT_LT(deadFrom + 30, states.size()) << "dead only at the very end\n" << where;
    const size_t diedAt = static_cast<size_t>(died);
    ASSERT_LT(diedAt, w.bloodPools.size());
    EXPECT_EQ(w.bloodPools.back() - w.bloodPools[diedAt], 1) << "blood pools after his death\n" << where;
    const std::vector<bool>& victim = w.hasVictimOf.at(layout::kGuardName);
    EXPECT_TRUE(std::find(victim.begin(), victim.begin() + static_cast<std::ptrdiff_t>(diedAt), true) !=
                victim.begin() + static_cast<std::ptrdiff_t>(diedAt))
        << "he had her as his victim while he lived\n" << where;
    EXPECT_FALSE(victim.back()) << "the dead guard still holds her as his victim\n" << where;
}

}  // namespace
