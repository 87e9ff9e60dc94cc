// The box actor's block with its rigid box state, as the game writes it.
#include "tools/mission/boxactorwriter.h"

#include <sstream>

namespace missionwriter {

namespace {

void vector3(CBlock& block, const std::array<float, 3>& v, const char* const description) {
    block.vector(v[0], v[1], v[2], description);
}

// Puts the state's text into a nested block line by line, since getline strips the line ends and
// block.line() takes one line at a time.
void simBoxBlock(CBlock& block, const simboxwriter::SBoxStateDesc& box) {
    block.open("simBox");
    std::istringstream lines(simboxwriter::boxState(box));
    std::string line;
    while (std::getline(lines, line)) {
        block.line(line);
    }
    block.close();
}

}  // namespace

// The order of the statements is the order of the rows, so a new row must go in at its place in
// the block and not simply at the end. Most tests add rows from a version on; a few also have a
// last version. Version 1 writes eight rows, from modelName to carriedByActor.
void boxActorProps(CBlock& block, const int32_t version, const SBoxActorProps& p) {
    block.string(p.modelName, "modelName").floatValue(p.weightInPounds, "weightInPounds").floatValue(p.fps, "fps");
    vector3(block, p.rpm, "rpm");
    block.string(p.loopWavName, "loopWavName").string(p.collisionWavName, "collisionWavName");
    // One row or the other fills this place: canBeCarried up to version 6, pickupType from 7 on.
    if (version >= 7) {
        block.intValue(p.pickupType, "pickupType");
    } else {
        block.intValue(p.canBeCarried, "canBeCarried");
    }
    block.actorRef(p.carriedByActor, "carriedByActor");
    if (version >= 2) {
        block.intValue(p.canBePushed, "canBePushed").actorRef(p.pushedByActor, "pushedByActor");
    }
    if (version >= 3) {
        block.intValue(p.groundType, "groundType");
    }
    if (version >= 4) {
        simBoxBlock(block, p.simBox);
    }
    if (version >= 5) {
        block.intValue(p.plotInShadowFlag, "plotInShadowFlag");
    }
    if (version >= 6) {
        block.intValue(p.collisionFlag, "collisionFlag");
    }
    if (version >= 8) {
        block.intValue(p.isTransparent, "isTransparent").intValue(p.dontUseNormals, "dontUseNormals");
    }
    // Only version 9 has this row, so version 10 writes the same rows as version 8.
    if (version == 9) {
        block.string(p.descriptiveName, "descriptiveName");
    }
    if (version >= 11) {
        block.actorRef(p.constrainExtentsActor, "constrainExtentsActor");
    }
    if (version >= 12) {
        block.string(p.useEvent, "useEvent");
    }
    // One of three rows that later versions drop: blockVirtualDirectorFlag goes after version 34,
    // this one and tossSound after 35.
    if (version >= 13 && version <= 35) {
        block.intValue(p.allowedMeleeAttackTypes, "allowedMeleeAttackTypes");
    }
    if (version >= 14) {
        block.string(p.pushSound, "pushSound");
    }
    if (version >= 15 && version <= 34) {
        block.intValue(p.blockVirtualDirectorFlag, "blockVirtualDirectorFlag");
    }
    // Goes out through euler(), unlike rpm and lightOrientOffset, which are written as plain
    // vectors.
    if (version >= 16) {
        block.euler(p.camOrient[0], p.camOrient[1], p.camOrient[2], "camOrient");
    }
    if (version >= 17 && version <= 35) {
        block.string(p.tossSound, "tossSound");
    }
    // Starts with the same version as tossSound but has its own test, because it carries on past
    // version 35.
    if (version >= 17) {
        block.string(p.hitSound, "hitSound");
    }
    if (version >= 18) {
        block.intValue(p.litebulbFlag, "litebulbFlag").intValue(p.lightState, "lightState");
        // The three sounds come first and then the three events, both in the order on, off, break.
        block.string(p.liteOnWavName, "liteOnWavName")
            .string(p.liteOffWavName, "liteOffWavName")
            .string(p.breakWavName, "breakWavName");
        block.string(p.liteOnEvent, "liteOnEvent").string(p.liteOffEvent, "liteOffEvent").string(p.breakEvent, "breakEvent");
    }
    if (version >= 19) {
        block.string(p.spotlightName, "spotlightName");
    }
    if (version >= 20) {
        block.string(p.moveItEvent, "moveItEvent").string(p.moveItCondition, "moveItCondition");
        vector3(block, p.setVelocity, "setVelocity");
        vector3(block, p.setAngVel, "setAngVel");
    }
    // Overlaps with canBreak below: version 21 has only this row, versions 22 to 24 have both, and
    // version 25 differs from 24 just by leaving this one out.
    if (version >= 21 && version <= 24) {
        block.string(p.brokenModelName, "brokenModelName");
    }
    if (version >= 22) {
        block.intValue(p.canBreak, "canBreak").string(p.brokeEvent, "brokeEvent");
    }
    if (version >= 23) {
        block.floatValue(p.hitPoints, "hitPoints");
    }
    if (version >= 24) {
        block.intValue(p.anchored, "anchored");
    }
    if (version >= 26) {
        block.string(p.rotateItCondition, "rotateItCondition");
    }
    if (version >= 27) {
        block.floatValue(p.ignoreDamageThreshold, "ignoreDamageThreshold");
    }
    if (version >= 28) {
        block.intValue(p.lightHaloFlag, "lightHaloFlag")
            .intValue(p.lightNoShadowFlag, "lightNoShadowFlag")
            .floatValue(p.lightFOVinDegrees, "lightFOVinDegrees");
        vector3(block, p.lightPosOffset, "lightPosOffset");
        vector3(block, p.lightOrientOffset, "lightOrientOffset");
        block.string(p.lightTexture, "lightTexture");
    }
    // The array holds red, green, blue, alpha at 0 to 3, but the alpha row is written first.
    if (version >= 29) {
        block.intValue(p.haloColor[3], "haloColorAlpha")
            .intValue(p.haloColor[0], "haloColorRed")
            .intValue(p.haloColor[1], "haloColorGreen")
            .intValue(p.haloColor[2], "haloColorBlue");
    }
    if (version >= 30) {
        block.intValue(p.lightEmitLight, "lightEmitLight");
    }
    if (version >= 31) {
        block.floatValue(p.explosiveForce, "explosiveForce");
    }
    if (version >= 32) {
        block.intValue(p.darkMapType, "darkMapType").string(p.darkmapTexture, "darkmapTexture");
    }
    // Kept apart from the two rows above because version 32 writes the type and texture without an
    // intensity.
    if (version >= 33) {
        block.floatValue(p.darkMapIntensity, "darkMapIntensity");
    }
    // The last rows to be added, alpha first again. Versions 35 and 36 only take rows away, so a
    // version above 36 writes the same rows as 36.
    if (version >= 34) {
        block.intValue(p.debrisColor[3], "debrisColorAlpha")
            .intValue(p.debrisColor[0], "debrisColorRed")
            .intValue(p.debrisColor[1], "debrisColorGreen")
            .intValue(p.debrisColor[2], "debrisColorBlue");
    }
}

}  // namespace missionwriter
