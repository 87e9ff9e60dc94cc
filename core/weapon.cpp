#include "core/weapon.h"

SActorType CWeapon::actorType;
int32_t CWeapon::loadedVersion = 11;

namespace {

// Abstract: only its weapon kinds are created.
const SActorTypeRegistrar registerWeapon(CWeapon::actorType, "CWeapon", nullptr, &CWeapon::loadedVersion, 11,
                                         &CBraskActor::actorType, 0);

}  // namespace

CWeapon::CWeapon() {
    model.setName("gat.smf");
}

CWeapon::~CWeapon() = default;

// Stand-ins until the weapon actor lands: the model, timers and properties come with it.
void CWeapon::setup() {
    CBraskActor::setup();
}

void CWeapon::process(const float step) {
    CBraskActor::process(step);
}

void CWeapon::onPickedUp(CBraskActor* const newCarrier) {
    carriedByActor = newCarrier;
}

void CWeapon::onDropped(const CVector*) {
    carriedByActor = nullptr;
}

CBraskActor* CWeapon::getCarrier() const {
    return carriedByActor;
}

void CWeapon::exchangeProperties() {
    CBraskActor::exchangeProperties();
}

int32_t CWeapon::getWeaponModeShare(int32_t) {
    return 0;
}

void CWeapon::reload() {
}

CVector& CWeapon::getMuzzleOffset(CVector& out) {
    return out.set(0.0f, 0.0f, 0.0f);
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

// Stand-in until the guns land: always ready.
bool CWeapon::isReadyToFire() {
    return true;
}

bool CWeapon::fire() {
    return false;
}

float CWeapon::rollDamage() {
    return minDamage;
}

void CWeapon::setPickupFlashTimer(const float seconds) {
    pickupFlashTimer = seconds;
}
