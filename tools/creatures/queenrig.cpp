// The queen's stand-in rig.
#include "tools/creatures/queenrig.h"

namespace creaturerig {

SCreatureRigDesc queenRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip_waist", "Bip_torso_back", "Bip_neck_1", "Bip_neck_2", "Bip_neck_3", "Bip_neck_4", "Bip_neck_5", "Bip_neck_6", "Bip_head", "Bip_head_plate", "Bip_head_plate_end", "Bip_rtent_1", "Bip_rtent_2", "Bip_rtent_3", "Bip_rtent_4", "Bip_rtent_5", "Bip_rtent_6", "Bip_rtent_7", "Bip_rtent_end", "Bip_trtooth_1", "Bip_trtooth_2", "Bip_trtooth_3", "Bip_trtooth_end", "Bip_mrtooth_1", "Bip_brtooth_1", "Bip_brtooth_2", "Bip_brtooth_end", "Bip_mrtooth_2", "Bip_mrtooth_3", "Bip_mrtooth_end", "Bip_ltent_1", "Bip_ltent_2", "Bip_ltent_3", "Bip_ltent_4", "Bip_ltent_5", "Bip_ltent_6", "Bip_ltent_7", "Bip_ltent_end", "Bip_tltooth_1", "Bip_tltooth_2", "Bip_tltooth_3", "Bip_tltooth_end", "Bip_mltooth_1", "Bip_bltooth_1", "Bip_bltooth_2", "Bip_bltooth_end", "Bip_mltooth_2", "Bip_mltooth_3", "Bip_mltooth_end", "Bip_belly_main", "Bip_belly_mid", "Bip_belly_front", "Bip_belly_front_hole", "Bip_belly_front_end", "Bip_flleg_1", "Bip_flleg_2", "Bip_flleg_end", "Bip_frleg_1", "Bip_frleg_2", "Bip_frleg_end", "Bip_belly_back", "Bip_belly_back_end", "Bip_torso_front", "Bip_lclaw_1", "Bip_lclaw_2", "Bip_lclaw_3", "Bip_lclaw_end", "Bip_rclaw_1", "Bip_rclaw_2", "Bip_rclaw_3", "Bip_rclaw_end", "Bip_mflleg_1", "Bip_mflleg_2", "Bip_mflleg_3", "Bip_mflleg_end", "Bip_mfrleg_1", "Bip_mfrleg_2", "Bip_mfrleg_3", "Bip_mfrleg_end", "Bip_brleg_1", "Bip_brleg_2", "Bip_brleg_end", "Bip_blleg_1", "Bip_blleg_2", "Bip_blleg_end", "Bip_mblleg_1", "Bip_mblleg_2", "Bip_mblleg_end", "Bip_mbrleg_1", "Bip_mbrleg_2", "Bip_mbrleg_end"};
    rig.parts = {"torso",    "mfrleg3",  "mfrleg2",   "mfrleg1",   "mflleg3", "mflleg2", "mflleg1", "mbrleg2",
                 "mbrleg1",  "mblleg2",  "mblleg1",   "brleg2",    "brleg1",  "blleg2",  "blleg1",  "rclaw3",
                 "rclaw2",   "rclaw1",   "lclaw3",    "lclaw2",    "lclaw1",  "flleg2",  "flleg1",  "frleg2",
                 "frleg1",   "sackback", "sackfront", "sackmfront", "sackmback", "rtent", "ltent",   "brtooth",
                 "bltooth",  "head",     "neck3",     "neck2",     "neck1"};
    rig.stateCount = 50;
    rig.idleMotion = "stand";
    rig.transitionsToEveryState = true;
    rig.boneOffsets = {{"Bip_head", {0.0f, 10.0f, 15.0f}},       {"Bip_neck_1", {0.0f, 8.0f, 4.0f}},
                       {"Bip_neck_2", {0.0f, 9.0f, 7.0f}},       {"Bip_neck_3", {0.0f, 9.5f, 10.0f}},
                       {"Bip_neck_4", {0.0f, 10.0f, 12.0f}},     {"Bip_rclaw_end", {4.0f, 4.0f, 8.0f}},
                       {"Bip_lclaw_end", {-4.0f, 4.0f, 8.0f}},   {"Bip_belly_front_end", {0.0f, 4.0f, 2.0f}},
                       {"Bip_ltent_3", {-2.0f, 10.0f, 15.0f}},   {"Bip_rtent_3", {2.0f, 10.0f, 15.0f}},
                       {"Bip_mfrleg_end", {6.0f, 0.0f, 3.0f}},   {"Bip_mflleg_end", {-6.0f, 0.0f, 3.0f}},
                       {"Bip_mbrleg_end", {6.0f, 0.0f, -3.0f}},  {"Bip_mblleg_end", {-6.0f, 0.0f, -3.0f}}};

    const auto add = [&](const int32_t state, const int32_t frames, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.endState = endState;
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    rig.motions[add(7, 8, 0)].events = {{2, 5001}, {5, 5011}};
    add(8, 6, 9);
    for (int32_t walk = 11; walk <= 18; ++walk) {
        const size_t at = add(walk, 10, -1);
        const bool turn = walk >= 13 && walk <= 16;
        rig.motions[at].stride = turn ? 0.0f : (walk == 12 ? -kQueenStride : kQueenStride);
        if (walk == 11) {
            rig.motions[at].events = {{2, 5002}, {7, 5003}};
        }
    }
    for (int32_t attack = 19; attack <= 23; ++attack) {
        add(attack, kQueenAttackFrames, 0);
    }
    rig.motions.back().events = {{4, 5012}};
    rig.motions[add(24, 8, 0)].events = {{kQueenBirthFrame, 5000}};
    add(25, kQueenAttackFrames, 0);
    for (int32_t attack = 26; attack <= 28; ++attack) {
        add(attack, kQueenAttackFrames, 3);
    }
    for (int32_t attack = 29; attack <= 38; ++attack) {
        add(attack, kQueenAttackFrames, 9);
    }
    for (int32_t hit = 39; hit <= 42; ++hit) {
        add(hit, 6, 0);
    }
    for (int32_t hit = 43; hit <= 46; ++hit) {
        add(hit, 6, 9);
    }
    add(47, 6, 3);
    rig.motions[add(48, 6, 49)].locked = true;
    rig.motions[add(49, 6, -1)].locked = true;
    return rig;
}

}  // namespace creaturerig
