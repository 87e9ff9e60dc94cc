// The vampires' looks: the vampette, the vampire and the boss Hedrox.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The vampires: pale, long-limbed, on clawed hind legs with a tail and folded leathery wings,
// pierced with gold studs and rings. The vampette slight, in a leather corset and long black hair;
// the vampire bare-chested in leather; the boss Hedrox heavy and horned.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// Builds a bone name from the side: a negative sx picks L, anything else R, so boneOf("Calf",
// -1.0f) gives "Bip01 L Calf". Bones that write the side without spaces around it, such as the
// earring ones, can't be made here and are spelled out where they are used.
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// Part names carry a lower-case side letter and no space, unlike bone names: sx -1 with "wing"
// gives "lwing".
std::string sidePart(const float sx, const std::string& stem) {
    return (sx < 0.0f ? "l" : "r") + stem;
}

// Puts a point on the side given by sx, which callers pass as -1 or 1. The sign of the incoming x
// is dropped, so 0.22 and -0.22 both land at -0.22 on the left; y and z pass through unchanged.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// Head heights: chin, the cut between the jaw and the head, crown.
constexpr float kChin = 5.3f;
// The head ends and the jaw begins at this height. Both slabs take it from here, so moving it
// shifts the two edges together and leaves no gap.
constexpr float kJawCut = 5.5f;
constexpr float kCrown = 6.16f;
// Middle and half-height of the ellipse that shapes the head. The middle less the half-height is
// 5.74 - 0.44 = 5.3, the chin, where the outline shrinks to a point; the crown lies a little
// inside the ellipse and keeps some width.
constexpr float kHeadMid = 5.74f;
constexpr float kHeadTall = 0.44f;
constexpr float kHeadZ = 0.05f;

struct SKind {
    // Multiplies widths, depths and limb radii, but not the heights or the joints read from the
    // body, so a heavier kind gets thicker limbs, not longer ones.
    float bulk;
    bool female;
    bool horned;
};

// Any name other than the two tested here, misspelt ones included, falls through to the plain
// vampire with bulk 1.
SKind kindOf(const std::string& look) {
    if (look == "vampette") {
        return {0.85f, true, false};
    }
    if (look == "hedrox") {
        return {1.25f, false, true};
    }
    return {1.0f, false, false};
}

// Makes one slice of the head between two heights, out of five rings. Width depends on the height
// alone and not on which slice is being made, so the head and the jaw, built by separate calls,
// have the same outline where they meet.
void headSlab(SLookMesh& mesh, const float y0, const float y1, const SSkin& skin, const float bulk) {
    std::vector<SRing> rings;
    for (int32_t i = 0; i <= 4; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        const float y = y0 + (y1 - y0) * t;
        const float h = (y - kHeadMid) / kHeadTall;
        // Ellipse profile: full width at the middle height, none at the chin. The max keeps
        // rounding at the chin, where h is about -1, from putting a negative number under the root
        // and giving NaN.
        const float w = std::sqrt(std::max(0.0f, 1.0f - h * h));
        // A long, narrow jaw.
        const float jaw = y < 5.55f ? 0.72f + 0.28f * (y - kChin) / (5.55f - kChin) : 1.0f;
        // Bulk enters as a square root so that the head grows less than the body: 1.25 widens it
        // by about 1.12. The fourth value runs from 0 at the crown to 1 at the chin over both
        // slices, about 0.77 at the cut, so the face carries on across the jaw line.
        rings.push_back({{0.0f, y, kHeadZ}, 0.26f * w * jaw * std::sqrt(bulk), 0.31f * w * std::sqrt(bulk),
                         (kCrown - y) / (kCrown - kChin), skin});
    }
    if (rings.back().side < 1e-3f) {
        rings.back().side = 0.0f;
        rings.back().front = 0.0f;
    }
    // Flat caps close both slices at the cut, as the jaw sits on its own bone and can part from
    // the head.
    lathe(mesh, rings, {C::vampFace, -0.5f, 0.0f, 1.5f, 1.0f}, ECap::flat, ECap::flat, 12);
}

