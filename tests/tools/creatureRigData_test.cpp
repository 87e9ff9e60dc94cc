// The shipped creatures' motion data against what their classes ask of it: a moving motion for every
// state, strikes, hit reactions and get-ups that hand the creature back to a state where it thinks,
// dying that ends in a dead state that holds, the signals the classes wait for, and strikes that
// reach from the distances the classes strike at.
#include "tests/tools/RigDataCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rigdata::listText;
using rigdata::range;

std::vector<int32_t> join(std::initializer_list<std::vector<int32_t>> lists) {
    std::vector<int32_t> out;
    for (const std::vector<int32_t>& list : lists) {
        out.insert(out.end(), list.begin(), list.end());
    }
    return out;
}

struct SHandOver {
    const char* what;
    std::vector<int32_t> states;
    std::vector<int32_t> targets;
};

struct SSignalRule {
    int32_t state;
    int32_t signal;
};

// A strike from its class's attack band: the sphere on the bone, the window of phase positions in
// which the class strikes, and the furthest distance the class chooses the state from.
struct SReachRule {
    int32_t state;
    const char* bone;
    float radius;
    float from;
    float to;
    float band;
};

struct SCreatureRules {
    // The act creature's model base.
    const char* base;
    int32_t stateCount;
    std::vector<SHandOver> handOvers;
    std::vector<int32_t> dying;
    std::vector<int32_t> dead;
    std::vector<SSignalRule> signals;
    std::vector<SReachRule> reaches;
};

// The daemite thinks standing, fidgeting and crawling, and where it falls off a host.
const std::vector<int32_t> kDaemiteThinks = join({range(0, 2), range(6, 13), {30, 31}});
// The maraisreq thinks standing and in its idles, climbing and dropping.
const std::vector<int32_t> kMaraisreqThinks = join({range(0, 7), {57, 59}});
// Heinrich's free states.
const std::vector<int32_t> kHeinrichThinks =
    join({range(0, 2), {5}, range(8, 15), range(157, 164), range(32, 41), {49, 50}, range(100, 103)});
// The vampire's standing states, in which it thinks and can be mounted.
const std::vector<int32_t> kVampireThinks = join({range(0, 3), {19}, range(23, 40)});

std::vector<SCreatureRules> rules() {
    return {
        {"daemite",
         72,
         {{"strikes", join({{4}, range(14, 17)}), kDaemiteThinks},
          {"hit reactions", range(52, 58), kDaemiteThinks},
          {"get-ups", {44, 45, 50, 51}, kDaemiteThinks},
          {"lying down", {40, 41, 46, 47}, {42, 43, 48, 49}},
          {"landing from the pounce", {22}, kDaemiteThinks}},
         range(32, 35),
         range(36, 39),
         {{20, 8004}, {25, 8006}, {26, 8006}},
         {{14, "bip d tail4", 2.0f, 1.0f, 2.0f, 5.0f},
          {15, "bip d tail4", 2.0f, 1.0f, 2.0f, 8.0f},
          {16, "bip d tail4", 2.0f, 1.0f, 2.0f, 15.0f},
          {17, "bip d tail4", 2.0f, 1.0f, 2.0f, 15.0f}}},
        {"marai3",
         71,
         {{"strikes", range(26, 30), kMaraisreqThinks},
          {"hit reactions", range(39, 46), kMaraisreqThinks},
          {"burst and landing", {8, 25}, kMaraisreqThinks},
          {"births", {47, 48, 63}, kMaraisreqThinks}},
         range(31, 34),
         range(35, 38),
         {{6, 4000}, {6, 4001}, {23, 4070}, {47, 4060}},
         {{26, "bip_head", 2.0f, 1.0f, 2.0f, 22.0f},
          {27, "bip_head", 2.0f, 1.0f, 2.0f, 6.0f},
          {28, "bip_head", 2.0f, 1.0f, 2.0f, 9.0f},
          {29, "bip_head", 2.0f, 1.0f, 2.0f, 13.0f},
          {30, "bip_head", 2.0f, 1.0f, 2.0f, 4.0f}}},
        {"heinrich",
         165,
         {{"strikes", join({{4}, range(56, 60), range(65, 94)}), kHeinrichThinks},
          {"hit reactions", range(108, 123), kHeinrichThinks},
          {"pick-up and heart", {3, 6, 107}, kHeinrichThinks}},
         range(133, 144),
         range(145, 156),
         {{107, 2}, {57, 2014}, {3, 13000}, {3, 13001}, {6, 13001}},
         {{57, "Bip01 L Hand", 1.0f, 1.0f, 2.0f, 5.0f},
          {58, "Bip01 L Hand", 1.0f, 1.0f, 2.0f, 5.0f},
          {69, "Bip01 R Foot", 1.0f, 1.0f, 2.0f, 5.0f},
          {70, "Bip01 L Hand", 2.0f, 1.0f, 2.0f, 6.0f}}},
        {"vamp",
         109,
         {{"the drink that drags it down to be drained", {102, 103, 104}, {105}},
          {"the same on its front", {106, 107}, {108}},
          {"hit reactions", join({range(4, 9), {20}, range(79, 84)}), kVampireThinks},
          {"strikes", join({{85, 87}, range(88, 91)}), kVampireThinks},
          {"get-ups", {73, 74}, kVampireThinks}},
         join({range(52, 55), {58, 59}}),
         range(60, 66),
         {{23, 11008}, {23, 11009}, {41, 11006}},
         {}},
        {"nest", 7, {{"the birth and the hurt", {1, 4}, {0}}}, {5}, {6}, {{1, 4050}}, {}},
        {"bat", 4, {}, {}, {}, {}, {}},
    };
}

void PrintTo(const SCreatureRules& c, std::ostream* out) {
    *out << c.base;
}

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

INSTANTIATE_TEST_SUITE_P(Shipped, CreatureRigDataTest, ::testing::ValuesIn(rules()),
                         [](const ::testing::TestParamInfo<SCreatureRules>& info) {
                             return std::string(info.param.base);
                         });

}  // namespace
