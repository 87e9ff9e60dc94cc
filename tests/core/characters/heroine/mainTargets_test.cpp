// The heroine's gun targeting on the hero rig: each hand's target and aim mode from the target list
// through the aim-limit tables, the aim point a hand takes on its target, free aim ahead along the
// look pitch, and the nearest hostile character.
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "MathsExpect.h"
#include "TestActors.h"
#include "core/characters/gun.h"
#include "core/characters/layerAction.h"
#include "core/characters/heroine/mainchar.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a real CMainCharacter through table rows and compares what each step writes into her two
// SWeaponHand records. Target choice starts from entries appended to targetList: chooseHandTargets
// reads them with the guns in the carry slots and sets each hand's target and aimMode.
// aimWeaponHand then turns a hand's target, or its lack of one, into an aimPoint and a bone
// rotation, so most aiming tests set the target directly and skip the choice. findNearestHostile
// uses neither the list nor the hands and searches the characters placed in the world. Rows of a
// table share one hero, so each row sets again whatever the row before could have changed.
const SActorType mechType = unregisteredTypeRecord("CMech", &CCharacter::actorType);

class TestGun : public CGun {};

// A candidate whose box centre is its position.
class Mark : public TestFolk {
public:
    // The box is symmetric about the origin, so a mark placed at fromAimOrigin has its box centre
    // at exactly that yaw, pitch and range.
    Mark() { box = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}; }
};

// Differs from Mark in nothing but the type it reports, so a different aim point in the launcher
// test can come only from the type check.
class MechMark : public Mark {
public:
    const SActorType* getActorType() const override { return &mechType; }
};

class TargetsTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        loadRoom();
        setUpHero(hero, {32.0f, 0.0f, 20.0f});
        // targetCount alone marks the end of the list, so zeroing it empties the list and old
        // entries can stay in the array.
        hero.targetCount = 0;
    }
    void TearDown() override {
        // The guns are declared after hero and so are destroyed before her. Clearing both carry
        // slots here keeps her from holding pointers to dead guns during the base teardown and her
        // own destruction.
        for (SWeaponHand* const hand : {&hero.leftWeaponHand, &hero.rightWeaponHand}) {
            hero.carryHands[hand->carryHand].carried = nullptr;
        }
        HeroineRoomFixture::TearDown();
    }

    // A point at the yaw and pitch (degrees, positive pitch below) seen from her aim origin, 3.5
    // behind her box centre; she faces +z.
    CVector fromAimOrigin(const float yawDegrees, const float pitchDegrees, const float range) const {
        // With yaw 0, pitch 0 and range 20 the point lies 16.5 ahead of her box centre, since the
        // origin sits 3.5 behind it. With yaw 180 and range 6 it lies 9.5 behind the centre.
        // Positive yaw goes towards +x, which the tests treat as her right.
        const float yaw = yawDegrees * kDegreesToRadians;
        const float pitch = pitchDegrees * kDegreesToRadians;
        return hero.worldCenter + CVector{range * std::sin(yaw) * std::cos(pitch), -range * std::sin(pitch),
                                          -3.5f + range * std::cos(yaw) * std::cos(pitch)};
    }

    // A hand does not hold its gun itself: carryHand is an index into carryHands, and the slot
    // there has the pointer. The gun stays owned by the fixture.
    void arm(SWeaponHand& hand, CGun& gun) { hero.carryHands[hand.carryHand].carried = &gun; }

    // Appends in call order, which matters because the earlier entry wins a tie. The distance is
    // taken as given and is not checked against the actor's real position, so a test can make the
    // two disagree.
    void list(CBraskActor* const actor, const float distanceSq, const int32_t kind = 2, const uint8_t visible = 1) {
        STargetEntry& entry = hero.targetList[hero.targetCount++];
        entry.actor = actor;
        entry.distanceSq = distanceSq;
        entry.kind = kind;
        entry.visible = visible;
    }

    CMainCharacter hero;
    TestGun leftGun;
    TestGun rightGun;
};

}  // namespace

