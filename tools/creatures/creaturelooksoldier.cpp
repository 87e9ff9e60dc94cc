// The soldiers' looks: uniforms, slaves, hazard troops and the diseased.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>
#include <tuple>

// The soldiers: a man about six tall in uniform, boots and kit; the slaves bare or in a shirt, the
// hazard troops in rubber, the diseased in rags with rotting skin and three sets of heads, torsos
// and arms.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// Heights of the head: chin, the cuts between the three head parts, crown.
constexpr float kChin = 5.2f;
// Neighbouring head slabs end and begin on the same cut, so moving a cut moves both edges together
// and leaves no gap.
constexpr float kCutLow = 5.42f;
constexpr float kCutHigh = 5.74f;
constexpr float kCrown = 6.02f;
constexpr float kHeadMid = 5.6f;
// Has to equal kCrown - kHeadMid (6.02 - 5.6 = 0.42), because headWidthAt divides by it to bring
// the width down to zero exactly at the crown. Change the three together.
constexpr float kHeadTall = 0.42f;
constexpr float kHeadWide = 0.3f;
constexpr float kHeadDeep = 0.33f;
// The head's middle stands a little in front of the spine line. Hats and face kit add this value
// too, so they move with the head in depth but not in height.
constexpr float kHeadZ = 0.04f;
// The torso's picture runs from the hips to the collar.
constexpr float kTorsoBottom = 3.0f;
// Sets the picture row of each torso ring as (kTorsoTop - y) / 2: 0 at the collar, 0.5 at y 4.0, 1
// at the hips. The upper torso carries the same rows as plain numbers and does not follow a change
// here.
constexpr float kTorsoTop = 5.0f;

// Negative sx is the left side and anything else the right, so -1 with "Hand" gives "Bip01 L
// Hand". The callers pass only -1 and 1.
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// Gives the lower-case part name for a side, so "arm" becomes "larm" or "rarm". A set prefix such
// as "A_" is put in front by the caller.
std::string partOf(const char* const stem, const float sx) {
    return std::string(sx < 0.0f ? "l" : "r") + stem;
}

// The sign of the given x is dropped and sx alone picks the side: x 0.78 with sx -1 becomes -0.78.
// Limb points can therefore be written once, for either side.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// Round above the middle, squarer below it down to the jaw line.
float headWidthAt(const float y) {
    // The upper half is a true ellipse: at y 5.81, t is 0.5 and the width is sqrt(0.75), about
    // 0.87 of the full one. The max keeps rounding at the crown from handing sqrt a negative
    // number.
    if (y >= kHeadMid) {
        const float t = (y - kHeadMid) / kHeadTall;
        return std::sqrt(std::max(0.0f, 1.0f - t * t));
    }
    // The fourth power keeps the lower half wide for longer: at y 5.4, t is again 0.5 but the
    // width is still about 0.97. It falls to zero only right at the chin.
    const float t = (kHeadMid - y) / (kHeadMid - kChin);
    return std::sqrt(std::max(0.0f, 1.0f - t * t * t * t));
}

// What sets one look apart from another, worked out once from its name by styleOf and then only
// read. The defaults describe a plain uniformed soldier.
struct SStyle {
    bool diseased = false;
    bool bareChest = false;   // argslave
    bool shirt = false;       // argslaveshirt
    bool bareFeet = false;    // the slaves
    // Scales the width and depth of torso and waist, the thickness of upper arms and thighs, and
    // how far out shoulders and hips sit. Heights, head, hands, shins and kit ignore it.
    float bulk = 1.0f;        // width of the body
};

// Names are matched exactly, and a name not listed here quietly gets the default uniform at bulk
// 1.
SStyle styleOf(const std::string& look) {
    SStyle s;
    s.diseased = look == "diseased" || look == "mutatelitev2";
    s.bareChest = look == "argslave";
    // The diseased count as wearing a shirt and going barefoot, so later code needs to ask for the
    // disease only where skin, part names or belt differ.
    s.shirt = look == "argslaveshirt" || s.diseased;
    s.bareFeet = look == "argslave" || look == "argslaveshirt" || s.diseased;
    s.bulk = look == "nazi_barrock" ? 1.12f : (s.diseased ? 0.92f : 1.0f);
    return s;
}

ELookCell torsoCell(const SStyle& s) {
    // The bare chest is tested before the shirt, and the uniform is what remains. The order
    // matters only if a style ever sets both flags, which styleOf does not do.
    return s.bareChest ? C::skin : (s.shirt ? C::shirt : C::tunicFront);
}

ELookCell sleeveCell(const SStyle& s) {
    // Same choice as torsoCell, except that a uniform sleeve takes the plain tunic cell and not
    // the one made for the front of the torso.
    return s.bareChest ? C::skin : (s.shirt ? C::shirt : C::tunic);
}

// A slab of the torso between two heights, its picture wrapped round it.
void torsoSlab(SLookMesh& mesh, const float y0, const float y1, const float w0, const float w1, const float d0,
               const float d1, const SSkin& skin0, const SSkin& skin1, const ELookCell cell, const float bulk) {
    // Width, depth and bone weights all run evenly from the lower edge to the upper one. Callers
    // give touching slabs the same size at the shared height, which keeps the body's outline
    // unbroken.
    std::vector<SRing> rings;
    constexpr int32_t kSections = 3;
    // Three sections need four rings, hence the <=, with t at 0, 1/3, 2/3 and 1. The cast keeps
    // the division from being done in whole numbers.
    for (int32_t i = 0; i <= kSections; ++i) {
        const float t = static_cast<float>(i) / kSections;
        const float y = y0 + (y1 - y0) * t;
        rings.push_back({{0.0f, y, 0.0f}, (w0 + (w1 - w0) * t) * bulk, (d0 + (d1 - d0) * t) * bulk,
                         (kTorsoTop - y) / (kTorsoTop - kTorsoBottom), mixSkins(skin0, skin1, t)});
    }
    // Both ends are capped, so a slab is a closed piece of its own even when the part above or
    // below it is not built.
    lathe(mesh, rings, {cell}, ECap::flat, ECap::flat, 12);
}

