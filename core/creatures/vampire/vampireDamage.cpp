// What a hit does to a vampire: the filters, severing, limb wounds, the cost in hit points and
// rage, death and the hit reaction; the answers to the heroine's harpoon; the bone debris.
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/anim/skeleton.h"
#include "core/characters/enemyNames.h"
#include "core/characters/harpoonRequest.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/vampire/vampireNames.h"
#include "core/effects/bodyPart.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace {

using V = CVampire;

// Stands in for the amount when a hit severs the head or a torso part. The head and torso factors
// still follow, so a lost head ends at 19999.8 and a lost torso at 4999.95, before the bullet
// halving.
constexpr float kKillingAmount = 9999.9f;
constexpr float kChopSeverChance = 0.1f;
constexpr float kSeveringBloodFactor = 7.0f;
// Caps the chance, taken from the health ratio, that a lighter hit makes the vampire react: at 30
// of 100 hit points it is 0.3, at 80 of 100 it stays 0.5.
constexpr float kMostReactionChance = 0.5f;
constexpr float kStrongChance = 0.1f;
// Compared with the amount after the head or torso factor but before the bullet halving; exactly
// 50 is not heavy. It matters only for the flying reactions.
constexpr float kHeavyHit = 50.0f;

constexpr float kBlowChance = 0.2f;

constexpr float kForearmWound = 3.0f;

// The values index kCorrection in chooseHitReaction, so a change of order here must be made there
// too.
enum ESector : int32_t { kSectorBehind, kSectorLeft, kSectorRight, kSectorFront };

bool isBetween(const int32_t value, const int32_t low, const int32_t high) {
    return value >= low && value <= high;
}

// Behind beyond 135 degrees either way, left from -135 to -45, right from 45 to 135, else front.
ESector sectorOf(const float yaw) {
    // Strict comparison: a yaw of exactly 135 degrees is still a side, while exactly 45 degrees
    // already counts as one.
    if (yaw < -kBackAngle || yaw > kBackAngle) {
        return kSectorBehind;
    }
    if (yaw <= -kSideAngle) {
        return kSectorLeft;
    }
    if (yaw >= kSideAngle) {
        return kSectorRight;
    }
    return kSectorFront;
}

// The slot indexes partIndex and the limb indexes limbWound; neither is a part number of the
// model.
struct SLimbPart {
    int32_t slot;
    int32_t limb;
    float wound;
};

// The wound each lost limb part starts: how much of the limb is gone.
constexpr SLimbPart kLimbParts[] = {
    {V::kPartRArm, V::kLimbRArm, 4.0f},     {V::kPartR4Arm, V::kLimbRArm, 3.0f},
    {V::kPartRHand, V::kLimbRArm, 2.0f},    {V::kPartRFinger1, V::kLimbRArm, 1.0f},
    {V::kPartRFinger2, V::kLimbRArm, 1.0f}, {V::kPartRFinger3, V::kLimbRArm, 1.0f},
    {V::kPartRFinger4, V::kLimbRArm, 1.0f}, {V::kPartRFinger5, V::kLimbRArm, 1.0f},
    {V::kPartLArm, V::kLimbLArm, 4.0f},     {V::kPartL4Arm, V::kLimbLArm, 3.0f},
    {V::kPartLHand, V::kLimbLArm, 2.0f},    {V::kPartLFinger1, V::kLimbLArm, 1.0f},
    {V::kPartLFinger2, V::kLimbLArm, 1.0f}, {V::kPartLFinger3, V::kLimbLArm, 1.0f},
    {V::kPartLFinger4, V::kLimbLArm, 1.0f}, {V::kPartLFinger5, V::kLimbLArm, 1.0f},
    {V::kPartRThigh, V::kLimbRLeg, 3.0f},   {V::kPartRShin, V::kLimbRLeg, 2.0f},
    {V::kPartRFoot, V::kLimbRLeg, 1.0f},    {V::kPartLThigh, V::kLimbLLeg, 3.0f},
    {V::kPartLShin, V::kLimbLLeg, 2.0f},    {V::kPartLFoot, V::kLimbLLeg, 1.0f},
};

