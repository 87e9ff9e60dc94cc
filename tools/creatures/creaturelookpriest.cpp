// The look of the priest on the pulpit.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The priest on the pulpit: an old man with a long grey beard in a dark robe, its hem and the stole
// down its front embroidered with sun wheels, a tall mitre over his brow and a medallion on his
// chest, his hands reaching ahead from wide sleeves to the gun.
namespace creaturerig::look {

namespace {

using C = ELookCell;

}  // namespace

// Only the pelvis is placed here. The hands' rest places, which buildThule reads for the sleeves,
// have to come from the rig.
std::vector<std::pair<std::string, SVec>> thulePlaces() {
    return {{"Bip01 Pelvis", {0.0f, 2.6f, 0.0f}}};
}

// Builds the priest from fixed heights, each part only if it is wanted. The hands are the only
// bones whose places it reads, so moving them in the rig shifts the sleeves' ends but not the
// robe, head or shoulders.
void buildThule(CLookBody& body) {
    body.setFleshCell(C::priestRobe);
    body.setChild("Bip01 Pelvis", "Bip01 Spine");
    body.setChild("Bip01 Spine", "Bip01 Spine1");
    body.setChild("Bip01 Spine1", "Bip01 Neck");
    body.setChild("Bip01 Neck", "Bip01 Head");
    const SSkin head = body.on("Bip01 Head");
    if (body.wants("legs")) {
        // The robe's skirt falling to the floor, the shoes' toes showing under its hem.
        SLookMesh& m = body.part("legs", "Bip01 Pelvis");
        // The skirt hangs from the pelvis as one stiff piece; only the top ring also takes from
        // the spine, so the robe can bend at the waist. The rings run in order from the hem up.
        const std::vector<SRing> rings = {
            {{0.0f, 0.02f, 0.0f}, 0.78f, 0.62f, 1.0f, body.on("Bip01 Pelvis")},
            {{0.0f, 0.8f, 0.0f}, 0.68f, 0.52f, 0.72f, body.on("Bip01 Pelvis")},
            {{0.0f, 1.7f, 0.0f}, 0.56f, 0.4f, 0.4f, body.on("Bip01 Pelvis")},
            {{0.0f, 2.5f, 0.0f}, 0.48f, 0.33f, 0.12f, body.on("Bip01 Pelvis")},
            {{0.0f, 2.9f, 0.0f}, 0.46f, 0.31f, 0.0f, body.mix("Bip01 Pelvis", 0.5f, "Bip01 Spine")}};
        lathe(m, rings, {C::priestRobe}, ECap::flat, ECap::flat, 14);
        for (const float sx : {-1.0f, 1.0f}) {
            // The toes reach z 0.77, past the hem's 0.62, so their tips show.
            blob(m, {sx * 0.25f, 0.08f, 0.55f}, {0.13f, 0.09f, 0.22f}, body.on("Bip01 Pelvis"), {C::leather}, 8, 4);
        }
        torus(m, {0.0f, 2.75f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.47f, 0.05f, body.mix("Bip01 Pelvis", 0.5f, "Bip01 Spine"),
              {C::gold}, 16, 4);
    }
    if (body.wants("torso1")) {
        SLookMesh& m = body.part("torso1", "Bip01 Spine1");
        // The lowest ring is at 2.75, under the skirt's top at 2.9, and the skins pass step by
        // step from pelvis to neck, so the overlap holds when he leans.
        const std::vector<SRing> rings = {
            {{0.0f, 2.75f, 0.0f}, 0.46f, 0.31f, 1.0f, body.mix("Bip01 Spine", 0.6f, "Bip01 Pelvis")},
            {{0.0f, 3.3f, 0.02f}, 0.5f, 0.33f, 0.7f, body.mix("Bip01 Spine", 0.5f, "Bip01 Spine1")},
            {{0.0f, 3.9f, 0.03f}, 0.56f, 0.34f, 0.4f, body.on("Bip01 Spine1")},
            {{0.0f, 4.4f, 0.0f}, 0.6f, 0.3f, 0.15f, body.mix("Bip01 Spine1", 0.7f, "Bip01 Neck")},
            {{0.0f, 4.65f, 0.0f}, 0.26f, 0.2f, 0.0f, body.mix("Bip01 Neck", 0.6f, "Bip01 Spine1")}};
        lathe(m, rings, {C::priestRobe}, ECap::flat, ECap::round, 14);
        // The neck and the high collar.
        tube(m, {0.0f, 4.5f, 0.0f}, {0.0f, 5.0f, 0.03f}, 0.12f, 0.11f, body.on("Bip01 Neck"),
             body.mix("Bip01 Head", 0.6f, "Bip01 Neck"), {C::skin}, ECap::flat, ECap::flat, 1.0f, 8);
        tube(m, {0.0f, 4.5f, 0.0f}, {0.0f, 4.75f, 0.0f}, 0.22f, 0.2f, body.on("Bip01 Neck"), body.on("Bip01 Neck"),
             {C::priestRobe, 0.0f, 0.0f, 1.0f, 0.1f}, ECap::flat, ECap::flat, 1.0f, 12);
        // The medallion hanging on its chain: a gold wheel about a burning eye.
        const SVec medal = {0.0f, 3.75f, 0.4f};
        // The tilted axis drops the chain about 0.15 at the front and lifts it as much behind the
        // neck.
        torus(m, {0.0f, 4.2f, 0.05f}, unit({0.0f, 1.0f, 0.45f}), 0.36f, 0.015f, body.on("Bip01 Spine1"), {C::gold}, 16, 4);
        torus(m, medal, {0.0f, 0.0f, 1.0f}, 0.14f, 0.035f, body.on("Bip01 Spine1"), {C::gold}, 12, 5);
        blob(m, medal, {0.07f, 0.07f, 0.04f}, body.on("Bip01 Spine1"), {C::demonEmber}, 8, 4);
    }
    if (body.wants("head")) {
        SLookMesh& m = body.part("head", "Bip01 Head");
        std::vector<SRing> rings;
        const float ys[6] = {4.92f, 5.05f, 5.22f, 5.4f, 5.57f, 5.7f};
        // One width for each height in ys, from chin to crown; the two arrays and the loop's count
        // must stay in step. The last width is zero, which closes the skull at the top.
        const float widths[6] = {0.14f, 0.21f, 0.25f, 0.255f, 0.22f, 0.0f};
        for (int32_t i = 0; i < 6; ++i) {
            const float t = static_cast<float>(i) / 5.0f;
            rings.push_back({{0.0f, ys[i], 0.03f}, widths[i], widths[i] * 1.12f, 1.0f - t, head});
        }
        lathe(m, rings, {C::face, -0.5f, 0.0f, 1.5f, 1.0f}, ECap::round, ECap::flat, 12);
        tube(m, {0.0f, 5.35f, 0.25f}, {0.0f, 5.22f, 0.33f}, 0.03f, 0.05f, head, head, {C::skin}, ECap::round, ECap::round,
             0.9f, 6);
        for (const float sx : {-1.0f, 1.0f}) {
            blob(m, {sx * 0.24f, 5.3f, 0.0f}, {0.04f, 0.09f, 0.06f}, head, {C::skin}, 6, 4);
        }
        // The long beard from the cheeks down over the chest.
        tube(m, {0.0f, 5.05f, 0.2f}, {0.0f, 4.25f, 0.38f}, 0.2f, 0.06f, head, body.mix("Bip01 Head", 0.6f, "Bip01 Neck"),
             {C::beard}, ECap::round, ECap::round, 0.55f, 10);
    }
    if (body.wants("head2")) {
        // The tall mitre with its embroidered band, and the hood's fall behind the head.
        SLookMesh& m = body.part("head2", "Bip01 Head");
        // The brim, 0.27 by 0.3, is just wider than the skull's widest ring at 0.255 by 0.286, so
        // the head stays inside. The last ring has no width and makes the peak.
        const std::vector<SRing> rings = {{{0.0f, 5.45f, 0.02f}, 0.27f, 0.3f, 1.0f, head},
                                          {{0.0f, 5.75f, 0.0f}, 0.26f, 0.24f, 0.6f, head},
                                          {{0.0f, 6.1f, -0.03f}, 0.18f, 0.12f, 0.3f, head},
                                          {{0.0f, 6.35f, -0.05f}, 0.0f, 0.0f, 0.0f, head}};
        lathe(m, rings, {C::priestRobe, 0.0f, 1.0f, 1.0f, 0.0f}, ECap::flat, ECap::flat, 12);
        // Blended from the head at the top to the neck and spine at the bottom, so the cloth
        // stretches between them when the head turns.
        tube(m, {0.0f, 5.5f, -0.15f}, {0.0f, 4.6f, -0.32f}, 0.24f, 0.3f, head, body.mix("Bip01 Neck", 0.6f, "Bip01 Spine1"),
             {C::priestRobe}, ECap::round, ECap::round, 0.45f, 10);
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const char* const part = sx < 0.0f ? "larm" : "rarm";
        const std::string hand = sx < 0.0f ? "Bip01 L Hand" : "Bip01 R Hand";
        if (!body.wants(part)) {
            continue;
        }
        SLookMesh& m = body.part(part, hand);
        const SVec shoulder = {sx * 0.55f, 4.35f, 0.0f};
        const SVec wrist = body.at(hand);
        const SVec elbow = {sx * 0.75f, 3.55f, 0.1f};
        // No arm bones are used between the spine and the hand, so the sleeve is shared between
        // those two, with more of the hand further down. The elbow bends by this blending alone.
        const SSkin atShoulder = body.mix("Bip01 Spine1", 0.8f, hand);
        const SSkin atElbow = body.mix("Bip01 Spine1", 0.5f, hand);
        // Wide sleeves, narrow at the shoulder and open at the cuff.
        tube(m, shoulder, elbow, 0.2f, 0.21f, atShoulder, atElbow, {C::priestRobe}, ECap::round, ECap::round, 1.0f, 10);
        // The sleeve stops at 85 per cent of the way to the wrist, leaving the hand clear of the
        // cuff.
        tube(m, elbow, lerp(elbow, wrist, 0.85f), 0.21f, 0.27f, atElbow, body.mix(hand, 0.8f, "Bip01 Spine1"), {C::priestRobe},
             ECap::round, ECap::flat, 1.0f, 10);
        // Wrist and elbow must not coincide, or there is no direction to lay the hand, fingers and
        // ring along.
        const SVec dir = unit(sub(wrist, elbow));
        blob(m, add(wrist, scale(dir, 0.08f)), {0.09f, 0.06f, 0.11f}, body.on(hand), {C::skin}, 8, 5);
        for (int32_t f = 0; f < 4; ++f) {
            // The fingers lie at 0.06, 0.02, -0.02 and -0.06 across the hand, times sx, so the
            // first is the outer one on both hands.
            const SVec base = add(wrist, add(scale(dir, 0.16f), {sx * (0.06f - 0.04f * static_cast<float>(f)), -0.02f, 0.0f}));
            tube(m, base, add(base, add(scale(dir, 0.15f), {0.0f, -0.05f, 0.0f})), 0.022f, 0.018f, body.on(hand),
                 body.on(hand), {C::skin}, ECap::round, ECap::round, 1.0f, 5);
        }
        // The thumb starts further back than the fingers, on the side towards the body, which -sx
        // gives for both hands.
        tube(m, add(wrist, add(scale(dir, 0.02f), {-sx * 0.09f, 0.0f, 0.0f})),
             add(wrist, add(scale(dir, 0.14f), {-sx * 0.12f, 0.0f, 0.06f})), 0.03f, 0.025f, body.on(hand), body.on(hand),
             {C::skin}, ECap::round, ECap::round, 1.0f, 5);
        // Sits 0.02 to the outer side, on the second finger, its radius of 0.028 clearing the
        // finger's 0.022.
        torus(m, add(wrist, add(scale(dir, 0.2f), {sx * 0.02f, -0.01f, 0.0f})), dir, 0.028f, 0.008f, body.on(hand),
              {C::gold}, 8, 4);
    }
}

}  // namespace creaturerig::look
