// The looks of Beliar and the daemite warrior.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The demons: Beliar, a horned giant of dark hide on hoofed hind legs, a glowing heart bared between
// the rib plates whose spikes jut ahead, a cape and long black hair, its left hand armoured with two
// long claws; the daemite warrior, a hulk of raw flesh and black plates with three heads on three
// necks, two great arms reaching ahead, small clawed limbs growing from its shoulders and necks, and
// three spined tails trailing behind.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// The sign of sx picks the side for the whole file: below zero gives the left bone, zero or above
// the right. boneOf("Calf", -1.0f) is "Bip01 L Calf". Callers pass -1 or 1, so one loop body
// serves both limbs.
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// The incoming x loses its sign before sx is applied, so a point may be written for either side
// and still lands on the wanted one: {1.55, 7.3, 0} with sx = -1 becomes {-1.55, 7.3, 0}. With sx
// of -1 or 1 the distance from the middle is kept; y and z pass through untouched.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// A body piece of rings stacked along y: centre height, half width, half depth, centre z and skin.
struct SSlab {
    // Slabs are listed from the lowest to the highest, since stack() takes the first as the bottom
    // and the last as the top.
    float y;
    float side;
    float front;
    float z;
    SSkin skin;
};

// Turns the slabs into rings centred on x = 0 and closes both ends with the same cap. Each ring
// also gets its fraction down the piece, 0 at the top and 1 at the bottom: in Beliar's torso, from
// 4.4 to 7.95, the ring at 5.9 gets 2.05 / 3.55, about 0.58. At least two slabs of different
// height are needed, as an empty list has no front or back and equal heights divide by zero.
void stack(SLookMesh& m, const std::vector<SSlab>& slabs, const SCellRect& rect, const ECap caps, const int32_t segments) {
    std::vector<SRing> rings;
    const float top = slabs.back().y;
    const float bottom = slabs.front().y;
    for (const SSlab& s : slabs) {
        rings.push_back({{0.0f, s.y, s.z}, s.side, s.front, (top - s.y) / (top - bottom), s.skin});
    }
    lathe(m, rings, rect, caps, caps, segments);
}

// A claw or spike: a tapering horn from the root toward the tip.
void horn(SLookMesh& m, const SVec& root, const SVec& tip, const float radius, const SSkin& skin) {
    // Both ends carry the same skin, so a horn moves rigidly and doesn't bend. The tip keeps a
    // radius of 0.004 instead of shrinking to nothing, and five segments are enough for so thin a
    // shape.
    tube(m, root, tip, radius, 0.004f, skin, skin, {C::claw}, ECap::round, ECap::round, 1.0f, 5);
}

}  // namespace

// ---- Beliar ----

std::vector<std::pair<std::string, SVec>> beliarPlaces() {
    // Each pair is a bone name and its place, with y up, z ahead and negative x to the left. Bones
    // on the middle line and the small paired ones are written out here; the limbs are mirrored in
    // the loop below. The names mix "Bip01" with "bip01" and "capeL1" with "capel2", and
    // buildBeliar spells them the same way, so a change of spelling has to be made in both.
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip01 Pelvis", {0.0f, 4.2f, 0.0f}},         {"Bip01 Spine", {0.0f, 4.8f, 0.0f}},
        {"Bip01 Spine1", {0.0f, 5.8f, 0.1f}},         {"Bip01 Spine2", {0.0f, 6.9f, 0.1f}},
        {"Bip01 Neck", {0.0f, 7.9f, 0.3f}},           {"Bip01 Head", {0.0f, 8.6f, 0.55f}},
        {"bip01 flap1", {0.0f, 3.95f, 0.7f}},         {"bip01 flap2", {0.0f, 3.95f, -0.7f}},
        {"bip01 heartbone01", {0.0f, 5.6f, 1.0f}},    {"bip01 heartbone02", {0.0f, 5.6f, 0.7f}},
        {"bip01 ribspike_R1", {0.62f, 5.95f, 1.0f}},  {"bip01 ribspike_R2", {0.7f, 5.15f, 0.95f}},
        {"bip01 ribspike_L1", {-0.62f, 5.95f, 1.0f}}, {"bip01 ribspike_L2", {-0.7f, 5.15f, 0.95f}},
        {"bip01 cape1", {0.0f, 7.45f, -0.8f}},        {"bip01 cape2", {0.0f, 4.9f, -1.05f}},
        {"bip01 capeL1", {-0.95f, 7.35f, -0.7f}},     {"bip01 capel2", {-1.2f, 4.9f, -0.9f}},
        {"bip01 capeR1", {0.95f, 7.35f, -0.7f}},      {"bip01 capeR2", {1.2f, 4.9f, -0.9f}},
        {"Bip01 mandible", {0.0f, 8.3f, 0.75f}},      {"Bip01 Lowlip", {0.0f, 8.38f, 1.0f}},
        {"Bip01 Corners", {0.0f, 8.52f, 0.95f}},      {"Bip01 Uplip", {0.0f, 8.62f, 1.02f}},
        {"Bip01 eyeBrow", {0.0f, 8.95f, 0.95f}},      {"bip01 hair1", {0.0f, 9.1f, -0.05f}},
        {"bip01 hair2", {0.0f, 7.7f, -0.55f}},        {"bip01 hairL1", {-0.35f, 9.0f, 0.0f}},
        {"bip01 hairL2", {-0.55f, 7.8f, -0.4f}},      {"bip01 hairR1", {0.35f, 9.0f, 0.0f}},
        {"bip01 hairR2", {0.55f, 7.8f, -0.4f}}};
    // Left comes first, then right, from one set of positive x values. The upper arm at 1.55 thus
    // gives -1.55 for the left bone and 1.55 for the right.
    for (const float sx : {-1.0f, 1.0f}) {
        places.emplace_back(boneOf("Thigh", sx), onSide({0.8f, 4.1f, 0.0f}, sx));
        places.emplace_back(boneOf("Calf", sx), onSide({0.9f, 2.55f, 0.6f}, sx));
        // The hind leg's zigzag comes from z: the knee stands ahead at 0.6, this joint lies behind
        // at -0.35, and the foot returns to 0.05. Lining them up would straighten the leg, and the
        // knee spike and the spur are placed from these same points.
        places.emplace_back(boneOf("HorseLink", sx), onSide({0.9f, 1.25f, -0.35f}, sx));
        places.emplace_back(boneOf("Foot", sx), onSide({0.9f, 0.35f, 0.05f}, sx));
        places.emplace_back(boneOf("Toe0", sx), onSide({0.9f, 0.12f, 0.85f}, sx));
        places.emplace_back(boneOf("Clavicle", sx), onSide({0.45f, 7.45f, 0.1f}, sx));
        places.emplace_back(boneOf("UpperArm", sx), onSide({1.55f, 7.3f, 0.0f}, sx));
        places.emplace_back(boneOf("Forearm", sx), onSide({2.0f, 5.75f, 0.2f}, sx));
        places.emplace_back(boneOf("Hand", sx), onSide({2.2f, 4.35f, 0.5f}, sx));
        places.emplace_back(boneOf("Finger0", sx), onSide({1.95f, 4.15f, 0.78f}, sx));
        places.emplace_back(boneOf("Finger01", sx), onSide({1.9f, 3.9f, 0.95f}, sx));
        places.emplace_back(boneOf("Finger1", sx), onSide({2.22f, 3.9f, 0.78f}, sx));
        places.emplace_back(boneOf("Finger11", sx), onSide({2.22f, 3.55f, 0.9f}, sx));
        places.emplace_back(boneOf("Finger2", sx), onSide({2.45f, 3.92f, 0.6f}, sx));
        places.emplace_back(boneOf("Finger21", sx), onSide({2.45f, 3.57f, 0.72f}, sx));
    }
    // The evil hand's two claws lie along the back of the left hand and reach ahead, their joints
    // far enough ahead that the claws, turned on her, reach a heroine standing against him.
    places.emplace_back("Bip01 L Finger02", SVec{-2.05f, 4.4f, 0.85f});
    // The joint lies 1.5 ahead of the claw's base (0.85 to 2.35), and buildBeliar adds a tip
    // nearly 2 further on, so the claw ends at about z = 4.34. These four bones exist on the left
    // only, which is why x is written negative here and not mirrored.
    places.emplace_back("Bip01 L Finger03", SVec{-2.05f, 4.35f, 2.35f});
    places.emplace_back("Bip01 L Finger04", SVec{-2.4f, 4.4f, 0.8f});
    places.emplace_back("Bip01 L Finger05", SVec{-2.4f, 4.35f, 2.3f});
    return places;
}