// A slab of the head between two heights, the face picture wrapped round it.
void headSlab(SLookMesh& mesh, const CLookBody& body, const float y0, const float y1, const ELookCell cell,
              const float grow) {
    // The rings come from headWidthAt at absolute heights, so two slabs that meet at a cut get the
    // same outline there as long as they share the same grow. Grow widens and deepens the head but
    // leaves its height alone.
    std::vector<SRing> rings;
    constexpr int32_t kSections = 4;
    for (int32_t i = 0; i <= kSections; ++i) {
        const float t = static_cast<float>(i) / kSections;
        const float y = y0 + (y1 - y0) * t;
        // The jaw narrows toward the chin.
        const float jaw = y < 5.45f ? 0.86f + 0.14f * (y - kChin) / (5.45f - kChin) : 1.0f;
        // The jaw factor goes into the side measure only, not the depth. It is 0.86 at the chin,
        // about 0.98 at the lower cut of 5.42, and 1 from 5.45 upward.
        const float w = std::max(headWidthAt(y), 0.0f) * grow;
        rings.push_back({{0.0f, y, kHeadZ}, kHeadWide * w * jaw, kHeadDeep * w, (kCrown - y) / (kCrown - kChin),
                         body.on("Bip01 Head")});
    }
    // At the crown the width should be zero, but the square root blows a tiny rounding error up
    // into a visible one: a leftover of 1e-6 becomes 1e-3 before scaling. Snapping both radii to
    // zero closes the top in a true point.
    const bool topPole = rings.back().side < 1e-3f;
    if (topPole) {
        rings.back().side = 0.0f;
        rings.back().front = 0.0f;
    }
    lathe(mesh, rings, {cell, -0.5f, 0.0f, 1.5f, 1.0f}, ECap::flat, ECap::flat, 12);
}

// The three head parts with their features.
void buildHead(CLookBody& body, const std::string& prefix, const SStyle& style, const float grow) {
    // The wrapped face picture and the loose features use separate cells, so the nose and ears are
    // given plain skin or sores and not a piece of the face.
    const ELookCell face = style.diseased ? C::sick : C::face;
    const ELookCell skin = style.diseased ? C::sore : C::skin;
    // Each part is asked for with wants before part is called, here and throughout the builders,
    // so a model without that part gets no mesh for it.
    if (body.wants(prefix + "head1")) {
        SLookMesh& low = body.part(prefix + "head1", "Bip01 Head");
        headSlab(low, body, kChin, kCutLow, face, grow);
    }
    if (body.wants(prefix + "head2")) {
        SLookMesh& mid = body.part(prefix + "head2", "Bip01 Head");
        headSlab(mid, body, kCutLow, kCutHigh, face, grow);
        // Nose and ears.
        tube(mid, {0.0f, 5.6f, kHeadDeep * grow + kHeadZ - 0.03f}, {0.0f, 5.49f, kHeadDeep * grow + kHeadZ + 0.04f}, 0.035f, 0.05f,
             body.on("Bip01 Head"), body.on("Bip01 Head"), {skin}, ECap::round, ECap::round, 0.9f, 6);
        for (const float sx : {-1.0f, 1.0f}) {
            blob(mid, {sx * kHeadWide * grow, 5.6f, kHeadZ - 0.02f}, {0.04f, 0.085f, 0.06f}, body.on("Bip01 Head"),
                 {skin}, 6, 4);
        }
    }
    if (body.wants(prefix + "head3")) {
        SLookMesh& top = body.part(prefix + "head3", "Bip01 Head");
        headSlab(top, body, kCutHigh, kCrown, face, grow);
        if (style.diseased && prefix == "C_") {
            // A swollen growth on the crown.
            blob(top, {0.08f, 5.92f, -0.05f}, {0.14f, 0.12f, 0.14f}, body.on("Bip01 Head"), {C::sore}, 8, 5);
        }
    }
}

// Builds three stacked pieces from 3.45 to 5.0, plus the neck. Adjoining pieces share their edge
// size, and at each seam both sides mix the same two bones half and half, so the edges bend
// together and do not split.
void buildTorso(CLookBody& body, const std::string& prefix, const SStyle& style, const bool swapped) {
    const ELookCell cell = torsoCell(style);
    const float bulk = style.bulk;
    const std::string lower = prefix + "torso1";
    // With swapped set, the names of the two upper pieces change places but the shapes do not:
    // B_torso3 is the piece from 4.0 to 4.5, and B_torso2 the one above it with the neck.
    const std::string middle = prefix + (swapped ? "torso3" : "torso2");
    const std::string upper = prefix + (swapped ? "torso2" : "torso3");
    if (body.wants(lower)) {
        SLookMesh& m = body.part(lower, "Bip01 Spine");
        torsoSlab(m, 3.45f, 4.0f, 0.47f, 0.52f, 0.3f, 0.33f, body.mix("Bip01 Spine", 0.6f, "Bip01 Pelvis"),
                  body.mix("Bip01 Spine", 0.5f, "Bip01 Spine1"), cell, bulk);
    }
    if (body.wants(middle)) {
        SLookMesh& m = body.part(middle, "Bip01 Spine1");
        torsoSlab(m, 4.0f, 4.5f, 0.52f, 0.57f, 0.33f, 0.35f, body.mix("Bip01 Spine1", 0.5f, "Bip01 Spine"),
                  body.mix("Bip01 Spine1", 0.5f, "Bip01 Spine2"), cell, bulk);
    }
    if (body.wants(upper)) {
        SLookMesh& m = body.part(upper, "Bip01 Spine2");
        // The first ring repeats the top of the middle slab (0.57, 0.35, row 0.25) and must change
        // with it. The last ring leaves out bulk, because the neck it closes in on has the same
        // thickness for every look.
        std::vector<SRing> rings = {
            {{0.0f, 4.5f, 0.0f}, 0.57f * bulk, 0.35f * bulk, 0.25f, body.mix("Bip01 Spine2", 0.5f, "Bip01 Spine1")},
            {{0.0f, 4.72f, 0.0f}, 0.6f * bulk, 0.34f * bulk, 0.14f, body.on("Bip01 Spine2")},
            {{0.0f, 4.9f, 0.0f}, 0.5f * bulk, 0.31f * bulk, 0.05f, body.on("Bip01 Spine2")},
            {{0.0f, 5.0f, 0.0f}, 0.28f, 0.25f, 0.0f, body.on("Bip01 Spine2")}};
        lathe(m, rings, {cell}, ECap::flat, ECap::flat, 12);
        // Neck, and the collar round it.
        tube(m, {0.0f, 5.0f, 0.01f}, {0.0f, 5.3f, 0.03f}, 0.135f, 0.12f, body.on("Bip01 Spine2"),
             body.mix("Bip01 Head", 0.6f, "Bip01 Spine2"), {style.diseased ? C::sore : C::skin}, ECap::flat,
             ECap::flat, 10);
        // The collar takes the torso's own cell, so it reads as part of the shirt or tunic. A bare
        // chest has nothing for it to belong to.
        if (!style.bareChest) {
            torus(m, {0.0f, 5.02f, 0.01f}, {0.0f, 1.0f, 0.0f}, 0.16f, 0.05f, body.on("Bip01 Spine2"), {cell, 0.4f, 0.0f,
                  0.6f, 0.1f});
        }
    }
}

