#pragma once
#include "core/props/platform.h"

#include <cstdint>

constexpr int32_t kConveyorEventSize = 100;
constexpr int32_t kConveyorClassSize = 80;

// A platform that stands still and keeps a running state switched by two event conditions.
class CConveyor : public CPlatform {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 2;
    const SActorType* getActorType() const override { return &actorType; }

    CVector size = {1.0f, 0.1f, 1.0f};
    CVector direction = {0.0f, 0.0f, 1.0f};
    // The conveyor's own conditions, written after the platform's events of the same names.
    char conveyorStartEvent[kConveyorEventSize] = "none";
    char conveyorStopEvent[kConveyorEventSize] = "none";
    // 0 stopped, 1 running.
    int32_t running = 0;
    char actorClass[kConveyorClassSize] = {};

    void setup() override;
    // The start condition sets the state, then the stop condition clears it: stop wins.
    void process(float step) override;
    int32_t render() override { return 0; }
    int32_t renderSecondPass() override { return 0; }
    // Solid for every query.
    bool hitTest(CCollisionInfo& query) override { return hitTestBox(query); }
    void exchangeProperties() override;
};
