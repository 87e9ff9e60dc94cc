// The body-part pool: spawning and take-over, the draw list, cutting parts off the biped rig,
// the launch, flight on a generated floor with its thuds and rest, falling off a face switched off
// by an event, blasts, the game's dorvelFlag, drawing and the reset.
#include "tests/core/anim/RigFixture.h"
#include "TestSounds.h"
#include "TestActors.h"
#include "core/actors/event.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/characters/character.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace {

// The step goes both into gGame->frameStep and into updateBodyParts, so frame counts in the tests
// turn into time at thirty to the second: 300 frames are ten seconds, 20 frames two thirds of one.
constexpr float kStep = 1.0f / 30.0f;

// The biped's parts.
constexpr int32_t kTorso = 0;
constexpr int32_t kLeftArm = 1;
constexpr int32_t kLeftHand = 2;
// Part 4, the hand made a child of this arm in the scene test, has no constant and is written
// there as a plain number.
constexpr int32_t kRightArm = 3;
constexpr int32_t kHead = 5;
// Being the count, 6 is also the first part number outside the biped; the dismember test uses it
// as such.
constexpr int32_t kPartCount = 6;

// The floor pads of the test room and their heights.
constexpr float kGrassY = 0.5f;
constexpr float kWaterY = 0.5f;
constexpr float kLedgeY = 6.0f;
// Each of the three start points lies over the middle of its 32 x 32 pad, so a piece thrown
// straight up comes down well inside it. The quarter at x 32..64, z 32..64 has no pad and shows
// the bare floor.
const CVector kOverGrass{16.0f, 10.0f, 16.0f};
const CVector kOverWater{48.0f, 10.0f, 16.0f};
const CVector kOverLedge{16.0f, 12.0f, 48.0f};

struct SDrop {
    CVector at;
    CVector velocity;
    int32_t bloodType;
};

// Takes the place of gGore from construction to destruction and keeps the drops instead of
// spawning them. Calls made through gGore in that time reach this object, so a test that needs the
// real gore update or reset must not have one alive.
class BloodLog : public CGore {
public:
    BloodLog() : saved(gGore) { gGore = this; }
    ~BloodLog() override { gGore = saved; }
    void spawnBloodParticle(const CVector& at, const CVector* const velocity, const int32_t bloodType) override {
        // A null velocity is noted as (99, 99, 99), so a check for a drop of zero speed fails when
        // no velocity was passed at all.
        drops.push_back({at, velocity != nullptr ? *velocity : CVector{99.0f, 99.0f, 99.0f}, bloodType});
    }
    CGore* saved;
    std::vector<SDrop> drops;
};

// The second argument ties the record to CCharacter's own, and Victim hands the result out from
// getActorType.
const SActorType victimType = unregisteredTypeRecord("TestBodyPartVictim", &CCharacter::actorType);

// Adds nothing but its type record, so what the scene test exercises is CCharacter's own severing
// code.
class Victim : public CCharacter {
public:
    const SActorType* getActorType() const override { return &victimType; }
};

