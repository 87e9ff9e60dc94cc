#pragma once
#include "core/actors/actor.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/cloth.h"
#include "core/characters/charControl.h"
#include "core/game/game.h"
#include "core/world/portpath.h"
#include "support/angles.h"
#include "support/xform.h"

#include <cstdint>

class CBodyPart;
class CLipSyncData;
class CWeapon;
class CCollisionInfo;

struct SLayerActionSet;
struct SLayerActionControl;

// One attach point that can hold an actor; its operations come with the carry hands.
struct SCarryHand {
    char name[32] = {};
    int32_t bone = -1;
    // Offset and orientation of the attach point relative to the bone.
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector orientation = {0.0f, 0.0f, 0.0f};
    // The held actor is not drawn while set.
    uint8_t hideCarried = 0;
    // The weapon carry types the hand takes.
    int32_t carryMask = 0;
    // A model part that must still be attached for the hand to pick anything up; -1 none.
    int32_t requiredPart = -1;
    CBraskActor* carried = nullptr;
    // A marker the file gave the hand instead of an actor: the hand holds nothing, a save writes it back.
    uint32_t carriedMarker = 0;
    // The held actor relative to the bone, fixed at pick-up.
    SXform pickupRelative = identityTransform();
    float blendRate = 1.0f;
    float blend = 1.0f;
    int32_t useOffset = 0;
    SXform offset = identityTransform();

    static SXform identityTransform() {
        SXform xf;
        return setIdentityTransform(xf);
    }
};

// One entry of a hand table a character class builds in code.
struct SCarryHandEntry {
    const char* name;
    int32_t bone;
    float position[3];
    float orientation[3];
};

// A latch request of a daemite to a would-be host; the host answers in the out fields.
struct SLatchRequest {
    CBraskActor* requester = nullptr;
    int32_t kind = 0;
    float frame = 0.0f;
    bool fromHead = false;
    bool accepted = false;
    bool burstNow = false;
    int32_t hostBone = -1;
    CVector offset = {0.0f, 0.0f, 0.0f};
};

// An infestation request of a daemite to its host.
struct SInfestRequest {
    CBraskActor* requester = nullptr;
    // 1 hold on, 2 let go.
    int32_t kind = 0;
    bool accepted = false;
};

// The weapons listed on the heads-up display; place 2 left hand, 1 right hand, 0 holstered.
struct SWeaponHudEntry {
    CBraskActor* gun = nullptr;
    int32_t place = 0;
};
struct SWeaponHudInfo {
    int32_t gunCount = 0;
    SWeaponHudEntry guns[15];
    int32_t thrownCount = 0;
    SWeaponHudEntry thrown[2];
    int32_t heavyCount = 0;
    SWeaponHudEntry heavy[1];
};

struct SGameCameraView;

constexpr int32_t kMaxCharacterParts = 100;
constexpr int32_t kMaxIgnoredCharacters = 8;
constexpr int32_t kMaxContacts = 5;
// A ground height of exactly this value is stale and is queried again.
constexpr float kStaleGroundHeight = 9999.0f;
// The active radius of a character whose speech was cut off.
constexpr float kSpeechStoppedRange = 150.9f;

// The tolerance most steering along a path (steerAlongPath) uses.
constexpr float kSteerTolerance = 0.1f;

