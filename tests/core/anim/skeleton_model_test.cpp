// Deformable models and the skeleton and model managers.
#include "tests/core/anim/RigFixture.h"

#include "MathsExpect.h"
#include "engine/package.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace deformablewriter;
using ::testing::HasSubstr;

namespace {

using DeformableModelTest = RigFixture;

// This parses the bytes without going through the model manager: the model gets no table entry and
// its skeleton stays unbound.
void readModel(CDeformableModel& model, const std::string& bytes, const char* name = "rig") {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    model.loadStreamBinary(&in, name);
}

// The handler is called directly, with the same tag the package tests register it under, so a
// single chunk can be fed in without building a whole package.
int packageSkeleton(const std::string& name, const std::vector<uint8_t>& bytes) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    return packageHandler__skl(0x5F736B6C, name.c_str(), &in);
}

int packageModel(const std::string& name, const std::string& bytes) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    return packageHandler__dfm(0x5F64666D, name.c_str(), &in);
}

}  // namespace

TEST_F(DeformableModelTest, LoadsTheRigFromItsFileAndBindsItsSkeleton) {
    CDeformableModel* const model = getDeformableModel("rig");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->name, "rig");
    EXPECT_STREQ(model->skeletonName, "rig.skl");
    EXPECT_EQ(model->lodCount, 1);
    ASSERT_EQ(model->partCount, 2);
    EXPECT_STREQ(model->getPartName(1), "head");
    EXPECT_EQ(model->parts[1].bone, 2);
    EXPECT_EQ(model->parts[0].bounds.max.y, 4.0f);
    // Part names match without regard to case. With 0 as the second argument a missing part gives
    // -1; with 1 it is fatal, as a later test shows.
    EXPECT_EQ(model->findPart("HEAD", 0), 1);
    EXPECT_EQ(model->findPart("tail", 0), -1);
    EXPECT_EQ(model->getBoneOffset(2).y, 4.0f);
    EXPECT_EQ(model->childBone[1], 2);
    ASSERT_EQ(model->bonePacketCount, 3);
    EXPECT_EQ(model->bonePackets[2].part, 0);
    // This packet belongs to part 0 and also names part 1 as its cap, so a model that loses part 1
    // must lose this packet too.
    EXPECT_EQ(model->bonePackets[2].capPart, 1);
    EXPECT_EQ(model->bonePackets[0].vertexCount, 24);
    EXPECT_GT(model->material.baseTexture.index, 0) << "binding caches the textures";
    ASSERT_NE(model->skeleton, nullptr);
    EXPECT_STREQ(model->getSkeletonPtr()->name, "rig.skl");
    // Loading the model also put its skeleton in the skeleton table, and the model points at that
    // shared entry instead of a copy of its own.
    EXPECT_EQ(getSkeletonTableEntry(0), model->skeleton);
    EXPECT_EQ(getDeformableModel("RIG"), model) << "names match without regard to case";
    // The lookup as "RIG" found the existing entry, so no second slot was taken.
    EXPECT_EQ(getModelTableEntry(1), nullptr);
    // Each box packet: 24 vertices of 128 bytes and 12 faces of three 16-bit indices.
    EXPECT_EQ(model->getPacketBytes(), 3 * (24 * 128 + 12 * 6));
}

TEST_F(DeformableModelTest, DamagedModelsStopWithTheirMessages) {
    for (const SDamagedModel& damaged : damagedRigModels()) {
        // EXPECT_EXIT runs the statement in a child process, because a fatal load ends the process
        // and would otherwise take the remaining cases with it. Each child builds its own model.
        EXPECT_EXIT(
            {
                CDeformableModel model;
                readModel(model, damaged.bytes);
            },
            ::testing::ExitedWithCode(1), HasSubstr(damaged.message))
            << damaged.what;
    }
}

TEST_F(DeformableModelTest, BoneReferencesBeyondTheSkeletonAreFatalAtBinding) {
    // Four bones in the model file, three in its skeleton: the head sits on bone 3.
    SDeformableDesc desc = rigModel();
    // The extra offset makes bone 3 valid within the model file itself, so the mismatch can only
    // show once the three-bone skeleton is bound.
    desc.boneOffsets.push_back({0, 1, 0});
    desc.parts[1].bone = 3;
    folder.write("models/wide.bfm", deformableFile(desc));
    // Starting again from the plain rig leaves one fault per file: first a part on bone 3, here a
    // packet on bone 3 while the parts stay valid.
    desc = rigModel();
    desc.boneOffsets.push_back({0, 1, 0});
    desc.packets[1].packet = boneBoxPacket({-1, 0, -1, 1, 2, 1}, 3);
    folder.write("models/widepacket.bfm", deformableFile(desc));
    EXPECT_EXIT(getDeformableModel("wide"), ::testing::ExitedWithCode(1), HasSubstr("Incorrect .BFM file wide"));
    EXPECT_EXIT(getDeformableModel("widepacket"), ::testing::ExitedWithCode(1),
                HasSubstr("Incorrect .BFM file widepacket"));
}

