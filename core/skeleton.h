#pragma once
#include "core/motion.h"
#include "support/CVector.h"
#include "support/xform.h"

#include <cstdint>

class CInStream;

// Skeletons and deformable models.
// Fills the key sine and cosine tables; called once at start-up before any key is decoded.
void initSkeletonTrigTables();
void resetModelManager();
void resetSkeletonAndModelManagers();
int packageHandler__skl(uint32_t tag, const char* name, CInStream* stream);
int packageHandler__dfm(uint32_t tag, const char* name, CInStream* stream);

constexpr int32_t kMaxSkeletonBones = 105;
constexpr int32_t kSkeletonFileVersion = 2;
constexpr int32_t kBoneRecordSize = 36;
constexpr int32_t kRotationKeySize = 8;
constexpr int32_t kVectorKeySize = 16;
constexpr int32_t kKeyTableSize = 129;

// sin and cos of k pi / 128 for k = 0..128.
extern float gKeySinTable[kKeyTableSize];
extern float gKeyCosTable[kKeyTableSize];

struct SBone {
    char name[32];
    // Smaller than the bone's own index; -1 for a root.
    int32_t parent;
};

// Three 16-bit angle words: A pitch, B roll, C yaw (a full turn is 65536).
struct SRotationKey {
    int16_t frame;
    uint16_t a;
    uint16_t b;
    uint16_t c;
};

struct SVectorKey {
    int32_t frame;
    float x;
    float y;
    float z;
};

// Keys in their stored little-endian form inside the owning motion's key block.
struct SKeyTrack {
    int32_t count;
    const uint8_t* keys;
};

struct SBoneTrack {
    SKeyTrack rotation;
    SKeyTrack scale;
    SKeyTrack translation;
};

// The local pose of one bone.
struct SPoseBone {
    SQuat rotation;
    CVector scale;
    CVector translation;
};

// A motion with its compressed key tracks, one per bone in bone order.
class CSkeletalAnimation : public SMotion {
public:
    uint8_t* keyData;
    int32_t trackCount;
    SBoneTrack tracks[kMaxSkeletonBones];
    SKeyTrack rootTrack;

    CSkeletalAnimation();
    ~CSkeletalAnimation() override;
    void clear() override;
    // The motion record, the key totals, the key block and the per-track counts.
    void loadBinary(CInStream* stream) override;

    // Fills entries 0..trackCount-1 at the frame limited to 0..frameCount.
    void getPoseFrame(SPoseBone* out, float frame) const;
    static SRotationKey getRotationKey(const SKeyTrack& track, int32_t index);
    static SVectorKey getVectorKey(const SKeyTrack& track, int32_t index);
    int32_t getMemorySize() const;
};

// A bone hierarchy with its motions and state names.
class CSkeleton : public CMotionList {
public:
    char name[80];
    int32_t boneCount;
    SBone bones[kMaxSkeletonBones];
    int32_t motionCount;
    CSkeletalAnimation* motions;

    CSkeleton();
    ~CSkeleton() override;
    void clear() override;
    int32_t getMotionCount() override;
    SMotion* motion(int32_t index) override;

    // Reads the ".skb" file of the name from the data folder through the archives.
    void load(const char* fileName);
    // Reads a skeleton; the name is kept with the ".skl" extension.
    void loadStreamBinary(CInStream* stream, const char* fileName);

    int32_t findBone(const char* boneName, int32_t fatalIfMissing) const;
    // Parent steps from the bone up to the ancestor; -1 when the root is passed first.
    int32_t getChainLength(int32_t bone, int32_t ancestor) const;
    void getPoseFrame(SPoseBone* out, int32_t motionIndex, float frame);
    void getOneBonePoseFrame(SPoseBone& out, int32_t motionIndex, float frame, int32_t bone);
    int32_t getMemorySize() const;

private:
    [[noreturn]] void corrupt() const;
};

SQuat decodeRotationKey(const SRotationKey& key);
void encodeRotationKey(SRotationKey& out, const SQuat& q);
SQuat sampleRotationTrack(const SKeyTrack& track, float frame);
CVector sampleVectorTrack(const SKeyTrack& track, float frame, const CVector& defaultValue);
void blendBoneTransform(const SPoseBone& from, const SPoseBone& to, float t, SPoseBone& out);
CVector lerpVector(const CVector& a, const CVector& b, float t);
// A 16-bit angle below half a turn.
float keySin16(uint16_t angle);
float keyCos16(uint16_t angle);