// Leaves y out: the launch test sets the climb against it, and the blast test checks the sideways
// throw by itself.
float horizontalLength(const CVector& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The biped and the rig in the folder; one room of the grid level (0..64 in x and z, floor at 0)
// with a grass pad, a water pad and a concrete ledge named "ledge" that an event can switch off;
// the camera at (32, 8, 0) looking along +z.
class BodyPartTest : public RigFixture {
protected:
    // The files must be in the folder before anything loads them: the skeleton and model before
    // bind, the level before gPortalSet.load. The globals changed afterwards are saved first, so
    // that TearDown can put them back.
    void SetUp() override {
        RigFixture::SetUp();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(deformablewriter::bipedSkeleton());
        folder.write("data/biped.skb", std::string(skb.begin(), skb.end()));
        folder.write("models/biped.bfm", deformablewriter::deformableFile(deformablewriter::bipedModel("biped.skl")));
        levelwriter::SGridOptions options;
        options.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        auto& parts = level.rooms[0].collisionParts;
        // The corners of all three pads run in the same turning order, with the first two edges'
        // cross product pointing to +y. The grass and water lie 0.5 above the room's own floor, so
        // a falling piece meets the pad before the floor beneath it.
        parts.push_back(levelwriter::quadCollisionPart(
            "grass", {{0, kGrassY, 0, 0, kGrassY, 32, 32, kGrassY, 32, 32, kGrassY, 0}}, GROUND_GRASS));
        parts.push_back(levelwriter::quadCollisionPart(
            "water", {{32, kWaterY, 0, 32, kWaterY, 32, 64, kWaterY, 32, 64, kWaterY, 0}}, GROUND_WATER));
        // The part name is what the enableSetGeometry command looks for in the falling test;
        // renaming it here breaks that command.
        parts.push_back(levelwriter::quadCollisionPart(
            "ledge", {{0, kLedgeY, 32, 0, kLedgeY, 64, 32, kLedgeY, 64, 32, kLedgeY, 32}}, GROUND_CONCRETE));
        folder.write("models/grid.bst", levelwriter::levelBinary(level));
        gPortalSet.load("grid");
        addColourTexture("white", 0xFFFFFFFF);
        savedStep = gGame->frameStep;
        savedDorvel = gGame->dorvelFlag;
        gGame->frameStep = kStep;
        // With the flag at 0, pieces of blood type 1, the default of cut, are updated and drawn;
        // at 1 they would hang frozen and unseen.
        gGame->dorvelFlag = 0;
        *gEventList = CEventList();
        gSet->renderingToTexture = 0;
        // The drawing test expects a depth of 0 after rendering, which proves a matching pop only
        // when the count starts at 0.
        CMini3D::matrixDepth = 0;
        CMini3D::orthographic = 0;
        resetBodyParts();
        // The pool is global. Sound handles left by an earlier test would turn up among the killed
        // ones in the fifth-sound test, which expects exactly 1 and 2; a slot holding 0 counts as
        // free.
        gBodyPartPool.soundCursor = 0;
        std::fill(std::begin(gBodyPartPool.soundHandles), std::end(gBodyPartPool.soundHandles), 0);
        // Take-over, free launches, spin and blasts draw random numbers; a fixed seed makes each
        // test repeat the same run.
        seedRandom(7);
    }
    // The pool outlives the test, while the model pointers in its entries were set up by it, so it
    // is emptied before the level and the base fixture go.
    void TearDown() override {
        resetBodyParts();
        *gEventList = CEventList();
        gGame->frameStep = savedStep;
        gGame->dorvelFlag = savedDorvel;
        CMini3D::matrixDepth = 0;
        gPortalSet.free();
        RigFixture::TearDown();
    }

    // A biped standing at the origin.
    static void bind(CDeformableModelInstance& instance, const char* const model = "biped") {
        instance.setModelName(model);
        instance.preCache();
        instance.setMotionByName("stand", 0.0f);
        // Cutting copies the instance's bone matrices into the piece, so the pose is brought up to
        // date before any part is taken off.
        instance.updatePose();
    }
    // A piece of the biped's part at the point, thrown with the velocity.
    CBodyPart* cut(const int32_t part, const CVector& at, const CVector& velocity, const int32_t bloodType = 1) {
        // Each cut gets an instance of its own. A part already gone from an instance is refused,
        // so three left arms need three bipeds.
        bind(instances.emplace_back());
        // The order is fixed: spawning picks the entry and sets the launch velocity, dismembering
        // gives it model, parts and matrices, and only then can launch centre the box and start
        // the life. Launching a piece without a model leaves its life at 0.
        CBodyPart* const piece = spawnBodyPart(at, CVector{0.0f, 0.0f, 0.0f}, &velocity, nullptr, bloodType);
        CBodyPart::dismemberFrom(piece, &instances.back(), part);
        CBodyPart::launch(piece);
        return piece;
    }
    // Frames of the pool's update until the piece rests; the frames taken, or -1.
    static int32_t flyUntilRest(const CBodyPart& piece, const int32_t limit = 600) {
        // A piece whose life runs out ends the loop just like one that stops, so a positive result
        // alone does not prove rest; callers that care also look at life or position. The default
        // limit of 600 frames is 20 seconds.
        for (int32_t f = 1; f <= limit; ++f) {
            updateBodyParts(kStep);
            if (!piece.moving || piece.life <= 0.0f) {
                return f;
            }
        }
        return -1;
    }
    static void lookFrom(const CVector& eye) {
        CMini3D::setViewport(0.0f, 0.0f, 64.0f, 48.0f);
        CMini3D::setCameraPosition(eye);
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setZoom(18.0f);
        // The identity matrix leaves the camera looking along +z, so tests place the eye at a
        // smaller z than the piece they want in view.
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::flushTransform();
        // Pieces are drawn only in visible rooms, so the rooms are found again for each new eye.
        // The call log is cleared last, so lists() then holds only what the test itself draws.
        gPortalSet.findVisibleRooms(&eye);
        vyxnull::clearCalls();
    }

    // Instances never move: the pieces' cuts keep pointing at them.
    std::list<CDeformableModelInstance> instances;
    // Filled by SetUp, and written back to gGame by TearDown.
    float savedStep = 0.0f;
    int32_t savedDorvel = 0;
};

// ---------------------------------------------------------------------------------------------
// The pool

TEST_F(BodyPartTest, TheFiftyFirstSpawnTakesOverARandomUsedEntry) {
    const CVector still{0.0f, 0.0f, 0.0f};
    // Filling an empty pool hands out the entries in index order; the numbered blood types make
    // each spawn distinct.
    for (int32_t i = 0; i < kMaxBodyParts; ++i) {
        CBodyPart* const piece = spawnBodyPart(still, still, &still, nullptr, i);
        ASSERT_EQ(piece, &gBodyPartPool.entries[i]) << "the next free entry";
        ASSERT_EQ(gBodyPartPool.usedCount, i + 1);
    }
    CDeformableModelInstance instance;
    bind(instance);
    // Every entry gets a model, so the null check below shows that taking an entry over clears
    // what its former piece held.
    for (CBodyPart& piece : gBodyPartPool.entries) {
        piece.model = instance.getModelPtr();
    }
    std::set<CBodyPart*> taken;
    for (int32_t i = 0; i < 40; ++i) {
        const CVector at{1.0f, 2.0f, 3.0f};
        CBodyPart* const piece = spawnBodyPart(at, still, nullptr, nullptr, 100 + i);
        ASSERT_GE(piece, &gBodyPartPool.entries[0]);
        ASSERT_LT(piece, &gBodyPartPool.entries[kMaxBodyParts]);
        EXPECT_EQ(gBodyPartPool.usedCount, kMaxBodyParts);
        EXPECT_EQ(piece->model, nullptr) << "taken over whatever it was doing";
        EXPECT_EQ(piece->bloodType, 100 + i);
        EXPECT_EQ(piece->position.y, 2.0f);
        taken.insert(piece);
    }
    // Forty even draws from fifty entries would touch about 28 different ones, so more than 20
    // leaves room for chance, while a fixed victim would give 1.
    EXPECT_GT(taken.size(), 20u) << "the entries taken over are spread over the pool";
}

TEST_F(BodyPartTest, LaunchVelocityKeepsAtLeastSpeedThreeOrThrowsUpwardAtTen) {
    struct SCase {
        const char* what;
        CVector given;
        CVector expected;
    };
    // A slow velocity keeps its direction and is scaled to length 3: (0.3, 0.4, 0) has length 0.5,
    // so it is multiplied by 6 into (1.8, 2.4, 0). Zero has no direction to scale and must come
    // through unchanged rather than as a division by zero.
    const SCase cases[] = {
        {"length 0.5 is raised to 3", {0.3f, 0.4f, 0.0f}, {1.8f, 2.4f, 0.0f}},
        {"just below 3", {0.0f, -2.9f, 0.0f}, {0.0f, -3.0f, 0.0f}},
        {"zero stays zero", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"exactly 3 is kept", {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 3.0f}},
        {"faster is kept", {3.0f, 4.0f, 12.0f}, {3.0f, 4.0f, 12.0f}},
    };
    for (const SCase& c : cases) {
        // Only the spawn is called: the launch velocity is settled there, before any part is cut
        // or launch is run.
        const CBodyPart* const piece = spawnBodyPart(kOverGrass, {0.1f, 0.2f, 0.3f}, &c.given, nullptr, 1);
        EXPECT_NEAR(piece->launchVelocity.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(piece->launchVelocity.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(piece->launchVelocity.z, c.expected.z, 1e-5f) << c.what;
        EXPECT_EQ(piece->orientation.z, 0.3f) << c.what;
    }
    // Starts above any possible elevation, which is at most a quarter turn, about 1.57, so the
    // first spawn replaces it.
    float lowestElevation = 10.0f;
    std::set<int32_t> octants;
    // This is more spawns than the pool has entries, so later ones take over earlier ones; each
    // piece is read right after its spawn, before that can happen.
    for (int32_t i = 0; i < 200; ++i) {
        const CBodyPart* const piece = spawnBodyPart(kOverGrass, {0.0f, 0.0f, 0.0f}, nullptr, nullptr, 1);
        const CVector& v = piece->launchVelocity;
        EXPECT_NEAR(v.length(), kBodyPartLaunchSpeed, 1e-4f);
        lowestElevation = std::min(lowestElevation, std::atan2(v.y, horizontalLength(v)));
        // The number is a quadrant made from two signs, 1 for positive x and 2 for positive z, so
        // it runs from 0 to 3 and four distinct values mean headings all round.
        octants.insert((v.x > 0.0f ? 1 : 0) + (v.z > 0.0f ? 2 : 0));
    }
    EXPECT_GE(lowestElevation, kPi / 4.0f - 1e-4f) << "at least 45 degrees up";
    EXPECT_EQ(octants.size(), 4u) << "any heading";
}

TEST_F(BodyPartTest, TheDrawListKeepsEachModelsPiecesTogether) {
    CDeformableModelInstance biped;
    CDeformableModelInstance rig;
    bind(biped);
    bind(rig, "rig");
    const CVector still{0.0f, 0.0f, 0.0f};
    const int32_t bipedParts[] = {kTorso, kLeftArm, kHead};
    // Biped and rig pieces are spawned in turn, so plain spawn order would mix the models. The
    // sixth piece asks for rig part 0 again, which the second already took, so it stays without a
    // model.
    for (int32_t i = 0; i < 6; ++i) {
        CBodyPart* const piece = spawnBodyPart(still, still, &still, nullptr, 1);
        if (i % 2 == 0) {
            CBodyPart::dismemberFrom(piece, &biped, bipedParts[i / 2]);
        } else {
            CBodyPart::dismemberFrom(piece, &rig, i / 2 < 2 ? i / 2 : 0);
        }
    }
    // The list is rebuilt at the next spawn.
    spawnBodyPart(still, still, &still, nullptr, 1);
    ASSERT_EQ(gBodyPartPool.usedCount, 7);
    // Seven different pointers in the first seven places mean that no used entry is missing and
    // none is listed twice.
    std::set<CBodyPart*> listed(gBodyPartPool.drawList, gBodyPartPool.drawList + 7);
    EXPECT_EQ(listed.size(), 7u) << "every used entry once";
    std::vector<const CDeformableModel*> order;
    for (int32_t i = 0; i < 7; ++i) {
        const CDeformableModel* const model = gBodyPartPool.drawList[i]->model;
        // Notes a model only where a run begins. A model split over two runs would be noted twice
        // and push the count above 3; plain spawn order would give 6 runs here. The empty test
        // comes first because back() needs an element.
        if (order.empty() || order.back() != model) {
            order.push_back(model);
        }
    }
    EXPECT_EQ(order.size(), 3u) << "no model, the biped and the rig, each in one run";
}

TEST_F(BodyPartTest, ResetEmptiesThePoolAndTheGoreResetRunsIt) {
    for (int32_t i = 0; i < 3; ++i) {
        cut(kLeftArm, kOverGrass, {0.0f, 5.0f, 0.0f});
    }
    ASSERT_EQ(gBodyPartPool.usedCount, 3);
    // The reset is reached through the gore object on purpose, since that is the route this test
    // covers; resetBodyParts itself is already used by SetUp.
    gGore->reset();
    EXPECT_EQ(gBodyPartPool.usedCount, 0);
    for (const CBodyPart& piece : gBodyPartPool.entries) {
        EXPECT_EQ(piece.model, nullptr);
        EXPECT_EQ(piece.life, 0.0f);
    }
    // After a reset the search for a free entry starts from the front again.
    EXPECT_EQ(spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1), &gBodyPartPool.entries[0]);
}

// ---------------------------------------------------------------------------------------------
// Cutting parts off

TEST_F(BodyPartTest, DismemberMovesShownPartsOfOneModelWithTheBoneMatrices) {
    CDeformableModelInstance instance;
    bind(instance);
    CBodyPart* const piece = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1);
    CBodyPart::dismemberFrom(piece, &instance, kLeftArm);
    // A second cut from the same model adds to the piece: both flags end up set on one entry, as
    // an arm taken together with its hand needs.
    CBodyPart::dismemberFrom(piece, &instance, kLeftHand);
    EXPECT_FALSE(instance.getPartStatus(kLeftArm));
    EXPECT_FALSE(instance.getPartStatus(kLeftHand));
    EXPECT_TRUE(instance.getPartStatus(kTorso));
    EXPECT_EQ(piece->model, instance.getModelPtr());
    const int32_t bones = instance.getSkeletonPtr()->boneCount;
    // The piece copies the matrices of the whole skeleton, not just the bones of the parts it
    // took.
    ASSERT_EQ(piece->boneCount, bones);
    for (int32_t b = 0; b < bones; ++b) {
        for (int32_t r = 0; r < 3; ++r) {
            for (int32_t c = 0; c < 4; ++c) {
                EXPECT_EQ(piece->boneMatrices[b].m[r][c], instance.boneMatrices[b].m[r][c]) << b;
            }
        }
    }
    for (int32_t p = 0; p < kMaxDeformableParts; ++p) {
        EXPECT_EQ(piece->partFlags[p], p == kLeftArm || p == kLeftHand ? 1 : 0) << p;
    }

    // A part already gone and numbers outside the model change nothing.
    CBodyPart* const other = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1);
    // kLeftArm was cut from this instance above, and kPartCount is the first number past the
    // biped's parts. A refused part must leave the piece without a model, as if nothing had been
    // asked.
    for (const int32_t part : {kLeftArm, -1, kPartCount, 99, 100, 5000}) {
        CBodyPart::dismemberFrom(other, &instance, part);
        EXPECT_EQ(other->model, nullptr) << part;
    }
    CBodyPart::launch(other);
    EXPECT_EQ(other->life, 0.0f) << "nothing to throw";
    // The instance's part removal without a piece still hides the part.
    instance.detachPart(nullptr, kHead);
    // Passing no piece simply loses the part: it is hidden, and no pool entry receives it.
    EXPECT_FALSE(instance.getPartStatus(kHead));
}

