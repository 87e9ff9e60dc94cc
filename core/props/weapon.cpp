// The weapon base: model, ammunition, refire, damage and the dropped weapon's tumble.
#include "core/props/weapon.h"

#include "core/actors/actorProperty.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "support/random.h"
#include "wincore/winrun.h"

#include <cmath>

SActorType CWeapon::actorType;
int32_t CWeapon::loadedVersion = 11;

namespace {

// Abstract: only its weapon kinds are created.
const SActorTypeRegistrar registerWeapon(CWeapon::actorType, "CWeapon", nullptr, &CWeapon::loadedVersion, 11,
                                         &CBraskActor::actorType, 0);

constexpr int32_t kSetupWord = 4;
// Faster than this (radians a second, body frame) the weapon still tumbles and cannot be taken.
constexpr float kTakeableSpin = 0.5f;
constexpr int32_t kInteractNone = 0;
constexpr int32_t kInteractHero = 2;
constexpr int32_t kInteractTake = 3;
constexpr int64_t kLyingPulseTicks = int64_t{1} << 20;
constexpr int64_t kFlashPulseTicks = int64_t{1} << 18;

CVector boundsCentre(const CKeyFramedModelInstance& model) {
    return {(model.boundsMin[0] + model.boundsMax[0]) * 0.5f, (model.boundsMin[1] + model.boundsMax[1]) * 0.5f,
            (model.boundsMin[2] + model.boundsMax[2]) * 0.5f};
}

void countDown(float& timer, const float step) {
    if (timer > 0.0f) {
        timer -= step;
        if (timer < 0.0f) {
            timer = 0.0f;
        }
    }
}

// 0 up to 1 and back down over one period of the clock.
float triangleWave(const int64_t ticks, const int64_t period) {
    const int64_t half = period / 2;
    const float w = static_cast<float>(ticks % period) / static_cast<float>(half);
    return w > 1.0f ? 2.0f - w : w;
}

float clampUnit(const float v) {
    return std::fmin(std::fmax(v, 0.0f), 1.0f);
}

}  // namespace

CWeapon::CWeapon() {
    model.setName("gat.smf");
}

CWeapon::~CWeapon() = default;

void CWeapon::initSimBox() {
    CVector centre;
    rotation.transform(centre, boundsCentre(model));
    const CVector size{model.boundsMax[0] - model.boundsMin[0], model.boundsMax[1] - model.boundsMin[1],
                       model.boundsMax[2] - model.boundsMin[2]};
    simBox.init(position + centre, angles, size, boxWeight);
}

void CWeapon::setup() {
    CBraskActor::setup();
    // A model the cache cannot find is its fatal error, naming the model.
    model.preCache();
    setBoundingBox(CVector{model.boundsMin[0], model.boundsMin[1], model.boundsMin[2]},
                   CVector{model.boundsMax[0], model.boundsMax[1], model.boundsMax[2]});
    if (model.modelPtr != nullptr && createStatus == CREATE_LIVE) {
        initSimBox();
    }
    setupWord = kSetupWord;
    drawnThisFrame = 0;
}

// The base's process is not run: a weapon moves by its box or with its carrier.
void CWeapon::process(const float step) {
    countDown(refireTimer, step);
    countDown(pickupFlashTimer, step);
    if (carriedByActor != nullptr && !isLiveActor(carriedByActor)) {
        // The carrier went without letting go: the weapon lies free from here.
        carriedByActor = nullptr;
    }
    if (carriedByActor == nullptr && weaponState == 0) {
        simTimer -= step;
        if (simBox.awake == 0 || simTimer <= 0.0f) {
            simTimer = 0.0f;
            simBox.awake = 0;
        } else {
            CCollisionInfo query;
            query.ignoreActor(this);
            simBox.simulate(step, query);
            angles = simBox.angles;
            rotation = simBox.orientation;
            // The box sits on the model's bounds, whose centre need not be the actor's origin.
            CVector centre;
            rotation.transform(centre, boundsCentre(model));
            position = simBox.position - centre;
        }
    }
    applyOrientation();
}

int32_t CWeapon::render() {
    CBraskActor* const carrier = getCarrier();
    CCharacter* const holder = castActor<CCharacter>(carrier);
    if (holder != nullptr && holder->isWeaponHeld(this)) {
        return 0;
    }
    const bool carriedByViewer = carrier != nullptr && carrier == gHeroes[0];
    if (gGameView.mode == kViewModeZoom && gSet->mirror == nullptr && carriedByViewer) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    const bool toTexture = gSet->isRenderingToTexture() != 0;
    if (visible) {
        const float ambient = CMini3D::getAmbientLight();
        if (!toTexture) {
            if (carrier == nullptr && ammoCount > 0 && weaponState == 0) {
                const float w = triangleWave(getTicks(), kLyingPulseTicks);
                CMini3D::setAmbientLight(clampUnit(ambient + 0.8f * w - 0.3f));
            } else if (carriedByViewer && pickupFlashTimer > 0.0f) {
                const float w = triangleWave(getTicks(), kFlashPulseTicks);
                CMini3D::setAmbientLight(clampUnit(ambient + w - 0.5f));
            }
        }
        model.render(0.0f);
        CMini3D::setAmbientLight(ambient);
    }
    popModelMatrix();
    drawnThisFrame = visible && !toTexture ? 1 : 0;
    return visible ? 1 : 0;
}

