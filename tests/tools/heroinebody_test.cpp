// The heroine's body as the game ships it: her generated skeleton, model and hair read back by the
// engine's own loaders, and her real set-up run on them.
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/bonesim.h"
#include "core/anim/skeleton.h"
#include "core/characters/heroine/mainchar.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "tools/heroine/heroinebody.h"
#include "tools/heroine/heroinegame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using heroinegame::heroBoneIndex;
using heroinegame::heroBones;

// Generated once and kept for the whole run, since each fixture test writes the same path and
// bytes pairs into its own folder.
const std::vector<std::pair<std::string, std::string>>& gameFiles() {
    static const std::vector<std::pair<std::string, std::string>> files = heroinegame::gameHeroFiles("kessa");
    return files;
}

// Names her code and the characters' code look up, each with the code that asks.
struct SAskedBone {
    // Kept in the spelling listed for the asking code, mixed capitals included, because the lookup
    // has to succeed with exactly that text.
    const char* name;
    // Used only in the failure message, to show which feature would lose its bone.
    const char* askedBy;
};
const SAskedBone kAskedBones[] = {
    {"bip01 head", "character look-at"},      {"Bip01 spine1", "gesture branch root"},
    {"Bip01 Neck", "camera neck"},            {"bip01 lowlip", "lip bones"},
    {"bip01 uplip", "lip bones"},             {"bip01 corners", "lip bones"},
    {"bip01 jaw", "lip bones (second name)"}, {"Bip01 L Forearm", "arm chain spelling"},
    {"Bip01 R Forearm", "arm chain spelling"}, {"Bip01 L Foot", "footsteps"},
    {"Bip01 R Foot", "footsteps"},
};

// The vertices of the model's packets as written: the point each influence places, the normal,
// the texture coordinates.
struct SWrittenVertex {
    // One point per influence, with the bone's rest point already added, so that points stored
    // relative to different bones can be compared.
    std::vector<std::array<float, 3>> placed;
    std::array<float, 3> normal;
    float u;
    float v;
};

// Copies the bytes because an offset into a string need not be aligned for a float. Nothing checks
// the range, so the caller must make sure that four bytes remain.
float readFloat(const std::string& bytes, const size_t at) {
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

int32_t readInt(const std::string& bytes, const size_t at) {
    int32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Decodes 128-byte vertex records: influence count at 0, a 12-byte position per influence from 4,
// normal at 68, bone numbers from 80, texture coordinates at 96 and 100. Bone numbers have 16
// bytes before the coordinates begin, so four influences fit. The offsets must change together
// with the writer's layout.
std::vector<SWrittenVertex> packetVertices(const modelwriter::SPacketDesc& packet) {
    std::vector<SWrittenVertex> out;
    // Takes only whole records: 300 bytes would give two vertices and leave the last 44 bytes
    // unread.
    for (size_t at = 0; at + 128 <= packet.vertexBytes.size(); at += 128) {
        SWrittenVertex v;
        const int32_t count = readInt(packet.vertexBytes, at);
        for (int32_t i = 0; i < count; ++i) {
            // For the second influence, i = 1, the bone number is at byte 84 and the position
            // starts at byte 16.
            const int32_t bone = readInt(packet.vertexBytes, at + 80 + 4 * i);
            // Positions are stored relative to the influencing bone, so its rest point is added to
            // bring them into one common space.
            const std::array<float, 3> origin = heroinegame::heroRestPoint(bone);
            v.placed.push_back({readFloat(packet.vertexBytes, at + 4 + 12 * i) + origin[0],
                                readFloat(packet.vertexBytes, at + 8 + 12 * i) + origin[1],
                                readFloat(packet.vertexBytes, at + 12 + 12 * i) + origin[2]});
        }
        v.normal = {readFloat(packet.vertexBytes, at + 68), readFloat(packet.vertexBytes, at + 72),
                    readFloat(packet.vertexBytes, at + 76)};
        v.u = readFloat(packet.vertexBytes, at + 96);
        v.v = readFloat(packet.vertexBytes, at + 100);
        out.push_back(v);
    }
    return out;
}

// A folder with her generated files and her skin's name in the texture cache.
class HeroineBodyTest : public HeroineRoomFixture {
protected:
    // The base set-up runs first, and the skin's name and her files are in place before a test
    // asks for the skeleton or model.
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        addColourTexture(heroinegame::kSkinTexture, 0xFF808080);
        for (const auto& [path, bytes] : gameFiles()) {
            folder.write(path, bytes);
        }
        heroesWritten = true;
    }

    // Her real set-up as the mission runs it, standing in the middle of a room. Set-up needs her
    // motions ("jump", the attacks, the blends), which the skeleton's generator adds.
    bool setUpHeroine(CMainCharacter& hero) {
        // Worked out once per run, because it generates a whole skeleton just to see whether it
        // has motions.
        static const bool hasMotions = !heroinegame::gameHeroSkeleton().motions.empty();
        if (!hasMotions) {
            // Reports back instead of skipping here: GTEST_SKIP returns from the function it
            // stands in, so each test has to do that itself.
            return false;
        }
        loadRoom();
        addColourTexture(heroinegame::kSkinTexture, 0xFF808080);
        setUpHero(hero, vec3(32.0f, 0.0f, 32.0f));
        // The tests read bone positions and the bounding box straight after this, so the pose is
        // brought up to date first.
        hero.motion.updatePose();
        return true;
    }
};

}  // namespace