// Makes a trunk section of four rings, with width, depth and skin running evenly from the lower
// end to the upper. For a smooth trunk, the upper width and depth of one section must equal the
// lower ones of the next, as they do at 3.5 and 4.1.
void torsoSlab(SLookMesh& mesh, const float y0, const float y1, const float w0, const float w1, const float d0,
               const float d1, const SSkin& s0, const SSkin& s1, const ELookCell cell) {
    std::vector<SRing> rings;
    for (int32_t i = 0; i <= 3; ++i) {
        const float t = static_cast<float>(i) / 3.0f;
        const float y = y0 + (y1 - y0) * t;
        // The fourth value is measured from a fixed height, not from the section's own ends, so it
        // runs on from one section to the next: 0.32 at height 4.1, which is also what the lowest
        // ring of torso3 has written in.
        rings.push_back({{0.0f, y, 0.0f}, w0 + (w1 - w0) * t, d0 + (d1 - d0) * t, (5.0f - y) / 2.8f, mixSkins(s0, s1, t)});
    }
    lathe(mesh, rings, {cell}, ECap::flat, ECap::flat, 12);
}

// Small gold pieces: a ring about the axis, or a stud through the skin.
void jewelRing(CLookBody& body, const std::string& part, const std::string& bone, const SVec& at, const SVec& axis,
               const float radius) {
    // As with the other pieces, the part is opened only after the body has said it wants it. The
    // band is 22% of the ring's radius, so a ring of 0.05 is 0.011 thick.
    if (body.wants(part)) {
        torus(body.part(part, bone), at, axis, radius, radius * 0.22f, body.on(bone), {C::gold}, 8, 4);
    }
}

// A thin pin from a to b with a bead on either end, about twice the pin's radius. All three pieces
// hang on one bone, so the stud moves stiffly with it.
void jewelStick(CLookBody& body, const std::string& part, const std::string& bone, const SVec& a, const SVec& b) {
    if (body.wants(part)) {
        SLookMesh& m = body.part(part, bone);
        tube(m, a, b, 0.012f, 0.012f, body.on(bone), body.on(bone), {C::gold}, ECap::flat, ECap::flat, 1.0f, 6);
        blob(m, a, {0.025f, 0.025f, 0.025f}, body.on(bone), {C::gold}, 5, 3);
        blob(m, b, {0.025f, 0.025f, 0.025f}, body.on(bone), {C::gold}, 5, 3);
    }
}

// Builds a whole wing as one part fixed to the upper spine. No other bone has a share in it, so
// the wing keeps its folded shape and moves with the back.
void buildWing(CLookBody& body, const float sx, const SKind& kind) {
    const std::string part = sidePart(sx, "wing");
    if (!body.wants(part)) {
        return;
    }
    SLookMesh& m = body.part(part, "Bip01 Spine2");
    const SSkin back = body.on("Bip01 Spine2");
    const float b = kind.bulk;
    // The named points are the wing's skeleton, given for the right side and mirrored by onSide.
    // Bulk spreads the elbow and the three spar tips sideways but leaves heights alone: the outer
    // tip is at x 1.55 for the vampire and about 1.94 for Hedrox.
    const SVec root = onSide({0.22f, 4.55f, -0.3f * b}, sx);
    const SVec elbow = onSide({0.75f * b, 5.5f, -0.65f}, sx);
    const SVec top = onSide({0.95f * b, 6.5f, -0.75f}, sx);
    const SVec outer = onSide({1.55f * b, 5.2f, -0.95f}, sx);
    const SVec low = onSide({1.2f * b, 3.4f, -0.85f}, sx);
    const SVec inner = onSide({0.45f, 2.9f, -0.55f}, sx);
    // The arm of the wing and its spars.
    tube(m, root, elbow, 0.07f * b, 0.06f * b, back, back, {C::wing, 0.0f, 0.0f, 1.0f, 0.15f}, ECap::round,
         ECap::round, 1.0f, 8);
    for (const SVec& tip : {top, outer, low}) {
        tube(m, elbow, tip, 0.045f * b, 0.02f, back, back, {C::wing, 0.0f, 0.0f, 1.0f, 0.15f}, ECap::round,
             ECap::round, 1.0f, 6);
    }
    tube(m, top, add(top, {0.0f, 0.25f, -0.05f}), 0.03f, 0.005f, back, back, {C::claw}, ECap::flat, ECap::round, 1.0f,
         6);
    // The membrane between the spars, scalloped between their tips.
    const float thick = 0.015f;
    const std::array<SSkin, 3> skins = {back, back, back};
    // The membrane is a fan of six thin triangles that all have the elbow as a corner. Neighbours
    // share an edge, so a point moved in one triangle must move in the next as well or the skin
    // tears open.
    prism(m, {elbow, top, lerp(top, outer, 0.5f)}, thick, skins, {C::wing, 0.0f, 0.15f, 1.0f, 1.0f});
    prism(m, {elbow, lerp(top, outer, 0.5f), outer}, thick, skins, {C::wing, 0.0f, 0.15f, 1.0f, 1.0f});
    prism(m, {elbow, outer, lerp(outer, low, 0.45f)}, thick, skins, {C::wing, 0.0f, 0.15f, 1.0f, 1.0f});
    prism(m, {elbow, lerp(outer, low, 0.45f), low}, thick, skins, {C::wing, 0.0f, 0.15f, 1.0f, 1.0f});
    prism(m, {elbow, low, inner}, thick, skins, {C::wing, 0.0f, 0.15f, 1.0f, 1.0f});
    prism(m, {root, elbow, inner}, thick, skins, {C::wing, 0.0f, 0.15f, 1.0f, 1.0f});
}

