// The soldier rigs the game data ships, read as the soldier class plays them: every state the class
// asks for has a motion that moves; the states its motion-state handler leaves to the data end where
// the class goes on (strikes, pick-ups and hit reactions back to a state where he thinks, falls into
// their get-ups, dying into dead, the dead held and locked); the signals it reads are at their frames;
// and a strike chosen inside the attack band reaches the one it is aimed at.
#include "tests/tools/RigDataCheck.h"
#include "tools/creatures/soldierrig.h"
#include "tools/gamedata/actMission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {


// The soldier's AI presses strike within this distance of its victim.
constexpr float kAttackBand = 6.0f;
// How far the front of the one struck lies before her middle.
constexpr float kTargetDepth = 0.5f;

using States = std::set<int32_t>;

void addRange(States& to, const int32_t first, const int32_t last) {
    for (int32_t s = first; s <= last; ++s) {
        to.insert(s);
    }
}

States statesOf(const std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    States out;
    for (const auto& [first, last] : ranges) {
        addRange(out, first, last);
    }
    return out;
}

// The states the class asks for: its motion choice, its handler's and falls' requests, its guard,
// dodge, hit reactions, deaths, feeding, harpoon, infestation and knife, and the dead its dying
// states end in. Only the diseased run in 67-73.
States enteredStates(const std::string& base) {
    States states = statesOf({{0, 1},     {24, 34},   {36, 74},   {82, 82},   {90, 155},  {157, 258},
                              {259, 259}, {261, 284}, {299, 299}, {305, 306}, {309, 309}, {311, 336}});
    if (base != "diseased" && base != "mutatelitev2") {
        for (int32_t s = 67; s <= 73; ++s) {
            states.erase(s);
        }
    }
    return states;
}

// The states in which the handler thinks and chooses (or asks for the way on itself).
const States& thinkingStates() {
    static const States states = [] {
        States s = statesOf({{0, 1}, {16, 35}, {65, 90}, {97, 104}, {114, 123}, {151, 154}, {167, 167}, {169, 169},
                             {285, 311}, {329, 331}, {91, 91}, {95, 95}});
        for (const int32_t first : {38, 42, 46, 50, 54, 58}) {
            s.insert(first);
            s.insert(first + 1);
        }
        return s;
    }();
    return states;
}

const States& dyingStates() {
    static const States states = [] {
        States s = statesOf({{229, 258}});
        s.erase(255);
        s.erase(257);
        return s;
    }();
    return states;
}

bool isDead(const int32_t s) {
    return s == 259 || (s >= 261 && s <= 284);
}

std::vector<int32_t> listOf(const States& states) {
    return {states.begin(), states.end()};
}

std::vector<int32_t> deadStates() {
    std::vector<int32_t> dead;
    for (int32_t s = 259; s <= 284; ++s) {
        if (isDead(s)) {
            dead.push_back(s);
        }
    }
    return dead;
}

// The states the handler leaves to the data, and where each must end: in a state where the soldier
// thinks, in the knock-down's own down state (the state after it), or dead.
enum class EEnd { thinking, downState, dead };
struct SEndRule {
    const char* what;
    States states;
    EEnd end;
};

const std::vector<SEndRule>& endRules() {
    static const std::vector<SEndRule> rules = {
        {"strikes", statesOf({{128, 145}, {157, 158}, {160, 165}}), EEnd::thinking},
        {"guards and their leaving", statesOf({{36, 37}, {40, 41}, {44, 45}, {48, 49}, {52, 53}, {56, 57}}),
         EEnd::thinking},
        {"counters, resisting the harpoon", statesOf({{60, 62}}), EEnd::thinking},
        {"dodge rolls", statesOf({{63, 64}, {105, 110}}), EEnd::thinking},
        {"landings", statesOf({{94, 94}, {96, 96}}), EEnd::thinking},
        {"jet take-off, jets off, reload and hits in flight", statesOf({{111, 113}, {124, 127}}), EEnd::thinking},
        {"first aims and shots", statesOf({{146, 150}, {166, 166}, {168, 168}, {170, 174}}), EEnd::thinking},
        {"throws and reloads", statesOf({{155, 155}, {159, 159}, {175, 179}}), EEnd::thinking},
        {"pick-ups, the drop, the knife", statesOf({{180, 186}}), EEnd::thinking},
        {"hit reactions", statesOf({{187, 212}, {312, 312}}), EEnd::thinking},
        {"get-ups", statesOf({{215, 216}, {219, 220}, {223, 224}, {227, 228}}), EEnd::thinking},
        {"knock-downs into their down state", statesOf({{213, 213}, {217, 217}, {221, 221}, {225, 225}}),
         EEnd::downState},
        {"dying into dead", dyingStates(), EEnd::dead},
    };
    return rules;
}

