// The heroine's weapon-hand actions: each arm walks the gun-pose layer toward what its hand wants
// (draw, holster, drop, aim, fire), the weapon mode decides which guns the hands hold, and the
// arm layers are weighted onto her evaluated pose.
#include "core/actors/actorType.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/world/set.h"

#include <algorithm>
#include <strings.h>

namespace {

// Arm action codes: the layer states the hands ask for and reach.
constexpr int32_t kActionKeep = 0;
constexpr int32_t kActionDrop = 1;
constexpr int32_t kActionAim = 2;
constexpr int32_t kActionFire = 3;
constexpr int32_t kActionCrossHolster = 11;
constexpr int32_t kActionNearHolster = 12;
constexpr int32_t kActionBackHolster = 13;
constexpr int32_t kActionBackTop = 14;
constexpr int32_t kActionHeavyDrop = 15;
constexpr int32_t kActionHeavyFire = 16;
constexpr int32_t kActionHeavyHold = 17;
constexpr int32_t kActionRocketDrop = 18;
constexpr int32_t kActionRocketFire = 19;

// The first of the three firing actions ("gun_fire2recoil", "gun_recoil2fire", "gun_recoil2poise")
// among the gun layer's transitions.
constexpr int32_t kFirstFiringAction = 2;
constexpr int32_t kFiringActionCount = 3;

// Checked against twoHandAimBlend for heavy and rocket shots alone; ordinary guns fire without
// this test.
constexpr float kReadyToFire = 0.9f;
constexpr float kHeroCallRadius = 25.0f;
constexpr int32_t kMaxHeroCalls = 4;
// Makes an arm that leaves the body's own pose arrive early: its weight is t times 1.75, so it is
// full at t of about 0.57 rather than at 1.
constexpr float kFirstFlagRate = 1.75f;
// Stands in when a hand's side is neither 1 nor 2 and so has no blade tip velocity to let go with.
const CVector kDropSpeed = {0.0f, -20.0f, 0.0f};

// Filter that fireHandWeapon hands to the sphere search, so the results can be cast to
// CMainCharacter without another check.
bool isMainCharacterActor(const CBraskActor* const actor) {
    return castActor(actor, CMainCharacter::actorType.hash) != nullptr;
}

// 0 an ordinary gun; for a heavy weapon 2 for the rocket launchers, else 1.
int32_t gunActionClass(CBraskActor* const item) {
    // An empty hand counts as ordinary, so byClass then yields the ordinary codes.
    if (item == nullptr) {
        return 0;
    }
    CGun* const gun = castActor<CGun>(item);
    // Either sign is enough: a carry type of 4 or a gun of carry kind 3. A heavy item that is no
    // gun ends up in class 1, because the rocket test needs a gun type.
    const bool heavy = item->getCarryType() == 4 || (gun != nullptr && gun->carryKind == 3);
    if (!heavy) {
        return 0;
    }
    return gun != nullptr && (gun->gunType == 32 || gun->gunType == 11) ? 2 : 1;
}

// Picks one of three action codes by the result of gunActionClass. For a drop, class 0 gives 1,
// class 1 gives 15 and class 2 gives 18.
int32_t byClass(const int32_t gunClass, const int32_t ordinary, const int32_t heavy, const int32_t rocket) {
    return gunClass == 2 ? rocket : gunClass == 1 ? heavy : ordinary;
}

// The weight of the big-gun states 14..19 on an arm's layer.
float bigGunWeight(const SLayerActionControl& control) {
    // State 14 is the reach to BACK_TOP, so the sum is already above zero while a big gun is being
    // drawn. Two decisions hang on that: desiredHandAction rests the left arm, and
    // applyArmGunPoses changes bones and order.
    float sum = 0.0f;
    for (int32_t state = 14; state <= 19; ++state) {
        sum += layerStateWeight(control, state);
    }
    return sum;
}

// The states in which the body motion leaves the arms to the gun poses.
bool isGunFriendlyState(const int32_t s) {
    // Pairs are inclusive, so a single state is written twice. A state of -1 lies in no pair and
    // therefore counts as one that keeps the arms to the body motion.
    static constexpr int32_t kRanges[][2] = {{9, 9},   {42, 43},  {45, 45},  {52, 52},   {54, 58},   {63, 65},
                                             {74, 74}, {80, 83},  {90, 105}, {109, 109}, {111, 119}};
    for (const auto& r : kRanges) {
        if (s >= r[0] && s <= r[1]) {
            return true;
        }
    }
    return false;
}

// The guns a weapon mode offers, in list order: 0 the last two of the gun group (the highest
// ranked), 1 its first two, 2 the thrown ones, 3 the heavy one. Counts outside their arrays are
// cut to them.
int32_t modeChoices(const SWeaponHudInfo& info, const int32_t mode, CBraskActor* out[2]) {
    const SWeaponHudEntry* entries = nullptr;
    int32_t first = 0;
    int32_t count = 0;
    switch (mode) {
    case 0:
    case 1: {
        // The list is sorted lowest rank first, so mode 0 reads from its end. With five guns, mode
        // 0 offers entries 3 and 4 and mode 1 offers entries 0 and 1; with one gun, both modes
        // offer entry 0.
        const int32_t guns = std::clamp(info.gunCount, 0, 15);
        entries = info.guns;
        count = std::min(guns, 2);
        first = mode == 0 ? guns - count : 0;
        break;
    }
    case 2:
        entries = info.thrown;
        count = std::clamp(info.thrownCount, 0, 2);
        break;
    case 3:
        entries = info.heavy;
        count = std::clamp(info.heavyCount, 0, 1);
        break;
    // An unknown mode offers nothing and leaves out untouched, so callers must go by the returned
    // count.
    default:
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        out[i] = entries[first + i].gun;
    }
    return count;
}

}  // namespace

