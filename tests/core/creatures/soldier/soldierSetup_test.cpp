// The soldier's set-up by type: fields, skeleton tables, mount alignments, fed-on tracks.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "core/actors/mission.h"
#include "core/anim/lipsync.h"
#include "core/anim/skeleton.h"
#include "engine/CPod.h"
#include "engine/podwriter.h"
#include "support/CInStreamFile.h"
#include "support/CInStreamMemory.h"
#include "support/dosio.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/soldierwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using S = CSoldier;

// The rig's bones hang from the root: a bone's point is its rest offset moved by the motion's key.
void expectPoint(const CSoldier& s, const int32_t bone, const CVector& point, const std::array<float, 3>& key,
                 const char* const what) {
    // The bone argument is a soldier slot, not a skeleton index, so it goes through soldierBones
    // first. The rest offset comes from the model the soldier ended up with, which keeps the check
    // valid when set-up swaps the model.
    const CVector& rest = s.motion.getModelPtr()->getBoneOffset(s.soldierBones[bone]);
    EXPECT_NEAR(point.x, rest.x + key[0], 1e-4f) << what;
    EXPECT_NEAR(point.y, rest.y + key[1], 1e-4f) << what;
    EXPECT_NEAR(point.z, rest.z + key[2], 1e-4f) << what;
}

// The rig's motion of the name takes another name.
void renameMotion(creaturerig::SCreatureRigDesc& rig, const std::string& from, const std::string& to) {
    // Searches the extra motions only and changes every entry with that name. If none matches, the
    // rig stays as it was without any notice, so a misspelt name would leave a test running on an
    // unspoiled rig.
    for (creaturerig::SStateMotion& m : rig.extraMotions) {
        if (m.name == from) {
            m.name = to;
        }
    }
}

