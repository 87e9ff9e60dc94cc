// The daemite cluster: which queries hit it, severed parts and its death, and its block.
#include "tests/core/creatures/DaemiteFixture.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using C = CDaemiteCluster;

// One name for each aim part the cluster counts: after cut number n the test below expects
// kAimPartCount less n points, and death when none is left, so an aim part added to the cluster
// belongs here too.
const char* const kAimParts[] = {"a_head1", "a_torso", "b_head1", "b_torso", "c_head1", "c_torso", "d_head1",
                                 "e_head1", "f_head1", "g_head1", "h_head1", "i_head1", "j_head1"};

class DaemiteClusterTest : public DaemiteFixture {
protected:
    static int32_t part(CDaemiteCluster& c, const char* const name) {
        return c.motion.getModelPtr()->findPart(name, 1);
    }
    // 1000 is far above the cluster's 30 hit points, so hit points that stay at 30 show the amount
    // is not taken off them. Severing then hangs on the chance, type and code given here.
    static SDamageInfo blow(const int32_t hitPart, const float chance, const int32_t type = kDamageBlade,
                            const int32_t code = 0) {
        SDamageInfo b;
        b.amount = 1000.0f;
        b.damageType = type;
        b.damageCode = code;
        b.severChance = chance;
        b.hitPart = hitPart;
        b.direction = CVector{0.0f, 1.0f, 0.0f};
        return b;
    }
};

TEST_F(DaemiteClusterTest, RegistersAndIsMadeWithItsDefaults) {
    const SActorType* const record = findActorType("CDaemiteCluster");
    ASSERT_EQ(record, &C::actorType);
    EXPECT_EQ(record->parent, &CEnemy::actorType);
    EXPECT_EQ(record->currentVersion, 1);
    CBraskActor* const made = createActorByClassName("CDaemiteCluster");
    CDaemiteCluster* const c = castActor<CDaemiteCluster>(made);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->motion.getModelName(), "pure_cluster.dfm");
    EXPECT_FLOAT_EQ(c->height, 2.0f);
    EXPECT_FLOAT_EQ(c->hitPoints, 30.0f);
    EXPECT_EQ(c->dispositionToward(c), 0);
    destroyActor(made);
    // Version 2 is one above the record's current version of 1, so it must be refused.
    expectNewerClassVersionRefused("CDaemiteCluster", 2);
}

TEST_F(DaemiteClusterTest, OnlyMeleeAndBulletQueriesHitIt) {
    CDaemiteCluster& c = cluster();
    for (const int32_t purpose : {kPurposeMovement, kPurposeLineOfSight, kPurposeDamage, kPurposeProjectile}) {
        // The sphere stays the same, so only the purpose can change the answer: damage and
        // projectile queries hit, movement and line of sight pass through.
        CCollisionInfo query;
        query.setSphere(c.position + CVector{0.0f, 1.0f, 0.0f}, 3.0f);
        query.purpose = purpose;
        const bool expected = purpose == kPurposeDamage || purpose == kPurposeProjectile;
        EXPECT_EQ(c.hitTest(query), expected) << purpose;
    }
}

TEST_F(DaemiteClusterTest, BlowsSeverAPartButNeverLowerTheHitPoints) {
    struct Row {
        const char* what;
        float chance;
        int32_t type;
        int32_t code;
        bool blood;
        bool severs;
    };
    // The first row severs; each other row changes one thing from it, and that alone keeps the
    // part on.
    const Row rows[] = {
        {"a sure blade", 1.0f, kDamageBlade, 0, true, true},
        {"no chance", 0.0f, kDamageBlade, 0, true, false},
        {"blood off", 1.0f, kDamageBlade, 0, false, false},
        {"code 10", 1.0f, kDamageBlade, 10, true, false},
        {"type 111", 1.0f, 111, 0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        gGame->bloodFlag = row.blood ? 1 : 0;
        CDaemiteCluster& c = cluster();
        const int32_t head = part(c, "a_head1");
        SDamageInfo b = blow(head, row.chance, row.type, row.code);
        c.takeDamage(b);
        EXPECT_EQ(!c.motion.getPartStatus(head), row.severs);
        EXPECT_TRUE(c.motion.getPartStatus(part(c, "a_head2"))) << "no hierarchy: the part goes alone";
        EXPECT_FLOAT_EQ(c.hitPoints, 30.0f);
        EXPECT_FLOAT_EQ(b.dealtAmount, 1000.0f);
        EXPECT_EQ(c.deathState(), 0);
        // The copy carries the same serial. dealtAmount starts at -1, so the 0 found afterwards
        // must have been written by the second call.
        SDamageInfo again = b;
        again.dealtAmount = -1.0f;
        c.takeDamage(again);
        EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f) << "the same serial deals nothing";
    }
}

