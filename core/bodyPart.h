#pragma once
#include "support/CVector.h"

#include <cstdint>

class CBraskActor;
class CDeformableModelInstance;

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

// Draws every live body part (the body-part pool's drawing).
void renderBodyParts();
// The body-part pool's reset and frame update.
void resetBodyParts();
void updateBodyParts(float dt);
// Loose body parts within the radius of a blast fly away from its centre.
void blastBodyParts(const CVector& centre, float radius);
// What blastBodyParts runs while installed (tests watch the blasts through it); null: the pool.
using FBodyPartBlast = void (*)(const CVector& centre, float radius);
void setBodyPartBlast(FBodyPartBlast blast);
