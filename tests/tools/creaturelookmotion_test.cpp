// The looked creatures' motions: strikes that reach out inside the class's strike windows (or pass
// through the rig's measured places there), falls that end on the ground and hold there, the dead
// lying, the soldier's aim and throw, the vampire's leap and drain; bones that keep their lengths;
// the same files every time. The class reads a fallen soldier lying on the ground.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/vampire/VampireFixture.h"
#include "tools/creatures/batrig.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/creaturelookmotion.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/maulerrig.h"
#include "tools/creatures/nestrig.h"
#include "tools/creatures/soldierrig.h"
#include "tools/creatures/vampirerig.h"
#include "tools/gamedata/creatureArt.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using creaturerig::SCreatureRigDesc;
using creaturerig::SStateMotion;
using Vec = std::array<float, 3>;

// Picks the base rig by name and passes it through withGameLook. The three vampire looks share
// vampireRig and differ by its number: "vampette" is 1, "vamp" 2 and "hedrox" 3. A name that
// matches no branch goes to soldierRig, which is how "ggg_elite", "ss_officer", "stalker" and
// "argslave" get theirs, so a misspelt look is not turned away here.
SCreatureRigDesc lookedRig(const std::string& look) {
    if (look == "vampette" || look == "vamp" || look == "hedrox") {
        return creaturerig::withGameLook(creaturerig::vampireRig(look == "vampette" ? 1 : (look == "vamp" ? 2 : 3)),
                                         look);
    }
    if (look == "bigbat") {
        return creaturerig::withGameLook(creaturerig::batRig(), look);
    }
    if (look == "nest") {
        return creaturerig::withGameLook(creaturerig::nestRig(), look);
    }
    if (look == "mauler") {
        return creaturerig::withGameLook(creaturerig::maulerRig(), look);
    }
    if (look == "daemite") {
        return creaturerig::withGameLook(creaturerig::daemiteRig(), look);
    }
    return creaturerig::withGameLook(creaturerig::soldierRig(look), look);
}

// Returns the first motion with that state, or null when the rig has none, so callers assert on
// the result before using it. The pointer leads into rig.motions: the rig has to be a named local
// that outlives it, never a temporary.
const SStateMotion* motionOf(const SCreatureRigDesc& rig, const int32_t state) {
    for (const SStateMotion& m : rig.motions) {
        if (m.state == state) {
            return &m;
        }
    }
    return nullptr;
}

// A bone's place in the model's space at a frame of the motion (its rest place without a key).
Vec placeAt(const SCreatureRigDesc& rig, const SStateMotion& m, const std::string& bone, const int32_t frame) {
    // Keys hold offsets from the rest place, not places, so the sum starts from the rest point.
    // Nothing is interpolated: a frame without a key for this bone reads as the rest place, and
    // two keys for the same bone and frame would add up.
    Vec at = creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, bone));
    for (const creaturerig::SBoneKey& key : m.boneKeys) {
        if (key.bone == bone && key.frame == frame) {
            for (size_t axis = 0; axis < 3; ++axis) {
                at[axis] += key.at[axis];
            }
        }
    }
    return at;
}

// Looks up the turn keyed for exactly this bone and frame. A missing key gives 0, the same answer
// as an unturned bone, so a check that wants a large turn also fails when the key is absent.
float turnAt(const SStateMotion& m, const std::string& bone, const int32_t frame) {
    for (const auto& [name, turn] : m.boneTurns) {
        if (name == bone && turn.first == frame) {
            return turn.second;
        }
    }
    return 0.0f;
}

// Bone names are compared letter for letter in placeAt and turnAt, so the daemite's lower-case
// head needs its own spelling. With the wrong case no key would match and the head would seem to
// stay at rest.
std::string headOf(const std::string& look) {
    return look == "daemite" ? "bip01 head" : "Bip01 Head";
}

// ---------------------------------------------------------------------------------------------
// Falls and the dead

struct SFallCase {
    const char* look;
    // The state number is matched against the rig's motions, and its meaning depends on the look:
    // the same number can stand for different motions in two rigs.
    int32_t state;
    // Whether the motion falls from standing (else it lies from its first frame).
    bool falls;
};

class LookFallTest : public ::testing::TestWithParam<SFallCase> {};

