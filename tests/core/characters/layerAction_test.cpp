// Layer actions: the routes between states by cost, advancing along them and state weights.
#include "core/characters/layerAction.h"

#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "support/CInStreamMemory.h"
#include "tools/skeleton/skeletonwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

constexpr float kNone = kNoLayerRoute;

// Transition motions of 0.25, 0.5, 1, 1.5 and 2 seconds.
std::unique_ptr<CSkeleton> transitionSkeleton() {
    // A motion lasts frameCount / frameRate seconds, so quarter is 5 / 20 = 0.25 and oneHalf is 15
    // / 10 = 1.5. These durations are exact in a float, which lets the tests compare summed costs
    // for equality.
    skeletonwriter::SSkeletonDesc s;
    s.bones = {{"Root", -1}};
    s.states = {"layer"};
    const struct {
        const char* name;
        int32_t frames;
        float rate;
    } motions[] = {{"quarter", 5, 20.0f}, {"half", 5, 10.0f}, {"one", 10, 10.0f}, {"oneHalf", 15, 10.0f},
                   {"two", 20, 10.0f}};
    // Motions keep the order of the table, so oneHalf gets index 3; the check of motionIndex
    // depends on this order.
    for (const auto& m : motions) {
        skeletonwriter::SAnimationDesc a;
        a.motion.name = m.name;
        a.motion.frameCount = m.frames;
        a.motion.endFrame = m.frames;
        a.motion.frameRate = m.rate;
        s.motions.push_back(a);
    }
    const std::vector<uint8_t> bytes = skeletonwriter::skeletonFile(s);
    auto skeleton = std::make_unique<CSkeleton>();
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    skeleton->loadStreamBinary(&in, "layers.skb");
    return skeleton;
}

// One action as the tests list it. Direction 0 can be run both ways, 1 runs from -> to and -1 runs
// to -> from, as the costs expected for routeSet show.
struct ActionDesc {
    int32_t from;
    int32_t to;
    const char* motion;
    int32_t direction;
};

// Adds the actions in list order, so a position in the list is the index a control uses. Costs are
// worked out afterwards, once the whole list is in the set.
std::unique_ptr<SLayerActionSet> buildSet(const std::vector<ActionDesc>& actions) {
    auto set = std::make_unique<SLayerActionSet>();
    for (const ActionDesc& a : actions) {
        CCharacter::addLayerAction(*set, a.from, a.to, a.motion, a.direction);
    }
    // The temporary skeleton is gone at the end of this statement, so what the tests read later
    // has to stand in the set itself.
    buildLayerActionCosts(*set, *transitionSkeleton());
    return set;
}

std::vector<float> costRow(const SLayerActionSet& set, const int32_t row, const int32_t columns) {
    return std::vector<float>(set.cost[row], set.cost[row] + columns);
}

// States 0..3: 0 -> 1 -> 3 is cheaper than 0 -> 3 either way; 2 is reached by nothing.
std::unique_ptr<SLayerActionSet> routeSet() {
    // The order matters twice: the tests name actions by position, and the one-way 0 -> 3 has to
    // follow the two-way 3 -> 0 so that its 2 seconds overwrite the 1.5 entered for running that
    // action backward.
    return buildSet({{3, 0, "oneHalf", 0},  // two-way
                     {0, 1, "half", 1},
                     {1, 3, "half", 1},
                     {0, 3, "two", 1},
                     {1, 2, "quarter", -1}});  // only from 2 to 1
}

// Puts a control on an action at fraction t, 0 being the action's from and 1 its to. The index
// goes in unchecked, which the fatal-index tests need.
SLayerActionControl controlOn(const SLayerActionSet& set, const int32_t index, const float t) {
    SLayerActionControl control;
    control.set = &set;
    control.index = index;
    control.t = t;
    return control;
}

