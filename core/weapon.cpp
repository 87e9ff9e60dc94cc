/*
 * Moves a weapon between two regimes: with a carrier, process only runs timers and refreshes the
 * orientation; lying free, the rigid box drives the pose. A drop clears the carrier, rebuilds the
 * box at the actor's current pose and grants some simulation time, which process uses up while
 * copying the box's pose back. Both the box and the muzzle points derive from the model's bounds,
 * so setup has to load the model first. The firing methods are independent: fire takes ammunition
 * without consulting or restarting the refire timer.
 */
#include "core/weapon.h"

#include "core/actorProperty.h"
#include "core/setcolid.h"
#include "support/random.h"

SActorType CWeapon::actorType;
int32_t CWeapon::loadedVersion = 11;

namespace {

// Abstract: only its weapon kinds are created.
const SActorTypeRegistrar registerWeapon(CWeapon::actorType, "CWeapon", nullptr, &CWeapon::loadedVersion, 11,
                                         &CBraskActor::actorType, 0);

constexpr float kDropSimSeconds = 5.0f;
constexpr int32_t kDescriptiveNameSize = 257;

CVector boundsCentre(const CKeyFramedModelInstance& model) {
    return {(model.boundsMin[0] + model.boundsMax[0]) * 0.5f, (model.boundsMin[1] + model.boundsMax[1]) * 0.5f,
            (model.boundsMin[2] + model.boundsMax[2]) * 0.5f};
}

// Stops exactly at 0: a timer of 0.05 with a step of 0.1 ends at 0, not at -0.05.
void countDown(float& timer, const float step) {
    if (timer > 0.0f) {
        timer -= step;
        if (timer < 0.0f) {
            timer = 0.0f;
        }
    }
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
    // The box is placed by its centre, so the bounds' centre is rotated into world space and added
    // to the actor's origin; process subtracts the same offset again.
    simBox.init(position + centre, angles, size, boxWeight);
}

void CWeapon::setup() {
    CBraskActor::setup();
    // A model the cache cannot find is its fatal error, naming the model.
    model.preCache();
    // Has to follow preCache, since the bounds are read from the loaded model.
    setBoundingBox(CVector{model.boundsMin[0], model.boundsMin[1], model.boundsMin[2]},
                   CVector{model.boundsMax[0], model.boundsMax[1], model.boundsMax[2]});
    if (createStatus == CREATE_LIVE) {
        initSimBox();
    }
    drawnThisFrame = 0;
}

// The base's process is not run: a weapon moves by its box or with its carrier.
void CWeapon::process(const float step) {
    countDown(refireTimer, step);
    countDown(pickupFlashTimer, step);
    if (carriedByActor == nullptr && weaponState == 0) {
        simTimer -= step;
        // Simulation ends when the box falls asleep or the time is used up. After a drop with 5.0
        // seconds and steps of 0.25, at most 19 steps simulate; the 20th brings the timer to 0 and
        // forces the box asleep.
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
            // Needs the rotation just copied from the box; the previous one would give an offset
            // that no longer matches the box's pose.
            rotation.transform(centre, boundsCentre(model));
            position = simBox.position - centre;
        }
    }
    applyOrientation();
}

void CWeapon::onPickedUp(CBraskActor* const newCarrier) {
    carriedByActor = newCarrier;
}

void CWeapon::onDropped(const CVector* const spin) {
    carriedByActor = nullptr;
    if (model.modelPtr != nullptr && createStatus == CREATE_LIVE) {
        // The box is not moved while the weapon is carried, so it is placed anew at the pose the
        // carrier left.
        initSimBox();
    }
    if (spin != nullptr) {
        CVector bodySpin;
        // Turns the spin into the box's own frame, which needs the orientation initSimBox has just
        // set.
        simBox.orientation.transformTransposed(bodySpin, *spin);
        simBox.setVelocities(nullptr, &bodySpin);
    }
    weaponState = 0;
    simTimer = kDropSimSeconds;
}

CBraskActor* CWeapon::getCarrier() const {
    return carriedByActor;
}

void CWeapon::exchangeProperties() {
    CBraskActor::exchangeProperties();
    // Fields newer than the version keep the values they had: at version 4 the model, carrier,
    // state and ammunition are exchanged, but not simTimer, fireRate or the damage range.
    const int32_t version = loadedVersion;
    propertyKeyFramedModel(&model, "modelName");
    if (version > 2) {
        propertyActorRef(&carriedByActor, "carriedByActor");
        // A marker is no carrier: the gun would treat it as an actor.
        if (isReservedActorRef(carriedByActor)) {
            carriedByActor = nullptr;
        }
    }
    if (version > 3) {
        propertyInt(&weaponState, "weaponState");
        propertyInt(&ammoCount, "ammoCount");
        propertyInt(&ammoType, "ammoType");
    }
    if (version == 5) {
        // Files of this version carry a description nothing reads.
        char descriptiveName[kDescriptiveNameSize] = {};
        propertyString(descriptiveName, kDescriptiveNameSize, "descriptiveName");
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

int32_t CWeapon::getWeaponModeShare(int32_t) {
    return 0;
}

void CWeapon::reload() {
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
    // A virtual call, so a weapon kind that overrides the muzzle offset moves its shot origin as
    // well.
    getMuzzleOffset(out);
    out.z -= 2.0f;
    return out;
}

bool CWeapon::isReadyToFire() {
    return refireTimer <= 0.0f;
}

bool CWeapon::fire() {
    // Tested before the decrement, so a count of 1 still answers true and leaves 0.
    const bool loaded = ammoCount > 0;
    --ammoCount;
    return loaded;
}

float CWeapon::rollDamage() {
    return randomFloat(minDamage, maxDamage);
}

void CWeapon::setPickupFlashTimer(const float seconds) {
    pickupFlashTimer = seconds;
}
