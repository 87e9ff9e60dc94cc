// The heroine's controls and moves: the control block becomes locomotion, attacks with their
// combos and power moves, strikes, weapon fire and grenades, quick turns, bites and harpoon throws.
#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/props/breakable.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kGunTypeDynamite = 21;
constexpr int32_t kAimKindPowerMove = 5;
constexpr float kGrenadeWindUp = 3.0f;
// Seconds that the run state goes on after the last turning input.
constexpr float kTurnLinger = 0.1f;
constexpr float kFidgetDelay = 5.0f;
constexpr float kScriptWalkFactor = 0.35f;
constexpr float kBiteCamStartDistance = 20.0f;

bool buttonDown(const CCharacter& hero, const int32_t button) {
    return hero.controls.buttons[button].state == 1;
}

// The gun in a weapon hand's own carry hand, or null.
CGun* handGun(CMainCharacter& hero, const SWeaponHand& hand) {
    // An empty hand and an item that is not a gun both give null, so callers need one check.
    return castActor<CGun>(hero.handItem(hand.carryHand));
}

// The left hand's point, model space; a model without the bone throws from its root.
void setHarpoonOrigin(CMainCharacter& hero) {
    const int32_t bone = hero.bodyBones[kBodyLeftHand];
    if (bone >= 0 && bone < hero.motion.boneCount) {
        hero.motion.getBoneAbsolutePosition(hero.harpoonOrigin, bone);
    } else {
        hero.harpoonOrigin = {0.0f, 0.0f, 0.0f};
    }
}

bool holdsExplosive(CMainCharacter& hero, const SWeaponHand& hand) {
    const CGun* const gun = handGun(hero, hand);
    // Judged by how the item is carried, not by its gun type.
    return gun != nullptr && gun->carryKind == kCarryThrown;
}

// One strike row: which blades (bit 0 left, bit 1 right) and kicks (bit 0 left, bit 1 right) the
// state swings, whether it uses the knee, and whether a blocked blade stops the attack.
struct SStrikeRow {
    int32_t attackKind;
    uint8_t blades;
    uint8_t kicks;
    bool knee;
    bool reportsStop;
};

// Null for a state that strikes nothing.
const SStrikeRow* strikeRow(const int32_t s) {
    // The rows are static, so the returned pointers stay valid after the call.
    static constexpr SStrikeRow kLeftLight = {1, 1, 0, false, true};
    static constexpr SStrikeRow kRightLight = {1, 2, 0, false, true};
    static constexpr SStrikeRow kBothLight = {1, 3, 0, false, false};
    static constexpr SStrikeRow kRightKick = {2, 0, 2, false, false};
    static constexpr SStrikeRow kBothKicks2 = {2, 0, 3, false, false};
    static constexpr SStrikeRow kHeavyStopping = {3, 3, 0, false, true};
    static constexpr SStrikeRow kHeavy = {3, 3, 0, false, false};
    static constexpr SStrikeRow kBothKicks4 = {4, 0, 3, false, false};
    static constexpr SStrikeRow kKicksAndBlades4 = {4, 3, 3, false, false};
    static constexpr SStrikeRow kBlades5 = {5, 3, 0, false, false};
    static constexpr SStrikeRow kKicksAndBlades5 = {5, 3, 3, false, false};
    static constexpr SStrikeRow kKnee = {3, 0, 0, true, false};
    static constexpr SStrikeRow kPowerMove = {69, 3, 0, false, false};
    static constexpr SStrikeRow kAirBlades = {2, 3, 0, false, false};
    // Several states can share a row: they differ in motion but strike with the same limbs and
    // attack kind.
    switch (s) {
    case 10:
    case 12:
        return &kLeftLight;
    case 11:
    case 13:
        return &kRightLight;
    case 14:
    case 15:
        return &kBothLight;
    case 16:
        return &kRightKick;
    case 17:
    case 18:
        return &kBothKicks2;
    case 19:
        return &kHeavyStopping;
    case 20:
    case 21:
        return &kHeavy;
    case 22:
    case 24:
        return &kBothKicks4;
    case 23:
        return &kKicksAndBlades4;
    case 25:
    case 27:
        return &kBlades5;
    case 26:
        return &kKicksAndBlades5;
    case 85:
        return &kKnee;
    case 106:
    case 107:
    case 108:
        return &kPowerMove;
    case 110:
    case 120:
        return &kAirBlades;
    default:
        return nullptr;
    }
}

