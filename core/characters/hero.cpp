// The base of the characters players drive.
#include "core/characters/hero.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "support/fatal.h"

// Gives the characters players drive their shared defaults and behaviour on top of CCharacter.
// Setup and kill both restart the time since the last hurt, which the damage reactions read to
// space themselves out. Property exchange runs the base class first and then adds the motion data,
// so the order of its calls is the order of the stored record.
SActorType CHero::actorType;
int32_t CHero::loadedVersion = kHeroVersion;

namespace {
// The null creator and the size of 0 go with an abstract class: it serves as a parent for type
// checks and is not itself instantiated.
const SActorTypeRegistrar registerHero(CHero::actorType, "CHero", nullptr, &CHero::loadedVersion, kHeroVersion,
                                       &CCharacter::actorType, 0);
}  // namespace

CHero::CHero() {
    height = 6.0f;
    turnSpeed = 4.0f * kPi;
    turnSpeedCinematic = kPi;
}

CHero::~CHero() = default;

void CHero::setup() {
    if (hasModel()) {
        motion.preCache();
    }
    CCharacter::setup();
    timeSinceHurt = 0.0f;
}

int32_t CHero::isAvailable() const {
    // The death rule reads state only; the virtual is not const for the subclasses' sake.
    const int32_t state = const_cast<CHero*>(this)->deathState();
    if (state == 2) {
        return 0;
    }
    if (state == 1) {
        return 1;
    }
    return onGround != 0 ? 0 : 1;
}

void CHero::exchangeProperties() {
    // The version matters only while loading; saving passes this test whatever loadedVersion
    // holds.
    if (propertyLoading() && loadedVersion < kHeroVersion) {
        FATAL_ERROR("Sorry, old CHero version %d not supporter", loadedVersion);
    }
    CCharacter::exchangeProperties();
    propertyMotionState(&motion, "motion state");
    propertyPartStatus(&motion, "partStatus");
    // Read and dropped; always written as 0.
    int32_t controlType = 0;
    propertyInt(&controlType, "controlType");
}

void CHero::kill(const int32_t damageType, const CVector* const point, const float force) {
    timeSinceHurt = 0.0f;
    CCharacter::kill(damageType, point, force);
}
