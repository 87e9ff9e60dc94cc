#pragma once
#include "core/actor.h"

#include <cstdint>

constexpr int32_t kLeverTextSize = 64;

// A lever: its stand-in as far as level logic reaches it.
class CLever : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    float param = 0.0f;
    char onEvent[kLeverTextSize] = {};
    char offEvent[kLeverTextSize] = {};
    char sound[kLeverTextSize] = {};
    CLever* linkedLever = nullptr;
    // A crossing of 0 or 1 runs the off or on event (and, unless quiet, plays the sound); the
    // value passes to the linked levers.
    void setParam(float value, bool quiet);
};
