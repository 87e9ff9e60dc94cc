// The soldier rigs the game data ships, read as the soldier class plays them: every state the class
// asks for has a motion that moves; the states its motion-state handler leaves to the data end where
// the class goes on (strikes, pick-ups and hit reactions back to a state where he thinks, falls and
// the harpoon's slams into their get-ups, dying into dead, the dead held and locked); the signals it
// reads are at their frames;
// and a strike chosen inside the attack band reaches the one it is aimed at.
#include "tests/tools/RigDataCheck.h"
#include "tests/tools/RigDataRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rigdata::SEndRule;
using rigdata::SSignalRule;
using rigdata::SStrike;
using rigdata::States;
using rigdata::shippedSoldiers;

constexpr float kAttackBand = rigdata::kSoldierAttackBand;
constexpr float kTargetDepth = rigdata::kSoldierTargetDepth;

States enteredStates(const std::string& base) {
    return rigdata::soldierEnteredStates(base);
}

std::vector<int32_t> listOf(const States& states) {
    return {states.begin(), states.end()};
}

class SoldierRigDataTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig.readActCreature(GetParam(), error)) << error;
    }
    rigdata::CRigDataCheck rig;
};

TEST(SoldierRigData, TheActsShipSoldierRigs) {
    // The churchyard's guard and the front's officer and sentry wear the plain soldier; the camp
    // has four more.
    const std::vector<std::string>& bases = shippedSoldiers();
    EXPECT_NE(std::find(bases.begin(), bases.end(), "soldier"), bases.end());
    EXPECT_GE(bases.size(), 5u);
}

TEST_P(SoldierRigDataTest, EveryStateTheClassEntersHasAMotionThatMoves) {
    const std::vector<int32_t> entered = listOf(enteredStates(GetParam()));
    std::vector<int32_t> missing;
    for (const int32_t s : rig.statesWithoutMotion()) {
        if (enteredStates(GetParam()).count(s) != 0) {
            missing.push_back(s);
        }
    }
    EXPECT_EQ(missing, std::vector<int32_t>{}) << "states without a motion: " << rigdata::listText(missing);
    const std::vector<int32_t> frozen = rig.frozen(entered);
    EXPECT_EQ(frozen, std::vector<int32_t>{}) << frozen.size() << " frozen states: " << rigdata::listText(frozen);
}

TEST_P(SoldierRigDataTest, TheStatesLeftToTheDataEndWhereTheClassGoesOn) {
    for (const SEndRule& rule : rigdata::soldierEndRules()) {
        std::vector<int32_t> trapped;
        for (const int32_t s : rule.states) {
            if (!rig.notHandingOver({s}, rigdata::soldierEndTargets(rule.end, s)).empty()) {
                trapped.push_back(s);
            }
        }
        EXPECT_EQ(trapped, std::vector<int32_t>{})
            << rule.what << " that never end where the class goes on, " << trapped.size() << ": "
            << rigdata::listText(trapped);
    }
}

TEST_P(SoldierRigDataTest, TheDeadAreHeldAndLocked) {
    const std::vector<int32_t> loose = rig.notHeld(rigdata::soldierDeadStates());
    EXPECT_EQ(loose, std::vector<int32_t>{}) << loose.size() << " dead states that move on or can be left: "
                                             << rigdata::listText(loose);
}

TEST_P(SoldierRigDataTest, TheSignalsTheClassReadsAreInTheirMotions) {
    for (const SSignalRule& rule : rigdata::soldierSignals()) {
        const std::vector<rigdata::SSignal> signals = rig.signals(rule.state);
        const bool raised = std::any_of(signals.begin(), signals.end(),
                                        [&](const rigdata::SSignal& s) { return s.signal == rule.signal; });
        EXPECT_TRUE(raised) << "state " << rule.state << " never raises signal " << rule.signal;
    }
    // The knock-downs strike while their normalised frame runs from 1 to 3.
    for (const int32_t fall : rigdata::soldierKnockDowns()) {
        EXPECT_GT(rig.strikeReach(fall, "Bip01 Spine1", 2.0f, 1.0f, 3.0f), -1e6f) << fall << " has no strike window";
    }
}

TEST_P(SoldierRigDataTest, AStrikeFromTheAttackBandReachesItsTarget) {
    std::vector<int32_t> shortOnes;
    std::ostringstream reaches;
    for (const SStrike& strike : rigdata::soldierStrikes()) {
        for (int32_t window = 0; window < (strike.secondBone != nullptr ? 2 : 1); ++window) {
            const float from = 1.0f + 2.0f * static_cast<float>(window);
            const float reach =
                rig.strikeReach(strike.state, window == 0 ? strike.bone : strike.secondBone, strike.radius, from, from + 1.0f);
            if (reach < kAttackBand - kTargetDepth) {
                shortOnes.push_back(strike.state);
                reaches << " " << strike.state << ":" << reach;
            }
        }
    }
    EXPECT_EQ(shortOnes, std::vector<int32_t>{}) << "strikes that fall short of " << kAttackBand - kTargetDepth << ":"
                                                 << reaches.str();
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoldierRigDataTest, ::testing::ValuesIn(shippedSoldiers()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
