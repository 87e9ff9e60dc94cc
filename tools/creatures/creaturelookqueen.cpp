// The brood queen's look.
#include "tools/creatures/creaturelookbody.h"
#include "tools/creatures/queenrig.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

// The brood queen: a shelled body on eight jointed legs with two scythe claws ahead, its long
// segmented neck reaching forward to a crested head with rows of fangs, two mandibles and a
// tentacle hanging from each side; under the body the veined brood sacks, the front one with the
// opening her young are born from, and the great egg sack dragging behind.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// The rest places the queen's look gives the bones the rig does not place (the right side; the
// left mirrors it).
struct SQueenBone {
    const char* stem;  // after "Bip_", with '?' for the side letter (r or l)
    SVec at;           // on the right (+x)
};

const std::vector<SQueenBone>& queenSideBones() {
    static const std::vector<SQueenBone> bones = {
        {"?tent_1", {1.2f, 10.2f, 15.2f}},      {"?tent_2", {1.6f, 10.1f, 15.1f}},
        {"?tent_4", {2.5f, 9.3f, 15.4f}},       {"?tent_5", {2.8f, 8.5f, 15.9f}},
        {"?tent_6", {3.0f, 7.6f, 16.3f}},       {"?tent_7", {3.1f, 6.8f, 16.5f}},
        {"?tent_end", {3.1f, 6.1f, 16.6f}},     {"t?tooth_1", {0.55f, 10.35f, 16.3f}},
        {"t?tooth_2", {0.65f, 10.05f, 16.95f}}, {"t?tooth_3", {0.6f, 9.65f, 17.35f}},
        {"t?tooth_end", {0.5f, 9.35f, 17.5f}},  {"m?tooth_1", {0.8f, 9.85f, 16.2f}},
        {"m?tooth_2", {0.95f, 9.55f, 16.8f}},   {"m?tooth_3", {0.9f, 9.2f, 17.15f}},
        {"m?tooth_end", {0.78f, 8.95f, 17.3f}}, {"b?tooth_1", {0.55f, 9.35f, 16.1f}},
        {"b?tooth_2", {0.65f, 8.95f, 16.65f}},  {"b?tooth_end", {0.55f, 8.65f, 17.0f}},
        {"f?leg_1", {1.2f, 2.4f, 2.4f}},        {"f?leg_2", {2.3f, 1.9f, 3.2f}},
        {"f?leg_end", {2.7f, 0.0f, 3.7f}},      {"?claw_1", {1.8f, 7.6f, 4.0f}},
        {"?claw_2", {3.6f, 9.0f, 5.6f}},        {"?claw_3", {4.6f, 7.8f, 7.6f}},
        {"mf?leg_1", {2.0f, 7.6f, 1.6f}},       {"mf?leg_2", {4.2f, 9.6f, 2.4f}},
        {"mf?leg_3", {5.6f, 5.5f, 2.9f}},       {"mb?leg_1", {2.0f, 7.4f, -1.8f}},
        {"mb?leg_2", {4.6f, 9.0f, -2.6f}},      {"b?leg_1", {1.6f, 7.0f, -4.6f}},
        {"b?leg_2", {4.2f, 8.2f, -6.4f}},       {"b?leg_end", {5.2f, 0.0f, -7.6f}}};
    return bones;
}

std::string sideName(const char* const stem, const float sx) {
    std::string name = std::string("Bip_") + stem;
    for (char& c : name) {
        if (c == '?') {
            c = sx < 0.0f ? 'l' : 'r';
        }
    }
    return name;
}

// A tapering chain through the bones (each point on its bone), the skins blended link by link.
void boneChain(CLookBody& body, SLookMesh& m, const std::vector<std::string>& bones, const float r0, const float r1,
               const SCellRect& rect, const int32_t segments = 8, const ECap endCap = ECap::round) {
    const size_t links = bones.size() - 1;
    for (size_t i = 0; i < links; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(links);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(links);
        tube(m, body.at(bones[i]), body.at(bones[i + 1]), r0 + (r1 - r0) * t0, r0 + (r1 - r0) * t1,
             body.mix(bones[i], 0.8f, i > 0 ? bones[i - 1] : bones[i]), body.mix(bones[i + 1], 0.6f, bones[i]), rect,
             ECap::round, i + 1 == links ? endCap : ECap::round, 1.0f, segments);
    }
}