// Swing sounds by attack level; index 0 for every level without its own.
constexpr const char* kSwingSounds[6] = {"swipe?.wav",          "swipe?.wav", "kessa-attack-n2.wav",
                                         "swipe?.wav",          "kessa-attack-n4.wav", "kessa-attack-n5.wav"};
// Index 0 keeps the plain swipe, so a level outside 1 to 5 sounds the same with or without rage.
constexpr const char* kRageSwingSounds[6] = {"swipe?.wav",
                                             "brage-attack1.wav * 2.0 @ 2.0",
                                             "brage-attack2.wav * 2.0 @ 2.0",
                                             "brage-attack3.wav * 2.0 @ 2.0",
                                             "brage-attack4.wav * 2.0 @ 2.0",
                                             "brage-attack5.wav * 2.0 @ 2.0"};

// The four-way stick code the melee target choice reads: 2 forward or centred, 4 back, 1 left,
// 3 right.
int32_t stickDirection4Way(const SCharacterControls& controls) {
    const float forward = controls.forward;
    const float strafe = controls.strafe;
    if (forward > std::fabs(strafe) || (forward == 0.0f && strafe == 0.0f)) {
        return 2;
    }
    if (forward < -std::fabs(strafe)) {
        return 4;
    }
    if (strafe < -std::fabs(forward)) {
        return 1;
    }
    return 3;
}

}  // namespace

// ---- state classes ----

bool CMainCharacter::isStandingState(const int32_t s) {
    return inRange(s, 0, 9) || s == 51;
}

bool CMainCharacter::isAttackState(const int32_t s) {
    // The power moves 106 to 108 strike through strikeRow but are not counted here, so a blade
    // press made during one draws new swing serials.
    return inRange(s, 10, 27) || s == 85 || s == 110 || s == 120;
}

bool CMainCharacter::isQuickTurnState(const int32_t s) {
    // Takes in grounded and some airborne states. quickTurn separates the two afterwards with
    // isAirborneState.
    return inRange(s, 0, 9) || s == 42 || s == 43 || s == 51 || s == 58 || inRange(s, 63, 65) ||
           inRange(s, 81, 83);
}

bool CMainCharacter::isAirborneState(const int32_t s) {
    return s == 43 || s == 48 || s == 58 || inRange(s, 63, 65) || s == 79 || inRange(s, 110, 112);
}

bool CMainCharacter::isHarpoonState(const int32_t s) {
    // Includes 28 to 39, in which a blade press is made to wait, so the harpoon can be thrown
    // where a melee attack cannot begin.
    return inRange(s, 0, 9) || inRange(s, 28, 39) || inRange(s, 81, 83);
}

bool CMainCharacter::isAirHarpoonState(const int32_t s) {
    // A smaller set than isAirborneState: 48, 79 and 110 to 112 are airborne but allow no harpoon
    // throw.
    return s == 43 || s == 58 || inRange(s, 63, 65);
}

bool CMainCharacter::isPowerMoveState(const int32_t s) {
    return inRange(s, 0, 9) || s == 51 || inRange(s, 81, 83);
}

bool CMainCharacter::isComboStartState(const int32_t s) {
    return inRange(s, 0, 9) || s == 51 || s == 56 || s == 57 || inRange(s, 81, 83);
}

bool CMainCharacter::isMeleeRefusedState(const int32_t s) {
    return inRange(s, 28, 41) || s == 44 || s == 46 || s == 47 || inRange(s, 66, 70) || s == 76;
}

// ---- attack choice ----

