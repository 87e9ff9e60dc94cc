// The creatures' game looks: the same bones, parts, states and motions as the test rigs, closed and
// skinned bodies, skin pictures that decode, and files that come out the same every time.
#include "tests/common/TestFolder.h"
#include "tools/creatures/batrig.h"
#include "tools/creatures/beliarrig.h"
#include "tools/creatures/daemwarrig.h"
#include "tools/creatures/thulerig.h"
#include "tools/creatures/twinrig.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/maulerrig.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/mechrig.h"
#include "tools/creatures/mutaterig.h"
#include "tools/creatures/queenrig.h"
#include "tools/creatures/nestrig.h"
#include "tools/creatures/soldierrig.h"
#include "tools/creatures/vampirerig.h"
#include "tools/creatures/maraisreqrig.h"
#include "tools/creatures/heinrichrig.h"
#include "tools/creatures/tvbatrig.h"
#include "tools/gamedata/creatureArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using creaturerig::SCreatureRigDesc;

// The test rig of a look's model.
SCreatureRigDesc testRig(const std::string& base) {
    // One vampire builder serves three bases and tells them apart by number: "vampette" gives 1,
    // "vamp" gives 2 and "hedrox", the one name left inside this branch, gives 3.
    if (base == "vampette" || base == "vamp" || base == "hedrox") {
        return creaturerig::vampireRig(base == "vampette" ? 1 : (base == "vamp" ? 2 : 3));
    }
    if (base == "bigbat") {
        return creaturerig::batRig();
    }
    if (base == "nest") {
        return creaturerig::nestRig();
    }
    if (base == "mauler") {
        return creaturerig::maulerRig();
    }
    if (base == "daemite") {
        return creaturerig::daemiteRig();
    }
    if (base == "pure_cluster") {
        return creaturerig::daemiteClusterRig();
    }
    if (base == "mech") {
        return creaturerig::mechRig();
    }
    // Two bases share this builder, so the name itself is handed on to tell them apart.
    if (base == "mutate" || base == "mutate_2") {
        return creaturerig::mutateRig(base);
    }
    if (base == "Queen") {
        return creaturerig::queenRig();
    }
    if (base == "beliar") {
        return creaturerig::beliarRig();
    }
    if (base == "twin") {
        return creaturerig::twinRig();
    }
    if (base == "daem_war") {
        return creaturerig::daemWarRig();
    }
    if (base == "thule") {
        return creaturerig::thuleRig();
    }
    if (base == "marai3") {
        return creaturerig::maraisreqRig();
    }
    if (base == "heinrich") {
        return creaturerig::heinrichRig();
    }
    if (base == "bat") {
        return creaturerig::tvBatRig();
    }
    // A name that matched no branch above is taken for a soldier model and passed on. A new look
    // whose rig is not a soldier's needs its own branch before this line, or it would be compared
    // with a soldier's bones and motions.
    return creaturerig::soldierRig(base);
}

// The bytes are copied rather than read through a cast pointer, since a float inside a string's
// buffer need not be aligned. There is no range check: the caller must make sure that four bytes
// exist from the offset on.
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

// One vertex decoded from its 128 bytes. The bone and weight arrays keep all four slots, used or
// not, while the list of placed points has one entry per influence in use, already moved into the
// model's space.
struct SWritten {
    int32_t count;
    std::array<int32_t, 4> bones;
    std::array<float, 4> weights;
    std::vector<std::array<float, 3>> placed;
    std::array<float, 3> normal;
    float u;
    float v;
};

