#pragma once
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <cstdint>

struct SDamageInfo;
struct STextureRef;
class CBraskActor;
class C3DModel;
class CSimpleModel;
class CWeapon;
class CKeyFramedModelInstance;
class CDebris;
class CGrenade;
class CSteamJet;
class CChunk;
class CMuzzleFlash;
class CExplosion;
class CShell;
class CBullet;
class CLightning;

constexpr int32_t kMaxDebris = 600;
constexpr int32_t kMaxGrenades = 10;
constexpr int32_t kMaxSteamJets = 64;
constexpr int32_t kMaxChunks = 256;
constexpr int32_t kMaxMuzzleFlashes = 20;
constexpr int32_t kMaxExplosions = 10;
constexpr int32_t kMaxShells = 50;
constexpr int32_t kMaxBullets = 100;
constexpr int32_t kMaxLightning = 20;
// Debris types 0..27 have textures; 28 is the empty entry and "no debris".
constexpr int32_t kDebrisTextureCount = 29;
constexpr int32_t kNoDebris = 28;
constexpr int32_t kSpriteVertexCapacity = 1024;
constexpr int32_t kSpriteIndexCapacity = kSpriteVertexCapacity / 4 * 6;
constexpr int32_t kFireSoundSlots = 3;

// Every short-lived combat and destruction effect of a mission, in fixed static pools: nothing is
// allocated while the game runs. The create operations are virtual so that tests can watch them.
class CFire {
public:
    // Polygons and vertices the two passes sent to the renderer this frame.
    int32_t polygonCount = 0;
    int32_t vertexCount = 0;

    // ---- the pools ----
    static CDebris debris[kMaxDebris];
    static int32_t debrisCount;
    static CGrenade grenades[kMaxGrenades];
    // Only grows until a reset.
    static int32_t grenadeCount;
    static CSteamJet steamJets[kMaxSteamJets];
    static int32_t steamJetCursor;
    static CChunk chunks[kMaxChunks];
    static int32_t chunkCount;
    static CMuzzleFlash muzzleFlashes[kMaxMuzzleFlashes];
    static int32_t muzzleFlashCursor;
    static CExplosion explosions[kMaxExplosions];
    static int32_t explosionCursor;
    static CShell shells[kMaxShells];
    static int32_t shellCursor;
    static CBullet bullets[kMaxBullets];
    static int32_t bulletCursor;
    static CLightning lightning[kMaxLightning];
    static int32_t lightningCursor;

    // Grenades alive after the last update (the glass reads them).
    static int32_t liveGrenadeCount;
    static CVector liveGrenades[kMaxGrenades];
    static CDebris* debrisDrawList[kMaxDebris];
    // Entries listed by the last second pass.
    static int32_t debrisDrawCount;
    // Taken at the start of the first pass; shells measure against it.
    static CVector cameraPosition;
    // Built at the start of the second pass; its first two columns are every sprite's axes.
    static CMatrix cameraRotation;

    // ---- the sprite batch ----
    static int32_t spriteVertexCount;
    static int32_t spriteIndexCount;
    static int32_t spriteDestBlend;
    static STextureRef* spriteTexture;
    // The render-flag word the batch is drawn with.
    static int32_t spriteBatchRenderFlags;
    static uint16_t spriteIndices[kSpriteIndexCapacity];
    // Read by drawSprite; the debris drawing sets them per type.
    static int32_t spriteRenderFlags;
    static int32_t spriteFogFade;

    // ---- sounds ----
    static int32_t flyBySounds[kFireSoundSlots];
    static int32_t ricochetSounds[kFireSoundSlots];
    static int32_t ricochetCursor;
    static int32_t shellSounds[kFireSoundSlots];

