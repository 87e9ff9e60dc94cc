// The looks of the mauler, the daemite and the daemite cluster.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The brutes of the swamps: the mauler, a hunched grey giant with one great eye and long arms
// reaching ahead to its clawed hands; the daemite, a small crawling thing of raw flesh on two arms
// with a segmented tail arched over its back; the cluster, daemites grown together into one mound.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// The capitals of the stem matter: this file's mauler uses "Forearm" where the great bat's bones
// say "ForeArm", and a name spelled the other way is not found.
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// The side comes from sx alone, whatever the sign of the given x, so left and right stay exact
// mirrors unless a caller varies y or z by side.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

}  // namespace

// The list gives the joints between bones that buildMauler also reads, such as the upper arm, hand
// and thigh, but not those bones themselves. Their places come from the body's rest array, so the
// two sets have to agree or the limbs kink.
std::vector<std::pair<std::string, SVec>> maulerPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip01 Pelvis", {0.0f, 2.8f, 0.0f}},  {"Bip01 Spine", {0.0f, 3.6f, 0.0f}},
        {"Bip01 Spine2", {0.0f, 5.4f, 0.1f}},  {"Bip01 Neck", {0.0f, 6.2f, 0.3f}},
        {"Bip01 Brow", {0.0f, 7.45f, 0.95f}},  {"Bip01 Ulip", {0.0f, 6.75f, 1.05f}},
        {"Bip01 Cornerlip", {0.0f, 6.7f, 1.0f}}, {"Bip01 Llip", {0.0f, 6.6f, 1.0f}},
        {"Bip01 Jaw", {0.0f, 6.7f, 0.6f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        // The arms are not mirrored: the right hand reaches to z 6.5 and the left to 4.5, and the
        // elbows follow at 3.2 and 2.2. This point is not added as a hand bone; it serves to place
        // the fingers.
        const SVec hand = sx < 0.0f ? SVec{-0.8f, 4.0f, 4.5f} : SVec{0.8f, 4.0f, 6.5f};
        places.emplace_back(boneOf("Clavicle", sx), onSide({0.6f, 5.8f, 0.0f}, sx));
        places.emplace_back(boneOf("Forearm", sx), onSide({1.7f, 4.5f, sx < 0.0f ? 2.2f : 3.2f}, sx));
        for (const char* const finger : {"Finger0", "Finger01", "Finger1", "Finger11", "Finger2", "Finger21"}) {
            // All six finger bones of a hand share one place just ahead of it, on the left (-0.8,
            // 3.9, 4.85), because the look draws no separate fingers for them to bend.
            places.emplace_back(boneOf(finger, sx), add(hand, {0.0f, -0.1f, 0.35f}));
        }
        places.emplace_back(boneOf("Calf", sx), onSide({0.85f, 1.35f, 0.25f}, sx));
        places.emplace_back(boneOf("Foot", sx), onSide({0.85f, 0.3f, 0.0f}, sx));
        places.emplace_back(boneOf("Toe0", sx), onSide({0.85f, 0.1f, 0.5f}, sx));
    }
    return places;
}

