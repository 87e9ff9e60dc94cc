// Bullets and missiles: creating them, their flight, impacts, ricochets and fly-by sounds.
#include "core/effects/bullet.h"

#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <cstdio>

namespace {

constexpr float kLevelReach = 1000.0f;
constexpr uint32_t kFaceNoBulletHole = 0x800;
constexpr float kMissileStartSpeed = 7.5f;
constexpr float kMissileStartGrowth = 1.25f;
constexpr float kMissileGrowthFactor = 1.25f;
constexpr float kMissileMaxSpeed = 125.0f;
constexpr float kFastBulletSpeed = 300.0f;
constexpr float kBulletSpeed = 100.0f;
constexpr float kHeroineSpeedFactor = 1.5f;
constexpr uint32_t kBulletLightColour = 0xFF8040;
constexpr float kMuzzleLightRadius = 10.0f;
constexpr float kMissileLightRadius = 22.0f;
constexpr float kSmokeInterval = 0.001f;
constexpr float kFlyByLead = 0.2f;
constexpr float kFlyByRange = 10.0f;
constexpr int32_t kMaxSweepPasses = 5;
// A missile goes off this far short of what it hit.
constexpr float kMissileStandOff = 2.0f;
constexpr float kMissileBlastRadius = 30.0f;
constexpr float kMissileBlastStrength = 500.0f;
constexpr float kTracerLength = 10.0f;
constexpr float kTracerHalfWidth = 1.0f / 16.0f;
constexpr uint32_t kTracerHeadColour = 0x3FFFFFFF;
constexpr uint32_t kTracerTailColour = 0x00FFFFFF;
constexpr int32_t kSpriteRenderFlags = 64;
constexpr int32_t kNormalRenderFlags = 192;
constexpr float kImpactCone = 2.0943952f;
constexpr uint32_t kSparkColour = 0xFFFFE6BE;

bool isMissile(const SDamageInfo& hit) {
    return hit.subtype == kWeaponMissile;
}

// The missile's blast, as CFire::createExplosion makes every other one.
void explodeMissile(const CVector& at) {
    gFire->createExplosion(at, kMissileBlastRadius, kMissileBlastStrength, 0.0f, 0, CVector{0.0f, 0.0f, 0.0f});
}

void stopSound(const int32_t handle) {
    if (handle != 0) {
        gSound.killSfx(handle);
    }
}

// The point in the actor's own frame.
CVector toActorFrame(const CBraskActor& actor, const CVector& point) {
    CVector local;
    // The transposed rotation undoes the actor's turn, so the position has to be subtracted first.
    actor.rotation.transformTransposed(local, point - actor.position);
    return local;
}

struct SImpactDebris {
    int32_t type;
    float size;
    int32_t trailFlag;
    float life;
    uint32_t colour;
    // Sparks fly in pairs.
    int32_t count;
};

// Debris by ground type; count 0 for none.
SImpactDebris impactDebris(const int32_t groundType) {
    switch (groundType) {
        case GROUND_CONCRETE:
        case GROUND_METAL:
            return {13, 0.03f, 1, 1.0f, kSparkColour, 2};
        case GROUND_WATER:
            return {17, 1.0f, 0, 3.0f, 0xFFFFFFFFu, 1};
        case GROUND_BLOOD:
        case GROUND_FLESH:
            return {7, 1.0f, 0, 0.6f, kSparkColour, 1};
        case GROUND_GRAVEL:
            return {17, 10.0f, 0, 5.0f, 0xFF828282u, 1};
        case GROUND_DIRT:
        case GROUND_GRASS:
        case GROUND_MARBLE:
        case GROUND_MUD:
        case GROUND_CARPET:
        case GROUND_LEAVES:
        case GROUND_BRICK:
        case GROUND_SNOW:
            return {11, 1.0f, 0, 0.5f, kSparkColour, 1};
        // Unlisted types, wood and glass among them, throw no debris.
        default:
            return {0, 0.0f, 0, 0.0f, 0, 0};
    }
}

struct SRicochet {
    const char* code;
    float chance;
    float volume;
};

// The ricochet sound by ground type; code null for none.
SRicochet ricochetFor(const int32_t groundType) {
    switch (groundType) {
        case GROUND_CONCRETE:
        case GROUND_MARBLE:
        case GROUND_BRICK:
            return {"ct", 0.5f, 1.5f};
        case GROUND_DIRT:
        case GROUND_GRASS:
        case GROUND_MUD:
        case GROUND_GRAVEL:
        case GROUND_LEAVES:
        case GROUND_SNOW:
            return {"dt", 0.3f, 1.0f};
        case GROUND_METAL:
            return {"mt", 0.7f, 2.0f};
        case GROUND_WOOD:
            return {"wd", 0.3f, 1.0f};
        case GROUND_GLASS:
            return {"gl", 0.3f, 1.0f};
        // Unlisted types, such as water, flesh and carpet, make no ricochet sound.
        default:
            return {nullptr, 0.0f, 0.0f};
    }
}

}  // namespace