// A hit part of -1 names none, and takeDamage then picks a part itself. Which one is left open, so
// the test counts hidden parts over the whole model and wants exactly one.
TEST_F(DaemiteClusterTest, ABlowWithoutAPartPicksOne) {
    CDaemiteCluster& c = cluster();
    SDamageInfo b = blow(-1, 1.0f);
    c.takeDamage(b);
    int32_t hidden = 0;
    for (int32_t i = 0; i < c.partCount(); ++i) {
        hidden += c.motion.getPartStatus(i) ? 0 : 1;
    }
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(b.severed, 1);
}

// Melee spheres cut the aim parts one by one; the cluster counts as dying after the next aim-point
// request that finds none.
TEST_F(DaemiteClusterTest, StruckUntilNoAimPartIsLeftItDies) {
    CDaemiteCluster& c = cluster();
    CVector points[kMaxCreatureTargetPoints];
    EXPECT_EQ(c.getTargetPoints(points), C::kAimPartCount);
    for (size_t i = 0; i < std::size(kAimParts); ++i) {
        CCollisionInfo query;
        query.setSphere(c.position + CVector{0.0f, 1.0f, 0.0f}, 5.0f);
        query.purpose = kPurposeDamage;
        EXPECT_TRUE(c.hitTest(query)) << "a melee sphere reaches it";
        SDamageInfo b = blow(part(c, kAimParts[i]), 1.0f);
        c.takeDamage(b);
        EXPECT_FALSE(c.motion.getPartStatus(part(c, kAimParts[i]))) << kAimParts[i];
        // Must come before the death check: it is this request, not the blow, that finds no aim
        // part and lets the cluster die. The first cut leaves 12 points, the thirteenth 0, and the
        // death state turns to 1 with it.
        const int32_t left = c.getTargetPoints(points);
        EXPECT_EQ(left, C::kAimPartCount - static_cast<int32_t>(i) - 1);
        EXPECT_EQ(c.deathState(), left == 0 ? 1 : 0) << kAimParts[i];
        c.process(1.0f / 30.0f);
    }
    // The blows never took hit points away; dying sets them to zero.
    EXPECT_FLOAT_EQ(c.hitPoints, 0.0f);
}

TEST_F(DaemiteClusterTest, ItsBlockLoadsTheModelAndMotion) {
    missionwriter::CBlock lines;
    // The property groups are appended from the base class down: actor, character, enemy, then the
    // cluster's own.
    missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
    missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
    missionwriter::enemyProps(lines, CEnemy::kVersion, missionwriter::SEnemyProps{});
    missionwriter::SDaemiteClusterProps props;
    // Names the motion the loaded cluster takes up; after setup it shows as state 2.
    props.motionLine = "\"state02\",1";
    missionwriter::daemiteClusterProps(lines, props);
    const std::string block = missionwriter::actorBlock("CDaemiteCluster", "Cluster", lines);
    CDaemiteCluster c;
    CInStreamMemory in(block.data(), static_cast<int32_t>(block.size()));
    CBraskActor::load(&c, in);
    c.setup();
    EXPECT_STREQ(c.motion.getModelName(), "pure_cluster.dfm");
    EXPECT_EQ(c.currentState(), 2);
}

}  // namespace