// A lip-sync track file: its byte count, then the mouth shapes.
std::string lipTrack(const std::string& shapes) {
    const auto size = static_cast<uint32_t>(shapes.size());
    std::string bytes(4, '\0');
    // The count is written low byte first, whatever the byte order of the machine. Two shapes give
    // the bytes 2, 0, 0, 0, and 300 shapes would give 44, 1, 0, 0.
    for (int32_t i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    return bytes + shapes;
}

// Adds two things to the soldier fixture: an archive that a test can mount in place of the global
// one, and a clean-up that undoes global state a test touched, namely the archive pointer, the
// file hook, the mission and the loaded versions.
class SoldierSetupTest : public SoldierFixture {
protected:
    // The base class is torn down last, after the hook, the archive pointer and the mission are
    // dealt with. The fixture's own members are destroyed only after this method returns, so gPods
    // must stop pointing at pods here.
    void TearDown() override {
        if (hooked) {
            removeGetFileInfoHook(podGetFileInfoHook);
            clearFileHandleCache();
        }
        gPods = previousPods;
        gMission.freeMemory();
        resetLoadedVersions();
        SoldierFixture::TearDown();
    }
    // The archive has to be on disk before it can be mounted by name. A failed mount returns from
    // this helper before gPods or the hook is touched, and hooked stays false, so TearDown then
    // has no hook to remove.
    void mountPod(const std::vector<SPodWriterMember>& members) {
        folder.write("voices.pod", buildPodArchive(SPodWriterOptions{}, members));
        char error[256] = {};
        ASSERT_EQ(pods.mount("voices.pod", error, sizeof(error)), 1) << error;
        gPods = &pods;
        addGetFileInfoHook(podGetFileInfoHook);
        hooked = true;
    }

    CPod pods;
    bool hooked = false;
    // Captured when the fixture is constructed, before any test body can replace gPods, so
    // TearDown puts back the right pointer even for a test that sets gPods to null itself.
    CPod* previousPods = gPods;
};

// What set-up makes of every soldier: distances, path cells, clocks, voice and head, the hand
// points, the run motions, the reset words.
TEST_F(SoldierSetupTest, SetUpFieldsByType) {
    // Each row gives a model, the guard distance expected after set-up, the path cell mask and
    // whether the type has kneeling and running motions. The jetpack's mask 0x48 is the common
    // 0x40 with the bit 0x08 added.
    const struct {
        const char* model;
        float guard;
        int32_t cells;
        bool kneels;
    } rows[] = {{"soldier.dfm", 200.0f, 0x40, true},   {"ggg_jetpack.dfm", 200.0f, 0x48, true},
                {"stalker.dfm", 77.0f, 0x40, true},    {"ss_officer.dfm", 200.0f, 0x40, true},
                {"diseased.dfm", 200.0f, 0x40, false}, {"ggg_hazmat.dfm", 200.0f, 0x40, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        // A soldier made by hand instead of by soldierWith, so that its fields can be filled with
        // leftovers before the one call to setup.
        auto made = std::make_unique<CSoldier>();
        CSoldier& s = *made;
        s.motion.setModelName(row.model);
        // A marker value that tells keeping from overwriting: the stalker must still have 77
        // afterwards, while the other rows must show 200. The assignments below work the same way,
        // each with a value that set-up has to replace.
        s.guardDistance = 77.0f;
        s.loquaciousness = 0.3f;
        s.jetpackBurning = 1;
        s.jetpackFuse = 2.0f;
        s.flying = 1;
        s.aimPoint = CVector{1.0f, 2.0f, 3.0f};
        s.boneDissolveNext = 7;
        s.choiceWords[14] = 9;
        s.setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 1.25f, 0.0f});
        s.setup();

        EXPECT_FLOAT_EQ(s.guardDistance, row.guard);
        EXPECT_EQ(s.pathRequest.getCellMask(), row.cells);
        EXPECT_FLOAT_EQ(s.sinceLastSever, 6.0f);
        EXPECT_FLOAT_EQ(s.sinceWeaponDropped, 6.0f);
        EXPECT_FLOAT_EQ(s.loquaciousness, 1.0f);
        EXPECT_FLOAT_EQ(s.setupHeading, 1.25f);
        // Compared with the soldier's own courage and loyalty as they stand after set-up, so the
        // check holds whatever values those two have for the type.
        EXPECT_FLOAT_EQ(s.morale, s.courage + s.loyalty);
        EXPECT_EQ(s.goalChoiceWord, -1);
        EXPECT_EQ(s.choiceWords[14], 0);
        EXPECT_EQ(s.boneDissolveNext, 0);
        EXPECT_EQ(s.jetpackBurning, 0);
        EXPECT_EQ(s.jetpackFuse, 0.0f);
        EXPECT_EQ(s.flying, 0);
        EXPECT_EQ(s.aimPoint.x, 0.0f);
        EXPECT_EQ(s.aiWordB, 2);
        EXPECT_EQ(s.mouthAlwaysPosed, 1);
        EXPECT_EQ(s.headBone, s.motion.getSkeletonPtr()->findBone("Bip01 Head", 0));
        EXPECT_EQ(s.headPart, s.soldierParts[S::kPartHead1]);
        EXPECT_GE(s.headPart, 0);

        expectPoint(s, S::kBoneLHand, s.grenadeReleasePoint, creaturerig::kSoldierGrenadeRelease,
                    "grenade release, frame 58");
        expectPoint(s, S::kBoneRHand, s.standFirePoint, creaturerig::kSoldierStandFire, "standing aim, frame 0");
        if (row.kneels) {
            expectPoint(s, S::kBoneRHand, s.kneelFirePoint, creaturerig::kSoldierKneelFire, "kneeling aim, frame 0");
        } else {
            EXPECT_EQ(s.kneelFirePoint.y, 0.0f) << "the diseased do not kneel";
        }
        // The run motions are stored in three groups of three: indices 0 to 2 are pistol runs, 3
        // to 5 rifle runs and the rest fast runs. Index 4, for instance, must lead to a motion in
        // the rifle run state. Checking the state through the skeleton also proves that the stored
        // number is a valid motion there.
        for (int32_t m = 0; m < S::kRunMotionCount; ++m) {
            if (row.kneels) {
                EXPECT_EQ(s.motion.getSkeletonPtr()->motion(s.runMotions[m])->state,
                          m < 3 ? creaturerig::kSoldierPistolRunState
                                : (m < 6 ? creaturerig::kSoldierRifleRunState : creaturerig::kSoldierFastRunState));
            } else {
                EXPECT_EQ(s.runMotions[m], -1) << "the diseased have no runs";
            }
        }
    }
}