TEST_P(LookFallTest, EndsWithTheHeadOnTheGroundAndTheBodyTurnedOver) {
    const SFallCase c = GetParam();
    const SCreatureRigDesc rig = lookedRig(c.look);
    const SStateMotion* const m = motionOf(rig, c.state);
    ASSERT_NE(m, nullptr) << c.look << " " << c.state;
    const std::string head = headOf(c.look);
    // Element 1 of a place is its height and element 2 its distance ahead; the checks below rely
    // on that order throughout.
    const float standing = creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, head))[1];
    const Vec first = placeAt(rig, *m, head, 0);
    // The frame numbered m->frames is itself keyed, so a motion of 10 frames has places for 0 to
    // 10. Were that last key missing, placeAt would return the standing height and the check on
    // the head's end would fail.
    const Vec last = placeAt(rig, *m, head, m->frames);
    if (c.falls) {
        EXPECT_NEAR(first[1], standing, 0.05f) << c.look << " " << c.state << ": starts standing";
    } else {
        EXPECT_LT(first[1], 1.2f) << c.look << " " << c.state << ": lies from the start";
    }
    EXPECT_LT(last[1], 1.2f) << c.look << " " << c.state << ": the head ends near the ground";
    // The body's trunk lies along the ground or upside down, not standing on its head.
    const std::string pelvis = c.look == std::string("daemite") ? "bip d waist" : "Bip01 Pelvis";
    // Not each rig has the pelvis as a bone that can be asked about: an index of 0 or below counts
    // as unusable here, and the spine is then taken as the trunk.
    const std::string trunk = creaturerig::rigBoneIndex(rig, pelvis) > 0 ? pelvis : "Bip01 Spine";
    // The sign of the turn depends on which way the body goes over, so its size is compared. The
    // head's height alone would not do, since a body folded at the waist could also bring the head
    // low.
    EXPECT_GT(std::fabs(turnAt(*m, trunk, m->frames)), 1.2f) << c.look << " " << c.state;
    // Nothing sinks into the ground far below the feet.
    for (const std::string& bone : rig.bones) {
        // Bones at index 0 or below are passed over, as with the trunk above; the rest are looked
        // at in the final frame alone.
        if (creaturerig::rigBoneIndex(rig, bone) > 0) {
            EXPECT_GT(placeAt(rig, *m, bone, m->frames)[1], -0.4f) << c.look << " " << c.state << " " << bone;
        }
    }
}

// The last value of a row decides the check on frame 0. For "vamp", state 55 has to start with the
// head within 0.05 of its standing height, while state 60 has to have it below 1.2 already.
INSTANTIATE_TEST_SUITE_P(
    Looks, LookFallTest,
    ::testing::Values(SFallCase{"soldier", 234, true}, SFallCase{"soldier", 239, true}, SFallCase{"soldier", 231, true},
                      SFallCase{"ss_officer", 229, true}, SFallCase{"soldier", 213, true}, SFallCase{"soldier", 259, false},
                      SFallCase{"soldier", 261, false}, SFallCase{"ggg_elite", 218, false}, SFallCase{"diseased", 240, true},
                      SFallCase{"vampette", 52, true}, SFallCase{"vamp", 55, true}, SFallCase{"hedrox", 58, true},
                      SFallCase{"vamp", 60, false}, SFallCase{"vamp", 63, false}, SFallCase{"mauler", 48, true},
                      SFallCase{"mauler", 53, false}, SFallCase{"bigbat", 22, true}, SFallCase{"bigbat", 30, false},
                      SFallCase{"daemite", 32, true}, SFallCase{"daemite", 37, false}, SFallCase{"soldier", 326, true},
                      SFallCase{"argslave", 323, false}));