void CWeapon::setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) {
    CBraskActor::setPositionAndOrientation(newPosition, newAngles);
    // The box sits on the model's bounds, as initSimBox places it.
    CVector centre;
    rotation.transform(centre, boundsCentre(model));
    simBox.position = position + centre;
    simBox.angles = angles;
    simBox.orientation = rotation;
}

int32_t CWeapon::getInteractionType(CBraskActor* const other) {
    if (getCarrier() != nullptr) {
        return kInteractNone;
    }
    if (weaponState == 0 && simBox.awake != 0 && simBox.angularVelocity.length() > kTakeableSpin) {
        return kInteractNone;
    }
    if (actorIsA(other, "CIcePick")) {
        return kInteractTake;
    }
    if (actorIsA(other, "CHero")) {
        return kInteractHero;
    }
    return weaponState == 0 || weaponState == 3 ? kInteractTake : kInteractNone;
}

void CWeapon::onPickedUp(CBraskActor* const newCarrier) {
    carriedByActor = newCarrier;
}

void CWeapon::onDropped(const CVector* const spin) {
    carriedByActor = nullptr;
    if (model.modelPtr != nullptr && createStatus == CREATE_LIVE) {
        initSimBox();
    }
    if (spin != nullptr) {
        // The box spins in its own frame.
        CVector bodySpin;
        simBox.orientation.transformTransposed(bodySpin, *spin);
        simBox.setVelocities(nullptr, &bodySpin);
    }
    setWeaponState(0);
    simTimer = kDropSimSeconds;
}

CBraskActor* CWeapon::getCarrier() const {
    return carriedByActor != nullptr && isLiveActor(carriedByActor) ? carriedByActor : nullptr;
}

int32_t CWeapon::getCarryType() const {
    return CBraskActor::getCarryType();
}

void CWeapon::exchangeProperties() {
    CBraskActor::exchangeProperties();
    const int32_t version = loadedVersion;
    propertyKeyFramedModel(&model, "modelName");
    if (version > 2) {
        // A marker is no carrier: the gun would treat it as an actor.
        propertyActorRefMarked(&carriedByActor, &carrierMarker, "carriedByActor");
    }
    if (version > 3) {
        propertyInt(&weaponState, "weaponState");
        propertyInt(&ammoCount, "ammoCount");
        propertyInt(&ammoType, "ammoType");
    }
    if (version == 5) {
        // Files of this version carry a description nothing reads: its line is skipped whole, so
        // no length of it can overrun anything.
        if (propertyLoading()) {
            endPropertyLine("String", "descriptiveName");
        } else {
            char none[1] = {};
            propertyString(none, 1, "descriptiveName");
        }
    }
    if (version > 6) {
        propertyFloat(&simTimer, "simTimer");
    }
    if (version > 7) {
        propertyFloat(&fireRate, "fireRate");
    }
    if (version > 8) {
        propertyFloat(&minDamage, "minDamage");
        propertyFloat(&maxDamage, "maxDamage");
    }
    if (version > 9) {
        propertyInt(&canAttachLight, "canAttachLight");
    }
    if (version >= 11) {
        propertyFloat(&effectiveRange, "effectiveRange");
    }
}

void CWeapon::weaponSpareHook() {
}

void CWeapon::weaponSpareHook2() {
}

void CWeapon::setWeaponState(const int32_t state) {
    weaponState = state;
}

int32_t CWeapon::getWeaponModeShare(int32_t) {
    return 0;
}

void CWeapon::applyWeaponType() {
}

// The top of the model's front face.
CVector& CWeapon::getMuzzleOffset(CVector& out) {
    return out.set(0.0f, model.boundsMax[1], model.boundsMax[2]);
}

// The rotation's third column is the weapon's local z axis.
CVector& CWeapon::getForwardVector(CVector& out) {
    return out.set(rotation.m[2] * forwardLength, rotation.m[5] * forwardLength, rotation.m[8] * forwardLength);
}

CVector& CWeapon::getShotOrigin(CVector& out) {
    getMuzzleOffset(out);
    out.z -= 2.0f;
    return out;
}

bool CWeapon::isReadyToFire() {
    return refireTimer <= 0.0f;
}

bool CWeapon::fire() {
    // An empty weapon stays at 0 rather than counting into negative ammunition.
    if (ammoCount <= 0) {
        return false;
    }
    --ammoCount;
    return true;
}

float CWeapon::rollDamage() {
    return randomFloat(minDamage, maxDamage);
}

void CWeapon::setPickupFlashTimer(const float seconds) {
    pickupFlashTimer = seconds;
}