// One group of a blast: a random member (or none, the draw past the members) comes off.
struct SBlastGroup {
    // Slots, not model parts. The -1 only pads the shorter groups and is never drawn, because a
    // draw at or past memberCount is dropped first.
    int32_t members[3];
    int32_t memberCount;
    // The highest draw; equal to memberCount when a draw may take nothing.
    int32_t highest;
    bool burstOnly;
};

// Each group draws from 0 to highest. An arm draws 0 to 3, where 3 takes nothing; a thigh and shin
// group draws 0 to 2, where 2 takes nothing; the torso group has no empty draw, so a burst picks
// one of its three members.
constexpr SBlastGroup kBlastGroups[] = {
    {{V::kPartNeck, V::kPartHead, V::kPartJaw}, 3, 3, false},
    {{V::kPartLArm, V::kPartL4Arm, V::kPartLHand}, 3, 3, false},
    {{V::kPartRArm, V::kPartR4Arm, V::kPartRHand}, 3, 3, false},
    {{V::kPartLThigh, V::kPartLShin, -1}, 2, 2, false},
    {{V::kPartRThigh, V::kPartRShin, -1}, 2, 2, false},
    {{V::kPartTorso1, V::kPartTorso2, V::kPartTorso3}, 3, 2, true},
};

// Parts whose hack or spin blow always comes off; the chop takes only hands and feet.
constexpr int32_t kHackParts[] = {V::kPartRHand,  V::kPartLHand,  V::kPartRFoot, V::kPartLFoot, V::kPartRArm,
                                  V::kPartLArm,   V::kPartR4Arm,  V::kPartL4Arm, V::kPartRThigh, V::kPartLThigh,
                                  V::kPartRShin,  V::kPartLShin,  V::kPartHead,  V::kPartJaw};
constexpr int32_t kChopParts[] = {V::kPartRHand, V::kPartLHand, V::kPartRFoot, V::kPartLFoot};

// Entries are indices into vampireBones, which gives the model's own bone number; they can't be
// passed to the skeleton directly.
constexpr int32_t kDebrisBones[] = {
    V::kBoneNeck,      V::kBoneHead,      V::kBoneULip,     V::kBoneCornerLip, V::kBoneJaw,      V::kBoneLLip,
    V::kBoneLHand,     V::kBoneRHand,     V::kBoneRClavicle, V::kBoneLClavicle, V::kBoneRForearm, V::kBoneLForearm,
    V::kBoneTail,      V::kBonePelvis,    V::kBoneSpine,    V::kBoneSpine1,    V::kBoneLThigh,   V::kBoneRThigh,
    V::kBoneLCalf,     V::kBoneRCalf,     V::kBoneLFoot,    V::kBoneRFoot,
};
static_assert(std::size(kDebrisBones) == 22);
constexpr int32_t kBoneDebrisType = 26;
constexpr float kBoneDebrisSize = 2.0f;
constexpr int32_t kBoneDebrisTrail = 1;
constexpr float kBoneDebrisLife = 5.0f;
constexpr uint32_t kBoneDebrisColour = 0xFFFFFFFFu;

// The model part of the vampire's slot, -1 when the model has none.
int32_t slotPart(const V& v, const int32_t slot) {
    return slot >= 0 && slot < V::kPartCount ? v.partIndex[slot] : -1;
}

// The test for a negative part matters: a slot the model lacks holds -1, and without the test a
// hit with no part would match every such slot.
bool partIsSlot(const V& v, const int32_t part, const int32_t slot) {
    return part >= 0 && slotPart(v, slot) == part;
}

