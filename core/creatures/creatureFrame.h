#pragma once
#include "core/characters/enemy.h"

#include <cstdint>

constexpr int32_t kMaxCreatureBones = 96;
constexpr int32_t kMaxCreatureParts = 67;
constexpr int32_t kMaxCreatureTargetPoints = 20;
// Dropped string keys of old blocks are read into a buffer of this size; a longer one is refused.
constexpr int32_t kLegacyStringSize = 257;
// A frame of stacked motion events may be reported without using up time: the loop stops after these.
constexpr int32_t kMaxMotionEventsPerStep = CMotionController::kMaxSignalsPerPlay;
// The red blood of most creatures: the pools they leave and the pieces they lose.
constexpr int32_t kCreatureBloodType = 1;

// Motion states first..last, both included; last below first is an empty range.
struct SStateRange {
    int32_t first = 0;
    int32_t last = -1;
    bool contains(const int32_t state) const { return state >= first && state <= last; }
};

// One link of a disposition chain: the first class the other actor is gives the score.
struct SDispositionRow {
    const char* className;
    int32_t score;
    // The score when the other actor is the one that last attacked this creature.
    int32_t scoreAsAttacker;
};

// A point the creature offers as an aim point while the part is shown: indices into the class's
// part and bone name tables.
struct STargetPointRow {
    int32_t part;
    int32_t bone;
};

// A part that goes with its parent when the parent is severed: indices into the part name table.
struct SPartParentRow {
    int32_t part;
    int32_t parent;
};

// What a key of an old property block is read into.
enum ELegacyKeyKind : int32_t {
    kLegacyFloat,
    kLegacyInt,
    kLegacyString,
    kLegacyActorRef,
    // The model instance by model name.
    kLegacyModel,
    // The motion controller's state block.
    kLegacyMotionState,
    // Read and thrown away.
    kLegacyDroppedString,
    kLegacyDroppedInt,
    kLegacyDroppedActorRef,
};

// One version-gated key of a creature class's block, exchanged after the enemy's keys.
struct SLegacyKey {
    const char* key;
    ELegacyKeyKind kind;
    // Class versions that carry the key, both included.
    int32_t fromVersion;
    int32_t toVersion;
    float CEnemy::*floatMember = nullptr;
    int32_t CEnemy::*intMember = nullptr;
    char (CEnemy::*stringMember)[kEnemyTextSize] = nullptr;
    CBraskActor* CEnemy::*actorMember = nullptr;
};

// The tables that make one creature class; each class keeps one constant description.
struct SCreatureClass {
    const SActorType* type;
    // Bones looked up in this order; classBone holds their indices.
    const char* const* boneNames;
    int32_t boneCount;
    // Parts looked up in this order; partIndex holds their indices. All are shown at set-up.
    const char* const* partNames;
    int32_t partCount;
    // Indices into the tables, -1 none.
    int32_t headBone;
    int32_t headPart;
    int32_t pathCellMask;
    SStateRange dying[2];
    SStateRange dead[2];
    const STargetPointRow* targetPoints;
    int32_t targetPointCount;
    const SDispositionRow* dispositions;
    int32_t dispositionCount;
    const SPartParentRow* partParents;
    int32_t partParentCount;
    const SLegacyKey* legacyKeys;
    int32_t legacyKeyCount;
    // Radians per second.
    float turnRate;
    // The motion a spawn jumps to.
    const char* idleMotion;
    // Morale back to courage + loyalty after a spawn.
    bool moraleOnSpawn;
};

// The frame every hostile creature class is built on: binding to its model, the common overrides
// and the per-frame order of work. A class supplies its tables and its own steps.
class CCreatureFrame : public CEnemy {
public:
    // Per instance: instances of a class may be bound to different skeletons.
    int32_t classBone[kMaxCreatureBones];
    int32_t partIndex[kMaxCreatureParts];
    // The motion state the AI asks for.
    int32_t desiredState = 0;

    explicit CCreatureFrame(const SCreatureClass& creatureClass);

    void setup() override;
    void enterSet() override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void process(float dt) override;
    bool hitTest(CCollisionInfo& query) override;
    int32_t deathState() override;
    int32_t getTargetPoints(CVector* points) override;
    int32_t dispositionToward(CBraskActor* actor) override;
    void exchangeProperties() override;

    // Plays the motion for the time; the class's own events go to handleMotionEvent.
    virtual void advanceMotion(float dt);
    // The class's timers, then the enemy's.
    virtual void updateTimers(float dt);

    // The current motion's state, -1 without a motion.
    int32_t currentState() const;
    // Whether the part (an index into the class's part table) is still shown.
    bool hasPart(int32_t part) const;
    // The class part slot of a model part, -1 for none.
    int32_t classPartOf(int32_t modelPart) const;
    // Sends desiredState to the motion controller when the current state differs.
    void requestDesiredState();
    const SCreatureClass& creatureClass() const { return *classInfo; }

protected:
    // ---- the class's own steps ----
    // Set-up values of the class, after the bones and parts are bound.
    virtual void setupClass() {}
    // Step 4 of the frame: health handling; the class calls its death routine itself.
    virtual void updateHealth(float) {}
    // Step 8: the AI of the current motion state; decisions only while aiInControl.
    virtual void think(float) {}
    // A motion event of the class's own; false passes it on as a footstep.
    virtual bool handleMotionEvent(int32_t) { return false; }
    // No gravity in these states.
    virtual bool isAirborneState(int32_t) const { return false; }
    // The class's death with a blow.
    virtual void die(SDamageInfo&) {}

    // Drops a dead victim, and notes where a moved victim is while it can be seen.
    void upkeepVictim();
    // Once, when the dead creature lies free (carried by nothing or by a barrier): its voice stops when
    // asked, a pool of its blood spreads under its root bone and poolMe is set. True when laid now.
    bool leaveBloodPool(int32_t bloodType, bool stopVoice);
    // The goal table the mauler and the mutate share: Search, Relaxed, Patrol, Search Area, Chase,
    // Attack and Evading; -1 for a goal outside it. An unseen victim (sight 2) turns Relaxed and Chase
    // into lostGoal; Chase attacks when startsAttack holds and Attack goes on while keepsAttacking
    // does; vertical is the height tolerance of an arrival.
    int32_t huntGoalRule(int32_t sight, int32_t lostGoal, bool startsAttack, bool keepsAttacking, float vertical);
    // The class part flies off along the velocity with the parts that hang from it, with a limb
    // sound; the piece, or null when the part is gone already.
    CBodyPart* severFlying(int32_t part, const CVector& velocity, int32_t bloodType);
    // What a follow or scripted walk that steered the creature asks of the motion: the walk or
    // run state for walk states 1 and 2, else the stand state (3 is confused, 4 drops the goal).
    void followScriptWalk(int32_t walkState = 4, int32_t runState = 5, int32_t standState = 0);

private:
    const SCreatureClass* classInfo;
};

// The band of a yaw seen in the creature's own frame (atan2(x, z)): 0 behind (beyond 3/4 pi either
// way), 2 the negative side (from -3/4 pi to -1/4 pi), 3 the positive side (1/4 pi to 3/4 pi), 1 in front.
int32_t sideOfYaw(float yaw);
// Whether an AI button was pressed; it is cleared either way.
bool takeButton(SButtonState& button);
// A console line with the creature's name, when a console is up.
void printConsole(const char* format, const char* name);
