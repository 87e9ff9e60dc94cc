// The queen's stand-in rig.
#include "tools/creatures/queenrig.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace creaturerig {

namespace {

using SPlace = std::array<float, 3>;
// The places of the bones a pose moves, drawn at the rig's fraction of her size.
using SPose = std::map<std::string, SPlace>;

// The bones the rig places, drawn at the fraction: the head ahead on the neck, the claws folded
// before the body, the birth opening's end low before the front sack, the middle legs' feet.
const std::vector<std::pair<std::string, SPlace>>& designPlaces() {
    static const std::vector<std::pair<std::string, SPlace>> places = {
        {"Bip_head", {0.0f, 10.0f, 15.0f}},       {"Bip_neck_1", {0.0f, 8.0f, 4.0f}},
        {"Bip_neck_2", {0.0f, 9.0f, 7.0f}},       {"Bip_neck_3", {0.0f, 9.5f, 10.0f}},
        {"Bip_neck_4", {0.0f, 10.0f, 12.0f}},     {"Bip_rclaw_end", {4.0f, 4.0f, 8.0f}},
        {"Bip_lclaw_end", {-4.0f, 4.0f, 8.0f}},   {"Bip_belly_front_end", {0.0f, 0.9f, 4.0f}},
        {"Bip_ltent_3", {-2.0f, 10.0f, 15.0f}},   {"Bip_rtent_3", {2.0f, 10.0f, 15.0f}},
        {"Bip_mfrleg_end", {6.0f, 0.0f, 3.0f}},   {"Bip_mflleg_end", {-6.0f, 0.0f, 3.0f}},
        {"Bip_mbrleg_end", {6.0f, 0.0f, -3.0f}},  {"Bip_mblleg_end", {-6.0f, 0.0f, -3.0f}}};
    return places;
}

SPlace restOf(const std::string& bone) {
    for (const auto& [name, at] : designPlaces()) {
        if (name == bone) {
            return at;
        }
    }
    return {0.0f, 0.0f, 0.0f};
}

SPlace grown(const SPlace& at) {
    return {at[0] * kQueenScale, at[1] * kQueenScale, at[2] * kQueenScale};
}

SPlace moved(const SPlace& at, const SPlace& by) {
    return {at[0] + by[0], at[1] + by[1], at[2] + by[2]};
}

SPlace between(const SPlace& a, const SPlace& b, const float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

bool isLegEnd(const std::string& bone) {
    return bone.find("leg_end") != std::string::npos;
}

// The body moved by the offset: every placed bone but the feet, which stay planted unless the
// whole body goes.
SPose bodyMoved(const SPlace& by, const bool feetToo) {
    SPose pose;
    for (const auto& [bone, at] : designPlaces()) {
        if (feetToo || !isLegEnd(bone)) {
            pose[bone] = moved(at, by);
        }
    }
    return pose;
}

SPose with(SPose pose, const SPose& more) {
    for (const auto& [bone, at] : more) {
        pose[bone] = at;
    }
    return pose;
}

// The neck from its base (where the pose has it) bowed up to the head at the point, the
// tentacles going with the head.
SPose headTo(SPose pose, const SPlace& head) {
    const SPlace base = pose.count("Bip_neck_1") != 0 ? pose["Bip_neck_1"] : restOf("Bip_neck_1");
    const char* const neck[3] = {"Bip_neck_2", "Bip_neck_3", "Bip_neck_4"};
    for (int32_t i = 0; i < 3; ++i) {
        const float t = static_cast<float>(i + 1) / 4.0f;
        pose[neck[i]] = moved(between(base, head, t), {0.0f, 1.5f * std::sin(3.14159265f * t), 0.0f});
    }
    pose["Bip_neck_1"] = base;
    const SPlace by = {head[0] - restOf("Bip_head")[0], head[1] - restOf("Bip_head")[1],
                       head[2] - restOf("Bip_head")[2]};
    pose["Bip_head"] = head;
    for (const char* const tentacle : {"Bip_ltent_3", "Bip_rtent_3"}) {
        pose[tentacle] = moved(restOf(tentacle), by);
    }
    return pose;
}

// Standing, leaning ahead and down into a blow.
SPose leaning(const float ahead) {
    return bodyMoved({0.0f, -0.3f * ahead, ahead}, false);
}

// Hidden: the body sunk under the ground, the neck drawn in and the head low before her.
SPose hiddenPose() {
    SPose pose = bodyMoved({0.0f, -8.3f, -3.6f}, true);
    pose["Bip_neck_1"] = {0.0f, -0.3f, 0.4f};
    pose["Bip_neck_2"] = {0.0f, 0.4f, 1.0f};
    pose["Bip_neck_3"] = {0.0f, 1.0f, 1.6f};
    pose["Bip_neck_4"] = {0.0f, 1.5f, 2.2f};
    pose["Bip_head"] = {0.0f, 2.0f, 3.0f};
    pose["Bip_ltent_3"] = {-2.0f, 2.0f, 3.0f};
    pose["Bip_rtent_3"] = {2.0f, 2.0f, 3.0f};
    return pose;
}

// The motion's keys: every bone any of the poses moves, at each pose's frame, as its move from
// rest (a bone a pose leaves out is at rest there).
void keyPoses(SStateMotion& m, const std::vector<std::pair<int32_t, SPose>>& poses) {
    std::vector<std::string> bones;
    for (const auto& [frame, pose] : poses) {
        for (const auto& [bone, at] : pose) {
            if (std::find(bones.begin(), bones.end(), bone) == bones.end()) {
                bones.push_back(bone);
            }
        }
    }
    for (const auto& [frame, pose] : poses) {
        for (const std::string& bone : bones) {
            const auto found = pose.find(bone);
            const SPlace at = found != pose.end() ? found->second : restOf(bone);
            const SPlace rest = restOf(bone);
            m.boneKeys.push_back({bone, frame, grown({at[0] - rest[0], at[1] - rest[1], at[2] - rest[2]})});
        }
    }
}

}  // namespace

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
    for (const auto& [bone, at] : designPlaces()) {
        rig.boneOffsets.emplace_back(bone, grown(at));
    }

