#pragma once
#include "core/CDeformableModelInstance.h"
#include "core/actor.h"
#include "core/charControl.h"
#include "core/game.h"
#include "core/portpath.h"
#include "support/xform.h"

#include <cstdint>

class CMotionController;
class CDeformableModelInstance;
class CBodyPart;
class CLipSyncData;

struct SLayerActionSet;


// ---- fields used by movement until the base class lists them ----
// A hand that can hold an actor: a bone of the skeleton with an attach point.
struct SCarryHand {
    char name[32] = {};
    int32_t bone = -1;
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector orientation = {0.0f, 0.0f, 0.0f};
    uint8_t hideCarried = 0;
    int32_t reservedWord = 0;
    // The model part that must still be there for the hand to pick anything up; -1 none.
    int32_t requiredPart = -1;
    CBraskActor* carried = nullptr;
    SXform pickupRelative = {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
    float blendRate = 0.0f;
    float blend = 1.0f;
    int32_t useOffset = 0;
    SXform offset = {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
};

constexpr int32_t kMaxIgnoredCharacters = 8;
constexpr int32_t kMaxContacts = 5;
// groundHeight's value while it must be queried again.
constexpr float kGroundStale = 9999.0f;
// ---- end of the movement fields' shared declarations ----

// ---- the characters' calls the event conditions make; the character classes fill them in ----
// The base of everything that walks.
class CCharacter : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    // 0 or 1; named by the boolean actor variables of the event commands and conditions.
    int32_t spectralFlag = 0;
    int32_t invulnerableFlag = 0;
    // -1 no one, else the controller index (0..3) whose input drives the character.
    int32_t whoIsControllingMe = -1;
    SCharacterControls controls;
    float hitPoints = 0.0f;

    const SActorType* getActorType() const override { return &actorType; }
    // 0 alive, 1 dying, 2 dead; 2 also when the character is not live.
    virtual int32_t deathState();
    // True when a carry hand holds a weapon.
    virtual bool hasWeapon() const;
    // True while the speech time runs or the voice still plays.
    virtual bool isSpeaking() const;
    // True unless a scripted walk destination is set and pending.
    virtual bool isScriptWalkDone();

    // ---- the event commands' calls; the character classes fill them in ----
    virtual void hurt(int32_t damageType, float amount);
    // point null: no hit point; force -1 keeps the hit's default force.
    virtual void kill(int32_t deathType, const CVector* point, float force);
    void clearControls();
    // The named carry hand's index, or -1.
    virtual int32_t findHand(const char* handName);
    // The hand count set up on this character.
    virtual int32_t handCount();
    // What the hand holds, or null.
    virtual CBraskActor* handItem(int32_t hand);
    virtual void pickupObjectNow(CBraskActor* item, int32_t hand, const SXform& offset);
    virtual void releaseHand(int32_t hand, bool throwIt);
    // The model's motion controller, or null without a model.
    virtual CMotionController* getMotionController();
    // The level script's calls; the character classes fill them in.
    float maxHitPoints = 0.0f;
    int32_t gestureLoop = 0;
    // Walks after the target (null stops) to the distance; limit is passed through.
    virtual void setFollowTarget(CBraskActor* target, float distance, float limit);
    virtual void setScriptWalkTimer(float seconds);
    virtual void setDoorToOpen(CBraskActor* door);
    virtual bool isDoorCleared();
    virtual void setEyes(int32_t eye, int32_t frame, float blendTime);
    virtual void setMouth(int32_t frame, float blendTime);
    virtual void setLookAtTarget(CBraskActor* target);
    virtual void walkToActor(CBraskActor* target);
    virtual void startGesture(const char* name);
    // The player word: 0 player one, -1 none.
    int32_t playerIndex = -1;
    // The game's player control record while the player drives this character, else null.
    SPlayerControlRecord* playerControl = nullptr;
    // The skinned model instance, or null without a model.
    virtual CDeformableModelInstance* getModelInstance();
    // Moves a model part into the body part (the flag is passed on); with recurse the parts
    // hanging from it go too. False when nothing was severed.
    virtual bool severPart(CBodyPart* bodyPart, int32_t part, int32_t flag, int32_t recurse);
    // Speech: the seconds left of the current line.
    float speechTimer = 0.0f;
    // Starts a voice line of the duration with its lip-sync track (or null), at the head or
    // without position; the script is told first, so that it forgets this character as speaker.
    virtual void speak(const char* sound, float duration, CLipSyncData* lipSyncTrack, bool followHead);
    // Ends the current line and tells the script.
    virtual void stopSpeaking();

    // ---- control block and layered actions (core/charControl.cpp, core/layerAction.cpp) ----
    // Pitch offset of the player's view, radians; the heroine's look input adds to it.
    float viewPitch = 0.0f;
    // Zeroes every field of a block.
    static void clearControls(SCharacterControls& block);
    // Lets the view pitch return to level while the character runs straight.
    void decayWhileSteering();
    // Appends a transition to the set and returns its index; a 65th is fatal.
    static int32_t addLayerAction(SLayerActionSet& set, int32_t from, int32_t to, const char* motionName,
                                  int32_t direction);
    // ---- end of the control block's block ----

    // ---- fields used by movement until the base class lists them ----
    SPathRequest pathRequest;
    CDeformableModelInstance motion;
    int32_t onGround = 0;
    float groundHeight = kGroundStale;
    int32_t groundType = 0;
    float yawDelta = 0.0f;
    CVector moveDelta = {0.0f, 0.0f, 0.0f};
    CVector velocity = {0.0f, 0.0f, 0.0f};
    uint8_t ghostCollision = 0;
    int32_t ignoreCount = 0;
    CCharacter* ignoreList[kMaxIgnoredCharacters] = {};
    float turnRate = 0.0f;
    int32_t numCarryHands = 0;
    SCarryHand* carryHands = nullptr;
    int32_t voiceHandle = 0;
    uint8_t voiceFollowsHead = 0;
    float speechPollTimer = -1.0f;
    CLipSyncData* lipSyncTrack = nullptr;
    float lipSyncTime = -1.0f;
    int32_t gestureBranchRoot = -1;
    int32_t gestureMotion = -1;
    float gestureTime = 0.0f;
    float splashTimer = 0.0f;
    float sizeScale = 1.0f;
    float waterHeight = -999.9f;
    uint8_t contactHit = 0;
    int32_t contactCount = 0;
    int32_t contactFace[kMaxContacts] = {-1, -1, -1, -1, -1};
    CVector contactNormal[kMaxContacts] = {};
    CVector contactCorners[kMaxContacts][3] = {};
    CVector contactMove[kMaxContacts] = {};
    CBraskActor* contactActor = nullptr;
    int32_t contactGroundType = 1;
    CVector steerMove = {0.0f, 0.0f, 0.0f};
    float hitSoundTimer = 0.0f;
    float radius = 1.0f;
    float hullStepHeight = 1.2f;
    float height = -999.0f;
    float footHalfWidth = 0.4f;
    // ---- end of the movement fields ----

    // ---- movement and collision (core/charMove.cpp) ----
    // Per-frame upkeep: timers, gesture, speech, the ground when stale, the ignore list. 1.
    int32_t updateTimers(float t);
    void applyGravity(float t);
    // 1 arrived, 0 still going, -1 no route.
    int32_t steerAlongPath(bool strafe, float tolerance);
    void turnTowardPoint(const CVector* point);
    void applyPendingTurn();
    // The frame's move in the character's own frame.
    void moveWithCollision(const CVector* move);
    // One swept move in the world frame with sliding; m is used up. True when placed.
    bool sweepMove(CVector* move);
    // Pushes the body back when a reach toward a local point is blocked.
    void keepReachClear(const CVector* point, float sphereRadius);
    // The ground query below the character: the height to stand at.
    float testWorldCollision();
    float getGroundHeight() override { return testWorldCollision(); }
    virtual void addCollisionShape(CCollisionInfo* query);
    // World centres of the sweep capsule's ends and its radius.
    void getCollisionCapsule(CVector* lower, CVector* upper, float* capsuleRadius) const;
    void setGhostCollision(bool off);
    bool overlapsCharacter(CCharacter* other);
    // Readies a hand just given an actor (the carry hands fill it in).
    void computePickup(int32_t hand, float blendTime, const SXform* offset);
    // ---- end of movement and collision ----
};

// An enemy's victim when attacking is switched off: compared by identity, never dereferenced.
extern CBraskActor* const kNoVictim;

class CEnemy : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    // The character this enemy is after; null for none, kNoVictim when disabled.
    CBraskActor* victim = nullptr;
    // The morale meter, 0 or more; below 0.25 the enemy shows red in aura vision.
    float morale = 0.0f;

