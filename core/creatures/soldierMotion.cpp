/*
 * Turns a soldier's controls, goal, injuries and held weapon into at most one motion state request
 * per call. Inputs are cleaned first, then a chain of conditions picks a movement state, and after
 * that the fire, strike and throw buttons may replace the pick. Whatever choice remains at the end
 * is requested, and -1 leaves the current motion playing. The pass also has lasting effects: it
 * consumes button presses, rearms timers, drops heavy guns and starts or stops sounds. The ground
 * probe at the bottom feeds both the fall test and the jetpack landing test.
 */
#include "core/creatures/soldier.h"

#include "core/characters/gun.h"
#include "core/creatures/soldierNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/weapon.h"
#include "support/random.h"

#include <cmath>

namespace {

// Loaded into jetTakeOffTimer at take-off; landing is refused until that timer reads below zero.
constexpr float kTakeOffTime = 5.0f;
// Full-stick hover speed on each horizontal axis, and the clamp on the AI's hover speed.
constexpr float kHoverRate = 24.0f;
// A strike at exactly this distance still counts as close for a controlled soldier.
constexpr float kHostStrikeReach = 5.0f;
// The elite group's flying strikes need a victim farther away than this.
constexpr float kEliteStrikeReach = 5.0f;

// Both ends count as inside the range.
bool inRangeOf(const int32_t s, const int32_t lo, const int32_t hi) {
    return s >= lo && s <= hi;
}

// Infinities become 0 as well, so one bad value cannot spread into velocity.
float finiteOrZero(const float value) {
    return std::isfinite(value) ? value : 0.0f;
}

bool held(const SButtonState& button) {
    return buttonStateIsHeld(button);
}

// The elite group's flying strikes and their sounds, by random 0..2.
constexpr const char* kFlyingStrikeSounds[6] = {"flipsmash_lev3H_N.wav", "kickpunch_lev3_N.wav",
                                                "flipleg_lev2_N.wav",    "elbo_lev1H_N.wav",
                                                "kick_lev2_N.wav",       "backhand_lev1H_N.wav"};
constexpr const char* kKickSound = "kick_lev2_N.wav";

}  // namespace