TEST_F(TargetsTest, EachArmedHandTakesTheNearestCandidateInsideItsLimits) {
    SLayerActionSet gunSet;
    gunSet.count = 1;
    gunSet.actions[0].from = 0;
    gunSet.actions[0].to = 16;
    struct SCase {
        const char* name;
        float yaw;
        float range;
        bool leftArmed;
        bool rightArmed;
        bool visible;
        bool gunLayer;
        // Expected aim modes; 0 means no target.
        int32_t leftMode;
        int32_t rightMode;
    };
    // Mode 1 is a target within the hand's own limits, mode 2 one that it reaches for on the other
    // hand's side. At 60 degrees the right hand gets 1 and the left 2, and the left still gets 2
    // when the right is unarmed, so borrowing does not depend on the other gun. With the gun layer
    // running both hands share narrower limits: 30 degrees is in and 45 is out, though 60 is in
    // without the layer.
    const SCase cases[] = {
        {"straight ahead", 0.0f, 20.0f, true, true, true, false, 1, 1},
        {"straight behind, close", 180.0f, 6.0f, true, true, true, false, 0, 0},
        {"behind to the side", 120.0f, 10.0f, true, true, true, false, 0, 0},
        {"right side: the left hand borrows it", 60.0f, 20.0f, true, true, true, false, 2, 1},
        {"left side: the right hand borrows it", -60.0f, 20.0f, true, true, true, false, 1, 2},
        {"right side, only the left armed", 60.0f, 20.0f, true, false, true, false, 2, 0},
        {"left side, only the right armed", -60.0f, 20.0f, false, true, true, false, 0, 2},
        {"inside both at 15 degrees", 15.0f, 20.0f, true, true, true, false, 1, 1},
        {"unarmed", 0.0f, 20.0f, false, false, true, false, 0, 0},
        {"not visible", 0.0f, 20.0f, true, true, false, false, 0, 0},
        {"beyond 85", 0.0f, 90.0f, true, true, true, false, 0, 0},
        {"gun layer: 30 degrees inside for both", 30.0f, 20.0f, true, true, true, true, 1, 1},
        {"gun layer: 45 degrees outside for both", 45.0f, 20.0f, true, true, true, true, 0, 0},
        {"gun layer: -45 degrees outside for both", -45.0f, 20.0f, true, true, true, true, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mark mark;
        mark.placeAt(fromAimOrigin(c.yaw, 0.0f, c.range));
        hero.targetCount = 0;
        // The listed squared distance is 1 in each row, even for the mark 90 away. That row must
        // still be refused, so the range limit has to come from the mark's real position and not
        // from the list entry.
        list(&mark, 1.0f, 2, c.visible ? 1 : 0);
        hero.carryHands[hero.leftWeaponHand.carryHand].carried = c.leftArmed ? &leftGun : nullptr;
        hero.carryHands[hero.rightWeaponHand.carryHand].carried = c.rightArmed ? &rightGun : nullptr;
        hero.rightArmLayer.set = c.gunLayer ? &gunSet : nullptr;
        hero.rightArmLayer.index = 0;
        hero.rightArmLayer.t = 0.5f;
        // Left over from an earlier frame.
        hero.leftWeaponHand.target = hero.rightWeaponHand.target = &hero;
        hero.leftWeaponHand.aimMode = hero.rightWeaponHand.aimMode = 7;
        hero.chooseHandTargets();
        EXPECT_EQ(hero.leftWeaponHand.aimMode, c.leftMode);
        EXPECT_EQ(hero.leftWeaponHand.target, c.leftMode != 0 ? &mark : nullptr);
        EXPECT_EQ(hero.rightWeaponHand.aimMode, c.rightMode);
        EXPECT_EQ(hero.rightWeaponHand.target, c.rightMode != 0 ? &mark : nullptr);
    }
    // gunSet is local to this test while hero lives on into TearDown, so the layer must let go of
    // it here.
    hero.rightArmLayer.set = nullptr;
}

TEST_F(TargetsTest, StrafingTowardAHandHoldsItsGunOutSideways) {
    struct SCase {
        float strafe;
        int32_t rightCarryKind;
        int32_t leftMode;
        int32_t rightMode;
    };
    // The sign of the strafe picks the hand: -0.5 gives the left hand mode 3 and +0.5 the right.
    // The third row also shows that the left hand drops back from 3 to 1 once she strafes the
    // other way. The last row repeats that strafe with another carry kind for the right gun, and
    // its mode stays 1.
    const SCase cases[] = {
        {0.0f, 1, 1, 1},
        {-0.5f, 1, 3, 1},
        {0.5f, 1, 1, 3},
        // A heavy weapon (carry type 4) keeps its aim.
        {0.5f, 3, 1, 1},
    };
    Mark mark;
    mark.placeAt(fromAimOrigin(0.0f, 0.0f, 20.0f));
    // 400 is the square of the mark's range of 20. The list is filled once, since choosing targets
    // must not use up its entries.
    list(&mark, 400.0f);
    arm(hero.leftWeaponHand, leftGun);
    arm(hero.rightWeaponHand, rightGun);
    leftGun.carryKind = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.strafe);
        rightGun.carryKind = c.rightCarryKind;
        hero.controls.strafe = c.strafe;
        hero.chooseHandTargets();
        EXPECT_EQ(hero.leftWeaponHand.aimMode, c.leftMode);
        EXPECT_EQ(hero.rightWeaponHand.aimMode, c.rightMode);
        EXPECT_EQ(hero.leftWeaponHand.target, &mark) << "the target stays";
        EXPECT_EQ(hero.rightWeaponHand.target, &mark);
    }
}

