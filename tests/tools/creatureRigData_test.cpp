// The shipped creatures' motion data against what their classes ask of it: a moving motion for every
// state, strikes, hit reactions and get-ups that hand the creature back to a state where it thinks,
// dying that ends in a dead state that holds, the signals the classes wait for, and strikes that
// reach from the distances the classes strike at; and the same of the bat no act places.
#include "tests/tools/RigDataCheck.h"
#include "tests/tools/RigDataRules.h"
#include "tools/gamedata/creatureArt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rigdata::listText;
using rigdata::range;
using rigdata::SCreatureRules;
using rigdata::SHandOver;
using rigdata::SReachRule;
using rigdata::SSignalRule;

class CreatureRigDataTest : public ::testing::TestWithParam<SCreatureRules> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig.readActCreature(GetParam().base, error)) << error;
    }

    rigdata::CRigDataCheck rig;
};

TEST_P(CreatureRigDataTest, EveryStateHasAMotionThatMoves) {
    const SCreatureRules& c = GetParam();
    EXPECT_EQ(rig.stateCount(), c.stateCount);
    EXPECT_EQ(listText(rig.statesWithoutMotion()), "") << c.base << ": states without a motion";
    const std::vector<int32_t> still = rig.frozen(range(0, rig.stateCount() - 1));
    EXPECT_EQ(listText(still), "") << c.base << ": " << still.size() << " of " << rig.stateCount()
                                   << " states hold the rest pose";
}

TEST_P(CreatureRigDataTest, StatesLeftToTheDataHandTheCreatureOn) {
    const SCreatureRules& c = GetParam();
    for (const SHandOver& h : c.handOvers) {
        const std::vector<int32_t> trapped = rig.notHandingOver(h.states, h.targets);
        EXPECT_EQ(listText(trapped), "") << c.base << ": " << h.what << " that never reach " << listText(h.targets);
    }
}

TEST_P(CreatureRigDataTest, DyingEndsDeadAndTheDeadHold) {
    const SCreatureRules& c = GetParam();
    EXPECT_EQ(listText(rig.notHandingOver(c.dying, c.dead)), "") << c.base << ": dying states that never die";
    EXPECT_EQ(listText(rig.notHeld(c.dead)), "") << c.base << ": dead states that can be left";
}

TEST_P(CreatureRigDataTest, SignalsFireWhereTheClassWaitsForThem) {
    const SCreatureRules& c = GetParam();
    for (const SSignalRule& s : c.signals) {
        bool found = false;
        for (const rigdata::SSignal& fired : rig.signals(s.state)) {
            found = found || fired.signal == s.signal;
        }
        EXPECT_TRUE(found) << c.base << ": state " << s.state << " never raises signal " << s.signal;
    }
}

TEST_P(CreatureRigDataTest, StrikesReachFromTheirAttackBand) {
    const SCreatureRules& c = GetParam();
    for (const SReachRule& r : c.reaches) {
        const float reach = rig.strikeReach(r.state, r.bone, r.radius, r.from, r.to);
        EXPECT_GE(reach, r.band) << c.base << ": state " << r.state << " reaches " << reach
                                 << " ahead in its window, chosen up to " << r.band;
    }
}

// The bat no act places, as the game data's look maker makes it: each motion that ends where the
// class does not choose hands the bat over to where it thinks, on the ground or in the air.
TEST(LookedCreatureRigData, TheBigBatsMotionsHandItOverToWhereItThinks) {
    std::string error;
    std::string skb;
    std::string bfm;
    for (const auto& [path, bytes] : creatureLookFiles("bigbat", error)) {
        if (path == "data/bigbat.skb") {
            skb = bytes;
        } else if (path == "models/bigbat.bfm") {
            bfm = bytes;
        }
    }
    rigdata::CRigDataCheck rig;
    ASSERT_TRUE(rig.read(skb, bfm, error)) << error;
    const std::vector<int32_t> onTheGround = {0, 4, 5};
    const std::vector<int32_t> inTheAir = range(7, 10);
    const SHandOver handOvers[] = {
        {"the get-up after the harpoon", {3}, onTheGround},
        {"the landing", {11}, onTheGround},
        {"strikes on the ground", range(12, 15), onTheGround},
        {"hit reactions on the ground", range(17, 20), onTheGround},
        {"strikes while held on the harpoon", {41, 42}, onTheGround},
        {"the take-off, the strike in the air and a hit in the air", {6, 16, 21}, inTheAir},
    };
    for (const SHandOver& h : handOvers) {
        EXPECT_EQ(listText(rig.notHandingOver(h.states, h.targets)), "") << h.what << " that never reach "
                                                                          << listText(h.targets);
    }
    EXPECT_EQ(listText(rig.notHandingOver({22, 23, 24, 25, 27}, range(28, 32))), "") << "dying states that never die";
    EXPECT_EQ(listText(rig.notHeld(range(28, 32))), "") << "dead states that can be left";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CreatureRigDataTest, ::testing::ValuesIn(rigdata::creatureRules()),
                         [](const ::testing::TestParamInfo<SCreatureRules>& info) {
                             return std::string(info.param.base);
                         });

}  // namespace
