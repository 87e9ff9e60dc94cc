// The creatures' game looks read by their own classes: set-up finds every bone and part it asks
// for in the looked files, the skin picture loads through the engine's texture reader, and the
// body stands on the ground at its size.
#include "core/creatures/nest.h"
#include "core/creatures/thule.h"
#include "tests/core/creatures/BeliarFixture.h"
#include "tests/core/creatures/DaemWarFixture.h"
#include "tests/core/creatures/GeminiFixture.h"
#include "tests/core/creatures/BatFixture.h"
#include "tests/core/creatures/DaemiteFixture.h"
#include "tests/core/creatures/HeinrichFixture.h"
#include "tests/core/creatures/MaraisreqFixture.h"
#include "tests/core/creatures/MechFixture.h"
#include "tests/core/creatures/MutateFixture.h"
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/TVBatFixture.h"
#include "tests/core/creatures/vampire/VampireFixture.h"
#include "engine/texture.h"
#include "tools/creatures/creaturelook.h"
#include "tools/gamedata/creatureArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

// Writes the look's files over the test rig's and returns the skin picture's name.
std::string writeLook(const TestFolder& folder, const std::string& base) {
    std::string error;
    // An empty result is recorded as a failure but does not stop the test, as this function
    // returns a value; the set-up that follows then runs without the look.
    const auto files = creatureLookFiles(base, error);
    EXPECT_FALSE(files.empty()) << error;
    for (const auto& [path, bytes] : files) {
        folder.write(path, bytes);
    }
    return creaturerig::lookSkinName(base);
}

// The posed model's box: feet on the ground, the height given.
void expectStands(CDeformableModelInstance& motion, const float lowest, const float highest, const char* what) {
    const CBoundingBox3D* const box = motion.getBoundingBox();
    // The assertion leaves only this helper, so a calling test goes on after a null box.
    ASSERT_NE(box, nullptr) << what;
    EXPECT_NEAR(box->min.y, 0.0f, 0.35f) << what << ": on the ground";
    // The height is the box's own extent, not its top, so feet slightly off the ground do not
    // change it.
    EXPECT_GE(box->max.y - box->min.y, lowest) << what;
    EXPECT_LE(box->max.y - box->min.y, highest) << what;
}

class SoldierLookTest : public SoldierFixture {
protected:
    using S = CSoldier;
};

TEST_F(SoldierLookTest, EverySoldierModelSetsUpOnItsLookWithItsPartsAndMeasuredHands) {
    // All looks are written before the first soldier is set up, because a diseased one may switch
    // to the other diseased model, whose files must be there by then.
    for (const std::string& base : creaturerig::soldierModelBases()) {
        writeLook(folder, base);
    }
    for (const std::string& base : creaturerig::soldierModelBases()) {
        // Skeletons and models loaded in an earlier pass are dropped, so each base is read from
        // its own files.
        resetSkeletonAndModelManagers();
        // A fixed seed makes the choice between the diseased models the same on every run.
        seedRandom(5);
        CSoldier& s = soldier((base + ".dfm").c_str());
        const CDeformableModel* const model = s.motion.getModelPtr();
        ASSERT_NE(model, nullptr) << base;
        // Read after set-up, so it names the model really in use, which need not be the one asked
        // for.
        const std::string modelName = s.motion.modelName;
        // The diseased may have become the other diseased model.
        const std::string chosen = modelName.substr(0, modelName.size() - 4);
        // Compared with the chosen model's skin and not the base's; otherwise a diseased soldier
        // that switched would fail.
        EXPECT_EQ(std::string(model->material.baseTexture.name), creaturerig::lookSkinName(chosen)) << base;
        EXPECT_GT(model->material.baseTexture.index, 0) << base << ": the skin picture loads";
        // The slots are named one by one, so only these body parts are required of every model; a
        // slot outside the list may stay unfound without failing.
        for (const int32_t slot : {S::kPartHead1, S::kPartHead2, S::kPartTorso1, S::kPartTorso2, S::kPartTorso3,
                                   S::kPartWaist, S::kPartLArm, S::kPartRArm, S::kPartLForeArm, S::kPartRForeArm,
                                   S::kPartLHand, S::kPartRHand, S::kPartLThigh, S::kPartRThigh, S::kPartLShin,
                                   S::kPartRShin}) {
            EXPECT_GE(s.soldierParts[slot], 0) << base << " slot " << slot;
        }
        EXPECT_GE(s.headBone, 0) << base;
        // The hands reach the rig's points, now in the model's own space.
        EXPECT_NEAR(s.standFirePoint.x, creaturerig::kSoldierStandFire[0], 1e-3f) << base;
        EXPECT_NEAR(s.standFirePoint.y, creaturerig::kSoldierStandFire[1], 1e-3f) << base;
        EXPECT_NEAR(s.standFirePoint.z, creaturerig::kSoldierStandFire[2], 1e-3f) << base;
        // Only the height of the release point is compared; the stand-fire point is compared on
        // all three axes.
        EXPECT_NEAR(s.grenadeReleasePoint.y, creaturerig::kSoldierGrenadeRelease[1], 1e-3f) << base;
        // setMotion only picks the motion and frame; updatePose then has to run before the box is
        // measured.
        s.motion.setMotion(0, 0.0f);
        s.motion.updatePose();
        expectStands(s.motion, 5.5f, 6.8f, modelName.c_str());
        // Done after the last use of s, so the next pass sets its soldier up without this one in
        // the list.
        actors.clear();
    }
}