TEST_F(TargetsTest, TheNearestEntryWinsAndTheFirstInTheListBreaksATie) {
    arm(hero.leftWeaponHand, leftGun);
    arm(hero.rightWeaponHand, rightGun);
    Mark a;
    Mark b;
    // Five degrees to either side is inside the limits of both hands, so the angle rules out
    // neither mark and the listed distance alone decides.
    a.placeAt(fromAimOrigin(-5.0f, 0.0f, 20.0f));
    b.placeAt(fromAimOrigin(5.0f, 0.0f, 20.0f));

    // The list's own order: a higher kind first, then nearer.
    STargetEntry entries[2];
    // The last value in the braces is the kind, so at equal distance a has kind 2 against 1 for b
    // and must sort first.
    entries[0] = {&a, 400.0f, 1, 2};
    entries[1] = {&b, 400.0f, 1, 1};
    EXPECT_TRUE(CMainCharacter::aimTargetBefore(entries[0], entries[1]));
    EXPECT_FALSE(CMainCharacter::aimTargetBefore(entries[1], entries[0]));
    entries[1].kind = 2;
    entries[1].distanceSq = 399.0f;
    EXPECT_TRUE(CMainCharacter::aimTargetBefore(entries[1], entries[0]));
    // With kind and distance both equal, neither entry may come before the other. Standard sorting
    // needs such a strict order, and a comparison that returned true both ways would break it.
    entries[1].distanceSq = 400.0f;
    EXPECT_FALSE(CMainCharacter::aimTargetBefore(entries[0], entries[1]));
    EXPECT_FALSE(CMainCharacter::aimTargetBefore(entries[1], entries[0]));

    struct SCase {
        const char* name;
        float firstDistance;
        float secondDistance;
        CBraskActor* expected;
    };
    // Entry a is listed with kind 2 and b with kind 1, yet b wins at 399 against 400. The hands
    // therefore go by distance and ignore the kind, unlike the order tested above.
    const SCase cases[] = {
        {"a tie goes to the first", 400.0f, 400.0f, &a},
        {"a nearer later entry wins", 400.0f, 399.0f, &b},
        {"a farther later entry loses", 400.0f, 401.0f, &a},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        hero.targetCount = 0;
        list(&a, c.firstDistance, 2);
        list(&b, c.secondDistance, 1);
        hero.chooseHandTargets();
        EXPECT_EQ(hero.leftWeaponHand.target, c.expected);
        EXPECT_EQ(hero.rightWeaponHand.target, c.expected);
    }
}

