#pragma once
// The box actor's block after the base actor's lines, as the game writes it at a class version.
#include "tools/mission/missionwriter.h"
#include "tools/physics/simboxwriter.h"

#include <array>
#include <cstdint>
#include <string>

namespace missionwriter {

// The box actor's lines for versions 1 to 36; the keys an old version carries and the game drops
// get the values below, the keys a version does not carry are left out.
struct SBoxActorProps {
    std::string modelName = "question.smf";
    float weightInPounds = 0.0f;
    float fps = 20.0f;
    std::array<float, 3> rpm = {0.0f, 0.0f, 0.0f};
    std::string loopWavName;
    std::string collisionWavName;
    int32_t pickupType = 0;    // from version 7
    int32_t canBeCarried = 0;  // before version 7
    std::string carriedByActor = "(none)";
    int32_t canBePushed = 0;
    std::string pushedByActor = "(none)";
    int32_t groundType = 0;
    simboxwriter::SBoxStateDesc simBox = notSetUp();
    int32_t plotInShadowFlag = 1;
    int32_t collisionFlag = 1;
    int32_t isTransparent = 0;
    int32_t dontUseNormals = 0;
    std::string descriptiveName = "crate";  // version 9 only
    std::string constrainExtentsActor = "(none)";
    std::string useEvent;
    int32_t allowedMeleeAttackTypes = 7;  // versions 13 to 35
    std::string pushSound;
    int32_t blockVirtualDirectorFlag = 1;  // versions 15 to 34
    std::array<float, 3> camOrient = {0.0f, 0.0f, 0.0f};  // pitch, bank, heading
    std::string tossSound = "toss.wav";  // versions 17 to 35
    std::string hitSound;
    int32_t litebulbFlag = 0;
    int32_t lightState = 0;
    std::string liteOnWavName;
    std::string liteOffWavName;
    std::string breakWavName;
    std::string liteOnEvent;
    std::string liteOffEvent;
    std::string breakEvent;
    std::string spotlightName;
    std::string moveItEvent;
    std::string moveItCondition;
    std::array<float, 3> setVelocity = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> setAngVel = {0.0f, 0.0f, 0.0f};
    std::string brokenModelName = "broken.smf";  // versions 21 to 24
    int32_t canBreak = 0;
    std::string brokeEvent;
    float hitPoints = 10.0f;
    int32_t anchored = 1;
    std::string rotateItCondition;
    float ignoreDamageThreshold = 0.0f;
    int32_t lightHaloFlag = 0;
    int32_t lightNoShadowFlag = 1;
    float lightFOVinDegrees = 30.0f;
    std::array<float, 3> lightPosOffset = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> lightOrientOffset = {90.0f, 0.0f, 0.0f};
    std::string lightTexture = "streetlite.tif";
    std::array<int32_t, 4> haloColor = {255, 255, 255, 255};  // red, green, blue, alpha
    int32_t lightEmitLight = 1;
    float explosiveForce = 0.0f;
    int32_t darkMapType = 0;
    std::string darkmapTexture = "slit.tif";
    float darkMapIntensity = 1.0f;
    std::array<int32_t, 4> debrisColor = {255, 255, 255, 255};  // red, green, blue, alpha

    // The state of a box that was never set up: awake word -1.
    static simboxwriter::SBoxStateDesc notSetUp() {
        simboxwriter::SBoxStateDesc box;
        box.size = {0.0f, 0.0f, 0.0f};
        box.weight = 0.0f;
        box.awake = -1;
        return box;
    }
};
void boxActorProps(CBlock& block, int32_t version, const SBoxActorProps& props);

}  // namespace missionwriter
