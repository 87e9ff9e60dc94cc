#pragma once
#include "core/CKeyFramedModelInstance.h"
#include "core/actor.h"
#include "core/course.h"
#include "support/xform.h"

#include <cstdint>

constexpr int32_t kPlatformVersion = 21;
constexpr int32_t kPlatformEventSize = 100;
constexpr int32_t kPlatformSoundSize = 40;
constexpr int32_t kPlatformCourseNameSize = 32;
constexpr int32_t kPlatformLightTextureSize = 64;

// Moving scenery between a start and an end pose or along a keyed course. What the conveyor
// builds on is here (fields, set-up, properties and the answers it keeps); the travel itself comes
// with the platform's own module.
class CPlatform : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    CKeyFramedModelInstance model;
    // 0 at start, 1 at end, 2 stopped, 3 moving toward the end, 4 moving toward the start.
    int32_t state = 0;
    int32_t groundType = 0;
    // 0 start, 1 end.
    float param = 0.0f;
    float goalParam = 0.0f;
    float currentMovementRate = 0.0f;
    float travelTimeToEnd = 2.0f;
    float travelTimeToStart = 2.0f;
    char courseFilename[kPlatformCourseNameSize] = {};
    CCourse course;
    CVector startPos = {0.0f, 0.0f, 0.0f};
    CVector endPos = {0.0f, 0.0f, 0.0f};
    SQuat origOrient = {1.0f, 0.0f, 0.0f, 0.0f};
    SQuat endOrient = {1.0f, 0.0f, 0.0f, 0.0f};
    char toStartEvent[kPlatformEventSize] = {};
    char toEndEvent[kPlatformEventSize] = {};
    char stopEvent[kPlatformEventSize] = {};
    char startEvent[kPlatformEventSize] = {};
    char startSound[kPlatformSoundSize] = {};
    char stopSound[kPlatformSoundSize] = {};
    char activeSound[kPlatformSoundSize] = {};
    int32_t activeSoundHandle = 0;
    // 0 repeatable, 1 one trip, 2 that trip is over.
    int32_t oneShot = 0;
    int32_t plotAsBoxInShadow = 0;
    int32_t plotInShadowFlag = 1;
    char movingEvent[kPlatformEventSize] = {};
    int32_t hasLight = 0;
    int32_t hasLight2 = 0;
    int32_t lightHaloFlag = 0;
    int32_t lightNoShadowFlag = 1;
    float lightZoom = 30.0f;
    CVector lightPosOffset = {0.0f, 0.0f, 0.0f};
    CVector lightOrientOffset = {0.0f, 0.0f, 0.0f};
    char lightTexture[kPlatformLightTextureSize] = "streetlite.tif";
    int32_t enableCollisionFlag = 1;
    int32_t goTransparentFlag = 0;
    // Model meshes named "*intact*" and "*collision*"; -1 none.
    int32_t intactPart = -1;
    int32_t collisionPart = -1;

    CPlatform();
    ~CPlatform() override;

    void setup() override;
    int32_t isStatic() const override { return goTransparentFlag; }
    int32_t isMover() const override { return 1; }
    void exchangeProperties() override;

    // Sends the platform along its path to the position (0..1, clamped) at the rate.
    virtual void moveTo(float position, float rate);
    // Places the platform at param (clamped to 0..1 and stored back).
    void updatePosition();

private:
    void findParts();
};