// A dying soldier ends in a dead state lying as his fall left him, which holds him there and lets
// no other state take him; the test rigs of other classes end their motions as they always did.
TEST(LookMotionHold, ADyingSoldierEndsInADeadStateLyingAsHeFellAndStaysThere) {
    const SCreatureRigDesc rig = lookedRig("soldier");
    // Two views of the same rig are compared from here on: placeAt reads the keys in the rig,
    // while looked holds the transitions made from it. Motions in the skeleton are indexed by
    // state number, and at() throws if a state lies beyond the end.
    const skeletonwriter::SSkeletonDesc looked = creaturerig::creatureSkeleton(rig);
    for (const int32_t state : {229, 230, 234, 239, 247, 256}) {
        const SStateMotion* const m = motionOf(rig, state);
        ASSERT_NE(m, nullptr) << state;
        const skeletonwriter::SMotionDesc& written = looked.motions.at(static_cast<size_t>(state)).motion;
        // The dead state is read from the end transition instead of being listed beside each fall.
        // A fall may therefore be pointed at another dead state without touching this test, as
        // long as soldierDead accepts it and the poses still join.
        const int32_t dead = written.endTransition.targetMotion;
        EXPECT_TRUE(creaturerig::soldierDead(dead)) << state << " ends in " << dead;
        EXPECT_EQ(written.endTransition.adoptState, 1) << state;
        EXPECT_TRUE(written.transitions.empty()) << state << ": nothing leads out of dying";
        const SStateMotion* const lies = motionOf(rig, dead);
        ASSERT_NE(lies, nullptr) << dead;
        const skeletonwriter::SMotionDesc& held = looked.motions.at(static_cast<size_t>(dead)).motion;
        EXPECT_EQ(held.endTransition.targetMotion, dead);
        // The dead motion leads back to itself one frame before its end, not to frame 0: with 10
        // frames it resumes at 9. It thus replays its last stretch, which is still because its
        // first and last places agree.
        EXPECT_FLOAT_EQ(held.endTransition.targetFrame, static_cast<float>(lies->frames - 1)) << dead;
        EXPECT_TRUE(held.transitions.empty()) << dead;
        // Head, hand and foot are the far ends of the body, where a small difference in a trunk or
        // limb turn shows up largest.
        for (const std::string& bone : {std::string("Bip01 Head"), std::string("Bip01 L Hand"), std::string("Bip01 R Foot")}) {
            // The last frame of the fall and frame 0 of the dead motion have to be the same pose.
            // Any gap between them would show as a jump at the moment the state changes.
            const Vec fell = placeAt(rig, *m, bone, m->frames);
            const Vec first = placeAt(rig, *lies, bone, 0);
            const Vec last = placeAt(rig, *lies, bone, lies->frames);
            for (size_t axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(fell[axis], first[axis], 1e-4f) << state << " " << bone << ": dead as he fell";
                EXPECT_NEAR(first[axis], last[axis], 1e-5f) << dead << " " << bone << ": lies still";
            }
        }
    }
    // These rigs are built without withGameLook, and each of their motions has to end by going to
    // frame 0. The check keeps the holding end of the looked soldier from spreading to rigs that
    // did not ask for it.
    for (const auto& plain : {creaturerig::vampireRig(2), creaturerig::maulerRig()}) {
        for (const skeletonwriter::SAnimationDesc& a : creaturerig::creatureSkeleton(plain).motions) {
            EXPECT_EQ(a.motion.endTransition.targetFrame, 0.0f) << a.motion.name;
        }
    }
    // The nest's death sinks its crown for good.
    const SCreatureRigDesc nest = lookedRig("nest");
    const SStateMotion* const dying = motionOf(nest, 5);
    const SStateMotion* const dead = motionOf(nest, 6);
    ASSERT_NE(dying, nullptr);
    ASSERT_NE(dead, nullptr);
    const float crown = creaturerig::lookRestPoint(nest, creaturerig::rigBoneIndex(nest, "Bip01 Crown"))[1];
    // The end of dying and the start of being dead are both measured against the rest height, so a
    // crown that sank and then sprang back up on the change of state would be caught.
    EXPECT_LT(placeAt(nest, *dying, "Bip01 Crown", dying->frames)[1], crown - 0.5f);
    EXPECT_LT(placeAt(nest, *dead, "Bip01 Crown", 0)[1], crown - 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Strikes

struct SStrikeCase {
    const char* look;
    int32_t state;
    // The bone that is meant to lead the strike. A double strike has a row for each of its
    // windows, often with a different limb in each.
    const char* bone;
    // The strike window: 0 between the motion's first two phase marks, 1 between its third and fourth.
    int32_t window;
};

class LookStrikeTest : public ::testing::TestWithParam<SStrikeCase> {};

// The striking bone reaches furthest ahead inside the window the class strikes in, well ahead of
// where it hangs at rest.
TEST_P(LookStrikeTest, TheStrikingLimbReachesFurthestInsideTheStrikeWindow) {
    const SStrikeCase c = GetParam();
    const SCreatureRigDesc rig = lookedRig(c.look);
    const SStateMotion* const m = motionOf(rig, c.state);
    ASSERT_NE(m, nullptr);
    // Window 0 needs two phase marks and window 1 needs four (2 * 1 + 2), so this has to hold
    // before the marks are indexed below.
    ASSERT_GE(m->phases.size(), static_cast<size_t>(2 * c.window + 2)) << c.state;
    const int32_t from = m->phases[static_cast<size_t>(2 * c.window)];
    const int32_t to = m->phases[static_cast<size_t>(2 * c.window + 1)];
    int32_t peak = 0;
    float furthest = -1e9f;
    // Each window's limb is judged over its own half of a double strike.
    const int32_t first = c.window == 0 ? 0 : m->phases[1];
    // In a double strike the search for window 0 stops at the third mark and that for window 1
    // begins at the second. With marks 4, 8, 14 and 18 in 24 frames, window 0 is judged over 0 to
    // 14 and window 1 over 8 to 24. A motion with two marks is searched from start to end.
    const int32_t last = c.window == 0 && m->phases.size() >= 4 ? m->phases[2] : m->frames;
    for (int32_t frame = first; frame <= last; ++frame) {
        const float z = placeAt(rig, *m, c.bone, frame)[2];
        // The strict comparison keeps the earliest of equal reaches. A limb that arrives at full
        // stretch and holds it is judged by the frame of arrival, so it must not get there before
        // the window opens.
        if (z > furthest) {
            furthest = z;
            peak = frame;
        }
    }
    EXPECT_GE(peak, from) << c.look << " " << c.state << " " << c.bone;
    EXPECT_LE(peak, to) << c.look << " " << c.state << " " << c.bone;
    const float rest = creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, c.bone))[2];
    // Without this a limb that hardly moves could pass, since some frame is always the furthest.
    // The reach is measured from the rest place, so it does not depend on how far ahead the limb
    // hangs to begin with.
    EXPECT_GT(furthest - rest, 0.8f) << c.look << " " << c.state << " " << c.bone;
    // Back where it started by the end.
    const Vec end = placeAt(rig, *m, c.bone, m->frames);
    // Only the distance ahead is compared, so this says nothing of the height or sideways place at
    // the end.
    EXPECT_NEAR(end[2], rest, 1e-3f) << c.look << " " << c.state;
}

