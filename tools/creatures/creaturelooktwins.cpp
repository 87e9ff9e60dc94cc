// The Gemini twins' look, each twin's own parts on one side of the shared model.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The Gemini twins: officers in grey with a long coat skirt, breeches and jackboots, a peaked cap,
// a red cape hung from chains across the chest, an iron cross at the collar and an eagle on the
// breast. Each twin's own parts sit on one side of the shared model: the first twin ("Sig_") has
// his grafted monster arm, gauntlet, beak and blade disc on the right and a withered clawed arm
// with its torn sleeve on the left; the second ("Sim_") the mirror. Bone parts under the clothes
// stand ready for the wounds that show them.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// The sign of sx picks the side: boneOf("UpperArm", -1.0f) gives "Bip01 L UpperArm", and zero or
// above gives the right. The result must match the rig's spelling exactly. Bones whose names lack
// the spaces around the side letter, such as "Bip01 SheathL", can't be built here and are spelled
// out where they are used.
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// The sign of the x passed in is dropped and just its size counts, so a table can give one side's
// numbers and serve both: x 0.72 becomes -0.72 for sx -1 and 0.72 for sx 1. Height and depth pass
// through unchanged.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// Both ends take the same skin, so a horn stays rigid on whatever it grows from and doesn't bend
// at a joint.
void horn(SLookMesh& m, const SVec& root, const SVec& tip, const float radius, const SSkin& skin) {
    tube(m, root, tip, radius, 0.004f, skin, skin, {C::claw}, ECap::round, ECap::round, 1.0f, 6);
}

// A hanging panel of cloth down through the points' heights, thin front to back, each point on
// its skin. The sections stay on the straight line from the first point to the last, so the thin
// cloth never folds over itself.
void panel(SLookMesh& m, const std::vector<SVec>& points, const std::vector<SSkin>& skins, const float width0,
           const float width1, const float thick, const ELookCell cell) {
    // Needs at least two points, since t divides by n - 1, and at least one skin for each point.
    std::vector<SRing> rings;
    const size_t n = points.size();
    const float drop = points.front()[1] - points.back()[1];
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        // A section's place comes from its height and its width from its index. For the sleeve
        // flap's heights of 0.2, -0.35 and -0.9 the drop is 1.1, so the middle section sits at
        // 0.55 / 1.1 = 0.5 of the line. The middle point's own x and z are not used. When first
        // and last are level the division would fail, so the sections are spaced evenly by t
        // instead.
        const float down = std::fabs(drop) > 1e-4f ? (points.front()[1] - points[i][1]) / drop : t;
        rings.push_back({lerp(points.front(), points.back(), down), width0 + (width1 - width0) * t, thick, t, skins[i]});
    }
    lathe(m, rings, {cell}, ECap::flat, ECap::flat, 8);
}

