// Tanks: choosing a target and aiming the gun.
#include "core/props/tank.h"

#include "core/actors/actorProperty.h"
#include "core/anim/simbox.h"
#include "core/characters/character.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

// Draws a tank from three nested models and works out which character it aims at and the angles
// toward it. Each frame process chooses the target first and aims second, with the target handle
// as the link between the two steps. The aim is kept as yaw and pitch relative to the hull. The
// collision box comes from the hull model alone, so turret and mantlet do not widen it.
SActorType CTank::actorType;
int32_t CTank::loadedVersion = CTank::kVersion;

namespace {

// Statics of one source file are initialised from top to bottom, so actorType has to stay above
// the registrar that receives it.
const SActorTypeRegistrar registerTank(CTank::actorType, "CTank", newActorOfClass<CTank>, &CTank::loadedVersion,
                                       CTank::kVersion, &CBraskActor::actorType, sizeof(CTank));

const CVector kTurretOffset = {0.0f, 5.3f, 2.5f};
const CVector kMantletOffset = {0.0f, 0.9f, 1.4f};
// The gun does not aim higher than 20 degrees.
constexpr float kLowestGunPitch = -0.34906584f;
// A character 40 straight above ranks at 120 and misses the default range of 100, while one 40
// away on level ground is inside it.
constexpr float kHeightWeight = 3.0f;
// The rigid-body box: 10 wide, 8 high, 15 long.
constexpr float kBoxWidth = 10.0f;
constexpr float kBoxHeight = 8.0f;
constexpr float kBoxLength = 15.0f;

struct STankCandidate {
    CCharacter* character;
    float distance;
};

}  // namespace

CTank::CTank() {
    hullModel.setName("panzer_hull.smf");
    mantletModel.setName("panzer_mantlet.smf");
    turretModel.setName("panzer_turret.smf");
    mass = weight * CSimBox::kMassPerWeight;
    // Solid box formula: a twelfth of the mass times the squared sides across each axis, here 64 +
    // 225 = 289 for x, 225 + 100 = 325 for y and 64 + 100 = 164 for z.
    const float share = mass / 12.0f;
    inertia = CVector{share * (kBoxHeight * kBoxHeight + kBoxLength * kBoxLength),
                      share * (kBoxLength * kBoxLength + kBoxWidth * kBoxWidth),
                      share * (kBoxHeight * kBoxHeight + kBoxWidth * kBoxWidth)};
}

void CTank::setup() {
    CBraskActor::setup();
    hullModel.preCache();
    turretModel.preCache();
    mantletModel.preCache();
    setBoundingBox(CVector{hullModel.boundsMin[0], hullModel.boundsMin[1], hullModel.boundsMin[2]},
                   CVector{hullModel.boundsMax[0], hullModel.boundsMax[1], hullModel.boundsMax[2]});
    turretAngles = CVector{0.0f, 0.0f, 0.0f};
    turretOffset = CVector{0.0f, 0.0f, 0.0f};
    mantletAngles = CVector{0.0f, 0.0f, 0.0f};
    mantletOffset = CVector{0.0f, 0.0f, 0.0f};
}

void CTank::process(float) {
    chooseTarget();
    computeAim();
    turretOffset = kTurretOffset;
    mantletOffset = kMantletOffset;
}

CCharacter* CTank::liveTarget() {
    CCharacter* const live = castActor<CCharacter>(target.get());
    if (live == nullptr) {
        target.clear();
    }
    return live;
}

float CTank::rankingDistance(const CBraskActor& other) const {
    const CVector d = other.position - position;
    const float dy = d.y * kHeightWeight;
    return std::sqrt(d.x * d.x + dy * dy + d.z * d.z);
}

void CTank::chooseTarget() {
    STankCandidate candidates[kMaxTankCandidates];
    int32_t count = 0;
    const int32_t listed = std::min(gSet->characterCount, kMaxSetActors);
    for (int32_t i = 0; i < listed && count < kMaxTankCandidates; ++i) {
        CCharacter* const character = castActor<CCharacter>(gSet->characters[i]);
        if (character == nullptr || character->deathState() != 0 || character->isHidden() != 0 ||
            character->isSpeaking()) {
            continue;
        }
        const float distance = rankingDistance(*character);
        if (distance <= targetRange) {
            candidates[count++] = STankCandidate{character, distance};
        }
    }
    std::stable_sort(candidates, candidates + count,
                     [](const STankCandidate& a, const STankCandidate& b) { return a.distance < b.distance; });
    // The list runs from near to far and each pass overwrites the handle, so the last entry stays:
    // 12, 40 and 90 leave the character at 90. Of equal distances the one later in the set wins,
    // as the sort is stable.
    for (int32_t i = 0; i < count; ++i) {
        target = candidates[i].character;
    }
    unusedChoiceValue = randomFloat(0.75f, 1.75f);
}

void CTank::computeAim() {
    // Without a live target the angles of the last aim stay as they are.
    CCharacter* const aimedAt = liveTarget();
    if (aimedAt == nullptr) {
        return;
    }
    CVector centre;
    aimedAt->getCenter(centre);
    CVector local;
    // The transpose of a rotation is its inverse, so this turns the world offset into the tank's
    // own axes.
    rotation.transformTransposed(local, centre - position);
    CVector aim;
    directionToAngles(aim, local);
    aimYaw = aim.y;
    // Upward pitch is negative, so max limits the upward side only: -0.5 becomes -0.349, while 0.2
    // passes unchanged.
    aimPitch = std::max(aim.x, kLowestGunPitch);
}

int32_t CTank::render() {
    pushModelMatrix();
    // The box is in the tank's own space, so the view test has to follow pushModelMatrix.
    visible = gSet->isBoxVisible(box) ? 1 : 0;
    if (visible != 0 && CMini3D::bufferMode == 0) {
        hullModel.render(0.0f);
        CMini3D::pushTransformAngles(turretAngles, turretOffset);
        turretModel.render(0.0f);
        // Pushed on top of the turret's transform, so the mantlet follows any turn of the turret;
        // both pushes are popped below.
        CMini3D::pushTransformAngles(mantletAngles, mantletOffset);
        mantletModel.render(0.0f);
        CMini3D::popMatrix();
        CMini3D::popMatrix();
    }
    popModelMatrix();
    return visible;
}

int32_t CTank::renderSecondPass() {
    return 0;
}

bool CTank::hitTest(CCollisionInfo& query) {
    return hitTestBox(query);
}

void CTank::exchangeProperties() {
    if (loadedVersion < 1 || loadedVersion > kVersion) {
        reportPropertyError("CTank class version", "CTank");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&hullModel, "hullModelName");
    propertyKeyFramedModel(&turretModel, "turret model name");
    propertyKeyFramedModel(&mantletModel, "mantletModelName");
}