    const auto add = [&](const int32_t state, const int32_t frames, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.endState = endState;
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    const SPose hidden = hiddenPose();
    const SPose standing;
    // The reveal raises her out of hiding; hiding sinks her again.
    const size_t reveal = add(7, 8, 0);
    rig.motions[reveal].events = {{2, 5001}, {5, 5011}};
    keyPoses(rig.motions[reveal], {{0, hidden}, {8, standing}});
    keyPoses(rig.motions[add(8, 6, 9)], {{0, standing}, {6, hidden}});
    for (const int32_t still : {9, 10}) {
        keyPoses(rig.motions[add(still, 10, -1)], {{0, hidden}, {10, hidden}});
    }
    for (int32_t walk = 11; walk <= 18; ++walk) {
        const size_t at = add(walk, 10, -1);
        const bool turn = walk >= 13 && walk <= 16;
        rig.motions[at].stride = turn ? 0.0f : (walk == 12 ? -kQueenStride : kQueenStride);
        if (walk == 11) {
            rig.motions[at].events = {{2, 5002}, {7, 5003}};
        }
        if (walk == 15 || walk == 16) {
            keyPoses(rig.motions[at], {{0, hidden}, {10, hidden}});
        }
    }
    // The revealed attacks: she leans in and the claws or the head go out.
    const SPose right = with(leaning(0.5f), {{"Bip_rclaw_end", {1.0f, 0.8f, 11.75f}}});
    const SPose left = with(leaning(1.0f), {{"Bip_lclaw_end", {-1.0f, 0.8f, 13.25f}}});
    const SPose both =
        with(leaning(1.0f), {{"Bip_rclaw_end", {1.0f, 0.8f, 12.25f}}, {"Bip_lclaw_end", {-1.0f, 0.8f, 12.25f}}});
    const SPose head = headTo(leaning(1.0f), {0.0f, 1.0f, 15.6f});
    const SPose raised = with(standing, {{"Bip_rclaw_end", {5.0f, 9.0f, 6.5f}}, {"Bip_lclaw_end", {-5.0f, 9.0f, 6.5f}}});
    const SPose rearing = headTo(standing, {0.0f, 12.0f, 12.5f});
    const std::pair<int32_t, SPose> blows[] = {{19, right}, {20, left}, {21, both}, {22, head}};
    for (const auto& [attack, out] : blows) {
        keyPoses(rig.motions[add(attack, kQueenAttackFrames, 0)],
                 {{0, standing},
                  {3, attack == 22 ? rearing : raised},
                  {kQueenStrikeFrom, out},
                  {kQueenStrikeTo, out},
                  {kQueenAttackFrames, standing}});
    }
    // The close claws come down 30 ahead and rake back to 19.
    const size_t close = add(23, kQueenAttackFrames, 0);
    rig.motions[close].events = {{4, 5012}};
    const auto claws = [](const float z) {
        return SPose{{"Bip_rclaw_end", {1.0f, 0.8f, z}}, {"Bip_lclaw_end", {-1.0f, 0.8f, z}}};
    };
    keyPoses(rig.motions[close], {{0, standing},
                                  {3, raised},
                                  {5, claws(7.5f)},
                                  {kQueenStrikeTo, claws(4.75f)},
                                  {kQueenAttackFrames, standing}});
    rig.motions[add(24, 8, 0)].events = {{kQueenBirthFrame, 5000}};
    add(25, kQueenAttackFrames, 0);
    // While regrowing the head strikes 25 out, ahead or to a side.
    const std::pair<int32_t, float> regrowing[] = {{26, 0.0f}, {27, -80.0f}, {28, 80.0f}};
    for (const auto& [attack, degrees] : regrowing) {
        const float a = degrees * 0.01745329f;
        const SPose out = headTo(standing, {6.25f * std::sin(a), 1.2f, 6.25f * std::cos(a)});
        keyPoses(rig.motions[add(attack, kQueenAttackFrames, 3)],
                 {{0, standing}, {3, rearing}, {kQueenStrikeFrom, out}, {kQueenStrikeTo, out},
                  {kQueenAttackFrames, standing}});
    }
    // From hiding the head strikes toward the victim's side: 29..33 far, 34..38 near, each ahead,
    // ahead right, ahead left, right and left.
    const float sides[5] = {0.0f, 40.0f, -40.0f, 85.0f, -85.0f};
    for (int32_t attack = 29; attack <= 38; ++attack) {
        const float reach = attack <= 33 ? 6.25f : 3.75f;
        const float a = sides[(attack - 29) % 5] * 0.01745329f;
        const SPose out = headTo(hidden, {reach * std::sin(a), 1.0f, reach * std::cos(a)});
        keyPoses(rig.motions[add(attack, kQueenAttackFrames, 9)],
                 {{0, hidden},
                  {3, headTo(hidden, {0.0f, 3.0f, 2.2f})},
                  {kQueenStrikeFrom, out},
                  {kQueenStrikeTo, out},
                  {kQueenAttackFrames, hidden}});
    }
    for (int32_t hit = 39; hit <= 42; ++hit) {
        add(hit, 6, 0);
    }
    for (int32_t hit = 43; hit <= 46; ++hit) {
        keyPoses(rig.motions[add(hit, 6, 9)], {{0, hidden}, {6, hidden}});
    }
    add(47, 6, 3);
    rig.motions[add(48, 6, 49)].locked = true;
    rig.motions[add(49, 6, -1)].locked = true;
    return rig;
}

}  // namespace creaturerig
