#pragma once
#include "core/anim/motion.h"
#include "engine/CRenderPacket.h"
#include "engine/SMaterial.h"
#include "support/CBoundingBox3D.h"
#include "support/CVector.h"
#include "support/xform.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CInStream;

// Skeletons and deformable models.
// Start-up's step for the key sine and cosine tables. They hold their values from the program's
// load on, so this only writes the same values again.
void initSkeletonTrigTables();
void resetModelManager();
void resetSkeletonAndModelManagers();
int packageHandler__skl(uint32_t tag, const char* name, CInStream* stream);
int packageHandler__dfm(uint32_t tag, const char* name, CInStream* stream);

constexpr int32_t kMaxSkeletonBones = 105;
constexpr int32_t kSkeletonFileVersion = 2;
constexpr size_t kSkeletonErrorSize = 160;
constexpr int32_t kBoneRecordSize = 36;
constexpr int32_t kRotationKeySize = 8;
constexpr int32_t kVectorKeySize = 16;
constexpr int32_t kKeyTableSize = 129;

// sin and cos of k pi / 128 for k = 0..128, computed at compile time.
using KeyTable = std::array<float, kKeyTableSize>;
extern constinit KeyTable gKeySinTable;
extern constinit KeyTable gKeyCosTable;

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
    // The same read; false for a short or damaged motion.
    bool readBinary(CInStream* stream);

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
    // Reads a skeleton; the name is kept with the ".skl" extension. A damaged one is fatal.
    void loadStreamBinary(CInStream* stream, const char* fileName);
    // The same read; false for a damaged skeleton, with the reason in errorText.
    bool readStreamBinary(CInStream* stream, const char* fileName, char* errorText, size_t errorSize);

    int32_t findBone(const char* boneName, int32_t fatalIfMissing) const;
    // Parent steps from the bone up to the ancestor; -1 when the root is passed first.
    int32_t getChainLength(int32_t bone, int32_t ancestor) const;
    void getPoseFrame(SPoseBone* out, int32_t motionIndex, float frame);
    void getOneBonePoseFrame(SPoseBone& out, int32_t motionIndex, float frame, int32_t bone);
    int32_t getMemorySize() const;

private:
    // Puts "corrupt skeleton" with the name into errorText; false.
    bool corrupt(char* errorText, size_t errorSize) const;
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

// ---- Deformable models ----

constexpr int32_t kMaxModelLods = 1;
constexpr int32_t kMaxDeformableParts = 100;
constexpr int32_t kMaxModelBones = 105;
constexpr int32_t kMaxBonePackets = 300;
constexpr int32_t kModelFileVersion = 2;
constexpr int32_t kModelNameSize = 80;
constexpr int32_t kModelPartNameSize = 32;
constexpr int32_t kStoredPartNameSize = 30;
constexpr int32_t kMaxInfluences = 4;
constexpr float kNoPartHit = 1.01f;
constexpr int32_t kSkeletonTableSize = 10;
constexpr int32_t kModelTableSize = 32;

// Render packet of a deformable model: geometry bound to bones, owned by one part; a cap packet
// closes the wound of capPart and is drawn only while that part is hidden.
class CBonePacket : public CRenderPacket {
public:
    int32_t part = 0;
    int32_t capPart = -1;
};

// One influence of a CPU-skinned vertex: the bone, its weight and the point in its space.
struct SVertBone {
    int32_t bone;
    float weight;
    CVector position;
};

// A vertex for skinning on the CPU (not the back end's SVertexBone layout).
struct SSkinVertex {
    int32_t count;
    SVertBone influences[kMaxInfluences];
    CVector normal;
    float u;
    float v;
    CVector vectors[2];
};

// A skinned vertex in model space; the normal is not renormalised.
struct SSkinnedVertex {
    CVector position;
    CVector normal;
    float u;
    float v;
};

// The last part test's result.
struct SModelHitInfo {
    int32_t part;
    CVector normal;
    int32_t index1;
    int32_t index2;
};
extern SModelHitInfo gModelHit;

