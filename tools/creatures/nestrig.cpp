// The nest's stand-in rig.
#include "tools/creatures/nestrig.h"

#include <cstdio>

namespace creaturerig {

// Describes a small rig of four bones and 21 parts, with numbered part names made in loops. Four
// motions follow, for birth, hurt, dying and dead. Each is filled in completely before it is
// appended, because the list stores a copy and later changes to the local would not reach it.
SCreatureRigDesc nestRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Pelvis", "BIP_VAG_LEFT_A_01", "Bip01 Crown", "Bip01 Tent"};
    rig.parts = {"anchor"};
    for (int32_t i = 1; i <= 6; ++i) {
        char name[32];
        // The number is padded to two digits, so the names run from final_part_01 to
        // final_part_06.
        std::snprintf(name, sizeof(name), "final_part_%02d", static_cast<int>(i));
        rig.parts.emplace_back(name);
    }
    for (int32_t i = 1; i <= 14; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "tent_part_%02d", static_cast<int>(i));
        rig.parts.emplace_back(name);
    }
    rig.stateCount = 7;
    rig.idleMotion = "breathe";
    rig.boneOffsets = {{"BIP_VAG_LEFT_A_01", {0.0f, 2.0f, 2.9f}},
                       {"Bip01 Crown", {0.0f, 4.0f, 0.0f}},
                       {"Bip01 Tent", {2.0f, 2.0f, 0.0f}}};
    rig.jugBone = 3;

    SStateMotion birth;
    birth.state = 1;
    birth.name = "birth";
    birth.frames = kNestBirthFrames;
    birth.events = {{kNestBirthSignalFrame, 4050}};
    birth.endState = 0;
    birth.adoptAtEnd = true;
    rig.motions.push_back(birth);
    SStateMotion hurt;
    hurt.state = 4;
    hurt.frames = 10;
    hurt.endState = 0;
    hurt.adoptAtEnd = true;
    rig.motions.push_back(hurt);
    SStateMotion dying;
    dying.state = 5;
    dying.name = "die";
    dying.frames = 15;
    dying.endState = 6;
    dying.adoptAtEnd = true;
    dying.locked = true;
    // This names the same state as endState above, so change both together.
    dying.leavesTo = {6};
    rig.motions.push_back(dying);
    // With no end state or frame count set, the dead motion keeps the defaults for both.
    SStateMotion dead;
    dead.state = 6;
    dead.name = "dead";
    dead.locked = true;
    rig.motions.push_back(dead);
    return rig;
}

}  // namespace creaturerig