// Builds upper arm, forearm and hand for one side of one set. The elbow is read from the rig,
// while shoulder, wrist and palm are fixed here, so moving the Hand bone does not move the drawn
// wrist along with it.
void buildArm(CLookBody& body, const std::string& prefix, const float sx, const SStyle& style) {
    const std::string upper = boneOf("UpperArm", sx);
    const std::string fore = boneOf("ForeArm", sx);
    const std::string hand = boneOf("Hand", sx);
    const SVec shoulder = onSide({0.58f * style.bulk, 4.84f, 0.0f}, sx);
    const SVec elbow = body.at(fore);
    const SVec wrist = onSide({0.78f, 3.02f, 0.11f}, sx);
    const ELookCell sleeve = sleeveCell(style);
    const ELookCell bare = style.diseased ? C::sore : C::skin;
    if (body.wants(prefix + partOf("arm", sx))) {
        SLookMesh& m = body.part(prefix + partOf("arm", sx), upper);
        // Upper arm and forearm both end at the elbow point with radius 0.14 and a round cap, so
        // the joint stays filled when the arm bends. The shoulder end takes part of its weight
        // from the chest to soften the join there.
        tube(m, shoulder, elbow, 0.19f * style.bulk, 0.14f, body.mix(upper, 0.75f, "Bip01 Spine2"),
             body.mix(upper, 0.5f, fore), {sleeve}, ECap::round, ECap::round, 0.95f, 10);
    }
    if (body.wants(prefix + partOf("forearm", sx))) {
        SLookMesh& m = body.part(prefix + partOf("forearm", sx), fore);
        tube(m, elbow, wrist, 0.14f, 0.1f, body.mix(fore, 0.6f, upper), body.mix(fore, 0.8f, hand),
             {style.bareChest ? bare : sleeve}, ECap::round, ECap::flat, 0.9f, 10);
        if (!style.bareChest) {
            // The cuff.
            tube(m, lerp(elbow, wrist, 0.82f), lerp(elbow, wrist, 0.97f), 0.115f, 0.11f, body.mix(fore, 0.85f, hand),
                 body.mix(fore, 0.8f, hand), {sleeve, 0.0f, 0.8f, 1.0f, 1.0f}, ECap::flat, ECap::flat, 0.9f, 10);
        }
    }
    if (body.wants(prefix + partOf("hand", sx))) {
        SLookMesh& m = body.part(prefix + partOf("hand", sx), hand);
        const SVec palm = onSide({0.8f, 2.84f, 0.13f}, sx);
        tube(m, wrist, palm, 0.085f, 0.09f, body.mix(hand, 0.8f, fore), body.on(hand), {bare}, ECap::round,
             ECap::round, 1.2f, 8);
        // Fingers together, curled a little, and the thumb.
        tube(m, palm, onSide({0.8f, 2.66f, 0.17f}, sx), 0.075f, 0.05f, body.on(hand), body.on(hand), {bare},
             ECap::round, ECap::round, 1.4f, 8);
        tube(m, onSide({0.76f, 2.95f, 0.19f}, sx), onSide({0.73f, 2.8f, 0.26f}, sx), 0.035f, 0.03f, body.on(hand),
             body.on(hand), {bare}, ECap::round, ECap::round, 1.0f, 6);
    }
}