// State 137 of "ggg_elite" shows how the rows pair up: the right foot has to peak between marks 0
// and 1, and the left hand between marks 2 and 3 of the same motion.
INSTANTIATE_TEST_SUITE_P(
    Looks, LookStrikeTest,
    ::testing::Values(SStrikeCase{"soldier", 132, "Bip01 R Hand", 0}, SStrikeCase{"soldier", 130, "Bip01 L Hand", 0},
                      SStrikeCase{"soldier", 128, "Bip01 L Foot", 0}, SStrikeCase{"ggg_elite", 137, "Bip01 R Foot", 0},
                      SStrikeCase{"ggg_elite", 137, "Bip01 L Hand", 1}, SStrikeCase{"ss_officer", 142, "Bip01 L Foot", 0},
                      SStrikeCase{"ss_officer", 142, "Bip01 R Foot", 1}, SStrikeCase{"stalker", 329, "Bip01 R Foot", 0},
                      SStrikeCase{"vamp", 88, "Bip01 R Hand", 0}, SStrikeCase{"vamp", 88, "Bip01 L Hand", 1},
                      SStrikeCase{"vampette", 89, "Bip01 R Foot", 0}, SStrikeCase{"vampette", 89, "Bip01 L Foot", 1},
                      SStrikeCase{"hedrox", 90, "Bip01 L Hand", 0}, SStrikeCase{"hedrox", 90, "Bip01 R Hand", 1},
                      SStrikeCase{"vamp", 91, "Bip01 R Hand", 0}, SStrikeCase{"vamp", 86, "Bip01 L Hand", 1}));

