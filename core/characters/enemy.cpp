// The enemy base: victims and their scan, sight, alerts, AI timers, leaps and debug drawing.
#include "core/characters/enemy.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorTypeHashes.h"
#include "core/actors/event.h"
#include "core/characters/enemyNames.h"
#include "core/effects/gore.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "shape/CEditorTools.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Picks and tracks an enemy's victim, keeps its alert and decision timers, and supplies leap maths
// and debug drawing for creature classes built on it. chooseVictim is the centre: it obeys a
// script victim first, then global switches, and otherwise lets scanForVictims fill a shared
// candidate list that it tests for sight from the best score down. takeDamage feeds the same
// victimInfo through takeAsVictim, and raises alertTimer, which widens the next scans.
// updateAiTimers must run regularly, because the other methods read most timers without counting
// them down; the scan timer is the exception and runs inside chooseVictim.
SActorType CEnemy::actorType;
// exchangeProperties decides by this value which properties exist. The registrar receives its
// address, and it starts at the current version, which selects the full layout.
int32_t CEnemy::loadedVersion = CEnemy::kVersion;

namespace {

// Abstract: never created by name, only as the base of a creature class.
const SActorTypeRegistrar registerEnemy(CEnemy::actorType, "CEnemy", nullptr, &CEnemy::loadedVersion, CEnemy::kVersion,
                                        &CCharacter::actorType, 0);

// Sizes both scan arrays and is passed as the limit of the sphere query. One found actor gives at
// most one candidate, so the candidate list cannot outgrow its array.
constexpr int32_t kMaxScanActors = 512;
// Disposition at or above this makes a character a friend: it is never a scan candidate, and its
// hits do not make it the victim.
constexpr int32_t kFriendLiking = 100;
// Starting value of the search for the lowest score. It must stay below kDroppedScore, so that a
// candidate already rejected can never be picked again and the search loop ends.
constexpr float kNoScore = 1e20f;
constexpr float kDroppedScore = 1e30f;
// Palette colours of the debug text.
constexpr int32_t kTextNormal = 251;
constexpr int32_t kTextAbsent = 3;
constexpr int32_t kTextShadow = 0;

// Computed once, since every scan compares the enemy's own class with it.
const uint32_t kVampireHash = hashActorTypeName("CVampire");
// Characters the victim scan never considers.
const uint32_t kSkippedHashes[] = {hashActorTypeName("CFrog"), hashActorTypeName("CTVBat"),
                                   hashActorTypeName("CTempleDetail")};

struct SGoalInfo {
    const char* name;
    int32_t colour;
};
// Indexed by the goal number, so the rows must keep the order of the goal constants. A missing row
// would leave a null name that the debug text then prints; a surplus row does not compile.
constexpr SGoalInfo kGoals[kGoalCount] = {
    {"Goal: None", 1},
    {"Goal: Search", 4},
    {"Goal: Retreat", 3},
    {"Goal: Relaxed", 2},
    {"Goal: Patrol", 2},
    {"Goal: Search Area", 4},
    {"Goal: Chase", 1},
    {"Goal: FallBack", 3},
    {"Goal: Attack", 1},
    {"Goal: Evading", 3},
    {"Goal: Flee", 3},
    {"Goal: Panic", 3},
    {"Goal: Attack Explosive", 1},
    {"Goal: Attack Flamable", 1},
    {"Goal: UnEvading", 251},
    {"Goal: Pickup Weapon", 250},
    {"Goal: Find Weapon", 2},
    {"Goal: Come to Assistance", 4},
    {"Goal: Return to Post", 4},
    {"Goal: Playing Dead", 3},
    {"Goal: Take Cover!", 3},
    {"Goal: Ambushing", 4},
    {"Goal: Drawing Knife", 1},
    {"Goal: Sheathing Knife", 1},
    {"Goal: Breaking something", 1},
    {"Goal: Swipe Attack", 1},
    {"Goal: Going to center to grow", 4},
    {"Goal: Growing", 4},
    {"Goal: Jumping to next floor", 3},
};

// The one scratch list of the victim scans: no scan allocates.
struct SVictimCandidate {
    CCharacter* character;
    float score;
};
// Shared by all enemies, so nothing called while a scan's results are in use may start another
// scan. The contents hold until the next one.
CBraskActor* gScanActors[kMaxScanActors];
SVictimCandidate gScanCandidates[kMaxScanActors];

bool isCharacterClass(const CBraskActor* const actor) {
    return isActorOfType(actor, kCharacterHash);
}

bool isSkippedClass(const CBraskActor* const actor) {
    for (const uint32_t hash : kSkippedHashes) {
        if (isActorOfType(actor, hash)) {
            return true;
        }
    }
    return false;
}

// A kept pointer may name an actor destroyed since: such a victim counts as gone.
bool isAlive(CCharacter* const character) {
    // The order matters: deathState() reads the object, so the null and liveness tests have to
    // come first.
    return character != nullptr && isLiveActor(character) && character->deathState() == 0;
}

float countDown(float& timer, const float dt) {
    timer -= dt;
    if (timer < 0.0f) {
        timer = 0.0f;
    }
    return timer;
}

// Property values from a file that must stay usable numbers: NaN or a negative value is 0.
void keepNonNegative(float& value) {
    // Written as a negated test because NaN fails every comparison; value < 0.0f would let NaN
    // through.
    if (!(value >= 0.0f)) {
        value = 0.0f;
    }
}

// An actor reference that must name a character; anything else (a marker, another class) is none.
CCharacter* characterOrNone(CBraskActor* const actor) {
    // A reserved reference is a marker and not an object, so it is filtered out before the cast
    // can look at it.
    return isReservedActorRef(actor) ? nullptr : castActor<CCharacter>(actor);
}

void drawLine(const int32_t y, const int32_t colour, const char* const text) {
    // Without a debug font the text is dropped, so callers need no check of their own.
    if (gDebugFont != nullptr) {
        gDebugFont->drawString(text, 5, y, colour, kTextShadow);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and life cycle

CEnemy::CEnemy() {
    // Marks each patrol slot as unset; a zero vector would be a real place in the world.
    for (CVector& point : patrolPoints) {
        point = nonePoint();
    }
    // Individual pace within ten percent of normal. exchangeProperties can replace it with a
    // stored speed.
    speed = randomFloat(0.9f, 1.1f);
}

CEnemy::~CEnemy() = default;

// Puts the AI state back to its starting values before the base class does its own setup. Persona
// values such as courage are read here but not set, so they must already hold their final values.
void CEnemy::setup() {
    victimInfo = SVictimInfo{};
    // At zero the next ordinary chooseVictim call scans at once, instead of waiting out an
    // interval.
    victimScanTimer = 0.0f;
    searchAreaTimer = 0.0f;
    alertTimer = 0.0f;
    speakTimer = 0.0f;
    flagTimer = 0.0f;
    standAmbientTimer = 0.0f;
    standRegularTimer = 0.0f;
    waitToAttackTimer = 0.0f;
    attackTimer = 0.0f;
    wantToEvadeTimer = 0.0f;
    stateTimerA = 0.0f;
    stateTimerB = 0.0f;
    attackerTimer = 0.0f;
    stateTimerC = 0.0f;
    coverTimer = 0.0f;
    decisionTimer = 0.0f;
    stateTimerD = 0.0f;
    // Relaxed is the starting goal; arrivalTolerance, getTauntKind and the debug drawing all
    // switch on this field.
    goal = kGoalRelaxed;
    goalWords[0] = 0;
    goalWords[1] = 0;
    lastAttacker = nullptr;
    attackerWords[0] = 0;
    attackerWords[1] = 0;
    targetObject = nullptr;
    for (CEnemy*& ally : allies) {
        ally = nullptr;
    }
    enabledFlag = 1;
    // Starts at the ceiling that recoverMorale later climbs back to: courage 0.8 and loyalty 0.7
    // give 1.5.
    morale = courage + loyalty;
    stateWordC = 0;
    scriptVictim = nullptr;
    auxPoint = nonePoint();
    destination = nonePoint();
    currentPathPoint = nullptr;
    currentPatrolPointIndex = -1;
    patrolWord = 0;
    leapVector = CVector{0.0f, 0.0f, 0.0f};
    leapVelocity = CVector{0.0f, 0.0f, 0.0f};
    leapPoint = CVector{0.0f, 0.0f, 0.0f};
    clearRecentPoints();
    searchPoint = CVector{0.0f, 0.0f, 0.0f};
    pendingRequest = 0;
    rememberedPoint = nonePoint();
    victimHeight = 150.0f;
    offsetPoint = CVector{0.0f, 0.0f, 0.0f};
    scaleFactor = 1.0f;
    pushVelocity = CVector{0.0f, 0.0f, 0.0f};
    dangerPoint = CVector{0.0f, 0.0f, 0.0f};
    stateWordD = 1;
    smellDist = 10.0f;
    turnSpeed = kPi / 2.0f;
    aiWordA = 0;
    CCharacter::setup();
}

// Tells whether this enemy can be taken for reuse. Spawn type 0 never qualifies. A live enemy
// qualifies once its death state is nonzero, and a dormant one qualifies with spawn type 2. The
// const_cast is needed because deathState() is not a const method.
bool CEnemy::isPooled() const {
    if (spawnType == 0) {
        return false;
    }
    if (createStatus == CREATE_LIVE) {
        return const_cast<CEnemy*>(this)->deathState() != 0;
    }
    return createStatus == CREATE_DORMANT && spawnType == 2;
}

// Turns this object into a fresh enemy: flags are cleared, health is refilled and the persona is
// rolled anew, so a reused enemy does not keep its former character.
void CEnemy::spawn(const CVector& newPosition, const CVector& newAngles) {
    if (gGore != nullptr) {
        // Has to run before the base spawn, while position still names the place the enemy is
        // leaving.
        gGore->clearSplatsNear(position);
    }
    debugPrintf("Spawning a new enemy named %s\n", name);
    headingToLastKnown = 0;
    poolMe = 0;
    wasAttacked = 0;
    timedFlag = 0;
    postModeFlag = 0;
    holdPosFlag = 0;
    stateWord = 0;
    randomizeMe = 1;
    aiFlagA = 1;
    aiFlagB = 1;
    aiFlagC = 0;
    coverWarned = 0;
    std::snprintf(postModeCond, sizeof(postModeCond), "none");
    std::snprintf(holdPosCond, sizeof(holdPosCond), "none");
    // Refilled from maxHitPoints, since a reused enemy may have died with none left.
    hitPoints = maxHitPoints;
    ourPost = nullptr;

    // These rolls drive behaviour elsewhere: courage and loyalty set the morale ceiling. Awareness
    // and perception are fixed at one half, which gives half the full view angle and half the
    // guard distance in a calm scan.
    courage = randomFloat(0.5f, 1.0f);
    loyalty = randomFloat(0.5f, 1.0f);
    marksmanship = randomFloat(0.5f, 1.0f);
    loquaciousness = 1.0f;
    evasiveness = randomFloat(0.5f, 1.0f);
    intelligence = randomFloat(0.5f, 1.0f);
    aggression = randomFloat(0.5f, 1.0f);
    valor = randomFloat(0.5f, 1.0f);
    awareness = 0.5f;
    perception = 0.5f;

    // On and off again sorts out overlaps with the characters near by.
    setGhostCollision(true);
    setGhostCollision(false);
    CBraskActor::spawn(newPosition, newAngles);
    spawnType = 1;
    scriptVictim = nullptr;

    // The first hero becomes the victim from the start, but with sight state 2, known and not in
    // view. The enemy thus has a last known position before any scan. Because setup() clears
    // victimInfo, a setup() after this point would lose it.
    CCharacter* const player = gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
    if (player != nullptr) {
        victimInfo.victim = player;
        victimInfo.sightState = 2;
        victimInfo.lastKnownPosition = player->position;
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

void CEnemy::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CEnemy class version", "CEnemy");
    }
    const bool loading = propertyLoading();
    // Before version 4 the character properties were not stored, so the plain actor's are
    // exchanged instead and the function ends here, before the range checks at the bottom.
    if (version < 4) {
        CBraskActor::exchangeProperties();
        if (version >= 2) {
            propertyFloat(&speed, "speed");
        }
        if (version >= 3) {
            propertyFloat(&hitPoints, "hitPoints");
            propertyInt(&poolMe, "poolMe");
        }
        return;
    }
    CCharacter::exchangeProperties();
    propertyFloat(&speed, "speed");
    propertyInt(&poolMe, "poolMe");
    if (version >= 5) {
        propertyInt(&randomizeMe, "randomizeMe");
    }
    if (version >= 6) {
        // The no-victim marker is the all-ones reference in the text; other markers name nobody.
        CBraskActor* forced = scriptVictim == kNoVictim ? noVictimActor() : scriptVictim;
        propertyActorRefMarked(&forced, &scriptVictimMarker, "scriptVictim");
        // On loading, the marker decides between the two meanings of an empty reference. The
        // no-victim code becomes the kNoVictim sentinel and its marker is cleared; otherwise the
        // reference is taken as it came, and the marker is kept.
        if (loading) {
            const bool noVictim = scriptVictimMarker == reservedActorCode(noVictimActor());
            scriptVictim = noVictim ? kNoVictim : forced;
            scriptVictimMarker = noVictim ? 0 : scriptVictimMarker;
        }
    }
    if (version >= 7) {
        propertyString(patrolNamePattern, kEnemyTextSize, "patrolNamePattern");
    }
    if (version >= 8) {
        propertyFloat(&guardDistance, "guardDistance");
    }
    if (version >= 9) {
        propertyFloat(&victimHeight, "victimHeight");
    }
    if (version >= 10) {
        // Goes through a local because the property accepts any actor while victimInfo.victim must
        // be a character. The field is written back on loading only, after the class check.
        CBraskActor* chased = victimInfo.victim;
        propertyActorRefMarked(&chased, &victimMarker, "victim");
        if (loading) {
            victimInfo.victim = characterOrNone(chased);
        }
    }
    if (version >= 11) {
        propertyFloat(&smellDist, "smellDist");
    }
    if (version >= 12) {
        propertyFloat(&loquaciousness, "loquaciousness");
        propertyFloat(&evasiveness, "evasiveness");
        propertyFloat(&courage, "courage");
        propertyFloat(&loyalty, "loyalty");
        propertyFloat(&marksmanship, "marksmanship");
    }
    if (version >= 16) {
        propertyFloat(&awareness, "awareness");
    }
    if (version >= 17) {
        propertyFloat(&perception, "perception");
    }
    if (version >= 18) {
        propertyActorRefMarked(&ourPost, &ourPostMarker, "ourPost");
        propertyFloat(&intelligence, "intelligence");
        propertyFloat(&aggression, "aggression");
        propertyFloat(&valor, "valor");
        propertyInt(&postModeFlag, "postModeFlag");
        propertyString(postModeCond, kEnemyTextSize, "postModeCond");
        propertyInt(&holdPosFlag, "holdPosFlag");
        propertyString(holdPosCond, kEnemyTextSize, "holdPosCond");
        // The largest index and the next point are exchanged through locals and then dropped. They
        // keep their places among the properties, but the enemy holds no such fields; saving gives
        // -1 and a null reference.
        int32_t largestIndex = -1;
        propertyInt(&largestIndex, "largestPatrolPointIndex");
        propertyInt(&currentPatrolPointIndex, "currentPatrolPointIndex");
        CBraskActor* nextPoint = nullptr;
        propertyActorRef(&nextPoint, "nextPatrolPoint");
    }
    if (version >= 19) {
        propertyInt(&spawnType, "spawnType");
    }
    if (loading) {
        // The persona values weigh and scale distances and views: never NaN or negative.
        for (float* const value : {&loquaciousness, &evasiveness, &courage, &loyalty, &marksmanship, &intelligence,
                                   &aggression, &valor, &awareness, &perception, &guardDistance, &victimHeight}) {
            keepNonNegative(*value);
        }
        // Valid values run from -1, for no current point, to kMaxStoredPatrolPoints - 1. Anything
        // else in a file would index past the patrol points, so it becomes -1.
        if (currentPatrolPointIndex < -1 || currentPatrolPointIndex >= kMaxStoredPatrolPoints) {
            currentPatrolPointIndex = -1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries other actors make

int32_t CEnemy::getTargetPoints(CVector* const points) {
    points[0].x = (box.min.x + box.max.x) * 0.5f;
    points[0].z = (box.min.z + box.max.z) * 0.5f;
    // Centre plus three tenths of the height, which is 80 percent of the way up: a box from 0 to
    // 10 gives 5 + 3 = 8.
    points[0].y = (box.min.y + box.max.y) * 0.5f + (box.max.y - box.min.y) * 0.3f;
    return 1;
}

// Answers whether the other actor could surprise this enemy. An enemy that is fleeing, retreating
// or falling back counts as aware of everybody, and one with no victim as aware of nobody.
bool CEnemy::isUnawareOf(CBraskActor* const other) {
    if (other == nullptr || goal == kGoalFlee || goal == kGoalRetreat || goal == kGoalFallBack) {
        return false;
    }
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return true;
    }
    if (other == victim) {
        // The victim itself goes unnoticed only when it is out of sight and has moved more than 10
        // units from where it was last known to be.
        const CVector gap = victimInfo.lastKnownPosition - victim->position;
        return victimInfo.sightState == 2 && gap.length() > 10.0f;
    }
    CVector offset;
    // Brings the offset into the enemy's own axes, where z points forward. A negative z therefore
    // means the other actor is behind its back.
    rotation.transformTransposed(offset, other->position - position);
    return offset.z < 0.0f;
}

// Goals without an entry here leave the choice to the base class.
int32_t CEnemy::getTauntKind() {
    switch (goal) {
        case kGoalRetreat:
        case kGoalFlee:
            return 1;
        case kGoalRelaxed:
        case kGoalPatrol:
            return 7;
        case kGoalPanic:
            return 5;
        default:
            return CCharacter::getTauntKind();
    }
}

bool CEnemy::inClassMotionRange() {
    return false;
}

// ---------------------------------------------------------------------------------------------
// Damage

void CEnemy::takeDamage(SDamageInfo& hit) {
    // Tested before the base class sees the hit, so an invulnerable enemy loses no health, gains
    // no attacker and is not alerted. Scripts can still react through the event.
    if (invulnerableFlag != 0) {
        gEventList->runCommands("ShotInvulnerable");
        return;
    }
    CCharacter::takeDamage(hit);
    // Read after the base call, which receives the hit by reference and may change the amount. The
    // negated form also stops on NaN.
    if (!(hit.amount > 0.0f)) {
        return;
    }
    CCharacter* const hitter = hitAttacker(hit);
    // An enemy caught in its own blast does not hunt itself.
    if (hitter != nullptr && hitter != this) {
        bool friendly = false;
        // Disposition is checked for a new attacker only. A character gets into lastAttacker by
        // failing the friend test, so repeated hits from it skip that test.
        if (hitter != lastAttacker) {
            if (dispositionToward(hitter) >= kFriendLiking) {
                friendly = true;
            } else {
                wasAttacked = 1;
                lastAttacker = hitter;
                // How long the attacker is remembered. Once it has run out, the next ordinary scan
                // in chooseVictim clears lastAttacker and wasAttacked.
                attackerTimer = randomFloat(0.0f, 5.0f);
            }
        }
        if (!friendly) {
            // With no victim, or one out of sight, the hitter takes the place directly. A visible
            // victim is given up only for an attacker that is liked less: disposition 20 replaces
            // 50, but 50 does not replace 20.
            if (victimInfo.victim == nullptr || victimInfo.sightState == 2) {
                takeAsVictim(hitter);
            } else if (lastAttacker != nullptr &&
                       dispositionToward(lastAttacker) < dispositionToward(victimInfo.victim)) {
                takeAsVictim(lastAttacker);
                checkAllies(10, nullptr);
            }
        }
    }
    // Reached even when the hitter is a friend, unknown or the enemy itself: any damage puts it on
    // alert.
    alertTimer = randomFloat(10.0f, 30.0f);
}

// The character must not be null. Its position is recorded even when it cannot be seen, so the
// enemy knows where the hit came from.
void CEnemy::takeAsVictim(CCharacter* const character) {
    victimInfo.victim = character;
    // With 360 degrees the direction the enemy faces does not matter. The result is 1 for a victim
    // in view and 2 for one out of view.
    victimInfo.sightState = canSee(character, 360.0f) ? 1 : 2;
    victimInfo.lastKnownPosition = character->position;
}

// ---------------------------------------------------------------------------------------------
// Victim choice

void CEnemy::setScriptVictim(CBraskActor* const actor) {
    scriptVictim = actor;
    victimScanTimer = 0.0f;
}

// Returns 0 for no victim, 1 for one in view and 2 for one known but not in view. The result is
// not stored in sightState here, although the calls between scans answer from that field.
int32_t CEnemy::chooseVictim(const float dt) {
    if (scriptVictim != nullptr) {
        // A script victim that is not a character counts as none.
        CCharacter* const forced =
            scriptVictim == kNoVictim || !isLiveActor(scriptVictim) ? nullptr : castActor<CCharacter>(scriptVictim);
        if (scriptVictim == kNoVictim || forced != nullptr) {
            wasAttacked = 0;
            lastAttacker = nullptr;
            victimScanTimer = 0.0f;
        }
        // kNoVictim is a sentinel, so it is compared and never dereferenced. The scan list and
        // timers play no part in this answer.
        if (scriptVictim == kNoVictim) {
            victimInfo.victim = nullptr;
            return 0;
        }
        // A script victim needs no sight test: its position is known at each call and the answer
        // is always 1. A dead one falls through to the ordinary choice below.
        if (forced != nullptr && forced->deathState() == 0) {
            victimInfo.victim = forced;
            victimInfo.lastKnownPosition = forced->position;
            return 1;
        }
    }

    // Comes after the script victim, which therefore works even while attacks are switched off or
    // enemies are frozen.
    if (gGame->enemiesFrozen != 0 || gGame->allowEnemyAttackFlag == 0 || gEventList->testCondition("Capture")) {
        wasAttacked = 0;
        lastAttacker = nullptr;
        victimScanTimer = 0.0f;
        victimInfo.victim = nullptr;
        return 0;
    }

    // Scans are spaced by a random 0.5 to 1.5, so enemies that started together drift apart.
    // Between scans only the death or removal of the victim is noticed.
    victimScanTimer -= dt;
    if (victimScanTimer > 0.0f) {
        if (victimInfo.victim != nullptr && !isAlive(victimInfo.victim)) {
            wasAttacked = 0;
            victimScanTimer = 0.0f;
            lastAttacker = nullptr;
            victimInfo.victim = nullptr;
            return 0;
        }
        return victimInfo.sightState;
    }

    if (!(attackerTimer > 0.0f)) {
        wasAttacked = 0;
        lastAttacker = nullptr;
    }
    victimScanTimer = randomFloat(0.5f, 1.5f);
    // With perception 0.5 and guardDistance 400 a calm enemy considers victims within 200, an
    // alerted one within 400. The sphere query still uses guardDistance, so doubling cannot reach
    // beyond that.
    float range = perception * guardDistance;
    if (alertTimer > 0.0f) {
        range *= 2.0f;
    }
    // The scan refills this list from index 0 and a null marks its end, so stale entries would
    // otherwise remain behind the new ones.
    for (CEnemy*& ally : allies) {
        ally = nullptr;
    }
    const int32_t candidates = scanForVictims(range);

    float fieldOfView = awareness * kFullFieldOfView;
    if (alertTimer > 0.0f) {
        // Alert closes half the gap to the full view: awareness 0.5 gives half the full angle when
        // calm and three quarters when alerted.
        fieldOfView += (kFullFieldOfView - fieldOfView) * 0.5f;
    }
    // Cleared only after the scan, because scanForVictims compares against the current victim to
    // keep it listed beyond the normal range.
    CCharacter* const oldVictim = victimInfo.victim;
    victimInfo.victim = nullptr;

    // Takes the lowest score first and tests sight only for that one, so the costly line tests
    // stop at the first success. With scores 250 and 300, an unseen 250 is raised to kDroppedScore
    // and 300 comes next. Each round drops one candidate, which bounds the loop.
    for (;;) {
        int32_t best = -1;
        float bestScore = kNoScore;
        for (int32_t i = 0; i < candidates; ++i) {
            if (gScanCandidates[i].score < bestScore) {
                bestScore = gScanCandidates[i].score;
                best = i;
            }
        }
        if (best < 0) {
            // Nobody is in view, but the old victim is kept as just lost. Its lastKnownPosition is
            // left alone, so it still names the last place it was noticed.
            if (oldVictim != nullptr) {
                victimInfo.victim = oldVictim;
                return 2;
            }
            return 0;
        }
        CCharacter* const pick = gScanCandidates[best].character;
        bool seen = canSee(pick, fieldOfView);
        // A second chance when canSee says no: the plain angle test and an unobstructed line
        // between the two eye positions are enough.
        if (!seen && isFacingPoint(pick->position, fieldOfView)) {
            CVector eye;
            CVector otherEye;
            getEyePosition(eye);
            pick->getEyePosition(otherEye);
            seen = isSightLineClear(eye, otherEye, this, pick);
        }
        if (seen) {
            victimInfo.victim = pick;
            victimInfo.lastKnownPosition = pick->position;
            alertTimer = randomFloat(10.0f, 30.0f);
            return 1;
        }
        gScanCandidates[best].score = kDroppedScore;
    }
}

// Sorts the characters inside guardDistance into candidates and allies and returns the candidate
// count. It also passes on a friend's alarm, so a scan can change alertInfo and alertTimer. The
// caller must have emptied the allies list.
int32_t CEnemy::scanForVictims(const float range) {
    const int32_t found =
        gSet->findActorsInSphere(position, guardDistance, gScanActors, kMaxScanActors, isCharacterClass);
    int32_t candidates = 0;
    int32_t allyCount = 0;
    const bool vampire = isActorOfType(this, kVampireHash);
    for (int32_t i = 0; i < found; ++i) {
        CCharacter* const other = castActor<CCharacter>(gScanActors[i]);
        if (other == nullptr || other == this || isSkippedClass(other) || other->deathState() != 0) {
            continue;
        }
        const int32_t liking = dispositionToward(other);
        // Applies to friends as well: with a victimHeight of 150, anyone more than 150 above or
        // below is neither a candidate nor an ally.
        if (std::fabs(other->position.y - position.y) > victimHeight) {
            continue;
        }
        const float h = horizontalDistance(other->position, position);
        if (liking < kFriendLiking) {
            // A vampire ignores characters that are off the ground. Hidden ones are skipped by
            // everybody, and the current victim is exempt from the range limit, so it is not lost
            // merely by stepping past it.
            if ((!vampire || other->onGround != 0) && other->isHidden() == 0 &&
                (h <= range || other == victimInfo.victim)) {
                // Lower is better, so dislike and nearness add up: disposition 50 at distance 200
                // scores 250 and beats disposition 0 at distance 300.
                gScanCandidates[candidates++] = {other, static_cast<float>(liking) + h};
            }
            continue;
        }
        CEnemy* const friendEnemy = castActor<CEnemy>(other);
        // Only enemies are listed: a null entry would end the list early.
        if (friendEnemy != nullptr && allyCount < kMaxAllies) {
            allies[allyCount++] = friendEnemy;
        }
        // A friend whose shout state is not the idle value 2 alarms this enemy when it is near
        // enough. An alarm still being handled is not overwritten unless its heard state is 1, and
        // the enemy's own shout state must be 0.
        if (other->alertInfo.shoutState != 2 && h < kAlarmRange &&
            (!(alertInfo.heardTimer > 0.0f) || alertInfo.heardState == 1) && alertInfo.shoutState == 0) {
            alertInfo.point = other->position;
            alertInfo.heardState = 0;
            // If the friend has a victim, the alarm points at that victim and not at the friend,
            // so the listener looks towards the threat.
            if (friendEnemy != nullptr && friendEnemy->victimInfo.victim != nullptr) {
                alertInfo.actor = friendEnemy->victimInfo.victim;
                alertInfo.point = friendEnemy->victimInfo.victim->position;
            } else if (friendEnemy == nullptr) {
                alertInfo.actor = nullptr;
            }
            alertInfo.heardTimer = randomFloat(0.5f, 1.5f);
            alertTimer = randomFloat(10.0f, 30.0f);
        }
    }
    return candidates;
}

// ---------------------------------------------------------------------------------------------
// Sight and arrival

bool CCharacter::isFacingPoint(const CVector& point, const float angle) const {
    CVector local;
    rotation.transformTransposed(local, point - position);
    CVector turn;
    directionToAngles(turn, local);
    return std::fabs(turn.y) <= angle * kDegreesToRadians;
}

// State 2 is the idle value that updateAiTimers also writes on expiry. The two alert timers are
// left running.
void CCharacter::clearAlert() {
    alertInfo.actor = nullptr;
    alertInfo.point = CVector{0.0f, 0.0f, 0.0f};
    alertInfo.shoutState = 2;
    alertInfo.heardState = 2;
}

// The cheap angle test comes first, so no line is traced to a character outside the view. Null
// counts as not seen.
bool CEnemy::canSeeActor(CCharacter* const other, const float angle) {
    if (other == nullptr || !isFacingPoint(other->position, angle)) {
        return false;
    }
    CVector eye;
    CVector otherEye;
    getEyePosition(eye);
    other->getEyePosition(otherEye);
    return isSightLineClear(eye, otherEye, this, other);
}

bool CEnemy::isAtDestination(const float horizontal, const float vertical) const {
    if (!isSetPoint(destination)) {
        return false;
    }
    // The horizontal tolerance holds for each axis separately, which makes the area a square: with
    // 2, an offset of 2 in both x and z still counts, though the distance is about 2.8.
    return std::fabs(position.x - destination.x) <= horizontal && std::fabs(position.z - destination.z) <= horizontal &&
           std::fabs(position.y - destination.y) <= vertical;
}

// Tells how close counts as arrived for the current goal. The result can serve as the tolerance of
// isAtDestination.
float CEnemy::arrivalTolerance() const {
    switch (goal) {
        case kGoalSearch:
            return alertInfo.heardState == 2 ? 2.0f : 5.0f;
        case kGoalPatrol:
        case kGoalSearchArea:
        case kGoalEvading:
        case kGoalReturnToPost:
            return 2.0f;
        case kGoalChase:
        case kGoalAttack:
            // The sum of both radii, because the two bodies cannot get closer than contact: radii
            // 3 and 2 give 5.
            return victimInfo.victim != nullptr ? victimInfo.victim->radius + radius : 1.0f;
        case kGoalFallBack:
            return 5.0f;
        case kGoalFindWeapon:
            return 3.0f;
        default:
            return 1.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Timers and motion helpers

bool CEnemy::pollDecisionTimer() {
    if (decisionTimer > 0.0f) {
        return false;
    }
    // Chasing and attacking enemies decide more often, every 0.1 to 0.3 against 0.3 to 0.5 for the
    // rest.
    decisionTimer = goal == kGoalChase || goal == kGoalAttack ? randomFloat(0.1f, 0.3f) : randomFloat(0.3f, 0.5f);
    return true;
}

void CEnemy::recoverMorale(const float dt) {
    const float most = courage + loyalty;
    // Recovery is proportional to the ceiling, so an empty morale fills in one unit of time
    // whatever the persona: with a ceiling of 1.5 and dt 0.1, each call adds 0.15.
    morale += most * dt;
    if (morale > most) {
        morale = most;
    }
    if (!(morale >= 0.0f)) {
        morale = 0.0f;
    }
}

// Expiry is tested as being at zero, not as reaching it. A state tied to a timer is therefore
// reset on every call while that timer is idle, and setting timedFlag or coverWarned lasts only if
// its timer is started too.
void CEnemy::updateAiTimers(const float dt) {
    countDown(alertTimer, dt);
    countDown(speakTimer, dt);
    if (countDown(flagTimer, dt) == 0.0f) {
        timedFlag = 0;
    }
    countDown(searchAreaTimer, dt);
    countDown(standAmbientTimer, dt);
    countDown(standRegularTimer, dt);
    countDown(waitToAttackTimer, dt);
    countDown(attackTimer, dt);
    if (countDown(alertInfo.heardTimer, dt) == 0.0f) {
        alertInfo.heardState = 2;
    }
    if (countDown(alertInfo.shoutTimer, dt) == 0.0f) {
        alertInfo.shoutState = 2;
    }
    countDown(wantToEvadeTimer, dt);
    countDown(stateTimerA, dt);
    countDown(stateTimerB, dt);
    countDown(attackerTimer, dt);
    countDown(stateTimerC, dt);
    if (countDown(coverTimer, dt) == 0.0f) {
        coverWarned = 0;
    }
    countDown(decisionTimer, dt);
    countDown(stateTimerD, dt);
}

// Answers false while there is no game object.
bool CEnemy::isHuntingOn() {
    return gGame != nullptr && gGame->allowEnemyAttackFlag != 0;
}

void CEnemy::decayPushVelocity(const float dt) {
    if (pushVelocity.x == 0.0f && pushVelocity.y == 0.0f && pushVelocity.z == 0.0f) {
        return;
    }
    for (float* const component : {&pushVelocity.x, &pushVelocity.y, &pushVelocity.z}) {
        *component -= *component * dt;
        // Proportional decay alone would never reach zero, so a component below 5 is cut off. A
        // push of 100 with dt 0.1 drops to 90, while one of 5.2 drops to 4.68 and ends there.
        if (std::fabs(*component) < 5.0f) {
            *component = 0.0f;
        }
    }
}

// Vertical speed accumulates gravity from call to call, but forward speed is set afresh from
// leapVector each time, so nothing else can slow the leap along z.
void CEnemy::applyLeapMotion(const float dt, const float gravityScale, const float forwardScale) {
    velocity.y -= gGame->gravity * dt * gravityScale;
    velocity.z = leapVector.z * forwardScale;
}

// Looks for a launch velocity that lands on delta, trying up to 20 random angles and taking the
// first whose flight time and speed fit the limits. False means no trial fitted or the target was
// refused at once: one straight above or below, or exactly level, is not solved.
bool CEnemy::solveLeapTrajectory(const CEnemy*, const CVector& delta, const float minSpeed, const float maxSpeed,
                                 const float minTime, const float maxTime, float minAngle, float maxAngle,
                                 const float gravity, CVector* const outVelocity) {
    const float h = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    const float dy = delta.y;
    // NaN arguments fail every comparison below: no trial can pass, and none loops.
    if (!(h > 0.0f) || dy == 0.0f || !std::isfinite(dy)) {
        return false;
    }
    // The angle of the straight line to the target. Launching below it cannot hit while gravity
    // pulls down, so it becomes the lower limit, and a ceiling under it leaves no arc.
    const float straight = std::atan2(dy, h);
    if (minAngle < -kPi) {
        minAngle = -kPi;
    }
    if (maxAngle > kPi) {
        maxAngle = kPi;
    }
    if (!(minAngle <= maxAngle) || straight > maxAngle) {
        return false;
    }
    if (minAngle < straight) {
        minAngle = straight;
    }
    const float step = maxAngle / 21.0f;
    float edge = minAngle;
    for (int32_t i = 1; i <= 20; ++i) {
        // The bands are joined and grow wider: with minAngle 0 and maxAngle 1.05 the step is 0.05,
        // and the first bands are 0 to 0.05, 0.05 to 0.15 and 0.15 to 0.30.
        const float nextEdge = edge + static_cast<float>(i) * step;
        const float a = randomFloat(edge, nextEdge);
        edge = nextEdge;
        const float cosA = std::cos(a);
        const float sinA = std::sin(a);
        // Past a right angle the launch would point away from the target.
        if (cosA < 0.0f) {
            continue;
        }
        const float d = dy * cosA - h * sinA;
        if (!std::isfinite(d)) {
            continue;
        }
        // Above the straight line d is negative, so this is positive only for a negative gravity.
        // That is the opposite sign convention from applyLeapMotion, which subtracts gravity. The
        // test also protects the square root and division below.
        const float q = d * gravity * cosA;
        if (!(q > 0.0f)) {
            continue;
        }
        // Solves dy = w * t + gravity * t * t / 2 for the flight time. For h 100, dy 10, gravity
        // -100 and 45 degrees, d is -63.6 and q is 4500, so t is about 1.34 and u and w are both
        // about 74.5.
        const float t = -d * 1.41421f / std::sqrt(q);
        if (!(t > 0.0f) || !(minTime <= t && t <= maxTime)) {
            continue;
        }
        const float u = h / t;
        const float w = u * sinA / cosA;
        const float s = std::sqrt(u * u + w * w);
        if (!(minSpeed <= s && s < maxSpeed)) {
            continue;
        }
        // The horizontal speed u is split over x and z in the direction of delta. A null pointer
        // is allowed when only the yes or no matters.
        if (outVelocity != nullptr) {
            *outVelocity = CVector{u * delta.x / h, w, u * delta.z / h};
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Debug displays

const char* CEnemy::goalName(const int32_t value) {
    // An unknown goal gets the first row's name, so the result is always printable.
    return value >= 0 && value < kGoalCount ? kGoals[value].name : kGoals[0].name;
}

int32_t CEnemy::renderSecondPass() {
    // The marker is drawn for the character picked for debugging, and only while its destination
    // is set; the return value is 1 either way.
    if (gGame->debugCharacter != this || !isSetPoint(destination)) {
        return 1;
    }
    // The top byte is the alpha, 0x78 or 120 of 255, so the marker is translucent. This first
    // colour serves every goal without a case below.
    uint32_t colour = 0x78000502u;
    switch (goal) {
        case kGoalRelaxed:
            colour = 0x78143714u;
            break;
        case kGoalPatrol:
            colour = 0x781437C8u;
            break;
        case kGoalSearch:
            colour = 0x78C805F0u;
            break;
        case kGoalSearchArea:
            colour = 0x786405F0u;
            break;
        case kGoalChase:
            colour = 0x78FF0505u;
            break;
        case kGoalEvading:
            colour = currentPathPoint != nullptr ? 0x7814FF19u : 0x78025502u;
            break;
        // Cases 14 and 15 are the rows "Goal: UnEvading" and "Goal: Pickup Weapon" of kGoals.
        case 14:
            colour = 0x7828377Du;
            break;
        case 15:
            colour = 0x78143737u;
            break;
        case kGoalFindWeapon:
            colour = 0x7814379Bu;
            break;
        default:
            break;
    }
    // Colour and blending are shared drawing state, so both are saved here and put back after the
    // box.
    const uint32_t savedColour = CMini3D::getARGB();
    const int32_t savedBlend = CMini3D::getAlphaBlend();
    CMini3D::enableAlphaBlend();
    deselectTexture(0);
    CMini3D::setARGB(colour);
    // A thin post 0.25 wide and 8 high, standing on the destination.
    gEditorTools->drawBox(destination + CVector{-0.125f, 0.0f, -0.125f}, destination + CVector{0.125f, 8.0f, 0.125f});
    CMini3D::setAlphaBlend(savedBlend);
    CMini3D::setARGB(savedColour);
    return 1;
}

void CEnemy::drawDebugInfo() {
    // Every row below is placed in multiples of this height; 10 keeps the layout calculation valid
    // when there is no font.
    const int32_t lh = gDebugFont != nullptr ? gDebugFont->lineHeight : 10;
    int32_t y = 5 + lh;
    char text[160];
    std::snprintf(text, sizeof(text), "Name: %s", name);
    drawLine(y, kTextNormal, text);
    y += lh;
    std::snprintf(text, sizeof(text), "Health: %.0f", static_cast<double>(hitPoints));
    drawLine(y, kTextNormal, text);
    y += lh;

    CCharacter* const victim = victimInfo.victim;
    if (victim != nullptr) {
        std::snprintf(text, sizeof(text), "Victim: %s", victim->name);
        drawLine(y, kTextNormal, text);
        std::snprintf(text, sizeof(text), "Victim Health: %.0f", static_cast<double>(victim->hitPoints));
        drawLine(y + lh, kTextNormal, text);
        static const char* const kStatus[] = {"Victim Status: None", "Victim Status: Found",
                                              "Victim Status: Just lost"};
        // Kept within 0 to 2, since it indexes kStatus.
        const int32_t status = victimInfo.sightState >= 0 && victimInfo.sightState <= 2 ? victimInfo.sightState : 0;
        drawLine(y + 2 * lh, kTextNormal, kStatus[status]);
    } else {
        drawLine(y, kTextAbsent, "Victim: ----");
        drawLine(y + lh, kTextAbsent, "Victim Health: ----");
        drawLine(y + 2 * lh, kTextAbsent, "Victim Status: ----");
    }
    y += 3 * lh;

    const CBraskActor* const player = gNumHeroes > 0 ? gHeroes[0] : nullptr;
    if (player != nullptr) {
        std::snprintf(text, sizeof(text), "Distance to Hero: %.0f",
                      static_cast<double>((player->position - position).length()));
        drawLine(y, kTextNormal, text);
    } else {
        drawLine(y, kTextAbsent, "Distance to Hero: ----");
    }
    if (victim != nullptr) {
        y += lh;
        std::snprintf(text, sizeof(text), "Distance to current Victim: %.0f", static_cast<double>(victimInfo.distance));
        drawLine(y, kTextAbsent, text);
    }
    // The victim distance takes a row only when there is a victim, so the rows below are placed
    // from the last row used. At line height 10 this is 75 with a victim and 65 without.
    const int32_t lastDistance = y;
    if (hasModel()) {
        motion.drawDebugText(5, lastDistance + lh);
    }

    // Leaves five rows for the motion text, whether or not a model fills them, so the location
    // rows do not jump when it is absent.
    y = lastDistance + 6 * lh;
    std::snprintf(text, sizeof(text), "Location: %.0f, %.0f, %.0f  ", static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z));
    drawLine(y, kTextNormal, text);
    std::snprintf(text, sizeof(text), "Dest: %.0f, %.0f, %.0f", static_cast<double>(destination.x),
                  static_cast<double>(destination.y), static_cast<double>(destination.z));
    drawLine(y + lh, kTextAbsent, text);
    const CVector& next = pathRequest.nextWaypoint;
    std::snprintf(text, sizeof(text), "Inter Dest: %.0f, %.0f, %.0f", static_cast<double>(next.x),
                  static_cast<double>(next.y), static_cast<double>(next.z));
    drawLine(y + 2 * lh, kTextNormal, text);
    if (headingToLastKnown != 0) {
        drawLine(y + 3 * lh, kTextAbsent, "(last known victim location)");
    } else if (player != nullptr) {
        const CVector& at = player->position;
        std::snprintf(text, sizeof(text), "Victim: %.0f, %.0f, %.0f", static_cast<double>(at.x),
                      static_cast<double>(at.y), static_cast<double>(at.z));
        const bool differs = destination.x != at.x || destination.y != at.y;
        drawLine(y + 3 * lh, differs ? 6 : kTextAbsent, text);
    }

    y += 5 * lh;
    // The same fallback to row 0 as in goalName, needed here because the colour is read as well.
    const int32_t shownGoal = goal >= 0 && goal < kGoalCount ? goal : 0;
    drawLine(y, kGoals[shownGoal].colour, kGoals[shownGoal].name);

    struct STimerLine {
        const char* format;
        float value;
        int32_t colour;
    };
    const STimerLine timers[] = {
        {"Attack timer: %.2f ", attackTimer, kTextNormal},
        {"Wait to attack timer: %.2f ", waitToAttackTimer, 6},
        {"Search Area timer: %.2f ", searchAreaTimer, 5},
        {"Want to evade timer: %.2f ", wantToEvadeTimer, 3},
        {"Stand regualr timer: %.2f ", standRegularTimer, kTextNormal},
        {"Stand Ambient timer: %.2f ", standAmbientTimer, 6},
        {"Alert timer: %.2f ", alertTimer, 6},
        {"Speak timer: %.2f ", speakTimer, 6},
    };
    y += 2 * lh;
    for (const STimerLine& timer : timers) {
        // Idle timers are left out and y moves on only for those shown, so the list closes up
        // without gaps.
        if (timer.value > 0.0f) {
            y += lh;
            std::snprintf(text, sizeof(text), timer.format, static_cast<double>(timer.value));
            drawLine(y, timer.colour, text);
        }
    }
}