// Legs carry no set prefix, so even the diseased have just one pair. Knee and ankle are read from
// the rig, the hip is fixed and moves outward with bulk.
void buildLeg(CLookBody& body, const float sx, const SStyle& style) {
    const std::string thigh = boneOf("Thigh", sx);
    const std::string calf = boneOf("Calf", sx);
    const std::string foot = boneOf("Foot", sx);
    const SVec hip = onSide({0.28f * style.bulk, 3.12f, 0.0f}, sx);
    const SVec knee = body.at(calf);
    const SVec ankle = body.at(foot);
    // The diseased name the same piece "leg" where the others say "thigh". buildStumps makes the
    // same distinction for the bone inside it.
    const std::string thighPart = style.diseased ? partOf("leg", sx) : partOf("thigh", sx);
    if (body.wants(thighPart)) {
        SLookMesh& m = body.part(thighPart, thigh);
        tube(m, hip, knee, 0.25f * style.bulk, 0.18f, body.mix(thigh, 0.8f, "Bip01 Pelvis"), body.mix(thigh, 0.5f, calf),
             {C::trousers}, ECap::round, ECap::round, 1.0f, 10);
    }
    if (body.wants(partOf("shin", sx))) {
        SLookMesh& m = body.part(partOf("shin", sx), calf);
        // The trousers stop at 45 percent of the way from knee to ankle and the boot begins at 40,
        // so the two overlap. With the knee at y 1.74 and the ankle at 0.36, that is from about
        // 1.19 down to 1.12.
        const SVec bootTop = lerp(knee, ankle, 0.45f);
        tube(m, knee, bootTop, 0.18f, 0.15f, body.mix(calf, 0.55f, thigh), body.on(calf), {C::trousers}, ECap::round,
             ECap::flat, 1.0f, 10);
        const ELookCell bootCell = style.bareFeet ? (style.diseased ? C::sore : C::skin) : C::boots;
        // The extra 0.02 lifts the boot clear of the trouser leg: 0.17 against about 0.153 where
        // it starts. A bare leg starts at 0.15, just inside the cloth, so the trousers seem to
        // hang over it.
        const float bootWide = style.bareFeet ? 0.0f : 0.02f;
        tube(m, lerp(knee, ankle, 0.4f), add(ankle, {0.0f, -0.05f, 0.0f}), 0.15f + bootWide, 0.12f + bootWide,
             body.on(calf), body.mix(foot, 0.6f, calf), {bootCell}, ECap::flat, ECap::round, 1.0f, 10);
        // The foot, heel to toe, on the ground.
        tube(m, {ankle[0], 0.16f, -0.1f}, {ankle[0] + sx * 0.02f, 0.12f, 0.46f}, 0.13f + bootWide, 0.11f + bootWide,
             body.on(foot), body.on(foot), {bootCell}, ECap::round, ECap::round, 1.1f, 10);
    }
}

// A severed bone's stump: a bone end in raw flesh where the part was cut away.
void stump(CLookBody& body, const std::string& part, const std::string& boneName, const SVec& a, const SVec& b,
           const float r) {
    if (!body.wants(part)) {
        return;
    }
    SLookMesh& m = body.part(part, boneName);
    // The bone narrows to 0.8 of its radius at the free end. The second tube wraps flesh of 1.7
    // times the radius round the first fifth, so a radius of 0.08 gives a collar of about 0.136.
    tube(m, a, b, r, r * 0.8f, body.on(boneName), body.on(boneName), {C::stump}, ECap::flat, ECap::round, 1.0f, 8);
    tube(m, a, lerp(a, b, 0.2f), r * 1.7f, r * 1.6f, body.on(boneName), body.on(boneName), {C::stump, 0.0f, 0.6f,
         1.0f, 1.0f}, ECap::round, ECap::flat, 1.0f, 8);
}

// The stumps lie inside the limbs: the thigh's collar of 0.136 is well under the thigh's own
// radius. Each limb stump covers the first 30 percent of its bone, measured from the upper joint.
void buildStumps(CLookBody& body, const SStyle& style) {
    // This one is carried by the chest bone and not the head, and it runs up inside the neck tube,
    // so it stays with the trunk whatever the head does.
    stump(body, "headbone", "Bip01 Spine2", {0.0f, 5.0f, 0.0f}, {0.0f, 5.28f, 0.02f}, 0.07f);
    stump(body, "torsobone", "Bip01 Spine", {0.0f, 3.5f, -0.15f}, {0.0f, 3.8f, -0.15f}, 0.09f);
    for (const float sx : {-1.0f, 1.0f}) {
        const SVec shoulder = onSide({0.6f, 4.82f, 0.0f}, sx);
        const SVec elbow = body.at(boneOf("ForeArm", sx));
        const SVec hip = onSide({0.3f, 3.1f, 0.0f}, sx);
        const SVec knee = body.at(boneOf("Calf", sx));
        stump(body, partOf("armbone", sx), boneOf("UpperArm", sx), shoulder, lerp(shoulder, elbow, 0.3f), 0.06f);
        stump(body, partOf("forearmbone", sx), boneOf("ForeArm", sx), elbow, lerp(elbow, body.at(boneOf("Hand", sx)), 0.3f),
              0.05f);
        stump(body, style.diseased ? partOf("legbone", sx) : partOf("thighbone", sx), boneOf("Thigh", sx), hip,
              lerp(hip, knee, 0.3f), 0.08f);
        stump(body, partOf("shinbone", sx), boneOf("Calf", sx), knee, lerp(knee, body.at(boneOf("Foot", sx)), 0.3f),
              0.06f);
    }
}

// The waist reaches up to 3.5 while the lowest torso piece starts at 3.45, so the two overlap and
// no gap shows at the hips.
void buildWaist(CLookBody& body, const SStyle& style) {
    if (!body.wants("waist")) {
        return;
    }
    SLookMesh& m = body.part("waist", "Bip01 Pelvis");
    const float b = style.bulk;
    std::vector<SRing> rings = {
        {{0.0f, 2.92f, 0.0f}, 0.42f * b, 0.27f * b, 0.0f, body.on("Bip01 Pelvis")},
        {{0.0f, 3.2f, 0.0f}, 0.5f * b, 0.31f * b, 0.5f, body.on("Bip01 Pelvis")},
        {{0.0f, 3.5f, 0.0f}, 0.48f * b, 0.31f * b, 1.0f, body.mix("Bip01 Pelvis", 0.7f, "Bip01 Spine")}};
    lathe(m, rings, {C::trousers}, ECap::round, ECap::flat, 12);
    if (!style.diseased) {
        // The belt and its buckle.
        std::vector<SRing> belt = {{{0.0f, 3.38f, 0.0f}, 0.505f * b, 0.325f * b, 0.3f, body.on("Bip01 Pelvis")},
                                   {{0.0f, 3.5f, 0.0f}, 0.495f * b, 0.325f * b, 0.7f, body.mix("Bip01 Pelvis", 0.7f, "Bip01 Spine")}};
        lathe(m, belt, {C::leather}, ECap::flat, ECap::flat, 12);
        box(m, {0.0f, 3.44f, 0.33f * b}, {0.07f, 0.06f, 0.015f}, body.on("Bip01 Pelvis"), {C::gold});
    }
}

// Where the kit sits.
const SVec kMouth = {0.0f, 5.36f, 0.36f};
// Just below and in front of the left palm built by buildArm at (-0.8, 2.84, 0.13). Everything
// held in that hand is placed from this point, so it has to follow if the palm is moved.
const SVec kLeftHand = {-0.8f, 2.78f, 0.22f};

