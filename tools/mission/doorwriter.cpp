// The door's block, as the game writes it.
#include "tools/mission/doorwriter.h"

namespace missionwriter {

// Writes the door's rows: a fixed group that every version has, then groups chosen by version.
// Each check stands alone except the one for the open rules, where the list and the single event
// exclude each other. Several rows leave again in later versions, so the upper bounds matter as
// much as the lower ones. The order of the checks is the order of the rows.
void doorProps(CBlock& block, const int32_t version, const SDoorProps& props) {
    block.string(props.modelName, "modelName");
    block.intValue(props.doorType, "doorType").intValue(props.doorSide, "doorSide");
    block.intValue(props.doorState, "doorState").intValue(props.doorSwing, "doorSwing");
    block.string(props.openEvent, "openEvent").string(props.closeEvent, "closeEvent");
    block.string(props.openSound, "openSound").string(props.closeSound, "closeSound");
    block.intValue(props.keyMask, "keyMask");
    block.vector(props.origPos[0], props.origPos[1], props.origPos[2], "origPos");
    block.vector(props.origOrient[0], props.origOrient[1], props.origOrient[2], "origOrient");
    block.floatValue(props.param, "param").floatValue(props.maxParam, "maxParam");
    block.floatValue(props.openSpeed, "openSpeed").floatValue(props.closeSpeed, "closeSpeed");
    if (version >= 2) {
        block.intValue(props.groundType, "groundType");
    }
    if (version >= 3) {
        block.string(props.eventToTriggerWhenOpen, "eventToTriggerWhenOpen");
        block.string(props.eventToTriggerWhenClosed, "eventToTriggerWhenClosed");
    }
    if (version >= 4) {
        block.intValue(props.oneShot, "oneShot");
    }
    // The higher version is tested first, since version 7 and up would also pass the test for 5.
    if (version >= 7) {
        block.ruleList(props.openRules, "openRules");
    } else if (version >= 5) {
        // Only the second half of the first rule is kept; its first half and any further rules are
        // dropped. With no rules the row is still written, with an empty string.
        block.string(props.openRules.empty() ? std::string() : props.openRules.front().second, "scriptOpenEvent");
    }
    // Version 16 has neither this row nor autoOpen, which starts at 17.
    if (version >= 6 && version <= 15) {
        block.intValue(props.blockVirtualDirectorFlag, "blockVirtualDirectorFlag");
    }
    if (version >= 8) {
        block.intValue(props.plotAsBoxInShadow, "plotAsBoxInShadow");
    }
    if (version >= 9) {
        block.intValue(props.allowedSides, "allowedSides");
    }
    if (version >= 10) {
        block.intValue(props.allowBulletHoles, "allowBulletHoles");
    }
    // The rows for lockedSound, the shake and the handle start at versions 11, 12 and 13 but all
    // end with 17, so version 18 goes from allowBulletHoles straight to plotInShadowFlag.
    if (version >= 11 && version <= 17) {
        block.string(props.lockedSound, "lockedSound");
    }
    if (version >= 12 && version <= 17) {
        block.string(props.shakeMeEvent, "shakeMeEvent").floatValue(props.shakeMeStrength, "shakeMeStrength");
    }
    if (version >= 13 && version <= 17) {
        block.intValue(props.handleVertexIndex, "handleVertexIndex");
    }
    if (version >= 14) {
        block.intValue(props.plotInShadowFlag, "plotInShadowFlag");
    }
    if (version >= 15) {
        block.floatValue(props.autoClose, "autoClose").floatValue(props.autoCloseTimer, "autoCloseTimer");
    }
    if (version >= 17) {
        block.intValue(props.autoOpen, "autoOpen");
    }
    if (version >= 19) {
        block.intValue(props.unlockAfterOpening, "unlockAfterOpening");
    }
    // Version 20 writes the part count and radius without the bank, which follows from version 21.
    if (version >= 20) {
        block.intValue(props.sphincterPartCount, "sphincterPartCount");
        block.floatValue(props.sphincterRadius, "sphincterRadius");
    }
    if (version >= 21) {
        block.floatValue(props.sphincterOpenBank, "sphincterOpenBank");
    }
}

}  // namespace missionwriter