// Builds the arm from joints read off the body, so it follows wherever the skeleton puts them.
// Upper arm, forearm, hand and fingers are separate parts, and any of them may be left out without
// affecting the rest.
void buildArm(CLookBody& body, const float sx, const SKind& kind) {
    const std::string upper = boneOf("UpperArm", sx);
    const std::string fore = boneOf("Forearm", sx);
    const std::string hand = boneOf("Hand", sx);
    const float b = kind.bulk;
    const SVec shoulder = body.at(upper);
    const SVec elbow = body.at(fore);
    const SVec wrist = body.at(hand);
    if (body.wants(sidePart(sx, "arm"))) {
        SLookMesh& m = body.part(sidePart(sx, "arm"), upper);
        tube(m, add(shoulder, onSide({-0.1f, 0.08f, 0.0f}, sx)), elbow, 0.2f * b, 0.13f * b,
             body.mix(upper, 0.7f, "Bip01 Spine2"), body.mix(upper, 0.5f, fore), {C::paleSkin}, ECap::round,
             ECap::round, 1.0f, 10);
    }
    if (body.wants(sidePart(sx, "4arm"))) {
        SLookMesh& m = body.part(sidePart(sx, "4arm"), fore);
        // Starts at the elbow with the radius the upper arm ends on, 0.13 times bulk, and both
        // have round ends there, so the joint stays filled when it bends.
        tube(m, elbow, wrist, 0.13f * b, 0.08f * b, body.mix(fore, 0.6f, upper), body.mix(fore, 0.8f, hand),
             {C::paleSkin}, ECap::round, ECap::round, 1.0f, 10);
    }
    if (body.wants(sidePart(sx, "hand"))) {
        SLookMesh& m = body.part(sidePart(sx, "hand"), hand);
        // The palm carries on in the line of the forearm, since the hand bone gives a position but
        // no direction here.
        const SVec dir = unit(sub(wrist, elbow));
        tube(m, wrist, add(wrist, scale(dir, 0.22f)), 0.075f * b, 0.085f * b, body.mix(hand, 0.8f, fore), body.on(hand),
             {C::paleSkin}, ECap::round, ECap::round, 1.4f, 8);
    }
    // Long fingers, each on its bone, ending in a claw; finger 1 is the thumb.
    for (int32_t f = 0; f < 5; ++f) {
        // Part numbers run one ahead of bone numbers: part "lfinger1" is the thumb and sits on
        // "Bip01 L Finger0".
        const std::string part = sidePart(sx, "finger" + std::to_string(f + 1));
        // The joined string is a temporary that lives until the end of this statement, long enough
        // for boneOf to copy it into its result.
        const std::string bone = boneOf(("Finger" + std::to_string(f)).c_str(), sx);
        if (!body.wants(part)) {
            continue;
        }
        SLookMesh& m = body.part(part, bone);
        const SVec base = body.at(bone);
        const SVec dir = f == 0 ? unit(onSide({-0.1f, -0.4f, 1.0f}, sx)) : unit(sub(wrist, elbow));
        // Finger 2 is the longest at 0.3; fingers 1 and 3 come to 0.275 and finger 4 to 0.25. The
        // thumb has its own length, and the claw adds 0.08 beyond these.
        const float length = f == 0 ? 0.2f : 0.3f - 0.025f * static_cast<float>(std::abs(f - 2));
        const SVec tip = add(base, scale(dir, length));
        tube(m, base, tip, 0.03f * b, 0.022f * b, body.mix(bone, 0.8f, hand), body.on(bone), {C::paleSkin},
             ECap::round, ECap::flat, 1.0f, 6);
        tube(m, tip, add(tip, scale(dir, 0.08f)), 0.02f * b, 0.003f, body.on(bone), body.on(bone), {C::claw},
             ECap::flat, ECap::round, 1.0f, 6);
    }
}