// Builds Beliar part by part: a part is made only if body.wants() asks for its name, then
// body.part() gives the mesh tied to a main bone, and the shapes are added to it with skins of
// their own. Places are read by bone name through body.at(), so most shapes follow when a place is
// moved; those written as plain numbers, such as the torso rings, must be changed by hand.
void buildBeliar(CLookBody& body) {
    body.setFleshCell(C::demonHide);
    // The links from each bone to the next one along its chain are all given before the first part
    // is built. Arms run from shoulder to hand, legs from hip to toe.
    for (const float sx : {-1.0f, 1.0f}) {
        body.setChild(boneOf("UpperArm", sx), boneOf("Forearm", sx));
        body.setChild(boneOf("Forearm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
        body.setChild(boneOf("Calf", sx), boneOf("HorseLink", sx));
        body.setChild(boneOf("HorseLink", sx), boneOf("Foot", sx));
        body.setChild(boneOf("Foot", sx), boneOf("Toe0", sx));
    }
    // The cape and hair chains have two bones each, an upper one at the root and a lower one that
    // lets the hanging end swing by itself.
    body.setChild("Bip01 Spine1", "Bip01 Spine2");
    body.setChild("Bip01 Neck", "Bip01 Head");
    body.setChild("bip01 cape1", "bip01 cape2");
    body.setChild("bip01 capeL1", "bip01 capel2");
    body.setChild("bip01 capeR1", "bip01 capeR2");
    body.setChild("bip01 hair1", "bip01 hair2");
    body.setChild("bip01 hairL1", "bip01 hairL2");
    body.setChild("bip01 hairR1", "bip01 hairR2");

    if (body.wants("torso")) {
        SLookMesh& m = body.part("torso", "Bip01 Spine1");
        // The rings widen to 1.55 at the shoulders and close to 0.7 at the base of the neck. Rings
        // between two bones blend both, so the hide bends there and doesn't break. The lowest ring
        // at 4.4 lies below the waist's top at 4.6, and this overlap of 0.2 hides the seam between
        // the two parts.
        stack(m,
              {{4.4f, 0.95f, 0.68f, 0.0f, body.mix("Bip01 Spine", 0.6f, "Bip01 Pelvis")},
               {5.0f, 1.05f, 0.72f, 0.05f, body.on("Bip01 Spine")},
               {5.9f, 1.3f, 0.82f, 0.12f, body.mix("Bip01 Spine1", 0.7f, "Bip01 Spine")},
               {6.8f, 1.55f, 0.86f, 0.1f, body.mix("Bip01 Spine2", 0.6f, "Bip01 Spine1")},
               {7.45f, 1.45f, 0.75f, 0.0f, body.on("Bip01 Spine2")},
               {7.95f, 0.7f, 0.5f, 0.15f, body.mix("Bip01 Neck", 0.6f, "Bip01 Spine2")}},
              {C::demonHide}, ECap::round, 14);
        // The neck carrying the head forward.
        tube(m, {0.0f, 7.7f, 0.15f}, {0.0f, 8.45f, 0.5f}, 0.42f, 0.36f, body.on("Bip01 Neck"),
             body.mix("Bip01 Head", 0.5f, "Bip01 Neck"), {C::demonHide}, ECap::round, ECap::round, 1.0f, 10);
        // Spiked iron pauldrons.
        for (const float sx : {-1.0f, 1.0f}) {
            // The pauldron and its spikes share one blend of collarbone and upper arm, so they
            // move as one piece and follow a raised arm only in part.
            const std::string clav = boneOf("Clavicle", sx);
            const SSkin shoulder = body.mix(clav, 0.6f, boneOf("UpperArm", sx));
            blob(m, onSide({1.45f, 7.55f, 0.0f}, sx), {0.62f, 0.42f, 0.62f}, shoulder, {C::demonPlate}, 10, 6);
            for (const float z : {-0.25f, 0.25f}) {
                // The spike's root at 7.85 is sunk into the plate, whose top is at 7.55 + 0.42 =
                // 7.97, so no gap shows. The tip's z is 1.4 times the root's, 0.25 growing to
                // 0.35, which spreads the two spikes apart.
                horn(m, onSide({1.45f, 7.85f, z}, sx), onSide({1.75f, 8.5f, z * 1.4f}, sx), 0.11f, shoulder);
            }
        }
        // The cape: three hanging panels across the back.
        for (const float sx : {-1.0f, 0.0f, 1.0f}) {
            // The exact comparison with zero holds because sx comes straight from the literals of
            // the loop: -1 is the left panel, 0 the middle and 1 the right.
            const std::string top = sx < 0.0f ? "bip01 capeL1" : (sx > 0.0f ? "bip01 capeR1" : "bip01 cape1");
            const std::string low = sx < 0.0f ? "bip01 capel2" : (sx > 0.0f ? "bip01 capeR2" : "bip01 cape2");
            const float x = 0.95f * sx;
            // Neighbouring panels overlap sideways: at the top the middle one reaches x = 0.62 and
            // the right one begins at 0.33. The middle one therefore hangs 0.13 further back, just
            // more than the 0.12 thickness of a panel, so that the two sheets don't cut into each
            // other.
            const float z = sx == 0.0f ? -0.85f : -0.72f;
            std::vector<SRing> rings;
            // These heights run from the top down, unlike the slabs of stack(), so t is already
            // the fraction down the panel.
            const float ys[5] = {7.55f, 6.4f, 5.2f, 3.8f, 2.4f};
            for (int32_t i = 0; i < 5; ++i) {
                // The top ring is blended with the upper spine to keep the cape fastened to the
                // back. Below it the blend between the two cape bones runs ahead of t by 1.4 and
                // is held at 1: the steps 0.25, 0.5, 0.75 and 1 give 0.35, 0.7, 1 and 1, so the
                // last two rings share one skin and the hem moves as one.
                const float t = static_cast<float>(i) / 4.0f;
                const SSkin skin = i == 0 ? body.mix(top, 0.7f, "Bip01 Spine2")
                                          : mixSkins(body.on(top), body.on(low), std::min(1.0f, t * 1.4f));
                // Going down, the panel leans back by 0.45, moves a quarter further from the
                // middle (0.95 to about 1.19 for a side panel) and widens from 0.62 to 0.82, so
                // the cape flares toward the hem.
                rings.push_back({{x * (1.0f + 0.25f * t), ys[i], z - 0.45f * t}, 0.62f + 0.2f * t, 0.06f, t, skin});
            }
            lathe(m, rings, {C::tunic}, ECap::flat, ECap::flat, 10);
        }
    }
    if (body.wants("waist")) {
        SLookMesh& m = body.part("waist", "Bip01 Pelvis");
        // The waist stays on the pelvis except for its top ring, which shares its weight with the
        // spine where the torso overlaps it.
        stack(m,
              {{3.5f, 0.9f, 0.6f, 0.0f, body.on("Bip01 Pelvis")},
               {4.1f, 1.05f, 0.7f, 0.0f, body.on("Bip01 Pelvis")},
               {4.6f, 0.98f, 0.68f, 0.0f, body.mix("Bip01 Pelvis", 0.5f, "Bip01 Spine")}},
              {C::demonHide}, ECap::round, 12);
        torus(m, {0.0f, 4.25f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.02f, 0.1f, body.on("Bip01 Pelvis"), {C::leather}, 16, 6);
        // One body serves the front and back flaps, with the direction read from the sign of the
        // bone's z. The flap at z = 0.7 runs from 0.65 at its top to 0.95 at its foot, and the one
        // at -0.7 from -0.65 to -0.95. Both tops are at 3.95 + 0.3 = 4.25, the height of the belt,
        // which covers their upper edge.
        for (const char* const flap : {"bip01 flap1", "bip01 flap2"}) {
            const SVec at = body.at(flap);
            const float out = at[2] > 0.0f ? 1.0f : -1.0f;
            tube(m, add(at, {0.0f, 0.3f, -0.05f * out}), add(at, {0.0f, -1.6f, 0.25f * out}), 0.45f, 0.38f,
                 body.mix(flap, 0.6f, "Bip01 Pelvis"), body.on(flap), {C::leather}, ECap::flat, ECap::flat, 0.12f, 10);
        }
    }
    if (body.wants("heart")) {
        SLookMesh& m = body.part("heart", "bip01 heartbone01");
        const SVec at = body.at("bip01 heartbone01");
        // The heart hangs on its own bone alone, so it can move without pulling the chest along.
        blob(m, at, {0.3f, 0.36f, 0.28f}, body.on("bip01 heartbone01"), {C::demonEmber}, 10, 7);
        for (const float sx : {-1.0f, 1.0f}) {
            // Each vessel starts inside the heart and ends buried in the chest. Its ends follow
            // the two heart bones separately, so it stretches when they move apart and doesn't
            // tear loose.
            tube(m, add(at, {0.15f * sx, 0.25f, -0.05f}), add(body.at("bip01 heartbone02"), {0.35f * sx, 0.45f, 0.0f}),
                 0.08f, 0.05f, body.on("bip01 heartbone01"), body.on("bip01 heartbone02"), {C::flesh}, ECap::round,
                 ECap::round, 1.0f, 6);
        }
    }
    // The rib plates, each with its spike reaching ahead of its bone.
    const struct {
        const char* part;
        const char* bone;
        // The tip is an offset from the bone, not a place, and it is used as written without
        // mirroring. For the first rib the spike ends at z = 1.0 + 1.92, about 2.92.
        SVec tip;
    } ribs[] = {{"rrib1", "bip01 ribspike_R1", {0.046321f, -0.02393f, 1.92126f}},
                {"rrib2", "bip01 ribspike_R2", {-0.01423f, 0.01807f, 1.93183f}},
                {"lrib1", "bip01 ribspike_L1", {0.02393f, -0.023903f, 1.92126f}},
                {"lrib2", "bip01 ribspike_L2", {0.089666f, 0.01807f, 1.93183f}}};
    for (const auto& rib : ribs) {
        if (!body.wants(rib.part)) {
            continue;
        }
        SLookMesh& m = body.part(rib.part, rib.bone);
        const SVec at = body.at(rib.bone);
        // The side is taken from where the bone stands, not from the part's name, so the plate
        // keeps curving away from the middle if the table's rows are reordered.
        const float sx = at[0] < 0.0f ? -1.0f : 1.0f;
        const SSkin skin = body.mix(rib.bone, 0.7f, "Bip01 Spine1");
        // The plate starts 0.3 nearer the middle than its bone and wraps outward and back. For the
        // upper right rib x goes from 0.32 to 1.47 and z from 1.02 to 0.45. It is blended with the
        // spine so that it stays on the chest.
        tube(m, add(at, {-0.3f * sx, 0.05f, 0.02f}), add(at, {0.85f * sx, -0.25f, -0.55f}), 0.24f, 0.16f, skin, skin,
             {C::claw}, ECap::round, ECap::round, 0.45f, 10);
        // The spike belongs wholly to the rib bone, so it keeps its shape and direction relative
        // to that bone, while the plate under it yields a little.
        tube(m, at, add(at, rib.tip), 0.14f, 0.01f, body.on(rib.bone), body.on(rib.bone), {C::claw}, ECap::round,
             ECap::round, 1.0f, 8);
    }
    // This skin is made outside the head block because the eyes, which are parts of their own,
    // need it even when the head isn't wanted.
    const SSkin head = body.on("Bip01 Head");
    if (body.wants("head")) {
        SLookMesh& m = body.part("head", "Bip01 Head");
        std::vector<SRing> rings;
        // The rings climb from the chin to the crown, so the fraction down the piece is 1 - t. The
        // last width is 0, which closes the crown to a point.
        const float ys[6] = {8.2f, 8.4f, 8.65f, 8.9f, 9.15f, 9.35f};
        const float widths[6] = {0.3f, 0.45f, 0.52f, 0.55f, 0.46f, 0.0f};
        for (int32_t i = 0; i < 6; ++i) {
            const float t = static_cast<float>(i) / 5.0f;
            // The lowest ring shares its weight with the jaw bone, so the skin under the chin
            // gives way when the mouth opens.
            rings.push_back({{0.0f, ys[i], 0.55f}, widths[i], widths[i] * 0.95f, 1.0f - t,
                             i == 0 ? body.mix("Bip01 Head", 0.6f, "Bip01 mandible") : head});
        }
        lathe(m, rings, {C::demonFace, -0.5f, 0.0f, 1.5f, 1.0f}, ECap::round, ECap::flat, 12);
        // Muzzle, brow ridge and jaw.
        tube(m, {0.0f, 8.6f, 0.7f}, body.at("Bip01 Uplip"), 0.28f, 0.2f, head, body.mix("Bip01 Uplip", 0.6f, "Bip01 Head"),
             {C::demonHide}, ECap::round, ECap::round, 0.75f, 10);
        // The ridge is wholly on the brow bone, so the face can frown without moving the skull.
        tube(m, {-0.45f, 8.95f, 0.9f}, {0.45f, 8.95f, 0.9f}, 0.12f, 0.12f, body.on("Bip01 eyeBrow"),
             body.on("Bip01 eyeBrow"), {C::demonHide}, ECap::round, ECap::round, 0.8f, 8);
        // The jaw starts well back at z = 0.45 on the mandible alone and ends at the lower lip's
        // place, blended with the lip bone. Turning the mandible swings the whole piece, and the
        // lip can still move a little at the front.
        tube(m, {0.0f, 8.3f, 0.45f}, body.at("Bip01 Lowlip"), 0.26f, 0.16f, body.on("Bip01 mandible"),
             body.mix("Bip01 Lowlip", 0.6f, "Bip01 mandible"), {C::demonHide}, ECap::round, ECap::round, 0.6f, 10);
        // Great horns sweeping back and up, and the long hair down the back.
        for (const float sx : {-1.0f, 1.0f}) {
            // The root lies inside the skull, which is about 0.47 wide to each side at this
            // height, so the thick end of the horn doesn't show.
            const SVec root = onSide({0.38f, 9.1f, 0.55f}, sx);
            const SVec bend = onSide({0.95f, 9.45f, 0.2f}, sx);
            tube(m, root, bend, 0.17f, 0.11f, head, head, {C::claw}, ECap::round, ECap::flat, 1.0f, 8);
            // The second half begins at the bend with radius 0.11, the same as the end of the
            // first half. Change both together, or a step appears at the bend.
            horn(m, bend, onSide({1.15f, 10.15f, 0.45f}, sx), 0.11f, head);
            tube(m, onSide({0.5f, 8.75f, 0.45f}, sx), onSide({0.75f, 8.95f, 0.25f}, sx), 0.09f, 0.01f, head, head,
                 {C::demonHide}, ECap::round, ECap::round, 0.5f, 6);
        }
        for (const char* const lock : {"L", "", "R"}) {
            // The names are joined from the side and the joint's number, so "L" gives "bip01
            // hairL1" and "bip01 hairL2".
            const std::string top = std::string("bip01 hair") + lock + "1";
            const std::string low = std::string("bip01 hair") + lock + "2";
            // The lock's root is moved up by 0.05 and forward by 0.1 into the skull and partly
            // weighted to the head, which keeps it on the scalp. The lower end follows its own
            // bone and swings freely.
            tube(m, add(body.at(top), {0.0f, 0.05f, 0.1f}), body.at(low), 0.24f, 0.12f, body.mix(top, 0.7f, "Bip01 Head"),
                 body.on(low), {C::hair}, ECap::round, ECap::round, 0.5f, 8);
        }
    }
    // The eyes are parts by themselves but ride rigidly on the head bone. Each is set deep in the
    // face, with little more than its front showing.
    for (const float sx : {-1.0f, 1.0f}) {
        const char* const part = sx < 0.0f ? "leye" : "reye";
        if (body.wants(part)) {
            blob(body.part(part, "Bip01 Head"), onSide({0.22f, 8.8f, 0.98f}, sx), {0.1f, 0.07f, 0.06f}, head, {C::demonEmber},
                 8, 5);
        }
    }
    if (body.wants("teeth")) {
        SLookMesh& m = body.part("teeth", "Bip01 Uplip");
        for (const float sx : {-1.0f, 1.0f}) {
            // The upper fangs point down from 8.56 to 8.3 and follow the upper lip.
            horn(m, onSide({0.13f, 8.56f, 1.04f}, sx), onSide({0.12f, 8.3f, 1.08f}, sx), 0.045f, body.on("Bip01 Uplip"));
            // The lower fangs belong to the same part but are weighted to the lower lip, so they
            // part from the upper ones when the mouth opens. They stand at x = 0.08, inside the
            // upper pair at 0.13, so the two pairs pass each other when it shuts.
            horn(m, onSide({0.08f, 8.44f, 1.02f}, sx), onSide({0.08f, 8.62f, 1.06f}, sx), 0.035f, body.on("Bip01 Lowlip"));
        }
    }
    if (body.wants("sign")) {
        SLookMesh& m = body.part("sign", "Bip01 eyeBrow");
        // The sign sits 0.12 above the brow bone, at y = 9.07, and is carried by that bone, so it
        // moves with the brow. The ring's axis is z, which turns its face ahead.
        const SVec at = add(body.at("Bip01 eyeBrow"), {0.0f, 0.12f, 0.0f});
        torus(m, at, {0.0f, 0.0f, 1.0f}, 0.13f, 0.03f, body.on("Bip01 eyeBrow"), {C::demonEmber}, 10, 5);
        blob(m, at, {0.05f, 0.05f, 0.04f}, body.on("Bip01 eyeBrow"), {C::demonEmber}, 6, 4);
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string upper = boneOf("UpperArm", sx);
        const std::string fore = boneOf("Forearm", sx);
        const std::string hand = boneOf("Hand", sx);
        const char* const arm = sx < 0.0f ? "larm" : "rarm";
        if (body.wants(arm)) {
            SLookMesh& m = body.part(arm, upper);
            // At the elbow both tubes end on the same point with nearly equal radii, 0.38 and 0.4,
            // and both blend the upper arm with the forearm. The rounded ends and the shared
            // weights keep the joint closed when the arm bends.
            tube(m, body.at(upper), body.at(fore), 0.5f, 0.38f, body.mix(upper, 0.7f, boneOf("Clavicle", sx)),
                 body.mix(upper, 0.5f, fore), {C::demonHide}, ECap::round, ECap::round, 1.0f, 12);
            tube(m, body.at(fore), body.at(hand), 0.4f, 0.28f, body.mix(fore, 0.6f, upper), body.mix(fore, 0.6f, hand),
                 {C::demonHide}, ECap::round, ECap::round, 1.0f, 12);
            // A bracer of iron round the forearm.
            tube(m, lerp(body.at(fore), body.at(hand), 0.35f), lerp(body.at(fore), body.at(hand), 0.85f), 0.42f, 0.34f,
                 body.mix(fore, 0.7f, hand), body.mix(hand, 0.6f, fore), {C::demonPlate}, ECap::flat, ECap::flat, 1.0f, 10);
            blob(m, add(body.at(hand), {0.0f, -0.15f, 0.15f}), {0.3f, 0.3f, 0.32f}, body.on(hand), {C::demonHide}, 10, 6);
            for (const char* const finger : {"0", "1", "2"}) {
                // The second joint's name is the first one's with a 1 added: "Finger0" leads to
                // "Finger01" and "Finger2" to "Finger21".
                const std::string a = boneOf((std::string("Finger") + finger).c_str(), sx);
                const std::string b = boneOf((std::string("Finger") + finger + "1").c_str(), sx);
                // The direction from joint to joint is reused for the claw, so the two places must
                // differ for it to have a length.
                const SVec dir = unit(sub(body.at(b), body.at(a)));
                tube(m, body.at(a), body.at(b), 0.1f, 0.08f, body.mix(a, 0.7f, hand), body.on(b), {C::demonHide},
                     ECap::round, ECap::round, 1.0f, 8);
                // The claw carries the finger's line on by 0.3. For the right "Finger1" the joints
                // differ by (0, -0.35, 0.12), which has length 0.37, so the claw ends about 0.28
                // lower and 0.10 further ahead than the second joint.
                horn(m, body.at(b), add(body.at(b), scale(dir, 0.3f)), 0.07f, body.on(b));
            }
        }
        const std::string thigh = boneOf("Thigh", sx);
        const std::string calf = boneOf("Calf", sx);
        const std::string link = boneOf("HorseLink", sx);
        const std::string foot = boneOf("Foot", sx);
        const std::string toe = boneOf("Toe0", sx);
        const char* const leg = sx < 0.0f ? "lleg" : "rleg";
        if (body.wants(leg)) {
            SLookMesh& m = body.part(leg, thigh);
            // The thigh starts 0.2 above its bone, at 4.3, to sink into the hips, and its weight
            // there is shared with the pelvis so that a step doesn't open a gap.
            tube(m, add(body.at(thigh), {0.0f, 0.2f, 0.0f}), body.at(calf), 0.62f, 0.42f,
                 body.mix(thigh, 0.8f, "Bip01 Pelvis"), body.mix(thigh, 0.5f, calf), {C::demonHide}, ECap::round,
                 ECap::round, 1.0f, 12);
            tube(m, body.at(calf), body.at(link), 0.42f, 0.26f, body.mix(calf, 0.6f, thigh), body.mix(calf, 0.5f, link),
                 {C::demonHide}, ECap::round, ECap::round, 1.0f, 10);
            tube(m, body.at(link), body.at(foot), 0.26f, 0.2f, body.mix(link, 0.6f, calf), body.mix(foot, 0.6f, link),
                 {C::demonHide}, ECap::round, ECap::round, 1.0f, 10);
            // A knee plate with its spike, the cloven hoof and the spur.
            blob(m, add(body.at(calf), {0.0f, 0.1f, 0.3f}), {0.34f, 0.36f, 0.2f}, body.on(calf), {C::demonPlate}, 8, 5);
            // The spike's root lies at the front of the knee plate, and it rides on the calf bone
            // alone, as the plate does.
            horn(m, add(body.at(calf), {0.0f, 0.2f, 0.45f}), add(body.at(calf), {0.0f, 0.55f, 0.95f}), 0.1f, body.on(calf));
            for (const float spread : {-0.13f, 0.13f}) {
                // The two halves of the hoof start 0.13 to each side of the foot and end 1.3 times
                // as far out, at about 0.17, so the cleft opens toward the front.
                tube(m, add(body.at(foot), {spread, -0.05f, -0.1f}), add(body.at(toe), {spread * 1.3f, 0.0f, 0.0f}), 0.18f,
                     0.13f, body.mix(foot, 0.7f, toe), body.on(toe), {C::claw}, ECap::round, ECap::round, 0.7f, 8);
            }
            // The spur springs from the joint that bends backward and points down and to the rear,
            // from 0.15 to 0.65 behind it.
            horn(m, add(body.at(link), {0.0f, -0.05f, -0.15f}), add(body.at(link), {0.0f, -0.3f, -0.65f}), 0.09f,
                 body.on(link));
        }
    }
    if (body.wants("evilhand")) {
        SLookMesh& m = body.part("evilhand", "Bip01 L Hand");
        const SVec hand = body.at("Bip01 L Hand");
        // This plate is a separate part over the left hand; the hand itself, with its three
        // ordinary fingers, is built with "larm".
        blob(m, add(hand, {-0.05f, 0.0f, 0.35f}), {0.42f, 0.36f, 0.55f}, body.on("Bip01 L Hand"), {C::demonPlate}, 10, 6);
        const struct {
            const char* base;
            const char* joint;
            // As with the rib spikes, the tip is an offset, here from the claw's second bone. The
            // first claw runs from z = 0.85 through 2.35 to about 4.34.
            SVec tip;
        } claws[] = {{"Bip01 L Finger02", "Bip01 L Finger03", {0.035f, 0.06729f, 1.9877f}},
                     {"Bip01 L Finger04", "Bip01 L Finger05", {0.03853f, 0.12949f, 1.98524f}}};
        for (const auto& c : claws) {
            tube(m, body.at(c.base), body.at(c.joint), 0.13f, 0.11f, body.mix(c.base, 0.7f, "Bip01 L Hand"),
                 body.on(c.joint), {C::demonPlate}, ECap::round, ECap::round, 1.0f, 8);
            // The point begins with 0.11, the radius at which the tube before it ends, and follows
            // the second bone, so the claw can bend only at that joint.
            horn(m, body.at(c.joint), add(body.at(c.joint), c.tip), 0.11f, body.on(c.joint));
        }
    }
}

// ---- The daemite warrior ----

namespace {

// A tail of eight segments through its six bones: the first three on the first bone, then one a
// bone, the last ending past the sixth in a sting.
void buildWarriorTail(CLookBody& body, const std::string& partStem, const std::vector<std::string>& bones,
                      const SVec& root, const SVec& end, const float r0, const float r1) {
    // Nine points bound the eight segments: the root, a point halfway to the first bone, the six
    // bones and the end. The list must hold exactly six bones, as the indices below rely on it.
    // For the centre tail the halfway point is (0, 3.95, -0.6).
    std::vector<SVec> points = {root, lerp(root, body.at(bones[0]), 0.5f)};
    for (const std::string& bone : bones) {
        points.push_back(body.at(bone));
    }
    points.push_back(end);
    // The count starts at 1 because it is also the number at the end of the part's name, as in
    // "tail1" to "tail8".
    for (int32_t k = 1; k <= 8; ++k) {
        const std::string part = partStem + std::to_string(k);
        if (!body.wants(part)) {
            continue;
        }
        // The clamps spread six bones over eight segments. Segments 1, 2 and 3 use index 0,
        // segment 4 uses 1, and segment 8 uses 5. The next bone is one further, but for segments
        // 1, 2 and 8 it falls back on the same bone, so their far end is blended with nothing
        // else.
        const std::string& bone = bones[static_cast<size_t>(std::max(0, k - 3))];
        const std::string& next = bones[static_cast<size_t>(std::min(5, std::max(0, k - 2)))];
        SLookMesh& m = body.part(part, bone);
        // The radius shrinks evenly along the tail, and one segment's t1 is the next one's t0, so
        // their ends match. In the centre tail, from 0.5 to 0.12, segment 4 goes from about 0.36
        // to 0.31.
        const float t0 = static_cast<float>(k - 1) / 8.0f;
        const float t1 = static_cast<float>(k) / 8.0f;
        const SVec a = points[static_cast<size_t>(k - 1)];
        const SVec b = points[static_cast<size_t>(k)];
        tube(m, a, b, r0 + (r1 - r0) * t0, r0 + (r1 - r0) * t1, body.on(bone), body.mix(bone, 0.5f, next), {C::flesh},
             ECap::round, ECap::round, 0.85f, 7);
        // A ridge of spines along the top, and the sting at the end.
        const SVec mid = lerp(a, b, 0.5f);
        // Only the odd segments, 1, 3, 5 and 7, bear a spine. Its root is raised by 0.7 of the
        // radius at the segment's middle, which keeps it inside the flesh, and its tip rises 0.3
        // above the radius at the segment's far end. On the first segment of the centre tail that
        // is 0.33 and 0.75 above the middle line.
        if (k % 2 == 1) {
            horn(m, add(mid, {0.0f, (r0 + (r1 - r0) * 0.5f * (t0 + t1)) * 0.7f, 0.0f}),
                 add(mid, {0.0f, (r0 + (r1 - r0) * t1) + 0.3f, -0.15f}), 0.06f, body.on(bone));
        }
        if (k == 8) {
            // The sting carries on the line of the last segment for 0.7. Its root is 1.4 times the
            // tail's end radius, 0.168 against 0.12 on the centre tail, so it swells before it
            // narrows.
            horn(m, b, add(b, scale(unit(sub(b, a)), 0.7f)), r1 * 1.4f, body.on(bone));
        }
    }
}

// A head of the warrior: the skull with its carapace, horns and burning eyes.
void warriorSkull(SLookMesh& m, const SVec& at, const float size, const SSkin& skin) {
    // Every offset and radius is multiplied by size and counted from the head's place, so one
    // shape serves the large middle head and the smaller side ones. The skull reaches from 0.45
    // behind that place to 0.85 ahead of it at size 1.
    tube(m, add(at, scale({0.0f, 0.15f, -0.45f}, size)), add(at, scale({0.0f, 0.0f, 0.85f}, size)), 0.55f * size,
         0.3f * size, skin, skin, {C::flesh}, ECap::round, ECap::round, 0.85f, 10);
    blob(m, add(at, scale({0.0f, 0.35f, 0.0f}, size)), scale({0.45f, 0.25f, 0.55f}, size), skin, {C::demonPlate}, 10, 5);
    for (const float sx : {-1.0f, 1.0f}) {
        blob(m, add(at, scale({0.27f * sx, 0.2f, 0.5f}, size)), scale({0.09f, 0.07f, 0.07f}, size), skin, {C::demonEmber}, 6,
             4);
        // The horns sweep outward, up and back. At size 0.8 their tips stand 0.6 to each side of
        // the head's place, against 0.75 at size 1.
        horn(m, add(at, scale({0.3f * sx, 0.45f, -0.1f}, size)), add(at, scale({0.75f * sx, 0.95f, -0.6f}, size)),
             0.12f * size, skin);
    }
}

// A jaw hanging below its head, toothed along its edge.
void warriorJaw(SLookMesh& m, const SVec& at, const float size, const SSkin& skin) {
    // The jaw reaches further back than ahead, 0.7 against 0.45, so its rear end lies under the
    // skull and only the front hangs free.
    tube(m, add(at, scale({0.0f, 0.1f, -0.7f}, size)), add(at, scale({0.0f, -0.05f, 0.45f}, size)), 0.32f * size,
         0.18f * size, skin, skin, {C::flesh}, ECap::round, ECap::round, 0.5f, 8);
    for (const float sx : {-1.0f, 1.0f}) {
        // Each z in this list adds a pair of teeth, one to a side, pointing up and slightly ahead;
        // the single 0.2 gives one pair.
        for (const float z : {0.2f}) {
            horn(m, add(at, scale({0.15f * sx, 0.05f, z}, size)), add(at, scale({0.15f * sx, 0.35f, z + 0.05f}, size)),
                 0.04f * size, skin);
        }
    }
}

}  // namespace

// The same kind of list as beliarPlaces(), with the same axes. The side necks and jaws and the
// small limbs are written out for both sides by hand, so a change on one side must be repeated
// with the opposite x on the other. The centre tail falls from 3.9 to 0.8 as it runs back to z =
// -5.6.
std::vector<std::pair<std::string, SVec>> daemWarPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip01 Pelvis", {0.0f, 4.3f, 0.0f}},          {"Bip01 Spine", {0.0f, 4.9f, 0.0f}},
        {"Bip01 Spine1", {0.0f, 5.9f, 0.2f}},          {"Bip01 Spine2", {0.0f, 7.0f, 0.35f}},
        {"Bip01 Neck", {0.0f, 8.0f, 0.6f}},            {"Bip01 Jaw", {0.0f, 8.55f, 1.5f}},
        {"Bip01 Spine2R", {0.9f, 7.1f, 0.3f}},         {"Bip01 NeckR", {1.25f, 7.8f, 0.6f}},
        {"Bip01 JawR", {1.5f, 8.1f, 1.4f}},            {"Bip01 Spine2L", {-0.9f, 7.1f, 0.3f}},
        {"Bip01 NeckL", {-1.25f, 7.8f, 0.6f}},         {"Bip01 JawL", {-1.5f, 8.1f, 1.4f}},
        {"Bip01 limbshouldR1", {1.9f, 7.7f, -0.15f}},  {"Bip01 limbshouldR2", {2.6f, 8.6f, -0.45f}},
        {"Bip01 limbshouldL1", {-1.9f, 7.7f, -0.15f}}, {"Bip01 limbshouldL2", {-2.6f, 8.6f, -0.45f}},
        {"Bip01 limbneckR1", {0.5f, 7.75f, 0.95f}},    {"Bip01 limbneckR2", {0.75f, 7.0f, 1.8f}},
        {"Bip01 limbneckL1", {-0.5f, 7.75f, 0.95f}},   {"Bip01 limbneckL2", {-0.75f, 7.0f, 1.8f}},
        {"Bip01 Tail", {0.0f, 3.9f, -0.8f}},           {"Bip01 Tail1", {0.0f, 3.3f, -1.7f}},
        {"Bip01 Tail2", {0.0f, 2.6f, -2.6f}},          {"Bip01 Tail3", {0.0f, 1.9f, -3.5f}},
        {"Bip01 Tail4", {0.0f, 1.3f, -4.5f}},          {"Bip01 Tail5", {0.0f, 0.8f, -5.6f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        const char* const s = sx < 0.0f ? "L" : "R";
        places.emplace_back(std::string("Bip01 Tail") + s + "1", onSide({0.6f, 3.8f, -0.7f}, sx));
        places.emplace_back(std::string("Bip01 Tail") + s + "2", onSide({1.0f, 2.9f, -1.9f}, sx));
        places.emplace_back(std::string("Bip01 Tail") + s + "6", onSide({3.0f, 0.7f, -6.0f}, sx));
        places.emplace_back(boneOf("Thigh", sx), onSide({1.0f, 4.2f, 0.0f}, sx));
        places.emplace_back(boneOf("Calf", sx), onSide({1.1f, 2.2f, 0.6f}, sx));
        places.emplace_back(boneOf("Clavicle", sx), onSide({1.0f, 7.25f, 0.3f}, sx));
        places.emplace_back(boneOf("UpperArm", sx), onSide({1.75f, 7.0f, 0.4f}, sx));
        // The arms reach ahead and not down: z grows from 0.4 at the shoulder to 2.2 here and
        // about 5 at the fingers, while x comes back toward the middle.
        places.emplace_back(boneOf("Forearm", sx), onSide({2.0f, 5.6f, 2.2f}, sx));
        places.emplace_back(boneOf("Finger0", sx), onSide({1.15f, 5.0f, 4.8f}, sx));
        places.emplace_back(boneOf("Finger01", sx), onSide({1.0f, 4.9f, 5.3f}, sx));
        places.emplace_back(boneOf("Finger1", sx), onSide({1.45f, 5.05f, 5.0f}, sx));
        places.emplace_back(boneOf("Finger11", sx), onSide({1.45f, 5.0f, 5.6f}, sx));
        // The first and second fingers have three joints and "Finger0" only two, which is why the
        // finger table in buildDaemWar allows an empty third bone.
        places.emplace_back(boneOf("Finger12", sx), onSide({1.45f, 4.8f, 6.1f}, sx));
        places.emplace_back(boneOf("Finger2", sx), onSide({1.8f, 5.0f, 4.9f}, sx));
        places.emplace_back(boneOf("Finger21", sx), onSide({1.85f, 4.95f, 5.5f}, sx));
        places.emplace_back(boneOf("Finger22", sx), onSide({1.9f, 4.75f, 6.0f}, sx));
    }
    return places;
}

// Works as buildBeliar does: the bone chains are given first, then each wanted part gets its mesh
// and its shapes. The difference is that the limbs are cut into more parts, so neighbouring parts
// overlap and blend the same two bones to keep the joints closed.
void buildDaemWar(CLookBody& body) {
    body.setFleshCell(C::flesh);
    for (const float sx : {-1.0f, 1.0f}) {
        body.setChild(boneOf("UpperArm", sx), boneOf("Forearm", sx));
        body.setChild(boneOf("Forearm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
    }
    // Each of the three necks is led to a head of its own, so the heads can turn separately.
    body.setChild("Bip01 Neck", "Bip01 Head");
    body.setChild("Bip01 NeckR", "Bip01 HeadR");
    body.setChild("Bip01 NeckL", "Bip01 HeadL");
    // The body: hips, belly, and the broad upper chest that carries the three necks.
    if (body.wants("waist")) {
        stack(body.part("waist", "Bip01 Pelvis"),
              {{3.7f, 1.0f, 0.8f, 0.0f, body.on("Bip01 Pelvis")},
               {4.3f, 1.2f, 0.9f, 0.0f, body.on("Bip01 Pelvis")},
               {4.9f, 1.1f, 0.85f, 0.05f, body.mix("Bip01 Spine", 0.7f, "Bip01 Pelvis")}},
              {C::flesh}, ECap::round, 12);
    }
    if (body.wants("torso1")) {
        SLookMesh& m = body.part("torso1", "Bip01 Spine1");
        // This middle piece runs from 4.8 to 6.3, while the waist ends at 4.9 and the chest starts
        // at 6.2. Its ends thus lie 0.1 inside its neighbours, where plain flat caps aren't seen.
        stack(m,
              {{4.8f, 1.1f, 0.85f, 0.05f, body.mix("Bip01 Spine", 0.6f, "Bip01 Spine1")},
               {5.5f, 1.2f, 0.9f, 0.15f, body.on("Bip01 Spine1")},
               {6.3f, 1.35f, 0.95f, 0.25f, body.mix("Bip01 Spine1", 0.6f, "Bip01 Spine2")}},
              {C::flesh}, ECap::flat, 12);
        for (const float y : {5.2f, 5.8f}) {
            blob(m, {0.0f, y, -0.65f}, {0.7f, 0.3f, 0.35f}, body.on("Bip01 Spine1"), {C::demonPlate}, 8, 4);
        }
    }
    if (body.wants("torso3")) {
        SLookMesh& m = body.part("torso3", "Bip01 Spine2");
        // The chest narrows toward the neck, since the side shoulders are separate masses set
        // against it. Its top ring is blended with the middle neck.
        stack(m,
              {{6.2f, 1.3f, 0.95f, 0.25f, body.mix("Bip01 Spine2", 0.5f, "Bip01 Spine1")},
               {7.0f, 1.15f, 0.95f, 0.35f, body.on("Bip01 Spine2")},
               {7.7f, 0.75f, 0.7f, 0.45f, body.mix("Bip01 Spine2", 0.6f, "Bip01 Neck")}},
              {C::flesh}, ECap::round, 12);
        for (const float y : {6.6f, 7.3f}) {
            const SVec plate = {0.0f, y, -0.45f};
            blob(m, plate, {0.75f, 0.35f, 0.35f}, body.on("Bip01 Spine2"), {C::demonPlate}, 8, 4);
            // The horn's root lies inside its back plate and its tip points up and to the rear,
            // 0.7 above and 0.8 behind the plate's centre.
            horn(m, add(plate, {0.0f, 0.2f, -0.2f}), add(plate, {0.0f, 0.7f, -0.8f}), 0.12f, body.on("Bip01 Spine2"));
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        // The side masses are "torso2" on the left and "torso4" on the right, each on the bone
        // that carries the neck of its side. The blend with the middle of the spine keeps them
        // joined to the chest when a side neck moves.
        const char* const part = sx < 0.0f ? "torso2" : "torso4";
        const std::string bone = sx < 0.0f ? "Bip01 Spine2L" : "Bip01 Spine2R";
        if (body.wants(part)) {
            SLookMesh& m = body.part(part, bone);
            blob(m, onSide({0.95f, 7.05f, 0.35f}, sx), {0.8f, 0.85f, 0.75f}, body.mix(bone, 0.7f, "Bip01 Spine2"),
                 {C::flesh}, 10, 6);
            blob(m, onSide({1.3f, 7.6f, 0.1f}, sx), {0.6f, 0.3f, 0.55f}, body.on(bone), {C::demonPlate}, 8, 4);
        }
    }
    // Three necks, their heads and jaws.
    const struct {
        const char* neckPart;
        const char* headPart;
        const char* jawPart;
        const char* neck;
        const char* head;
        const char* jaw;
        // The base is a fixed point inside the body where the neck starts; size scales the neck,
        // skull and jaw together, 1.0 for the middle head and 0.8 for the side ones.
        SVec base;
        float size;
    } heads[] = {{"head1", "head2", "head3", "Bip01 Neck", "Bip01 Head", "Bip01 Jaw", {0.0f, 7.5f, 0.5f}, 1.0f},
                 {"rhead1", "rhead2", "rhead3", "Bip01 NeckR", "Bip01 HeadR", "Bip01 JawR", {0.9f, 7.3f, 0.3f}, 0.8f},
                 {"lhead1", "lhead2", "lhead2", "Bip01 NeckL", "Bip01 HeadL", "Bip01 JawL", {-0.9f, 7.3f, 0.3f}, 0.8f}};
    for (const auto& h : heads) {
        if (body.wants(h.neckPart)) {
            SLookMesh& m = body.part(h.neckPart, h.neck);
            // The neck stops 0.1 below and 0.2 behind the head's place, so its end is hidden in
            // the skull. Its root is blended with the spine and its end with the head, which lets
            // it bend at both.
            tube(m, h.base, add(body.at(h.head), {0.0f, -0.1f, -0.2f}), 0.5f * h.size, 0.4f * h.size,
                 body.mix(h.neck, 0.5f, "Bip01 Spine2"), body.mix(h.neck, 0.5f, h.head), {C::flesh}, ECap::round,
                 ECap::round, 1.0f, 10);
        }
        if (body.wants(h.headPart)) {
            warriorSkull(body.part(h.headPart, h.head), body.at(h.head), h.size, body.on(h.head));
        }
        if (body.wants(h.jawPart)) {
            // The jaw is moved ahead of its bone by 0.2 at full size and by 0.16 for the side
            // heads, to sit under the snout.
            const SVec jawAt = add(body.at(h.jaw), {0.0f, 0.0f, 0.2f * h.size});
            warriorJaw(body.part(h.jawPart, h.jaw), jawAt, h.size, body.on(h.jaw));
        }
    }
    // The two great arms reaching ahead, and their clawed fingers.
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string upper = boneOf("UpperArm", sx);
        const std::string fore = boneOf("Forearm", sx);
        const std::string hand = boneOf("Hand", sx);
        const std::string s = sx < 0.0f ? "l" : "r";
        // The part names aren't alike on both sides: the upper arm is "l4arm01" on the left and
        // "rarm" on the right, while "l4arm" and "r4arm" are the forearms. They can't all be built
        // from the side's letter.
        const std::string upperPart = sx < 0.0f ? "l4arm01" : "rarm";
        if (body.wants(upperPart)) {
            SLookMesh& m = body.part(upperPart, upper);
            tube(m, body.at(upper), body.at(fore), 0.5f, 0.38f, body.mix(upper, 0.7f, sx < 0.0f ? "Bip01 Spine2L" : "Bip01 Spine2R"),
                 body.mix(upper, 0.5f, fore), {C::flesh}, ECap::round, ECap::round, 1.0f, 10);
            blob(m, add(body.at(upper), {0.0f, 0.25f, 0.0f}), {0.55f, 0.35f, 0.55f}, body.on(upper), {C::demonPlate}, 8, 5);
        }
        if (body.wants(s + "4arm")) {
            SLookMesh& m = body.part(s + "4arm", fore);
            tube(m, body.at(fore), body.at(hand), 0.4f, 0.28f, body.mix(fore, 0.6f, upper), body.mix(fore, 0.5f, hand),
                 {C::flesh}, ECap::round, ECap::round, 1.0f, 10);
            // The plate covers the forearm from 0.2 to 0.75 of its length and is slightly thicker
            // than the flesh beneath it, so it stays outside.
            tube(m, lerp(body.at(fore), body.at(hand), 0.2f), lerp(body.at(fore), body.at(hand), 0.75f), 0.42f, 0.33f,
                 body.on(fore), body.mix(fore, 0.6f, hand), {C::demonPlate}, ECap::flat, ECap::flat, 1.0f, 10);
        }
        if (body.wants(s + "hand")) {
            blob(body.part(s + "hand", hand), add(body.at(hand), {0.0f, 0.0f, 0.2f}), {0.45f, 0.25f, 0.45f}, body.on(hand),
                 {C::flesh}, 10, 5);
        }
        const struct {
            const char* first;
            const char* second;
            const char* a;
            const char* b;
            // Null for the thumb, which has no third bone; the second part is then only a claw on
            // the second joint.
            const char* c;
            float r;
        } fingers[] = {{"thumb1", "thumb2", "Finger0", "Finger01", nullptr, 0.13f},
                       {"index1", "index2", "Finger1", "Finger11", "Finger12", 0.13f},
                       {"pinky1", "pinky2", "Finger2", "Finger21", "Finger22", 0.12f}};
        for (const auto& f : fingers) {
            const std::string a = boneOf(f.a, sx);
            const std::string b = boneOf(f.b, sx);
            if (body.wants(s + f.first)) {
                tube(body.part(s + f.first, a), body.at(a), body.at(b), f.r, f.r * 0.85f, body.mix(a, 0.7f, hand),
                     body.mix(a, 0.5f, b), {C::flesh}, ECap::round, ECap::round, 1.0f, 8);
            }
            if (body.wants(s + f.second)) {
                SLookMesh& m = body.part(s + f.second, b);
                // The claw's root starts at the second joint and moves on to the third if there is
                // one, so the lines after the branch serve both kinds of finger.
                SVec tipBase = body.at(b);
                std::string tipBone = b;
                if (f.c != nullptr) {
                    const std::string c = boneOf(f.c, sx);
                    tube(m, body.at(b), body.at(c), f.r * 0.85f, f.r * 0.7f, body.on(b), body.mix(c, 0.6f, b), {C::flesh},
                         ECap::round, ECap::round, 1.0f, 8);
                    tipBase = body.at(c);
                    tipBone = c;
                }
                // The direction is taken over the whole finger, from its first joint to the claw's
                // root, not just the last joint. For the right "Finger1" it is about (0, -0.22,
                // 0.98); 0.6 of that with the extra drop of 0.2 puts the tip at about (1.45, 4.47,
                // 6.69), hooked slightly downward.
                const SVec dir = unit(sub(tipBase, body.at(a)));
                horn(m, tipBase, add(tipBase, add(scale(dir, 0.6f), {0.0f, -0.2f, 0.0f})), f.r * 0.8f, body.on(tipBone));
            }
        }
        // The limbs growing from the shoulder and from the neck, each ending in a claw.
        const std::string side = sx < 0.0f ? "L" : "R";
        const struct {
            // These are strings and not plain pointers because the names are joined on the spot,
            // and a pointer into a joined temporary would be dead by the time the loop reads it.
            std::string first;
            std::string second;
            std::string b1;
            std::string b2;
            SVec root;
            SVec tip;
            float r;
        } limbs[] = {{s + "shouldlimb1", s + "shouldlimb2", "Bip01 limbshould" + side + "1", "Bip01 limbshould" + side + "2",
                      onSide({1.5f, 7.45f, 0.0f}, sx), onSide({2.9f, 9.5f, 0.1f}, sx), 0.2f},
                     {s + "limb1", s + "limb2", "Bip01 limbneck" + side + "1", "Bip01 limbneck" + side + "2",
                      onSide({0.35f, 7.6f, 0.75f}, sx), onSide({0.85f, 6.5f, 2.5f}, sx), 0.15f}};
        for (const auto& l : limbs) {
            if (body.wants(l.first)) {
                SLookMesh& m = body.part(l.first, l.b1);
                // The first part holds two pieces, from the root in the body to the first bone and
                // on to the second. The root is weighted partly to the spine so that it doesn't
                // pull out of the flesh.
                tube(m, l.root, body.at(l.b1), l.r * 1.1f, l.r, body.mix(l.b1, 0.6f, "Bip01 Spine2"), body.on(l.b1),
                     {C::flesh}, ECap::round, ECap::round, 1.0f, 8);
                tube(m, body.at(l.b1), body.at(l.b2), l.r, l.r * 0.8f, body.on(l.b1), body.mix(l.b1, 0.5f, l.b2),
                     {C::flesh}, ECap::round, ECap::round, 1.0f, 8);
            }
            if (body.wants(l.second)) {
                SLookMesh& m = body.part(l.second, l.b2);
                // The flesh ends at 0.6 of the way to the tip and the claw starts at 0.55, so the
                // two overlap. On the right shoulder the flesh ends near (2.78, 9.14, -0.12) and
                // the claw goes on to (2.9, 9.5, 0.1), both with radius 0.6 of the limb's where
                // they meet.
                tube(m, body.at(l.b2), lerp(body.at(l.b2), l.tip, 0.6f), l.r * 0.8f, l.r * 0.6f, body.mix(l.b2, 0.7f, l.b1),
                     body.on(l.b2), {C::flesh}, ECap::round, ECap::round, 1.0f, 8);
                horn(m, lerp(body.at(l.b2), l.tip, 0.55f), l.tip, l.r * 0.6f, body.on(l.b2));
            }
        }
        // The legs: thick thighs, shins ending in three-toed clawed feet.
        const std::string thigh = boneOf("Thigh", sx);
        const std::string calf = boneOf("Calf", sx);
        if (body.wants(s + "leg")) {
            SLookMesh& m = body.part(s + "leg", thigh);
            tube(m, add(body.at(thigh), {0.0f, 0.2f, 0.0f}), body.at(calf), 0.68f, 0.46f, body.mix(thigh, 0.8f, "Bip01 Pelvis"),
                 body.mix(thigh, 0.5f, calf), {C::flesh}, ECap::round, ECap::round, 1.0f, 10);
            // The knee plate sits 0.35 ahead of the joint and follows the calf, so it stays on the
            // shin when the knee bends.
            blob(m, add(body.at(calf), {0.0f, 0.15f, 0.35f}), {0.38f, 0.4f, 0.22f}, body.on(calf), {C::demonPlate}, 8, 4);
        }
        if (body.wants(s + "shin")) {
            SLookMesh& m = body.part(s + "shin", calf);
            // The ankle is an offset from the knee, not a bone: 2.2 - 1.85 puts it at height 0.35.
            // The shin's lower end, the toes and their claws all ride on the calf, so the foot
            // keeps a fixed angle to the shin.
            const SVec ankle = add(body.at(calf), {0.0f, -1.85f, -0.55f});
            tube(m, body.at(calf), ankle, 0.45f, 0.26f, body.mix(calf, 0.6f, thigh), body.on(calf), {C::flesh},
                 ECap::round, ECap::round, 1.0f, 10);
            // The three toes fan out from one ankle. The outer ones end 0.25 to the side and their
            // claws lean out by a further 0.3 of that, to 0.325, while the middle one, with spread
            // 0, points straight ahead.
            for (const float spread : {-0.25f, 0.0f, 0.25f}) {
                const SVec toe = add(ankle, {spread, -0.1f, 0.75f});
                tube(m, ankle, toe, 0.16f, 0.11f, body.on(calf), body.on(calf), {C::flesh}, ECap::round, ECap::round,
                     0.8f, 8);
                horn(m, toe, add(toe, {spread * 0.3f, -0.12f, 0.35f}), 0.1f, body.on(calf));
            }
        }
    }
    // The centre tail and the two side tails trailing behind.
    buildWarriorTail(body, "tail", {"Bip01 Tail", "Bip01 Tail1", "Bip01 Tail2", "Bip01 Tail3", "Bip01 Tail4", "Bip01 Tail5"},
                     {0.0f, 4.0f, -0.4f}, {0.0f, 0.5f, -6.6f}, 0.5f, 0.12f);
    // The side tails start close to the middle at 0.35 and swing out to 3.4, and are thinner than
    // the centre one. Their bones are numbered from 1 to 6, whereas the centre tail's first bone
    // has no number, so its list is written out by hand. The part names come out as "taill1" to
    // "taill8" and "tailr1" to "tailr8".
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string side = sx < 0.0f ? "L" : "R";
        std::vector<std::string> bones;
        for (int32_t i = 1; i <= 6; ++i) {
            bones.push_back("Bip01 Tail" + side + std::to_string(i));
        }
        buildWarriorTail(body, sx < 0.0f ? "taill" : "tailr", bones, onSide({0.35f, 4.0f, -0.4f}, sx),
                         onSide({3.4f, 0.5f, -6.9f}, sx), 0.38f, 0.09f);
    }
}

}  // namespace creaturerig::look