// Set-up leaves the soldier in its own pose, with its dissolves, torso turn and dress words kept.
TEST_F(SoldierSetupTest, ARepeatedSetUpKeepsWhatARespawnKeeps) {
    // soldierWith has already set this soldier up once, so the values written below stand for what
    // a living soldier has gathered by the time set-up runs again.
    CSoldier& s = soldierWith("ss_officer.dfm", {.outfit = 2, .grenades = 1});
    s.boneDissolves[3] = SBoneDissolve{4, 5, 0.75f};
    // The four values are not in x, y, z order from the start: x is the second and y the third,
    // which is why the checks below read x here and y for the target.
    s.torsoTwist = SQuat{0.0f, 1.0f, 0.0f, 0.0f};
    s.torsoTwistTarget = SQuat{0.0f, 0.0f, 1.0f, 0.0f};
    s.rootMotionSuppressed = 1;
    // Set-up has to put the skeleton into other motions to measure the hand points. A known pose
    // is chosen and brought up to date first, so that the hand's position can serve as the
    // reference.
    s.motion.setMotionByName("standready", 0.0f);
    s.motion.updatePose();
    CVector hand;
    s.motion.getBoneWorldMatrix(hand, s.soldierBones[S::kBoneRHand]);
    s.setup();
    EXPECT_EQ(s.boneDissolves[3].part, 5);
    EXPECT_FLOAT_EQ(s.boneDissolves[3].timeLeft, 0.75f);
    EXPECT_FLOAT_EQ(s.torsoTwist.x, 1.0f);
    EXPECT_FLOAT_EQ(s.torsoTwistTarget.y, 1.0f);
    EXPECT_EQ(s.rootMotionSuppressed, 1);
    EXPECT_EQ(s.outfit, 2);
    EXPECT_EQ(s.grenadeCount, 1);
    // The pose is not updated here between set-up and this reading, so set-up itself must leave
    // the bones computed for the old motion. A hand still in the throwing or kneeling pose would
    // show up as a different height.
    CVector after;
    s.motion.getBoneWorldMatrix(after, s.soldierBones[S::kBoneRHand]);
    EXPECT_NEAR(after.y, hand.y, 1e-5f) << "the measured poses are left behind";
}

// A model outside the type table keeps the stored type; with type 0 it gets no slots, but hands,
// distances and path cells as every soldier. A soldier without a model is set up the same way.
TEST_F(SoldierSetupTest, UntypedModelsAndNoModelGetNoParts) {
    // The new name carries the complete jetpack rig, so the bones for the parts are there. Empty
    // part slots with type 0 therefore come from the type and not from a poor skeleton.
    writeSoldierModel("grunt", creaturerig::soldierRig("ggg_jetpack"));
    for (const char* const model : {"grunt.dfm", ""}) {
        SCOPED_TRACE(model);
        CSoldier& s = soldierWith(model, {.type = 0});
        EXPECT_EQ(s.soldierType, 0);
        for (const int32_t part : s.soldierParts) {
            EXPECT_EQ(part, -1);
        }
        int32_t hand = -1;
        EXPECT_TRUE(s.findCarryHand("HAND_RIGHT", &hand));
        EXPECT_EQ(s.rightHand, 1);
        EXPECT_FLOAT_EQ(s.guardDistance, 200.0f);
        EXPECT_EQ(s.pathRequest.getCellMask(), 0x40);
    }
    // The same model file as above, now with a stored type of 6. The jetpack's cell mask and a
    // found torso show that the stored type alone is enough to get the parts and path cells of
    // that type.
    CSoldier& jetless = soldierWith("grunt.dfm", {.type = 6});
    EXPECT_EQ(jetless.soldierType, 6);
    EXPECT_EQ(jetless.pathRequest.getCellMask(), 0x48);
    EXPECT_GE(jetless.soldierParts[S::kPartTorso1], 0);
}