// Builds a hind leg with one joint more than a human's: thigh, calf, link, foot. The shin part
// covers two stretches, calf to link and link to foot, so leaving it out drops both.
void buildLeg(CLookBody& body, const float sx, const SKind& kind) {
    const std::string thigh = boneOf("Thigh", sx);
    const std::string calf = boneOf("Calf", sx);
    const std::string link = boneOf("HorseLink", sx);
    const std::string foot = boneOf("Foot", sx);
    const float b = kind.bulk;
    // Covers the thigh and the upper shin. The stretch below the link joint and the toes are bare
    // skin for all the kinds.
    const ELookCell leg = kind.female ? C::paleSkin : C::leather;
    if (body.wants(sidePart(sx, "thigh"))) {
        SLookMesh& m = body.part(sidePart(sx, "thigh"), thigh);
        // Begins 0.2 above the hip joint, with some of the pelvis mixed in, so that the top of the
        // leg reaches up towards the waist and follows it.
        tube(m, add(body.at(thigh), {0.0f, 0.2f, 0.0f}), body.at(calf), 0.24f * b, 0.15f * b,
             body.mix(thigh, 0.8f, "Bip01 Pelvis"), body.mix(thigh, 0.5f, calf), {leg}, ECap::round, ECap::round, 1.0f,
             10);
    }
    if (body.wants(sidePart(sx, "shin"))) {
        SLookMesh& m = body.part(sidePart(sx, "shin"), calf);
        tube(m, body.at(calf), body.at(link), 0.15f * b, 0.1f * b, body.mix(calf, 0.6f, thigh), body.mix(calf, 0.5f, link),
             {leg}, ECap::round, ECap::round, 1.0f, 10);
        tube(m, body.at(link), body.at(foot), 0.1f * b, 0.075f * b, body.mix(link, 0.6f, calf),
             body.mix(foot, 0.6f, link), {C::paleSkin}, ECap::round, ECap::round, 1.0f, 8);
    }
    if (body.wants(sidePart(sx, "foot"))) {
        SLookMesh& m = body.part(sidePart(sx, "foot"), foot);
        const SVec ankle = body.at(foot);
        // Three toes, the same on both feet. The spread is even about the ankle, so it needs no
        // mirroring.
        for (const float spread : {-0.08f, 0.0f, 0.08f}) {
            const SVec toe = add(ankle, {spread * b, -0.05f, 0.4f * b});
            tube(m, ankle, toe, 0.06f * b, 0.035f * b, body.on(foot), body.on(foot), {C::paleSkin}, ECap::round,
                 ECap::flat, 1.0f, 6);
            tube(m, toe, add(toe, {0.0f, -0.05f, 0.1f}), 0.03f * b, 0.003f, body.on(foot), body.on(foot), {C::claw},
                 ECap::flat, ECap::round, 1.0f, 6);
        }
    }
}

