// The crypt's creatures against the heroine in Act 1's first mission, played from "New Game" by
// recorded input on the display-less back end with the act's own generated creatures.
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

class LaChurchCreaturesTest : public actplay::CActPlayTest {
protected:
    LaChurchCreaturesTest() : CActPlayTest(layout::kRootName) {}
};

float gapAt(const actplay::SActWatch& w, const std::string& name, const size_t frame) {
    const actplay::Point& at = w.placesOf.at(name).at(frame);
    const float dx = at[0] - w.path.at(frame)[0];
    const float dz = at[2] - w.path.at(frame)[2];
    return std::sqrt(dx * dx + dz * dz);
}

// The guard killed in the nave, she stands still at its north end: the crypt's daemite comes out
// at her, closes in with its attacks and its tail strikes land while the maraisreq is still too
// far off to bite.
TEST_F(LaChurchCreaturesTest, TheCryptsDaemiteClosesInAndItsStrikesLand) {
    CRouteBuilder r;
    r.rest(10);
    r.run(90);
    r.check("at the guard", {layout::kRouteX, 0.0f, layout::kRooms[layout::kNave].z0 + 22.0f}, 4.0f);
    for (int32_t i = 0; i < 14; ++i) {
        r.strike(18);
    }
    // Into the nave's north end, short of the crypt's gate: the daemite must come out to her. His
    // lunges pushed her back while they fought.
    r.run(28);
    r.check("before the crypt", {layout::kRouteX, 0.0f, 100.0f}, 6.0f);
    r.rest(600);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kGuardName, layout::kDaemiteName, layout::kMaraisreqName});
    const std::string where = run.table(w);
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    ASSERT_GE(w.deadAt.at(layout::kGuardName), 0) << "the guard still stands\n" << where;
    const size_t frames = std::min({w.path.size(), w.placesOf.at(layout::kDaemiteName).size(),
                                    w.placesOf.at(layout::kMaraisreqName).size()});
    float nearest = 1e30f;
    int32_t daemiteBlows = 0;
    for (size_t i = 1; i < frames; ++i) {
        const float daemite = gapAt(w, layout::kDaemiteName, i);
        nearest = std::min(nearest, daemite);
        // A blow only the daemite can have dealt: the maraisreq bites from 22 at the most.
        if (w.health[i] < w.health[i - 1] && daemite < 8.0f && gapAt(w, layout::kMaraisreqName, i) > 30.0f) {
            ++daemiteBlows;
        }
    }
    EXPECT_LT(nearest, 6.0f) << "the daemite never came close\n" << where;
    EXPECT_GE(daemiteBlows, 2) << "the daemite's strikes never landed\n" << where;
    // The attacks it chose by her distance are the ones that swung.
    const std::set<std::string>& states = w.statesOf.at(layout::kDaemiteName);
    const size_t swings = states.count("STATE14") + states.count("STATE15") + states.count("STATE16") +
                          states.count("STATE17");
    EXPECT_GT(swings, 0u) << where;
}

}  // namespace