// The diseased model is chosen again at every set-up, and each soldier's bones are its own
// skeleton's.
TEST_F(SoldierSetupTest, TablesFollowEachSoldiersFinalSkeleton) {
    // Three extra bones go in front of the others in this rig's list, so the two diseased models
    // no longer share one bone order. A bone table taken from the wrong model would then name the
    // wrong bones.
    creaturerig::SCreatureRigDesc shifted = creaturerig::soldierRig("mutatelitev2");
    shifted.bones.insert(shifted.bones.begin(), {"Bip01 Tail", "Bip01 Tail1", "Bip01 Tail2"});
    writeSoldierModel("mutatelitev2", shifted, "shifted");
    std::vector<std::string> models;
    // The model drawn depends on the seed. Eight fixed seeds keep the test repeatable and give
    // both models a chance to appear; the two counts after the loop fail if one of them never did.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        CSoldier& s = soldierWith("diseased.dfm", {.seed = seed});
        models.emplace_back(s.motion.modelName);
        // Fetched after set-up, because set-up may replace the model that was asked for. The name
        // is recorded after it for the same reason.
        const CSkeleton* const skeleton = s.motion.getSkeletonPtr();
        EXPECT_EQ(s.soldierBones[S::kBoneHead], skeleton->findBone("Bip01 Head", 0));
        EXPECT_EQ(s.soldierBones[S::kBoneLCalf], skeleton->findBone("Bip01 L Calf", 0));
        EXPECT_EQ(s.carryHands[0].bone, skeleton->findBone("Bip01 L Hand", 0));
        EXPECT_EQ(s.soldierType, 10);
    }
    EXPECT_NE(std::count(models.begin(), models.end(), "diseased.dfm"), 0);
    EXPECT_NE(std::count(models.begin(), models.end(), "mutatelitev2.dfm"), 0);

    // One soldier set up again and again changes skeletons; its hands move with it.
    CSoldier& again = soldierWith("diseased.dfm", {});
    // The skeleton is fetched again in every round, since a pointer from before setup could belong
    // to the model just replaced. The hand is reached through rightHand, so the index and the bone
    // stored under it are checked together.
    for (int32_t run = 0; run < 8; ++run) {
        again.setup();
        const CSkeleton* const skeleton = again.motion.getSkeletonPtr();
        EXPECT_EQ(again.soldierBones[S::kBoneRHand], skeleton->findBone("Bip01 R Hand", 0));
        EXPECT_EQ(again.carryHands[again.rightHand].bone, skeleton->findBone("Bip01 R Hand", 0));
        EXPECT_EQ(again.headPart, again.soldierParts[S::kPartHead1]);
    }
}

// The first soldier's set-up places the feeder by frame 12 of each mount motion; later ones keep it.
TEST_F(SoldierSetupTest, MountAlignmentsOncePerRun) {
    // The flag and the table belong to the class, not to one soldier, so this test needs them
    // unfilled at the start. If an earlier soldier had filled them, the set-up below would measure
    // nothing.
    EXPECT_FALSE(S::mountAlignmentsFilled);
    const CSoldier& first = soldierWith("soldier.dfm", {});
    ASSERT_TRUE(S::mountAlignmentsFilled);
    // Maps each mount type to its entry in the rig's pelvis keys. Types 2 and 3 share entry 2, so
    // they differ only by the offsets and turns below.
    const int32_t motions[kMountTypeCount] = {0, 1, 2, 2};
    // The feeder's place for each type, from the pelvis: the rig's pelvis only moves, so the
    // placement is the pelvis at frame 12 moved by the type's offset, turned by the type's angles.
    const CVector offsets[kMountTypeCount] = {{-0.0704461f, -0.0923276f, 1.7769f},
                                                 {-0.20503f, 0.599192f, -1.87502f},
                                                 {-0.0261874f, 0.784594f, 0.93694f},
                                                 {0.145304f, 0.660617f, -0.761358f}};
    const CVector turns[kMountTypeCount] = {{-1.0593f, 0.757643f, 2.47015f},
                                               {-1.6703f, 1.89518f, -7.98374f},
                                               {-0.0965928f, -2.99002f, -0.150186f},
                                               {-0.218764f, -0.0149768f, -0.108128f}};
    for (int32_t type = 0; type < kMountTypeCount; ++type) {
        SCOPED_TRACE(type);
        // Taking the type's offset away from the stored place must leave the bare pelvis point,
        // which expectPoint compares with rest offset plus key. A stored place is thus right when
        // it equals rest, key and offset added up.
        expectPoint(first, S::kBonePelvis, S::mountAlignments[type].offset - offsets[type],
                    creaturerig::kSoldierMountPelvis[motions[type]], "pelvis at frame 12, moved by the offset");
        SXform stored;
        SXform expected;
        // The rotations are compared as matrices because different angles can describe the same
        // turn. Type 1 has an angle of -7.98374, which is the same as about -1.70055 after adding
        // a full turn, so comparing raw angles could fail on equal rotations.
        transformFromAngles(stored, CVector{0.0f, 0.0f, 0.0f}, S::mountAlignments[type].angles);
        transformFromAngles(expected, CVector{0.0f, 0.0f, 0.0f}, turns[type]);
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                EXPECT_NEAR(stored.m[row][column], expected.m[row][column], 1e-4f);
            }
        }
    }
    // A value that no measurement would give. If the second soldier's set-up filled the table
    // again, the 7 would be overwritten.
    S::mountAlignments[1].offset = CVector{7.0f, 7.0f, 7.0f};
    soldierWith("ggg_elite.dfm", {});
    EXPECT_FLOAT_EQ(S::mountAlignments[1].offset.x, 7.0f) << "not measured again";
}

