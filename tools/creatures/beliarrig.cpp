// Beliar's stand-in rig: its bones, parts, cape, states and motions.
#include "tools/creatures/beliarrig.h"

namespace creaturerig {

SCreatureRigDesc beliarRig() {
    SCreatureRigDesc rig;
    rig.bones = {
        "Bip01 Pelvis",      "Bip01 Spine",       "Bip01 R Thigh",     "Bip01 R Calf",      "Bip01 R HorseLink",
        "Bip01 R Foot",      "Bip01 R Toe0",      "bip01 flap1",       "bip01 flap2",       "Bip01 L Thigh",
        "Bip01 L Calf",      "Bip01 L HorseLink", "Bip01 L Foot",      "Bip01 L Toe0",      "Bip01 Spine1",
        "bip01 ribspike_R2", "bip01 ribspike_L2", "Bip01 Spine2",      "bip01 heartbone01", "bip01 heartbone02",
        "bip01 ribspike_L1", "bip01 ribspike_R1", "Bip01 Neck",        "Bip01 R Clavicle",  "Bip01 R UpperArm",
        "Bip01 R Forearm",   "Bip01 R Hand",      "Bip01 R Finger2",   "Bip01 R Finger21",  "Bip01 R Finger1",
        "Bip01 R Finger11",  "Bip01 L Finger04",  "Bip01 L Finger05",  "Bip01 R Finger0",   "Bip01 R Finger01",
        "Bip01 L Clavicle",  "Bip01 L UpperArm",  "Bip01 L Forearm",   "Bip01 L Hand",      "Bip01 L Finger2",
        "Bip01 L Finger21",  "Bip01 L Finger1",   "Bip01 L Finger11",  "Bip01 L Finger02",  "Bip01 L Finger03",
        "Bip01 L Finger0",   "Bip01 L Finger01",  "bip01 capeL1",      "bip01 capel2",      "bip01 cape1",
        "bip01 cape2",       "bip01 capeR1",      "bip01 capeR2",      "Bip01 Head",        "Bip01 mandible",
        "Bip01 Lowlip",      "Bip01 Corners",     "Bip01 Uplip",       "Bip01 eyeBrow",     "bip01 hairL1",
        "bip01 hairL2",      "bip01 hair1",       "bip01 hair2",       "bip01 hairR1",      "bip01 hairR2"};
    rig.parts = {"torso", "heart", "reye", "leye", "teeth", "sign", "evilhand", "rrib1", "rrib2",
                 "lrib1", "lrib2", "rarm", "larm", "rleg",  "lleg", "head",     "waist"};
    rig.stateCount = 19;
    rig.idleMotion = "stand";
    // The cape swings.
    rig.jugBone = 49;

    const auto add = [&](const int32_t state, const int32_t frames, const float stride, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.stride = stride;
        m.endState = endState;
        // A motion that ends in another leaves the desired state there.
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    // Walks forward and back, and the two further walks, step left and right.
    for (int32_t walk = 1; walk <= 4; ++walk) {
        const float stride = walk % 2 == 1 ? kBeliarWalkStride : -kBeliarWalkStride;
        rig.motions[add(walk, 10, stride, -1)].events = {{2, 15000}, {7, 15001}};
    }
    // Rib spikes, evil hand, breaths and stomps: phase frames 3, 6, 9 make the normalised frames 1..3.
    for (int32_t attack = 5; attack <= 13; ++attack) {
        const size_t at = add(attack, kBeliarAttackFrames, 0.0f, 0);
        rig.motions[at].phases = {3, 6, 9};
        // The spikes and the evil hand are chosen from as far as his reach of 8 a size level: they
        // carry him in during the wind-up.
        if (attack <= 9) {
            rig.motions[at].rootKeys = {{0, 0.0f}, {3, kBeliarAttackLunge}, {kBeliarAttackFrames, kBeliarAttackLunge}};
        }
        if (attack == 5) {
            rig.motions[at].events = {{4, 15003}};
        } else if (attack == 12) {
            rig.motions[at].events = {{5, 15005}};
        } else if (attack == 13) {
            rig.motions[at].events = {{5, 15006}};
        } else {
            rig.motions[at].events = {{4, 15002}};
        }
    }
    add(14, kBeliarGrowFrames, 0.0f, -1);
    add(15, 10, 0.0f, 0);
    add(16, 10, 0.0f, 0);
    // Dying falls with a thud and ends dead.
    const size_t dying = add(17, 10, 0.0f, 18);
    rig.motions[dying].locked = true;
    rig.motions[dying].events = {{8, 15004}};
    rig.motions[add(18, 10, 0.0f, -1)].locked = true;
    return rig;
}

}  // namespace creaturerig
