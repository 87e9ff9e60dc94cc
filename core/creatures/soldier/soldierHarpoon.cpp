// The soldier's answers to the heroine's harpoon: hook, pull, drag, slam, let go and tear.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/characters/harpoonRequest.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/bodyPart.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// A harpoon request kind no one sends; the soldier takes it and does nothing.
constexpr int32_t kHarpoonNothing = 3;

constexpr int32_t kGuardHarpoonMode = 2;
constexpr float kTearChance = 0.2f;
constexpr float kWeakArmouredShare = 0.2f;

// Gives 0 for a whole that is zero, negative or not a number, so a soldier without a valid maximum
// counts as having nothing left and fails the resist tests.
float ratioOf(const float part, const float whole) {
    if (!(whole > 0.0f) || !std::isfinite(part)) {
        return 0.0f;
    }
    return part / whole;
}

}  // namespace

// Takes a part index of the model, not a slot, and looks for a slot that holds it. Negative values
// are refused first because an unused slot can hold -1 and would match.
bool CSoldier::canRipPart(const int32_t part) const {
    if (part < 0) {
        return false;
    }
    static constexpr int32_t kRippable[] = {kPartLArm,     kPartLForeArm, kPartRArm,  kPartRForeArm, kPartLThigh,
                                            kPartLShin,    kPartRThigh,   kPartRShin, kPartHead1,    kPartHat,
                                            kPartLHand,    kPartRHand,    kPartHead2, kPartHead3,    kPartBeltPouch,
                                            kPartSmallPouch, kPartPouch,  kPartHandCigarette, kPartBadge};
    for (const int32_t slot : kRippable) {
        if (soldierParts[slot] == part) {
            return true;
        }
    }
    // This run is walked by slot number, so a slot added between these two names becomes rippable
    // too.
    for (int32_t slot = kPartBinoculars1; slot <= kPartCigarette; ++slot) {
        if (soldierParts[slot] == part) {
            return true;
        }
    }
    return false;
}

