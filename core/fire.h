#pragma once
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <cstdint>

struct SDamageInfo;
class CBraskActor;
class C3DModel;

// The projectile and explosion pools, drawn with the solid geometry and after the water.
class CFire {
public:
    // Empties every pool.
    void reset();
    static void renderOpaque();
    static void renderTransparent();
    // Chunks resting on faces that were just switched off fall again.
    virtual void dropChunksOnHiddenFaces();
    // Once a frame in the world update: projectiles and explosions advance.
    void update();
    // ---- texture caching before play (stand-in until the pools' own caching) ----
    void cacheTextures();
    // An explosion of the size at the position; the second magnitude scales its damage.
    virtual ~CFire() = default;
    virtual void createExplosion(const CVector& position, float size, float magnitude, int32_t genericDamage,
                         const CVector& motion);
    // One debris particle of the type at the position; the velocity is copied. The value after
    // the colour is not used.
    // A grenade from the pool of 10: start, launch vector, hit record, fuse seconds, kind.
    virtual void createGrenade(const CVector& start, const CVector& launch, const SDamageInfo& hit, float fuse,
                               int32_t kind);
    // The next of 100 bullets (a ring) from start along the direction; the hit record is copied.
    virtual void createBullet(const CVector& start, const CVector& direction, const SDamageInfo& hit);
    // The next of 20 muzzle flashes (0.05 s each) at the position with the weapon's rotation.
    virtual void createMuzzleFlash(const CVector& position, const CMatrix& rotation, CBraskActor* owner);
    // An ejected shell (ring of 50) when within range of the camera.
    virtual void createShell(const CVector& position, const CVector& angles, const CVector& launch,
                             C3DModel* model);
    // A water splash at the position, larger with the strength.
    virtual void createSplash(const CVector& position, float strength);
    virtual void createDebris(const CVector* position, const CVector* velocity, int32_t type, float size,
                              int32_t trailFlag, float life, uint32_t colour, float unused, int32_t reverseFlag);
};

extern CFire* gFire;
