// Heinrich's stand-in rig: his bones, parts, states and motions.
#include "tools/creatures/heinrichrig.h"

namespace creaturerig {

// Describes Heinrich's rig as data: names of bones and parts, places for the bones that matter to
// reach and height, and motions for his 165 states. Motions are added in state order with few
// exceptions, walks and runs looping with root motion, attacks and reactions returning to state 0,
// and dying motions handing over to dead ones. States left without an entry play the plain looping
// motion. Events, phases and lunges are set on a motion right after it is added.
SCreatureRigDesc heinrichRig() {
    SCreatureRigDesc rig;
    // Bone names mix "Bip01" and "bip01", and lookups compare them exactly, so keep the spelling
    // when a name is used elsewhere. The order fixes the bone indices: the first name becomes bone
    // 1, after the root.
    rig.bones = {
        "Bip01 Pelvis",      "Bip01 Spine",       "Bip01 Spine1",      "Bip01 Spine2",      "Bip01 Neck",
        "Bip01 Head",        "Bip01 eyebrow",     "Bip01 Uplip",       "Bip01 Corners",     "Bip01 mandible",
        "Bip01 Lowlip",      "Bip01 Hair_A01",    "Bip01 Hair_A02",    "Bip01 Hair_B01",    "Bip01 L Clavicle",
        "Bip01 L UpperArm",  "Bip01 L Forearm",   "Bip01 L Hand",      "Bip01 L Finger0",   "Bip01 L Finger01",
        "Bip01 L Finger02",  "Bip01 L Finger1",   "Bip01 L Finger11",  "Bip01 L Finger12",  "Bip01 L Finger2",
        "Bip01 L Finger21",  "Bip01 L Finger22",  "Bip01 Heart1",      "Bip01 Heart2",      "bip01 Larmflap",
        "Bip01 R Clavicle",  "Bip01 R UpperArm",  "Bip01 R Forearm",   "Bip01 R Hand",      "Bip01 R Finger0",
        "Bip01 R Finger01",  "Bip01 R Finger1",   "Bip01 R Finger11",  "Bip01 R Finger2",   "Bip01 R Finger21",
        "bip01 Rarmflap",    "Bip01 necklace",    "Bip01 L Collar",    "Bip01 R Collar",    "Bip01 R Breast",
        "Bip01 L Breast",    "Bip01 Garb01",      "Bip01 Garb02",      "Bip01 Garb03",      "bip01 capeL1",
        "bip01 capeL2",      "bip01 capeL3",      "bip01 cape1",       "bip01 cape2",       "bip01 cape3",
        "bip01 capeR1",      "bip01 capeR2",      "bip01 capeR3",      "Bip01 L Thigh",     "Bip01 L Calf",
        "Bip01 L Foot",      "Bip01 L Toe0",      "Bip01 R Thigh",     "Bip01 R Calf",      "Bip01 R Foot",
        "Bip01 R Toe0",      "Bip01 beltR",       "Bip01 SheathL",     "Bip01 beltL",       "Bip01 SheathR",
        "Bip01 L Dress_F01", "Bip01 L Dress_F02", "Bip01 L Dress_F03", "Bip01 L Dress_B01", "Bip01 L Dress_B02",
        "Bip01 L Dress_B03", "Bip01 R Dress_F01", "Bip01 R Dress_F02", "Bip01 R Dress_F03", "Bip01 R Dress_B01",
        "Bip01 R Dress_B02", "Bip01 R Dress_B03"};
    rig.parts = {"torso3",    "officerhat", "cig1",     "cig4",         "knife2",   "knife1",      "knifehilt",
                 "grenade1",  "grenade2",   "grenade3", "holster",      "heart",    "monocle",     "headbone",
                 "mouth",     "mouth-evil", "torsobone", "larmbone",    "lforearmbone", "rarmbone", "rforearmbone",
                 "lshinbone", "lthighbone", "rshinbone", "rthighbone",  "lhand",    "lforearm",    "rhand",
                 "rforearm",  "larm",       "rarm",     "lshin",        "rshin",    "lthigh",      "rthigh",
                 "waist",     "head3",      "torso1",   "torso2",       "eye-evil", "head2",       "head1",
                 "eye"};
    rig.stateCount = 165;
    rig.idleMotion = "stand";
    // Every desired state starts at once, as the motion choice asks for it.
    rig.transitionsToEveryState = true;
    // Bones not listed here go to the default stack, whose height grows with the index: the last
    // one, bone 82, sits 21.5 above the root. Any bone whose place matters therefore needs an
    // entry.
    rig.boneOffsets = {{"Bip01 Pelvis", {0.0f, 3.0f, 0.0f}},      {"Bip01 Spine", {0.0f, 3.5f, 0.0f}},
                       {"Bip01 Spine1", {0.0f, 4.0f, 0.0f}},      {"Bip01 Spine2", {0.0f, 4.5f, 0.0f}},
                       {"Bip01 Head", {0.0f, 5.6f, 0.0f}},        {"Bip01 Lowlip", {0.0f, 5.3f, 0.2f}},
                       {"Bip01 L UpperArm", {-0.6f, 4.8f, 0.0f}}, {"Bip01 R UpperArm", {0.6f, 4.8f, 0.0f}},
                       {"Bip01 L Forearm", {-0.7f, 4.2f, 0.5f}},  {"Bip01 R Forearm", {0.7f, 4.2f, 0.5f}},
                       {"Bip01 L Hand", {-0.5f, 4.0f, 3.2f}},     {"Bip01 R Hand", {0.5f, 4.0f, 3.2f}},
                       {"Bip01 L Finger01", {-0.5f, 4.0f, 3.4f}}, {"Bip01 L Finger11", {-0.45f, 4.0f, 3.45f}},
                       {"Bip01 L Finger21", {-0.4f, 4.0f, 3.4f}}, {"Bip01 R Finger21", {0.4f, 4.0f, 3.4f}},
                       {"Bip01 L Thigh", {-0.3f, 3.0f, 0.0f}},    {"Bip01 R Thigh", {0.3f, 3.0f, 0.0f}},
                       {"Bip01 L Calf", {-0.3f, 1.5f, 0.0f}},     {"Bip01 R Calf", {0.3f, 1.5f, 0.0f}},
                       {"Bip01 L Foot", {-0.3f, 0.3f, 2.8f}},     {"Bip01 R Foot", {0.3f, 0.3f, 2.8f}}};

    // The index is returned because a reference could be left dangling when the next motion makes
    // the vector grow. An end state of 0 or more is also adopted as the desired state; -1 makes
    // the motion loop.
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
    // The ambient stand ends standing.
    add(1, 10, 0.0f, 0);
    // Both events belong to one motion, frame 2 before frame 6; the throw-only state below raises
    // just the second, at the same frame.
    rig.motions[add(kHeinrichHeartState, 10, 0.0f, 0)].events = {{2, 13000}, {6, 13001}};
    rig.motions[add(kHeinrichThrowOnlyState, 10, 0.0f, 0)].events = {{6, 13001}};
    // Claws out, with their window.
    rig.motions[add(4, kHeinrichAttackFrames, 0.0f, 0)].phases = {3, 6, 9, 12};
    add(16, 10, kHeinrichWalkStride, -1);
    add(33, 10, kHeinrichWalkStride, -1);
    for (int32_t walk = 34; walk <= 40; ++walk) {
        add(walk, 10, kHeinrichWalkStride, -1);
    }
    // Covers 2 units in the same ten frames as a walk's 1, so it moves twice as fast.
    add(41, 10, kHeinrichRunStride, -1);
    add(51, 10, 0.0f, 0);
    // Attacks 56..94: windows by their phase frames.
    for (int32_t attack = 56; attack <= 94; ++attack) {
        // 61..64 get no entry and so fall back to the plain loop, without phases or a return to
        // standing.
        if (attack >= 61 && attack <= 64) {
            continue;
        }
        const size_t at = add(attack, kHeinrichAttackFrames, 0.0f, 0);
        rig.motions[at].phases = {3, 6, 9, 12};
        // The fire breaths reach by their flame; the blows step in.
        if (attack != 59 && attack != 60) {
            // Needs the phases set just above, since it does nothing with fewer than two. A step
            // of 2 puts the root at 0.8 on frame 3 and at 2 on frame 6, where it stays to frame
            // 15.
            addLunge(rig.motions[at], kHeinrichAttackStep);
        }
        // The event comes at frame 2, one frame before the first phase frame.
        if (attack == 57) {
            rig.motions[at].events = {{kHeinrichSwingFrame, 2014}};
        }
    }
    // Gun aim, ready, fire and drop motions end standing.
    for (int32_t gun = 95; gun <= 106; ++gun) {
        add(gun, 10, 0.0f, 0);
    }
    // Frame 4 of 10 raises the event, so a motion cut short before then does not reach it.
    rig.motions[add(107, 10, 0.0f, 0)].events = {{kHeinrichPickUpFrame, 2}};
    for (int32_t hit = 108; hit <= 123; ++hit) {
        add(hit, 10, 0.0f, 0);
    }
    // Each dying state has its dead state twelve further on: 133 ends in 145, 144 in 156. Changing
    // either range means changing this offset and the other range too.
    for (int32_t dying = 133; dying <= 144; ++dying) {
        rig.motions[add(dying, 10, 0.0f, dying + 12)].locked = true;
    }
    // No end state and no way out: the dead motion repeats, and the lock keeps the table of
    // transitions to every state from being added.
    for (int32_t dead = 145; dead <= 156; ++dead) {
        rig.motions[add(dead, 10, 0.0f, -1)].locked = true;
    }
    return rig;
}

}  // namespace creaturerig
