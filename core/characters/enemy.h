#pragma once
#include "core/characters/character.h"

#include <cmath>
#include <cstdint>

// A point that is not set: its x is this or more.
constexpr float kNonePointX = 99999.9f;
constexpr int32_t kMaxAllies = 15;
constexpr int32_t kMaxStoredPatrolPoints = 10;
constexpr int32_t kRecentPointCount = 5;
constexpr int32_t kEnemyTextSize = 100;
constexpr int32_t kGoalCount = 29;

// The goals of the creature classes' state machines.
enum EEnemyGoal : int32_t {
    kGoalNone = 0,
    kGoalSearch = 1,
    kGoalRetreat = 2,
    kGoalRelaxed = 3,
    kGoalPatrol = 4,
    kGoalSearchArea = 5,
    kGoalChase = 6,
    kGoalFallBack = 7,
    kGoalAttack = 8,
    kGoalEvading = 9,
    kGoalFlee = 10,
    kGoalPanic = 11,
    kGoalFindWeapon = 16,
    kGoalReturnToPost = 18,
    kGoalTakeCover = 20,
};

// The chase record: whom the enemy is after and what it knows of it.
struct SVictimInfo {
    CCharacter* victim = nullptr;
    // Kept up to date by the creature classes.
    float distance = 1e20f;
    CVector lastKnownPosition = {kNonePointX, 0.0f, 0.0f};
    // 0 none, 1 found (seen), 2 just lost (remembered, not seen).
    int32_t sightState = 0;
};