// Places the jewellery from bone positions alone. It gets no kind, so sizes and offsets are the
// same for all three looks and don't follow bulk; which pieces appear is decided by the names the
// body wants.
void buildJewellery(CLookBody& body) {
    const SVec up = {0.0f, 1.0f, 0.0f};
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string s = sx < 0.0f ? "l" : "r";
        // Arm rings round the upper arm, studs through the forearm.
        const std::string upper = boneOf("UpperArm", sx);
        const std::string fore = boneOf("Forearm", sx);
        for (int32_t i = 1; i <= 3; ++i) {
            // Gives 0.45, 0.65 and 0.85 of the way from shoulder to elbow. The radii shrink along
            // with it, from 0.145 to 0.115, as the arm narrows.
            const float t = 0.25f + 0.2f * static_cast<float>(i);
            const SVec at = lerp(body.at(upper), body.at(fore), t);
            // The ring's axis runs along the arm, which turns the ring square to it whatever the
            // arm's pose.
            const SVec axis = unit(sub(body.at(fore), body.at(upper)));
            jewelRing(body, s + "armring" + std::to_string(i), upper, at, axis, 0.16f - 0.015f * static_cast<float>(i));
            // Studs sit at 0.2, 0.4 and 0.6 of the way from elbow to wrist, pushed forward in z
            // towards the front of the arm.
            const SVec stud = lerp(body.at(fore), body.at(boneOf("Hand", sx)), 0.2f * static_cast<float>(i));
            jewelStick(body, s + "armstick" + std::to_string(i), fore, add(stud, {0.0f, 0.04f, 0.1f}),
                       add(stud, {0.0f, -0.04f, 0.12f}));
        }
        // Ears: rings hanging from the lobes, studs through the rims.
        const std::string earBone1 = std::string("Bip01 earring") + (sx < 0.0f ? "L01" : "R01");
        const std::string earBone2 = std::string("Bip01 earring") + (sx < 0.0f ? "L02" : "R02");
        jewelRing(body, s + "earring1", earBone1, body.at(earBone1), {0.0f, 0.0f, 1.0f}, 0.05f);
        jewelRing(body, s + "earring2", earBone2, body.at(earBone2), {0.0f, 0.0f, 1.0f}, 0.04f);
        jewelStick(body, s + "earstick1", earBone1, add(body.at(earBone1), {0.0f, 0.08f, -0.03f}),
                   add(body.at(earBone1), {0.0f, 0.08f, 0.03f}));
        jewelStick(body, s + "earstick2", earBone2, add(body.at(earBone2), {0.0f, 0.16f, -0.03f}),
                   add(body.at(earBone2), {0.0f, 0.16f, 0.03f}));
        // Nipples: rings and studs on the ring bones.
        for (int32_t i = 1; i <= 3; ++i) {
            // The side letter is a capital L but a small r, as in vampirePlaces. The two spellings
            // have to stay the same for the bone to be found by name.
            const std::string ringBone = std::string("Bip01 nipring") + (sx < 0.0f ? "L0" : "r0") + std::to_string(i);
            const SVec at = body.at(ringBone);
            jewelRing(body, s + "nipring" + std::to_string(i), ringBone, add(at, {0.0f, -0.03f, 0.0f}), {1.0f, 0.0f, 0.0f},
                      0.035f);
            jewelStick(body, s + "nipstick" + std::to_string(i), ringBone, add(at, {-0.05f, 0.0f, 0.0f}),
                       add(at, {0.05f, 0.0f, 0.0f}));
        }
        // Thighs: rings round them, studs down their fronts.
        const std::string thigh = boneOf("Thigh", sx);
        const std::string calf = boneOf("Calf", sx);
        for (int32_t i = 1; i <= 3; ++i) {
            // Gives 0.4, 0.6 and 0.8 of the way down the thigh; ring and stud of the same number
            // share the spot.
            const SVec at = lerp(body.at(thigh), body.at(calf), 0.2f + 0.2f * static_cast<float>(i));
            jewelRing(body, s + "legring" + std::to_string(i), thigh, at, unit(sub(body.at(calf), body.at(thigh))),
                      0.2f - 0.02f * static_cast<float>(i));
            jewelStick(body, s + "legstick" + std::to_string(i), thigh, add(at, {0.0f, 0.04f, 0.2f}),
                       add(at, {0.0f, -0.04f, 0.21f}));
        }
    }
    // The nose: rings through the septum and the nostrils.
    const SVec nose = body.at("Bip01 nosering");
    for (int32_t i = 1; i <= 6; ++i) {
        // Two rows of three: 1 and 4 in the middle, 2 and 5 at x -0.04, 3 and 6 at x 0.04. The
        // second row lies 0.03 higher.
        const float x = (i % 3 == 1) ? 0.0f : (i % 3 == 2 ? -0.04f : 0.04f);
        const float y = i <= 3 ? 0.0f : 0.03f;
        jewelRing(body, "nosering" + std::to_string(i), "Bip01 nosering", add(nose, {x, -0.04f + y, 0.0f}),
                  {1.0f, 0.0f, 0.0f}, 0.03f);
    }
    // The neck: rings round it, studs at its sides.
    for (int32_t i = 1; i <= 3; ++i) {
        // The three rings stand 0.2, 0.3 and 0.4 above the neck bone.
        const SVec at = add(body.at("Bip01 Neck"), {0.0f, 0.1f + 0.1f * static_cast<float>(i), 0.0f});
        jewelRing(body, "neckring" + std::to_string(i), "Bip01 Neck", at, up, 0.17f);
        // Stud 1 goes to the left, 2 to the middle and 3 to the right, each at the height of the
        // ring with its number.
        const float side = i == 2 ? 0.0f : (i == 1 ? -0.1f : 0.1f);
        jewelStick(body, "neckstick" + std::to_string(i), "Bip01 Neck", add(at, {side, 0.04f, 0.13f}),
                   add(at, {side, -0.04f, 0.14f}));
    }
}

}  // namespace

