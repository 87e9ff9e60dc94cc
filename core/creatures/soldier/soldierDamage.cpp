// What a hit does to a soldier: guard, dismemberment, damage by part, the stalker's stages, death
// and the reaction; and the hit test, aim points and death state others ask a soldier for.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/anim/motionController.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

using S = CSoldier;

constexpr int32_t kResponseBlocked = 5;

// Half a turn and a twelfth of one: the spreads of flying pieces.
constexpr float kWideSpread = kPi;
constexpr float kNarrowSpread = kPi / 6.0f;
constexpr float kStalkerMostDamage = 25.0f;
// In falling order, because stalkerStages walks them from first to last and numbers the stages by
// index plus one.
constexpr float kStalkerThresholds[5] = {1000.0f, 800.0f, 600.0f, 400.0f, 200.0f};

constexpr const char* kMetalSound = "hit-metal??.wav @ .2";

// Every fourth state from 37 to 57 lies inside the range but does not count as guarding.
bool isGuardState(const int32_t state) {
    return inRange(state, 36, 59) && !isOneOf(state, {37, 41, 45, 49, 53, 57});
}

// Hit points over the maximum; 0 for a maximum of 0 or less.
float healthRatio(const float hitPoints, const float maxHitPoints) {
    return maxHitPoints > 0.0f ? hitPoints / maxHitPoints : 0.0f;
}

// Adds a random 10..20 to the force's vertical component.
void liftForce(CVector& force) {
    force.y += randomFloat(10.0f, 20.0f);
}

CVector spread(const CVector& direction, const float angle) {
    CVector out;
    return randomDirectionInCone(out, direction, angle);
}

// The model part fills one of the slots.
bool partIs(const CSoldier& soldier, const int32_t part, const std::initializer_list<int32_t> slots) {
    for (const int32_t slot : slots) {
        if (soldier.isSlotPart(part, slot)) {
            return true;
        }
    }
    return false;
}

// What a dismemberment did.
constexpr int32_t kCutNone = 0;
constexpr int32_t kCutSevered = 1;
// The jetpack caught fire: nothing came off and the part scaling is skipped.
constexpr int32_t kCutJetpackFire = 2;

}  // namespace

// An absent part has a negative number in its slot, so without the first test a hit on no part,
// -1, would match each empty slot.
bool CSoldier::isSlotPart(const int32_t part, const int32_t slot) const {
    return part >= 0 && soldierParts[slot] == part;
}

// The guard covers the half space in front of the soldier: an attacker at local z of -1 gets past
// it, one at exactly 0 does not. A hit without an attacker has no side and counts as met.
bool CSoldier::isMetByGuard(const SDamageInfo& hit, const int32_t state) const {
    if (!isGuardState(state)) {
        return false;
    }
    const CCharacter* const attacker = hitAttacker(hit);
    if (attacker == nullptr) {
        return true;
    }
    CVector local;
    worldToLocal(local, attacker->position);
    return local.z >= 0.0f;
}

void CSoldier::severPiece(const int32_t slot, const CVector& along) {
    severModelPart(soldierParts[slot], along);
}

void CSoldier::severModelPart(const int32_t part, const CVector& along) {
    // Absent and already hidden parts are passed over, so the routines that cut several pieces can
    // name slots without first checking what the soldier has left.
    if (part < 0 || !motion.getPartStatus(part)) {
        return;
    }
    const int32_t kind = isGearPart(part) ? 0 : 1;
    CBodyPart* const piece = spawnBodyPart(position, angles, &along, this, kind);
    severPartTree(piece, part);
    // The part tree is cut with whatever spawnBodyPart returned, null included; only the launch
    // depends on having a piece.
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
}