TEST_F(BodyPartTest, APartOfAnotherModelIsRefusedWithAWarning) {
    CDeformableModelInstance biped;
    CDeformableModelInstance rig;
    bind(biped);
    bind(rig, "rig");
    CBodyPart* const piece = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1);
    // The first cut fixes the piece's model; from then on, only parts of that model can join it,
    // because one set of bone matrices serves all its parts.
    CBodyPart::dismemberFrom(piece, &biped, kHead);
    // The log is open just for the refused call, so the text read back comes from that call, and
    // it is closed before the file is read.
    setDebugLogFile("debug.log");
    CBodyPart::dismemberFrom(piece, &rig, 1);
    setDebugLogFile(nullptr);
    // The refusal concerns the piece alone: the part is hidden on its instance before or despite
    // the warning, so it ends up on neither.
    EXPECT_FALSE(rig.getPartStatus(1)) << "the part stays hidden on the character";
    EXPECT_EQ(piece->partFlags[1], 0);
    EXPECT_EQ(piece->model, biped.getModelPtr());
    const std::string log = readFile(folder.path() + "/debug.log");
    // The log is a text file: its lines end in CR LF.
    EXPECT_NE(log.find("BODYPART WARNING: Tried to dismember from model 'rig',\r\n  but body part was already setup "
                       "with model 'biped'\r\n"),
              std::string::npos)
        << log;
}