int32_t CMainCharacter::attackLevel(const int32_t s) {
    // The level follows the combo step that chooseAttack used, and the rage versions give the same
    // level as the attacks they replace. States that are not listed give 0.
    if (inRange(s, 10, 15) || s == 85) {
        return 1;
    }
    if (s == 16 || s == 18) {
        return 2;
    }
    if (inRange(s, 19, 21)) {
        return 3;
    }
    if (inRange(s, 22, 24) || s == 110) {
        return 4;
    }
    if (inRange(s, 25, 27) || s == 120) {
        return 5;
    }
    return 0;
}

// Steps 2 to 5 have fixed attacks, and step 3 ignores the stick. Any other step is a light attack
// that alternates sides through lightAttackSide: starting from 0, forward presses give 11, then
// 10, then 11 again.
int32_t CMainCharacter::chooseAttack(const int32_t direction, const int32_t combo) {
    const bool back = inRange(direction, 4, 6) || inRange(direction, 12, 14);
    switch (combo) {
    case 2:
        return back ? 17 : 16;
    case 3:
        return 19;
    case 4:
        return back ? 24 : 22;
    case 5:
        return back ? 27 : 25;
    default:
        break;
    }
    const int32_t first = back ? 12 : 10;
    if (lightAttackSide != 0) {
        lightAttackSide = 0;
        return first;
    }
    lightAttackSide = 1;
    return first + 1;
}

// Maps a normal attack to its rage form. The two light sides merge, since 14 and 15 swing both
// blades. States that are already rage forms come back unchanged.
int32_t CMainCharacter::rageAttack(const int32_t s) {
    switch (s) {
    case 10:
    case 11:
        return 14;
    case 12:
    case 13:
        return 15;
    case 14:
    case 15:
    case 23:
    case 26:
        return s;
    case 16:
    case 17:
        return 18;
    case 22:
    case 24:
        return 23;
    case 25:
    case 27:
        return 26;
    default:
        // Of the states chooseAttack returns, 19 is the one that gets here, and it becomes 20.
        return s + 1;
    }
}

// Strikes with every limb the state's row names, once per call while the motion is in its striking
// part. The result is true only when a blade was stopped and the row lets that end the attack, so
// the heavier combined attacks carry on through a block.
bool CMainCharacter::strikeByState(const int32_t s) {
    if (motion.getMotionList() == nullptr || motion.getCurrentMotion() == nullptr) {
        return false;
    }
    const float f = motion.getNormalizedFrame();
    // The normalized frame must lie strictly between 1 and 2. Outside that span the state is
    // winding up or recovering and hits nothing.
    if (!(f > 1.0f && f < 2.0f)) {
        return false;
    }
    const SStrikeRow* const row = strikeRow(s);
    if (row == nullptr) {
        return false;
    }
    if ((row->kicks & 1) != 0) {
        kickStrike(bodyBones[kBodyLeftFoot], row->attackKind, swingSerials[2]);
    }
    if ((row->kicks & 2) != 0) {
        kickStrike(bodyBones[kBodyRightFoot], row->attackKind, swingSerials[3]);
    }
    if (row->knee) {
        // The knee shares serial 3 with the right foot. That works because no row uses both.
        kneeStrike(bodyBones[kBodyRightCalf], row->attackKind, swingSerials[3]);
    }
    bool stopped = false;
    // The loop does not end at the first stopped blade, so the second one still gets its strike.
    for (uint8_t blade = 0; blade < 2; ++blade) {
        if ((row->blades & (1 << blade)) != 0 && bladeStrike(blade, row->attackKind, swingSerials[blade])) {
            stopped = true;
        }
    }
    return row->reportsStop && stopped;
}

int32_t CMainCharacter::playSwingSound(const int32_t level, int32_t) {
    const int32_t index = inRange(level, 0, 5) ? level : 0;
    const char* const sound = isBloodRageOn() ? kRageSwingSounds[index] : kSwingSounds[index];
    // Stops the previous swing first, so that quick combos do not pile up sounds.
    gSound.stop(swingSoundHandle);
    swingSoundHandle = playSoundFollow(sound);
    return 1;
}

// ---- locomotion ----

