#pragma once
#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/simbox.h"

#include <cstddef>
#include <cstdint>

class C3DModel;
class CSimpleModel;

constexpr int32_t kBreakableLoopSoundSize = 20;
constexpr int32_t kBreakableSoundSize = 64;
constexpr int32_t kBreakableEventSize = 100;
// Piece flags exist for the first hundred model parts.
constexpr int32_t kMaxBreakablePieces = 100;
// The most present pieces drawn in one list.
constexpr int32_t kMaxBreakableDrawList = 256;
constexpr int32_t kBreakSoundRingSize = 4;
// Room for a sound name and its " @<volume>" suffix.
constexpr int32_t kBreakableSoundTextSize = kBreakableSoundSize + 32;

// The hit and break sounds of all breakables together: starting a fifth stops the oldest.
struct SBreakSoundRing {
    int32_t handles[kBreakSoundRingSize] = {};
    int32_t index = 0;
};
extern SBreakSoundRing breakSoundRing;

// A placed prop drawn from a multi-part model: hit, pushed about by its rigid box, chipped piece
// by piece or shattered whole, optionally regrowing. Breaking runs a command, may explode, throws
// the pieces as chunks and debris, and plays sounds chosen by the ground type.
class CBreakable : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 12;
    const SActorType* getActorType() const override { return &actorType; }

    CKeyFramedModelInstance model;
    char loopWavName[kBreakableLoopSoundSize] = {};
    int32_t loopSoundHandle = 0;
    // 0 disables the box simulation.
    float weightInPounds = 0.0f;
    // Awake -1: not initialised yet.
    CSimBox simBox;
    int32_t groundType = 0;
    int32_t plotInShadowFlag = 1;
    int32_t aimAtMe = 0;
    // 0 none, 1 always, 2 until broken.
    int32_t collisionFlag = 1;
    // 0 sight passes, 1 blocks, 2 blocks until broken.
    int32_t blockLineOfSight = 0;
    char hitSound[kBreakableSoundSize] = {};
    float hitPoints = 10.0f;
    // No self-damage from impacts while above 0.
    float impactDamageDelay = 0.0f;
    // 0 ignores every hit, 1 breaks once, 2 regrows after each break.
    int32_t canBreak = 0;
    // 0 free, 1 never moves or is held, 2 free once broken.
    int32_t anchored = 1;
    // Stored only.
    int32_t breakAnimation = 0;
    int32_t debrisColorRed = 255;
    int32_t debrisColorGreen = 255;
    int32_t debrisColorBlue = 255;
    // Stored only: the packed colour is always opaque.
    int32_t debrisColorAlpha = 255;
    uint32_t debrisColor = 0;
    CVector grabVelocity = {0.0f, 0.0f, 0.0f};
    char breakEvent[kBreakableEventSize] = {};
    char brokeEvent[kBreakableEventSize] = {};
    char breakWavName[kBreakableSoundSize] = {};
    CVector myVelocity = {0.0f, 0.0f, 0.0f};
    CVector myAngVel = {0.0f, 0.0f, 0.0f};
    // Model part indices; -1 none.
    int32_t intactPart = -1;
    int32_t damagedPart = -1;
    int32_t brokenPart = -1;
    int32_t collisionPart = -1;
    int32_t pieceCount = 0;
    float ignoreDamageThreshold = 0.0f;
    float initialHitPoints = 0.0f;
    // Above 0: breaking sets off an explosion.
    float explosiveForce = 0.0f;
    uint8_t simActive = 1;
    int32_t breakByPiece = 0;
    // Per part index: the piece is still attached.
    uint8_t piecePresent[kMaxBreakablePieces] = {};
    int32_t transparentFlag = 0;
    // Only explosions and close-combat strikes damage it.
    int32_t requiresKick = 0;
    int32_t containsOil = 0;
    int32_t shatterFromCollision = 1;
    int32_t brokenPieceCount = 0;

    CBreakable();
    ~CBreakable() override;

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    int32_t renderSecondPass() override;
    int32_t isStatic() const override;
    bool hitTest(CCollisionInfo& query) override;
    void setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) override;
    void takeDamage(SDamageInfo& damage) override;
    void onPickedUp(CBraskActor* newCarrier) override;
    void onDropped(const CVector* throwVector) override;
    void exchangeProperties() override;
    bool isAimTarget() const override;
    // point is the velocity the prop takes while held. Non-zero (this prop takes the hold) when it
    // may be held, else 0.
    int32_t grabAt(const CVector& point, int32_t value) override;
    void releaseGrab() override;

    bool isLiveAimTarget() const;
    void applyDamage(SDamageInfo& hit);
    void launchPiece(int32_t index, const SDamageInfo& hit);
    // The part shown now; -1 for none.
    int32_t currentPart();
    // Whether the index names a piece of 0..99 that is still attached.
    bool isPieceIndex(int32_t index) const;
    void resetSimBox();
    void wakeSimBox();
    void updateBoundingBox();
    // A hit of the damage type and amount through takeDamage.
    void damage(int32_t type, float amount);

    // The sound name into a buffer of size bytes; false (and an empty buffer) when there is none.
    bool getHitSoundName(char* buffer, size_t size) const;
    bool getBreakSoundName(char* buffer, size_t size) const;
    void playHitSound(float volume);
    void playBreakSound();

private:
    // The model once set up, else null.
    C3DModel* loadedModel();
    // The part's mesh, null for an index the model does not have.
    CSimpleModel* modelPart(int32_t index);
    void sortParts();
    // Through the shared ring: stops the oldest ring sound first.
    void playRingSound(const char* sound);
    // The centre of the part's bounds in the prop's frame.
    CVector partCentre(int32_t index);
    void throwDebris();
    void stepSimBox(float step);

    CSimpleModel* drawList[kMaxBreakableDrawList] = {};
};

// Scales the vector to unit length; a vector of length 0 (or not above it) becomes all zero.
void normalizeVector(CVector& v);