// Each hat exists under a plain name and one ending in R, with the same shape for both. Several
// may be built for one body, each as its own part on the head bone. Their heights are plain
// numbers, so a change to the head's constants does not carry over.
void buildHats(CLookBody& body) {
    const SSkin head = body.on("Bip01 Head");
    for (const char* const suffix : {"", "R"}) {
        const std::string helmet = std::string("helmet") + suffix;
        if (body.wants(helmet)) {
            SLookMesh& m = body.part(helmet, "Bip01 Head");
            std::vector<SRing> dome;
            for (int32_t i = 0; i <= 5; ++i) {
                const float t = static_cast<float>(i) / 5.0f;
                const float y = 5.7f + 0.45f * t;
                // A quarter ellipse from the rim at 5.7 to the top at 6.15, clear of the crown at
                // 6.02. Only the first ring gets 0.06 more, which makes the brim: 0.44 wide at the
                // rim, then about 0.37 on the next ring.
                const float w = std::sqrt(std::max(0.0f, 1.0f - t * t));
                dome.push_back({{0.0f, y, kHeadZ - 0.02f}, 0.38f * w + (i == 0 ? 0.06f : 0.0f),
                                0.43f * w + (i == 0 ? 0.06f : 0.0f), t, head});
            }
            // Closes the dome in a single point, as headSlab does at the crown.
            dome.back().side = 0.0f;
            dome.back().front = 0.0f;
            lathe(m, dome, {C::helmet}, ECap::flat, ECap::flat, 12);
        }
    }
    for (const std::string& cap : {std::string("ballcap"), std::string("ballcapR")}) {
        if (body.wants(cap)) {
            SLookMesh& m = body.part(cap, "Bip01 Head");
            std::vector<SRing> crown = {{{0.0f, 5.76f, kHeadZ}, 0.3f, 0.34f, 1.0f, head},
                                        {{0.0f, 5.95f, kHeadZ}, 0.28f, 0.32f, 0.4f, head},
                                        {{0.0f, 6.08f, kHeadZ - 0.01f}, 0.15f, 0.17f, 0.0f, head}};
            lathe(m, crown, {C::cap}, ECap::flat, ECap::round, 12);
            // The peak is a thin box turned about the x axis. Its second and third axes must stay
            // at right angles (1 x 0.25 - 0.25 x 1 = 0), or the box would be skewed; change both
            // slopes together.
            box(m, {0.0f, 5.79f, kHeadZ + 0.44f}, {{SVec{1, 0, 0}, unit({0.0f, 1.0f, -0.25f}), unit({0.0f, 0.25f, 1.0f})}},
                {0.2f, 0.018f, 0.14f}, head, {C::cap, 0.0f, 0.7f, 1.0f, 1.0f});
        }
    }
    for (const std::string& cap : {std::string("sidecap"), std::string("sidecapR")}) {
        if (body.wants(cap)) {
            SLookMesh& m = body.part(cap, "Bip01 Head");
            tube(m, {0.03f, 5.98f, kHeadZ - 0.3f}, {0.03f, 5.98f, kHeadZ + 0.3f}, 0.12f, 0.12f, head, head, {C::cap},
                 ECap::round, ECap::round, 0.75f, 8);
        }
    }
    for (const std::string& hat : {std::string("officerhat"), std::string("officerhatR")}) {
        if (body.wants(hat)) {
            SLookMesh& m = body.part(hat, "Bip01 Head");
            // The crown is straight up to 5.86, then flares from 0.3 to 0.38 and shifts 0.04
            // forward, which gives the hat its overhang in front.
            std::vector<SRing> crown = {{{0.0f, 5.74f, kHeadZ}, 0.3f, 0.34f, 1.0f, head},
                                        {{0.0f, 5.86f, kHeadZ}, 0.3f, 0.34f, 0.75f, head},
                                        {{0.0f, 6.08f, kHeadZ + 0.04f}, 0.38f, 0.44f, 0.2f, head},
                                        {{0.0f, 6.14f, kHeadZ + 0.04f}, 0.36f, 0.42f, 0.0f, head}};
            lathe(m, crown, {C::cap}, ECap::flat, ECap::flat, 12);
            box(m, {0.0f, 5.77f, kHeadZ + 0.4f}, {{SVec{1, 0, 0}, unit({0.0f, 1.0f, -0.4f}), unit({0.0f, 0.4f, 1.0f})}},
                {0.22f, 0.015f, 0.12f}, head, {C::leather});
            box(m, {0.0f, 5.98f, kHeadZ + 0.47f}, {0.05f, 0.04f, 0.015f}, head, {C::gold});
        }
    }
}