void CFire::createBullet(const CVector& position, const CVector& direction, const SDamageInfo& hit) {
    CBullet* const bullet = takeBullet();
    bullet->position = position;
    bullet->start = position;
    bullet->direction = direction;
    bullet->hit = hit;
    bullet->hit.position = position;
    // The shooter and source are kept in the bullet's own references as well as in the hit record.
    // update reads them through get, because the raw pointers in the record may outlive their
    // actors.
    bullet->shooter = hit.owner;
    bullet->hit.owner = bullet->shooter.get();
    bullet->source = hit.source;
    bullet->hit.source = bullet->source.get();

    // The end against the level is settled once, here.
    CCollisionInfo query;
    query.purpose = kPurposeProjectile;
    // Actors can move while the bullet flies, so only the level is tested here; update sweeps for
    // actors step by step.
    query.ignoreAllActors();
    query.setSegment(position, position + direction * kLevelReach);
    bullet->bulletHole = 0;
    if (gSet->collide(query)) {
        bullet->endPoint = query.hitPoint;
        bullet->endNormal = query.hitNormal;
        // The surface's type is stored with the end point, because the impact may happen many
        // frames later without another level query.
        bullet->hit.hitMaterial = query.hitGroundType;
        bullet->bulletHole = (static_cast<uint32_t>(query.hitPartFlags) & kFaceNoBulletHole) == 0 ? 1 : 0;
    } else {
        // With nothing in reach the bullet ends 1000 units out, with a normal pointing back along
        // its path.
        bullet->endPoint = position + direction * kLevelReach;
        bullet->endNormal = direction * -1.0f;
    }

    bullet->speedGrowth = 0.0f;
    if (isMissile(hit)) {
        bullet->speed = kMissileStartSpeed;
        bullet->speedGrowth = kMissileStartGrowth;
    } else if (hit.subtype == kWeaponFastBullet) {
        bullet->speed = kFastBulletSpeed;
    } else {
        bullet->speed = kBulletSpeed;
    }
    // The null test keeps a bullet without a shooter from matching an empty hero slot. The factor
    // applies to each kind: 100 becomes 150, 300 becomes 450 and a missile starts at 11.25.
    if (bullet->shooter.get() != nullptr && bullet->shooter.get() == gHeroes[0]) {
        bullet->speed *= kHeroineSpeedFactor;
    }
    bullet->active = 1;
    bullet->smokeTimer = 0.0f;
    gSet->addDynamicLight(position, kMuzzleLightRadius, kBulletLightColour, 0, 0);
}

void CBullet::updateMissile(const float dt) {
    // The growth stops at the cap so that it never overflows; the speeds are the same.
    if (speed < kMissileMaxSpeed) {
        // The growth is multiplied once per call, while its effect on the speed is scaled by dt.
        // On the first call it goes from 1.25 to 1.5625, so a step of 0.02 s lifts a speed of 7.5
        // to 7.53125.
        speedGrowth *= kMissileGrowthFactor;
        if (dt > 0.0f) {
            speed += speedGrowth * dt;
        }
        if (speed > kMissileMaxSpeed) {
            speed = kMissileMaxSpeed;
        }
    }
    const CVector velocity = direction * speed;

    // The loop sound follows the missile while it plays and is started again when it is not
    // playing.
    if (gSound.isPlaying(soundHandle)) {
        gSound.setSfxPos(soundHandle, position);
        setSfxVel(static_cast<uint32_t>(soundHandle), velocity.x, velocity.y, velocity.z);
    } else {
        // The position and velocity set next are meant for this one sound, so the push and pop
        // must stay paired around startSfx.
        pushSfxOptions();
        setNextSfxPos(position.x, position.y, position.z);
        setNextSfxVel(velocity.x, velocity.y, velocity.z);
        soundHandle = static_cast<int32_t>(startSfx("rocket-loop.wav"));
        popSfxOptions();
    }

    const float step = dt > 0.0f ? dt : 0.0f;
    smokeTimer -= step;
    // At most one pair of puffs appears per call, and with an interval of 0.001 s that means each
    // step of a millisecond or longer.
    if (smokeTimer <= 0.0f) {
        smokeTimer = kSmokeInterval;
        // The first puff drifts backwards and the second stays put. The second grows with the
        // speed, up to 125 * 0.05 = 6.25.
        const CVector trail = velocity * -step;
        gFire->createDebris(&position, &trail, 21, 0.35f, 0, 0.55f, 0xFFFFFFFFu, 1.0f, 0);
        const CVector still{0.0f, 0.0f, 0.0f};
        gFire->createDebris(&position, &still, 22, speed * 0.05f, 0, 5.0f, 0xFFFFFFFFu, 1.0f, 0);
    }
    gSet->addDynamicLight(position, kMissileLightRadius, kBulletLightColour, 0, 0);
}

