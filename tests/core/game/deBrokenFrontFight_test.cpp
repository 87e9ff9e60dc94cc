// Act 3's dugout soldiers, neither with a gun, on the shipped data with the heroine driven by
// recorded input: they fight her when she stands before them (their blows land and each strike
// ends), and a soldier she kills lies in his dead state, lays one blood pool and lets her go.
#include "tests/core/game/ActPlayFixture.h"

#include "tools/gamedata/deBrokenFront.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace layout = debrokenfront;
using actplay::CRouteBuilder;

constexpr int32_t kStandFrames = 300;  // 10 s of play
constexpr float kStandGap = 5.0f;
// The soldier's AI presses strike within this distance.
constexpr float kAttackBand = 6.0f;

const std::vector<std::string> kSoldiers = {layout::kOfficerName, layout::kSentryName};

float gapAt(const actplay::SActWatch& w, const std::string& name, const size_t frame) {
    const actplay::Point& him = w.placesOf.at(name).at(frame);
    const actplay::Point& her = w.path.at(frame);
    return std::hypot(him[0] - her[0], him[2] - her[2]);
}

class DeBrokenFrontFightTest : public actplay::CActPlayTest {
protected:
    DeBrokenFrontFightTest() : CActPlayTest(layout::kRootName) {}

    actplay::CGoreBuffers goreBuffers;
};

// Just inside the dugout, where she stops and stands for ten seconds; the soldiers come to meet her
// and strike from about five units. More than one blow takes her health, and no strike holds them.
TEST_F(DeBrokenFrontFightTest, SheStandsBeforeTheUnarmedSoldiersAndTheirBlowsLand) {
    CRouteBuilder r;
    r.rest(10);
    r.run(42);
    r.check("inside the dugout", {layout::kRouteX, 0.0f, layout::kRooms[layout::kDugout].z0 + 4.0f}, 4.0f);
    const int32_t standFrom = r.length();
    r.rest(kStandFrames);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play(kSoldiers);
    const std::string where = run.table(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    const size_t from = static_cast<size_t>(standFrom);
    const size_t to = static_cast<size_t>(standFrom + kStandFrames);
    ASSERT_GE(w.health.size(), to) << where;
    int32_t blows = 0;
    size_t firstBlowAt = to;
    for (size_t f = from; f < to; ++f) {
        if (w.health[f] < w.health[f - 1]) {
            firstBlowAt = std::min(firstBlowAt, f);
            ++blows;
        }
    }
    int32_t strikes = 0;
    float firstStrikeGap = -1.0f;
    size_t firstStrikeAt = to;
    std::ostringstream path;
    for (const std::string& name : kSoldiers) {
        const std::vector<int32_t>& states = w.stateOf.at(name);
        ASSERT_GE(states.size(), to) << name << "\n" << where;
        int32_t longestStrike = 0;
        int32_t streak = 0;
        path << "\n" << name << ":";
        for (size_t f = from; f < to; ++f) {
            if (actplay::isSoldierStrike(states[f])) {
                if (!actplay::isSoldierStrike(states[f - 1])) {
                    if (f < firstStrikeAt) {
                        firstStrikeAt = f;
                        firstStrikeGap = gapAt(w, name, f);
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
        // A strike of twenty frames ends in under a second, landed or not.
        EXPECT_LT(longestStrike, 30) << "a strike held " << name << "; states:" << path.str() << "\n" << where;
    }
    EXPECT_GE(strikes, 2) << "states:" << path.str() << "\n" << where;
    // The first strike comes from about five units, inside the attack band, and lands from there.
    EXPECT_GT(firstStrikeGap, kStandGap - 0.5f) << "states:" << path.str() << "\n" << where;
    EXPECT_LT(firstStrikeGap, kAttackBand) << where;
    EXPECT_LT(firstBlowAt, firstStrikeAt + 20) << "the first strike missed; states:" << path.str() << "\n" << where;
    EXPECT_GT(blows, 1) << "her health fell " << blows << " times; states:" << path.str() << "\n" << where;
    EXPECT_LT(w.health[to - 1], w.health[from]) << where;
}

// Her blades kill the officer as he meets her in the dugout, and the sentry after him: each falls
// into his dying state and on into his dead state, where he stays; a single blood pool spreads
// under each, and the last to die forgets her.
TEST_F(DeBrokenFrontFightTest, AKilledSoldierLiesDeadLaysOnePoolAndLetsHerGo) {
    CRouteBuilder r;
    r.rest(10);
    r.run(80);
    r.check("in the dugout", {layout::kRouteX, 0.0f, 62.0f}, 12.0f);
    for (int32_t i = 0; i < 16; ++i) {
        r.strike(18);
    }
    r.rest(90);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play(kSoldiers);
    const std::string where = run.table(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    int32_t killed = 0;
    for (const std::string& name : kSoldiers) {
        SCOPED_TRACE(name);
        const int32_t died = w.deadAt.at(name);
        if (died < 0) {
            continue;
        }
        ++killed;
        const std::vector<int32_t>& states = w.stateOf.at(name);
        ASSERT_FALSE(states.empty());
        const int32_t last = states.back();
        EXPECT_TRUE(actplay::isSoldierDead(last)) << "he ends in state " << last << "\n" << where;
        // Once dead he stays in that state.
        size_t deadFrom = states.size();
        while (deadFrom > 0 && states[deadFrom - 1] == last) {
            --deadFrom;
        }
        EXPECT_LT(deadFrom + 30, states.size()) << "dead only at the very end\n" << where;
        const std::vector<bool>& victim = w.hasVictimOf.at(name);
        const auto diedAt = static_cast<std::ptrdiff_t>(died);
        EXPECT_TRUE(std::find(victim.begin(), victim.begin() + diedAt, true) != victim.begin() + diedAt)
            << "he had her as his victim while he lived\n" << where;
    }
    ASSERT_GE(w.deadAt.at(layout::kOfficerName), 0) << "the officer lives\n" << where;
    // The last killed, with no living ally left whose call hands her on to him, lets her go.
    std::string last;
    for (const std::string& name : kSoldiers) {
        if (w.deadAt.at(name) >= 0 && (last.empty() || w.deadAt.at(name) > w.deadAt.at(last))) {
            last = name;
        }
    }
    EXPECT_FALSE(w.hasVictimOf.at(last).back()) << last << ", dead, still holds her as his victim\n" << where;
    // One pool for each soldier killed, laid after the first death.
    int32_t firstDeath = static_cast<int32_t>(w.bloodPools.size());
    for (const std::string& name : kSoldiers) {
        if (w.deadAt.at(name) >= 0) {
            firstDeath = std::min(firstDeath, w.deadAt.at(name));
        }
    }
    ASSERT_LT(static_cast<size_t>(firstDeath), w.bloodPools.size());
    EXPECT_EQ(w.bloodPools.back() - w.bloodPools[static_cast<size_t>(firstDeath)], killed)
        << "blood pools after the deaths\n" << where;
}

}  // namespace