void CMainCharacter::chooseLocomotionState(int32_t& requested) {
    if (currentViewMode() == kViewModeZoom) {
        requested = kStateReady;
        return;
    }
    const float forward = controls.forward;
    const float strafe = controls.strafe;
    if (forward != 0.0f || strafe != 0.0f) {
        // Mostly backward, or backward by more than 0.1 even when strafing is stronger: forward
        // -0.2 with strafe 0.9 goes backward, while -0.05 with 0.9 still runs.
        if (forward < -std::fabs(strafe) || forward < -0.1f) {
            requested = kStateBackward;
        } else {
            bool bigGun = false;
            for (const SWeaponHand* const hand : {&leftWeaponHand, &rightWeaponHand}) {
                const CGun* const gun = handGun(*this, *hand);
                bigGun = bigGun || (gun != nullptr && gun->carryKind == kCarryTwoHanded);
            }
            requested = bigGun ? kStateRunBigGun : kStateRun;
        }
        turnLingerTimer = 0.0f;
        return;
    }
    if (controls.turn == 0.0f) {
        // While the linger lasts, control falls through to the run state below although there is
        // no turning input.
        if (turnLingerTimer <= 0.0f) {
            const int32_t current = currentMotionState();
            if (isStandingState(current)) {
                // A standing state is kept, so an idle motion can play on while the fidget timer
                // counts down. Arriving from any other state restarts the timer.
                requested = current;
                idleFidgetTimer -= gGame->frameStep;
            } else {
                requested = kStateReady;
                idleFidgetTimer = kFidgetDelay;
            }
            return;
        }
    } else {
        turnLingerTimer = kTurnLinger;
    }
    // Turning in place runs the run state at zero speed; the mouse's turns come in bursts, so
    // its linger carries her over the gaps.
    requested = kStateRun;
    const bool player = gGame->playerControl.character == this;
    // The linger is kept for the player's heroine while gameControl is 0. In other cases it is
    // cleared at once, and she stops with the turning input.
    if (!(player && gGame->gameControl == 0)) {
        turnLingerTimer = 0.0f;
    }
}

// Turns the stick's deflection into motion weights. locomotionBlend eases upwards but drops at
// once, so she speeds up gradually and slows without delay.
void CMainCharacter::blendLocomotion() {
    if (!hasModel() || motion.getMotionList() == nullptr || motion.getCurrentMotion() == nullptr) {
        return;
    }
    const float d = std::clamp(std::max(std::fabs(controls.forward), std::fabs(controls.strafe)), 0.0f, 1.0f);
    const float k = std::clamp(gGame->frameStep * 2.0f, 0.0f, 1.0f);
    const float step = (d - locomotionBlend) * k;
    // A step that is negative or tiny snaps to the target. From 0 towards 1, a frame of 1/60 s
    // adds about 0.033.
    if (step <= 0.0001f) {
        locomotionBlend = d;
    } else {
        locomotionBlend += step;
    }
    locomotionBlend = std::clamp(locomotionBlend, 0.0f, 1.0f);

    // The blend has two halves. At 0.25 the walk weighs 0.5 and the run nothing; at 0.75 the run
    // weighs 0.5 and the walk nothing; at 0.5 both are zero.
    const float walk = locomotionBlend < 0.5f ? 1.0f - 2.0f * locomotionBlend : 0.0f;
    const float run = locomotionBlend >= 0.5f ? 2.0f * locomotionBlend - 1.0f : 0.0f;

    float frame = motion.curFrameNumber;
    const int32_t current = currentMotionState();
    // When she is no longer in a run or backward state, the frame of the motion being tweened out
    // is used, so the blended motions do not jump to the new motion's frame.
    if (!inRange(current, kStateRun, kStateBackward)) {
        SMotionTweenInfo tween;
        motion.getTweenInfo(&tween);
        if (tween.tweenWeight > 0.0f) {
            frame = tween.prevFrameNumber;
        }
    }
    const float w81 = motion.getStateWeight(kStateRun);
    const float w82 = motion.getStateWeight(kStateRunBigGun);
    const float w83 = motion.getStateWeight(kStateBackward);
    // Both run states share one walk motion, so their state weights are added for it. The backward
    // motion takes what the walk leaves, which makes it full from a blend of 0.5 upwards.
    const float weights[4] = {(w81 + w82) * walk, run * w81, run * w82, (1.0f - walk) * w83};
    for (int32_t i = 0; i < 4; ++i) {
        // A negative entry means there is no such motion, and it is skipped.
        if (blendMotions[i] >= 0) {
            motion.blendMotionFrame(blendMotions[i], frame, weights[i], -1);
        }
    }
}