// The brutes strike where their rigs place the striking bones: through each strike window every
// bone is at rest, and before it the body winds up.
TEST(LookStrikeRest, TheBrutesPassThroughTheirMeasuredPlacesInEachStrikeWindow) {
    const struct {
        const char* look;
        int32_t state;
    } cases[] = {{"mauler", 19}, {"mauler", 20}, {"mauler", 23}, {"bigbat", 12}, {"bigbat", 16}, {"daemite", 4},
                 {"daemite", 14}};
    for (const auto& c : cases) {
        const SCreatureRigDesc rig = lookedRig(c.look);
        const SStateMotion* const m = motionOf(rig, c.state);
        ASSERT_NE(m, nullptr) << c.look << " " << c.state;
        // With no keys the loop below would have nothing to check and the rest-place test would
        // pass for a motion that does not move at all.
        ASSERT_FALSE(m->boneKeys.empty()) << c.look << " " << c.state << ": the motion moves";
        // The daemite's strikes are judged on one window, the others' on two. Wrapping the name in
        // std::string makes this compare the text and not two pointers.
        const int32_t windows = c.look == std::string("daemite") ? 1 : 2;
        for (int32_t w = 0; w < windows; ++w) {
            const int32_t from = m->phases[static_cast<size_t>(2 * w)];
            const int32_t to = m->phases[static_cast<size_t>(2 * w + 1)];
            for (const creaturerig::SBoneKey& key : m->boneKeys) {
                // Both ends of the window count. Keys are offsets from rest, so the three sizes
                // adding up to nearly 0 means the bone is at its rest place on that frame.
                if (key.frame >= from && key.frame <= to) {
                    EXPECT_NEAR(std::fabs(key.at[0]) + std::fabs(key.at[1]) + std::fabs(key.at[2]), 0.0f, 1e-4f)
                        << c.look << " " << c.state << " " << key.bone << " frame " << key.frame;
                }
            }
            float wound = 0.0f;
            for (const auto& [bone, turn] : m->boneTurns) {
                // The wind-up is sought strictly between the previous strike and this window:
                // after frame 0 for the first, after the second mark for the second. Otherwise the
                // first wind-up could pass for the second one's.
                if (turn.first > (w == 0 ? 0 : m->phases[1]) && turn.first < from) {
                    wound = std::max(wound, std::fabs(turn.second));
                }
            }
            EXPECT_GT(wound, 0.3f) << c.look << " " << c.state << " window " << w << ": wound up before it";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The soldier's guns and grenade, the vampire's leap and drain, the hit reactions

TEST(LookMotionArms, TheSoldierRaisesHisArmsToTheGunAndThrowsOverHisHead) {
    const SCreatureRigDesc rig = lookedRig("soldier");
    // This is the shoulder's height at rest, a fixed yardstick for the standing poses. It does not
    // follow the shoulder as the body moves.
    const float shoulder = creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, "Bip01 R UpperArm"))[1];
    for (const int32_t state : {151, 149, 154, 166}) {
        const SStateMotion* const m = motionOf(rig, state);
        ASSERT_NE(m, nullptr) << state;
        // The whole motion is walked, last frame included, because the arms have to stay up
        // throughout. A frame lacking a hand key would read as the hand at rest and be judged as
        // such.
        for (int32_t frame = 0; frame <= m->frames; ++frame) {
            for (const char* const hand : {"Bip01 R Hand", "Bip01 L Hand"}) {
                const Vec at = placeAt(rig, *m, hand, frame);
                EXPECT_GT(at[1], shoulder - 0.5f) << state << " " << hand << " frame " << frame << ": raised";
                EXPECT_GT(at[2], 1.0f) << state << " " << hand << " frame " << frame << ": ahead";
            }
        }
    }
    // Blocking: the hands come up before the chest.
    const SStateMotion* const block = motionOf(rig, 38);
    ASSERT_NE(block, nullptr);
    for (const char* const hand : {"Bip01 R Hand", "Bip01 L Hand"}) {
        const Vec at = placeAt(rig, *block, hand, 0);
        EXPECT_GT(at[1], shoulder - 1.0f) << hand;
        EXPECT_GT(at[2], 0.4f) << hand;
    }
    // Crouched fire: the body low, the arms still at the gun.
    const SStateMotion* const kneel = motionOf(rig, 173);
    ASSERT_NE(kneel, nullptr);
    const Vec pelvis = placeAt(rig, *kneel, "Bip01 Pelvis", 0);
    EXPECT_LT(pelvis[1], 2.6f);
    // The hand is measured from the lowered pelvis here. The standing shoulder used above would be
    // too high a mark for a crouched body.
    EXPECT_GT(placeAt(rig, *kneel, "Bip01 R Hand", 0)[1], pelvis[1] + 0.8f);

    const SStateMotion* const toss = motionOf(rig, creaturerig::kSoldierThrowState);
    ASSERT_NE(toss, nullptr);
    int32_t release = -1;
    for (const auto& [frame, code] : toss->events) {
        // Keeps the frame of the last release event, should there be more than one. The -1 it
        // starts from survives when there is none, and the assertion below then stops the test
        // before that value is used as a frame.
        release = code == creaturerig::kSoldierReleaseEvent ? frame : release;
    }
    ASSERT_GE(release, 0);
    const float head = creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, "Bip01 Head"))[1];
    float highest = 0.0f;
    // The release frame itself is left out, so the arm has to go over the head before it lets go
    // and not at that moment.
    for (int32_t frame = 0; frame < release; ++frame) {
        highest = std::max(highest, placeAt(rig, *toss, "Bip01 L Hand", frame)[1]);
    }
    EXPECT_GT(highest, head) << "the arm wound over the head";
    const Vec thrown = placeAt(rig, *toss, "Bip01 L Hand", release);
    EXPECT_GT(thrown[1], shoulder) << "released high";
    EXPECT_GT(thrown[2], 1.0f) << "released ahead";
}