// A leg or claw part: its segment from one bone to the next, a horny shell near the body and a
// claw at the tip.
void legPart(CLookBody& body, const std::string& part, const std::string& from, const std::string& to, const float r0,
             const float r1, const bool tip) {
    if (!body.wants(part)) {
        return;
    }
    SLookMesh& m = body.part(part, from);
    const SVec a = body.at(from);
    const SVec b = body.at(to);
    if (!tip) {
        tube(m, a, b, r0, r1, body.on(from), body.mix(to, 0.5f, from), {C::carapace}, ECap::round, ECap::round, 1.0f, 9);
        blob(m, b, {r1 * 1.15f, r1 * 1.15f, r1 * 1.15f}, body.mix(to, 0.5f, from), {C::carapace}, 8, 5);
        return;
    }
    const SVec knee = lerp(a, b, 0.55f);
    tube(m, a, knee, r0, r0 * 0.8f, body.on(from), body.on(from), {C::carapace}, ECap::round, ECap::flat, 1.0f, 9);
    tube(m, knee, b, r0 * 0.8f, 0.02f, body.on(from), body.mix(to, 0.7f, from), {C::claw}, ECap::flat, ECap::round,
         1.0f, 9);
}

}  // namespace

std::vector<std::pair<std::string, SVec>> queenPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip_waist", {0.0f, 7.0f, -1.5f}},         {"Bip_torso_back", {0.0f, 7.5f, -4.0f}},
        {"Bip_torso_front", {0.0f, 7.8f, 2.0f}},    {"Bip_neck_5", {0.0f, 10.05f, 13.2f}},
        {"Bip_neck_6", {0.0f, 10.05f, 14.2f}},      {"Bip_head_plate", {0.0f, 11.3f, 14.3f}},
        {"Bip_head_plate_end", {0.0f, 12.3f, 12.6f}}, {"Bip_belly_main", {0.0f, 5.8f, -0.5f}},
        {"Bip_belly_mid", {0.0f, 5.2f, 0.8f}},      {"Bip_belly_front", {0.0f, 2.6f, 2.4f}},
        {"Bip_belly_front_hole", {0.0f, 0.8f, 3.25f}}, {"Bip_belly_back", {0.0f, 6.5f, -6.5f}},
        {"Bip_belly_back_end", {0.0f, 5.5f, -10.5f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        for (const SQueenBone& b : queenSideBones()) {
            places.emplace_back(sideName(b.stem, sx), SVec{std::fabs(b.at[0]) * sx, b.at[1], b.at[2]});
        }
    }
    for (auto& [bone, at] : places) {
        at = scale(at, kQueenScale);
    }
    return places;
}

