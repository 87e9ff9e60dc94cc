// The war machine's look: hull, arms, legs and weapons.
#include "tools/creatures/creaturelookbody.h"

#include <string>

// The war machine: an armoured hull on a turning spine over the hips, a sensor head under a domed
// cockpit with its hatch on top, a lamp on the right, a three-barrelled grenade launcher under the
// chin, shoulder pads, piston arms carrying a six-barrelled chaingun on the left (its barrels ride
// the spinning hand) and a ten-tube rocket pod on the right, and bird-like legs stepping on wide
// feet. Every gun points ahead along +z from the bone that aims it, its muzzles where the class
// fires from.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// Joins the stem to its side letter, so mechBone("Hand", -1.0f) gives "Bip02 L Hand" and +1 gives
// "Bip02 R Hand". The left side is -x throughout, and anything not below zero counts as right. The
// result is used as a lookup key, so the single space after the letter matters.
std::string mechBone(const char* const stem, const float sx) {
    return std::string("Bip02 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// Part names put a lower-case letter straight before the stem: "forearm" becomes "lforearm" for -1
// and "rforearm" for +1. Bone names from mechBone follow a different pattern, so the two helpers
// can't stand in for each other.
std::string sidePart(const float sx, const std::string& stem) {
    return (sx < 0.0f ? "l" : "r") + stem;
}

// The chaingun's six barrels about the hand, the rocket pod's ten tubes ahead of the forearm and
// the grenade launcher's three muzzles ahead of its bone, in each bone's own axes.
constexpr float kBarrels[6][2] = {{0.2556f, 0.3202f},   {0.0656f, 0.1530f},   {-0.4331f, -0.0634f},
                                  {-0.2090f, -0.4444f}, {0.2555f, -0.4444f},  {0.4703f, -0.0633f}};
// Where the barrels end, as a distance along z from the wrist. They start at 0.5, so each one is
// about 5.31 long.
constexpr float kBarrelReach = 5.8089f;
// The x values run from -1.6740 to 1.6093 and the y values from -0.1472 to 0.7338. Their midpoint,
// about (-0.03, 0.29), is where buildArm centres the pod's wide box, so moving the tubes means
// moving that box as well.
constexpr float kTubes[10][3] = {{1.6093f, 0.7338f, 2.1776f},  {0.6135f, 0.7338f, 2.2728f},  {0.6135f, -0.1472f, 2.1775f},
                                 {1.6093f, -0.1472f, 2.1775f}, {1.1120f, 0.3014f, 2.1776f},  {0.6781f, 0.7338f, 2.1776f},
                                 {-1.6740f, 0.7338f, 2.1776f}, {-1.6740f, -0.1472f, 2.1775f}, {-0.6781f, -0.1472f, 2.1775f},
                                 {-1.1755f, 0.3014f, 2.1776f}};
// The z of each row is the muzzle itself. buildHull runs the tube 0.05 past it, so the drawn mouth
// ends just ahead of the launch point.
constexpr float kMuzzles[3][3] = {{0.2186f, 0.4689f, 1.7986f}, {0.1193f, -0.0774f, 1.8064f}, {0.0602f, -0.6208f, 1.7779f}};

// Plain plate takes the armour cell from 0 to 0.75 and the stripes take it from 0.8 to 1. The
// strip between them belongs to neither, so a change to one range should keep clear of the other.
const SCellRect kPlate = {C::armour, 0.0f, 0.0f, 1.0f, 0.75f};
const SCellRect kStripes = {C::armour, 0.0f, 0.8f, 1.0f, 1.0f};
const SCellRect kGunMetal = {C::metal};

// Builds the parts that sit on the centre line or hang from the hull. Each block asks wants()
// before it calls part(), so a part that isn't wanted adds no geometry. Most positions here are
// written out as fixed coordinates; the light and the launcher are instead measured from their
// bones with body.at().
void buildHull(CLookBody& body) {
    const SSkin spine1 = body.on("Bip02 Spine1");
    const SSkin pelvis = body.on("Bip02 Pelvis");
    if (body.wants("waist")) {
        SLookMesh& m = body.part("waist", "Bip02 Pelvis");
        box(m, {0.0f, 8.3f, 0.0f}, {1.6f, 0.8f, 1.4f}, pelvis, kPlate);
        // The hip axle and the turning column up to the hull.
        tube(m, {-2.9f, 7.4f, 0.0f}, {2.9f, 7.4f, 0.0f}, 0.6f, 0.6f, pelvis, pelvis, kGunMetal, ECap::flat, ECap::flat,
             1.0f, 12);
        // The column's foot follows the pelvis and its top follows the two spine bones, so it
        // twists between the hips and the turning hull instead of tearing away from either.
        tube(m, {0.0f, 8.8f, 0.0f}, {0.0f, 10.7f, 0.0f}, 0.9f, 0.8f, pelvis, body.mix("Bip02 Spine1", 0.8f, "Bip02 Spine"),
             kGunMetal, ECap::flat, ECap::flat, 1.0f, 12);
    }
    if (body.wants("torso2")) {
        SLookMesh& m = body.part("torso2", "Bip02 Spine1");
        // Read as half sizes, this middle block reaches x = 1.05, which is where the side blocks
        // begin: 2.0 - 0.95 = 1.05. Widening one without the other opens a gap or makes them
        // overlap.
        box(m, {0.0f, 12.0f, 0.0f}, {1.05f, 1.6f, 2.1f}, spine1, kPlate);
        // The cockpit's dome with its vision slit.
        blob(m, {0.0f, 13.6f, -0.6f}, {1.15f, 2.2f, 1.55f}, spine1, kPlate, 12, 7);
        // The slit is centred at z = 2.12, just ahead of the hull's front face at 2.1. Its half
        // depth of 0.05 sinks it 0.03 into the plate and leaves 0.07 standing out, so the two
        // surfaces don't coincide.
        box(m, {0.0f, 13.2f, 2.12f}, {0.85f, 0.22f, 0.05f}, spine1, {C::lens});
    }
    // These paired parts are numbered rather than lettered, so sidePart doesn't serve here. The
    // right side, +1, is torso1 and tankcanister1; the left is torso3 and tankcanister2, with
    // torso2 in the middle.
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string half = sx > 0.0f ? "torso1" : "torso3";
        if (body.wants(half)) {
            SLookMesh& m = body.part(half, "Bip02 Spine1");
            box(m, {sx * 2.0f, 12.0f, 0.0f}, {0.95f, 1.5f, 1.95f}, spine1, kPlate);
            box(m, {sx * 2.0f, 10.7f, 0.0f}, {0.9f, 0.2f, 1.85f}, spine1, kStripes);
            tube(m, {sx * 1.5f, 13.2f, -2.0f}, {sx * 1.6f, 15.0f, -2.25f}, 0.22f, 0.2f, spine1, spine1, kGunMetal,
                 ECap::flat, ECap::flat, 1.0f, 8);
        }
        const std::string tank = sx > 0.0f ? "tankcanister1" : "tankcanister2";
        if (body.wants(tank)) {
            SLookMesh& m = body.part(tank, "Bip02 Spine1");
            // The tank's radius of 0.6 about z = -2.55 brings its front to -1.95, exactly the back
            // face of the side block, so it rests against the hull.
            tube(m, {sx * 2.0f, 10.7f, -2.55f}, {sx * 2.0f, 13.3f, -2.55f}, 0.6f, 0.6f, spine1, spine1, kGunMetal,
                 ECap::round, ECap::round, 1.0f, 12);
            // The band is 0.06 wider in radius than the tank, which keeps its stripes outside the
            // tank's surface.
            tube(m, {sx * 2.0f, 11.4f, -2.55f}, {sx * 2.0f, 11.6f, -2.55f}, 0.66f, 0.66f, spine1, spine1, kStripes,
                 ECap::flat, ECap::flat, 1.0f, 12);
        }
    }
    if (body.wants("head")) {
        // Used for the top of the neck tube. Its lower end is on the neck bone alone, so the tube
        // bends as the head turns, while the box, lenses and aerial ride the head bone rigidly.
        const SSkin head = body.mix("Bip02 Head", 0.9f, "Bip02 Neck");
        SLookMesh& m = body.part("head", "Bip02 Head");
        box(m, {0.0f, 15.0f, 1.0f}, {0.8f, 0.5f, 0.7f}, body.on("Bip02 Head"), kPlate);
        tube(m, {0.0f, 14.0f, 0.4f}, {0.0f, 14.6f, 0.8f}, 0.4f, 0.4f, body.on("Bip02 Neck"), head, kGunMetal,
             ECap::flat, ECap::flat, 1.0f, 10);
        for (const float sx : {-1.0f, 1.0f}) {
            // The lenses sit at z = 1.72 against a box front at 1.7. With a depth of 0.06 they are
            // half buried and bulge forward by about 0.08.
            blob(m, {sx * 0.38f, 15.05f, 1.72f}, {0.18f, 0.18f, 0.06f}, body.on("Bip02 Head"), {C::lens}, 10, 5);
        }
        tube(m, {0.55f, 15.45f, 0.6f}, {0.65f, 16.9f, 0.3f}, 0.06f, 0.03f, body.on("Bip02 Head"), body.on("Bip02 Head"),
             kGunMetal, ECap::flat, ECap::round, 1.0f, 6);
    }
    if (body.wants("hatch")) {
        SLookMesh& m = body.part("hatch", "Bip01 hatch");
        // The hatch, light and grenade bones carry the "Bip01" prefix while the skeleton's other
        // bones here use "Bip02". They can't be named through mechBone.
        const SSkin hatch = body.on("Bip01 hatch");
        // The lid starts at y = 15.55, below the dome's top at 13.6 + 2.2 = 15.8, so its middle is
        // sunk into the dome and shows no gap while closed. It is skinned wholly to its own bone
        // and can therefore open without pulling the hull along.
        tube(m, {0.0f, 15.55f, -1.0f}, {0.0f, 15.95f, -1.0f}, 0.8f, 0.8f, hatch, hatch, kPlate, ECap::flat, ECap::flat,
             1.0f, 14);
        box(m, {0.0f, 16.05f, -1.0f}, {0.35f, 0.08f, 0.08f}, hatch, kGunMetal);
    }
    if (body.wants("light")) {
        SLookMesh& m = body.part("light", "Bip01 light");
        const SSkin lamp = body.on("Bip01 light");
        // Everything in this part is an offset from the lamp's bone, so the housing, lens and
        // bracket keep together wherever the rig places it.
        const SVec at = body.at("Bip01 light");
        tube(m, add(at, {0.0f, 0.0f, -0.5f}), add(at, {0.0f, 0.0f, 0.4f}), 0.3f, 0.36f, lamp, lamp, kGunMetal,
             ECap::round, ECap::flat, 1.0f, 12);
        blob(m, add(at, {0.0f, 0.0f, 0.42f}), {0.3f, 0.3f, 0.06f}, lamp, {C::lens}, 12, 5);
        box(m, add(at, {0.0f, -0.8f, -0.3f}), {0.12f, 0.7f, 0.12f}, lamp, kGunMetal);
    }
    if (body.wants("granade")) {
        SLookMesh& m = body.part("granade", "Bip01 grenade");
        const SSkin launcher = body.on("Bip01 grenade");
        const SVec at = body.at("Bip01 grenade");
        box(m, add(at, {0.12f, -0.05f, 0.2f}), {0.5f, 0.95f, 0.9f}, launcher, kGunMetal);
        for (const auto& muzzle : kMuzzles) {
            // Each barrel starts at z = 0.8, inside the launcher's box, whose front is at 0.2 +
            // 0.9 = 1.1. Only the last 0.7 or so shows, and the hidden start avoids a seam at the
            // box.
            tube(m, add(at, {muzzle[0], muzzle[1], 0.8f}), add(at, {muzzle[0], muzzle[1], muzzle[2] + 0.05f}), 0.17f,
                 0.17f, launcher, launcher, kGunMetal, ECap::flat, ECap::flat, 1.0f, 8);
        }
    }
}

// Builds one arm, with sx as -1 for the left and +1 for the right. The shoulder and upper arm are
// mirrored by multiplying x offsets by sx, but the forearm part differs completely by side:
// chaingun on the left, rocket pod on the right.
void buildArm(CLookBody& body, const float sx) {
    const std::string clavicle = mechBone("Clavicle", sx);
    const std::string upper = mechBone("UpperArm", sx);
    const std::string fore = mechBone("Forearm", sx);
    const std::string hand = mechBone("Hand", sx);
    const std::string finger = mechBone("Finger0", sx);
    if (body.wants(sidePart(sx, "shoulder"))) {
        SLookMesh& m = body.part(sidePart(sx, "shoulder"), clavicle);
        const SVec at = body.at(clavicle);
        box(m, add(at, {sx * 0.45f, 0.25f, 0.0f}), {0.95f, 0.7f, 1.35f}, body.on(clavicle), kPlate);
        tube(m, add(at, {sx * -0.4f, 0.95f, 0.0f}), add(at, {sx * 1.35f, 0.95f, 0.0f}), 0.45f, 0.45f, body.on(clavicle),
             body.on(clavicle), kPlate, ECap::flat, ECap::round, 1.0f, 10);
    }
    if (body.wants(sidePart(sx, "arm"))) {
        SLookMesh& m = body.part(sidePart(sx, "arm"), upper);
        blob(m, body.at(upper), {0.65f, 0.65f, 0.65f}, body.on(upper), kGunMetal, 10, 6);
        // The elbow end is shared between the forearm and upper arm bones, so the plate bends with
        // the joint. The shoulder end stays on the upper arm, inside the ball drawn just before.
        tube(m, body.at(upper), body.at(fore), 0.5f, 0.42f, body.on(upper), body.mix(fore, 0.7f, upper), kPlate,
             ECap::round, ECap::round, 1.0f, 10);
    }
    if (body.wants(sidePart(sx, "forearm"))) {
        SLookMesh& m = body.part(sidePart(sx, "forearm"), fore);
        const SVec elbow = body.at(fore);
        const SVec wrist = body.at(hand);
        // The whole weapon belongs to the forearm part, even where it is skinned to the hand or
        // finger. Asking for "lforearm" or "rforearm" therefore brings or drops the weapon in one
        // piece.
        if (sx < 0.0f) {
            // The chaingun: its round housing from the forearm into the drum, the drum and barrels on
            // the spinning hand (the muzzles' bone), the clamp near the muzzles steady on the finger bone.
            tube(m, add(elbow, {0.0f, 0.0f, -0.2f}), wrist, 0.72f, 0.72f, body.on(fore), body.mix(hand, 0.7f, fore),
                 kPlate, ECap::round, ECap::flat, 1.0f, 12);
            box(m, add(elbow, {0.0f, -0.75f, 0.9f}), {0.3f, 0.15f, 0.8f}, body.on(fore), kStripes);
            tube(m, wrist, add(wrist, {0.0f, 0.0f, 0.6f}), 0.75f, 0.75f, body.mix(hand, 0.8f, fore), body.on(hand),
                 kGunMetal, ECap::flat, ECap::flat, 1.0f, 12);
            for (const auto& barrel : kBarrels) {
                // The barrels start 0.1 inside the drum, which ends at 0.6. The farthest barrel
                // centre is about 0.51 from the axis, so with its radius of 0.1 it stays within
                // the drum's 0.75 as the hand spins.
                tube(m, add(wrist, {barrel[0], barrel[1], 0.5f}), add(wrist, {barrel[0], barrel[1], kBarrelReach}), 0.1f,
                     0.1f, body.on(hand), body.on(hand), kGunMetal, ECap::flat, ECap::flat, 1.0f, 6);
            }
            const SVec clamp = add(body.at(finger), {0.0f, 0.0f, 0.4f});
            tube(m, clamp, add(clamp, {0.0f, 0.0f, 0.3f}), 0.7f, 0.7f, body.on(finger), body.on(finger), kGunMetal,
                 ECap::flat, ECap::flat, 1.0f, 12);
        } else {
            // The rocket pod: a wide box ahead of the forearm, a tube's mouth at each launch point.
            box(m, add(elbow, {0.0f, 0.0f, 0.5f}), {0.5f, 0.5f, 0.6f}, body.on(fore), kGunMetal);
            // The box's front lies at 1.2 + 0.95 = 2.15 ahead of the elbow, behind the tube
            // mouths, so the launch points are outside the pod.
            box(m, add(elbow, {-0.03f, 0.29f, 1.2f}), {1.95f, 0.72f, 0.95f}, body.on(fore), kPlate);
            for (const auto& t : kTubes) {
                // Tubes begin at z = 1.9, within the box, and end 0.12 past their launch point. A
                // row with z = 2.1775 ends at 2.2975, about 0.15 clear of the front.
                tube(m, add(elbow, {t[0], t[1], 1.9f}), add(elbow, {t[0], t[1], t[2] + 0.12f}), 0.2f, 0.2f,
                     body.on(fore), body.on(fore), {C::metal, 0.0f, 0.8f, 1.0f, 1.0f}, ECap::flat, ECap::flat, 1.0f, 8);
            }
            box(m, add(body.at(hand), {0.0f, -0.55f, 0.0f}), {0.4f, 0.12f, 0.4f}, body.mix(hand, 0.5f, fore),
                kStripes);
        }
    }
}

// Builds one leg down the chain of thigh, calf, link, foot and toe. Each segment runs from its own
// bone to the next and shares its far end with that next bone, so neighbouring parts stay joined
// when the leg folds.
void buildLeg(CLookBody& body, const float sx) {
    const std::string thigh = mechBone("Thigh", sx);
    const std::string calf = mechBone("Calf", sx);
    const std::string link = mechBone("HorseLink", sx);
    const std::string foot = mechBone("Foot", sx);
    const std::string toe = mechBone("Toe0", sx);
    if (body.wants(sidePart(sx, "thigh"))) {
        SLookMesh& m = body.part(sidePart(sx, "thigh"), thigh);
        tube(m, body.at(thigh), body.at(calf), 0.8f, 0.62f, body.mix(thigh, 0.8f, "Bip02 Pelvis"),
             body.mix(thigh, 0.6f, calf), kPlate, ECap::round, ECap::round, 0.9f, 12);
        // Set a little above the middle of the thigh and kept on the thigh bone alone, so this
        // band stays rigid while the tube under it bends at both ends.
        box(m, lerp(body.at(thigh), body.at(calf), 0.45f), {0.2f, 1.1f, 0.65f}, body.on(thigh), kStripes);
    }
    if (body.wants(sidePart(sx, "knee"))) {
        SLookMesh& m = body.part(sidePart(sx, "knee"), calf);
        const SVec knee = body.at(calf);
        // The axle runs the same distance to both sides of the knee, so it needs no mirroring by
        // sx.
        tube(m, add(knee, {-0.7f, 0.0f, 0.0f}), add(knee, {0.7f, 0.0f, 0.0f}), 0.5f, 0.5f, body.on(calf), body.on(calf),
             kGunMetal, ECap::flat, ECap::flat, 1.0f, 10);
        blob(m, add(knee, {0.0f, 0.1f, 0.55f}), {0.6f, 0.65f, 0.3f}, body.on(calf), kPlate, 10, 6);
    }
    if (body.wants(sidePart(sx, "shin1"))) {
        tube(body.part(sidePart(sx, "shin1"), calf), body.at(calf), body.at(link), 0.58f, 0.45f, body.on(calf),
             body.mix(link, 0.6f, calf), kPlate, ECap::round, ECap::round, 0.9f, 12);
    }
    if (body.wants(sidePart(sx, "shin2"))) {
        SLookMesh& m = body.part(sidePart(sx, "shin2"), link);
        tube(m, body.at(link), body.at(foot), 0.4f, 0.34f, body.on(link), body.mix(foot, 0.6f, link), kGunMetal,
             ECap::round, ECap::round, 1.0f, 10);
        // The piston beside it.
        tube(m, add(body.at(calf), {sx * 0.55f, -0.3f, -0.2f}), add(body.at(foot), {sx * 0.5f, 0.35f, -0.3f}), 0.12f,
             0.1f, body.mix(link, 0.5f, calf), body.mix(link, 0.5f, foot), {C::steel}, ECap::flat, ECap::flat, 1.0f, 6);
    }
    if (body.wants(sidePart(sx, "anklegaurd"))) {
        // The spelling "anklegaurd" is part of the name passed to wants() and part(), so
        // correcting it here alone would ask for a different part.
        SLookMesh& m = body.part(sidePart(sx, "anklegaurd"), link);
        box(m, add(body.at(link), {0.0f, 0.05f, -0.48f}), {0.55f, 0.7f, 0.18f}, body.on(link), kStripes);
    }
    if (body.wants(sidePart(sx, "ankle"))) {
        SLookMesh& m = body.part(sidePart(sx, "ankle"), foot);
        const SVec ankle = body.at(foot);
        tube(m, add(ankle, {-0.5f, 0.05f, 0.0f}), add(ankle, {0.5f, 0.05f, 0.0f}), 0.38f, 0.38f, body.on(foot),
             body.on(foot), kGunMetal, ECap::flat, ECap::flat, 1.0f, 10);
    }
    if (body.wants(sidePart(sx, "foot"))) {
        SLookMesh& m = body.part(sidePart(sx, "foot"), foot);
        const SVec ankle = body.at(foot);
        // Only x and z come from the ankle. The height is fixed at 0.28 with a half height of
        // 0.28, so the sole lies on y = 0 however high the ankle bone sits.
        box(m, {ankle[0], 0.28f, ankle[2] - 0.3f}, {0.8f, 0.28f, 1.1f}, body.on(foot), kPlate);
        const SVec toe0 = body.at(toe);
        for (const float spread : {-0.5f, 0.0f, 0.5f}) {
            // The toes start inside the foot plate and fan out: a spread of 0.5 at the root
            // becomes 0.65 at the tip. The centre drops from 0.25 to 0.18 as the radius shrinks
            // from 0.22 to 0.16, which keeps the underside close to the ground.
            tube(m, {toe0[0] + spread, 0.25f, ankle[2] + 0.5f}, {toe0[0] + spread * 1.3f, 0.18f, toe0[2] + 0.6f}, 0.22f,
                 0.16f, body.mix(toe, 0.5f, foot), body.on(toe), kPlate, ECap::flat, ECap::round, 0.8f, 8);
        }
        // The heel spur starts 1.3 behind the ankle, just inside the plate's back edge at 1.4, and
        // ends at 2.0. It stays on the foot bone, so bending the toes doesn't move it.
        tube(m, {ankle[0], 0.25f, ankle[2] - 1.3f}, {ankle[0], 0.2f, ankle[2] - 2.0f}, 0.22f, 0.14f, body.on(foot),
             body.on(foot), kPlate, ECap::flat, ECap::round, 0.8f, 8);
    }
}

}  // namespace

