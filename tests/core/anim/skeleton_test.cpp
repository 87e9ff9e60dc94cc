// Skeletons: key decoding, track sampling, blends, loading from files and packages, poses.
#include "core/anim/skeleton.h"

#include "TestFolder.h"
#include "engine/package.h"
#include "support/CInStreamMemory.h"
#include "tools/package/CPackageWriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace skeletonwriter;
using ::testing::HasSubstr;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Root, spine (child of root), head (child of spine); a motion with keys on two bones and the
// root track, and a motion with no keys.
SSkeletonDesc sampleSkeleton() {
    // Later tests rely on these exact counts and values: three bones, two states, two motions, and
    // for walk 2 rotation keys and 5 vector keys. A test that needs something else changes its own
    // copy of the description before writing it.
    SSkeletonDesc s;
    s.bones = {{"Root", -1}, {"Spine", 0}, {"Head", 1}};
    s.states = {"stand", "walk"};
    SAnimationDesc walk;
    walk.motion.name = "walk";
    walk.motion.state = 1;
    // The keys below run to frame 20 while the motion ends at 10. That gap lets the pose tests
    // tell a clamp at the motion's end from a clamp at a track's last key, so keep the two numbers
    // apart.
    walk.motion.frameCount = 10;
    // The values are state, command, target motion, target frame, duration and adoptState, in that
    // order. Target motion 1 is still, so both motions must be in the file for walk to pass the
    // loader's index checks.
    walk.motion.endTransition = {0, 1, 1, 0.0f, 0.0f, 0};
    walk.motion.transitions = {{0, 3, 1, 0.0f, 0.2f, 1}};
    STrackDesc root;
    root.rotation = {{0, 0, 0, 0}, {20, 16384, 0, 0}};  // pitch 0 to pi/2 over 20 frames
    root.translation = {{0, 0.0f, 0.0f, 0.0f}, {20, 20.0f, 40.0f, -20.0f}};
    STrackDesc spine;
    spine.scale = {{0, 2.0f, 2.0f, 2.0f}};
    // A track's place in this list is the index of the bone it moves. Two tracks for three bones
    // leave the head without one, and its pose slot then stays as the caller left it.
    walk.tracks = {root, spine};
    walk.root = {{0, 0.0f, 0.0f, 0.0f}, {9, 0.0f, 0.0f, 9.0f}};
    SAnimationDesc still;
    still.motion.name = "still";
    still.motion.endTransition.command = 2;
    s.motions = {walk, still};
    return s;
}

// The default name ends in .skb, yet the loaded skeleton calls itself hero.skl, which is the name
// that the expected error messages contain.
void loadSkeleton(CSkeleton& skeleton, const std::vector<uint8_t>& bytes, const char* name = "hero.skb") {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    skeleton.loadStreamBinary(&in, name);
}

// The track points into the block, so the vector has to outlive it and must not be a temporary.
// The count is taken as given and may be lower than the number of keys in the block, which the
// no-key sampling case uses.
SKeyTrack trackOf(const std::vector<uint8_t>& block, const int32_t count) {
    return {count, block.data()};
}

// Lets the writer produce the key bytes, so that sampling is tested on the layout a file has. With
// the keys on the root track and no other tracks, nothing stands ahead of them in the key block,
// which starts at 82 + 3 * 4 = 94. A key takes 16 bytes: a 4-byte frame and three floats.
std::vector<uint8_t> vectorKeys(const std::vector<SVectorKeyDesc>& keys) {
    SAnimationDesc a;
    a.root = keys;
    std::vector<uint8_t> record = animationRecord(a);
    // The block sits after the 82-byte motion and the three totals.
    return std::vector<uint8_t>(record.begin() + 94, record.begin() + 94 + static_cast<std::ptrdiff_t>(16 * keys.size()));
}

// Takes the same slice as vectorKeys, but the keys need a bone track to sit in, since the root
// track holds vector keys. A key takes 8 bytes: the frame and three angles, 16 bits each.
std::vector<uint8_t> rotationKeys(const std::vector<SRotationKeyDesc>& keys) {
    SAnimationDesc a;
    a.tracks.resize(1);
    a.tracks[0].rotation = keys;
    std::vector<uint8_t> record = animationRecord(a);
    return std::vector<uint8_t>(record.begin() + 94, record.begin() + 94 + static_cast<std::ptrdiff_t>(8 * keys.size()));
}

// Flips q as a whole when its dot product with the expected value is negative, so (-1, 0, 0, 0)
// passes for the identity. Flipping part by part would let wrong rotations pass too. A tolerance
// of 0 demands exact equality.
void expectQuat(const SQuat& q, const SQuat& expected, const float tolerance, const std::string& what) {
    // q and -q are the same rotation.
    const float sign = q.w * expected.w + q.x * expected.x + q.y * expected.y + q.z * expected.z < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * q.w, expected.w, tolerance) << what;
    EXPECT_NEAR(sign * q.x, expected.x, tolerance) << what;
    EXPECT_NEAR(sign * q.y, expected.y, tolerance) << what;
    EXPECT_NEAR(sign * q.z, expected.z, tolerance) << what;
}

