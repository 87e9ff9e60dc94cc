// The soldier's melee: connecting strikes, guard, held blocks and dodges.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>

namespace {

using S = CSoldier;

// What a connecting strike does beside the damage.
enum EStrikeFollowUp : int32_t {
    // The attack timer random 1..3, the sound, the follow-up state.
    kAttackTimer,
    // The strike cool-down random 4..6, the sound, the follow-up state.
    kCooldown,
    // The sound and the follow-up state.
    kSoundOnly,
    // Nothing more.
    kNothing
};

constexpr const char* kKick = "kick.wav @ 3";
constexpr const char* kPunch = "soldier-punch?.wav @ 3";

// One row covers the motion states first to last, both ends included. A nextState of -1 leaves the
// motion alone, and a null sound plays nothing.
struct SStrikeRow {
    int32_t first;
    int32_t last;
    // The bone of window 0 and of window 1 (-1: the first).
    int32_t bone;
    int32_t secondBone;
    float radius;
    float minDamage;
    float maxDamage;
    EStrikeFollowUp followUp;
    const char* sound;
    int32_t nextState;
};

// The ranges do not overlap, so the order of the rows has no effect; a new row must keep that,
// because findStrike takes the first match.
constexpr SStrikeRow kStrikes[] = {
    {128, 128, S::kBoneLFoot, -1, 1.0f, 30.0f, 50.0f, kAttackTimer, kKick, 1},
    {129, 129, S::kBoneRFoot, -1, 1.0f, 30.0f, 50.0f, kAttackTimer, kKick, 1},
    {130, 130, S::kBoneLHand, -1, 0.5f, 20.0f, 30.0f, kAttackTimer, kPunch, 1},
    {131, 131, S::kBoneLHand, -1, 0.5f, 50.0f, 70.0f, kAttackTimer, kPunch, 1},
    {132, 132, S::kBoneRHand, -1, 0.5f, 50.0f, 70.0f, kAttackTimer, kPunch, 1},
    {133, 133, S::kBoneRHand, -1, 0.5f, 20.0f, 30.0f, kAttackTimer, kPunch, 1},
    {134, 134, S::kBoneRHand, -1, 1.0f, 30.0f, 50.0f, kAttackTimer, kPunch, 1},
    {135, 135, S::kBoneRHand, -1, 2.0f, 50.0f, 80.0f, kAttackTimer, kPunch, 1},
    {136, 137, S::kBoneRFoot, S::kBoneLHand, 1.0f, 100.0f, 120.0f, kAttackTimer, kKick, 1},
    {141, 141, S::kBoneRFoot, S::kBoneLHand, 1.0f, 100.0f, 120.0f, kAttackTimer, kKick, 1},
    {138, 139, S::kBoneLHand, -1, 2.0f, 50.0f, 80.0f, kAttackTimer, kPunch, 1},
    {140, 140, S::kBoneRHand, -1, 1.0f, 120.0f, 150.0f, kCooldown, kPunch, 1},
    {142, 142, S::kBoneLFoot, S::kBoneRFoot, 1.0f, 180.0f, 220.0f, kCooldown, kKick, 1},
    // The SS troops' three flying strikes.
    {143, 145, S::kBoneLForeArm, -1, 1.0f, 220.0f, 240.0f, kCooldown, kPunch, 1},
    {157, 157, S::kBoneRHand, -1, 0.5f, 70.0f, 75.0f, kSoundOnly, kPunch, 24},
    {158, 158, S::kBoneLFoot, -1, 2.0f, 7.0f, 15.0f, kSoundOnly, kKick, 24},
    {160, 160, S::kBoneLHand, -1, 1.0f, 90.0f, 120.0f, kSoundOnly, kPunch, 24},
    {165, 165, S::kBoneLHand, -1, 1.0f, 90.0f, 120.0f, kSoundOnly, kPunch, 25},
    {162, 162, S::kBoneLFoot, -1, 2.0f, 120.0f, 150.0f, kSoundOnly, kKick, 24},
    {213, 213, S::kBoneSpine1, -1, 2.0f, 25.0f, 45.0f, kNothing, nullptr, -1},
    {217, 217, S::kBoneSpine1, -1, 2.0f, 25.0f, 45.0f, kNothing, nullptr, -1},
    {221, 221, S::kBoneSpine1, -1, 2.0f, 25.0f, 45.0f, kNothing, nullptr, -1},
    {225, 225, S::kBoneSpine1, -1, 2.0f, 25.0f, 45.0f, kNothing, nullptr, -1},
    {329, 329, S::kBoneRFoot, -1, 2.0f, 10.0f, 15.0f, kSoundOnly, kKick, 330},
};

// Scans the table from the top. A state without a row, such as 161, gives null, and meleeStrike
// then does nothing.
const SStrikeRow* findStrike(const int32_t state) {
    for (const SStrikeRow& row : kStrikes) {
        if (state >= row.first && state <= row.last) {
            return &row;
        }
    }
    return nullptr;
}

// Covers the six entry states that guard asks for (36, 40, 44, 48, 52, 56) and the pairs that
// continueBlock swaps between. The gaps at 37, 41, 45, 49, 53 and 57 are the states requested when
// a block runs out, so a soldier in one of them counts as not blocking and can raise a fresh
// guard.
bool isBlockState(const int32_t s) {
    return s == 36 || (s >= 38 && s <= 40) || (s >= 42 && s <= 44) || (s >= 46 && s <= 48) ||
           (s >= 50 && s <= 52) || (s >= 54 && s <= 56) || s == 58 || s == 59;
}

// Bearings in radians: up to 45 degrees either way is the front, from there to 90 degrees the
// side. Beyond that guard finds no block and tries a dodge.
constexpr float kFrontLimit = kPi / 4.0f;
constexpr float kSideLimit = kPi / 2.0f;
constexpr float kDodgeFacing = 20.0f;
constexpr float kDodgeLift = 2.0f;
constexpr float kDodgeReach = 22.0f;
constexpr float kDodgeFloorDrop = 5.0f;

}  // namespace

