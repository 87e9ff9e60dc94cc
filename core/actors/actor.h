#pragma once
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/world/groundType.h"
#include "support/CBoundingBox3D.h"
#include "support/CMatrix.h"
#include "support/CVector.h"
#include "support/xform.h"

#include <cstdint>

class CCollisionInfo;
class C3DModel;
class CDeformableModelInstance;
class CKeyFramedModelInstance;
class CSimpleModel;
class CInStream;
class COutStream;

constexpr int32_t kActorNameSize = 32;
constexpr int32_t kActorGroupSize = 12;
constexpr int32_t kMaxActorRooms = 8;
constexpr int32_t kMaxTargetPoints = 20;
constexpr int32_t kActorVersion = 14;
// The interaction type of an item the other actor may pick up.
constexpr int32_t kPickUpInteraction = 2;

// Create-status words; any other value marks a corrupt actor.
constexpr int32_t CREATE_LIVE = 0x0078A123;
constexpr int32_t CREATE_DORMANT = 0x06F3874E;
constexpr int32_t CREATE_DESTROYED = 0x0495FD67;

// Carrier message kinds.
constexpr int32_t kCarrierLetGo = 0;
constexpr int32_t kCarrierMoved = 1;

// What a carrier sends to an actor it carries.
struct SCarrierMessage {
    int32_t kind;
    CVector carrierOldPosition;
    CVector carrierOldAngles;
    CVector newPosition;
    CVector newAngles;
};

// The base of every object placed in a mission. Four intrusive lists tie actors together: the
// mission's list, the world's per-node lists, the carried list and the attach list.
class CBraskActor {
public:
    char name[kActorNameSize] = {};
    CVector position = {0.0f, 0.0f, 0.0f};
    // The mission set the actor belongs to.
    int32_t setIndex = 0;
    // Pitch, heading, bank in radians.
    CVector angles = {0.0f, 0.0f, 0.0f};
    CMatrix rotation = CMatrix().setIdentity();
    // The update order of the world set (lower runs first); derived classes set their own.
    int32_t actorValue = 100;
    // The set processes the actor while a room it touches lies within this portal distance of a hero.
    float activeRadius = 150.0f;
    float boundRadius = 0.0f;
    CVector worldCenter = {0.0f, 0.0f, 0.0f};
    CBoundingBox3D box = {{-4.0f, 0.0f, -4.0f}, {4.0f, 8.0f, 4.0f}};
    // The BSP node whose actor list holds the actor; -1 when not linked.
    int32_t worldNode = -1;
    CBraskActor** worldBackLink = nullptr;
    CBraskActor* worldNext = nullptr;
    // The room holding worldCenter; -1 for none.
    int32_t room = -1;
    // Primitives and vertices drawn for the actor, added to by the set's drawing pass.
    int32_t drawStats[2] = {0, 0};
    int32_t reserved0 = 0;
    int32_t roomCount = 0;
    int32_t rooms[kMaxActorRooms] = {};
    int32_t createStatus = CREATE_LIVE;
    char group[kActorGroupSize] = {};
    CBraskActor* carrier = nullptr;
    CBraskActor* firstCarried = nullptr;
    CBraskActor* nextCarried = nullptr;
    int32_t renderMain = 1;
    int32_t renderSecond = 0;
    int32_t selfIlluminated = 0;
    int32_t reserved1 = 0;
    // Processed every frame whatever activeRadius says.
    int32_t alwaysActive = 0;
    int32_t grabValue = 0;
    int32_t reserved2 = 0;
    CBraskActor* firstChild = nullptr;
    CBraskActor* nextSibling = nullptr;
    CBraskActor* parent = nullptr;
    // The child's transform in its parent's frame, fixed when it was attached.
    SXform attachOffset = {};
    CBraskActor* nextInMission = nullptr;
    CBraskActor** missionBackLink = nullptr;
    // What the world set and the portal set keep per actor beside the fields above.
    // Nonzero keeps the actor out of the set's update.
    int32_t processOff = 0;
    // The set's light cache entry, -1 or 0..499.
    int32_t lightCacheIndex = -1;
    // Exempts the actor from the minimum projected size of visibility tests.
    int32_t ignoreMinimumSize = 0;
    // Takes the actor out of the collision walk.
    int32_t noCollision = 0;
    // The serial of the last damage record the actor took; 0 none.
    uint32_t lastDamageSerialSeen = 0;

    static SActorType actorType;
    static int32_t loadedVersion;

    CBraskActor();
    CBraskActor(const CBraskActor&) = delete;
    CBraskActor& operator=(const CBraskActor&) = delete;

    // The world set's names of two fields.
    float& processRadius() { return activeRadius; }
    int32_t& updateOrder() { return actorValue; }