void CBullet::startFlyBy(const CVector& velocity) {
    if (gSound.isPlaying(soundHandle)) {
        return;
    }
    // The sound is tested 0.2 s ahead so that it starts before the bullet passes: at speed 100
    // that is 20 units in front.
    const CVector ahead = position + velocity * kFlyByLead;
    if (!gSound.isNearListener(ahead.x, ahead.y, ahead.z, kFlyByRange)) {
        return;
    }
    // The slots are shared by all bullets. When each one is playing, this bullet passes silently
    // and tries again on its next update.
    for (int32_t& slot : CFire::flyBySounds) {
        if (!gSound.isPlaying(slot)) {
            slot = gSound.playAt(this, "bullet-by?.wav", position);
            // Kept on the bullet too, so that update can stop the sound when the flight ends.
            soundHandle = slot;
            return;
        }
    }
}

void CBullet::update() {
    const float dt = gGame->frameStep;
    const bool missile = isMissile(hit);
    CVector velocity;
    if (missile) {
        updateMissile(dt);
        velocity = direction * speed;
    } else {
        velocity = direction * speed;
        startFlyBy(velocity);
    }
    // A stopped clock moves nothing.
    if (!(dt > 0.0f)) {
        return;
    }

    const CVector from = position;
    CVector next = position + velocity * dt;
    // Written as "not nearer" so that a bullet without a usable direction ends at once.
    const bool reachedEnd = !((next - start).length() < (endPoint - start).length());
    // The last step is cut to the end point. At speed 100 and steps of 0.05 s, an end 12 units
    // away is reached on the third step: 5, 10, then 12 instead of 15.
    if (reachedEnd) {
        next = endPoint;
        active = 0;
        stopSound(soundHandle);
    }

    // Actors between the old and the new position; the level was settled when fired.
    CCollisionInfo query;
    query.purpose = kPurposeProjectile;
    query.actorsOnly = true;
    CBraskActor* const firer = shooter.get();
    if (firer != nullptr) {
        // The bullet starts at or near its shooter and would otherwise hit them on the first
        // sweep.
        query.ignoreActor(firer);
    }
    CVector sweepFrom = from;
    bool stoppedByActor = false;
    // Each pass finds the next actor on this step's path, so a bullet that is not explosive can go
    // through several. The limit of five bounds the work per update.
    for (int32_t pass = 0; pass < kMaxSweepPasses; ++pass) {
        query.setSegment(sweepFrom, next);
        // The query is reused, and a hit left from the previous pass would be taken for a new one.
        query.resetResults(kNoHitFraction);
        if (!gSet->collide(query) || query.hitActor == nullptr) {
            break;
        }
        CBraskActor* const victim = query.hitActor;
        SDamageInfo record;
        // Each victim gets its own copy, so the part and point of one hit do not leak into the
        // next or into the bullet's record.
        record = hit;
        // A shooter or gun destroyed while the bullet flies is named as none.
        record.owner = firer;
        record.source = source.get();
        record.hitPart = query.hitModelPart;
        // Given in the victim's frame, the point stays on the same spot of the body when the
        // victim moves or turns.
        record.hitPoint = toActorFrame(*victim, query.hitPoint);
        if (victim != firer) {
            victim->takeDamage(record);
        }
        // An explosive hit stops at the first actor: a missile blows up, and other kinds leave an
        // impact unless they struck flesh or blood. Hits that are not explosive fall through and
        // fly on.
        if (hit.explosive != 0) {
            if (missile) {
                explodeMissile(query.hitPoint - direction * kMissileStandOff);
            } else if (query.hitGroundType != GROUND_FLESH && query.hitGroundType != GROUND_BLOOD) {
                // No bullet hole is asked for, since the surface belongs to an actor and not to
                // the level.
                createBulletImpact(query.hitPoint, query.hitNormal, query.hitGroundType, 0);
            }
            active = 0;
            stopSound(soundHandle);
            stoppedByActor = true;
            break;
        }
        // The next segment starts on this victim's surface and would find the same actor again.
        query.ignoreActor(victim);
        sweepFrom = query.hitPoint;
    }

    // A bullet stopped by an actor on its last stretch never reaches the surface behind it.
    if (reachedEnd && !stoppedByActor) {
        if (missile) {
            // Set back 2 units along the flight, so the blast's centre lies in front of the
            // surface rather than on it.
            explodeMissile(endPoint - direction * kMissileStandOff);
        } else {
            createBulletImpact(endPoint, endNormal, hit.hitMaterial, bulletHole);
        }
    }
    position = next;
}

