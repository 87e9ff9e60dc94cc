#pragma once

// The gore and blood pools.
void initGorePools();
void freeGorePools();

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
};

// A body part from the pool placed at the position, or null.
CBodyPart* spawnBodyPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                         CBraskActor* owner, int32_t flags);
