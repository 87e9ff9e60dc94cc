// The effects system: the pools of every effect, their update, drawing, models and textures.
#include "core/effects/fire.h"

#include "core/anim/CKeyFramedModelInstance.h"
#include "core/effects/bullet.h"
#include "core/effects/chunk.h"
#include "core/effects/debris.h"
#include "core/effects/explosion.h"
#include "core/effects/grenade.h"
#include "core/effects/muzzleFlash.h"
#include "core/effects/prelitVertex.h"
#include "core/effects/shell.h"
#include "core/effects/steamJet.h"
#include "core/game/sound.h"
#include "core/world/lightning.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Keeps all effects in fixed static pools and moves and draws them frame by frame. The take
// functions hand out entries, update steps the live ones and packs debris and chunks, and the two
// render passes draw what is left. Sprites from steam and debris gather in one shared batch, which
// drawSprite fills and flushSprites sends out whenever the texture or blend mode changes or the
// room runs out. renderTransparent must set the camera rotation before sprites are built, and must
// flush before it restores the render state.
CFire gFireInstance;
}  // namespace

// Initialised with a constant address, so the pointer is already set while other files' start-up
// code runs.
CFire* gFire = &gFireInstance;

// Used entries fill the front of the pool, below debrisCount. Packing moves them, so a pointer to
// an entry does not stay with its particle across an update.
CDebris CFire::debris[kMaxDebris];
int32_t CFire::debrisCount = 0;
CGrenade CFire::grenades[kMaxGrenades];
// The update leaves grenades in their slots, and the loops go over the whole pool by life, so this
// count only steers which slot is handed out next.
int32_t CFire::grenadeCount = 0;
CSteamJet CFire::steamJets[kMaxSteamJets];
// A ring cursor is the slot to be taken next, not a number of live entries; liveness is read from
// the entries themselves.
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
// Positions packed from index 0, rebuilt in each update; only the first liveGrenadeCount are
// current.
CVector CFire::liveGrenades[kMaxGrenades];
// Points into the debris pool and is rebuilt in each transparent pass, since the next update may
// swap the entries it points to.
CDebris* CFire::debrisDrawList[kMaxDebris];
int32_t CFire::debrisDrawCount = 0;
// Fetched in the opaque pass only; the transparent pass works with the value left there.
CVector CFire::cameraPosition = {0.0f, 0.0f, 0.0f};
CMatrix CFire::cameraRotation;

// Each waiting sprite adds four vertices and six indices. The two counts must grow and be cleared
// together, as the indices are counted from the start of the vertex buffer.
int32_t CFire::spriteVertexCount = 0;
int32_t CFire::spriteIndexCount = 0;
int32_t CFire::spriteDestBlend = 0;
STextureRef* CFire::spriteTexture = nullptr;
// The flags the waiting batch will be drawn with, copied from spriteRenderFlags when its first
// sprite arrives. Changing spriteRenderFlags does not flush, so it takes effect with the next
// batch.
int32_t CFire::spriteBatchRenderFlags = 64;
uint16_t CFire::spriteIndices[kSpriteIndexCapacity];
int32_t CFire::spriteRenderFlags = 64;
// When 0, sprites keep the alpha of their colour however deep in fog they are.
int32_t CFire::spriteFogFade = 1;

int32_t CFire::flyBySounds[kFireSoundSlots] = {};
int32_t CFire::ricochetSounds[kFireSoundSlots] = {};
int32_t CFire::ricochetCursor = 0;
int32_t CFire::shellSounds[kFireSoundSlots] = {};

int32_t CFire::flamesFromGunWarned = 0;
int32_t CFire::lightningBoltWarned = 0;