// Lists positions by bone name for the face, tail, chest, collar bones and fingers. It takes no
// look, so the three kinds share one set. Left bones have negative x, in keeping with boneOf and
// onSide, and the names must match those the builders ask for, odd capitals included.
std::vector<std::pair<std::string, SVec>> vampirePlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip01 Ulip", {0.0f, 5.5f, 0.33f}},        {"Bip01 Cornerlip", {0.0f, 5.47f, 0.3f}},
        {"Bip01 Jaw", {0.0f, 5.48f, 0.08f}},        {"Bip01 Llip", {0.0f, 5.42f, 0.3f}},
        {"Bip01 earringL01", {-0.27f, 5.62f, 0.02f}}, {"Bip01 earringL02", {-0.28f, 5.74f, 0.0f}},
        {"Bip01 earringR01", {0.27f, 5.62f, 0.02f}},  {"Bip01 earringR02", {0.28f, 5.74f, 0.0f}},
        {"Bip01 nosering", {0.0f, 5.62f, 0.4f}},    {"Bip01 Tail", {0.0f, 2.45f, -0.3f}},
        {"Bip01 titR01", {0.22f, 4.3f, 0.2f}},      {"Bip01 titL01", {-0.22f, 4.3f, 0.2f}},
        {"Bip01 titR02", {0.22f, 4.28f, 0.32f}},    {"Bip01 titL02", {-0.22f, 4.28f, 0.32f}},
        {"Bip01 titr03", {0.22f, 4.26f, 0.4f}},     {"Bip01 titL03", {-0.22f, 4.26f, 0.4f}},
        {"Bip01 nipringr01", {0.22f, 4.26f, 0.47f}}, {"Bip01 nipringL01", {-0.22f, 4.26f, 0.47f}},
        {"Bip01 nipringr02", {0.24f, 4.27f, 0.46f}}, {"Bip01 nipringL02", {-0.24f, 4.27f, 0.46f}},
        {"Bip01 nipringr03", {0.2f, 4.27f, 0.46f}}, {"Bip01 nipringL03", {-0.2f, 4.27f, 0.46f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        places.emplace_back(boneOf("Clavicle", sx), onSide({0.2f, 4.6f, 0.0f}, sx));
        // The fingers spread from the palm; finger 0 is the thumb.
        places.emplace_back(boneOf("Finger0", sx), onSide({1.86f, 3.1f, 0.42f}, sx));
        // Depth of fingers 1 to 4 from front to back. The array starts at finger 1, hence the f -
        // 1 below.
        const float along[4] = {0.38f, 0.32f, 0.26f, 0.2f};
        for (int32_t f = 1; f <= 4; ++f) {
            places.emplace_back(boneOf(("Finger" + std::to_string(f)).c_str(), sx),
                                onSide({1.98f + 0.01f * static_cast<float>(f), 2.96f, along[f - 1]}, sx));
        }
    }
    return places;
}