std::vector<std::pair<std::string, SVec>> mechPlaces() {
    // The rig places every bone where the class aims and blasts from.
    return {};
}

// Names the bone each chain bone leads to, then builds the hull and both sides. The pelvis leads
// up the spine and Spine1 leads to the neck, so the thighs and clavicles are named as nobody's
// child here and simply begin chains of their own.
void buildMech(CLookBody& body) {
    body.setFleshCell(C::armour);
    body.setChild("Bip02 Pelvis", "Bip02 Spine");
    body.setChild("Bip02 Spine", "Bip02 Spine1");
    body.setChild("Bip02 Spine1", "Bip02 Neck");
    body.setChild("Bip02 Neck", "Bip02 Head");
    for (const float sx : {-1.0f, 1.0f}) {
        const char* const arm[] = {"Clavicle", "UpperArm", "Forearm", "Hand", "Finger0"};
        const char* const leg[] = {"Thigh", "Calf", "HorseLink", "Foot", "Toe0"};
        // One index walks both lists, so they must stay at five names each. It makes four links
        // per limb, the last being Hand to Finger0 and Foot to Toe0.
        for (int32_t i = 0; i + 1 < 5; ++i) {
            body.setChild(mechBone(arm[i], sx), mechBone(arm[i + 1], sx));
            body.setChild(mechBone(leg[i], sx), mechBone(leg[i + 1], sx));
        }
    }
    buildHull(body);
    for (const float sx : {-1.0f, 1.0f}) {
        buildArm(body, sx);
        buildLeg(body, sx);
    }
}

}  // namespace creaturerig::look