// The torso and most of the head are literals, while the eye and the limbs are drawn between rest
// places. A change to the spine's places has to be carried into the literals by hand.
void buildMauler(CLookBody& body) {
    body.setFleshCell(C::sore);
    for (const float sx : {-1.0f, 1.0f}) {
        body.setChild(boneOf("UpperArm", sx), boneOf("Forearm", sx));
        body.setChild(boneOf("Forearm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
        body.setChild(boneOf("Calf", sx), boneOf("Foot", sx));
    }
    body.setChild("Bip01 Spine1", "Bip01 Spine2");
    body.setChild("Bip01 Neck", "Bip01 Head");
    if (body.wants("torso")) {
        SLookMesh& m = body.part("torso", "Bip01 Spine1");
        // The rings run upwards from the hips to the shoulders, and their weights pass from pelvis
        // to spine to neck in the same order. Neighbouring rings have a bone in common, so the
        // hunched back bends smoothly although it is a single part.
        std::vector<SRing> rings = {
            {{0.0f, 2.3f, 0.0f}, 0.95f, 0.7f, 1.0f, body.on("Bip01 Pelvis")},
            {{0.0f, 3.2f, 0.05f}, 1.1f, 0.85f, 0.75f, body.mix("Bip01 Pelvis", 0.5f, "Bip01 Spine")},
            {{0.0f, 4.3f, 0.15f}, 1.3f, 1.0f, 0.5f, body.mix("Bip01 Spine1", 0.7f, "Bip01 Spine")},
            {{0.0f, 5.3f, 0.2f}, 1.45f, 0.95f, 0.25f, body.mix("Bip01 Spine2", 0.7f, "Bip01 Spine1")},
            {{0.0f, 6.1f, 0.15f}, 1.0f, 0.7f, 0.0f, body.mix("Bip01 Spine2", 0.6f, "Bip01 Neck")}};
        lathe(m, rings, {C::sore}, ECap::round, ECap::round, 14);
        // The hump of the neck carrying the head forward.
        tube(m, {0.0f, 5.9f, 0.1f}, {0.0f, 6.7f, 0.55f}, 0.55f, 0.45f, body.on("Bip01 Neck"),
             body.mix("Bip01 Head", 0.6f, "Bip01 Neck"), {C::sore}, ECap::round, ECap::round, 1.0f, 12);
    }
    if (body.wants("head")) {
        SLookMesh& m = body.part("head", "Bip01 Head");
        blob(m, {0.0f, 7.0f, 0.65f}, {0.55f, 0.55f, 0.6f}, body.on("Bip01 Head"), {C::sore}, 12, 7);
        // The heavy brow, the jaw with its tusks.
        tube(m, {-0.45f, 7.38f, 0.95f}, {0.45f, 7.38f, 0.95f}, 0.14f, 0.14f, body.on("Bip01 Head"),
             body.on("Bip01 Head"), {C::sore}, ECap::round, ECap::round, 0.8f, 8);
        // The jaw and its tusks are weighted to the head, so they turn with the skull; moving
        // "Bip01 Jaw" alone does not open them.
        tube(m, {0.0f, 6.65f, 0.45f}, {0.0f, 6.6f, 1.15f}, 0.4f, 0.3f, body.on("Bip01 Head"), body.on("Bip01 Head"),
             {C::sore}, ECap::round, ECap::round, 0.6f, 10);
        for (const float sx : {-1.0f, 1.0f}) {
            tube(m, {sx * 0.22f, 6.75f, 1.2f}, {sx * 0.28f, 7.05f, 1.32f}, 0.06f, 0.008f, body.on("Bip01 Head"),
                 body.on("Bip01 Head"), {C::claw}, ECap::flat, ECap::round, 1.0f, 6);
        }
    }
    if (body.wants("eye")) {
        SLookMesh& m = body.part("eye", "Bip01 Eye");
        // The eye is drawn at its own bone's rest place and rides that bone, so it can turn apart
        // from the head and moves with any change to that place.
        blob(m, body.at("Bip01 Eye"), {0.24f, 0.2f, 0.12f}, body.on("Bip01 Eye"), {C::lens}, 10, 6);
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string upper = boneOf("UpperArm", sx);
        const std::string fore = boneOf("Forearm", sx);
        const std::string hand = boneOf("Hand", sx);
        const std::string arm = sx < 0.0f ? "larm" : "rarm";
        if (body.wants(arm)) {
            // Upper arm, forearm, hand and claws go into one mesh that is recorded under the upper
            // arm. The weights, not that recorded bone, make the lower pieces follow the elbow and
            // the wrist.
            SLookMesh& m = body.part(arm, upper);
            tube(m, body.at(upper), body.at(fore), 0.5f, 0.38f, body.mix(upper, 0.7f, "Bip01 Spine2"),
                 body.mix(upper, 0.5f, fore), {C::sore}, ECap::round, ECap::round, 1.0f, 12);
            // The forearm starts with the radius the upper arm ends with, 0.38, and both ends are
            // round, so the elbow stays filled when it bends. Mixed weights on both sides of the
            // joint soften the fold.
            tube(m, body.at(fore), body.at(hand), 0.38f, 0.3f, body.mix(fore, 0.6f, upper), body.mix(fore, 0.6f, hand),
                 {C::sore}, ECap::round, ECap::round, 1.0f, 12);
            blob(m, body.at(hand), {0.35f, 0.3f, 0.4f}, body.on(hand), {C::sore}, 10, 6);
            // The claws follow the line of the forearm, so they point the right way for both arms
            // in spite of their different reach. Elbow and hand need different places, or there is
            // no direction to take.
            const SVec dir = unit(sub(body.at(hand), body.at(fore)));
            for (const float spread : {-0.2f, 0.0f, 0.2f}) {
                const SVec base = add(body.at(hand), add(scale(dir, 0.3f), {spread, -0.05f, 0.0f}));
                // The spread is along the model's x and grows by half on the way: a claw rooted at
                // 0.2 ends at 0.3, before the forearm's own direction is added. The -0.3 hooks the
                // tips downwards.
                tube(m, base, add(base, add(scale(dir, 0.55f), {spread * 0.5f, -0.3f, 0.0f})), 0.08f, 0.01f,
                     body.on(hand), body.on(hand), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
            }
        }
        const std::string thigh = boneOf("Thigh", sx);
        const std::string calf = boneOf("Calf", sx);
        const std::string foot = boneOf("Foot", sx);
        const std::string leg = sx < 0.0f ? "lthigh" : "rthigh";
        if (body.wants(leg)) {
            // The part named for the thigh holds the whole leg down to the foot, so leaving it out
            // of a rig removes all three pieces.
            SLookMesh& m = body.part(leg, thigh);
            tube(m, body.at(thigh), body.at(calf), 0.55f, 0.42f, body.mix(thigh, 0.8f, "Bip01 Pelvis"),
                 body.mix(thigh, 0.5f, calf), {C::sore}, ECap::round, ECap::round, 1.0f, 12);
            tube(m, body.at(calf), body.at(foot), 0.42f, 0.3f, body.mix(calf, 0.6f, thigh), body.mix(calf, 0.6f, foot),
                 {C::sore}, ECap::round, ECap::round, 1.0f, 12);
            // With the foot bone resting at y 0.3, the heel's centre is at 0.25 and the toe's at
            // 0.18, so the foot slopes forward to the ground. It is wholly on the foot bone; the
            // toe bone does not bend it.
            tube(m, add(body.at(foot), {0.0f, -0.05f, -0.25f}), add(body.at(foot), {0.0f, -0.12f, 0.6f}), 0.3f, 0.24f,
                 body.on(foot), body.on(foot), {C::sore}, ECap::round, ECap::round, 0.7f, 10);
        }
    }
}

// The bones use two lower case prefixes, "bip d" and "bip01", which have to be kept as they are
// for the lookup to succeed. The waist, head, face, jaw and last tail bone are read by
// buildDaemite but take their places from the rest array.
std::vector<std::pair<std::string, SVec>> daemitePlaces() {
    return {{"bip d spine1", {0.0f, 1.0f, 0.0f}},   {"bip d spine2", {0.0f, 1.05f, 0.4f}},
            {"bip d spine3", {0.0f, 1.1f, 0.7f}},   {"bip d neck", {0.0f, 1.15f, 0.85f}},
            {"bip d tail1", {0.0f, 1.3f, -1.0f}},   {"bip d tail", {0.0f, 2.0f, -1.0f}},
            {"bip d tail3", {0.0f, 2.4f, 0.4f}},    {"bip01 brow", {0.0f, 1.4f, 1.3f}},
            {"bip01 Llip", {0.0f, 0.95f, 1.6f}},    {"bip01 Ulip", {0.0f, 1.1f, 1.6f}},
            {"bip d larm", {-0.3f, 1.0f, 0.65f}},   {"bip d lforearm", {-0.55f, 0.55f, 1.0f}},
            {"bip d rarm", {0.3f, 1.0f, 0.65f}},    {"bip d rforearm", {0.55f, 0.55f, 1.0f}}};
}

void buildDaemite(CLookBody& body) {
    body.setFleshCell(C::flesh);
    body.setChild("bip d waist", "bip d spine1");
    body.setChild("bip d larm", "bip d lforearm");
    body.setChild("bip d rarm", "bip d rforearm");
    const SVec waist = body.at("bip d waist");
    // The rows run from the waist to the neck, and each begins at the bone where the one before
    // ends. A piece is wholly on its own bone, so the trunk bends like beads on a string, and the
    // round ends overlap at the joints to keep it closed.
    const struct {
        const char* part;
        const char* bone;
        SVec from;
        SVec to;
        float r0;
        float r1;
    } torso[] = {{"torso1", "bip d spine1", waist, body.at("bip d spine1"), 0.35f, 0.42f},
                 {"torso2", "bip d spine2", body.at("bip d spine1"), body.at("bip d spine2"), 0.42f, 0.4f},
                 {"torso3", "bip d spine3", body.at("bip d spine2"), body.at("bip d spine3"), 0.4f, 0.3f},
                 {"neck", "bip d neck", body.at("bip d spine3"), add(body.at("bip01 head"), {0.0f, 0.0f, -0.15f}), 0.28f,
                  0.22f}};
    // The points were worked out for all rows beforehand, so a part the rig leaves out makes a gap
    // without moving its neighbours.
    for (const auto& row : torso) {
        if (body.wants(row.part)) {
            tube(body.part(row.part, row.bone), row.from, row.to, row.r0, row.r1, body.on(row.bone), body.on(row.bone),
                 {C::flesh}, ECap::round, ECap::round, 0.8f, 10);
        }
    }
    if (body.wants("head1")) {
        SLookMesh& m = body.part("head1", "bip01 head");
        blob(m, add(body.at("bip01 head"), {0.0f, 0.1f, 0.05f}), {0.28f, 0.24f, 0.3f}, body.on("bip01 head"), {C::flesh},
             10, 6);
        for (const float sx : {-1.0f, 1.0f}) {
            // The horns are literals while the skull follows its bone's rest place, so they have
            // to be shifted by hand if the head is moved.
            tube(m, {sx * 0.15f, 1.4f, 1.0f}, {sx * 0.3f, 1.7f, 0.8f}, 0.06f, 0.008f, body.on("bip01 head"),
                 body.on("bip01 head"), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
        }
    }
    if (body.wants("head2")) {
        SLookMesh& m = body.part("head2", "bip d face");
        blob(m, body.at("bip d face"), {0.22f, 0.16f, 0.2f}, body.on("bip d face"), {C::orifice}, 10, 6);
    }
    if (body.wants("jaw")) {
        SLookMesh& m = body.part("jaw", "bip01 jaw");
        // The bone is at the front tip of the jaw and the piece reaches 0.3 back from it, so the
        // teeth, placed round the bone, stand at the jaw's front edge.
        tube(m, add(body.at("bip01 jaw"), {0.0f, 0.0f, -0.3f}), body.at("bip01 jaw"), 0.18f, 0.1f, body.on("bip01 jaw"),
             body.on("bip01 jaw"), {C::flesh}, ECap::round, ECap::round, 0.6f, 8);
        // Here sx is an offset and not a side: it gives three teeth at x -0.06, 0 and 0.06.
        for (const float sx : {-1.0f, 0.0f, 1.0f}) {
            tube(m, add(body.at("bip01 jaw"), {sx * 0.06f, 0.05f, 0.0f}), add(body.at("bip01 jaw"), {sx * 0.06f, 0.2f, 0.04f}),
                 0.025f, 0.008f, body.on("bip01 jaw"), body.on("bip01 jaw"), {C::claw}, ECap::flat, ECap::round, 1.0f, 5);
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        // These names join the side letter to the limb, as in "bip d larm", so boneOf() cannot
        // build them.
        const std::string upper = sx < 0.0f ? "bip d larm" : "bip d rarm";
        const std::string fore = sx < 0.0f ? "bip d lforearm" : "bip d rforearm";
        const std::string arm = sx < 0.0f ? "larm" : "rarm";
        const std::string forearm = sx < 0.0f ? "l4arm" : "r4arm";
        if (body.wants(arm)) {
            tube(body.part(arm, upper), body.at(upper), body.at(fore), 0.14f, 0.1f, body.mix(upper, 0.7f, "bip d spine3"),
                 body.mix(upper, 0.5f, fore), {C::flesh}, ECap::round, ECap::round, 1.0f, 8);
        }
        if (body.wants(forearm)) {
            SLookMesh& m = body.part(forearm, fore);
            // There is no hand bone, so the end of the forearm is worked out from the elbow. On
            // the left (-0.55, 0.55, 1.0) gives (-0.65, 0.05, 1.35), and the claw from there ends
            // at y -0.01, which sets the daemite's weight on the floor.
            const SVec tip = add(body.at(fore), onSide({0.1f, -0.5f, 0.35f}, sx));
            tube(m, body.at(fore), tip, 0.1f, 0.06f, body.mix(fore, 0.6f, upper), body.on(fore), {C::flesh},
                 ECap::round, ECap::round, 1.0f, 8);
            tube(m, tip, add(tip, {0.0f, -0.06f, 0.3f}), 0.05f, 0.008f, body.on(fore), body.on(fore), {C::claw},
                 ECap::round, ECap::round, 1.0f, 6);
        }
    }
    // The tail, six segments from the waist up and over the back to the sting above the head.
    const SVec path[7] = {waist, lerp(waist, body.at("bip d tail1"), 0.6f), body.at("bip d tail1"),
                          body.at("bip d tail"), lerp(body.at("bip d tail"), body.at("bip d tail3"), 0.5f),
                          body.at("bip d tail3"), body.at("bip d tail4")};
    // Six segments lie between the seven points of path, and bones[i] carries the one from path[i]
    // to path[i + 1]. The second and third both ride "bip d tail1", one on either side of its
    // joint, so they move as one stiff piece.
    const char* const bones[6] = {"bip d waist", "bip d tail1", "bip d tail1", "bip d tail", "bip d tail3", "bip d tail4"};
    for (int32_t i = 0; i < 6; ++i) {
        // Part names count from 1 and are not bone names: the part "tail1" is carried by the
        // waist, and "tail2" by the bone "bip d tail1".
        const std::string part = "tail" + std::to_string(i + 1);
        if (!body.wants(part)) {
            continue;
        }
        // The first segment goes from 0.26 to 0.23 and the second starts at 0.225, so each begins
        // 0.005 thinner than the last one ended. That small step marks the segments, and the round
        // ends cover the joint. The sixth goes from 0.085 to 0.055.
        const float r0 = 0.26f - 0.035f * static_cast<float>(i);
        SLookMesh& m = body.part(part, bones[i]);
        tube(m, path[i], path[i + 1], r0, r0 - 0.03f, body.on(bones[i]), body.on(bones[i]), {C::flesh}, ECap::round,
             ECap::round, 1.0f, 8);
        // The sting hangs down and forward from the last point of the path and belongs to the
        // sixth part, so a rig without "tail6" has no sting either.
        if (i == 5) {
            tube(m, path[6], add(path[6], {0.0f, -0.4f, 0.25f}), 0.08f, 0.008f, body.on(bones[i]), body.on(bones[i]),
                 {C::claw}, ECap::round, ECap::round, 1.0f, 6);
        }
    }
}

// ---- The daemite cluster ----
// Three daemites (a, b and c) stand upright fused at their bellies into one mound of flesh as
// tall as the heroine, their heads and clawed arms raised; seven more heads (d to j) grow out of
// the mound's face on short necks, so that all of it faces whoever comes before it.

namespace {

// A letter's position here sets its place in the fan, and buildCluster walks the same string. Both
// loops count to 7, so they have to change along with its length.
constexpr const char* kClusterHeads = "defghij";

// The letter stands between prefix and name: clusterBone('a', "body") gives "bip01 a_body".
std::string clusterBone(const char who, const char* const what) {
    return std::string("bip01 ") + who + "_" + what;
}

}  // namespace

std::vector<std::pair<std::string, SVec>> clusterPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"bip01 a_body", {-0.7f, 2.6f, 0.3f}}, {"bip01 a_head", {-0.75f, 4.3f, 0.5f}},
        {"bip01 b_body", {0.7f, 2.6f, 0.3f}},  {"bip01 b_head", {0.75f, 4.3f, 0.5f}},
        {"bip01 c_body", {0.0f, 2.9f, -0.3f}}, {"bip01 c_head", {0.0f, 4.7f, -0.1f}}};
    // The seven heads fan out over the mound's face, low and high in turn.
    for (int32_t i = 0; i < 7; ++i) {
        // The angle runs from -0.9 to 0.9 radians about straight ahead, with the fourth head, g,
        // exactly in the middle. d, f, h and j are the low ones with the longer reach, and e, g
        // and i the high ones. For d this gives about (-0.98, 2.0, 0.78).
        const float a = -0.9f + 1.8f * static_cast<float>(i) / 6.0f;
        const float reach = i % 2 == 0 ? 1.25f : 1.05f;
        const float height = i % 2 == 0 ? 2.0f : 3.3f;
        places.emplace_back(clusterBone(kClusterHeads[i], "head"), SVec{reach * std::sin(a), height, reach * std::cos(a)});
    }
    return places;
}

void buildCluster(CLookBody& body) {
    body.setFleshCell(C::flesh);
    // A daemite's head: the skull with its horns on head1, the mouth ahead of it on head2.
    const auto head = [&body](const char who, const SVec& ahead, const float size) {
        // ahead has to be a level vector of length 1, as it is multiplied straight into the
        // mouth's distance from the skull. size scales the whole head except the horn tips, which
        // stay at 0.008.
        const std::string bone = clusterBone(who, "head");
        const SVec at = body.at(bone);
        const std::string skull = std::string(1, who) + "_head1";
        const std::string mouth = std::string(1, who) + "_head2";
        if (body.wants(skull)) {
            SLookMesh& m = body.part(skull, bone);
            blob(m, at, {0.28f * size, 0.24f * size, 0.3f * size}, body.on(bone), {C::flesh}, 10, 6);
            for (const float sx : {-1.0f, 1.0f}) {
                // The horns are offset along the model's axes and not along ahead, so a head
                // facing sideways still has its horns to the left and right of the model; the
                // mouth alone shows where it faces.
                const SVec root = add(at, {sx * 0.15f * size, 0.15f * size, -0.05f * size});
                tube(m, root, add(root, {sx * 0.15f * size, 0.3f * size, -0.2f * size}), 0.06f * size, 0.008f,
                     body.on(bone), body.on(bone), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
            }
        }
        if (body.wants(mouth)) {
            blob(body.part(mouth, bone), add(at, scale(ahead, 0.3f * size)), {0.2f * size, 0.15f * size, 0.18f * size},
                 body.on(bone), {C::orifice}, 10, 6);
        }
    };
    for (const char who : {'a', 'b', 'c'}) {
        const std::string bodyBone = clusterBone(who, "body");
        const std::string headBone = clusterBone(who, "head");
        body.setChild(bodyBone, headBone);
        const SVec chest = body.at(bodyBone);
        // The foot is drawn in towards the middle: for a the chest at x -0.7 and z 0.3 gives a
        // foot at -0.42 and 0.18. The feet of a and b are then 0.84 apart with a radius of 0.85
        // each, so the three bases run together into one mound.
        const SVec foot = {chest[0] * 0.6f, 0.0f, chest[2] * 0.6f};
        const std::string torso = std::string(1, who) + "_torso";
        if (body.wants(torso)) {
            // Its share of the mound from the ground up, then the body up to the neck.
            SLookMesh& m = body.part(torso, bodyBone);
            tube(m, foot, chest, 0.85f, 0.48f, body.on(bodyBone), body.on(bodyBone), {C::flesh}, ECap::flat,
                 ECap::round, 0.9f, 12);
            // The neck stops three quarters of the way to the head, for a at about y 3.88 below a
            // skull centred at 4.3. Its upper end takes 0.4 of the head's weight, so the neck
            // leans after the head.
            tube(m, chest, lerp(chest, body.at(headBone), 0.75f), 0.48f, 0.26f, body.on(bodyBone),
                 body.mix(bodyBone, 0.6f, headBone), {C::flesh}, ECap::round, ECap::round, 0.8f, 10);
        }
        // Its face turned out of the mound.
        const SVec out = unit({chest[0], 0.0f, chest[2] + 0.4f});
        // The 0.4 added to z in out keeps the rear daemite facing forward: c has its chest at z
        // -0.3, which would point backwards, and becomes 0.1. For a the result is 45 degrees to
        // the left. These three heads are drawn 1.3 times the size of the others.
        head(who, out, 1.3f);
        for (const float sx : {-1.0f, 1.0f}) {
            const std::string arm = std::string(1, who) + (sx < 0.0f ? "_larm" : "_rarm");
            if (!body.wants(arm)) {
                continue;
            }
            // The arms have no bones of their own: shoulder, elbow, hand and claw are all worked
            // out from the chest and ride the body bone, so they sway with it in a fixed pose.
            SLookMesh& m = body.part(arm, bodyBone);
            const SVec shoulder = add(chest, {sx * 0.4f, 0.6f, 0.0f});
            // The arm goes partly along the facing and partly to its own side. For the left arm of
            // a, the shoulder at (-1.1, 3.2, 0.3) leads to an elbow near (-1.90, 3.55, 0.65) and a
            // hand near (-2.41, 3.05, 1.01), raised and bent downwards at the end.
            const SVec elbow = add(shoulder, add(scale(out, 0.5f), {sx * 0.45f, 0.35f, 0.0f}));
            const SVec hand = add(elbow, add(scale(out, 0.5f), {sx * 0.15f, -0.5f, 0.0f}));
            tube(m, shoulder, elbow, 0.15f, 0.11f, body.on(bodyBone), body.on(bodyBone), {C::flesh}, ECap::round,
                 ECap::round, 1.0f, 8);
            tube(m, elbow, hand, 0.11f, 0.07f, body.on(bodyBone), body.on(bodyBone), {C::flesh}, ECap::round,
                 ECap::round, 1.0f, 8);
            tube(m, hand, add(hand, add(scale(out, 0.3f), {0.0f, -0.1f, 0.0f})), 0.05f, 0.008f, body.on(bodyBone),
                 body.on(bodyBone), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
        }
    }
    for (int32_t i = 0; i < 7; ++i) {
        const char who = kClusterHeads[i];
        const std::string bone = clusterBone(who, "head");
        const SVec at = body.at(bone);
        // These heads face straight away from the mound's upright axis, so a head must not rest on
        // that axis, where there would be no direction to take.
        const SVec out = unit({at[0], 0.0f, at[2]});
        const std::string skull = std::string(1, who) + "_head1";
        // The neck grows out of the mound and goes with the head.
        if (body.wants(skull)) {
            // The neck shares the skull's part and bone. Its root, for d near (-0.44, 1.5, 0.35),
            // lies well inside the mound, so it can swing with the head without showing its end,
            // and it stops 0.15 short of the head's centre.
            tube(body.part(skull, bone), {at[0] * 0.45f, at[1] * 0.75f, at[2] * 0.45f}, sub(at, scale(out, 0.15f)),
                 0.22f, 0.15f, body.on(bone), body.on(bone), {C::flesh}, ECap::round, ECap::round, 0.9f, 8);
        }
        // The head goes on after the neck into the same mesh. The mouth has its own check inside
        // the call, so it is still drawn for a rig that leaves out the skull.
        head(who, out, 1.0f);
    }
}

}  // namespace creaturerig::look
