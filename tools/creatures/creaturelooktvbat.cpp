// The tethered bat's look.
#include "tools/creatures/creaturelookbody.h"

#include <cmath>
#include <string>

// The tethered bat: a small furry body with a pointed-eared head, its legs tucked under it, and two
// wings of membrane stretched over long finger bones. The wings' tips ride their wing bones; toward
// the body the membrane follows the body, so the flap bends them.
namespace creaturerig::look {

namespace {

using C = ELookCell;

SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

}  // namespace

std::vector<std::pair<std::string, SVec>> tvBatPlaces() {
    return {{"Bip01 Pelvis", {0.0f, 0.16f, -0.22f}}, {"Bip01 Spine", {0.0f, 0.2f, 0.02f}}};
}

// The flap's keys name the wing's places in the model: here they become moves from its rest.
void placeTvBatKeys(SCreatureRigDesc& rig) {
    for (SStateMotion& m : rig.motions) {
        for (SBoneKey& key : m.boneKeys) {
            const int32_t bone = rigBoneIndex(rig, key.bone);
            if (bone >= 0) {
                key.at = sub(key.at, lookRestPoint(rig, bone));
            }
        }
    }
}

void buildTvBat(CLookBody& body) {
    body.setFleshCell(C::fur);
    body.setChild("Bip01 Pelvis", "Bip01 Spine");
    body.setChild("Bip01 Spine", "Bip01 Head");
    const SSkin pelvis = body.on("Bip01 Pelvis");
    const SSkin spine = body.on("Bip01 Spine");
    const SSkin head = body.on("Bip01 Head");
    if (body.wants("body")) {
        SLookMesh& m = body.part("body", "Bip01 Spine");
        tube(m, {0.0f, 0.13f, -0.4f}, {0.0f, 0.24f, 0.2f}, 0.1f, 0.15f, pelvis, spine, {C::fur}, ECap::round,
             ECap::round, 0.9f, 10);
        // The legs tucked back under the body, with their small hooked feet.
        for (const float sx : {-1.0f, 1.0f}) {
            const SVec hip = onSide({0.07f, 0.1f, -0.32f}, sx);
            const SVec foot = onSide({0.1f, 0.04f, -0.52f}, sx);
            tube(m, hip, foot, 0.035f, 0.02f, pelvis, pelvis, {C::wing}, ECap::round, ECap::round, 1.0f, 6);
            tube(m, foot, add(foot, {0.0f, 0.05f, -0.06f}), 0.015f, 0.004f, pelvis, pelvis, {C::claw}, ECap::round,
                 ECap::round, 1.0f, 5);
        }
    }
    if (body.wants("head")) {
        SLookMesh& m = body.part("head", "Bip01 Head");
        const SVec at = body.at("Bip01 Head");
        blob(m, at, {0.12f, 0.11f, 0.12f}, head, {C::batFace, -0.5f, 0.0f, 1.5f, 1.0f}, 10, 6);
        tube(m, add(at, {0.0f, -0.02f, 0.06f}), add(at, {0.0f, -0.04f, 0.2f}), 0.07f, 0.035f, head, head,
             {C::batFace, 0.3f, 0.55f, 0.7f, 1.0f}, ECap::flat, ECap::round, 0.85f, 8);
        for (const float sx : {-1.0f, 1.0f}) {
            tube(m, add(at, onSide({0.06f, 0.07f, -0.01f}, sx)), add(at, onSide({0.13f, 0.24f, -0.05f}, sx)), 0.045f,
                 0.004f, head, head, {C::wing}, ECap::round, ECap::round, 0.35f, 6);
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string bone = sx < 0.0f ? "Bip01 L Wing" : "Bip01 R Wing";
        const std::string part = sx < 0.0f ? "lwing" : "rwing";
        if (!body.wants(part)) {
            continue;
        }
        SLookMesh& m = body.part(part, bone);
        const SSkin tip = body.on(bone);
        const SVec shoulder = onSide({0.1f, 0.24f, 0.08f}, sx);
        const SVec wrist = body.at(bone);
        const SVec fingers[3] = {onSide({1.05f, 0.28f, -0.05f}, sx), onSide({0.95f, 0.2f, -0.32f}, sx),
                                 onSide({0.7f, 0.16f, -0.5f}, sx)};
        const SVec flank = onSide({0.1f, 0.16f, -0.36f}, sx);
        // The arm and its long fingers.
        tube(m, shoulder, wrist, 0.035f, 0.025f, spine, tip, {C::wing, 0.0f, 0.0f, 1.0f, 0.2f}, ECap::round,
             ECap::round, 1.0f, 6);
        tube(m, wrist, add(wrist, {0.0f, 0.06f, 0.07f}), 0.02f, 0.004f, tip, tip, {C::claw}, ECap::round, ECap::round,
             1.0f, 5);
        for (const SVec& finger : fingers) {
            tube(m, wrist, finger, 0.018f, 0.008f, tip, tip, {C::wing, 0.0f, 0.0f, 1.0f, 0.2f}, ECap::round,
                 ECap::round, 1.0f, 5);
        }
        // The membrane between the arm, the fingers and the flank.
        const std::array<SVec, 3> pieces[4] = {{shoulder, wrist, flank},
                                               {wrist, fingers[0], fingers[1]},
                                               {wrist, fingers[1], fingers[2]},
                                               {wrist, fingers[2], flank}};
        const std::array<SSkin, 3> skins[4] = {{spine, tip, spine}, {tip, tip, tip}, {tip, tip, tip}, {tip, tip, spine}};
        for (int32_t i = 0; i < 4; ++i) {
            prism(m, pieces[i], 0.008f, skins[i], {C::wing, 0.0f, 0.2f, 1.0f, 1.0f});
        }
    }
}

}  // namespace creaturerig::look
