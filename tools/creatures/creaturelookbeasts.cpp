// The looks of the great bat and the birthing nest.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <cstdio>
#include <string>

// The beasts: the great bat hunched forward on clawed feet, its arms reaching ahead and its wings
// folded behind them; the birthing nest, a lumpy mound of flesh rooted to the floor with its
// opening at the front and fourteen tentacles.
namespace creaturerig::look {

namespace {

using C = ELookCell;

constexpr float kPi = 3.14159265f;

// A negative sx picks the left bone and anything else, zero included, the right: boneOf("Hand",
// -1) gives "Bip01 L Hand". CLookBody compares names exactly, so the spaces and capitals here have
// to match the rig's.
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// The side letter joins the stem without a space, so a stem may begin with a digit: the left side
// of "4armwing" is "l4armwing".
std::string sidePart(const float sx, const std::string& stem) {
    return (sx < 0.0f ? "l" : "r") + stem;
}

// The sign of the given x is dropped and sx decides the side, so one literal serves both halves of
// the body. sx has to be -1 or 1, because any other size would also stretch the distance from the
// middle.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// A tapering chain through the points, each joint rounded.
void chain(SLookMesh& m, const std::vector<SVec>& points, const float r0, const float r1, const SSkin& s0,
           const SSkin& s1, const SCellRect& rect) {
    // There has to be at least one point: size() is unsigned, so an empty list would wrap round to
    // a huge link count. A single point gives zero links and draws nothing.
    const size_t links = points.size() - 1;
    for (size_t i = 0; i < links; ++i) {
        // Radius and skin go by the link's index and not by its length, so short and long links
        // taper by the same step. A nest root with three points, from 0.22 to 0.04, has radii
        // 0.22, 0.13 and 0.04 at its points.
        const float t0 = static_cast<float>(i) / static_cast<float>(links);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(links);
        // The far end of a link is kept at 0.004 or more, so a chain asked to end at zero still
        // has a little thickness at its tip. Neighbouring links get the same mixed skin at the
        // joint they share, which keeps them together when the bones move.
        tube(m, points[i], points[i + 1], r0 + (r1 - r0) * t0, std::max(r0 + (r1 - r0) * t1, 0.004f),
             mixSkins(s0, s1, t0), mixSkins(s0, s1, t1), rect, ECap::round, ECap::round, 1.0f, 8);
    }
}

}  // namespace

// These places feed the points that buildBat reads back through at(). Hands and feet are read
// there too but are not in this list, so for them the body's rest array decides; a bone with no
// entry is read as the origin.
std::vector<std::pair<std::string, SVec>> batPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {{"Bip01 Spine", {0.0f, 2.5f, 0.0f}},
                                                         {"Bip01 Spine1", {0.0f, 2.9f, 1.2f}},
                                                         {"Bip01 Spine2", {0.0f, 3.3f, 2.3f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        places.emplace_back(boneOf("UpperArm", sx), onSide({0.6f, 3.5f, 2.4f}, sx));
        places.emplace_back(boneOf("ForeArm", sx), onSide({1.5f, 3.8f, 3.1f}, sx));
    }
    return places;
}

// The trunk and head are drawn at literal coordinates, while the arms, wings and shins hang on
// places read from the body. Moving a spine or head rest place therefore leaves the drawn trunk
// where it is, and the literals have to be changed with it. Each part is guarded by wants(), so a
// rig may leave out any of them without disturbing the others.
void buildBat(CLookBody& body) {
    body.setFleshCell(C::fur);
    for (const float sx : {-1.0f, 1.0f}) {
        // The order of these calls does not matter, and a pair with a bone the rig lacks is
        // ignored by setChild.
        body.setChild(boneOf("UpperArm", sx), boneOf("ForeArm", sx));
        body.setChild(boneOf("ForeArm", sx), boneOf("Hand", sx));
    }
    body.setChild("Bip01 Spine", "Bip01 Spine1");
    body.setChild("Bip01 Spine1", "Bip01 Spine2");
    body.setChild("Bip01 Spine2", "Bip01 Head");
    const SSkin spine = body.on("Bip01 Spine");
    const SSkin spine1 = body.on("Bip01 Spine1");
    const SSkin spine2 = body.on("Bip01 Spine2");
    const SSkin head = body.on("Bip01 Head");
    // The body, hunched forward from the hips to the shoulders.
    if (body.wants("waist")) {
        // The far end, centre (0, 2.6, 0.5) and radius 0.62, is exactly where torso1 begins. Both
        // ends are flat, so there is no rounded cap to cover a gap: change the two together.
        tube(body.part("waist", "Bip01 Spine"), {0.0f, 2.35f, -0.7f}, {0.0f, 2.6f, 0.5f}, 0.55f, 0.62f, spine,
             body.mix("Bip01 Spine", 0.6f, "Bip01 Spine1"), {C::fur}, ECap::round, ECap::flat, 0.95f, 12);
    }
    if (body.wants("torso1")) {
        // The seam with torso2 at (0, 3.0, 1.6) shares its radius of 0.7, and both sides are
        // weighted half to Spine1 and half to Spine2, so the two rings move as one when the back
        // bends.
        tube(body.part("torso1", "Bip01 Spine1"), {0.0f, 2.6f, 0.5f}, {0.0f, 3.0f, 1.6f}, 0.62f, 0.7f,
             body.mix("Bip01 Spine1", 0.6f, "Bip01 Spine"), body.mix("Bip01 Spine1", 0.5f, "Bip01 Spine2"), {C::fur},
             ECap::flat, ECap::flat, 0.95f, 12);
    }
    if (body.wants("torso2")) {
        SLookMesh& m = body.part("torso2", "Bip01 Spine2");
        tube(m, {0.0f, 3.0f, 1.6f}, {0.0f, 3.45f, 2.6f}, 0.7f, 0.5f, body.mix("Bip01 Spine2", 0.5f, "Bip01 Spine1"),
             spine2, {C::fur}, ECap::flat, ECap::round, 0.95f, 12);
        // The neck belongs to torso2 and starts inside the rounded shoulder end. Its far end is
        // 0.6 on the head bone, so it stretches after the head while its root stays with the
        // shoulders.
        tube(m, {0.0f, 3.4f, 2.5f}, {0.0f, 3.85f, 3.2f}, 0.3f, 0.24f, spine2, body.mix("Bip01 Head", 0.6f, "Bip01 Spine2"),
             {C::fur}, ECap::flat, ECap::flat, 1.0f, 10);
    }
    if (body.wants("tail")) {
        // Three links taper through 0.22, about 0.157, about 0.093 and 0.03. Both skins are the
        // same bone, so the tail is stiff and swings with the lower spine.
        chain(body.part("tail", "Bip01 Spine"), {{0.0f, 2.3f, -0.9f}, {0.0f, 1.9f, -1.8f}, {0.0f, 1.2f, -2.5f},
                                                 {0.0f, 0.5f, -2.9f}},
              0.22f, 0.03f, spine, spine, {C::fur});
    }
    // The head: skull and ears above, the snout and jaws below.
    if (body.wants("head1")) {
        SLookMesh& m = body.part("head1", "Bip01 Head");
        blob(m, {0.0f, 4.1f, 3.4f}, {0.34f, 0.32f, 0.36f}, head, {C::batFace, -0.5f, 0.0f, 1.5f, 1.0f}, 12, 7);
        for (const float sx : {-1.0f, 1.0f}) {
            tube(m, {sx * 0.18f, 4.3f, 3.35f}, {sx * 0.42f, 4.95f, 3.1f}, 0.12f, 0.01f, head, head, {C::wing},
                 ECap::round, ECap::round, 0.35f, 8);
        }
    }
    if (body.wants("head2")) {
        SLookMesh& m = body.part("head2", "Bip01 Head");
        tube(m, {0.0f, 3.98f, 3.55f}, {0.0f, 3.85f, 4.15f}, 0.22f, 0.12f, head, head, {C::batFace, 0.3f, 0.55f, 0.7f,
             1.0f}, ECap::flat, ECap::round, 0.85f, 10);
        for (const float sx : {-1.0f, 1.0f}) {
            // The fangs start inside the snout, which hides their flat upper ends: at z 3.98 the
            // snout's axis is at about y 3.89 with a radius near 0.15, and the fangs begin at y
            // 3.82.
            tube(m, {sx * 0.07f, 3.82f, 3.98f}, {sx * 0.065f, 3.62f, 4.02f}, 0.025f, 0.003f, head, head, {C::claw},
                 ECap::flat, ECap::round, 1.0f, 5);
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string upper = boneOf("UpperArm", sx);
        const std::string fore = boneOf("ForeArm", sx);
        const std::string hand = boneOf("Hand", sx);
        const std::string foot = boneOf("Foot", sx);
        // Shoulder, elbow, wrist and ankle come from the rest places, while hip, knee and the two
        // wing tips are literals. The same variables are used by limbs, fingers and membrane,
        // which is what makes those parts meet; a point changed for one of them has to change for
        // all.
        const SVec shoulder = body.at(upper);
        const SVec elbow = body.at(fore);
        const SVec wrist = body.at(hand);
        const SVec hip = onSide({0.45f, 2.3f, -0.3f}, sx);
        const SVec tipHigh = onSide({2.9f, 4.3f, 1.2f}, sx);
        const SVec tipLow = onSide({2.5f, 2.4f, -0.8f}, sx);
        if (body.wants(sidePart(sx, "arm"))) {
            // The shoulder end keeps 0.3 of its weight on Spine2, so a raised arm bends out of the
            // trunk instead of tearing away from it.
            tube(body.part(sidePart(sx, "arm"), upper), shoulder, elbow, 0.2f, 0.14f, body.mix(upper, 0.7f, "Bip01 Spine2"),
                 body.mix(upper, 0.5f, fore), {C::fur}, ECap::round, ECap::round, 1.0f, 10);
        }
        if (body.wants(sidePart(sx, "4arm"))) {
            tube(body.part(sidePart(sx, "4arm"), fore), elbow, wrist, 0.14f, 0.09f, body.mix(fore, 0.6f, upper),
                 body.mix(fore, 0.8f, hand), {C::wing, 0.0f, 0.0f, 1.0f, 0.2f}, ECap::round, ECap::round, 1.0f, 10);
        }
        if (body.wants(sidePart(sx, "hand"))) {
            SLookMesh& m = body.part(sidePart(sx, "hand"), hand);
            blob(m, wrist, {0.1f, 0.09f, 0.14f}, body.on(hand), {C::wing, 0.0f, 0.0f, 1.0f, 0.2f}, 8, 5);
            // The claws are not passed through onSide, because the three offsets are already
            // symmetric about the wrist.
            for (const float spread : {-0.06f, 0.0f, 0.06f}) {
                tube(m, wrist, add(wrist, {spread, -0.12f, 0.32f}), 0.03f, 0.003f, body.on(hand), body.on(hand),
                     {C::claw}, ECap::round, ECap::round, 1.0f, 5);
            }
        }
        if (body.wants(sidePart(sx, "finger"))) {
            SLookMesh& m = body.part(sidePart(sx, "finger"), hand);
            // The two fingers run to the same tips that the outer membrane pieces use, so the
            // membrane appears stretched between them.
            for (const SVec& tip : {tipHigh, tipLow}) {
                tube(m, wrist, tip, 0.05f, 0.015f, body.on(hand), body.on(hand), {C::wing, 0.0f, 0.0f, 1.0f, 0.2f},
                     ECap::round, ECap::round, 1.0f, 6);
            }
        }
        // The wing's membrane in four pieces, from the arm's bones back to the flank.
        const std::array<SVec, 3> pieces[4] = {{shoulder, elbow, hip},
                                               {elbow, wrist, lerp(hip, tipLow, 0.4f)},
                                               {elbow, tipHigh, lerp(hip, tipLow, 0.4f)},
                                               {lerp(hip, tipLow, 0.4f), tipHigh, tipLow}};
        // pieces, wingParts and wingBones are read with one index and have to stay in the same
        // order. The last three pieces share a point 0.4 of the way from hip to tipLow, on the
        // right side (1.27, 2.34, -0.5), so the trailing edge has no gap at rest.
        const char* const wingParts[4] = {"armwing", "4armwing", "handwing", "fingerwing"};
        const std::string wingBones[4] = {upper, fore, hand, hand};
        for (int32_t i = 0; i < 4; ++i) {
            const std::string part = sidePart(sx, wingParts[i]);
            if (body.wants(part)) {
                // All three corners take one bone, so a piece stays flat and rigid. The pieces
                // hinge against one another along their common edges as the arm folds.
                const SSkin skin = body.on(wingBones[i]);
                prism(body.part(part, wingBones[i]), pieces[i], 0.015f, {skin, skin, skin},
                      {C::wing, 0.0f, 0.2f, 1.0f, 1.0f});
            }
        }
        // The legs: thigh from the hip, shin to the clawed foot on the ground.
        const SVec knee = onSide({0.75f, 1.9f, 1.9f}, sx);
        // The foot is the one leg bone used here. The thigh's lower end is half Spine and half
        // foot, and the shin's upper end has the same halves, so the knee holds together although
        // it has no bone of its own.
        const SVec ankle = body.at(foot);
        if (body.wants(sidePart(sx, "thigh"))) {
            tube(body.part(sidePart(sx, "thigh"), "Bip01 Spine"), hip, knee, 0.26f, 0.16f, spine,
                 body.mix("Bip01 Spine", 0.5f, foot), {C::fur}, ECap::round, ECap::round, 1.0f, 10);
        }
        if (body.wants(sidePart(sx, "shin"))) {
            SLookMesh& m = body.part(sidePart(sx, "shin"), foot);
            tube(m, knee, ankle, 0.15f, 0.08f, body.mix(foot, 0.5f, "Bip01 Spine"), body.on(foot), {C::wing, 0.0f, 0.0f,
                 1.0f, 0.2f}, ECap::round, ECap::round, 1.0f, 8);
            // The claw tips end 1.0 below the ankle, so the foot's rest place has to be about 1.0
            // above the floor for them to touch it. The toes widen as they go: a spread of 0.15
            // becomes 0.195 at the tip.
            for (const float spread : {-0.15f, 0.0f, 0.15f}) {
                chain(m, {ankle, add(ankle, {spread, -0.6f, 0.25f}), add(ankle, {spread * 1.3f, -1.0f, 0.5f})}, 0.05f,
                      0.005f, body.on(foot), body.on(foot), {C::claw});
            }
        }
    }
}

std::vector<std::pair<std::string, SVec>> nestPlaces() {
    return {{"Bip01 Pelvis", {0.0f, 1.2f, 0.0f}}};
}

// The low parts are weighted to the pelvis and the upper ones to the crown, with the lobes halfway
// between, so the mound can heave while its base stays put. Angles in this function start at the
// front (+z) and turn towards +x, because x takes the sine and z the cosine.
void buildNest(CLookBody& body) {
    body.setFleshCell(C::flesh);
    body.setChild("Bip01 Pelvis", "Bip01 Crown");
    const SSkin low = body.on("Bip01 Pelvis");
    const SSkin crown = body.on("Bip01 Crown");
    if (body.wants("anchor")) {
        SLookMesh& m = body.part("anchor", "Bip01 Pelvis");
        blob(m, {0.0f, 0.35f, 0.0f}, {2.1f, 0.4f, 2.1f}, low, {C::flesh}, 14, 6);
        // Roots gripping the floor.
        for (int32_t i = 0; i < 7; ++i) {
            // Seven roots stand about 51.4 degrees apart. The 0.3 turns the whole ring, so the
            // first is at about 15.4 degrees and none points straight ahead.
            const float a = 2.0f * kPi * (static_cast<float>(i) + 0.3f) / 7.0f;
            const SVec out = {std::sin(a), 0.0f, std::cos(a)};
            // Each root starts inside the mound, at 1.6 of its 2.1 radius, and ends at 3.3. The
            // heights fit the taper: 0.15 with radius 0.13 and 0.05 with radius 0.04 leave the
            // root lying just above the floor.
            chain(m, {add(scale(out, 1.6f), {0.0f, 0.4f, 0.0f}), add(scale(out, 2.6f), {0.0f, 0.15f, 0.0f}),
                      add(scale(out, 3.3f), {0.0f, 0.05f, 0.0f})},
                  0.22f, 0.04f, low, low, {C::tentacle});
        }
    }
    // Six lobes round the body, the front one holding the opening.
    for (int32_t i = 1; i <= 6; ++i) {
        char name[32];
        // Part names count from 1 with two digits, as in "final_part_01", and have to match the
        // rig's part list letter for letter.
        std::snprintf(name, sizeof(name), "final_part_%02d", static_cast<int>(i));
        if (!body.wants(name)) {
            continue;
        }
        SLookMesh& m = body.part(name, "Bip01 Crown");
        // Subtracting 1 puts the first lobe at angle zero, straight ahead, where the opening
        // belongs. The others follow at 60 degree steps, so the fourth is at the back.
        const float a = 2.0f * kPi * static_cast<float>(i - 1) / 6.0f;
        const SVec out = {std::sin(a), 0.0f, std::cos(a)};
        // Even lobes sit a quarter unit higher, with centres at 2.85 against 2.6, which breaks up
        // the ring's outline.
        const float lift = (i % 2 == 0) ? 0.25f : 0.0f;
        // The lobes swell out and up to where a blade swung from the nest's edge reaches them.
        blob(m, add(scale(out, 1.6f), {0.0f, 2.6f + lift, 0.0f}), {1.3f, 2.0f, 1.3f}, body.mix("Bip01 Crown", 0.5f,
             "Bip01 Pelvis"), {C::flesh}, 12, 7);
        // The opening is drawn at its own bone's rest place and weighted wholly to that bone, so
        // it can move apart from the lobe round it. Moving the bone away from the front lobe would
        // leave it floating.
        if (i == 1) {
            const SVec opening = body.at("BIP_VAG_LEFT_A_01");
            torus(m, opening, {0.0f, 0.0f, 1.0f}, 0.32f, 0.12f, body.on("BIP_VAG_LEFT_A_01"), {C::orifice}, 12, 6);
            blob(m, opening, {0.28f, 0.36f, 0.1f}, body.on("BIP_VAG_LEFT_A_01"), {C::orifice, 0.3f, 0.3f, 0.7f, 0.7f}, 8,
                 4);
        }
        // The swelling goes into the rear lobe's mesh, so a rig without that part loses it too. It
        // is wholly on the crown, unlike the lobes.
        if (i == 4) {
            // The crown's swelling.
            blob(m, {0.0f, 3.7f, 0.0f}, {0.8f, 0.6f, 0.8f}, crown, {C::flesh}, 10, 6);
        }
    }
    // Fourteen tentacles: the first seven curl up from the top, the rest droop to the floor; those
    // on the right flank ride the tentacle bone.
    for (int32_t i = 1; i <= 14; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "tent_part_%02d", static_cast<int>(i));
        if (!body.wants(name)) {
            continue;
        }
        // Steps of about 25.7 degrees start at about 38.6, so the rising tentacles 1 to 7 cover
        // the right side and the back, up to about 192.9. The drooping ones go on from there round
        // the left to about 12.9, just past the front.
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / 14.0f;
        const SVec out = {std::sin(a), 0.0f, std::cos(a)};
        // This is the horizontal direction at right angles to out. Adding some of it to the last
        // point bends the tip sideways, so the tentacle does not lie in one plane.
        const SVec side = {out[2], 0.0f, -out[0]};
        const bool up = i <= 7;
        // An x above 0.5 means an angle between 30 and 150 degrees. That holds for tentacles 1 to
        // 5, so the ones on this bone all rise; 6 and 7 stay on the crown and 8 to 14 on the
        // pelvis.
        const bool onTent = out[0] > 0.5f;
        const std::string bone = onTent ? "Bip01 Tent" : (up ? "Bip01 Crown" : "Bip01 Pelvis");
        SLookMesh& m = body.part(name, bone);
        std::vector<SVec> points;
        if (up) {
            const SVec base = add(scale(out, 0.9f), {0.0f, 3.3f, 0.0f});
            // The points go out to 0.9, 1.5, 2.2 and about 2.4 while their heights go 3.3, 4.2,
            // 4.7 and 4.3, so the tip hooks over at the end.
            points = {base, add(base, add(scale(out, 0.6f), {0.0f, 0.9f, 0.0f})),
                      add(base, add(scale(out, 1.3f), {0.0f, 1.4f, 0.0f})),
                      add(base, add(add(scale(out, 1.5f), scale(side, 0.4f)), {0.0f, 1.0f, 0.0f}))};
        } else {
            const SVec base = add(scale(out, 1.6f), {0.0f, 1.8f, 0.0f});
            // Heights of 1.8, 1.9, 0.9 and 0.2 lift the tentacle slightly off the body before it
            // falls, and keep its thin tip just clear of the floor.
            points = {base, add(base, add(scale(out, 0.8f), {0.0f, 0.1f, 0.0f})),
                      add(base, add(scale(out, 1.5f), {0.0f, -0.9f, 0.0f})),
                      add(base, add(add(scale(out, 2.0f), scale(side, 0.5f)), {0.0f, -1.6f, 0.0f}))};
        }
        // The root leaves 0.3 of its weight on the body it grows from. This matters for the
        // tentacle bone; where bone is already the crown or the pelvis, both shares name the same
        // bone.
        const SSkin root = up ? body.mix(bone, 0.7f, "Bip01 Crown") : body.mix(bone, 0.7f, "Bip01 Pelvis");
        chain(m, points, 0.2f, 0.02f, root, body.on(bone), {C::tentacle});
    }
}

}  // namespace creaturerig::look