TEST_F(TargetsTest, TargetsThatVanishAreNeitherChosenNorAimedAt) {
    arm(hero.leftWeaponHand, leftGun);
    arm(hero.rightWeaponHand, rightGun);
    auto gone = std::make_unique<Mark>();
    gone->placeAt(fromAimOrigin(0.0f, 0.0f, 10.0f));
    Mark dormant;
    dormant.placeAt(fromAimOrigin(0.0f, 0.0f, 12.0f));
    Mark stays;
    stays.placeAt(fromAimOrigin(0.0f, 0.0f, 20.0f));
    // The entries that must be skipped are all nearer than stays: 100 and 144 against 400, and the
    // null entry at 1. Accepting any of them would show up as a wrong target.
    list(gone.get(), 100.0f);
    list(&dormant, 144.0f);
    list(&stays, 400.0f);
    list(nullptr, 1.0f);
    hero.rightWeaponHand.target = gone.get();
    CBraskActor* const dangling = gone.get();
    // Destroyed only after it was listed and given to the right hand, so both still refer to an
    // actor that no longer exists.
    gone.reset();
    dormant.createStatus = CREATE_DORMANT;

    // Aiming at a target destroyed since the hands chose: she aims freely instead.
    SQuat out;
    // This has to run before chooseHandTargets, which would replace the hand's target and hide how
    // aiming copes with a vanished one. Mode 1 is what free aim writes.
    hero.aimWeaponHand(out, hero.bodyBones[kBodyRightHand], hero.rightWeaponHand);
    EXPECT_EQ(hero.rightWeaponHand.target, nullptr);
    EXPECT_EQ(hero.rightWeaponHand.aimMode, 1);

    hero.chooseHandTargets();
    EXPECT_EQ(hero.leftWeaponHand.target, &stays);
    EXPECT_EQ(hero.rightWeaponHand.target, &stays);
    EXPECT_NE(hero.rightWeaponHand.target, dangling);
    dormant.createStatus = CREATE_LIVE;
}

TEST_F(TargetsTest, AHandWithoutAWeaponKeepsTheIdentity) {
    Mark mark;
    mark.placeAt(fromAimOrigin(30.0f, 0.0f, 20.0f));
    hero.rightWeaponHand.target = &mark;
    hero.rightWeaponHand.aimPoint = {1.0f, 2.0f, 3.0f};
    // Starts from a turn of one radian, so the identity below must have been written by the call
    // and cannot be left over.
    SQuat out = quatRotationY(1.0f);
    hero.aimWeaponHand(out, hero.bodyBones[kBodyRightHand], hero.rightWeaponHand);
    EXPECT_TRUE(sameRotation(out, SQuat{1.0f, 0.0f, 0.0f, 0.0f}, 1e-6f));
    EXPECT_EQ(hero.rightWeaponHand.aimPoint.x, 1.0f) << "nothing is aimed at";
}

