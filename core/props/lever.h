#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorHandle.h"
#include "core/actors/actorProperty.h"
#include "core/anim/CKeyFramedModelInstance.h"

#include <cstdint>

constexpr int32_t kLeverTextSize = 100;

// An animated switch: a keyframed model posed by param from 0 (off) to 1 (on). It runs onEvent on
// reaching 1 and offEvent on reaching 0, and levers linked to each other move together.
class CLever : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 9;
    // param per second of a move.
    static constexpr float kMoveRate = 6.0f;

    CKeyFramedModelInstance model;
    int32_t leverType = 0;
    // 0 off .. 1 on.
    float param = 0.0f;
    char onEvent[kLeverTextSize] = {};
    char offEvent[kLeverTextSize] = {};
    // Played when the lever leaves an end.
    char sound[kLeverTextSize] = "lever-metal.wav";
    // Set: the commands run once on arrival; clear: every frame at an end.
    int32_t momentaryFlag = 1;
    SActorHandle linkedLever;
    int32_t endVertexIndex = 23;
    int32_t moving = 0;
    // Where a move ends.
    float moveToPct = 0.0f;
    CRuleList rules;
    int32_t allowedSides = 2;
    int32_t enableCollision = 1;
    int32_t renderInShadowFlag = 0;

    CLever();

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float step) override;
    int32_t render() override;
    bool hitTest(CCollisionInfo& query) override;
    void exchangeProperties() override;

    // Jumps to the value (held to 0..1): the end commands run outside the level editor, the sound
    // plays on leaving an end unless quiet, and the linked levers follow.
    void setParam(float value, bool quiet);

private:
    // The values being applied by setParam calls still on the stack.
    static constexpr int32_t kMaxApplyDepth = 4;
    int32_t applyDepth = 0;
    float applying[kMaxApplyDepth] = {};

    bool isBeingApplied(float value) const;
    // setParam on the linked lever and on every lever of the set linked to this one.
    void passToLinkedLevers(float value, bool quiet);
};