// Gives 0 for a soldier still alive, 1 for the states from 229 to 258, and 2 for those from 259 to
// 284 or for one who is no longer live. The damage code mostly asks only whether it is non-zero.
int32_t CSoldier::deathState() {
    if (createStatus != CREATE_LIVE) {
        return 2;
    }
    const int32_t state = currentState();
    if (inRange(state, 259, 284)) {
        return 2;
    }
    return inRange(state, 229, 258) ? 1 : 0;
}

bool CSoldier::inClassMotionRange() {
    return inRange(currentState(), 314, 320);
}

// A hat is metal only if its model part is named "helmet", and the jetpack is metal for every
// query shape. The index is checked against the model's part count before the name is read.
bool CSoldier::isMetalPart(const int32_t part, const bool segment) const {
    const CDeformableModel* const model = motion.getModelPtr();
    const char* const name = model != nullptr && part >= 0 && part < model->partCount ? model->getPartName(part)
                                                                                      : nullptr;
    if (isSlotPart(part, kPartHat) && name != nullptr && std::strcmp(name, "helmet") == 0) {
        return true;
    }
    if (isSlotPart(part, kPartJetpack)) {
        return true;
    }
    if (!segment) {
        return false;
    }
    // The smaller gear rings as metal only for a segment query; with other shapes the ground type
    // found by the base test stays.
    for (const int32_t slot : {kPartKnifeDrawn, kPartKnifeHilt, kPartBinoculars1, kPartBinoculars2, kPartBullets,
                               kPartCanteen, kPartGasmask, kPartPhone1, kPartPhone2, kPartPhone3}) {
        if (isSlotPart(part, slot)) {
            return true;
        }
    }
    return false;
}

bool CSoldier::hitTest(CCollisionInfo& query) {
    if (!CCharacter::hitTest(query)) {
        return false;
    }
    if (query.hitModelPart >= 0 && isMetalPart(query.hitModelPart, query.shape == kShapeSegment)) {
        query.hitGroundType = GROUND_METAL;
    }
    return true;
}

// Writes up to 14 points, one for each row of the table, so the caller's array needs room for that
// many. The return value tells how many were filled; they are packed from the front, legs first
// and head last.
int32_t CSoldier::getTargetPoints(CVector* const points) {
    static constexpr struct {
        int32_t slot;
        int32_t bone;
        bool head;
    } kAims[] = {
        {kPartRShin, kBoneRCalf, false},       {kPartLShin, kBoneLCalf, false},
        {kPartRThigh, kBoneRThigh, false},     {kPartLThigh, kBoneLThigh, false},
        {kPartRForeArm, kBoneRForeArm, false}, {kPartLForeArm, kBoneLForeArm, false},
        {kPartLArm, kBoneLUpperArm, false},    {kPartRArm, kBoneRUpperArm, false},
        {kPartWaist, kBoneSpine, false},       {kPartTorso2, kBoneSpine2, false},
        {kPartTorso3, kBoneSpine2, false},     {kPartHead2, kBoneHead, true},
        {kPartHead3, kBoneHead, true},         {kPartHead1, kBoneHead, true},
    };
    // Aim points are read in the soldier's own frame, as every actor gives them.
    int32_t count = 0;
    for (const auto& aim : kAims) {
        // A controlled soldier gives all three head rows even when the head parts are gone, so he
        // always has a point to aim at.
        if (hasPart(aim.slot) || (aim.head && whoIsControllingMe != nullptr)) {
            worldToLocal(points[count++], getBoneWorldPos(soldierBones[aim.bone]));
        }
    }
    return count;
}