// By debris type; the last entry is the empty "no debris" reference.
STextureRef CFire::debrisTextures[kDebrisTextureCount] = {
    {kTextureRefTag, 0, "flak256.TIF"},      {kTextureRefTag, 0, "WOODSTRIP1.TIF"},
    {kTextureRefTag, 0, "rockstrip1.tif"},   {kTextureRefTag, 0, "feathstrip1.tif"},
    {kTextureRefTag, 0, "METALSTRIP1.TIF"},  {kTextureRefTag, 0, "GLASSSTRIP1.TIF"},
    {kTextureRefTag, 0, "BRICKSTRIP1.TIF"},  {kTextureRefTag, 0, "gutstrip1.tif"},
    {kTextureRefTag, 0, "flameball.tif"},    {kTextureRefTag, 0, "flameball2.tif"},
    {kTextureRefTag, 0, "explosion4.tif"},   {kTextureRefTag, 0, "DUSTSTRIP1.TIF"},
    {kTextureRefTag, 0, "DUSTSTRIP1.TIF"},   {kTextureRefTag, 0, "sparky.TIF"},
    {kTextureRefTag, 0, "flameball2.tif"},   {kTextureRefTag, 0, "DUSTSTRIP1.TIF"},
    {kTextureRefTag, 0, "DUSTSTRIP1.TIF"},   {kTextureRefTag, 0, "duststrip1.TIF"},
    {kTextureRefTag, 0, "eyefx.TIF"},        {kTextureRefTag, 0, "DUSTSTRIP1.TIF"},
    {kTextureRefTag, 0, "flamestrip3.tif"},  {kTextureRefTag, 0, "stmpfstrip1.tif"},
    {kTextureRefTag, 0, "flak4256.TIF"},     {kTextureRefTag, 0, "flak4256.TIF"},
    {kTextureRefTag, 0, "fireball.tif"},     {kTextureRefTag, 0, "splash.TIF"},
    {kTextureRefTag, 0, "flamestrip3.TIF"},  {kTextureRefTag, 0, "flamestrip3.TIF"},
    {kTextureRefTag, 0, ""},
};
STextureRef CFire::steamTexture = {kTextureRefTag, 0, "steamstrip1.TIF"};
STextureRef CFire::blastTexture = {kTextureRefTag, 0, "BLAST1.TIF"};
STextureRef CFire::blastCrackTexture = {kTextureRefTag, 0, "BLASTCRACK.TIF"};
STextureRef CFire::lightningTexture = {kTextureRefTag, 0, "LBOLT2.TIF"};

namespace {

// A model instance carrying its name from start-up; the model is fetched by cacheTextures.
CKeyFramedModelInstance namedInstance(const char* const name) {
    CKeyFramedModelInstance instance;
    instance.setName(name);
    return instance;
}

}  // namespace

CKeyFramedModelInstance& CFire::flashModel() {
    // A local static is built at the first call, so the model can be used even by code that runs
    // before this file's own start-up.
    static CKeyFramedModelInstance instance = namedInstance("newflash.smf");
    return instance;
}

CKeyFramedModelInstance& CFire::bulletModel() {
    static CKeyFramedModelInstance instance = namedInstance("bullet.smf");
    return instance;
}

CKeyFramedModelInstance& CFire::bulletTrailModel() {
    static CKeyFramedModelInstance instance = namedInstance("bullettrail.smf");
    return instance;
}

CKeyFramedModelInstance& CFire::missileModel() {
    static CKeyFramedModelInstance instance = namedInstance("pansc_missle.smf");
    return instance;
}

CKeyFramedModelInstance& CFire::grenadeModel() {
    static CKeyFramedModelInstance instance = namedInstance("tatermasher.smf");
    return instance;
}

CKeyFramedModelInstance& CFire::dynamiteModel() {
    static CKeyFramedModelInstance instance = namedInstance("dynamite.smf");
    return instance;
}

// ---- pool entries ----

