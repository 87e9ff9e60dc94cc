// The characters' hit test, their reaction to a hit, aim points and centre, the rate-limited hit
// sounds shared by all characters, and the damage a character takes under water.
#include "core/characters/character.h"

#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kHitKindCharacter = 16;
constexpr int32_t kDamageShatter = 5;
constexpr int32_t kDamageBurst = 4;
constexpr int32_t kDamageMangle = 7;
// Seconds that must pass between two hit sounds of the same character.
constexpr float kHitSoundInterval = 0.1f;
constexpr uint32_t kUnderWaterLight = 0x804020;
// A spray count past this is as good as any: the gore pool sends at most 20 particles.
constexpr float kSprayCountCap = 1.0e6f;

// Shared by every character for the whole run.
int32_t gHitSoundHandles[4] = {};
// The array size limits how many bullet sounds play at once across all characters; with all three
// busy a further one is skipped.
int32_t gBulletSoundHandles[3] = {};

// The first handle of the ring whose sound no longer plays; null when all still play.
template <size_t N>
int32_t* freeHandle(int32_t (&handles)[N]) {
    for (int32_t& handle : handles) {
        if (!gSound.isPlaying(handle)) {
            return &handle;
        }
    }
    return nullptr;
}

bool isListed(const CCharacter& owner, const CCharacter* const other) {
    // The clamp keeps a count outside the valid range from reading past the list.
    const int32_t count = std::clamp(owner.ignoreCount, 0, kMaxIgnoredCharacters);
    for (int32_t i = 0; i < count; ++i) {
        if (owner.ignoreList[i] == other) {
            return true;
        }
    }
    return false;
}

bool isPlayerCharacter(const CBraskActor* const actor) {
    return gGame != nullptr && gGame->playerControl.character == actor;
}

}  // namespace

// Filters by the query's purpose before any geometry is tested. Sight and camera queries pass
// through every character, and so does any query when the character is spectral.
bool CCharacter::hitTest(CCollisionInfo& query) {
    if (query.purpose == kPurposeLineOfSight || query.purpose == kPurposeCamera || spectralFlag != 0) {
        return false;
    }
    // A dying or dead character still stops damage and projectile queries, but no longer blocks
    // the others.
    const bool reachesTheDead = query.purpose == kPurposeDamage || query.purpose == kPurposeProjectile;
    if (!reachesTheDead && deathState() != 0) {
        return false;
    }
    // Only damage queries skip an invulnerable character; a projectile still strikes it, and
    // takeDamage cancels the harm.
    if (query.purpose == kPurposeDamage && invulnerableFlag != 0) {
        return false;
    }

    bool hit = false;
    switch (query.shape) {
    case kShapeSegment:
    case kShapeSphere:
    case kShapeStaticFaceList:
        // A character without a model is hit on its box.
        hit = hasModel() ? hitTestSkinnedModel(query, &motion) : hitTestBox(query);
        break;
    case kShapeMovingSphere:
    case kShapeCapsule: {
        // These shapes are taken as the move of the actor being processed, so the result depends
        // on gProcessingActor. Ignoring works both ways: one character's ghost flag or list entry
        // is enough to let the pair pass through each other.
        const CCharacter* const mover = castActor<CCharacter>(gProcessingActor);
        if (mover != nullptr &&
            (ghostCollision != 0 || mover->ghostCollision != 0 || isListed(*this, mover) || isListed(*mover, this))) {
            return false;
        }
        CVector lower;
        CVector upper;
        float capsuleRadius = 0.0f;
        getCollisionCapsule(&lower, &upper, &capsuleRadius);
        hit = query.collideCapsule(lower, upper, capsuleRadius);
        break;
    }
    default:
        hit = hitTestBox(query);
        break;
    }
    if (!hit) {
        return false;
    }
    // Written only on a hit, after every shape has been through its own test.
    query.hitKind = kHitKindCharacter;
    return true;
}

