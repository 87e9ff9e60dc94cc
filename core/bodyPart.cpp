#include "core/bodyPart.h"

namespace {
FBodyPartSpawner bodyPartSpawner = nullptr;
}  // namespace

void setBodyPartSpawner(const FBodyPartSpawner spawner) {
    bodyPartSpawner = spawner;
}

// Stand-ins until the body-part pool lands: no body part is ever handed out.
CBodyPart* spawnBodyPart(const CVector& position, const CVector& orientation, const CVector* const velocity,
                         CBraskActor* const owner, const int32_t flags) {
    if (bodyPartSpawner != nullptr) {
        return bodyPartSpawner(position, orientation, velocity, owner, flags);
    }
    (void)position;
    (void)orientation;
    (void)velocity;
    (void)owner;
    (void)flags;
    return nullptr;
}

void CBodyPart::dismemberFrom(CBodyPart* const bodyPart, CDeformableModelInstance* const instance, const int32_t part) {
    (void)bodyPart;
    (void)instance;
    (void)part;
}

void CBodyPart::launch(CBodyPart* const bodyPart) {
    (void)bodyPart;
}

void CBodyPart::attachSound(CBodyPart* const bodyPart, const int32_t handle) {
    (void)bodyPart;
    (void)handle;
}


// Stand-ins until the body-part pool lands: there is nothing to reset or move.
void resetBodyParts() {
}

void updateBodyParts(const float dt) {
    (void)dt;
}

namespace {
FBodyPartBlast bodyPartBlast = nullptr;
}  // namespace

void setBodyPartBlast(const FBodyPartBlast blast) {
    bodyPartBlast = blast;
}

void blastBodyParts(const CVector& centre, const float radius) {
    if (bodyPartBlast != nullptr) {
        bodyPartBlast(centre, radius);
    }
}

// Stand-in until the body-part pool is built: there are no body parts to draw.
void renderBodyParts() {
}