void buildFaceKit(CLookBody& body) {
    const SSkin head = body.on("Bip01 Head");
    const float eyeY = 5.62f;
    // A little behind the foremost point of the face, which is at z 0.37. The goggle tubes start
    // 0.03 further back, inside the head, so no gap shows behind the lenses.
    const float eyeZ = kHeadZ + 0.31f;
    if (body.wants("goggles")) {
        SLookMesh& m = body.part("goggles", "Bip01 Head");
        for (const float sx : {-1.0f, 1.0f}) {
            tube(m, {sx * 0.11f, eyeY, eyeZ - 0.03f}, {sx * 0.11f, eyeY, eyeZ + 0.06f}, 0.075f, 0.07f, head, head,
                 {C::lens}, ECap::flat, ECap::flat, 1.0f, 10);
        }
        // The strap is a band round the whole head, 0.31 by 0.345 against the head's 0.3 by 0.33.
        // Made any tighter, it would sink into the skin.
        std::vector<SRing> strap = {{{0.0f, eyeY - 0.03f, kHeadZ}, 0.31f, 0.345f, 0.0f, head},
                                    {{0.0f, eyeY + 0.03f, kHeadZ}, 0.31f, 0.345f, 1.0f, head}};
        lathe(m, strap, {C::rubber}, ECap::flat, ECap::flat, 12);
    }
    if (body.wants("glasses")) {
        SLookMesh& m = body.part("glasses", "Bip01 Head");
        for (const float sx : {-1.0f, 1.0f}) {
            box(m, {sx * 0.1f, eyeY, eyeZ + 0.03f}, {0.065f, 0.045f, 0.01f}, head, {C::lens});
            box(m, {sx * 0.25f, eyeY + 0.02f, kHeadZ + 0.12f}, {0.008f, 0.01f, 0.17f}, head, {C::metal});
        }
        box(m, {0.0f, eyeY + 0.01f, eyeZ + 0.03f}, {0.04f, 0.008f, 0.008f}, head, {C::metal});
    }
    if (body.wants("eyepatch")) {
        SLookMesh& m = body.part("eyepatch", "Bip01 Head");
        // Negative x puts the patch over the man's own left eye, by the same rule as boneOf.
        blob(m, {-0.1f, eyeY, eyeZ + 0.01f}, {0.07f, 0.055f, 0.025f}, head, {C::leather}, 8, 4);
        std::vector<SRing> strap = {{{0.0f, eyeY + 0.02f, kHeadZ}, 0.31f, 0.345f, 0.0f, head},
                                    {{0.0f, eyeY + 0.05f, kHeadZ}, 0.308f, 0.343f, 1.0f, head}};
        lathe(m, strap, {C::leather}, ECap::flat, ECap::flat, 12);
    }
    // Moustaches: plain, waxed and full, and the grey ones.
    const struct {
        const char* name;
        float width;
        float droop;
    } moustaches[] = {{"moustache1", 0.09f, 0.0f},  {"moustache2", 0.12f, 0.05f}, {"moustache3", 0.14f, -0.03f},
                      {"moustacheG1", 0.09f, 0.0f}, {"moustacheG2", 0.12f, 0.05f}, {"moustacheG3", 0.14f, -0.03f}};
    for (const auto& row : moustaches) {
        if (body.wants(row.name)) {
            SLookMesh& m = body.part(row.name, "Bip01 Head");
            const float y = 5.42f;
            const float z = kHeadZ + 0.3f;
            // Two mirrored halves meet under the nose at the same point and the same radius,
            // 0.032, and thin out to 0.018 at the tips.
            tube(m, {-row.width, y - row.droop, z - 0.03f}, {0.0f, y + 0.01f, z + 0.01f}, 0.018f, 0.032f, head, head,
                 {C::beard}, ECap::round, ECap::round, 0.8f, 6);
            tube(m, {0.0f, y + 0.01f, z + 0.01f}, {row.width, y - row.droop, z - 0.03f}, 0.032f, 0.018f, head, head,
                 {C::beard}, ECap::round, ECap::round, 0.8f, 6);
        }
    }
    for (const char* const name : {"goatee1", "goatee2", "goateeG1", "goateeG2"}) {
        if (body.wants(name)) {
            SLookMesh& m = body.part(name, "Bip01 Head");
            // The last character of the name picks the size, so goatee2 and goateeG2 are the wide
            // ones. A new name ending in 2 would count as full too.
            const bool full = std::string(name).back() == '2';
            blob(m, {0.0f, 5.25f, kHeadZ + 0.22f}, {full ? 0.12f : 0.06f, full ? 0.09f : 0.07f, 0.07f}, head, {C::beard},
                 8, 5);
        }
    }
    // Cigarettes: in the mouth (1-3, each at its own slant) and in the left hand (4-6).
    for (int32_t i = 1; i <= 6; ++i) {
        const std::string name = "cig" + std::to_string(i);
        if (!body.wants(name)) {
            continue;
        }
        const bool inHand = i > 3;
        SLookMesh& m = body.part(name, inHand ? "Bip01 L Hand" : "Bip01 Head");
        const SSkin skin = inHand ? body.on("Bip01 L Hand") : head;
        // The remainder makes the slants repeat for the hand: cigarettes 1 and 4 get 0, 2 and 5
        // get 0.05, 3 and 6 get 0.1. It is added to the sideways reach of the far end only.
        const float slant = 0.05f * static_cast<float>((i - 1) % 3);
        const SVec start = inHand ? add(kLeftHand, {0.0f, 0.02f, 0.05f}) : add(kMouth, {0.04f, 0.0f, 0.0f});
        const SVec end = add(start, {0.06f + slant, -0.04f, 0.16f});
        tube(m, start, end, 0.014f, 0.014f, skin, skin, {C::paper}, ECap::flat, ECap::flat, 1.0f, 6);
    }
}

