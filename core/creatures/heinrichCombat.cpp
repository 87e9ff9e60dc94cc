// Heinrich's motions from the control block, the damage of his attack moments, the blows he takes,
// and the searches for guns and flee points with the firing of a held gun.
#include "core/creatures/heinrich.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/creatures/beliar.h"
#include "core/effects/bodyPart.h"
#include "core/game/sound.h"
#include "core/props/wayPoint.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/stringops.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace {

using H = CHeinrich;

// Room for one sphere search. The result arrays below are local and have this many slots, and the
// same number is passed to the search as its limit, so the two must change together.
constexpr int32_t kMaxScan = 512;
// Cap on what one search weighs up. Guns count once they pass every filter and no ally claims
// them; way points count once their name fits, even if no path leads to them.
constexpr int32_t kMaxCandidates = 10;
constexpr float kWeaponRange = 100.0f;
constexpr float kFleeRange = 100.0f;
constexpr float kStrikeRange = 200.0f;
// Largest height difference, up or down, at which a gun or a strike way point still counts as
// being on his level.
constexpr float kSameHeight = 3.0f;
// Guns are looked for only at heights up to 92 or from 168 to 172. One lying at 120 is passed over
// even when he stands right beside it.
constexpr float kLowBand = 92.0f;
constexpr float kHighBandLow = 168.0f;
constexpr float kHighBandHigh = 172.0f;
constexpr int32_t kUnusableGunType = 15;
constexpr int32_t kNoPickupWord = 2;
constexpr float kClearShotRange = 22.0f;
constexpr float kHeroineShotRange = 50.0f;
constexpr float kMaxBlow = 50.0f;
// Share of a blow that each piece of armour takes off. A counted blow of 50 against three pieces
// costs 50 - 50 * 0.15 * 3 = 27.5 hit points.
constexpr float kArmourShare = 0.15f;
// Bearings in radians: 45 degrees here and 135 degrees below. They split the circle into four
// equal quarters for choosing the hurt and death motions.
constexpr float kFront = 0.785398f;
constexpr float kBack = 2.35619f;

// The gun motions by carry kind.
struct SCarryRow {
    // Motion for stick directions 1 and 2 while the gun is held; without a gun kStandWithoutGun
    // takes its place.
    int32_t stand;
    // Aim, ready and fire form a sequence. chooseMotion enters aim first and goes to ready or fire
    // only once the current state is already one of those two.
    int32_t aim;
    int32_t ready;
    int32_t fire;
    int32_t drop;
};
constexpr SCarryRow kCarryOne = {9, 95, 98, 101, 105};
constexpr SCarryRow kCarryThree = {10, 96, 99, 102, 104};
constexpr SCarryRow kCarryOther = {11, 97, 100, 103, 106};
constexpr int32_t kStandWithoutGun = 8;

// Any kind other than 1 and 3 gets the third row, so the lookup needs no failure case.
const SCarryRow& carryRow(const int32_t kind) {
    return kind == 1 ? kCarryOne : kind == 3 ? kCarryThree : kCarryOther;
}

// The combination states with a voice of their own.
struct SVoiceRow {
    // These are the states chooseMelee reaches when the victim is straight ahead, 72 + 4 * r.
    // Combinations to the sides or the back match no row and start without a voice.
    int32_t state;
    const char* sound;
};
constexpr SVoiceRow kComboVoices[] = {{72, "flipsmash_lev3H_N.wav"}, {76, "kickpunch_lev3_N.wav"},
                                      {80, "flipleg_lev2_N.wav"},    {84, "elbo_lev1H_N.wav"},
                                      {88, "kick_lev2_N.wav"},       {92, "backhand_lev1H_N.wav"}};