// Decodes a packet by fixed offsets: the influence count at 0, four points of 12 bytes from 4,
// four weights from 52, the normal from 68, four bone numbers from 80 and the texture coordinates
// at 96 and 100. The rig must be the one the packet was built from, because its rest points turn
// the stored points into places in the model.
std::vector<SWritten> packetVertices(const modelwriter::SPacketDesc& packet, const SCreatureRigDesc& rig) {
    std::vector<SWritten> out;
    // The condition asks for a whole vertex, so a shorter tail is dropped: 300 bytes give the
    // vertices at 0 and 128, and the next step to 256 ends the loop because 384 is past the end.
    for (size_t at = 0; at + 128 <= packet.vertexBytes.size(); at += 128) {
        SWritten v{};
        v.count = readInt(packet.vertexBytes, at);
        for (size_t i = 0; i < 4; ++i) {
            v.bones[i] = readInt(packet.vertexBytes, at + 80 + 4 * i);
            v.weights[i] = readFloat(packet.vertexBytes, at + 52 + 4 * i);
        }
        // The count comes straight from the bytes and is not yet checked here, so the loop is also
        // held to four slots. A fifth influence would read its point from offset 52, where the
        // weights begin, and run past the bone array.
        for (int32_t i = 0; i < v.count && i < 4; ++i) {
            // A stored point is relative to its bone's rest point, and adding that point back is
            // enough to place it in the model. With a bone resting at (0, 5, 0), a stored (1, 0,
            // 0) lands on (1, 5, 0).
            const std::array<float, 3> origin = creaturerig::lookRestPoint(rig, v.bones[static_cast<size_t>(i)]);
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

class CreatureLookTest : public ::testing::TestWithParam<std::string> {};

// The class reads the look's files as it reads the test rig's: every bone, state, motion (with its
// signals, phases and ends) and part, in the same order.
TEST_P(CreatureLookTest, KeepsEveryBoneStateMotionAndPartOfTheTestRig) {
    // Both descriptions start from the same rig, the second with the look laid over it, so a
    // difference found below comes from the look.
    const SCreatureRigDesc plain = testRig(GetParam());
    const SCreatureRigDesc looked = creaturerig::withGameLook(plain, GetParam());
    ASSERT_EQ(looked.look, GetParam());
    const std::vector<std::string>& soldiers = creaturerig::soldierModelBases();
    // Soldier bases are singled out because their walks and runs are the one place where the look
    // may change a motion's root.
    const bool isSoldier = std::find(soldiers.begin(), soldiers.end(), GetParam()) != soldiers.end();
    const skeletonwriter::SSkeletonDesc a = creaturerig::creatureSkeleton(plain);
    const skeletonwriter::SSkeletonDesc b = creaturerig::creatureSkeleton(looked);
    // The sizes are asserted, not just expected, since the loop uses one index for both lists and
    // would run past the end of a shorter second one. The motions and the parts are guarded in the
    // same way.
    ASSERT_EQ(a.bones.size(), b.bones.size());
    for (size_t i = 0; i < a.bones.size(); ++i) {
        EXPECT_EQ(a.bones[i].name, b.bones[i].name);
        EXPECT_EQ(a.bones[i].parent, b.bones[i].parent);
    }
    EXPECT_EQ(a.states, b.states);
    ASSERT_EQ(a.motions.size(), b.motions.size());
    for (size_t i = 0; i < a.motions.size(); ++i) {
        const skeletonwriter::SMotionDesc& x = a.motions[i].motion;
        const skeletonwriter::SMotionDesc& y = b.motions[i].motion;
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.state, y.state);
        EXPECT_EQ(x.frameCount, y.frameCount);
        EXPECT_EQ(x.signals, y.signals) << x.name;
        EXPECT_EQ(x.phases, y.phases) << x.name;
        // End transitions are compared by the motion they lead to, and the other transitions by
        // their number alone, so a change inside one of those would pass here.
        EXPECT_EQ(x.endTransition.targetMotion, y.endTransition.targetMotion) << x.name;
        EXPECT_EQ(x.transitions.size(), y.transitions.size()) << x.name;
        // A soldier wearing a look is carried by his walks and runs (their roots step forward, the
        // test rig's stay put); every other motion keeps the test rig's root.
        const bool soldierStep = isSoldier && (x.state == creaturerig::kSoldierWalkState ||
                                               x.state == creaturerig::kSoldierSearchWalkState ||
                                               x.state == creaturerig::kSoldierPatrolWalkState ||
                                               x.state == creaturerig::kSoldierUnarmedWalkState ||
                                               x.state == creaturerig::kSoldierPistolRunState ||
                                               x.state == creaturerig::kSoldierRifleRunState ||
                                               x.state == creaturerig::kSoldierFastRunState) &&
                                 x.name.rfind("run", 0) != 0;
        // Searching backwards from position 0 can match only at the very start, so the last
        // condition above is a prefix test. A motion whose name begins with "run" is left out of
        // the stepping ones even when its state is a walk or a run.
        if (soldierStep) {
            EXPECT_TRUE(a.motions[i].root.empty()) << x.name;
            // Two root keys are required before the first and last are read; the distance between
            // them along z is what the motion carries the soldier forward.
            ASSERT_EQ(b.motions[i].root.size(), 2u) << x.name;
            // The three run states share the run stride, and the four remaining states that reach
            // this branch share the walk stride.
            const float stride = x.state == creaturerig::kSoldierPistolRunState ||
                                         x.state == creaturerig::kSoldierRifleRunState ||
                                         x.state == creaturerig::kSoldierFastRunState
                                     ? creaturerig::kSoldierRunStride
                                     : creaturerig::kSoldierWalkStride;
            EXPECT_EQ(b.motions[i].root.back().z - b.motions[i].root.front().z, stride) << x.name;
        } else {
            // Here just the number of root keys is compared, not where they lie.
            EXPECT_EQ(a.motions[i].root.size(), b.motions[i].root.size()) << x.name;
        }
    }
    // Both models get the same skeleton name, so it cannot be a source of difference. The parts
    // are then matched by name and order alone, as their shapes are meant to differ.
    const deformablewriter::SDeformableDesc boxes = creaturerig::creatureModel(plain, "x.skl");
    const deformablewriter::SDeformableDesc body = creaturerig::creatureModel(looked, "x.skl");
    ASSERT_EQ(boxes.parts.size(), body.parts.size());
    for (size_t i = 0; i < boxes.parts.size(); ++i) {
        EXPECT_EQ(boxes.parts[i].name, body.parts[i].name);
    }
    EXPECT_EQ(boxes.boneOffsets.size(), body.boneOffsets.size());
    EXPECT_EQ(body.packets.size(), body.parts.size()) << "one packet a part";
    EXPECT_EQ(body.material.baseTexture, creaturerig::lookSkinName(GetParam()));
    // The rig's own bone places stay where the class measures reaches from: at rest, or, for a bone
    // the look rests elsewhere, at the keys that carry it there.
    for (const auto& [name, at] : plain.boneOffsets) {
        // A name for which the lookup gives a negative index has no rest point to compare and is
        // skipped.
        const int32_t bone = creaturerig::rigBoneIndex(plain, name);
        if (bone < 0) {
            continue;
        }
        const std::array<float, 3> rest = creaturerig::lookRestPoint(looked, bone);
        // An unmoved bone must match exactly. Otherwise some key of that same bone has to bring it
        // back: with a rest of (0, 1, 0) and a plain place of (0, 1.5, 0), a key of (0, 0.5, 0)
        // does so. One such key in one motion is enough, and the extra motions are not searched.
        bool reached = rest == at;
        for (const creaturerig::SStateMotion& m : looked.motions) {
            for (const creaturerig::SBoneKey& key : m.boneKeys) {
                const bool there = std::fabs(rest[0] + key.at[0] - at[0]) < 1e-4f &&
                                   std::fabs(rest[1] + key.at[1] - at[1]) < 1e-4f &&
                                   std::fabs(rest[2] + key.at[2] - at[2]) < 1e-4f;
                reached = reached || (key.bone == name && there);
            }
        }
        EXPECT_TRUE(reached) << name;
    }
}

// Every vertex is skinned: one to four influences whose weights sum to 1 on bones of the skeleton,
// each placing it at the same rest point, the slots past its count on a bone it already uses (the
// packet's bone palette stays small); the texture coordinates stay in one cell per triangle.
TEST_P(CreatureLookTest, EveryVertexIsSkinnedToItsBonesWithWeightsSummingToOne) {
    const SCreatureRigDesc looked = creaturerig::withGameLook(testRig(GetParam()), GetParam());
    const deformablewriter::SDeformableDesc body = creaturerig::creatureModel(looked, "x.skl");
    const int32_t bones = static_cast<int32_t>(body.boneOffsets.size());
    // The width of one skin cell in texture coordinates, where the whole skin is 1. Both sizes are
    // turned into floats first, as dividing the integers would give 0; a cell of 64 in a skin of
    // 512, for instance, would come to 0.125.
    const float cell = static_cast<float>(creaturerig::kLookCellSize) / static_cast<float>(creaturerig::kLookSkinSize);
    int32_t blended = 0;
    for (const deformablewriter::SBonePacketDesc& packet : body.packets) {
        const std::string& part = body.parts.at(static_cast<size_t>(packet.part)).name;
        const std::vector<SWritten> vertices = packetVertices(packet.packet, looked);
        // An empty packet would pass the checks below without one of them running, so it is
        // refused first.
        ASSERT_FALSE(vertices.empty()) << part;
        std::set<int32_t> palette;
        for (const SWritten& v : vertices) {
            // The count is settled before the rest of the loop uses it. A count of 0 would leave
            // no placed point to compare with, and one above 4 would have no slots behind it.
            ASSERT_GE(v.count, 1) << part;
            ASSERT_LE(v.count, 4) << part;
            float total = 0.0f;
            for (int32_t i = 0; i < 4; ++i) {
                ASSERT_GE(v.bones[static_cast<size_t>(i)], 0) << part;
                ASSERT_LT(v.bones[static_cast<size_t>(i)], bones) << part;
                // Unused slots go into the palette too, because their bone numbers are written to
                // the packet like the others. That is why they must repeat the bone of slot 0: a
                // stray number there would take up a place in the palette.
                palette.insert(v.bones[static_cast<size_t>(i)]);
                if (i < v.count) {
                    EXPECT_GT(v.weights[static_cast<size_t>(i)], 0.0f) << part;
                    total += v.weights[static_cast<size_t>(i)];
                } else {
                    EXPECT_EQ(v.weights[static_cast<size_t>(i)], 0.0f) << part;
                    EXPECT_EQ(v.bones[static_cast<size_t>(i)], v.bones[0]) << part;
                }
            }
            EXPECT_NEAR(total, 1.0f, 1e-5f) << part;
            // Blended vertices are counted over the whole model, so a part that sits rigidly on
            // one bone is fine as long as some other part blends.
            blended += v.count > 1 ? 1 : 0;
            // At rest the skinned place is the weighted mean of the influences' points. When they
            // agree, the weights cannot shift it; if they differed by 1 along an axis, weights of
            // 0.25 and 0.75 would put the vertex at neither point.
            for (const auto& p : v.placed) {
                for (size_t axis = 0; axis < 3; ++axis) {
                    EXPECT_NEAR(p[axis], v.placed[0][axis], 1e-4f) << part << ": influences disagree";
                }
            }
            EXPECT_NEAR(std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]),
                        1.0f, 1e-3f)
                << part;
        }
        EXPECT_LE(palette.size(), 22u) << part << ": more bones than a packet's palette holds";
        // Rounding down gives the cell's column and row, so 2.3 and 2.9 are both in cell 2, while
        // exactly 3.0 already counts as cell 3. A triangle must therefore stay short of its cell's
        // far edge. Comparing two corners with the first covers all three.
        for (const modelwriter::SFace& face : packet.packet.faces) {
            const SWritten& a = vertices.at(static_cast<size_t>(face[0]));
            for (const int32_t corner : {face[1], face[2]}) {
                const SWritten& b = vertices.at(static_cast<size_t>(corner));
                EXPECT_EQ(std::floor(b.u / cell), std::floor(a.u / cell)) << part;
                EXPECT_EQ(std::floor(b.v / cell), std::floor(a.v / cell)) << part;
            }
        }
    }
    EXPECT_GT(blended, 0) << "joints blend two bones";
}