TEST(LayerActionTest, AddingAppendsActions) {
    SLayerActionSet set;
    EXPECT_EQ(CCharacter::addLayerAction(set, 0, 2, "gun_main2poiseB", 0), 0);
    EXPECT_EQ(CCharacter::addLayerAction(set, 3, 4, "gun_fire2recoil", 1), 1);
    ASSERT_EQ(set.count, 2);
    EXPECT_EQ(set.actions[1].from, 3);
    EXPECT_EQ(set.actions[1].to, 4);
    EXPECT_STREQ(set.actions[1].motionName, "gun_fire2recoil");
    EXPECT_EQ(set.actions[1].direction, 1);
}

TEST(LayerActionTest, BuildFillsTheMotionsAndTheRoutes) {
    const auto set = routeSet();
    EXPECT_EQ(set->actions[0].motionIndex, 3);
    EXPECT_EQ(set->actions[0].frameCount, 15);
    EXPECT_FLOAT_EQ(set->actions[0].duration, 1.5f);
    EXPECT_FLOAT_EQ(set->actions[4].duration, 0.25f);
    // The later 0 -> 3 action replaced the two-way one's entry before the routes were relaxed.
    EXPECT_THAT(costRow(*set, 0, 5), ElementsAre(0.0f, 0.5f, kNone, 1.0f, kNone));
    // State 1 reaches 0 through 3: 0.5 + 1.5 = 2. The third column stays at the marker because the
    // quarter action runs only from 2 to 1, so nothing enters 2.
    EXPECT_THAT(costRow(*set, 1, 5), ElementsAre(2.0f, 0.0f, kNone, 0.5f, kNone));
    EXPECT_THAT(costRow(*set, 2, 5), ElementsAre(2.25f, 0.25f, 0.0f, 0.75f, kNone));
    EXPECT_THAT(costRow(*set, 3, 5), ElementsAre(1.5f, 2.0f, kNone, 0.0f, kNone));
    // No action touches state 4, yet its cost to itself is 0: there are five actions, and 4 is
    // below that count.
    EXPECT_THAT(costRow(*set, 4, 5), ElementsAre(kNone, kNone, kNone, kNone, 0.0f));
}

TEST(LayerActionTest, RelaxesRowByRowWithTheIntermediateInside) {
    // A one-way ring 0 -> 3 -> 2 -> 1 -> 0: row 0 is relaxed before row 3 is, so the route from
    // 0 to 1 (three actions) is never found, while every later row finds all of its routes.
    const auto set = buildSet({{0, 3, "one", 1}, {3, 2, "one", 1}, {2, 1, "one", 1}, {1, 0, "one", 1}});
    EXPECT_THAT(costRow(*set, 0, 4), ElementsAre(0.0f, kNone, 2.0f, 1.0f));
    EXPECT_THAT(costRow(*set, 1, 4), ElementsAre(1.0f, 0.0f, 3.0f, 2.0f));
    EXPECT_THAT(costRow(*set, 2, 4), ElementsAre(2.0f, 1.0f, 0.0f, 3.0f));
    EXPECT_THAT(costRow(*set, 3, 4), ElementsAre(3.0f, 2.0f, 1.0f, 0.0f));
}

// The limit is the number of actions, not the highest state used. With two actions states 0 and 1
// are relaxed, while 5 keeps just its direct entries.
TEST(LayerActionTest, StatesAtOrAboveTheCountAreNotRelaxed) {
    const auto set = buildSet({{0, 5, "one", 1}, {5, 1, "one", 1}});
    EXPECT_EQ(set->cost[0][5], 1.0f);
    EXPECT_EQ(set->cost[5][1], 1.0f);
    // Going 0 -> 5 -> 1 would cost 2, but 5 is not tried as an intermediate state. Its cost to
    // itself is not set to 0 either.
    EXPECT_EQ(set->cost[0][1], kNone);
    EXPECT_EQ(set->cost[5][5], kNone);
}

struct RunResult {
    std::vector<int32_t> reached;
    int32_t frames = 0;
};