// Takes the current motion state in s and answers through requestState. The time step only
// converts root motion into speed, and the checks run in priority order, so moving a branch
// changes which state wins.
void CSoldier::selectMotion(const int32_t s, const float dt) {
    // Axes and rates that are not numbers count as centred and at rest.
    controls.forward = finiteOrZero(controls.forward);
    controls.strafe = finiteOrZero(controls.strafe);
    controls.turn = finiteOrZero(controls.turn);
    velocity.x = finiteOrZero(velocity.x);
    velocity.y = finiteOrZero(velocity.y);
    velocity.z = finiteOrZero(velocity.z);

    // Only the slow pushes set this again below, so it must start each call cleared.
    rootMotionSuppressed = 0;
    const bool ai = aiInControl != 0;
    if (!ai) {
        yawDelta += controls.turn * turnRate;
        // Without the AI, speed comes from the animation's own stride: 0.5 units in a step of 0.05
        // is a rate of 10, and a half-pushed strafe of 0.5 then gives velocity.x 5.
        const float stride = motion.motionDelta.length();
        // A zero, negative or non-finite step gives rate 0 instead of a division that would poison
        // velocity.
        const float rate = dt > 0.0f && std::isfinite(dt) && std::isfinite(stride) ? stride / dt : 0.0f;
        velocity.x = controls.strafe * rate;
        velocity.z = controls.forward * rate;
        // The stride now lives in velocity, so none of it is left in the delta.
        motion.motionDelta.zero();
    }

    SButtonState* const b = controls.buttons;
    // This is a separate question from ai: the host variants of the states below depend on
    // whoIsControllingMe, not on aiInControl.
    const bool controlled = whoIsControllingMe != nullptr;
    const bool elite = isArmouredType(soldierType);
    const bool mutant = soldierType == kTypeDiseased;
    const bool cinematic = gGame != nullptr && gGame->cinematicCameraFlag != 0;
    CWeapon* weapon = getHeldWeapon(this);
    CGun* gun = heldGun();
    // Zero means that no gun was found, so the code below also checks weapon where empty hands
    // matter.
    int32_t holdStyle = gun != nullptr ? gun->gunClass : 0;
    bool smallArm = gun != nullptr && CGun::isSmallArmType(gun->gunType);
    // A crawl may have let the gun go.
    const auto rereadWeapon = [&]() {
        // All four locals are refreshed together, because holdStyle and smallArm are derived from
        // gun and must describe the same weapon.
        weapon = getHeldWeapon(this);
        gun = heldGun();
        holdStyle = gun != nullptr ? gun->gunClass : 0;
        smallArm = gun != nullptr && CGun::isSmallArmType(gun->gunType);
    };
    CCharacter* const victim = victimInfo.victim;
    const bool panicking = goal == kGoalPanic;
    const bool shins = hasPart(kPartLShin) && hasPart(kPartRShin);
    // One missing shin or thigh is enough to make this false, which turns a controlled soldier's
    // walks into the injured variants.
    const bool allLegs = shins && hasPart(kPartLThigh) && hasPart(kPartRThigh);
    const bool crouch = held(b[kButtonCrouch]);
    const bool run = held(b[kButtonRun]);
    // Zero is handled as standing, 1 and 2 as slow pushes, 3 as walking forward and 4 to 10 as the
    // other directions.
    const int32_t code = stickDirection(run ? 3 : 1);
    // Branches that want the present motion to play on simply leave this at -1.
    int32_t choice = -1;

    // A fall from a height: whatever the buttons say.
    if (heightAboveGround() > kFallHeight && soldierType != kTypeJetpack) {
        // This branch bypasses the whole else part, so no button or attack can replace state 95.
        fallStartHeight = position.y;
        choice = 95;
    } else {
        if (held(b[kButtonKnife]) || s == 63 || s == 64 || inRangeOf(s, 105, 110)) {
            // The knife button and these states leave before any request, so the running motion is
            // kept and the attack buttons are not looked at. The velocity and yaw changes above
            // have already been made.
            return;
        }
        const bool jet = held(b[kButtonJet]);
        if (stance == 1 && weapon == nullptr) {
            clearControls();
            choice = 1;
        } else if (held(b[kButtonReload])) {
            if (gun != nullptr && CGun::isExplosiveType(gun->gunType)) {
                // Only a gun of an explosive type starts this timer, and it is set again on each
                // call that reaches this branch.
                explosiveReadyTimer = 3.0f;
            }
            if (flying != 0) {
                choice = 113;
            } else if (stance == 1 || holdingHeavyGun != 0) {
                // A heavy gun in hand gives 179 even if the gun's type counts as a small arm.
                choice = smallArm && holdingHeavyGun == 0 ? 178 : 179;
            } else {
                choice = holdStyle == 1 ? 176 : holdStyle == 3 ? 175 : 177;
            }
        } else if (soldierType == kTypeJetpack && (jet || flying != 0)) {
            const float above = heightAboveGround();
            // Any state outside 111 to 125 means that flight is only beginning.
            if (!inRangeOf(s, 111, 125)) {
                // A soldier already rising faster than 1 skips the take-off state and its timer
                // and goes straight to the hover state 114.
                if (velocity.y <= 1.0f) {
                    jetTakeOffTimer = kTakeOffTime;
                    choice = 111;
                } else {
                    choice = 114;
                }
            } else if (!jet && flying != 0 && above <= kLandingHeight && velocity.y <= 1.0f && s != 111 &&
                       jetTakeOffTimer < 0.0f) {
                // Landing needs the jet button released, little height, a climb of at most 1, the
                // take-off state left behind and its timer below zero. With flying cleared, the
                // next call enters this branch only if the jet button is held again.
                flying = 0;
                gSound.killSfx(jetSound);
                choice = 112;
            } else {
                const int32_t way = stickDirection(3);
                // Centred and slow pushes hover in 114, while the rest map in order: way 3 gives
                // 115 and way 10 gives 122.
                choice = way <= 2 ? 114 : 112 + way;
                if (ai) {
                    CVector toward;
                    // The offset to the way point, turned into the soldier's own axes, is used
                    // directly as speed. A point 40 ahead is clamped to 24 and one 10 ahead gives
                    // 10, so he slows down as he arrives.
                    rotation.transformTransposed(toward, pathRequest.nextWaypoint - position);
                    velocity.x = std::fmin(std::fmax(finiteOrZero(toward.x), -kHoverRate), kHoverRate);
                    velocity.z = std::fmin(std::fmax(finiteOrZero(toward.z), -kHoverRate), kHoverRate);
                } else {
                    velocity.x = controls.strafe * kHoverRate;
                    velocity.z = controls.forward * kHoverRate;
                }
            }
        } else if (duckFlag != 0 && victim == nullptr) {
            choice = 192;
        } else if ((bodyState == 2 || bodyState == 5) && !controlled && !inClassMotionRange()) {
            choice = 91;
            if (holdingHeavyGun != 0) {
                // The weapon locals still describe the dropped gun after this, until they are read
                // again ahead of the attack code.
                dropWeaponChance(rightHand, 1.0f);
                holdingHeavyGun = 0;
            }
        } else if (bodyState == 1 && !controlled) {
            choice = 90;
            if (holdingHeavyGun != 0) {
                dropWeaponChance(rightHand, 1.0f);
                holdingHeavyGun = 0;
            }
        } else if (ai && panicking) {
            choice = cowering != 0 ? 331 : 329;
        } else if (held(b[kButtonPickUp]) && bodyState != 2) {
            choice = controlled ? 186 : 180;
        } else if (b[kButtonJump].state == 1) {
            // Clearing the press here means that one push of the button is not taken for a second
            // jump on the next call.
            buttonStateClear(b[kButtonJump]);
            // A jump pressed during 92 goes on to 93; from any other state it starts at 92.
            choice = s == 92 ? 93 : 92;
        } else {
            // The walk choice without a weapon, shared by the slow pushes and the forward walk.
            const auto unarmedWalk = [&]() {
                if (controlled) {
                    // Missing leg parts outrank the goal, so an injured host gets 97 even while
                    // searching.
                    return !allLegs ? 97 : goal == kGoalSearch || goal == kGoalSearchArea ? 99 : 102;
                }
                if (goal == kGoalPatrol) {
                    return 34;
                }
                // An elite soldier walking back to his post shares the area search walk.
                if (goal == kGoalSearchArea || (goal == kGoalReturnToPost && elite)) {
                    return 31;
                }
                return elite ? 82 : 65;
            };
            if (code == 0) {
                // Both timers must be spent before either is rearmed, and a patrol pattern
                // prevents it. Fidgets are open while the ambient timer is above zero; once it is
                // spent, the plain stand is chosen. Drawn values of 25 and 7 set the pair to 25
                // and 32, so the second timer outlasts the first by 7.
                if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f) && !hasPatrolPattern()) {
                    standAmbientTimer = randomFloat(20.0f, 30.0f);
                    standRegularTimer = standAmbientTimer + randomFloat(5.0f, 10.0f);
                }
                if (crouch) {
                    choice = weapon == nullptr || holdStyle == 1 ? 29 : 30;
                } else if (bodyState == 2 || !(standAmbientTimer > 0.0f) || held(b[kButtonFire]) ||
                           held(b[kButtonStrike]) || victim != nullptr || panicking) {
                    if (controlled) {
                        // Without all four leg parts a host gets 25 instead of the standing state
                        // 24.
                        choice = allLegs ? 24 : 25;
                    } else if (panicking) {
                        choice = 312;
                    } else if (!(ai && isIdleFidgetMotionState(s))) {
                        // An AI soldier in the middle of a fidget keeps choice at -1 here and so
                        // finishes it.
                        choice = 0;
                    }
                } else if ((isIdleFidgetMotionState(s) && !(searchAreaTimer > 0.0f)) ||
                           ((s == 32 || s == 33) && searchAreaTimer > 0.0f)) {
                    // The fidget or the look-around plays on.
                } else if (controlled && inRangeOf(s, 26, 28)) {
                    // The host's own fidget plays on.
                } else if (!cinematic) {
                    // No new idle motion is drawn while the cinematic camera flag is set, though
                    // one already chosen may continue.
                    if (controlled) {
                        choice = randomInt(26, 28);
                    } else if (mutant) {
                        static constexpr int32_t kMutantFidgets[3] = {0, 305, 306};
                        choice = kMutantFidgets[randomInt(0, 2)];
                    } else {
                        // The draw below must cover exactly these six entries, so a change of
                        // length needs a new upper bound. Entry 0 makes the plain stand one of the
                        // outcomes.
                        static constexpr int32_t kFidgets[6] = {0, 305, 306, 309, 299, 311};
                        choice = kFidgets[randomInt(0, 5)];
                    }
                }
            } else if (code == 1 || code == 2) {
                // Takes effect only at the end, when a new state is really requested: the motion
                // delta is then zeroed.
                rootMotionSuppressed = 1;
                if (weapon == nullptr) {
                    choice = unarmedWalk();
                } else if (crouch) {
                    choice = holdStyle == 1 ? 29 : 30;
                } else {
                    choice = holdStyle == 1 ? 66 : 74;
                }
                // Comes after the weapon and crouch picks on purpose, because a host with missing
                // leg parts gets 25 whichever of them was made.
                if (controlled && !allLegs) {
                    choice = 25;
                }
            } else if (code == 3) {
                // The first timer selects the plain search walk 31. Once it is spent, the
                // look-arounds 32 and 33 are open until the second is spent too and both are drawn
                // again, for example as 8 and 50.
                if (!(standWalkTimer[0] > 0.0f) && !(standWalkTimer[1] > 0.0f)) {
                    standWalkTimer[0] = randomFloat(5.0f, 10.0f);
                    standWalkTimer[1] = standWalkTimer[0] + randomFloat(30.0f, 60.0f);
                }
                if (mutant) {
                    choice = weapon == nullptr ? 65 : 66;
                } else if (weapon == nullptr) {
                    choice = unarmedWalk();
                } else if (run) {
                    choice = elite ? 82 : smallArm ? 66 : 74;
                } else if (goal == kGoalPatrol) {
                    choice = controlled ? (!allLegs ? 97 : 101) : 34;
                } else if (goal == kGoalSearchArea) {
                    if (controlled) {
                        choice = !allLegs ? 97 : 99;
                    } else if (standWalkTimer[0] > 0.0f) {
                        choice = 31;
                    } else if (s == 32 || s == 33) {
                        // The look-around already chosen plays on.
                    } else if (!cinematic) {
                        choice = randomInt(0, 1) == 0 ? 32 : 33;
                    }
                } else if (controlled) {
                    choice = !allLegs ? 97 : goal == kGoalSearch ? 99 : 102;
                } else {
                    choice = elite ? 82 : holdStyle == 1 ? 66 : 74;
                }
            } else if (code == 7 && mutant) {
                // The table further down also gives 70 for code 7, but testing here keeps a
                // controlled mutant out of the host branch that follows.
                choice = 70;
            } else if (code == 7 && controlled) {
                if (allLegs) {
                    choice = elite ? 82 : goal == kGoalSearch || goal == kGoalSearchArea ? 100 : 104;
                } else {
                    // State 98 needs both shins gone; losing one shin, or only a thigh, gives 100.
                    choice = !hasPart(kPartLShin) && !hasPart(kPartRShin) ? 98 : 100;
                }
            } else if (code >= 4 && code <= 10) {
                if (mutant) {
                    static constexpr int32_t kMutantWays[7] = {67, 68, 69, 70, 71, 72, 73};
                    // The table starts at code 4, so code 4 reads 67 and code 10 reads 73.
                    choice = kMutantWays[code - 4];
                } else if (elite) {
                    choice = 82;
                } else {
                    choice = weapon == nullptr || holdStyle == 1 ? 66 : 74;
                }
            }
        }

        // Has to happen before the attack code, which reads gun and calls stopFiring on it.
        rereadWeapon();
        // The attack buttons.
        if (held(b[kButtonReload]) || choice == 95 || choice == 111 || choice == 112 || choice == 180) {
            // Cleared before fire and strike are read, so that an attack does not replace a
            // reload, take-off, landing or pick-up.
            buttonStateClear(b[kButtonFire]);
            buttonStateClear(b[kButtonStrike]);
        }
        const bool fire = held(b[kButtonFire]);
        // Shots start only while standing or on a slow push; from code 3 up the movement choice
        // stands.
        if (fire && code <= 2) {
            if (weapon == nullptr) {
                buttonStateClear(b[kButtonFire]);
            } else if (flying != 0) {
                // In the air only the centred hover state leads to the shot; other flight states
                // keep their choice.
                if (s == 114) {
                    choice = 123;
                }
            } else if (crouch) {
                // The soldier must already be crouching, and under AI also be ready. From the shot
                // state itself the crouch picked above stands, so shot and crouch alternate.
                if ((s == 29 || s == 30) && (aimReady != 0 || !ai)) {
                    if (holdStyle == 1 && holdingHeavyGun == 0) {
                        choice = 172;
                    } else if (holdStyle == 4 || holdingHeavyGun != 0) {
                        choice = 174;
                    } else {
                        choice = 173;
                    }
                }
            } else {
                // Ready, the shot while not ready, and the first aim, standing and as a host.
                int32_t ready = 0;
                int32_t waiting = 0;
                int32_t aiming = 0;
                if (holdStyle == 3) {
                    ready = controlled ? 168 : 150;
                    waiting = controlled ? 169 : 153;
                    aiming = controlled ? 170 : 147;
                } else if (holdStyle == 1) {
                    ready = controlled ? 168 : 149;
                    waiting = controlled ? 169 : 152;
                    aiming = controlled ? 170 : 146;
                }
                // Hold styles 1 and 3 filled these in and are paced by aimReady; the remaining
                // styles take the else branch and are paced by the gun's shotFired.
                if (ready != 0) {
                    if (s == ready || s == waiting) {
                        // Only the AI waits for aimReady. With style 1 and no controller it goes
                        // from 146 to 152 while unready and to 149 once ready.
                        if (ai && aimReady == 0) {
                            choice = waiting;
                        } else {
                            choice = ready;
                            // Readiness is used up by the shot, so an AI soldier needs it set
                            // again before the next one.
                            aimReady = 0;
                        }
                    } else {
                        choice = aiming;
                    }
                } else {
                    ready = controlled ? 166 : 151;
                    waiting = controlled ? 167 : 154;
                    aiming = controlled ? 171 : 148;
                    if (s == ready || s == waiting) {
                        // Having no gun counts as not having fired, which also guards the pointer.
                        if (gun == nullptr || gun->shotFired == 0) {
                            choice = waiting;
                        } else {
                            choice = ready;
                            aimReady = 0;
                        }
                    } else {
                        choice = aiming;
                    }
                }
            }
        }
        // A soldier in bodyState 2 whom nobody controls cannot strike, and is handled as if the
        // button were up.
        const bool strike = held(b[kButtonStrike]);
        if (!strike || (bodyState == 2 && !controlled)) {
            // The trigger is let go unless the fire button holds it.
            if (gun != nullptr && !held(b[kButtonFire])) {
                gun->stopFiring();
            }
            if (held(b[kButtonThrow])) {
                // A throw replaces any shot chosen above and takes precedence over the host's own
                // throw.
                choice = 155;
                grenadeArmed = 1;
            } else if (held(b[kButtonHostThrow])) {
                choice = 159;
            }
        } else {
            if (gun != nullptr) {
                // A strike stops the gun even while the fire button is held.
                gun->stopFiring();
            }
            const float reach = victim != nullptr ? (victim->position - position).length() : 0.0f;
            // Missing legs are checked before the victim, so an injured host gets 165 even with
            // nobody to hit.
            const auto hostStrike = [&]() {
                if (!allLegs) {
                    return 165;
                }
                if (victim == nullptr) {
                    return 24;
                }
                return reach <= kHostStrikeReach ? 160 : 162;
            };
            if (!elite) {
                // States 134 and 135 are in the draw only when a weapon is held.
                choice = controlled ? hostStrike() : weapon == nullptr ? randomInt(128, 133) : randomInt(128, 135);
            } else if (victim == nullptr) {
                choice = 1;
            } else if (!(strikeCooldown > 0.0f) && reach > kEliteStrikeReach) {
                const int32_t r = randomInt(0, 2);
                const bool second = soldierType == kTypeSs || soldierType == kTypeSsOfficer;
                // The draw indexes state and sound together, so their order must match. The second
                // group with r = 1 gives state 144 and sound entry 4; the first with r = 2 gives
                // 142 and entry 2.
                choice = (second ? 143 : 140) + r;
                // The old sound is stopped first, because its handle is overwritten on the next
                // line.
                gSound.killSfx(extraSoundHandle);
                extraSoundHandle = playSound(kFlyingStrikeSounds[(second ? 3 : 0) + r]);
            } else if (controlled) {
                choice = hostStrike();
            } else {
                const bool kneeKick = soldierType == kTypeElite || soldierType == kTypeOfficer;
                const int32_t kick = kneeKick ? 137 : 136;
                if (weapon == nullptr) {
                    const int32_t r = randomInt(0, 3);
                    if (r == 0) {
                        choice = 131;
                    } else if (r == 1) {
                        choice = 132;
                    } else if (r == 2) {
                        choice = kick;
                    } else if (soldierType == kTypeSs) {
                        // This redraw adds to the two cases above: with even draws each of 131 and
                        // 132 comes up three times in eight.
                        choice = randomInt(0, 1) == 0 ? 131 : 132;
                    } else {
                        choice = kneeKick || soldierType == kTypeStalker ? 138 : 139;
                    }
                } else {
                    // The 0 in the middle is never used, since a draw of 2 takes the kick instead.
                    static constexpr int32_t kArmed[5] = {131, 132, 0, 134, 135};
                    const int32_t r = randomInt(0, 4);
                    choice = r == 2 ? kick : kArmed[r];
                }
                if (choice == 136 || choice == 137) {
                    gSound.killSfx(extraSoundHandle);
                    extraSoundHandle = playSound(kKickSound);
                }
            }
            // A new serial is taken on every call that gets here, even if the chosen state is
            // already playing.
            attackSerial = newDamageSerial();
        }
    }

    // Skipping an equal state keeps a motion from being requested again on every call, and the
    // class motions are not interrupted from here.
    if (choice >= 0 && choice != s && !inClassMotionRange()) {
        requestState(choice);
        if (rootMotionSuppressed != 0) {
            motion.motionDelta.zero();
        }
    }
}

// Stores the probed ground in groundHeight as a side effect. A non-finite result reads as 0, that
// is, standing on the ground, so it cannot trigger a fall.
float CSoldier::heightAboveGround() {
    groundHeight = testWorldCollision();
    const float above = position.y - groundHeight;
    return std::isfinite(above) ? above : 0.0f;
}