// The base of everything that walks. Abstract: only subclasses are created; each runs its own
// frame and calls the movement and control operations in its own order.
class CCharacter : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    SPathRequest pathRequest;
    // An actor that drives this one; the character's own sweeps ignore it.
    CBraskActor* whoIsControllingMe = nullptr;
    // Markers the file gave whoIsControllingMe, scriptWalkDest and scriptDoorToOpen instead of an
    // actor: each pointer stays null, and while it does a save writes its marker back.
    uint32_t controllerMarker = 0;
    uint32_t scriptWalkDestMarker = 0;
    uint32_t scriptDoorMarker = 0;
    // Per model part, the part it hangs from; -1 none.
    int32_t partParent[kMaxCharacterParts];
    // Bound when its model name is not empty.
    CDeformableModelInstance motion;
    int32_t onGround = 0;
    float groundHeight = kStaleGroundHeight;
    int32_t groundType = 0;
    float yawDelta = 0.0f;
    // Character frame.
    CVector moveDelta = {0.0f, 0.0f, 0.0f};
    // World units per second.
    CVector velocity = {0.0f, 0.0f, 0.0f};
    uint8_t ghostCollision = 0;
    int32_t ignoreCount = 0;
    CCharacter* ignoreList[kMaxIgnoredCharacters] = {};
    // The game camera's view while one follows this character.
    SGameCameraView* camera = nullptr;
    float viewPitch = 0.0f;
    float viewYaw = 0.0f;
    float turnRate = 0.0f;
    float turnSpeed = 2.0f * kPi;
    float turnSpeedCinematic = kPi;
    float ghostTurnSpeed = kPi;
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    int32_t numCarryHands = 0;
    // Owned; numCarryHands entries.
    SCarryHand* carryHands = nullptr;
    int32_t canInfest = 1;
    // Kept by the creature classes: condition code, movement mode (2 on foot, 3 leaping), free word.
    int32_t aiWordA = 0;
    int32_t aiWordB = 2;
    int32_t aiWordC = -1;
    // 0 down or busy, 1 crouched, 2 standing, 3 flying.
    int32_t stance = 0;
    // What the wound upkeep of a class reports of its body; 0 whole.
    int32_t bodyState = 0;
    // Controller slot of a hero a local player drives; -1 for every other character.
    int32_t playerIndex = -1;
    CBraskActor* scriptWalkDest = nullptr;
    float scriptWalkDist = 3.0f;
    float scriptRunDist = 1e30f;
    float scriptWalkTimer = -1.0f;
    int32_t scriptWalkState = 0;
    CBraskActor* scriptDoorToOpen = nullptr;
    CVector doorStandOffset = {0.0f, 0.0f, 2.0f};
    int32_t voiceHandle = 0;
    int32_t headBone = -1;
    int32_t headPart = -1;
    uint8_t voiceFollowsHead = 0;
    float speechTimer = 0.0f;
    float speechPollTimer = -1.0f;
    CLipSyncData* lipSyncTrack = nullptr;
    float lipSyncTime = -1.0f;
    int32_t phonemeMotion = -1;
    // Lower lip, upper lip, lip corners, jaw.
    int32_t lipBones[4] = {-1, -1, -1, -1};
    int32_t lastMouthFrame = 0;
    uint8_t mouthAlwaysPosed = 0;
    int32_t gestureBranchRoot = -1;
    int32_t gestureMotion = -1;
    float gestureTime = 0.0f;
    int32_t gestureLoop = 0;
    CBraskActor* lookAtCurrent = nullptr;
    CBraskActor* lookAtTarget = nullptr;
    float lookAtYaw = 0.0f;
    float lookAtPitch = 0.0f;
    float lookAtWeight = 0.0f;
    int32_t lookAtHeadBone = -1;
    float lookAtRetargetTimer = 0.0f;
    int32_t lookAtAxes = 7;
    int32_t bloodType = 1;
    int32_t etheralFlag = 0;
    float bubbleTimer = 0.0f;
    float splashTimer = 0.0f;
    // Moves without collision or gravity and cannot be hit.
    int32_t spectralFlag = 0;
    struct SAlertInfo {
        CBraskActor* actor = nullptr;
        CVector point = {0.0f, 0.0f, 0.0f};
        int32_t shoutState = 2;
        int32_t heardState = 2;
        float heardTimer = 0.0f;
        float shoutTimer = 0.0f;
    } alertInfo;
    int32_t invulnerableFlag = 0;
    // Scales only the hull other actors' queries see.
    float sizeScale = 1.0f;
    int32_t drawnThisFrame = 0;
    float waterHeight = -999.9f;
    float footWaterHeight[2] = {-999.9f, -999.9f};
    CClothList clothList;
    uint8_t contactHit = 0;
    int32_t contactCount = 0;
    int32_t contactFace[kMaxContacts] = {-1, -1, -1, -1, -1};
    CVector contactNormal[kMaxContacts] = {};
    CVector contactCorners[kMaxContacts][3] = {};
    CVector contactMove[kMaxContacts] = {};
    CBraskActor* contactActor = nullptr;
    int32_t contactGroundType = 1;
    SCharacterControls controls;
    CVector steerMove = {0.0f, 0.0f, 0.0f};
    float hitSoundTimer = 0.0f;
    float radius = 1.0f;
    // Where the hull widens from the foot square to the full radius.
    float hullStepHeight = 1.2f;
    // Worked out at set-up when below the minimum.
    float height = -999.0f;
    float footHalfWidth = 0.4f;
    int32_t eyeFrames[2] = {0, 0};
    int32_t mouthFrame = 0;
    float eyeBlendTime = 0.0f;
    float eyeBlendDuration = 6.0f;
    float mouthBlendDuration = 0.0f;
    uint8_t showAura = 1;
    int32_t sizzleHandle = 0;

    // ---- kept for the event commands and the script ----
    // -1 no one, else the controller index (0..3) whose input drives the character.
    int32_t controllerIndex = -1;
    // The game's player control record while the player drives this character, else null.
    SPlayerControlRecord* playerControl = nullptr;

    CCharacter();
    ~CCharacter() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    int32_t isStatic() const override { return 0; }
    int32_t isAvailable() const override;
    void setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) override;
    void alertNear(const CVector& point, float radius) override;
    void carrierMessage(const SCarrierMessage& message) override;
    void exchangeProperties() override;

    // ---- the operations every character answers, in table order ----
    // The query against the character's hull.
    virtual bool hitTestCapsule(CCollisionInfo& query);
    virtual void footstepAtBone(int32_t bone, float volume);
    virtual void hurt(int32_t damageType, float amount);
    // point null: no hit point; a negative force keeps the hit's default force.
    virtual void kill(int32_t damageType, const CVector* point, float force);
    virtual bool isBusy();
    // The head bone in the character's frame, (0, 5.5, 0) without one.
    virtual CVector* getHeadOffset(CVector* out);
    // Field of view in degrees.
    virtual bool canSee(CBraskActor* actor, float fieldOfView);
    virtual bool canSeePoint(const CVector* point);
    // 0 alive, 1 dying, 2 dead; 2 also when the character is not live.
    virtual int32_t deathState();
    // -100..100.
    virtual int32_t dispositionToward(CBraskActor* actor);
    virtual bool isUnawareOf(CBraskActor* actor);
    virtual void reactToHeroGrab(int32_t mode);
    virtual void acceptLatch(SLatchRequest* request);
    virtual void acceptInfestation(SInfestRequest* request);
    virtual void addCollisionShape(CCollisionInfo& query);
    virtual int32_t partData(int32_t part);
    virtual void getWeaponHudInfo(SWeaponHudInfo* info);
    virtual void setDoorToOpen(CBraskActor* door);
    virtual void openDoorToOpen();
    virtual bool isDoorCleared();
    // throwVelocity in the character's frame, or null to let go.
    virtual void releaseHand(int32_t hand, const CVector* throwVelocity);
    virtual SXform* getHandMatrix(SXform* out, int32_t hand);
    // Walks after the target (null stops) to the walk distance; runs beyond the run distance.
    virtual void setFollowTarget(CBraskActor* target, float walkDistance, float runDistance);
    virtual void turnToFace(CBraskActor* actor);
    virtual void setScriptWalkTimer(float seconds);
    virtual bool isScriptWalkDone();
    virtual int32_t getTauntKind();
    // 0 its own AI drives it; 1 a player or recorded input filled the control block; 2 a scripted
    // walk, follow, turn or door approach was stepped.
    int32_t updateFollow(float dt);
    // The damage of a character held under water.
    void applyWaterDamage(float dt);
    // The two-letter speech code of a taunt kind.
    static const char* tauntSoundCode(int32_t taunt);

    // ---- the event conditions' and the script's calls; the later character code fills them ----
    // True when a carry hand holds a weapon.
    virtual bool hasWeapon() const;
    // True while the speech time runs or the voice still plays.
    virtual bool isSpeaking() const;
    // The named carry hand's index, or -1.
    virtual int32_t findHand(const char* handName);
    // The hand count set up on this character.
    virtual int32_t handCount();
    // What the hand holds, or null.
    virtual CBraskActor* handItem(int32_t hand);
    virtual void pickupObjectNow(CBraskActor* item, int32_t hand, const SXform& offset);
    // The model's motion controller, or null without a model.
    virtual CMotionController* getMotionController();
    // eye 1 sets the second eye; the blend restarts.
    virtual void setEyes(int32_t eye, int32_t frame, float blendTime);
    virtual void setMouth(int32_t frame, float blendTime);
    virtual void setLookAtTarget(CBraskActor* target);
    virtual void walkToActor(CBraskActor* target);
    // False, with no gesture playing, when the motion list has no motion of the name.
    virtual bool startGesture(const char* name);
    // The skinned model instance, or null without a model.
    virtual CDeformableModelInstance* getModelInstance();
    // Moves a model part into the body part (the flag is passed on); with recurse the parts
    // hanging from it go too. False when nothing was severed.
    virtual bool severPart(CBodyPart* bodyPart, int32_t part, int32_t flag, int32_t recurse);
    // Starts a voice line of the duration with its lip-sync track (or null), at the head or
    // without position; the script is told first, so that it forgets this character as speaker.
    virtual void speak(const char* sound, float duration, CLipSyncData* lipSyncTrack, bool followHead);
    // Ends the current voice line and tells the script.
    virtual void stopSpeaking();
    // The motion controller's foot and splash events.
    virtual void handleFootstepEvent(int32_t event);

    // ---- read by the game camera ----
    // The bite camera while the character feeds: true with the victim and the camera's values;
    // false (the answer until the feeding code fills it in) when there is no bite victim.
    virtual bool getBiteCamera(SBiteCamera&) const { return false; }

    // ---- control block and layered actions (core/characters/charControl.cpp, core/characters/layerAction.cpp) ----
    // Zeroes every field of a block.
    static void clearControls(SCharacterControls& block);
    // Lets the view pitch return to level while the character runs straight.
    void decayWhileSteering();
    // Appends a transition to the set and returns its index; a 65th is fatal.
    static int32_t addLayerAction(SLayerActionSet& set, int32_t from, int32_t to, const char* motionName,
                                  int32_t direction);

    // ---- movement and collision (core/characters/charMove.cpp) ----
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
    // World centres of the sweep capsule's ends and its radius.
    void getCollisionCapsule(CVector* lower, CVector* upper, float* capsuleRadius) const;
    void setGhostCollision(bool off);
    bool overlapsCharacter(CCharacter* other);
    // Every hand carries its held actor along with its bone (the pose layer's carry step).
    void updateCarriedActors(float dt);
    void updateCarriedActor(int32_t hand, float dt);
    // Readies a hand just given an actor: its grip relative to the bone and its blend.
    void computePickup(int32_t hand, float blendTime, const SXform* offset);

    // ---- drawing, sight and pose layers (core/characters/charRender.cpp) ----
    // True when the character was in view and drawn.
    int32_t render() override;
    // The same drawing without the motion debug; drawnThisFrame, so a character the main pass
    // drew still counts as drawn.
    int32_t renderSecondPass() override;
    void drawDebugInfo() override;
    // The head offset carried into the world.
    CVector& getEyePosition(CVector& out) const override;
    // Chooses what the head turns to and eases the head turn: point null chooses by itself,
    // kStopLooking turns the head back to straight.
    void updateLookAt(float dt, const CVector* point);
    // On the evaluated pose: gesture, look-at, mouth, carried actors, bounding box, voice position.
    void applyPoseLayers(float dt);
    void updateBoundingBox();
    // Turns the character while its pending root motion and moveDelta keep their world directions.
    void setOrientationKeepMotion(const CVector& newAngles);
    void blendLayerAction(float weight, int32_t branchRoot, const SLayerActionControl& control);
    // Pose layers 3 and 6: the lip-synced mouth and the voice following the head (the speech code
    // fills them).
    virtual void applyMouthPose();
    virtual void updateVoicePosition();
    // The actor the heroine's targeting has chosen; null for everyone else.
    virtual CBraskActor* getCurrentAimTarget();

    // ---- sight and alarm helpers of the enemy AI (core/characters/enemy.cpp) ----
    // The point in this character's frame lies within the yaw limit (degrees).
    bool isFacingPoint(const CVector& point, float angle) const;
    // Forgets the alarm: no actor, point at the origin, both states idle; the timers stay.
    void clearAlert();
    // Nothing of the world blocks the segment; the two actors (either may be null) are ignored.
    static bool isSightLineClear(const CVector& from, const CVector& to, CBraskActor* first, CBraskActor* second);

    // ---- carry hands (core/characters/charCarry.cpp) ----
    // Frees the old hands (what they hold is let go) and makes count new ones.
    void setCarryHandCount(int32_t count);
    // Name, bone, position and orientation of the first count entries into the first count hands.
    void setCarryHands(const SCarryHandEntry* entries, int32_t count);
    // The first hand of the name, letter case ignored.
    bool findCarryHand(const char* handName, int32_t* index);
    // offset: the placement in the hand the actor eases into over blendTime seconds, or null.
    void pickupObjectNow(int32_t hand, CBraskActor* actor, float blendTime, const SXform* offset);
    void releaseAllHands();
    // Every hand that holds the actor drops it; velocity in world axes, or null.
    void dropCarriedObject(CBraskActor* actor, const CVector* velocity);
    using CBraskActor::dropCarriedObject;
    // The attach point followed by the bone's model-space matrix.
    SXform getCarryHandTransform(int32_t hand);
    // Whether the hand holding the weapon hides it (with null: the first hand without a weapon).
    bool isWeaponHeld(CWeapon* weapon);
    // The turn of a bone that makes the weapon's line pass through the world point.
    SQuat aimBoneAtPoint(int32_t bone, CWeapon* weapon, const CVector& target);

    // ---- damage, death and severed parts (core/characters/charDamage.cpp, core/characters/charSever.cpp) ----
    // Which queries touch the character, by purpose and shape; a hit sets the query's hit kind.
    bool hitTest(CCollisionInfo& query) override;
    // Blood, special deaths by type, hands let go and the health-bar flash; hit points are the
    // subclasses' to lower.
    void takeDamage(SDamageInfo& damage) override;
    // While alive one point: the box centre raised by 1.0, in the character's own frame.
    int32_t getTargetPoints(CVector* points) override;
    CVector& getCenter(CVector& out) const override;
    // Nothing for a part outside 0..kMaxCharacterParts-1.
    void setPartParent(int32_t part, int32_t parent);
    bool severPartTree(CBodyPart* bodyPart, int32_t part);
    // A new flying body part takes the part (and with recurse its dependants); velocity in world
    // axes, or null.
    bool severPartFlying(int32_t part, const CVector* velocity, int32_t flag, int32_t recurse);
    // Every part flies off along the direction (or null) turned by up to spread radians.
    void burstIntoParts(const CVector* direction, float spread, int32_t flag);
    // Blood from a severed part whose parent is still there, with the chance per call.
    void bleedFromStump(int32_t part, int32_t bone, float chance);
    void sprayFromStump(int32_t part, int32_t bone, float chance);
    // The bone's position in the world; the origin for a bone the model lacks.
    CVector getBoneWorldPos(int32_t bone);
    // At most one per 0.1 s per character, and at most four at once across all characters.
    void playHitSound(const char* sound);

    void clearControls();
    // The bound model's part count; fatal without a model.
    int32_t partCount();
    CVector* getPosition(CVector* out) const;
    bool hasModel() const { return motion.modelName[0] != '\0'; }

    // ---- following, stick directions, speech and footsteps (core/characters/charFollow.cpp,
    // core/characters/charSpeech.cpp) ----
    // The control block's stick as a direction code: 0 centred, 1 / 2 turning left / right on the
    // spot; mode 1 gives 3 forward or 7 back, mode 3 the eight ways 3..10 clockwise from forward,
    // any other mode 3 for a pushed stick.
    int32_t stickDirection(int32_t mode) const;
    // The head bone's world position, or the centre without a head bone.
    CVector getVoicePosition();
    // The water part of a footstep of the foot bone at the point (x and z; the character's own
    // height): the foot memories and a splash of the size on going in. The depth below the water
    // surface.
    float footSplash(const CVector& point, int32_t bone, float size = 1.0f);

