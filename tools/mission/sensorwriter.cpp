// The trigger's, way point's, health item's and lever's blocks, as the game writes them.
#include "tools/mission/sensorwriter.h"

namespace missionwriter {

// Appends the rows of four kinds of actor, one function each, to a block passed in by the caller.
// No state is kept between calls: the order of calls on the block is the order of the rows, and
// the version argument decides which of them appear. The trigger has two layouts, split at version
// 7, while the lever only grows at its end. The way point function writes just the adjacency list,
// so the trigger rows of such a block have to come from triggerProps beforehand.
void triggerProps(CBlock& block, const int32_t version, const STriggerProps& props) {
    block.intValue(props.triggerState, "triggerState");
    block.vector(props.triggerSize[0], props.triggerSize[1], props.triggerSize[2], "triggerSize");
    block.intValue(props.triggerType, "triggerType").string(props.onName, "onName").string(props.offName, "offName");
    // Up to version 6, laserType, actorTriggerTypes and hitPoints each need their own whoTriggers
    // value (5, 1 or 7), so at most one of them is written. Version 6 with whoTriggers 7 continues
    // with whoTriggers, actorTriggerName, both light rows, hitPoints and pressurePlate.
    if (version < 7) {
        if (version > 1) {
            block.intValue(props.whoTriggers, "whoTriggers").string(props.actorTriggerName, "actorTriggerName");
        }
        if (version > 2) {
            block.floatValue(props.lightMin, "lightMin").floatValue(props.lightMax, "lightMax");
        }
        if (version > 3 && props.whoTriggers == 5) {
            block.intValue(props.laserType, "laserType");
        }
        if (version > 4 && props.whoTriggers == 1) {
            block.string(props.actorTriggerTypes, "actorTriggerTypes");
        }
        if (version > 4 && props.whoTriggers == 7) {
            block.floatValue(props.hitPoints, "hitPoints");
        }
        if (version > 5) {
            block.intValue(props.pressurePlate, "pressurePlate");
        }
        // Leaving here keeps the newer layout below from writing the same rows a second time.
        return;
    }
    // From version 7 these rows no longer depend on whoTriggers, and actorTriggerTypes comes
    // before the light rows instead of after them.
    block.intValue(props.whoTriggers, "whoTriggers").string(props.actorTriggerName, "actorTriggerName");
    block.string(props.actorTriggerTypes, "actorTriggerTypes");
    block.floatValue(props.lightMin, "lightMin").floatValue(props.lightMax, "lightMax");
    block.intValue(props.laserType, "laserType").floatValue(props.hitPoints, "hitPoints");
    block.intValue(props.pressurePlate, "pressurePlate");
    if (version >= 8) {
        block.floatValue(props.testRadius, "testRadius");
    }
    if (version > 8) {
        block.intValue(props.autoAimAtMe, "autoAimAtMe");
    }
    if (version > 9) {
        block.intValue(props.shape, "shape");
    }
    if (version > 10) {
        block.string(props.damageActorWildcard, "damageActorWildcard");
    }
    if (version > 11) {
        block.actorRef(props.hiliteActor, "hiliteActor");
    }
    // Version 13 adds no row of its own, so it writes the same lines as version 12.
    if (version > 13) {
        block.intValue(props.kickMe, "kickMe");
    }
    if (version > 14) {
        block.floatValue(props.ignoreDamageThreshold, "ignoreDamageThreshold");
    }
}

void wayPointAdjacent(CBlock& block, const std::vector<std::string>& names) {
    // The count is written even for an empty list, as 0, and it has to equal the number of "adj"
    // rows that follow.
    block.intValue(static_cast<int32_t>(names.size()), "adjCount");
    for (const std::string& name : names) {
        block.actorRef(name, "adj");
    }
}

void healthItemProps(CBlock& block, const int32_t version, const SHealthItemProps& props) {
    block.string(props.modelName, "modelName");
    // An exact match, not a minimum: version 3 leaves the row out just as version 1 does.
    if (version == 2) {
        block.string(props.descriptiveName, "descriptiveName");
    }
    block.intValue(props.useCount, "useCount").floatValue(props.hpRestored, "hpRestored");
}

void leverProps(CBlock& block, const int32_t version, const SLeverProps& props) {
    block.string(props.modelName, "modelName").intValue(props.leverType, "leverType");
    block.floatValue(props.param, "param").string(props.onEvent, "onEvent").string(props.offEvent, "offEvent");
    block.string(props.sound, "sound");
    // From here each version from 2 to 9 adds to the end, so a version 5 lever stops after
    // moveToPct.
    if (version > 1) {
        block.intValue(props.momentaryFlag, "momentaryFlag");
    }
    if (version > 2) {
        block.actorRef(props.linkedLever, "linkedLever");
    }
    if (version > 3) {
        block.intValue(props.endVertexIndex, "endVertexIndex");
    }
    if (version > 4) {
        block.intValue(props.moving, "moving").floatValue(props.moveToPct, "moveToPct");
    }
    if (version > 5) {
        block.ruleList(props.rules, "rules");
    }
    if (version > 6) {
        block.intValue(props.allowedSides, "allowedSides");
    }
    if (version > 7) {
        block.intValue(props.enableCollision, "enableCollision");
    }
    if (version >= 9) {
        block.intValue(props.renderInShadowFlag, "renderInShadowFlag");
    }
}

}  // namespace missionwriter