extern CBonePacket* gVisiblePackets[kMaxBonePackets];

// The shared, read-only half of a skinned model: material, parts, per-bone tables, bone packets
// and its skeleton. Owned by the model manager.
class CDeformableModel {
public:
    struct SPart {
        char name[kModelPartNameSize];
        int32_t cleared;
        int32_t bone;
        CBoundingBox3D bounds;
    };

    int32_t lodCount;
    int32_t lodWords[kMaxModelLods][2];
    SMaterial material;
    int32_t partCount;
    SPart parts[kMaxDeformableParts];
    CVector boneOffsets[kMaxModelBones];
    CVector extraVector;
    CBoundingBox3D boneBounds[kMaxModelBones];
    int32_t boneWords[kMaxModelBones];
    int32_t bonePacketCount;
    CBonePacket bonePackets[kMaxBonePackets];
    char skeletonName[kModelNameSize];
    CSkeleton* skeleton;
    char name[kModelNameSize];
    int32_t childBone[kMaxModelBones];

    CDeformableModel();
    ~CDeformableModel();
    CDeformableModel(const CDeformableModel&) = delete;
    CDeformableModel& operator=(const CDeformableModel&) = delete;

    void freeMemory();
    void allocMemory(int32_t lods, int32_t texturesA, int32_t texturesB, int32_t partsWanted);
    // The ".bfm" file of the name from the models folder.
    void load(const char* fileName);
    void loadStreamBinary(CInStream* stream, const char* fileName);

    void setSkeletonName(const char* skeletonFile);
    void setSkeletonPtr(CSkeleton* bound);
    CSkeleton* getSkeletonPtr() const;
    // Finds or loads the skeleton, checks the model's bone references against it and caches the
    // textures.
    void bindSkeleton();

    int32_t findPart(const char* partName, int32_t fatalIfMissing) const;
    const char* getPartName(int32_t part) const;
    const CVector& getBoneOffset(int32_t bone) const;

    void computeBounds(CBoundingBox3D& out, const SXform* bones, const uint8_t* status) const;
    void renderParts(int32_t lod, const SXform* bones, const uint8_t* status);
    // Fills gVisiblePackets with the level's packets to draw; the count.
    int32_t collectVisiblePackets(int32_t lod, const uint8_t* status);
    float intersectSegment(const CVector& start, const CVector& delta, const SXform* bones, const uint8_t* status) const;
    float findNearestPart(const CVector& point, const SXform* bones, const uint8_t* status, CVector* nearest) const;
    // boneCount limits the influences used; those outside it and counts outside 1..4 are skipped.
    static void skinVertex(const SSkinVertex& vertex, const SXform* bones, int32_t boneCount, SSkinnedVertex& out,
                           CVector* vectorsOut);
    int32_t selectLOD() const;
    int32_t getPacketBytes() const;

    // Pose evaluation with the end-of-motion blend and the rest offsets added.
    void getPoseFrame(SPoseBone* out, int32_t motionIndex, float frame);
    void getOneBonePoseFrame(SPoseBone& out, int32_t motionIndex, float frame, int32_t bone);

    // Every bone the parts, child bones and packet vertices name lies below the limit; fatal
    // otherwise.
    void checkBoneReferences(int32_t boneLimit) const;

private:
    [[noreturn]] void corrupt(const char* why) const;
};

void boneTransformToMatrix(const SPoseBone& bone, SXform& out);
// out = b after a.
void composeTransforms(SXform& out, const SXform& a, const SXform& b);

// Managers.
CSkeleton* getSkeleton(const char* skeletonFile);
CDeformableModel* getDeformableModel(const char* modelFile);
class COutStream;
void printSkeletonMemoryReport(COutStream* out);
void getSkeletonMemorySummary(char* buffer, size_t bufferSize);
// Table access for tests and reports.
CSkeleton* getSkeletonTableEntry(int32_t index);
CDeformableModel* getModelTableEntry(int32_t index);