CVector vec(const float x, const float y, const float z) {
    CVector v;
    v.set(x, y, z);
    return v;
}

}  // namespace

// Decoded while the program loads, before main and before any start-up step: the tables must
// already hold their values.
const SQuat gHalfTurnDecodedAtLoad = decodeRotationKey({0, 32768, 0, 0});
// The language does not fix the order in which globals of different source files are initialised.
// Tables filled by a run-time initialiser elsewhere could still be zero at this point, so they
// have to be constant data. KeysDecodeBeforeAnyStartUp checks the two results.
const SQuat gQuarterTurnsDecodedAtLoad = decodeRotationKey({0, 16384, 16384, 16384});

using KeyTest = ::testing::Test;

// Entry k belongs to the angle k * pi / 128, so entry 64 is a quarter turn and entry 128 a half
// turn. Entry 128 closes the range: an angle between steps 127 and 128 needs it as its upper
// neighbour.
TEST_F(KeyTest, TablesHoldHalfATurnIn128Steps) {
    EXPECT_EQ(gKeySinTable[0], 0.0f);
    EXPECT_EQ(gKeyCosTable[0], 1.0f);
    EXPECT_EQ(gKeySinTable[64], 1.0f);
    EXPECT_EQ(gKeyCosTable[128], -1.0f);
    for (int32_t k = 0; k < kKeyTableSize; ++k) {
        const double angle = k * std::numbers::pi / 128.0;
        // Within a rounding step of float.
        EXPECT_NEAR(gKeySinTable[static_cast<size_t>(k)], std::sin(angle), 6e-8) << k;
        EXPECT_NEAR(gKeyCosTable[static_cast<size_t>(k)], std::cos(angle), 6e-8) << k;
    }
    EXPECT_NEAR(keySin16(16384), 1.0f, 1e-6f);
    // One table step is 256 units of a 16-bit angle, so 8192 + 128 = 8320 lies at step 32.5,
    // midway between two entries. Taking the nearest entry would be off by almost 0.009; only
    // interpolation stays within 1e-4.
    EXPECT_NEAR(keyCos16(8192 + 128), std::cos((8192.0f + 128.0f) * 2.0f * kPi / 65536.0f), 1e-4f);
}

TEST_F(KeyTest, DecodeMatchesTheAnglesQuaternion) {
    struct SCase {
        uint16_t a, b, c;
    };
    // Angles such as 16384 land on a table entry, while 1000 or 20000 fall between two.
    // Interpolation costs some accuracy there, hence the tolerance of 2e-4 instead of the 1e-6
    // used for quarter and half turns.
    const SCase cases[] = {{0, 0, 0}, {32768, 0, 0}, {0, 16384, 0}, {0, 0, 49152}, {1000, 20000, 60000}, {65534, 2, 33000}};
    for (const SCase& c : cases) {
        // A full turn is 65536 units, so 49152 becomes 3 * pi / 2.
        const auto angle = [](const uint16_t word) { return static_cast<float>(word) * 2.0f * kPi / 65536.0f; };
        // A pitch, B roll, C yaw.
        const SQuat expected = quatFromAngles(vec(angle(c.a), angle(c.c), angle(c.b)));
        const SQuat q = decodeRotationKey({0, c.a, c.b, c.c});
        expectQuat(q, expected, 2e-4f, std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.c));
    }
    const SQuat identity = decodeRotationKey({0, 0, 0, 0});
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    // A quaternion holds the half angle: for a half turn w = cos(pi / 2) = 0 and x = sin(pi / 2) =
    // 1.
    const SQuat half = decodeRotationKey({0, 32768, 0, 0});
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
    EXPECT_NEAR(half.x, 1.0f, 1e-6f);
}

TEST_F(KeyTest, KeysDecodeBeforeAnyStartUp) {
    // A half turn about the first axis.
    expectQuat(gHalfTurnDecodedAtLoad, SQuat{0.0f, 1.0f, 0.0f, 0.0f}, 1e-6f, "half turn");
    // A quarter turn about each axis, as the angles give it.
    const float quarter = kPi / 2.0f;
    expectQuat(gQuarterTurnsDecodedAtLoad, quatFromAngles(vec(quarter, quarter, quarter)), 1e-6f, "quarter turns");
}

// A quaternion needs half of each angle. Halved as integers, 1234 and 1235 both give 617, 776 and
// 777 give 388, 4000 and 4001 give 2000, so both keys must decode to identical parts, without a
// tolerance.
TEST_F(KeyTest, TheLowestBitIsDropped) {
    const SQuat even = decodeRotationKey({0, 1234, 776, 4000});
    const SQuat odd = decodeRotationKey({0, 1235, 777, 4001});
    EXPECT_EQ(even.w, odd.w);
    EXPECT_EQ(even.x, odd.x);
    EXPECT_EQ(even.y, odd.y);
    EXPECT_EQ(even.z, odd.z);
}