bool CCharacter::hitTestCapsule(CCollisionInfo& query) {
    CCollisionInfo hull;
    addCollisionShape(hull);
    return hitTestPartList(query, hull);
}

// An owner that is a character takes precedence over the source; the result is null when neither
// is one.
CCharacter* hitAttacker(const SDamageInfo& hit) {
    CCharacter* const owner = castActor<CCharacter>(hit.owner);
    return owner != nullptr ? owner : castActor<CCharacter>(hit.source);
}

void CCharacter::takeDamage(SDamageInfo& damage) {
    // Tested before invulnerability, so a player in god mode does not trigger the ShotInvulnerable
    // commands. Both amounts are zeroed in the caller's record, which shows that nothing was
    // dealt.
    if (gGame != nullptr && gGame->godMode != 0 && isPlayerCharacter(this)) {
        damage.amount = 0.0f;
        damage.dealtAmount = 0.0f;
        return;
    }
    if (invulnerableFlag != 0) {
        if (gEventList != nullptr) {
            gEventList->runCommands("ShotInvulnerable");
        }
        damage.amount = 0.0f;
        damage.dealtAmount = 0.0f;
        return;
    }
    // NaN counts as no damage.
    if (!(damage.amount > 0.0f)) {
        return;
    }
    // Recorded only for hits that get this far; those cancelled or without damage leave the
    // previous serial.
    lastDamageSerialSeen = damage.serial;
    const float forceLength = damage.direction.length();
    const bool hasDirection = std::isfinite(forceLength) && forceLength > 0.0f;
    // A zero, infinite or NaN direction is passed on as null, so the burst never receives an
    // unusable vector.
    const CVector* const direction = hasDirection ? &damage.direction : nullptr;

    switch (damage.damageType) {
    case kDamageExplode: {
        CVector centre;
        // The box is in the character's own frame, so its middle has to be converted before the
        // explosion is placed.
        localToWorld(centre, (box.min + box.max) * 0.5f);
        gFire->createExplosion(centre, 2.0f, 500.0f, 4.0f, 0, CVector{0.0f, 0.0f, 0.0f});
        burstIntoParts(direction, damage.force, 0);
        break;
    }
    case kDamageBurst:
    case kDamageMangle:
        burstIntoParts(direction, damage.force, 0);
        break;
    case kDamageShatter:
        playSound("glass-1.wav@2.0");
        if (hasModel()) {
            motion.shatter(position, angles);
        }
        // Comes last because the sound and the shattering still use the character's model and
        // place.
        gMission.activateActor(this, false);
        break;
    case kDamageBullet: {
        int32_t* const handle = freeHandle(gBulletSoundHandles);
        if (handle != nullptr) {
            *handle = playSoundFollow("bodyhit-bullet?.wav");
        }
        break;
    }
    default:
        break;
    }

    if (damage.bloodFactor > 0.0f) {
        CVector at;
        // The hit point arrives in the character's own frame.
        localToWorld(at, damage.hitPoint);
        // Huge or infinite products would not convert to int.
        const float count = std::fmin(damage.bloodFactor * damage.amount, kSprayCountCap);
        // The added 1 guarantees a spray for even the smallest hit: a factor of 0.5 and an amount
        // of 10 give 6.
        gGore->sprayBlood(at, damage.direction, static_cast<int32_t>(count) + 1, bloodType);
        gGore->spawnBloodMist(at, bloodType);
    }
    // Reads the hit points without lowering them. Further hits at zero repeat the loop harmlessly,
    // since releasing an empty hand does nothing.
    if (hitPoints <= 0.0f) {
        for (int32_t hand = 0; hand < numCarryHands; ++hand) {
            releaseHand(hand, nullptr);
        }
    }
    if (damage.dealtAmount > 0.0f && gOverlay != nullptr) {
        gOverlay->noteDamage(this, damage.dealtAmount);
    }
}

int32_t CCharacter::getTargetPoints(CVector* const points) {
    if (deathState() != 0) {
        return 0;
    }
    // The middle of the box raised by one unit: a box from y 0 to 6 gives y 4. The caller's array
    // needs room for one point, and it is left untouched when the character is not alive.
    points[0] = (box.min + box.max) * 0.5f;
    points[0].y += 1.0f;
    return 1;
}