void placeQueenKeys(SCreatureRigDesc& rig) {
    // The rig keys the neck, the head, the claws' tips, the tentacles' middles and, where the body
    // moves, every bone it places; here the other bones follow: the head's crest, tentacles and
    // teeth go with the head, the neck's last links and the claws' joints lie along their chains
    // (each keeping its bend), the legs go with the body by their height unless the whole body
    // sinks, and the rest of the body goes with the neck's base.
    const auto rest = [&](const std::string& bone) { return lookRestPoint(rig, rigBoneIndex(rig, bone)); };
    const auto isHeadBone = [](const std::string& n) {
        return n.rfind("Bip_head_plate", 0) == 0 || n.find("tent_") != std::string::npos ||
               n.find("tooth_") != std::string::npos;
    };
    for (SStateMotion& m : rig.motions) {
        if (m.boneKeys.empty()) {
            continue;
        }
        std::set<std::string> keyed;
        std::set<int32_t> frames;
        for (const SBoneKey& key : m.boneKeys) {
            keyed.insert(key.bone);
            frames.insert(key.frame);
        }
        std::vector<SBoneKey> added;
        for (const int32_t frame : frames) {
            std::map<std::string, SVec> move;
            for (const SBoneKey& key : m.boneKeys) {
                if (key.frame == frame) {
                    move[key.bone] = key.at;
                }
            }
            const auto moveOf = [&](const std::string& bone) {
                const auto found = move.find(bone);
                return found != move.end() ? found->second : SVec{0.0f, 0.0f, 0.0f};
            };
            const auto placed = [&](const std::string& bone) { return add(rest(bone), moveOf(bone)); };
            const SVec body = moveOf("Bip_neck_1");
            const bool sinks = body[1] < -std::fabs(body[2]);
            // A chain's joint between its ends, at its share of the rest chain, keeping its bend.
            const auto along = [&](const std::string& bone, const std::string& from, const std::string& to) {
                const SVec a = rest(from);
                const SVec b = rest(to);
                const SVec span = sub(b, a);
                const float t = std::clamp(dot(sub(rest(bone), a), span) / std::max(dot(span, span), 1e-6f), 0.0f, 1.0f);
                const SVec bend = sub(rest(bone), lerp(a, b, t));
                return sub(add(lerp(placed(from), placed(to), t), bend), rest(bone));
            };
            for (const std::string& bone : rig.bones) {
                if (keyed.count(bone) != 0 || rigBoneIndex(rig, bone) < 0) {
                    continue;
                }
                SVec by;
                if (isHeadBone(bone)) {
                    by = moveOf("Bip_head");
                } else if (bone == "Bip_neck_5" || bone == "Bip_neck_6") {
                    by = along(bone, "Bip_neck_4", "Bip_head");
                } else if (bone.find("claw_2") != std::string::npos || bone.find("claw_3") != std::string::npos) {
                    const std::string side = bone.substr(0, 5);
                    by = along(bone, side + "claw_1", side + "claw_end");
                } else if (bone.find("leg") != std::string::npos && !sinks) {
                    by = scale(body, std::clamp(rest(bone)[1] / rest("Bip_waist")[1], 0.0f, 1.0f));
                } else {
                    by = body;
                }
                added.push_back({bone, frame, by});
            }
        }
        m.boneKeys.insert(m.boneKeys.end(), added.begin(), added.end());
    }
}

