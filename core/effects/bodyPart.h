#pragma once
#include "core/anim/skeleton.h"
#include "core/effects/particle.h"
#include "core/world/set.h"
#include "support/CBoundingBox3D.h"
#include "support/CVector.h"
#include "support/xform.h"

#include <cstdint>

class CBraskActor;
class CDeformableModelInstance;

constexpr int32_t kMaxBodyParts = 50;
constexpr int32_t kBodyPartSoundRing = 4;
// Bone matrices a piece keeps; a larger skeleton keeps only the first ones.
constexpr int32_t kBodyPartBones = kMaxModelBones;
constexpr float kBodyPartMinSpeed = 3.0f;
constexpr float kBodyPartLaunchSpeed = 10.0f;
constexpr float kBodyPartLife = 10.0f;
// Life of a resting piece dropped off a face that was switched off.
constexpr float kBodyPartDropLife = 5.0f;
constexpr float kBodyPartRestDistance = 1.0f;
constexpr float kBodyPartRestSeconds = 0.666f;
constexpr float kBodyPartBloodChance = 0.08f;
constexpr float kBodyPartQuietImpact = 20.0f;
constexpr float kBodyPartMaxVolume = 1.5f;
constexpr float kBodyPartMinPixels = 5.0f;

// A severed part of a skinned model flying free: the model's parts it shows, drawn with the bone
// matrices of the moment of the cut, tumbling, bleeding and thudding until it comes to rest.
class CBodyPart : public CBraskParticle {
public:
    CVector orientation = {0.0f, 0.0f, 0.0f};
    CVector launchVelocity = {0.0f, 0.0f, 0.0f};
    // Radians per second about x, y and z.
    CVector spin = {0.0f, 0.0f, 0.0f};
    // Null: the pool entry holds no piece.
    CDeformableModel* model = nullptr;
    // 1 for each model part that belongs to the piece.
    uint8_t partFlags[kMaxDeformableParts] = {};
    SXform boneMatrices[kBodyPartBones];
    int32_t bloodType = 0;
    // The box of the piece's parts in its own frame.
    CBoundingBox3D bounds = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    float restTime = 0.0f;
    CVector lastHitPosition = {0.0f, 0.0f, 0.0f};
    // The room holding the piece's position (the base's room is the one of its hit); -1 none.
    int32_t currentRoom = -1;
    // The lights reaching the piece; a count below 0 marks the list as not gathered yet.
    SLightCacheEntry lights = {};
    // Bone matrices copied at the cut.
    int32_t boneCount = 0;

    CBodyPart();
    ~CBodyPart() override;
    CBodyPart(const CBodyPart&) = delete;
    CBodyPart& operator=(const CBodyPart&) = delete;

    void render() override;
    bool onHit(const CVector& normal) override;

    // Moves one shown part of the instance's model to the piece and hides it on the instance. A part
    // of another model than the piece's is refused with a warning (and stays hidden).
    static void dismemberFrom(CBodyPart* bodyPart, CDeformableModelInstance* instance, int32_t part);
    // Re-centres the piece on its parts and throws it; nothing without parts.
    static void launch(CBodyPart* bodyPart);
    // The sound of the handle follows the flying part from now on.
    static void attachSound(CBodyPart* bodyPart, int32_t handle);

    // Back to a free entry.
    void clear();
    // One piece's share of the pool's frame update.
    void step(float dt);
    void computeBounds();
    // Moves the parts by the offset in the piece's frame and the piece the other way in the world.
    void shiftModel(const CVector& offset);
    // Holds parts and is not hidden by the game's setting.
    bool isShown() const;
    void dripBlood();
    // Thrown off by a blast; toPoint runs from the piece to the blast's centre.
    void blastFrom(const CVector& toPoint);
    bool lightsGathered() const { return lights.lightCount >= 0; }

private:
    // Starts the flight again from where the piece is, keeping a sound that follows it.
    void fly(const CVector* velocity, float seconds);
    void drawSpin();
};

// The pool: the used entries come first; the draw list holds them grouped by model.
struct SBodyPartPool {
    int32_t usedCount = 0;
    CBodyPart entries[kMaxBodyParts];
    CBodyPart* drawList[kMaxBodyParts] = {};
    // The impact sounds; a new one stops the oldest.
    int32_t soundHandles[kBodyPartSoundRing] = {};
    int32_t soundCursor = 0;
};
extern SBodyPartPool gBodyPartPool;

// A pool entry placed at the position, ready to take parts (the owner is not kept). velocity null:
// a random upward throw at speed 10; a shorter non-zero one is raised to speed 3.
CBodyPart* spawnBodyPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                         CBraskActor* owner, int32_t bloodType);
// What spawnBodyPart hands out while installed (tests watch the severing through it); null: the pool.
using FBodyPartSpawner = CBodyPart* (*)(const CVector& position, const CVector& orientation, const CVector* velocity,
                                       CBraskActor* owner, int32_t bloodType);
void setBodyPartSpawner(FBodyPartSpawner spawner);

// Draws every piece of the draw list.
void renderBodyParts();
// Empties the pool.
void resetBodyParts();
// The pool's frame update.
void updateBodyParts(float dt);
// Pieces within the radius of a blast fly away from its centre.
void blastBodyParts(const CVector& centre, float radius);
// What blastBodyParts runs while installed (tests watch the blasts through it); null: the pool.
using FBodyPartBlast = void (*)(const CVector& centre, float radius);
void setBodyPartBlast(FBodyPartBlast blast);
