// The soldier's next motion state from his control block, and his height above the ground.
#include "core/creatures/soldier/soldier.h"

#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/weapon.h"
#include "support/random.h"

#include <cmath>

namespace {

// Starting value of jetTakeOffTimer; a landing is refused until the timer has fallen below 0.
constexpr float kTakeOffTime = 5.0f;
constexpr float kHoverRate = 24.0f;
constexpr float kHostStrikeReach = 5.0f;
constexpr float kEliteStrikeReach = 5.0f;
// No new motion: the one playing goes on.
constexpr int32_t kNoMotion = -1;

bool inRangeOf(const int32_t s, const int32_t lo, const int32_t hi) {
    return s >= lo && s <= hi;
}

// Infinities become 0 as well, not just values that are not numbers.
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

// Turns the control block into at most one requestState. Movement rules choose first, then the
// attack buttons may replace their choice; -1 keeps the playing motion. The thinking states call
// it after the AI has run, so it sees this frame's goal.
void CSoldier::selectMotion(const int32_t s, const float dt) {
    // Axes and rates that are not numbers count as centred and at rest.
    controls.forward = finiteOrZero(controls.forward);
    controls.strafe = finiteOrZero(controls.strafe);
    controls.turn = finiteOrZero(controls.turn);
    velocity.x = finiteOrZero(velocity.x);
    velocity.y = finiteOrZero(velocity.y);
    velocity.z = finiteOrZero(velocity.z);

    // Cleared on every call; slowPushMotion sets it again when the push should not move the body
    // through its motion.
    rootMotionSuppressed = 0;
    // Without the AI the stick drives him directly: it turns him and sets his velocity before a
    // motion is chosen.
    if (aiInControl == 0) {
        takeDriveInput(dt);
    }
    SMotionFacts facts = motionFacts();
    int32_t choice = kNoMotion;
    // A fall from a height: whatever the buttons say.
    if (heightAboveGround() > kFallHeight && soldierType != kTypeJetpack) {
        // The behaviour of state 95 measures the drop from this height. That state does not call
        // selectMotion, so the value stands for the whole fall.
        fallStartHeight = position.y;
        choice = 95;
    } else {
        const SButtonState* const b = controls.buttons;
        // The knife button and the dodge states 63, 64 and 105 to 110 end the choice here, before
        // the fire and strike buttons are looked at.
        if (held(b[kButtonKnife]) || s == 63 || s == 64 || inRangeOf(s, 105, 110)) {
            return;
        }
        choice = firstMotionRule(s, facts);
        // A crawl may have let the gun go.
        readHeldWeapon(facts);
        choice = attackButtonMotion(s, choice, facts);
    }

    // Asking again for the state already playing is skipped, and so is any change while a class
    // motion runs.
    if (choice >= 0 && choice != s && !inClassMotionRange()) {
        requestState(choice);
        // The delta is dropped only along with a new request; a motion that goes on keeps its own.
        if (rootMotionSuppressed != 0) {
            motion.motionDelta.zero();
        }
    }
}

// Takes the speed from the playing motion, so that the body keeps pace with the legs. A delta of
// length 0.2 over a dt of 0.02 gives a rate of 10, and a strafe of 0.5 then gives a sideways
// velocity of 5.
void CSoldier::takeDriveInput(const float dt) {
    yawDelta += controls.turn * turnRate;
    const float stride = motion.motionDelta.length();
    // A dt of zero, below zero or not finite gives rate 0, which avoids the division.
    const float rate = dt > 0.0f && std::isfinite(dt) && std::isfinite(stride) ? stride / dt : 0.0f;
    velocity.x = controls.strafe * rate;
    velocity.z = controls.forward * rate;
    // The travel now lives in the velocity; leaving the delta in place would count it twice.
    motion.motionDelta.zero();
}

// A snapshot for one call of selectMotion, so all the rules judge by the same facts. Only the
// weapon fields are read a second time, through readHeldWeapon.
CSoldier::SMotionFacts CSoldier::motionFacts() {
    SMotionFacts facts;
    const SButtonState* const b = controls.buttons;
    facts.ai = aiInControl != 0;
    facts.controlled = whoIsControllingMe != nullptr;
    facts.elite = isArmouredType(soldierType);
    facts.mutant = soldierType == kTypeDiseased;
    facts.cinematic = gGame != nullptr && gGame->cinematicCameraFlag != 0;
    readHeldWeapon(facts);
    facts.victim = victimInfo.victim;
    facts.panicking = goal == kGoalPanic;
    const bool shins = hasPart(kPartLShin) && hasPart(kPartRShin);
    facts.allLegs = shins && hasPart(kPartLThigh) && hasPart(kPartRThigh);
    facts.crouch = held(b[kButtonCrouch]);
    facts.run = held(b[kButtonRun]);
    // The run button changes the argument of stickDirection. The rules read the resulting code as
    // 0 for a centred stick, 1 and 2 for a slow push, 3 for forward and 4 to 10 for the other
    // ways.
    facts.code = stickDirection(facts.run ? 3 : 1);
    return facts;
}

// The weapon may be something other than a gun: then weapon is set while gun is null, holdStyle is
// 0 and smallArm is false. Rules that need a gun must therefore test gun, not weapon.
void CSoldier::readHeldWeapon(SMotionFacts& facts) {
    facts.weapon = getHeldWeapon(this);
    facts.gun = heldGun();
    facts.holdStyle = facts.gun != nullptr ? facts.gun->gunClass : 0;
    facts.smallArm = facts.gun != nullptr && CGun::isSmallArmType(facts.gun->gunType);
}

// The flag is cleared with the drop, so a second call does nothing.
void CSoldier::letGoOfHeavyGun() {
    if (holdingHeavyGun != 0) {
        dropWeaponChance(rightHand, 1.0f);
        holdingHeavyGun = 0;
    }
}

// The order of the tests is the priority: the first that fits decides and the stick comes last.
// Some rules act as well as choose, dropping the heavy gun or using up a button, so the method
// should run once per frame.
int32_t CSoldier::firstMotionRule(const int32_t s, const SMotionFacts& facts) {
    SButtonState* const b = controls.buttons;
    const bool jet = held(b[kButtonJet]);
    if (stance == 1 && facts.weapon == nullptr) {
        clearControls();
        return 1;
    }
    if (held(b[kButtonReload])) {
        return reloadMotion(facts);
    }
    // Once flying, a jetpack soldier stays with the jet rules even with the button released;
    // jetMotion decides when he lands.
    if (soldierType == kTypeJetpack && (jet || flying != 0)) {
        return jetMotion(s, jet, facts);
    }
    if (duckFlag != 0 && facts.victim == nullptr) {
        return 192;
    }
    // A controlled soldier is exempt from this rule and the next, and goes on to the stick rules
    // with his legs as they are.
    if ((bodyState == 2 || bodyState == 5) && !facts.controlled && !inClassMotionRange()) {
        letGoOfHeavyGun();
        return 91;
    }
    if (bodyState == 1 && !facts.controlled) {
        letGoOfHeavyGun();
        return 90;
    }
    // State 329 is the flight in panic. panicState sets cowering when he backs into something, and
    // this line then answers 331.
    if (facts.ai && facts.panicking) {
        return cowering != 0 ? 331 : 329;
    }
    if (held(b[kButtonPickUp]) && bodyState != 2) {
        return facts.controlled ? 186 : 180;
    }
    // The press is cleared here, so one press gives one jump. Pressed again during 92, it leads to
    // 93.
    if (b[kButtonJump].state == 1) {
        buttonStateClear(b[kButtonJump]);
        return s == 92 ? 93 : 92;
    }
    return stickMotion(s, facts);
}

// Flight comes first, then the crouch or heavy gun, then the hold style. A small arm in stance 1
// gives 178, but 179 if the heavy-gun flag is set; standing, style 1 gives 176, style 3 gives 175
// and the rest 177.
int32_t CSoldier::reloadMotion(const SMotionFacts& facts) {
    if (facts.gun != nullptr && CGun::isExplosiveType(facts.gun->gunType)) {
        explosiveReadyTimer = 3.0f;
    }
    if (flying != 0) {
        return 113;
    }
    if (stance == 1 || holdingHeavyGun != 0) {
        return facts.smallArm && holdingHeavyGun == 0 ? 178 : 179;
    }
    return facts.holdStyle == 1 ? 176 : facts.holdStyle == 3 ? 175 : 177;
}

int32_t CSoldier::jetMotion(const int32_t s, const bool jet, const SMotionFacts& facts) {
    const float above = heightAboveGround();
    // Outside the jet states this is the start: a soldier who is not rising faster than 1 takes
    // off through 111 and starts the timer, one who is rising goes straight to 114.
    if (!inRangeOf(s, 111, 125)) {
        if (velocity.y <= 1.0f) {
            jetTakeOffTimer = kTakeOffTime;
            return 111;
        }
        return 114;
    }
    // The timer must be strictly below 0, which handleMotionState allows by counting past it.
    // Without that wait a soldier near the ground would land again right after taking off.
    if (!jet && flying != 0 && above <= kLandingHeight && velocity.y <= 1.0f && s != 111 && jetTakeOffTimer < 0.0f) {
        flying = 0;
        gSound.killSfx(jetSound);
        return 112;
    }
    const int32_t way = stickDirection(3);
    if (facts.ai) {
        CVector toward;
        // The way to the waypoint is turned into the soldier's own axes and each axis is clamped
        // by itself: an offset of 40 gives 24, an offset of 3 gives 3, so he slows down as he
        // comes near.
        rotation.transformTransposed(toward, pathRequest.nextWaypoint - position);
        velocity.x = std::fmin(std::fmax(finiteOrZero(toward.x), -kHoverRate), kHoverRate);
        velocity.z = std::fmin(std::fmax(finiteOrZero(toward.z), -kHoverRate), kHoverRate);
    } else {
        velocity.x = controls.strafe * kHoverRate;
        velocity.z = controls.forward * kHoverRate;
    }
    // A centred stick or a slow push hovers in 114; way 3 gives 115, way 4 gives 116 and so on.
    return way <= 2 ? 114 : 112 + way;
}

// Splits by stick code. Code 7 is tested before the general range because a controlled soldier has
// his own states for it; the mutant test stands before that, so a controlled mutant still gets 70.
int32_t CSoldier::stickMotion(const int32_t s, const SMotionFacts& facts) {
    const int32_t code = facts.code;
    if (code == 0) {
        return standStillMotion(s, facts);
    }
    if (code == 1 || code == 2) {
        return slowPushMotion(facts);
    }
    if (code == 3) {
        return forwardMotion(s, facts);
    }
    if (code == 7 && facts.mutant) {
        return 70;
    }
    if (code == 7 && facts.controlled) {
        if (facts.allLegs) {
            return facts.elite ? 82 : goal == kGoalSearch || goal == kGoalSearchArea ? 100 : 104;
        }
        // Some leg part is missing here: with both shins gone it is 98, otherwise 100.
        return !hasPart(kPartLShin) && !hasPart(kPartRShin) ? 98 : 100;
    }
    if (code >= 4 && code <= 10) {
        if (facts.mutant) {
            static constexpr int32_t kMutantWays[7] = {67, 68, 69, 70, 71, 72, 73};
            return kMutantWays[code - 4];
        }
        if (facts.elite) {
            return 82;
        }
        return facts.weapon == nullptr || facts.holdStyle == 1 ? 66 : 74;
    }
    // A code outside the known ones lets the playing motion go on.
    return kNoMotion;
}

// Shared by the slow push and the forward rule. Being controlled outranks the goal, and the goal
// outranks the type, so an elite soldier on patrol walks in 34 and not in 82.
int32_t CSoldier::unarmedWalk(const SMotionFacts& facts) const {
    if (facts.controlled) {
        return !facts.allLegs ? 97 : goal == kGoalSearch || goal == kGoalSearchArea ? 99 : 102;
    }
    if (goal == kGoalPatrol) {
        return 34;
    }
    if (goal == kGoalSearchArea || (goal == kGoalReturnToPost && facts.elite)) {
        return 31;
    }
    return facts.elite ? 82 : 65;
}

int32_t CSoldier::standStillMotion(const int32_t s, const SMotionFacts& facts) {
    const SButtonState* const b = controls.buttons;
    // Both timers are refilled together, once both have run out. With 25 and 32, fidgets are
    // allowed for 25, then he stands plainly for 7 until the next pair is drawn. A soldier with a
    // patrol pattern gets no refill.
    if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f) && !hasPatrolPattern()) {
        standAmbientTimer = randomFloat(20.0f, 30.0f);
        standRegularTimer = standAmbientTimer + randomFloat(5.0f, 10.0f);
    }
    if (facts.crouch) {
        return facts.weapon == nullptr || facts.holdStyle == 1 ? 29 : 30;
    }
    // Anything pressing, such as a victim, an attack button or panic, rules out a new fidget, as
    // does the gap between the two timers.
    if (bodyState == 2 || !(standAmbientTimer > 0.0f) || held(b[kButtonFire]) || held(b[kButtonStrike]) ||
        facts.victim != nullptr || facts.panicking) {
        if (facts.controlled) {
            return facts.allLegs ? 24 : 25;
        }
        if (facts.panicking) {
            return 312;
        }
        // Under the AI a fidget that has begun is allowed to finish, rather than being cut off by
        // the plain stand.
        return facts.ai && isIdleFidgetMotionState(s) ? kNoMotion : 0;
    }
    // The fidget or the look-around plays on, and so does the host's own fidget.
    if ((isIdleFidgetMotionState(s) && !(searchAreaTimer > 0.0f)) || ((s == 32 || s == 33) && searchAreaTimer > 0.0f) ||
        (facts.controlled && inRangeOf(s, 26, 28)) || facts.cinematic) {
        return kNoMotion;
    }
    if (facts.controlled) {
        return randomInt(26, 28);
    }
    if (facts.mutant) {
        static constexpr int32_t kMutantFidgets[3] = {0, 305, 306};
        return kMutantFidgets[randomInt(0, 2)];
    }
    // The plain stand 0 is one of the draws, one in six here and one in three for the mutants
    // above.
    static constexpr int32_t kFidgets[6] = {0, 305, 306, 309, 299, 311};
    return kFidgets[randomInt(0, 5)];
}