// The attack moments: where, how hard, and what a hit does.
enum EAttackPoint : int32_t { kAtLHand, kAtRHand, kAtRFoot, kAtLFoot, kAtLForearm, kAtBreath };
// Which delay a hit starts. kAttackTimer sets attackTimer to 0.8 to 1.2; kCooldown sets
// attackCooldown to 4 to 6, which keeps chooseMelee from starting another combination until it has
// run out.
enum EAttackTimer : int32_t { kNoTimer, kAttackTimer, kCooldown };
// One row serves the motion states from first to last, both included. The ranges don't overlap, so
// the order of the rows is free; keep it that way, because resolveAttack takes the first match.
struct SAttackRow {
    int32_t first;
    int32_t last;
    int32_t point;
    // Used in place of point when resolveAttack is called for the second hit of a motion. Rows
    // with a single striking limb repeat the first point here.
    int32_t secondPoint;
    float radius;
    int32_t type;
    // Each hit draws its damage at random between these two bounds.
    float minAmount;
    float maxAmount;
    const char* sound;
    int32_t timer;
    // When set, a hit cuts the motion short by requesting the ambient stand. A miss lets the
    // motion play on.
    bool backToStand;
};
constexpr SAttackRow kAttacks[] = {
    {56, 56, kAtLHand, kAtLHand, 2.0f, kDamageKnockDown, 200.0f, 300.0f, "soldier-punch?.wav @ 3", kAttackTimer, false},
    {57, 58, kAtLHand, kAtLHand, 1.0f, kDamageKnockDown, 200.0f, 300.0f, "soldier-punch?.wav @ 3", kAttackTimer, true},
    {59, 60, kAtBreath, kAtBreath, 1.5f, kDamageGeneric, 20.0f, 30.0f, nullptr, kNoTimer, false},
    {65, 65, kAtLHand, kAtLHand, 0.5f, kDamageGeneric, 20.0f, 30.0f, "soldier-punch?.wav @ 3", kAttackTimer, true},
    {66, 66, kAtLHand, kAtLHand, 0.5f, kDamageGeneric, 50.0f, 70.0f, "soldier-punch?.wav @ 3", kAttackTimer, true},
    {67, 67, kAtRHand, kAtRHand, 0.5f, kDamageGeneric, 50.0f, 70.0f, "soldier-punch?.wav @ 3", kAttackTimer, true},
    {68, 68, kAtRHand, kAtRHand, 0.5f, kDamageGeneric, 20.0f, 30.0f, "soldier-punch?.wav @ 3", kAttackTimer, true},
    {69, 69, kAtRFoot, kAtLHand, 1.0f, kDamageKnockDown, 100.0f, 120.0f, "kick1.wav @ 3", kAttackTimer, true},
    {75, 76, kAtRFoot, kAtLHand, 1.0f, kDamageKnockDown, 100.0f, 120.0f, "kick1.wav @ 3", kAttackTimer, true},
    {78, 78, kAtRFoot, kAtLHand, 1.0f, kDamageKnockDown, 100.0f, 120.0f, "kick1.wav @ 3", kAttackTimer, true},
    {70, 70, kAtLHand, kAtLHand, 2.0f, kDamageKnockDown, 50.0f, 80.0f, "box-punch?.wav @ 3", kAttackTimer, true},
    {71, 72, kAtRHand, kAtRHand, 1.0f, kDamageKnockDown, 120.0f, 150.0f, "soldier-punch?.wav @ 3", kCooldown, true},
    {74, 74, kAtRHand, kAtRHand, 1.0f, kDamageKnockDown, 120.0f, 150.0f, "soldier-punch?.wav @ 3", kCooldown, true},
    {73, 73, kAtRFoot, kAtLFoot, 1.0f, kDamageKnockDown, 180.0f, 220.0f, "kick1.wav @ 3", kCooldown, true},
    {79, 82, kAtRFoot, kAtLFoot, 1.0f, kDamageKnockDown, 180.0f, 220.0f, "kick1.wav @ 3", kCooldown, true},
    {77, 77, kAtRFoot, kAtRFoot, 1.0f, kDamageKnockDown, 150.0f, 180.0f, "soldier-punch?.wav @ 3", kCooldown, true},
    // The name lacked its extension, which plays nothing; the punch sound of the other rows.
    {83, 86, kAtLForearm, kAtLForearm, 1.0f, kDamageKnockDown, 220.0f, 240.0f, "soldier-punch?.wav @ 3", kCooldown, true},
};

// Gives the index in the class's bone list, not the model's. Callers still have to map it through
// classBone before asking for a position.
int32_t classBoneNamed(const char* const name) {
    for (int32_t i = 0; i < H::kClass.boneCount; ++i) {
        if (std::string_view(H::kClass.boneNames[i]) == name) {
            return i;
        }
    }
    return -1;
}

// The names are looked up once, on the first call, and kept. The array follows the order of
// EAttackPoint up to kAtLForearm; kAtBreath lies past its end and yields -1, as its centre comes
// from getBreathPoint.
int32_t attackBone(const int32_t point) {
    static const int32_t bones[] = {classBoneNamed("Bip01 L Hand"), classBoneNamed("Bip01 R Hand"),
                                    classBoneNamed("Bip01 R Foot"), classBoneNamed("Bip01 L Foot"),
                                    classBoneNamed("Bip01 L Forearm")};
    return point >= 0 && point < static_cast<int32_t>(std::size(bones)) ? bones[point] : -1;
}