// Kit positions are fixed and take no account of the look's bulk, so after changing a body's
// girth, check that pouches and packs still sit on its surface.
void buildBodyKit(CLookBody& body) {
    const SSkin pelvis = body.on("Bip01 Pelvis");
    const SSkin chest = body.on("Bip01 Spine2");
    const SSkin belly = body.on("Bip01 Spine");
    const SSkin hand = body.on("Bip01 L Hand");
    // Makes a one-box part if the model wants it. The helper is for single shapes: kit made of
    // several pieces fetches its part once and adds each piece to that mesh.
    const auto kitBox = [&](const char* name, const char* bone, const SVec& centre, const SVec& half, const SSkin& skin,
                            const ELookCell cell) {
        if (body.wants(name)) {
            box(body.part(name, bone), centre, half, skin, {cell});
        }
    };
    const auto kitTube = [&](const char* name, const char* bone, const SVec& a, const SVec& b, const float r,
                             const SSkin& skin, const ELookCell cell) {
        if (body.wants(name)) {
            tube(body.part(name, bone), a, b, r, r, skin, skin, {cell}, ECap::round, ECap::round, 1.0f, 8);
        }
    };
    // Binoculars on the chest or in the hand.
    for (const auto& [name, bone, at, skin] :
         {std::tuple<const char*, const char*, SVec, SSkin>{"binoculars1", "Bip01 Spine2", {0.0f, 4.5f, 0.38f}, chest},
          std::tuple<const char*, const char*, SVec, SSkin>{"binoculars2", "Bip01 L Hand", kLeftHand, hand}}) {
        if (body.wants(name)) {
            SLookMesh& m = body.part(name, bone);
            for (const float sx : {-1.0f, 1.0f}) {
                tube(m, add(at, {sx * 0.08f, 0.0f, 0.0f}), add(at, {sx * 0.08f, 0.0f, 0.2f}), 0.065f, 0.055f, skin,
                     skin, {C::metal}, ECap::flat, ECap::flat, 1.0f, 8);
            }
        }
    }
    kitBox("phone1", "Bip01 Pelvis", {0.48f, 3.3f, -0.12f}, {0.06f, 0.12f, 0.1f}, pelvis, C::metal);
    kitTube("phone2", "Bip01 Pelvis", {0.5f, 3.42f, -0.15f}, {0.5f, 3.9f, -0.2f}, 0.012f, pelvis, C::metal);
    kitBox("phone3", "Bip01 L Hand", add(kLeftHand, {0.0f, 0.05f, 0.0f}), {0.04f, 0.12f, 0.05f}, hand, C::metal);
    if (body.wants("bullets")) {
        // A bandolier from the left shoulder to the right hip.
        const SVec along = unit({0.9f, -1.1f, 0.0f});
        box(body.part("bullets", "Bip01 Spine2"), {0.02f, 4.3f, 0.37f}, {along, SVec{0.0f, 0.0f, 1.0f}, cross({0, 0, 1}, along)},
            {0.72f, 0.03f, 0.07f}, body.mix("Bip01 Spine2", 0.6f, "Bip01 Spine"), {C::leather, 0.0f, 0.0f, 1.0f, 0.5f});
    }
    if (body.wants("canteen")) {
        SLookMesh& m = body.part("canteen", "Bip01 Pelvis");
        tube(m, {-0.42f, 3.05f, -0.22f}, {-0.42f, 3.35f, -0.22f}, 0.11f, 0.1f, pelvis, pelvis, {C::canvas}, ECap::round,
             ECap::flat, 0.7f, 10);
        tube(m, {-0.42f, 3.35f, -0.22f}, {-0.42f, 3.42f, -0.22f}, 0.035f, 0.035f, pelvis, pelvis, {C::metal},
             ECap::flat, ECap::flat, 1.0f, 6);
    }
    kitBox("smallpouch1", "Bip01 Pelvis", {-0.3f, 3.3f, 0.32f}, {0.09f, 0.1f, 0.05f}, pelvis, C::canvas);
    kitBox("smallpouch2", "Bip01 Spine", {0.3f, 3.75f, 0.34f}, {0.09f, 0.1f, 0.05f}, belly, C::canvas);
    kitBox("smallpouch3", "Bip01 Pelvis", {0.22f, 3.3f, -0.33f}, {0.1f, 0.1f, 0.05f}, pelvis, C::canvas);
    kitBox("smallpouch4", "Bip01 Pelvis", {-0.22f, 3.3f, -0.33f}, {0.1f, 0.1f, 0.05f}, pelvis, C::canvas);
    kitBox("pouch1", "Bip01 Spine", {-0.28f, 3.72f, 0.35f}, {0.13f, 0.14f, 0.06f}, belly, C::leather);
    kitBox("pouch2", "Bip01 Spine", {0.0f, 3.7f, -0.36f}, {0.2f, 0.16f, 0.07f}, belly, C::canvas);
    if (body.wants("holster")) {
        SLookMesh& m = body.part("holster", "Bip01 Pelvis");
        box(m, {0.5f, 3.15f, 0.05f}, {0.05f, 0.17f, 0.1f}, pelvis, {C::leather});
        box(m, {0.5f, 3.35f, 0.1f}, {0.04f, 0.06f, 0.06f}, pelvis, {C::metal});
    }
    // Both spellings are accepted as part names and give the same pouch in the same place.
    for (const char* const pouch : {"granadepouch", "grenadepouch"}) {
        kitBox(pouch, "Bip01 Pelvis", {0.38f, 3.25f, 0.25f}, {0.12f, 0.12f, 0.07f}, pelvis, C::canvas);
    }
    if (body.wants("grenade1")) {
        SLookMesh& m = body.part("grenade1", "Bip01 Pelvis");
        blob(m, {0.3f, 3.25f, 0.35f}, {0.06f, 0.08f, 0.06f}, pelvis, {C::metal}, 8, 5);
    }
    if (body.wants("grenade2")) {
        SLookMesh& m = body.part("grenade2", "Bip01 Pelvis");
        blob(m, {0.44f, 3.25f, 0.26f}, {0.06f, 0.08f, 0.06f}, pelvis, {C::metal}, 8, 5);
    }
    if (body.wants("grenade3")) {
        SLookMesh& m = body.part("grenade3", "Bip01 L Hand");
        blob(m, kLeftHand, {0.06f, 0.08f, 0.06f}, hand, {C::metal}, 8, 5);
    }
    if (body.wants("gasmask")) {
        SLookMesh& m = body.part("gasmask", "Bip01 Spine");
        box(m, {-0.35f, 3.62f, 0.3f}, {0.12f, 0.12f, 0.08f}, belly, {C::rubber});
        tube(m, {-0.35f, 3.5f, 0.36f}, {-0.35f, 3.42f, 0.42f}, 0.06f, 0.06f, belly, belly, {C::metal}, ECap::flat,
             ECap::flat, 1.0f, 8);
    }
    kitBox("badge", "Bip01 Spine2", {-0.28f, 4.6f, 0.35f}, {0.05f, 0.06f, 0.012f}, chest, C::gold);
    // Knives: sheathed on the left shin, its hilt above, or drawn in the left hand.
    const SSkin shin = body.on("Bip01 L Calf");
    kitBox("knife1", "Bip01 L Calf", {-0.5f, 1.15f, 0.05f}, {0.03f, 0.25f, 0.06f}, shin, C::leather);
    kitTube("knifehilt", "Bip01 L Calf", {-0.5f, 1.42f, 0.05f}, {-0.5f, 1.62f, 0.05f}, 0.03f, shin, C::leather);
    // Same place and size as knifehilt, with only the cell differing, so the two would coincide in
    // a model that wants both. Either starts at 1.42, just above the sheath's top edge at 1.4.
    kitTube("hilt", "Bip01 L Calf", {-0.5f, 1.42f, 0.05f}, {-0.5f, 1.62f, 0.05f}, 0.03f, shin, C::gold);
    for (const char* const blade : {"knife2", "dagger"}) {
        if (body.wants(blade)) {
            SLookMesh& m = body.part(blade, "Bip01 L Hand");
            // The blade points forward from the fist. It begins at z 0.3, exactly where the guard
            // below ends (0.22 + 0.06 + 0.02), so the two touch without overlapping.
            box(m, add(kLeftHand, {0.0f, -0.02f, 0.3f}), {0.012f, 0.035f, 0.22f}, hand, {C::steel});
            box(m, add(kLeftHand, {0.0f, -0.02f, 0.06f}), {0.06f, 0.02f, 0.02f}, hand, {C::metal});
        }
    }
    if (body.wants("jetpack")) {
        SLookMesh& m = body.part("jetpack", "Bip01 Spine1");
        const SSkin back = body.mix("Bip01 Spine1", 0.6f, "Bip01 Spine2");
        // The pack's front face is at z -0.36, just clear of the back, which is at most 0.35 deep
        // at bulk 1 where the pack sits. The two tubes are partly sunk into its rear face.
        box(m, {0.0f, 4.3f, -0.52f}, {0.34f, 0.42f, 0.16f}, back, {C::metal});
        for (const float sx : {-1.0f, 1.0f}) {
            tube(m, {sx * 0.2f, 4.6f, -0.72f}, {sx * 0.2f, 3.75f, -0.72f}, 0.1f, 0.11f, back, back, {C::metal},
                 ECap::round, ECap::flat, 1.0f, 10);
            box(m, {sx * 0.3f, 4.85f, 0.0f}, {0.06f, 0.03f, 0.36f}, back, {C::leather});
        }
    }
}

}  // namespace