int32_t CSoldier::slowPushMotion(const SMotionFacts& facts) {
    // selectMotion reads this after the choice and clears the motion delta when it requests the
    // new state.
    rootMotionSuppressed = 1;
    if (facts.controlled && !facts.allLegs) {
        return 25;
    }
    if (facts.weapon == nullptr) {
        return unarmedWalk(facts);
    }
    if (facts.crouch) {
        return facts.holdStyle == 1 ? 29 : 30;
    }
    return facts.holdStyle == 1 ? 66 : 74;
}

int32_t CSoldier::forwardMotion(const int32_t s, const SMotionFacts& facts) {
    // Drawn as a pair like the standing timers, for example 8 and 48. In an area search he walks
    // in 31 while the first runs, then looks around in 32 or 33 until the second has run out too.
    if (!(standWalkTimer[0] > 0.0f) && !(standWalkTimer[1] > 0.0f)) {
        standWalkTimer[0] = randomFloat(5.0f, 10.0f);
        standWalkTimer[1] = standWalkTimer[0] + randomFloat(30.0f, 60.0f);
    }
    // Mutants are settled first, so neither the run button nor the goal changes their walk.
    if (facts.mutant) {
        return facts.weapon == nullptr ? 65 : 66;
    }
    if (facts.weapon == nullptr) {
        return unarmedWalk(facts);
    }
    if (facts.run) {
        return facts.elite ? 82 : facts.smallArm ? 66 : 74;
    }
    if (goal == kGoalPatrol) {
        return facts.controlled ? (!facts.allLegs ? 97 : 101) : 34;
    }
    if (goal == kGoalSearchArea) {
        if (facts.controlled) {
            return !facts.allLegs ? 97 : 99;
        }
        if (standWalkTimer[0] > 0.0f) {
            return 31;
        }
        // The look-around already chosen plays on.
        if (s == 32 || s == 33 || facts.cinematic) {
            return kNoMotion;
        }
        return randomInt(0, 1) == 0 ? 32 : 33;
    }
    if (facts.controlled) {
        return !facts.allLegs ? 97 : goal == kGoalSearch ? 99 : 102;
    }
    return facts.elite ? 82 : facts.holdStyle == 1 ? 66 : 74;
}