void CSoldier::takeDamage(SDamageInfo& hit) {
    // The state is kept from before the blow, because the stalker's stages can request another one
    // before the reaction is chosen.
    const int32_t s = currentState();
    CCharacter* const attacker = hitAttacker(hit);
    // enterHit must come first: it drops repeated hits and puts the amounts in order before
    // anything multiplies them.
    if (!enterHit(hit, attacker) || ignoresSoldierFire(hit, attacker)) {
        return;
    }

    // The fed-on states touch; the hat as it was before the blow.
    if (inClassMotionRange()) {
        hit.cutFlag = 1;
    }
    // Read before woundPart, which may knock the hat off; reactToHit needs to know whether it was
    // on when the blow landed.
    const bool hatOn = hasPart(kPartHat);
    const bool guarded = isMetByGuard(hit, s);
    if (!isSlotPart(hit.hitPart, kPartCigarette)) {
        spitOutCigarette();
    }
    if (isArmouredType(soldierType)) {
        hit.severChance *= 0.5f;
    }
    // The stalker has his own branch, so he skips the limb cutting and the part scaling in
    // woundPart.
    const bool blocked = soldierType == kTypeStalker ? stalkerGuard(hit, guarded) : woundPart(hit, guarded);

    // What was taken.
    hit.dealtAmount = hit.amount;
    // The source hears the amount after part scaling, but before the elite reduction and the block
    // below. An elite soldier hit for 40 on the forearm reports 20 and loses 15.
    hit.notifySource(this);
    float d = hit.amount;
    if (isEliteType(soldierType)) {
        d *= 0.75f;
    }
    bool react = true;
    if (blocked) {
        hit.response = kResponseBlocked;
        // Set after the elite reduction, so a blocked hit counts as 1 whatever its amount was.
        d = 1.0f;
        react = false;
        playSound("block?.wav");
    }
    if (soldierType == kTypeStalker && whoIsControllingMe == nullptr) {
        d = stalkerStages(d);
    }
    // False means that the soldier was already dying or has died of this hit. In the second case
    // the base class has been given the hit already, so going on would hand it over twice.
    if (!applyHitDamage(hit, s, d, react)) {
        return;
    }
    if (react) {
        reactToHit(hit, s, hatOn);
    }
    CEnemy::takeDamage(hit);
}

bool CSoldier::enterHit(SDamageInfo& hit, const CCharacter* const attacker) {
    if (invulnerableFlag != 0 || attacker == this || hit.source == this) {
        return false;
    }
    // One blow can arrive several times under the same serial; only the first counts, and a repeat
    // reports 0 dealt. Only the last serial is remembered.
    if (hit.serial == lastDamageSerialSeen) {
        hit.dealtAmount = 0.0f;
        return false;
    }
    // Stored before ignoresSoldierFire is asked, so a shot that is ignored has used up its serial
    // as well.
    lastDamageSerialSeen = hit.serial;
    recentlyHit = 1;
    if (hit.damageType != kDamageBlade && hit.damageType != kDamageKick && hurtTimer <= 0.0f) {
        hurtTimer = randomFloat(1.0f, 3.0f);
    }
    // Amounts that are not a number or below 0 do nothing; no force is better than a NaN one.
    if (!(hit.amount >= 0.0f)) {
        hit.amount = 0.0f;
    }
    // An infinite amount passes the test above and is brought down to the cap here.
    hit.amount = std::min(hit.amount, kMostDamage);
    if (!std::isfinite(hit.direction.x) || !std::isfinite(hit.direction.y) || !std::isfinite(hit.direction.z)) {
        hit.direction.zero();
    }
    // The negated comparison also catches NaN, which fails every ordered comparison. Chances above
    // 1 are left as they are.
    if (!(hit.severChance >= 0.0f)) {
        hit.severChance = 0.0f;
    }
    return true;
}

// True drops the hit altogether. Only hits from another soldier are considered, and knock-downs
// and slams from him count in full.
bool CSoldier::ignoresSoldierFire(SDamageInfo& hit, CCharacter* const attacker) {
    const CSoldier* const shooter = castActor<CSoldier>(attacker);
    if (shooter == nullptr || hit.damageType == kDamageKnockDown || hit.damageType == kDamageSlam) {
        return false;
    }
    // The better the shooter's marksmanship, the more often his hit on a fellow soldier is
    // ignored: at 0.8, about four times in five. A crouched soldier ignores all that get this far.
    if (randomChance(shooter->marksmanship) || stance == kStanceCrouched) {
        return true;
    }
    if (soldierType == kTypeOfficer || soldierType == kTypeSsOfficer) {
        // An officer takes a quarter, so 40 becomes 10. The chance of 0 is not final, since
        // dismember can raise it again.
        hit.amount *= 0.25f;
        hit.severChance = 0.0f;
    }
    return false;
}

