// The heroes' damage reactions: whether a hit counts, how much it takes, the hurt reaction by the
// direction of the blow, the hurt and grunt lines and the controller's rumble.
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/bonesim.h"
#include "core/anim/motion.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// Decides what a blow does to a hero, from the first scaling of its amount to the hurt motion,
// voice line and rumble. takeDamage first scales the amount and turns away blows that do not
// count, then remembers the blow's serial, takes the hit points and picks a reaction. The small
// helpers above it classify motion states and damage types, and hitDirection supplies the column
// of the reaction table. The motion state is read once, before anything changes it, and the later
// tests use that copy.
constexpr float kHurtReactionGap = 0.75f;

constexpr int32_t kRumbleHurt = 2;
constexpr int32_t kRumbleShot = 3;
constexpr int32_t kRumbleUnderWater = 4;

// The values from 0 up are row indices into the two tables below, so their order must match.
// kReactionNone is -1 and must be ruled out before either table is read.
enum EReaction : int32_t { kReactionNone = -1, kReactionKnockDown, kReactionStagger, kReactionFlinch };

// The reaction's motion state by hitDirection (0 counts as ahead).
constexpr int32_t kReactionStates[3][5] = {
    {32, 32, 35, 33, 34},
    {28, 28, 30, 29, 31},
    {36, 36, 39, 37, 38},
};
// The scripted-fight state a reaction asks for; 0 none.
constexpr int32_t kReactionFightStates[3] = {3, 2, 0};

// States the hero cannot be hit in at all.
bool isImmuneState(const int32_t s) {
    return s == 77 || s == 78 || s == 84 || (s >= 106 && s <= 108);
}

// States a hurt reaction must not cut short.
bool blocksHurtReaction(const int32_t s) {
    // This set includes every state of isImmuneState, and adds others in which the hit still
    // counts but the motion goes on.
    return s == 54 || (s >= 59 && s <= 64) || (s >= 67 && s <= 73) || (s >= 75 && s <= 78) || s == 84 ||
           (s >= 86 && s <= 89) || (s >= 106 && s <= 108);
}

// Damage types that never play a hurt reaction.
bool isReactionlessType(const int32_t type) {
    return type == kDamageBullet || (type >= kDamageGas && type <= 109) || type == kDamageUnderWater;
}

// The types whose amount every hero takes clamped to 0..100.
bool isClampedType(const int32_t type) {
    return type == kDamageGeneric || type == kDamageBlade || type == kDamageKnockDown || type == kDamageKick ||
           type == kDamageCrush;
}

// Asks the hero's motion for the state; a motion list without it has nothing to change to.
void requestState(CMainCharacter& hero, const int32_t state) {
    const CMotionList* const list = hero.motion.getMotionList();
    if (list != nullptr && state < list->stateCount) {
        hero.motion.setDesiredState(state);
    }
}

}  // namespace

// Returns the side the blow came from: 1 ahead, 2 her local +x side, 3 behind, 4 the -x side, and
// 0 when the direction has no usable horizontal part.
int32_t CMainCharacter::hitDirection(const CVector& direction) const {
    // The direction is the way the blow travels, so its reverse points back to where it came from.
    const CVector back = {-direction.x, -direction.y, -direction.z};
    CVector local;
    rotation.transformTransposed(local, back);
    // NaN has no side either.
    if (!(local.x * local.x + local.z * local.z > 0.0001f)) {
        return 0;
    }
    // The angle runs from straight ahead (+z) toward +x. A source at local (-1, 0, 0) gives -90
    // degrees, wrapped to 270, and so side 4. The quarter around 0 is split by the wrap and is
    // what the final return catches.
    float angle = std::atan2(local.x, local.z);
    if (angle < 0.0f) {
        angle += 2.0f * kPi;
    }
    if (angle >= 0.25f * kPi && angle < 0.75f * kPi) {
        return 2;
    }
    if (angle >= 0.75f * kPi && angle < 1.25f * kPi) {
        return 3;
    }
    if (angle >= 1.25f * kPi && angle < 1.75f * kPi) {
        return 4;
    }
    return 1;
}