TEST_F(HeroineBodyTest, SkeletonLoadsWithEveryBoneHerCodeNamesParentsFirst) {
    CSkeleton* const skeleton = getSkeleton("kessa.skl");
    ASSERT_NE(skeleton, nullptr);
    // Asserted before the loop, which uses the loaded skeleton's bone numbers to index the
    // generator's table.
    ASSERT_EQ(skeleton->boneCount, static_cast<int32_t>(heroBones().size()));
    EXPECT_LE(skeleton->boneCount, 105);
    for (int32_t b = 0; b < skeleton->boneCount; ++b) {
        EXPECT_STREQ(skeleton->bones[b].name, heroBones()[static_cast<size_t>(b)].name);
        // With parents numbered below their children, a single pass in index order can place each
        // bone after the one it hangs from.
        EXPECT_LT(skeleton->bones[b].parent, b) << skeleton->bones[b].name << ": parent after child";
        // Ties a negative parent to bone 0 in both directions: the root must have none, and no
        // other bone may lack one.
        EXPECT_EQ(skeleton->bones[b].parent < 0, b == 0) << skeleton->bones[b].name << ": one root";
    }
    // The attach points' fixed numbers.
    const std::pair<int32_t, const char*> fixed[] = {{0, "Bip01 Pelvis"}, {2, "Bip01 L Thigh"},
                                                     {3, "Bip01 R Thigh"}, {7, "Bip01 Spine2"}};
    for (const auto& [index, name] : fixed) {
        EXPECT_STREQ(skeleton->bones[index].name, name);
    }
    for (const SAskedBone& asked : kAskedBones) {
        EXPECT_GE(skeleton->findBone(asked.name, 0), 0) << asked.name << " (" << asked.askedBy << ")";
    }
    // Every row says which code asks for it, or none for bones only her mesh and hair use.
    std::set<std::string> names;
    for (const heroinegame::SHeroBone& row : heroBones()) {
        // insert() reports false for a name already in the set. Bones are looked up by name, so
        // two rows with the same name could not be told apart.
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        EXPECT_NE(row.askedBy, nullptr);
    }
}

TEST_F(HeroineBodyTest, GripBonesHangFromTheHandsWithNoOffset) {
    CSkeleton* const skeleton = getSkeleton("kessa.skl");
    CDeformableModel* const model = getDeformableModel("kessa.dfm");
    ASSERT_NE(model, nullptr);
    const std::pair<int32_t, const char*> grips[] = {{heroinegame::kLeftGripBone, "Bip01 L Hand"},
                                                     {heroinegame::kRightGripBone, "Bip01 R Hand"}};
    for (const auto& [grip, hand] : grips) {
        // Checked first, since the grip number indexes both the skeleton's bones and the model's
        // offsets.
        ASSERT_LT(grip, skeleton->boneCount);
        EXPECT_EQ(skeleton->bones[grip].parent, skeleton->findBone(hand, 1)) << grip;
        // With a zero offset the grip sits exactly at the hand, so whatever is attached to it
        // needs no correction of its own.
        EXPECT_FLOAT_EQ(model->boneOffsets[grip].length(), 0.0f) << grip;
    }
}