TEST_F(KeyTest, EncodeRoundTripsAndWrapsNegativeAngles) {
    // The round trip is compared as rotations and not as angles, because different angle triples
    // can describe the same rotation and the encoder is free to return another one.
    const CVector cases[] = {vec(0.3f, -1.2f, 0.7f), vec(-0.5f, 2.5f, -2.0f), vec(1.0f, 0.0f, 0.0f)};
    for (const CVector& angles : cases) {
        const SQuat q = quatFromAngles(angles);
        SRotationKey key{};
        encodeRotationKey(key, q);
        expectQuat(decodeRotationKey(key), q, 1e-3f, std::to_string(angles.x));
    }
    SRotationKey key{};
    // The factor 10430.378 is 65536 / (2 * pi). Here -5215.189 + 0.5 = -5214.689, whose floor is
    // -5215, stored as 60321. Converting a negative float straight to an unsigned type is
    // undefined in C++, so the wrap has to happen on an integer.
    encodeRotationKey(key, quatFromAngles(vec(-0.5f, 0.0f, 0.0f)));
    EXPECT_EQ(key.a, 65536 - 5215) << "floor(-0.5 x 10430.378 + 0.5) in 16 bits";
    EXPECT_EQ(key.b, 0);
    EXPECT_EQ(key.c, 0);
}

TEST_F(KeyTest, VectorTrackSampling) {
    const std::vector<uint8_t> two = vectorKeys({{0, 0.0f, 0.0f, 0.0f}, {10, 10.0f, 20.0f, 30.0f}});
    // The uneven spacing shows whether the right pair of keys is picked. At 7 the sample is
    // halfway from frame 4 to frame 10, so y = 3; at 4.5 it is a twelfth of the way, so y = 0.5.
    const std::vector<uint8_t> three = vectorKeys({{0, 0.0f, 0.0f, 0.0f}, {4, 4.0f, 0.0f, 0.0f}, {10, 10.0f, 6.0f, 0.0f}});
    const std::vector<uint8_t> one = vectorKeys({{5, 7.0f, 8.0f, 9.0f}});
    // The frames are 4000000000 apart, above the 32-bit signed maximum of 2147483647, so the
    // subtraction has to be done in a wider type. Time 0 is then half of the span and x = 2.
    const std::vector<uint8_t> wide = vectorKeys({{-2000000000, 0.0f, 0.0f, 0.0f}, {2000000000, 4.0f, 0.0f, 0.0f}});
    struct SCase {
        const std::vector<uint8_t>* block;
        int32_t count;
        float t;
        CVector expected;
    };
    // Times outside the keys take the nearest end key without extrapolating: -3 gives the first
    // key and 12 the last. A single key holds at any time, so the key at frame 5 also answers for
    // time 0.
    const SCase cases[] = {
        {&two, 2, 5.0f, vec(5.0f, 10.0f, 15.0f)},  {&two, 2, -3.0f, vec(0.0f, 0.0f, 0.0f)},
        {&two, 2, 12.0f, vec(10.0f, 20.0f, 30.0f)}, {&two, 2, 2.5f, vec(2.5f, 5.0f, 7.5f)},
        {&three, 3, 4.0f, vec(4.0f, 0.0f, 0.0f)},  {&three, 3, 7.0f, vec(7.0f, 3.0f, 0.0f)},
        {&three, 3, 4.5f, vec(4.5f, 0.5f, 0.0f)},  {&one, 1, 0.0f, vec(7.0f, 8.0f, 9.0f)},
        {&one, 0, 3.0f, vec(-1.0f, -2.0f, -3.0f)},  // no key: the default
        {&wide, 2, 0.0f, vec(2.0f, 0.0f, 0.0f)},  // frames further apart than 32 bits can subtract
    };
    for (const SCase& c : cases) {
        // The default differs from the key values in the table, so a sample that wrongly falls
        // back to it cannot pass for a real one.
        const CVector v = sampleVectorTrack(trackOf(*c.block, c.count), c.t, vec(-1.0f, -2.0f, -3.0f));
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.t;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.t;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.t;
    }
}

