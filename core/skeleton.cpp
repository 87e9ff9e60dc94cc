/*
 * Loads skeletons with their motions from a binary stream and samples bone poses at fractional
 * frames. A skeleton owns its motions, and each motion owns one block of packed keys into which
 * its tracks point. A pose request goes from the skeleton to a motion, then per bone to its three
 * tracks, where a binary search finds the two surrounding keys and blends them. Loading checks
 * counts, parents and transition targets, so that sampling can index without further tests. The
 * shared sine and cosine tables must be filled before a rotation key is decoded.
 */
#include "core/skeleton.h"

#include "support/CInStream.h"
#include "support/CInStreamFile.h"
#include "support/binaryRead.h"
#include "support/dosio.h"
#include "support/fatal.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>
#include <strings.h>

float gKeySinTable[kKeyTableSize];
float gKeyCosTable[kKeyTableSize];

// Covers 0 to pi inclusive in 129 entries. The last entry exists so that interpolation from index
// 127 can read its neighbour at index 128.
void initSkeletonTrigTables() {
    for (int32_t k = 0; k < kKeyTableSize; ++k) {
        const double angle = k * std::numbers::pi / 128.0;
        gKeySinTable[k] = static_cast<float>(std::sin(angle));
        gKeyCosTable[k] = static_cast<float>(std::cos(angle));
    }
}

void resetModelManager() {
}

void resetSkeletonAndModelManagers() {
}

int packageHandler__skl(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}

int packageHandler__dfm(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}

// ---- Compressed keys ----

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// Widening to unsigned before the shift by 24 keeps a set top bit out of the sign of an int.
int32_t int32At(const uint8_t* const p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint16_t uint16At(const uint8_t* const p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Sine and cosine of half the angle word, from the tables.
void halfAngle(const uint16_t word, float& s, float& c) {
    // Halving leaves 15 bits: the upper seven pick an entry from 0 to 127, the lower eight the
    // fraction to the next one. For a quarter turn, 0x4000, h is 0x2000 and i is 32, which stands
    // for 32 pi / 128, or 45 degrees.
    const uint32_t h = static_cast<uint32_t>(word) >> 1;
    const uint32_t i = h >> 8;
    const float f = static_cast<float>(h & 255u) / 256.0f;
    s = gKeySinTable[i] + (gKeySinTable[i + 1] - gKeySinTable[i]) * f;
    c = gKeyCosTable[i] + (gKeyCosTable[i + 1] - gKeyCosTable[i]) * f;
}

uint16_t angleWord(const float angle) {
    // The factor is 65536 / (2 pi), and adding 0.5 before floor rounds to the nearest step. An
    // angle of pi/2 gives 16384; -pi/2 gives -16384, which the mask turns into 49152, the same
    // direction. Non-finite or huge angles become 0.
    const double scaled = std::floor(static_cast<double>(angle) * 10430.378 + 0.5);
    // Through a 32-bit integer: a negative angle wraps instead of converting out of range.
    const auto whole = std::isfinite(scaled) && std::fabs(scaled) < 2.0e9 ? static_cast<int32_t>(scaled) : 0;
    return static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu);
}

int32_t rotationFrame(const SKeyTrack& track, const int32_t index) {
    // The cast through int16_t restores the sign: stored bytes FF FF mean frame -1, not 65535.
    return static_cast<int16_t>(uint16At(track.keys + static_cast<ptrdiff_t>(index) * kRotationKeySize));
}

int32_t vectorFrame(const SKeyTrack& track, const int32_t index) {
    return int32At(track.keys + static_cast<ptrdiff_t>(index) * kVectorKeySize);
}

CVector vectorOf(const SVectorKey& key) {
    CVector v;
    v.set(key.x, key.y, key.z);
    return v;
}

// The two keys around frame t: equal indices when t lies on or beyond one of them, else lo < hi
// with t strictly between their frames.
template <class FrameOf>
void findKeys(const SKeyTrack& track, const float t, FrameOf frameOf, int32_t& lo, int32_t& hi) {
    // floor(t) as an integer; frames are at most 32 bits, so anything further out clamps.
    const float whole = std::floor(t);
    // NaN fails both comparisons and ends up as INT32_MIN, so the cast is reached only with values
    // that fit.
    const int32_t n = whole >= 2.0e9f ? INT32_MAX : (whole > -2.0e9f ? static_cast<int32_t>(whole) : INT32_MIN);
    lo = 0;
    hi = track.count - 1;
    // Needs at least one key and frames in ascending order. With frames 0, 10, 20, 30 and t =
    // 12.5, n is 12: key 1 lies below it and becomes lo, key 2 lies above it and becomes hi, and
    // the search stops at the pair 1, 2.
    while (lo < hi - 1) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t frame = frameOf(track, mid);
        if (n > frame) {
            lo = mid;
        } else if (n < frame) {
            hi = mid;
        } else {
            lo = mid;
            hi = mid + 1;
            break;
        }
    }
    // Collapses the pair when t sits on a key or outside the track, so a pose holds the first key
    // before the start and the last key after the end. Callers rely on this: a pair that stays
    // apart has different frames and can be divided by.
    if (t <= static_cast<float>(frameOf(track, lo))) {
        hi = lo;
    } else if (t >= static_cast<float>(frameOf(track, hi))) {
        lo = hi;
    }
}

}  // namespace

