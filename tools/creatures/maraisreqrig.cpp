// The maraisreq's stand-in rig.
#include "tools/creatures/maraisreqrig.h"

namespace creaturerig {

// Fills a rig description in two stages and returns it by value. Bones, parts, the idle name and
// the resting offsets come first, then the motions are appended roughly by state number through
// the local helper add. That helper hands back the index of the new motion, which callers use to
// set what it does not take, such as events, phases, stride or the lock. An end state of 0 or more
// chains a motion to another, while -1 gives it no follow-up.
SCreatureRigDesc maraisreqRig() {
    SCreatureRigDesc rig;
    rig.bones = {"bip_waist",    "bip_spine1",   "bip_spine2",   "bip_neck1",    "bip_neck2",    "bip_neck3",
                 "bip_head",     "bip_tentr1",   "bip_tentr2",   "bip_tentr3",   "bip_tentr4",   "bip_tentr5",
                 "bip_jawr",     "bip_toothbr1", "bip_toothbr2", "bip_toothtr1", "bip_toothtr2", "bip_tentl1",
                 "bip_tentl2",   "bip_tentl3",   "bip_tentl4",   "bip_tentl5",   "bip_jawl",     "bip_toothbl1",
                 "bip_toothbl2", "bip_toothtl1", "bip_toothtl2", "bip_bellymain", "bip_bellyl2", "bip_bellyl1",
                 "bip_bellyl3",  "bip_bellyr2",  "bip_bellyr1",  "bip_bellyr3",  "bip_flleg1",   "bip_flleg2",
                 "bip_flleg3",   "bip_frleg1",   "bip_frleg2",   "bip_frleg3",   "bip_brleg1",   "bip_brleg2",
                 "bip_blleg1",   "bip_blleg2"};
    rig.parts = {"torso",  "frleg3", "frleg2", "frleg1", "flleg3", "flleg2", "flleg1", "brleg2",
                 "brleg1", "blleg2", "blleg1", "sack",   "ltent",  "rtent",  "head",   "waist"};
    rig.stateCount = 71;
    rig.idleMotion = "defaultstand1";
    // Left bones have a negative x and right ones a positive x. Each name has to match an entry of
    // the bones list above, and bones without an entry here get no offset.
    rig.boneOffsets = {{"bip_head", {0.0f, 2.0f, 3.0f}},      {"bip_tentl1", {-0.5f, 2.0f, 3.5f}},
                       {"bip_tentr1", {0.5f, 2.0f, 3.5f}},    {"bip_bellymain", {0.0f, 1.0f, 0.0f}},
                       {"bip_spine1", {0.0f, 1.5f, 0.5f}},    {"bip_flleg1", {-1.0f, 1.0f, 1.0f}},
                       {"bip_flleg2", {-1.5f, 0.5f, 1.2f}},   {"bip_flleg3", {-2.0f, 0.0f, 1.5f}},
                       {"bip_frleg1", {1.0f, 1.0f, 1.0f}},    {"bip_frleg2", {1.5f, 0.5f, 1.2f}},
                       {"bip_frleg3", {2.0f, 0.0f, 1.5f}},    {"bip_brleg1", {1.0f, 1.0f, -1.0f}},
                       {"bip_brleg2", {1.5f, 0.0f, -1.5f}},   {"bip_blleg1", {-1.0f, 1.0f, -1.0f}},
                       {"bip_blleg2", {-1.5f, 0.0f, -1.5f}}};

    const auto add = [&](const int32_t state, const int32_t frames, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.endState = endState;
        // State 0 is a real end state, so the test is for 0 or more and only a negative value
        // means none.
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    rig.motions[add(6, 10, 0)].events = {{3, 4000}, {6, 4001}};
    rig.motions[add(8, 8, 0)].phases = {2, 4};
    for (int32_t walk = 9; walk <= 22; ++walk) {
        // State 13 gets no motion, neither here nor further down.
        if (walk == 13) {
            continue;
        }
        const size_t at = add(walk, 10, -1);
        const bool turn = walk == 21 || walk == 22;
        // The turns 21 and 22 stay on the spot, 14 steps back by 2 and the rest go ahead by 2.
        rig.motions[at].stride = turn ? 0.0f : (walk == 14 ? -kMaraisreqStride : kMaraisreqStride);
        rig.motions[at].events = {{2, 4080}, {7, 4090}};
    }
    rig.motions[add(23, 4, 24)].events = {{kMaraisreqLeapFrame, 4070}};
    add(24, 10, -1);
    add(25, 6, 0);
    for (int32_t attack = 26; attack <= 30; ++attack) {
        // This reference holds only until the next add, since growing the vector may move its
        // elements.
        SStateMotion& m = rig.motions[add(attack, kMaraisreqAttackFrames, 0)];
        m.phases = {4, 7, 10, 13};
        // The table has one entry for each state from 26, so 26 steps in 17.5 and 30 steps in 0.
        // Widening the loop needs a longer table.
        addLunge(m, kMaraisreqLunges[attack - 26]);
    }
    for (int32_t dying = 31; dying <= 34; ++dying) {
        // Each dying state leads to the dead one four above it, 31 to 35 and 34 to 38.
        rig.motions[add(dying, 6, dying + 4)].locked = true;
    }
    for (int32_t dead = 35; dead <= 38; ++dead) {
        rig.motions[add(dead, 6, -1)].locked = true;
    }
    for (int32_t hit = 39; hit <= 46; ++hit) {
        add(hit, 6, 0);
    }
    const size_t born = add(47, 6, 48);
    rig.motions[born].name = "outbirth1";
    rig.motions[born].events = {{1, 4060}};
    add(48, 4, 0);
    add(49, 4, 0);
    add(50, 10, -1);
    add(51, 10, -1);
    add(52, 4, 0);
    add(53, 10, -1);
    add(54, 4, 0);
    add(56, 6, 0);
    add(57, 10, -1);
    add(58, 4, 0);
    add(59, 10, -1);
    add(60, 4, 0);
    add(61, 10, -1);
    add(62, 4, 0);
    rig.motions[add(63, 6, 0)].name = "outbirthvag";
    // Harpooned: held until the heroine lets go (69, 70), which plays out into the release (56).
    for (int32_t harpoon = 64; harpoon <= 70; ++harpoon) {
        // State 56 itself ends in 0, so 69 runs through 56 to standing.
        add(harpoon, 10, harpoon >= 69 ? 56 : -1);
    }
    return rig;
}

}  // namespace creaturerig
