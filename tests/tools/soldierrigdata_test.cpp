// The soldier rigs the game data ships, read as the soldier class plays them: every state the class
// asks for has a motion that moves; the states its motion-state handler leaves to the data end where
// the class goes on (strikes, pick-ups and hit reactions back to a state where he thinks, falls into
// their get-ups, dying into dead, the dead held and locked); the signals it reads are at their frames;
// and a strike chosen inside the attack band reaches the one it is aimed at.
#include "tests/tools/RigStateWalk.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/soldierrig.h"
#include "tools/gamedata/actMission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using creaturerig::SCreatureRigDesc;
using skeletonwriter::SSkeletonDesc;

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

// The states the handler leaves to the data, and where each must end.
struct SEndRule {
    const char* what;
    States states;
    std::function<bool(int32_t from, int32_t at)> reached;
};

bool thinks(const int32_t, const int32_t at) {
    return thinkingStates().count(at) != 0;
}

const std::vector<SEndRule>& endRules() {
    static const std::vector<SEndRule> rules = {
        {"strikes", statesOf({{128, 145}, {157, 158}, {160, 165}}), thinks},
        {"guards and their leaving", statesOf({{36, 37}, {40, 41}, {44, 45}, {48, 49}, {52, 53}, {56, 57}}), thinks},
        {"counters, resisting the harpoon", statesOf({{60, 62}}), thinks},
        {"dodge rolls", statesOf({{63, 64}, {105, 110}}), thinks},
        {"landings", statesOf({{94, 94}, {96, 96}}), thinks},
        {"jet take-off, jets off, reload and hits in flight", statesOf({{111, 113}, {124, 127}}), thinks},
        {"first aims and shots", statesOf({{146, 150}, {166, 166}, {168, 168}, {170, 174}}), thinks},
        {"throws and reloads", statesOf({{155, 155}, {159, 159}, {175, 179}}), thinks},
        {"pick-ups, the drop, the knife", statesOf({{180, 186}}), thinks},
        {"hit reactions", statesOf({{187, 212}, {312, 312}}), thinks},
        {"get-ups", statesOf({{215, 216}, {219, 220}, {223, 224}, {227, 228}}), thinks},
        {"knock-downs into their down state", statesOf({{213, 213}, {217, 217}, {221, 221}, {225, 225}}),
         [](const int32_t from, const int32_t at) { return at == from + 1; }},
        {"dying into dead", dyingStates(), [](const int32_t, const int32_t at) { return isDead(at); }},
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

// Each soldier rig the acts' missions write, once per model.
struct SShippedRig {
    std::string mission;
    std::string base;
    SCreatureRigDesc rig;
    SSkeletonDesc skeleton;
};

const std::vector<SShippedRig>& shippedSoldiers() {
    static const std::vector<SShippedRig> rigs = [] {
        std::vector<SShippedRig> out;
        const std::vector<std::string>& soldiers = creaturerig::soldierModelBases();
        for (const actmission::SActMission& mission : actmission::actMissions()) {
            for (const actmission::SActCreature& creature : mission.creatures) {
                const SCreatureRigDesc rig = creature.rig();
                const bool soldier = std::find(soldiers.begin(), soldiers.end(), rig.look) != soldiers.end();
                const bool seen = std::any_of(out.begin(), out.end(), [&](const SShippedRig& r) { return r.base == creature.base; });
                if (soldier && !seen) {
                    out.push_back({mission.root, creature.base, rig, creaturerig::creatureSkeleton(rig)});
                }
            }
        }
        return out;
    }();
    return rigs;
}

std::string listed(const std::vector<int32_t>& states) {
    std::ostringstream out;
    out << states.size() << ":";
    for (const int32_t s : states) {
        out << " " << s;
    }
    return out.str();
}

class SoldierRigDataTest : public ::testing::TestWithParam<size_t> {
protected:
    const SShippedRig& shipped() const { return shippedSoldiers().at(GetParam()); }
};

TEST(SoldierRigData, TheActsShipSoldierRigs) {
    std::set<std::string> bases;
    for (const SShippedRig& r : shippedSoldiers()) {
        bases.insert(r.base);
    }
    // The churchyard's guard, the front's officer and sentry, the camp's four.
    EXPECT_GE(bases.count("soldier"), 1u);
    EXPECT_GE(bases.size(), 5u);
}

TEST_P(SoldierRigDataTest, EveryStateTheClassEntersHasAMotionThatMoves) {
    const SShippedRig& r = shipped();
    std::vector<int32_t> missing;
    std::vector<int32_t> frozen;
    for (const int32_t s : enteredStates(r.base)) {
        const rigwalk::SAnimationDesc* const a = rigwalk::motionOfState(r.skeleton, s);
        if (a == nullptr) {
            missing.push_back(s);
        } else if (!rigwalk::moves(*a)) {
            frozen.push_back(s);
        }
    }
    EXPECT_EQ(missing, std::vector<int32_t>{}) << r.base << " states without a motion " << listed(missing);
    EXPECT_EQ(frozen, std::vector<int32_t>{}) << r.base << " (" << r.mission << ") frozen states " << listed(frozen);
}

TEST_P(SoldierRigDataTest, TheStatesLeftToTheDataEndWhereTheClassGoesOn) {
    const SShippedRig& r = shipped();
    for (const SEndRule& rule : endRules()) {
        std::vector<int32_t> trapped;
        std::ostringstream paths;
        for (const int32_t s : rule.states) {
            std::vector<int32_t> path;
            if (!rigwalk::endsIn(r.skeleton, s, [&](const int32_t at) { return rule.reached(s, at); }, &path)) {
                trapped.push_back(s);
                paths << " " << s << "->" << (path.empty() ? -1 : path.back());
            }
        }
        EXPECT_EQ(trapped, std::vector<int32_t>{}) << r.base << ": " << rule.what << " that never end where the class "
                                                   << "goes on " << listed(trapped) << " (ends:" << paths.str() << ")";
    }
}

TEST_P(SoldierRigDataTest, TheDeadAreHeldAndLocked) {
    const SShippedRig& r = shipped();
    std::vector<int32_t> loose;
    for (int32_t s = 259; s <= 284; ++s) {
        if (!isDead(s)) {
            continue;
        }
        const rigwalk::SAnimationDesc* const a = rigwalk::motionOfState(r.skeleton, s);
        ASSERT_NE(a, nullptr) << s;
        const skeletonwriter::STransitionDesc& end = a->motion.endTransition;
        const bool stays = end.targetMotion >= 0 &&
                           r.skeleton.motions[static_cast<size_t>(end.targetMotion)].motion.state == s;
        // Held: it stays in its own motion and keeps the pose it ends in.
        const bool held = stays && rigwalk::samePose(*a, end.targetFrame, static_cast<float>(a->motion.frameCount));
        if (!held || !a->motion.transitions.empty()) {
            loose.push_back(s);
        }
    }
    EXPECT_EQ(loose, std::vector<int32_t>{}) << r.base << " dead states that move on or can be left " << listed(loose);
}

TEST_P(SoldierRigDataTest, TheSignalsTheClassReadsAreInTheirMotions) {
    const SShippedRig& r = shipped();
    for (const SSignalRule& rule : kSignalRules) {
        const rigwalk::SAnimationDesc* const a = rigwalk::motionOfState(r.skeleton, rule.state);
        ASSERT_NE(a, nullptr) << rule.state;
        EXPECT_TRUE(rigwalk::hasSignal(*a, rule.signal))
            << r.base << ": state " << rule.state << " never raises signal " << rule.signal;
    }
    // The strike windows: normalised frames 1 to 2 (and 3 to 4 for the double strikes) lie inside
    // each strike; the knock-downs reach 2 and 3.
    for (const SStrike& strike : strikeTable()) {
        const rigwalk::SAnimationDesc* const a = rigwalk::motionOfState(r.skeleton, strike.state);
        ASSERT_NE(a, nullptr) << strike.state;
        const size_t wanted = strike.secondBone != nullptr ? 4u : 2u;
        EXPECT_GE(a->motion.phases.size(), wanted) << r.base << ": strike " << strike.state << " has no window";
    }
    for (const int32_t fall : {213, 217, 221, 225}) {
        EXPECT_GE(rigwalk::motionOfState(r.skeleton, fall)->motion.phases.size(), 2u) << r.base << " " << fall;
    }
}

TEST_P(SoldierRigDataTest, AStrikeFromTheAttackBandReachesItsTarget) {
    const SShippedRig& r = shipped();
    std::vector<int32_t> shortOnes;
    std::ostringstream reaches;
    for (const SStrike& strike : strikeTable()) {
        const rigwalk::SAnimationDesc* const a = rigwalk::motionOfState(r.skeleton, strike.state);
        ASSERT_NE(a, nullptr) << strike.state;
        for (int32_t window = 0; window < (strike.secondBone != nullptr ? 2 : 1); ++window) {
            const std::string bone = window == 0 ? strike.bone : strike.secondBone;
            float furthest = -1e9f;
            for (float frame = 0.0f; frame <= static_cast<float>(a->motion.frameCount); frame += 0.25f) {
                const float n = rigwalk::normalizedFrame(*a, frame);
                if (n >= 1.0f + 2.0f * static_cast<float>(window) && n <= 2.0f + 2.0f * static_cast<float>(window)) {
                    furthest = std::max(furthest, rigwalk::bonePlaceAt(r.rig, *a, bone, frame)[2]);
                }
            }
            const float reach = furthest + strike.radius;
            if (reach < kAttackBand - kTargetDepth) {
                shortOnes.push_back(strike.state);
                reaches << " " << strike.state << ":" << reach;
            }
        }
    }
    EXPECT_EQ(shortOnes, std::vector<int32_t>{}) << r.base << " strikes that fall short of " << kAttackBand - kTargetDepth
                                              << ":" << reaches.str();
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoldierRigDataTest, ::testing::Range<size_t>(0, shippedSoldiers().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return shippedSoldiers().at(info.param).base;
                         });

}  // namespace