TEST_F(TargetsTest, TheAimPointIndexFollowsTheTargetsDistance) {
    arm(hero.rightWeaponHand, rightGun);
    struct SCase {
        const char* name;
        int32_t points;
        // From her position to the target's box centre.
        float distance;
        // -1: the box centre.
        int32_t index;
    };
    // The index is the first i for which (i + 1) / count reaches f, where f = 1 - distance squared
    // / 2500 and is at least 0.2. At 80, f would be -1.56 and is raised to 0.2, giving 4 / 20 and
    // index 3. At 10, index 18 covers just 0.95 of the needed 0.96, so 19 is taken. A single point
    // covers 1 / 1 and is chosen at any distance.
    const SCase cases[] = {
        {"no points: the centre", 0, 20.0f, -1},
        {"one point, far", 1, 60.0f, 0},
        {"one point, touching", 1, 0.0f, 0},
        // f = 0, raised to 0.2: the first point covering a fifth of 20.
        {"twenty, at 50", 20, 50.0f, 3},
        {"twenty, far beyond", 20, 80.0f, 3},
        // f = 1 - 625 / 2500 = 0.75: (14 + 1) / 20.
        {"twenty, at 25", 20, 25.0f, 14},
        // f = 1 - 100 / 2500 = 0.96: (19 + 1) / 20.
        {"twenty, at 10", 20, 10.0f, 19},
        {"twenty, touching", 20, 0.0f, 19},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mark mark;
        mark.placeAt(hero.position + CVector{0.0f, 0.0f, c.distance}, 0.5f);
        for (int32_t i = 0; i < c.points; ++i) {
            // Neighbouring points differ by 0.1 in x and 1 in y, far more than the 1e-4 tolerance,
            // so an index that is off by one fails.
            mark.targetPoints.push_back({0.1f * static_cast<float>(i), 1.0f + static_cast<float>(i), 0.5f});
        }
        hero.rightWeaponHand.target = &mark;
        // Set to 2 because free aim writes 1: the check below can then tell that the target path
        // was taken and left the mode as it was.
        hero.rightWeaponHand.aimMode = 2;
        const int32_t bone = hero.bodyBones[kBodyRightHand];
        SQuat out;
        hero.aimWeaponHand(out, bone, hero.rightWeaponHand);
        CVector expected = mark.worldCenter;
        if (c.index >= 0) {
            mark.localToWorld(expected, mark.targetPoints[static_cast<size_t>(c.index)]);
        }
        EXPECT_TRUE(vectorNear(hero.rightWeaponHand.aimPoint, expected, 1e-4f));
        EXPECT_EQ(hero.rightWeaponHand.aimMode, 2) << "a target leaves the mode alone";
        EXPECT_TRUE(sameRotation(out, hero.aimBoneAtPoint(bone, &rightGun, expected), 1e-5f));
    }
}

TEST_F(TargetsTest, RocketLaunchersAimAtTheBoxCornerExceptAtAMech) {
    struct SCase {
        int32_t gunType;
        bool mech;
        bool corner;
    };
    // Gun types 11 and 32 aim at the box minimum, type 32 against a mech and type 2 at the target
    // point. With one target point its index is 0 at any distance, so the distance of 30 has no
    // say in the result.
    const SCase cases[] = {{11, false, true}, {32, false, true}, {32, true, false}, {2, false, false}};
    arm(hero.rightWeaponHand, rightGun);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.gunType);
        std::unique_ptr<Mark> mark = c.mech ? std::make_unique<MechMark>() : std::make_unique<Mark>();
        mark->box = {{-1.0f, 0.0f, -2.0f}, {1.0f, 6.0f, 2.0f}};
        mark->placeAt(hero.position + CVector{3.0f, 0.0f, 30.0f}, 0.7f);
        mark->targetPoints = {{0.0f, 4.0f, 0.0f}};
        rightGun.gunType = c.gunType;
        // The right hand's launcher decides for the left hand too.
        arm(hero.leftWeaponHand, leftGun);
        hero.leftWeaponHand.target = mark.get();
        SQuat out;
        hero.aimWeaponHand(out, hero.bodyBones[kBodyLeftHand], hero.leftWeaponHand);
        CVector expected;
        mark->localToWorld(expected, c.corner ? mark->box.min : mark->targetPoints[0]);
        EXPECT_TRUE(vectorNear(hero.leftWeaponHand.aimPoint, expected, 1e-4f));
        // The mark is destroyed at the end of this pass, so the hand must drop it first.
        hero.leftWeaponHand.target = nullptr;
    }
}

