// The nest's damage: hits redirected to tentacles and severing them.
#include "core/creatures/nest.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/creatures/creatureNames.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Works out what a hit does to the nest. takeDamage drops friendly and repeated blows, sprays
// blood, may move a hit on a crown part to a tentacle, asks severTest whether pieces come off and
// lets sever throw them, and only then takes the hit points and picks the hurt or dying motion.
// The damage record is changed along the way, so later steps and the base class see the new hit
// part, chance and direction.
constexpr int32_t kNestBlood = 1;

// Where a hit on a crown part goes while the nest is still strong: the tentacles that take it.
int32_t redirectedTent(const int32_t final, const int32_t coin) {
    // Crown parts 1 and 2 give 0, which leaves the hit with no part. A coin picks between two
    // tentacles for 4 and 5, and 6 draws one of tentacles 1 to 4.
    switch (final) {
    case 3:
        return 14;
    case 4:
        return coin == 0 ? 13 : 12;
    case 5:
        return coin == 0 ? 10 : 9;
    case 6:
        return 1 + randomInt(0, 3);
    default:
        return 0;
    }
}

}  // namespace

int32_t CNest::slotOfPart(const int32_t part) const {
    // nestParts may itself hold -1, so an unknown part must not reach the search.
    if (part < 0) {
        return -1;
    }
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (nestParts[slot] == part) {
            return slot;
        }
    }
    return -1;
}

bool CNest::severTest(SDamageInfo& damage) {
    const int32_t part = damage.hitPart;
    const bool isPart = part >= 0 && part < std::min(partCount(), kMaxCharacterParts);
    const bool tear = damage.damageType == kDamageBlast;
    // A blast picks its own pieces in sever and needs no valid hit part; any other hit must name a
    // shown part that has a parent.
    if (!tear && (!isPart || partParent[part] < 0)) {
        if (damage.damageType == kDamageBlade || damage.damageType == kDamageKick) {
            damage.struck = 1;
        }
        return false;
    }
    if (!tear && !motion.getPartStatus(part)) {
        return false;
    }
    float chance = damage.severChance;
    if (gGame->bloodFlag == 0) {
        chance = 0.0f;
    }
    // This comes after the blood check, so the setting severs even with blood turned off.
    if (gGame->gratuitousDismemberment != 0) {
        chance = 1.0f;
    }
    return randomChance(chance);
}

void CNest::sever(SDamageInfo& damage) {
    const CVector force = damage.direction;
    // The raw amount is compared here, before takeDamage multiplies it by 3.5. A blast of 600
    // against 2000 hit points takes the random branch; the 2100 points it then costs still kill,
    // and takeDamage throws off the rest.
    if (damage.damageType == kDamageBlast && damage.amount >= hitPoints) {
        CVector v = force;
        for (int32_t slot = kSlotFinalFirst; slot < kSlotCount; ++slot) {
            severSlot(slot, v);
            randomDirectionInCone(v, force, kNestCone);
        }
    } else if (damage.damageType == kDamageBlast) {
        int32_t shown = 0;
        const int32_t count = std::min(partCount(), kMaxCharacterParts);
        for (int32_t part = 0; part < count; ++part) {
            shown += motion.getPartStatus(part) ? 1 : 0;
        }
        if (shown == 0) {
            return;
        }
        CVector v = force;
        // A quarter of the shown parts sets the number of draws: 21 shown give 5, fewer than 4
        // give none. A draw that hits a hidden part or a root throws nothing, so fewer may come
        // off.
        for (int32_t i = 0; i < shown / 4; ++i) {
            const int32_t part = randomInt(0, count - 1);
            if (partParent[part] >= 0) {
                severModelPart(part, v);
                randomDirectionInCone(v, force, kNestCone);
            }
        }
    } else {
        damage.direction.y = randomFloat(10.0f, 20.0f);
        severModelPart(damage.hitPart, damage.direction);
    }
    damage.bloodFactor *= 7.0f;
    damage.severed = 1;
}

void CNest::takeDamage(SDamageInfo& damage) {
    // A shot names its gun as the source and the one who fired it as its owner.
    const CBraskActor* const attacker = hitAttacker(damage);
    for (const char* const friendly : {"CMaraisreq", "CSoldier", "CMutate"}) {
        if (actorIsA(damage.source, friendly) || actorIsA(attacker, friendly)) {
            return;
        }
    }
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    // Only a real, positive amount wears the nest down or bleeds it.
    const float raw = std::isfinite(damage.amount) && damage.amount > 0.0f ? damage.amount : 0.0f;

    if (damage.bloodFactor > 0.0f && gGore != nullptr) {
        CVector spray = damage.direction * -1.0f;
        const float length = spray.length();
        spray = length > 0.0f && std::isfinite(length) ? spray * (kBloodSpraySpeed / length) : CVector{0.0f, 0.0f, 0.0f};
        CVector at;
        localToWorld(at, damage.hitPoint);
        // Capping before the cast keeps a huge product inside int32_t. With raw 30 and a blood
        // factor of 0.5 the spray has 16 drops if the cap allows; a zero amount still gives one.
        const float drops = std::min(raw * damage.bloodFactor, static_cast<float>(kMaxBloodCount));
        const int32_t count = std::clamp(static_cast<int32_t>(drops) + 1, 1, kMaxBloodCount);
        gGore->sprayBlood(at, spray, count, kNestBlood);
        gGore->spawnBloodMist(at, kNestBlood);
    }
    lastDamageSerialSeen = damage.serial;

    const int32_t slot = slotOfPart(damage.hitPart);
    if (slot >= kSlotFinalFirst && slot < kSlotFinalFirst + kFinalCount) {
        // Above a quarter of the hit points, 750 of 3000, crown parts are shielded. From there
        // down they can be cut, with a chance that grows as the nest weakens: 300 left give f =
        // 0.1 and so 0.9 of severChance.
        const float f = maxHitPoints > 0.0f ? hitPoints / maxHitPoints : 0.0f;
        if (f > 0.25f) {
            const int32_t coin = randomInt(0, 1);
            const int32_t tent = redirectedTent(slot - kSlotFinalFirst + 1, coin);
            damage.hitPart = tent > 0 ? nestParts[tentSlot(tent)] : -1;
        } else {
            damage.severChance *= 1.0f - f;
        }
    }

    if (severTest(damage)) {
        sever(damage);
    }

    float amount = raw;
    if (damage.damageType == kDamageBullet) {
        amount *= 0.5f;
    } else if (damage.damageType == kDamageBlast) {
        amount *= 3.5f;
    }
    hitPoints -= amount;
    damage.dealtAmount = amount;
    damage.notifySource(this);

    // A nest already dying or dead still loses hit points and answers the source, but gets no new
    // motion, cry or base-class handling.
    if (deathState() != 0) {
        return;
    }
    if (hitPoints > 0.0f) {
        motion.setDesiredState(kStateHurt);
        if (!gSound.isPlaying(voiceHandle)) {
            voiceHandle = playSoundFollow("cut-nest?.wav");
        }
    } else {
        playSoundFollow("nest-die.wav @ 3");
        for (int32_t s = kSlotFinalFirst; s < kSlotCount; ++s) {
            severSlot(s, damage.direction);
        }
        nestDead = 1;
        hitPoints = 0.0f;
        motion.setDesiredState(kStateDying);
    }
    damage.struck = 1;
    CEnemy::takeDamage(damage);
}
