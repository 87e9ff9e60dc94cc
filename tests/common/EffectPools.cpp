// Clearing the fire and gore pools every effect object shares.
#include "EffectPools.h"

#include "core/effects/chunk.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/effects/grenade.h"
#include "core/effects/muzzleFlash.h"
#include "core/effects/bullet.h"

#include <algorithm>
#include <iterator>

// Puts the static pools of CFire and CGore back to their starting state between uses. The two
// local objects exist only to call reset on the shared pools. The fields set by hand come after
// each reset, so the values given here are the ones that stand.
void clearEffectPools() {
    // Both resets work on the pools, which every fire and gore object shares.
    CFire fire;
    fire.reset();
    for (CBullet& bullet : CFire::bullets) {
        // Only the handle is forgotten; no sound is stopped here.
        bullet.soundHandle = 0;
    }
    for (CChunk& chunk : CFire::chunks) {
        chunk.alive = 0;
    }
    for (CMuzzleFlash& flash : CFire::muzzleFlashes) {
        // Keeps a flash from pointing at an actor that has since been destroyed.
        flash.owner = nullptr;
    }
    CFire::liveGrenadeCount = 0;
    CFire::debrisDrawCount = 0;
    CFire::ricochetCursor = 0;
    std::fill(std::begin(CFire::flyBySounds), std::end(CFire::flyBySounds), 0);
    std::fill(std::begin(CFire::ricochetSounds), std::end(CFire::ricochetSounds), 0);
    std::fill(std::begin(CFire::shellSounds), std::end(CFire::shellSounds), 0);

    CGore gore;
    gore.reset();
    CGore::bloodParticleTimer = 0.0f;
    CGore::bloodMistTimer = 0.0f;
    CGore::lifeForceTimer = 0.0f;
    CGore::bloodParticlesStepped = false;
    CGore::bloodMistsStepped = false;
    CGore::lifeForceStepped = false;
    gSplatStore.footprintColour = 0xFF000000u;
}