TEST_F(BodyPartTest, ASkeletonOverTheLimitKeepsTheFirstBonesAndIsReportedOnce) {
    constexpr int32_t kLargeSkeleton = 120;
    CDeformableModelInstance instance;
    bind(instance);
    CSkeleton* const skeleton = instance.getSkeletonPtr();
    // The skeleton's count is overwritten in place and must be put back before the test ends.
    const int32_t realBones = skeleton->boneCount;
    // The instance as one bound to a skeleton of 120 bones, its matrices current.
    instance.boneCount = kLargeSkeleton;
    // The new count has to be set first, since the buffers must have room for the 120 matrices
    // written next.
    instance.allocBoneBuffers();
    for (int32_t b = 0; b < kLargeSkeleton; ++b) {
        // Each matrix carries its own bone number as its x translation, so a copied matrix can be
        // recognised later.
        instance.boneMatrices[b].m[0][3] = static_cast<float>(b);
    }
    instance.matrixState = 1;
    skeleton->boneCount = kLargeSkeleton;
    setDebugLogFile("debug.log");
    CBodyPart* const first = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1);
    CBodyPart::dismemberFrom(first, &instance, kHead);
    CBodyPart* const second = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1);
    CBodyPart::dismemberFrom(second, &instance, kLeftArm);
    setDebugLogFile(nullptr);
    CBodyPart::launch(first);
    EXPECT_EQ(first->bounds.max.x, 1.0f) << "parts that cannot be placed get the default box";
    // The eye stands 10 in front of the piece on its -z side, where it would be in view; the empty
    // draw list therefore comes from the missing matrices.
    lookFrom(kOverGrass - CVector{0.0f, 0.0f, 10.0f});
    first->render();
    EXPECT_TRUE(vyxnull::lists().empty()) << "never drawn with matrices it does not hold";
    skeleton->boneCount = realBones;

    EXPECT_EQ(first->boneCount, kBodyPartBones);
    // The last matrix kept is number 104, and its label shows that the first 105 were copied in
    // order.
    EXPECT_EQ(first->boneMatrices[kBodyPartBones - 1].m[0][3], static_cast<float>(kBodyPartBones - 1));
    const std::string log = readFile(folder.path() + "/debug.log");
    const std::string warning = "BODYPART WARNING: model 'biped' has 120 bones; body parts keep only the first 105";
    const size_t at = log.find(warning);
    EXPECT_NE(at, std::string::npos) << log;
    // Searches on from just past the first match, so the second cut must have stayed quiet. If
    // there was no match, at + 1 wraps round to 0, the search again finds nothing, and only the
    // check above fails.
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "reported once";
}