// The twin's own parts: on the right for the first ("Sig_"), on the left for the second.
void buildTwinOwn(CLookBody& body, const std::string& prefix, const float sx) {
    const std::string upper = boneOf("UpperArm", sx);
    const std::string fore = boneOf("Forearm", sx);
    const std::string hand = boneOf("Hand", sx);
    // sx is the side of the monster arm and ox the opposite one. The withered arm, its flap and
    // the claw on the far sheath are built from ox, so one call covers both sides of a twin and
    // the mirrored twin needs no code of its own.
    const float ox = -sx;
    const SVec shoulder = body.at(upper);
    const SVec elbow = body.at(fore);
    const SVec wrist = body.at(hand);
    // The forearm's direction, one unit long. The gauntlet, beak, palm and disc are set off from
    // the wrist along it, so they stay in line with the arm wherever the rig rests its elbow and
    // wrist.
    const SVec along = unit(sub(wrist, elbow));
    const SSkin head = body.on("Bip01 Head");
    if (body.wants(prefix + "Head")) {
        SLookMesh& m = body.part(prefix + "Head", "Bip01 Head");
        std::vector<SRing> rings;
        // The sections run from the chin at 5.7 up to the crown at 6.53, where the zero width
        // closes the skull to a point. As they climb, 1 - t falls from 1 to 0, which keeps the
        // rule of the other lathed shapes here: 0 at the top, 1 at the bottom.
        const float ys[6] = {5.7f, 5.84f, 6.02f, 6.2f, 6.38f, 6.53f};
        const float widths[6] = {0.14f, 0.22f, 0.26f, 0.265f, 0.235f, 0.0f};
        for (int32_t i = 0; i < 6; ++i) {
            const float t = static_cast<float>(i) / 5.0f;
            rings.push_back({{0.0f, ys[i], 0.03f}, widths[i], widths[i] * 1.12f, 1.0f - t, head});
        }
        lathe(m, rings, {C::face, -0.5f, 0.0f, 1.5f, 1.0f}, ECap::round, ECap::flat, 12);
        tube(m, {0.0f, 6.16f, 0.25f}, {0.0f, 6.06f, 0.31f}, 0.03f, 0.045f, head, head, {C::skin}, ECap::round,
             ECap::round, 0.9f, 6);
        // The ears need both sides, so they loop on ex and leave sx alone: it still says which
        // twin this is for the patch or monocle below.
        for (const float ex : {-1.0f, 1.0f}) {
            blob(m, {ex * 0.24f, 6.12f, 0.0f}, {0.04f, 0.08f, 0.06f}, head, {C::skin}, 6, 4);
        }
        // Slicked-back hair ending in four short locks on their bones.
        const char* const locks[4] = {"A", "B", "C", "D"};
        for (int32_t i = 0; i < 4; ++i) {
            const std::string top = std::string("Bip01 Hair_") + locks[i] + "01";
            const std::string low = std::string("Bip01 Hair_") + locks[i] + "02";
            // The root of each lock is shared with the head so it stays seated on the scalp, while
            // its end belongs wholly to the lower hair bone and can swing.
            tube(m, body.at(top), body.at(low), 0.07f, 0.03f, body.mix(top, 0.7f, "Bip01 Head"), body.on(low), {C::hair},
                 ECap::round, ECap::round, 0.6f, 6);
        }
        if (sx > 0.0f) {
            // The first twin's eye patch and its strap.
            blob(m, {-0.09f, 6.13f, 0.27f}, {0.06f, 0.045f, 0.02f}, head, {C::leather}, 6, 4);
            torus(m, {0.0f, 6.17f, 0.02f}, unit({0.0f, 1.0f, -0.15f}), 0.255f, 0.008f, head, {C::leather}, 14, 4);
        } else {
            // The second twin's monocle.
            torus(m, {0.09f, 6.13f, 0.275f}, {0.0f, 0.0f, 1.0f}, 0.045f, 0.008f, head, {C::gold}, 10, 4);
            blob(m, {0.09f, 6.13f, 0.272f}, {0.04f, 0.04f, 0.006f}, head, {C::lens}, 8, 4);
        }
    }
    if (body.wants(prefix + "arm")) {
        SLookMesh& m = body.part(prefix + "arm", upper);
        tube(m, add(shoulder, onSide({-0.05f, 0.02f, 0.0f}, sx)), lerp(shoulder, elbow, 0.3f), 0.23f, 0.22f,
             body.mix(upper, 0.7f, "Bip01 Spine2"), body.on(upper), {C::tunic}, ECap::round, ECap::flat, 1.0f, 10);
        // The bare hide starts at 0.25 of the upper arm while the sleeve runs on to 0.3, and its
        // radius of 0.21 is less than the sleeve's 0.22 there. The hide therefore comes out from
        // inside the sleeve and no gap opens between them. The elbow end is split evenly with the
        // forearm bone so that the joint bends smoothly.
        tube(m, lerp(shoulder, elbow, 0.25f), elbow, 0.21f, 0.17f, body.on(upper), body.mix(upper, 0.5f, fore),
             {C::demonHide}, ECap::round, ECap::round, 1.0f, 10);
    }
    if (body.wants(prefix + "armbone")) {
        SLookMesh& m = body.part(prefix + "armbone", upper);
        // Both spikes stand past 0.3 of the arm, where the sleeve ends. Their roots lie about 0.16
        // from the arm's middle line, inside the hide's radius there of roughly 0.19 to 0.2, so
        // the open base of the spike is buried.
        for (const float t : {0.45f, 0.7f}) {
            const SVec root = add(lerp(shoulder, elbow, t), onSide({0.15f, 0.0f, -0.05f}, sx));
            horn(m, root, add(root, onSide({0.22f, 0.1f, -0.12f}, sx)), 0.05f, body.on(upper));
        }
    }
    if (body.wants(prefix + "forearm")) {
        tube(body.part(prefix + "forearm", fore), elbow, wrist, 0.19f, 0.16f, body.mix(fore, 0.6f, upper),
             body.mix(fore, 0.6f, hand), {C::demonHide}, ECap::round, ECap::round, 1.0f, 10);
    }
    if (body.wants(prefix + "forearmbone")) {
        SLookMesh& m = body.part(prefix + "forearmbone", fore);
        horn(m, add(elbow, {0.0f, -0.05f, -0.1f}), add(elbow, {0.0f, -0.15f, -0.45f}), 0.07f, body.on(fore));
        // The root is halfway down the forearm but the tip is measured from 0.3 of it, so this
        // spike sweeps back toward the elbow as it stands out.
        horn(m, add(lerp(elbow, wrist, 0.5f), onSide({0.14f, 0.0f, 0.0f}, sx)),
             add(lerp(elbow, wrist, 0.3f), onSide({0.36f, 0.05f, -0.05f}, sx)), 0.045f, body.on(fore));
    }
    if (body.wants(prefix + "gauntlet")) {
        SLookMesh& m = body.part(prefix + "gauntlet", hand);
        // The cuff starts 0.3 up the forearm and ends just past the wrist. Its radius of 0.21 to
        // 0.2 is wider than the forearm's 0.19 at its thickest, so it encloses the arm; a thicker
        // forearm would need a wider cuff.
        tube(m, sub(wrist, scale(along, 0.3f)), add(wrist, scale(along, 0.08f)), 0.21f, 0.2f, body.mix(hand, 0.5f, fore),
             body.on(hand), {C::demonPlate}, ECap::flat, ECap::flat, 1.0f, 10);
        blob(m, add(wrist, add(scale(along, 0.16f), {0.0f, 0.08f, 0.0f})), {0.15f, 0.06f, 0.13f}, body.on(hand),
             {C::demonPlate}, 8, 4);
    }
    if (body.wants(prefix + "beak")) {
        SLookMesh& m = body.part(prefix + "beak", hand);
        const SVec root = add(wrist, add(scale(along, 0.1f), {0.0f, 0.16f, 0.0f}));
        tube(m, root, add(root, add(scale(along, 0.3f), {0.0f, 0.05f, 0.0f})), 0.07f, 0.05f, body.on(hand), body.on(hand),
             {C::claw}, ECap::round, ECap::flat, 1.0f, 6);
        // The hook starts at the very point and radius, 0.05, where the straight part of the beak
        // ends, then turns down. Change the end of one and the start of the other has to follow.
        horn(m, add(root, add(scale(along, 0.3f), {0.0f, 0.05f, 0.0f})), add(root, add(scale(along, 0.45f), {0.0f, -0.12f, 0.0f})),
             0.05f, body.on(hand));
    }
    if (body.wants(prefix + "hand")) {
        SLookMesh& m = body.part(prefix + "hand", hand);
        blob(m, add(wrist, scale(along, 0.12f)), {0.14f, 0.1f, 0.14f}, body.on(hand), {C::demonHide}, 8, 5);
        for (const char* const f : {"0", "1", "2"}) {
            // A finger's second joint is its name with "1" added: "0" gives Finger0 and Finger01,
            // "2" gives Finger2 and Finger21. The claw then carries on from the second joint in
            // the finger's own direction.
            const std::string a = boneOf((std::string("Finger") + f).c_str(), sx);
            const std::string b = boneOf((std::string("Finger") + f + "1").c_str(), sx);
            const SVec dir = unit(sub(body.at(b), body.at(a)));
            tube(m, body.at(a), body.at(b), 0.05f, 0.04f, body.mix(a, 0.7f, hand), body.on(b), {C::demonHide},
                 ECap::round, ECap::round, 1.0f, 6);
            horn(m, body.at(b), add(body.at(b), scale(dir, 0.18f)), 0.035f, body.on(b));
        }
    }
    if (body.wants(prefix + "blade1")) {
        // The disc held upright at the outside of the hand.
        SLookMesh& m = body.part(prefix + "blade1", hand);
        const SVec centre = add(wrist, add(scale(along, 0.15f), onSide({0.2f, 0.05f, 0.0f}, sx)));
        torus(m, centre, {1.0f, 0.0f, 0.0f}, 0.4f, 0.035f, body.on(hand), {C::steel}, 16, 4);
        // The rim's inner edge is at 0.4 - 0.035 = 0.365, so a plate of radius 0.38 runs into it
        // and leaves no slit. The second disc keeps the same overlap, 0.28 against 0.27.
        blob(m, centre, {0.025f, 0.38f, 0.38f}, body.on(hand), {C::steel}, 12, 6);
    }
    // The spare disc hangs at the hip on the monster arm's side and the spare claw at the hip on
    // the other, so the two sheaths swap with the twin.
    const std::string sheathOwn = sx < 0.0f ? "Bip01 SheathL" : "Bip01 SheathR";
    const std::string sheathOther = sx < 0.0f ? "Bip01 SheathR" : "Bip01 SheathL";
    if (body.wants(prefix + "blade2")) {
        SLookMesh& m = body.part(prefix + "blade2", sheathOwn);
        const SVec centre = add(body.at(sheathOwn), onSide({0.08f, -0.2f, 0.0f}, sx));
        torus(m, centre, {1.0f, 0.0f, 0.0f}, 0.3f, 0.03f, body.on(sheathOwn), {C::steel}, 14, 4);
        blob(m, centre, {0.02f, 0.28f, 0.28f}, body.on(sheathOwn), {C::steel}, 10, 5);
    }
    if (body.wants(prefix + "claw2")) {
        SLookMesh& m = body.part(prefix + "claw2", sheathOther);
        const SVec at = add(body.at(sheathOther), onSide({0.06f, 0.0f, 0.0f}, ox));
        tube(m, add(at, {0.0f, 0.15f, 0.0f}), add(at, {0.0f, -0.1f, 0.02f}), 0.04f, 0.04f, body.on(sheathOther),
             body.on(sheathOther), {C::leather}, ECap::round, ECap::round, 1.0f, 6);
        // The claw grows from the lower end of its leather grip, the same offset of -0.1 and 0.02
        // as the tube above, and both hang on the sheath bone so they move as one.
        horn(m, add(at, {0.0f, -0.1f, 0.02f}), add(at, {0.0f, -0.6f, 0.2f}), 0.06f, body.on(sheathOther));
    }
    // The other side: a withered arm in its sleeve ending in three long claws, and the torn flap.
    const std::string oUpper = boneOf("UpperArm", ox);
    const std::string oFore = boneOf("Forearm", ox);
    const std::string oHand = boneOf("Hand", ox);
    if (body.wants(prefix + "claw1")) {
        SLookMesh& m = body.part(prefix + "claw1", oUpper);
        tube(m, body.at(oUpper), body.at(oFore), 0.16f, 0.12f, body.mix(oUpper, 0.7f, "Bip01 Spine2"),
             body.mix(oUpper, 0.5f, oFore), {C::tunic}, ECap::round, ECap::round, 1.0f, 8);
        // The lower sleeve takes up at the elbow with the radius the upper one ended on, 0.12, and
        // both ends there are shared between the two arm bones, so the cloth bends without a step.
        tube(m, body.at(oFore), body.at(oHand), 0.12f, 0.09f, body.mix(oFore, 0.6f, oUpper), body.mix(oHand, 0.6f, oFore),
             {C::tunic}, ECap::round, ECap::flat, 1.0f, 8);
        blob(m, add(body.at(oHand), scale(unit(sub(body.at(oHand), body.at(oFore))), 0.06f)), {0.08f, 0.06f, 0.09f},
             body.on(oHand), {C::demonHide}, 8, 4);
        for (const char* const f : {"0", "1", "2"}) {
            const std::string a = boneOf((std::string("Finger") + f).c_str(), ox);
            const std::string b = boneOf((std::string("Finger") + f + "1").c_str(), ox);
            const SVec dir = unit(sub(body.at(b), body.at(a)));
            tube(m, body.at(a), body.at(b), 0.025f, 0.02f, body.mix(a, 0.7f, oHand), body.on(b), {C::demonHide},
                 ECap::round, ECap::round, 1.0f, 6);
            // These claws run 0.35 past the last joint, against 0.18 on the monster hand, from
            // fingers half as thick.
            horn(m, body.at(b), add(body.at(b), scale(dir, 0.35f)), 0.025f, body.on(b));
        }
    }
    const std::string flapBone = ox < 0.0f ? "bip01 Larmflap" : "bip01 Rarmflap";
    if (body.wants(prefix + "flap")) {
        const SVec at = body.at(flapBone);
        panel(body.part(prefix + "flap", flapBone), {add(at, {0.0f, 0.2f, 0.05f}), add(at, {0.02f * ox, -0.35f, -0.05f}),
                                                     add(at, {0.05f * ox, -0.9f, -0.1f})},
              {body.mix(flapBone, 0.6f, oUpper), body.on(flapBone), body.on(flapBone)}, 0.16f, 0.11f, 0.03f, C::canvas);
    }
}

}  // namespace