// Lets the attack buttons override the movement choice. A strike wins over a throw, and a throw
// over a shot.
int32_t CSoldier::attackButtonMotion(const int32_t s, int32_t choice, const SMotionFacts& facts) {
    SButtonState* const b = controls.buttons;
    // Reloading, take-off, landing and the pick-up 180 are not to be broken off, so the presses
    // are discarded rather than kept for later.
    if (held(b[kButtonReload]) || choice == 95 || choice == 111 || choice == 112 || choice == 180) {
        buttonStateClear(b[kButtonFire]);
        buttonStateClear(b[kButtonStrike]);
    }
    // A shot needs a centred stick or a slow push; with code 3 or more the movement choice stands.
    if (held(b[kButtonFire]) && facts.code <= 2) {
        choice = fireMotion(s, choice, facts);
    }
    const bool strike = held(b[kButtonStrike]);
    if (!strike || (bodyState == 2 && !facts.controlled)) {
        // The trigger is let go unless the fire button holds it.
        if (facts.gun != nullptr && !held(b[kButtonFire])) {
            facts.gun->stopFiring();
        }
        if (held(b[kButtonThrow])) {
            grenadeArmed = 1;
            return 155;
        }
        if (held(b[kButtonHostThrow])) {
            return 159;
        }
        return choice;
    }
    if (facts.gun != nullptr) {
        facts.gun->stopFiring();
    }
    choice = strikeMotion(facts);
    // A new serial separates this swing's blows from the last one's. The strike states do not call
    // selectMotion, so the number holds until the swing is over.
    attackSerial = newDamageSerial();
    return choice;
}