TEST_F(BodyPartTest, LaunchCentresThePiecesPartsAndThrowsIt) {
    struct SCase {
        const char* what;
        int32_t part;
        float yaw;
        CVector centre;
    };
    // The head's box (-0.5, 0, -0.5)..(0.5, 1, 0.5) hangs from its bone at (0, 5, 0); the arm's
    // (-0.5, -0.5, -0.5)..(0.5, 0.5, 0.5) from (-1.5, 4, 0).
    const SCase cases[] = {
        {"head, facing +z", kHead, 0.0f, {0.0f, 5.5f, 0.0f}},
        {"arm, facing +z", kLeftArm, 0.0f, {-1.5f, 4.0f, 0.0f}},
        {"arm, turned a quarter", kLeftArm, kPi / 2.0f, {-1.5f, 4.0f, 0.0f}},
    };
    // Launch moves the piece from the character's origin to the middle of its parts. The head's
    // box centre is 0.5 above its bone at y 5, so a character at (20, 2, 20) throws it from (20,
    // 7.5, 20). Each case binds a new biped because the arm is cut twice.
    for (const SCase& c : cases) {
        CDeformableModelInstance& instance = instances.emplace_back();
        bind(instance);
        const CVector at{20.0f, 2.0f, 20.0f};
        const CVector velocity{0.0f, 8.0f, 1.0f};
        CBodyPart* const piece = spawnBodyPart(at, {0.0f, c.yaw, 0.0f}, &velocity, nullptr, 1);
        CBodyPart::dismemberFrom(piece, &instance, c.part);
        CBodyPart::launch(piece);
        // Minimum and maximum adding up to 0 means that the box is centred on the piece's
        // position, which the spin then turns about.
        EXPECT_NEAR(piece->bounds.min.x + piece->bounds.max.x, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(piece->bounds.min.y + piece->bounds.max.y, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(piece->bounds.max.y, 0.5f, 1e-5f) << c.what;
        // The expected centre is turned with the engine's own setAngles, so the test does not
        // depend on which way a positive yaw goes.
        CMatrix turn;
        turn.setAngles(CVector{0.0f, c.yaw, 0.0f});
        CVector moved;
        turn.transform(moved, c.centre);
        EXPECT_NEAR(piece->position.x, at.x + moved.x, 1e-4f) << c.what;
        EXPECT_NEAR(piece->position.y, at.y + moved.y, 1e-4f) << c.what;
        EXPECT_NEAR(piece->position.z, at.z + moved.z, 1e-4f) << c.what;
        // The given speed is about 8.06, above the minimum of 3, so launch passes it on unscaled.
        EXPECT_EQ(piece->velocity.y, 8.0f) << c.what;
        EXPECT_EQ(piece->life, kBodyPartLife) << c.what;
        EXPECT_TRUE(piece->moving) << c.what;
        EXPECT_LE(std::fabs(piece->spin.x), 5.0f * kPi) << c.what;
        EXPECT_LE(std::fabs(piece->spin.y), 9.0f * kPi) << c.what;
        EXPECT_LE(std::fabs(piece->spin.z), 5.0f * kPi) << c.what;
        EXPECT_EQ(piece->lastHitPosition.y, piece->position.y) << c.what;
        EXPECT_EQ(piece->currentRoom, 0) << c.what;
        EXPECT_FALSE(piece->lightsGathered()) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Flight, thuds and rest

TEST_F(BodyPartTest, AFlyingPieceThudsOnGrassBleedsAndComesToRest) {
    CSoundCallLog sounds;
    // With this in place gGore is the log, so the flight is driven by updateBodyParts directly
    // rather than through the gore update.
    BloodLog blood;
    CBodyPart* const torso = cut(kTorso, kOverGrass, {0.0f, 4.0f, 0.0f});
    const int32_t frames = flyUntilRest(*torso);
    ASSERT_GT(frames, 0) << "the torso rests";
    EXPECT_LT(frames, 300);
    // Needed because flyUntilRest also returns when the life has run out.
    EXPECT_GT(torso->life, 0.0f) << "it stopped before its life ran out";
    EXPECT_GT(torso->restTime, kBodyPartRestSeconds);
    EXPECT_GT(torso->position.y, kGrassY - 0.01f) << "on the grass, not through it";
    EXPECT_LT(torso->position.y, kGrassY + 3.0f);
    ASSERT_FALSE(sounds.played.empty()) << "the landing thuds";
    // The torso's box is 2 x 4 x 2: any landing over 20 / 16 = 1.25 in speed plays at the cap.
    EXPECT_EQ(sounds.played[0], "bodypart-dt.wav @ 1.500000");
    EXPECT_EQ(sounds.owners[0], torso);
    EXPECT_NEAR(sounds.positions[0].y, kGrassY, 0.05f) << "where it hit";
    for (const std::string& play : sounds.played) {
        // rfind with position 0 can match only at the start, so this is a test for the prefix;
        // later bounces are weaker and may have other volumes.
        EXPECT_EQ(play.rfind("bodypart-dt.wav @ ", 0), 0u) << play;
    }
    ASSERT_FALSE(blood.drops.empty()) << "a fast piece drips";
    for (const SDrop& drop : blood.drops) {
        EXPECT_EQ(drop.bloodType, 1);
        // The drip passes a real zero velocity: a null pointer would have been logged as (99, 99,
        // 99).
        EXPECT_EQ(drop.velocity.length(), 0.0f);
    }
    // At rest it stays where it is.
    const CVector resting = torso->position;
    // A resting piece must neither sink nor go on dripping, so position and drop count are taken
    // before 30 more frames.
    const size_t drops = blood.drops.size();
    for (int32_t f = 0; f < 30; ++f) {
        updateBodyParts(kStep);
    }
    EXPECT_EQ(torso->position.y, resting.y);
    EXPECT_EQ(blood.drops.size(), drops);
}

TEST_F(BodyPartTest, ImpactSoundsByGroundTypeAndStrength) {
    struct SCase {
        int32_t groundType;
        const char* code;
    };
    // A null code means silence. The numbers 99 and -3 belong to no ground type and must be silent
    // too, rather than pick a sound from outside the known ones.
    const SCase cases[] = {
        {GROUND_DEFAULT, "ct"}, {GROUND_CONCRETE, "ct"}, {GROUND_BRICK, "ct"},   {GROUND_DIRT, "dt"},
        {GROUND_GRASS, "dt"},   {GROUND_LEAVES, "dt"},   {GROUND_SNOW, "dt"},    {GROUND_METAL, "mt"},
        {GROUND_WOOD, "wd"},    {GROUND_CARPET, "wd"},   {GROUND_MARBLE, "mb"},  {GROUND_MUD, "dt"},
        {GROUND_BLOOD, "dt"},   {GROUND_FLESH, "dt"},    {GROUND_GRAVEL, "gr"},  {GROUND_NONE, nullptr},
        {GROUND_WATER, nullptr}, {GROUND_GLASS, nullptr}, {GROUND_RAIL, nullptr}, {99, nullptr},
        {-3, nullptr},
    };
    const CVector up{0.0f, 1.0f, 0.0f};
    // A unit box hitting at speed 100: impact 100, the volume capped at 1.5.
    const auto hit = [&](const int32_t groundType, const int32_t bloodType, const float speed) {
        CBodyPart* const piece = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, bloodType);
        piece->bounds.min.set(-0.5f, -0.5f, -0.5f);
        piece->bounds.max.set(0.5f, 0.5f, 0.5f);
        piece->velocity.set(0.0f, -speed, 0.0f);
        // The last hit is put 5 away because hits within 1.0 of it count as lying in place and
        // make no sound.
        piece->lastHitPosition = piece->position + CVector{0.0f, 5.0f, 0.0f};
        piece->hitGroundType = groundType;
        // A false result means that the piece is not stopped by the surface but bounces off it;
        // coming to rest is handled through the moving flag.
        EXPECT_FALSE(piece->onHit(up)) << "a piece always bounces";
        return piece;
    };
    for (const SCase& c : cases) {
        CSoundCallLog sounds;
        hit(c.groundType, 1, 100.0f);
        if (c.code == nullptr) {
            EXPECT_TRUE(sounds.played.empty()) << c.groundType;
        } else {
            ASSERT_EQ(sounds.played.size(), 1u) << c.groundType;
            EXPECT_EQ(sounds.played[0], std::string("bodypart-") + c.code + ".wav @ 1.500000") << c.groundType;
        }
    }
    struct SStrength {
        int32_t bloodType;
        float speed;
        const char* sound;
    };
    // The box has volume 1, so impact equals speed: 20 is still silent, 40 plays at 0.825, and 100
    // reached the cap of 1.5 above. Blood types other than 1 are silent even at 100.
    const SStrength strengths[] = {
        {1, 40.0f, "bodypart-dt.wav @ 0.825000"},
        {1, 20.0f, nullptr},
        {1, 5.0f, nullptr},
        {2, 100.0f, nullptr},
        {0, 100.0f, nullptr},
    };
    for (const SStrength& s : strengths) {
        CSoundCallLog sounds;
        CBodyPart* const piece = hit(GROUND_GRASS, s.bloodType, s.speed);
        EXPECT_EQ(piece->restTime, 0.0f);
        // The place of the hit is remembered whether or not a sound was played.
        EXPECT_EQ(piece->lastHitPosition.y, piece->position.y);
        if (s.sound == nullptr) {
            EXPECT_TRUE(sounds.played.empty()) << s.bloodType << " at " << s.speed;
        } else {
            ASSERT_EQ(sounds.played.size(), 1u);
            EXPECT_EQ(sounds.played[0], s.sound);
        }
    }
}

TEST_F(BodyPartTest, AFifthImpactSoundStopsTheFirst) {
    CSoundCallLog sounds;
    const CVector up{0.0f, 1.0f, 0.0f};
    CBodyPart* const piece = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1);
    // The box is 2 x 2 x 2, volume 8, so a speed of 30 gives an impact of 240, far over the level
    // at which sounds begin.
    piece->bounds.min.set(-1.0f, -1.0f, -1.0f);
    piece->bounds.max.set(1.0f, 1.0f, 1.0f);
    piece->velocity.set(0.0f, -30.0f, 0.0f);
    piece->hitGroundType = GROUND_METAL;
    for (int32_t i = 0; i < 6; ++i) {
        // Each hit is 2.0 from the one before, beyond the 1.0 within which a repeat hit is silent,
        // so all six play.
        piece->position.y = static_cast<float>(i) * 2.0f;
        piece->onHit(up);
    }
    ASSERT_EQ(sounds.played.size(), 6u);
    // Four sounds may play at once. The slots are reused in turn, so play five stops handle 1 and
    // play six handle 2, while the first four stop nothing.
    EXPECT_EQ(sounds.killed, (std::vector<int32_t>{1, 2})) << "the fifth and sixth stop the first and second";
}

TEST_F(BodyPartTest, HitsInPlaceHalveTheSpinAndStopThePieceAfterTwoThirdsOfASecond) {
    CSoundCallLog sounds;
    const CVector up{0.0f, 1.0f, 0.0f};
    CBodyPart* const piece = spawnBodyPart(kOverGrass, {}, nullptr, nullptr, 1);
    piece->moving = true;
    piece->spin.set(8.0f, 16.0f, -32.0f);
    piece->velocity.set(0.0f, -30.0f, 0.0f);
    piece->lastHitPosition = piece->position;
    for (int32_t hit = 1; hit <= 20; ++hit) {
        // Twenty steps of 0.045 add up to 0.9, so every hit stays within 1.0 of the starting point
        // and counts as being in place.
        piece->position.x += 0.9f / 20.0f;
        piece->onHit(up);
        // Each hit in place adds one frame of 1/30 s to the rest time. After 19 hits it is 0.633
        // and the piece still moves; the twentieth brings it to 0.667, past the limit.
        EXPECT_EQ(piece->moving, hit < 20) << "hit " << hit;
    }
    // The spin is halved by every one of the 20 hits, the last included, and 2 to the power 20 is
    // 1048576.
    EXPECT_FLOAT_EQ(piece->spin.x, 8.0f / 1048576.0f);
    EXPECT_FLOAT_EQ(piece->spin.z, -32.0f / 1048576.0f);
    EXPECT_TRUE(sounds.played.empty()) << "hits within 1.0 of the last make no sound";
    // A hit 1.0 away starts the count again.
    piece->position.x += 1.0f;
    piece->onHit(up);
    EXPECT_EQ(piece->restTime, 0.0f);
}

TEST_F(BodyPartTest, WaterIsSilentAndAPieceOnAFaceSwitchedOffFalls) {
    CSoundCallLog sounds;
    CBodyPart* const head = cut(kHead, kOverWater, {0.0f, 2.0f, 0.0f});
    ASSERT_GT(flyUntilRest(*head), 0);
    // The head's centred box reaches 0.5 below its position, so lying flat on the water pad it
    // sits at about y 1; the tolerance allows for a tilted rest.
    EXPECT_NEAR(head->position.y, kWaterY + 0.5f, 0.6f);
    EXPECT_TRUE(sounds.played.empty()) << "water makes no sound";

    CBodyPart* const arm = cut(kLeftArm, kOverLedge, {0.0f, 1.0f, 0.0f});
    ASSERT_GT(flyUntilRest(*arm), 0);
    EXPECT_GT(arm->position.y, kLedgeY - 0.01f) << "resting on the ledge";
    EXPECT_LT(arm->position.y, kLedgeY + 1.5f);
    // Kept for two checks: that rest holds the height, and that the later fall goes straight down.
    const CVector onLedge = arm->position;
    for (int32_t f = 0; f < 10; ++f) {
        updateBodyParts(kStep);
    }
    EXPECT_EQ(arm->position.y, onLedge.y) << "nothing moves a resting piece";

    // The result 1 shows that the command was carried out; without this check a misspelt name
    // would look like a piece that failed to fall.
    ASSERT_EQ(gEventList->runCommand("enableSetGeometry(room000, ledge, false)"), 1);
    // One update is enough for a resting piece to notice that the face under it is switched off.
    updateBodyParts(kStep);
    EXPECT_TRUE(arm->moving) << "it drops once the ledge is gone";
    // The fall starts with a fresh life of its own, still whole after this first update.
    EXPECT_EQ(arm->life, kBodyPartDropLife);
    ASSERT_GT(flyUntilRest(*arm), 0);
    // The grass pad ends at z 32, so the bare floor at y 0 lies under the ledge.
    EXPECT_LT(arm->position.y, 2.0f) << "down on the floor";
    EXPECT_GT(arm->position.y, -0.01f);
    EXPECT_NEAR(arm->position.x, onLedge.x, 0.5f) << "straight down";
}

TEST_F(BodyPartTest, DorvelFlagFreezesAndHidesBloodTypeOnePiecesButBlastsStillReachThem) {
    CBodyPart* const red = cut(kLeftArm, kOverGrass, {0.0f, 10.0f, 0.0f}, 1);
    CBodyPart* const green = cut(kRightArm, kOverGrass + CVector{4.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 2);
    // Set only after both cuts, so the two pieces start out alike and differ in blood type alone.
    gGame->dorvelFlag = 1;
    const CVector redAt = red->position;
    const CVector greenAt = green->position;
    updateBodyParts(kStep);
    EXPECT_EQ(red->position.y, redAt.y) << "frozen";
    // The life does not run down while the piece is frozen, so it cannot expire unseen.
    EXPECT_EQ(red->life, kBodyPartLife);
    EXPECT_GT(green->position.y, greenAt.y) << "other blood types fly on";
    EXPECT_FALSE(red->isShown());
    EXPECT_TRUE(green->isShown());

    lookFrom(kOverGrass - CVector{0.0f, 0.0f, 12.0f});
    red->render();
    EXPECT_TRUE(vyxnull::lists().empty()) << "not drawn";
    // The green piece is the control: it is drawn from the same view, so the empty list for the
    // red one is due to the flag.
    green->render();
    EXPECT_FALSE(vyxnull::lists().empty());

    // Clears the upward launch speed of 10, so the speed checked next comes from the blast alone.
    red->velocity.set(0.0f, 0.0f, 0.0f);
    // The blast goes off 2 behind the piece on its -z side, which is why the thaw should carry it
    // towards +z.
    blastBodyParts(redAt + CVector{0.0f, 0.0f, -2.0f}, 5.0f);
    EXPECT_GE(red->velocity.y, 20.0f) << "the blast reaches a hidden piece";
    gGame->dorvelFlag = 0;
    updateBodyParts(kStep);
    EXPECT_GT(red->position.z, redAt.z) << "and it flies once shown again";
}

TEST_F(BodyPartTest, ABlastThrowsEveryPieceWithinItsRadiusUpAndAway) {
    const CVector centre{30.0f, 1.0f, 30.0f};
    struct SCase {
        const char* what;
        CVector offset;
        bool thrown;
    };
    // Distance is measured in all three axes: the diagonal offset is about 9.27 long and inside
    // the radius of 10, while 10.5 straight up is outside although its flat distance is 0.
    const SCase cases[] = {
        {"beside", {5.0f, 0.0f, 0.0f}, true},
        {"diagonal", {-6.0f, 1.0f, 7.0f}, true},
        {"at the edge", {0.0f, 0.0f, -9.99f}, true},
        {"just outside", {0.0f, 10.5f, 0.0f}, false},
        {"far", {20.0f, 0.0f, 0.0f}, false},
        {"at the centre", {0.0f, 0.0f, 0.0f}, true},
    };
    std::vector<CBodyPart*> pieces;
    for (const SCase& c : cases) {
        // Launch moves the head by its centre, about 5.5 up, so the exact offset is written over
        // the position afterwards.
        CBodyPart* const piece = cut(kHead, centre + c.offset, {0.0f, 0.0f, 0.0f});
        // Resting where it is, as if it had landed there.
        piece->position = centre + c.offset;
        piece->moving = false;
        piece->restTime = 0.5f;
        piece->velocity.set(0.0f, 0.0f, 0.0f);
        pieces.push_back(piece);
    }
    blastBodyParts(centre, 10.0f);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SCase& c = cases[i];
        const CBodyPart& piece = *pieces[i];
        if (!c.thrown) {
            EXPECT_FALSE(piece.moving) << c.what;
            EXPECT_EQ(piece.velocity.length(), 0.0f) << c.what;
            continue;
        }
        EXPECT_TRUE(piece.moving) << c.what;
        EXPECT_EQ(piece.life, kBodyPartLife) << c.what;
        EXPECT_EQ(piece.restTime, 0.0f) << c.what;
        EXPECT_GE(piece.velocity.y, 20.0f) << c.what;
        EXPECT_LE(piece.velocity.y, 25.0f) << c.what;
        // The throw restarts the bookkeeping of hits at the present position, along with rest time
        // and life.
        EXPECT_EQ(piece.lastHitPosition.x, piece.position.x) << c.what;
        const float flat = horizontalLength(piece.velocity);
        // Right at the centre there is no direction to push in: the piece goes straight up, with
        // no sideways speed and no division by zero. Leaving here also keeps the cosine below from
        // dividing by zero.
        if (c.offset.x == 0.0f && c.offset.z == 0.0f) {
            EXPECT_EQ(flat, 0.0f) << c.what;
            continue;
        }
        EXPECT_GE(flat, 10.5f - 1e-4f) << c.what;
        EXPECT_LE(flat, 12.5f + 1e-4f) << c.what;
        // The cosine between the flat velocity and the flat offset; 1 means the same heading. For
        // the offset (-6, 1, 7), the throw must go along (-6, 7) in x and z.
        const float along = (piece.velocity.x * c.offset.x + piece.velocity.z * c.offset.z) /
                            (flat * std::sqrt(c.offset.x * c.offset.x + c.offset.z * c.offset.z));
        EXPECT_NEAR(along, 1.0f, 1e-4f) << c.what << ": straight away from the centre";
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(BodyPartTest, DrawsOnlyPiecesInAVisibleRoomInViewAndLargeEnough) {
    const CVector eye{32.0f, 8.0f, 1.0f};
    // This piece is drawn first, to show that the view works before each case below takes away one
    // reason for drawing it.
    CBodyPart* const near = cut(kTorso, eye + CVector{0.0f, 0.0f, 20.0f}, {0.0f, 5.0f, 0.0f});
    lookFrom(eye);
    renderBodyParts();
    EXPECT_FALSE(vyxnull::lists().empty()) << "a piece in view is drawn";
    EXPECT_EQ(CMini3D::matrixDepth, 0) << "its transform is popped";
    EXPECT_TRUE(near->lightsGathered()) << "a flying piece gathers its lights";

    struct SCase {
        const char* what;
        CVector at;
        int32_t room;
    };
    // Each case fails on one ground. At 1500 the piece is still inside the depth range of 1600 set
    // by lookFrom, so it is dropped for being too small on screen; the last one stands in plain
    // view but has no room.
    const SCase cases[] = {
        {"behind the camera", eye + CVector{0.0f, 0.0f, -10.0f}, 0},
        {"far beyond", eye + CVector{0.0f, 0.0f, 1500.0f}, 0},
        {"in no room", eye + CVector{0.0f, 0.0f, 20.0f}, -1},
    };
    for (const SCase& c : cases) {
        near->position = c.at;
        near->currentRoom = c.room;
        vyxnull::clearCalls();
        renderBodyParts();
        EXPECT_TRUE(vyxnull::lists().empty()) << c.what;
        // A piece that is skipped must leave the matrix stack as balanced as one that is drawn.
        EXPECT_EQ(CMini3D::matrixDepth, 0) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// The scene: a character's arm cut off by the game's own calls, flying through the gore update

TEST_F(BodyPartTest, ASeveredLimbFliesThudsAndRestsThroughTheGoreUpdate) {
    CSoundCallLog sounds;
    Victim victim;
    victim.position = CVector{16.0f, kGrassY, 16.0f};
    victim.motion.setModelName("biped");
    victim.setup();
    victim.motion.setMotionByName("stand", 0.0f);
    victim.updateBoundingBox();
    victim.bloodType = 1;
    // Makes the hand a child of the arm, without which severing the arm would not be shown to take
    // the hand along.
    victim.setPartParent(4, kRightArm);
    const CVector throwVelocity{6.0f, 12.0f, 0.0f};
    ASSERT_TRUE(victim.severPartFlying(kRightArm, &throwVelocity, 0, 1));
    EXPECT_FALSE(victim.motion.getPartStatus(kRightArm));
    ASSERT_EQ(gBodyPartPool.usedCount, 1);
    CBodyPart& arm = gBodyPartPool.entries[0];
    EXPECT_EQ(arm.partFlags[kRightArm], 1);
    EXPECT_EQ(arm.partFlags[4], 1) << "the hand hangs from the arm and goes with it";

    // The part removal of the model instance spawns blood type 1 too.
    CBodyPart* const head = victim.motion.dismemberPart(kHead, victim.position, victim.angles, nullptr, &victim);
    // The removal takes the next free entry and has already launched the piece, as its moving flag
    // shows, so no separate launch call is needed.
    ASSERT_EQ(head, &gBodyPartPool.entries[1]);
    EXPECT_EQ(head->bloodType, 1);
    EXPECT_TRUE(head->moving);

    float highest = arm.position.y;
    int32_t restFrame = -1;
    for (int32_t f = 1; f <= 300 && restFrame < 0; ++f) {
        // No BloodLog is alive here, so this is the real gore object, and its update has to drive
        // the body parts by itself.
        gGore->update();
        highest = std::max(highest, arm.position.y);
        if (!arm.moving) {
            restFrame = f;
        }
    }
    EXPECT_GT(highest, 4.0f) << "it flew up first";
    ASSERT_GT(restFrame, 0) << "the arm came to rest";
    // The arm starts near x 16 plus its own offset from the body, so passing 18 needs the sideways
    // part of the throw.
    EXPECT_GT(arm.position.x, 18.0f) << "thrown along +x";
    EXPECT_GT(arm.position.y, kGrassY - 0.01f);
    EXPECT_LT(arm.position.y, kGrassY + 2.0f);
    bool thudded = false;
    for (size_t i = 0; i < sounds.played.size(); ++i) {
        // The head lands on the grass as well, so the owner is compared to make sure that the thud
        // is the arm's.
        thudded = thudded || (sounds.owners[i] == &arm && sounds.played[i].rfind("bodypart-dt.wav @ ", 0) == 0);
    }
    EXPECT_TRUE(thudded) << "the arm thuds on the grass";
    gGore->reset();
    EXPECT_EQ(gBodyPartPool.usedCount, 0);
}

}  // namespace