// ---- per frame ----

void CMainCharacter::updateWeaponHands(const float t) {
    // Runs ahead of the layer check, so it happens even when the arms have no layer set to
    // animate.
    chooseHandTargets();
    if (leftArmLayer.set == nullptr || rightArmLayer.set == nullptr) {
        return;
    }
    SWeaponHand* const hands[2] = {&leftWeaponHand, &rightWeaponHand};
    SLayerActionControl* const arms[2] = {&leftArmLayer, &rightArmLayer};
    int32_t desired[2] = {desiredHandAction(leftWeaponHand), desiredHandAction(rightWeaponHand)};
    // Each arm spends its own copy of the frame time, because one may finish several short
    // transitions while the other is still in a long one.
    float left[2] = {t, t};
    // A long frame can carry an arm through several states, for instance holster, draw and aim.
    // The cap of five rounds ends the loop even if advance uses up no time; whatever time is left
    // then is dropped.
    for (int32_t round = 0; round < 5 && (left[0] > 0.0f || left[1] > 0.0f); ++round) {
        for (int32_t arm = 0; arm < 2; ++arm) {
            // An arm whose time is used up would reach its resting state again and act twice.
            if (!(left[arm] > 0.0f)) {
                continue;
            }
            // Must come before advance, so that armLayerGun matches the action about to be played
            // and the gun now in the hand.
            bindArmLayer(*hands[arm]);
            const int32_t reached = arms[arm]->advance(&left[arm], desired[arm]);
            if (reached >= 0) {
                onHandActionReached(*hands[arm], reached);
            }
            // Asked again because reaching a state may have stored, drawn, dropped or fired a gun.
            // The code from before the step could send the arm to a holster that no longer
            // matters.
            desired[arm] = desiredHandAction(*hands[arm]);
            arms[arm]->chooseNextAction(desired[arm]);
        }
    }
}