private:
    void letGo(SCarryHand& hand);
    // The drawing steps both passes share; the motion debug only in the main pass.
    bool drawCharacter(bool mainPass);
    void drawCollisionShapes();
    void emitAuraGlow();
    // The best thing around to look at, by interest, distance and sight; null when nothing is.
    CBraskActor* searchLookAt(const SXform& toHeadSpace);
    void applyGesture();
    void applyLookAt();
    // Lets go of a hand's actor with the velocity in world axes (or none).
    void dropFromHand(SCarryHand& hand, const CVector* velocity);
    // The bone's model-space matrix; null when the bone is not one of the bound model's.
    const SXform* carryBoneMatrix(int32_t bone);
    SXform characterTransform() const;
};

// The aura-vision glow's timer, shared by all characters: one glow delays the next character's.
extern float gAuraGlowTimer;
// The updateLookAt point that stops looking; compared by identity, never dereferenced.
extern const CVector* const kStopLooking;

// The script victim that forces an enemy to have none: compared by identity, never dereferenced.
extern CBraskActor* const kNoVictim;

// ---- end of the event list's block ----

// Who struck with a hit: its owner (a gun's carrier) when that is a character, else its source.
CCharacter* hitAttacker(const SDamageInfo& hit);

// ---- used by the mission: the hero table and the character calls it makes ----
class CBraskActor;

// The heroes by player number; entry 0 is the character player one drives. "setHero" may name
// any character, so the entries are actor pointers.
constexpr int32_t kMaxHeroes = 2;
extern CBraskActor* gHeroes[kMaxHeroes];
extern int32_t gNumHeroes;

// 1 when a hero among the first gNumHeroes slots lies strictly within the radius of the point.
int32_t isHeroNear(const CVector* point, float radius);

// Readies a character placed at a hero start: its model instance pre-cached, motion 0 at frame 0,
// following nothing.
void prepareCharacterAsHero(CBraskActor* character);
// Sets the player word of a character.
void setCharacterPlayer(CBraskActor* character, int32_t player);
// The character becomes hero 0, the one the player's input drives.
void makeHero(CCharacter* character);
// ---- end of the mission's block ----

// The heroes' classes, for the callers that name them beside the characters.
#include "core/characters/hero.h"
// The enemy base, for the callers that name it beside the characters.
#include "core/characters/enemy.h"