TEST_F(SoldierSetupTest, AWrongSkeletonIsFatalNamingTheModel) {
    struct SBadRig {
        const char* what;
        void (*spoil)(creaturerig::SCreatureRigDesc&);
        const char* message;
    };
    // Each row breaks one thing in an otherwise complete rig and gives a piece of the expected
    // error text. The last two look only for the quoted motion name, so the rest of their message
    // is free to change.
    const SBadRig rows[] = {
        {"few states", [](creaturerig::SCreatureRigDesc& r) { r.stateCount = 300; },
         "ss_soldier.dfm has 300 motion states"},
        {"no spine", [](creaturerig::SCreatureRigDesc& r) { r.withoutBones = {"Bip01 Spine1"}; },
         "Can't find bone Bip01 Spine1"},
        {"no kneeling", [](creaturerig::SCreatureRigDesc& r) { renameMotion(r, "kneelfirerifle", "kneel"); },
         "Can't find motion \"kneelfirerifle\" in motion list of model ss_soldier.dfm"},
        {"no mount", [](creaturerig::SCreatureRigDesc& r) { renameMotion(r, "groundfedonfront", "mounted"); },
         "\"groundfedonfront\""},
        {"no run", [](creaturerig::SCreatureRigDesc& r) { renameMotion(r, "runfaste", "run"); }, "\"runfaste\""},
    };
    for (const SBadRig& row : rows) {
        SCOPED_TRACE(row.what);
        // The rig is built anew for each row, so one row's damage does not carry over to the next.
        // The spoiled model must be written before the soldier is made, because it is read from
        // the file.
        creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig("ss_soldier");
        row.spoil(rig);
        writeSoldierModel("ss_soldier", rig, "spoiled");
        // The set-up runs in a child process, which must end with exit code 1 and print the text
        // to its error output. The test process lives on and can go through the remaining rows.
        EXPECT_EXIT(soldierWith("ss_soldier.dfm", {}), ExitedWithCode(1), HasSubstr(row.message));
    }
}

// A throw shorter than the release frame is measured at its last frame.
TEST_F(SoldierSetupTest, AShortThrowIsMeasuredAtItsEnd) {
    creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig("ggg_elite");
    for (creaturerig::SStateMotion& m : rig.extraMotions) {
        if (m.name == "throwgrenade") {
            // With 40 frames the last one is 39, so the usual release frame 58 does not exist. The
            // hand has different keys at frames 0 and 39, which makes a measurement at the start
            // of the motion distinguishable from one at the end.
            m.frames = 40;
            m.boneKeys = {{"Bip01 L Hand", 0, {0.0f, 1.0f, 0.0f}}, {"Bip01 L Hand", 39, {0.2f, 0.3f, 0.4f}}};
        }
    }
    writeSoldierModel("ggg_elite", rig, "shortthrow");
    CSoldier& s = soldierWith("ggg_elite.dfm", {});
    expectPoint(s, S::kBoneLHand, s.grenadeReleasePoint, {0.2f, 0.3f, 0.4f}, "the throw's last frame");
}