TEST_F(DeformableModelTest, NamesAreTerminatedAndCheckedBeforeUse) {
    SDeformableDesc desc = rigModel();
    // Eighty characters fill the whole name field and leave no room for a terminator. Loading
    // overwrites the last one, so 79 remain.
    desc.skeletonName = std::string(80, 'k');
    // The file carries an index for its texture references. The base reference drops it, since it
    // is looked up by name when the model is bound, and this model is never bound; the bump and
    // gloss references still show the 7.
    desc.material.storedIndex = 7;
    CDeformableModel model;
    readModel(model, deformableFile(desc));
    EXPECT_EQ(std::string(model.skeletonName), std::string(79, 'k')) << "the 80 raw bytes end in a terminator";
    EXPECT_EQ(model.material.baseTexture.index, 0) << "the base reference is found again by name";
    EXPECT_EQ(model.material.bumpTexture.index, 7) << "the other references keep what was stored";
    EXPECT_EQ(model.material.glossTexture.index, 7);
    for (const STextureRef* ref : {&model.material.baseTexture, &model.material.bumpTexture, &model.material.glossTexture}) {
        EXPECT_EQ(ref->tag, modelwriter::kTextureRefTag) << ref->name;
    }
    // The name alone fits in 79 characters, but not once the load has added to it, so it is
    // refused before any file is opened.
    EXPECT_EXIT(model.load(std::string(79, 'm').c_str()), ::testing::ExitedWithCode(1), HasSubstr("too long"));
    // A name that climbs out of the models folder gets the same message as a file that does not
    // exist.
    EXPECT_EXIT(model.load("../rig"), ::testing::ExitedWithCode(1), HasSubstr("CDeformableModel::load - Can't open"));
    EXPECT_EXIT(getDeformableModel("missing"), ::testing::ExitedWithCode(1),
                HasSubstr("CDeformableModel::load - Can't open missing.bfm"));
    EXPECT_EXIT(model.findPart("tail", 1), ::testing::ExitedWithCode(1), HasSubstr("Can't find part tail in model rig"));
    // The model was read from a stream and not bound, so there is no skeleton to return. The
    // getter stops the program instead of handing back null.
    EXPECT_EXIT(model.getSkeletonPtr(), ::testing::ExitedWithCode(1),
                HasSubstr("Tried to do something with the skeleton, but skeleton ptr not set!"));
    // The 2 is the only argument that differs from one, and a model must have exactly one texture.
    EXPECT_EXIT(model.allocMemory(1, 2, 1, 1), ::testing::ExitedWithCode(1),
                HasSubstr("CDeformableModel::allocMemory - must have one texture"));
}

TEST_F(DeformableModelTest, PackagesBringModelsAndSkeletonsOnce) {
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(rigSkeleton());
    // The chunk is named with .skb, but the entry is stored as rig.skl, the name that models refer
    // to. Without that change the binding below would not find it.
    packageSkeleton("rig.skb", skb);
    CSkeleton* const skeleton = getSkeletonTableEntry(0);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_STREQ(skeleton->name, "rig.skl");
    // A second chunk for a known skeleton is skipped, unread.
    packageSkeleton("RIG.skl", {1, 2, 3});
    EXPECT_EQ(getSkeletonTableEntry(0), skeleton);
    EXPECT_EQ(getSkeletonTableEntry(1), nullptr);
    // The skeleton has to be packaged first: binding looks its name up in the table, and the model
    // then shares the entry found there.
    packageModel("packed", deformableFile(rigModel()));
    CDeformableModel* const model = getModelTableEntry(0);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->name, "packed");
    EXPECT_EQ(model->skeleton, skeleton) << "the packaged skeleton is bound";
    // The empty chunk could not be parsed as a model, so getting past this call shows that a known
    // name is skipped before its bytes are read.
    packageModel("packed", "");
    EXPECT_EQ(getModelTableEntry(1), nullptr);
    // The packaged model is found by name in the table; this test writes no model file called
    // packed.
    EXPECT_EQ(getDeformableModel("Packed"), model);
}