// The caller's frame: advance while time is left, note each state reached, choose again; until the
// target is reached.
RunResult runToTarget(SLayerActionControl& control, const int32_t target, const float dt, const int32_t maxFrames) {
    RunResult result;
    while (result.frames < maxFrames) {
        ++result.frames;
        float left = dt;
        // Time left over after reaching a state goes into the next action within the same frame.
        // Five rounds bound the loop when the time is not used up.
        for (int32_t round = 0; round < 5 && left > 0.0f; ++round) {
            const int32_t state = control.advance(&left, target);
            if (state >= 0) {
                result.reached.push_back(state);
                if (state == target) {
                    return result;
                }
            }
            control.chooseNextAction(target);
        }
    }
    return result;
}

TEST(LayerActionTest, RoutesAndAdvancesByCost) {
    const auto set = routeSet();
    // At rest in state 0, at the end of the two-way action.
    SLayerActionControl control = controlOn(*set, 0, 1.0f);
    // By way of 1 the cost is 0.5 + 0.5 = 1 second, less than the 2 of the direct action 3 and the
    // 1.5 of running action 0 back, so action 1 is taken from its start.
    control.chooseNextAction(3);
    EXPECT_EQ(control.index, 1);
    EXPECT_EQ(control.t, 0.0f);

    // One second in steps of 0.125 takes 8 frames, with state 1 reached at the end of the fourth.
    // The step is exact in binary, so t can be compared for equality.
    const RunResult toThree = runToTarget(control, 3, 0.125f, 20);
    EXPECT_THAT(toThree.reached, ElementsAre(1, 3));
    EXPECT_EQ(toThree.frames, 8);
    EXPECT_EQ(control.index, 2);
    EXPECT_EQ(control.t, 1.0f);

    // Nothing leads to 2: the control stays where it is.
    control.chooseNextAction(2);
    EXPECT_EQ(control.index, 2);
    EXPECT_EQ(control.t, 1.0f);

    // Back to 0 along the two-way action, run forward from 3.
    control.chooseNextAction(0);
    EXPECT_EQ(control.index, 0);
    EXPECT_EQ(control.t, 0.0f);
    const RunResult toZero = runToTarget(control, 0, 0.75f, 20);
    EXPECT_THAT(toZero.reached, ElementsAre(0));
    EXPECT_EQ(toZero.frames, 2);
    EXPECT_EQ(control.t, 1.0f);
}

TEST(LayerActionTest, TiesKeepTheEarlierAction) {
    const auto set = buildSet({{1, 0, "one", 1}, {0, 1, "one", 1}, {0, 1, "one", 1}});
    SLayerActionControl control = controlOn(*set, 0, 1.0f);
    control.chooseNextAction(1);
    EXPECT_EQ(control.index, 1);
}

TEST(LayerActionTest, BackwardActionsRestOnlyAtTheirFrom) {
    const auto set = routeSet();
    // At its to a backward action is between states: it runs back before anything is chosen.
    SLayerActionControl control = controlOn(*set, 4, 1.0f);
    control.chooseNextAction(3);
    EXPECT_EQ(control.index, 4);
    EXPECT_EQ(control.t, 1.0f);
    float dt = 1.0f;
    // Running back takes the quarter second of the action, which leaves 1 - 0.25 = 0.75. The state
    // returned is the action's from, and t ends at 0.
    EXPECT_EQ(control.advance(&dt, 3), 1);
    EXPECT_FLOAT_EQ(dt, 0.75f);
    EXPECT_EQ(control.t, 0.0f);
    control.chooseNextAction(3);
    EXPECT_EQ(control.index, 2);
    EXPECT_EQ(control.t, 0.0f);
}

// One-second actions over states 0..4, all of them below the count.
std::unique_ptr<SLayerActionSet> advanceSet() {
    // The action from 1 to itself leads nowhere else; it brings the count to five so that state 4
    // is relaxed as well.
    return buildSet({{0, 2, "one", 0}, {3, 4, "one", 1}, {2, 3, "one", 0}, {4, 0, "one", 1}, {1, 1, "one", 1}});
}

