// The heroine's abilities in Act 3's first mission, played from "New Game" by recorded input on
// the display-less back end: her blows on the cellar's nest fill her bloodlust, and with the meter
// full she starts Dorid Ored.
#include "tests/core/game/ActPlayFixture.h"

#include "tools/gamedata/deBrokenFront.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace layout = debrokenfront;
using actplay::CRouteBuilder;

class DeBrokenFrontAbilitiesTest : public actplay::CActPlayTest {
protected:
    DeBrokenFrontAbilitiesTest() : CActPlayTest(layout::kRootName) {}
};

// Over the pistol, blows that kill the officer in the dugout and shots and blows at his sentry,
// through the gate his death opens into the cellar (the play-through's way), then turned toward
// the nest by the west wall and up to it.
void toTheNest(CRouteBuilder& r) {
    r.rest(10);
    r.run(80);
    r.check("in the dugout", {layout::kRouteX, 0.0f, 62.0f}, 12.0f);
    for (int32_t i = 0; i < 16; ++i) {
        r.strike(18);
    }
    r.press(actplay::kWeaponModeForward, 20);
    for (int32_t i = 0; i < 6; ++i) {
        r.press(actplay::kWeaponAttack, 8);
        r.strike(18);
    }
    // The soldiers watch the way in and meet her at the dugout's entrance: from there the run
    // takes her past the nest before she turns back to it.
    r.run(76);
    r.check("in the cellar", {layout::kRouteX, 0.0f, 118.0f}, 22.0f);
    r.turn(36, -1.0f);
    r.run(14);
    r.check("at the nest", {layout::kNest[0] + 5.0f, 0.0f, layout::kNest[2]}, 3.0f);
}

// Blows on the nest, a body that takes many before it dies, fill her bloodlust; with the meter
// full the Dorid Ored button starts Dorid Ored: the activation motion, the red view, the meter
// draining, and her blows promoted to the stronger ones.
TEST_F(DeBrokenFrontAbilitiesTest, BlowsOnTheNestFillTheMeterAndDoridOredStarts) {
    CRouteBuilder r;
    toTheNest(r);
    // Enough blows to fill the meter from empty: how many land depends on how the fight in the
    // dugout went.
    for (int32_t i = 0; i < 200; ++i) {
        r.strike(10);
    }
    const int32_t pressAt = r.length();
    r.press(actplay::kDoridOred, 60);
    for (int32_t i = 0; i < 4; ++i) {
        r.strike(18);
    }
    r.rest(30);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kNestName});
    const std::string where = run.table(w);
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    const size_t press = static_cast<size_t>(pressAt);
    ASSERT_LT(press, w.bloodlust.size()) << where;
    EXPECT_GE(w.bloodlust[press], 30.0f) << "her blows filled the meter\n" << where;
    // The nest was alive under every blow that counted: wounded and living when the meter filled
    // (later blows may kill it; the meter stays full until Dorid Ored starts).
    size_t fullAt = 0;
    while (fullAt < w.bloodlust.size() && w.bloodlust[fullAt] < 30.0f) {
        ++fullAt;
    }
    const std::vector<float>& nestHealth = w.healthOf.at(layout::kNestName);
    ASSERT_LT(fullAt, nestHealth.size()) << where;
    EXPECT_GT(nestHealth[fullAt], 0.0f) << where;
    EXPECT_LT(nestHealth[fullAt], nestHealth.front()) << where;
    // The press starts the activation motion, and the view turns to Dorid Ored after it.
    EXPECT_EQ(w.heroStates.count(77), 1u) << where;
    ASSERT_GE(w.firstRageFrame, pressAt) << "Dorid Ored never came\n" << where;
    EXPECT_LT(w.firstRageFrame, pressAt + 60) << where;
    // The meter drains at 2 a second of game time, which runs at half speed in Dorid Ored (3 over
    // 90 frames of 1/30 s), and her blows add nothing to it meanwhile.
    const size_t rage = static_cast<size_t>(w.firstRageFrame);
    ASSERT_LT(rage + 150, w.bloodlust.size()) << where;
    EXPECT_NEAR(w.bloodlust[rage + 30] - w.bloodlust[rage + 120], 2.0f * 0.5f * 90.0f / 30.0f, 0.3f) << where;
    for (size_t f = rage + 1; f < rage + 150; ++f) {
        ASSERT_LE(w.bloodlust[f], w.bloodlust[f - 1]) << "frame " << f << "\n" << where;
    }
    // Her opening blows are promoted to the stronger one (14) in Dorid Ored, and only there.
    bool promoted = false;
    for (size_t f = 0; f < w.heroStatePath.size(); ++f) {
        if (w.heroStatePath[f] == 14) {
            EXPECT_GE(f, rage) << where;
            promoted = true;
        }
    }
    EXPECT_TRUE(promoted) << where;
}

}  // namespace
