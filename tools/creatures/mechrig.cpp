// The mech's stand-in rig.
#include "tools/creatures/mechrig.h"

namespace creaturerig {

// Sets out the skeleton and parts, then appends motions for states 1, 2 and 5 to 9, each ten
// frames long. The local add returns a reference to the motion it has just appended, and callers
// fill in events and locks through it before adding the next one. Dying state 6 runs into 8 and 7
// into 9, and those two have no end state.
SCreatureRigDesc mechRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip02 Pelvis",      "Bip02 Spine",      "Bip02 Spine1",     "Bip02 Neck",      "Bip02 Head",
                 "Bip02 L Clavicle",  "Bip02 L UpperArm", "Bip02 L Forearm",  "Bip02 L Hand",    "Bip02 L Finger0",
                 "Bip02 R Clavicle",  "Bip02 R UpperArm", "Bip02 R Forearm",  "Bip02 R Hand",    "Bip02 R Finger0",
                 "Bip01 light",       "Bip01 hatch",      "Bip01 grenade",    "Bip02 L Thigh",   "Bip02 L Calf",
                 "Bip02 L HorseLink", "Bip02 L Foot",     "Bip02 L Toe0",     "Bip02 R Thigh",   "Bip02 R Calf",
                 "Bip02 R HorseLink", "Bip02 R Foot",     "Bip02 R Toe0"};
    rig.parts = {"light",   "granade", "hatch",       "rforearm",    "lforearm", "larm",          "rarm",
                 "rshoulder", "lshoulder", "torso1",  "torso2",      "torso3",   "waist",         "rthigh",
                 "lthigh",  "rshin1",  "rshin2",      "lshin1",      "lshin2",   "head",          "rknee",
                 "lknee",   "rankle",  "lankle",      "ranklegaurd", "lanklegaurd", "rfoot",      "lfoot",
                 "tankcanister1", "tankcanister2"};
    rig.stateCount = 10;
    rig.idleMotion = "stand";
    // All 28 bones are placed. Each left bone mirrors its right one, with the same y and z and the
    // opposite x, so a change to one side needs the same change on the other.
    rig.boneOffsets = {
        {"Bip02 Pelvis", {0.0f, 8.0f, 0.0f}},        {"Bip02 Spine", {0.0f, 10.0f, 0.0f}},
        {"Bip02 Spine1", {0.0f, 11.0f, 0.0f}},       {"Bip02 Neck", {0.0f, 14.0f, 0.0f}},
        {"Bip02 Head", {0.0f, 15.0f, 0.5f}},         {"Bip02 L Clavicle", {-3.0f, 13.0f, 0.0f}},
        {"Bip02 L UpperArm", {-4.0f, 12.0f, 0.0f}},  {"Bip02 L Forearm", {-4.5f, 10.0f, 1.0f}},
        {"Bip02 L Hand", {-4.5f, 10.0f, 3.0f}},      {"Bip02 L Finger0", {-4.5f, 10.0f, 4.0f}},
        {"Bip02 R Clavicle", {3.0f, 13.0f, 0.0f}},   {"Bip02 R UpperArm", {4.0f, 12.0f, 0.0f}},
        {"Bip02 R Forearm", {4.5f, 10.0f, 1.0f}},    {"Bip02 R Hand", {4.5f, 10.0f, 3.0f}},
        {"Bip02 R Finger0", {4.5f, 10.0f, 4.0f}},    {"Bip01 light", {2.0f, 15.0f, 1.0f}},
        {"Bip01 hatch", {0.0f, 16.0f, -1.0f}},       {"Bip01 grenade", {0.0f, 14.0f, -1.0f}},
        {"Bip02 L Thigh", {-2.6f, 7.4f, 0.0f}},      {"Bip02 L Calf", {-3.0f, 5.0f, 3.6f}},
        {"Bip02 L HorseLink", {-3.2f, 2.2f, -2.0f}}, {"Bip02 L Foot", {-3.2f, 0.5f, 1.0f}},
        {"Bip02 L Toe0", {-3.2f, 0.0f, 2.6f}},       {"Bip02 R Thigh", {2.6f, 7.4f, 0.0f}},
        {"Bip02 R Calf", {3.0f, 5.0f, 3.6f}},        {"Bip02 R HorseLink", {3.2f, 2.2f, -2.0f}},
        {"Bip02 R Foot", {3.2f, 0.5f, 1.0f}},        {"Bip02 R Toe0", {3.2f, 0.0f, 2.6f}}};

    // The written return type matters: with plain deduction the lambda would return a copy, and
    // the events and locks set by callers would be lost.
    const auto add = [&](const int32_t state, const float stride, const int32_t endState) -> SStateMotion& {
        SStateMotion m;
        m.state = state;
        m.frames = 10;
        m.stride = stride;
        m.endState = endState;
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.back();
    };
    // With the event frame at 5 the four events fall on frames 3, 5, 7 and 9, all inside the ten
    // frames. Raising that constant by more than 1 would push the last one to the end of the
    // motion or past it.
    add(1, kMechWalkStride, -1).events = {{kMechEventFrame - 2, 6003}, {kMechEventFrame, 6005},
                                          {kMechEventFrame + 2, 6004}, {kMechEventFrame + 4, 6006}};
    add(2, kMechBackStride, -1);
    // The hit reaction ends standing.
    add(5, 0.0f, 0);
    // Finish with this reference before the next add, because the vector may move its elements
    // when it grows.
    SStateMotion& dyingA = add(6, 0.0f, 8);
    dyingA.locked = true;
    dyingA.events = {{kMechEventFrame, 6000}, {kMechEventFrame + 2, 6001}};
    // From here on dyingA may dangle, so only the new reference is used.
    SStateMotion& dyingFall = add(7, 0.0f, 9);
    dyingFall.locked = true;
    dyingFall.events = {{kMechEventFrame, 6002}};
    add(8, 0.0f, -1).locked = true;
    add(9, 0.0f, -1).locked = true;
    return rig;
}

}  // namespace creaturerig