void CBullet::render() {
    if (isMissile(hit)) {
        CMini3D::setModelPosition(position);
        CVector angles;
        directionToAngles(angles, direction);
        CMini3D::pushTransformAngles(angles, CVector{0.0f, 0.0f, 0.0f});
        CFire::missileModel().render(0.0f);
        CMini3D::popMatrix();
        return;
    }
    // The tracer never reaches back past the muzzle: 4 units into the flight it is 4 long, and
    // from 10 units on it stays 10.
    float length = (position - start).length();
    if (length > kTracerLength) {
        length = kTracerLength;
    }
    const CVector tail = position - direction * length;
    const auto vertex = [](const CVector& at, const uint32_t colour) {
        return SVertexD3DL{at.x, at.y, at.z, 0, colour, 0, 0.5f, 0.5f};
    };
    // Vertex 0 is the bullet's tip and the other three form a small triangle around the tail, so
    // the tracer can be seen from any side.
    SVertexD3DL vertices[4] = {
        vertex(position, kTracerHeadColour),
        vertex(tail + CVector{0.0f, kTracerHalfWidth, 0.0f}, kTracerTailColour),
        vertex(tail + CVector{kTracerHalfWidth, -kTracerHalfWidth, 0.0f}, kTracerTailColour),
        vertex(tail + CVector{-kTracerHalfWidth, -kTracerHalfWidth, 0.0f}, kTracerTailColour),
    };
    // Three triangles share the tip and make the sides of a thin spike; the tail end stays open.
    uint16_t indices[9] = {3, 1, 0, 2, 3, 0, 1, 2, 0};
    // The vertices are already in world coordinates, so the model position must be the origin.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    deselectTexture(0);
    CMini3D::enableAlphaBlend();
    CMini3D::setRenderFlags(kSpriteRenderFlags);
    CMini3D::polyList(vertices, 4, indices, 3);
    // The flags and blending are put back for whatever is drawn next.
    CMini3D::setRenderFlags(kNormalRenderFlags);
    CMini3D::disableAlphaBlend();
}

void createBulletImpact(const CVector& point, const CVector& normal, const int32_t groundType,
                        const int32_t bulletHole) {
    if (bulletHole != 0) {
        gGore->addImpactSplat(point, normal);
    }
    CVector spray;
    // The 10 added to y turns the spray mostly upwards, even off a wall: a normal of (1, 0, 0)
    // gives the axis (1, 10, 0).
    randomDirectionInCone(spray, normal + CVector{0.0f, 10.0f, 0.0f}, kImpactCone);

    const SImpactDebris debris = impactDebris(groundType);
    for (int32_t i = 0; i < debris.count; ++i) {
        CVector velocity = spray;
        // The first piece takes the spray direction itself; a second one is scattered around it.
        if (i > 0) {
            randomDirectionInCone(velocity, spray, kImpactCone);
        }
        gFire->createDebris(&point, &velocity, debris.type, debris.size, debris.trailFlag, debris.life, debris.colour,
                            1.0f, 0);
    }
    // This only reports the type; the ricochet choice below still runs.
    if (groundType < 0 || groundType >= GROUND_RAIL) {
        debugPrintf("groundType: %d Unknown", groundType);
    }

    const SRicochet ricochet = ricochetFor(groundType);
    // The roll comes before the cursor moves, so a silent impact does not cut off an earlier
    // ricochet. On metal about seven in ten are heard.
    if (ricochet.code == nullptr || !randomChance(ricochet.chance)) {
        return;
    }
    ++CFire::ricochetCursor;
    // The wrap also catches a negative cursor, so the index below stays inside the slots.
    if (CFire::ricochetCursor < 0 || CFire::ricochetCursor >= kFireSoundSlots) {
        CFire::ricochetCursor = 0;
    }
    int32_t& slot = CFire::ricochetSounds[CFire::ricochetCursor];
    stopSound(slot);
    char sound[64];
    std::snprintf(sound, sizeof(sound), "ric-%s0?.wav @%f", ricochet.code, ricochet.volume);
    // The sound is tied to the fixed point and to no object, because the bullet's flight may
    // already be over.
    slot = gSound.playAt(nullptr, sound, point);
}
