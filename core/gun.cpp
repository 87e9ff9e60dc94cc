/*
 * Gives guns their type record and a plain base behaviour. Set-up, the timed step, pick-up,
 * property exchange, muzzle offset and firing pass straight to CWeapon, while reloading,
 * refilling, stopping and sounds do nothing and the rolled damage is zero. Only getCarryType works
 * from the gun's own data.
 */
#include "core/gun.h"

int32_t CGun::loadedVersion = 2;
// Named and hashed so that casts find guns; the gun module registers it with its factory.
SActorType CGun::actorType = {"CGun", &CWeapon::actorType, nullptr, &CGun::loadedVersion, 2,
                              hashActorTypeName("CGun"), 0};

// Stand-ins until the gun module lands.
CGun::CGun() = default;
CGun::~CGun() = default;

void CGun::setup() {
    CWeapon::setup();
}

void CGun::process(const float step) {
    CWeapon::process(step);
}

void CGun::onPickedUp(CBraskActor* const newCarrier) {
    CWeapon::onPickedUp(newCarrier);
}

// Turns carryKind into a value with a single bit of its own: 0 gives 2, 1 gives 1, 2 gives 8 and 3
// gives 4. The order is not that of the kinds, so the value cannot be had by shifting; kind 4 and
// unknown kinds give 0.
int32_t CGun::getCarryType() const {
    switch (carryKind) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 8;
    case 3:
        return 4;
    default:
        return 0;
    }
}

void CGun::exchangeProperties() {
    CWeapon::exchangeProperties();
}

int32_t CGun::getWeaponModeShare(int32_t) {
    return 0;
}

void CGun::reload() {
}

CVector& CGun::getMuzzleOffset(CVector& out) {
    return CWeapon::getMuzzleOffset(out);
}

bool CGun::fire() {
    return CWeapon::fire();
}

float CGun::rollDamage() {
    return 0.0f;
}

CVector& CGun::getRearOffset(CVector& out) {
    return out.set(0.0f, 0.0f, 0.0f);
}

void CGun::stopFiring() {
}

void CGun::refillClip() {
}

const char* CGun::getDisplayName() const {
    return "Gun";
}

const char* CGun::getSoundStem() const {
    return "45";
}

bool CGun::isSmallArmType(int32_t) {
    return false;
}

bool CGun::isRifleType(int32_t) {
    return false;
}

bool CGun::isExplosiveType(int32_t) {
    return false;
}

void CGun::playSound(ESoundRequest) {
}

int32_t CGun::playRinged(const char*) {
    return 0;
}