TEST_F(VampireTest, EveryVampireKindSetsUpOnItsLook) {
    // The looks go by the plain base, while the vampires below are asked for by model file name,
    // which adds ".dfm".
    for (const char* const base : {"vampette", "vamp", "hedrox"}) {
        writeLook(folder, base);
    }
    for (const char* const base : {"vampette.dfm", "vamp.dfm", "hedrox.dfm"}) {
        resetSkeletonAndModelManagers();
        V& v = vampire(base);
        ASSERT_NE(v.motion.getModelPtr(), nullptr) << base;
        for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
            // The hedrox is excused from having every part; it must still load its model and stand
            // at the right size.
            if (std::string(base) != "hedrox.dfm") {
                EXPECT_GE(v.partIndex[slot], 0) << base << " slot " << slot;
            }
        }
        v.motion.setMotion(0, 0.0f);
        v.motion.updatePose();
        expectStands(v.motion, 5.6f, 7.0f, base);
        actors.clear();
    }
}

TEST_F(BatFixture, TheBatSetsUpOnItsLook) {
    writeLook(folder, "bigbat");
    resetSkeletonAndModelManagers();
    CBatCreature& b = bat();
    ASSERT_NE(b.motion.getModelPtr(), nullptr);
    // A part the class looks up but the look lacks keeps a negative index, so zero or more means
    // found.
    for (int32_t part = 0; part < CBatCreature::kPartCount; ++part) {
        EXPECT_GE(b.partIndex[part], 0) << part;
    }
    // No motion is chosen here, so the size is that of the pose the bat is left in by its set-up.
    expectStands(b.motion, 3.5f, 6.0f, "bigbat");
}

TEST_F(MaulerFixture, TheMaulerSetsUpOnItsLook) {
    writeLook(folder, "mauler");
    resetSkeletonAndModelManagers();
    CMauler& m = mauler();
    ASSERT_NE(m.motion.getModelPtr(), nullptr);
    // The mauler is held only to loading its model and to its size; its parts are not looked at.
    expectStands(m.motion, 6.5f, 9.0f, "mauler");
}

TEST_F(DaemiteFixture, TheDaemiteSetsUpOnItsLook) {
    writeLook(folder, "daemite");
    resetSkeletonAndModelManagers();
    CDaemite& d = daemite();
    ASSERT_NE(d.motion.getModelPtr(), nullptr);
    expectStands(d.motion, 1.5f, 3.5f, "daemite");
}