    // Called after load or placement and at every set change.
    virtual void setup();
    // The per-frame update with the game's frame step; the base moves the attached children.
    virtual void process(float step);
    virtual void stopSounds();
    virtual int32_t isVisible();
    virtual int32_t render();
    virtual int32_t renderSecondPass();
    virtual int32_t isStatic() const;
    // The handle of the footstep sound, 0 when none plays.
    virtual int32_t playFootstepSound(const CVector& at, EGroundType ground, float volume);
    virtual int32_t playSound(const char* sound);
    // The sound follows position until it ends or the actor's sounds are stopped.
    virtual int32_t playSoundFollow(const char* sound);
    virtual int32_t playSoundDelayed(const char* sound, float delay);
    virtual int32_t playSoundFollowDelayed(const char* sound, float delay);
    // A projectile, attack or damage query against the actor; the base is never hit.
    virtual bool hitTest(CCollisionInfo& query);
    // The hit tests an actor class answers hitTest with; each commits only a closer hit.
    bool hitTestBox(CCollisionInfo& query);
    bool hitTestKeyFramedModel(CCollisionInfo& query, CKeyFramedModelInstance* instance);
    bool hitTestSimpleModel(CCollisionInfo& query, CSimpleModel* model);
    bool hitTestSkinnedModel(CCollisionInfo& query, CDeformableModelInstance* instance);
    // Against the faces of a face-list query such as a body hull.
    bool hitTestFaceList(CCollisionInfo& query, const CCollisionInfo& hull);
    bool hitTestPartList(CCollisionInfo& query, const CCollisionInfo& hull) { return hitTestFaceList(query, hull); }
    virtual float getGroundHeight();
    virtual int32_t isMover() const;
    virtual void enterSet();
    // Up to kMaxTargetPoints points others aim at; the count.
    virtual int32_t getTargetPoints(CVector* points);
    virtual void drawTargetPoints();
    virtual int32_t isAvailable() const;
    virtual void setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles);
    // Nonzero: ignore the actor as a target or victim.
    virtual int32_t isHidden() const;
    virtual void drawDebugInfo();
    virtual void takeDamage(SDamageInfo& damage);
    virtual void spareHook();
    virtual void alertNear(const CVector& point, float radius);
    virtual int32_t damageDealt(CBraskActor* victim, SDamageInfo& damage);
    virtual bool isPooled() const;
    virtual void spawn(const CVector& newPosition, const CVector& newAngles);
    virtual CVector& getCenter(CVector& out) const;
    // 0 none, kPickUpInteraction the other may pick this up.
    virtual int32_t getInteractionType(CBraskActor* other);
    virtual void onPickedUp(CBraskActor* newCarrier);
    // throwVector in world axes, or null when the actor is let go without one.
    virtual void onDropped(const CVector* throwVector);
    virtual void dropCarriedObject();
    virtual CBraskActor* getCarrier() const;
    virtual int32_t getCarryType() const;
    virtual void feedOnMe(SFeedInfo& feed);
    virtual void harpoonMe(SFeedInfo& feed);
    virtual CVector& getEyePosition(CVector& out) const;
    // Every concrete class overrides it; the base's is fatal.
    virtual const SActorType* getActorType() const;
    virtual void carrierMessage(const SCarrierMessage& message);
    virtual void exchangeProperties();
    virtual bool isAimTarget() const;
    virtual int32_t spareQuery();
    virtual int32_t grabAt(const CVector& point, int32_t value);
    virtual void releaseGrab();
    // Stops the actor's sounds, leaves every list and marks the actor destroyed.
    virtual ~CBraskActor();

    // Pose and bounds. Each recomputes worldCenter and relinks when the actor is linked.
    void applyOrientation();
    void updateWorldCenter();
    void setBoundingBox(const CVector& min, const CVector& max);
    // boundRadius and worldCenter from box, rotation and position, without relinking.
    void updateBounds();
    CVector& localToWorld(CVector& out, const CVector& point) const;
    // A world point in the actor's own frame: the position taken off, then the transposed rotation.
    CVector& worldToLocal(CVector& out, const CVector& point) const;
    void pushModelMatrix() const;
    void popModelMatrix() const;
    void drawBoundingBox(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const;

    // World link through the portal set.
    void linkIntoWorld();
    void unlinkFromWorld();
    void relinkIfLinked();

    // Attach list: children follow their parent rigidly. A circular attach is fatal.
    static void attachActor(CBraskActor* parentActor, CBraskActor* child);
    static void detachActor(CBraskActor* child);
    // The child's pose in its parent's frame, from both current poses.
    static void setAttachOffset(const CBraskActor* parentActor, CBraskActor* child);
    void moveAttachedActors();

    // Carried list.
    void setCarrier(CBraskActor* newCarrier);
    void detachFromCarrier();
    // After this carrier moved from the old pose: each carried actor is sent its new pose.
    void moveCarriedActors(const CVector& oldPosition, const CVector& oldAngles);

    // Mission list: appended at the end, so the list keeps the order of creation.
    void linkToMissionList(CBraskActor** head);
    void unlinkFromMissionList();

    // One actor block of a mission file: the tag lines and the properties between them.
    static void save(CBraskActor* actor, COutStream& out);
    static void load(CBraskActor* actor, CInStream& in);
};

// Deletes the actor through its virtual destructor; nothing for null.
void destroyActor(CBraskActor* actor);
// Whether the pointer is an actor constructed and not yet destroyed; the pointer is not read.
bool isLiveActor(const CBraskActor* actor);

// The actor whose process the world set is running, null otherwise.
extern CBraskActor* gProcessingActor;

// Actor classes the drawing order singles out.
class CWaterActor;
class CGlass;
