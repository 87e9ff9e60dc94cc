#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorHandle.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/simbox.h"
#include "engine/texture.h"

#include <cstdint>

class CSimpleModel;

constexpr int32_t kBoxSoundNameSize = 20;
constexpr int32_t kBoxTextSize = 100;
constexpr int32_t kBoxShortTextSize = 64;
constexpr int32_t kBoxCollisionSounds = 4;
// Room for a hit sound name of kBoxTextSize - 1 characters and its " @ volume" suffix.
constexpr int32_t kBoxSoundStringSize = 128;

// The general placed prop: a keyframed model whose parts show an intact, a damaged and a broken
// look. With a weight it is a rigid box that falls and tumbles; it can be carried, moved and spun
// by conditions, act as a light bulb, break into chunks and debris, and regrow.
class CBoxActor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 36;

    CKeyFramedModelInstance model;
    char loopWavName[kBoxSoundNameSize] = {};
    // Stored only.
    char collisionWavName[kBoxSoundNameSize] = {};
    int32_t loopSoundHandle = 0;
    // Revolutions per minute of the three angles.
    CVector rpm = {0.0f, 0.0f, 0.0f};
    // Keyframes advanced per process call.
    float fps = 20.0f;
    float keyframePosition = 0.0f;
    // 3 answers every actor, any other value only heroes.
    int32_t pickupType = 0;
    SActorHandle carriedByActor;
    // Stored only.
    int32_t canBePushed = 0;
    SActorHandle pushedByActor;
    // Whose box holds this one when shoved.
    SActorHandle constrainExtentsActor;
    char pushSound[kBoxTextSize] = {};
    // 0: no simulation.
    float weightInPounds = 0.0f;
    CSimBox simBox;
    int32_t groundType = 0;
    // 0: left out of the set's render-to-texture passes.
    int32_t plotInShadowFlag = 1;
    // 0 none, 1 collision, 2 collision until broken.
    int32_t collisionFlag = 1;
    int32_t dontUseNormals = 0;
    char useEvent[kBoxTextSize] = {};
    int32_t collisionSoundHandles[kBoxCollisionSounds] = {};
    char hitSound[kBoxTextSize] = {};
    CVector camOrient = {0.0f, 0.0f, 0.0f};
    float hitPoints = 10.0f;
    // Hits are ignored while above 0.
    float impactDamageDelay = 0.0f;
    // 0 ignores hits, 1 breaks once, 2 regrows after each break.
    int32_t canBreak = 0;
    // 1 never woken; 2 woken only once broken; any other value always.
    int32_t anchored = 1;
    // 0 off, 1 on, 2 and above forced dark.
    int32_t lightState = 0;
    float darkMapIntensity = 1.0f;
    int32_t darkMapType = 0;
    int32_t haloColorRed = 255;
    int32_t haloColorGreen = 255;
    int32_t haloColorBlue = 255;
    int32_t haloColorAlpha = 255;
    int32_t debrisColorRed = 255;
    int32_t debrisColorGreen = 255;
    int32_t debrisColorBlue = 255;
    int32_t debrisColorAlpha = 255;
    int32_t lightEmitLight = 1;
    uint32_t debrisColor = 0;
    int32_t litebulbFlag = 0;
    char liteOnEvent[kBoxTextSize] = {};
    char liteOffEvent[kBoxTextSize] = {};
    char breakEvent[kBoxTextSize] = {};
    char brokeEvent[kBoxTextSize] = {};
    char liteOnWavName[kBoxSoundNameSize] = {};
    char liteOffWavName[kBoxSoundNameSize] = {};
    char breakWavName[kBoxSoundNameSize] = {};
    char spotlightName[kBoxShortTextSize] = {};
    int32_t lightHaloFlag = 0;
    int32_t lightNoShadowFlag = 1;
    float lightFOVinDegrees = 30.0f;
    CVector lightPosOffset = {0.0f, 0.0f, 0.0f};
    // Degrees.
    CVector lightOrientOffset = {90.0f, 0.0f, 0.0f};
    STextureRef lightTexture = {kTextureRefTag, 0, "streetlite.tif"};
    STextureRef darkmapTexture = {kTextureRefTag, 0, "slit.tif"};
    // What a wake gives the sim box; also drives the debris.
    CVector appliedVelocity = {0.0f, 0.0f, 0.0f};
    CVector appliedAngVel = {0.0f, 0.0f, 0.0f};
    CVector setVelocity = {0.0f, 0.0f, 0.0f};
    CVector setAngVel = {0.0f, 0.0f, 0.0f};
    char moveItEvent[kBoxShortTextSize] = {};
    char moveItCondition[kBoxShortTextSize] = {};
    int32_t intactPart = -1;
    int32_t damagedPart = -1;
    int32_t brokenPart = -1;
    char rotateItCondition[kBoxShortTextSize] = {};
    float ignoreDamageThreshold = 0.0f;
    float initialHitPoints = 0.0f;
    // Above 0: the first break sets off an explosion of this size.
    float explosiveForce = 0.0f;

    CBoxActor();
    ~CBoxActor() override;

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    void setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) override;
    void takeDamage(SDamageInfo& damage) override;
    int32_t getInteractionType(CBraskActor* other) override;
    void onPickedUp(CBraskActor* newCarrier) override;
    void onDropped(const CVector* throwVector) override;
    CBraskActor* getCarrier() const override;
    const SActorType* getActorType() const override { return &actorType; }
    void exchangeProperties() override;

    // The part shown for the hit points: broken, damaged, intact or part 0.
    int32_t currentModel() const;
    void smash(SDamageInfo& hit);
    // The local box becomes the bounds of the current part.
    void updateBoundingBox();
    void resetSimBox();
    void wakeSimBox();
    // Flips lightState and answers it.
    int32_t toggleLight();
    // A generic hit of the amount from the source, through takeDamage.
    void damage(CBraskActor* source, float amount);
    // Pushes the box out of the way of a point moving by the movement.
    void shove(const CVector& point, const CVector& movement);
    // Keeps the position inside constrainExtentsActor's box.
    void constrainToExtents();
    void drawLightCone();

    // The position moved by step keyframes, wrapped into 0 .. count (0 when count <= 0).
    static float advanceKeyframe(float position, float step, int32_t count);
    // The impact sound's volume for a speed.
    static float impactVolume(float speed);

private:
    // Whether the last draw found the box in view.
    int32_t lastVisible = 0;

    void findParts();
    // The mesh of a part, null when the index names none.
    CSimpleModel* partMesh(int32_t index);
    void measureDebrisColour();
    void throwChunks(const SDamageInfo& hit);
    void sprayDebris();
    void updateLightBulb();
    void stepSimBox(float step);
    void playImpactSound(float volume);
    void drawCurrentPart();
};