TEST_F(DaemiteFixture, TheClusterSetsUpOnItsLookWithEveryHeadToAimAt) {
    writeLook(folder, "pure_cluster");
    resetSkeletonAndModelManagers();
    CDaemiteCluster& c = cluster();
    const CDeformableModel* const model = c.motion.getModelPtr();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::string(model->material.baseTexture.name), creaturerig::lookSkinName("pure_cluster"));
    EXPECT_GT(model->material.baseTexture.index, 0) << "the skin picture loads";
    c.motion.updatePose();
    expectStands(c.motion, 4.0f, 6.0f, "cluster");
    // Its thirteen heads and bodies stand apart, each where a blow can find it.
    CVector points[16];
    // The buffer has room for 16 points, three more than the cluster is expected to give.
    const int32_t count = c.getTargetPoints(points);
    // Fatal, because the loops below run up to count.
    ASSERT_EQ(count, 13);
    for (int32_t i = 0; i < count; ++i) {
        // The points are in world space, so the cluster's own height is taken off before comparing
        // with the ground.
        EXPECT_GT(points[i].y - c.position.y, 0.3f) << "aim point " << i << " above the ground";
        // Running j only up to i compares each pair once and never a point with itself: 13 points
        // make 78 pairs.
        for (int32_t j = 0; j < i; ++j) {
            EXPECT_GT((points[i] - points[j]).length(), 0.3f) << "aim points " << i << " and " << j;
        }
    }
    EXPECT_EQ(c.deathState(), 0);
}

// Borrows the Maraisreq fixture's world under a suite name of its own.
class NestLookTest : public MaraisreqFixture {};

TEST_F(NestLookTest, TheNestSetsUpOnItsLook) {
    writeLook(folder, "nest");
    resetSkeletonAndModelManagers();
    // The nest is built by hand in the order a placed actor needs: name and place first, then into
    // the mission and the world, and only then setup, which can rely on all of these.
    CNest* const n = new CNest();
    std::snprintf(n->name, sizeof(n->name), "Nest");
    n->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    gMission.addActor(n);
    n->linkIntoWorld();
    n->setup();
    n->motion.updatePose();
    ASSERT_NE(n->motion.getModelPtr(), nullptr);
    expectStands(n->motion, 3.5f, 7.0f, "nest");
    // The nest was handed to the mission with addActor, so it is cleared away through the mission
    // and n must not be used afterwards.
    gMission.freeMemory();
}

TEST_F(MechFixture, TheMechSetsUpOnItsLook) {
    writeLook(folder, "mech");
    resetSkeletonAndModelManagers();
    CMech& m = mech();
    const CDeformableModel* const model = m.motion.getModelPtr();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::string(model->material.baseTexture.name), creaturerig::lookSkinName("mech"));
    EXPECT_GT(model->material.baseTexture.index, 0) << "the skin picture loads";
    for (int32_t part = 0; part < CMech::kPartCount; ++part) {
        EXPECT_GE(m.partIndex[part], 0) << part;
    }
    // The mech stands about three times as tall as a soldier, whose band is 5.5 to 6.8.
    expectStands(m.motion, 16.0f, 19.5f, "mech");
}

