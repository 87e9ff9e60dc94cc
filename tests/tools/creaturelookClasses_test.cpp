// The creatures' game looks read by their own classes: set-up finds every bone and part it asks
// for in the looked files, the skin picture loads through the engine's texture reader, and the
// body stands on the ground at its size.
#include "core/creatures/nest.h"
#include "tests/core/creatures/BatFixture.h"
#include "tests/core/creatures/DaemiteFixture.h"
#include "tests/core/creatures/HeinrichFixture.h"
#include "tests/core/creatures/MaraisreqFixture.h"
#include "tests/core/creatures/SoldierFixture.h"
#include "tests/core/creatures/TVBatFixture.h"
#include "tests/core/creatures/VampireFixture.h"
#include "engine/texture.h"
#include "tools/creatures/creaturelook.h"
#include "tools/gamedata/creatureArt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the look's files over the test rig's and returns the skin picture's name.
std::string writeLook(const TestFolder& folder, const std::string& base) {
    std::string error;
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
    ASSERT_NE(box, nullptr) << what;
    EXPECT_NEAR(box->min.y, 0.0f, 0.35f) << what << ": on the ground";
    EXPECT_GE(box->max.y - box->min.y, lowest) << what;
    EXPECT_LE(box->max.y - box->min.y, highest) << what;
}

class SoldierLookTest : public SoldierFixture {
protected:
    using S = CSoldier;
};

TEST_F(SoldierLookTest, EverySoldierModelSetsUpOnItsLookWithItsPartsAndMeasuredHands) {
    for (const std::string& base : creaturerig::soldierModelBases()) {
        writeLook(folder, base);
    }
    for (const std::string& base : creaturerig::soldierModelBases()) {
        resetSkeletonAndModelManagers();
        seedRandom(5);
        CSoldier& s = soldier((base + ".dfm").c_str());
        const CDeformableModel* const model = s.motion.getModelPtr();
        ASSERT_NE(model, nullptr) << base;
        const std::string modelName = s.motion.modelName;
        // The diseased may have become the other diseased model.
        const std::string chosen = modelName.substr(0, modelName.size() - 4);
        EXPECT_EQ(std::string(model->material.baseTexture.name), creaturerig::lookSkinName(chosen)) << base;
        EXPECT_GT(model->material.baseTexture.index, 0) << base << ": the skin picture loads";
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
        EXPECT_NEAR(s.grenadeReleasePoint.y, creaturerig::kSoldierGrenadeRelease[1], 1e-3f) << base;
        s.motion.setMotion(0, 0.0f);
        s.motion.updatePose();
        expectStands(s.motion, 5.5f, 6.8f, modelName.c_str());
        actors.clear();
    }
}

TEST_F(VampireTest, EveryVampireKindSetsUpOnItsLook) {
    for (const char* const base : {"vampette", "vamp", "hedrox"}) {
        writeLook(folder, base);
    }
    for (const char* const base : {"vampette.dfm", "vamp.dfm", "hedrox.dfm"}) {
        resetSkeletonAndModelManagers();
        V& v = vampire(base);
        ASSERT_NE(v.motion.getModelPtr(), nullptr) << base;
        for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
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
    for (int32_t part = 0; part < CBatCreature::kPartCount; ++part) {
        EXPECT_GE(b.partIndex[part], 0) << part;
    }
    expectStands(b.motion, 3.5f, 6.0f, "bigbat");
}

TEST_F(MaulerFixture, TheMaulerSetsUpOnItsLook) {
    writeLook(folder, "mauler");
    resetSkeletonAndModelManagers();
    CMauler& m = mauler();
    ASSERT_NE(m.motion.getModelPtr(), nullptr);
    expectStands(m.motion, 6.5f, 9.0f, "mauler");
}

TEST_F(DaemiteFixture, TheDaemiteSetsUpOnItsLook) {
    writeLook(folder, "daemite");
    resetSkeletonAndModelManagers();
    CDaemite& d = daemite();
    ASSERT_NE(d.motion.getModelPtr(), nullptr);
    expectStands(d.motion, 1.5f, 3.5f, "daemite");
}

class NestLookTest : public MaraisreqFixture {};

TEST_F(NestLookTest, TheNestSetsUpOnItsLook) {
    writeLook(folder, "nest");
    resetSkeletonAndModelManagers();
    CNest* const n = new CNest();
    std::snprintf(n->name, sizeof(n->name), "Nest");
    n->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    gMission.addActor(n);
    n->linkIntoWorld();
    n->setup();
    n->motion.updatePose();
    ASSERT_NE(n->motion.getModelPtr(), nullptr);
    expectStands(n->motion, 3.5f, 7.0f, "nest");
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
    const auto wingAt = [&](const float frame) {
        b.motion.setMotion(3, frame);
        b.motion.updatePose();
        CVector at;
        b.motion.getBoneOrigin(at, wing);
        return at;
    };
    const CVector up = wingAt(0.0f);
    const CVector down = wingAt(4.0f);
    EXPECT_GT(up.y - down.y, 0.3f) << "the wing beats";
    EXPECT_NEAR(up.x, down.x, 1e-3f) << "the wing stays at the shoulder's side";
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
    const creaturerig::SCreatureRigDesc rig = creaturerig::heinrichRig();
    const auto rigPoint = [&](const std::string& bone) {
        for (const auto& [name, at] : rig.boneOffsets) {
            if (name == bone) {
                return CVector{at[0], at[1], at[2]};
            }
        }
        ADD_FAILURE() << bone;
        return CVector{};
    };
    // The bone in the model's own space.
    const auto boneAt = [&](const char* const bone, const int32_t state, const float frame) {
        h.motion.setMotion(state, frame);
        h.motion.updatePose();
        CVector at;
        h.motion.getBoneOrigin(at, h.motion.getSkeletonPtr()->findBone(bone, 0));
        return at;
    };
    const CVector guard = boneAt("Bip01 L Hand", 0, 0.0f);
    EXPECT_LT(guard.z, 1.5f) << "the fist rests before his chest";
    const struct {
        const char* bone;
        int32_t state;
        float frame;
    } rows[] = {{"Bip01 L Hand", 57, 4.0f}, {"Bip01 L Hand", 58, 10.0f}, {"Bip01 R Hand", 71, 5.0f},
                {"Bip01 R Foot", 77, 3.0f}, {"Bip01 L Foot", 79, 11.0f}, {"Bip01 L Hand", 69, 10.0f}};
    for (const auto& row : rows) {
        const CVector at = boneAt(row.bone, row.state, row.frame);
        const CVector expected = rigPoint(row.bone);
        EXPECT_NEAR(at.x, expected.x, 1e-2f) << row.bone << " in state " << row.state;
        EXPECT_NEAR(at.y, expected.y, 1e-2f) << row.bone << " in state " << row.state;
        EXPECT_NEAR(at.z, expected.z, 1e-2f) << row.bone << " in state " << row.state;
    }
    EXPECT_LT(boneAt("Bip01 R Foot", 77, 14.0f).z, 1.0f) << "the kick comes back";
}

}  // namespace
