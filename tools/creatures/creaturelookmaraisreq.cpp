// The maraisreq's look.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The maraisreq: a low, slick swamp crawler on four sprawling legs, its long body carried level, a
// hanging egg sack under its belly, its head thrust ahead on a thick neck with mandibles that part
// sideways over rows of teeth, and two long tentacles drooping from its cheeks.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// The bone of a side: "bip_<stem with l or r>".
std::string sideBone(const char* const before, const float sx, const char* const after = "") {
    // The side letter falls in the middle of the name: sideBone("tent", -1.0f, "2") gives
    // "bip_tentl2" and sideBone("f", 1.0f, "leg1") gives "bip_frleg1".
    return std::string("bip_") + before + (sx < 0.0f ? "l" : "r") + after;
}

// Puts a point on the asked side whatever the sign of its x, so one set of right-hand numbers
// serves both. sx must be -1 or +1, since any other size would also stretch x. It works for
// offsets too, but always points them outward.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// A tapering chain through the points, each joint rounded, each point on its own skin.
void chainOn(SLookMesh& m, const std::vector<SVec>& points, const std::vector<SSkin>& skins, const float r0,
             const float r1, const SCellRect& rect) {
    // The chain needs at least one point, because size() - 1 on an empty vector wraps to a huge
    // count. A single point draws nothing. There must be a skin for every point, as both lists are
    // read with the same index.
    const size_t links = points.size() - 1;
    for (size_t i = 0; i < links; ++i) {
        // The radius is worked out by position along the chain, so one link ends exactly as wide
        // as the next begins. With six links from 0.13 to 0.02, the first joint is 0.13 - 0.11 /
        // 6, about 0.112. The floor of 0.01 keeps a chain that tapers to nothing from closing to a
        // zero radius.
        const float t0 = static_cast<float>(i) / static_cast<float>(links);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(links);
        tube(m, points[i], points[i + 1], r0 + (r1 - r0) * t0, std::max(r0 + (r1 - r0) * t1, 0.01f), skins[i],
             skins[i + 1], rect, ECap::round, ECap::round, 1.0f, 8);
    }
}

// Three hooked claws round a foot on the ground.
void claws(SLookMesh& m, const SVec& foot, const SVec& ahead, const SSkin& skin) {
    // Gives the level direction across the foot: with ahead along +z it is +x. The heading must
    // not be straight up or down, or the cross product is zero and has no direction to normalise.
    const SVec side = unit(cross({0.0f, 1.0f, 0.0f}, ahead));
    for (const float spread : {-0.12f, 0.0f, 0.12f}) {
        const SVec base = add(foot, add(scale(ahead, 0.1f), scale(side, spread)));
        // Each claw reaches 0.22 further ahead while dropping 0.08. The callers put the foot 0.1
        // above its bone, so the tips end about 0.02 above the bone's height.
        tube(m, base, add(base, add(scale(ahead, 0.22f), {0.0f, -0.08f, 0.0f})), 0.045f, 0.008f, skin, skin, {C::claw},
             ECap::round, ECap::round, 1.0f, 6);
    }
}

}  // namespace

// Returns bone names with the positions they should take. buildMaraisreq reads many of these back
// with body.at(), but its body rings repeat some as plain numbers: the waist, spine2, neck1 and
// neck2 positions are also ring centres. Moving one of those here means moving its ring too.
std::vector<std::pair<std::string, SVec>> maraisreqPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"bip_waist", {0.0f, 1.25f, -0.9f}}, {"bip_spine2", {0.0f, 1.7f, 1.5f}},
        {"bip_neck1", {0.0f, 1.85f, 2.1f}},  {"bip_neck2", {0.0f, 1.95f, 2.45f}},
        {"bip_neck3", {0.0f, 2.0f, 2.75f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        places.emplace_back(sideBone("jaw", sx), onSide({0.2f, 1.82f, 3.25f}, sx));
        // The lower teeth are rooted at y = 1.74 and the upper at 1.92. The build grows them 0.14
        // towards each other, to 1.88 and 1.78, so the rows interlock by 0.1.
        places.emplace_back(sideBone("toothb", sx, "1"), onSide({0.2f, 1.74f, 3.55f}, sx));
        places.emplace_back(sideBone("toothb", sx, "2"), onSide({0.12f, 1.74f, 3.8f}, sx));
        places.emplace_back(sideBone("tootht", sx, "1"), onSide({0.2f, 1.92f, 3.55f}, sx));
        places.emplace_back(sideBone("tootht", sx, "2"), onSide({0.12f, 1.92f, 3.8f}, sx));
        // Joints 2 to 5 swing outward and forward while falling from 1.85 to 0.75, which gives the
        // tentacle its droop. Joint 1 isn't placed in this list.
        places.emplace_back(sideBone("tent", sx, "2"), onSide({0.85f, 1.85f, 3.9f}, sx));
        places.emplace_back(sideBone("tent", sx, "3"), onSide({1.1f, 1.55f, 4.25f}, sx));
        places.emplace_back(sideBone("tent", sx, "4"), onSide({1.2f, 1.15f, 4.5f}, sx));
        places.emplace_back(sideBone("tent", sx, "5"), onSide({1.22f, 0.75f, 4.65f}, sx));
        places.emplace_back(sideBone("belly", sx, "1"), onSide({0.35f, 0.95f, -0.35f}, sx));
        places.emplace_back(sideBone("belly", sx, "2"), onSide({0.42f, 0.85f, 0.15f}, sx));
        places.emplace_back(sideBone("belly", sx, "3"), onSide({0.35f, 0.95f, 0.65f}, sx));
    }
    return places;
}

