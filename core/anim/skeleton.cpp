// Skeletons and skeletal animations: the key tables, decoding keys, sampling poses and loading.
#include "core/anim/skeleton.h"

#include "core/world/set.h"
#include "engine/boneSkinning.h"
#include "engine/package.h"
#include "engine/scratch.h"
#include "support/CInStream.h"
#include "support/CInStreamFile.h"
#include "support/COutStream.h"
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

namespace {

// sin x for x in 0..pi/2 by its series, in double precision.
constexpr double quarterSin(const double x) {
    // Each term comes from the one before: the factor -x*x / (2n (2n + 1)) turns x into -x^3/6,
    // then x^5/120. Twelve rounds reach x^25, where what is left out is far below double precision
    // for this range.
    double term = x;
    double sum = x;
    for (int32_t n = 1; n <= 12; ++n) {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

// sin and cos of k pi / 128 for k = 0..128: the tables' entries, reduced to the first quarter turn.
constexpr double keyTableSin(const int32_t k) {
    // Past the quarter turn the sine mirrors: k = 96 is read as 32, giving sin(pi/4) = 0.7071.
    return quarterSin((k <= 64 ? k : 128 - k) * std::numbers::pi / 128.0);
}

constexpr double keyTableCos(const int32_t k) {
    // Cosine as the sine of the complement: k = 64 gives exactly 0, and k = 96 gives -sin(pi/4) =
    // -0.7071.
    return k <= 64 ? quarterSin((64 - k) * std::numbers::pi / 128.0) : -quarterSin((k - 64) * std::numbers::pi / 128.0);
}

// Entries are computed in double and rounded once to float. Readers interpolate between entry i
// and i + 1 with i up to 127, so the table must reach index 128.
constexpr KeyTable makeKeyTable(double (*const entry)(int32_t)) {
    KeyTable table{};
    for (int32_t k = 0; k < kKeyTableSize; ++k) {
        table[static_cast<size_t>(k)] = static_cast<float>(entry(k));
    }
    return table;
}

}  // namespace

// Constant-initialised: right before any code runs, start-up or not.
constinit KeyTable gKeySinTable = makeKeyTable(keyTableSin);
constinit KeyTable gKeyCosTable = makeKeyTable(keyTableCos);

// Writes the same values the tables start with, so a repeated call changes nothing.
void initSkeletonTrigTables() {
    gKeySinTable = makeKeyTable(keyTableSin);
    gKeyCosTable = makeKeyTable(keyTableCos);
}

// ---- Compressed keys ----

namespace {

// Puts little-endian bytes together one at a time, so the key block needs no alignment. The shifts
// are unsigned, so a high last byte does not shift into a sign bit.
int32_t int32At(const uint8_t* const p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint16_t uint16At(const uint8_t* const p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Sine and cosine of half the angle word, from the tables.
void halfAngle(const uint16_t word, float& s, float& c) {
    // A full word is one turn, and half of it runs over 0 to 32767: the high bits pick a table
    // entry, the low 8 the fraction to the next. Word 32768, half a turn, gives h = 16384, i = 64,
    // f = 0, so s = 1 and c = 0.
    const uint32_t h = static_cast<uint32_t>(word) >> 1;
    const uint32_t i = h >> 8;
    const float f = static_cast<float>(h & 255u) / 256.0f;
    s = gKeySinTable[i] + (gKeySinTable[i + 1] - gKeySinTable[i]) * f;
    c = gKeyCosTable[i] + (gKeyCosTable[i + 1] - gKeyCosTable[i]) * f;
}

// Radians to a 16-bit turn: the factor is 65536 / (2 pi), rounded to nearest. A quarter turn gives
// 16384, and minus a quarter turn wraps to 49152. Infinite, NaN or very large angles give 0.
uint16_t angleWord(const float angle) {
    const double scaled = std::floor(static_cast<double>(angle) * 10430.378 + 0.5);
    // Through a 32-bit integer: a negative angle wraps instead of converting out of range.
    const auto whole = std::isfinite(scaled) && std::fabs(scaled) < 2.0e9 ? static_cast<int32_t>(scaled) : 0;
    return static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu);
}

// Rotation keys hold their frame as a signed 16-bit value, whereas vector keys use 32 bits;
// findKeys takes the matching reader as an argument.
int32_t rotationFrame(const SKeyTrack& track, const int32_t index) {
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
    // The search compares integers: with whole key frames, comparing floor(t) finds the same
    // interval as t itself. The limits keep the conversion inside the 32-bit range.
    const int32_t n = whole >= 2.0e9f ? INT32_MAX : (whole > -2.0e9f ? static_cast<int32_t>(whole) : INT32_MIN);
    lo = 0;
    hi = track.count - 1;
    // Narrows to two neighbouring keys and needs ascending frames and at least one key. For keys
    // at 0, 10, 20 and t = 12.5, mid is 1, 12 > 10 moves lo to 1, and the loop ends with lo = 1
    // and hi = 2.
    while (lo < hi - 1) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t frame = frameOf(track, mid);
        if (n > frame) {
            lo = mid;
        } else if (n < frame) {
            hi = mid;
        } else {
            // A key on the whole frame itself: t lies at it or less than one frame after it, so it
            // and its successor enclose t. mid is below hi here, so mid + 1 exists.
            lo = mid;
            hi = mid + 1;
            break;
        }
    }
    // Ends and exact hits collapse to one key, so a track holds its first pose before its first
    // key and its last pose after its last. Two neighbours on the same frame collapse too, which
    // keeps the callers' division by the frame gap away from zero.
    if (t <= static_cast<float>(frameOf(track, lo))) {
        hi = lo;
    } else if (t >= static_cast<float>(frameOf(track, hi))) {
        lo = hi;
    }
}

}  // namespace

// Three turns multiplied into one quaternion: a is about x, b about z, c about y. With b and c
// zero and a = 32768, only sA = 1 is left and the result is w 0, x 1: half a turn about x.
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

// The reverse of decodeRotationKey, with the same swap: b takes the z angle and c the y angle. The
// key's frame number is not written, so the caller fills it in.
void encodeRotationKey(SRotationKey& out, const SQuat& q) {
    CVector angles;
    quatToAngles(angles, q);
    out.a = angleWord(angles.x);
    out.b = angleWord(angles.z);
    out.c = angleWord(angles.y);
}

// A packed rotation key: the signed frame at byte 0, then the angle words at 2, 4 and 6. The index
// is not checked; callers keep it within track.count.
SRotationKey CSkeletalAnimation::getRotationKey(const SKeyTrack& track, const int32_t index) {
    const uint8_t* const p = track.keys + static_cast<ptrdiff_t>(index) * kRotationKeySize;
    return {static_cast<int16_t>(uint16At(p)), uint16At(p + 2), uint16At(p + 4), uint16At(p + 6)};
}

// A packed vector key: a 32-bit frame, then three floats taken over bit by bit from their integer
// form.
SVectorKey CSkeletalAnimation::getVectorKey(const SKeyTrack& track, const int32_t index) {
    const uint8_t* const p = track.keys + static_cast<ptrdiff_t>(index) * kVectorKeySize;
    return {int32At(p), std::bit_cast<float>(int32At(p + 4)), std::bit_cast<float>(int32At(p + 8)),
            std::bit_cast<float>(int32At(p + 12))};
}

// An empty track gives the identity rotation, and a track with one key is constant and needs no
// search.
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
    // Strictly between 0 and 1 here, since findKeys returned two keys: frame 12.5 between keys at
    // 10 and 20 gives 0.25.
    const float u = (frame - fLo) / (static_cast<float>(rotationFrame(track, hi)) - fLo);
    return quatSlerp(a, decodeRotationKey(CSkeletalAnimation::getRotationKey(track, hi)), u);
}

// A track without keys gives the caller's default, because the neutral value depends on its use:
// one for scale, zero for translation.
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

// Weighting both ends, instead of adding a scaled difference, makes finite inputs come out exactly
// as a at 0 and as b at 1.
CVector lerpVector(const CVector& a, const CVector& b, const float t) {
    CVector v;
    v.set((1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y, (1.0f - t) * a.z + t * b.z);
    return v;
}

// out may be the same object as from, as the pose blend below does: each part is computed from its
// own field before that field is overwritten.
void blendBoneTransform(const SPoseBone& from, const SPoseBone& to, const float t, SPoseBone& out) {
    out.rotation = quatSlerp(from.rotation, to.rotation, t);
    out.scale = lerpVector(from.scale, to.scale, t);
    out.translation = lerpVector(from.translation, to.translation, t);
}

// Here the word is the angle itself, not its double as in a key: 0 to 32767 spans half a turn, and
// 16384 gives i = 64, sine 1. The mask keeps i + 1 within the table.
float keySin16(const uint16_t angle) {
    const uint32_t i = (angle >> 8) & 127u;
    const float f = static_cast<float>(angle & 255u) / 256.0f;
    return gKeySinTable[i] + (gKeySinTable[i + 1] - gKeySinTable[i]) * f;
}

// The cosine counterpart with the same indexing: 8192 gives i = 32, an eighth of a turn, 0.7071.
float keyCos16(const uint16_t angle) {
    const uint32_t i = (angle >> 8) & 127u;
    const float f = static_cast<float>(angle & 255u) / 256.0f;
    return gKeyCosTable[i] + (gKeyCosTable[i + 1] - gKeyCosTable[i]) * f;
}

// ---- Motions with keys ----

namespace {

// Missing tracks turn into neutral values, so a bone with no keys at all gets the identity pose.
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

// The tracks point into keyData, so they are emptied together with it; a track left behind would
// refer to freed memory.
void CSkeletalAnimation::clear() {
    SMotion::clear();
    delete[] keyData;
    keyData = nullptr;
    trackCount = 0;
    std::memset(tracks, 0, sizeof tracks);
    rootTrack = {};
}

bool CSkeletalAnimation::readBinary(CInStream* const stream) {
    // The motion record first; it clears this motion, keys included.
    if (!SMotion::readBinary(stream)) {
        return false;
    }
    // The key fields start empty here whatever the base read left in them; deleting a null pointer
    // does nothing.
    delete[] keyData;
    keyData = nullptr;
    trackCount = 0;
    std::memset(tracks, 0, sizeof tracks);
    rootTrack = {};
    CInStream& in = *stream;
    int32_t rotationKeys = 0;
    int32_t vectorKeys = 0;
    int32_t tracksRead = 0;
    // The stream holds the rotation key total, the vector key total and the track count, in this
    // order. tracks has a fixed size, so the track count must be bounded before the loop below
    // fills it.
    if (!readInt32(in, rotationKeys) || !readInt32(in, vectorKeys) || !readInt32(in, tracksRead) ||
        rotationKeys < 0 || vectorKeys < 0 || tracksRead < 0 || tracksRead > kMaxSkeletonBones) {
        return false;
    }
    // Computed in 64 bits, since a large 32-bit count times the key size would overflow.
    const int64_t blockSize = int64_t{rotationKeys} * kRotationKeySize + int64_t{vectorKeys} * kVectorKeySize;
    const int64_t left = bytesLeft(in);
    // Tested before the allocation, so that a damaged count fails here instead of asking for a
    // huge block. readBytes takes a 32-bit length, hence the INT32_MAX limit.
    if (blockSize > INT32_MAX || (left >= 0 && blockSize > left)) {
        return false;
    }
    if (blockSize > 0) {
        keyData = new (std::nothrow) uint8_t[static_cast<size_t>(blockSize)];
        if (keyData == nullptr) {
            FATAL_ERROR("Out of memory");
        }
        // On failure the block stays in keyData, where the next clear or the destructor frees it.
        if (!readBytes(in, keyData, static_cast<int32_t>(blockSize))) {
            return false;
        }
    }
    // Each track's keys follow the previous track's. Running totals above R or V would reach past
    // the block; smaller ones leave keys unused.
    int64_t rotationSum = 0;
    int64_t vectorSum = 0;
    const uint8_t* const vectorBase = keyData;
    // Hands out the key block in file order: rotation, scale and translation for each bone, then
    // the root. If bone 0 has 3, 1 and 2 keys, its scale starts after 3 rotation keys, its
    // translation one vector key later, and bone 1 after 3 rotation and 3 vector keys.
    auto place = [&](SKeyTrack& track, const int32_t count, const bool rotation) {
        if (count < 0) {
            return false;
        }
        track.count = count;
        // Taken before the totals grow, so it is the start of this track and not its end.
        const int64_t offset = rotationSum * kRotationKeySize + vectorSum * kVectorKeySize;
        if (rotation) {
            rotationSum += count;
        } else {
            vectorSum += count;
        }
        // Checked before the pointer is formed, so a track cannot reach beyond the keys that were
        // read.
        if (rotationSum > rotationKeys || vectorSum > vectorKeys) {
            return false;
        }
        track.keys = count > 0 ? vectorBase + offset : nullptr;
        return true;
    };
    for (int32_t i = 0; i < tracksRead; ++i) {
        int32_t counts[3];
        if (!readInt32(in, counts[0]) || !readInt32(in, counts[1]) || !readInt32(in, counts[2])) {
            return false;
        }
        if (!place(tracks[i].rotation, counts[0], true) || !place(tracks[i].scale, counts[1], false) ||
            !place(tracks[i].translation, counts[2], false)) {
            return false;
        }
    }
    int32_t rootCount = 0;
    if (!readInt32(in, rootCount)) {
        return false;
    }
    // The root track holds vector keys and takes the last place in the block.
    if (!place(rootTrack, rootCount, false)) {
        return false;
    }
    // Set only once all tracks are placed: after a failed read the motion reports none, although
    // some entries may be filled in.
    trackCount = tracksRead;
    return true;
}

// For callers that cannot go on without the motion; CSkeleton uses readBinary instead and passes
// the error up.
void CSkeletalAnimation::loadBinary(CInStream* const stream) {
    if (!readBinary(stream)) {
        corruptMotion(*this);
    }
}

// Writes only the first trackCount bones of out. A caller with more bones has to fill in the rest
// beforehand.
void CSkeletalAnimation::getPoseFrame(SPoseBone* const out, float frame) const {
    const auto last = static_cast<float>(frameCount);
    // The negated test sends NaN to frame 0 along with negative frames.
    if (!(frame >= 0.0f)) {
        frame = 0.0f;
    } else if (frame > last) {
        frame = last;
    }
    for (int32_t i = 0; i < trackCount; ++i) {
        samplePose(tracks[i], frame, out[i]);
    }
}

// Adds up the keys the tracks use, so keys in the block that no track refers to are not counted.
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

// Deleting the motion array also frees each motion's key block through its destructor. The name
// goes as well, so a cleared skeleton is no longer found by name in the table.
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

// The pointer leads into the motions array and is valid until the skeleton is cleared or read
// again.
SMotion* CSkeleton::motion(const int32_t index) {
    if (index < 0 || index >= motionCount) {
        FATAL_ERROR("CSkeleton::motion - invalid index %d, count=%d skeleton=%s", index, motionCount, name);
    }
    return &motions[index];
}

// Returns false in each case so that the reader can fill in the text and leave in a single return
// statement.
bool CSkeleton::corrupt(char* const errorText, const size_t errorSize) const {
    std::snprintf(errorText, errorSize, "corrupt skeleton %s", name);
    return false;
}

// The file on disk ends in .skb while the skeleton is named with .skl: "fox.skl" opens "fox.skb"
// and is stored as "fox.skl".
void CSkeleton::load(const char* const fileName) {
    char path[260];
    std::snprintf(path, sizeof path, "%s", fileName);
    changeExtension(path, ".skb");
    CInStreamFile in;
    if (in.open("data", path, 0) == 0) {
        FATAL_ERROR("CSkeleton::load - Can't open %s", path);
    }
    debugPrintf("SKELETON: loading %s\n", path);
    const CFatalFileScope reading("data", path);
    loadStreamBinary(&in, fileName);
}

// Reports errors as text instead of stopping, so that the package handler can drop the skeleton
// first. On failure the object may be partly filled; its owner must clear or delete it.
bool CSkeleton::readStreamBinary(CInStream* const stream, const char* const fileName, char* const errorText,
                                 const size_t errorSize) {
    clear();
    // Named from the start so that errors say which skeleton.
    std::snprintf(name, sizeof name, "%s", fileName);
    changeExtension(name, ".skl");
    CInStream& in = *stream;
    int32_t version = 0;
    if (!readInt32(in, version)) {
        return corrupt(errorText, errorSize);
    }
    if (version != kSkeletonFileVersion) {
        std::snprintf(errorText, errorSize, "CSkeleton::loadStreamBinary - bad version");
        return false;
    }
    int32_t bonesRead = 0;
    if (!readInt32(in, bonesRead) || bonesRead < 0 || bonesRead > kMaxSkeletonBones) {
        return corrupt(errorText, errorSize);
    }
    for (int32_t i = 0; i < bonesRead; ++i) {
        SBone& bone = bones[i];
        if (!readName(in, bone.name, sizeof bone.name) || !readInt32(in, bone.parent)) {
            return corrupt(errorText, errorSize);
        }
        // Parents come first, so walks up the chain always end.
        if (bone.parent < -1 || bone.parent >= i) {
            return corrupt(errorText, errorSize);
        }
    }
    // Set after the whole table has passed, so a failure above leaves a bone count of 0.
    boneCount = bonesRead;
    int32_t statesRead = 0;
    if (!readInt32(in, statesRead) || statesRead < 0 || statesRead > kMaxMotionStates) {
        return corrupt(errorText, errorSize);
    }
    for (int32_t i = 0; i < statesRead; ++i) {
        // A name may fill its whole field; the terminator goes after it.
        if (!readBytes(in, stateNames[i], kMotionStateNameSize)) {
            return corrupt(errorText, errorSize);
        }
        stateNames[i][kMotionStateNameSize] = '\0';
    }
    stateCount = statesRead;
    int32_t motionsRead = 0;
    if (!readInt32(in, motionsRead) || motionsRead < 0) {
        return corrupt(errorText, errorSize);
    }
    // Every motion record takes at least its header, key totals and root count.
    const int64_t left = bytesLeft(in);
    if (left >= 0 && int64_t{motionsRead} * (kMotionRecordBaseSize + 16) > left) {
        return corrupt(errorText, errorSize);
    }
    if (motionsRead > 0) {
        motions = new (std::nothrow) CSkeletalAnimation[static_cast<size_t>(motionsRead)];
        if (motions == nullptr) {
            FATAL_ERROR("Out of memory");
        }
        // Set before the records are read; a later failure leaves the array to clear or the
        // destructor, which delete it whatever the count is.
        motionCount = motionsRead;
        for (int32_t i = 0; i < motionsRead; ++i) {
            if (!motions[i].readBinary(stream)) {
                std::snprintf(errorText, errorSize, "SMotion '%s' corrupt", motions[i].name);
                return false;
            }
        }
    }
    // What the controller and the pose code index with must lie inside the lists.
    auto badTarget = [&](const SMotionTransition& t, const bool checkState) {
        // Only commands from jump to motion-to-motion tween name a target; other commands pass
        // with whatever the field holds. End transitions are checked without their state.
        if (t.command < kMotionJump || t.command > kMotionTweenMotionToMotion) {
            return false;
        }
        return t.targetMotion < 0 || t.targetMotion >= motionCount || (checkState && (t.state < 0 || t.state >= stateCount));
    };
    // A tween runs at 1 / duration: that rate must exist and end the tween.
    auto badDuration = [](const SMotionTransition& t) {
        // Zero and negative durations pass, as no rate is derived from them here. A tiny one such
        // as 1e-39 fails, because its reciprocal is too large for a float.
        return !std::isfinite(t.duration) || (t.duration > 0.0f && !std::isfinite(1.0f / t.duration));
    };
    // A separate pass after all motions are read, because a transition may lead to a motion later
    // in the file.
    for (int32_t i = 0; i < motionCount; ++i) {
        const CSkeletalAnimation& m = motions[i];
        // A motion with more tracks than the skeleton has bones would write past poses sized by
        // boneCount.
        if (m.state < 0 || m.state >= stateCount || m.trackCount > boneCount || badTarget(m.endTransition, false) ||
            badDuration(m.endTransition)) {
            return corrupt(errorText, errorSize);
        }
        for (int32_t k = 0; k < m.transitionCount; ++k) {
            if (badTarget(m.transitions[k], true) || badDuration(m.transitions[k])) {
                return corrupt(errorText, errorSize);
            }
        }
    }
    return true;
}

void CSkeleton::loadStreamBinary(CInStream* const stream, const char* const fileName) {
    char errorText[kSkeletonErrorSize];
    if (!readStreamBinary(stream, fileName, errorText, sizeof errorText)) {
        FATAL_ERROR("%s", errorText);
    }
}

// Ignores case, and the first match wins when two bones share a name. -1 is returned only when the
// caller did not ask for a fatal error.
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

// Counts parent steps from bone up to ancestor. With parents 5 to 2 to 0, bone 5 and ancestor 0
// give 2, a bone and itself give 0, and bone 0 with ancestor 5 gives -1. The walk ends because the
// reader accepts only parents with a lower index.
int32_t CSkeleton::getChainLength(const int32_t bone, const int32_t ancestor) const {
    int32_t steps = 0;
    int32_t b = bone;
    while (true) {
        // Compared before the range test, so an ancestor of -1 works: it gives the number of bones
        // up to and including the root, 3 for bone 5 above.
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

void CSkeleton::getPoseFrame(SPoseBone* const out, const int32_t motionIndex, const float frame) {
    if (motionIndex < 0 || motionIndex >= motionCount) {
        FATAL_ERROR("CSkeleton::getPoseFrame - bogus animation %d requested from skeelton '%s'", motionIndex, name);
    }
    motions[motionIndex].getPoseFrame(out, frame);
}

// The frame is not limited to the motion's length here; each track still holds its first or last
// key outside its own range.
void CSkeleton::getOneBonePoseFrame(SPoseBone& out, const int32_t motionIndex, const float frame, const int32_t bone) {
    if (motionIndex < 0 || motionIndex >= motionCount) {
        FATAL_ERROR("CSkeleton::getOneBonePoseFrame - bogus animation %d requested from skeelton '%s'", motionIndex,
                    name);
    }
    if (bone < 0 || bone >= boneCount) {
        FATAL_ERROR("CSkeleton::getOneBonePoseFrame - bogus bone %d requested from skeelton '%s'", bone, name);
    }
    const CSkeletalAnimation& m = motions[motionIndex];
    if (bone < m.trackCount) {
        samplePose(m.tracks[bone], frame, out);
    } else {
        // The motion has no track for this bone, so empty tracks supply the identity pose.
        samplePose(SBoneTrack{}, frame, out);
    }
}

// Covers the motions and their keys; the bone table and the state names are not added in.
int32_t CSkeleton::getMemorySize() const {
    int64_t size = 4;
    for (int32_t i = 0; i < motionCount; ++i) {
        size += motions[i].getMemorySize();
    }
    return static_cast<int32_t>(size);
}

// ---- Deformable models ----

SModelHitInfo gModelHit = {-1, {0.0f, 0.0f, 0.0f}, -1, -1};
// One list shared by all models: collectVisiblePackets overwrites it from the start, so it must be
// used before the next model is collected. The pointers lead into the models' own packet arrays.
CBonePacket* gVisiblePackets[kMaxBonePackets];

namespace {

// Names that reach the file system stay inside their folder.
bool isPlainName(const char* const fileName) {
    // Refuses an empty name, a path from the root and anything with a colon, such as a drive
    // letter.
    if (fileName[0] == '\0' || fileName[0] == '/' || fileName[0] == '\\' || std::strchr(fileName, ':') != nullptr) {
        return false;
    }
    const char* p = fileName;
    while (*p != '\0') {
        // Only ".." as a whole path component counts: "a/../b" and ".." are refused, while "a..b"
        // passes.
        if (p[0] == '.' && p[1] == '.' && (p[2] == '\0' || p[2] == '/' || p[2] == '\\') &&
            (p == fileName || p[-1] == '/' || p[-1] == '\\')) {
            return false;
        }
        ++p;
    }
    return true;
}

bool readVector(CInStream& in, CVector& v) {
    return readFloat(in, v.x) && readFloat(in, v.y) && readFloat(in, v.z);
}

bool readBox(CInStream& in, CBoundingBox3D& box) {
    return readVector(in, box.min) && readVector(in, box.max);
}

bool isShown(const uint8_t* const status, const int32_t part) {
    return status[part] != 0;
}

// A zero vector, or one whose length is NaN, comes back as zero instead of being divided.
CVector unitOrZero(const CVector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    CVector out;
    if (length > 0.0f) {
        out.set(v.x / length, v.y / length, v.z / length);
    } else {
        out.set(0.0f, 0.0f, 0.0f);
    }
    return out;
}

}  // namespace

CDeformableModel::CDeformableModel()
    : lodCount(0), lodWords{}, partCount(0), parts{}, boneOffsets{}, extraVector{0.0f, 0.0f, 0.0f}, boneBounds{},
      boneWords{}, bonePacketCount(0), skeletonName{}, skeleton(nullptr), name{} {
    // -1 stands for no child; the zero of an ordinary initialiser would name bone 0.
    for (int32_t& bone : childBone) {
        bone = -1;
    }
}

CDeformableModel::~CDeformableModel() {
    freeMemory();
}

// Resets the whole packet array, not just the part in use. The skeleton is only let go of, not
// deleted, because the skeleton table owns it. Clearing the name also keeps findModelEntry from
// matching this model.
void CDeformableModel::freeMemory() {
    for (CBonePacket& packet : bonePackets) {
        packet.freeMemory();
        packet.part = 0;
        packet.capPart = -1;
    }
    bonePacketCount = 0;
    partCount = 0;
    lodCount = 0;
    name[0] = '\0';
    skeletonName[0] = '\0';
    skeleton = nullptr;
}

// Empties the model, its name included, then sets the counts; parts and levels sit in fixed
// arrays, so only the upper limits matter here. Negative counts are left to loadStreamBinary,
// which tests them right after this call.
void CDeformableModel::allocMemory(const int32_t lods, const int32_t texturesA, const int32_t texturesB,
                                   const int32_t partsWanted) {
    freeMemory();
    if (texturesA != 1 || texturesB != 1) {
        FATAL_ERROR("CDeformableModel::allocMemory - must have one texture");
    }
    if (partsWanted > kMaxDeformableParts) {
        FATAL_ERROR("Too many parts in CDeformableModel::allocMemory.  Max is %d, requested %d.", kMaxDeformableParts,
                    partsWanted);
    }
    if (lods > kMaxModelLods) {
        FATAL_ERROR("Too many LODs in CDeformableModel::allocMemory.  Max is %d, requested %d.", kMaxModelLods, lods);
    }
    partCount = partsWanted;
    lodCount = lods;
    for (int32_t i = 0; i < lods; ++i) {
        lodWords[i][0] = 1;
        lodWords[i][1] = 0;
    }
}

void CDeformableModel::corrupt(const char* const why) const {
    FATAL_ERROR("Incorrect .BFM file %s (%s)", name, why);
}

// The file is opened with the extension .bfm, but the model keeps the name as it was asked for,
// and that is the name findModelEntry compares.
void CDeformableModel::load(const char* const fileName) {
    debugPrintf("CDeformableModel::load(%s)\n", fileName);
    char path[kModelNameSize];
    // Too long a name is refused, since a shortened one could open a different file.
    if (std::strlen(fileName) >= sizeof path) {
        FATAL_ERROR("CDeformableModel::load - name too long: %s", fileName);
    }
    std::snprintf(path, sizeof path, "%s", fileName);
    changeExtension(path, ".bfm");
    if (!isPlainName(path)) {
        FATAL_ERROR("CDeformableModel::load - Can't open %s", path);
    }
    CInStreamFile in;
    if (in.open("models", path, 0) == 0) {
        FATAL_ERROR("CDeformableModel::load - Can't open %s", path);
    }
    const CFatalFileScope reading("models", path);
    loadStreamBinary(&in, fileName);
}

void CDeformableModel::loadStreamBinary(CInStream* const stream, const char* const fileName) {
    freeMemory();
    // Named from the start so that errors say which model.
    std::snprintf(name, sizeof name, "%s", fileName);
    CInStream& in = *stream;
    int32_t version = 0;
    if (!readInt32(in, version)) {
        corrupt("short header");
    }
    if (version != kModelFileVersion) {
        FATAL_ERROR("Incorrect .BFM version");
    }
    int32_t lods = 0;
    int32_t partsRead = 0;
    int32_t bones = 0;
    if (!readInt32(in, lods) || !readInt32(in, partsRead) || !readInt32(in, bones)) {
        corrupt("short header");
    }
    allocMemory(lods, 1, 1, partsRead);
    // allocMemory has just cleared the name, so it is set again for the error messages and the
    // table lookup.
    std::snprintf(name, sizeof name, "%s", fileName);
    if (lods < 0 || partsRead < 0 || bones < 0 || bones > kMaxModelBones) {
        corrupt("bad counts");
    }
    for (int32_t i = 0; i < lods; ++i) {
        if (!readInt32(in, lodWords[i][0]) || !readInt32(in, lodWords[i][1])) {
            corrupt("short");
        }
    }
    if (!readName(in, skeletonName, sizeof skeletonName)) {
        corrupt("short");
    }
    for (int32_t i = 0; i < partsRead; ++i) {
        SPart& part = parts[i];
        // Zeroed first, so that bytes beyond the stored name do not keep what an earlier model
        // left there.
        std::memset(part.name, 0, sizeof part.name);
        if (!readBytes(in, part.name, kStoredPartNameSize) || !readInt32(in, part.bone) || !readBox(in, part.bounds)) {
            corrupt("short part");
        }
        part.cleared = 0;
        // A part without a bone is never drawn or hit.
        if (part.bone < -1 || part.bone >= bones) {
            corrupt("part bone out of range");
        }
    }
    material.readBinary(stream);
    // The bone data comes as four arrays one after another, not as one record per bone, so these
    // loops cannot be merged without changing the file layout.
    for (int32_t i = 0; i < bones; ++i) {
        if (!readVector(in, boneOffsets[i])) {
            corrupt("short");
        }
    }
    for (int32_t i = 0; i < bones; ++i) {
        if (!readBox(in, boneBounds[i])) {
            corrupt("short");
        }
    }
    for (int32_t i = 0; i < bones; ++i) {
        if (!readInt32(in, boneWords[i])) {
            corrupt("short");
        }
    }
    for (int32_t i = 0; i < bones; ++i) {
        if (!readInt32(in, childBone[i])) {
            corrupt("short");
        }
        if (childBone[i] < -1 || childBone[i] >= bones) {
            corrupt("child bone out of range");
        }
    }
    if (!readVector(in, extraVector)) {
        corrupt("short");
    }
    // Packets of all levels go into one array, one level after another, and where a level begins
    // is not recorded.
    for (int32_t lod = 0; lod < lods; ++lod) {
        int32_t packets = 0;
        if (!readInt32(in, packets)) {
            corrupt("short");
        }
        // Compared with the space left instead of adding to the count, so a huge number from the
        // file cannot overflow the sum.
        if (packets < 0 || packets > kMaxBonePackets - bonePacketCount) {
            corrupt("bad packet count");
        }
        for (int32_t k = 0; k < packets; ++k) {
            CBonePacket& packet = bonePackets[bonePacketCount];
            if (!readInt32(in, packet.part) || !readInt32(in, packet.capPart)) {
                corrupt("short packet");
            }
            if (packet.part < 0 || packet.part >= partsRead || packet.capPart < -1 || packet.capPart >= partsRead) {
                corrupt("packet part out of range");
            }
            packet.load(stream);
            ++bonePacketCount;
            if (packet.vertexType == kPacketBone) {
                for (int32_t v = 0; v < packet.vertexCount; ++v) {
                    SVertexBone vertex;
                    // Copied out of the raw vertex bytes, which need not be aligned for the
                    // structure. A vertex that names a bone outside the model stops the load here,
                    // before skinning could index with it.
                    std::memcpy(&vertex, packet.vertices + static_cast<size_t>(v) * sizeof vertex, sizeof vertex);
                    if (!boneIndicesWithin(vertex, bones)) {
                        corrupt("packet bone out of range");
                    }
                }
            }
        }
    }
}

// Drops the old binding, so pose and drawing calls are fatal until bindSkeleton or setSkeletonPtr
// supplies a new one.
void CDeformableModel::setSkeletonName(const char* const skeletonFile) {
    std::snprintf(skeletonName, sizeof skeletonName, "%s", skeletonFile);
    skeleton = nullptr;
}

// Binds without comparing bone numbers; bindSkeleton is the one that checks them against the
// skeleton.
void CDeformableModel::setSkeletonPtr(CSkeleton* const bound) {
    skeleton = bound;
}

CSkeleton* CDeformableModel::getSkeletonPtr() const {
    if (skeleton == nullptr) {
        FATAL_ERROR("Tried to do something with the skeleton, but skeleton ptr not set!");
    }
    return skeleton;
}

// Loading compares bone numbers with the model's own bone count, but the skeleton may have fewer.
// A part on bone 17 passes in a model of 20 bones and is fatal with a skeleton of 15.
void CDeformableModel::checkBoneReferences(const int32_t boneLimit) const {
    for (int32_t i = 0; i < partCount; ++i) {
        if (parts[i].bone >= boneLimit) {
            corrupt("part bone beyond the skeleton");
        }
    }
    // Only bones that the skeleton has are looked at, within the fixed size of childBone.
    for (int32_t i = 0; i < boneLimit && i < kMaxModelBones; ++i) {
        if (childBone[i] >= boneLimit) {
            corrupt("child bone beyond the skeleton");
        }
    }
    for (int32_t k = 0; k < bonePacketCount; ++k) {
        const CBonePacket& packet = bonePackets[k];
        if (packet.vertexType != kPacketBone) {
            continue;
        }
        for (int32_t v = 0; v < packet.vertexCount; ++v) {
            SVertexBone vertex;
            std::memcpy(&vertex, packet.vertices + static_cast<size_t>(v) * sizeof vertex, sizeof vertex);
            if (!boneIndicesWithin(vertex, boneLimit)) {
                corrupt("packet bone beyond the skeleton");
            }
        }
    }
}

void CDeformableModel::bindSkeleton() {
    // Loads the skeleton from its file if the table does not hold it yet. The bone check comes
    // before the pointer is stored, so a skeleton that is too small is not bound.
    CSkeleton* const found = getSkeleton(skeletonName);
    checkBoneReferences(found->boneCount);
    skeleton = found;
    material.cacheTextures();
}

int32_t CDeformableModel::findPart(const char* const partName, const int32_t fatalIfMissing) const {
    for (int32_t i = 0; i < partCount; ++i) {
        if (strcasecmp(parts[i].name, partName) == 0) {
            return i;
        }
    }
    if (fatalIfMissing) {
        FATAL_ERROR("Can't find part %s in model %s", partName, name);
    }
    return -1;
}

const char* CDeformableModel::getPartName(const int32_t part) const {
    return parts[part].name;
}

const CVector& CDeformableModel::getBoneOffset(const int32_t bone) const {
    return boneOffsets[bone];
}

// Moves each shown part's box from bone space by its bone and joins the results. status has one
// byte per part, and any value but zero means shown.
void CDeformableModel::computeBounds(CBoundingBox3D& out, const SXform* const bones, const uint8_t* const status) const {
    out.clear();
    for (int32_t i = 0; i < partCount; ++i) {
        if (!isShown(status, i) || parts[i].bone < 0) {
            continue;
        }
        CBoundingBox3D moved;
        moved.transform(parts[i].bounds, bones[parts[i].bone]);
        out.addBox(moved);
    }
    // With no part shown, a box from -1 to 1 stands in, so callers do not receive an empty one.
    if (out.isEmpty()) {
        out.min.set(-1.0f, -1.0f, -1.0f);
        out.max.set(1.0f, 1.0f, 1.0f);
    }
}

int32_t CDeformableModel::collectVisiblePackets(const int32_t lod, const uint8_t* const status) {
    // One level only: every packet belongs to level 0.
    if (lod != 0) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t k = 0; k < bonePacketCount; ++k) {
        CBonePacket& packet = bonePackets[k];
        // A packet with part 3 and capPart 5 is drawn only while part 3 is shown and part 5 is
        // hidden. With capPart -1 only its own part matters.
        if (isShown(status, packet.part) && (packet.capPart < 0 || !isShown(status, packet.capPart))) {
            gVisiblePackets[count++] = &packet;
        }
    }
    return count;
}

void CDeformableModel::renderParts(const int32_t lod, const SXform* const bones, const uint8_t* const status) {
    // Fetched before anything else, so drawing an unbound model is fatal even when there is no set
    // to draw into.
    CSkeleton* const bound = getSkeletonPtr();
    const int32_t count = collectVisiblePackets(lod, status);
    if (gSet != nullptr) {
        gSet->renderSkinnedMesh(&material, bones, bound->boneCount, gVisiblePackets, count);
    }
}

// Returns the fraction along delta of the nearest hit on a shown part, or kNoPartHit. gModelHit is
// written only on a hit, so after a miss it still describes an earlier one.
float CDeformableModel::intersectSegment(const CVector& start, const CVector& delta, const SXform* const bones,
                                         const uint8_t* const status) const {
    float best = kNoPartHit;
    for (int32_t i = 0; i < partCount; ++i) {
        if (!isShown(status, i) || parts[i].bone < 0) {
            continue;
        }
        const SXform& m = bones[parts[i].bone];
        // A bone scaled flat has no inverse; its part cannot be hit.
        if (std::fabs(transformDeterminant(m)) < 1e-12f) {
            continue;
        }
        const SXform toBone = inverse(m);
        CVector end;
        end.set(start.x + delta.x, start.y + delta.y, start.z + delta.z);
        CVector s;
        CVector e;
        // Both ends go into bone space, where the part's box is aligned with the axes. The
        // transform keeps fractions along a line, so t can be compared between parts without
        // converting it back.
        transformPoint(s, start, toBone);
        transformPoint(e, end, toBone);
        CVector d;
        d.set(e.x - s.x, e.y - s.y, e.z - s.z);
        CVector normal;
        normal.set(0.0f, 0.0f, 0.0f);
        const float t = parts[i].bounds.intersectRay(s, d, &normal);
        if (t > 0.0f && t <= 1.0f && t < best) {
            best = t;
            CVector turned;
            // The bone's scale can change the length of the turned normal, so it is brought back
            // to unit length for gModelHit.
            rotateVector(m, turned, normal);
            gModelHit.part = i;
            gModelHit.normal = unitOrZero(turned);
            gModelHit.index1 = -1;
            gModelHit.index2 = -1;
        }
    }
    return best;
}

// Finds the shown part whose box lies closest to the point. Unlike intersectSegment it resets the
// part in gModelHit first, so -1 there afterwards means no part qualified; the return value is
// then 1e15, the root of the starting 1e30, and nearest is not written.
float CDeformableModel::findNearestPart(const CVector& point, const SXform* const bones, const uint8_t* const status,
                                        CVector* const nearest) const {
    gModelHit.part = -1;
    gModelHit.index1 = -1;
    gModelHit.index2 = -1;
    float best = 1e30f;
    for (int32_t i = 0; i < partCount; ++i) {
        if (!isShown(status, i) || parts[i].bone < 0) {
            continue;
        }
        const SXform& m = bones[parts[i].bone];
        if (std::fabs(transformDeterminant(m)) < 1e-12f) {
            continue;
        }
        CVector local;
        transformPoint(local, point, inverse(m));
        CVector c;
        parts[i].bounds.clampPoint(local, c);
        const float dx = local.x - c.x;
        const float dy = local.y - c.y;
        const float dz = local.z - c.z;
        // Squared distance in the bone's own space, which equals the world distance only if the
        // bone does not scale. At equal distance the earlier part stays.
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < best) {
            best = d2;
            gModelHit.part = i;
            if (nearest != nullptr) {
                transformPoint(*nearest, c, m);
            }
        }
    }
    return std::sqrt(best);
}

// With one influence the position and normal are written outright and the weight is not read. With
// several, the results are added to out and vectorsOut, so the caller must zero them before the
// call.
void CDeformableModel::skinVertex(const SSkinVertex& vertex, const SXform* const bones, const int32_t boneCount,
                                  SSkinnedVertex& out, CVector* const vectorsOut) {
    out.u = vertex.u;
    out.v = vertex.v;
    if (vertex.count == 1) {
        const SVertBone& inf = vertex.influences[0];
        if (inf.bone >= 0 && inf.bone < boneCount) {
            transformPoint(out.position, inf.position, bones[inf.bone]);
            rotateVector(bones[inf.bone], out.normal, vertex.normal);
        }
        if (vectorsOut != nullptr) {
            vectorsOut[0] = vertex.vectors[0];
            vectorsOut[1] = vertex.vectors[1];
        }
        return;
    }
    // A count outside 1 to kMaxInfluences leaves the position and normal as the caller set them;
    // only u and v are written.
    if (vertex.count < 1 || vertex.count > kMaxInfluences) {
        return;
    }
    for (int32_t k = 0; k < vertex.count; ++k) {
        const SVertBone& inf = vertex.influences[k];
        // An influence on a bone out of range is skipped, and its weight is not shared among the
        // others.
        if (inf.bone < 0 || inf.bone >= boneCount) {
            continue;
        }
        const SXform& m = bones[inf.bone];
        const float w = inf.weight;
        CVector p;
        transformPoint(p, inf.position, m);
        CVector n;
        rotateVector(m, n, vertex.normal);
        // Each influence has its own position in its bone's space, and the weights are used as
        // they are. Moved to y = 4 and y = 8 with weights 0.75 and 0.25, they add up to y = 5.
        out.position.set(out.position.x + w * p.x, out.position.y + w * p.y, out.position.z + w * p.z);
        out.normal.set(out.normal.x + w * n.x, out.normal.y + w * n.y, out.normal.z + w * n.z);
        if (vectorsOut != nullptr) {
            for (int32_t j = 0; j < 2; ++j) {
                CVector r;
                rotateVector(m, r, vertex.vectors[j]);
                vectorsOut[j].set(vectorsOut[j].x + w * r.x, vectorsOut[j].y + w * r.y, vectorsOut[j].z + w * r.z);
            }
        }
    }
}

// Matches collectVisiblePackets, which returns no packets for any other level.
int32_t CDeformableModel::selectLOD() const {
    return 0;
}

int32_t CDeformableModel::getPacketBytes() const {
    int64_t total = 0;
    for (int32_t k = 0; k < bonePacketCount; ++k) {
        total += bonePackets[k].dataSize;
    }
    return static_cast<int32_t>(total);
}

// Fills out for each bone of the bound skeleton: the rest pose, the sampled motion, a blend with a
// second motion where resolveFrame asks for one, then the model's bone offsets. out must have room
// for boneCount entries.
void CDeformableModel::getPoseFrame(SPoseBone* const out, const int32_t motionIndex, const float frame) {
    CSkeleton* const bound = getSkeletonPtr();
    if (motionIndex < 0 || motionIndex >= bound->motionCount) {
        FATAL_ERROR("CSkeleton::getPoseFrame - bogus animation %d requested from skeelton '%s'", motionIndex,
                    bound->name);
    }
    int32_t a = 0;
    float frameA = 0.0f;
    int32_t b = 0;
    float frameB = 0.0f;
    float w = 0.0f;
    bound->resolveFrame(motionIndex, frame, a, frameA, b, frameB, w);
    // Bones without a track keep the rest pose.
    const SPoseBone rest = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    // Needed because sampling writes only the bones the motion has tracks for; the others would
    // keep whatever out held.
    for (int32_t i = 0; i < bound->boneCount; ++i) {
        out[i] = rest;
    }
    bound->getPoseFrame(out, a, frameA);
    // A second side of a thousandth or less is dropped, which saves sampling a whole pose.
    if (w > 0.001f) {
        const int64_t bytes = int64_t{kMaxSkeletonBones} * static_cast<int64_t>(sizeof(SPoseBone));
        // Sized for the largest skeleton, whatever this one has. The pop below must give back the
        // same number of bytes.
        auto* const other = static_cast<SPoseBone*>(pushScratchMemory(bytes));
        for (int32_t i = 0; i < bound->boneCount; ++i) {
            other[i] = rest;
        }
        bound->getPoseFrame(other, b, frameB);
        for (int32_t i = 0; i < bound->boneCount; ++i) {
            blendBoneTransform(out[i], other[i], w, out[i]);
        }
        popScratchMemory(bytes);
    }
    // Key translations are relative to the model's bone offset: an offset of 2 in y and a key of
    // 0.5 give 2.5. Added once after the blend, they also put a bone without a track at its
    // offset.
    for (int32_t i = 0; i < bound->boneCount; ++i) {
        out[i].translation.set(out[i].translation.x + boneOffsets[i].x, out[i].translation.y + boneOffsets[i].y,
                               out[i].translation.z + boneOffsets[i].z);
    }
}

// The same steps as getPoseFrame for a single bone, with the same blend threshold and offset; a
// change to one must be made in the other, or the two give different poses.
void CDeformableModel::getOneBonePoseFrame(SPoseBone& out, const int32_t motionIndex, const float frame,
                                           const int32_t bone) {
    CSkeleton* const bound = getSkeletonPtr();
    if (motionIndex < 0 || motionIndex >= bound->motionCount) {
        FATAL_ERROR("CSkeleton::getOneBonePoseFrame - bogus animation %d requested from skeelton '%s'", motionIndex,
                    bound->name);
    }
    if (bone < 0 || bone >= bound->boneCount) {
        FATAL_ERROR("CSkeleton::getOneBonePoseFrame - bogus bone %d requested from skeelton '%s'", bone, bound->name);
    }
    int32_t a = 0;
    float frameA = 0.0f;
    int32_t b = 0;
    float frameB = 0.0f;
    float w = 0.0f;
    bound->resolveFrame(motionIndex, frame, a, frameA, b, frameB, w);
    bound->getOneBonePoseFrame(out, a, frameA, bone);
    if (w > 0.001f) {
        SPoseBone other;
        bound->getOneBonePoseFrame(other, b, frameB, bone);
        blendBoneTransform(out, other, w, out);
    }
    out.translation.set(out.translation.x + boneOffsets[bone].x, out.translation.y + boneOffsets[bone].y,
                        out.translation.z + boneOffsets[bone].z);
}

void boneTransformToMatrix(const SPoseBone& bone, SXform& out) {
    const SQuat& q = bone.rotation;
    const float norm = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    // Dividing by the squared length means the quaternion need not be a unit one. An all-zero
    // quaternion gives s = 0, which leaves a plain scale without rotation.
    const float s = norm > 0.0f ? 2.0f / norm : 0.0f;
    const CVector& sc = bone.scale;
    const CVector& t = bone.translation;
    // Scale multiplies the columns, so a point is scaled along the bone's axes before it is
    // turned; the translation fills the fourth column. Half a turn about z (z 1, the rest 0) gives
    // s = 2 and a diagonal of -1, -1, 1 times the scale.
    out.m[0][0] = (1.0f - s * (q.y * q.y + q.z * q.z)) * sc.x;
    out.m[0][1] = s * (q.x * q.y - q.w * q.z) * sc.y;
    out.m[0][2] = s * (q.x * q.z + q.w * q.y) * sc.z;
    out.m[0][3] = t.x;
    out.m[1][0] = s * (q.x * q.y + q.w * q.z) * sc.x;
    out.m[1][1] = (1.0f - s * (q.x * q.x + q.z * q.z)) * sc.y;
    out.m[1][2] = s * (q.y * q.z - q.w * q.x) * sc.z;
    out.m[1][3] = t.y;
    out.m[2][0] = s * (q.x * q.z - q.w * q.y) * sc.x;
    out.m[2][1] = s * (q.y * q.z + q.w * q.x) * sc.y;
    out.m[2][2] = (1.0f - s * (q.x * q.x + q.y * q.y)) * sc.z;
    out.m[2][3] = t.z;
}

void composeTransforms(SXform& out, const SXform& a, const SXform& b) {
    out = concatTransforms(a, b);
}

// ---- Skeleton and model managers ----

namespace {

// The tables own their entries, and a null slot is free. Callers receive plain pointers, which end
// with the reset functions below.
CSkeleton* gSkeletonTable[kSkeletonTableSize];
CDeformableModel* gModelTable[kModelTableSize];

// Ignores case but compares the extension too, so callers must first change theirs to .skl.
CSkeleton* findSkeletonEntry(const char* const skeletonFile) {
    for (CSkeleton* const entry : gSkeletonTable) {
        if (entry != nullptr && strcasecmp(entry->name, skeletonFile) == 0) {
            return entry;
        }
    }
    return nullptr;
}

// Names are compared as given, extension included: "fox" and "fox.dfm" would be two separate
// entries, each with its own copy.
CDeformableModel* findModelEntry(const char* const modelFile) {
    for (CDeformableModel* const entry : gModelTable) {
        if (entry != nullptr && strcasecmp(entry->name, modelFile) == 0) {
            return entry;
        }
    }
    return nullptr;
}

// Gives the first free slot. A full table is fatal, so callers need not test the result.
int32_t freeSkeletonSlot(const char* const skeletonFile) {
    for (int32_t i = 0; i < kSkeletonTableSize; ++i) {
        if (gSkeletonTable[i] == nullptr) {
            return i;
        }
    }
    FATAL_ERROR("Can't load %s because skeleton manager is full.  (Size is %d)", skeletonFile, kSkeletonTableSize);
}

int32_t freeModelSlot(const char* const modelFile) {
    for (int32_t i = 0; i < kModelTableSize; ++i) {
        if (gModelTable[i] == nullptr) {
            return i;
        }
    }
    FATAL_ERROR("Can't load %s because deformable model manager is full.  (Size is %d)", modelFile, kModelTableSize);
}

void releaseModels() {
    // A reference to the slot itself, so setting it to null empties the table and not just a local
    // copy.
    for (CDeformableModel*& entry : gModelTable) {
        if (entry != nullptr) {
            entry->freeMemory();
            delete entry;
            entry = nullptr;
        }
    }
}

}  // namespace

CSkeleton* getSkeleton(const char* const skeletonFile) {
    // Stored names carry ".skl"; a request may name any extension.
    char wanted[kModelNameSize];
    if (std::strlen(skeletonFile) >= sizeof wanted) {
        FATAL_ERROR("CSkeleton::load - name too long: %s", skeletonFile);
    }
    std::snprintf(wanted, sizeof wanted, "%s", skeletonFile);
    // Any extension leads to the same entry: "Fox.skb" is looked up as "Fox.skl" and matches a
    // stored "fox.skl".
    changeExtension(wanted, ".skl");
    CSkeleton* const found = findSkeletonEntry(wanted);
    if (found != nullptr) {
        return found;
    }
    const int32_t slot = freeSkeletonSlot(skeletonFile);
    if (!isPlainName(wanted)) {
        FATAL_ERROR("CSkeleton::load - Can't open %s", skeletonFile);
    }
    auto* const created = new (std::nothrow) CSkeleton;
    if (created == nullptr) {
        FATAL_ERROR("getSkeleton - Out of memory");
    }
    // The skeleton is in the table before it is loaded; its name is empty until the load sets it.
    // A failed load is fatal, so no half-read entry remains in use.
    gSkeletonTable[slot] = created;
    created->load(skeletonFile);
    return created;
}

// Returns the loaded model, or loads it on first use. Callers share the one object and must not
// delete it.
CDeformableModel* getDeformableModel(const char* const modelFile) {
    CDeformableModel* model = findModelEntry(modelFile);
    if (model == nullptr) {
        const int32_t slot = freeModelSlot(modelFile);
        model = new (std::nothrow) CDeformableModel;
        if (model == nullptr) {
            FATAL_ERROR("getDeformableModel - Out of memory");
        }
        gModelTable[slot] = model;
        model->load(modelFile);
    }
    // Done for a model already in the table too, so a model whose skeleton name was changed is
    // bound again here.
    model->bindSkeleton();
    return model;
}

int packageHandler__skl(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    char wanted[kModelNameSize];
    if (std::strlen(name) >= sizeof wanted) {
        FATAL_ERROR("packageHandler__skl - name too long: %s", name);
    }
    std::snprintf(wanted, sizeof wanted, "%s", name);
    changeExtension(wanted, ".skl");
    // A skeleton already loaded is kept, and the chunk is left unread.
    if (findSkeletonEntry(wanted) != nullptr) {
        return 0;
    }
    const int32_t slot = freeSkeletonSlot(name);
    auto* const created = new (std::nothrow) CSkeleton;
    if (created == nullptr) {
        FATAL_ERROR("packageHandler__skl - Out of memory");
    }
    gSkeletonTable[slot] = created;
    char errorText[kSkeletonErrorSize];
    if (!created->readStreamBinary(stream, name, errorText, sizeof errorText)) {
        // A damaged chunk leaves no part-read skeleton behind.
        gSkeletonTable[slot] = nullptr;
        delete created;
        // errorText is a local copy of the message, so it outlives the skeleton deleted above.
        failPackageChunk(errorText);
    }
    return 0;
}

// A model already in the table is kept without reading the stream, but is still bound. Binding
// needs the skeleton: if no earlier chunk has put it in the table, getSkeleton opens its file.
int packageHandler__dfm(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    CDeformableModel* model = findModelEntry(name);
    if (model == nullptr) {
        if (std::strlen(name) >= kModelNameSize) {
            FATAL_ERROR("packageHandler__dfm - name too long: %s", name);
        }
        const int32_t slot = freeModelSlot(name);
        model = new (std::nothrow) CDeformableModel;
        if (model == nullptr) {
            FATAL_ERROR("packageHandler__dfm - Out of memory");
        }
        gModelTable[slot] = model;
        const CFatalFileScope reading(nullptr, name);
        model->loadStreamBinary(stream, name);
    }
    model->bindSkeleton();
    return 0;
}

// Skeletons stay loaded, so models loaded later can bind to them without reading their files
// again.
void resetModelManager() {
    debugPrintf("SKELETON: Resetting model manager...\n");
    releaseModels();
}

void resetSkeletonAndModelManagers() {
    debugPrintf("SKELETON: Resetting skeleton manager...\n");
    debugPrintf("SKELETON: Resetting model manager...\n");
    // Models go first, because they hold plain pointers to the skeletons deleted after them.
    releaseModels();
    for (CSkeleton*& entry : gSkeletonTable) {
        delete entry;
        entry = nullptr;
    }
}

// An index out of range and an empty slot both give null, so callers can walk the table without
// knowing which slots are filled.
CSkeleton* getSkeletonTableEntry(const int32_t index) {
    return index >= 0 && index < kSkeletonTableSize ? gSkeletonTable[index] : nullptr;
}

CDeformableModel* getModelTableEntry(const int32_t index) {
    return index >= 0 && index < kModelTableSize ? gModelTable[index] : nullptr;
}

namespace {

// Byte sums are 64-bit while adding up; both reports cut them to 32 bits when printing.
struct SMemoryTotals {
    int32_t skeletons = 0;
    int64_t skeletonBytes = 0;
    int32_t models = 0;
    int64_t modelBytes = 0;
};

// Adds up both tables and, when out is not null, prints a line per entry as it goes. Entries
// without a name add to the bytes but are neither counted nor listed.
SMemoryTotals memoryTotals(COutStream* const out) {
    SMemoryTotals totals;
    for (const CSkeleton* const entry : gSkeletonTable) {
        if (entry == nullptr) {
            continue;
        }
        const int32_t bytes = entry->getMemorySize();
        totals.skeletonBytes += bytes;
        if (entry->name[0] != '\0') {
            ++totals.skeletons;
            if (out != nullptr) {
                out->printf("%-20s%10d\n", entry->name, bytes);
            }
        }
    }
    if (out != nullptr) {
        out->printf("%-20s%10d %d skeletons\n\n", "Total skeletons", static_cast<int32_t>(totals.skeletonBytes),
                    totals.skeletons);
    }
    for (const CDeformableModel* const entry : gModelTable) {
        if (entry == nullptr) {
            continue;
        }
        const int32_t bytes = entry->getPacketBytes();
        totals.modelBytes += bytes;
        if (entry->name[0] != '\0') {
            ++totals.models;
            if (out != nullptr) {
                out->printf("%-20s%10d\n", entry->name, bytes);
            }
        }
    }
    if (out != nullptr) {
        out->printf("%-20s%10d %d skeletal models\n\n", "Total DFMs", static_cast<int32_t>(totals.modelBytes),
                    totals.models);
    }
    return totals;
}

}  // namespace

void printSkeletonMemoryReport(COutStream* const out) {
    memoryTotals(out);
}

// Uses the same totals as the report but prints no list; a summary longer than the buffer is cut
// off and still terminated.
void getSkeletonMemorySummary(char* const buffer, const size_t bufferSize) {
    const SMemoryTotals totals = memoryTotals(nullptr);
    std::snprintf(buffer, bufferSize, "%d skeletons, %d bytes, %d models, %d bytes", totals.skeletons,
                  static_cast<int32_t>(totals.skeletonBytes), totals.models, static_cast<int32_t>(totals.modelBytes));
}