TEST_F(TargetsTest, FreeAimLooksFortyAheadAlongTheClampedPitchFromTheBoneOrInZoomTheHead) {
    arm(hero.rightWeaponHand, rightGun);
    struct SCase {
        const char* name;
        float pitch;
        int32_t viewMode;
        float expectedPitch;
    };
    // The pitch is held within a quarter of pi either way. At 0.3 the point is about 38.2 ahead
    // and 11.8 below the start; at -1.2 the limit makes it about 28.3 ahead and 28.3 above.
    const SCase cases[] = {
        {"level", 0.0f, 0, 0.0f},
        {"looking down", 0.3f, 0, 0.3f},
        {"looking up past the limit", -1.2f, 0, -kPi / 4.0f},
        {"looking down past the limit", 2.0f, 0, kPi / 4.0f},
        {"zoom: from the head", 0.3f, 2, 0.3f},
    };
    // She turns to face +x, so the point ahead lies along +x.
    hero.setPositionAndOrientation(hero.position, {0.0f, kHalfPi, 0.0f});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        hero.viewPitch = c.pitch;
        hero.controls.viewModeRequest = c.viewMode;
        hero.rightWeaponHand.target = nullptr;
        // Mode 0 is not what free aim leaves behind, so the 1 expected below has to be written by
        // each call.
        hero.rightWeaponHand.aimMode = 0;
        const int32_t bone = hero.bodyBones[kBodyRightHand];
        SQuat out;
        hero.aimWeaponHand(out, bone, hero.rightWeaponHand);
        // View mode 2 moves the start of the line to the head, while the rotation is still worked
        // out for the hand bone. The head and hand differ in position, so the aim point tells
        // which start was used.
        const CVector from = c.viewMode == 2 ? hero.bodyBonePoint(kBodyHead) : hero.getBoneWorldPos(bone);
        // Positive pitch looks down.
        const CVector ahead = {40.0f * std::cos(c.expectedPitch), -40.0f * std::sin(c.expectedPitch), 0.0f};
        EXPECT_TRUE(vectorNear(hero.rightWeaponHand.aimPoint, from + ahead, 1e-3f));
        EXPECT_EQ(hero.rightWeaponHand.aimMode, 1);
        EXPECT_TRUE(sameRotation(out, hero.aimBoneAtPoint(bone, &rightGun, from + ahead), 1e-4f));
    }
    hero.controls.viewModeRequest = 0;
}

TEST_F(TargetsTest, TheNearestHostileIsALivingCharacterThatDislikesHerWithinSixty) {
    struct SCase {
        const char* name;
        float distance;
        int32_t disposition;
        int32_t death;
        bool found;
    };
    // Any disposition below zero counts as hostile, even -1, while 0 does not. Both nonzero death
    // values rule a character out although the disposition is -100 and the distance just 10.
    const SCase cases[] = {
        {"hostile at 10", 10.0f, -1, 0, true},
        {"hostile at 59", 59.0f, -100, 0, true},
        {"hostile at 60.5: out of range", 60.5f, -100, 0, false},
        {"neutral", 10.0f, 0, 0, false},
        {"friendly", 10.0f, 50, 0, false},
        {"dying", 10.0f, -100, 1, false},
        {"dead", 10.0f, -100, 2, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one row only, so the rows that expect null are not met by a hostile from an
        // earlier row.
        TestFolk folk;
        folk.disposition = c.disposition;
        folk.death = c.death;
        folk.placeAt(hero.position + CVector{0.0f, 0.0f, c.distance});
        EXPECT_EQ(hero.findNearestHostile(), c.found ? &folk : nullptr);
    }
    // Of several, the nearest; herself never.
    TestFolk far;
    TestFolk near;
    far.placeAt(hero.position + CVector{20.0f, 0.0f, 0.0f});
    near.placeAt(hero.position + CVector{-12.0f, 0.0f, 5.0f});
    // Linked in, she is herself a character at distance zero from the search and would beat near
    // if she were not left out.
    hero.linkIntoWorld();
    EXPECT_EQ(hero.findNearestHostile(), &near);
    hero.unlinkFromWorld();
}