// Either model the mutate picks sets up on its own look, and a strike carries the whole hand to
// the point the rig keys it at, its fingers and tentacles with it.
TEST_F(MutateFixture, BothMutateModelsSetUpOnTheirLooksAndStrikeWithTheWholeHand) {
    // Either model may be picked at set-up, so both looks have to be in place before the first
    // mutate is made.
    for (const char* const base : {"mutate", "mutate_2"}) {
        writeLook(folder, base);
    }
    std::set<std::string> seen;
    // The model is picked at random, so seeds are tried in turn until both have turned up. The cap
    // of 40 ends the loop if one never does, and the count after the loop then fails.
    for (uint32_t seed = 1; seed <= 40 && seen.size() < 2; ++seed) {
        resetSkeletonAndModelManagers();
        seedRandom(seed);
        CMutate& m = mutate();
        const CDeformableModel* const model = m.motion.getModelPtr();
        ASSERT_NE(model, nullptr);
        const std::string modelName = m.motion.modelName;
        const std::string chosen = modelName.substr(0, modelName.size() - 4);
        // The insert reports false for a model already checked. That mutate is dropped and the
        // next seed tried, with the same clean-up as at the end of a full pass.
        if (!seen.insert(chosen).second) {
            actors.clear();
            continue;
        }
        EXPECT_EQ(std::string(model->material.baseTexture.name), creaturerig::lookSkinName(chosen));
        EXPECT_GT(model->material.baseTexture.index, 0) << chosen << ": the skin picture loads";
        for (int32_t part = 0; part < CMutate::kPartCount; ++part) {
            EXPECT_GE(m.partIndex[part], 0) << chosen << " part " << part;
        }
        expectStands(m.motion, 4.8f, 6.5f, chosen.c_str());
        CVector restHand;
        CVector restFinger;
        // The resting places must be read before the strike is posed, since getBoneOrigin answers
        // for the current pose.
        m.motion.getBoneOrigin(restHand, m.classBone[CMutate::kBoneLHand]);
        m.motion.getBoneOrigin(restFinger, m.classBone[CMutate::kBoneLFinger22]);
        // The right-arm strike at the end of its sweep (motion i plays state i).
        m.motion.setMotion(8, 6.0f);
        m.motion.updatePose();
        CVector hand;
        m.motion.getBoneOrigin(hand, m.classBone[CMutate::kBoneRHand]);
        // The rig keys the striking hand to an exact point, 0.8 to the side, 3.0 up and the far
        // reach ahead, hence the tight tolerance.
        EXPECT_NEAR(hand.x, 0.8f, 1e-3f) << chosen;
        EXPECT_NEAR(hand.y, 3.0f, 1e-3f) << chosen;
        EXPECT_NEAR(hand.z, creaturerig::kMutateReachFar, 1e-3f) << chosen;
        CVector leftHand;
        CVector finger;
        m.motion.getBoneOrigin(leftHand, m.classBone[CMutate::kBoneLHand]);
        m.motion.getBoneOrigin(finger, m.classBone[CMutate::kBoneLFinger22]);
        EXPECT_NEAR(finger.z, creaturerig::kMutateReachFar, 1e-3f) << chosen;
        // The finger's offset from its hand must be the same as at rest on all three axes. If only
        // the finger were keyed forward, the reach above would still pass but this difference
        // would grow.
        EXPECT_NEAR(finger.x - leftHand.x, restFinger.x - restHand.x, 1e-3f) << chosen << ": the palm goes along";
        EXPECT_NEAR(finger.y - leftHand.y, restFinger.y - restHand.y, 1e-3f) << chosen;
        EXPECT_NEAR(finger.z - leftHand.z, restFinger.z - restHand.z, 1e-3f) << chosen;
        actors.clear();
    }
    // Without this the test could pass having seen one model alone.
    EXPECT_EQ(seen.size(), 2u) << "both models were picked";
}

class QueenLookTest : public MaraisreqFixture {
protected:
    using Q = CQueen;
};

TEST_F(QueenLookTest, TheQueenSetsUpOnItsLookAndStandsOnItsLegsWhenRevealed) {
    writeLook(folder, "Queen");
    resetSkeletonAndModelManagers();
    CQueen& q = queen();
    ASSERT_NE(q.motion.getModelPtr(), nullptr);
    EXPECT_GT(q.motion.getModelPtr()->material.baseTexture.index, 0) << "the skin picture loads";
    for (int32_t part = 0; part < CQueen::kPartCount; ++part) {
        EXPECT_GE(q.partIndex[part], 0) << part;
    }
    // The height below is that of her revealed body, so she is revealed before the pose is
    // measured.
    q.reveal();
    q.motion.setMotion(0, 0.0f);
    q.motion.updatePose();
    // As tall as her revealed body (50).
    expectStands(q.motion, 45.0f, 52.0f, "Queen");
}

