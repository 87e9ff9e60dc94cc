#pragma once
// The emitter's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The emitter's lines for versions 1 to 23; the laser rows go with type 2 and the enemy rows with
// type 19, the other rows by their version.
struct SEmitterProps {
    int32_t emitterType = 13;
    float emitterSize[3] = {1.0f, 1.0f, 1.0f};
    std::string eventOn = "none";
    std::string eventOff = "none";
    int32_t emitterActive = 1;  // from version 2
    int32_t laserR = 255;       // type 2
    int32_t laserG = 0;
    int32_t laserB = 0;
    int32_t laserType = 1;  // type 2, from version 3
    float maxEmitTime = 0.0f;  // from version 3
    float emitPeriod = 0.1f;   // from version 3
    std::string modelName = "question.smf";  // from version 4
    float rockSpeed = 20.0f;                 // from version 4
    int32_t periodicFlag = 0;   // from version 5
    float maxWaitTime = 0.0f;   // from version 5
    std::string destActor = "(none)";  // from version 6
    std::string wavName;               // from version 7
    int32_t sfxType = 0;               // from version 7
    float windResist = 100.0f;  // from version 8
    float soundRadius = 50.0f;  // from version 9
    float maxSpeed = 1.0f;      // from version 10
    int32_t EFireflyType = 0;   // from version 11
    int32_t fizzle = 16384;
    int32_t bright = 65536;
    int32_t deltaMult = 65535;
    float FFSize = 0.4f;       // from version 12
    float emitRadius = 0.0f;   // from version 13
    float bloodVel = 1.0f;     // from version 14
    int32_t debrisType = 1;    // from version 15
    int32_t staticSparkType = 0;
    float spread = 1.0f;        // from version 16
    int32_t SteamJetType = 0;   // from version 17
    float lifeTimer = 3.0f;     // from version 18
    float minWaitTime = 0.0f;   // from version 19
    float minEmitTime = 0.0f;   // from version 19
    int32_t emitterState = 1;   // from version 19
    int32_t oneShot = 0;        // from version 20
    int32_t debrisRed = 128;    // from version 21
    int32_t debrisGreen = 128;
    int32_t debrisBlue = 128;
    std::string enemyClassName = "CEnemy";  // type 19
    std::string enemyAnimationName;         // type 19, from version 22
    float lightningSize1 = 2.0f;  // from version 23
    float lightningSize2 = 2.0f;
};
void emitterProps(CBlock& block, int32_t version, const SEmitterProps& props);

}  // namespace missionwriter