TEST_F(HeroineBodyTest, ModelHasHerTwentyPartsEachOnItsBoneWithAPacket) {
    CDeformableModel* const model = getDeformableModel("kessa.dfm");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->lodCount, 1);
    EXPECT_STREQ(model->material.baseTexture.name, heroinegame::kSkinTexture);
    ASSERT_EQ(model->partCount, 20);
    EXPECT_LE(model->bonePacketCount, 300);
    for (const heroinegame::SHeroPart& row : heroinegame::heroParts()) {
        // Looked up by name, so this test doesn't depend on the order of parts in the file; the
        // number found is then used to match packets.
        const int32_t part = model->findPart(row.name, 0);
        ASSERT_GE(part, 0) << row.name;
        EXPECT_EQ(model->parts[part].bone, model->skeleton->findBone(row.bone, 1)) << row.name;
        const CBoundingBox3D& box = model->parts[part].bounds;
        // A part collapsed to a point or a line would still have a name and a bone, but its box
        // would have no width or height.
        EXPECT_GT(box.max.x - box.min.x, 0.01f) << row.name;
        EXPECT_GT(box.max.y - box.min.y, 0.01f) << row.name;
        // Counts the packets that point at this part; with none, the part would exist without any
        // geometry.
        int32_t packets = 0;
        for (int32_t p = 0; p < model->bonePacketCount; ++p) {
            packets += model->bonePackets[p].part == part ? 1 : 0;
        }
        EXPECT_GE(packets, 1) << row.name;
    }
}