// The engine skins at most 10000 vertices of one model a frame: every part shown at once stays
// within it.
TEST_P(CreatureLookTest, EveryPartShownAtOnceFitsTheSkinningBuffer) {
    const SCreatureRigDesc looked = creaturerig::withGameLook(testRig(GetParam()), GetParam());
    const deformablewriter::SDeformableDesc body = creaturerig::creatureModel(looked, "x.skl");
    size_t vertices = 0;
    for (const deformablewriter::SBonePacketDesc& packet : body.packets) {
        // Each vertex takes 128 bytes, so the division gives the packet's vertex count. The sum
        // runs over the packets of all parts, which is the worst case of nothing being hidden.
        vertices += packet.packet.vertexBytes.size() / 128;
    }
    EXPECT_LE(vertices, 10000u);
    EXPECT_GE(vertices, 1000u) << "a body, not a few boxes";
}

// Each part's surface is closed (every edge, welded by place, is met once each way) and made of
// triangles with area, wound so their fronts face the way their corners' normals point; the part's
// box holds it.
TEST_P(CreatureLookTest, PartsAreClosedOutwardFacingAndBoxed) {
    const SCreatureRigDesc looked = creaturerig::withGameLook(testRig(GetParam()), GetParam());
    const deformablewriter::SDeformableDesc body = creaturerig::creatureModel(looked, "x.skl");
    for (const deformablewriter::SBonePacketDesc& packet : body.packets) {
        const deformablewriter::SModelPartDesc& part = body.parts.at(static_cast<size_t>(packet.part));
        const std::vector<SWritten> vertices = packetVertices(packet.packet, looked);
        const std::array<float, 3> origin = creaturerig::lookRestPoint(looked, part.bone);
        // Corners at one place can be separate vertices with different normals or texture
        // coordinates, so edges are matched by place and not by vertex number. Places are rounded
        // to a ten-thousandth: 1.23456 and 1.23461 both become 12346 and count as one.
        std::map<std::tuple<long, long, long>, int32_t> places;
        std::vector<int32_t> placeOf;
        for (const SWritten& v : vertices) {
            const auto key = std::make_tuple(std::lround(v.placed[0][0] * 10000.0f), std::lround(v.placed[0][1] * 10000.0f),
                                             std::lround(v.placed[0][2] * 10000.0f));
            // Inserting a known place changes nothing and hands back its old number; a new place
            // gets the map's size before the insertion. The numbers thus run 0, 1, 2 in order of
            // first appearance, with one entry per vertex.
            placeOf.push_back(places.emplace(key, static_cast<int32_t>(places.size())).first->second);
            for (size_t axis = 0; axis < 3; ++axis) {
                // The part's box is measured from its bone's rest point, so that origin is taken
                // off first. The first three bounds are the low corner and the next three the high
                // one.
                EXPECT_GE(v.placed[0][axis] - origin[axis], part.bounds[axis] - 1e-4f) << part.name;
                EXPECT_LE(v.placed[0][axis] - origin[axis], part.bounds[axis + 3] + 1e-4f) << part.name;
            }
        }
        std::map<std::pair<int32_t, int32_t>, int32_t> edges;
        int32_t inward = 0;
        for (const modelwriter::SFace& face : packet.packet.faces) {
            const SWritten* corners[3] = {&vertices.at(static_cast<size_t>(face[0])),
                                          &vertices.at(static_cast<size_t>(face[1])),
                                          &vertices.at(static_cast<size_t>(face[2]))};
            for (int32_t e = 0; e < 3; ++e) {
                const int32_t from = placeOf[static_cast<size_t>(face[static_cast<size_t>(e)])];
                const int32_t to = placeOf[static_cast<size_t>(face[static_cast<size_t>((e + 1) % 3)])];
                // Two corners welded to one place leave no area, and would also make an edge from
                // a place to itself, whose +1 and -1 cancel and hide it from the balance check.
                ASSERT_NE(from, to) << part.name << ": a triangle without area";
                // A triangle adds 1 in the direction it walks an edge and takes 1 from the
                // reverse. Walking 3 to 7 gives +1 and -1; the neighbour walking 7 to 3 brings
                // both back to 0. A missing neighbour leaves 1, and a neighbour wound the wrong
                // way makes 2.
                edges[{from, to}] += 1;
                edges[{to, from}] -= 1;
            }
            const auto& pa = corners[0]->placed[0];
            const auto& pb = corners[1]->placed[0];
            const auto& pc = corners[2]->placed[0];
            const float e1[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
            const float e2[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
            // The cross product of two sides gives the direction of the triangle's front from its
            // corner order: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1). It is not brought to
            // length 1, since only the sign of the sum below matters.
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            float facing = 0.0f;
            for (const SWritten* c : corners) {
                // The three corners are judged together, so one smoothed normal may lean away on a
                // sharp bend: 0.8, 0.7 and -0.1 still sum to a positive value.
                facing += n[0] * c->normal[0] + n[1] * c->normal[1] + n[2] * c->normal[2];
            }
            // Zero counts as inward too, which also catches three different places on one line:
            // their cross product is zero, and the corner check above lets them through.
            inward += facing <= 0.0f ? 1 : 0;
        }
        EXPECT_EQ(inward, 0) << part.name << ": triangles turned inward";
        // The balance can be judged only after the part's last triangle, because an edge stays
        // uneven until its neighbour has been added.
        for (const auto& [edge, balance] : edges) {
            ASSERT_EQ(balance, 0) << part.name << ": an open edge";
        }
    }
}

TEST_P(CreatureLookTest, FilesComeOutTheSameEveryTimeAndThePictureDecodes) {
    std::string error;
    const auto first = creatureLookFiles(GetParam(), error);
    ASSERT_FALSE(first.empty()) << error;
    const auto second = creatureLookFiles(GetParam(), error);
    // The comparison takes in both the paths and the bytes, so a file that is renamed, moved in
    // order or filled differently between two runs in one process fails here.
    ASSERT_EQ(first, second);
    std::set<std::string> paths;
    for (const auto& [path, bytes] : first) {
        paths.insert(path);
    }
    EXPECT_EQ(paths.count("data/" + GetParam() + ".skb"), 1u);
    EXPECT_EQ(paths.count("models/" + GetParam() + ".bfm"), 1u);
    EXPECT_EQ(paths.count("art/" + creaturerig::lookSkinName(GetParam())), 1u);
    // The models a class draws beside its body.
    if (GetParam() == "twin") {
        // The stand-alone models have a different ending from the body's and are asked for only
        // with the look that brings them.
        EXPECT_EQ(paths.count("models/twin_blade.smb"), 1u);
    } else if (GetParam() == "thule") {
        EXPECT_EQ(paths.count("models/ThulePulpit.smb"), 1u);
    }
}

// Runs the whole group once for each look in the list, so a look added there is tested without a
// change here, provided the rig lookup at the top knows it. The look's name becomes the end of the
// test's name, where the framework accepts letters, digits and underscores, and it must not
// repeat.
INSTANTIATE_TEST_SUITE_P(Looks, CreatureLookTest, ::testing::ValuesIn(creaturerig::gameLooks()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The skin picture as ImageMagick reads it: the full square, opaque, and not one colour.
TEST(CreatureLookSkin, PicturesDecodeAtTheirSizeWithTheirCellsDrawn) {
    TestFolder folder;
    for (const std::string& look : {std::string("soldier"), std::string("vamp"), std::string("nest")}) {
        std::string error;
        const std::string name = creaturerig::lookSkinName(look);
        const std::string bytes = creatureLookSkin(look).encode(name, error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::string file = folder.write(name, bytes);
        // The three fields are the width, the height and the number of different colours. Error
        // output is dropped, so a missing program or an unreadable picture shows up as no line at
        // all, which the check after reading reports.
        const std::string command = "identify -format '%w %h %k' '" + file + "' 2>/dev/null";
        FILE* const pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[128] = {};
        // The result is kept and the pipe closed before anything is asserted, because a failed
        // assertion leaves the test at once and would leave the pipe open.
        const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
        pclose(pipe);
        ASSERT_TRUE(read) << look;
        int32_t width = 0;
        int32_t height = 0;
        int32_t colours = 0;
        ASSERT_EQ(std::sscanf(line, "%d %d %d", &width, &height, &colours), 3) << line;
        EXPECT_EQ(width, creaturerig::kLookSkinSize);
        EXPECT_EQ(height, creaturerig::kLookSkinSize);
        // Flat cells would give about one colour each, so a count above a thousand shows shading
        // and texture within them.
        EXPECT_GT(colours, 1000) << look << ": the cells are painted";
    }
    // An unknown look has no picture of its own and no files.
    std::string error;
    EXPECT_TRUE(creatureLookFiles("nobody", error).empty());
    EXPECT_FALSE(error.empty());
}

// The soldier's hands reach the rig's measured points in the model's space at the measured frames,
// and are at rest elsewhere.
TEST(CreatureLookSoldier, MeasuredHandKeysReachTheRigsPointsFromTheLookedRest) {
    const SCreatureRigDesc looked = creaturerig::withGameLook(creaturerig::soldierRig("soldier"), "soldier");
    const struct {
        const char* motion;
        const char* bone;
        int32_t frame;
        std::array<float, 3> point;
    } rows[] = {{"throwgrenade", "Bip01 L Hand", 58, creaturerig::kSoldierGrenadeRelease},
                {"ready2firerifle", "Bip01 R Hand", 0, creaturerig::kSoldierStandFire},
                {"kneelfirerifle", "Bip01 R Hand", 0, creaturerig::kSoldierKneelFire},
                {"groundfedonback", "Bip01 Pelvis", 12, creaturerig::kSoldierMountPelvis[0]}};
    for (const auto& row : rows) {
        // Without this flag a missing motion, or a bone without keys, would pass silently, as the
        // loops below would find nothing to check.
        bool found = false;
        for (const creaturerig::SStateMotion& m : looked.extraMotions) {
            if (m.name != row.motion) {
                continue;
            }
            for (const creaturerig::SBoneKey& key : m.boneKeys) {
                if (key.bone != row.bone) {
                    continue;
                }
                const std::array<float, 3> rest =
                    creaturerig::lookRestPoint(looked, creaturerig::rigBoneIndex(looked, row.bone));
                for (size_t axis = 0; axis < 3; ++axis) {
                    // Keys hold offsets from the looked rest, so the sum is the bone's place in
                    // the model. With a rest of (1, 5, 0) and a point of (1, 6, 2), the measured
                    // frame needs a key of (0, 1, 2), and that bone's keys at other frames need
                    // about (0, 0, 0).
                    const float expected = key.frame == row.frame ? row.point[axis] : rest[axis];
                    EXPECT_NEAR(rest[axis] + key.at[axis], expected, 1e-5f) << row.motion << " frame " << key.frame;
                }
                found = found || key.frame == row.frame;
            }
        }
        EXPECT_TRUE(found) << row.motion;
    }
}

}  // namespace

namespace {

// The looked walks step: each leg swings from the hip with its knee at the thigh's length and its
// foot moving ahead and back, the two legs out of step; motions that do not step stay still.
TEST(CreatureLookStride, WalksSwingTheLegsWithTheirJointsTogether) {
    const std::map<std::string, int32_t> walks = {{"soldier", creaturerig::kSoldierWalkState},
                                                  {"vamp", creaturerig::kVampireWalkState},
                                                  {"mauler", 3},
                                                  {"mutate", 5},
                                                  {"mech", 1},
                                                  {"heinrich", 33}};
    for (const auto& row : walks) {
        const std::string& base = row.first;
        const int32_t walkState = row.second;
        const SCreatureRigDesc looked = creaturerig::withGameLook(testRig(base), base);
        // The machine's bones are of the second biped.
        const std::string bip = base == "mech" ? "Bip02 " : "Bip01 ";
        const creaturerig::SStateMotion* walk = nullptr;
        // Several motions can share a state; the first one in the rig's order is the one measured.
        for (const creaturerig::SStateMotion& m : looked.motions) {
            if (m.state == walkState && walk == nullptr) {
                walk = &m;
            }
        }
        ASSERT_NE(walk, nullptr) << base;
        // Gives a bone's place at a frame as its rest point plus the key at exactly that frame.
        // Nothing is interpolated: a frame without a key for the bone gives the bare rest point,
        // so it should be asked only about frames that carry keys.
        const auto place = [&](const std::string& bone, const int32_t frame) {
            std::array<float, 3> at = creaturerig::lookRestPoint(looked, creaturerig::rigBoneIndex(looked, bone));
            for (const creaturerig::SBoneKey& key : walk->boneKeys) {
                if (key.bone == bone && key.frame == frame) {
                    for (size_t axis = 0; axis < 3; ++axis) {
                        at[axis] += key.at[axis];
                    }
                }
            }
            return at;
        };
        const auto distance = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
            return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
        };
        // The distance from the thigh bone to the calf bone is the length of the upper leg; frame
        // 0 sets the value that the other frames must keep.
        const float thigh = distance(place(bip + "L Thigh", 0), place(bip + "L Calf", 0));
        float leftReach = 0.0f;
        float apart = 0.0f;
        std::set<int32_t> frames;
        // The frames to check are taken from the turns, and the set folds together the many bones
        // that turn at the same frame. This relies on the moved bones having their keys at those
        // same frames.
        for (const auto& [bone, turn] : walk->boneTurns) {
            frames.insert(turn.first);
        }
        ASSERT_GE(frames.size(), 4u) << base;
        const float start = place(bip + "L Foot", 0)[2];
        for (const int32_t frame : frames) {
            // If the thigh turned without the calf's key following it, the knee would come away
            // from the thigh and this distance would change.
            EXPECT_NEAR(distance(place(bip + "L Thigh", frame), place(bip + "L Calf", frame)), thigh, 1e-3f)
                << base << " frame " << frame;
            leftReach = std::max(leftReach, std::fabs(place(bip + "L Foot", frame)[2] - start));
            // Legs swinging together would stay level and give about 0. A left foot at 0.3 and a
            // right foot at -0.3 are 0.6 apart, enough to pass.
            apart = std::max(apart, std::fabs(place(bip + "L Foot", frame)[2] - place(bip + "R Foot", frame)[2]));
        }
        EXPECT_GT(leftReach, 0.3f) << base;
        EXPECT_GT(apart, 0.5f) << base << ": the legs step in turn";
    }
    // The soldier's stand breathes but does not step.
    const SCreatureRigDesc soldier = creaturerig::withGameLook(creaturerig::soldierRig("soldier"), "soldier");
    for (const creaturerig::SStateMotion& m : soldier.motions) {
        if (m.state == 0) {
            EXPECT_EQ(m.stride, 0.0f);
            EXPECT_TRUE(m.rootKeys.empty());
            // Other bones may turn, which is the breathing; the thighs may have turns as well, but
            // of exactly zero.
            for (const auto& [bone, turn] : m.boneTurns) {
                if (bone == "Bip01 L Thigh" || bone == "Bip01 R Thigh") {
                    EXPECT_EQ(turn.second, 0.0f) << bone << " frame " << turn.first;
                }
            }
        }
    }
}

}  // namespace

namespace {

// A fixed-name row gets its own file of the look; a row naming a file the look lacks, or a base
// without a look, fails with a reason.
TEST(CreatureLookRows, EachRowGetsItsFileOfTheLook) {
    std::string error;
    const auto files = creatureLookFiles("bigbat", error);
    ASSERT_FALSE(files.empty()) << error;
    for (const auto& [path, bytes] : files) {
        // The path is split at its first slash into the folder and the file name, the two parts a
        // row holds: "models/bigbat.bfm" becomes "models" and "bigbat.bfm".
        const size_t slash = path.find('/');
        SFixedName row{path.substr(0, slash), path.substr(slash + 1), "", "test", EDataFamily::heroine, "bigbat"};
        const std::vector<SGeneratedFile> made = makeCreatureLook(row, SGenOptions{}, error);
        ASSERT_EQ(made.size(), 1u) << path << ": " << error;
        EXPECT_EQ(made[0].path, path);
        // The file made for a single row must equal the one from the full set byte for byte, so
        // both ways of asking for it stay in step.
        EXPECT_EQ(made[0].bytes, bytes) << path;
    }
    // The text is emptied before each failing call, so that the reason checked afterwards can only
    // come from that call.
    error.clear();
    EXPECT_TRUE(makeCreatureLook({"models", "nobody.bfm", "", "test", EDataFamily::heroine, "bigbat"}, {}, error).empty());
    EXPECT_NE(error.find("nobody.bfm"), std::string::npos) << error;
    error.clear();
    EXPECT_TRUE(makeCreatureLook({"models", "x.bfm", "", "test", EDataFamily::heroine, "nobody"}, {}, error).empty());
    EXPECT_FALSE(error.empty());
}

// The maraisreq walks on diagonal pairs: each front foot steps with the hind foot of the other
// side and against the other front foot.
TEST(CreatureLookStride, TheMaraisreqStepsOnDiagonalPairs) {
    const SCreatureRigDesc looked = creaturerig::withGameLook(creaturerig::maraisreqRig(), "marai3");
    const creaturerig::SStateMotion* walk = nullptr;
    // There is no early stop here, so if several motions have state 9, the last one is used.
    for (const creaturerig::SStateMotion& m : looked.motions) {
        if (m.state == 9) {
            walk = &m;
        }
    }
    ASSERT_NE(walk, nullptr);
    // The turn of the leg's top bone at the frame: its swing ahead or back.
    const auto swing = [&](const char* const leg, const int32_t frame) {
        for (const auto& [bone, turn] : walk->boneTurns) {
            if (bone == leg && turn.first == frame) {
                return turn.second;
            }
        }
        // A lambda that returns a value cannot use the fatal assertions, so the gap is recorded
        // and the test goes on. The 0 returned next also fails the caller's strict comparisons,
        // since its product is neither above nor below zero.
        ADD_FAILURE() << leg << " has no turn at " << frame;
        return 0.0f;
    };
    int32_t strides = 0;
    for (const auto& [bone, turn] : walk->boneTurns) {
        // One front leg leads and the others are compared with it. Frames where it is nearly
        // upright are passed over, as the sign of so small a turn says nothing about ahead or
        // back.
        if (bone != "bip_flleg1" || std::fabs(turn.second) < 0.05f) {
            continue;
        }
        ++strides;
        const int32_t frame = turn.first;
        const float fl = turn.second;
        // The sign of the product tells whether two legs swing the same way: 0.4 and 0.3 give
        // 0.12, while 0.4 and -0.3 give -0.12. The size of the swings may differ.
        EXPECT_GT(fl * swing("bip_brleg1", frame), 0.0f) << "frame " << frame;
        EXPECT_LT(fl * swing("bip_frleg1", frame), 0.0f) << "frame " << frame;
        EXPECT_LT(fl * swing("bip_blleg1", frame), 0.0f) << "frame " << frame;
    }
    // Guards against a walk whose leading leg hardly turns, for which the loop would have compared
    // nothing.
    EXPECT_GE(strides, 2) << "the legs swing";
}

}  // namespace

namespace {

// A demon's walk swings its arms with the fingers held to the hand: every finger keeps its place
// from the hand at each key, while the hand itself moves.
TEST(CreatureLookStride, DemonFingersFollowTheSwingingHand) {
    const struct {
        const char* look;
        int32_t walkState;
        const char* finger;
    } rows[] = {{"beliar", 1, "Bip01 L Finger03"}, {"twin", 50, "Bip01 R Finger11"}, {"daem_war", 1, "Bip01 L Finger12"}};
    for (const auto& row : rows) {
        const SCreatureRigDesc looked = creaturerig::withGameLook(testRig(row.look), row.look);
        const creaturerig::SStateMotion* walk = nullptr;
        for (const creaturerig::SStateMotion& m : looked.motions) {
            if (m.state == row.walkState && walk == nullptr) {
                walk = &m;
            }
        }
        ASSERT_NE(walk, nullptr) << row.look;
        // The first seven characters of the finger's name hold the skeleton prefix and the side,
        // so "Bip01 L Finger03" leads to "Bip01 L Hand". A name with a longer prefix would need
        // another length.
        const std::string hand = std::string(row.finger).substr(0, 7) + " Hand";
        const auto place = [&](const std::string& bone, const int32_t frame) {
            std::array<float, 3> at = creaturerig::lookRestPoint(looked, creaturerig::rigBoneIndex(looked, bone));
            for (const creaturerig::SBoneKey& key : walk->boneKeys) {
                if (key.bone == bone && key.frame == frame) {
                    for (size_t axis = 0; axis < 3; ++axis) {
                        at[axis] += key.at[axis];
                    }
                }
            }
            return at;
        };
        const auto distance = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
            return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
        };
        std::set<int32_t> frames;
        for (const auto& [bone, turn] : walk->boneTurns) {
            frames.insert(turn.first);
        }
        ASSERT_GE(frames.size(), 4u) << row.look;
        // The distance at frame 0 is the one to keep. Only the distance is compared, so the finger
        // may turn around the hand with the arm but may not drift from it.
        const float reach = distance(place(hand, 0), place(row.finger, 0));
        float handTravel = 0.0f;
        for (const int32_t frame : frames) {
            EXPECT_NEAR(distance(place(hand, frame), place(row.finger, frame)), reach, 1e-3f)
                << row.look << " frame " << frame;
            handTravel = std::max(handTravel, distance(place(hand, frame), place(hand, 0)));
        }
        // Fingers on a motionless hand would keep their distance as well, so the hand must also be
        // seen to travel.
        EXPECT_GT(handTravel, 0.2f) << row.look << ": the arm swings";
    }
}

}  // namespace

namespace {

// Every cell of a look's skin is painted: none is left one flat colour.
TEST(CreatureLookSkin, EveryCellIsPainted) {
    for (const std::string& look : {std::string("beliar"), std::string("twin"), std::string("daem_war"),
                                    std::string("thule")}) {
        const CCanvas skin = creatureLookSkin(look);
        // The cells are visited by number up to the enumeration's closing count, so a cell added
        // before it is checked without a change here.
        for (int32_t i = 0; i < static_cast<int32_t>(creaturerig::ELookCell::count); ++i) {
            const std::array<int32_t, 2> origin = creaturerig::lookCellOrigin(static_cast<creaturerig::ELookCell>(i));
            std::set<uint32_t> colours;
            // Every third pixel in both directions is sampled, about a ninth of the cell, which is
            // enough to tell a painted cell from a flat one and keeps the test quick.
            for (int32_t y = 0; y < creaturerig::kLookCellSize; y += 3) {
                for (int32_t x = 0; x < creaturerig::kLookCellSize; x += 3) {
                    colours.insert(skin.pixel(origin[0] + x, origin[1] + y));
                }
            }
            EXPECT_GT(colours.size(), 8u) << look << " cell " << i;
        }
    }
}

}  // namespace