// Decides by priority: a fitting thrown gun, the other arm's big gun, an empty gun, a gun to put
// away, a held-back request, an empty hand, then fire, aim or rest. It is more than a query, since
// it can clear fireRequest and even drop the gun, so calling it an extra time has effects.
int32_t CMainCharacter::desiredHandAction(SWeaponHand& hand) {
    CBraskActor* item = handItem(hand.carryHand);
    CGun* gun = castActor<CGun>(item);
    // In effect this is the right hand in mode 2 outside a cinematic. It returns ahead of the ammo
    // and attack checks, so the arm layer is asked neither to drop nor to fire such a gun.
    if (hand.wieldedHand < 0 && gun != nullptr && gun->carryKind == 2 && gunFitsMode(hand, false)) {
        return kActionKeep;
    }
    // The right layer is laid from kBoneSpine2 while it has big-gun weight, so the left arm goes
    // back to state 0 and does not act on its own.
    if (&hand == &leftWeaponHand && bigGunWeight(rightArmLayer) > 0.0f) {
        return kActionKeep;
    }
    int32_t gunClass = gunActionClass(gun);
    // Tested before mustPutAway, so a gun without ammo is dropped and not holstered. The pending
    // shot is cancelled, or it would pass to whichever gun comes next.
    if (gun != nullptr && gun->ammoCount <= 0) {
        if (hand.fireRequest == 1) {
            hand.fireRequest = 0;
        }
        return byClass(gunClass, kActionDrop, kActionHeavyDrop, kActionRocketDrop);
    }
    // With a reserved holster the arm walks there and the gun is stored on arrival. Without one
    // the gun is let go at once, with no drop animation.
    if (mustPutAway(hand)) {
        if (hand.reservedHand >= 0) {
            return holsterAction(hand, hand.reservedHand);
        }
        dropHandWeapon(hand);
        // dropHandWeapon has released the gun and run assignHandWeapons, so the item, the gun and
        // its class are read afresh; the old pointers describe what the hand held before.
        item = handItem(hand.carryHand);
        gun = castActor<CGun>(item);
        gunClass = gunActionClass(gun);
    }
    // A request of 2 holds the arm at state 0 and outranks the attack button, but dropping and
    // putting away have already been settled above.
    if (hand.fireRequest == 2) {
        return kActionKeep;
    }
    if (gun == nullptr) {
        if (hand.fireRequest == 1) {
            hand.fireRequest = 0;
        }
        // The hand is free and a gun waits in a holster, so the arm reaches for it. The gun itself
        // changes place in onHandActionReached.
        if (hand.wieldedHand >= 0) {
            return holsterAction(hand, hand.wieldedHand);
        }
        return kActionKeep;
    }
    if (controls.buttons[kButtonWeaponAttack].state == 1 || hand.fireRequest == 1) {
        return byClass(gunClass, kActionFire, kActionHeavyFire, kActionRocketFire);
    }
    // A target of kind 2 raises an ordinary gun to the aim state. Big guns go to their firing
    // state, where a shot still needs a fireRequest of 1 and the aim blend.
    if (hand.target != nullptr && targetKind(hand.target) == 2) {
        return byClass(gunClass, kActionAim, kActionHeavyFire, kActionRocketFire);
    }
    // At rest an ordinary gun hangs at state 0, a heavy one is held in state 17, and a rocket
    // launcher stays in its firing state 19, which does not shoot without a request.
    return byClass(gunClass, kActionKeep, kActionHeavyHold, kActionRocketFire);
}

bool CMainCharacter::mustPutAway(SWeaponHand& hand) {
    const CGun* const gun = castActor<CGun>(handItem(hand.carryHand));
    if (gun == nullptr) {
        return false;
    }
    // A gun waiting in wieldedHand also forces the held one away, because the draw is given up if
    // the hand is still full when it gets there.
    if (cinematicRuns() || hand.wieldedHand >= 0) {
        return true;
    }
    // Modes 0 and 1 share the same kinds here. Which of those guns belongs to which mode is a
    // matter of rank, and gunFitsMode settles that when strict.
    switch (weaponMode) {
    case 0:
    case 1:
        return gun->carryKind != 0 && gun->carryKind != 1;
    case 2:
    case 3:
        return gun->carryKind != weaponMode;
    default:
        // No gun suits an unknown mode.
        return true;
    }
}