// Each vertex's influences agree on where it sits at rest, its faces turn their fronts the way its
// normal points, its texture coordinates stay inside one cell of the skin, and its part's box holds
// it.
TEST(HeroineBody, PiecesAreClosedOutwardFacingAndTexturedFromOneCellEach) {
    // Works on the generator's output directly, without files or the engine's loaders, so a
    // failure here points at the generated geometry.
    const deformablewriter::SDeformableDesc model = heroinegame::gameHeroModel(heroinegame::gameHeroSkeleton());
    ASSERT_EQ(model.packets.size(), model.parts.size());
    // The width of one skin cell in texture coordinates. A cell of 64 texels on a skin of 512, for
    // instance, would be 0.125.
    const float cell = static_cast<float>(heroinegame::kSkinCellSize) / static_cast<float>(heroinegame::kSkinSize);
    for (const deformablewriter::SBonePacketDesc& packet : model.packets) {
        const deformablewriter::SModelPartDesc& part = model.parts.at(static_cast<size_t>(packet.part));
        // A part's bounds are relative to the rest point of its own bone, so this is subtracted
        // from each placed point before the comparison.
        const std::array<float, 3> origin = heroinegame::heroRestPoint(part.bone);
        const std::vector<SWrittenVertex> vertices = packetVertices(packet.packet);
        ASSERT_FALSE(vertices.empty()) << part.name;
        for (const SWrittenVertex& v : vertices) {
            ASSERT_FALSE(v.placed.empty()) << part.name;
            for (const auto& p : v.placed) {
                for (int32_t axis = 0; axis < 3; ++axis) {
                    // If the influences put a vertex in different places at rest, their blend
                    // would pull the surface out of shape even in the unposed body. The small
                    // tolerance covers float rounding.
                    EXPECT_NEAR(p[axis], v.placed[0][axis], 1e-4f) << part.name << ": influences disagree";
                    const float local = p[axis] - origin[axis];
                    // bounds holds the three minimums first and the three maximums after them,
                    // hence axis and axis + 3.
                    EXPECT_GE(local, part.bounds[axis] - 1e-4f) << part.name;
                    EXPECT_LE(local, part.bounds[axis + 3] + 1e-4f) << part.name;
                }
            }
            EXPECT_GT(v.u, 0.0f);
            EXPECT_LT(v.u, 1.0f);
            EXPECT_GT(v.v, 0.0f);
            EXPECT_LT(v.v, 1.0f);
        }
        for (const modelwriter::SFace& face : packet.packet.faces) {
            // at() throws on a face that names a vertex the packet doesn't have, instead of
            // reading past the end.
            const auto& a = vertices.at(static_cast<size_t>(face[0]));
            const auto& b = vertices.at(static_cast<size_t>(face[1]));
            const auto& c = vertices.at(static_cast<size_t>(face[2]));
            // Each triangle's corners share one cell.
            for (const SWrittenVertex* const corner : {&b, &c}) {
                // Dividing by the cell size and rounding down gives the cell's column or row: with
                // cells of 0.125, a coordinate of 0.30 gives 2.4 and so cell 2. A triangle across
                // two cells would pick up a neighbour's colours.
                EXPECT_EQ(std::floor(corner->u / cell), std::floor(a.u / cell)) << part.name;
                EXPECT_EQ(std::floor(corner->v / cell), std::floor(a.v / cell)) << part.name;
            }
            const auto& pa = a.placed[0];
            const auto& pb = b.placed[0];
            const auto& pc = c.placed[0];
            const float e1[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
            const float e2[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
            // The cross product of two edges, whose direction follows from the order of the
            // corners; swapping two corners would reverse it.
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            // Positive when the face looks the same way as its first corner's normal. A triangle
            // with no area gives 0 and fails as well.
            const float facing = n[0] * a.normal[0] + n[1] * a.normal[1] + n[2] * a.normal[2];
            EXPECT_GT(facing, 0.0f) << part.name << ": a face turned inward";
        }
    }
}

TEST_F(HeroineBodyTest, SetUpFindsEveryBodyBoneArmChainPartAndHairJoint) {
    CMainCharacter hero;
    if (!setUpHeroine(hero)) {
        GTEST_SKIP() << "her skeleton has no motions yet: set-up cannot run";
    }
    // Set-up looks her bones up by name, and a negative number marks one it didn't find.
    for (int32_t i = 0; i < kBodyBoneCount; ++i) {
        EXPECT_GE(hero.bodyBones[i], 0) << "body bone " << i;
    }
    EXPECT_EQ(hero.armChainsFound, 1);
    const CDeformableModel* const model = hero.motion.getModelPtr();
    // Listed in the same order as heroParts(), because the loop below pairs them by position. A
    // new or moved part has to change in both places.
    const int32_t parts[] = {hero.waistPart,       hero.rightHandPart,    hero.leftHandPart,     hero.leftArmPart,
                             hero.rightArmPart,    hero.leftShinPart,     hero.rightShinPart,    hero.leftThighPart,
                             hero.rightThighPart,  hero.leftEyePart,      hero.rightEyePart,     hero.mouthPart,
                             hero.leftForearmPart, hero.rightForearmPart, hero.headModelPart,    hero.torsoPart,
                             hero.leftEvilEyePart, hero.rightEvilEyePart, hero.evilHandPart,     hero.evilMouthPart};
    for (size_t i = 0; i < heroinegame::heroParts().size(); ++i) {
        // Stops at a part that wasn't found, before its negative number is used to ask for a name.
        ASSERT_GE(parts[i], 0) << heroinegame::heroParts()[i].name;
        EXPECT_STREQ(model->getPartName(parts[i]), heroinegame::heroParts()[i].name);
    }
    // The closed eyes and the evil parts start hidden; the open eyes show.
    for (const int32_t hidden : {hero.leftEvilEyePart, hero.rightEvilEyePart, hero.evilHandPart, hero.evilMouthPart}) {
        EXPECT_FALSE(hero.motion.getPartStatus(hidden));
    }
    EXPECT_TRUE(hero.motion.getPartStatus(hero.leftEyePart));
    EXPECT_EQ(hero.hairSim.jointCount, 3);
    EXPECT_EQ(hero.hairSim.collideBoneCount, 3);
    // Two fields hold the same bone, and below two hold the same part. Code may read either, so
    // they have to agree.
    EXPECT_EQ(hero.headBone, hero.bodyBones[kBodyHead]);
    EXPECT_EQ(hero.headPart, hero.headModelPart);
}

TEST_F(HeroineBodyTest, AttachPointsLandOnTheBonesTheyMean) {
    CMainCharacter hero;
    if (!setUpHeroine(hero)) {
        GTEST_SKIP() << "her skeleton has no motions yet: set-up cannot run";
    }
    const CSkeleton* const skeleton = hero.motion.getSkeletonPtr();
    // The sizes must match before the loop, which uses the attach point's number as an index into
    // the expected table.
    ASSERT_EQ(heroinegame::heroAttachPoints().size(), static_cast<size_t>(kAttachPointCount));
    for (int32_t point = 0; point < kAttachPointCount; ++point) {
        const heroinegame::SHeroAttachPoint& expected = heroinegame::heroAttachPoints()[static_cast<size_t>(point)];
        // Goes from the attach point to a slot in carryHands, and from the slot to a bone. Both
        // numbers are checked before they are used as an index.
        const int32_t hand = hero.attachHand(static_cast<EAttachPoint>(point));
        ASSERT_GE(hand, 0) << expected.name;
        EXPECT_STREQ(hero.carryHands[hand].name, expected.name);
        const int32_t bone = hero.carryHands[hand].bone;
        EXPECT_EQ(bone, expected.bone) << expected.name;
        ASSERT_GE(bone, 0) << expected.name;
        EXPECT_STREQ(skeleton->bones[bone].name, expected.boneName) << expected.name;
    }
    // A gun in her hand rides the hand, not the hips.
    const std::pair<EAttachPoint, int32_t> hands[] = {{kAttachLeftHand, kBodyLeftHand},
                                                      {kAttachRightHand, kBodyRightHand}};
    for (const auto& [point, body] : hands) {
        CVector grip;
        CVector palm;
        hero.motion.getBoneAbsolutePosition(grip, hero.carryHands[hero.attachHand(point)].bone);
        hero.motion.getBoneAbsolutePosition(palm, hero.bodyBones[body]);
        // Compares the posed positions, not just the parent links, so an offset from any source
        // would show up here.
        EXPECT_LT((grip - palm).length(), 1e-4f) << point;
    }
}

TEST_F(HeroineBodyTest, StandsAboutSixTallWithHerFeetOnTheGround) {
    CMainCharacter hero;
    if (!setUpHeroine(hero)) {
        GTEST_SKIP() << "her skeleton has no motions yet: set-up cannot run";
    }
    const CBoundingBox3D* const box = hero.motion.getBoundingBox();
    ASSERT_NE(box, nullptr);
    const float height = box->max.y - box->min.y;
    EXPECT_GE(height, 5.0f);
    EXPECT_LE(height, 7.0f);
    // She was placed at height 0, so the bottom of her box should be close to it; the tolerance
    // leaves room for her stance.
    EXPECT_NEAR(box->min.y, 0.0f, 0.3f) << "feet on the ground";
    // Her hull and her camera's neck fall back to these sizes.
    CVector neck;
    hero.motion.getBoneAbsolutePosition(neck, hero.bodyBones[kBodyNeck]);
    EXPECT_NEAR(neck.y, 5.0f, 0.6f);
    CVector leftFoot;
    CVector rightFoot;
    hero.motion.getBoneAbsolutePosition(leftFoot, hero.bodyBones[kBodyLeftFoot]);
    hero.motion.getBoneAbsolutePosition(rightFoot, hero.bodyBones[kBodyRightFoot]);
    // Guards against a mirrored body, which would still pass the height and name checks.
    EXPECT_LT(leftFoot.x, rightFoot.x) << "her left is -x";
}

// Her ponytail swings as she runs and comes back to hang behind her, clear of her back and head.
TEST_F(HeroineBodyTest, PonytailSwingsAndSettlesBehindHer) {
    CMainCharacter hero;
    if (!setUpHeroine(hero)) {
        GTEST_SKIP() << "her skeleton has no motions yet: set-up cannot run";
    }
    const int32_t tip = hero.motion.getSkeletonPtr()->findBone("Bip01 PonytailNub", 1);
    // Read before the hair has been simulated, so this is where the tip sits in the plain pose;
    // both halves of the test measure from it.
    CVector rest;
    hero.motion.getBoneAbsolutePosition(rest, tip);
    CVector displacement;
    displacement.set(0.0f, 0.0f, 2.0f);
    float largestSwing = 0.0f;
    // Twenty steps of 1/30 second, about two thirds of a second of steady forward movement.
    for (int32_t frame = 0; frame < 20; ++frame) {
        hero.motion.updatePose();
        // Runs after updatePose(), and the tip is read only afterwards, so the measurement
        // includes what the simulation did to the hair bones.
        hero.hairSim.update(1.0f / 30.0f, &hero.motion, &displacement);
        CVector now;
        hero.motion.getBoneAbsolutePosition(now, tip);
        // A broken simulation could produce NaN, and std::max would quietly keep the old value in
        // that case, so the numbers are checked before they are compared.
        ASSERT_TRUE(std::isfinite(now.x) && std::isfinite(now.y) && std::isfinite(now.z));
        largestSwing = std::max(largestSwing, (now - rest).length());
    }
    EXPECT_GT(largestSwing, 0.05f) << "the hair lags behind her running";
    displacement.set(0.0f, 0.0f, 0.0f);
    // Standing still for 120 steps, 4 seconds, gives the swing time to die down.
    for (int32_t frame = 0; frame < 120; ++frame) {
        hero.motion.updatePose();
        hero.hairSim.update(1.0f / 30.0f, &hero.motion, &displacement);
    }
    CVector settled;
    hero.motion.getBoneAbsolutePosition(settled, tip);
    // The hair needn't return to its exact starting place, since it now hangs where the simulation
    // leaves it; within 0.6 is close enough.
    EXPECT_LT((settled - rest).length(), 0.6f);
    // She stands at z 32 in the room, yet this compares with a value near 0: bone positions are
    // relative to her own origin, and behind her is -z.
    EXPECT_LT(settled.z, -0.3f) << "behind her back";
    // Keeps the tip up near her shoulders and catches hair that has dropped or stretched towards
    // the ground.
    EXPECT_GT(settled.y, 3.5f);
}