// Tests one sphere around the striking bone and returns true only when damage was dealt. The
// callers run it on every frame of the strike window, so a miss costs nothing and the next frame
// tries again.
bool CSoldier::meleeStrike(const int32_t state, const int32_t window) {
    const SStrikeRow* const row = findStrike(state);
    if (row == nullptr || gSet == nullptr) {
        return false;
    }
    // Window 1 takes the second bone where the row has one: state 137 strikes with the right foot
    // in window 0 and the left hand in window 1. Rows with -1 use the first bone for both.
    const int32_t slot = window == 1 && row->secondBone >= 0 ? row->secondBone : row->bone;
    // The slot is an index into soldierBones, which gives the bone's number in the current model;
    // a number outside the model ends the strike before a position is read from it.
    const int32_t bone = soldierBones[slot];
    if (bone < 0 || bone >= motion.boneCount) {
        return false;
    }
    // The frames of one swing share a serial. 0 means none was taken yet; otherwise the number
    // comes from attackButtonMotion, which takes a new one whenever it chooses a strike.
    if (attackSerial == 0) {
        attackSerial = newDamageSerial();
    }
    CCollisionInfo query;
    query.purpose = kPurposeDamage;
    query.setSphere(getBoneWorldPos(bone), row->radius);
    query.ignoreActor(this);
    // Whoever controls the soldier is left out of the query as the soldier himself is, so the blow
    // cannot land on either.
    if (whoIsControllingMe != nullptr) {
        query.ignoreActor(whoIsControllingMe);
    }
    SDamageInfo blow;
    blow.serial = attackSerial;
    blow.damageType = kDamageGeneric;
    blow.amount = randomFloat(row->minDamage, row->maxDamage);
    blow.source = this;
    blow.owner = this;
    // With nobody damaged the timers, the sound and the follow-up state are all left untouched.
    if (gSet->damageActors(query, blow) <= 0) {
        return false;
    }
    switch (row->followUp) {
        case kAttackTimer:
            attackTimer = randomFloat(1.0f, 3.0f);
            break;
        case kCooldown:
            strikeCooldown = randomFloat(4.0f, 6.0f);
            break;
        default:
            break;
    }
    if (row->sound != nullptr) {
        // The handle holds one sound, so the old one is stopped before its handle is overwritten.
        gSound.killSfx(extraSoundHandle);
        extraSoundHandle = playSound(row->sound);
    }
    if (row->nextState >= 0) {
        requestState(row->nextState);
    }
    return true;
}