// The patrol walk steps: the feet pass each other, ahead and behind in turn.
TEST(LookMotionArms, TheSoldiersPatrolWalkSwingsHisLegs) {
    const SCreatureRigDesc rig = lookedRig("soldier");
    const SStateMotion* const patrol = motionOf(rig, 34);
    ASSERT_NE(patrol, nullptr);
    float ahead = 0.0f;
    float behind = 0.0f;
    for (int32_t frame = 0; frame <= patrol->frames; ++frame) {
        // A signed gap, left foot minus right: positive while the left leads, negative while the
        // right does. Both extremes start at 0, so legs that never move, or one foot that always
        // leads, fail at least one of the checks after the loop.
        const float apart = placeAt(rig, *patrol, "Bip01 L Foot", frame)[2] - placeAt(rig, *patrol, "Bip01 R Foot", frame)[2];
        ahead = std::max(ahead, apart);
        behind = std::min(behind, apart);
    }
    EXPECT_GT(ahead, 0.5f);
    EXPECT_LT(behind, -0.5f);
}

TEST(LookMotionArms, TheVampireCrouchesToLeapAndReachesOutToDrain) {
    const SCreatureRigDesc rig = lookedRig("vamp");
    const SStateMotion* const leap = motionOf(rig, creaturerig::kVampireLeapState);
    ASSERT_NE(leap, nullptr);
    const float pelvis = creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, "Bip01 Pelvis"))[1];
    const int32_t launch = creaturerig::kVampireLaunchFrame;
    // The frames on either side of the launch are compared with the pelvis at rest: at least 0.5
    // below it just before, above it just after. Moving the launch frame without moving the keys
    // breaks one of the two.
    EXPECT_LT(placeAt(rig, *leap, "Bip01 Pelvis", launch - 1)[1], pelvis - 0.5f) << "crouched before the launch";
    EXPECT_GT(placeAt(rig, *leap, "Bip01 Pelvis", launch + 1)[1], pelvis) << "springing after it";
    EXPECT_GT(placeAt(rig, *leap, "Bip01 R Hand", launch + 1)[1], 5.0f) << "the arms thrown up";

    for (const int32_t state : {92, 93}) {
        const SStateMotion* const drain = motionOf(rig, state);
        ASSERT_NE(drain, nullptr);
        // The grabs: the right hand at normalised frames 0..1, the left at 2..3.
        EXPECT_GT(placeAt(rig, *drain, "Bip01 R Hand", drain->phases[0])[2], 1.0f) << state;
        // The left hand's grab is read at the third mark, as the right hand's is at the first; a
        // drain motion needs at least three marks for this.
        EXPECT_GT(placeAt(rig, *drain, "Bip01 L Hand", drain->phases[2])[2], 1.0f) << state;
    }
}