bool CSoldier::stalkerGuard(SDamageInfo& hit, const bool guarded) {
    if (whoIsControllingMe != nullptr && healthRatio(hitPoints, maxHitPoints) < 0.1f) {
        hit.severChance = 0.1f;
    }
    // Both marks are set whether or not the guard met the blow; the return value alone decides if
    // takeDamage treats it as blocked.
    hit.response = kResponseBlocked;
    hit.cutFlag = 1;
    return guarded;
}

// Returns whether the guard stopped the hit. The order matters: the elite limit, then the
// redirection, the cutting and the part scaling, with the guard last. A severed part means that
// the blow got through, so the guard is not consulted then.
bool CSoldier::woundPart(SDamageInfo& hit, const bool guarded) {
    const int32_t type = hit.damageType;
    // The elite keep their limbs while healthy.
    if (isEliteType(soldierType)) {
        // The share of health lost caps the sever chance: at 200 of 250 hit points w is 0.2, and a
        // chance of 0.7 falls to 0.2. Blasts are exempt.
        const float w = 1.0f - healthRatio(hitPoints, maxHitPoints);
        if (type != kDamageBlast) {
            hit.severChance = std::min(hit.severChance, w);
        }
        if (hit.damageCode == kDamageCodeKnockBack) {
            hit.severChance *= 0.25f;
        }
    }
    bool partScaling = redirectHit(hit);
    bool dismembered = false;
    if (partScaling) {
        if (partIs(*this, hit.hitPart, {kPartHat})) {
            // Raised after the elite limit, so even a healthy elite soldier loses his hat easily.
            hit.severChance = std::max(hit.severChance, 0.7f);
        }
        // mayDismember runs before dismember and may set the sever chance to 0 in the hit, which
        // dismember then reads.
        const int32_t cut = dismember(hit, mayDismember(hit, guarded));
        dismembered = cut == kCutSevered;
        partScaling = cut != kCutJetpackFire;
    }
    if (partScaling) {
        scaleByPart(hit, guarded, dismembered);
    }
    if (dismembered) {
        return false;
    }
    // The guard.
    if (type == kDamageBlade || type == kDamageKick) {
        hit.cutFlag = 1;
    }
    return guarded;
}

void CSoldier::showSlot(const int32_t slot) {
    motion.setPartStatus(soldierParts[slot], 1);
}

// Returns whether the hit goes on to cutting and part scaling. A blast on strapped-on gear is
// moved to kPartTorso1 and goes on; other damage to the gear or to kPartTorso1 keeps its amount
// and cuts nothing.
bool CSoldier::redirectHit(SDamageInfo& hit) const {
    const int32_t type = hit.damageType;
    if (isStrapOnPart(hit.hitPart)) {
        if (type != kDamageBlast) {
            return false;
        }
        hit.hitPart = soldierParts[kPartTorso1];
    }
    return !((isSlotPart(hit.hitPart, kPartTorso1) && type != kDamageBlast) ||
             (isSlotPart(hit.hitPart, kPartTorsoBone) && whoIsControllingMe != nullptr));
}

