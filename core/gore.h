#pragma once
#include "support/CVector.h"

#include <cstdint>

class CInStream;
class COutStream;
class CBraskActor;
class CDeformableModelInstance;

// The gore and blood pools.
void initGorePools();
void freeGorePools();

// A severed part of a skinned model flying free.
class CBodyPart {
public:
    // Copies one part of the instance's model and its current bone matrices.
    static void dismemberFrom(CBodyPart* bodyPart, CDeformableModelInstance* instance, int32_t part);
    static void launch(CBodyPart* bodyPart);
    // The sound of the handle follows the flying part from now on.
    static void attachSound(CBodyPart* bodyPart, int32_t handle);
};

// A body part from the pool placed at the position, or null.
CBodyPart* spawnBodyPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                         CBraskActor* owner, int32_t flags);
// What spawnBodyPart hands out while installed (tests watch the severing through it); null: the pool.
using FBodyPartSpawner = CBodyPart* (*)(const CVector& position, const CVector& orientation, const CVector* velocity,
                                       CBraskActor* owner, int32_t flags);
void setBodyPartSpawner(FBodyPartSpawner spawner);

// The one gore object: particles, splats and body parts.
class CGore {
public:
    // Removes every particle, splat and body part.
    void reset();
    // Splats on faces that were just switched off go.
    void removeSplatsOnHiddenFaces();
    // The gore keeps nothing in mission files or save games: both read and write nothing.
    void loadState(CInStream& in);
    void saveState(COutStream& out);
    // Blood splats, and the particles drawn after the water.
    void renderSplats();
    void renderParticles();
    // Once a frame in the world update: particles fly and splats age.
    void update();
    void cacheTextures();

    // ---- the splat store's share of start-up, shutdown, reset and the frame update ----
    void initSplatBuffers();
    void freeSplatBuffers();
    void resetSplats();
    // Blood pools grow towards their full size.
    void growBloodPools(float step);

    // Blood the heroine's motion events make; virtual so that tests can record them.
    virtual ~CGore() = default;
    // True when a blood pool lies near the point.
    virtual bool isNearBloodPool(const CVector& point);
    virtual void addBloodyFootprint(const CVector& point, const CVector& angles);
    // velocity null: a random upward launch. Nothing for blood type 0.
    virtual void spawnBloodParticle(const CVector& position, const CVector* velocity, int32_t bloodType);
    // A decal at the position facing along the normal (4 and 5: the right and left blade marks).
    virtual void addSplat(const CVector& position, const CVector& normal, int32_t type);
    // Sprays count particles (at most 20 go) in a cone round the direction, its length their speed;
    // nothing for blood type 0.
    virtual void sprayBlood(const CVector& position, const CVector& direction, int32_t count, int32_t bloodType);
    virtual void spawnBloodMist(const CVector& position, int32_t bloodType);
    // ---- asked by a respawning enemy ----
    // Removes every blood splat whose centre lies within 1 unit of the point.
    virtual void clearSplatsNear(const CVector& point);
    // ---- asked by a dead person ----
    // A blood pool on the floor below the point.
    virtual void createBloodPool(const CVector& position, int32_t bloodType);
};

extern CGore* gGore;