// Picks a block from the attack's mode and the bearing of the striker, and falls back on dodge
// when no block fits. Mode 5 is handled as mode 2 but with heroGuard cleared. That flag is written
// before the refusals below, so it changes even when no guard is raised.
void CSoldier::guard(int32_t mode, const int32_t hold) {
    if (mode == 5) {
        mode = 2;
        heroGuard = 0;
    } else {
        heroGuard = 1;
    }
    // A block needs both shins, an armoured type and a soldier who is not panicking; motions in
    // the class range are not interrupted.
    if (inClassMotionRange() || !hasPart(kPartLShin) || !hasPart(kPartRShin) || !isArmouredType(soldierType) ||
        goal == kGoalPanic) {
        return;
    }
    CGun* const gun = heldGun();
    // These two types do not block with empty hands, they can only dodge.
    if ((soldierType == 8 || soldierType == 5) && gun == nullptr) {
        dodge();
        return;
    }
    if (gun != nullptr) {
        // Firing stops before the small-arm test, so a soldier who goes on to dodge has let go of
        // the trigger too.
        gun->stopFiring();
        if (CGun::isSmallArmType(gun->gunType)) {
            dodge();
            return;
        }
    }
    // The heroine's bearing; without her the victim's.
    const CBraskActor* striker = gHeroes[0];
    if (striker == nullptr || striker == this) {
        striker = victimInfo.victim;
    }
    if (striker == nullptr) {
        return;
    }
    CVector local;
    worldToLocal(local, striker->position);
    CVector turn;
    directionToAngles(turn, local);
    // A bearing that is not a number, as may come from a striker at the same spot, counts as
    // straight ahead.
    const float y = std::isfinite(turn.y) ? turn.y : 0.0f;

    const int32_t state = currentState();
    const bool blocking = isBlockState(state);
    // A held guard that is already up stays as it is, with its timers still running. Past this
    // point a blocking soldier has hold equal to 0.
    if (blocking && hold != 0) {
        return;
    }
    const bool armed = gun != nullptr;
    // -1 stands for no fitting block. For example, with a gun in hand and mode 2, a bearing of 0.3
    // gives 36, 1.0 gives 40 and -1.0 gives 44; with mode 1 a new guard exists only at the front.
    int32_t chosen = -1;
    if (y >= -kFrontLimit && y <= kFrontLimit) {
        if (blocking) {
            chosen = continueBlock(mode, 1);
        } else if (mode == 2) {
            chosen = armed ? 36 : 48;
        } else if (mode == 1) {
            chosen = armed ? 40 : 52;
        } else if (mode == 3) {
            chosen = armed ? 44 : 56;
        }
    } else if (y > kFrontLimit && y <= kSideLimit) {
        if (blocking) {
            chosen = continueBlock(mode, 2);
        } else if (mode == 2) {
            chosen = armed ? 40 : 52;
        } else if (mode == 3) {
            chosen = armed ? 36 : 48;
        }
    } else if (y >= -kSideLimit && y < -kFrontLimit) {
        if (blocking) {
            chosen = continueBlock(mode, 0);
        } else if (mode == 2) {
            chosen = armed ? 44 : 56;
        } else if (mode == 3) {
            chosen = armed ? 36 : 48;
        }
    }
    // The dodge path leaves strikeCooldown and the block timers as they were.
    if (chosen < 0) {
        dodge();
        return;
    }
    requestState(chosen);
    // With the cool-down gone, strikeMotion may answer with a flying strike as soon as the victim
    // is far enough away.
    strikeCooldown = 0.0f;
    // A running block had its timers handled by continueBlock, so only a new one is timed here. A
    // long hold gets half the block time and is marked in longHoldGuard.
    if (!blocking) {
        if (hold == 0) {
            blockTimer = kBlockTime;
        } else {
            longHoldGuard = 1;
            blockTimer = kBlockTime * 0.5f;
        }
    }
}