// Each of the queen's attacks, on her look, lands on the heroine standing anywhere in the band of
// distances (and to the side) the class chooses it from: at some frame of its motion the strike's
// sphere on its bone meets her body.
TEST_F(QueenLookTest, EachAttackReachesHerFromTheDistancesSheChoosesItFrom) {
    // The heroine is taken as an upright cylinder of this radius and height, standing on the
    // ground.
    constexpr float kHerRadius = 1.25f;
    constexpr float kHerHeight = 6.0f;
    struct SAttack {
        int32_t state;
        int32_t bone;
        int32_t otherBone;
        float radius;
        float nearest;
        float furthest;
        float degrees;  // her side (the yaw of her position in the queen's frame)
    } const attacks[] = {
        {Q::kStateRightClaw, Q::kBoneRClawEnd, -1, 5.0f, 45.0f, 50.0f, 0.0f},
        {Q::kStateLeftClaw, Q::kBoneLClawEnd, -1, 5.0f, 51.0f, 56.0f, 0.0f},
        {Q::kStateBothClaws, Q::kBoneRClawEnd, Q::kBoneLClawEnd, 5.0f, 47.0f, 52.0f, 0.0f},
        {Q::kStateHeadAttack, Q::kBoneHead, -1, 5.0f, 60.0f, 65.0f, 0.0f},
        // She stands no nearer than the edge of the queen's body.
        {Q::kStateBothClawsClose, Q::kBoneRClawEnd, Q::kBoneLClawEnd, 5.0f, 17.0f, 30.0f, 0.0f},
        {26, Q::kBoneHead, -1, 10.0f, 20.0f, 30.0f, 0.0f},
        {27, Q::kBoneHead, -1, 10.0f, 20.0f, 30.0f, -90.0f},
        {28, Q::kBoneHead, -1, 10.0f, 20.0f, 30.0f, 90.0f},
        {29, Q::kBoneHead, -1, 5.0f, 20.0f, 30.0f, 0.0f},
        {30, Q::kBoneHead, -1, 5.0f, 20.0f, 30.0f, 40.0f},
        {31, Q::kBoneHead, -1, 5.0f, 20.0f, 30.0f, -40.0f},
        {32, Q::kBoneHead, -1, 5.0f, 20.0f, 30.0f, 85.0f},
        {33, Q::kBoneHead, -1, 5.0f, 20.0f, 30.0f, -85.0f},
        {34, Q::kBoneHead, -1, 5.0f, 10.0f, 20.0f, 0.0f},
        {35, Q::kBoneHead, -1, 5.0f, 10.0f, 20.0f, 40.0f},
        {36, Q::kBoneHead, -1, 5.0f, 10.0f, 20.0f, -40.0f},
        {37, Q::kBoneHead, -1, 5.0f, 10.0f, 20.0f, 85.0f},
        {38, Q::kBoneHead, -1, 5.0f, 10.0f, 20.0f, -85.0f},
    };
    writeLook(folder, "Queen");
    resetSkeletonAndModelManagers();
    CQueen& q = queen();
    ASSERT_NE(q.motion.getModelPtr(), nullptr);
    for (const SAttack& a : attacks) {
        // The state number serves as the index into the motion list, so motion i must be the one
        // that plays state i.
        const SMotion* const motion = q.motion.getMotionList()->motion(a.state);
        ASSERT_NE(motion, nullptr) << a.state;
        // The factor is pi / 180, turning degrees into radians.
        const float side = a.degrees * 0.01745329f;
        // Each attack is tried at both ends of its band and in the middle: the right claw at 45,
        // 47.5 and 50.
        for (const float d : {a.nearest, 0.5f * (a.nearest + a.furthest), a.furthest}) {
            // Straight ahead is +z. A side of 0 puts her at (0, d), 90 at about (d, 0) and -90 at
            // about (-d, 0).
            const float herX = d * std::sin(side);
            const float herZ = d * std::cos(side);
            bool lands = false;
            // Kept only for the failure message, which tells how far the strike was off; it starts
            // huge so the first bone replaces it.
            float closest = 1e30f;
            // Half-frame steps catch a fast sweep that would pass her between two whole frames.
            // The last frame is included, and the search stops at the first hit.
            for (float frame = 0.0f; frame <= static_cast<float>(motion->frameCount) && !lands; frame += 0.5f) {
                q.motion.setMotion(a.state, frame);
                q.motion.updatePose();
                for (const int32_t bone : {a.bone, a.otherBone}) {
                    // Attacks with one bone have -1 as the other, which must not be used as an
                    // index.
                    if (bone < 0) {
                        continue;
                    }
                    CVector at;
                    q.motion.getBoneOrigin(at, q.classBone[bone]);
                    // Only the distance over the ground is taken here; height is tested separately
                    // below.
                    const float across = std::hypot(at.x - herX, at.z - herZ);
                    closest = std::min(closest, across);
                    // The sphere meets the cylinder when the flat distance is within both radii, 5
                    // + 1.25 = 6.25 for a claw, and its height range overlaps 0 to 6. A claw end
                    // at height 12 spans 7 to 17 and misses, however close it is.
                    lands = lands || (across <= a.radius + kHerRadius && at.y - a.radius <= kHerHeight &&
                                      at.y + a.radius >= 0.0f);
                }
            }
            EXPECT_TRUE(lands) << "state " << a.state << " misses her at " << d << " (side " << a.degrees
                               << " degrees): its bone comes no nearer than " << closest;
        }
    }
}

}  // namespace

