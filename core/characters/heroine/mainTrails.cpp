// The heroine's blade sweep segments, her blade and leg trails, and the trial move that tells
// where a step would leave her without moving her.
#include "core/characters/heroine/mainchar.h"

#include <cmath>

namespace {

// The edge points of a trail: left blade, right blade, left leg, right leg.
constexpr int32_t kTrailPoints[4][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};

// Everything starts at zero, so a state that trailIntensity does not list comes back dark on all
// four trails.
struct STrailIntensity {
    float blade[2] = {0.0f, 0.0f};
    float leg[2] = {0.0f, 0.0f};
};

// How bright each trail draws in the state at normalized frame f.
STrailIntensity trailIntensity(const int32_t s, const float f) {
    // Climbs from 0 just after f = 1 to 1 at f = 2, then drops straight back: f = 1.5 gives 0.5, f
    // = 2.1 gives 0.
    const float strike = f > 1.0f && f <= 2.0f ? f - 1.0f : 0.0f;
    const float hop = f > 0.25f && f <= 0.8f ? (f - 0.25f) / 0.55f : 0.0f;
    STrailIntensity out;
    switch (s) {
    case 10:
    case 12:
        out.blade[0] = strike;
        break;
    case 11:
    case 13:
    case 84:
        out.blade[1] = strike;
        break;
    case 14:
    case 15:
    case 19:
    case 20:
    case 21:
    case 25:
    case 27:
    case 106:
    case 107:
    case 108:
    case 110:
    case 120:
        out.blade[0] = strike;
        out.blade[1] = strike;
        break;
    case 16:
    case 17:
    case 18:
    case 22:
    case 24:
    case 85:
        out.leg[0] = strike;
        out.leg[1] = strike;
        break;
    case 23:
    case 26:
        out.blade[0] = strike;
        out.blade[1] = strike;
        out.leg[0] = strike;
        out.leg[1] = strike;
        break;
    case 76:
        // No window here: f goes in as it is, so this leg passes 1 if f does.
        out.leg[1] = f;
        break;
    case 79: {
        // The blades peak before the legs. At f = 0.3 spin is 0.2 / 0.25 = 0.8 while hop is only
        // 0.05 / 0.55, about 0.09; past 0.35 the blades go dark and the legs climb on to 0.8.
        const float spin = f > 0.1f && f <= 0.35f ? (f - 0.1f) / 0.25f : 0.0f;
        out.blade[0] = spin;
        out.blade[1] = spin;
        out.leg[0] = hop;
        out.leg[1] = hop;
        break;
    }
    case 50:
        out.leg[0] = hop;
        out.leg[1] = hop;
        break;
    default:
        break;
    }
    return out;
}

}  // namespace

// Takes the point from its bone's space to model space and then to the world. On false, out is
// left untouched, so callers must test the result.
bool CMainCharacter::edgePointWorld(const int32_t point, CVector& out) {
    if (point < 0 || point >= 8 || !hasModel() || motion.getModelPtr() == nullptr) {
        return false;
    }
    const STrailEdgePoint& edge = trailEdgePoints[point];
    if (edge.enabled == 0 || edge.bone < 0 || edge.bone >= motion.boneCount) {
        return false;
    }
    CVector modelPoint;
    transformPoint(modelPoint, edge.offset, *motion.getBoneMatrix(edge.bone));
    localToWorld(out, modelPoint);
    return true;
}

void CMainCharacter::updateBladeSweeps() {
    // Hilt first, then tip: the inner point of each blade, then its outer point.
    static constexpr int32_t kSweepPoints[2][2] = {{1, 0}, {3, 2}};
    for (int32_t blade = 0; blade < 2; ++blade) {
        CVector hilt;
        CVector tip;
        // A blade without its points keeps its last segment; nothing strikes with it anyway.
        if (!edgePointWorld(kSweepPoints[blade][0], hilt) || !edgePointWorld(kSweepPoints[blade][1], tip)) {
            continue;
        }
        SBladeSweep& sweep = bladeSweeps[blade];
        // Must be saved before the overwrite below. The old tip already carries the last call's
        // one-unit extension, so tipPrev does too.
        sweep.tipPrev = sweep.tip;
        sweep.tip = tip;
        // The extension follows the line from the hilt to the midpoint of the old and new tips,
        // not the blade itself, so a fast swing tilts it towards where the tip came from.
        const CVector middle = {(tip.x + sweep.tipPrev.x) * 0.5f, (tip.y + sweep.tipPrev.y) * 0.5f,
                                (tip.z + sweep.tipPrev.z) * 0.5f};
        CVector u = {middle.x - hilt.x, middle.y - hilt.y, middle.z - hilt.z};
        const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        // A midpoint right on the hilt gives no direction; the zero vector avoids a division by
        // zero and leaves both ends unextended.
        u = length > 0.0f ? CVector{u.x / length, u.y / length, u.z / length} : CVector{0.0f, 0.0f, 0.0f};
        // Each end reaches one unit further, so that a grazing blow still counts.
        sweep.hilt = {hilt.x - u.x, hilt.y - u.y, hilt.z - u.z};
        sweep.tip = {tip.x + u.x, tip.y + u.y, tip.z + u.z};
    }
}

