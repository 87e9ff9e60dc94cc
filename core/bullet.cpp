#include "core/bullet.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CBullet::update() {
}

void CBullet::render() {
}

void CFire::createBullet(const CVector&, const CVector&, const SDamageInfo&) {
}

void createBulletImpact(const CVector&, const CVector&, int32_t, int32_t) {
}