// Steers by writing the stick values, so a scripted walk goes through the same blending as the
// player's input. The length ignores height. The destination is forgotten in any state other than
// 1 and 2.
void CMainCharacter::walkToScriptDest(const CVector& step, int32_t& requested) {
    switch (scriptWalkState) {
    case 1:
    case 2: {
        const float length = std::sqrt(step.x * step.x + step.z * step.z);
        // A step of (3, 0, 4) in state 1 gives forward 0.28 and strafe 0.21. That deflection stays
        // below 0.5, so the walk motion shows. State 2 uses the full stick.
        const float scale = scriptWalkState == 1 ? kScriptWalkFactor : 1.0f;
        controls.forward = length > 0.0f ? scale * step.z / length : 0.0f;
        controls.strafe = length > 0.0f ? scale * step.x / length : 0.0f;
        requested = kStateRun;
        break;
    }
    case 3:
        scriptWalkDest = nullptr;
        debugPrintf("%s confused while walking to scriptDest!\n", name);
        requested = kStateReady;
        break;
    default:
        scriptWalkDest = nullptr;
        requested = kStateReady;
        break;
    }
}

// ---- melee ----

void CMainCharacter::meleeAttack(const int32_t s, int32_t& requested) {
    if (!buttonDown(*this, kButtonBladeAttack) || railState == 2 || railState == 3 || harpoonState != 0) {
        return;
    }
    // The press waits for the reaction or the shot to end.
    const int32_t current = currentMotionState();
    if (isMeleeRefusedState(current) || leftWeaponHand.fireRequest != 0 || rightWeaponHand.fireRequest != 0) {
        return;
    }
    buttonStateClear(controls.buttons[kButtonBladeAttack]);
    // A new attack gets new serials for all four limbs. During an attack the old ones stay, since
    // that swing is still using them.
    if (!isAttackState(current)) {
        for (int32_t& serial : swingSerials) {
            serial = static_cast<int32_t>(newDamageSerial());
        }
    }
    chooseMeleeTarget(stickDirection4Way(controls));
    const bool rage = isBloodRageOn();
    // Rage keeps aim kind 1 and drops the others, which rules out the knee and surprise attacks
    // below.
    if (rage && aimTargetKind != 1) {
        aimTargetKind = 0;
    }

    // With a full meter, no rage and neither state 77 nor 78, this is false and the power move is
    // passed over even if its button is held.
    const bool rageBlocked = bloodlustMeter < kMaxBloodlust || current == 77 || current == 78 || rage;
    if (rageBlocked && !rage && scriptFlag("powerMovesAreAvailable") && isPowerMoveState(s) &&
        bloodlustMeter >= kPowerMoveCost && buttonDown(*this, kButtonDoridOred)) {
        if (aimTarget != nullptr) {
            aimTargetKind = kAimKindPowerMove;
        }
        // Works without a target too: powerMoveFor answers null with the high move, and the aim
        // kind is then left as it was.
        requested = powerMoveFor(aimTarget);
        motion.setDesiredState(requested);
        playSoundFollow(requested == kStatePowerMid ? "powermove-mid.wav" : "powermove-high.wav");
        // The meter is charged only if the motion really entered the move, so a refused change of
        // state costs nothing.
        if (currentMotionState() == requested) {
            bloodlustMeter -= kPowerMoveCost;
        }
        return;
    }

    if (aimTargetKind == 3) {
        requested = kStateKnee;
        return;
    }
    if (aimTargetKind == 2) {
        requested = kStateSurprise;
        return;
    }

    if (!isComboStartState(s)) {
        // An air attack already running is left out, so pressing again in the air does not restart
        // it.
        if (isAirborneState(s) && s != kStateAirAttack) {
            comboCount = 1;
            playSwingSound(2, 0);
            requested = kStateAirAttack;
        }
        return;
    }

    // The butcheress chains her combo whether or not her strikes land.
    if (heroType != kHeroButcheress && (strikeLandedTimer <= 0.0f || strikeLanded == 0)) {
        strikeLandedTimer = 0.0f;
        strikeLanded = 0;
        comboCount = 1;
    }
    requested = chooseAttack(stickDirection8(controls.forward, controls.strafe), comboCount);
    if (rage) {
        requested = rageAttack(requested);
    }
    // Attack 22 becomes 23 when she is not the character under the player's control.
    if (requested == 22 && gGame->playerControl.character != this) {
        requested = 23;
    }
    // Comes before the count goes up, so the sound belongs to the step being played.
    playSwingSound(comboCount, 0);
    ++comboCount;
    // The count wraps after the last step: with a maximum of 3 the steps run 1, 2, 3 and then 1
    // again.
    if (comboCount > (rage ? maxComboRage : maxComboNormal)) {
        strikeLandedTimer = 0.0f;
        comboCount = 1;
    }
    // Cleared for the new swing, which has to land by itself before the next step is granted.
    strikeLanded = 0;
}