// Sets up the bone chains, then adds each wanted part. Neighbouring parts overlap and share bones
// at their joins, which is what hides the seams between separate meshes when the body moves.
void buildMaraisreq(CLookBody& body) {
    body.setFleshCell(C::hide);
    body.setChild("bip_waist", "bip_spine1");
    body.setChild("bip_spine1", "bip_spine2");
    body.setChild("bip_spine2", "bip_neck1");
    body.setChild("bip_neck3", "bip_head");
    for (const float sx : {-1.0f, 1.0f}) {
        // Runs from 1 to 4, linking each tentacle joint to the next, so the last link is 4 to 5
        // and joint 5 ends the chain.
        for (int32_t i = 1; i < 5; ++i) {
            body.setChild(sideBone("tent", sx, std::to_string(i).c_str()),
                          sideBone("tent", sx, std::to_string(i + 1).c_str()));
        }
        body.setChild(sideBone("f", sx, "leg1"), sideBone("f", sx, "leg2"));
        body.setChild(sideBone("f", sx, "leg2"), sideBone("f", sx, "leg3"));
        body.setChild(sideBone("b", sx, "leg1"), sideBone("b", sx, "leg2"));
    }
    // The hind body, tapering to a short tail.
    if (body.wants("waist")) {
        SLookMesh& m = body.part("waist", "bip_waist");
        // The rings go from the tail tip forward. The last one is shared between the waist and
        // spine1, matching the torso's first ring, so both sides of the join move nearly together.
        const std::vector<SRing> rings = {
            {{0.0f, 1.05f, -2.3f}, 0.08f, 0.08f, 1.0f, body.on("bip_waist")},
            {{0.0f, 1.15f, -1.6f}, 0.32f, 0.26f, 0.75f, body.on("bip_waist")},
            {{0.0f, 1.25f, -0.9f}, 0.6f, 0.45f, 0.45f, body.on("bip_waist")},
            {{0.0f, 1.35f, -0.2f}, 0.68f, 0.5f, 0.0f, body.mix("bip_waist", 0.5f, "bip_spine1")}};
        lathe(m, rings, {C::hide}, ECap::round, ECap::round, 12);
    }
    // The fore body and the neck up to the head.
    if (body.wants("torso")) {
        SLookMesh& m = body.part("torso", "bip_spine1");
        // This starts at z = -0.3 while the hind body ends at -0.2, with nearly equal radii. The
        // 0.1 overlap covers the join when the waist bends.
        const std::vector<SRing> rings = {
            {{0.0f, 1.35f, -0.3f}, 0.66f, 0.5f, 1.0f, body.mix("bip_waist", 0.4f, "bip_spine1")},
            {{0.0f, 1.5f, 0.5f}, 0.74f, 0.56f, 0.78f, body.on("bip_spine1")},
            {{0.0f, 1.7f, 1.5f}, 0.66f, 0.52f, 0.52f, body.on("bip_spine2")},
            {{0.0f, 1.85f, 2.1f}, 0.46f, 0.4f, 0.32f, body.mix("bip_neck1", 0.7f, "bip_spine2")},
            {{0.0f, 1.95f, 2.45f}, 0.38f, 0.34f, 0.16f, body.on("bip_neck2")},
            {{0.0f, 2.0f, 2.8f}, 0.34f, 0.3f, 0.0f, body.mix("bip_neck3", 0.6f, "bip_head")}};
        lathe(m, rings, {C::hide}, ECap::round, ECap::round, 12);
        // A ridge of spines along the back.
        for (int32_t i = 0; i < 5; ++i) {
            // The five spines stand at z = -0.1, 0.4, 0.9, 1.4 and 1.9. The first three fall below
            // 1.0 and ride spine1; the other two ride spine2, as the back beneath them does.
            const float z = -0.1f + 0.5f * static_cast<float>(i);
            const SVec root = {0.0f, 1.95f + 0.04f * static_cast<float>(i), z};
            const SSkin skin = z < 1.0f ? body.on("bip_spine1") : body.on("bip_spine2");
            // The root is sunk 0.1 so the spine grows out of the hide, and the tip leans back by
            // 0.22.
            tube(m, add(root, {0.0f, -0.1f, 0.0f}), add(root, {0.0f, 0.32f, -0.22f}), 0.08f, 0.01f, skin, skin, {C::claw},
                 ECap::round, ECap::round, 0.5f, 6);
        }
    }
    // The egg sack hanging under the belly.
    if (body.wants("sack")) {
        SLookMesh& m = body.part("sack", "bip_bellymain");
        blob(m, {0.0f, 0.85f, 0.15f}, {0.5f, 0.42f, 0.7f}, body.mix("bip_bellymain", 0.7f, "bip_spine1"), {C::flesh}, 12,
             7);
        // Six smaller lumps break up the sack's outline. The middle pair reaches x = 0.42 + 0.2 =
        // 0.62, past the sack's own 0.5. Each is mostly tied to its own belly bone, so it can stir
        // apart from the sack.
        for (const float sx : {-1.0f, 1.0f}) {
            for (const char* const n : {"1", "2", "3"}) {
                const std::string bone = sideBone("belly", sx, n);
                blob(m, body.at(bone), {0.2f, 0.2f, 0.24f}, body.mix(bone, 0.7f, "bip_bellymain"), {C::flesh}, 8, 5);
            }
        }
    }
    // The head: a flat wedge of a skull with its eyes and the mandibles parting over the teeth.
    if (body.wants("head")) {
        SLookMesh& m = body.part("head", "bip_head");
        const SSkin head = body.on("bip_head");
        // The skull begins at z = 2.8, where the neck's last ring ends, and its back is shared
        // with neck3 so the join holds as the head turns.
        tube(m, {0.0f, 2.02f, 2.8f}, {0.0f, 1.98f, 3.55f}, 0.38f, 0.22f, body.mix("bip_head", 0.8f, "bip_neck3"), head,
             {C::hide}, ECap::round, ECap::round, 0.75f, 12);
        for (const float sx : {-1.0f, 1.0f}) {
            blob(m, onSide({0.24f, 2.16f, 3.18f}, sx), {0.09f, 0.08f, 0.1f}, head, {C::beastEye}, 8, 5);
            const std::string jaw = sideBone("jaw", sx);
            SSkin skinJaw = body.on(jaw);
            // The mandible's root is shared with the head and its tip follows the jaw bone alone,
            // so it swings open without coming off the skull.
            tube(m, body.at(jaw), add(body.at(jaw), onSide({0.05f, -0.05f, 0.65f}, sx)), 0.15f, 0.07f,
                 body.mix(jaw, 0.7f, "bip_head"), skinJaw, {C::hide}, ECap::round, ECap::round, 0.7f, 10);
            for (const char* const row : {"toothb", "tootht"}) {
                for (const char* const n : {"1", "2"}) {
                    const std::string tooth = sideBone(row, sx, n);
                    const SVec at = body.at(tooth);
                    // The sixth letter tells the rows apart: 't' in "tootht" marks the upper
                    // teeth, which grow down, and 'b' in "toothb" the lower ones, which grow up.
                    // Renaming the rows would break this test.
                    const float down = row[5] == 't' ? -1.0f : 1.0f;
                    // The teeth lean inward, so x is negated by hand; onSide would turn the offset
                    // outward. The front tooth goes from x = 0.12 to 0.04 and stops short of the
                    // middle.
                    tube(m, at, add(at, {-sx * 0.08f, 0.14f * down, 0.04f}), 0.04f, 0.006f, body.on(tooth),
                         body.on(tooth), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
                }
            }
        }
        // The throat's opening between the mandibles.
        blob(m, {0.0f, 1.86f, 3.45f}, {0.12f, 0.08f, 0.18f}, head, {C::orifice}, 8, 5);
    }
    // The tentacles from the cheeks, hanging forward and down.
    for (const float sx : {-1.0f, 1.0f}) {
        // The part puts its side letter first, "ltent", while the bones put it after the stem,
        // "bip_tentl1".
        const std::string part = sx < 0.0f ? "ltent" : "rtent";
        if (!body.wants(part)) {
            continue;
        }
        SLookMesh& m = body.part(part, sideBone("tent", sx, "1"));
        // The chain starts at a point on the cheek that has no bone, shared with the head so the
        // root stays attached. From here on, points and skins must be added in pairs for chainOn.
        std::vector<SVec> points = {onSide({0.26f, 1.98f, 3.2f}, sx)};
        std::vector<SSkin> skins = {body.mix(sideBone("tent", sx, "1"), 0.6f, "bip_head")};
        for (const char* const n : {"1", "2", "3", "4", "5"}) {
            points.push_back(body.at(sideBone("tent", sx, n)));
            skins.push_back(body.on(sideBone("tent", sx, n)));
        }
        // No bone lies beyond joint 5, so the tip is set 0.3 below and 0.1 ahead of it and reuses
        // its skin. That makes seven points and six links.
        points.push_back(add(points.back(), {0.0f, -0.3f, 0.1f}));
        skins.push_back(skins.back());
        chainOn(m, points, skins, 0.13f, 0.02f, {C::tentacle});
    }
    // The legs: the front pair in three pieces sprawling out to the sides, the hind pair folded like
    // a frog's.
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string f1 = sideBone("f", sx, "leg1");
        const std::string f2 = sideBone("f", sx, "leg2");
        const std::string f3 = sideBone("f", sx, "leg3");
        // Part names drop the "bip_" prefix: the bone "bip_flleg1" carries the part "flleg1".
        const std::string front = std::string("f") + (sx < 0.0f ? "l" : "r") + "leg";
        if (body.wants(front + "1")) {
            SLookMesh& m = body.part(front + "1", f1);
            // The shoulder starts at x = 0.45, inside the torso, whose radius nearby is about 0.7,
            // and is shared with spine1. The leg therefore grows out of the body without an open
            // end.
            tube(m, onSide({0.45f, 1.45f, 0.9f}, sx), body.at(f1), 0.3f, 0.24f, body.mix(f1, 0.5f, "bip_spine1"),
                 body.on(f1), {C::hide}, ECap::round, ECap::round, 1.0f, 10);
            tube(m, body.at(f1), body.at(f2), 0.24f, 0.16f, body.on(f1), body.mix(f1, 0.5f, f2), {C::hide}, ECap::round,
                 ECap::round, 1.0f, 10);
        }
        if (body.wants(front + "2")) {
            tube(body.part(front + "2", f2), body.at(f2), add(body.at(f3), {0.0f, 0.12f, 0.0f}), 0.16f, 0.1f,
                 body.mix(f2, 0.6f, f1), body.mix(f2, 0.5f, f3), {C::hide}, ECap::round, ECap::round, 1.0f, 10);
        }
        if (body.wants(front + "3")) {
            SLookMesh& m = body.part(front + "3", f3);
            // The foot's centre is raised by 0.1, equal to its own half height, so its underside
            // rests at the bone's level.
            const SVec foot = add(body.at(f3), {0.0f, 0.1f, 0.0f});
            blob(m, foot, {0.14f, 0.1f, 0.18f}, body.on(f3), {C::hide}, 8, 5);
            claws(m, foot, unit(onSide({0.3f, 0.0f, 1.0f}, sx)), body.on(f3));
        }
        const std::string b1 = sideBone("b", sx, "leg1");
        const std::string b2 = sideBone("b", sx, "leg2");
        const std::string hind = std::string("b") + (sx < 0.0f ? "l" : "r") + "leg";
        // The hind leg has only two bones, so its knee is a fixed point rather than a joint. Upper
        // and lower leg both meet it with radius 0.2 and an even mix of the same two bones, so the
        // ends move as one. If either hind bone moves in the rig, this point needs checking by
        // eye.
        const SVec knee = onSide({1.4f, 1.35f, -1.25f}, sx);
        if (body.wants(hind + "1")) {
            SLookMesh& m = body.part(hind + "1", b1);
            tube(m, onSide({0.45f, 1.3f, -0.8f}, sx), body.at(b1), 0.36f, 0.3f, body.mix(b1, 0.5f, "bip_waist"),
                 body.on(b1), {C::hide}, ECap::round, ECap::round, 1.0f, 10);
            tube(m, body.at(b1), knee, 0.3f, 0.2f, body.on(b1), body.mix(b1, 0.5f, b2), {C::hide}, ECap::round,
                 ECap::round, 1.0f, 10);
        }
        if (body.wants(hind + "2")) {
            SLookMesh& m = body.part(hind + "2", b2);
            const SVec foot = add(body.at(b2), {0.0f, 0.1f, 0.0f});
            tube(m, knee, foot, 0.2f, 0.1f, body.mix(b2, 0.5f, b1), body.on(b2), {C::hide}, ECap::round, ECap::round,
                 1.0f, 10);
            blob(m, foot, {0.14f, 0.1f, 0.2f}, body.on(b2), {C::hide}, 8, 5);
            // The hind claws turn out less than the front ones: 0.2 sideways per unit ahead,
            // against 0.3.
            claws(m, foot, unit(onSide({0.2f, 0.0f, 1.0f}, sx)), body.on(b2));
        }
    }
}

}  // namespace creaturerig::look