// Turns a holster point's name into the arm state that reaches it. An index out of range and a
// name that is not listed both end as the near holster, code 12.
int32_t CMainCharacter::holsterAction(const SWeaponHand& hand, const int32_t carryHandIndex) {
    if (carryHandIndex < 0 || carryHandIndex >= numCarryHands || carryHands == nullptr) {
        return kActionNearHolster;
    }
    const char* const point = carryHands[carryHandIndex].name;
    const auto is = [point](const char* const name) { return strcasecmp(point, name) == 0; };
    if (is("BACK_TOP")) {
        return kActionBackTop;
    }
    if (is("BACK_RIGHT") || is("BACK_LEFT") || is("LEFT_GRENADE") || is("RIGHT_GRENADE")) {
        return kActionBackHolster;
    }
    // Side 1 crosses the body to reach the right hip or thigh, the other side to reach the left.
    // So side 1 with LEFT_HIP gives 12 and with RIGHT_HIP gives 11.
    const bool crossed = hand.side == 1 ? is("RIGHT_HIP") || is("RIGHT_THIGH") : is("LEFT_HIP") || is("LEFT_THIGH");
    return crossed ? kActionCrossHolster : kActionNearHolster;
}

// Carries out what a reached state means. updateWeaponHands calls it when the layer arrives, and
// assignHandWeapons calls it directly to put a gun away without waiting for the arm.
void CMainCharacter::onHandActionReached(SWeaponHand& hand, const int32_t code) {
    switch (code) {
    case kActionDrop:
    case kActionHeavyDrop:
    case kActionRocketDrop:
        dropHandWeapon(hand);
        break;
    case kActionCrossHolster:
    case kActionNearHolster:
    case kActionBackHolster:
    case kActionBackTop:
        // The holster may have changed while the arm was moving, so its code is worked out again
        // and must equal the one reached; otherwise the gun would go to a place the arm is not at.
        if (mustPutAway(hand) && hand.reservedHand >= 0 && holsterAction(hand, hand.reservedHand) == code) {
            storeHandWeapon(hand);
        }
        // Not an else branch: storing the old gun can queue a new one through assignHandWeapons,
        // and if that holster has the same code, the hand draws it in the same visit.
        if (hand.wieldedHand >= 0 && holsterAction(hand, hand.wieldedHand) == code) {
            const int32_t holster = hand.wieldedHand;
            // The draw is given up if the weapon has left the holster or the hand is still
            // occupied. Clearing wieldedHand keeps the arm from reaching there again.
            if (!isActorOfType(handItem(holster), CWeapon::actorType.hash) || handItem(hand.carryHand) != nullptr) {
                hand.wieldedHand = -1;
            } else {
                moveCarriedGun(holster, hand.carryHand);
                hand.wieldedHand = -1;
                // Remembers where the gun came from. storeHandWeapon returns it there, and
                // bestHolster and freeHolster skip the point meanwhile, so a picked-up gun cannot
                // take it.
                hand.reservedHand = holster;
            }
        }
        break;
    case kActionHeavyFire:
    case kActionRocketFire:
        // Big guns also rest and aim in these states, so arriving is not enough for a shot: it
        // must be requested and the aim blend must have come to 0.9.
        if (hand.fireRequest == 1 && twoHandAimBlend >= kReadyToFire) {
            fireHandWeapon(hand, code);
        }
        break;
    case kActionFire:
        fireHandWeapon(hand, code);
        break;
    default:
        break;
    }
    // Arriving in one of these states uses up the request whether or not a shot went off. The aim,
    // holster and drop states leave it standing.
    if (code == kActionFire || code == kActionHeavyFire || code == kActionHeavyHold || code == kActionRocketFire) {
        hand.fireRequest = 0;
    }
}

