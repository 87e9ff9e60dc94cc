// The emitter's block, as the game writes it.
#include "tools/mission/emitterwriter.h"

namespace missionwriter {

// Writes the emitter's rows, chosen by two separate things: the version and the emitter type. The
// version rows add up, so a higher version keeps all the earlier ones. The laser and enemy rows
// depend on the type first and sit in the middle of the version rows, so two emitters of one
// version can have blocks of different length.
void emitterProps(CBlock& block, const int32_t version, const SEmitterProps& p) {
    block.intValue(p.emitterType, "emitterType");
    block.vector(p.emitterSize[0], p.emitterSize[1], p.emitterSize[2], "emitterSize");
    block.string(p.eventOn, "eventOn").string(p.eventOff, "eventOff");
    if (version >= 2) {
        block.intValue(p.emitterActive, "emitterActive");
    }
    // The three colour rows need only the type, so a version 1 laser has them too.
    if (p.emitterType == 2) {
        block.intValue(p.laserR, "laserR").intValue(p.laserG, "laserG").intValue(p.laserB, "laserB");
        // This needs both conditions: a type 2 emitter of version 2 stops at the colours, and one
        // of version 3 also gets laserType before maxEmitTime.
        if (version >= 3) {
            block.intValue(p.laserType, "laserType");
        }
    }
    if (version >= 3) {
        block.floatValue(p.maxEmitTime, "maxEmitTime").floatValue(p.emitPeriod, "emitPeriod");
    }
    if (version >= 4) {
        block.string(p.modelName, "modelName").floatValue(p.rockSpeed, "rockSpeed");
    }
    if (version >= 5) {
        block.intValue(p.periodicFlag, "periodicFlag").floatValue(p.maxWaitTime, "maxWaitTime");
    }
    if (version >= 6) {
        block.actorRef(p.destActor, "destActor");
    }
    if (version >= 7) {
        block.string(p.wavName, "wavName").intValue(p.sfxType, "sfxType");
    }
    if (version >= 8) {
        block.floatValue(p.windResist, "windResist");
    }
    if (version >= 9) {
        block.floatValue(p.soundRadius, "soundRadius");
    }
    if (version >= 10) {
        block.floatValue(p.maxSpeed, "maxSpeed");
    }
    if (version >= 11) {
        block.intValue(p.EFireflyType, "EFireflyType").intValue(p.fizzle, "fizzle");
        block.intValue(p.bright, "bright").intValue(p.deltaMult, "deltaMult");
    }
    if (version >= 12) {
        block.floatValue(p.FFSize, "FFSize");
    }
    if (version >= 13) {
        block.floatValue(p.emitRadius, "emitRadius");
    }
    if (version >= 14) {
        block.floatValue(p.bloodVel, "bloodVel");
    }
    if (version >= 15) {
        block.intValue(p.debrisType, "debrisType").intValue(p.staticSparkType, "staticSparkType");
    }
    if (version >= 16) {
        block.floatValue(p.spread, "spread");
    }
    if (version >= 17) {
        block.intValue(p.SteamJetType, "SteamJetType");
    }
    if (version >= 18) {
        block.floatValue(p.lifeTimer, "lifeTimer");
    }
    // The minimum times come long after the maximum times of versions 3 and 5; keep them here, as
    // moving them next to their partners would change the row order.
    if (version >= 19) {
        block.floatValue(p.minWaitTime, "minWaitTime").floatValue(p.minEmitTime, "minEmitTime");
        block.intValue(p.emitterState, "emitterState");
    }
    if (version >= 20) {
        block.intValue(p.oneShot, "oneShot");
    }
    if (version >= 21) {
        block.intValue(p.debrisRed, "debrisRed").intValue(p.debrisGreen, "debrisGreen");
        block.intValue(p.debrisBlue, "debrisBlue");
    }
    // The class name is written for type 19 at any version, and the animation name only from 22. A
    // version 21 emitter of this type therefore ends with the class name, while one of version 23
    // has both names ahead of the lightning sizes.
    if (p.emitterType == 19) {
        block.string(p.enemyClassName, "enemyClassName");
        if (version >= 22) {
            block.string(p.enemyAnimationName, "enemyAnimationName");
        }
    }
    if (version >= 23) {
        block.floatValue(p.lightningSize1, "lightningSize1").floatValue(p.lightningSize2, "lightningSize2");
    }
}

}  // namespace missionwriter
