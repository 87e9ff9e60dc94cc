#pragma once
#include "core/anim/bonesim.h"
#include "engine/CSimpleModel.h"
#include "support/CVector.h"

#include <cstdint>

class CDeformableModelInstance;
class CInStream;

constexpr int32_t kClothNameSize = 40;
constexpr int32_t kMaxClothNames = 1;
constexpr int32_t kMaxClothVertices = 800;
constexpr int32_t kMaxClothConnections = 16;
constexpr int32_t kMaxClothBones = 50;
constexpr int32_t kMaxPinnedVertices = 500;
constexpr int32_t kMaxClothInfluences = 4;
constexpr int32_t kClothVersion = 4;

// The float square root and reciprocal square root on the float's bit pattern.
float approxSqrt(float x);
float approxInvSqrt(float x);

struct SClothVertex {
    CVector position;
    CVector force;
    CVector acceleration;
    CVector velocity;
    int32_t connectionCount;
    int32_t connections[kMaxClothConnections];
    int32_t grabbed;
    float restLengths[kMaxClothConnections];
    int32_t touchedBone;
    int32_t onGround;
    CVector restPosition;
    CVector previousPosition;
    int32_t grabbingBone;
    int32_t influenceCount;
    int32_t influenceBones[kMaxClothInfluences];
    CVector influenceOffsets[kMaxClothInfluences];
    float influenceWeights[kMaxClothInfluences];
    // Pinned vertices follow the wearer; the step neither integrates nor constrains them.
    int32_t pinnedVertex;

    SClothVertex();
};

// A cloth bone is a collide bone: an elliptic cylinder along a skeleton bone.
using SClothBone = SCollideBone;

// One piece of cloth: a mesh whose vertices hang from one another and from the wearer's bones.
class CCloth : public CSimpleModel {
public:
    SClothVertex clothVertices[kMaxClothVertices];
    float p0, p1, p2, p3, p4, p5, p6, p7;
    int32_t keptInt;
    float keptFloat;
    int32_t boneCount;
    SClothBone bones[kMaxClothBones];
    int32_t pinnedCount;
    int32_t pinned[kMaxPinnedVertices];
    int32_t* order;
    float invTimeStep;
    float groundHeight;
    CVector lastPosition;
    CVector lastAngles;
    int32_t version;
    CVector externalForce;

    CCloth();
    ~CCloth();

    void allocMemory();
    void freeMemory();
    void load(const char* fileName);
    void loadStream(CInStream* in, const char* fileName = "stream");
    void buildConnections();
    void bindBone(int32_t index, CDeformableModelInstance* instance);
    // Ties each pinned vertex to the wearer's bone nearest its rest position, at the offset that
    // puts it there in the instance's current pose.
    void bindInfluences(CDeformableModelInstance* instance);
    void simulate(const CVector& position, const CVector& orientation, float timeStep, float ground,
                  CDeformableModelInstance* instance);
    void constrainVertex(SClothVertex& vertex);
    void grabCloth(const char* boneName, int32_t vertex);
    void releaseCloth(int32_t vertex);
    void rotate(const CVector& orientation);
    void drawBones();
};

// A character's worn cloths (one at most).
struct CClothList {
    int32_t count = 0;
    char names[kMaxClothNames][kClothNameSize] = {};
    CCloth* cloths[kMaxClothNames] = {};

    CClothList() = default;
    ~CClothList();
    CClothList(const CClothList&) = delete;
    CClothList& operator=(const CClothList&) = delete;

    void add(const char* name);
    void remove(int32_t index);
    // Loads every entry's file; with an instance its bones are bound too.
    void load(CDeformableModelInstance* instance = nullptr);
    void reset(const CVector& position, const CVector& orientation, CDeformableModelInstance* instance);
    void simulate(const CVector& position, const CVector& orientation, float timeStep, float ground,
                  CDeformableModelInstance* instance);
    void render(CDeformableModelInstance* instance);
    void rotate(const CVector& orientation);
    void setForceVector(const CVector& force);
    void clear();
};