TEST(LayerActionTest, AdvanceCases) {
    const auto set = advanceSet();
    // t2 and dtLeft are the values after the call, and reached is -1 while the control is still
    // between states. A durationOverride of -1 or 0 leaves the motion's own duration in force. For
    // surplus time, half of a one-second action is left, so 2 - 0.5 = 1.5 seconds come back.
    struct Case {
        const char* what;
        int32_t index;
        float t;
        float durationOverride;
        float dt;
        int32_t target;
        int32_t reached;
        float t2;
        float dtLeft;
    };
    // Ordered comparisons with NaN are false, so a plain range check can let it through; the cases
    // need it to count as 0 both as the time and as t.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"two-way back toward its from", 0, 0.5f, -1.0f, 0.25f, 0, -1, 0.25f, 0.0f},
        {"two-way on toward its to", 0, 0.5f, -1.0f, 0.25f, 2, -1, 0.75f, 0.0f},
        {"two-way on toward a state past its to", 0, 0.5f, -1.0f, 0.25f, 3, -1, 0.75f, 0.0f},
        {"forward-only whatever the target", 1, 0.0f, -1.0f, 0.5f, 0, -1, 0.5f, 0.0f},
        {"surplus time is handed back", 1, 0.5f, -1.0f, 2.0f, 0, 4, 1.0f, 1.5f},
        {"reached exactly", 1, 0.75f, -1.0f, 0.25f, 4, 4, 1.0f, 0.0f},
        {"duration override halves the time", 1, 0.0f, 0.5f, 0.25f, 4, -1, 0.5f, 0.0f},
        {"duration override crossing", 1, 0.0f, 0.5f, 0.5f, 4, 4, 1.0f, 0.0f},
        {"zero override is none", 1, 0.0f, 0.0f, 0.5f, 4, -1, 0.5f, 0.0f},
        {"t past the end is clamped", 1, 1.5f, -1.0f, 0.0f, 4, 4, 1.0f, 0.0f},
        {"negative time stands still", 1, 0.5f, -1.0f, -1.0f, 4, -1, 0.5f, 0.0f},
        {"time that is not a number stands still", 1, 0.5f, -1.0f, nan, 4, -1, 0.5f, 0.0f},
        {"t that is not a number counts as 0", 1, nan, -1.0f, 0.25f, 4, -1, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLayerActionControl control = controlOn(*set, c.index, c.t);
        control.durationOverride = c.durationOverride;
        float dt = c.dt;
        EXPECT_EQ(control.advance(&dt, c.target), c.reached);
        EXPECT_FLOAT_EQ(control.t, c.t2);
        EXPECT_FLOAT_EQ(dt, c.dtLeft);
    }
}