void CMainCharacter::fireHandWeapon(SWeaponHand& hand, const int32_t code) {
    const bool left = &hand == &leftWeaponHand;
    // Aim mode 3 blocks both hands, while feeding off the ground blocks the right hand alone.
    if (hand.aimMode == 3 || (currentMotionState() == kStateFeedOffGround && !left)) {
        return;
    }
    CWeapon* const weapon = castActor<CWeapon>(handItem(hand.carryHand));
    if (weapon == nullptr || !weapon->isReadyToFire()) {
        return;
    }
    // Kept because a zoomed shot moves the weapon for the length of the fire call.
    const CVector heldAt = weapon->position;
    const CVector heldAngles = weapon->angles;
    const bool zoomShot = camera != nullptr && camera->viewMode == kViewModeZoom;
    if (zoomShot) {
        // The shot origin goes to the eye and the gun looks along the view.
        const CVector eye = {camera->position[0], camera->position[1], camera->position[2]};
        const CVector view = {camera->angles[0], camera->angles[1], camera->angles[2]};
        SXform turn;
        // The translation is zero, so this turns the origin without moving it. Setting the weapon
        // at the eye minus the turned origin puts the muzzle at the eye: an origin turned to (0,
        // 0, 5) places the weapon 5 units short of it along z.
        transformFromAngles(turn, CVector{0.0f, 0.0f, 0.0f}, view);
        CVector origin;
        weapon->getShotOrigin(origin);
        CVector turned;
        rotateVector(turn, turned, origin);
        weapon->setPositionAndOrientation(eye - turned, view);
    }
    const bool fired = weapon->fire();
    // Restored before the result is tested, so a shot that fails does not leave the weapon at the
    // camera.
    if (zoomShot) {
        weapon->setPositionAndOrientation(heldAt, heldAngles);
    }
    if (!fired) {
        return;
    }
    // Index 0 is the left arm and 1 the right. dropHandWeapon reads the flag to know that the gun
    // must be told to stop firing before it is let go.
    gunFired[left ? 0 : 1] = 1;
    const CGun* const gun = castActor<CGun>(weapon);
    const int32_t carryKind = gun != nullptr ? gun->carryKind : -1;
    // Kind 1 calls for fight state 2, and so does kind 0 in the hands of kHeroMentor. The rest
    // give 3, including a weapon that is no gun, whose kind is set to -1.
    const int32_t fightState = carryKind == 1 || (heroType == kHeroMentor && carryKind == 0) ? 2 : 3;
    if (gSet != nullptr) {
        CBraskActor* heroes[kMaxHeroCalls];
        const int32_t count = gSet->findActorsInSphere(position, kHeroCallRadius, heroes, kMaxHeroCalls,
                                                       isMainCharacterActor);
        for (int32_t i = 0; i < count; ++i) {
            // The search is centred on her own position, so she can be among the results and take
            // one of the four places.
            if (heroes[i] != this) {
                static_cast<CMainCharacter*>(heroes[i])->setFightState(fightState);
            }
        }
    }
    // An ordinary gun's layer is put at the start of the first firing action, which bindArmLayer
    // recognises on its next call. Big guns have no such action here and stay in their state.
    if (code == kActionFire) {
        SLayerActionControl& control = left ? leftArmLayer : rightArmLayer;
        control.index = gunLayerActions[kFirstFiringAction];
        control.t = 0.0f;
        hand.fireRequest = 0;
    }
}

// ---- moving guns between hands and holsters ----

void CMainCharacter::dropHandWeapon(SWeaponHand& hand) {
    // Cleared first, so that the holster is no longer kept for this gun when assignHandWeapons
    // runs below.
    hand.reservedHand = -1;
    const int32_t arm = &hand == &leftWeaponHand ? 0 : 1;
    if (gunFired[arm] != 0) {
        gunFired[arm] = 0;
        CGun* const gun = castActor<CGun>(handItem(hand.carryHand));
        if (gun != nullptr) {
            gun->stopFiring();
        }
    }
    if (hand.carryHand >= 0 && hand.carryHand < numCarryHands) {
        // The blade tip's speed is a world vector; the hand lets go with one in her frame.
        CVector speed = kDropSpeed;
        // Sides 1 and 2 map to velocities 0 and 1, so a dropped gun carries on with the swing of
        // the hand.
        if (hand.side == 1 || hand.side == 2) {
            rotation.transformTransposed(speed, bladeTipVelocity[hand.side - 1]);
        }
        releaseHand(hand.carryHand, &speed);
    }
    // The hand is now empty, so this queues the next gun that suits the mode, if there is one.
    assignHandWeapons(false);
}

