#pragma once
#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "engine/texture.h"

#include <cstdint>

class CSimpleModel;

constexpr int32_t kSpinnerLoopNameSize = 20;
constexpr int32_t kSpinnerConditionSize = 80;

// The frames an axis of rotation can be given in.
constexpr int32_t kSpinAxisWorld = 0;
constexpr int32_t kSpinAxisOwn = 1;
constexpr int32_t kSpinAxisParent = 2;

// A model that turns steadily about an axis while a condition holds: a fan, a wheel, a beacon.
// It may loop a sound while turning and cast a projected spot light that turns with it.
class CSpinner : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;
    const SActorType* getActorType() const override { return &actorType; }

    // Only its first mesh is used.
    CKeyFramedModelInstance model;
    char loopWavName[kSpinnerLoopNameSize] = {};
    int32_t loopSoundHandle = 0;
    int32_t axisOfRotationType = kSpinAxisWorld;
    CVector axisOfRotation = {0.0f, 1.0f, 0.0f};
    // Turns per minute, signed.
    float rpm = 0.0f;
    // Reported to the queries that hit the spinner.
    int32_t groundType = 0;
    // Drawn into the render-to-texture passes.
    int32_t plotInShadowFlag = 1;
    int32_t collisionFlag = 1;
    // Casts a projected spot light each frame.
    int32_t emitLight = 0;
    STextureRef spotTexture = {kTextureRefTag, 0, "default_light.tif"};
    // The light's direction in the spinner's frame.
    CVector spotDir = {1.0f, 0.0f, 0.0f};
    float spotFOV = 28.0f;
    char rotateItCondition[kSpinnerConditionSize] = {};
    // Radians turned since the last re-base.
    float angle = 0.0f;
    // The orientation the angle is counted from.
    CVector baseAngles = {0.0f, 0.0f, 0.0f};

    CSpinner();

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    void exchangeProperties() override;

    // The axis in world axes for this frame; fatal for an unknown axis type.
    CVector worldAxis() const;
    // The model's first mesh, or null for a model without meshes.
    CSimpleModel* firstMesh();

private:
    // Turns the spinner by the step's share of its rate and re-bases the angle.
    void turn(float step);
    void keepLoopSoundPlaying();
    void castSpotLight();
    // The first mesh when it has something to draw, else null.
    CSimpleModel* drawableMesh();
    // Draws the first mesh under the model transform; the box's visibility.
    int32_t drawMesh(bool setAlpha);
};
