#pragma once
#include "support/CBoundingBox3D.h"
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <cstdint>

class CCollisionInfo;

// One hit handed to an actor's takeDamage.
struct SDamageInfo {
    int32_t type = 0;
    float amount = 0.0f;
    // Where the damage came from (area damage: the start or centre of its shape).
    CVector position = {0.0f, 0.0f, 0.0f};
    // Where the hit landed, in the victim's own frame.
    CVector hitPoint = {0.0f, 0.0f, 0.0f};
    // What the victim reports having taken.
    float dealtAmount = 0.0f;
};

constexpr int32_t kMaxActorRooms = 8;

// The actor base: the part the world uses to link actors into the BSP and to query them.
class CBraskActor {
public:
    CVector position = {0.0f, 0.0f, 0.0f};
    CMatrix rotation = CMatrix().setIdentity();
    float boundRadius = 0.0f;
    CVector worldCenter = {0.0f, 0.0f, 0.0f};
    CBoundingBox3D box = {{-4.0f, 0.0f, -4.0f}, {4.0f, 8.0f, 4.0f}};
    // The BSP node whose actor list holds the actor; -1 when not linked.
    int32_t worldNode = -1;
    CBraskActor** worldBackLink = nullptr;
    CBraskActor* worldNext = nullptr;
    int32_t room = -1;
    int32_t roomCount = 0;
    int32_t rooms[kMaxActorRooms] = {};
    // Takes the actor out of the collision walk.
    int32_t noCollision = 0;
    int32_t renderMain = 1;
    int32_t renderSecond = 0;

    CBraskActor();
    virtual ~CBraskActor();
    CBraskActor(const CBraskActor&) = delete;
    CBraskActor& operator=(const CBraskActor&) = delete;

    // Whether the actor stands in a room seen this frame.
    virtual int32_t isVisible();
    // A projectile, attack or damage query against the actor; the base is never hit.
    virtual bool hitTest(CCollisionInfo& query);
    virtual void takeDamage(SDamageInfo& damage);
    virtual void alertNear(const CVector& point, float radius);

    // Recomputes boundRadius and worldCenter from box, position and rotation.
    void updateBounds();
    void unlinkFromWorld();
};

// Actor classes the drawing order singles out.
class CWaterActor : public CBraskActor {};
class CGlass : public CBraskActor {};
