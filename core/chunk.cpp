/*
 * Gives chunks the plain particle update and an always-accepted hit, while drawing them and fire's
 * chunk calls do nothing.
 */
#include "core/chunk.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CChunk::update() {
    CBraskParticle::update();
}

void CChunk::render() {
}

bool CChunk::onHit(const CVector&) {
    return true;
}

void CFire::createChunk(const CVector&, const CVector&, CSimpleModel*, const CVector&, float, int32_t, int32_t,
                        uint32_t) {
}

void CFire::dropChunksOnHiddenFaces() {
}