namespace {

// Beliar on its look: every part found, the parts it grows later hidden, the rib spikes' and the
// evil hand's tips reaching ahead of the body where the attacks test them, and its height that of
// its collision capsule.
TEST_F(BeliarFixture, BeliarSetsUpOnItsLookWithItsSpikesAhead) {
    writeLook(folder, "beliar");
    resetSkeletonAndModelManagers();
    CBeliar& b = beliar();
    const CDeformableModel* const model = b.motion.getModelPtr();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::string(model->material.baseTexture.name), creaturerig::lookSkinName("beliar"));
    // Every part must be found, even those not yet shown, because a later change can only reveal a
    // part that has an index.
    for (int32_t part = 0; part < CBeliar::kPartCount; ++part) {
        EXPECT_GE(b.partIndex[part], 0) << part;
    }
    // Four of the parts that appear later are checked as samples of those hidden at the start.
    for (const int32_t part : {CBeliar::kPartREye, CBeliar::kPartTeeth, CBeliar::kPartEvilHand, CBeliar::kPartRRib1}) {
        EXPECT_FALSE(b.motion.isPartShown(b.partIndex[part])) << part;
    }
    for (int32_t spike = 0; spike < CBeliar::kSpikeCount; ++spike) {
        const CVector tip = b.spikeTip(spike);
        // Tips are in world space, so the creature's position is taken off. Comparing z as the way
        // ahead holds only while he faces along +z.
        EXPECT_GT(tip.z - b.position.z, 2.5f) << "spike " << spike << " reaches ahead of the chest";
        EXPECT_GT(tip.y - b.position.y, 3.5f) << "spike " << spike;
    }
    b.motion.setMotion(0, 0.0f);
    b.motion.updatePose();
    expectStands(b.motion, 9.0f, 11.0f, "beliar");
}

// Each twin on the shared look finds its own parts and hides the other's; the body stands at a
// man's height.
TEST_F(GeminiFixture, EachTwinSetsUpOnTheLookShowingItsOwnParts) {
    // One write serves both twins, as they share the look and differ only in which parts are
    // shown.
    writeLook(folder, "twin");
    for (const int32_t index : {0, 1}) {
        resetSkeletonAndModelManagers();
        CGemini& g = twin(index);
        const CDeformableModel* const model = g.motion.getModelPtr();
        ASSERT_NE(model, nullptr);
        for (int32_t part = 0; part < CGemini::kPartCount; ++part) {
            EXPECT_GE(g.partIndex[part], 0) << "twin " << index << " part " << part;
        }
        // The prefix marks whose part it is: twin 0 must show "Sig_arm" and hide "Sim_arm", and
        // twin 1 the reverse.
        const char* const own = index == 0 ? "Sig_" : "Sim_";
        const char* const other = index == 0 ? "Sim_" : "Sig_";
        EXPECT_TRUE(g.motion.isPartShown(model->findPart((std::string(own) + "arm").c_str(), 0))) << index;
        EXPECT_FALSE(g.motion.isPartShown(model->findPart((std::string(other) + "arm").c_str(), 0))) << index;
        g.motion.setMotion(0, 0.0f);
        g.motion.updatePose();
        expectStands(g.motion, 5.8f, 7.5f, own);
        // The first twin is removed before the second is set up, so each is checked by itself.
        actors.clear();
    }
}