TEST_F(DeformableModelTest, APackageIsReadThroughTheRegisteredHandlers) {
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(rigSkeleton());
    const std::string package =
        deformablePackage({{"rig.skb", std::string(skb.begin(), skb.end())}}, {{"packed", deformableFile(rigModel())}});
    // Handler registration is global to the process, so it is done in the child and does not reach
    // other tests. The child exits with 2 when a check fails, which keeps that apart from the 1 of
    // a fatal error.
    EXPECT_EXIT(
        {
            addPackageLoadHandler(0x5F736B6C, packageHandler__skl);
            addPackageLoadHandler(0x5F64666D, packageHandler__dfm);
            CInStreamMemory in(package.data(), static_cast<int32_t>(package.size()));
            char error[256] = "";
            const bool ok = loadPackageFromStream(&in, error, sizeof error) == 1 && getModelTableEntry(0) != nullptr &&
                            getModelTableEntry(0)->bonePacketCount == 3 &&
                            getModelTableEntry(0)->skeleton == getSkeletonTableEntry(0);
            std::exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// A skeleton chunk that ends before its own counts are met is a damaged package: the stream load
// answers 0 with the reason and keeps no part-read skeleton, the file load stops with it.
TEST_F(DeformableModelTest, AShortSkeletonChunkFailsThePackageLoad) {
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(rigSkeleton());
    const std::string whole(skb.begin(), skb.end());
    constexpr size_t kBones = 8;
    // Bone records start at byte 8 and take 36 bytes each. Three of them end at 116, four more
    // bytes follow, and the state names begin at 120.
    constexpr size_t kStates = kBones + 3 * 36 + 4;
    // Each cut ends in a different section. Keeping 6 bytes stops before the bones, 8 + 40 = 48
    // stops 4 bytes into the second bone record, and 120 + 3 = 123 stops inside the first state
    // name. The last case drops the final 6 bytes.
    const struct {
        const char* what;
        size_t keep;
        const char* message;
    } cases[] = {
        {"no bone count", 6, "corrupt skeleton rig.skl"},
        {"inside the bones", kBones + 40, "corrupt skeleton rig.skl"},
        {"inside the state names", kStates + 3, "corrupt skeleton rig.skl"},
        {"inside the last motion", whole.size() - 6, "corrupt"},
    };
    // All cuts run in one child, followed by the undamaged package. That last load must succeed
    // and fill slot 0, which shows that the four failures left nothing behind to block it.
    EXPECT_EXIT(
        {
            addPackageLoadHandler(0x5F736B6C, packageHandler__skl);
            bool ok = true;
            for (const auto& c : cases) {
                const std::string package = deformablePackage({{"rig.skb", whole.substr(0, c.keep)}}, {});
                CInStreamMemory in(package.data(), static_cast<int32_t>(package.size()));
                char error[256] = "";
                const int32_t loaded = loadPackageFromStream(&in, error, sizeof error);
                // A failed load must answer 0, give the reason and leave slot 0 empty. An entry
                // left there would count as a known skeleton, and a later good chunk of the same
                // name would be skipped.
                if (loaded != 0 || std::strstr(error, c.message) == nullptr || getSkeletonTableEntry(0) != nullptr) {
                    std::fprintf(stderr, "%s: %d '%s'\n", c.what, loaded, error);
                    ok = false;
                }
            }
            const std::string package = deformablePackage({{"rig.skb", whole}}, {});
            CInStreamMemory in(package.data(), static_cast<int32_t>(package.size()));
            char error[256] = "";
            ok = ok && loadPackageFromStream(&in, error, sizeof error) == 1 && getSkeletonTableEntry(0) != nullptr;
            std::exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
    // The same cut as the second case, now read from a file: loadPackage has no error result here,
    // so it stops with the stream's reason behind the package name.
    folder.write("package/short.pkg", deformablePackage({{"rig.skb", whole.substr(0, kBones + 40)}}, {}));
    EXPECT_EXIT(
        {
            addPackageLoadHandler(0x5F736B6C, packageHandler__skl);
            loadPackage("short.pkg");
        },
        ::testing::ExitedWithCode(1), HasSubstr("Error loading short.pkg: corrupt skeleton rig.skl"));
}

TEST_F(DeformableModelTest, FullTablesAreFatal) {
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(rigSkeleton());
    // The models below bind to this skeleton, so it goes in first. Once the table is full, a model
    // whose skeleton is missing could not be bound.
    packageSkeleton("rig", skb);
    // Counting starts at 1 because the rig already holds one of the ten slots. The names must
    // differ, since a repeated name is skipped and fills nothing.
    for (int32_t i = 1; i < kSkeletonTableSize; ++i) {
        packageSkeleton("s" + std::to_string(i), skb);
    }
    for (int32_t i = 0; i < kModelTableSize; ++i) {
        packageModel("m" + std::to_string(i), deformableFile(rigModel()));
    }
    EXPECT_EXIT(packageSkeleton("eleventh", skb), ::testing::ExitedWithCode(1),
                HasSubstr("Can't load eleventh because skeleton manager is full.  (Size is 10)"));
    // No file named another is written here, yet the message is about the full table, so room is
    // checked before the file is opened.
    EXPECT_EXIT(getDeformableModel("another"), ::testing::ExitedWithCode(1),
                HasSubstr("Can't load another because deformable model manager is full.  (Size is 32)"));
}

TEST_F(DeformableModelTest, AResetReadsTheFileAgain) {
    CDeformableModel* model = getDeformableModel("rig");
    ASSERT_EQ(model->partCount, 2);
    SDeformableDesc desc = rigModel();
    desc.parts.pop_back();
    // Removing the head leaves part 0 alone, so the packets that go with it are dropped as well. A
    // packet still capped by part 1 would point at a part that no longer exists.
    desc.packets = {desc.packets[0]};
    folder.write("models/rig.bfm", deformableFile(desc));
    EXPECT_EQ(getDeformableModel("rig")->partCount, 2) << "cached until the reset";
    resetModelManager();
    EXPECT_EQ(getModelTableEntry(0), nullptr);
    EXPECT_NE(getSkeletonTableEntry(0), nullptr) << "skeletons stay";
    // The reset emptied the model table, so the earlier pointer must not be used any more and the
    // model is fetched again. The new load binds to the skeleton that was kept.
    model = getDeformableModel("rig");
    EXPECT_EQ(model->partCount, 1);
    resetSkeletonAndModelManagers();
    EXPECT_EQ(getSkeletonTableEntry(0), nullptr);
}

TEST_F(DeformableModelTest, MemoryReportCountsNamedEntries) {
    CDeformableModel* const model = getDeformableModel("rig");
    // Sizes are taken from the loaded objects instead of being written as constants, so the test
    // checks how the report adds up and not the layout of the structures.
    const int32_t skeletonBytes = model->skeleton->getMemorySize();
    const int32_t modelBytes = model->getPacketBytes();
    // An unnamed skeleton counts in the bytes but not in the number.
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(rigSkeleton());
    packageSkeleton("other", skb);
    // Loading the rig model put its skeleton in slot 0, so this one is in slot 1. Its name is
    // cleared only after loading, because the handler files it under a name.
    getSkeletonTableEntry(1)->name[0] = '\0';
    const int32_t otherBytes = getSkeletonTableEntry(1)->getMemorySize();
    char summary[128];
    getSkeletonMemorySummary(summary, sizeof summary);
    EXPECT_EQ(std::string(summary), "1 skeletons, " + std::to_string(skeletonBytes + otherBytes) + " bytes, 1 models, " +
                                        std::to_string(modelBytes) + " bytes");
    COutStreamMemory out;
    printSkeletonMemoryReport(&out);
    const std::string text(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
    char expected[512];
    // Each entry is a name padded to 20 columns and a number right-aligned in 10. The unnamed
    // skeleton gets no line of its own, yet its bytes are in the total while the count stays at 1.
    std::snprintf(expected, sizeof expected, "%-20s%10d\n%-20s%10d %d skeletons\n\n%-20s%10d\n%-20s%10d %d skeletal models\n\n",
                  "rig.skl", skeletonBytes, "Total skeletons", skeletonBytes + otherBytes, 1, "rig", modelBytes,
                  "Total DFMs", modelBytes, 1);
    EXPECT_EQ(text, expected);
}

TEST(BoneTransformTest, MatricesFromPoseBones) {
    struct SCase {
        const char* what;
        SPoseBone bone;
        SXform expected;
    };
    // The square root of one half is both the sine and the cosine of 45 degrees. A quaternion
    // holds half the angle, so w = x = h is a 90 degree turn about x.
    const float h = std::sqrt(0.5f);
    // Quaternions are given with w first, and the fourth column of each expected row is the
    // translation. The two cases of non-unit length must give the same matrices as their unit
    // versions, so length must not turn into scale.
    const SCase cases[] = {
        {"identity, scale 2 3 4, moved 1 2 3",
         {{1, 0, 0, 0}, vec3(2, 3, 4), vec3(1, 2, 3)},
         {{{2, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 4, 3}}}},
        {"non-unit identity", {{5, 0, 0, 0}, vec3(1, 1, 1), vec3(0, 0, 0)}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
        // A quarter turn about x takes y to z.
        {"quarter turn about x", {{h, h, 0, 0}, vec3(1, 1, 1), vec3(0, 0, 0)}, {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}}},
        {"the same, twice as long", {{2 * h, 2 * h, 0, 0}, vec3(1, 1, 1), vec3(0, 0, 0)},
         {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}}},
    };
    for (const SCase& c : cases) {
        SXform out;
        boneTransformToMatrix(c.bone, out);
        EXPECT_TRUE(transformNear(out, c.expected, 1e-5f)) << c.what;
    }
    // composeTransforms: the first applied first.
    SXform a;
    SXform b;
    // For the point (0, 1, 0), a doubles it and moves it to (1, 2, 0). Then b turns y to z, giving
    // (1, 0, 2), and lifts it to (1, 5, 2). In the other order the result would be (1, 10, 2).
    boneTransformToMatrix({{1, 0, 0, 0}, vec3(2, 2, 2), vec3(1, 0, 0)}, a);
    boneTransformToMatrix({{h, h, 0, 0}, vec3(1, 1, 1), vec3(0, 5, 0)}, b);
    SXform both;
    composeTransforms(both, a, b);
    CVector p;
    transformPoint(p, vec3(0, 1, 0), both);
    EXPECT_TRUE(vectorNear(p, vec3(1, 5, 2), 1e-5f)) << describe(p);
}

TEST(SkinVertexTest, InfluencesAreWeightedExceptASingleOne) {
    // Bone 0 moves points by 10 along x and leaves normals alone; bone 1 turns x into y. The two
    // contributions can therefore be told apart in each result.
    SXform bones[2];
    setIdentityTransform(bones[0]);
    bones[0].m[0][3] = 10.0f;
    bones[1] = rotationZTransform(1.5707964f);
    SSkinVertex v{};
    v.normal = vec3(1, 0, 0);
    v.u = 0.25f;
    v.v = 0.75f;
    v.vectors[0] = vec3(1, 0, 0);
    struct SCase {
        const char* what;
        int32_t count;
        SVertBone influences[2];
        CVector position;
        CVector normal;
    };
    // A single influence counts in full: (1, 2, 3) becomes (11, 2, 3) despite its weight of 0.5.
    // With two halves, (10, 0, 0) and (0, 2, 0) average to (5, 1, 0). The normal is not brought
    // back to unit length, and the weight of a skipped bone is not shared out among the others.
    const SCase cases[] = {
        {"one influence, weight ignored", 1, {{0, 0.5f, vec3(1, 2, 3)}, {}}, vec3(11, 2, 3), vec3(1, 0, 0)},
        {"two halves average", 2, {{0, 0.5f, vec3(0, 0, 0)}, {1, 0.5f, vec3(2, 0, 0)}}, vec3(5, 1, 0), vec3(0.5f, 0.5f, 0)},
        {"bone out of range skipped", 2, {{0, 0.5f, vec3(0, 0, 0)}, {7, 0.5f, vec3(2, 0, 0)}}, vec3(5, 0, 0), vec3(0.5f, 0, 0)},
        {"no influences", 0, {{0, 1.0f, vec3(1, 1, 1)}, {}}, vec3(0, 0, 0), vec3(0, 0, 0)},
        {"count above four", 9, {{0, 1.0f, vec3(1, 1, 1)}, {}}, vec3(0, 0, 0), vec3(0, 0, 0)},
    };
    for (const SCase& c : cases) {
        // The vertex is reused, so the count and both influences are set for each case; otherwise
        // one from the case before would leak in.
        v.count = c.count;
        v.influences[0] = c.influences[0];
        v.influences[1] = c.influences[1];
        SSkinnedVertex out{};
        CVector vectors[2] = {vec3(0, 0, 0), vec3(0, 0, 0)};
        // The 2 is the number of bones in the array, which is what makes index 7 out of range.
        CDeformableModel::skinVertex(v, bones, 2, out, vectors);
        EXPECT_TRUE(vectorNear(out.position, c.position, 1e-5f)) << c.what << " " << describe(out.position);
        EXPECT_TRUE(vectorNear(out.normal, c.normal, 1e-5f)) << c.what << " " << describe(out.normal);
        EXPECT_EQ(out.u, 0.25f);
        EXPECT_EQ(out.v, 0.75f);
    }
}
