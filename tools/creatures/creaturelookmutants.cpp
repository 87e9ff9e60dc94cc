// The mutate's looks and the reaches of its strikes.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The mutate: a hunched, lop-sided mutant in torn trousers, its right arm ending in a clawed hand
// with one long tentacle, its swollen left arm in a palm of five tentacles hanging to its knees, a
// growth on its skull over a lipless face and a hump on its back; "mutate_2" is the same body with
// a stump of a tail.
namespace creaturerig::look {

namespace {

using C = ELookCell;

constexpr float kPi = 3.14159265f;

// A negative sx picks the left side and anything else the right: boneOf("Hand", -1) gives "Bip01 L
// Hand".
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// A tapering chain through the points, the skins blended along it link by link.
void chain(SLookMesh& m, const std::vector<SVec>& points, const float r0, const float r1, const std::vector<SSkin>& skins,
           const SCellRect& rect, const int32_t segments = 8) {
    // Needs at least one point, and one skin for each point; a single point has no links and draws
    // nothing.
    const size_t links = points.size() - 1;
    for (size_t i = 0; i < links; ++i) {
        // The radius falls evenly by link number, not by length. From 0.11 to 0.02 over four
        // links, the first link runs from 0.11 to 0.0875.
        const float t0 = static_cast<float>(i) / static_cast<float>(links);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(links);
        // Neighbouring links meet with the same point, radius and skin, so they stay joined when
        // the bones move, and the round caps fill the outside of the bend.
        tube(m, points[i], points[i + 1], r0 + (r1 - r0) * t0, r0 + (r1 - r0) * t1, skins[i], skins[i + 1], rect,
             ECap::round, ECap::round, 1.0f, segments);
    }
}

// The left hand's five tentacles: the bones along each, from the palm out. The fourth starts at
// the finger bone the class strikes from.
const std::vector<std::vector<const char*>>& leftTentacles() {
    // The order matters: the index sets the tentacle's angle round the palm, its part name (index
    // 0 is "ltent1") and the special case for index 3 in leftTentacleStep. placeMutateStrikes
    // compares against the lower-case "bip01 L Finger22", so the two spellings must stay alike.
    static const std::vector<std::vector<const char*>> tentacles = {
        {"Bip01 L Finger0", "Bip01 L Finger01", "Bip01 L Finger02", "Bip01 L Finger02end1"},
        {"Bip01 L Finger1", "Bip01 L Finger11", "Bip01 L Finger12"},
        {"Bip01 L Finger2", "Bip01 L Finger21"},
        {"bip01 L Finger22", "Bip01 L Finger22end1"},
        {"Bip01 L Finger02end2", "Bip01 L Finger22end2"}};
    return tentacles;
}

// A point along a left tentacle (t 0 at the palm, 1 at the tip): hanging, spread round the palm
// and curling forward at the end.
SVec leftTentaclePoint(const size_t i, const float t) {
    // The five stand 72 degrees apart, turned by 0.6 radians, on a ring of radius 0.12. Its centre
    // is given in numbers, not read from the hand bone, so it has to be changed along with the
    // hand's rest place.
    const float a = 2.0f * kPi * static_cast<float>(i) / 5.0f + 0.6f;
    const SVec out = {std::cos(a), 0.0f, std::sin(a)};
    const SVec base = {-0.8f + 0.12f * out[0], 2.44f, 0.48f + 0.12f * out[2]};
    // Spread and drop grow evenly with t, but the forward curl grows with its square: halfway down
    // it has made only 0.11 of its 0.45. Tentacle 0 ends near {-0.41, 0.99, 1.20}.
    return add(base, add(scale(out, 0.35f * t), {0.0f, -1.45f * t, 0.45f * t * t}));
}

// Where a left tentacle's bone sits along it (the fourth's first bone is the rig's strike point).
float leftTentacleStep(const size_t i, const size_t j) {
    const size_t n = leftTentacles()[i].size();
    // Four bones sit at 0.2, 0.4, 0.6 and 0.8, leaving 0 for the palm and 1 for the tip. The
    // fourth tentacle's first bone is at 0 itself, and buildMutateArm tests for that.
    return i == 3 ? (j == 0 ? 0.0f : 0.6f) : static_cast<float>(j + 1) / static_cast<float>(n + 1);
}

// Finger0 and Finger2 with their joints carry the claws, Finger1 the long tentacle.
// placeMutateStrikes also takes from here the bones that travel with the right hand, so a bone
// added here joins the strike too.
const std::vector<std::pair<const char*, SVec>>& rightHandPlaces() {
    static const std::vector<std::pair<const char*, SVec>> places = {
        {"Bip01 R Finger0", {0.68f, 2.35f, 0.68f}},  {"Bip01 R Finger01", {0.65f, 2.12f, 0.82f}},
        {"Bip01 R Finger02", {0.63f, 1.9f, 0.9f}},   {"Bip01 R Finger2", {0.95f, 2.35f, 0.66f}},
        {"Bip01 R Finger21", {0.98f, 2.12f, 0.8f}},  {"Bip01 R Finger22", {1.0f, 1.9f, 0.88f}},
        {"Bip01 R Finger1", {0.82f, 2.22f, 0.6f}},   {"Bip01 R Finger11", {0.85f, 1.6f, 0.8f}},
        {"Bip01 R Finger12", {0.86f, 1.0f, 1.1f}}};
    return places;
}

// Builds the body's middle from pelvis to jaw, each part only if it is wanted. Neighbouring parts
// overlap and blend between the bones they share, to keep the seams closed when the spine bends.
void buildMutateTrunk(CLookBody& body) {
    const SSkin pelvis = body.on("Bip01 Pelvis");
    const SSkin spine = body.on("Bip01 Spine");
    const SSkin spine1 = body.on("Bip01 Spine1");
    const SSkin spine2 = body.on("Bip01 Spine2");
    const SSkin head = body.on("Bip01 Head");
    if (body.wants("waist")) {
        SLookMesh& m = body.part("waist", "Bip01 Pelvis");
        lathe(m, {{{0.0f, 1.85f, 0.0f}, 0.55f, 0.42f, 1.0f, pelvis},
                  {{0.0f, 2.4f, 0.0f}, 0.62f, 0.46f, 0.5f, pelvis},
                  {{0.0f, 2.95f, 0.03f}, 0.6f, 0.46f, 0.0f, mixSkins(pelvis, spine, 0.5f)}},
              {C::trousers}, ECap::round, ECap::flat, 12);
        box(m, {0.0f, 2.78f, 0.47f}, {0.12f, 0.09f, 0.03f}, pelvis, {C::gold});
        // Asks for the bone rather than the look's name; mutatePlaces places the tail only for
        // "mutate_2". The tail starts inside the waist, and its tip, having no bone, follows Bip01
        // Tail1.
        if (body.hasBone("Bip01 Tail")) {
            chain(m, {{0.0f, 2.35f, -0.3f}, body.at("Bip01 Tail"), body.at("Bip01 Tail1"), {0.0f, 0.9f, -1.25f}}, 0.2f,
                  0.03f, {pelvis, body.on("Bip01 Tail"), body.on("Bip01 Tail1"), body.on("Bip01 Tail1")}, {C::sore});
        }
    }
    if (body.wants("torso3")) {
        // The lowest ring is at 2.8, below the waist's top at 2.95, and takes part of its skin
        // from the pelvis, so the two stay overlapped as the body leans.
        lathe(body.part("torso3", "Bip01 Spine"),
              {{{0.0f, 2.8f, 0.03f}, 0.56f, 0.45f, 1.0f, mixSkins(spine, pelvis, 0.4f)},
               {{0.0f, 3.25f, 0.1f}, 0.66f, 0.56f, 0.5f, spine},
               {{0.0f, 3.7f, 0.06f}, 0.66f, 0.5f, 0.0f, mixSkins(spine1, spine, 0.3f)}},
              {C::sore}, ECap::round, ECap::round, 12);
    }
    // The chest in two halves: the left swollen, with the hump on its back.
    if (body.wants("torso2")) {
        SLookMesh& m = body.part("torso2", "Bip01 Spine2");
        blob(m, {-0.3f, 4.0f, 0.0f}, {0.52f, 0.56f, 0.48f}, mixSkins(spine2, spine1, 0.3f), {C::sore}, 12, 7);
        blob(m, {-0.62f, 4.25f, -0.05f}, {0.3f, 0.28f, 0.3f}, body.mix("Bip01 L Clavicle", 0.6f, "Bip01 Spine2"),
             {C::sore}, 10, 6);
        blob(m, {-0.15f, 4.25f, -0.38f}, {0.42f, 0.38f, 0.28f}, spine2, {C::flesh}, 10, 6);
    }
    if (body.wants("torso1")) {
        SLookMesh& m = body.part("torso1", "Bip01 Spine2");
        blob(m, {0.28f, 4.0f, 0.05f}, {0.5f, 0.52f, 0.45f}, mixSkins(spine2, spine1, 0.3f), {C::sore}, 12, 7);
        blob(m, {0.6f, 4.2f, -0.05f}, {0.26f, 0.25f, 0.28f}, body.mix("Bip01 R Clavicle", 0.6f, "Bip01 Spine2"),
             {C::sore}, 10, 6);
        // The neck belongs to the right half of the chest, so it comes and goes with torso1. It
        // ends at 4.85, inside the head, whose underside is at 4.71.
        tube(m, {0.0f, 4.3f, 0.02f}, {0.02f, 4.85f, 0.22f}, 0.23f, 0.2f, body.mix("Bip01 Neck", 0.6f, "Bip01 Spine2"),
             body.mix("Bip01 Head", 0.6f, "Bip01 Neck"), {C::sore}, ECap::round, ECap::round, 1.0f, 10);
    }
    if (body.wants("head2")) {
        blob(body.part("head2", "Bip01 Head"), {0.0f, 5.05f, 0.35f}, {0.3f, 0.34f, 0.32f}, head, {C::mutantFace}, 12, 8);
    }
    if (body.wants("head1")) {
        SLookMesh& m = body.part("head1", "Bip01 Head");
        blob(m, {0.1f, 5.33f, 0.2f}, {0.27f, 0.2f, 0.27f}, head, {C::flesh}, 10, 6);
        blob(m, {-0.14f, 5.28f, 0.08f}, {0.16f, 0.13f, 0.16f}, head, {C::sore}, 8, 5);
    }
    if (body.wants("jaw")) {
        SLookMesh& m = body.part("jaw", "Bip01 Head");
        tube(m, {0.0f, 4.8f, 0.28f}, {0.0f, 4.74f, 0.62f}, 0.17f, 0.12f, head, head, {C::sore}, ECap::round,
             ECap::round, 0.6f, 10);
        for (const float x : {-0.1f, -0.04f, 0.04f, 0.1f}) {
            tube(m, {x, 4.8f, 0.6f}, {x * 1.1f, 4.92f, 0.63f}, 0.022f, 0.006f, head, head, {C::claw}, ECap::flat,
                 ECap::round, 1.0f, 5);
        }
    }
}

// Builds one arm, sx -1 for the left and 1 for the right. Both share the upper arm, forearm and
// palm code; the right then gets its claws and one tentacle, the left its five.
void buildMutateArm(CLookBody& body, const float sx) {
    const std::string clavicle = boneOf("Clavicle", sx);
    const std::string upper = boneOf("UpperArm", sx);
    const std::string fore = boneOf("Forearm", sx);
    const std::string hand = boneOf("Hand", sx);
    const bool left = sx < 0.0f;
    // Scales radii, not lengths: the left arm starts with a radius of 0.26 against the right's
    // 0.2, while the joints stay on their bones.
    const float thick = left ? 1.3f : 1.0f;
    const std::string arm = left ? "larm" : "rarm";
    const std::string forearm = left ? "l4arm" : "r4arm";
    const std::string palm = left ? "lhand" : "rhand";
    if (body.wants(arm)) {
        SLookMesh& m = body.part(arm, upper);
        tube(m, body.at(upper), body.at(fore), 0.2f * thick, 0.16f * thick, body.mix(upper, 0.7f, clavicle),
             body.mix(upper, 0.5f, fore), {C::sore}, ECap::round, ECap::round, 1.0f, 10);
        if (left) {
            blob(m, lerp(body.at(upper), body.at(fore), 0.4f), {0.22f, 0.26f, 0.24f}, body.on(upper), {C::flesh}, 10, 6);
        }
    }
    if (body.wants(forearm)) {
        tube(body.part(forearm, fore), body.at(fore), body.at(hand), 0.16f * thick, 0.12f * thick,
             body.mix(fore, 0.6f, upper), body.mix(fore, 0.5f, hand), {C::sore}, ECap::round, ECap::round, 1.0f, 10);
    }
    if (body.wants(palm)) {
        SLookMesh& m = body.part(palm, hand);
        blob(m, add(body.at(hand), {0.0f, -0.04f, 0.04f}), {0.15f * thick, 0.12f, 0.15f * thick}, body.on(hand),
             {C::sore}, 10, 6);
        if (!left) {
            // Two hooked claws.
            for (const char* const f : {"Bip01 R Finger0", "Bip01 R Finger2"}) {
                const std::string a = f;
                const std::string b = a + "1";
                const std::string c = a + "2";
                chain(m, {body.at(hand), body.at(a), body.at(b), body.at(c)}, 0.06f, 0.008f,
                      {body.on(hand), body.on(a), body.on(b), body.on(c)}, {C::claw}, 6);
            }
        }
    }
    if (!left && body.wants("rtent")) {
        SLookMesh& m = body.part("rtent", "Bip01 R Finger1");
        // The tentacle runs on past its last bone to this point, which has no bone and so moves
        // with Finger12. From that bone's place at {0.86, 1.0, 1.1} it comes to {0.81, 0.55, 1.6}.
        const SVec tip = add(body.at("Bip01 R Finger12"), {-0.05f, -0.45f, 0.5f});
        chain(m, {add(body.at(hand), {0.0f, -0.05f, 0.05f}), body.at("Bip01 R Finger1"), body.at("Bip01 R Finger11"),
                  body.at("Bip01 R Finger12"), tip},
              0.11f, 0.02f,
              {body.on(hand), body.on("Bip01 R Finger1"), body.on("Bip01 R Finger11"), body.on("Bip01 R Finger12"),
               body.on("Bip01 R Finger12")},
              {C::tentacle});
    }
    if (left) {
        for (size_t i = 0; i < leftTentacles().size(); ++i) {
            const std::string part = "ltent" + std::to_string(i + 1);
            if (!body.wants(part)) {
                continue;
            }
            const std::vector<const char*>& bones = leftTentacles()[i];
            SLookMesh& m = body.part(part, bones.front());
            std::vector<SVec> points;
            std::vector<SSkin> skins;
            // Tentacles whose first bone lies off the palm get a starting point there that moves
            // with the hand. The fourth's first bone is already there, and a second point would
            // make a link of no length. The first tentacle thus has six points, the fourth three.
            if (leftTentacleStep(i, 0) > 0.0f) {
                points.push_back(leftTentaclePoint(i, 0.0f));
                skins.push_back(body.on(hand));
            }
            for (const char* const bone : bones) {
                points.push_back(body.at(bone));
                skins.push_back(body.on(bone));
            }
            points.push_back(leftTentaclePoint(i, 1.0f));
            skins.push_back(body.on(bones.back()));
            chain(m, points, 0.075f, 0.015f, skins, {C::tentacle});
        }
    }
}

void buildMutateLeg(CLookBody& body, const float sx) {
    const std::string thigh = boneOf("Thigh", sx);
    const std::string calf = boneOf("Calf", sx);
    const std::string foot = boneOf("Foot", sx);
    const std::string toe = boneOf("Toe0", sx);
    const std::string upper = sx < 0.0f ? "lthigh" : "rthigh";
    const std::string lower = sx < 0.0f ? "lshin" : "rshin";
    if (body.wants(upper)) {
        // Starts 0.1 above the hip bone and blends with the pelvis, so the top of the leg stays in
        // the waist when it swings.
        tube(body.part(upper, thigh), add(body.at(thigh), {0.0f, 0.1f, 0.0f}), body.at(calf), 0.28f, 0.2f,
             body.mix(thigh, 0.8f, "Bip01 Pelvis"), body.mix(calf, 0.5f, thigh), {C::trousers}, ECap::round,
             ECap::round, 1.0f, 10);
    }
    if (body.wants(lower)) {
        SLookMesh& m = body.part(lower, calf);
        tube(m, body.at(calf), body.at(foot), 0.19f, 0.12f, body.mix(calf, 0.6f, thigh), body.mix(foot, 0.6f, calf),
             {C::sore}, ECap::round, ECap::round, 1.0f, 10);
        tube(m, add(body.at(foot), {0.0f, -0.08f, -0.15f}), add(body.at(toe), {0.0f, 0.0f, 0.08f}), 0.13f, 0.1f,
             body.on(foot), body.on(toe), {C::sore}, ECap::round, ECap::round, 0.7f, 8);
        for (const float spread : {-0.07f, 0.0f, 0.07f}) {
            const SVec base = add(body.at(toe), {spread, 0.0f, 0.12f});
            // The side claws splay: a spread of 0.07 at the base becomes 0.105 at the tip, while
            // the middle one points straight ahead.
            tube(m, base, add(base, {spread * 0.5f, -0.04f, 0.14f}), 0.03f, 0.006f, body.on(toe), body.on(toe),
                 {C::claw}, ECap::flat, ECap::round, 1.0f, 5);
        }
    }
}

}  // namespace

// Lists the rest places this look sets itself, each bone once. The upper arms, hands, thighs and
// calves, which the builders also use, are not among them and have to come from the rig.
std::vector<std::pair<std::string, SVec>> mutatePlaces(const std::string& look) {
    std::vector<std::pair<std::string, SVec>> places = {{"Bip01 Neck", {0.0f, 4.55f, 0.15f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        places.emplace_back(boneOf("Clavicle", sx), onSide({0.3f, 4.25f, 0.0f}, sx));
        places.emplace_back(boneOf("Foot", sx), onSide({0.42f, 0.22f, -0.05f}, sx));
        places.emplace_back(boneOf("Toe0", sx), onSide({0.42f, 0.07f, 0.42f}, sx));
    }
    for (const auto& [bone, at] : rightHandPlaces()) {
        places.emplace_back(bone, at);
    }
    for (size_t i = 0; i < leftTentacles().size(); ++i) {
        for (size_t j = 0; j < leftTentacles()[i].size(); ++j) {
            // buildMutateArm takes the palm and tip points from the same curve, so bones and mesh
            // lie on one line; a change to the curve moves both.
            places.emplace_back(leftTentacles()[i][j], leftTentaclePoint(i, leftTentacleStep(i, j)));
        }
    }
    if (look == "mutate_2") {
        places.emplace_back("Bip01 Tail", SVec{0.0f, 2.1f, -0.6f});
        places.emplace_back("Bip01 Tail1", SVec{0.0f, 1.4f, -1.05f});
    }
    return places;
}

// Sets the child links first, then draws the trunk and both sides. The look's name is not needed:
// the tail depends on whether its bone is there.
void buildMutate(CLookBody& body, const std::string&) {
    body.setFleshCell(C::sore);
    body.setChild("Bip01 Pelvis", "Bip01 Spine");
    body.setChild("Bip01 Spine", "Bip01 Spine1");
    body.setChild("Bip01 Spine1", "Bip01 Spine2");
    body.setChild("Bip01 Spine2", "Bip01 Neck");
    body.setChild("Bip01 Neck", "Bip01 Head");
    body.setChild("Bip01 Tail", "Bip01 Tail1");
    for (const float sx : {-1.0f, 1.0f}) {
        body.setChild(boneOf("Clavicle", sx), boneOf("UpperArm", sx));
        body.setChild(boneOf("UpperArm", sx), boneOf("Forearm", sx));
        body.setChild(boneOf("Forearm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
        body.setChild(boneOf("Calf", sx), boneOf("Foot", sx));
        body.setChild(boneOf("Foot", sx), boneOf("Toe0", sx));
    }
    buildMutateTrunk(body);
    for (const float sx : {-1.0f, 1.0f}) {
        buildMutateArm(body, sx);
        buildMutateLeg(body, sx);
    }
}

// Turns each motion's keys from points in the model's space into offsets from the bones' rest
// places. It must run once only, after the rest places are final: a second pass would subtract
// them again and spread the hands' keys anew.
void placeMutateStrikes(SCreatureRigDesc& rig) {
    // The rig keys each striking bone at its point in the model's space; here the hand and all its
    // fingers and tentacles go there together, the forearm just short of it along the arm.
    const auto rest = [&](const std::string& bone) { return lookRestPoint(rig, rigBoneIndex(rig, bone)); };
    std::vector<std::string> rightHand = {"Bip01 R Hand"};
    for (const auto& [bone, at] : rightHandPlaces()) {
        rightHand.emplace_back(bone);
    }
    // The first name in each list is the bone whose key moves the whole group, so it must stay in
    // front. Here that is the finger bone: a key on "Bip01 L Hand" would move the hand alone.
    std::vector<std::string> leftHand = {"bip01 L Finger22", "Bip01 L Hand"};
    for (const std::vector<const char*>& tentacle : leftTentacles()) {
        for (const char* const bone : tentacle) {
            // It already stands at the front; adding it again would give that bone two keys for
            // one frame.
            if (std::string(bone) != "bip01 L Finger22") {
                leftHand.emplace_back(bone);
            }
        }
    }
    for (SStateMotion& m : rig.motions) {
        std::vector<SBoneKey> keys;
        for (const SBoneKey& key : m.boneKeys) {
            const std::vector<std::string>* group = nullptr;
            if (key.bone == rightHand.front()) {
                group = &rightHand;
            } else if (key.bone == leftHand.front()) {
                group = &leftHand;
            }
            if (group != nullptr) {
                // One offset, measured at the striking bone, goes to the whole group, so the hand
                // keeps its shape. A key 0.5 above and 1.2 ahead of the rest place moves each of
                // them by {0, 0.5, 1.2}.
                const SVec delta = sub(key.at, rest(key.bone));
                for (const std::string& bone : *group) {
                    if (rigBoneIndex(rig, bone) >= 0) {
                        keys.push_back({bone, key.frame, delta});
                    }
                }
            } else if (key.bone == "Bip01 R Forearm" || key.bone == "Bip01 L Forearm") {
                const std::string upper = key.bone == "Bip01 R Forearm" ? "Bip01 R UpperArm" : "Bip01 L UpperArm";
                // The forearm goes 85 per cent of the way from the shoulder's rest place to the
                // keyed point: with the shoulder at height 4 and the key at 2, to 2.3. Any move of
                // the upper arm is not counted.
                keys.push_back({key.bone, key.frame, sub(lerp(rest(upper), key.at, 0.85f), rest(key.bone))});
            } else if (rigBoneIndex(rig, key.bone) >= 0) {
                // Any other bone moves alone, and keys for bones the rig does not have are
                // dropped.
                keys.push_back({key.bone, key.frame, sub(key.at, rest(key.bone))});
            }
        }
        m.boneKeys = keys;
    }
}

}  // namespace creaturerig::look