TEST(LayerActionTest, ChoosingLeavesAControlBetweenStatesOrAtTheTarget) {
    const auto set = advanceSet();
    // A choice is made just when the control rests at a state other than the target. Entering a
    // two-way action from its to sets t to 1: in the last case the control is at 2 and takes
    // action 0 backward, 1 second against 3 by way of 3 and 4.
    struct Case {
        const char* what;
        int32_t index;
        float t;
        int32_t target;
        int32_t index2;
        float t2;
    };
    const Case cases[] = {
        {"forward-only at its start", 1, 0.0f, 0, 1, 0.0f},
        {"midway", 0, 0.5f, 3, 0, 0.5f},
        {"at the target", 0, 1.0f, 2, 0, 1.0f},
        {"from the to of a two-way action", 0, 1.0f, 3, 2, 0.0f},
        {"from the end of a forward action into a two-way one", 3, 1.0f, 3, 0, 0.0f},
        {"from the end of a forward action", 1, 1.0f, 0, 3, 0.0f},
        {"backward over a two-way action", 2, 0.0f, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLayerActionControl control = controlOn(*set, c.index, c.t);
        control.chooseNextAction(c.target);
        EXPECT_EQ(control.index, c.index2);
        EXPECT_EQ(control.t, c.t2);
    }
}

TEST(LayerActionTest, StateWeights) {
    const auto set = buildSet({{0, 2, "one", 0}, {5, 5, "one", 1}});
    SLayerActionControl control = controlOn(*set, 0, 0.25f);
    EXPECT_FLOAT_EQ(layerStateWeight(control, 0), 0.75f);
    EXPECT_FLOAT_EQ(layerStateWeight(control, 2), 0.25f);
    EXPECT_EQ(layerStateWeight(control, 5), 0.0f);
    control.index = 1;
    // Both ends of this action are state 5, so its two shares add up: 0.75 + 0.25 = 1.
    EXPECT_FLOAT_EQ(layerStateWeight(control, 5), 1.0f);
    // Index 2 is past the two actions. Asking for a weight then gives 0, whereas advancing or
    // choosing with such an index is fatal.
    control.index = 2;
    EXPECT_EQ(layerStateWeight(control, 5), 0.0f);
    const SLayerActionControl fresh;
    EXPECT_EQ(fresh.index, 0);
    EXPECT_EQ(fresh.t, 0.0f);
    EXPECT_EQ(fresh.durationOverride, -1.0f);
    EXPECT_EQ(layerStateWeight(fresh, 0), 0.0f);
}

TEST(LayerActionDeathTest, BadActionsAndIndicesAreFatal) {
    const auto set = buildSet({{0, 2, "one", 0}});
    // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and the
    // objects here stay unchanged.
    EXPECT_EXIT(
        {
            SLayerActionSet full;
            for (int32_t i = 0; i <= kMaxLayerActions; ++i) {
                CCharacter::addLayerAction(full, 0, 1, "one", 1);
            }
        },
        ExitedWithCode(1), HasSubstr("CCharacter::addLayerAction - too many"));
    const struct {
        int32_t from;
        int32_t to;
    } badStates[] = {{-1, 0}, {0, 64}};
    for (const auto& b : badStates) {
        SLayerActionSet one;
        EXPECT_EXIT(CCharacter::addLayerAction(one, b.from, b.to, "one", 1), ExitedWithCode(1),
                    HasSubstr("CCharacter::addLayerAction - invalid state"));
    }
    // Adding takes no skeleton and cannot notice the unknown name; the lookup fails when the costs
    // are built.
    EXPECT_EXIT(buildSet({{0, 1, "missing", 1}}), ExitedWithCode(1),
                HasSubstr("Can't find motion \"missing\" in motion list"));
    for (const int32_t index : {-1, 1}) {
        SCOPED_TRACE(index);
        SLayerActionControl control = controlOn(*set, index, 0.0f);
        float dt = 0.1f;
        EXPECT_EXIT(control.advance(&dt, 0), ExitedWithCode(1),
                    HasSubstr("SLayerActionControl::advance - invalid index"));
        EXPECT_EXIT(control.chooseNextAction(0), ExitedWithCode(1),
                    HasSubstr("SLayerActionControl::chooseNextAction - invalid index"));
    }
    // With no set attached even index 0 counts as invalid.
    SLayerActionControl detached;
    EXPECT_EXIT(detached.chooseNextAction(0), ExitedWithCode(1), HasSubstr("chooseNextAction - invalid index"));
    for (const int32_t target : {-1, 64}) {
        SCOPED_TRACE(target);
        SLayerActionControl control = controlOn(*set, 0, 0.0f);
        float dt = 0.1f;
        EXPECT_EXIT(control.advance(&dt, target), ExitedWithCode(1),
                    HasSubstr("SLayerActionControl::advance - invalid state"));
        EXPECT_EXIT(control.chooseNextAction(target), ExitedWithCode(1),
                    HasSubstr("SLayerActionControl::chooseNextAction - invalid state"));
    }
}

}  // namespace