bool isWayPointNamed(CBraskActor* const actor) {
    return actor != nullptr && castActor<CWayPoint>(actor) != nullptr &&
           matchWildcard("HeinrichFlee*", actor->name, 0) != 0;
}

// Exact comparison, with no tolerance. It suits its use here: findStrikeWayPoint hands back an
// unchanged copy of his position when it finds nothing, and callers recognise that copy.
bool samePoint(const CVector& a, const CVector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Motions

void CHeinrich::chooseMotion() {
    const int32_t cur = currentState();
    CGun* const gun = heldGun();
    const auto held = [&](const int32_t button) { return buttonStateIsHeld(controls.buttons[button]); };
    const auto release = [&](const int32_t button) { buttonStateClear(controls.buttons[button]); };
    int32_t stick = 0;
    if (held(kButtonDrop)) {
        // Dropping an explosive gun also starts noFireTimer at 3.
        if (gun != nullptr && CGun::isExplosiveType(gun->gunType)) {
            noFireTimer = 3.0f;
        }
        if (gun != nullptr) {
            gun->stopFiring();
            desiredState = carryRow(gun->carryKind).drop;
        }
        stick = stickDirection(held(kButtonStrafe) ? 3 : 1);
    } else if (held(kButtonJump)) {
        desiredState = kStateJumpToFloor;
        clearControls();
    } else {
        stick = stickDirection(held(kButtonStrafe) ? 3 : 1);
        switch (stick) {
            case 0:
                // A new cycle is drawn only when both timers have run out. The regular timer is
                // set past the ambient one: with 7 and 47, the ambient stand is allowed for the
                // first 7 and the plain stand fills the other 40.
                if (standAmbientTimer <= 0.0f && standRegularTimer <= 0.0f) {
                    standAmbientTimer = randomFloat(5.0f, 10.0f);
                    standRegularTimer = standAmbientTimer + randomFloat(30.0f, 60.0f);
                }
                // The ambient stand also needs the AI in control, a victim, a wound level other
                // than 2 and no close attack pressed. If one of these fails he stands plainly,
                // though the timer is still open.
                desiredState = standAmbientTimer > 0.0f && woundLevel() != 2 && !held(kButtonMelee) &&
                                       !held(kButtonStrike) && aiInControl != 0 && victimInfo.victim != nullptr
                                   ? kStateStandAmbient
                                   : kStateStand;
                break;
            case 1:
            case 2:
                desiredState = gun != nullptr ? carryRow(gun->carryKind).stand : kStandWithoutGun;
                break;
            case 3:
                desiredState = goal == kGoalFlee || goal == kGoalSwipeAttack ? kStateRun : kStateWalkForward;
                break;
            default:
                // Directions 4 to 10 map straight onto states 34 to 40, so 7 gives 37. fireGun
                // lists these among its firing states, which lets him shoot on the move.
                if (stick >= 4 && stick <= 10) {
                    desiredState = 34 + (stick - 4);
                }
                break;
        }
    }
    if (held(kButtonPickUp) && woundLevel() != 2) {
        desiredState = kStatePickUp;
        release(kButtonMelee);
    }
    // Dropping or picking up rules out an attack in the same pass, so both buttons are cleared
    // before the blocks below read them.
    if (held(kButtonDrop) || desiredState == 54 || desiredState == kStatePickUp) {
        release(kButtonFire);
        release(kButtonMelee);
    }
    // Firing changes the motion only with the stick at 0. With 1 or 2 the gun keeps its carrying
    // motion, and without a gun the button is simply cleared.
    if (held(kButtonFire) && stick >= 0 && stick <= 2) {
        if (gun == nullptr) {
            release(kButtonFire);
        } else if (stick == 0) {
            const SCarryRow& row = carryRow(gun->carryKind);
            if (cur == row.ready || cur == row.fire) {
                // Kinds 1 and 3 enter the fire state only under the AI and while shooting is
                // clear; other kinds go by the gun's own shotFired. Otherwise shooting is reset
                // and he goes to ready, so for kind 1 the states go 95, 98, 101, then 98 again
                // before the next 101.
                const bool fire = gun->carryKind == 1 || gun->carryKind == 3 ? !shooting && aiInControl != 0
                                                                               : gun->shotFired == 0;
                if (fire) {
                    desiredState = row.fire;
                } else {
                    shooting = false;
                    desiredState = row.ready;
                }
            } else {
                desiredState = row.aim;
            }
        }
    }
    bool decided = false;
    // Order is priority: the first held button wins. Each button is released whether or not it is
    // used, so a press made outside move mode 2 is dropped and not kept for later.
    for (const int32_t button : {kButtonMelee, kButtonBreathLow, kButtonBreathHigh, kButtonStrike}) {
        const bool pressed = held(button);
        release(button);
        if (!pressed || decided || moveMode() != 2) {
            continue;
        }
        decided = true;
        if (gun != nullptr) {
            gun->stopFiring();
        }
        switch (button) {
            case kButtonMelee:
                chooseMelee();
                break;
            case kButtonBreathLow:
                desiredState = kStateBreathLow;
                // A fresh serial marks a new attack. Targets that compare serials, as takeDamage
                // below does, take one blow from it however many frames it touches them.
                attackSerial = newDamageSerial();
                break;
            case kButtonBreathHigh:
                desiredState = kStateBreathHigh;
                attackSerial = newDamageSerial();
                break;
            default:
                desiredState = kStateStrike;
                attackSerial = newDamageSerial();
                break;
        }
    }
    // A negative state means none was chosen, and a state already running is not requested again.
    if (desiredState >= 0 && desiredState != cur) {
        motion.setDesiredState(desiredState);
    }
}

// Picks a combination when the cooldown is over and the victim is more than 5 away, otherwise one
// of three single blows. Without a victim he just stands.
void CHeinrich::chooseMelee() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        desiredState = kStateStandAmbient;
        return;
    }
    if (attackCooldown <= 0.0f && victimInfo.distance > 5.0f) {
        const int32_t r = randomInt(0, 5);
        CVector local;
        // Turns the offset to the victim into his own frame, where z points ahead and x to the
        // right, so atan2(x, z) is 0 straight ahead and positive to the right.
        rotation.transformTransposed(local, victim->position - position);
        const float b = std::atan2(local.x, local.z);
        const float a = std::fabs(b);
        // Combinations start only in narrow sectors: within 10 degrees of ahead, 75 to 105 degrees
        // to either side, or within 10 degrees of straight behind. At 45 degrees none fits and he
        // takes the ambient stand.
        if (a <= 0.17453292f) {
            // Six combinations lie four states apart, and the offset selects the direction within
            // each. With r = 2, ahead gives 80, right 79, left 82 and behind 81.
            desiredState = 72 + 4 * r;
        } else if (b >= 1.3089969f && b <= 1.8325957f) {
            desiredState = 71 + 4 * r;
        } else if (b >= -1.8325957f && b <= -1.3089969f) {
            desiredState = 74 + 4 * r;
        } else if (a >= 2.96706f) {
            desiredState = 73 + 4 * r;
        } else {
            desiredState = kStateStandAmbient;
        }
        attackSerial = newDamageSerial();
        for (const SVoiceRow& row : kComboVoices) {
            if (row.state == desiredState) {
                // The old sound is stopped first, since its handle is overwritten on the next line
                // and could not be stopped afterwards.
                gSound.stop(attackSound());
                attackSound() = playSound(row.sound);
            }
        }
        return;
    }
    static constexpr int32_t kSingles[] = {57, 58, 69};
    desiredState = kSingles[randomInt(0, 2)];
    attackSerial = newDamageSerial();
    if (desiredState == 69) {
        gSound.stop(attackSound());
        attackSound() = playSound("kick_lev2_N.wav");
    }
}