TEST_F(DaemWarFixture, TheWarriorSetsUpOnItsLook) {
    writeLook(folder, "daem_war");
    resetSkeletonAndModelManagers();
    CDaemWar& w = warrior();
    ASSERT_NE(w.motion.getModelPtr(), nullptr);
    for (int32_t part = 0; part < CDaemWar::kPartCount; ++part) {
        EXPECT_GE(w.partIndex[part], 0) << part;
    }
    w.motion.setMotion(0, 0.0f);
    w.motion.updatePose();
    // Measured on the first frame of motion 0, like the soldiers and vampires, so the height is
    // that of the standing pose.
    expectStands(w.motion, 9.0f, 12.0f, "daem_war");
}

class ThuleLookTest : public MaraisreqFixture {};

// The priest on his look: the torso he is aimed at and the mitre that shields him found, his body
// standing on the pulpit's top at a man's height.
TEST_F(ThuleLookTest, ThePriestSetsUpOnItsLook) {
    writeLook(folder, "thule");
    resetSkeletonAndModelManagers();
    CThule* const t = new CThule();
    std::snprintf(t->name, sizeof(t->name), "Priest");
    t->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    // Same order as for the nest: the priest joins the mission and the world before setup runs.
    gMission.addActor(t);
    t->linkIntoWorld();
    t->setup();
    t->motion.updatePose();
    ASSERT_NE(t->motion.getModelPtr(), nullptr);
    // These two parts are asked for by name because aiming and shielding depend on them; a
    // negative index would mean the look lacks one.
    EXPECT_GE(t->torsoPart, 0);
    EXPECT_GE(t->head2Part, 0);
    expectStands(t->motion, 5.2f, 7.0f, "thule");
    gMission.freeMemory();
}

TEST_F(MaraisreqFixture, TheMaraisreqSetsUpOnItsLook) {
    writeLook(folder, "marai3");
    resetSkeletonAndModelManagers();
    CMaraisreq& m = maraisreq();
    ASSERT_NE(m.motion.getModelPtr(), nullptr);
    for (int32_t part = 0; part < CMaraisreq::kPartCount; ++part) {
        EXPECT_GE(m.partIndex[part], 0) << part;
    }
    // A low creature: the band of 1.8 to 3.2 lies below that of every standing figure here.
    expectStands(m.motion, 1.8f, 3.2f, "marai3");
}

// The bat's wings spread wide and the flying state beats them.
TEST_F(TVBatFixture, TheTetheredBatSetsUpOnItsLookAndFlaps) {
    writeLook(folder, "bat");
    resetSkeletonAndModelManagers();
    CTVBat& b = bat();
    ASSERT_NE(b.motion.getModelPtr(), nullptr);
    const int32_t wing = b.motion.getSkeletonPtr()->findBone("Bip01 L Wing", 0);
    ASSERT_GE(wing, 0);
    // Each call poses the bat anew and returns the wing's place by value, so an earlier result
    // stays good after a later call.
    const auto wingAt = [&](const float frame) {
        b.motion.setMotion(3, frame);
        b.motion.updatePose();
        CVector at;
        b.motion.getBoneOrigin(at, wing);
        return at;
    };
    // The beat is read between frame 0, with the wing up, and frame 4, with it down; the wing must
    // drop by more than 0.3 between them.
    const CVector up = wingAt(0.0f);
    const CVector down = wingAt(4.0f);
    EXPECT_GT(up.y - down.y, 0.3f) << "the wing beats";
    EXPECT_NEAR(up.x, down.x, 1e-3f) << "the wing stays at the shoulder's side";
    // The box belongs to the pose of the last wingAt call, so the spread and height are measured
    // with the wings down.
    const CBoundingBox3D* const box = b.motion.getBoundingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->max.x - box->min.x, 1.8f) << "the wings spread";
    EXPECT_LT(box->max.y - box->min.y, 1.2f) << "a small bat";
}