// Combines the three half-angle rotations into one quaternion, scalar part first. All-zero words
// give 1, 0, 0, 0; A alone at a quarter turn gives about 0.707, 0.707, 0, 0.
SQuat decodeRotationKey(const SRotationKey& key) {
    float sA;
    float cA;
    float sB;
    float cB;
    float sC;
    float cC;
    halfAngle(key.a, sA, cA);
    halfAngle(key.b, sB, cB);
    halfAngle(key.c, sC, cC);
    return {cA * cB * cC + sA * sB * sC, sA * cB * cC + cA * sB * sC, cA * cB * sC - sA * sB * cC,
            cA * sB * cC - sA * cB * sC};
}

// Reverse of decodeRotationKey, up to the rounding of the angle words. The z angle goes to b and
// the y angle to c, because decoding feeds B into the fourth component and C into the third. The
// frame field is left alone, so the caller has to set it.
void encodeRotationKey(SRotationKey& out, const SQuat& q) {
    CVector angles;
    quatToAngles(angles, q);
    out.a = angleWord(angles.x);
    out.b = angleWord(angles.z);
    out.c = angleWord(angles.y);
}

// Unpacks one 8-byte key: frame, then the words a, b and c. The index is not checked and must lie
// below track.count.
SRotationKey CSkeletalAnimation::getRotationKey(const SKeyTrack& track, const int32_t index) {
    const uint8_t* const p = track.keys + static_cast<ptrdiff_t>(index) * kRotationKeySize;
    return {static_cast<int16_t>(uint16At(p)), uint16At(p + 2), uint16At(p + 4), uint16At(p + 6)};
}

// Unpacks one 16-byte key. The coordinates are stored as float bit patterns, so bit_cast
// reinterprets them where a numeric cast would convert. The index must lie below track.count.
SVectorKey CSkeletalAnimation::getVectorKey(const SKeyTrack& track, const int32_t index) {
    const uint8_t* const p = track.keys + static_cast<ptrdiff_t>(index) * kVectorKeySize;
    return {int32At(p), std::bit_cast<float>(int32At(p + 4)), std::bit_cast<float>(int32At(p + 8)),
            std::bit_cast<float>(int32At(p + 12))};
}

// An empty track yields the identity rotation and a single key holds for every frame. Otherwise
// the keys around the frame are decoded and interpolated on the sphere.
SQuat sampleRotationTrack(const SKeyTrack& track, const float frame) {
    if (track.count <= 0) {
        return {1.0f, 0.0f, 0.0f, 0.0f};
    }
    if (track.count == 1) {
        return decodeRotationKey(CSkeletalAnimation::getRotationKey(track, 0));
    }
    int32_t lo;
    int32_t hi;
    findKeys(track, frame, rotationFrame, lo, hi);
    const SQuat a = decodeRotationKey(CSkeletalAnimation::getRotationKey(track, lo));
    if (lo == hi) {
        return a;
    }
    const float fLo = static_cast<float>(rotationFrame(track, lo));
    // The share of the way from lo to hi: frame 12.5 between keys at 10 and 20 gives 0.25.
    // findKeys has ruled out equal frames here, so the divisor is not zero.
    const float u = (frame - fLo) / (static_cast<float>(rotationFrame(track, hi)) - fLo);
    return quatSlerp(a, decodeRotationKey(CSkeletalAnimation::getRotationKey(track, hi)), u);
}