// The AI base of every hostile character. It has no process of its own: each creature class runs
// its state machine over goal and calls these operations.
class CEnemy : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 19;

    SVictimInfo victimInfo;
    uint8_t headingToLastKnown = 0;
    int32_t poolMe = 0;
    int32_t randomizeMe = 1;
    uint8_t wasAttacked = 0;
    // Cleared whenever flagTimer runs out.
    uint8_t timedFlag = 0;
    int32_t postModeFlag = 0;
    int32_t holdPosFlag = 0;
    int32_t stateWord = 0;
    uint8_t aiFlagA = 1;
    uint8_t aiFlagB = 1;
    uint8_t aiFlagC = 0;
    // Set on an enemy that told its allies to take cover; cleared when its coverTimer runs out.
    uint8_t coverWarned = 0;
    // Whether the AI takes its own decisions (nothing else drives the creature).
    int32_t aiInControl = 1;
    // The head stops looking around while set.
    int32_t headLookOff = 0;
    float victimScanTimer = 0.0f;
    float searchAreaTimer = 0.0f;
    float alertTimer = 0.0f;
    float speakTimer = 0.0f;
    float flagTimer = 0.0f;
    float standAmbientTimer = 0.0f;
    float standRegularTimer = 0.0f;
    float waitToAttackTimer = 0.0f;
    float attackTimer = 0.0f;
    float wantToEvadeTimer = 0.0f;
    float stateTimerA = 0.0f;
    float stateTimerB = 0.0f;
    float attackerTimer = 0.0f;
    // Neither reset by setup nor counted down.
    float stateValue = 0.0f;
    float stateTimerC = 0.0f;
    float coverTimer = 0.0f;
    float decisionTimer = 0.0f;
    float stateTimerD = 0.0f;
    // Picks the voice set in speech file names.
    char voiceLetter = 'a';
    int32_t urgentSpeechHandle = 0;
    int32_t speechHandleB = 0;
    int32_t ambientSpeechHandle = 0;
    // A further sound of the creature classes that allies ask after.
    int32_t extraSoundHandle = 0;
    int32_t stateWordB = 2;
    int32_t goal = kGoalRelaxed;
    int32_t goalWords[2] = {0, 0};
    CCharacter* lastAttacker = nullptr;
    int32_t attackerWords[2] = {0, 0};
    CBraskActor* targetObject = nullptr;
    // Packed from the front, null after the last.
    CEnemy* allies[kMaxAllies] = {};
    uint8_t enabledFlag = 1;
    // Meter of the will to fight; below 0.25 the enemy shows red in aura vision.
    float morale = 0.0f;
    int32_t stateWordC = 0;
    // A victim forced by the script; kNoVictim forces "no victim".
    CBraskActor* scriptVictim = nullptr;
    CVector auxPoint = {kNonePointX, 0.0f, 0.0f};
    CVector destination = {kNonePointX, 0.0f, 0.0f};
    // The navigation point choosePatrolPoint chose.
    const CVector* currentPathPoint = nullptr;
    CBraskActor* ourPost = nullptr;
    // Markers the file gave ourPost, scriptVictim and the victim, written back while they are null.
    uint32_t ourPostMarker = 0;
    uint32_t scriptVictimMarker = 0;
    uint32_t victimMarker = 0;
    // Index into patrolPoints, -1 none.
    int32_t currentPatrolPointIndex = -1;
    int32_t patrolWord = 0;
    // Zeroed by the creature classes before a leap; its z drives applyLeapMotion.
    CVector leapVector = {0.0f, 0.0f, 0.0f};
    CVector leapVelocity = {0.0f, 0.0f, 0.0f};
    CVector leapPoint = {0.0f, 0.0f, 0.0f};
    CVector recentPoints[kRecentPointCount] = {};
    CVector searchPoint = {0.0f, 0.0f, 0.0f};
    char patrolNamePattern[kEnemyTextSize] = {};
    CVector patrolPoints[kMaxStoredPatrolPoints];
    char postModeCond[kEnemyTextSize] = "none";
    char holdPosCond[kEnemyTextSize] = "none";
    int32_t pendingRequest = 0;
    CVector rememberedPoint = {kNonePointX, 0.0f, 0.0f};
    // Largest height difference at which a character can become the victim.
    float victimHeight = 150.0f;
    CVector offsetPoint = {0.0f, 0.0f, 0.0f};
    float scaleFactor = 1.0f;
    CVector pushVelocity = {0.0f, 0.0f, 0.0f};
    // The point to take cover from.
    CVector dangerPoint = {0.0f, 0.0f, 0.0f};
    float loquaciousness = 0.2f;
    float evasiveness = 0.5f;
    float courage = 0.5f;
    float loyalty = 0.5f;
    float marksmanship = 0.5f;
    float intelligence = 0.5f;
    float aggression = 0.5f;
    float valor = 0.5f;
    float awareness = 0.5f;
    float perception = 0.5f;
    float speed = 1.0f;
    // Radius of the victim scan.
    float guardDistance = 100.0f;
    // 0 never pooled, 1 pooled when dead, 2 also while dormant.
    int32_t spawnType = 1;
    int32_t stateWordD = 1;
    float smellDist = 10.0f;
    // Set by every new hit; the creature classes clear it when they have answered it.
    uint8_t recentlyHit = 0;

    CEnemy();
    ~CEnemy() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    // Only the debug marker, for the game's debug character.
    int32_t renderSecondPass() override;
    int32_t getTargetPoints(CVector* points) override;
    void drawDebugInfo() override;
    void takeDamage(SDamageInfo& hit) override;
    bool isPooled() const override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void exchangeProperties() override;
    bool isUnawareOf(CBraskActor* other) override;
    int32_t getTauntKind() override;

    // True while the creature class's motion state lies in a range of its own.
    virtual bool inClassMotionRange();
    // 0 no victim, 1 a victim that is seen, 2 the previous victim kept but not seen.
    virtual int32_t chooseVictim(float dt);

    bool isAtDestination(float horizontal, float vertical) const;
    float arrivalTolerance() const;
    // Field of view in degrees.
    bool canSeeActor(CCharacter* other, float angle);
    // True when the decision timer has run out; it is restarted then.
    bool pollDecisionTimer();
    void recoverMorale(float dt);
    void updateAiTimers(float dt);
    void clearPendingRequest() { pendingRequest = 0; }
    // The script's victim command; kNoVictim forces no victim, null hands the choice back.
    void setScriptVictim(CBraskActor* actor);
    void decayPushVelocity(float dt);
    void applyLeapMotion(float dt, float gravityScale, float forwardScale);
    // A launch velocity carrying a leap over delta (y up) under a signed gravity (negative down);
    // false when no trial angle passes. The enemy is not read.
    static bool solveLeapTrajectory(const CEnemy* enemy, const CVector& delta, float minSpeed, float maxSpeed,
                                    float minTime, float maxTime, float minAngle, float maxAngle, float gravity,
                                    CVector* outVelocity);
    // The game's hunting switch: whether enemies may take victims of their own (the script's
    // "allowEnemyAttack", cleared while its letterbox shows a cinematic).
    static bool isHuntingOn();
    // The debug name of a goal; "Goal: None" outside the table.
    static const char* goalName(int32_t goal);

    // ---- speech (core/characters/enemySpeech.cpp) ----
    // Category 1..19 (24 and 25 only cut other lines off); variant 1 prefixes the word with g,
    // 2 with o. The class name is not used.
    void playSpeech(int32_t category, const char* prefix, const char* className, int32_t variant);

    // ---- allies and patrol points (core/characters/enemyAllies.cpp) ----
    // Rebuilds the ally list from the enemies near by that match the class filter.
    void gatherAllies(const char* classFilter);
    // Asks the allies, by purpose 0..18, and passes alarms and the victim on; the name is not used.
    int32_t checkAllies(int32_t purpose, const char* name);
    bool countAlliesOnVictim(int32_t threshold) const;
    void collectPatrolPoints(int32_t flagMask);
    CVector nextPatrolPoint();
    void forgetPatrolRoute() { currentPatrolPointIndex = -1; }
    bool hasPatrolPattern() const { return patrolNamePattern[0] != '\0'; }
    // A search, cover or retreat point, or a none point; the class name is not used.
    CVector choosePatrolPoint(int32_t kind, const char* className, float minDist, float maxDist, int32_t cellMask);
    void clearRecentPoints();
    void clearRememberedPoint();

private:
    // The victim choice's scan: candidates into the shared scratch list, friends into allies.
    int32_t scanForVictims(float range);
    // Makes the character the victim with the sight test of a hit: 1 seen, else 2.
    void takeAsVictim(CCharacter* character);
};

// Whether a point is set.
inline bool isSetPoint(const CVector& point) {
    return point.x < kNonePointX;
}
inline CVector nonePoint() {
    return CVector{kNonePointX, 0.0f, 0.0f};
}
// The distance in x and z only.
inline float horizontalDistance(const CVector& a, const CVector& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The four ambient speech slots all enemies share: emptied (a new run, the tests) and read.
void resetAmbientSpeechSlots();
int32_t ambientSpeechSlotHandle(int32_t slot);