void CMainCharacter::storeHandWeapon(SWeaponHand& hand) {
    if (hand.reservedHand < 0) {
        return;
    }
    // Nothing to put back, for example after the gun was taken from the hand another way, so the
    // reservation is given up.
    if (!isActorOfType(handItem(hand.carryHand), CWeapon::actorType.hash)) {
        hand.reservedHand = -1;
        return;
    }
    // An occupied holster leaves both the gun and the reservation as they are, so storing can be
    // tried again later.
    if (handItem(hand.reservedHand) != nullptr) {
        return;
    }
    moveCarriedGun(hand.carryHand, hand.reservedHand);
    hand.reservedHand = -1;
    assignHandWeapons(false);
}

void CMainCharacter::moveCarriedGun(const int32_t from, const int32_t to) {
    // Stops the guns in both hands, not just the one being moved.
    for (const SWeaponHand* const hand : {&leftWeaponHand, &rightWeaponHand}) {
        CGun* const gun = castActor<CGun>(handItem(hand->carryHand));
        if (gun != nullptr) {
            gun->stopFiring();
        }
    }
    const auto valid = [this](const int32_t index) {
        return carryHands != nullptr && index >= 0 && index < numCarryHands;
    };
    if (!valid(from)) {
        return;
    }
    // With no valid destination the gun is released, not kept. The bone check further down does
    // the opposite and keeps it, so callers cannot assume that the gun arrived.
    if (!valid(to)) {
        releaseHand(from, nullptr);
        return;
    }
    CBraskActor* const actor = handItem(from);
    // A point on a bone the model lacks cannot take the gun; it stays where it is.
    const int32_t bone = carryHands[to].bone;
    if (actor == nullptr || motion.getModelPtr() == nullptr || bone < 0 || bone >= motion.boneCount) {
        return;
    }
    releaseHand(from, nullptr);
    carryGun(to, actor, 0.05f);
}

void CMainCharacter::bindArmLayer(SWeaponHand& hand) {
    const int32_t arm = &hand == &leftWeaponHand ? 0 : 1;
    const SLayerActionControl& control = arm == 0 ? leftArmLayer : rightArmLayer;
    // Cleared first, so an arm playing some other action, such as a reach to a holster, is bound
    // to no gun.
    armLayerGun[arm] = nullptr;
    for (int32_t i = 0; i < kFiringActionCount; ++i) {
        if (control.index == gunLayerActions[kFirstFiringAction + i]) {
            armLayerGun[arm] = handItem(hand.carryHand);
        }
    }
}

// ---- weapon modes ----

bool CMainCharacter::gunFitsMode(SWeaponHand& hand, const bool strict) {
    // With no weapon on any point both hands count as fitting, which lets assignHandWeapons return
    // early.
    bool anyWeapon = false;
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        anyWeapon = anyWeapon || isActorOfType(carryHands[i].carried, CWeapon::actorType.hash);
    }
    if (!anyWeapon) {
        return true;
    }
    CBraskActor* const own = handItem(hand.carryHand);
    // The gun in the hand is judged first, otherwise the one queued in a holster. A hand with
    // neither does not fit, so assignHandWeapons goes on to look for one.
    CBraskActor* const item = own != nullptr ? own : handItem(hand.wieldedHand);
    if (item == nullptr) {
        return false;
    }
    if (cinematicRuns()) {
        // In a cinematic a held gun does not fit, while a queued one passes.
        return own == nullptr;
    }
    const CGun* const gun = castActor<CGun>(item);
    switch (weaponMode) {
    case 0:
    case 1: {
        // The loose test takes kinds 0 and 1 in either gun mode. The strict one wants the gun
        // among the mode's own two choices: with five guns in mode 0, entries 0 to 2 fail.
        if (!strict) {
            return gun != nullptr && (gun->carryKind == 0 || gun->carryKind == 1);
        }
        SWeaponHudInfo info;
        getWeaponHudInfo(&info);
        CBraskActor* choices[2] = {};
        const int32_t count = modeChoices(info, weaponMode, choices);
        return std::find(choices, choices + count, item) != choices + count;
    }
    case 2:
    case 3:
        if (&hand == &leftWeaponHand) {
            return own == nullptr;
        }
        return gun != nullptr && gun->carryKind == weaponMode;
    default:
        return false;
    }
}

