// A soldier's death: the death state of a standing soldier and the start of dying from a hit.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/game/sound.h"
#include "support/random.h"

#include <initializer_list>

namespace {

constexpr int32_t kWaistLost = 5;

constexpr int32_t kDeathJetpackBurning = 257;
constexpr int32_t kDeathClassUpper = 247;
constexpr int32_t kDeathClassLower = 246;
constexpr int32_t kDeathDown = 229;
constexpr int32_t kDeathDownCut = 267;
constexpr int32_t kDeathControlledFirst = 251;
constexpr int32_t kDeathControlledLast = 254;
constexpr int32_t kDeathWaistLost = 232;
constexpr int32_t kDeathCrouchedBack = 244;
constexpr int32_t kDeathCrouchedFront = 245;

constexpr float kJetpackFuseMin = 3.0f;
constexpr float kJetpackFuseMax = 5.0f;
constexpr float kJetpackDamageShare = 0.1f;

// A legless soldier knocked down in one of the pairs of states dies from there.
struct SLeglessDeath {
    int32_t first;
    int32_t last;
    int32_t death;
};
// The last two deaths do not follow the order of the states: 223 and 224 lead to 265, while 227
// and 228 lead to 264.
constexpr SLeglessDeath kLeglessDeaths[] = {{215, 216, 262}, {219, 220, 263}, {223, 224, 265}, {227, 228, 264}};

// Standing deaths by EHitQuadrant: head, the leg of the quadrant (front of it, behind it), other.
struct SStandingDeaths {
    int32_t head;
    int32_t legFront;
    int32_t legBehind;
    int32_t other;
};
constexpr SStandingDeaths kStandingDeaths[] = {
    {233, 238, 238, 239},
    {235, 237, 238, 241},
    {236, 237, 238, 242},
    {234, 237, 237, 240},
};

}  // namespace

// The quadrant indexes the table unchecked, so it must be a valid row number. Head and hat are
// tried before the legs, and whatever matches neither takes the last column.
int32_t CSoldier::standingDeathState(const int32_t quadrant, const int32_t part, const CVector& direction) const {
    const auto is = [&](const std::initializer_list<int32_t> slots) {
        for (const int32_t slot : slots) {
            if (part >= 0 && part == soldierParts[slot]) {
                return true;
            }
        }
        return false;
    };
    const SStandingDeaths& row = kStandingDeaths[quadrant];
    if (is({kPartHat, kPartHead2, kPartHead3})) {
        return row.head;
    }
    bool legOfQuadrant = false;
    switch (quadrant) {
        // From the side only the near leg counts: a hit from the left on the right thigh takes the
        // other column. From the remaining quadrants either leg will do.
        case kQuadrantLeft:
            legOfQuadrant = is({kPartLThigh, kPartLShin});
            break;
        case kQuadrantRight:
            legOfQuadrant = is({kPartRThigh, kPartRShin});
            break;
        default:
            legOfQuadrant = is({kPartLThigh, kPartLShin, kPartRThigh, kPartRShin});
            break;
    }
    if (legOfQuadrant) {
        return direction.z >= 0.0f ? row.legFront : row.legBehind;
    }
    return row.other;
}

void CSoldier::die(SDamageInfo& hit) {
    // Set before the check below, so a soldier who is already dying ends at 0 as well.
    hitPoints = 0.0f;
    const int32_t s = currentState();
    if (deathState() != 0) {
        return;
    }

    // Stays -1 when no branch picks a state, as for stance 0 in state 314, and is then passed on
    // as the desired state.
    int32_t death = -1;
    if (stance == 3) {
        // Only the first fatal hit in the air lights the jetpack and is cut down.
        if (!gSound.isPlaying(jetpackBurnSound)) {
            jetpackBurnSound = playSound("jetPack-damage.wav");
            jetpackFuse = randomFloat(kJetpackFuseMin, kJetpackFuseMax);
            jetpackBurning = 1;
            // applyHitDamage hands this same hit to the base class after die returns, so the base
            // class sees the reduced amount.
            hit.amount *= kJetpackDamageShare;
        }
        death = kDeathJetpackBurning;
    } else if (stance == 0) {
        if (inClassMotionRange()) {
            if (s >= 315 && s <= 317) {
                death = kDeathClassUpper;
            } else if (s >= 318 && s <= 320) {
                death = kDeathClassLower;
            }
        } else {
            // The condition groups as both trunk slots present, or crawling. A crawling soldier
            // therefore gets kDeathDown even with the trunk cut.
            death = (hasPart(kPartTorso2) && hasPart(kPartWaist)) || s == kStateCrawl ? kDeathDown : kDeathDownCut;
        }
    } else if ((stance == 1 || stance == 2) && whoIsControllingMe != nullptr) {
        // Under control the death is drawn at random before lost limbs or the direction of the hit
        // are looked at.
        death = randomInt(kDeathControlledFirst, kDeathControlledLast);
    } else if (stance == 1 || stance == 2) {
        bool chosen = false;
        // One missing shin is enough. The state pairs do not overlap, so at most one row matches,
        // and a match takes precedence over the lost waist below.
        if (!hasPart(kPartLShin) || !hasPart(kPartRShin)) {
            for (const SLeglessDeath& row : kLeglessDeaths) {
                if (s >= row.first && s <= row.last) {
                    death = row.death;
                    chosen = true;
                }
            }
        }
        if (!chosen && bodyState == kWaistLost) {
            death = kDeathWaistLost;
            chosen = true;
        }
        if (!chosen) {
            const CVector direction = hitDirection(hit);
            const float yaw = hitAngle(direction);
            if (hit.damageType == kDamageCrush) {
                // The push comes before the death is chosen and happens only here, so deaths from
                // lost legs or a lost waist get none.
                knockBack(yaw, hit);
            }
            if (stance == 1) {
                // A direction with z of exactly 0 counts as from the front, as it does for the
                // legs in standingDeathState.
                death = direction.z < 0.0f ? kDeathCrouchedBack : kDeathCrouchedFront;
            } else {
                death = standingDeathState(hitQuadrant(yaw), hit.hitPart, direction);
            }
        }
    }
    // The soldier's own desired state is set in every case; the motion is told only when it has a
    // motion list.
    desiredState = death;
    if (motion.getMotionList() != nullptr) {
        motion.setDesiredState(death);
    }

    // The death cry needs a bodyState of 0 and a silent voice, so it does not cut off a line
    // already being spoken.
    if (bodyState == 0 && !gSound.isPlaying(voiceHandle)) {
        playSpeech(kSpeechDie);
    }
}