// Returns the firing state, or the given choice when he cannot fire now. Standing, he goes through
// an aiming state first, and from the waiting or the ready state the shot is then allowed or held
// back.
int32_t CSoldier::fireMotion(const int32_t s, const int32_t choice, const SMotionFacts& facts) {
    if (facts.weapon == nullptr) {
        buttonStateClear(controls.buttons[kButtonFire]);
        return choice;
    }
    if (flying != 0) {
        // In the air he can open fire only from the plain hover.
        return s == 114 ? 123 : choice;
    }
    if (facts.crouch) {
        // He must already be down in 29 or 30. Until then the movement choice stands, which is
        // what brings him into the crouch; an AI soldier also waits for aimReady.
        if ((s != 29 && s != 30) || (aimReady == 0 && facts.ai)) {
            return choice;
        }
        if (facts.holdStyle == 1 && holdingHeavyGun == 0) {
            return 172;
        }
        return facts.holdStyle == 4 || holdingHeavyGun != 0 ? 174 : 173;
    }
    // Ready, the shot while not ready, and the first aim, standing and as a host.
    const bool host = facts.controlled;
    if (facts.holdStyle == 1 || facts.holdStyle == 3) {
        const bool shouldered = facts.holdStyle == 3;
        const int32_t ready = host ? 168 : shouldered ? 150 : 149;
        const int32_t waiting = host ? 169 : shouldered ? 153 : 152;
        const int32_t aiming = host ? 170 : shouldered ? 147 : 146;
        if (s != ready && s != waiting) {
            return aiming;
        }
        // For style 3 and no host, 147 comes first; from 150 or 153 an AI soldier without aimReady
        // gets 153, otherwise 150. aimReady is used up by the shot, so the AI needs it set again
        // for the next one.
        if (facts.ai && aimReady == 0) {
            return waiting;
        }
        aimReady = 0;
        return ready;
    }
    const int32_t ready = host ? 166 : 151;
    const int32_t waiting = host ? 167 : 154;
    const int32_t aiming = host ? 171 : 148;
    if (s != ready && s != waiting) {
        return aiming;
    }
    // The other hold styles wait for the gun's own shotFired instead of aimReady. A held weapon
    // that is not a gun stays in the waiting state.
    if (facts.gun == nullptr || facts.gun->shotFired == 0) {
        return waiting;
    }
    aimReady = 0;
    return ready;
}