// Old segments fade first, so the ones added in this call are not dimmed by this dt.
void CMainCharacter::updateTrails(const int32_t s, const float f, const float dt) {
    for (STrailRibbon& trail : bladeTrails) {
        trail.fade(dt);
    }
    const STrailIntensity intensity = trailIntensity(s, f);
    // The first point of each kTrailPoints pair takes outer, the second inner. State 10 at f = 1.5
    // has strike 0.5, so the left blade gets 0.25 and 0.075; state 16 gives each leg 0.5 and 0.3.
    const float outer[4] = {0.5f * intensity.blade[0], 0.5f * intensity.blade[1], intensity.leg[0], intensity.leg[1]};
    const float inner[4] = {0.15f * intensity.blade[0], 0.15f * intensity.blade[1], 0.6f * intensity.leg[0],
                            0.6f * intensity.leg[1]};
    for (int32_t trail = 0; trail < 4; ++trail) {
        CVector a;
        CVector b;
        if (edgePointWorld(kTrailPoints[trail][0], a) && edgePointWorld(kTrailPoints[trail][1], b)) {
            bladeTrails[trail].addSegment(a, outer[trail], b, inner[trail]);
        }
    }
}

// Runs the real collision move, notes the result and puts the saved fields back. A field that
// moveWithCollision changes has to be in both the saving and the restoring list, or the trial
// leaks into her real state.
bool CMainCharacter::probeMove(const CVector& step, CBraskActor** const ground) {
    const CVector savedPosition = position;
    const CVector savedAngles = angles;
    const CMatrix savedRotation = rotation;
    const CVector savedVelocity = velocity;
    const int32_t savedOnGround = onGround;
    const float savedGroundHeight = groundHeight;
    const int32_t savedGroundType = groundType;
    const float savedWaterHeight = waterHeight;
    const float savedSplashTimer = splashTimer;
    CBraskActor* const savedCarrier = carrier;
    const uint8_t savedContactHit = contactHit;
    const int32_t savedContactCount = contactCount;
    int32_t savedContactFace[kMaxContacts];
    CVector savedContactNormal[kMaxContacts];
    CVector savedContactCorners[kMaxContacts][3];
    CVector savedContactMove[kMaxContacts];
    for (int32_t i = 0; i < kMaxContacts; ++i) {
        savedContactFace[i] = contactFace[i];
        savedContactNormal[i] = contactNormal[i];
        savedContactMove[i] = contactMove[i];
        for (int32_t k = 0; k < 3; ++k) {
            savedContactCorners[i][k] = contactCorners[i][k];
        }
    }
    CBraskActor* const savedContactActor = contactActor;
    const int32_t savedContactGroundType = contactGroundType;

    // A trial makes no splash.
    splashTimer = 1.0f;
    moveWithCollision(&step);
    // Read here, like carrier just below, because the restore overwrites both. A caller that does
    // not need the actor underfoot passes null for ground.
    const bool landed = onGround != 0;
    if (ground != nullptr) {
        *ground = landed ? carrier : nullptr;
    }

    // Moving back carries what hangs on her back with her.
    setPositionAndOrientation(savedPosition, savedAngles);
    // Written after setPositionAndOrientation, so her exact old matrix stands whatever that call
    // made of it.
    rotation = savedRotation;
    setCarrier(savedCarrier);
    velocity = savedVelocity;
    onGround = savedOnGround;
    groundHeight = savedGroundHeight;
    groundType = savedGroundType;
    waterHeight = savedWaterHeight;
    splashTimer = savedSplashTimer;
    contactHit = savedContactHit;
    contactCount = savedContactCount;
    for (int32_t i = 0; i < kMaxContacts; ++i) {
        contactFace[i] = savedContactFace[i];
        contactNormal[i] = savedContactNormal[i];
        contactMove[i] = savedContactMove[i];
        for (int32_t k = 0; k < 3; ++k) {
            contactCorners[i][k] = savedContactCorners[i][k];
        }
    }
    contactActor = savedContactActor;
    contactGroundType = savedContactGroundType;
    return landed;
}
