/*
 * Owns the fixed pools for projectiles and effects and hands out their entries. Each pool is a
 * static array paired with an integer: debris, grenades and chunks count the entries in use, while
 * the rest keep a cursor that goes round the array. The take functions pass both to one of two
 * template helpers and return a pointer into the array, so taking an entry allocates nothing and
 * succeeds even when the pool is full.
 */
#include "core/fire.h"

#include "core/CKeyFramedModelInstance.h"
#include "core/bullet.h"
#include "core/chunk.h"
#include "core/debris.h"
#include "core/explosion.h"
#include "core/grenade.h"
#include "core/lightning.h"
#include "core/muzzleFlash.h"
#include "core/shell.h"
#include "core/steamJet.h"
#include "engine/texture.h"
#include "support/random.h"

namespace {
CFire fire;
}  // namespace

// Points at an object with static storage, so it must not be deleted.
CFire* gFire = &fire;

CDebris CFire::debris[kMaxDebris];
int32_t CFire::debrisCount = 0;
CGrenade CFire::grenades[kMaxGrenades];
int32_t CFire::grenadeCount = 0;
CSteamJet CFire::steamJets[kMaxSteamJets];
int32_t CFire::steamJetCursor = 0;
CChunk CFire::chunks[kMaxChunks];
int32_t CFire::chunkCount = 0;
CMuzzleFlash CFire::muzzleFlashes[kMaxMuzzleFlashes];
int32_t CFire::muzzleFlashCursor = 0;
CExplosion CFire::explosions[kMaxExplosions];
int32_t CFire::explosionCursor = 0;
CShell CFire::shells[kMaxShells];
int32_t CFire::shellCursor = 0;
CBullet CFire::bullets[kMaxBullets];
int32_t CFire::bulletCursor = 0;
CLightning CFire::lightning[kMaxLightning];
int32_t CFire::lightningCursor = 0;

int32_t CFire::liveGrenadeCount = 0;
CVector CFire::liveGrenades[kMaxGrenades];
// Has one slot per pool entry, so every piece of debris fits in the list once.
CDebris* CFire::debrisDrawList[kMaxDebris];
CVector CFire::cameraPosition = {0.0f, 0.0f, 0.0f};
CMatrix CFire::cameraRotation;

int32_t CFire::spriteVertexCount = 0;
int32_t CFire::spriteIndexCount = 0;
int32_t CFire::spriteDestBlend = 0;
STextureRef* CFire::spriteTexture = nullptr;
int32_t CFire::spriteBatchRenderFlags = 64;
uint16_t CFire::spriteIndices[kSpriteIndexCapacity];
int32_t CFire::spriteRenderFlags = 64;
int32_t CFire::spriteFogFade = 1;

int32_t CFire::flyBySounds[kFireSoundSlots] = {};
int32_t CFire::ricochetSounds[kFireSoundSlots] = {};
int32_t CFire::ricochetCursor = 0;
int32_t CFire::shellSounds[kFireSoundSlots] = {};

STextureRef CFire::debrisTextures[kDebrisTextureCount] = {};
STextureRef CFire::steamTexture = {};
STextureRef CFire::blastTexture = {};
STextureRef CFire::blastCrackTexture = {};
STextureRef CFire::lightningTexture = {};

// The local static is constructed on the first call rather than during program start-up, and later
// calls return the same instance. The other model accessors work the same way.
CKeyFramedModelInstance& CFire::flashModel() {
    static CKeyFramedModelInstance instance;
    return instance;
}

CKeyFramedModelInstance& CFire::bulletModel() {
    static CKeyFramedModelInstance instance;
    return instance;
}

CKeyFramedModelInstance& CFire::bulletTrailModel() {
    static CKeyFramedModelInstance instance;
    return instance;
}

CKeyFramedModelInstance& CFire::missileModel() {
    static CKeyFramedModelInstance instance;
    return instance;
}

CKeyFramedModelInstance& CFire::grenadeModel() {
    static CKeyFramedModelInstance instance;
    return instance;
}

CKeyFramedModelInstance& CFire::dynamiteModel() {
    static CKeyFramedModelInstance instance;
    return instance;
}

// ---- pool entries ----

namespace {

// Counted pools: the entry past the live ones, or a random one when full.
template <typename T, int32_t N>
T* takeCounted(T (&pool)[N], int32_t& count) {
    // The count is also the index of the next free entry: with N = 10 and a count of 9 this
    // returns entry 9 and leaves the count at 10. This relies on the live entries being packed at
    // the front.
    if (count < N) {
        return &pool[count++];
    }
    // The count stays at N and an entry already in use is handed out again, so the caller has to
    // overwrite its old state.
    return &pool[randomNumber() % N];
}

// Ring pools: the entry at the cursor, which then advances and wraps.
template <typename T, int32_t N>
T* takeRing(T (&pool)[N], int32_t& cursor) {
    // An out-of-range cursor restarts the ring instead of indexing outside the array.
    if (cursor < 0 || cursor >= N) {
        cursor = 0;
    }
    T* entry = &pool[cursor];
    // With N = 20, taking entry 19 leaves the cursor at 0, so the next call reuses the oldest
    // entry, whether or not it is still active.
    if (++cursor >= N) {
        cursor = 0;
    }
    return entry;
}

}  // namespace

CDebris* CFire::takeDebris() {
    return takeCounted(debris, debrisCount);
}

CGrenade* CFire::takeGrenade() {
    return takeCounted(grenades, grenadeCount);
}

CChunk* CFire::takeChunk() {
    return takeCounted(chunks, chunkCount);
}

CSteamJet* CFire::takeSteamJet() {
    return takeRing(steamJets, steamJetCursor);
}

CMuzzleFlash* CFire::takeMuzzleFlash() {
    return takeRing(muzzleFlashes, muzzleFlashCursor);
}

CExplosion* CFire::takeExplosion() {
    return takeRing(explosions, explosionCursor);
}

CShell* CFire::takeShell() {
    return takeRing(shells, shellCursor);
}

CBullet* CFire::takeBullet() {
    return takeRing(bullets, bulletCursor);
}

CLightning* CFire::takeLightning() {
    return takeRing(lightning, lightningCursor);
}

// ---- stand-ins until the pools' own passes ----

void CFire::reset() {
}

void CFire::update() {
}

void CFire::cacheTextures() {
}

void CFire::renderOpaque() {
}

void CFire::renderTransparent() {
}

void CFire::drawSprite(const CVector&, STextureRef*, int32_t, float, float, int32_t, int32_t, uint32_t, int32_t,
                       int32_t, int32_t) {
}

void CFire::flushSprites() {
}

void CFire::createCrater() {
}

void CFire::createFlamesFromGun() {
}

void CFire::createLightningBolt() {
}