// Builds the whole creature into the body. The flesh cell and the bone chains are set first, then
// the parts are made from the head down, and the jewellery comes last. Parts the body doesn't want
// are skipped one by one, so the same code serves full and partial sets.
void buildVampire(CLookBody& body, const std::string& look) {
    const SKind kind = kindOf(look);
    const float b = kind.bulk;
    body.setFleshCell(C::paleSkin);
    // Names the next bone along each limb, and below along the spine up to the head. HorseLink
    // stands between calf and foot, so the leg chain has a step that the arm chain lacks.
    for (const float sx : {-1.0f, 1.0f}) {
        body.setChild(boneOf("UpperArm", sx), boneOf("Forearm", sx));
        body.setChild(boneOf("Forearm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
        body.setChild(boneOf("Calf", sx), boneOf("HorseLink", sx));
        body.setChild(boneOf("HorseLink", sx), boneOf("Foot", sx));
    }
    body.setChild("Bip01 Pelvis", "Bip01 Spine");
    body.setChild("Bip01 Spine", "Bip01 Spine1");
    body.setChild("Bip01 Spine1", "Bip01 Spine2");
    body.setChild("Bip01 Spine2", "Bip01 Neck");
    body.setChild("Bip01 Neck", "Bip01 Head");

    // Head and jaw, with the nose and pointed ears on the head.
    if (body.wants("head")) {
        SLookMesh& m = body.part("head", "Bip01 Head");
        headSlab(m, kJawCut, kCrown, body.on("Bip01 Head"), b);
        tube(m, {0.0f, 5.74f, 0.33f}, {0.0f, 5.6f, 0.4f}, 0.03f, 0.045f, body.on("Bip01 Head"), body.on("Bip01 Head"),
             {C::paleSkin}, ECap::round, ECap::round, 0.9f, 6);
        for (const float sx : {-1.0f, 1.0f}) {
            tube(m, {sx * 0.24f, 5.7f, 0.02f}, {sx * 0.36f, 5.92f, -0.1f}, 0.06f, 0.01f, body.on("Bip01 Head"),
                 body.on("Bip01 Head"), {C::paleSkin}, ECap::round, ECap::round, 0.4f, 6);
            if (kind.horned) {
                // A horn is two tubes that meet at the bend with the same radius of 0.05, the
                // second sweeping back to a point.
                const SVec root = {sx * 0.15f, 6.0f, 0.12f};
                const SVec bend = {sx * 0.32f, 6.35f, -0.05f};
                tube(m, root, bend, 0.08f, 0.05f, body.on("Bip01 Head"), body.on("Bip01 Head"), {C::claw},
                     ECap::round, ECap::flat, 1.0f, 8);
                tube(m, bend, {sx * 0.38f, 6.55f, -0.35f}, 0.05f, 0.005f, body.on("Bip01 Head"),
                     body.on("Bip01 Head"), {C::claw}, ECap::flat, ECap::round, 1.0f, 8);
            }
        }
        if (kind.female) {
            // Long hair from the crown down the back.
            tube(m, {0.0f, 6.0f, -0.12f}, {0.0f, 4.6f, -0.32f}, 0.24f, 0.18f, body.on("Bip01 Head"),
                 body.mix("Bip01 Neck", 0.5f, "Bip01 Spine2"), {C::hair}, ECap::round, ECap::round, 0.55f, 10);
        }
    }
    // The same shape function as the head, from the chin up to the cut, but on the jaw bone so
    // that it can open.
    if (body.wants("jaw")) {
        SLookMesh& m = body.part("jaw", "Bip01 Jaw");
        headSlab(m, kChin, kJawCut, body.on("Bip01 Jaw"), b);
        // Fangs below the upper lip.
        for (const float sx : {-1.0f, 1.0f}) {
            tube(m, {sx * 0.06f, 5.49f, 0.3f}, {sx * 0.055f, 5.4f, 0.32f}, 0.015f, 0.002f, body.on("Bip01 Jaw"),
                 body.on("Bip01 Jaw"), {C::claw}, ECap::flat, ECap::round, 1.0f, 5);
        }
    }
    if (body.wants("neck")) {
        SLookMesh& m = body.part("neck", "Bip01 Neck");
        // The neck runs from 4.7, below the top of the chest at 4.82, to 5.42, above the chin,
        // which hides its flat ends inside both. Its top grows with the root of bulk, like the
        // head, and its foot with bulk itself, like the trunk.
        tube(m, {0.0f, 4.7f, 0.0f}, {0.0f, 5.42f, 0.04f}, 0.15f * b, 0.13f * std::sqrt(b),
             body.mix("Bip01 Neck", 0.7f, "Bip01 Spine2"), body.mix("Bip01 Neck", 0.6f, "Bip01 Head"), {C::paleSkin},
             ECap::flat, ECap::flat, 1.0f, 10);
    }
    // Applies to torso1 and torso2. The waist is leather and torso3 bare skin for all the kinds,
    // so her corset ends at height 4.1.
    const ELookCell chest = kind.female ? C::leather : C::paleSkin;
    if (body.wants("waist")) {
        SLookMesh& m = body.part("waist", "Bip01 Pelvis");
        torsoSlab(m, 2.05f, 2.85f, 0.36f * b, 0.38f * b, 0.25f * b, 0.25f * b, body.on("Bip01 Pelvis"),
                  body.mix("Bip01 Pelvis", 0.7f, "Bip01 Spine"), C::leather);
    }
    if (body.wants("torso1")) {
        torsoSlab(body.part("torso1", "Bip01 Spine"), 2.85f, 3.5f, 0.36f * b, 0.42f * b, 0.25f * b, 0.27f * b,
                  body.mix("Bip01 Spine", 0.6f, "Bip01 Pelvis"), body.mix("Bip01 Spine", 0.5f, "Bip01 Spine1"), chest);
    }
    if (body.wants("torso2")) {
        // Its lower skin is an even blend of the same two bones as the top of torso1, and its
        // upper one matches the foot of torso3. Uneven blends there would let the seams open when
        // the spine bends.
        torsoSlab(body.part("torso2", "Bip01 Spine1"), 3.5f, 4.1f, 0.42f * b, 0.5f * b, 0.27f * b, 0.3f * b,
                  body.mix("Bip01 Spine1", 0.5f, "Bip01 Spine"), body.mix("Bip01 Spine1", 0.5f, "Bip01 Spine2"), chest);
    }
    if (body.wants("torso3")) {
        SLookMesh& m = body.part("torso3", "Bip01 Spine2");
        // Rings written out by hand, since the chest widens to 0.56 at 4.45 and then draws in to
        // the neck, which the straight taper of torsoSlab can't do.
        std::vector<SRing> rings = {
            {{0.0f, 4.1f, 0.0f}, 0.5f * b, 0.3f * b, 0.32f, body.mix("Bip01 Spine2", 0.5f, "Bip01 Spine1")},
            {{0.0f, 4.45f, 0.0f}, 0.56f * b, 0.3f * b, 0.2f, body.on("Bip01 Spine2")},
            {{0.0f, 4.7f, -0.02f}, 0.46f * b, 0.26f * b, 0.1f, body.on("Bip01 Spine2")},
            {{0.0f, 4.82f, -0.03f}, 0.22f * b, 0.18f * b, 0.0f, body.mix("Bip01 Spine2", 0.7f, "Bip01 Neck")}};
        lathe(m, rings, {C::paleSkin}, ECap::flat, ECap::flat, 12);
    }
    // Breasts for her, chest muscles for them: three pieces from the chest out.
    for (const float sx : {-1.0f, 1.0f}) {
        // The third right bone has a small r in its name, just as vampirePlaces lists it.
        const char* const bones[3] = {sx < 0.0f ? "Bip01 titL01" : "Bip01 titR01",
                                      sx < 0.0f ? "Bip01 titL02" : "Bip01 titR02",
                                      sx < 0.0f ? "Bip01 titL03" : "Bip01 titr03"};
        const float reach = kind.female ? 1.0f : 0.45f;
        // Four radii and four depths bound three pieces: piece i runs from entry i to entry i + 1,
        // so neighbours share a radius and a depth where they meet.
        const float radii[4] = {0.17f, 0.15f, 0.11f, 0.05f};
        const float depth[4] = {0.18f, 0.3f, 0.38f, 0.45f};
        for (int32_t i = 0; i < 3; ++i) {
            const std::string part = sidePart(sx, "tit" + std::to_string(i + 1));
            if (!body.wants(part)) {
                continue;
            }
            SLookMesh& m = body.part(part, bones[i]);
            const float y = 4.3f - 0.02f * static_cast<float>(i);
            // Reach shortens the distance out from a base depth of 0.12. The last depth, 0.45,
            // stays as it is for her and becomes about 0.27 for the others.
            const SVec a = {sx * 0.22f * b, y, 0.12f + (depth[i] - 0.12f) * reach};
            const SVec e = {sx * 0.22f * b, y - 0.01f, 0.12f + (depth[i + 1] - 0.12f) * reach};
            const ELookCell cell = kind.female && i < 2 ? C::leather : C::paleSkin;
            // The first piece starts 0.08 further back, which sinks its flat end into the chest;
            // the last one is rounded off at the tip.
            tube(m, i == 0 ? add(a, {0.0f, 0.0f, -0.08f}) : a, e, radii[i] * b, radii[i + 1] * b, body.on(bones[i]),
                 body.on(bones[i]), {cell}, ECap::flat, i == 2 ? ECap::round : ECap::flat, 1.0f, 10);
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        buildArm(body, sx, kind);
        buildLeg(body, sx, kind);
        buildWing(body, sx, kind);
    }
    if (body.wants("tail")) {
        SLookMesh& m = body.part("tail", "Bip01 Tail");
        // Three tubes join four points, going down and back to just above height 0. Shared points,
        // equal radii and round ends keep the bends closed, and the first tube takes in some of
        // the pelvis so the root follows the body.
        const SVec points[4] = {{0.0f, 2.5f, -0.2f}, {0.0f, 2.0f, -0.7f}, {0.0f, 1.0f, -1.2f}, {0.0f, 0.15f, -1.9f}};
        const float radii[4] = {0.13f * b, 0.09f * b, 0.06f * b, 0.02f};
        for (int32_t i = 0; i < 3; ++i) {
            tube(m, points[i], points[i + 1], radii[i], radii[i + 1],
                 i == 0 ? body.mix("Bip01 Tail", 0.7f, "Bip01 Pelvis") : body.on("Bip01 Tail"), body.on("Bip01 Tail"),
                 {C::paleSkin}, ECap::round, ECap::round, 1.0f, 8);
        }
    }
    buildJewellery(body);
}

}  // namespace creaturerig::look
