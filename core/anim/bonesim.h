#pragma once
#include "support/CMatrix.h"
#include "support/CVector.h"
#include "support/xform.h"

#include <cstdint>

class CInStream;
class CInStreamMemory;
class CDeformableModelInstance;

constexpr int32_t kMaxCollideBones = 10;
constexpr int32_t kCollideBoneNameSize = 20;
// Far above any character's loose bones; a larger count is a corrupt file.
constexpr int32_t kMaxBoneSimJoints = 1000;
constexpr int32_t kMaxJugFiles = 5;
constexpr int32_t kJugNameSize = 64;

// An elliptic cylinder along a skeleton bone that keeps simulated points out of the body.
struct SCollideBone {
    char name[kCollideBoneNameSize];
    float radiusX;
    float radiusY;
    CVector position;
    // Pitch, yaw, roll.
    CVector angles;
    float lengthOverride;
    float invRadiusX;
    float invRadiusY;
    int32_t bone;
    float length;
    SXform boneToCollide;
    // Columns are the collide frame's axes in model space; refreshed every step.
    CMatrix axes;
    CVector origin;

    SCollideBone() {}
};

// One point mass hung on a spring from a skeleton bone.
struct SBoneSimJoint {
    CVector position;
    CVector velocity;
    CVector anchor;
    float stiffness;
    float damping;
    float gravity;
    float inertiaWeight;
    int32_t collides;
    CVector offset;
    float restLength;
    int32_t bone;
    int32_t extraValue;

    SBoneSimJoint();
    void setDefaults();
    // One joint line of the given file version; 0 when the line does not scan.
    int32_t load(CInStream* in, int32_t version);
    void bind(CDeformableModelInstance* instance, int32_t boneIndex);
    void step(float dt, CDeformableModelInstance* instance, const CVector* displacement, int32_t collideBoneCount,
              SCollideBone* collideBones);
};

class CBoneSim {
public:
    int32_t collideBoneCount;
    SCollideBone collideBones[kMaxCollideBones];
    int32_t jointCount;
    SBoneSimJoint* joints;
    // The file the contents came from, named by the errors found at binding.
    char fileName[kJugNameSize];

    CBoneSim();
    ~CBoneSim();
    CBoneSim(const CBoneSim&) = delete;
    CBoneSim& operator=(const CBoneSim&) = delete;

    void clear();
    void load(const char* name);
    // name only labels the errors.
    void loadStream(CInStream* in, const char* name = "stream");
    void bindToModel(CDeformableModelInstance* instance);
    void bindCollideBone(int32_t index, CDeformableModelInstance* instance);
    void update(float dt, CDeformableModelInstance* instance, const CVector* displacement = nullptr);
    void updateCollideBone(int32_t index, CDeformableModelInstance* instance);
};

// Finds the file in the cache or reads it from "models" (archives first) and points in at its bytes.
void cacheJugFile(const char* name, CInStreamMemory* in);
// Frees every cached bone-simulation file.
void flushJugCache();
// Files read from storage since start-up (the cache's misses).
int32_t jugCacheReads();

// Shared by the cloth's bones: binds a cylinder to the named skeleton bone and refreshes its frame.
void bindCollideFrame(SCollideBone& bone, CDeformableModelInstance* instance);
void updateCollideFrame(SCollideBone& bone, CDeformableModelInstance* instance);
// The unit vector of v, the zero vector when v has no length.
CVector unitOrZero(const CVector& v);