bool partIsAnyOf(const V& v, const int32_t part, std::initializer_list<int32_t> slots) {
    for (const int32_t slot : slots) {
        if (partIsSlot(v, part, slot)) {
            return true;
        }
    }
    return false;
}

template <size_t N>
bool partIsInTable(const V& v, const int32_t part, const int32_t (&slots)[N]) {
    return std::any_of(std::begin(slots), std::end(slots), [&](const int32_t slot) { return partIsSlot(v, part, slot); });
}

// A model part of the bound model, or -1 for none, a negative one or one past the model's parts.
int32_t validPart(const V& v, const int32_t part) {
    const CDeformableModel* const model = v.motion.modelPtr;
    // Both limits apply, so a model with more than kMaxCharacterParts parts has the surplus
    // treated as no part.
    if (model == nullptr || part < 0 || part >= model->partCount || part >= kMaxCharacterParts) {
        return -1;
    }
    return part;
}

// validPart runs first, so getPartStatus is not asked about -1 or an index past the model.
bool isPartShown(const V& v, const int32_t part) {
    return validPart(v, part) >= 0 && v.motion.getPartStatus(part);
}

// The negated comparison also catches a maximum that is not a number. The result is not clamped:
// it can pass 1 or fall below 0, and the caller caps the upper end.
float healthRatio(const float hitPoints, const float maxHitPoints) {
    if (!(maxHitPoints > 0.0f) || !std::isfinite(hitPoints)) {
        return 0.0f;
    }
    return hitPoints / maxHitPoints;
}

