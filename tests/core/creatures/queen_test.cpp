// The queen: the reveal, capsules, dispositions, armour, cut legs, regrowth and her attacks.
#include "tests/core/creatures/MaraisreqFixture.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/creatures/creature.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/angles.h"
#include "tools/mission/maraisreqwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Q = CQueen;
// One step of a thirtieth of a second, so thirty calls of process add up to one second of the
// queen's timers.
constexpr float kFrame = 1.0f / 30.0f;

// Stands in for an actor of any class by answering getActorType with the type it was given. That
// lets the tests probe rules that go by type, such as dispositions and allied blows, without
// building the real creature. It keeps only a pointer, so the type must outlive it; the tests pass
// the classes' own actorType objects.
class Named : public CCharacter {
public:
    explicit Named(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

class QueenTest : public MaraisreqFixture {
protected:
    // reveal records RevealQueen in the global event list, which would outlast the queen herself.
    // It is cleared here because a later test expects the event to be absent until she is
    // revealed.
    void TearDown() override {
        gEventList->setPersistentEvent("RevealQueen", false);
        MaraisreqFixture::TearDown();
    }
    // Takes one of the queen's part slots and turns it into the model's part number through
    // partIndex; a negative slot becomes -1, a blow that hit no part. The sever chance is zero
    // unless asked for.
    static SDamageInfo blow(const CQueen& q, const int32_t part, const float amount, const int32_t type = kDamageGeneric,
                            const float chance = 0.0f) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        d.hitPart = part >= 0 ? q.partIndex[part] : -1;
        d.severChance = chance;
        d.hitPoint = CVector{0.0f, 5.0f, 10.0f};
        return d;
    }
    // True only when every body slot is shown. It is not the opposite of bodyHidden: a half-shown
    // body fails both, so a test must ask for the one it means.
    static bool bodyShown(const CQueen& q) {
        for (int32_t part = 0; part < Q::kBodyPartCount; ++part) {
            if (!q.hasPart(part)) {
                return false;
            }
        }
        return true;
    }
    static bool bodyHidden(const CQueen& q) {
        for (int32_t part = 0; part < Q::kBodyPartCount; ++part) {
            if (q.hasPart(part)) {
                return false;
            }
        }
        return true;
    }
    // The queen hunting her seen victim at the distance straight ahead.
    CQueen& hunting(const float distance, const bool reveal, TestVictim*& her) {
        // The tests built on this call writeControls without running process first, so what she
        // would have sensed is filled in by hand below: goal, victim, sight and distance.
        CQueen& q = queen({32.0f, 0.0f, 2.0f});
        if (reveal) {
            q.reveal();
        }
        // Only z differs between the two, so with no yaw the victim is straight in front, and the
        // real gap matches the distance written into victimInfo.
        her = &hero({32.0f, 0.0f, 2.0f + distance});
        q.goal = kGoalChase;
        q.victimInfo.victim = her;
        q.victimInfo.sightState = 1;
        q.victimInfo.distance = distance;
        // A timer still running keeps birth out of the choice, which would otherwise come before
        // the attacks; the birth test sets it back to zero.
        q.birthTimer = 5.0f;
        return q;
    }
    // Gives the lowest pressed button, or -1 for none. Running is passed over because it is
    // movement, not a choice of attack.
    static int32_t pressed(const CQueen& q) {
        for (int32_t button = 0; button < kGameButtons; ++button) {
            if (button != Q::kButtonRun && q.controls.buttons[button].state != 0) {
                return button;
            }
        }
        return -1;
    }
};

// ---------------------------------------------------------------------------------------------
// Set-up and the reveal

TEST_F(QueenTest, SetupLeavesTheBodyHiddenAndTheRevealShowsIt) {
    ASSERT_EQ(findActorType("CQueen"), &Q::actorType);
    EXPECT_EQ(Q::actorType.currentVersion, 3);
    CQueen& q = queen();
    EXPECT_TRUE(bodyHidden(q));
    // Head, neck, tentacle and tooth lie outside the body slots that bodyHidden checks, so they
    // must stay visible while the body is hidden.
    for (const int32_t part : {Q::kPartHead, Q::kPartNeck1, Q::kPartLTent, Q::kPartBrTooth}) {
        EXPECT_TRUE(q.hasPart(part)) << part;
    }
    EXPECT_FLOAT_EQ(q.hitPoints, 2500.0f);
    EXPECT_FLOAT_EQ(q.guardDistance, 500.0f);
    EXPECT_EQ(q.pathRequest.getCellMask(), 64);
    EXPECT_EQ(q.partParent[q.partIndex[Q::kPartFrLeg1]], q.partIndex[Q::kPartSackFront]);
    EXPECT_EQ(q.partParent[q.partIndex[Q::kPartHead]], q.partIndex[Q::kPartNeck3]);

    q.process(kFrame);
    EXPECT_TRUE(bodyHidden(q)) << "hidden every frame of the resting states";
    // A negative result means the event is not in the list; after the reveal the same lookup must
    // give zero or more.
    EXPECT_LT(gEventList->findPersistentEvent("RevealQueen"), 0);
    q.reveal();
    EXPECT_TRUE(q.revealed);
    EXPECT_TRUE(bodyShown(q));
    EXPECT_FLOAT_EQ(q.height, 50.0f);
    EXPECT_EQ(q.desiredState, Q::kStateReveal);
    EXPECT_GE(gEventList->findPersistentEvent("RevealQueen"), 0);
    CVector points[kMaxCreatureTargetPoints];
    EXPECT_EQ(q.getTargetPoints(points), 18);
}

// The capsule other movers meet: the queen 5 wide and 15 high, 15 and 50 once revealed; the
// maraisreq (either model) 2 wide and 4 high after its set-up.
TEST_F(QueenTest, TheQueenAndTheMaraisreqCollideWithTheirOwnCapsules) {
    const struct {
        const char* what;
        int32_t kind;  // 0 hidden queen, 1 revealed queen, 2 maraisreq, 3 large maraisreq
        float radius;
        float height;
        float footHalfWidth;
    } rows[] = {
        {"hidden queen", 0, 5.0f, 15.0f, 12.0f},
        {"revealed queen", 1, 15.0f, 50.0f, 12.0f},
        {"maraisreq", 2, 2.0f, 4.0f, 2.6f},
        {"large maraisreq", 3, 2.0f, 4.0f, 2.6f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CCharacter* c = nullptr;
        if (r.kind <= 1) {
            CQueen& q = queen();
            if (r.kind == 1) {
                q.reveal();
            }
            c = &q;
        } else {
            c = &maraisreq({20.0f, 0.0f, 10.0f}, 0.0f, r.kind == 3);
        }
        CVector upper;
        float radius = 0.0f;
        c->getCollisionCapsule(nullptr, &upper, &radius);
        EXPECT_FLOAT_EQ(radius, r.radius);
        // The capsule's upper point is the centre of its top sphere, so the radius is added to
        // reach the full height. The hidden queen's point lies 10 above her feet and 10 + 5 gives
        // 15; revealed it is 35 + 15 = 50.
        EXPECT_NEAR(upper.y - c->position.y + radius, r.height, 1e-4f);
        // The foot width is separate from the capsule: it stays 12 for the queen while her radius
        // grows from 5 to 15.
        EXPECT_FLOAT_EQ(c->footHalfWidth, r.footHalfWidth);
    }
}

TEST_F(QueenTest, DispositionsFollowTheChain) {
    CQueen& q = queen();
    const struct {
        const SActorType* type;
        int32_t expected;
    } cases[] = {{&CBatCreature::actorType, -60}, {&CMaraisreq::actorType, 100}, {&Q::actorType, 100},
                 {&CMainCharacter::actorType, -90}, {&CSoldier::actorType, 0}};
    for (const auto& c : cases) {
        Named other(*c.type);
        EXPECT_EQ(q.dispositionToward(&other), c.expected) << c.type->name;
    }
}

TEST_F(QueenTest, BlocksOfEachVersionLoad) {
    for (int32_t version = 1; version <= 3; ++version) {
        missionwriter::SQueenProps props;
        props.postMode = 2;
        props.persona[6] = 0.75f;
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::queenProps(lines, version, props);
        const std::string text = missionwriter::actorBlock("CQueen", "queen", lines);
        resetLoadedVersions();
        // Set after the reset, which would otherwise wipe it; the loader then reads the block as
        // one of this version.
        CQueen::loadedVersion = version;
        CQueen q;
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(&q, in);
        EXPECT_EQ(q.postMode, 2) << version;
        // The sixth persona value, counted from zero, arrives as aggression, and this is expected
        // only from version 2 on.
        if (version >= 2) {
            EXPECT_FLOAT_EQ(q.aggression, 0.75f) << version;
        }
        resetLoadedVersions();
        COutStreamMemory out;
        CBraskActor::save(&q, out);
        // The stream is raw bytes, so the length comes from tell and not from a terminating zero.
        const std::string saved(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
        // Whatever version was loaded, the saved text has the same set of properties: holdPosCond
        // is written and fleeNamePattern is not.
        EXPECT_EQ(saved.find("fleeNamePattern"), std::string::npos);
        EXPECT_NE(saved.find("holdPosCond"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(QueenTest, ArmourCapAndBulletsByPartAndReveal) {
    // The numbers fix the order of the rules. A hidden queen's bullet of 200 is first capped to 50
    // and then quartered to 12.5; quartering first would give 50. A revealed leg loses a quarter
    // of the full 100, which is 25, where a cap of 50 taken first would leave 12.5. A NaN amount
    // must cost nothing, or it would spoil the hit points for good.
    const struct {
        const char* what;
        bool revealed;
        int32_t part;
        float amount;
        int32_t type;
        float hitPoints;
        float taken;
    } cases[] = {
        {"hidden: the cap", false, Q::kPartHead, 200.0f, kDamageGeneric, 2500.0f, 50.0f},
        {"hidden bullet", false, Q::kPartHead, 200.0f, kDamageBullet, 2500.0f, 12.5f},
        {"revealed leg: a quarter", true, Q::kPartMfrLeg2, 100.0f, kDamageGeneric, 2500.0f, 25.0f},
        {"revealed neck above a quarter: whole", true, Q::kPartNeck2, 40.0f, kDamageGeneric, 2500.0f, 40.0f},
        {"revealed claw: whole", true, Q::kPartRClaw2, 40.0f, kDamageGeneric, 2500.0f, 40.0f},
        {"NaN", true, Q::kPartMfrLeg2, std::numeric_limits<float>::quiet_NaN(), kDamageGeneric, 2500.0f, 0.0f},
        {"no part", true, -1, 30.0f, kDamageGeneric, 2500.0f, 30.0f},
    };
    for (const auto& c : cases) {
        CQueen& q = queen();
        if (c.revealed) {
            q.reveal();
            // reveal leaves the reveal state as the wanted one, so she is put into standing before
            // the blow lands.
            putInState(q, Q::kStateStand);
        }
        q.hitPoints = c.hitPoints;
        SDamageInfo d = blow(q, c.part, c.amount, c.type);
        q.takeDamage(d);
        EXPECT_NEAR(c.hitPoints - q.hitPoints, c.taken, 1e-3f) << c.what;
    }
}

TEST_F(QueenTest, AlliesBlowsAreIgnoredAndASerialCountsOnce) {
    CQueen& q = queen();
    for (const SActorType* type : {&CMaraisreq::actorType, &CSoldier::actorType, &CMutate::actorType}) {
        Named ally(*type);
        SDamageInfo d = blow(q, Q::kPartHead, 40.0f);
        d.source = &ally;
        // A marker value: finding it unchanged shows that an ally's blow is turned away before
        // takeDamage writes any result. Soldiers count as allies here even though her disposition
        // toward them is 0.
        d.dealtAmount = -7.0f;
        q.takeDamage(d);
        EXPECT_FLOAT_EQ(d.dealtAmount, -7.0f) << type->name;
    }
    EXPECT_FLOAT_EQ(q.hitPoints, 2500.0f);
    SDamageInfo d = blow(q, Q::kPartHead, 40.0f);
    q.takeDamage(d);
    // The copy carries the serial of the first blow, so it counts as the same hit: it deals 0, and
    // 2500 loses 40 only once.
    SDamageInfo again = d;
    q.takeDamage(again);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(q.hitPoints, 2460.0f);
    EXPECT_EQ(q.desiredState, 44) << "hidden, from the front";
}

TEST_F(QueenTest, CutLegsRegrowAndANeckCutKillsNextFrame) {
    CQueen& q = queen();
    q.reveal();
    putInState(q, Q::kStateStand);
    // blow passes a sever chance of 0, so the two cuts below depend on this global switch. It is
    // turned off again once they are made.
    gGame->gratuitousDismemberment = 1;
    SDamageInfo tip = blow(q, Q::kPartMfrLeg3, 10.0f, kDamageBlade);
    q.takeDamage(tip);
    EXPECT_FALSE(q.hasPart(Q::kPartMfrLeg3));
    EXPECT_FLOAT_EQ(q.regrowTimer[Q::kLimbA], 5.0f);
    SDamageInfo middle = blow(q, Q::kPartMfrLeg2, 10.0f, kDamageBlade);
    q.takeDamage(middle);
    // Both segments share one limb timer, so the second cut raises it from 5 to 10 instead of
    // starting another.
    EXPECT_FLOAT_EQ(q.regrowTimer[Q::kLimbA], 10.0f);
    EXPECT_FALSE(q.hasPart(Q::kPartMfrLeg2)) << "a regrowing group is no longer cut, but this one was not yet growing";
    gGame->gratuitousDismemberment = 0;

    const float before = q.hitPoints;
    q.process(kFrame);
    EXPECT_EQ(q.woundLevel(), 3);
    EXPECT_NEAR(q.hitPoints, before + 0.01f, 1e-3f);
    // Two segments were cut before this frame, yet the limb sound is played once.
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), std::string("queen-limb.wav @ 3 ")), 1);
    // 400 frames are a little over 13 seconds, enough for the 10 second timer; the bound ends the
    // loop if the timer never runs out.
    for (int32_t frame = 0; frame < 400 && q.regrowTimer[Q::kLimbA] > 0.0f; ++frame) {
        q.process(kFrame);
    }
    EXPECT_FLOAT_EQ(q.regrowTimer[Q::kLimbA], 0.0f);
    EXPECT_TRUE(q.hasPart(Q::kPartMfrLeg2));
    EXPECT_TRUE(q.hasPart(Q::kPartMfrLeg3));
    EXPECT_LE(q.hitPoints, q.maxHitPoints);

    // Death by a cut neck takes two frames. The first only raises the wound level to 4 and leaves
    // hit points; the second empties them and enters the dying state.
    cut(q, Q::kPartNeck2);
    q.process(kFrame);
    EXPECT_EQ(q.woundLevel(), 4);
    EXPECT_GT(q.hitPoints, 0.0f);
    q.process(kFrame);
    EXPECT_FLOAT_EQ(q.hitPoints, 0.0f);
    EXPECT_EQ(q.currentState(), Q::kStateDying);
}

TEST_F(QueenTest, RegrowthSkipsAbsentSegments) {
    CQueen& q = queen();
    q.regrowTimer[Q::kLimbLTent] = 5.0f;
    cut(q, Q::kPartLTent);
    // Slots of -1 stand for segments the limb does not have and are passed over; the call at the
    // end, with nothing but -1, has nothing to restore and returns false.
    EXPECT_TRUE(q.regrowLimb(q.regrowTimer[Q::kLimbLTent], Q::kPartLTent, 0, -1, -1, -1, -1, 2.5f));
    EXPECT_TRUE(q.hasPart(Q::kPartLTent));
    EXPECT_FALSE(q.regrowLimb(q.regrowTimer[Q::kLimbLTent], -1, -1, -1, -1, -1, -1, 2.5f));
}

// ---------------------------------------------------------------------------------------------
// AI

TEST_F(QueenTest, HiddenSheAttacksOnlyFromTenToThirty) {
    // 20 belongs to neither range, so nothing is pressed between the near and the far attack.
    const struct {
        float distance;
        int32_t button;
    } cases[] = {{5.0f, -1}, {15.0f, Q::kButtonHiddenNear}, {20.0f, -1}, {25.0f, Q::kButtonHiddenFar}, {35.0f, -1}};
    for (const auto& c : cases) {
        TestVictim* her = nullptr;
        CQueen& q = hunting(c.distance, false, her);
        q.writeControls();
        EXPECT_EQ(pressed(q), c.button) << c.distance;
    }
    TestVictim* her = nullptr;
    CQueen& q = hunting(15.0f, false, her);
    // The victim is still 15 away, where the near attack was chosen above; only the half turn
    // stops it.
    q.setPositionAndOrientation(q.position, CVector{0.0f, kPi, 0.0f});
    q.writeControls();
    EXPECT_EQ(pressed(q), -1) << "facing away";
}

TEST_F(QueenTest, RevealedSheChoosesByTheFirstRangeThatHolds) {
    // Order matters as much as distance, since the first range that holds wins. At 40 there is a
    // gap between the close attack and the claws, and no button is pressed.
    const struct {
        float distance;
        int32_t button;
    } cases[] = {{62.0f, Q::kButtonFar},  {53.0f, Q::kButtonLeftClaw}, {51.5f, Q::kButtonLeftClaw},
                 {50.5f, Q::kButtonBothClaws}, {46.0f, Q::kButtonRightClaw}, {40.0f, -1}, {20.0f, Q::kButtonClose}};
    for (const auto& c : cases) {
        TestVictim* her = nullptr;
        CQueen& q = hunting(c.distance, true, her);
        putInState(q, Q::kStateStand);
        q.writeControls();
        EXPECT_EQ(pressed(q), c.button) << c.distance;
    }
}

TEST_F(QueenTest, SheGivesBirthFirstWhileFewMaraisreqsLive) {
    TestVictim* her = nullptr;
    CQueen& q = hunting(20.0f, true, her);
    putInState(q, Q::kStateStand);
    // At 20 the close attack would be chosen, so an expired timer shows that birth is tried before
    // it. The timer is rearmed to between 10 and 15 as soon as the button is pressed, not when the
    // birth state begins.
    q.birthTimer = 0.0f;
    q.writeControls();
    EXPECT_EQ(pressed(q), Q::kButtonBirth);
    EXPECT_GE(q.birthTimer, 10.0f);
    EXPECT_LE(q.birthTimer, 15.0f);
    q.selectMotion();
    EXPECT_EQ(q.desiredState, Q::kStateBirth);
    q.writeControls();
    EXPECT_EQ(pressed(q), Q::kButtonClose) << "not again before the timer runs out";
}

TEST_F(QueenTest, HiddenAttacksTakeTheVictimsSide) {
    const struct {
        float yawDegrees;
        int32_t state;
    } cases[] = {{0.0f, 34}, {40.0f, 35}, {-40.0f, 36}, {80.0f, 37}, {-80.0f, 38}, {150.0f, Q::kStateHiddenIdle}};
    for (const auto& c : cases) {
        CQueen& q = queen({32.0f, 0.0f, 20.0f});
        const float a = c.yawDegrees * kPi / 180.0f;
        // Places her 15 away, turned by the angle from straight ahead: 40 degrees gives an offset
        // of about 9.6 in x and 11.5 in z. The sign of the angle picks the side, and at 150 she is
        // too far behind for any strike.
        TestVictim& her = hero({32.0f + 15.0f * std::sin(a), 0.0f, 20.0f + 15.0f * std::cos(a)});
        q.victimInfo.victim = &her;
        putInState(q, Q::kStateHiddenRest);
        // The button is pressed directly, so only selectMotion's choice by angle is tested, not
        // the range check in writeControls.
        buttonStatePress(q.controls.buttons[Q::kButtonHiddenNear]);
        q.selectMotion();
        EXPECT_EQ(q.desiredState, c.state) << c.yawDegrees;
    }
}

TEST_F(QueenTest, AHeadStrikeThatLeavesHerAlmostDeadSetsTheSwallowFlag) {
    CQueen& q = queen({32.0f, 0.0f, 0.0f});
    q.reveal();
    putInState(q, Q::kStateHeadAttack);
    // The strike reads the head bone's position, so the pose must be set to the first striking
    // frame and updated before the victim is placed under it.
    q.motion.setMotion(Q::kStateHeadAttack, static_cast<float>(creaturerig::kQueenStrikeFrom));
    q.motion.updatePose();
    // She stands where the head comes down.
    TestVictim& victim = hero(q.getBoneWorldPos(q.classBone[Q::kBoneHead]));
    victim.hitPoints = 5.0f;
    q.victimInfo.victim = &victim;
    q.attackSerial = newDamageSerial();
    q.strike(Q::kStateHeadAttack);
    ASSERT_EQ(victim.blows.size(), 1u);
    EXPECT_GE(victim.blows[0].amount, 500.0f);
    EXPECT_FLOAT_EQ(q.attackTimer, 0.0f) << "the strike ends without a state change";
    // With this many hit points a blow of 500 or more leaves her far from dead, so the strike
    // takes the other path: it sets the attack timer and sends the queen back to standing.
    victim.hitPoints = 1000000.0f;
    // A new serial makes this a second attack instead of a repeat of the first.
    q.attackSerial = newDamageSerial();
    q.strike(Q::kStateHeadAttack);
    EXPECT_GE(q.attackTimer, 1.0f);
    EXPECT_EQ(q.desiredState, Q::kStateStand);
}

}  // namespace