// Chooses by the height of the target's centre above her position, measured in her own space.
// Below 2.5 is low, 2.5 up to and including 5.5 is mid, and anything higher, or no target, is
// high.
int32_t CMainCharacter::powerMoveFor(CBraskActor* const target) {
    if (target == nullptr) {
        return kStatePowerHigh;
    }
    CVector centre;
    target->getCenter(centre);
    const CVector offset = {centre.x - position.x, centre.y - position.y, centre.z - position.z};
    CVector local;
    rotation.transformTransposed(local, offset);
    if (local.y < 2.5f) {
        return kStatePowerLow;
    }
    return local.y <= 5.5f ? kStatePowerMid : kStatePowerHigh;
}

// ---- weapons ----

void CMainCharacter::weaponAttack(const int32_t s, int32_t& requested) {
    // State 17 is left out although isAttackState has it, so weapons can be used during that
    // attack.
    const bool attacking = (inRange(s, 10, 27) && s != 17) || s == 85 || s == 110 || s == 120;
    if (!attacking && buttonDown(*this, kButtonWeaponAttack)) {
        const bool leftExplosive = holdsExplosive(*this, leftWeaponHand);
        const bool rightExplosive = holdsExplosive(*this, rightWeaponHand);
        bool fire = false;
        if (inRange(s, 0, 9) || inRange(s, 28, 39) || inRange(s, 81, 83)) {
            // The left hand goes first when both hold an explosive, and fire stays false, so a gun
            // in the other hand does not shoot.
            if (leftExplosive) {
                grenadeWindUp = kGrenadeWindUp;
                requested = kStateWindUpLeft;
            } else if (rightExplosive) {
                grenadeWindUp = kGrenadeWindUp;
                requested = kStateWindUpRight;
            } else {
                fire = true;
            }
        } else {
            // In other states a wind-up cannot start, and an explosive in either hand also holds
            // back the gun in the other.
            fire = !leftExplosive && !rightExplosive;
        }
        if (fire) {
            if (!hasWeapon()) {
                if (gOverlay != nullptr) {
                    gOverlay->weaponPickedUp(this, 3, nullptr);
                }
            } else {
                if (isStandingState(s)) {
                    idleFidgetTimer = kFidgetDelay;
                    // Breaks off an idle motion at once, so she does not shoot in the middle of a
                    // fidget.
                    motion.setDesiredState(kStateReady);
                }
                for (SWeaponHand* const hand : {&leftWeaponHand, &rightWeaponHand}) {
                    CWeapon* const weapon = castActor<CWeapon>(handItem(hand->carryHand));
                    // The hands are judged separately, so one that is not ready does not hold up
                    // the other.
                    if (weapon != nullptr && weapon->isReadyToFire()) {
                        hand->fireRequest = 1;
                    }
                }
            }
        }
    }
    if (!buttonDown(*this, kButtonWeaponAttack)) {
        SWeaponHand* const hands[2] = {&leftWeaponHand, &rightWeaponHand};
        for (int32_t i = 0; i < 2; ++i) {
            if (gunFired[i] == 0) {
                continue;
            }
            // Cleared before the gun is looked up, so the flag does not linger if the gun has left
            // the hand meanwhile.
            gunFired[i] = 0;
            CGun* const gun = handGun(*this, *hands[i]);
            if (gun != nullptr) {
                gun->stopFiring();
            }
        }
    }
}