// Lost legs decide before distance. Without a victim he just stands in 24; up to a reach of 5 he
// strikes with 160, beyond it with 162.
int32_t CSoldier::hostStrike(const SMotionFacts& facts, const float reach) const {
    if (!facts.allLegs) {
        return 165;
    }
    if (facts.victim == nullptr) {
        return 24;
    }
    return reach <= kHostStrikeReach ? 160 : 162;
}

int32_t CSoldier::strikeMotion(const SMotionFacts& facts) {
    const float reach = facts.victim != nullptr ? (facts.victim->position - position).length() : 0.0f;
    if (!facts.elite) {
        if (facts.controlled) {
            return hostStrike(facts, reach);
        }
        // Both ends of randomInt are included: empty hands choose from 128 to 133, and a weapon
        // adds 134 and 135.
        return facts.weapon == nullptr ? randomInt(128, 133) : randomInt(128, 135);
    }
    if (facts.victim == nullptr) {
        return 1;
    }
    // Flying strikes are for distance and stand before the host test, so a controlled elite
    // soldier can use them too. The cool-down comes from an earlier strike, and guard clears it.
    if (!(strikeCooldown > 0.0f) && reach > kEliteStrikeReach) {
        const int32_t r = randomInt(0, 2);
        const bool second = soldierType == kTypeSs || soldierType == kTypeSsOfficer;
        gSound.killSfx(extraSoundHandle);
        extraSoundHandle = playSound(kFlyingStrikeSounds[(second ? 3 : 0) + r]);
        // The same draw picks sound and motion, so the two stay matched: for the SS types r = 1
        // gives sound 4 and state 144. Both lists must keep the same order.
        return (second ? 143 : 140) + r;
    }
    if (facts.controlled) {
        return hostStrike(facts, reach);
    }
    const bool kneeKick = soldierType == kTypeElite || soldierType == kTypeOfficer;
    const int32_t kick = kneeKick ? 137 : 136;
    int32_t choice = 0;
    if (facts.weapon == nullptr) {
        const int32_t r = randomInt(0, 3);
        if (r == 0) {
            choice = 131;
        } else if (r == 1) {
            choice = 132;
        } else if (r == 2) {
            choice = kick;
        } else if (soldierType == kTypeSs) {
            choice = randomInt(0, 1) == 0 ? 131 : 132;
        } else {
            choice = kneeKick || soldierType == kTypeStalker ? 138 : 139;
        }
    } else {
        // The 0 in the middle is only a placeholder; draw 2 takes the kick chosen above.
        static constexpr int32_t kArmed[5] = {131, 132, 0, 134, 135};
        const int32_t r = randomInt(0, 4);
        choice = r == 2 ? kick : kArmed[r];
    }
    if (choice == 136 || choice == 137) {
        gSound.killSfx(extraSoundHandle);
        extraSoundHandle = playSound(kKickSound);
    }
    return choice;
}

// Also refreshes groundHeight on each call. A height that is not finite counts as 0, that is, on
// the ground, so it can never start a fall.
float CSoldier::heightAboveGround() {
    groundHeight = testWorldCollision();
    const float above = position.y - groundHeight;
    return std::isfinite(above) ? above : 0.0f;
}
