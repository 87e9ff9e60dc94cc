#include "core/fire.h"

namespace {
CFire fire;
}  // namespace

CFire* gFire = &fire;

// The pools hold nothing yet, so there is nothing to empty or draw.
void CFire::reset() {
}

void CFire::renderOpaque() {
}

void CFire::renderTransparent() {
}

void CFire::dropChunksOnHiddenFaces() {
}

void CFire::update() {
}

void CFire::createExplosion(const CVector&, float, float, int32_t, const CVector&) {
}

void CFire::createDebris(const CVector*, const CVector*, int32_t, float, int32_t, float, uint32_t, float, int32_t) {
}

void CFire::createSplash(const CVector&, float) {
}

void CFire::createGrenade(const CVector&, const CVector&, const SDamageInfo&, float, int32_t) {
}

void CFire::createBullet(const CVector&, const CVector&, const SDamageInfo&) {
}

void CFire::createMuzzleFlash(const CVector&, const CMatrix&, CBraskActor*) {
}

void CFire::createShell(const CVector&, const CVector&, const CVector&, C3DModel*) {
}