// Heinrich stands guarded with his fists before his chest; at the strike frames of his blows and
// kicks the fist or foot reaches the point his class strikes from.
TEST_F(HeinrichFixture, HeinrichSetsUpOnHisLookAndHisBlowsReachTheirPoints) {
    writeLook(folder, "heinrich");
    resetSkeletonAndModelManagers();
    CHeinrich& h = heinrich();
    ASSERT_NE(h.motion.getModelPtr(), nullptr);
    for (int32_t part = 0; part < CHeinrich::kPartCount; ++part) {
        EXPECT_GE(h.partIndex[part], 0) << part;
    }
    h.motion.setMotion(0, 0.0f);
    h.motion.updatePose();
    expectStands(h.motion, 5.8f, 7.0f, "heinrich");
    // The expected points come from the rig's own bone offsets, so the test follows the rig if its
    // points are moved.
    const creaturerig::SCreatureRigDesc rig = creaturerig::heinrichRig();
    const auto rigPoint = [&](const std::string& bone) {
        for (const auto& [name, at] : rig.boneOffsets) {
            if (name == bone) {
                return CVector{at[0], at[1], at[2]};
            }
        }
        // A bone missing from the rig is recorded as a failure and gives the zero point, which
        // keeps the test running to its other rows.
        ADD_FAILURE() << bone;
        return CVector{};
    };
    // The bone in the model's own space.
    const auto boneAt = [&](const char* const bone, const int32_t state, const float frame) {
        // This changes the one shared motion, so each call replaces the pose the previous one
        // left.
        h.motion.setMotion(state, frame);
        h.motion.updatePose();
        CVector at;
        h.motion.getBoneOrigin(at, h.motion.getSkeletonPtr()->findBone(bone, 0));
        return at;
    };
    const CVector guard = boneAt("Bip01 L Hand", 0, 0.0f);
    // The hand's offset in the rig is the point it strikes at, so the guard has to draw the fist
    // back from there; a fist left at its offset would stay stretched out.
    EXPECT_LT(guard.z, 1.5f) << "the fist rests before his chest";
    const struct {
        const char* bone;
        int32_t state;
        float frame;
    } rows[] = {{"Bip01 L Hand", 57, 4.0f}, {"Bip01 L Hand", 58, 10.0f}, {"Bip01 R Hand", 71, 5.0f},
                {"Bip01 R Foot", 77, 3.0f}, {"Bip01 L Foot", 79, 11.0f}, {"Bip01 L Hand", 69, 10.0f}};
    for (const auto& row : rows) {
        // The frame is the one at which the blow lands: state 57 must have the left hand at its
        // point on frame 4, state 58 only on frame 10.
        const CVector at = boneAt(row.bone, row.state, row.frame);
        const CVector expected = rigPoint(row.bone);
        EXPECT_NEAR(at.x, expected.x, 1e-2f) << row.bone << " in state " << row.state;
        EXPECT_NEAR(at.y, expected.y, 1e-2f) << row.bone << " in state " << row.state;
        EXPECT_NEAR(at.z, expected.z, 1e-2f) << row.bone << " in state " << row.state;
    }
    // The foot is at its strike point on frame 3 of this state; by frame 14 it must be back within
    // 1.0 of the body's middle.
    EXPECT_LT(boneAt("Bip01 R Foot", 77, 14.0f).z, 1.0f) << "the kick comes back";
}

}  // namespace