TEST(LookMotionArms, HitReactionsFlinchAndRecover) {
    const struct {
        const char* look;
        int32_t state;
    } cases[] = {{"soldier", 187}, {"soldier", 192}, {"soldier", 194}, {"soldier", 201}, {"vamp", 67}, {"vamp", 68},
                 {"vamp", 69}, {"mauler", 36}, {"bigbat", 17}, {"daemite", 52}};
    for (const auto& c : cases) {
        const SCreatureRigDesc rig = lookedRig(c.look);
        const SStateMotion* const m = motionOf(rig, c.state);
        ASSERT_NE(m, nullptr) << c.look << " " << c.state;
        float most = 0.0f;
        for (const auto& [bone, turn] : m->boneTurns) {
            most = std::max(most, std::fabs(turn.second));
            // A hit can interrupt the stand and gives way to it again, so any turn left on the
            // first or last frame would show as a jerk. Turns in between are free and feed the
            // largest one found.
            if (turn.first == 0 || turn.first == m->frames) {
                EXPECT_NEAR(turn.second, 0.0f, 1e-4f) << c.look << " " << c.state << " " << bone << ": from and to the stand";
            }
        }
        EXPECT_GT(most, 0.25f) << c.look << " " << c.state << ": a visible flinch";
    }
}

// ---------------------------------------------------------------------------------------------
// Every motion

class LookMotionAllTest : public ::testing::TestWithParam<std::string> {};

// In every motion the look moves, each bone keeps its distance from its parent, every frame is
// keyed, and the measuring motions keep their keys.
TEST_P(LookMotionAllTest, BonesKeepTheirLengthsInEveryFrame) {
    const SCreatureRigDesc rig = lookedRig(GetParam());
    int32_t moving = 0;
    for (const SStateMotion& m : rig.motions) {
        // Motions without keys have nothing to measure, and those with a stride are left out of
        // the length check and of the count.
        if (m.boneKeys.empty() || m.stride != 0.0f) {
            continue;
        }
        ++moving;
        for (const std::string& bone : rig.bones) {
            const int32_t b = creaturerig::rigBoneIndex(rig, bone);
            const int32_t parent = creaturerig::lookBoneParent(rig, b);
            // A length needs two real bones, so the bone at index 0 and those whose parent has an
            // index of 0 or below are skipped.
            if (b <= 0 || parent <= 0) {
                continue;
            }
            std::string parentName;
            // lookBoneParent answers with an index but placeAt wants a name, so the name is found
            // by asking for each bone's index in turn.
            for (const std::string& other : rig.bones) {
                if (creaturerig::rigBoneIndex(rig, other) == parent) {
                    parentName = other;
                }
            }
            const auto gap = [&](const int32_t frame) {
                const Vec a = placeAt(rig, m, bone, frame);
                const Vec p = placeAt(rig, m, parentName, frame);
                return std::sqrt((a[0] - p[0]) * (a[0] - p[0]) + (a[1] - p[1]) * (a[1] - p[1]) +
                                 (a[2] - p[2]) * (a[2] - p[2]));
            };
            // No motion keys frame -1: the rest places.
            const float rest = gap(-1);
            // About six frames are sampled: for 23 frames the step is 4 and the frames are 0, 4, 8
            // and so on to 20. For fewer than 5 frames the division gives 0, and the lower bound
            // of 1 keeps the loop from standing still.
            for (int32_t frame = 0; frame <= m.frames; frame += std::max(1, m.frames / 5)) {
                ASSERT_NEAR(gap(frame), rest, 1e-3f) << GetParam() << " state " << m.state << " " << bone;
            }
        }
    }
    // The nest moves in its hurt, dying and dead; the others in many more.
    EXPECT_GE(moving, GetParam() == "nest" ? 3 : 6) << GetParam();
    if (GetParam() == "soldier") {
        // The grenade's release point, as the set-up measures it from "throwgrenade".
        for (const SStateMotion& m : rig.extraMotions) {
            if (m.name == "throwgrenade") {
                const Vec at = placeAt(rig, m, "Bip01 L Hand", 58);
                for (size_t axis = 0; axis < 3; ++axis) {
                    // The constant and the key at frame 58 are two records of one point. Changing
                    // the throw's pose means changing the constant with it.
                    EXPECT_NEAR(at[axis], creaturerig::kSoldierGrenadeRelease[axis], 1e-4f);
                }
            }
        }
    }
}