// Gives leave to cut, not the decision: dismember also goes ahead without leave when the sever
// chance is exactly 1 or the cheat is on.
bool CSoldier::mayDismember(SDamageInfo& hit, const bool guarded) {
    const int32_t type = hit.damageType;
    const int32_t kind = hit.damageCode;
    const int32_t part = hit.hitPart;
    if (type == kDamageBlade || type == kDamageBlast || kind == kDamageCodeBurst ||
        partIs(*this, part, {kPartJetpack})) {
        if (type == kDamageBlade && guarded && heroGuard != 0 && kind != kDamageCodeBurst) {
            // On hands and trunk the guarding blade rings and the chance drops to 0. On other
            // parts leave is refused but the chance stays, so a chance of 1 still cuts.
            if (partIs(*this, part, {kPartLHand, kPartRHand, kPartTorso1, kPartTorso2, kPartTorso3})) {
                playHitSound(kMetalSound);
                hit.severChance = 0.0f;
            }
            return false;
        }
        // A blast needs more than the remaining hit points to tear pieces off: 60 against 50 does,
        // 60 against 80 does not. The amount has not been scaled by part yet.
        if (type != kDamageBlast || hit.amount > hitPoints) {
            return true;
        }
        hit.severChance = 0.0f;
        return false;
    }
    if (kind == kDamageCodeFlick) {
        return partIs(*this, part, {kPartLHand, kPartRHand, kPartHat});
    }
    if (kind == kDamageCodeChop) {
        return partIs(*this, part, {kPartLHand, kPartRHand, kPartHead2, kPartHead3, kPartLForeArm, kPartRForeArm, kPartHat});
    }
    if (kind == kDamageCodeHack || kind == kDamageCodeSpin) {
        // These two codes may cut everywhere except the three listed slots, so kPartTorso3 stays
        // open to them.
        return !partIs(*this, part, {kPartWaist, kPartTorso1, kPartTorso2});
    }
    return kind == kDamageCodeKnockBack;
}

int32_t CSoldier::dismember(SDamageInfo& hit, const bool mayCut) {
    const int32_t part = hit.hitPart;
    const bool goreCheat = gGame->gratuitousDismemberment != 0;
    const bool shown = part >= 0 && motion.getPartStatus(part);
    if (!shown || !(mayCut || hit.severChance == 1.0f || goreCheat)) {
        return kCutNone;
    }
    // The steps below run from weakest to strongest, and a later one overrides an earlier one. A
    // dying soldier has at least 0.3, switched-off blood or invulnerability makes that 0, and the
    // cheat makes it 1 even then.
    float c = hit.severChance;
    if (partIs(*this, part, {kPartWaist}) && hit.damageType == kDamageWaistCut) {
        c = 1.0f;
    }
    if (partIs(*this, part, {kPartJetpack})) {
        c = std::max(c, 0.5f);
    }
    if (deathState() != 0) {
        c = std::max(c, 0.3f);
    }
    if (gGame->bloodFlag == 0 || invulnerableFlag != 0) {
        c = 0.0f;
    }
    if (goreCheat) {
        c = 1.0f;
    }
    // A failed roll leaves the part on, and woundPart carries on to scale the damage and ask the
    // guard.
    if (!randomChance(c)) {
        playSpeech(kSpeechHurt);
        return kCutNone;
    }
    if (whoIsControllingMe != nullptr && controlledSeverTimer <= 0.0f) {
        controlledSeverTimer = randomFloat(3.0f, 6.0f);
    }
    if (!partIs(*this, part, {kPartJetpack, kPartHat})) {
        playSpeech(kSpeechLostBodyPart);
    }
    // This is a reference into the hit, so the lifts and spreads made while cutting also change
    // the direction that die reads later.
    CVector& force = hit.direction;
    if (partIs(*this, part, {kPartJetpack}) && jetpackExploded == 0) {
        // The pack catches fire; nothing comes off.
        if (!gSound.isPlaying(jetpackBurnSound)) {
            jetpackBurnSound = playSound("jetPack-damage.wav");
            jetpackFuse = randomFloat(3.0f, 5.0f);
            jetpackBurning = 1;
            hit.amount *= 0.1f;
        }
        return kCutJetpackFire;
    }
    // Tested before the struck part, because a burst or a blast takes pieces from all over the
    // body wherever it landed.
    if (hit.damageCode == kDamageCodeBurst || hit.damageType == kDamageBlast) {
        blowApart(force, hit.damageCode != kDamageCodeBurst);
    } else if (partIs(*this, part, {kPartHeadBone})) {
        severHead(force);
    } else if (partIs(*this, part, {kPartWaist})) {
        severLegsAtWaist(force);
    } else if (partIs(*this, part, {kPartTorso3, kPartTorso2})) {
        severTrunk(partIs(*this, part, {kPartTorso3}), force);
    } else {
        severStruckPart(part, force);
    }
    hit.bloodFactor *= 7.0f;
    return kCutSevered;
}