TEST_F(KeyTest, RotationTrackSampling) {
    const std::vector<uint8_t> block = rotationKeys({{0, 0, 0, 0}, {10, 16384, 0, 0}});
    const SKeyTrack track = trackOf(block, 2);
    // Halfway to a quarter turn is an angle of pi / 4, and the quaternion holds half of that, pi /
    // 8.
    const float s = std::sin(kPi / 8.0f);
    const float c = std::cos(kPi / 8.0f);
    expectQuat(sampleRotationTrack(track, 5.0f), {c, s, 0.0f, 0.0f}, 1e-5f, "halfway");
    expectQuat(sampleRotationTrack(track, -3.0f), {1.0f, 0.0f, 0.0f, 0.0f}, 1e-6f, "before");
    expectQuat(sampleRotationTrack(track, 12.0f), {std::cos(kPi / 4.0f), std::sin(kPi / 4.0f), 0.0f, 0.0f}, 1e-5f,
               "after");
    // With a count of 0 the key pointer is null, so the count has to be tested before a key is
    // read. The result must be exactly the identity.
    expectQuat(sampleRotationTrack({0, nullptr}, 4.0f), {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, "no key");
}

TEST_F(KeyTest, BlendMixesEveryPart) {
    const SPoseBone from{{1.0f, 0.0f, 0.0f, 0.0f}, vec(1.0f, 1.0f, 1.0f), vec(0.0f, 0.0f, 0.0f)};
    const SPoseBone to{{std::cos(kPi / 4.0f), std::sin(kPi / 4.0f), 0.0f, 0.0f}, vec(3.0f, 1.0f, 1.0f),
                       vec(4.0f, 0.0f, -8.0f)};
    SPoseBone out{};
    // Each part is mixed by the same weight: scale x from 1 to 3 gives 2, translation z from 0 to
    // -8 gives -4, and the rotation goes half of a quarter turn.
    blendBoneTransform(from, to, 0.5f, out);
    expectQuat(out.rotation, {std::cos(kPi / 8.0f), std::sin(kPi / 8.0f), 0.0f, 0.0f}, 1e-5f, "rotation");
    EXPECT_FLOAT_EQ(out.scale.x, 2.0f);
    EXPECT_FLOAT_EQ(out.translation.x, 2.0f);
    EXPECT_FLOAT_EQ(out.translation.z, -4.0f);
}

using SkeletonTest = ::testing::Test;

TEST_F(SkeletonTest, LoadsFromAFileWithItsBonesStatesAndMotions) {
    TestFolder folder;
    const std::vector<uint8_t> bytes = skeletonFile(sampleSkeleton());
    folder.write("data/hero.skb", std::string(bytes.begin(), bytes.end()));
    const ScopedCurrentDir inFolder(folder.path());
    CSkeleton skeleton;
    // The name asked for ends in .skl, while the file on disk is data/hero.skb. The loader swaps
    // the ending and looks in the data folder under the current directory, so the folder change
    // above has to come first.
    skeleton.load("hero.skl");
    EXPECT_STREQ(skeleton.name, "hero.skl");
    ASSERT_EQ(skeleton.boneCount, 3);
    EXPECT_EQ(skeleton.bones[2].parent, 1);
    // Names are matched without regard to case. With 0 as the second argument a missing name
    // returns -1; BadIndicesAreFatal shows that 1 ends the program instead.
    EXPECT_EQ(skeleton.findBone("SPINE", 0), 1);
    EXPECT_EQ(skeleton.findBone("tail", 0), -1);
    EXPECT_EQ(skeleton.findState("Walk", 0), 1);
    ASSERT_EQ(skeleton.getMotionCount(), 2);
    EXPECT_EQ(skeleton.findMotion("STILL", 0), 1);
    const CSkeletalAnimation& walk = skeleton.motions[0];
    EXPECT_EQ(walk.trackCount, 2);
    EXPECT_EQ(walk.transitionCount, 1);
    EXPECT_EQ(walk.rootTrack.count, 2);
    EXPECT_EQ(CSkeletalAnimation::getVectorKey(walk.rootTrack, 1).z, 9.0f) << "root keys come last in the block";
    EXPECT_EQ(CSkeletalAnimation::getRotationKey(walk.tracks[0].rotation, 1).a, 16384);
    // A motion whose key totals are zero gets no key block at all, so code that uses keyData must
    // allow for null.
    EXPECT_EQ(skeleton.motions[1].keyData, nullptr);
    // 2 rotation keys; 2 translation + 1 scale + 2 root vector keys.
    EXPECT_EQ(walk.getMemorySize(), static_cast<int32_t>(sizeof(CSkeletalAnimation)) + 2 * 8 + 5 * 16);
    // Beyond a fixed 4, the total is the sum over the motions. The key data of walk adds 2 * 8 + 5
    // * 16 = 96 bytes to its own size.
    EXPECT_EQ(skeleton.getMemorySize(), 4 + walk.getMemorySize() + skeleton.motions[1].getMemorySize());
}

namespace {

// The load handler's parameters have no place for a target object, so the skeleton is handed over
// through this pointer. It must be set before the package is read, because the handler uses it
// unchecked.
CSkeleton* gPackagedSkeleton = nullptr;

int readSkeletonChunk(uint32_t /*tag*/, const char* const name, CInStream* const stream) {
    gPackagedSkeleton->loadStreamBinary(stream, name);
    return 1;
}

}  // namespace

TEST_F(SkeletonTest, LoadsFromAPackageChunk) {
    const DeathTestFolder inFolder;
    // A failed EXPECT inside the child process would not reach the parent, so the child folds its
    // checks into one exit code: 0 when all hold, 2 otherwise. The 2 stays distinct from the 1
    // with which the loader ends on damaged data.
    const std::vector<uint8_t> bytes = skeletonFile(sampleSkeleton());
    // The chunk's tag and the tag the handler is registered under must agree: the letters of _skl
    // in ASCII, first letter highest, are 0x5F736B6C.
    CPackageWriter package;
    package.addChunk(CPackageWriter::tag("_skl"), "hero.skb", std::string(bytes.begin(), bytes.end())).addEnd();
    // The handler table lives for the process, so the walk runs in a child of its own.
    EXPECT_EXIT(
        {
            CSkeleton skeleton;
            gPackagedSkeleton = &skeleton;
            addPackageLoadHandler(0x5F736B6C, readSkeletonChunk);
            CInStreamMemory in(package.bytes().data(), static_cast<int32_t>(package.bytes().size()));
            char error[256] = "";
            const bool ok = loadPackageFromStream(&in, error, sizeof error) == 1 &&
                            std::string(skeleton.name) == "hero.skl" && skeleton.boneCount == 3 &&
                            skeleton.motionCount == 2 && skeleton.motions[0].rootTrack.count == 2;
            std::exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SkeletonTest, ChainLengths) {
    CSkeleton skeleton;
    loadSkeleton(skeleton, skeletonFile(sampleSkeleton()));
    struct SCase {
        int32_t bone, ancestor, steps;
    };
    // Steps are counted from the bone up through its parents. An ancestor of -1 means one step
    // past the root, so bone 2 takes 2, 1, 0, -1: three steps. An ancestor that is not on the way
    // up, such as bone 2 for bone 0, gives -1.
    const SCase cases[] = {{2, 2, 0}, {2, 1, 1}, {2, 0, 2}, {1, -1, 2}, {2, -1, 3}, {0, 2, -1}, {0, -1, 1}};
    for (const SCase& c : cases) {
        EXPECT_EQ(skeleton.getChainLength(c.bone, c.ancestor), c.steps) << c.bone << " " << c.ancestor;
    }
}

TEST_F(SkeletonTest, PosesAtFractionalAndOutOfRangeFrames) {
    CSkeleton skeleton;
    loadSkeleton(skeleton, skeletonFile(sampleSkeleton()));
    struct SCase {
        float frame;
        float sampledAt;  // keys run over 20 frames, the motion has 10
    };
    // A whole pose clamps the frame to 0 and the motion's frame count before it samples. Frame 50
    // becomes 10, half of the 20 key frames, so y is 40 * 0.5 = 20 and not the last key's 40.
    const SCase cases[] = {{2.5f, 2.5f}, {-4.0f, 0.0f}, {50.0f, 10.0f}, {10.0f, 10.0f}};
    for (const SCase& c : cases) {
        SPoseBone pose[3];
        // A marker in the head's slot: walk has no track for that bone, so the value must survive
        // the call.
        pose[2].translation = vec(99.0f, 99.0f, 99.0f);
        skeleton.getPoseFrame(pose, 0, c.frame);
        // At frame 2.5 this is 0.125 and the half angle is 0.0982. A linear blend that is only
        // renormalised would give 0.0915, far outside the tolerance, so the rotation has to turn
        // at a constant rate between keys.
        const float u = c.sampledAt / 20.0f;
        expectQuat(pose[0].rotation, {std::cos(u * kPi / 4.0f), std::sin(u * kPi / 4.0f), 0.0f, 0.0f}, 1e-5f,
                   std::to_string(c.frame));
        EXPECT_NEAR(pose[0].translation.y, 40.0f * u, 1e-4f) << c.frame;
        EXPECT_EQ(pose[0].scale.x, 1.0f) << "a missing scale track is 1";
        EXPECT_EQ(pose[1].scale.y, 2.0f);
        EXPECT_EQ(pose[1].translation.x, 0.0f) << "a missing translation track is 0";
        EXPECT_EQ(pose[2].translation.x, 99.0f) << "only the motion's tracks are written";
    }
    SPoseBone one{};
    // The frame is not clamped to the motion's 10 frames here. Frame 30 reaches the track, which
    // holds its last key at 20, so x is 20; a whole pose would stop at frame 10 with x = 10.
    skeleton.getOneBonePoseFrame(one, 0, 30.0f, 0);
    EXPECT_NEAR(one.translation.x, 20.0f, 1e-5f) << "one bone is sampled at the frame as given";
    SPoseBone empty[3];
    skeleton.getPoseFrame(empty, 1, 0.0f);  // no tracks: nothing written, nothing read
}

TEST_F(SkeletonTest, EmptyKeyTotalsSampleDefaults) {
    SSkeletonDesc desc = sampleSkeleton();
    // Unlike a motion without tracks, this one has a track for each bone, all without keys. The
    // pose slots are therefore written, with the defaults, although there is no key block to read
    // from.
    desc.motions[1].tracks.resize(3);
    CSkeleton skeleton;
    loadSkeleton(skeleton, skeletonFile(desc));
    EXPECT_EQ(skeleton.motions[1].keyData, nullptr);
    SPoseBone pose[3];
    skeleton.getPoseFrame(pose, 1, 3.0f);
    expectQuat(pose[2].rotation, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, "identity");
    EXPECT_EQ(pose[2].scale.z, 1.0f);
    EXPECT_EQ(pose[2].translation.z, 0.0f);
}

TEST_F(SkeletonTest, ClearEmptiesEverything) {
    CSkeleton skeleton;
    loadSkeleton(skeleton, skeletonFile(sampleSkeleton()));
    // Counts and pointers have to be reset together: the index checks compare against the counts,
    // so a count left above zero would let an index through to a null array.
    skeleton.clear();
    EXPECT_EQ(skeleton.boneCount, 0);
    EXPECT_EQ(skeleton.stateCount, 0);
    EXPECT_EQ(skeleton.getMotionCount(), 0);
    EXPECT_EQ(skeleton.motions, nullptr);
    EXPECT_STREQ(skeleton.name, "");
}

TEST_F(SkeletonTest, DamagedFilesAreRefused) {
    const DeathTestFolder inFolder;
    struct SCase {
        const char* what;
        // Edits a fresh copy of the valid sample, so a refusal can only come from this one change.
        // The override fields make a stored count disagree with the entries really written, which
        // resizing a list cannot do.
        std::function<void(SSkeletonDesc&)> damage;
        // Bad track counts, key counts, key totals and frame rates are reported under the motion's
        // name; bad indices, tween durations and the skeleton's own counts under the skeleton's.
        // More tracks than bones is also a skeleton error, since the motion alone cannot tell.
        const char* message;
    };
    // A parent must have a lower index than its bone, or be -1 for a root, so a walk up the
    // parents always ends. Indices fail from the count on: state 2 of two states is already
    // outside. A key total of 0x7FFFFFFF times 8 bytes overflows 32 bits, so the size check must
    // not multiply in that width. The smallest float duration has an infinite inverse, and an
    // infinite one has the inverse 0, so that a tween would not advance.
    const SCase cases[] = {
        {"version 1", [](SSkeletonDesc& s) { s.version = 1; }, "CSkeleton::loadStreamBinary - bad version"},
        {"106 bones", [](SSkeletonDesc& s) { s.bones.resize(106, {"b", 0}); }, "corrupt skeleton hero.skl"},
        {"negative bones", [](SSkeletonDesc& s) { s.boneCountOverride = -1; }, "corrupt skeleton"},
        {"401 states", [](SSkeletonDesc& s) { s.states.resize(401, "s"); }, "corrupt skeleton"},
        {"negative motions", [](SSkeletonDesc& s) { s.motionCountOverride = -3; }, "corrupt skeleton"},
        {"more motions than data", [](SSkeletonDesc& s) { s.motionCountOverride = 0x7FFFFFFF; }, "corrupt skeleton"},
        {"parent after the bone", [](SSkeletonDesc& s) { s.bones[1].parent = 2; }, "corrupt skeleton"},
        {"bone its own parent", [](SSkeletonDesc& s) { s.bones[1].parent = 1; }, "corrupt skeleton"},
        {"parent below -1", [](SSkeletonDesc& s) { s.bones[1].parent = -2; }, "corrupt skeleton"},
        {"motion state outside", [](SSkeletonDesc& s) { s.motions[0].motion.state = 2; }, "corrupt skeleton"},
        {"transition state outside", [](SSkeletonDesc& s) { s.motions[0].motion.transitions[0].state = 5; },
         "corrupt skeleton"},
        {"transition motion outside", [](SSkeletonDesc& s) { s.motions[0].motion.transitions[0].targetMotion = 2; },
         "corrupt skeleton"},
        {"end target outside", [](SSkeletonDesc& s) { s.motions[1].motion.endTransition.targetMotion = -1; },
         "corrupt skeleton"},
        {"more tracks than bones", [](SSkeletonDesc& s) { s.motions[1].tracks.resize(4); }, "corrupt skeleton"},
        {"106 tracks", [](SSkeletonDesc& s) { s.motions[1].trackCountOverride = 106; }, "SMotion 'still' corrupt"},
        {"frame rate 0", [](SSkeletonDesc& s) { s.motions[1].motion.frameRate = 0.0f; }, "SMotion 'still' corrupt"},
        {"track count past R", [](SSkeletonDesc& s) { s.motions[0].tracks[0].rotationCountOverride = 3; },
         "SMotion 'walk' corrupt"},
        {"negative track count", [](SSkeletonDesc& s) { s.motions[0].tracks[1].scaleCountOverride = -1; },
         "SMotion 'walk' corrupt"},
        {"root count past V", [](SSkeletonDesc& s) { s.motions[0].rootCountOverride = 1000; }, "SMotion 'walk' corrupt"},
        {"R larger than the data", [](SSkeletonDesc& s) { s.motions[0].rotationTotalOverride = 0x7FFFFFFF; },
         "SMotion 'walk' corrupt"},
        {"negative V", [](SSkeletonDesc& s) { s.motions[0].vectorTotalOverride = -2; }, "SMotion 'walk' corrupt"},
        {"tween too short to invert",
         [](SSkeletonDesc& s) { s.motions[0].motion.transitions[0].duration = std::numeric_limits<float>::denorm_min(); },
         "corrupt skeleton hero.skl"},
        {"endless end tween",
         [](SSkeletonDesc& s) { s.motions[1].motion.endTransition.duration = std::numeric_limits<float>::infinity(); },
         "corrupt skeleton"},
        {"duration not a number",
         [](SSkeletonDesc& s) { s.motions[0].motion.transitions[0].duration = std::numeric_limits<float>::quiet_NaN(); },
         "corrupt skeleton"},
    };
    for (const SCase& c : cases) {
        SSkeletonDesc desc = sampleSkeleton();
        c.damage(desc);
        const std::vector<uint8_t> bytes = skeletonFile(desc);
        // The loader ends the process on bad data, so each case runs in a child. A crash by signal
        // does not count as exit code 1, so reading past the data is not mistaken for a refusal.
        EXPECT_EXIT(
            {
                CSkeleton skeleton;
                loadSkeleton(skeleton, bytes);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message))
            << c.what;
    }
}

// Per-track key counts are placed one after another in the block; totals left over are unused
// keys, not damage.
TEST_F(SkeletonTest, KeyCountsBelowTheTotalsLeaveKeysUnused) {
    SSkeletonDesc desc = sampleSkeleton();
    SAnimationDesc& walk = desc.motions[0];
    // Only the stored counts shrink. The block keeps its totals of 2 rotation and 5 vector keys,
    // 96 bytes, and the loader must still read past all of them to find what follows.
    walk.tracks[0].rotationCountOverride = 1;
    walk.tracks[0].translationCountOverride = 0;
    walk.tracks[1].scaleCountOverride = 0;
    walk.rootCountOverride = 1;
    CSkeleton skeleton;
    loadSkeleton(skeleton, skeletonFile(desc));
    const CSkeletalAnimation& m = skeleton.motions[0];
    ASSERT_NE(m.keyData, nullptr) << "the whole block is read";
    EXPECT_EQ(m.tracks[0].rotation.count, 1);
    EXPECT_EQ(m.tracks[0].translation.count, 0);
    EXPECT_EQ(m.tracks[1].scale.count, 0);
    // Just the count and the start of the root track are checked, not its values: with the start
    // moved to byte 8, its key overlays the bytes of the unused second rotation key.
    EXPECT_EQ(m.rootTrack.count, 1);
    // The root track now starts right after the one rotation key.
    EXPECT_EQ(m.rootTrack.keys, m.keyData + 8);
    SPoseBone pose[3];
    skeleton.getPoseFrame(pose, 0, 10.0f);
    expectQuat(pose[0].rotation, {1.0f, 0.0f, 0.0f, 0.0f}, 1e-6f, "the first key alone");
    EXPECT_EQ(pose[0].translation.y, 0.0f) << "no translation keys left";
    EXPECT_EQ(pose[1].scale.x, 1.0f) << "no scale keys left";
}

namespace {

// The description a loaded skeleton was written from, read back field by field.
STransitionDesc describeTransition(const SMotionTransition& t) {
    // The values are matched by position, so their order must follow the fields of
    // STransitionDesc.
    return {t.state, t.command, t.targetMotion, t.targetFrame, t.duration, t.adoptState};
}

std::vector<SVectorKeyDesc> describeVectorKeys(const SKeyTrack& track) {
    std::vector<SVectorKeyDesc> keys;
    for (int32_t i = 0; i < track.count; ++i) {
        const SVectorKey k = CSkeletalAnimation::getVectorKey(track, i);
        keys.push_back({k.frame, k.x, k.y, k.z});
    }
    return keys;
}

// Rebuilds a description from the loaded arrays and leaves the override fields and the version at
// their defaults. The writer then takes the counts from the list sizes, which makes a byte
// comparison with the first file meaningful.
SSkeletonDesc describeSkeleton(const CSkeleton& skeleton) {
    SSkeletonDesc s;
    for (int32_t i = 0; i < skeleton.boneCount; ++i) {
        s.bones.push_back({skeleton.bones[i].name, skeleton.bones[i].parent});
    }
    for (int32_t i = 0; i < skeleton.stateCount; ++i) {
        s.states.emplace_back(skeleton.stateNames[i]);
    }
    for (int32_t i = 0; i < skeleton.motionCount; ++i) {
        const CSkeletalAnimation& m = skeleton.motions[i];
        SAnimationDesc a;
        a.motion.name = m.name;
        a.motion.frameRate = m.frameRate;
        a.motion.state = m.state;
        a.motion.frameCount = m.frameCount;
        a.motion.endFrame = m.endFrame;
        a.motion.endTransition = describeTransition(m.endTransition);
        for (int32_t k = 0; k < m.transitionCount; ++k) {
            a.motion.transitions.push_back(describeTransition(m.transitions[k]));
        }
        for (int32_t k = 0; k < m.signalCount; ++k) {
            a.motion.signals.emplace_back(m.signals[k].frame, m.signals[k].signal);
        }
        a.motion.phases.assign(m.phaseFrames, m.phaseFrames + m.phaseCount);
        // Tracks without keys are pushed too, because dropping one would shift the later tracks to
        // other bones.
        for (int32_t t = 0; t < m.trackCount; ++t) {
            STrackDesc track;
            for (int32_t k = 0; k < m.tracks[t].rotation.count; ++k) {
                const SRotationKey key = CSkeletalAnimation::getRotationKey(m.tracks[t].rotation, k);
                track.rotation.push_back({key.frame, key.a, key.b, key.c});
            }
            track.scale = describeVectorKeys(m.tracks[t].scale);
            track.translation = describeVectorKeys(m.tracks[t].translation);
            a.tracks.push_back(track);
        }
        a.root = describeVectorKeys(m.rootTrack);
        s.motions.push_back(a);
    }
    return s;
}

}  // namespace

// A state name may fill its whole 30-byte field: it is kept whole, found by its full name only,
// and written back to the same bytes.
TEST_F(SkeletonTest, StateNamesFillingTheirFieldAreKeptWhole) {
    const std::string full = "stand_and_look_over_the_wall_A";  // 30 characters
    ASSERT_EQ(full.size(), 30u);
    SSkeletonDesc desc = sampleSkeleton();
    // The full-length name stands between two others. It fills its field without a terminator, so
    // reading it as a plain C string in the file would run on into the next name.
    desc.states = {"stand", full, "walk"};
    // With the long name inserted, walk moves from state 1 to state 2, and the motion has to
    // follow.
    desc.motions[0].motion.state = 2;
    desc.motions[0].motion.transitions[0].duration = -0.5f;  // switches at once: no rate needed
    const std::vector<uint8_t> bytes = skeletonFile(desc);
    CSkeleton skeleton;
    loadSkeleton(skeleton, bytes);
    EXPECT_EQ(std::string(skeleton.stateNames[1]), full);
    EXPECT_STREQ(skeleton.stateNames[2], "walk");
    // One character fewer or one more must both miss: comparing just the first 30 characters would
    // wrongly accept the 31-character name.
    const struct {
        std::string name;
        int32_t state;
    } cases[] = {
        {full, 1},
        {"STAND_AND_LOOK_OVER_THE_WALL_a", 1},
        {full.substr(0, 29), -1},
        {full + "B", -1},
        {"walk", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skeleton.findState(c.name.c_str(), 0), c.state) << c.name;
    }
    EXPECT_EQ(skeletonFile(describeSkeleton(skeleton)), bytes) << "load and write again give the same file";
}

TEST_F(SkeletonTest, TruncatedFilesAreRefused) {
    const DeathTestFolder inFolder;
    const std::vector<uint8_t> whole = skeletonFile(sampleSkeleton());
    // The cuts go from inside the first few bytes to a single missing byte at the end. The sample
    // file has to stay longer than 200 bytes, or the copy below would read past its end.
    for (const size_t size : {size_t{2}, size_t{6}, size_t{50}, size_t{120}, size_t{200}, whole.size() - 40, whole.size() - 1}) {
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EXIT(
            {
                CSkeleton skeleton;
                loadSkeleton(skeleton, bytes);
            },
            ::testing::ExitedWithCode(1), HasSubstr("corrupt"))
            << size;
    }
}

TEST_F(SkeletonTest, BadIndicesAreFatal) {
    const DeathTestFolder inFolder;
    CSkeleton skeleton;
    loadSkeleton(skeleton, skeletonFile(sampleSkeleton()));
    SPoseBone pose[3];
    // The first index past the end equals the count, so 2 of 2 must already fail. Each call ends
    // only its child process, which leaves the skeleton usable for the next check.
    EXPECT_EXIT(skeleton.motion(2), ::testing::ExitedWithCode(1),
                HasSubstr("CSkeleton::motion - invalid index 2, count=2 skeleton=hero.skl"));
    EXPECT_EXIT(skeleton.findBone("tail", 1), ::testing::ExitedWithCode(1),
                HasSubstr("Can't find bone tail in skeleton hero.skl!"));
    // The expected text is matched letter for letter, so it and the skeleton code's message have
    // to change together.
    EXPECT_EXIT(skeleton.getPoseFrame(pose, -1, 0.0f), ::testing::ExitedWithCode(1),
                HasSubstr("CSkeleton::getPoseFrame - bogus animation -1 requested from skeelton 'hero.skl'"));
    EXPECT_EXIT(skeleton.getOneBonePoseFrame(pose[0], 5, 0.0f, 0), ::testing::ExitedWithCode(1),
                HasSubstr("CSkeleton::getOneBonePoseFrame - bogus animation 5 requested from skeelton 'hero.skl'"));
    EXPECT_EXIT(skeleton.getOneBonePoseFrame(pose[0], 0, 0.0f, 3), ::testing::ExitedWithCode(1),
                HasSubstr("CSkeleton::getOneBonePoseFrame - bogus bone 3 requested from skeelton 'hero.skl'"));
    // A name without an ending gets .skb added.
    EXPECT_EXIT(skeleton.load("nothing"), ::testing::ExitedWithCode(1),
                HasSubstr("CSkeleton::load - Can't open nothing.skb"));
}