// Answers one harpoon request. The exchange is read into io, the command changes the soldier and
// io, and the end writes io back; refusals inside the switch therefore clear feed.handled and
// break instead of returning. Commands outside the known range are refused before the exchange is
// read.
void CSoldier::harpoonMe(SFeedInfo& feed) {
    const int32_t command = feed.kind;
    if (command < kHarpoonQuery || command > kHarpoonLatch) {
        feed.handled = 0;
        return;
    }
    SHarpoonExchange io = readHarpoonExchange(feed);
    // The state before this request. It stays the reference below, even after a new state has been
    // asked for.
    const int32_t s = currentState();
    CCharacter* const harpooner = castActor<CCharacter>(feed.requester);
    if (harpooner != nullptr && victimInfo.victim != harpooner) {
        victimInfo.victim = harpooner;
        victimInfo.sightState = 2;
    }
    // A controlled soldier may lack the right shin and still be catchable; the torso and the left
    // shin are needed in every case.
    const bool catchable = hasPart(kPartTorso2) && !isOneOf(s, {38, 39, 50, 51}) && hasPart(kPartLShin) &&
                           (hasPart(kPartRShin) || whoIsControllingMe != nullptr) && stance != 0;
    if (catchable) {
        io.point = getBoneWorldPos(soldierBones[kBoneSpine2]);
    }
    // Taken unless the soldier does not follow.
    feed.handled = 1;
    // Pull and drag requests can repeat, and this keeps them from asking again for the state he
    // was already in.
    auto requestUnlessPlaying = [this, s](const int32_t state) {
        if (s != state) {
            requestState(state);
        }
    };

    switch (command) {
        case kHarpoonQuery:
            // The hold parameters are filled in and the guard is called even when the answer is
            // no.
            feed.handled = catchable ? 1 : 0;
            std::copy(std::begin(kHarpoonHoldParams), std::end(kHarpoonHoldParams), io.harpoonParams);
            guard(kGuardHarpoonMode, 1);
            break;

        case kHarpoonCaught: {
            // Stricter than the query: here a controlled soldier needs both shins as well.
            if (!hasPart(kPartLShin) || !hasPart(kPartRShin) || feed.requester == nullptr) {
                feed.handled = 0;
                break;
            }
            CVector local;
            worldToLocal(local, feed.requester->position);
            const float yaw = std::isfinite(io.angles.y) ? io.angles.y : angles.y;
            // A positive local z puts the harpooner in front of him, which decides between
            // resisting, being pulled face first and being pulled backwards.
            if (local.z > 0.0f) {
                const bool tough = isArmouredType(soldierType) || whoIsControllingMe != nullptr;
                // Resisting from the front takes a victim and enough of both health and morale. An
                // uncontrolled soldier only stops and refuses the hook; a controlled one also
                // bleeds and plays the resist state.
                if (tough && stance != 0 && victimInfo.victim != nullptr &&
                    ratioOf(hitPoints, maxHitPoints) > kLeastHealthToResist &&
                    ratioOf(morale, courage + loyalty) > kLeastMoraleToResist) {
                    velocity = CVector{0.0f, 0.0f, 0.0f};
                    feed.handled = 0;
                    if (whoIsControllingMe != nullptr) {
                        bleedFromSpine(true);
                        requestState(kStateResistFront);
                    }
                    break;
                }
                harpoonedFromFront = 1;
                requestUnlessPlaying(stance == kStanceFlying ? kStateFlyPulledFront : kStatePulledFront);
                // The flag is cleared whatever follows. A chance of 1 still leaves the gun with a
                // living stalker, because dropWeaponChance refuses him earlier.
                if (heldGun() != nullptr && holdingHeavyGun != 0) {
                    holdingHeavyGun = 0;
                    dropWeaponChance(rightHand, 1.0f);
                }
                setOrientationKeepMotion(CVector{0.0f, yaw, 0.0f});
            } else {
                // From behind, a stalker or a controlled soldier shakes the hook off with no test
                // of health or morale.
                if (soldierType == kTypeStalker || whoIsControllingMe != nullptr) {
                    velocity = CVector{0.0f, 0.0f, 0.0f};
                    feed.handled = 0;
                    requestState(kStateResistBehind);
                    break;
                }
                harpoonedFromFront = 0;
                requestUnlessPlaying(stance == kStanceFlying ? kStateFlyPulledBehind : kStatePulledBehind);
                // Half a turn is added, and the turned heading also goes back to the harpooner
                // through io: a yaw of 0.5 becomes about 3.64.
                io.angles.y = yaw + kPi;
                setOrientationKeepMotion(CVector{0.0f, io.angles.y, 0.0f});
            }
            break;
        }

        case kHarpoonPulled: {
            requestUnlessPlaying(harpoonedFromFront != 0 ? kStateDraggedFront : kStateDraggedBehind);
            // Pulls come again and again, so a new scream waits until the voice has fallen silent.
            if (!gSound.isPlaying(voiceHandle)) {
                gSound.killSfx(urgentSpeechHandle);
                voiceHandle = playSound("harpoon-scream?.wav");
            }
            if (isFinite(io.pull)) {
                CVector move;
                // The transpose of a rotation is its inverse, so the pull is brought into the
                // soldier's own axes before the move.
                rotation.transformTransposed(move, io.pull);
                moveWithCollision(&move);
                updateCarriedActors(0.0f);
            }
            break;
        }

        case kHarpoonNothing:
            break;

        case kHarpoonStruck:
            dropLiveGrenade();
            spitOutCigarette();
            flying = 0;
            requestUnlessPlaying(harpoonedFromFront != 0 ? kStateSlammedFront : kStateSlammedBehind);
            playSpeech(kSpeechHurt);
            break;

        case kHarpoonReleased:
            dropLiveGrenade();
            spitOutCigarette();
            // A dead or mounted soldier keeps his state; the others are steered to recovery, which
            // needs a motion list.
            if (deathState() == 0 && s != kStateFrontMounted && motion.getMotionList() != nullptr) {
                motion.setDesiredState(kStateRecover);
            }
            break;

        case kHarpoonLatch: {
            const int32_t part = io.part;
            // A part that is already off cannot be torn or hurt again, and a stalker ignores the
            // latch altogether.
            if (part < 0 || soldierType == kTypeStalker || !motion.getPartStatus(part)) {
                break;
            }
            float chance = kTearChance;
            // Armour lowers the chance while the soldier is fresh: at 90 of 100 hit points it is
            // 0.1, at full health 0, and at 70 of 100 the usual 0.2 holds.
            if (isArmouredType(soldierType)) {
                const float worn = 1.0f - ratioOf(hitPoints, maxHitPoints);
                if (worn < kWeakArmouredShare) {
                    chance = worn;
                }
            }
            // Comes after the armour rule so that a nearly dead soldier loses the part for
            // certain, armoured or not.
            if (hitPoints < kHarpoonWeakHitPoints) {
                chance = 1.0f;
            }
            // Carried kit comes off for certain, though canRipPart still has the last word.
            for (int32_t slot = kPartBinoculars1; slot <= kPartBadge; ++slot) {
                if (soldierParts[slot] == part) {
                    chance = 1.0f;
                }
            }
            // A tear ends the request without costing hit points. If the roll or canRipPart fails,
            // the latch turns into a blow with a reaction, a cry and lost health.
            if (randomChance(chance) && canRipPart(part)) {
                const CVector still = {0.0f, 0.0f, 0.0f};
                CBodyPart* const piece = spawnBodyPart(position, angles, &still, this, 1);
                severPartTree(piece, part);
                if (piece != nullptr) {
                    CBodyPart::launch(piece);
                }
                io.severedPart = piece;
                break;
            }
            SDamageInfo blow;
            blow.source = feed.requester;
            // A blade blow can still stagger him, while the knock-down type would make
            // chooseHitReaction treat him as thrown to the ground.
            blow.damageType =
                isArmouredType(soldierType) || whoIsControllingMe != nullptr ? kDamageBlade : kDamageKnockDown;
            const int32_t reaction = chooseHitReaction(blow, currentState(), hasPart(kPartHat));
            // A negative reaction means there is none to play, as for a soldier who has lost a
            // shin.
            if (reaction >= 0) {
                requestState(reaction);
            }
            playSpeech(kSpeechHurt);
            hitPoints -= kHarpoonBlow;
            // The state the tear found him in: the reaction may already play.
            if (!(s == kStateBloodStorm || (s >= 313 && s <= 328)) && hitPoints <= 0.0f && deathState() == 0) {
                die(blow);
            }
            break;
        }

        default:
            break;
    }
    writeHarpoonExchange(feed, io);
}