void CSoldier::blowApart(const CVector& force, const bool trunkToo) {
    blownApart = 1;
    severPiece(kPartHat, force);
    switch (randomInt(0, 2)) {
        case 0:
            severPiece(kPartHead1, spread(force, kWideSpread));
            break;
        case 1:
            showSlot(kPartHeadBone);
            severPiece(kPartHead2, spread(force, kWideSpread));
            break;
        default:
            showSlot(kPartHeadBone);
            severPiece(kPartHead3, spread(force, kWideSpread));
            break;
    }
    const struct {
        int32_t arm, foreArm, hand, foreArmBone, armBone;
    } arms[] = {{kPartLArm, kPartLForeArm, kPartLHand, kPartLForeArmBone, kPartLArmBone},
                {kPartRArm, kPartRForeArm, kPartRHand, kPartRForeArmBone, kPartRArmBone}};
    // Each arm rolls for itself: the whole arm goes, or the forearm with its bones shown, or just
    // the hand.
    for (const auto& arm : arms) {
        switch (randomInt(0, 2)) {
            case 0:
                severPiece(arm.arm, spread(force, kWideSpread));
                break;
            case 1:
                severPiece(arm.foreArm, spread(force, kWideSpread));
                showSlot(arm.foreArmBone);
                showSlot(arm.armBone);
                break;
            default:
                severPiece(arm.hand, spread(force, kWideSpread));
                break;
        }
    }
    const struct {
        int32_t thigh, shin, shinBone, thighBone;
    } legs[] = {{kPartLThigh, kPartLShin, kPartLShinBone, kPartLThighBone},
                {kPartRThigh, kPartRShin, kPartRShinBone, kPartRThighBone}};
    for (const auto& leg : legs) {
        if (randomInt(0, 1) == 0) {
            severPiece(leg.thigh, spread(force, kWideSpread));
        } else {
            showSlot(leg.shinBone);
            showSlot(leg.thighBone);
            severPiece(leg.shin, spread(force, kWideSpread));
        }
    }
    if (trunkToo && soldierType != kTypeJetpack) {
        showSlot(kPartTorsoBone);
        motion.setPartStatus(soldierParts[kPartJetpack], 0);
        static constexpr int32_t kTrunk[] = {kPartTorso1, kPartTorso3, kPartTorso2};
        severPiece(kTrunk[randomInt(0, 2)], spread(force, kWideSpread));
    }
    // Must come last: severModelPart skips hidden parts, so hiding the slots earlier would leave
    // no pieces to throw. The last two slots keep their status.
    for (int32_t slot = 0; slot < kPartCount - 2; ++slot) {
        motion.setPartStatus(soldierParts[slot], 0);
    }
}

void CSoldier::severHead(const CVector& force) {
    severPiece(kPartHat, force);
    CVector along = force;
    for (const int32_t slot : {kPartHead2, kPartHead3, kPartHead1}) {
        // Each direction is spread from the one before, not from the force, so the pieces fan out
        // further one after another.
        along = spread(along, kNarrowSpread);
        severPiece(slot, along);
    }
    motion.setPartStatus(soldierParts[kPartHeadBone], 0);
    showSlot(kPartTorsoBone);
}

