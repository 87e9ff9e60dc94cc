// The soldier's attack range, whether he may fire at his victim, and his knife moves.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/props/weapon.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"

#include <cmath>

namespace {

constexpr float kBareHandsRange = 6.0f;
// This is 22 squared: canFireAtVictim compares it with a squared distance, so no root is taken.
constexpr float kNearWallSquared = 484.0f;
constexpr float kHeroineSafeDistance = 50.0f;
constexpr int32_t kPurposeAllyNearVictim = 7;
constexpr int32_t kPurposeAllyInLine = 4;
constexpr int32_t kPurposeTakeCover = 14;

float finiteOr(const float value, const float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

// The held weapon's effective range scaled by the soldier's eye, mind and nerve, as a daemite
// weighs its host's gun; bare hands reach 6.
void CSoldier::updateAttackRange() {
    if (getHeldWeapon(this) == nullptr) {
        attackRange = kBareHandsRange;
        return;
    }
    // A NaN or infinite range or persona counts as 0 and ends at the bare hands value. A range of
    // 60 with a persona of 0.5 gives 30; with 0.05 it gives 3, which is raised to 6.
    const float range = finiteOr(getHeldWeaponRange(this), 0.0f);
    const float persona = finiteOr((perception + marksmanship + aggression) / 3.0f, 0.0f);
    const float scaled = range * persona;
    attackRange = scaled > kBareHandsRange ? scaled : kBareHandsRange;
}

bool CSoldier::canFireAtVictim() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || victim->onGround == 0) {
        return false;
    }
    if (checkAllies(kPurposeAllyNearVictim, "CSoldier") != 0) {
        return false;
    }
    if (checkAllies(kPurposeAllyInLine, "CSoldier") != 0) {
        return false;
    }
    if (gNumHeroes > 0 && victim == gHeroes[0] && (victim->position - position).length() < kHeroineSafeDistance) {
        return false;
    }
    // Only a gun gets the wall test; with another weapon, or with no set loaded, the checks above
    // decide alone.
    if (castActor<CGun>(getHeldWeapon(this)) != nullptr && gSet != nullptr) {
        CVector muzzle;
        localToWorld(muzzle, stance == 1 ? kneelFirePoint : standFirePoint);
        CCollisionInfo query;
        query.setSegment(muzzle, victim->position);
        query.ignoreActor(this);
        query.ignoreActor(victim);
        if (gSet->collide(query)) {
            const CVector gap = query.hitPoint - position;
            // A shot that strikes the set close to the soldier is refused. A gap of (10, 5, 15)
            // sums to 350 and refuses; (20, 0, 10) sums to 500 and goes on to the allies.
            if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < kNearWallSquared) {
                return false;
            }
            // The allies are asked about where the shot would strike; the victim is not relinked.
            const CVector kept = victim->position;
            victim->position = query.hitPoint;
            const int32_t near = checkAllies(kPurposeAllyNearVictim, "CSoldier");
            // The position is put back before the answer is tested, so both ways out leave the
            // victim where he stood.
            victim->position = kept;
            if (near != 0) {
                return false;
            }
        }
    }
    // Reached only when no check refused, so a refused shot leaves the old danger point in place.
    dangerPoint = victim->position;
    if (whoIsControllingMe == nullptr) {
        checkAllies(kPurposeTakeCover, "CSoldier");
    }
    return true;
}

// Returns true only when a state was requested. Other soldier types, and models whose knife slot
// is negative, are turned away first. Drawing also needs the left hand; putting the knife away
// does not.
bool CSoldier::startKnifeMove(const bool draw) {
    const bool stalkerKind = soldierType == kTypeElite || soldierType == kTypeStalker;
    const bool officerKind = soldierType == kTypeOfficer || soldierType == kTypeSsOfficer;
    if ((!stalkerKind && !officerKind) || soldierParts[kPartKnifeDrawn] < 0) {
        return false;
    }
    int32_t state = 0;
    if (draw) {
        if (hasPart(kPartKnifeDrawn) || !hasPart(kPartLHand)) {
            return false;
        }
        state = stalkerKind ? 184 : 182;
    } else {
        if (!hasPart(kPartKnifeDrawn)) {
            return false;
        }
        state = stalkerKind ? 185 : 183;
    }
    requestState(state);
    return true;
}