bool CMainCharacter::throwGrenade(SWeaponHand& hand) {
    // The request is used up even when the throw fails, so it is not tried again on the next
    // frame.
    hand.fireRequest = 0;
    CGun* const gun = handGun(*this, hand);
    // The tests run from left to right, so fire() is not called on a gun that is not thrown.
    if (gun == nullptr || gun->carryKind != kCarryThrown || !gun->fire()) {
        return false;
    }
    SDamageInfo hit;
    hit.amount = 100.0f;
    hit.source = this;
    hit.damageType = kDamageBlast;
    hit.bloodFactor = 0.4f;
    hit.severChance = 1.0f;

    CVector throwAngles;
    quatToAngles(throwAngles, throwPoses[0]);
    SXform aim;
    transformFromAngles(aim, CVector{0.0f, 0.0f, 0.0f}, CVector{viewPitch, 2.0f * throwAngles.y, 0.0f});
    CVector local;
    // The throw starts as 5 up and 35 forward, about 35.4 in all. It is turned first by the view
    // pitch and the throw pose's yaw, then by her own rotation into the world.
    rotateVector(aim, local, CVector{0.0f, 5.0f, 35.0f});
    CVector launch;
    rotation.transform(launch, local);
    if (gFire != nullptr) {
        gFire->createGrenade(gun->position, launch, &hit, grenadeWindUp, gun->gunType == kGunTypeDynamite ? 1 : 0);
    }
    // Comes last because the gun's position and type are still read for the launch above.
    assignHandWeapons(false);
    return true;
}

// ---- turns and grabs ----

void CMainCharacter::quickTurn() {
    const int32_t current = currentMotionState();
    if (!isQuickTurnState(current)) {
        return;
    }
    SButtonState& button = controls.buttons[kButtonQuickTurn];
    if (button.state != 1) {
        button.state = 0;
        return;
    }
    buttonStateClear(button);
    // The yaw at the start is stored before the motion begins.
    quickTurnYaw = angles.y;
    if (isAirborneState(current) || current == 42) {
        // One air turn is allowed until airTurnAllowed is set again. A further press is used up
        // without effect.
        if (airTurnAllowed != 0) {
            jumpSoundHandle = playSoundFollow("quickturn-air.wav");
            motion.setDesiredState(kStateQuickTurnAir);
            airTurnAllowed = 0;
        }
        return;
    }
    if (gGame->playerControl.character == this) {
        jumpSoundHandle = playSoundFollow("quickturn-ground.wav");
        motion.setDesiredState(kStateQuickTurnGround);
    }
}