CVector spread(const CVector& direction, const float angle) {
    CVector out;
    return randomDirectionInCone(out, direction, angle);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parts

bool CVampire::isSeverablePart(const int32_t part) const {
    // Slots without a part hold -1, so a negative part must be turned away before the search. The
    // first slot that holds the part decides; a part in no slot can't be severed.
    if (part < 0) {
        return false;
    }
    for (int32_t slot = 0; slot < kPartCount; ++slot) {
        if (partIndex[slot] == part) {
            return !isOneOf(slot, {kPartTorso1, kPartTorso2, kPartTorso3, kPartWaist});
        }
    }
    return false;
}

// The wound replaces the limb's old value and is not added to it: a lost finger writes 1.0, and
// the hand lost afterwards writes 2.0, not 3.0. A part outside the table, such as the head,
// changes no limb.
void CVampire::startLimbWound(const int32_t part) {
    for (const SLimbPart& row : kLimbParts) {
        if (partIsSlot(*this, part, row.slot)) {
            limbWound[row.limb] = row.wound;
            return;
        }
    }
}

void CVampire::severBodyPart(const int32_t part, const CVector& along, const bool hitSound) {
    // A part already off or hidden yields nothing, so the same part can't produce a second piece.
    if (!isPartShown(*this, part)) {
        return;
    }
    CBodyPart* const piece = spawnBodyPart(position, angles, &along, this, bloodType);
    // The part leaves the vampire even when no piece could be spawned. The launch comes last, once
    // the piece has been given its parts.
    severPartTree(piece, part);
    if (hitSound) {
        playHitSound("limb?.wav");
    }
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
}

void CVampire::tearOffForearm(const bool fromFront) {
    const int32_t forearm = partIndex[kPartR4Arm];
    if (!isPartShown(*this, forearm)) {
        return;
    }
    const float x = randomFloat(-2.0f, 2.0f);
    const float y = randomFloat(-1.0f, 4.0f);
    const float z = randomFloat(3.0f, 7.0f);
    // The sign of z follows the side the harpoon struck: 3 to 7 for a hook from the front, -7 to
    // -3 for one from behind.
    const CVector speed = {x, y, fromFront ? z : -z};
    // The boss split is tried first, and ordinary severing is the fallback when it refuses. The
    // arm's wound is set after either one.
    if (!splitBoss(forearm, speed)) {
        severBodyPart(forearm, speed, false);
    }
    limbWound[kLimbRArm] = kForearmWound;
}

void CVampire::sprayBoneDebris() {
    if (gFire == nullptr || !hasModel()) {
        return;
    }
    const CVector up = {0.0f, 1.0f, 0.0f};
    for (const int32_t entry : kDebrisBones) {
        const int32_t bone = vampireBones[entry];
        // A model may lack some of the listed bones; those are skipped and the rest still give
        // debris.
        if (bone < 0 || bone >= motion.boneCount) {
            continue;
        }
        const CVector at = getBoneWorldPos(bone);
        gFire->createDebris(&at, &up, kBoneDebrisType, kBoneDebrisSize, kBoneDebrisTrail, kBoneDebrisLife,
                            kBoneDebrisColour, 1.0f, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Damage

void CVampire::takeDamage(SDamageInfo& hit) {
    // What does not count: no vampire hurts another.
    if (invulnerableFlag != 0) {
        // This return comes before the serial is stored, so a hit ignored here can still count if
        // it arrives again once the flag is clear.
        return;
    }
    // One blow can report several contacts under one serial. Only the first that gets past the
    // filters costs anything; a repeat reports 0 dealt.
    if (hit.serial == lastDamageSerialSeen) {
        hit.dealtAmount = 0.0f;
        return;
    }
    if (hit.source != nullptr && castActor<CVampire>(hit.source) != nullptr) {
        return;
    }
    // Amounts that are not a number or below 0 cost nothing; no force is better than a NaN one.
    if (!(hit.amount >= 0.0f)) {
        hit.amount = 0.0f;
    }
    // The cap applies to the incoming amount only. The head factor and the killing amount come
    // later and can exceed it.
    hit.amount = std::fmin(hit.amount, kMostDamage);
    if (!isFinite(hit.direction)) {
        hit.direction = CVector{0.0f, 0.0f, 0.0f};
    }
    if (!(hit.severChance >= 0.0f)) {
        hit.severChance = 0.0f;
    }
    // From here the part is either a valid index or -1, and it is written back so that the later
    // handlers of the hit see the same value.
    hit.hitPart = validPart(*this, hit.hitPart);

    // The hit counts: remembered, and the voice stops.
    recentlyHit = 1;
    lastDamageSerialSeen = hit.serial;
    flagTimer = randomFloat(0.1f, 0.3f);
    gSound.stop(voiceHandle);

    const int32_t type = hit.damageType;
    const int32_t kind = hit.damageCode;
    int32_t part = hit.hitPart;
    // Heads and necks come off only rarely.
    if (partIsAnyOf(*this, part, {kPartHead, kPartNeck})) {
        // Replaces whatever chance the attacker gave. A hack or spin to the head still sets it to
        // 1 further down, so the rarity holds for blades, blasts and bursts.
        hit.severChance = kHeadSeverChance;
    }

    bool severed = false;
    // A blast without a part strikes the lower torso; other hits without one sever nothing.
    if (part < 0 && type == kDamageBlast) {
        // Can still be -1 if the model has no such part; the whole severing block is then skipped.
        part = slotPart(*this, kPartTorso3);
        hit.hitPart = part;
    }
    if (part >= 0) {
        // The waist counts as the lower torso.
        if (partIsSlot(*this, part, kPartWaist)) {
            part = slotPart(*this, kPartTorso3);
            hit.hitPart = part;
        }

        // Whether the hit may sever.
        bool mayCut = false;
        // The type is tested before the code, so a chop dealt as blade damage may cut any part at
        // the hit's own chance and is not held to hands and feet at 0.1.
        if (type == kDamageBlade || type == kDamageBlast || kind == kDamageCodeBurst) {
            mayCut = true;
        } else if (kind == kDamageCodeChop) {
            if (partIsInTable(*this, part, kChopParts)) {
                mayCut = true;
                hit.severChance = kChopSeverChance;
            }
        } else if (kind == kDamageCodeHack || kind == kDamageCodeSpin) {
            if (partIsInTable(*this, part, kHackParts)) {
                mayCut = true;
                hit.severChance = 1.0f;
            }
        }

        // Severing.
        if (isPartShown(*this, part) && mayCut) {
            // The order sets the priority, as each later rule overrides the earlier ones. With
            // blood off the chance drops to 0, yet a dying vampire still gets at least
            // kLeastDyingSeverChance, and gratuitous dismemberment makes it certain whatever came
            // before.
            float chance = hit.severChance;
            if (gGame != nullptr && gGame->bloodFlag == 0) {
                chance = 0.0f;
            }
            if (deathState() != 0) {
                chance = std::fmax(chance, kLeastDyingSeverChance);
            }
            if (gGame != nullptr && gGame->gratuitousDismemberment != 0) {
                chance = 1.0f;
            }
            if (randomChance(chance)) {
                // Set before the split is tried, so the hit also reports severing when the boss
                // splits. It stays set even if every blast group draws nothing.
                severed = true;
                // A boss that splits skips all that follows in this block: no pieces, no limb
                // wounds, no extra blood and no killing amount.
                if (!(isBoss() && splitBoss(part, hit.direction))) {
                    const bool alive = deathState() == 0;
                    if (kind == kDamageCodeBurst || type == kDamageBlast) {
                        // The part that was struck only decides whether the blast severs at all.
                        // The pieces come from the groups, so the struck part may itself stay on.
                        for (const SBlastGroup& group : kBlastGroups) {
                            if (group.burstOnly && kind != kDamageCodeBurst) {
                                continue;
                            }
                            const int32_t draw = randomInt(0, group.highest);
                            if (draw >= group.memberCount) {
                                continue;
                            }
                            const int32_t piece = slotPart(*this, group.members[draw]);
                            if (!isPartShown(*this, piece)) {
                                continue;
                            }
                            severBodyPart(piece, spread(hit.direction, kBurstCone), true);
                            // Each limb part a blast takes starts its own wound, or its limb's
                            // regrowth would show it again at once.
                            if (alive) {
                                startLimbWound(piece);
                            }
                        }
                    } else {
                        severBodyPart(part, hit.direction, true);
                        if (alive) {
                            startLimbWound(part);
                        }
                    }
                    hit.bloodFactor *= kSeveringBloodFactor;
                    // Judged by the part that was struck, not by the pieces a blast took: a blast
                    // on the arm that also carries off the head does not set the killing amount
                    // here.
                    if (partIsAnyOf(*this, part, {kPartHead, kPartTorso1, kPartTorso2, kPartTorso3})) {
                        hit.amount = kKillingAmount;
                    }
                }
            }
        }

        // Head hits count double, torso hits half.
        if (partIsSlot(*this, part, kPartHead)) {
            // Works together with the bullet halving below: a bullet of 40 costs 40 on the head
            // (doubled, then halved), 20 on a limb and 10 on the torso.
            hit.amount *= 2.0f;
        } else if (partIsAnyOf(*this, part, {kPartTorso1, kPartTorso2, kPartTorso3})) {
            hit.amount *= 0.5f;
        }
    }

    if (severed) {
        hit.severed = 1;
    } else if (type == kDamageBlade || type == kDamageKick) {
        hit.cutFlag = 1;
    }

    // What the hit costs; the boss is hurt only by water.
    const float taken = type == kDamageBullet ? hit.amount * 0.5f : hit.amount;
    // A boss keeps its hit points against other damage, but the amount still feeds its rage and is
    // reported as dealt.
    if (!isBoss() || type == kDamageWater) {
        hitPoints -= taken;
    }
    rageMeter += taken * 0.1f;
    hit.dealtAmount = taken;
    // Sent only after the dealt amount and the severing flags are final, since the source is told
    // about this same hit.
    hit.notifySource(this);

    // A dying vampire can still lose parts, but it neither dies again nor reacts, and the base
    // class is not called.
    if (deathState() != 0) {
        return;
    }
    // Dying, unless the state puts death off.
    const int32_t state = currentState();
    // When the state defers death the hit points stay at or below 0, so the next hit that counts
    // in an ordinary state kills, however small it is.
    if (!defersDeath(state) && hitPoints <= 0.0f) {
        die(hit);
        CEnemy::takeDamage(hit);
        return;
    }

    // The reaction.
    const bool noReaction = isBetween(state, 101, 108) || isOneOf(state, {71, 72, 75, 76, 77, 78, 100});
    // Blades, kicks and crushes get a reaction without a roll; other types roll against the health
    // ratio, so a weakened vampire flinches less often.
    if (!noReaction &&
        (isOneOf(type, {kDamageBlade, kDamageKick, kDamageCrush}) ||
         randomChance(std::fmin(healthRatio(hitPoints, maxHitPoints), kMostReactionChance)))) {
        const int32_t reaction = chooseHitReaction(hit);
        // A reaction already playing is not requested again, though the cry of pain below still
        // sounds.
        if (reaction >= 0 && reaction != currentState()) {
            requestState(reaction);
        }
        if (hasPart(kPartHead)) {
            playSpeech(kSpeechHurt, "vampire", "CVampire", 0);
        }
    }

    CEnemy::takeDamage(hit);
}

// Does more than choose a state: it renews attackSerial and, for crushes and knock-backs, sets
// pushVelocity and yawDelta and may change hit.direction. Call it only when the reaction is really
// wanted.
int32_t CVampire::chooseHitReaction(SDamageInfo& hit) {
    // Where the hit came from, in the vampire's own frame.
    CVector direction = hit.hitPoint;
    // With a source, its position replaces the hit point; without one, the hit point as given
    // supplies the direction.
    if (hit.source != nullptr) {
        worldToLocal(direction, hit.source->position);
    }
    CVector turned;
    directionToAngles(turned, direction);
    // An unusable angle becomes 0, which falls in the front sector.
    const float yaw = std::isfinite(turned.y) ? turned.y : 0.0f;
    const ESector sector = sectorOf(yaw);
    const int32_t type = hit.damageType;
    const int32_t kind = hit.damageCode;

    // Only blows from the front or behind on a grounded vampire use this. Apart from the listed
    // kinds, about one hit in ten counts as strong, and only while standing.
    const bool strong = type == kDamageKnockDown || type == kDamageCrush || kind == kDamageCodeKnockBack ||
                        (randomChance(kStrongChance) && stance == kStanceStanding);
    // The swing under way counts as ended.
    attackSerial = newDamageSerial();

    // Crushes and knock-backs push the vampire away from the blow and turn it so that the
    // blow's sector faces the source squarely.
    if (type == kDamageCrush || kind == kDamageCodeKnockBack) {
        // A reference, so the knock-back limits on x and z stay in the hit and the base class
        // receives the limited force.
        CVector& force = hit.direction;
        if (kind == kDamageCodeKnockBack) {
            force.x = std::fmin(std::fmax(force.x, -kKnockBackLimit), kKnockBackLimit);
            force.z = std::fmin(std::fmax(force.z, -kKnockBackLimit), kKnockBackLimit);
        }
        // Only the size of the force is used; the sector supplies the sign. A force of (3, 0, -8)
        // from the front pushes with z = -8, and from behind with z = 8. The other axis of
        // pushVelocity is left as it was.
        const float sideways = std::isfinite(force.x) ? std::fabs(force.x) : 0.0f;
        const float forward = std::isfinite(force.z) ? std::fabs(force.z) : 0.0f;
        switch (sector) {
            case kSectorBehind:
                pushVelocity.z = forward;
                break;
            case kSectorFront:
                pushVelocity.z = -forward;
                break;
            case kSectorLeft:
                pushVelocity.x = sideways;
                break;
            case kSectorRight:
                pushVelocity.x = -sideways;
                break;
        }
        if (hit.source != nullptr) {
            // Indexed by ESector; leaves only the offset from the sector's middle. A source at 170
            // degrees is behind, and 170 - 180 turns the vampire by -10; one at -80 is left, and
            // -80 + 90 gives 10.
            static constexpr float kCorrection[] = {-kPi, kHalfPi, -kHalfPi, 0.0f};
            yawDelta = wrapAngle(yaw + kCorrection[sector]);
        }
    }

    const bool heavy = hit.amount > kHeavyHit;
    // In the air there is no side reaction: left and right share the front states, and the weight
    // of the hit decides instead of strong.
    if (stance == kStanceFlying) {
        if (sector == kSectorBehind) {
            return heavy ? 81 : 79;
        }
        return heavy ? 83 : 80;
    }
    switch (sector) {
        case kSectorBehind:
            return strong ? 71 : 68;
        case kSectorLeft:
            return 70;
        case kSectorRight:
            return 69;
        case kSectorFront:
        default:
            return strong ? 72 : kStateFrontFlinch;
    }
}

// ---------------------------------------------------------------------------------------------
// The harpoon

void CVampire::harpoonMe(SFeedInfo& feed) {
    const int32_t command = feed.kind;
    // Relies on the commands being numbered without gaps from the query to the latch. Anything
    // outside is refused before the exchange is read or written.
    if (command < kHarpoonQuery || command > kHarpoonLatch) {
        feed.handled = 0;
        return;
    }
    SHarpoonExchange io = readHarpoonExchange(feed);
    const int32_t s = currentState();

    // Whether the vampire can be hooked, and where.
    const bool hookable = hasPart(kPartTorso2) && (!isBoss() || hasPart(kPartR4Arm)) && hasPart(kPartLFoot) &&
                          hasPart(kPartRFoot) && stance != kStanceDown && stance != kStanceFlying &&
                          !isOneOf(s, {22, 45, 46, 47, 48, 85, 86, 87});
    // The point is renewed on every command while the vampire can be hooked; otherwise the
    // incoming point is passed back unchanged. A boss is held by the right forearm, which is why
    // it must still have one.
    if (hookable) {
        io.point = getBoneWorldPos(vampireBones[isBoss() ? kBoneRForearm : kBoneSpine2]);
    }
    // Every later command is followed: the chain keeps its hold while the answer is set.
    feed.handled = 1;
    // Keeps a command that repeats from requesting a state that is already desired. The release
    // and the latch call requestState directly and do request it again.
    auto requestUnlessDesired = [this](const int32_t state) {
        if (motion.getMotionList() != nullptr && motion.desiredState != state) {
            requestState(state);
        }
    };

    switch (command) {
        case kHarpoonQuery:
            // Overrides the 1 set above, as only the query may be refused for an unhookable
            // vampire. The hold parameters are filled in either way.
            feed.handled = hookable ? 1 : 0;
            std::copy(std::begin(kHarpoonHoldParams), std::end(kHarpoonHoldParams), io.harpoonParams);
            break;

        case kHarpoonCaught: {
            CBraskActor* const heroine = feed.requester != nullptr ? feed.requester : gHeroes[0];
            if (heroine == nullptr) {
                feed.handled = 0;
                break;
            }
            CVector local;
            worldToLocal(local, heroine->position);
            const float yaw = std::isfinite(io.angles.y) ? io.angles.y : angles.y;
            // Positive z in the vampire's own frame is its front. The side is stored because the
            // pulled and struck commands choose their states from it later.
            if (local.z > 0.0f) {
                harpoonedFromFront = 1;
                if (isBoss()) {
                    tearOffForearm(true);
                }
                requestUnlessDesired(kStateHookedFront);
                io.angles.y = yaw;
            } else {
                harpoonedFromFront = 0;
                if (isBoss()) {
                    tearOffForearm(false);
                }
                requestUnlessDesired(kStateHookedBehind);
                // Hooked from behind, the vampire faces the opposite way, half a turn from the
                // given yaw. The new yaw also goes back to the harpoon through the exchange.
                io.angles.y = yaw + kPi;
            }
            setOrientationKeepMotion(CVector{0.0f, io.angles.y, 0.0f});
            break;
        }

        case kHarpoonPulled:
            requestUnlessDesired(harpoonedFromFront != 0 ? kStatePulledFront : kStatePulledBehind);
            // The chain's pull comes in world axes; the move is in the vampire's own frame.
            if (isFinite(io.pull)) {
                CVector move;
                // The transpose of a rotation is its inverse, so this turns the pull from world
                // axes into local ones. A pull that isn't finite moves nothing, but the state is
                // still requested.
                rotation.transformTransposed(move, io.pull);
                moveWithCollision(&move);
            }
            break;

        case kHarpoonStruck:
            requestUnlessDesired(harpoonedFromFront != 0 ? kStateLetGoFront : kStateLetGoBehind);
            if (hasPart(kPartHead)) {
                playSpeech(kSpeechHurt, "vampire", "CVampire", 0);
            }
            break;

        case kHarpoonReleased:
            requestState(kStateFrontFlinch);
            break;

        case kHarpoonLatch: {
            const int32_t part = validPart(*this, io.part);
            if (!isPartShown(*this, part)) {
                break;
            }
            float chance = kBlowChance;
            // Takes the first kJewelleryCount entries of partIndex as the jewellery, so the order
            // of the slots matters. The part is known to be valid here and can't match an empty
            // slot's -1.
            if (std::any_of(partIndex, partIndex + kJewelleryCount, [part](const int32_t p) { return p == part; })) {
                chance = 1.0f;
            }
            if (hitPoints < kHarpoonWeakHitPoints) {
                chance = 1.0f;
            }
            // Even a certain chance can't take the waist or torso; such a part falls through to
            // the blow below.
            if (randomChance(chance) && isSeverablePart(part)) {
                const CVector still = {0.0f, 0.0f, 0.0f};
                // Done here and not through severBodyPart because the piece itself must be handed
                // back in severedPart. It is null if none could be spawned, though the part is
                // severed all the same.
                CBodyPart* const piece = spawnBodyPart(position, angles, &still, this, bloodType);
                severPartTree(piece, part);
                if (piece != nullptr) {
                    CBodyPart::launch(piece);
                }
                io.severedPart = piece;
                // The limb's regrowth would otherwise show the part again at once.
                if (deathState() == 0) {
                    startLimbWound(part);
                }
                break;
            }
            // Only a carrier for chooseHitReaction and die. It doesn't pass through takeDamage, so
            // it adds no rage and leaves the last serial alone. The knock-down type makes the
            // reaction strong: 72 from the front, 71 from behind.
            SDamageInfo blow;
            blow.damageType = kDamageKnockDown;
            blow.source = feed.requester != nullptr ? feed.requester : gHeroes[0];
            const int32_t reaction = chooseHitReaction(blow);
            if (reaction >= 0) {
                requestState(reaction);
            }
            if (hasPart(kPartHead)) {
                playSpeech(kSpeechHurt, "vampire", "CVampire", 0);
            }
            // As with other hits, the harpoon takes no hit points from a boss.
            if (!isBoss()) {
                hitPoints -= kHarpoonBlow;
                if (hitPoints <= 0.0f) {
                    die(blow);
                }
            }
            break;
        }

        default:
            break;
    }
    // The cases work on a copy, and this is what hands their changes back. A case must therefore
    // leave by break; a return would lose the point, angles or severed part.
    writeHarpoonExchange(feed, io);
}
