// The tethered bat's stand-in rig.
#include "tools/creatures/tvbatrig.h"

namespace creaturerig {

// Builds a small winged creature's description, in which just one state gets a motion of its own
// and the wing bones are keyed by name.
SCreatureRigDesc tvBatRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Pelvis", "Bip01 Spine", "Bip01 Head", "Bip01 L Wing", "Bip01 R Wing"};
    rig.parts = {"body", "head", "lwing", "rwing"};
    rig.stateCount = 4;
    rig.idleMotion = "hang";
    rig.boneOffsets = {{"Bip01 Head", {0.0f, 0.3f, 0.3f}},
                       {"Bip01 L Wing", {-0.5f, 0.2f, 0.0f}},
                       {"Bip01 R Wing", {0.5f, 0.2f, 0.0f}}};
    SStateMotion flap;
    flap.state = 3;
    flap.name = "fly";
    flap.frames = 8;
    // Both wings share their key frames and so beat together, from 0.2 above their rest height of
    // 0.2 at frame 0 to 0.2 below it at frame 4, halfway through the 8 frames.
    flap.boneKeys = {{"Bip01 L Wing", 0, {-0.5f, 0.4f, 0.0f}}, {"Bip01 L Wing", 4, {-0.5f, 0.0f, 0.0f}},
                     {"Bip01 R Wing", 0, {0.5f, 0.4f, 0.0f}}, {"Bip01 R Wing", 4, {0.5f, 0.0f, 0.0f}}};
    rig.motions.push_back(flap);
    return rig;
}

}  // namespace creaturerig
