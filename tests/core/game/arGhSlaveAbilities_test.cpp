// The heroine's abilities in Act 2's first mission, played from "New Game" by recorded input on
// the display-less back end: feeding on the vampire in its pen, which lets her mount it.
#include "tests/core/game/ActPlayFixture.h"

#include "core/game/game.h"
#include "tools/gamedata/arGhSlave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

namespace layout = arghslave;
using actplay::CRouteBuilder;

class ArGhSlaveAbilitiesTest : public actplay::CActPlayTest {
protected:
    ArGhSlaveAbilitiesTest() : CActPlayTest(layout::kRootName) {}
};

// Over the pistol into the compound and back after Gottleib, whose death opens the pens' gate.
void toThePens(CRouteBuilder& r) {
    r.rest(10);
    r.run(60);
    r.press(actplay::kWeaponModeForward, 20);
    r.run(2);
    r.check("in the compound", {layout::kRouteX, 0.0f, 62.0f}, 10.0f);
    for (int32_t i = 0; i < 14; ++i) {
        r.press(actplay::kWeaponAttack, 10);
    }
    // Gottleib, shot at, falls back through the guard post to the track's east corner and lies in
    // wait there: she turns about, runs him down and cuts him down with blows.
    r.turn(45, 1.0f);
    r.run(28);
    r.turn(22, -1.0f);
    r.run(13);
    for (int32_t i = 0; i < 10; ++i) {
        r.strike(18);
    }
    // Back west to the way and north again, through the post and the compound.
    r.turn(45, 1.0f);
    r.run(11);
    r.turn(23, 1.0f);
    r.run(69);
}

// Through the opened gate into the pens, beside the vampire, and Harpoon/Bite pressed again and
// again: she mounts it standing from the front, seizes it upright (a vampire never takes the
// front seize's stab), and drinks it dry while it is held.
TEST_F(ArGhSlaveAbilitiesTest, SheFeedsOnThePennedVampireUprightAndDrinksItDry) {
    CRouteBuilder r;
    toThePens(r);
    r.run(35);
    r.strafe(12, 1.0f);
    const layout::SRoomPlace& pens = layout::kRooms[layout::kPens];
    // The vampire, woken, comes out of its corner to meet her.
    r.check("by the vampire", {layout::kVampire[0] - 2.5f, 0.0f, layout::kVampire[2] - 8.0f}, 4.0f);
    for (int32_t i = 0; i < 60; ++i) {
        r.press(actplay::kHarpoonBite, 4);
    }
    r.rest(60);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kOfficerName, layout::kVampireName});
    const std::string where = run.table(w);
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    ASSERT_GE(w.deadAt.at(layout::kOfficerName), 0) << "the pens' gate stays shut\n" << where;
    const actplay::Point& last = w.path.back();
    EXPECT_GT(last[2], pens.z0) << "she is in the pens\n" << where;
    // Her upright seize and drinking states, not the front hold with its stab.
    EXPECT_EQ(w.heroStates.count(71), 1u) << where;
    EXPECT_EQ(w.heroStates.count(75), 1u) << where;
    EXPECT_EQ(w.heroStates.count(68), 0u) << where;
    EXPECT_GT(w.feedFrames, 60) << "seconds of drinking\n" << where;
    // The vampire held standing (101), then drunk from (102), its blood running out into hers.
    const std::set<std::string>& vampire = w.statesOf.at(layout::kVampireName);
    EXPECT_EQ(vampire.count("STATE101"), 1u) << where;
    EXPECT_EQ(vampire.count("STATE102"), 1u) << where;
    const auto firstDrink = std::find(w.heroStatePath.begin(), w.heroStatePath.end(), 75);
    ASSERT_NE(firstDrink, w.heroStatePath.end()) << where;
    const size_t drinkAt = static_cast<size_t>(firstDrink - w.heroStatePath.begin());
    const std::vector<float>& vampireHealth = w.healthOf.at(layout::kVampireName);
    ASSERT_LT(drinkAt, vampireHealth.size());
    EXPECT_GT(vampireHealth[drinkAt], 0.0f) << where;
    EXPECT_GE(w.deadAt.at(layout::kVampireName), static_cast<int32_t>(drinkAt)) << "drunk dry, it dies\n" << where;
    EXPECT_GE(*std::max_element(w.health.begin() + static_cast<std::ptrdiff_t>(drinkAt), w.health.end()),
              w.health[drinkAt])
        << where;
    EXPECT_FALSE(w.gameOver) << where;
}

// At the pens' gate, turned a little toward the east pen, Harpoon/Bite held: the harpoon hooks the
// vampire from across the pen, the chain pulls it in front of her, and her kick lets it go.
TEST_F(ArGhSlaveAbilitiesTest, TheHarpoonHooksTheVampireAndPullsItAcrossThePen) {
    CRouteBuilder r;
    toThePens(r);
    r.run(12);
    r.turn(4, 0.6f);
    r.hold(actplay::kHarpoonBite, 50);
    r.rest(40);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kOfficerName, layout::kVampireName});
    const std::string where = run.table(w);
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    ASSERT_EQ(w.harpoonedAt.count(layout::kVampireName), 1u) << "the harpoon never caught it\n" << where;
    const size_t hooked = static_cast<size_t>(w.harpoonedAt.at(layout::kVampireName));
    const std::vector<actplay::Point>& places = w.placesOf.at(layout::kVampireName);
    ASSERT_LT(hooked, places.size());
    const auto gap = [&w, &places](const size_t f) {
        return std::hypot(places[f][0] - w.path[f][0], places[f][2] - w.path[f][2]);
    };
    EXPECT_GT(gap(hooked), 15.0f) << "hooked from across the pen\n" << where;
    // Hooked from the front (13), pulled (97), let go by her kick (99).
    const std::set<std::string>& vampire = w.statesOf.at(layout::kVampireName);
    EXPECT_EQ(vampire.count("STATE13"), 1u) << where;
    EXPECT_EQ(vampire.count("STATE97"), 1u) << where;
    EXPECT_EQ(vampire.count("STATE99"), 1u) << where;
    EXPECT_EQ(w.heroStates.count(76), 1u) << "her pull-in and kick\n" << where;
    float nearest = 1e30f;
    for (size_t f = hooked; f < std::min(places.size(), w.path.size()); ++f) {
        nearest = std::min(nearest, gap(f));
    }
    EXPECT_LT(nearest, 6.0f) << "pulled to her\n" << where;
}

}  // namespace