// The waist slot itself stays. Each leg rolls separately between losing the whole thigh and losing
// the shin with the bones shown. The left leg follows the lifted force and the right one strays
// from it.
void CSoldier::severLegsAtWaist(CVector& force) {
    liftForce(force);
    if (randomInt(0, 1) == 0) {
        severPiece(kPartLThigh, force);
    } else {
        showSlot(kPartLShinBone);
        showSlot(kPartLThighBone);
        severPiece(kPartLShin, force);
    }
    const CVector right = spread(force, kNarrowSpread);
    if (randomInt(0, 1) == 0) {
        severPiece(kPartRThigh, right);
    } else {
        showSlot(kPartRShinBone);
        showSlot(kPartRThighBone);
        severPiece(kPartRShin, right);
    }
}

// The forearms fly before the trunk piece, and which side goes first depends on the half that was
// struck. The force is overwritten at each spread, so the hit ends with the direction of the last
// piece.
void CSoldier::severTrunk(const bool upper, CVector& force) {
    liftForce(force);
    severPiece(upper ? kPartRForeArm : kPartLForeArm, force);
    force = spread(force, kNarrowSpread);
    severPiece(upper ? kPartLForeArm : kPartRForeArm, force);
    force = spread(force, kNarrowSpread);
    severPiece(upper ? kPartTorso3 : kPartTorso2, force);
}

void CSoldier::severStruckPart(const int32_t part, CVector& force) {
    if (partIs(*this, part, {kPartHat})) {
        playHitSound(kMetalSound);
    } else if (partIs(*this, part, {kPartHead1, kPartHead2, kPartHead3})) {
        showSlot(kPartHeadBone);
    } else if (partIs(*this, part, {kPartLForeArm})) {
        showSlot(kPartLForeArmBone);
        showSlot(kPartLArmBone);
    } else if (partIs(*this, part, {kPartRForeArm})) {
        showSlot(kPartRForeArmBone);
        showSlot(kPartRArmBone);
    } else if (partIs(*this, part, {kPartLShin})) {
        showSlot(kPartLShinBone);
        showSlot(kPartLThighBone);
    } else if (partIs(*this, part, {kPartRShin})) {
        showSlot(kPartRShinBone);
        showSlot(kPartRThighBone);
    }
    // Replaces the vertical part, where liftForce adds to it: a struck part flies upward even from
    // a downward blow.
    force.y = randomFloat(10.0f, 20.0f);
    severModelPart(part, force);
}

void CSoldier::scaleByPart(SDamageInfo& hit, const bool guarded, const bool dismembered) {
    // Runs after the cutting, so a hand lost to this very hit is already missing and its weapon is
    // dropped with a chance of 1.
    if (!hasPart(kPartRHand)) {
        dropWeaponChance(rightHand, 1.0f);
    }
    if (!hasPart(kPartLHand)) {
        dropWeaponChance(leftHand, 1.0f);
    }
    const int32_t part = hit.hitPart;
    if (partIs(*this, part, {kPartHead1, kPartHead2, kPartHead3})) {
        // Of 10 points, a head hit takes 20, a trunk hit 10, a hat hit 1 and a limb hit 5.
        hit.amount *= 2.0f;
    } else if (partIs(*this, part, {kPartWaist, kPartTorso1, kPartTorso2, kPartTorso3})) {
        if (!guarded) {
            sprayFromStump(soldierParts[kPartHead1], soldierBones[kBoneHead], 1.0f);
        }
    } else if (partIs(*this, part, {kPartHat})) {
        hit.amount *= 0.1f;
    } else {
        hit.amount *= 0.5f;
    }
    // Worked out again after the cutting, because die chooses the death by bodyState.
    bodyState = updateWounds(gGame->frameStep);
    if (dismembered) {
        hit.severed = 1;
        sinceLastSever = 0.0f;
    }
}