// Pairs of bone name and place in the model's own space: the left side has negative x, y is
// height, and the cape's negative z puts the front at positive z. Not every bone the look asks for
// is listed; the head, hands, thighs and feet have no entry here.
std::vector<std::pair<std::string, SVec>> twinPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip01 Pelvis", {0.0f, 2.9f, 0.0f}},         {"Bip01 Spine", {0.0f, 3.15f, 0.0f}},
        {"Bip01 Neck", {0.0f, 5.35f, 0.02f}},         {"Bip01 ironcross", {0.0f, 5.12f, 0.3f}},
        {"Bip01 Garb01", {0.0f, 5.05f, 0.31f}},       {"Bip01 Garb02", {0.0f, 4.65f, 0.34f}},
        {"Bip01 Garb03", {0.0f, 4.25f, 0.35f}},       {"Bip01 necklace", {0.0f, 4.95f, 0.33f}},
        {"Bip01 L Collar", {-0.15f, 5.3f, 0.17f}},    {"Bip01 R Collar", {0.15f, 5.3f, 0.17f}},
        {"Bip01 R Breast", {0.27f, 4.75f, 0.31f}},    {"bip01 cape1", {0.0f, 5.2f, -0.34f}},
        {"bip01 cape2", {0.0f, 3.9f, -0.52f}},        {"bip01 cape3", {0.0f, 2.4f, -0.66f}},
        {"bip01 capeL1", {-0.5f, 5.15f, -0.3f}},      {"bip01 capeL2", {-0.62f, 3.9f, -0.46f}},
        {"bip01 capeL3", {-0.72f, 2.4f, -0.56f}},     {"bip01 capeR1", {0.5f, 5.15f, -0.3f}},
        {"bip01 capeR2", {0.62f, 3.9f, -0.46f}},      {"bip01 capeR3", {0.72f, 2.4f, -0.56f}},
        {"bip01 Larmflap", {-0.82f, 4.7f, -0.12f}},   {"bip01 Rarmflap", {0.82f, 4.7f, -0.12f}},
        {"Bip01 SheathL", {-0.56f, 2.75f, 0.05f}},    {"Bip01 SheathR", {0.56f, 2.75f, 0.05f}},
        {"Bip01 beltL", {-0.42f, 3.0f, 0.24f}},       {"Bip01 beltR", {0.42f, 3.0f, 0.24f}},
        {"Bip01 R Forearm", {0.8f, 4.2f, 0.8f}}};
    const char* const locks[4] = {"A", "B", "C", "D"};
    for (int32_t i = 0; i < 4; ++i) {
        // Spreads the four locks evenly across the back of the head: x is -0.18, -0.06, 0.06 and
        // 0.18. The lower bones take 1.1 times that, so the locks fan out a little as they fall.
        const float x = -0.18f + 0.12f * static_cast<float>(i);
        places.emplace_back(std::string("Bip01 Hair_") + locks[i] + "01", SVec{x, 6.32f, -0.18f});
        places.emplace_back(std::string("Bip01 Hair_") + locks[i] + "02", SVec{x * 1.1f, 5.98f, -0.3f});
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const char* const s = sx < 0.0f ? "L" : "R";
        places.emplace_back(boneOf("Clavicle", sx), onSide({0.2f, 5.15f, 0.0f}, sx));
        places.emplace_back(boneOf("UpperArm", sx), onSide({0.72f, 5.05f, 0.0f}, sx));
        places.emplace_back(boneOf("Finger0", sx), onSide({0.68f, 3.96f, 1.36f}, sx));
        places.emplace_back(boneOf("Finger01", sx), onSide({0.64f, 3.93f, 1.5f}, sx));
        places.emplace_back(boneOf("Finger1", sx), onSide({0.78f, 3.9f, 1.45f}, sx));
        places.emplace_back(boneOf("Finger11", sx), onSide({0.78f, 3.82f, 1.62f}, sx));
        places.emplace_back(boneOf("Finger2", sx), onSide({0.9f, 3.9f, 1.43f}, sx));
        places.emplace_back(boneOf("Finger21", sx), onSide({0.9f, 3.82f, 1.6f}, sx));
        places.emplace_back(boneOf("Calf", sx), onSide({0.42f, 1.5f, 0.55f}, sx));
        places.emplace_back(boneOf("Toe0", sx), onSide({0.4f, 0.1f, 1.5f}, sx));
        const float fronts[3] = {0.3f, 0.36f, 0.42f};
        const float backs[3] = {-0.3f, -0.38f, -0.46f};
        // Three bones go down each skirt panel, at heights 2.75, 2.25 and 1.75, stepping outward
        // in x from 0.25 to 0.35 while the fronts and backs draw apart, which flares the coat. The
        // names, such as "Bip01 L Dress_F01", are put together again in buildTwin's waist part, so
        // both places must agree.
        for (int32_t i = 0; i < 3; ++i) {
            const float y = 2.75f - 0.5f * static_cast<float>(i);
            const float x = 0.25f + 0.05f * static_cast<float>(i);
            places.emplace_back(std::string("Bip01 ") + s + " Dress_F0" + std::to_string(i + 1),
                                onSide({x, y, fronts[i]}, sx));
            places.emplace_back(std::string("Bip01 ") + s + " Dress_B0" + std::to_string(i + 1),
                                onSide({x, y, backs[i]}, sx));
        }
    }
    return places;
}