// The diseased neither kneel nor run: their rig may lack those motions.
TEST_F(SoldierSetupTest, TheDiseasedNeedNoRunsOrKneeling) {
    // Both rigs are stripped, since set-up may choose either model for a diseased soldier and the
    // test must hold for both.
    for (const char* const base : {"diseased", "mutatelitev2"}) {
        creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig(base);
        for (const char* const motion : {"runpistolw", "runpistols", "runpistole", "runriflew", "runrifles",
                                         "runriflee", "runfastw", "runfasts", "runfaste", "kneelfirerifle"}) {
            // Renaming makes a lookup by the old name fail while the motion itself stays in the
            // rig, so runpistolw becomes unusedrunpistolw.
            renameMotion(rig, motion, std::string("unused") + motion);
        }
        writeSoldierModel(base, rig, "runless");
    }
    // For other types a missing run or kneeling motion ends the process, so getting past this line
    // is already half of the check.
    CSoldier& s = soldierWith("diseased.dfm", {});
    EXPECT_EQ(s.soldierType, 10);
    EXPECT_EQ(s.runMotions[0], -1);
}

// Set-up loads the fed-on tracks of the mounted archives once; without archives it searches none.
TEST_F(SoldierSetupTest, FedOnTracksComeFromTheMountedArchives) {
    gPods = nullptr;
    soldierWith("soldier.dfm", {});
    EXPECT_EQ(getLipSyncCacheCount(), 0) << "no archives, no search";

    // Two fed-on tracks and one of another kind, so the checks can tell a search by name from
    // loading every track in the archive. The cache knows a track by its bare name, without folder
    // and extension.
    mountPod({{"sound\\soldier-fedon-a-01.lip", lipTrack("\x12\x34")},
              {"sound\\soldier-gfedon-b-02.lip", lipTrack("\x56")},
              {"sound\\soldier-hurt-a-01.lip", lipTrack("\x78")}});
    soldierWith("soldier.dfm", {});
    // With 0 as the second argument the call only looks into the cache, so these lookups do not
    // load anything themselves and the count of 2 below is the work of set-up alone.
    ASSERT_NE(getLipSyncData("soldier-fedon-a-01", 0), nullptr);
    EXPECT_EQ(getLipSyncData("soldier-fedon-a-01", 0)->getMouthValue(0.05f), 1);
    EXPECT_NE(getLipSyncData("soldier-gfedon-b-02", 0), nullptr);
    EXPECT_EQ(getLipSyncData("soldier-hurt-a-01", 0), nullptr) << "only the fed-on lines";
    EXPECT_EQ(getLipSyncCacheCount(), 2);

    // The cache is emptied and the first line alone is loaded, this time with 1 as the second
    // argument, which allows loading. If the next set-up searched the archive again, the second
    // fed-on track would come in and the count would be 2.
    resetLipSyncCache();
    CLipSyncData* const cached = getLipSyncData("soldier-fedon-a-01", 1);
    ASSERT_NE(cached, nullptr);
    soldierWith("soldier.dfm", {});
    EXPECT_EQ(getLipSyncCacheCount(), 1) << "the first line cached: no search";
}

// A mission's soldier reads its properties, then is set up with them.
TEST_F(SoldierSetupTest, AMissionLoadReadsThePropertiesThenSetsUp) {
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    // Lists every registered actor type with its current version, so the mission text declares the
    // classes in the form the running code expects to read.
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        mission.classes.emplace_back(type->name, type->currentVersion);
    }
    missionwriter::CBlock lines;
    // The soldier's properties are added to the same block after the general enemy lines, and that
    // order has to match the order in which they are read.
    missionwriter::defaultEnemyLines(lines);
    missionwriter::SSoldierProps props;
    props.modelName = "soldier.dfm";
    props.outfit = 1;
    props.grenadeCount = 4;
    // Deliberately not the type that belongs to soldier.dfm, so the 1 expected below can only come
    // from the model.
    props.soldierType = 3;
    missionwriter::soldierProps(lines, S::kVersion, props);
    missionwriter::addActor(mission, "CSoldier", "Grunt", lines);
    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    // Loading reads the properties and setupActors then runs the set-up that uses them. The checks
    // below need both: the outfit comes from the file, while the helmet and the pouch appear only
    // through set-up.
    gMission.loadFromStream(in, true);
    gMission.setupActors();

    CSoldier* const s = castActor<CSoldier>(gMission.findActor("Grunt"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->soldierType, 1) << "the model decides";
    EXPECT_EQ(s->grenadeCount, 5) << "four grenades read, then the pouch of five";
    EXPECT_EQ(slotPart(*s, S::kPartHat), "helmet") << "outfit 1 read before the dress";
    EXPECT_TRUE(s->hasPart(S::kPartGrenadePouch));
    EXPECT_FLOAT_EQ(s->guardDistance, 200.0f);
}

}  // namespace
