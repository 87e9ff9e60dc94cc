// The breakable's block, as the game writes it.
#include "tools/mission/breakablewriter.h"

#include <cstdio>
#include <string>

namespace missionwriter {

namespace {

// Writes the breakable's rows into a block, with the rigid box state nested between groundType and
// plotInShadowFlag. The rows every version has come first, then the version rows follow in the
// order of the calls. The box state is made of bare lines rather than keyed rows, so the two
// helpers here turn floats into text with six decimals, and three floats become one
// comma-separated line: 1, 2.5 and 0 give "1.000000,2.500000,0.000000".
std::string triple(const float* const v) {
    char text[128];
    std::snprintf(text, sizeof(text), "%f,%f,%f", static_cast<double>(v[0]), static_cast<double>(v[1]),
                  static_cast<double>(v[2]));
    return text;
}

std::string single(const float v) {
    // Even the largest float needs only 39 digits before the point, so with sign, point, six
    // decimals and terminator it fits in 64 characters.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(v));
    return text;
}

}  // namespace

void simBoxState(CBlock& block, const SSimBoxState& box, const char* const description) {
    // The last two angles trade places on the way out: stored angles 10, 20, 30 are written as 10,
    // 30, 20. Callers must fill the struct in its own order and not swap them beforehand.
    const float angles[3] = {box.angles[0], box.angles[2], box.angles[1]};
    block.open(description)
        .line("boxVersion")
        .line("1")
        .line("boxStateInfo")
        .line(triple(box.position))
        .line(triple(angles))
        .line(triple(box.size))
        .line(single(box.weight))
        .line(triple(box.bodyVelocity))
        .line(triple(box.angularVelocity))
        .line(std::to_string(box.awake))
        .close();
}

void breakableProps(CBlock& block, const int32_t version, const SBreakableProps& props) {
    // These rows do not depend on the version.
    block.string(props.modelName, "modelName")
        .floatValue(props.weightInPounds, "weightInPounds")
        .string(props.loopWavName, "loopWavName")
        .intValue(props.groundType, "groundType");
    simBoxState(block, props.simBox, "simBox");
    block.intValue(props.plotInShadowFlag, "plotInShadowFlag")
        .intValue(props.collisionFlag, "collisionFlag")
        .string(props.hitSound, "hitSound")
        .string(props.breakWavName, "breakWavName")
        .string(props.breakEvent, "breakEvent")
        .intValue(props.canBreak, "canBreak")
        .string(props.brokeEvent, "brokeEvent")
        .floatValue(props.hitPoints, "hitPoints")
        .intValue(props.anchored, "anchored")
        .floatValue(props.ignoreDamageThreshold, "ignoreDamageThreshold")
        .floatValue(props.explosiveForce, "explosiveForce")
        .intValue(props.debrisColor[0], "debrisColorAlpha")
        .intValue(props.debrisColor[1], "debrisColorRed")
        .intValue(props.debrisColor[2], "debrisColorGreen")
        .intValue(props.debrisColor[3], "debrisColorBlue");
    if (version >= 2) {
        block.intValue(props.aimAtMe, "aimAtMe");
    }
    // Versions 3 to 5 carry a second row under the key "anchored", besides the one written above
    // for every version.
    if (version >= 3 && version <= 5) {
        // Any negative anchoredAgain repeats the first value: with anchored 1 and anchoredAgain -1
        // both rows hold 1, while anchoredAgain 0 makes the second row 0.
        block.intValue(props.anchoredAgain >= 0 ? props.anchoredAgain : props.anchored, "anchored");
    }
    if (version >= 4) {
        block.intValue(props.blockLineOfSight, "blockLineOfSight");
    }
    if (version >= 5) {
        block.vector(props.myVelocity[0], props.myVelocity[1], props.myVelocity[2], "myVelocity");
        block.vector(props.myAngVel[0], props.myAngVel[1], props.myAngVel[2], "myAngVel");
    }
    if (version >= 7) {
        block.intValue(props.breakByPiece, "breakByPiece");
    }
    if (version >= 8) {
        block.intValue(props.transparentFlag, "transparentFlag");
    }
    if (version >= 9) {
        block.intValue(props.requiresKick, "requiresKick");
    }
    if (version >= 10) {
        block.intValue(props.containsOil, "containsOil");
    }
    if (version >= 11) {
        block.intValue(props.shatterFromCollision, "shatterFromCollision");
    }
    if (version >= 12) {
        block.intValue(props.breakAnimation, "break animation");
    }
}

}  // namespace missionwriter