// Builds the shared clothes and body first, then each twin's own parts. Every part sits behind its
// own body.wants test and fetches its own mesh, so a part may be left out and must not lean on
// anything another part has made.
void buildTwin(CLookBody& body) {
    body.setFleshCell(C::tunic);
    for (const float sx : {-1.0f, 1.0f}) {
        body.setChild(boneOf("UpperArm", sx), boneOf("Forearm", sx));
        body.setChild(boneOf("Forearm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
        body.setChild(boneOf("Calf", sx), boneOf("Foot", sx));
        body.setChild(boneOf("Foot", sx), boneOf("Toe0", sx));
    }
    body.setChild("Bip01 Spine1", "Bip01 Spine2");
    body.setChild("Bip01 Neck", "Bip01 Head");
    // The empty string is the middle strip: it gives "bip01 cape1" to "bip01 cape3", while "L" and
    // "R" give "bip01 capeL1" and so on.
    for (const char* const c : {"L", "", "R"}) {
        body.setChild(std::string("bip01 cape") + c + "1", std::string("bip01 cape") + c + "2");
        body.setChild(std::string("bip01 cape") + c + "2", std::string("bip01 cape") + c + "3");
    }
    if (body.wants("torso1")) {
        SLookMesh& m = body.part("torso1", "Bip01 Spine2");
        const std::vector<SRing> rings = {
            {{0.0f, 3.3f, 0.0f}, 0.4f, 0.25f, 1.0f, body.mix("Bip01 Spine", 0.6f, "Bip01 Spine1")},
            {{0.0f, 3.9f, 0.01f}, 0.42f, 0.26f, 0.75f, body.mix("Bip01 Spine1", 0.7f, "Bip01 Spine")},
            {{0.0f, 4.5f, 0.03f}, 0.5f, 0.29f, 0.45f, body.mix("Bip01 Spine2", 0.6f, "Bip01 Spine1")},
            {{0.0f, 5.0f, 0.02f}, 0.53f, 0.27f, 0.2f, body.on("Bip01 Spine2")},
            {{0.0f, 5.42f, 0.0f}, 0.32f, 0.2f, 0.0f, body.mix("Bip01 Spine2", 0.6f, "Bip01 Neck")}};
        lathe(m, rings, {C::tunicFront}, ECap::flat, ECap::round, 12);
        // The neck reaches down to 5.2, inside the torso that ends at 5.42, and up to 5.85, past
        // the chin at 5.7. Its flat ends are hidden at both joins, and it serves whichever twin's
        // head is shown.
        tube(m, {0.0f, 5.2f, 0.0f}, {0.0f, 5.85f, 0.02f}, 0.12f, 0.11f, body.on("Bip01 Neck"),
             body.mix("Bip01 Head", 0.6f, "Bip01 Neck"), {C::skin}, ECap::flat, ECap::flat, 1.0f, 8);
        // The high collar with its tabs.
        tube(m, {0.0f, 5.32f, 0.0f}, {0.0f, 5.55f, 0.01f}, 0.17f, 0.16f, body.on("Bip01 Neck"), body.on("Bip01 Neck"),
             {C::tunic}, ECap::flat, ECap::flat, 1.0f, 10);
        for (const char* const collar : {"Bip01 L Collar", "Bip01 R Collar"}) {
            box(m, body.at(collar), {0.05f, 0.04f, 0.01f}, body.on(collar), {C::gold});
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const char* const part = sx < 0.0f ? "torso2" : "torso3";
        if (body.wants(part)) {
            SLookMesh& m = body.part(part, boneOf("Clavicle", sx));
            const SSkin shoulder = body.mix(boneOf("Clavicle", sx), 0.5f, "Bip01 Spine2");
            blob(m, onSide({0.55f, 4.98f, 0.0f}, sx), {0.26f, 0.2f, 0.26f}, shoulder, {C::tunic}, 10, 5);
            // The shoulder's top is at 4.98 + 0.2 = 5.18, so a strap centred at 5.19 rests on it.
            // It leans on the upper arm as well as the collarbone, so it tips when the arm is
            // raised.
            box(m, onSide({0.55f, 5.19f, 0.0f}, sx), {0.2f, 0.025f, 0.1f}, body.mix(boneOf("Clavicle", sx), 0.6f,
                                                                                    boneOf("UpperArm", sx)),
                {C::gold});
        }
    }
    if (body.wants("hat")) {
        // The peaked cap: its crown, band, visor and badge.
        SLookMesh& m = body.part("hat", "Bip01 Head");
        const SSkin head = body.on("Bip01 Head");
        // One cap fits both twins because their heads share the same sections. Its lowest ring,
        // 0.28 wide at 6.34, is wider than the head at that height, and its top at 6.7 clears the
        // crown at 6.53.
        const std::vector<SRing> rings = {{{0.0f, 6.34f, 0.03f}, 0.28f, 0.31f, 1.0f, head},
                                          {{0.0f, 6.5f, 0.04f}, 0.29f, 0.32f, 0.55f, head},
                                          {{0.0f, 6.64f, 0.07f}, 0.35f, 0.39f, 0.1f, head},
                                          {{0.0f, 6.7f, 0.07f}, 0.31f, 0.35f, 0.0f, head}};
        lathe(m, rings, {C::cap}, ECap::flat, ECap::flat, 12);
        tube(m, {0.0f, 6.37f, 0.2f}, {0.0f, 6.32f, 0.45f}, 0.2f, 0.17f, head, head, {C::leather}, ECap::round,
             ECap::round, 0.12f, 8);
        blob(m, {0.0f, 6.52f, 0.36f}, {0.05f, 0.04f, 0.02f}, head, {C::gold}, 6, 4);
    }
    if (body.wants("torsobone")) {
        SLookMesh& m = body.part("torsobone", "Bip01 Spine1");
        for (int32_t i = 0; i < 3; ++i) {
            const float y = 4.0f + 0.3f * static_cast<float>(i);
            torus(m, {0.0f, y, 0.02f}, {0.0f, 1.0f, 0.0f}, 0.36f, 0.03f, body.on("Bip01 Spine1"), {C::claw}, 10, 4);
        }
    }
    if (body.wants("headbone")) {
        // Smaller than the head on every side, spanning 5.88 to 6.36 in height, so the skull stays
        // out of sight while a twin's head is drawn over it.
        blob(body.part("headbone", "Bip01 Head"), {0.0f, 6.12f, 0.02f}, {0.2f, 0.24f, 0.23f}, body.on("Bip01 Head"),
             {C::claw}, 8, 5);
    }
    if (body.wants("waist")) {
        SLookMesh& m = body.part("waist", "Bip01 Pelvis");
        // The top at 3.4 overlaps the torso's lower edge at 3.3, so the seam stays covered when
        // the spine bends.
        const std::vector<SRing> rings = {
            {{0.0f, 2.55f, 0.0f}, 0.38f, 0.26f, 1.0f, body.on("Bip01 Pelvis")},
            {{0.0f, 2.95f, 0.0f}, 0.42f, 0.27f, 0.5f, body.on("Bip01 Pelvis")},
            {{0.0f, 3.4f, 0.0f}, 0.4f, 0.25f, 0.0f, body.mix("Bip01 Spine", 0.6f, "Bip01 Pelvis")}};
        lathe(m, rings, {C::tunic}, ECap::round, ECap::flat, 12);
        torus(m, {0.0f, 3.02f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.43f, 0.05f, body.on("Bip01 Pelvis"), {C::leather}, 16, 4);
        box(m, {0.0f, 3.02f, 0.29f}, {0.07f, 0.055f, 0.02f}, body.on("Bip01 Pelvis"), {C::steel});
        for (const char* const belt : {"Bip01 beltL", "Bip01 beltR"}) {
            box(m, add(body.at(belt), {0.0f, -0.08f, 0.0f}), {0.08f, 0.09f, 0.05f}, body.on(belt), {C::leather});
        }
        // The coat's skirt: four panels down from the belt on the dress bones.
        for (const char* const side : {"L", "R"}) {
            for (const char* const face : {"F", "B"}) {
                const std::string stem = std::string("Bip01 ") + side + " Dress_" + face + "0";
                // Points and skins are filled in step, five of each. The extra top point lies 0.15
                // above the first bone and is shared with the pelvis, to hold the cloth at the
                // belt; the extra last one hangs 0.35 below the third bone. With the heights from
                // twinPlaces they are 2.9, 2.75, 2.25, 1.75 and 1.4, so the second section lies
                // 0.15 / 1.5 = 0.1 of the way down.
                std::vector<SVec> points = {add(body.at(stem + "1"), {0.0f, 0.15f, 0.0f})};
                std::vector<SSkin> skins = {body.mix(stem + "1", 0.5f, "Bip01 Pelvis")};
                for (const char* const n : {"1", "2", "3"}) {
                    points.push_back(body.at(stem + n));
                    skins.push_back(body.on(stem + n));
                }
                points.push_back(add(body.at(stem + "3"), {0.0f, -0.35f, 0.0f}));
                skins.push_back(body.on(stem + "3"));
                panel(m, points, skins, 0.2f, 0.26f, 0.04f, C::tunic);
            }
        }
    }
    if (body.wants("ironcross")) {
        SLookMesh& m = body.part("ironcross", "Bip01 ironcross");
        const SVec at = body.at("Bip01 ironcross");
        box(m, at, {0.06f, 0.02f, 0.012f}, body.on("Bip01 ironcross"), {C::metal});
        // The upright is set 0.001 forward of the crossbar. At equal depth the two front faces
        // would coincide where they cross and flicker.
        box(m, add(at, {0.0f, 0.0f, 0.001f}), {0.02f, 0.06f, 0.012f}, body.on("Bip01 ironcross"), {C::metal});
    }
    if (body.wants("eagle")) {
        SLookMesh& m = body.part("eagle", "Bip01 R Breast");
        const SVec at = body.at("Bip01 R Breast");
        const SSkin skin = body.on("Bip01 R Breast");
        blob(m, at, {0.025f, 0.05f, 0.015f}, skin, {C::gold}, 6, 4);
        for (const float wx : {-1.0f, 1.0f}) {
            prism(m, {add(at, {0.0f, 0.02f, 0.0f}), add(at, {wx * 0.12f, 0.05f, 0.0f}), add(at, {wx * 0.09f, -0.01f, 0.0f})},
                  0.008f, {skin, skin, skin}, {C::gold});
        }
    }
    // The chains across the chest: four pieces a side from the cape's clasp at the shoulder down
    // to the brooch at the necklace.
    for (const float sx : {-1.0f, 1.0f}) {
        // The same point as the gold clasp drawn with the cape's yoke below; move one and the
        // other must move too, or the chain hangs from nothing.
        const SVec clasp = onSide({0.42f, 5.1f, 0.2f}, sx);
        const SVec brooch = body.at("Bip01 necklace");
        for (int32_t i = 0; i < 4; ++i) {
            const std::string part =
                sx > 0.0f ? "rchain" + std::to_string(i + 1) : "lchain0" + std::to_string(i + 5);
            if (!body.wants(part)) {
                continue;
            }
            const std::string near = sx < 0.0f ? "Bip01 L Collar" : "Bip01 R Collar";
            SLookMesh& m = body.part(part, i < 2 ? near : "Bip01 necklace");
            for (int32_t k = 0; k < 2; ++k) {
                // Each piece carries two links, and the eight of a side are spaced evenly across
                // piece borders: the first sits at 0.5 / 8 = 0.0625 and the last at 7.5 / 8 =
                // 0.9375. Leaving out a piece opens a gap of two links without shifting the rest.
                const float t = (static_cast<float>(i) * 2.0f + static_cast<float>(k) + 0.5f) / 8.0f;
                SVec at = lerp(clasp, brooch, t);
                // The sine is zero at both ends and one in the middle, so the chain keeps its end
                // points while its middle sags by up to 0.35 and swings up to 0.1 forward, away
                // from the chest.
                at[1] -= 0.35f * std::sin(3.14159f * t);
                at[2] += 0.1f * std::sin(3.14159f * t);
                const SVec axis = unit(sub(brooch, clasp));
                // Every second link is turned a quarter, as in a real chain. The cross product
                // needs the chain not to run straight front to back, or it would be zero. Each
                // link has a single skin and stays stiff, passing from the collar bone to the
                // necklace bone as t grows.
                torus(m, at, k == 0 ? axis : unit(cross(axis, {0.0f, 0.0f, 1.0f})), 0.04f, 0.012f,
                      body.mix(near, 1.0f - t, "Bip01 necklace"), {C::steel}, 8, 4);
            }
        }
    }
    if (body.wants("tie2")) {
        SLookMesh& m = body.part("tie2", "Bip01 Garb01");
        blob(m, body.at("Bip01 Garb01"), {0.05f, 0.04f, 0.03f}, body.on("Bip01 Garb01"), {C::leather}, 6, 4);
        panel(m, {body.at("Bip01 Garb01"), body.at("Bip01 Garb02"), body.at("Bip01 Garb03")},
              {body.on("Bip01 Garb01"), body.on("Bip01 Garb02"), body.on("Bip01 Garb03")}, 0.04f, 0.07f, 0.012f,
              C::leather);
    }
    // The cape: the yoke across the shoulders, the long middle and the two sides.
    if (body.wants("cape1")) {
        SLookMesh& m = body.part("cape1", "bip01 cape1");
        const std::vector<SRing> rings = {
            {{0.0f, 5.3f, -0.3f}, 0.62f, 0.05f, 0.0f, body.mix("bip01 cape1", 0.6f, "Bip01 Spine2")},
            {{0.0f, 4.95f, -0.35f}, 0.72f, 0.05f, 0.5f, body.on("bip01 cape1")},
            {{0.0f, 4.6f, -0.4f}, 0.74f, 0.05f, 1.0f, body.on("bip01 cape1")}};
        lathe(m, rings, {C::canvas}, ECap::flat, ECap::flat, 8);
        for (const float sx : {-1.0f, 1.0f}) {
            blob(m, onSide({0.42f, 5.1f, 0.2f}, sx), {0.05f, 0.05f, 0.025f}, body.mix("bip01 cape1", 0.5f, "Bip01 Spine2"),
                 {C::gold}, 8, 4);
        }
    }
    const struct {
        const char* part;
        const char* stem;
        float width;
    } capes[] = {{"cape2", "bip01 cape", 0.42f}, {"cape3", "bip01 capeL", 0.3f}, {"cape4", "bip01 capeR", 0.3f}};
    for (const auto& cape : capes) {
        if (!body.wants(cape.part)) {
            continue;
        }
        const std::string stem = cape.stem;
        SLookMesh& m = body.part(cape.part, stem + "2");
        const SVec low = body.at(stem + "3");
        // The strips begin 0.55 below their first bone, at 4.65 in the middle and 4.6 at the
        // sides, to meet the yoke's lower edge at 4.6. The hem hangs 0.7 below the last bone and
        // moves rigidly with it.
        panel(m, {add(body.at(stem + "1"), {0.0f, -0.55f, -0.12f}), body.at(stem + "2"), low, add(low, {0.0f, -0.7f, -0.1f})},
              {body.mix(stem + "1", 0.5f, stem + "2"), body.on(stem + "2"), body.on(stem + "3"), body.on(stem + "3")},
              cape.width, cape.width * 1.2f, 0.06f, C::canvas);
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string thigh = boneOf("Thigh", sx);
        const std::string calf = boneOf("Calf", sx);
        const std::string foot = boneOf("Foot", sx);
        const std::string toe = boneOf("Toe0", sx);
        // Spelled out because the right thigh's part has a capital R while the others, its own
        // bone part included, do not.
        const std::string thighPart = sx < 0.0f ? "lthigh" : "Rthigh";
        const std::string shinPart = sx < 0.0f ? "lshin" : "rshin";
        const SVec knee = body.at(calf);
        if (body.wants(thighPart)) {
            // Riding breeches, full above the knee.
            SLookMesh& m = body.part(thighPart, thigh);
            const SVec hip = add(body.at(thigh), {0.0f, 0.15f, 0.0f});
            const std::vector<SRing> rings = {
                {hip, 0.21f, 0.21f, 0.0f, body.mix(thigh, 0.7f, "Bip01 Pelvis")},
                {lerp(hip, knee, 0.4f), 0.25f, 0.22f, 0.4f, body.on(thigh)},
                {lerp(hip, knee, 0.8f), 0.16f, 0.16f, 0.8f, body.mix(thigh, 0.7f, calf)},
                {knee, 0.14f, 0.15f, 1.0f, body.mix(calf, 0.5f, thigh)}};
            lathe(m, rings, {C::trousers}, ECap::round, ECap::round, 10);
        }
        if (body.wants(shinPart)) {
            // The jackboot up to the knee and its foot.
            SLookMesh& m = body.part(shinPart, calf);
            tube(m, add(knee, {0.0f, 0.12f, 0.0f}), body.at(foot), 0.17f, 0.12f, body.mix(calf, 0.6f, thigh),
                 body.mix(foot, 0.6f, calf), {C::boots}, ECap::flat, ECap::round, 1.0f, 10);
            // The foot starts below and behind the ankle, 0.22 down and 0.12 back, to give the
            // boot a heel, and its toe end follows the toe bone so the sole can bend.
            tube(m, add(body.at(foot), {0.0f, -0.22f, -0.12f}), add(body.at(toe), {0.0f, 0.02f, 0.0f}), 0.14f, 0.1f,
                 body.mix(foot, 0.8f, toe), body.mix(toe, 0.7f, foot), {C::boots}, ECap::round, ECap::round, 0.8f, 8);
        }
        const char* const bones[2][2] = {{"lthighbone", "lshinbone"}, {"rthighbone", "rshinbone"}};
        // The first index is the side, left then right, and the second picks thigh or shin. These
        // bones are far thinner than the breeches and boots, so they stay hidden inside until the
        // clothes over them are not drawn.
        const auto& pair = bones[sx < 0.0f ? 0 : 1];
        if (body.wants(pair[0])) {
            tube(body.part(pair[0], thigh), body.at(thigh), knee, 0.06f, 0.05f, body.on(thigh), body.on(thigh), {C::claw},
                 ECap::round, ECap::round, 1.0f, 6);
        }
        if (body.wants(pair[1])) {
            tube(body.part(pair[1], calf), knee, body.at(foot), 0.05f, 0.04f, body.on(calf), body.on(calf), {C::claw},
                 ECap::round, ECap::round, 1.0f, 6);
        }
    }
    // The prefix and the sign belong together: 1.0f puts the monster arm on the right and also
    // picks the eye patch, -1.0f the left and the monocle. Both heads are built in the same place,
    // so they overlap if both are wanted in one body.
    buildTwinOwn(body, "Sig_", 1.0f);
    buildTwinOwn(body, "Sim_", -1.0f);
}

}  // namespace creaturerig::look