namespace {

// The hero's line of the format with the volume, unless the hero speaks; the line follows the
// head only for the player's hero.
void speakHeroLine(CMainCharacter& hero, const char* const format, const float volume, const bool player) {
    char line[CSound::kPatternSize];
    std::snprintf(line, sizeof line, format, static_cast<double>(volume));
    const float length = gSound.getSoundLength(line);
    // A length that is not positive is passed on as 0.
    hero.speak(line, length > 0.0f ? length : 0.0f, nullptr, player);
}

}  // namespace

void CMainCharacter::takeDamage(SDamageInfo& damage) {
    // Set before any test, so it reads 1 even for a blow that is then refused.
    damage.struck = 1;
    // NaN takes nothing; nor does a negative amount heal.
    if (!(damage.amount > 0.0f)) {
        damage.amount = 0.0f;
    }
    const int32_t type = damage.damageType;
    CCharacter* const attacker = hitAttacker(damage);
    CMainCharacter* const heroAttacker = castActor<CMainCharacter>(attacker);
    if (heroAttacker != nullptr) {
        // The two halvings need different attacker types, so at most one of them applies to a
        // blow.
        if (heroAttacker->heroType == kHeroButcheress) {
            damage.amount *= 0.5f;
        }
        if (heroAttacker->heroType == kHeroHeroine && heroType == kHeroButcheress) {
            damage.amount *= 0.5f;
        }
    }
    // Types below kDamageGeneric get through invulnerability.
    if ((invulnerableFlag != 0 || invulnerableTimer > 0.0f) && type >= kDamageGeneric) {
        return;
    }
    const bool player = gGame != nullptr && gGame->playerControl.character == this;
    const bool attackerIsPlayer =
        attacker != nullptr && gGame != nullptr && gGame->playerControl.character == attacker;
    if (player) {
        damage.amount *= gGame->playerDamageFactor();
    }
    if (attackerIsPlayer && gEventList != nullptr) {
        gEventList->runCommands("kessaAttackingVudar");
    }

    const int32_t before = currentMotionState();
    if (before == kStateFeedOffGround && feedVictim != nullptr) {
        // While she feeds, the victim's body shields her. u points from the victim to her anchor
        // and w from the blow's position to the victim, so their dot product is positive when the
        // victim stands between. At 0.75 a blow of 20 is cut to 5, and a bullet is stopped
        // outright.
        const CVector u = unitOrZero(feedAnchor - feedVictim->position);
        const CVector w = unitOrZero(feedVictim->position - damage.position);
        const float shade = dot(u, w);
        if (shade > 0.0f) {
            if (type == kDamageBullet) {
                return;
            }
            damage.amount *= 1.0f - shade;
        }
    }
    // One blow may arrive several times under the same serial; it counts once as long as the
    // serial is still remembered.
    const auto serial = static_cast<int32_t>(damage.serial);
    if (serial == lastDamageSerial ||
        std::find(std::begin(earlierDamageSerials), std::end(earlierDamageSerials), serial) !=
            std::end(earlierDamageSerials)) {
        return;
    }
    if (isImmuneState(before)) {
        return;
    }
    // God mode covers only the player's hero, while a cleared allowDamageFlag stops damage to any
    // hero.
    if (gGame != nullptr && ((gGame->godMode != 0 && player) || gGame->allowDamageFlag == 0)) {
        return;
    }
    if (hitPoints <= 0.0f) {
        return;
    }
    // The serial is recorded only after all the refusals above, so a blow refused for an immune
    // state can still land later under the same serial. The copy runs backward because the ranges
    // overlap; the oldest entry drops out.
    std::copy_backward(std::begin(earlierDamageSerials), std::end(earlierDamageSerials) - 1,
                       std::end(earlierDamageSerials));
    earlierDamageSerials[0] = lastDamageSerial;
    lastDamageSerial = serial;

    if (isClampedType(type)) {
        damage.amount = std::clamp(damage.amount, 0.0f, 100.0f);
    } else if (!player) {
        // Other types are halved and then capped at a fifth of the remaining hit points: with 100
        // left, 60 becomes 30 and then 20.
        damage.amount = std::fmax(std::fmin(damage.amount * 0.5f, 0.2f * hitPoints), 0.0f);
    }
    hitPoints -= damage.amount;
    if (!player) {
        // Only the player's heroine can die of damage.
        hitPoints = std::fmax(std::fmin(hitPoints, maxHitPoints), 1.0f);
    }
    // Recorded after all scaling and before the source is told, so that the source can read the
    // final amount. It is not cut down to the hit points that were left.
    damage.dealtAmount = damage.amount;
    damage.notifySource(this);

    int32_t direction = hitDirection(damage.direction);
    if (direction == 0) {
        if (attacker != nullptr) {
            // The line from the attacker to her stands in for the blow's travel. If that gives 0
            // as well, the table treats it as ahead.
            direction = hitDirection(position - attacker->position);
        }
    }

    EReaction reaction = kReactionNone;
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        if (before != kStateDying && before != kStateDead && deathStarted == 0) {
            // Death ends the handling here: no hurt motion, line or rumble follows, and the base
            // class's takeDamage is not called.
            die();
            return;
        }
    } else {
        // The blast limit is tested on the amount after scaling. The random rolls are made only
        // when the player attacks, and the stagger roll only after the knock-down roll has failed.
        if (type == kDamageKnockDown || type == kDamageCrush || (type == kDamageBlast && damage.amount >= 80.0f) ||
            (attackerIsPlayer && randomChance(0.1f))) {
            reaction = kReactionKnockDown;
        } else if (type == kDamageBlast || (attackerIsPlayer && randomChance(0.25f))) {
            reaction = kReactionStagger;
        } else if (damage.amount > 0.0f) {
            reaction = kReactionFlinch;
        }
        if (reaction != kReactionNone && kReactionFightStates[reaction] != 0) {
            // The fight state is asked for even when the motion below is held back by the time
            // gap, blood rage or the current state.
            setFightState(kReactionFightStates[reaction]);
        }
    }

    bool reacted = false;
    if (timeSinceHurt > kHurtReactionGap && !isBloodRageOn() && !isReactionlessType(type) &&
        !blocksHurtReaction(before) && reaction != kReactionNone) {
        // For example, a knock-down from behind reads row 0, column 3, which is state 33.
        requestState(*this, kReactionStates[reaction][direction]);
        timeSinceHurt = 0.0f;
        reacted = true;
    }
    // A reaction just asked for is not undone by the ready stance.
    if (!reacted && before >= 0 && before <= 8) {
        requestState(*this, kStateReady);
    }

    // The line grows louder with the share of the remaining hit points the blow took: 25 taken
    // with 50 left gives 1 + 5.5 * 0.5 = 3.75, and the top is 6.5. The 1 used at zero hit points
    // avoids a division by zero.
    const float h = hitPoints > 0.0f ? hitPoints : 1.0f;
    const float volume = std::fmax(1.0f + 5.5f * std::fmin(damage.amount, h) / h, 1.0f);
    const SHeroTypeInfo* const info = findHeroType(heroType);
    switch (type) {
    case 0:
    case kDamageGeneric:
    case kDamageKnockDown:
        if (!isSpeaking()) {
            // An unknown hero type is fatal for these damage types, whereas a bullet just goes
            // without its line.
            if (info == nullptr) {
                FATAL_ERROR("Hero type not recognized");
            }
            speakHeroLine(*this, info->hurtSound, volume, player);
        }
        if (player) {
            gHeroineRumble(kRumbleHurt, 0, damage.amount, 0.0f);
        }
        break;
    case kDamageBullet:
        if (!isSpeaking() && info != nullptr) {
            speakHeroLine(*this, info->gruntSound, 4.0f, player);
        }
        if (player) {
            gHeroineRumble(kRumbleShot, 0, damage.amount, 0.0f);
        }
        break;
    case kDamageUnderWater:
        if (player) {
            gHeroineRumble(kRumbleUnderWater, 0, damage.amount, 0.0f);
        }
        break;
    default:
        break;
    }

    CCharacter::takeDamage(damage);
}
