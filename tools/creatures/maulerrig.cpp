// The mauler's stand-in rig: its bones, parts, states and motions.
#include "tools/creatures/maulerrig.h"

namespace creaturerig {

// Describes the rig as data: the skeleton and parts first, then one motion for each state that
// needs its own timing, stride, events or follow-up. The local add appends a motion and returns
// its index, so that punches, dying and dead motions can be completed afterwards. States 0 and 24
// to 35 get no motion here.
SCreatureRigDesc maulerRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Pelvis",     "Bip01 Spine",      "Bip01 Spine1",     "Bip01 Spine2",     "Bip01 Neck",
                 "Bip01 Head",       "Bip01 Eye",        "Bip01 Brow",       "Bip01 Ulip",       "Bip01 Cornerlip",
                 "Bip01 Llip",       "Bip01 Jaw",        "Bip01 L Clavicle", "Bip01 L UpperArm", "Bip01 L Forearm",
                 "Bip01 L Hand",     "Bip01 L Finger0",  "Bip01 L Finger01", "Bip01 L Finger1",  "Bip01 L Finger11",
                 "Bip01 L Finger2",  "Bip01 L Finger21", "Bip01 R Clavicle", "Bip01 R UpperArm", "Bip01 R Forearm",
                 "Bip01 R Hand",     "Bip01 R Finger0",  "Bip01 R Finger01", "Bip01 R Finger1",  "Bip01 R Finger11",
                 "Bip01 R Finger2",  "Bip01 R Finger21", "Bip01 L Thigh",    "Bip01 L Calf",     "Bip01 L Foot",
                 "Bip01 L Toe0",     "Bip01 R Thigh",    "Bip01 R Calf",     "Bip01 R Foot",     "Bip01 R Toe0"};
    rig.parts = {"eye", "head", "larm", "rarm", "lthigh", "rthigh", "torso"};
    rig.stateCount = 56;
    rig.idleMotion = "stand";
    // The z of each hand is the middle of its reach in the header: 6.5 lies halfway between 4.75
    // and 8.25, and 4.5 halfway between 2.75 and 6.25. Moving a hand here shifts that reach.
    rig.boneOffsets = {{"Bip01 R Hand", {0.8f, 4.0f, 6.5f}},     {"Bip01 L Hand", {-0.8f, 4.0f, 4.5f}},
                       {"Bip01 Head", {0.0f, 7.0f, 0.5f}},       {"Bip01 Eye", {0.0f, 7.2f, 1.0f}},
                       {"Bip01 L Thigh", {-0.7f, 2.5f, 0.0f}},   {"Bip01 R Thigh", {0.7f, 2.5f, 0.0f}},
                       {"Bip01 L UpperArm", {-1.5f, 5.5f, 0.0f}}, {"Bip01 R UpperArm", {1.5f, 5.5f, 0.0f}},
                       {"Bip01 Spine1", {0.0f, 4.5f, 0.0f}}};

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
    // The still stand and the laugh end standing.
    add(1, 10, 0.0f, 0);
    add(2, 10, 0.0f, 0);
    // Walks 3..10 and runs 11..18; the back ones step backward.
    for (int32_t walk = 3; walk <= 18; ++walk) {
        const bool run = walk >= 11;
        const bool back = walk == 7 || walk == 15;
        const float stride = run ? kMaulerRunStride : kMaulerWalkStride;
        // State 7 gets -2 and state 15 gets -4, the same lengths as the forward gaits with the
        // sign turned.
        add(walk, 10, back ? -stride : stride, -1);
    }
    // One row for each punch from 19 to 23, in order. A 0 in the second column means that the
    // punch has no second event.
    const int32_t events[][2] = {{14006, 0}, {14000, 14001}, {14002, 14003}, {14004, 0}, {14005, 0}};
    for (int32_t punch = 19; punch <= 23; ++punch) {
        const size_t at = add(punch, kMaulerPunchFrames, 0.0f, 0);
        rig.motions[at].phases = {4, 7, 10, 13};
        const int32_t* const codes = events[punch - 19];
        // Frame 5 falls between phase frames 4 and 7, and the second event's frame 11 between 10
        // and 13, so each event lands inside a strike window.
        rig.motions[at].events = {{kMaulerEventFrame, codes[0]}};
        if (codes[1] != 0) {
            rig.motions[at].events.push_back({kMaulerSecondEventFrame, codes[1]});
        }
    }
    // Hit reactions, heavy and light, end standing.
    for (int32_t hit = 36; hit <= 47; ++hit) {
        add(hit, 10, 0.0f, 0);
    }
    // Dying by direction ends in its dead motion; the dead hold.
    for (int32_t dying = 48; dying <= 51; ++dying) {
        // State 48 leads to 52 and 51 to 55, so both ranges must keep the same length and order.
        rig.motions[add(dying, 10, 0.0f, dying + 4)].locked = true;
    }
    for (int32_t dead = 52; dead <= 55; ++dead) {
        rig.motions[add(dead, 10, 0.0f, -1)].locked = true;
    }
    return rig;
}

}  // namespace creaturerig
