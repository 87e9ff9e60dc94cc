// Explosions: the blast's light, flames and the damage it does to actors within reach.
#include "core/effects/explosion.h"

#include "core/actors/actor.h"
#include "core/actors/attackTypes.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a blast from its start until its light has died away. createExplosion claims a pool entry,
// and setup stores the values and throws the flames at once, while the damage is left pending for
// a later update. Each update dims the light and, if the damage is still pending, calls
// damageActors once. That pass measures the blast's way through the rooms and scales the harm by
// the distance to each actor's box.
constexpr uint32_t kLightColour = 0xFF8040;
// Intensity lost per second: the light lasts two seconds.
constexpr float kFadeRate = 0.5f;
constexpr int32_t kMaxBlastVictims = 250;
constexpr float kBlastPull = 40.0f;
constexpr float kMinReach = 10.0f;
constexpr float kMaxReach = 100.0f;
constexpr int32_t kFlameCount = 10;
constexpr int32_t kFlameDebris = 10;
constexpr uint32_t kFlameColour = 0xFF808080u;

// Whether some room the actor occupies lies within the reach of the portal distances just spread.
bool isWithinReach(const CBraskActor& actor, const float reach) {
    // The room distances must already be spread from the blast centre. The count is cut to the
    // array's size, and an actor without a valid room counts as out of reach.
    const int32_t count = std::clamp(actor.roomCount, 0, kMaxActorRooms);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t room = actor.rooms[i];
        if (room >= 0 && room < gPortalSet.roomCount && gPortalSet.rooms[room] != nullptr &&
            gPortalSet.rooms[room]->portalDistance < reach) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CFire::createExplosion(const CVector& position, const float radius, const float strength, float,
                            const int32_t noDebris, const CVector& direction) {
    takeExplosion()->setup(position, radius, strength, noDebris, direction);
    gSound.playAt(this, "explode?.wav @ 6.0", position);
    shakeDrawnViews(position, radius, strength);
}

void CExplosion::setup(const CVector& position, const float newRadius, const float newStrength,
                       const int32_t noDebris, const CVector&) {
    centre = position;
    intensity = 1.0f;
    radius = newRadius;
    strength = newStrength;
    damagePending = 1;
    // Without debris the blast still has its light and its damage, both already set above.
    if (noDebris != 0) {
        return;
    }
    const CVector rise{0.0f, strength * 0.06f, 0.0f};
    gFire->createDebris(&centre, &rise, kFlameDebris, radius * 0.1f, 1, 1.25f, kFlameColour, 1.0f, 0);
    const float speed = strength * 0.06f;
    const CVector start = centre + CVector{0.0f, 1.0f, 0.0f};
    for (int32_t i = 0; i < kFlameCount; ++i) {
        // The flames stand 36 degrees apart, the ring turned by one radian. At strength 100 the
        // speed is 6, so they rise at 0.825 to 7.5 and drift at most 2.1 along x and 3.3 along z.
        const float a = 1.0f + static_cast<float>(i) * kTwoPi / static_cast<float>(kFlameCount);
        const float fx = randomFloat(0.25f, 0.35f);
        const float fz = randomFloat(0.25f, 0.55f);
        const float fy = randomFloat(0.55f, 5.0f);
        const CVector velocity{std::sin(a) * speed * fx, fy * speed * 0.25f, std::cos(a) * speed * fz};
        const float life = randomFloat(2.0f, 3.25f);
        gFire->createDebris(&start, &velocity, kFlameDebris, strength * 0.00275f, 1, life, kFlameColour, 1.0f, 0);
    }
}

void CExplosion::update() {
    const float dt = gGame->frameStep;
    if (intensity > 0.0f) {
        intensity -= dt * kFadeRate;
        // A single step of over two seconds ends the light here, before the damage; the pending
        // flag survives, so the next update deals it.
        if (intensity < 0.0f) {
            intensity = 0.0f;
            return;
        }
    }
    gSet->addDynamicLight(centre, radius * 2.0f * intensity, kLightColour, 0, 0);
    if (damagePending != 0) {
        // Cleared before the pass, so that a blast set up in this same entry while actors react
        // keeps its own flag.
        damagePending = 0;
        damageActors();
    }
}

void CExplosion::damageActors() {
    // Without a positive radius the blast reaches nobody (and the amounts would divide by it).
    if (!(radius > 0.0f)) {
        return;
    }
    gPortalSet.resetRoomDistances();
    gPortalSet.spreadRoomDistances(centre);
    // Room distances get some slack over the radius: 20 gives 30, 100 gives 120 and 1000 gives
    // 1100.
    const float reach = std::clamp(radius * 0.2f, kMinReach, kMaxReach) + radius;

    CBraskActor* blastVictims[kMaxBlastVictims];
    const int32_t count = gSet->findActorsInSphere(centre, radius, blastVictims, kMaxBlastVictims);
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = blastVictims[i];
        CCollisionInfo query;
        query.purpose = kPurposeDamage;
        query.setSphere(centre, radius);
        if (!actor->hitTest(query)) {
            continue;
        }
        CVector local;
        // In the actor's own axes its box can be clamped directly, so the distance runs to the
        // nearest point of the box and not to the actor's position.
        actor->rotation.transformTransposed(local, centre - actor->position);
        CVector nearestLocal;
        actor->box.clampPoint(local, nearestLocal);
        CVector nearest;
        actor->localToWorld(nearest, nearestLocal);
        float distance = (centre - nearest).length();
        if (distance > radius) {
            continue;
        }
        if (!isWithinReach(*actor, reach)) {
            continue;
        }
        // Keeps the division by distance below finite when the centre touches or lies inside the
        // box.
        if (distance < 1.0f) {
            distance = 1.0f;
        }
        SDamageInfo damage;
        damage.damageType = kDamageBlast;
        // Falls off in a straight line: radius 200, strength 100 and distance 50 give 75.
        const float amount = (radius - distance) * strength / radius;
        // A blast never heals.
        damage.amount = amount > 0.0f ? amount : 0.0f;
        // Points from the actor towards the blast, with length 40 from one unit outwards and
        // shorter when nearer.
        damage.direction = (centre - nearest) * (kBlastPull / distance);
        damage.hitPart = query.hitModelPart;
        damage.severChance = 1.0f;
        damage.hitPoint = local;
        actor->takeDamage(damage);
    }
    blastBodyParts(centre, radius);
}
