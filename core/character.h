#pragma once
#include "core/actor.h"
#include "core/charControl.h"
#include "core/game.h"
#include "support/xform.h"

#include <cstdint>

class CMotionController;
class CDeformableModelInstance;
class CBodyPart;
class CLipSyncData;

struct SLayerActionSet;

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
