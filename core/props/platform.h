#pragma once
#include "core/actors/actor.h"
#include "core/actors/course.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "support/xform.h"

#include <cstdint>

constexpr int32_t kPlatformVersion = 21;
constexpr int32_t kPlatformEventSize = 100;
constexpr int32_t kPlatformSoundSize = 40;
constexpr int32_t kPlatformCourseNameSize = 32;
constexpr int32_t kPlatformLightTextureSize = 64;

// Moving scenery between a start and an end pose or along a keyed course, driven by event-list
// conditions and by the script's movePlatform.
class CPlatform : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = kPlatformVersion;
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

    // The moving state (3 or 4) of the platform that last obeyed its stopEvent; 0 before any.
    static int32_t lastStopState;

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    bool hitTest(CCollisionInfo& query) override;
    int32_t isStatic() const override { return goTransparentFlag; }
    int32_t isMover() const override { return 1; }
    void exchangeProperties() override;

    // Sends the platform along its path to the position (0..1, clamped) at the rate.
    virtual void moveTo(float position, float rate);
    // Places the platform at param (clamped to 0..1 and stored back).
    void updatePosition();

private:
    // Parameter units per second for a full trip of the travel time; a time that is not positive
    // arrives at once (warned once).
    float travelRate(float travelTime);
    void findParts();

    bool travelTimeWarned = false;
};

// A name of the data folder without separators, drive or parent references.
bool isPlainFileName(const char* name);