// ---------------------------------------------------------------------------------------------
// Attack moments

void CHeinrich::resolveAttack(const int32_t state, const bool secondHit) {
    const SAttackRow* row = nullptr;
    for (const SAttackRow& r : kAttacks) {
        if (state >= r.first && state <= r.last) {
            row = &r;
            break;
        }
    }
    if (row == nullptr || gSet == nullptr) {
        return;
    }
    const bool breath = row->point == kAtBreath;
    CVector centre;
    if (breath) {
        centre = getBreathPoint(true);
    } else {
        const int32_t bone = attackBone(secondHit ? row->secondPoint : row->point);
        // If the limb's bone is not in the class list, the sphere falls back to his own position.
        centre = bone >= 0 ? getBoneWorldPos(classBone[bone]) : position;
    }
    CCollisionInfo query;
    query.setSphere(centre, row->radius);
    query.purpose = kPurposeDamage;
    query.ignoreActor(this);
    // Whoever controls him is spared by the limbs but not by the breath.
    if (!breath && whoIsControllingMe != nullptr) {
        query.ignoreActor(whoIsControllingMe);
    }
    SDamageInfo blow;
    // The serial comes from the start of the attack, not from this hit, so several hit moments of
    // one swing count as one blow for a target that remembers it.
    blow.serial = attackSerial;
    blow.damageType = row->type;
    blow.amount = randomFloat(row->minAmount, row->maxAmount);
    blow.source = this;
    blow.owner = this;
    if (gSet->damageActors(query, blow) <= 0) {
        return;
    }
    if (breath) {
        // The flame may burn again in the next frame.
        attackSerial = newDamageSerial();
        return;
    }
    if (row->timer == kAttackTimer) {
        attackTimer = randomFloat(0.8f, 1.2f);
    }
    // A hit sound does not interrupt an attack sound that is still playing, such as a
    // combination's voice.
    if (row->sound != nullptr && !gSound.isPlaying(attackSound())) {
        attackSound() = playSound(row->sound);
    }
    if (row->timer == kCooldown) {
        attackCooldown = randomFloat(4.0f, 6.0f);
    }
    if (row->backToStand) {
        requestState(kStateStandAmbient);
    }
}