    const SActorType* getActorType() const override { return &actorType; }
};

class CHero : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    const SActorType* getActorType() const override { return &actorType; }
    // True when either weapon hand holds a weapon.
    virtual bool isWeaponDrawn();
    // Puts the weapons away (true) or draws them (false).
    virtual void holsterWeapon(bool holster);
};

// The heroine.
class CMainCharacter : public CHero {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    int32_t inSunlight = 0;
    int32_t comboLevel[2] = {0, 0};
    int32_t slowMoAvailable = 0;
    int32_t zoomAvailable = 0;
    // Drops every weapon the heroine holds.
    virtual void dumpWeapons();

    const SActorType* getActorType() const override { return &actorType; }
};

// ---- end of the event list's block ----

// ---- used by the mission: the hero table and the character calls it makes ----
class CBraskActor;

// The heroes by player number; entry 0 is the character player one drives. "setHero" may name
// any character, so the entries are actor pointers.
constexpr int32_t kMaxHeroes = 2;
extern CBraskActor* gHeroes[kMaxHeroes];
extern int32_t gNumHeroes;

// Readies a character placed at a hero start: its model instance pre-cached, motion 0 at frame 0,
// following nothing.
void prepareCharacterAsHero(CBraskActor* character);
// Sets the player word of a character.
void setCharacterPlayer(CBraskActor* character, int32_t player);
// ---- end of the mission's block ----