void buildQueen(CLookBody& body) {
    body.setDrawingScale(kQueenScale);
    body.setFleshCell(C::carapace);
    body.setChild("Bip_waist", "Bip_torso_front");
    const std::vector<std::string> neck = {"Bip_neck_1", "Bip_neck_2", "Bip_neck_3", "Bip_neck_4",
                                           "Bip_neck_5", "Bip_neck_6", "Bip_head"};
    for (size_t i = 0; i + 1 < neck.size(); ++i) {
        body.setChild(neck[i], neck[i + 1]);
    }
    if (body.wants("torso")) {
        SLookMesh& m = body.part("torso", "Bip_waist");
        const SSkin back = body.on("Bip_torso_back");
        const SSkin waist = body.on("Bip_waist");
        const SSkin front = body.on("Bip_torso_front");
        lathe(m, {{{0.0f, 7.2f, -5.4f}, 1.4f, 1.1f, 0.0f, back},
                  {{0.0f, 7.4f, -3.6f}, 2.3f, 1.8f, 0.25f, mixSkins(back, waist, 0.4f)},
                  {{0.0f, 7.6f, -1.0f}, 2.6f, 2.0f, 0.5f, waist},
                  {{0.0f, 7.8f, 1.6f}, 2.3f, 1.8f, 0.75f, mixSkins(waist, front, 0.6f)},
                  {{0.0f, 8.0f, 3.4f}, 1.4f, 1.2f, 1.0f, front}},
              {C::carapace}, ECap::round, ECap::round, 14);
        // A row of horns along the back.
        for (const float z : {-3.6f, -1.8f, 0.0f, 1.8f}) {
            const SSkin skin = z < -1.0f ? back : (z > 1.0f ? front : waist);
            tube(m, {0.0f, 9.2f, z}, {0.0f, 10.6f, z - 0.7f}, 0.3f, 0.02f, skin, skin, {C::claw}, ECap::flat,
                 ECap::round, 1.0f, 7);
        }
    }
    // The neck in three parts, the body's end first.
    const char* const neckParts[3] = {"neck1", "neck2", "neck3"};
    const size_t neckFrom[3] = {0, 1, 2};
    for (int32_t i = 0; i < 3; ++i) {
        if (!body.wants(neckParts[i])) {
            continue;
        }
        const size_t from = neckFrom[i];
        const size_t to = i == 2 ? neck.size() - 1 : from + 1;
        std::vector<std::string> bones(neck.begin() + static_cast<std::ptrdiff_t>(from),
                                       neck.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        const float r0 = 1.25f - 0.15f * static_cast<float>(i);
        SLookMesh& m = body.part(neckParts[i], neck[from]);
        boneChain(body, m, bones, r0, r0 - 0.15f, {C::carapace}, 10);
    }
    if (body.wants("head")) {
        SLookMesh& m = body.part("head", "Bip_head");
        const SVec at = body.at("Bip_head");
        const SSkin head = body.on("Bip_head");
        blob(m, add(at, {0.0f, 0.0f, 0.3f}), {1.3f, 1.1f, 1.6f}, head, {C::flesh}, 14, 9);
        // The crest from the plate's bone back over the neck.
        tube(m, add(at, {0.0f, 0.8f, 0.9f}), body.at("Bip_head_plate"), 0.7f, 0.6f, head,
             body.on("Bip_head_plate"), {C::carapace}, ECap::round, ECap::round, 0.6f, 10);
        tube(m, body.at("Bip_head_plate"), body.at("Bip_head_plate_end"), 0.6f, 0.05f, body.on("Bip_head_plate"),
             body.on("Bip_head_plate_end"), {C::carapace}, ECap::round, ECap::round, 0.5f, 10);
        for (const float sx : {-1.0f, 1.0f}) {
            for (int32_t e = 0; e < 3; ++e) {
                const SVec eye = add(at, {sx * (0.45f + 0.3f * static_cast<float>(e)), 0.55f - 0.12f * static_cast<float>(e),
                                          1.55f - 0.35f * static_cast<float>(e)});
                blob(m, eye, {0.16f, 0.16f, 0.16f}, head, {C::lens}, 8, 5);
            }
            for (const char* const row : {"t?tooth", "m?tooth"}) {
                const std::string stem = row;
                boneChain(body, m,
                          {sideName((stem + "_1").c_str(), sx), sideName((stem + "_2").c_str(), sx),
                           sideName((stem + "_3").c_str(), sx), sideName((stem + "_end").c_str(), sx)},
                          0.14f, 0.02f, {C::claw}, 7);
            }
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string mandible = sx < 0.0f ? "bltooth" : "brtooth";
        if (body.wants(mandible)) {
            boneChain(body, body.part(mandible, sideName("b?tooth_1", sx)),
                      {sideName("b?tooth_1", sx), sideName("b?tooth_2", sx), sideName("b?tooth_end", sx)}, 0.18f, 0.03f,
                      {C::claw}, 7);
        }
        const std::string tentacle = sx < 0.0f ? "ltent" : "rtent";
        if (body.wants(tentacle)) {
            std::vector<std::string> bones;
            for (const char* const stem : {"?tent_1", "?tent_2", "?tent_3", "?tent_4", "?tent_5", "?tent_6", "?tent_7",
                                           "?tent_end"}) {
                bones.push_back(sideName(stem, sx));
            }
            boneChain(body, body.part(tentacle, bones.front()), bones, 0.34f, 0.05f, {C::tentacle}, 7);
        }
        // The scythe claws.
        const std::string claw = sx < 0.0f ? "lclaw" : "rclaw";
        legPart(body, claw + "1", sideName("?claw_1", sx), sideName("?claw_2", sx), 0.55f, 0.45f, false);
        legPart(body, claw + "2", sideName("?claw_2", sx), sideName("?claw_3", sx), 0.45f, 0.38f, false);
        legPart(body, claw + "3", sideName("?claw_3", sx), sideName("?claw_end", sx), 0.4f, 0.0f, true);
        // The legs: the middle ones of three segments, the others of two.
        const std::string side = sx < 0.0f ? "l" : "r";
        legPart(body, "mf" + side + "leg1", sideName("mf?leg_1", sx), sideName("mf?leg_2", sx), 0.45f, 0.38f, false);
        legPart(body, "mf" + side + "leg2", sideName("mf?leg_2", sx), sideName("mf?leg_3", sx), 0.38f, 0.3f, false);
        legPart(body, "mf" + side + "leg3", sideName("mf?leg_3", sx), sideName("mf?leg_end", sx), 0.3f, 0.0f, true);
        for (const char* const pair : {"mb?leg", "b?leg", "f?leg"}) {
            const std::string stem = pair;
            const std::string part = stem.substr(0, stem.find('?')) + side + "leg";
            legPart(body, part + "1", sideName((stem + "_1").c_str(), sx), sideName((stem + "_2").c_str(), sx), 0.42f,
                    0.34f, false);
            legPart(body, part + "2", sideName((stem + "_2").c_str(), sx), sideName((stem + "_end").c_str(), sx), 0.34f,
                    0.0f, true);
        }
    }
    // The brood sacks under the body and the egg sack behind.
    if (body.wants("sackback")) {
        SLookMesh& m = body.part("sackback", "Bip_belly_back");
        blob(m, {0.0f, 6.3f, -8.0f}, {2.6f, 2.4f, 3.2f}, body.on("Bip_belly_back"), {C::sac}, 14, 9);
        blob(m, {0.0f, 5.6f, -10.4f}, {1.2f, 1.1f, 1.0f}, body.on("Bip_belly_back_end"), {C::sac}, 10, 6);
    }
    if (body.wants("sackmback")) {
        blob(body.part("sackmback", "Bip_belly_main"), {0.0f, 5.3f, -1.5f}, {2.0f, 1.5f, 2.0f},
             body.on("Bip_belly_main"), {C::sac}, 12, 7);
    }
    if (body.wants("sackmfront")) {
        blob(body.part("sackmfront", "Bip_belly_mid"), {0.0f, 4.9f, 0.9f}, {1.7f, 1.4f, 1.6f}, body.on("Bip_belly_mid"),
             {C::sac}, 12, 7);
    }
    if (body.wants("sackfront")) {
        // The front sack hangs from under the body to the ground, its opening low at the front.
        SLookMesh& m = body.part("sackfront", "Bip_belly_front");
        tube(m, {0.0f, 4.6f, 1.6f}, {0.0f, 2.6f, 2.3f}, 0.8f, 1.2f, body.mix("Bip_belly_front", 0.6f, "Bip_belly_mid"),
             body.on("Bip_belly_front"), {C::sac}, ECap::round, ECap::flat, 1.0f, 12);
        blob(m, {0.0f, 1.6f, 2.5f}, {1.3f, 1.4f, 1.0f}, body.on("Bip_belly_front"), {C::sac}, 12, 7);
        const SVec hole = body.at("Bip_belly_front_hole");
        const SSkin rim = body.mix("Bip_belly_front_hole", 0.7f, "Bip_belly_front_end");
        torus(m, hole, unit({0.0f, -0.6f, 0.8f}), 0.45f, 0.15f, rim, {C::orifice}, 12, 6);
        blob(m, add(hole, {0.0f, 0.05f, -0.05f}), {0.4f, 0.3f, 0.4f}, body.on("Bip_belly_front_hole"),
             {C::orifice, 0.3f, 0.3f, 0.7f, 0.7f}, 8, 5);
    }
}

}  // namespace creaturerig::look