// Returns the mode's first choice that is not the excluded gun, which keeps both hands from being
// given the same one. Null means no other choice exists, or a cinematic is running.
CBraskActor* CMainCharacter::pickGunForMode(const int32_t mode, CBraskActor* const excluded) {
    if (cinematicRuns()) {
        return nullptr;
    }
    SWeaponHudInfo info;
    getWeaponHudInfo(&info);
    CBraskActor* choices[2] = {};
    const int32_t count = modeChoices(info, mode, choices);
    for (int32_t i = 0; i < count; ++i) {
        if (choices[i] != nullptr && choices[i] != excluded) {
            return choices[i];
        }
    }
    return nullptr;
}

void CMainCharacter::assignHandWeapons(const bool notify) {
    // In the thrown and heavy modes the left hand stays empty: a draw left from the gun modes would
    // fetch a gun only to put it back.
    if ((weaponMode == 2 || weaponMode == 3) && handItem(leftWeaponHand.carryHand) == nullptr) {
        leftWeaponHand.wieldedHand = -1;
    }
    // notify also serves as the strict flag: a mode change asks for the mode's own guns, while
    // calls after a drop or a store accept what the hands already have.
    const bool rightFits = gunFitsMode(rightWeaponHand, notify);
    const bool leftFits = gunFitsMode(leftWeaponHand, notify);
    if (notify && gOverlay != nullptr) {
        gOverlay->weaponPickedUp(this, 2, nullptr);
    }
    if (rightFits && leftFits) {
        return;
    }
    if (!rightFits && handItem(rightWeaponHand.carryHand) != nullptr) {
        onHandActionReached(rightWeaponHand, holsterAction(rightWeaponHand, rightWeaponHand.reservedHand));
    }
    if (!leftFits && handItem(leftWeaponHand.carryHand) != nullptr) {
        onHandActionReached(leftWeaponHand, holsterAction(leftWeaponHand, leftWeaponHand.reservedHand));
    }
    // The carry hand that holds the gun, the two hand points left out; -1 none.
    const auto holsterOf = [this](CBraskActor* const gun) {
        for (int32_t i = 0; gun != nullptr && i < numCarryHands && carryHands != nullptr; ++i) {
            // Without leaving out the hand points, a gun held in one hand could be queued as a
            // draw for the other.
            if (i != leftWeaponHand.carryHand && i != rightWeaponHand.carryHand && carryHands[i].carried == gun) {
                return i;
            }
        }
        return -1;
    };
    CBraskActor* leftGun = handItem(leftWeaponHand.carryHand);
    // The left hand picks first and its gun is then excluded for the right. With guns ranked 0 to
    // 4 in mode 0 and both hands empty, the left is given 3 and the right 4. A null pick makes
    // wieldedHand -1, which cancels an older draw.
    if (leftGun == nullptr && (weaponMode == 0 || weaponMode == 1)) {
        leftGun = pickGunForMode(weaponMode, handItem(rightWeaponHand.carryHand));
        leftWeaponHand.wieldedHand = holsterOf(leftGun);
    }
    if (handItem(rightWeaponHand.carryHand) == nullptr) {
        rightWeaponHand.wieldedHand = holsterOf(pickGunForMode(weaponMode, leftGun));
    }
}

bool CMainCharacter::anyWeaponInMode(const int32_t mode) {
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        CWeapon* const weapon = castActor<CWeapon>(carryHands[i].carried);
        // The weapon itself says whether it has a share in the mode; carry kinds are not looked at
        // here.
        if (weapon != nullptr && weapon->getWeaponModeShare(mode) > 0) {
            return true;
        }
    }
    return false;
}