// ---------------------------------------------------------------------------------------------
// Damage

void CHeinrich::takeDamage(SDamageInfo& info) {
    if (info.serial == lastDamageSerialSeen) {
        info.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = info.serial;
    // The source is used only if it is still a live actor; otherwise the blow is treated as having
    // no source or striker.
    CBraskActor* const source = info.source != nullptr && isLiveActor(info.source) ? info.source : nullptr;
    // Who struck: a gun's carrier, else the source.
    CCharacter* const striker = source != nullptr ? hitAttacker(info) : nullptr;
    CBraskActor* const who = striker != nullptr ? striker : source;
    CCharacter* const hero = heinrichHeroine();

    if (who != nullptr && castActor<CBeliar>(who) != nullptr) {
        // The goal changes only when a flee point exists; otherwise he carries on with what he was
        // doing.
        if (chooseFleeWayPoint()) {
            goal = kGoalFlee;
        }
    } else if (info.damageType == kDamageBullet && source != nullptr) {
        // Against a bullet with a known striker, an armed Heinrich flees in about 70 of 100 cases
        // and charges in the rest; unarmed, he always charges. If the striker is unknown he tries
        // to flee.
        if ((heldGun() != nullptr && !randomChance(0.3f)) || striker == nullptr) {
            if (chooseFleeWayPoint()) {
                goal = kGoalFlee;
            }
        } else {
            const CVector p = findStrikeWayPoint();
            // No way point was found, so he strikes from where he stands: mode 2. Mode 1 has a
            // place to run to and remembers where the striker was.
            if (samePoint(p, position)) {
                strikePoint = position;
                strikeMode = 2;
            } else {
                strikePoint = p;
                strikeTarget = striker->position;
                strikeMode = 1;
            }
            goal = kGoalSwipeAttack;
        }
    }

    gSound.stop(voiceHandle);
    if (!gSound.isPlaying(hurtSound())) {
        hurtSound() = playSound("Heinrich-hurt?.wav");
    }
    info.severChance = 0.0f;
    // NaN and negative amounts take nothing.
    const float amount = info.amount > 0.0f ? info.amount : 0.0f;
    // Every blow is halved and then capped at 50. A blow of 80 becomes 40; one of 300 becomes 150
    // and then 50. The cap touches only d, so the base class later gets the uncapped half.
    info.amount = amount * 0.5f;
    float d = std::min(info.amount, kMaxBlow);
    const bool byBeliar = who != nullptr && castActor<CBeliar>(who) != nullptr;
    CMainCharacter* const heroine = who != nullptr ? castActor<CMainCharacter>(who) : nullptr;
    // Only two kinds of blow cost him hit points: one from a CBeliar, or a blade or kick from the
    // main character while her blood rage is on.
    const bool counts = byBeliar || (heroine != nullptr && heroine->isBloodRageOn() &&
                                     (info.damageType == kDamageBlade || info.damageType == kDamageKick));
    // Reported before uncounted blows are set to zero. The source of a bullet of 80 is told 40 was
    // dealt although his hit points stay the same.
    info.dealtAmount = d;
    info.notifySource(this);
    if (!counts) {
        d = 0.0f;
    }
    // The first blow by the heroine while he has this part knocks it off. The random velocity is
    // in his own frame, with a forward z of 3 to 7, and is turned into the world before the piece
    // is spawned.
    if (who != nullptr && who == hero) {
        if (hasPart(kPartCig1)) {
            const CVector velocity = {randomFloat(-2.0f, 2.0f), randomFloat(-1.0f, 4.0f), randomFloat(3.0f, 7.0f)};
            CVector world;
            rotation.transform(world, velocity);
            CBodyPart* const piece = spawnBodyPart(position, angles, &world, this, 0);
            severPartTree(piece, partIndex[kPartCig1]);
            if (piece != nullptr) {
                CBodyPart::launch(piece);
            }
        }
        gEventList->setPersistentEvent("HeinrichSpitOutCigarette", true);
    }
    // On a dying or dead Heinrich the blow has been reported and heard, but takes no more hit
    // points and starts no second death.
    if (deathState() != 0) {
        return;
    }
    hitPoints -= d - d * kArmourShare * static_cast<float>(armourCount);

    // With a known striker the side is taken from where the striker stands in Heinrich's frame.
    // Without one, the hit point is used as it is.
    CVector v = info.hitPoint;
    if (who != nullptr) {
        worldToLocal(v, who->position);
    }
    const float a = std::atan2(v.x, v.z);
    const int32_t part = classPartOf(info.hitPart);
    const bool leftArm = part == kPartLForearm || part == kPartLArm;
    const bool rightArm = part == kPartRForearm || part == kPartRArm;
    const bool leftLeg = part == kPartLShin || part == kPartLThigh;
    const bool rightLeg = part == kPartRShin || part == kPartRThigh;
    const bool head = part == kPartEye || part == kPartHead3 || part == kPartHead2 || part == kPartHead1;
    // The four bearings: behind, ahead, right, left.
    const auto bySide = [&](const int32_t backHead, const int32_t back, const int32_t frontHead, const int32_t front,
                            const int32_t rightHead, const int32_t right, const int32_t leftHead, const int32_t left) {
        if (a < -kBack || a > kBack) {
            return head ? backHead : back;
        }
        if (a > -kFront && a < kFront) {
            return head ? frontHead : front;
        }
        if (a >= kFront && a <= kBack) {
            return head ? rightHead : right;
        }
        return head ? leftHead : left;
    };

    if (hitPoints <= 0.0f) {
        gEventList->setPersistentEvent(who != nullptr && who == hero ? "KessaKilledHeinrich" : "BeliarKilledHeinrich",
                                       true);
        hitPoints = 0.0f;
        gSound.stop(voiceHandle);
        gSound.stop(hurtSound());
        // The death cry is heard.
        hurtSound() = playSound("Heinrich-Die-impale.wav");
        // Tested from the most special case down: wound level 5, then move mode 0, then a leg hit,
        // and only then the quarter the blow came from.
        if (woundLevel() == 5) {
            desiredState = 134;
        } else if (moveMode() == 0) {
            desiredState = 133;
        } else if (leftLeg || rightLeg) {
            desiredState = v.z <= 0.0f ? 140 : 139;
        } else {
            desiredState = bySide(135, 141, 136, 142, 138, 144, 137, 143);
        }
        requestDesiredState();
        CEnemy::takeDamage(info);
        return;
    }

    if (CGun* const gun = heldGun()) {
        gun->stopFiring();
    }
    // Arm hits from behind are tested first; once they are ruled out, the two plain arm tests can
    // only mean a blow from the front.
    if (v.z <= 0.0f && leftArm) {
        desiredState = 112;
    } else if (v.z <= 0.0f && rightArm) {
        desiredState = 113;
    } else if (leftArm) {
        desiredState = 110;
    } else if (rightArm) {
        desiredState = 111;
    } else if (leftLeg) {
        desiredState = 118;
    } else if (rightLeg) {
        desiredState = 119;
    } else {
        desiredState = bySide(114, 120, 115, 121, 117, 123, 116, 122);
    }
    requestDesiredState();
    CEnemy::takeDamage(info);
}

// ---------------------------------------------------------------------------------------------
// Guns

int32_t CHeinrich::findWeapon(const char* const classFilter) {
    if (!hasPart(kPartRHand) || numCarryHands < 2 || carryHands[1].carried != nullptr || gSet == nullptr) {
        return 1;
    }
    const auto pathTo = [&](const CVector& point) {
        pathRequest.start = position;
        pathRequest.destination = point;
        return pathRequest.getNextWaypoint() >= 0;
    };
    // A gun already chosen is kept as long as nobody carries it and a path leads there; only then
    // is the search skipped. Once it is lost he gives it up and returns 1, so the next call
    // searches afresh.
    if (CBraskActor* const target = pickup()) {
        if (target->getCarrier() == nullptr) {
            if (isAtDestination(arrivalTolerance(), 4.0f)) {
                return 2;
            }
            if (pathTo(target->position)) {
                return 3;
            }
        }
        setPickup(nullptr);
        return 1;
    }
    CBraskActor* found[kMaxScan];
    const int32_t count = gSet->findActorsInSphere(position, kWeaponRange, found, kMaxScan);
    CBraskActor* candidates[kMaxCandidates];
    int32_t candidateCount = 0;
    for (int32_t i = 0; i < count && candidateCount < kMaxCandidates; ++i) {
        CBraskActor* const actor = found[i];
        if (actor == nullptr || actor == this || !actorIsA(actor, classFilter) || actor->getCarrier() != nullptr) {
            continue;
        }
        const float y = actor->position.y;
        if (!(y <= kLowBand || (y >= kHighBandLow && y <= kHighBandHigh))) {
            continue;
        }
        CGun* const gun = castActor<CGun>(actor);
        if (gun == nullptr || gun->gunType == kUnusableGunType || std::fabs(y - position.y) > kSameHeight) {
            continue;
        }
        // The gun is made his pickup just for the ally check and taken back right after, so that a
        // candidate turned down later doesn't stay behind as his target.
        setPickup(actor);
        const bool claimed = checkAllies(9, "CSoldier") != 0;
        setPickup(nullptr);
        if (!claimed) {
            candidates[candidateCount++] = actor;
        }
    }
    CBraskActor* best = nullptr;
    // A score must be above 1 to count, so a gun that scores 1 or less is never taken.
    float bestScore = 1.0f;
    CBraskActor* const previous = chosenWeapon.get();
    for (int32_t i = 0; i < candidateCount; ++i) {
        CGun* const gun = castActor<CGun>(candidates[i]);
        if (gun == nullptr || gun->setupWord == kNoPickupWord) {
            continue;
        }
        float weight = CGun::isSmallArmType(gun->gunType) ? 10.0f : CGun::isRifleType(gun->gunType) ? 5.0f : 1.0f;
        if (gun == previous) {
            // The negative weight makes the score negative, which can't pass the starting 1. The
            // gun chosen last time is therefore not picked again by the next search.
            weight = -20.0f;
        }
        const float score = (gun->position - position).length() / weight;
        // The path is asked for only when the score already wins, which spares a path search for
        // every weaker candidate.
        if (score > bestScore && pathTo(gun->position)) {
            best = gun;
            bestScore = score;
        }
    }
    setPickup(best);
    chosenWeapon = best;
    return best != nullptr ? 3 : 1;
}

// Aims the held weapon at a point on the victim and fires once. aimPoint and attackRange are
// refreshed even when the state check below then refuses the shot.
bool CHeinrich::fireGun() {
    CWeapon* const weapon = heldWeapon();
    CCharacter* const victim = victimInfo.victim;
    if (inClassMotionRange() || weapon == nullptr || victim == nullptr) {
        return false;
    }
    updateCarriedActors(0.0f);
    CVector points[kMaxCreatureTargetPoints + 12];
    const int32_t n = std::clamp(victim->getTargetPoints(points), 0, kMaxCreatureTargetPoints);
    victim->getCenter(aimPoint);
    if (n > 0) {
        CVector local;
        rotation.transformTransposed(local, victim->position - position);
        const float a = std::atan2(local.x, local.z);
        // Maps the bearing to a target point, from the last one ahead to the first one behind.
        // With n = 8 and the victim at 90 degrees, k is 8 - 4 = 4, so points[4] is used.
        const float k = static_cast<float>(n) - std::fabs(a) / (kPi / static_cast<float>(n));
        // Straight ahead k is n itself: the last point.
        const int32_t i = std::clamp(static_cast<int32_t>(std::floor(k)), 0, n - 1);
        victim->localToWorld(aimPoint, points[i]);
    }
    attackRange = gunAttackRange();
    aimPoint.y += std::fabs(moveDelta.x + moveDelta.z);
    const int32_t s = currentState();
    const bool firingState = s == 9 || s == 10 || s == 11 || s == 13 || s == 14 || s == 15 || s == 30 || s == 31 ||
                             (s >= 33 && s <= 40) || (s >= 98 && s <= 103);
    if (!firingState) {
        return false;
    }
    // The weapon is turned to the target only for the shot. Its angles are put back and applied
    // again, so the carried gun doesn't stay twisted in his hand.
    const CVector saved = weapon->angles;
    CVector toward;
    directionToAngles(toward, aimPoint - weapon->position);
    weapon->angles = toward;
    weapon->applyOrientation();
    const bool fired = weapon->fire();
    weapon->angles = saved;
    weapon->applyOrientation();
    return fired;
}

// Refuses a victim off the ground and a heroine nearer than 50. After that only scenery close to
// him can spoil the shot.
bool CHeinrich::hasClearShot() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || victim->onGround == 0) {
        return false;
    }
    if (victim == heinrichHeroine() && (victim->position - position).length() < kHeroineShotRange) {
        return false;
    }
    CWeapon* const weapon = heldWeapon();
    if (weapon != nullptr && gSet != nullptr) {
        CVector offset;
        weapon->getMuzzleOffset(offset);
        CVector muzzle;
        localToWorld(muzzle, offset);
        CCollisionInfo query;
        query.purpose = kPurposeProjectile;
        query.ignoreActor(this);
        query.ignoreActor(victim);
        query.setSegment(muzzle, victim->position);
        // A hit on an actor doesn't block; only one without an actor does, and only within 22 of
        // him. A wall farther away still counts as a clear shot.
        if (gSet->collide(query) && query.hitActor == nullptr) {
            const CVector d = query.hitPoint - position;
            if (dot(d, d) < kClearShotRange * kClearShotRange) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Way points and the strike

bool CHeinrich::chooseFleeWayPoint() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return false;
    }
    if (gSet != nullptr) {
        CBraskActor* found[kMaxScan];
        const int32_t count = gSet->findActorsInSphere(position, kFleeRange, found, kMaxScan);
        // Starting below zero lets the first reachable point win even if the victim stands on it.
        float farthest = -1.0f;
        int32_t listed = 0;
        for (int32_t i = 0; i < count && listed < kMaxCandidates; ++i) {
            if (!isWayPointNamed(found[i])) {
                continue;
            }
            ++listed;
            const float d = (found[i]->position - victim->position).length();
            pathRequest.start = position;
            pathRequest.destination = found[i]->position;
            if (d > farthest && pathRequest.getNextWaypoint() >= 0) {
                farthest = d;
                fleePoint = found[i]->position;
            }
        }
    }
    // fleePoint is not cleared before the search, so a point from an earlier call still serves
    // when nothing new is found.
    if (!isSetPoint(fleePoint)) {
        return false;
    }
    if (CGun* const gun = heldGun()) {
        gun->stopFiring();
    }
    return true;
}