float CSoldier::stalkerStages(float d) {
    d = std::min(d, kStalkerMostDamage);
    // Taken once from the capped damage. At 810 hit points a hit of 40 is capped to 25 and r is
    // 785, past 800; d becomes 10 and he stops at exactly 800. The next hit starts on the
    // threshold, not above it, and passes in full.
    const float r = hitPoints - d;
    for (int32_t k = 0; k < 5; ++k) {
        const float threshold = kStalkerThresholds[k];
        if (r > threshold) {
            continue;
        }
        if (hitPoints > threshold) {
            d = hitPoints - threshold;
        }
        // Later thresholds are lower, so the last one reached decides the stage.
        ambushStage = k + 1;
        // Each stage drops its item and raises its event once. A soldier who is already below
        // several thresholds raises all of them in one call.
        if (ambushStageRaised[k] == 0) {
            CMotionList* const list = motion.getMotionList();
            const int32_t dropItem = list != nullptr ? list->findMotion("dropitem", 0) : -1;
            requestState(kStateDropItem);
            // Without the motion the request alone stands.
            if (dropItem >= 0) {
                motion.setMotion(dropItem, 0.0f);
                const SMotion* const current = motion.getCurrentMotion();
                if (current != nullptr) {
                    // The motion was set directly, so the state is requested again from it to keep
                    // the two in agreement.
                    requestState(current->state);
                }
            }
            recentlyHit = 0;
            stalkerDropTimer = randomFloat(10.0f, 20.0f);
            char event[32];
            std::snprintf(event, sizeof event, "StalkerAmbush%d", k + 1);
            if (gEventList != nullptr) {
                gEventList->setPersistentEvent(event, true);
            }
            ambushStageRaised[k] = 1;
        }
    }
    return d;
}

// Returns true only if the soldier lives on and takeDamage should continue. It can clear react but
// never sets it.
bool CSoldier::applyHitDamage(SDamageInfo& hit, const int32_t s, float d, bool& react) {
    if (s == 61 || s == 62) {
        d *= 0.1f;
        react = false;
    }
    if (deathState() != 0) {
        return false;
    }
    if (grenadeArmed != 0) {
        dropLiveGrenade();
        grenadeArmed = 0;
    }
    // Hit points of 0 or less (a drink in a fed-on state) leave no ratio to lose morale by.
    if (hitPoints > 0.0f) {
        // Must come before the subtraction, since the loss is the share of the hit points he still
        // has. With morale 0.8, a hit of 25 at 100 leaves 0.55; the same hit at 50 would take 0.5.
        morale = std::max(morale - d / hitPoints, 0.0f);
    }
    if (soldierType == kTypeStalker && stalkerFlinchTimer <= 0.0f) {
        stalkerFlinchTimer = randomFloat(2.0f, 3.0f);
        react = false;
    }
    hitPoints -= d;
    if (stance == kStanceDown) {
        react = false;
    }
    const int32_t now = currentState();
    // In state 230 and from 313 to 328 the hit points may reach 0 or less without starting a death
    // here.
    if (now != 230 && !inRange(now, 313, 328) && hitPoints <= 0.0f && deathState() == 0) {
        die(hit);
        CEnemy::takeDamage(hit);
        return false;
    }
    return true;
}

void CSoldier::reactToHit(SDamageInfo& hit, const int32_t s, const bool hatOn) {
    CGun* const gun = heldGun();
    // The gun stops on each hit that gets this far, even if no reaction follows.
    if (gun != nullptr) {
        gun->stopFiring();
    }
    const int32_t r = chooseHitReaction(hit, s, hatOn);
    // A negative reaction means none, and one equal to the state at the blow is not requested
    // again. The states listed here are not interrupted.
    if (s != 91 && s != 313 && !inRange(s, 315, 320) && r >= 0 && r != s) {
        requestState(r);
    }
}