    // ---- models and textures ----
    static CKeyFramedModelInstance& flashModel();
    static CKeyFramedModelInstance& bulletModel();
    static CKeyFramedModelInstance& bulletTrailModel();
    static CKeyFramedModelInstance& missileModel();
    static CKeyFramedModelInstance& grenadeModel();
    static CKeyFramedModelInstance& dynamiteModel();
    static STextureRef debrisTextures[kDebrisTextureCount];
    static STextureRef steamTexture;
    static STextureRef blastTexture;
    static STextureRef blastCrackTexture;
    static STextureRef lightningTexture;

    // The legacy operations warn once a run.
    static int32_t flamesFromGunWarned;
    static int32_t lightningBoltWarned;

    virtual ~CFire() = default;

    // Empties every pool.
    void reset();
    // One frame of every pool.
    void update();
    void cacheTextures();
    // Among the solid geometry: chunks and shells.
    static void renderOpaque();
    // After the world: bullets, fading chunks, grenades, lightning, steam, flashes, debris.
    static void renderTransparent();
    // Which pass draws a chunk: the solid one while it has no removal timer or more than two
    // seconds left, the fading one in its last two seconds.
    static bool isChunkSolid(const CChunk& chunk);
    static bool isChunkFading(const CChunk& chunk);

    // ---- taking pool entries by the pools' replacement rules ----
    static CDebris* takeDebris();
    static CGrenade* takeGrenade();
    static CSteamJet* takeSteamJet();
    static CChunk* takeChunk();
    static CMuzzleFlash* takeMuzzleFlash();
    static CExplosion* takeExplosion();
    static CShell* takeShell();
    static CBullet* takeBullet();
    static CLightning* takeLightning();

    // ---- the sprite batch ----
    // grid a x b frames; the colour's alpha fades with the fog when spriteFogFade is set.
    static void drawSprite(const CVector& position, STextureRef* texture, int32_t frame, float size, float roll,
                           int32_t gridWidth, int32_t gridHeight, uint32_t colour, int32_t blendMode, int32_t flipU,
                           int32_t flipV);
    static void flushSprites();

    // ---- the effects ----
    virtual void createBullet(const CVector& position, const CVector& direction, const SDamageInfo& hit);
    // The float is ignored; the direction has no effect.
    virtual void createExplosion(const CVector& position, float radius, float strength, float unused,
                                 int32_t noDebris, const CVector& direction);
    // The velocity (may be null) is copied; the float is ignored.
    virtual void createDebris(const CVector* position, const CVector* velocity, int32_t type, float size,
                              int32_t trailFlag, float life, uint32_t colour, float unused, int32_t reverseFlag);
    virtual void createSplash(const CVector& position, float strength);
    virtual void createChunk(const CVector& position, const CVector& angles, CSimpleModel* part,
                             const CVector& velocity, float trailSize, int32_t trailType, int32_t smokeFlag,
                             uint32_t trailColour);
    // Chunks resting on faces that were just switched off fall again.
    virtual void dropChunksOnHiddenFaces();
    virtual void createShell(const CVector& position, const CVector& angles, const CVector& velocity, C3DModel* model);
    // The pointer is ignored.
    virtual void createGrenade(const CVector& position, const CVector& velocity, const void* unused, float fuse,
                               int32_t kind);
    virtual void createMuzzleFlash(const CVector& position, const CMatrix& rotation, CWeapon* owner);
    bool isMuzzleFlashActive() const;
    // The pointer, kind and value have no effect.
    virtual void createSteamJet(const CVector& position, const void* unused, int32_t kind, float value, float size);
    virtual void addLightningBolt(const CVector& start, const CVector& end, int32_t unused, float startHalfWidth,
                                  float endHalfWidth);

    // ---- legacy operations ----
    // Fatal: nothing may call it.
    void createCrater();
    // Emitters still name these two: a warning once, then nothing.
    void createFlamesFromGun();
    void createLightningBolt();
};

extern CFire* gFire;

// The effects of a bullet ending on a surface.
void createBulletImpact(const CVector& point, const CVector& normal, int32_t groundType, int32_t bulletHole);
// The debris type for material of the ground type; kNoDebris for none.
int32_t debrisTypeForGroundType(int32_t groundType);