// Same choice as for fleeing, but within 200 and on his own level. It returns the point and stores
// nothing; his own position means none was found.
CVector CHeinrich::findStrikeWayPoint() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || gSet == nullptr) {
        return position;
    }
    CBraskActor* found[kMaxScan];
    const int32_t count = gSet->findActorsInSphere(position, kStrikeRange, found, kMaxScan);
    CVector best = position;
    float farthest = -1.0f;
    int32_t listed = 0;
    for (int32_t i = 0; i < count && listed < kMaxCandidates; ++i) {
        if (!isWayPointNamed(found[i]) || std::fabs(found[i]->position.y - position.y) > kSameHeight) {
            continue;
        }
        ++listed;
        const float d = (found[i]->position - victim->position).length();
        pathRequest.start = position;
        pathRequest.destination = found[i]->position;
        if (d > farthest && pathRequest.getNextWaypoint() >= 0) {
            farthest = d;
            best = found[i]->position;
        }
    }
    return best;
}

// Mode 0 means no strike, 2 a strike on the spot and 1 a run to the place. Only mode 1 sets the
// goal here; the bullet case in takeDamage sets it for both.
void CHeinrich::strike(CCharacter* const target, const CVector& place) {
    if (target == nullptr) {
        strikeMode = 0;
        return;
    }
    if (samePoint(place, position)) {
        strikePoint = position;
        strikeMode = 2;
        return;
    }
    strikePoint = place;
    strikeTarget = target->position;
    goal = kGoalSwipeAttack;
    strikeMode = 1;
}