TEST_P(LookMotionAllTest, TheSkeletonComesOutTheSameEveryTime) {
    // The rig, its look and the skeleton are all built afresh for each side, then compared byte by
    // byte. Anything that varied between runs in one process, such as leftover state or unset
    // memory, would show as a difference.
    const std::vector<uint8_t> a = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(lookedRig(GetParam())));
    const std::vector<uint8_t> b = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(lookedRig(GetParam())));
    EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(Looks, LookMotionAllTest,
                         ::testing::Values("soldier", "ggg_jetpack", "diseased", "vampette", "vamp", "hedrox", "mauler",
                                           "bigbat", "daemite", "nest"));

// ---------------------------------------------------------------------------------------------
// Read by the classes

void writeLook(const TestFolder& folder, const std::string& base) {
    // Puts the look's files in the test's folder under the paths they come with. This has to
    // happen before the model is asked for by name.
    std::string error;
    const auto files = creatureLookFiles(base, error);
    ASSERT_FALSE(files.empty()) << error;
    for (const auto& [path, bytes] : files) {
        folder.write(path, bytes);
    }
}

class SoldierLookMotionTest : public SoldierFixture {};

// The posed soldier stands at the start of his fall and lies on the ground at its end; his dead
// state then holds him there as the motion plays on.
TEST_F(SoldierLookMotionTest, AFallingSoldierEndsLyingOnTheGroundAndStaysThere) {
    writeLook(folder, "soldier");
    resetSkeletonAndModelManagers();
    // A fixed seed makes any random choice the soldier makes repeat from run to run.
    seedRandom(5);
    CSoldier& s = soldier("soldier.dfm");
    ASSERT_NE(s.motion.getModelPtr(), nullptr);
    const int32_t fall = 234;
    s.motion.setMotion(fall, 0.0f);
    s.motion.updatePose();
    const CBoundingBox3D* box = s.motion.getBoundingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->max.y - box->min.y, 5.0f) << "standing at the start";
    // The step is handed over by address, so advance may change it; that is why it is set to 1
    // again before the second call.
    float step = 1.0f;
    s.motion.advance(&step);
    s.motion.updatePose();
    box = s.motion.getBoundingBox();
    // Read after the advance, so it is the state the fall led into and no longer 234. It is kept
    // to show that the second advance does not leave it.
    const int32_t dead = s.motion.getCurrentMotion()->state;
    EXPECT_TRUE(creaturerig::soldierDead(dead)) << "dead, in " << dead;
    EXPECT_LT(box->max.y, 2.2f) << "lying on the ground";
    EXPECT_GT(box->min.y, -1.0f) << "not sunk into it";
    CVector head;
    // The pose has to be updated before a bone is asked for its place, and the head is found
    // through the soldier's own bone table, not by name.
    s.motion.getBoneAbsolutePosition(head, s.soldierBones[CSoldier::kBoneHead]);
    EXPECT_LT(head.y, 1.2f);
    step = 1.0f;
    s.motion.advance(&step);
    s.motion.updatePose();
    CVector still;
    s.motion.getBoneAbsolutePosition(still, s.soldierBones[CSoldier::kBoneHead]);
    EXPECT_EQ(s.motion.getCurrentMotion()->state, dead);
    EXPECT_NEAR(still.y, head.y, 1e-3f) << "lies on";
    actors.clear();
}

TEST_F(VampireTest, AFallingVampireEndsInItsDeadStateLying) {
    writeLook(folder, "vamp");
    resetSkeletonAndModelManagers();
    V& v = vampire("vamp.dfm");
    ASSERT_NE(v.motion.getModelPtr(), nullptr);
    v.motion.setMotion(52, 0.0f);
    float step = 1.0f;
    v.motion.advance(&step);
    v.motion.updatePose();
    // State 60 is also a row of the fall test, where its head has to be low from frame 0; here the
    // class has to reach it by itself from the fall in state 52.
    EXPECT_EQ(v.motion.getCurrentMotion()->state, 60) << "dead";
    const CBoundingBox3D* const box = v.motion.getBoundingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_LT(box->max.y, 2.2f) << "lying on the ground";
    actors.clear();
}

}  // namespace