// Returns the next state for a soldier who is already blocking, or -1 when the side and mode have
// no pair. It alternates between the two states of a pair, at most once per kBlockSwitchTime.
// Traced for side 1, mode 2 and a gun: from 36 with the switch timer at 0 it returns 38 and
// restarts both timers; from 38 it returns 38 while the switch timer runs, then 39.
int32_t CSoldier::continueBlock(const int32_t mode, const int32_t side) {
    // First states of the pairs, armed then unarmed, by side and mode 1..3; 0 none.
    static constexpr int32_t kPairs[3][3][2] = {
        {{38, 50}, {46, 58}, {0, 0}},
        {{42, 54}, {38, 50}, {46, 58}},
        {{0, 0}, {42, 54}, {38, 50}},
    };
    // Also keeps the table index in range; a mode such as 4 ends in a dodge.
    if (side < 0 || side > 2 || mode < 1 || mode > 3) {
        return -1;
    }
    CGun* const gun = heldGun();
    if (gun != nullptr) {
        gun->stopFiring();
    }
    const int32_t first = kPairs[side][mode - 1][gun != nullptr ? 0 : 1];
    if (first == 0) {
        return -1;
    }
    const int32_t second = first + 1;
    const int32_t state = currentState();
    // Every state but the first lands here, the second of the pair and the states of other pairs
    // alike. While the switch timer runs they all go to the second state, without new time for the
    // block.
    if (state != first) {
        if (blockSwitchTimer > 0.0f) {
            return second;
        }
        blockTimer = kBlockTime;
        blockSwitchTimer = kBlockSwitchTime;
        return first;
    }
    if (blockSwitchTimer > 0.0f) {
        return state;
    }
    blockTimer = kBlockTime;
    blockSwitchTimer = kBlockSwitchTime;
    return second;
}

// Two separate evasions: a sidestep for armoured or controlled soldiers whose dodge timer has run
// out, and a crouched move for an armed soldier in stance 1. False means no state was requested.
bool CSoldier::dodge() {
    const bool controlled = whoIsControllingMe != nullptr;
    if ((isArmouredType(soldierType) || controlled) && !(dodgeTimer > 0.0f)) {
        CCharacter* const victim = victimInfo.victim;
        // A soldier with a victim must be facing him; without a victim there is no facing test.
        if (victim != nullptr && !isFacingPoint(victim->position, kDodgeFacing)) {
            return false;
        }
        // The wait starts before the side is tested, so a sidestep refused by a wall or a missing
        // floor uses it up as well.
        dodgeTimer = randomFloat(5.0f, 10.0f);
        const float side = randomInt(1, 2) == 2 ? -1.0f : 1.0f;
        if (gSet == nullptr) {
            return false;
        }
        // Along the soldier's own side, at a height clear of the floor.
        CVector across;
        // The reach is turned from the soldier's own axes into the world's, so side 1 and -1
        // follow his heading.
        rotation.transform(across, CVector{side * kDodgeReach, 0.0f, 0.0f});
        const CVector start = position + CVector{0.0f, kDodgeLift, 0.0f};
        const CVector end = start + across;
        CCollisionInfo wall;
        wall.setSegment(start, end);
        wall.ignoreAllActors();
        // Anything of the set between here and the landing point refuses the sidestep.
        if (gSet->collide(wall)) {
            return false;
        }
        CCollisionInfo floor;
        // The probe starts 2 above the soldier's height and goes down 5, so it finds a floor down
        // to 3 below him. Without this test he could leap off a ledge.
        floor.setSegment(end, end - CVector{0.0f, kDodgeFloorDrop, 0.0f});
        floor.ignoreAllActors();
        if (!gSet->collide(floor)) {
            return false;
        }
        // selectMotion leaves 63, 64, 105 and 106 alone, so the sidestep is not replaced by a walk
        // on the next frame.
        if (controlled) {
            requestState(side > 0.0f ? 105 : 106);
        } else {
            requestState(side > 0.0f ? 63 : 64);
        }
        return true;
    }
    // Armoured and controlled soldiers reach this point only while their dodge timer is running.
    const CGun* const gun = heldGun();
    if (gun != nullptr && stance == 1) {
        const bool heads = randomChance(0.5f);
        if (CGun::isSmallArmType(gun->gunType)) {
            requestState(heads ? 107 : 108);
        } else {
            requestState(heads ? 109 : 110);
        }
        return true;
    }
    return false;
}
