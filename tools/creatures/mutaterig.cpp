// The mutate's stand-in rig: its bones, parts, states and strike motions.
#include "tools/creatures/mutaterig.h"

namespace creaturerig {

// Builds the rig for the named base, whose only effect is whether two tail bones come first. After
// the skeleton, parts and offsets, the local add appends one motion for each state from 1 to 61
// and returns its index for further settings. Strikes also get bone keys made by the sweep helper,
// and one named motion goes to a separate list. State 29 is added among the strikes, before 11, so
// a motion's index does not follow from its state number.
SCreatureRigDesc mutateRig(const std::string& base) {
    SCreatureRigDesc rig;
    // The tail has to go in before the shared bones: it moves Bip01 Pelvis from index 0 to index
    // 2. Any other base gets no tail and no error.
    if (base == "mutate_2") {
        rig.bones = {"Bip01 Tail", "Bip01 Tail1"};
    }
    // The lower-case spelling of bip01 L Finger22 is repeated in the offsets and the strike keys
    // below, so all three must change together.
    const std::vector<std::string> bones = {
        "Bip01 Pelvis",         "Bip01 Spine",          "Bip01 Spine1",     "Bip01 Spine2",     "Bip01 Neck",
        "Bip01 Head",           "Bip01 L Clavicle",     "Bip01 L UpperArm", "Bip01 L Forearm",  "Bip01 L Hand",
        "Bip01 L Finger0",      "Bip01 L Finger01",     "Bip01 L Finger02", "Bip01 L Finger02end1",
        "Bip01 L Finger02end2", "Bip01 L Finger1",      "Bip01 L Finger11", "Bip01 L Finger12", "Bip01 L Finger2",
        "Bip01 L Finger21",     "bip01 L Finger22",     "Bip01 L Finger22end1", "Bip01 L Finger22end2",
        "Bip01 R Clavicle",     "Bip01 R UpperArm",     "Bip01 R Forearm",  "Bip01 R Hand",     "Bip01 R Finger0",
        "Bip01 R Finger01",     "Bip01 R Finger02",     "Bip01 R Finger1",  "Bip01 R Finger11", "Bip01 R Finger12",
        "Bip01 R Finger2",      "Bip01 R Finger21",     "Bip01 R Finger22", "Bip01 L Thigh",    "Bip01 L Calf",
        "Bip01 L Foot",         "Bip01 L Toe0",         "Bip01 R Thigh",    "Bip01 R Calf",     "Bip01 R Foot",
        "Bip01 R Toe0"};
    rig.bones.insert(rig.bones.end(), bones.begin(), bones.end());
    rig.parts = {"rtent",  "rhand",  "r4arm",  "rarm",   "head1",  "jaw",    "head2",  "torso2",
                 "torso1", "torso3", "waist",  "larm",   "l4arm",  "lhand",  "ltent1", "ltent2",
                 "ltent3", "ltent4", "ltent5", "rthigh", "lthigh", "rshin",  "lshin"};
    rig.stateCount = 62;
    rig.idleMotion = "stand1";
    // At rest the hands hang beside the body.
    rig.boneOffsets = {{"Bip01 Pelvis", {0.0f, 2.5f, 0.0f}},       {"Bip01 Spine", {0.0f, 3.0f, 0.0f}},
                       {"Bip01 Spine1", {0.0f, 3.5f, 0.0f}},       {"Bip01 Spine2", {0.0f, 4.0f, 0.0f}},
                       {"Bip01 Head", {0.0f, 5.0f, 0.3f}},         {"Bip01 R Hand", {0.8f, 2.5f, 0.5f}},
                       {"bip01 L Finger22", {-0.8f, 2.5f, 0.5f}},  {"Bip01 R Forearm", {0.8f, 3.2f, 0.3f}},
                       {"Bip01 L Forearm", {-0.8f, 3.2f, 0.3f}},   {"Bip01 R UpperArm", {0.7f, 4.0f, 0.0f}},
                       {"Bip01 L UpperArm", {-0.7f, 4.0f, 0.0f}},  {"Bip01 L Hand", {-0.8f, 2.6f, 0.4f}},
                       {"Bip01 L Thigh", {-0.4f, 2.0f, 0.0f}},     {"Bip01 R Thigh", {0.4f, 2.0f, 0.0f}},
                       {"Bip01 L Calf", {-0.4f, 1.0f, 0.0f}},      {"Bip01 R Calf", {0.4f, 1.0f, 0.0f}}};

    const auto add = [&](const int32_t state, const int32_t frames, const float stride, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.stride = stride;
        m.endState = endState;
        // A motion that named its own state as its end would not be marked to adopt it.
        m.adoptAtEnd = endState >= 0 && endState != state;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    // Idle variants end standing; moves 3..7 (3 and 4 turn on the spot).
    add(1, 10, 0.0f, 0);
    add(2, 10, 0.0f, 0);
    for (int32_t move = 3; move <= 7; ++move) {
        add(move, 10, move >= 5 ? kMutateWalkStride : 0.0f, -1);
    }
    // Strikes: the hand (or tentacle tip) sweeps out from frame 3 to 6, into the window 4..7, and comes back.
    const auto sweep = [](const std::string& bone, const float x) {
        // The first two keys are equal, which keeps the bone at 1.5 ahead until frame 3. It is 7.5
        // ahead at frame 6 and back at 1.5 on frame 16, while x and y stay the same throughout.
        return std::vector<SBoneKey>{{bone, 0, {x, 3.0f, kMutateReachNear}},
                                     {bone, 3, {x, 3.0f, kMutateReachNear}},
                                     {bone, 6, {x, 3.0f, kMutateReachFar}},
                                     {bone, kMutateStrikeFrames, {x, 3.0f, kMutateReachNear}}};
    };
    for (const int32_t attack : {8, 9, 10, 29}) {
        // State 29 ends in 27, the others in 0.
        const size_t at = add(attack, kMutateStrikeFrames, 0.0f, attack == 29 ? 27 : 0);
        rig.motions[at].phases = {4, 7, 10, 13};
        std::vector<SBoneKey> keys;
        // Hand and forearm of both sides follow the same path, so each strike carries 16 keys,
        // four for each of four bones. The first entry spells out its type because the list's
        // element type is deduced from it; the bare braces after it could not supply one.
        for (const auto& [bone, x] : {std::pair<std::string, float>{"Bip01 R Hand", 0.8f}, {"Bip01 R Forearm", 0.8f},
                                      {"bip01 L Finger22", -0.8f}, {"Bip01 L Forearm", -0.8f}}) {
            const std::vector<SBoneKey> more = sweep(bone, x);
            keys.insert(keys.end(), more.begin(), more.end());
        }
        rig.motions[at].boneKeys = keys;
    }
    for (int32_t hit = 11; hit <= 14; ++hit) {
        add(hit, 10, 0.0f, 0);
    }
    // Dying 15..20 leads into dead 21..26; the dead hold.
    for (int32_t dying = 15; dying <= 20; ++dying) {
        // State 15 leads to 21 and 20 to 26.
        rig.motions[add(dying, 10, 0.0f, dying + 6)].locked = true;
    }
    for (int32_t dead = 21; dead <= 26; ++dead) {
        rig.motions[add(dead, 10, 0.0f, -1)].locked = true;
    }
    // The strike 29, the crawl 30 and state 31 all end here, and this motion names no end of its
    // own.
    add(27, 10, 0.0f, -1);
    add(28, 10, 0.0f, 0);
    add(30, 10, kMutateCrawlStride, 27);
    add(31, 10, 0.0f, 27);
    // Fed on and harpooned: held until the heroine lets go; struck while held (60, 61) is her
    // letting go, and plays out into the hit reaction her release asks for.
    for (int32_t held = 32; held <= 61; ++held) {
        // State 11 ends in 0, so 60 and 61 reach standing by way of the hit reaction.
        add(held, 10, 0.0f, held >= 60 ? 11 : -1);
    }
    // State 55 already has its motion from the loop above. This one shares the state but goes to
    // the extra list under its own name, with the fields not set here left at their defaults.
    SStateMotion stab;
    stab.name = "stabsuckedproneb";
    stab.state = 55;
    stab.frames = 20;
    rig.extraMotions.push_back(stab);
    return rig;
}

}  // namespace creaturerig
