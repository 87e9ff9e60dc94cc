// The tethered bat's block, as the game writes it.
#include "tools/mission/tvbatwriter.h"

namespace missionwriter {

// Appends the tethered bat's eleven rows in one fixed order. There is no version argument, so the
// same rows are written whatever the props hold.
void tvBatProps(CBlock& block, const STVBatProps& props) {
    block.vector(props.homePos[0], props.homePos[1], props.homePos[2], "homePos");
    block.string(props.modelName, "modelName");
    block.floatValue(props.speed, "speed");
    block.floatValue(props.maxDistance, "maxDistance");
    block.floatValue(props.maxHeight, "maxHeight");
    block.floatValue(props.rotSpeed, "rotSpeed");
    block.floatValue(props.moveSpeed, "moveSpeed");
    block.intValue(props.state, "state");
    // The one row here passed without a description; it is written unconditionally, which keeps
    // the two timer rows in place.
    block.string(props.batSound, nullptr);
    block.floatValue(props.periodicSoundTimerMin, "periodicSoundTimerMin");
    block.floatValue(props.periodicSoundTimerMax, "periodicSoundTimerMax");
}

}  // namespace missionwriter