// The strikes the class's hit test sweeps: the bone of each window and the sphere's radius.
struct SStrike {
    int32_t state;
    const char* bone;
    const char* secondBone;  // the double strikes' second window
    float radius;
};

const std::vector<SStrike>& strikeTable() {
    static const std::vector<SStrike> table = {
        {128, "Bip01 L Foot", nullptr, 1.0f},  {129, "Bip01 R Foot", nullptr, 1.0f},
        {130, "Bip01 L Hand", nullptr, 0.5f},  {131, "Bip01 L Hand", nullptr, 0.5f},
        {132, "Bip01 R Hand", nullptr, 0.5f},  {133, "Bip01 R Hand", nullptr, 0.5f},
        {134, "Bip01 R Hand", nullptr, 1.0f},  {135, "Bip01 R Hand", nullptr, 2.0f},
        {136, "Bip01 R Foot", nullptr, 1.0f},  {137, "Bip01 R Foot", "Bip01 L Hand", 1.0f},
        {138, "Bip01 L Hand", nullptr, 2.0f},  {139, "Bip01 L Hand", nullptr, 2.0f},
        {140, "Bip01 R Hand", nullptr, 1.0f},  {141, "Bip01 R Foot", "Bip01 L Hand", 1.0f},
        {142, "Bip01 L Foot", "Bip01 R Foot", 1.0f}, {143, "Bip01 L ForeArm", nullptr, 1.0f},
        {157, "Bip01 R Hand", nullptr, 0.5f},  {158, "Bip01 L Foot", nullptr, 2.0f},
        {160, "Bip01 L Hand", nullptr, 1.0f},  {162, "Bip01 L Foot", nullptr, 2.0f},
        {165, "Bip01 L Hand", nullptr, 1.0f},
    };
    return table;
}

// The motion's signals the class reads, by state.
struct SSignalRule {
    int32_t state;
    int32_t signal;
};
constexpr SSignalRule kSignalRules[] = {{180, 2},    {186, 2},    {155, 12},   {159, 12},
                                        {182, 2011}, {184, 2011}, {183, 2012}, {185, 2012}};

// The soldier models the acts' missions ship, once each.
const std::vector<std::string>& shippedSoldiers() {
    static const std::vector<std::string> bases = [] {
        std::vector<std::string> out;
        const std::vector<std::string>& soldiers = creaturerig::soldierModelBases();
        for (const actmission::SActMission& mission : actmission::actMissions()) {
            for (const actmission::SActCreature& creature : mission.creatures) {
                const bool soldier = std::find(soldiers.begin(), soldiers.end(), creature.rig().look) != soldiers.end();
                if (soldier && std::find(out.begin(), out.end(), creature.base) == out.end()) {
                    out.push_back(creature.base);
                }
            }
        }
        return out;
    }();
    return bases;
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
    for (const SEndRule& rule : endRules()) {
        std::vector<int32_t> trapped;
        if (rule.end == EEnd::downState) {
            for (const int32_t s : rule.states) {
                if (!rig.notHandingOver({s}, {s + 1}).empty()) {
                    trapped.push_back(s);
                }
            }
        } else {
            const std::vector<int32_t> targets = rule.end == EEnd::dead ? deadStates() : listOf(thinkingStates());
            trapped = rig.notHandingOver(listOf(rule.states), targets);
        }
        EXPECT_EQ(trapped, std::vector<int32_t>{})
            << rule.what << " that never end where the class goes on, " << trapped.size() << ": "
            << rigdata::listText(trapped);
    }
}

TEST_P(SoldierRigDataTest, TheDeadAreHeldAndLocked) {
    const std::vector<int32_t> loose = rig.notHeld(deadStates());
    EXPECT_EQ(loose, std::vector<int32_t>{}) << loose.size() << " dead states that move on or can be left: "
                                             << rigdata::listText(loose);
}

TEST_P(SoldierRigDataTest, TheSignalsTheClassReadsAreInTheirMotions) {
    for (const SSignalRule& rule : kSignalRules) {
        const std::vector<rigdata::SSignal> signals = rig.signals(rule.state);
        const bool raised = std::any_of(signals.begin(), signals.end(),
                                        [&](const rigdata::SSignal& s) { return s.signal == rule.signal; });
        EXPECT_TRUE(raised) << "state " << rule.state << " never raises signal " << rule.signal;
    }
    // The knock-downs strike while their normalised frame runs from 1 to 3.
    for (const int32_t fall : {213, 217, 221, 225}) {
        EXPECT_GT(rig.strikeReach(fall, "Bip01 Spine1", 2.0f, 1.0f, 3.0f), -1e6f) << fall << " has no strike window";
    }
}

TEST_P(SoldierRigDataTest, AStrikeFromTheAttackBandReachesItsTarget) {
    std::vector<int32_t> shortOnes;
    std::ostringstream reaches;
    for (const SStrike& strike : strikeTable()) {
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