// Asks the victim to be fed upon and, if it agrees, sets up the bite and starts the seizing
// motion. A refusal returns before any of her own state has changed, so the caller can try
// something else.
bool CMainCharacter::beginBite(CBraskActor* const victim) {
    if (victim == nullptr) {
        return false;
    }
    const CVector offset = {position.x - victim->position.x, position.y - victim->position.y,
                            position.z - victim->position.z};
    CVector local;
    victim->rotation.transformTransposed(local, offset);
    SFeedFields asked;
    // Her offset is turned into the victim's space, where negative z means that she stands behind
    // it.
    asked.fromBehind = local.z < 0.0f ? 1 : 0;

    SFeedInfo ask;
    ask.requester = this;
    ask.kind = eFeedStateMount;
    writeFeedFields(ask, asked);
    victim->feedOnMe(ask);
    if (ask.handled == 0) {
        return false;
    }
    // Read from the first answer, before the second question is sent. It names the seizing
    // animation used below.
    const SFeedFields reply = readFeedFields(ask);
    // The stored feeding angles and yaw: the feeding blends from them and returns to them.
    feedBlend = 0.0f;
    feedPoint = {0.0f, angles.y, 0.0f};
    SFeedInfo align;
    align.requester = this;
    align.kind = eFeedStateQuery;
    writeFeedFields(align, asked);
    victim->feedOnMe(align);
    feedVictimYaw = angles.y;
    mashWindow = 0.0f;
    mashCount = 0.0f;
    biteCamDistance = kBiteCamStartDistance;
    startBiteCamera();
    setLookAtTarget(victim);
    feedFromBehind = asked.fromBehind;
    feedAnchor = position;
    int32_t seize = kStateFeedFront;
    if (reply.seizeAnimation == 1) {
        seize = kStateFeedBehind;
    } else if (reply.seizeAnimation != 0) {
        FATAL_ERROR("Actor: %s, set an unknown feeding animation", victim->name);
    }
    // Cleared before the state check, so that a feed ended at once stays ended.
    feedReleased = 0;
    motion.setDesiredState(seize);
    if (currentMotionState() != seize) {
        // If the motion refuses the seizing state, the victim is told that the feeding is over.
        // The result is still true, so startGrab does not go on to throw the harpoon with the same
        // press.
        sendFeedEnd();
    }
    return true;
}

// One button serves bite and harpoon, and the bite goes first. True means that a bite was begun; a
// harpoon throw is reported through requested alone, with false as the result.
bool CMainCharacter::startGrab(int32_t& requested) {
    if (harpoonState != 0 || !buttonDown(*this, kButtonHarpoonBite)) {
        return false;
    }
    const int32_t current = currentMotionState();
    const bool canBite = isStandingState(current) || inRange(current, kStateRun, kStateBackward) ||
                         (current == kStateHarpoonPull && motion.getNormalizedFrame() > 1.3f);
    if (canBite) {
        // May leave feedVictim null, which beginBite answers with false, and the harpoon gets its
        // turn.
        chooseFeedVictim();
        if (beginBite(feedVictim)) {
            return true;
        }
    }

    // Zoom view and the script flag block the harpoon but not the bite above.
    const bool harpoonAllowed = currentViewMode() != kViewModeZoom && !scriptFlag("disableHarpoon");
    if (harpoonAllowed && isHarpoonState(current)) {
        setHarpoonOrigin(*this);
        requested = kStateHarpoonThrow;
        return false;
    }
    if (harpoonAllowed && !scriptFlag("disableHarpoonJump") && isAirHarpoonState(current) && airHarpoonAllowed != 0) {
        setHarpoonOrigin(*this);
        requested = kStateAirHarpoon;
        // Spent on the request, so a second throw in the same jump needs the flag to be set again.
        airHarpoonAllowed = 0;
    }
    return false;
}

// Rates an actor as a target: 2 for a living character she is hostile to, 1 for a breakable that
// can be aimed at, 0 for the rest, including hidden actors and null.
int32_t CMainCharacter::targetKind(CBraskActor* const actor) {
    if (actor == nullptr || actor->isHidden() != 0) {
        return 0;
    }
    CCharacter* const character = castActor<CCharacter>(actor);
    if (character != nullptr) {
        // A character is settled here, so one that is dead or not hostile gives 0 and is not
        // tested as a breakable.
        return character->deathState() == 0 && dispositionToward(actor) < 0 ? 2 : 0;
    }
    const CBreakable* const breakable = castActor<CBreakable>(actor);
    if (breakable != nullptr && breakable->isLiveAimTarget()) {
        return 1;
    }
    return 0;
}