CVector& CCharacter::getCenter(CVector& out) const {
    // The death rule reads state only; the virtual is not const for the subclasses' sake.
    if (const_cast<CCharacter*>(this)->deathState() != 0) {
        return CBraskActor::getCenter(out);
    }
    // One unit below the top of the body: position y 10 and height 6 give 15.
    out.set(position.x, position.y + height - 1.0f, position.z);
    return out;
}

void CCharacter::playHitSound(const char* const sound) {
    if (hitSoundTimer > 0.0f) {
        return;
    }
    // The timer starts even when no handle is free, so a crowded moment is not retried on the next
    // hit.
    hitSoundTimer = kHitSoundInterval;
    int32_t* const handle = freeHandle(gHitSoundHandles);
    if (handle != nullptr) {
        *handle = playSound(sound);
    }
}

void CCharacter::applyWaterDamage(const float dt) {
    const float depth = waterHeight - position.y;
    float intensity = 0.0f;
    // An infinite depth is no water the character can be in.
    if (depth > 0.0f && std::isfinite(depth)) {
        SDamageInfo hit;
        hit.damageType = kDamageUnderWater;
        // Scaled by frame time, so a depth of 2 costs 30 per second at any frame rate.
        hit.amount = depth * dt * 15.0f;
        takeDamage(hit);

        // Grows with depth up to a cap: depth 3 gives 0.6, and 1.5 is reached at 8.4. It drives
        // bubble rate, bubble count and sizzle volume.
        intensity = std::fmin(depth / 6.0f + 0.1f, 1.5f);
        if (gSet != nullptr) {
            const CVector above = {position.x, position.y + 2.0f, position.z};
            gSet->addDynamicLight(above, randomFloat(6.0f, 12.0f), kUnderWaterLight, 1, 0);
        }
        // Deeper water empties the timer faster: at intensity 0.6 a wait of 0.1 lasts about 0.17
        // seconds.
        bubbleTimer -= dt * intensity;
        if (bubbleTimer <= 0.0f) {
            bubbleTimer = randomFloat(0.05f, 0.1f);
            const CVector at = {position.x + randomFloat(-1.0f, 1.0f), waterHeight,
                                position.z + randomFloat(-1.0f, 1.0f)};
            CVector rise = {0.0f, depth * 2.0f, 0.0f};
            gFire->createDebris(&at, &rise, 12, depth, 0, 2.0f, 0xFF646464u, 1.0f, 0);
            // Intensity 0.6 gives 3.8, cut to 3 bubbles; the cap of 1.5 gives 6.
            const int32_t bubbles = static_cast<int32_t>(intensity * 3.0f + 2.0f);
            for (int32_t i = 0; i < bubbles; ++i) {
                CVector next;
                randomDirectionInCone(next, rise, 1.0f);
                // Each direction becomes the axis of the next cone, so the bubbles wander away
                // from straight up instead of scattering around it.
                rise = next;
                gFire->createDebris(&at, &rise, 17, 1.0f, 0, 3.0f, 0xFFFFFFFFu, 1.0f, 0);
            }
        }
    }

    if (intensity > 0.0f) {
        const float volume = intensity * 2.5f;
        // A sizzle still playing only has its volume changed; a new one starts once the old has
        // ended, so they do not pile up.
        if (gSound.isPlaying(sizzleHandle)) {
            gSound.setSfxVol(sizzleHandle, volume);
        } else {
            char sound[CSound::kPatternSize];
            std::snprintf(sound, sizeof sound, "sizzle5.wav @ %g", static_cast<double>(volume));
            sizzleHandle = playSound(sound);
        }
    } else if (sizzleHandle != 0) {
        gSound.killSfx(sizzleHandle);
        // Zeroing the handle makes the stop happen once, not on every dry frame.
        sizzleHandle = 0;
    }
}