// Gives each bone's name and resting place in the units of the shapes above, trunk first and then
// each limb from the body outward. The drawn limbs are fitted to these: the wrist at (0.78, 3.02,
// 0.11) goes with the hand bone at (0.78, 2.98, 0.12).
std::vector<std::pair<std::string, SVec>> soldierPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip01 Pelvis", {0.0f, 3.2f, 0.0f}},  {"Bip01 Spine", {0.0f, 3.55f, 0.0f}},
        {"Bip01 Spine1", {0.0f, 4.0f, 0.0f}},  {"Bip01 Spine2", {0.0f, 4.45f, 0.0f}},
        {"Bip01 Head", {0.0f, 5.18f, 0.03f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        places.emplace_back(boneOf("UpperArm", sx), onSide({0.62f, 4.82f, 0.0f}, sx));
        places.emplace_back(boneOf("ForeArm", sx), onSide({0.72f, 3.86f, 0.04f}, sx));
        places.emplace_back(boneOf("Hand", sx), onSide({0.78f, 2.98f, 0.12f}, sx));
        places.emplace_back(boneOf("Thigh", sx), onSide({0.3f, 3.08f, 0.0f}, sx));
        places.emplace_back(boneOf("Calf", sx), onSide({0.31f, 1.74f, 0.05f}, sx));
        places.emplace_back(boneOf("Foot", sx), onSide({0.32f, 0.36f, 0.0f}, sx));
    }
    return places;
}

// Turns a look's name into a style, sets up the flesh and the bone links, then runs every builder.
// The builders do not choose between looks' parts themselves: they offer all they know, and
// body.wants decides which are made.
void buildSoldier(CLookBody& body, const std::string& look) {
    const SStyle style = styleOf(look);
    body.setFleshCell(style.diseased ? C::sore : C::skin);
    for (const float sx : {-1.0f, 1.0f}) {
        // Each bone is linked to one child at most, along the limb or up the spine, so the chest
        // leads to the head and not to the arms. Hands, feet and head end their chains and get no
        // child.
        body.setChild(boneOf("UpperArm", sx), boneOf("ForeArm", sx));
        body.setChild(boneOf("ForeArm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
        body.setChild(boneOf("Calf", sx), boneOf("Foot", sx));
    }
    body.setChild("Bip01 Pelvis", "Bip01 Spine");
    body.setChild("Bip01 Spine", "Bip01 Spine1");
    body.setChild("Bip01 Spine1", "Bip01 Spine2");
    body.setChild("Bip01 Spine2", "Bip01 Head");
    if (style.diseased) {
        const char* const letters[] = {"A_", "B_", "C_"};
        // One entry for each letter, in the same order. The heads differ in girth only: B_ is
        // 0.318 wide where A_ is 0.3.
        const float grow[] = {1.0f, 1.06f, 0.96f};
        for (int32_t i = 0; i < 3; ++i) {
            buildHead(body, letters[i], style, grow[i]);
        }
        buildTorso(body, "A_", style, false);
        // The B_ torso is the one whose two upper pieces have their names exchanged. Torsos and
        // arms are built for A_ and B_, while C_ gets a head.
        buildTorso(body, "B_", style, true);
        for (const char* const letter : {"A_", "B_"}) {
            for (const float sx : {-1.0f, 1.0f}) {
                buildArm(body, letter, sx, style);
            }
        }
    } else {
        buildHead(body, "", style, 1.0f);
        buildTorso(body, "", style, false);
        for (const float sx : {-1.0f, 1.0f}) {
            buildArm(body, "", sx, style);
        }
    }
    // From here on the parts have no set letter and are built once for every look, with the style
    // deciding cells, sizes and a few part names.
    for (const float sx : {-1.0f, 1.0f}) {
        buildLeg(body, sx, style);
    }
    buildWaist(body, style);
    buildStumps(body, style);
    buildHats(body);
    buildFaceKit(body);
    buildBodyKit(body);
}

}  // namespace creaturerig::look