// Works like sampleRotationTrack but blends linearly. The caller supplies the value for an empty
// track, since a missing scale must mean one and a missing translation zero.
CVector sampleVectorTrack(const SKeyTrack& track, const float frame, const CVector& defaultValue) {
    if (track.count <= 0) {
        return defaultValue;
    }
    if (track.count == 1) {
        return vectorOf(CSkeletalAnimation::getVectorKey(track, 0));
    }
    int32_t lo;
    int32_t hi;
    findKeys(track, frame, vectorFrame, lo, hi);
    const SVectorKey a = CSkeletalAnimation::getVectorKey(track, lo);
    if (lo == hi) {
        return vectorOf(a);
    }
    const SVectorKey b = CSkeletalAnimation::getVectorKey(track, hi);
    // In floats: frames far apart would overflow a 32-bit difference.
    const float u = (frame - static_cast<float>(a.frame)) / (static_cast<float>(b.frame) - static_cast<float>(a.frame));
    return lerpVector(vectorOf(a), vectorOf(b), u);
}

CVector lerpVector(const CVector& a, const CVector& b, const float t) {
    CVector v;
    // This weighting gives exactly b at t = 1 for finite input, where a + t * (b - a) could be off
    // by rounding. t is not limited, so values outside 0..1 extrapolate.
    v.set((1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y, (1.0f - t) * a.z + t * b.z);
    return v;
}

// At t = 0 the result is from, at t = 1 it is to. Each part of out depends only on the same part
// of the inputs, so out may be the same object as either of them.
void blendBoneTransform(const SPoseBone& from, const SPoseBone& to, const float t, SPoseBone& out) {
    out.rotation = quatSlerp(from.rotation, to.rotation, t);
    out.scale = lerpVector(from.scale, to.scale, t);
    out.translation = lerpVector(from.translation, to.translation, t);
}

float keySin16(const uint16_t angle) {
    // Unlike halfAngle, this looks up the full angle: 0x4000 gives entry 64, the sine of 90
    // degrees. The mask keeps the index inside the table but folds 0x8000 and above back to the
    // start, hence the half-turn limit on the argument.
    const uint32_t i = (angle >> 8) & 127u;
    const float f = static_cast<float>(angle & 255u) / 256.0f;
    return gKeySinTable[i] + (gKeySinTable[i + 1] - gKeySinTable[i]) * f;
}

float keyCos16(const uint16_t angle) {
    const uint32_t i = (angle >> 8) & 127u;
    const float f = static_cast<float>(angle & 255u) / 256.0f;
    return gKeyCosTable[i] + (gKeyCosTable[i + 1] - gKeyCosTable[i]) * f;
}

// ---- Motions with keys ----

namespace {

// A bone without any keys comes out as the identity transform: no rotation, scale one, no
// translation.
void samplePose(const SBoneTrack& track, const float frame, SPoseBone& out) {
    CVector one;
    one.set(1.0f, 1.0f, 1.0f);
    CVector zero;
    zero.set(0.0f, 0.0f, 0.0f);
    out.rotation = sampleRotationTrack(track.rotation, frame);
    out.scale = sampleVectorTrack(track.scale, frame, one);
    out.translation = sampleVectorTrack(track.translation, frame, zero);
}

// Bytes left in the stream, or -1 when the stream cannot tell.
int64_t bytesLeft(CInStream& in) {
    // Measures by seeking to the end and then returning to the remembered position, so the
    // caller's next read continues where it was.
    const int32_t here = in.tell();
    if (here < 0 || in.seek(0, 2) != 1) {
        return -1;
    }
    const int32_t end = in.tell();
    in.seek(here, 0);
    return end >= here ? end - here : -1;
}

[[noreturn]] void corruptMotion(const SMotion& motion) {
    FATAL_ERROR("SMotion '%s' corrupt", motion.name);
}

}  // namespace

CSkeletalAnimation::CSkeletalAnimation() : keyData(nullptr), trackCount(0), tracks{}, rootTrack{} {
}

CSkeletalAnimation::~CSkeletalAnimation() {
    CSkeletalAnimation::clear();
}

// The tracks point into keyData, so they are zeroed along with it; a leftover track would refer to
// freed memory.
void CSkeletalAnimation::clear() {
    SMotion::clear();
    delete[] keyData;
    keyData = nullptr;
    trackCount = 0;
    std::memset(tracks, 0, sizeof tracks);
    rootTrack = {};
}

void CSkeletalAnimation::loadBinary(CInStream* const stream) {
    // The motion record first; it clears this motion, keys included.
    SMotion::loadBinary(stream);
    // The old block is freed before its pointer is replaced, and deleting null does nothing.
    // Zeroed tracks also keep the entries beyond the new track count empty.
    delete[] keyData;
    keyData = nullptr;
    trackCount = 0;
    std::memset(tracks, 0, sizeof tracks);
    rootTrack = {};
    CInStream& in = *stream;
    int32_t rotationKeys = 0;
    int32_t vectorKeys = 0;
    int32_t tracksRead = 0;
    // The counts are checked before use: a negative one would spoil the size computation, and more
    // than kMaxSkeletonBones tracks would overrun the fixed array.
    if (!readInt32(in, rotationKeys) || !readInt32(in, vectorKeys) || !readInt32(in, tracksRead) ||
        rotationKeys < 0 || vectorKeys < 0 || tracksRead < 0 || tracksRead > kMaxSkeletonBones) {
        corruptMotion(*this);
    }
    // Computed in 64 bits, since two large 32-bit counts times the key sizes would overflow. Ten
    // rotation keys and five vector keys make 80 + 80 = 160 bytes.
    const int64_t blockSize = int64_t{rotationKeys} * kRotationKeySize + int64_t{vectorKeys} * kVectorKeySize;
    const int64_t left = bytesLeft(in);
    // Compared with the remaining bytes before allocating, so a damaged count cannot request a
    // huge block. When the stream cannot tell its length, readBytes still reports a short read.
    if (blockSize > INT32_MAX || (left >= 0 && blockSize > left)) {
        corruptMotion(*this);
    }
    if (blockSize > 0) {
        keyData = new (std::nothrow) uint8_t[static_cast<size_t>(blockSize)];
        if (keyData == nullptr) {
            FATAL_ERROR("Out of memory");
        }
        if (!readBytes(in, keyData, static_cast<int32_t>(blockSize))) {
            corruptMotion(*this);
        }
    }
    // Each track's keys follow the previous track's; the totals must come out at R and V exactly,
    // so no track reaches past the block.
    int64_t rotationSum = 0;
    int64_t vectorSum = 0;
    const uint8_t* const vectorBase = keyData;
    // Points a track at the current end of the keys handed out so far, then advances the totals.
    // If the first bone has 3 rotation, 2 scale and 1 translation keys, they start at bytes 0, 24
    // and 56, and the next bone starts at 72.
    auto place = [&](SKeyTrack& track, const int32_t count, const bool rotation) {
        if (count < 0) {
            corruptMotion(*this);
        }
        track.count = count;
        const int64_t offset = rotationSum * kRotationKeySize + vectorSum * kVectorKeySize;
        if (rotation) {
            rotationSum += count;
        } else {
            vectorSum += count;
        }
        // Tested at every step, before the pointer is formed, and not just at the end.
        if (rotationSum > rotationKeys || vectorSum > vectorKeys) {
            corruptMotion(*this);
        }
        track.keys = count > 0 ? vectorBase + offset : nullptr;
    };
    for (int32_t i = 0; i < tracksRead; ++i) {
        int32_t counts[3];
        if (!readInt32(in, counts[0]) || !readInt32(in, counts[1]) || !readInt32(in, counts[2])) {
            corruptMotion(*this);
        }
        // The order rotation, scale, translation mirrors the key block's layout; swapping two
        // calls would make tracks read each other's keys.
        place(tracks[i].rotation, counts[0], true);
        place(tracks[i].scale, counts[1], false);
        place(tracks[i].translation, counts[2], false);
    }
    int32_t rootCount = 0;
    if (!readInt32(in, rootCount)) {
        corruptMotion(*this);
    }
    // The root track takes the last vector keys of the block, so it has to be placed after all
    // bone tracks.
    place(rootTrack, rootCount, false);
    if (rotationSum != rotationKeys || vectorSum != vectorKeys) {
        corruptMotion(*this);
    }
    trackCount = tracksRead;
}

void CSkeletalAnimation::getPoseFrame(SPoseBone* const out, float frame) const {
    const auto last = static_cast<float>(frameCount);
    // Written as a negated comparison so that NaN also becomes frame 0.
    if (!(frame >= 0.0f)) {
        frame = 0.0f;
    } else if (frame > last) {
        frame = last;
    }
    // The out array needs room for trackCount entries; bones of the skeleton beyond that count are
    // not written.
    for (int32_t i = 0; i < trackCount; ++i) {
        samplePose(tracks[i], frame, out[i]);
    }
}

// Adds the key bytes to the object's size. Loading made the track counts match the block exactly,
// so their sum gives the block size without storing it.
int32_t CSkeletalAnimation::getMemorySize() const {
    int64_t rotationKeys = 0;
    int64_t vectorKeys = rootTrack.count;
    for (int32_t i = 0; i < trackCount; ++i) {
        rotationKeys += tracks[i].rotation.count;
        vectorKeys += tracks[i].scale.count + tracks[i].translation.count;
    }
    return static_cast<int32_t>(static_cast<int64_t>(sizeof(CSkeletalAnimation)) + rotationKeys * kRotationKeySize +
                                vectorKeys * kVectorKeySize);
}

// ---- Skeletons ----

CSkeleton::CSkeleton() : name{}, boneCount(0), bones{}, motionCount(0), motions(nullptr) {
}

CSkeleton::~CSkeleton() {
    CSkeleton::clear();
}

// Deleting the array runs each motion's destructor, which frees its key block. Pointers obtained
// from motion() are invalid afterwards.
void CSkeleton::clear() {
    CMotionList::clear();
    boneCount = 0;
    name[0] = '\0';
    motionCount = 0;
    delete[] motions;
    motions = nullptr;
}

int32_t CSkeleton::getMotionCount() {
    return motionCount;
}

// A bad index is fatal and does not give null. The skeleton keeps ownership of the returned
// motion.
SMotion* CSkeleton::motion(const int32_t index) {
    if (index < 0 || index >= motionCount) {
        FATAL_ERROR("CSkeleton::motion - invalid index %d, count=%d skeleton=%s", index, motionCount, name);
    }
    return &motions[index];
}

void CSkeleton::corrupt() const {
    FATAL_ERROR("corrupt skeleton %s", name);
}

// Two extensions are in play: a request for "x.skl" opens "x.skb", while loadStreamBinary receives
// the requested name and keeps the ".skl" form.
void CSkeleton::load(const char* const fileName) {
    char path[260];
    std::snprintf(path, sizeof path, "%s", fileName);
    changeExtension(path, ".skb");
    CInStreamFile in;
    if (in.open("data", path, 0) == 0) {
        FATAL_ERROR("CSkeleton::load - Can't open %s", path);
    }
    debugPrintf("SKELETON: loading %s\n", path);
    loadStreamBinary(&in, fileName);
}

// Reads version, bones, state names and motions in that order. References between them are checked
// last, once all the counts they are measured against are known.
void CSkeleton::loadStreamBinary(CInStream* const stream, const char* const fileName) {
    clear();
    // Named from the start so that errors say which skeleton.
    std::snprintf(name, sizeof name, "%s", fileName);
    changeExtension(name, ".skl");
    CInStream& in = *stream;
    int32_t version = 0;
    if (!readInt32(in, version)) {
        corrupt();
    }
    if (version != kSkeletonFileVersion) {
        FATAL_ERROR("CSkeleton::loadStreamBinary - bad version");
    }
    int32_t bonesRead = 0;
    if (!readInt32(in, bonesRead) || bonesRead < 0 || bonesRead > kMaxSkeletonBones) {
        corrupt();
    }
    for (int32_t i = 0; i < bonesRead; ++i) {
        SBone& bone = bones[i];
        if (!readName(in, bone.name, sizeof bone.name) || !readInt32(in, bone.parent)) {
            corrupt();
        }
        // Parents come first, so walks up the chain always end.
        if (bone.parent < -1 || bone.parent >= i) {
            corrupt();
        }
    }
    boneCount = bonesRead;
    int32_t statesRead = 0;
    if (!readInt32(in, statesRead) || statesRead < 0 || statesRead > kMaxMotionStates) {
        corrupt();
    }
    for (int32_t i = 0; i < statesRead; ++i) {
        if (!readName(in, stateNames[i], kMotionStateNameSize)) {
            corrupt();
        }
    }
    stateCount = statesRead;
    int32_t motionsRead = 0;
    if (!readInt32(in, motionsRead) || motionsRead < 0) {
        corrupt();
    }
    // Every motion record takes at least its header, key totals and root count.
    const int64_t left = bytesLeft(in);
    // The 16 is four 32-bit counts: rotation keys, vector keys, tracks and root keys. Checking
    // this minimum first rejects an impossible motion count before the array is allocated.
    if (left >= 0 && int64_t{motionsRead} * (kMotionRecordBaseSize + 16) > left) {
        corrupt();
    }
    if (motionsRead > 0) {
        motions = new (std::nothrow) CSkeletalAnimation[static_cast<size_t>(motionsRead)];
        if (motions == nullptr) {
            FATAL_ERROR("Out of memory");
        }
        motionCount = motionsRead;
        for (int32_t i = 0; i < motionsRead; ++i) {
            motions[i].loadBinary(stream);
        }
    }
    // What the controller and the pose code index with must lie inside the lists.
    auto badTarget = [&](const SMotionTransition& t, const bool checkState) {
        // Commands outside this range are not checked for a target. The test depends on the
        // commands between these two being consecutive values, so a new command with a target must
        // be placed inside the range.
        if (t.command < kMotionJump || t.command > kMotionTweenMotionToMotion) {
            return false;
        }
        return t.targetMotion < 0 || t.targetMotion >= motionCount || (checkState && (t.state < 0 || t.state >= stateCount));
    };
    for (int32_t i = 0; i < motionCount; ++i) {
        const CSkeletalAnimation& m = motions[i];
        // Keeping trackCount within boneCount means a pose buffer sized for the skeleton's bones
        // is large enough for each motion. The end transition is checked for its target motion
        // only, not for a state.
        if (m.state < 0 || m.state >= stateCount || m.trackCount > boneCount || badTarget(m.endTransition, false)) {
            corrupt();
        }
        for (int32_t k = 0; k < m.transitionCount; ++k) {
            if (badTarget(m.transitions[k], true)) {
                corrupt();
            }
        }
    }
}

// Compares without regard to case and returns the first match. A missing bone gives -1, or a fatal
// error if the caller asks for it.
int32_t CSkeleton::findBone(const char* const boneName, const int32_t fatalIfMissing) const {
    for (int32_t i = 0; i < boneCount; ++i) {
        if (strcasecmp(bones[i].name, boneName) == 0) {
            return i;
        }
    }
    if (fatalIfMissing) {
        FATAL_ERROR("Can't find bone %s in skeleton %s!", boneName, name);
    }
    return -1;
}

int32_t CSkeleton::getChainLength(const int32_t bone, const int32_t ancestor) const {
    int32_t steps = 0;
    int32_t b = bone;
    while (true) {
        // Tested before the range check, so a bone is 0 steps from itself. With bone 2 under 1
        // under 0, the length from 2 to 0 is 2. The loop ends because every parent has a smaller
        // index than its child.
        if (b == ancestor) {
            return steps;
        }
        if (b < 0 || b >= boneCount) {
            return -1;
        }
        b = bones[b].parent;
        ++steps;
    }
}

// The out array must hold as many entries as the motion has tracks, which is at most boneCount.
void CSkeleton::getPoseFrame(SPoseBone* const out, const int32_t motionIndex, const float frame) {
    if (motionIndex < 0 || motionIndex >= motionCount) {
        FATAL_ERROR("CSkeleton::getPoseFrame - bogus animation %d requested from skeelton '%s'", motionIndex, name);
    }
    motions[motionIndex].getPoseFrame(out, frame);
}

// Samples a single bone without working out the rest. The frame is not limited to the motion's
// length here; the key search holds the first or last key outside the track's range.
void CSkeleton::getOneBonePoseFrame(SPoseBone& out, const int32_t motionIndex, const float frame, const int32_t bone) {
    if (motionIndex < 0 || motionIndex >= motionCount) {
        FATAL_ERROR("CSkeleton::getOneBonePoseFrame - bogus animation %d requested from skeelton '%s'", motionIndex,
                    name);
    }
    if (bone < 0 || bone >= boneCount) {
        FATAL_ERROR("CSkeleton::getOneBonePoseFrame - bogus bone %d requested from skeelton '%s'", bone, name);
    }
    const CSkeletalAnimation& m = motions[motionIndex];
    // A motion may have fewer tracks than the skeleton has bones; an empty track then yields the
    // identity transform.
    if (bone < m.trackCount) {
        samplePose(m.tracks[bone], frame, out);
    } else {
        samplePose(SBoneTrack{}, frame, out);
    }
}

int32_t CSkeleton::getMemorySize() const {
    int64_t size = 4;
    for (int32_t i = 0; i < motionCount; ++i) {
        size += motions[i].getMemorySize();
    }
    return static_cast<int32_t>(size);
}
