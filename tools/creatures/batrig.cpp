// The bat's stand-in rig: its bones, parts, states and motions.
#include "tools/creatures/batrig.h"

namespace creaturerig {

SCreatureRigDesc batRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Head",   "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm",
                 "Bip01 R UpperArm", "Bip01 L Foot", "Bip01 R Foot",   "Bip01 L Hand",
                 "Bip01 R Hand", "Bip01 Spine",     "Bip01 Spine1",    "Bip01 Spine2"};
    rig.parts = {"lshin",     "rfinger",     "rhand",     "r4arm",     "rarm",      "lfinger",  "lhand",
                 "l4arm",     "larm",        "head1",     "head2",     "torso1",    "torso2",   "tail",
                 "waist",     "rthigh",      "rshin",     "lthigh",    "rfingerwing", "rhandwing",
                 "r4armwing", "rarmwing",    "larmwing",  "l4armwing", "lhandwing", "lfingerwing"};
    rig.stateCount = 49;
    // Hands, head and feet reach ahead of the body, where the strikes land.
    rig.boneOffsets = {{"Bip01 R Hand", {0.5f, 3.0f, 5.0f}}, {"Bip01 L Hand", {-0.5f, 3.0f, 5.0f}},
                       {"Bip01 Head", {0.0f, 4.0f, 3.5f}},   {"Bip01 R Foot", {0.5f, 1.0f, 4.0f}},
                       {"Bip01 L Foot", {-0.5f, 1.0f, 4.0f}}};
    rig.idleMotion = "stand";

    const auto add = [&](const int32_t state, const int32_t frames, const float stride, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.stride = stride;
        m.endState = endState;
        // What follows at the end is what the bat goes on with: the state it ends in, not a way
        // back into the one it left.
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    // Getting up after the harpoon lets go, then standing.
    add(3, 10, 0.0f, 0);
    for (const int32_t walk : {4, 5}) {
        rig.motions[add(walk, 10, kBatWalkStride, -1)].events = {{2, kBatFootstepEvent}, {7, kBatFootstepEvent}};
    }
    // Take-off rises into the climb; the flights loop; landing ends standing.
    add(6, 10, 0.0f, 7);
    for (int32_t flight = 7; flight <= 10; ++flight) {
        add(flight, 10, 0.0f, -1);
    }
    add(11, 10, 0.0f, 0);
    // Attacks: strike windows between phase frames 3..6 and 9..12.
    for (int32_t attack = 12; attack <= 16; ++attack) {
        rig.motions[add(attack, kBatAttackFrames, 0.0f, attack == 16 ? 7 : 0)].phases = {3, 6, 9, 12};
    }
    for (int32_t hit = 17; hit <= 20; ++hit) {
        add(hit, 10, 0.0f, 0);
    }
    add(21, 10, 0.0f, 7);
    // Struck while held, the last the harpoon does to it: it gets up as when the harpoon lets go.
    for (const int32_t struck : {41, 42}) {
        add(struck, 10, 0.0f, 3);
    }
    // Dying on the ground ends dead; falling lands only when the AI finds the ground.
    for (int32_t dying = 22; dying <= 25; ++dying) {
        const size_t at = add(dying, 10, 0.0f, 28 + (dying - 22));
        rig.motions[at].locked = true;
    }
    const size_t falling = add(26, 10, 0.0f, -1);
    rig.motions[falling].locked = true;
    rig.motions[falling].leavesTo = {27};
    rig.motions[add(27, 10, 0.0f, 32)].locked = true;
    for (int32_t dead = 28; dead <= 32; ++dead) {
        rig.motions[add(dead, 10, 0.0f, -1)].locked = true;
    }
    return rig;
}

}  // namespace creaturerig