namespace {

// Counted pools: the entry past the live ones, or a random one when full.
template <typename T, int32_t N>
T* takeCounted(T (&pool)[N], int32_t& count) {
    if (count < N) {
        // The slot counts as used from now on but keeps its old contents. The caller has to make
        // it live before the next update, or the packing drops it again.
        return &pool[count++];
    }
    // The count stays at N and a running effect is overwritten, so a full pool still yields an
    // entry and never null.
    return &pool[randomNumber() % N];
}

// Ring pools: the entry at the cursor, which then advances and wraps.
template <typename T, int32_t N>
T* takeRing(T (&pool)[N], int32_t& cursor) {
    // Brings a cursor outside the array back to the first entry before it is used as an index.
    if (cursor < 0 || cursor >= N) {
        cursor = 0;
    }
    // This is the entry taken longest ago, live or not, so the caller must set every field it
    // relies on. With four entries and the cursor at 3, entry 3 is returned and the cursor goes to
    // 0.
    T* entry = &pool[cursor];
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


// ---- start-up and reset ----

namespace {

const CVector kOrigin{0.0f, 0.0f, 0.0f};
// Tied to the factor 0.5 in the transparent pass, which turns two seconds left into alpha 1;
// change both together.
constexpr float kChunkFadeSeconds = 2.0f;

// Swaps two entries of a counted pool. Particles are copied by their constructor, which leaves an
// attached sound behind, so each sound is attached again to the storage its particle now has.
template <typename T>
void exchangeEntries(T& a, T& b) {
    // Happens when the dead entry is the last used one. Going on would destroy the entry and then
    // copy from it.
    if (&a == &b) {
        return;
    }
    // Read before anything is destroyed, because neither handle can be fetched from its particle
    // afterwards.
    const int32_t soundA = a.soundHandle;
    const int32_t soundB = b.soundHandle;
    // The copy bridges the exchange: each slot is destroyed before a new particle is constructed
    // in its storage.
    const T held(a);
    a.~T();
    new (&a) T(b);
    b.~T();
    new (&b) T(held);
    // The handles cross over, since the particle that was in b now lives in a. Zero means there is
    // no sound to attach.
    if (soundB != 0) {
        a.attachSound(soundB);
    }
    if (soundA != 0) {
        b.attachSound(soundA);
    }
}

// Adds what the renderer counted since the pass began to the fire's own counts.
void addDrawnCounts(const int32_t trianglesBefore, const int32_t verticesBefore) {
    if (gFire != nullptr) {
        gFire->polygonCount += CMini3D::statTriangles - trianglesBefore;
        gFire->vertexCount += CMini3D::statVertices - verticesBefore;
    }
}

// Particles of equal kind have no fixed order among themselves, because std::sort is not stable.
bool byRenderKind(const CDebris* const a, const CDebris* const b) {
    return a->renderKind < b->renderKind;
}

// Start-up: every pool element, model instance and texture reference above is built; the pools
// are then emptied as a reset does.
struct SFireStartUp {
    SFireStartUp() {
        CFire::flashModel();
        CFire::bulletModel();
        CFire::bulletTrailModel();
        CFire::missileModel();
        CFire::grenadeModel();
        CFire::dynamiteModel();
        gFireInstance.reset();
    }
};
// Defined after the pools, so they are constructed before the reset in its constructor touches
// them.
const SFireStartUp fireStartUp;

}  // namespace

// Returns the pools to idle without destroying an entry. Counts and cursors go to zero, and
// entries found by a life, intensity or active test have that value cleared, as the loops would
// otherwise still pick them up.
void CFire::reset() {
    muzzleFlashCursor = 0;
    for (CMuzzleFlash& flash : muzzleFlashes) {
        flash.life = 0.0f;
    }
    explosionCursor = 0;
    for (CExplosion& explosion : explosions) {
        explosion.intensity = 0.0f;
        // A pending damage pass would hurt the next mission's actors at the old centre.
        explosion.damagePending = 0;
    }
    shellCursor = 0;
    for (CShell& shell : shells) {
        shell.clearCollision();
    }
    debrisCount = 0;
    for (CDebris& entry : debris) {
        entry.clearCollision();
    }
    grenadeCount = 0;
    for (CGrenade& grenade : grenades) {
        grenade.clearCollision();
    }
    steamJetCursor = 0;
    for (CSteamJet& jet : steamJets) {
        jet.clearCollision();
    }
    chunkCount = 0;
    for (CChunk& chunk : chunks) {
        chunk.clearCollision();
    }
    bulletCursor = 0;
    for (CBullet& bullet : bullets) {
        bullet.active = 0;
    }
    lightningCursor = 0;
    for (CLightning& bolt : lightning) {
        bolt.middle.zero();
        bolt.start.zero();
        bolt.end.zero();
        bolt.side.zero();
        bolt.startHalfWidth = 0.0f;
        bolt.endHalfWidth = 0.0f;
        bolt.life = 0.0f;
        bolt.active = 0;
    }
}

// ---- the frame ----

void CFire::update() {
    // A dead entry takes the last used one's place, which is handled in the same pass; entries
    // made meanwhile at the end of the used range are handled too.
    int32_t i = 0;
    // The count is read again on each turn, so debris added by another particle's update is
    // stepped in this same pass.
    while (i < debrisCount) {
        // Written as a negation so that a life that is not a number also counts as dead.
        if (!(debris[i].life > 0.0f)) {
            --debrisCount;
            // The index stays put, because the entry swapped in has not been looked at yet. With
            // five used and entry 1 dead, the count drops to 4, entries 1 and 4 change places and
            // entry 1 is tested again.
            exchangeEntries(debris[i], debris[debrisCount]);
        } else {
            // A particle whose life ends in this call keeps its place until the next update, which
            // is why the drawing tests life again.
            debris[i].update();
            ++i;
        }
    }
    for (CSteamJet& jet : steamJets) {
        if (jet.life > 0.0f) {
            jet.update();
        }
    }
    int32_t j = 0;
    while (j < chunkCount) {
        if (chunks[j].alive != 0) {
            chunks[j].update();
            ++j;
        } else {
            --chunkCount;
            // As with debris, the chunk moved in is handled on the next turn at the same index.
            exchangeEntries(chunks[j], chunks[chunkCount]);
        }
    }
    for (CMuzzleFlash& flash : muzzleFlashes) {
        if (flash.life > 0.0f) {
            flash.update();
        }
    }
    for (CExplosion& explosion : explosions) {
        // Called without a test, since an explosion whose light is already out can still have its
        // damage pending.
        explosion.update();
    }
    for (CShell& shell : shells) {
        shell.update();
    }
    for (CBullet& bullet : bullets) {
        if (bullet.active != 0) {
            bullet.update();
        }
    }
    // Everything updated before this point saw last frame's list; during the loop it holds just
    // the grenades already stepped.
    liveGrenadeCount = 0;
    for (CGrenade& grenade : grenades) {
        if (grenade.life > 0.0f) {
            grenade.update();
            // Recorded after the step, so the position is the new one, and a grenade that ends in
            // this step is still listed for this frame. One entry per grenade at most, so the
            // array cannot overflow.
            liveGrenades[liveGrenadeCount++] = grenade.position;
        }
    }
    for (CLightning& bolt : lightning) {
        if (bolt.active != 0) {
            bolt.update();
        }
    }
}

bool CFire::isChunkSolid(const CChunk& chunk) {
    // A negative timer means no removal is running. So -1 and 3 are both solid, while 1.2 is not.
    return chunk.alive != 0 && (chunk.removalTimer < 0.0f || chunk.removalTimer > kChunkFadeSeconds);
}

bool CFire::isChunkFading(const CChunk& chunk) {
    // The lower bound keeps chunks without a running removal out of the blended pass.
    return chunk.alive != 0 && chunk.removalTimer >= 0.0f && chunk.removalTimer < kChunkFadeSeconds;
}

void CFire::renderOpaque() {
    // The renderer's counters are running totals, so the pass remembers where they stood and adds
    // the difference at the end.
    const int32_t trianglesBefore = CMini3D::statTriangles;
    const int32_t verticesBefore = CMini3D::statVertices;
    CMini3D::getCameraPosition(cameraPosition);
    CMini3D::enableClipping();

    for (int32_t j = 0; j < chunkCount; ++j) {
        if (isChunkSolid(chunks[j])) {
            chunks[j].render();
        }
    }
    for (CShell& shell : shells) {
        shell.render();
    }

    // The models drawn above may leave their own blending behind; what follows this pass starts
    // from opaque settings.
    CMini3D::setAlpha(1.0f);
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    addDrawnCounts(trianglesBefore, verticesBefore);
}

void CFire::renderTransparent() {
    const int32_t trianglesBefore = CMini3D::statTriangles;
    const int32_t verticesBefore = CMini3D::statVertices;
    CMini3D::enableClipping();
    CVector cameraAngles;
    CMini3D::getCameraAngles(cameraAngles);
    // drawSprite reads its right and up axes from this matrix, so it must be current before steam
    // or debris is rendered.
    cameraRotation.setAngles(cameraAngles);

    for (CBullet& bullet : bullets) {
        if (bullet.active != 0) {
            bullet.render();
        }
    }

    bool fadedChunk = false;
    for (int32_t j = 0; j < chunkCount; ++j) {
        if (isChunkFading(chunks[j])) {
            // Alpha follows the time left: 1.2 seconds give 0.6, and the chunk fades out as the
            // timer nears zero.
            CMini3D::setAlpha(chunks[j].removalTimer * 0.5f);
            CMini3D::enableAlphaBlend();
            CMini3D::setDestBlend(0);
            chunks[j].render();
            fadedChunk = true;
        }
    }
    // The grenades after them are solid models.
    if (fadedChunk) {
        CMini3D::setAlpha(1.0f);
        CMini3D::disableAlphaBlend();
    }

    for (CGrenade& grenade : grenades) {
        if (grenade.life > 0.0f) {
            grenade.render();
        }
    }
    for (CLightning& bolt : lightning) {
        if (bolt.active != 0) {
            bolt.render();
        }
    }

    // Sprite corners are computed in world space, so the model position must be the origin. The
    // renderer's fog is off because drawSprite puts the fog into the sprite's alpha.
    CMini3D::setModelPosition(kOrigin);
    CMini3D::disableFog();
    CMini3D::enableAlphaBlend();
    CMini3D::setRenderFlags(64);
    for (CSteamJet& jet : steamJets) {
        if (jet.life > 0.0f) {
            jet.render();
        }
    }
    CMini3D::enableFog();
    CMini3D::setRenderFlags(kDefaultRenderFlags);

    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    for (CMuzzleFlash& flash : muzzleFlashes) {
        if (flash.life > 0.0f) {
            flash.render();
        }
    }

    debrisDrawCount = 0;
    for (int32_t i = 0; i < debrisCount; ++i) {
        // Leaves out particles that died in the last update and are still waiting to be packed
        // away.
        if (debris[i].life > 0.0f) {
            debrisDrawList[debrisDrawCount++] = &debris[i];
        }
    }
    if (debrisDrawCount > 0) {
        // Sprites sharing a texture follow each other and go out in one list.
        if (debrisDrawCount > 1) {
            std::sort(debrisDrawList, debrisDrawList + debrisDrawCount, byRenderKind);
        }
        CMini3D::setModelPosition(kOrigin);
        CMini3D::disableFog();
        CMini3D::enableAlphaBlend();
        CMini3D::setRenderFlags(64);
        for (int32_t i = 0; i < debrisDrawCount; ++i) {
            debrisDrawList[i]->render();
        }
        // Sends out the last batch, which no later sprite would push out. It must come before the
        // state is restored, since the flush sets fog, blend and flags itself.
        flushSprites();
        CMini3D::enableFog();
        CMini3D::setRenderFlags(kDefaultRenderFlags);
        CMini3D::setDestBlend(0);
        CMini3D::disableAlphaBlend();
    } else {
        // The steam sprites still wait in the batch; the flush leaves its own state behind, which
        // the drawing after this pass must not inherit.
        const bool waiting = spriteIndexCount >= 3;
        flushSprites();
        // The flag was taken before the flush, which sets the index count to zero. With nothing
        // waiting, the flush changes no state and there is nothing to restore.
        if (waiting) {
            CMini3D::enableFog();
            CMini3D::setRenderFlags(kDefaultRenderFlags);
        }
    }

    CMini3D::setAlpha(1.0f);
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    addDrawnCounts(trianglesBefore, verticesBefore);
}

// ---- the sprite batch ----

void CFire::drawSprite(const CVector& position, STextureRef* const texture, const int32_t frame, const float size,
                       const float roll, const int32_t gridWidth, const int32_t gridHeight, const uint32_t colour,
                       const int32_t blendMode, const int32_t flipU, const int32_t flipV) {
    // Vertices go straight into the renderer's own buffer; without one the sprite is dropped and
    // the batch stays as it was.
    SVertexD3DL* const buffer = reinterpret_cast<SVertexD3DL*>(CMini3D::vertexBuffer);
    if (buffer == nullptr) {
        return;
    }
    // A batch has one texture and one blend mode, so a change of either sends it out first. There
    // is no separate check for the indices: kSpriteIndexCapacity has to be at least one and a half
    // times the vertex capacity.
    if (spriteVertexCount + 4 >= kSpriteVertexCapacity || blendMode != spriteDestBlend || texture != spriteTexture) {
        flushSprites();
    }
    // Also true right after the flush above, so the new batch takes its settings from this sprite.
    if (spriteVertexCount == 0) {
        spriteDestBlend = blendMode;
        spriteTexture = texture;
        spriteBatchRenderFlags = spriteRenderFlags;
    }

    // Sprites fade into the fog through their alpha; a point the fog cannot be measured at is hidden.
    int32_t k = 255;
    if (spriteFogFade != 0) {
        const float clear = (1.0f - CMini3D::getFogAmount(position)) * 255.0f;
        // The comparisons bound the value before the conversion, and one that is not a number ends
        // up as 0. A fog amount of 0.25 gives 191.
        k = clear > 0.0f ? (clear < 255.0f ? static_cast<int32_t>(clear) : 255) : 0;
    }
    // Dividing by 256 keeps the result within a byte but rounds down: 255 times 255 gives 254, and
    // a colour alpha of 128 with a factor of 191 gives 95.
    const uint32_t alpha = ((colour >> 24) * static_cast<uint32_t>(k)) / 256u;
    const uint32_t shade = (alpha & 0xFFu) << 24 | (colour & 0x00FFFFFFu);

    // A grid without cells would divide by zero: it counts as one cell.
    const int32_t a = std::max(gridWidth, 1);
    const int32_t b = std::max(gridHeight, 1);
    // Here b, taken from gridHeight, is the number of cells along u, and a, from gridWidth, the
    // number along v. With b 4 and a 2, frame 5 is column 1 of row 1: u from 0.25 to 0.5 and v
    // from 0.5 to 1.
    float ua = static_cast<float>(frame % b) / static_cast<float>(b);
    float ub = ua + 1.0f / static_cast<float>(b);
    float va = static_cast<float>(frame / b) / static_cast<float>(a);
    float vb = va + 1.0f / static_cast<float>(a);
    // Swapping the two edges mirrors the picture inside its cell while the corners stay in place.
    if (flipU != 0) {
        std::swap(ua, ub);
    }
    if (flipV != 0) {
        std::swap(va, vb);
    }

    // These are the camera's sideways and upward axes in world space; a quad spanned by them faces
    // the camera from any direction.
    const CVector right{cameraRotation.m[0], cameraRotation.m[3], cameraRotation.m[6]};
    const CVector up{cameraRotation.m[1], cameraRotation.m[4], cameraRotation.m[7]};
    const float s = std::sin(roll);
    const float c = std::cos(roll);
    // p and q are the half-edges of the quad, at right angles and each as long as size, so size 2
    // gives a square of side 4. At roll 0 they lie along right and up.
    const CVector p = (right * c + up * s) * size;
    const CVector q = (up * c - right * s) * size;

    const int32_t n = spriteVertexCount;
    // The corners go round the quad, starting at plus p plus q. The texture edges must keep this
    // pairing, or the picture is twisted.
    setPrelitVertex(buffer[n], position + p + q, shade, ub, va);
    setPrelitVertex(buffer[n + 1], position - p + q, shade, ua, va);
    setPrelitVertex(buffer[n + 2], position - p - q, shade, ua, vb);
    setPrelitVertex(buffer[n + 3], position + p - q, shade, ub, vb);
    uint16_t* const indices = spriteIndices + spriteIndexCount;
    // Two triangles share the diagonal from corner n + 3 to corner n + 1 and run in the same
    // direction round the quad, so culling treats both alike.
    indices[0] = static_cast<uint16_t>(n + 3);
    indices[1] = static_cast<uint16_t>(n + 2);
    indices[2] = static_cast<uint16_t>(n + 1);
    indices[3] = static_cast<uint16_t>(n + 3);
    indices[4] = static_cast<uint16_t>(n + 1);
    indices[5] = static_cast<uint16_t>(n);
    spriteVertexCount += 4;
    spriteIndexCount += 6;
}

void CFire::flushSprites() {
    SVertexD3DL* const buffer = reinterpret_cast<SVertexD3DL*>(CMini3D::vertexBuffer);
    // With no full triangle waiting, the render state is left untouched.
    if (spriteIndexCount >= 3 && buffer != nullptr) {
        if (spriteTexture != nullptr) {
            selectTexture(spriteTexture, 0);
        } else {
            // A batch without a texture must clear the stage, or it would be drawn with whatever
            // was selected before.
            deselectTexture(0);
        }
        CMini3D::setDestBlend(spriteDestBlend);
        CMini3D::setRenderFlags(spriteBatchRenderFlags);
        CMini3D::disableFog();
        CMini3D::polyList(buffer, spriteVertexCount, spriteIndices, spriteIndexCount / 3);
    }
    // Cleared even when nothing could be drawn, so that the next sprite starts a fresh batch with
    // its own texture and blend mode.
    spriteVertexCount = 0;
    spriteIndexCount = 0;
}

// ---- resources ----

namespace {

void preloadModel(CKeyFramedModelInstance& instance, const char* const name) {
    instance.setName(name);
    instance.preCache();
}

}  // namespace

void CFire::cacheTextures() {
    debugPrint("CFire::cacheTextures() {\n");
    preloadModel(bulletModel(), "bullet.smf");
    preloadModel(bulletTrailModel(), "bullettrail.smf");
    preloadModel(missileModel(), "pansc_missle.smf");
    gSound.cacheSamples("bullet-by?.wav");
    preloadModel(grenadeModel(), "tatermasher.smf");
    preloadModel(dynamiteModel(), "dynamite.smf");
    // Textures are selected without drawing anything, and the selection on stage 0 is replaced
    // each time; later drawing has to select its own.
    for (STextureRef& texture : debrisTextures) {
        selectTexture(&texture, 0);
    }
    selectTexture(&steamTexture, 0);
    preloadModel(flashModel(), "newflash.smf");
    selectTexture(&blastTexture, 0);
    selectTexture(&blastCrackTexture, 0);
    selectTexture(&lightningTexture, 0);
    debugPrint("} CFire::cacheTextures()\n");
}

// ---- legacy operations ----

void CFire::createCrater() {
    FATAL_ERROR("CFire::createCrater - Need to fix me");
}

void CFire::createFlamesFromGun() {
    // reset does not clear this flag, so the message appears once however many missions follow.
    if (flamesFromGunWarned == 0) {
        flamesFromGunWarned = 1;
        debugPrint("WARNING: CFire::createFlamesFromGun called.  This is a legacy function; ignored\n");
    }
}

void CFire::createLightningBolt() {
    // Has its own flag, so a warning about the gun flames does not silence this one.
    if (lightningBoltWarned == 0) {
        lightningBoltWarned = 1;
        debugPrint("WARNING: CFire::createLightningBolt called.  This is a legacy function; ignored\n");
    }
}