void CMainCharacter::cycleWeaponMode() {
    // Both buttons are taken when read, so a held button steps the mode once.
    for (const int32_t button : {kButtonModeForward, kButtonModeReverse}) {
        SButtonState& state = controls.buttons[button];
        if (state.state != 1) {
            continue;
        }
        buttonStateClear(state);
        const int32_t step = button == kButtonModeForward ? 1 : -1;
        // Four steps go once round the modes. Mode 0 is accepted even with nothing to offer, so
        // the walk has a place to stop: forward from 1 with no thrown or heavy weapon passes 2 and
        // 3 and ends at 0.
        for (int32_t i = 0; i < 4; ++i) {
            weaponMode += step;
            if (weaponMode > 3) {
                weaponMode = 0;
            } else if (weaponMode < 0) {
                weaponMode = 3;
            }
            if (weaponMode == 0 || anyWeaponInMode(weaponMode)) {
                break;
            }
        }
        assignHandWeapons(true);
        const int32_t s = currentMotionState();
        // In these motion states she is also asked to go to kStateReady; in others the mode
        // changes without touching the body motion.
        if ((s >= 0 && s <= 9) || s == 51) {
            motion.setDesiredState(kStateReady);
        }
    }
    // A mode outside 0..3 falls back as a mode that nothing carried has a share in.
    const bool known = weaponMode >= 0 && weaponMode <= 3;
    // Checked on each call, not just after a button, so losing the last thrown or heavy weapon
    // brings her back to mode 0.
    if (!known || ((weaponMode == 2 || weaponMode == 3) && !anyWeaponInMode(weaponMode))) {
        weaponMode = 0;
        assignHandWeapons(true);
    }
}

// ---- the arm layers on the pose ----

void CMainCharacter::applyArmGunPoses() {
    if (posesEnabled == 0 || !hasModel() || motion.getModelPtr() == nullptr || motion.getCurrentMotion() == nullptr) {
        return;
    }
    const SLayerActionControl* const layers[2] = {&leftArmLayer, &rightArmLayer};
    float weights[2] = {0.0f, 0.0f};
    for (int32_t arm = 0; arm < 2; ++arm) {
        const SLayerActionControl& control = *layers[arm];
        // An arm with no valid action keeps weight 0.
        if (control.set == nullptr || control.index < 0 || control.index >= control.set->count) {
            continue;
        }
        // The action's ends: one at the body's own pose (state 0) fades the arm in or out.
        const SLayerAction& action = control.set->actions[control.index];
        float weight = 1.0f;
        // An action leaving state 0 at t 0.25 has weight 0.44, and one going to state 0 at t 0.75
        // has 0.25. An action with both ends at 0 multiplies the two and so rises and falls again.
        if (action.from == 0) {
            weight = control.t * kFirstFlagRate;
        }
        if (action.to == 0) {
            weight *= 1.0f - control.t;
        }
        weights[arm] = std::clamp(weight, 0.0f, 1.0f);
    }
    int32_t current = -1;
    float blend = 1.0f;
    int32_t previous = -1;
    motion.getStateBlend(&current, &blend, &previous);
    // The part of the body pose that leaves the arms free. If the current state does not and is
    // blended in by 0.3 over one that does, 0.7 remains; if neither does, nothing remains and the
    // gun poses vanish.
    float body = 1.0f;
    if (!isGunFriendlyState(current)) {
        body -= blend;
    }
    // At a full blend the previous state has no share left, so it is not looked at.
    if (blend < 1.0f && !isGunFriendlyState(previous)) {
        body -= 1.0f - blend;
    }
    const auto lay = [this](const float weight, const int32_t entry, const SLayerActionControl& control) {
        const int32_t bone = bodyBones[entry];
        if (bone >= 0 && bone < motion.boneCount) {
            blendLayerAction(weight, bone, control);
        }
    };
    // Normally the layers start at separate upper arms. With a big gun the right layer starts at
    // the spine, so it is laid last, over what the left layer has set.
    if (bigGunWeight(rightArmLayer) <= 0.0f) {
        lay(weights[1] * body, kBoneRightUpperArm, rightArmLayer);
        lay(weights[0] * body, kBoneLeftUpperArm, leftArmLayer);
    } else {
        lay(weights[0] * body, kBoneLeftUpperArm, leftArmLayer);
        lay(weights[1] * body, kBoneSpine2, rightArmLayer);
    }
}

// ---- the hero operations ----

void CMainCharacter::holsterWeapon(bool) {
}

bool CMainCharacter::isWeaponDrawn() {
    // A weapon queued in a holster does not count until it is in a hand, and a held weapon counts
    // even if it is no gun.
    return isActorOfType(handItem(leftWeaponHand.carryHand), CWeapon::actorType.hash) ||
           isActorOfType(handItem(rightWeaponHand.carryHand), CWeapon::actorType.hash);
}
