// The daemite warrior's stand-in rig.
#include "tools/creatures/daemwarrig.h"

#include <string>

namespace creaturerig {

// Describes the daemite warrior's rig as data: bone and part names, places for the bones that
// reach out from the body, and motions for most of its 33 states. The part list is finished by
// loops for the numbered tail pieces, and a helper adds the motions. Strikes and reactions end in
// state 0, while each dying motion hands over to a dead one four states later. States without an
// entry, here 0, 2 and 3, play the plain looping motion.
SCreatureRigDesc daemWarRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Pelvis",       "Bip01 Spine",        "Bip01 Spine1",     "Bip01 Spine2",     "Bip01 Neck",
                 "Bip01 Head",         "Bip01 Jaw",          "Bip01 L Clavicle", "Bip01 L UpperArm", "Bip01 L Forearm",
                 "Bip01 L Hand",       "Bip01 L Finger0",    "Bip01 L Finger01", "Bip01 L Finger1",  "Bip01 L Finger11",
                 "Bip01 L Finger12",   "Bip01 L Finger2",    "Bip01 L Finger21", "Bip01 L Finger22", "Bip01 R Clavicle",
                 "Bip01 R UpperArm",   "Bip01 R Forearm",    "Bip01 R Hand",     "Bip01 R Finger0",  "Bip01 R Finger01",
                 "Bip01 R Finger1",    "Bip01 R Finger11",   "Bip01 R Finger12", "Bip01 R Finger2",  "Bip01 R Finger21",
                 "Bip01 R Finger22",   "Bip01 limbneckL1",   "Bip01 limbneckL2", "Bip01 limbneckR1", "Bip01 limbneckR2",
                 "Bip01 Spine2R",      "Bip01 NeckR",        "Bip01 HeadR",      "Bip01 JawR",       "Bip01 limbshouldR1",
                 "Bip01 limbshouldR2", "Bip01 Spine2L",      "Bip01 NeckL",      "Bip01 HeadL",      "Bip01 JawL",
                 "Bip01 limbshouldL1", "Bip01 limbshouldL2", "Bip01 L Thigh",    "Bip01 L Calf",     "Bip01 R Thigh",
                 "Bip01 R Calf",       "Bip01 Tail",         "Bip01 Tail1",      "Bip01 Tail2",      "Bip01 Tail3",
                 "Bip01 Tail4",        "Bip01 Tail5",        "Bip01 TailL1",     "Bip01 TailL2",     "Bip01 TailL3",
                 "Bip01 TailL4",       "Bip01 TailL5",       "Bip01 TailL6",     "Bip01 TailR1",     "Bip01 TailR2",
                 "Bip01 TailR3",       "Bip01 TailR4",       "Bip01 TailR5",     "Bip01 TailR6"};
    rig.parts = {"rindex2", "rindex1", "rpinky2", "rpinky1", "rthumb2", "rthumb1", "rhand", "r4arm", "rarm",
                 "lindex2", "lindex1", "lpinky2", "lpinky1", "lthumb2", "lthumb1", "lhand", "l4arm", "l4arm01",
                 "rhead1", "rhead2", "rhead3", "rshouldlimb1", "rshouldlimb2", "rlimb1", "rlimb2", "llimb1",
                 "llimb2", "lshouldlimb1", "lshouldlimb2", "head1", "lhead1", "lhead2", "head2", "head3",
                 "torso4", "torso3", "torso2", "rshin", "rleg", "lshin", "lleg"};
    // Part order matters, because creatureModel hands out bones by position in this list. With 67
    // parts and 69 bones under the root, each part gets a bone of its own as long as nothing is
    // left out.
    for (const char* const tail : {"tail", "taill"}) {
        for (int32_t i = 1; i <= 8; ++i) {
            rig.parts.push_back(tail + std::to_string(i));
        }
    }
    // The right tail's pieces go in from 8 down to 1, unlike the two tails before it.
    for (int32_t i = 8; i >= 1; --i) {
        rig.parts.push_back("tailr" + std::to_string(i));
    }
    rig.parts.push_back("torso1");
    rig.parts.push_back("waist");
    rig.stateCount = 33;
    rig.idleMotion = "stand";
    // Names must match the bone list exactly, case included, or the bone stays in the default
    // stack above the root. Right and left mirror each other in the sign of x.
    rig.boneOffsets = {{"Bip01 R Hand", {1.5f, 5.0f, 4.5f}},      {"Bip01 L Hand", {-1.5f, 5.0f, 4.5f}},
                       {"Bip01 Head", {0.0f, 9.0f, 1.0f}},        {"Bip01 HeadR", {1.5f, 8.5f, 1.0f}},
                       {"Bip01 HeadL", {-1.5f, 8.5f, 1.0f}},      {"Bip01 TailR3", {1.5f, 2.0f, -3.0f}},
                       {"Bip01 TailR4", {2.0f, 1.5f, -4.0f}},     {"Bip01 TailR5", {2.5f, 1.0f, -5.0f}},
                       {"Bip01 TailL3", {-1.5f, 2.0f, -3.0f}},    {"Bip01 TailL4", {-2.0f, 1.5f, -4.0f}},
                       {"Bip01 TailL5", {-2.5f, 1.0f, -5.0f}}};

    // The index it returns stays good after further additions, where a reference might not. An end
    // state of 0 or more is also adopted as the desired state, so the creature does not go
    // straight back to what it was doing.
    const auto add = [&](const int32_t state, const int32_t frames, const float stride, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.stride = stride;
        m.endState = endState;
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    // Loops, with the root moving 2 units along z over the ten frames.
    add(1, 10, kDaemWarWalkStride, -1);
    rig.motions[add(4, kDaemWarCrushFrames, 0.0f, 0)].phases = {3, 6, 9, 12, 15};
    // Only the phase frames are set, without a lunge: the root stays put, and the reach comes from
    // where the bones are placed.
    for (int32_t strike = 5; strike <= 8; ++strike) {
        rig.motions[add(strike, kDaemWarStrikeFrames, 0.0f, 0)].phases = {4, 8};
    }
    for (int32_t other = 9; other <= 24; ++other) {
        add(other, 10, 0.0f, 0);
    }
    // Locked, so no desired state can cut the death short: 25 ends in 29 and 28 in 32.
    for (int32_t dying = 25; dying <= 28; ++dying) {
        rig.motions[add(dying, 10, 0.0f, dying + 4)].locked = true;
    }
    // With no end state these loop on themselves, and being locked with nothing in leavesTo they
    // are never left by a transition. State 32 is the last that a count of 33 allows.
    for (int32_t dead = 29; dead <= 32; ++dead) {
        rig.motions[add(dead, 10, 0.0f, -1)].locked = true;
    }
    return rig;
}

}  // namespace creaturerig
