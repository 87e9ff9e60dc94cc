// The actor base: life and serials, set changes, sounds and footsteps, hit tests and debug drawing.
#include "core/actors/actor.h"

#include "core/actors/actorHandle.h"
#include "core/actors/mission.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "engine/SWorkVertex.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <cstdio>
#include <unordered_map>

// Both statics are constant-initialised, so they hold their values before the constructor of any
// static object runs. The record keeps the address of loadedVersion, not its value, so a later
// change to the version shows through the record.
constinit int32_t CBraskActor::loadedVersion = kActorVersion;
constinit SActorType CBraskActor::actorType = {
    "CBraskActor", nullptr, nullptr, &CBraskActor::loadedVersion, kActorVersion, hashActorTypeName("CBraskActor"), 0};

CBraskActor* gProcessingActor = nullptr;

namespace {

constexpr float kFootstepRange = 20.0f;
constexpr int32_t kFootstepRingSize = 4;
constexpr uint32_t kTargetPointColour = 0xFFFF0000u;
constexpr float kTargetPointSize = 2.0f;

// Footstep sounds of all actors share one ring, so at most four sound at once.
int32_t gFootstepHandles[kFootstepRingSize] = {};
int32_t gFootstepIndex = 0;

// Every actor constructed and not yet destroyed, with the serial it was given. Checks look
// pointers up here rather than read memory that may already be freed; the serial tells a new
// actor from an old one at the same address.
std::unordered_map<const CBraskActor*, uint32_t>& liveActors() {
    // Built on first use, so even an actor constructed during static initialisation finds a ready
    // map. The map is then complete before that actor's constructor ends, which also means it is
    // destroyed after the actor.
    static std::unordered_map<const CBraskActor*, uint32_t> actors;
    return actors;
}

uint32_t nextActorSerial() {
    static uint32_t serial = 0;
    // Serial 0 is what liveActorSerial returns for a pointer that is not live, so it is never
    // handed out: after 0xFFFFFFFF the counter wraps to 0 and steps on to 1.
    if (++serial == 0) {
        ++serial;
    }
    return serial;
}

// The twelve edges of a box in the current colour under the current matrix.
void drawBoxEdges(const CVector& min, const CVector& max) {
    const CBoundingBox3D box = {min, max};
    const uint32_t colour = CMini3D::getARGB();
    for (int32_t corner = 0; corner < 8; ++corner) {
        for (const int32_t bit : {1, 2, 4}) {
            // A corner number is three bits, one per axis, and an edge joins two corners that
            // differ in one bit. Drawing only from the end where the bit is clear gives each edge
            // once: corner 5 has only bit 2 clear and draws the edge to 7, and of the 24 corner
            // and bit pairs 12 remain.
            if ((corner & bit) != 0) {
                continue;
            }
            CVector a;
            CVector b;
            box.getCorner(a, corner);
            box.getCorner(b, corner | bit);
            SVertexD3DL edge[2] = {{a.x, a.y, a.z, 0, colour, 0, 0.0f, 0.0f}, {b.x, b.y, b.z, 0, colour, 0, 0.0f, 0.0f}};
            CMini3D::lineList(edge, 2);
        }
    }
}

// A diamond of the given half size in pixels around the projected point, in the current colour;
// nothing when the point is not in view.
void drawMarker(const CVector& point, const float size) {
    SWorkVertex projected;
    CMini3D::projectPoint(point, &projected);
    if (projected.outcode != 0) {
        return;
    }
    const uint32_t colour = CMini3D::getARGB();
    const float x = projected.sx;
    const float y = projected.sy;
    const float z = projected.z;
    const float w = projected.invZ;
    SVertexD3DTL diamond[5] = {{x, y - size, z, w, colour, 0, 0.0f, 0.0f},
                               {x + size, y, z, w, colour, 0, 0.0f, 0.0f},
                               {x, y + size, z, w, colour, 0, 0.0f, 0.0f},
                               {x - size, y, z, w, colour, 0, 0.0f, 0.0f},
                               {x, y - size, z, w, colour, 0, 0.0f, 0.0f}};
    CMini3D::lineList(diamond, 5);
}

void wrapAngles(CVector& angles) {
    angles.x = wrapAngle(angles.x);
    angles.y = wrapAngle(angles.y);
    angles.z = wrapAngle(angles.z);
}

}  // namespace

// The rotation is set first because updateBounds turns the box centre by it. The actor counts as
// live from the end of this body, while the constructors of derived classes have yet to run.
CBraskActor::CBraskActor() {
    rotation.setAngles(angles);
    updateBounds();
    liveActors().emplace(this, nextActorSerial());
}

CBraskActor::~CBraskActor() {
    // A following sound reads position: it must stop before the memory goes.
    {
        const CSoundLock lock;
        // Virtual dispatch no longer reaches derived classes here, so an override of stopSounds
        // has to do its own work in its own destructor.
        CBraskActor::stopSounds();
    }
    unlinkFromWorld();
    detachActor(this);
    // Children are released, not deleted. Each call takes the head off the list, so the loop ends
    // when firstChild is null.
    while (firstChild != nullptr) {
        detachActor(firstChild);
    }
    detachFromCarrier();
    while (firstCarried != nullptr) {
        CBraskActor* const carried = firstCarried;
        // The new pose is the carried actor's own current one, so being let go does not move it.
        const SCarrierMessage letGo = {kCarrierLetGo, position, angles, carried->position, carried->angles};
        carried->carrierMessage(letGo);
        // The base carrierMessage has already detached the actor; this covers an override that
        // does not. Each pass must remove the head, or the loop would never end.
        if (carried->carrier != nullptr) {
            carried->detachFromCarrier();
        }
        // A carried actor that put itself back on this carrier leaves it all the same.
        if (firstCarried == carried) {
            firstCarried = carried->nextCarried;
            carried->carrier = nullptr;
            carried->nextCarried = nullptr;
        }
    }
    // A health bar must not outlive its actor.
    if (gOverlay != nullptr) {
        gOverlay->removeHealthBar(this);
    }
    createStatus = CREATE_DESTROYED;
    liveActors().erase(this);
    // The mission's name index and active list must not keep the pointer.
    if (missionBackLink != nullptr) {
        gMission.noteActorListChanged();
    }
    unlinkFromMissionList();
}

void destroyActor(CBraskActor* const actor) {
    delete actor;
}

bool isLiveActor(const CBraskActor* const actor) {
    return actor != nullptr && liveActors().count(actor) != 0;
}

// Keep the serial beside a stored pointer to notice a reused address: if the pointer was stored
// with serial 7 and this now returns 0 or 12, the actor it meant is gone.
uint32_t liveActorSerial(const CBraskActor* const actor) {
    if (actor == nullptr) {
        return 0;
    }
    const auto found = liveActors().find(actor);
    return found != liveActors().end() ? found->second : 0;
}

void CBraskActor::setup() {
    applyOrientation();
    // The offset is taken again from both current poses, so the parent's position and angles must
    // already be set when a child's setup runs.
    if (parent != nullptr) {
        // Re-attaching in place: the children keep the order they were loaded and are saved in.
        setAttachOffset(parent, this);
    }
}

// An override that writes position or angles directly must call this or moveAttachedActors itself,
// or the children stay behind.
void CBraskActor::process(float) {
    moveAttachedActors();
}

void CBraskActor::stopSounds() {
    gSound.stopOwnerSounds(this);
}

int32_t CBraskActor::isVisible() {
    if (renderMain == 0 && renderSecond == 0) {
        return 0;
    }
    // Only room is asked about, not the rooms array, so the answer follows the room of the actor's
    // centre even when its box reaches into others.
    return gPortalSet.isRoomVisible(room) ? 1 : 0;
}

int32_t CBraskActor::render() {
    return 0;
}

int32_t CBraskActor::renderSecondPass() {
    return 0;
}

int32_t CBraskActor::isStatic() const {
    return 1;
}

int32_t CBraskActor::playFootstepSound(const CVector& at, EGroundType ground, const float volume) {
    if (!gSound.isNearListener(at.x, at.y, at.z, kFootstepRange) || ground == GROUND_NONE) {
        return 0;
    }
    if (ground == GROUND_DEFAULT) {
        debugPrintf("SOUND: **Warning** '%s' is walking on GROUND_DEFAULT\n", name);
        ground = GROUND_CONCRETE;
    }
    char sound[80];
    // The volume travels inside the sound string: 0.5 ends it with "@ 0.500000". The buffer size
    // caps the length.
    std::snprintf(sound, sizeof(sound), "footstep-str-0-%s-?.wav @ %f", groundTypeSoundCode(ground),
                  static_cast<double>(volume));
    // The index moves on before use, so the slot reached holds the oldest of the four handles,
    // which is stopped before being overwritten. From the initial index 0 the slots go 1, 2, 3, 0,
    // 1, so the fifth footstep stops the first.
    gFootstepIndex = (gFootstepIndex + 1) % kFootstepRingSize;
    gSound.killSfx(gFootstepHandles[gFootstepIndex]);
    gFootstepHandles[gFootstepIndex] = gSound.playAt(this, sound, at);
    return gFootstepHandles[gFootstepIndex];
}

int32_t CBraskActor::playSound(const char* const sound) {
    return gSound.playAt(this, sound, position);
}

int32_t CBraskActor::playSoundFollow(const char* const sound) {
    // Passes the address of position, where playSound passes the position for a fixed place.
    return gSound.playAttached(this, sound, &position);
}

int32_t CBraskActor::playSoundDelayed(const char* const sound, const float delay) {
    return gSound.playAtDelayed(this, sound, position, delay);
}

int32_t CBraskActor::playSoundFollowDelayed(const char* const sound, const float delay) {
    return gSound.playAttachedDelayed(this, sound, &position, delay);
}

bool CBraskActor::hitTest(CCollisionInfo&) {
    return false;
}

float CBraskActor::getGroundHeight() {
    CCollisionInfo query;
    // Without this the actor's own collision shape could be taken for the ground beneath it.
    query.ignoreActor(this);
    return gSet->getGroundHeight(position, 0.0f, &query);
}

int32_t CBraskActor::isMover() const {
    return 0;
}

void CBraskActor::enterSet() {
}

int32_t CBraskActor::getTargetPoints(CVector*) {
    return 0;
}

void CBraskActor::drawTargetPoints() {
    CVector points[kMaxTargetPoints];
    int32_t count = getTargetPoints(points);
    // The clamp protects only the loop below. An override of getTargetPoints must itself write no
    // more than kMaxTargetPoints entries, since the array has no room for more.
    count = count < 0 ? 0 : (count > kMaxTargetPoints ? kMaxTargetPoints : count);
    const uint32_t previous = CMini3D::getARGB();
    CMini3D::setARGB(kTargetPointColour);
    for (int32_t i = 0; i < count; ++i) {
        drawMarker(points[i], kTargetPointSize);
    }
    CMini3D::setARGB(previous);
}

int32_t CBraskActor::isAvailable() const {
    return 0;
}

// The actor's own pose is finished before the children are placed from it. Carried actors are not
// moved here: that takes moveCarriedActors, which needs the old pose, so a carrier must save its
// pose before calling this.
void CBraskActor::setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) {
    position = newPosition;
    angles = newAngles;
    applyOrientation();
    moveAttachedActors();
}

int32_t CBraskActor::isHidden() const {
    return 0;
}

void CBraskActor::drawDebugInfo() {
}

void CBraskActor::takeDamage(SDamageInfo&) {
}

void CBraskActor::spareHook() {
}

void CBraskActor::alertNear(const CVector&, float) {
}

int32_t CBraskActor::damageDealt(CBraskActor*, SDamageInfo&) {
    return 0;
}

bool CBraskActor::isPooled() const {
    return false;
}

void CBraskActor::spawn(const CVector& newPosition, const CVector& newAngles) {
    // Copied first: the mission may move the actor while waking it.
    const CVector at = newPosition;
    const CVector facing = newAngles;
    // Activation comes before the pose is set, so the requested pose replaces whatever waking the
    // actor left behind.
    gMission.activateActor(this, true);
    setPositionAndOrientation(at, facing);
}

// This is the centre as of the last updateBounds; after a direct write to position it lags until
// updateWorldCenter or applyOrientation runs.
CVector& CBraskActor::getCenter(CVector& out) const {
    out = worldCenter;
    return out;
}

int32_t CBraskActor::getInteractionType(CBraskActor*) {
    return 0;
}

void CBraskActor::onPickedUp(CBraskActor*) {
}

void CBraskActor::onDropped(const CVector*) {
}

void CBraskActor::dropCarriedObject() {
}

CBraskActor* CBraskActor::getCarrier() const {
    return nullptr;
}

int32_t CBraskActor::getCarryType() const {
    return 0;
}

// Clearing handled tells the sender that this actor did not respond; a class that does respond
// overrides this.
void CBraskActor::feedOnMe(SFeedInfo& feed) {
    feed.handled = 0;
}

void CBraskActor::harpoonMe(SFeedInfo& feed) {
    feed.handled = 0;
}

CVector& CBraskActor::getEyePosition(CVector& out) const {
    out = position;
    return out;
}

const SActorType* CBraskActor::getActorType() const {
    FATAL_ERROR("CBraskActor::getActorType called for %s.  Should never be called for this base class!", name);
}

// A move goes through the virtual setPositionAndOrientation, so the carried actor's attached
// children come along and its world link is renewed. Other message kinds are ignored.
void CBraskActor::carrierMessage(const SCarrierMessage& message) {
    if (message.kind == kCarrierLetGo) {
        detachFromCarrier();
    } else if (message.kind == kCarrierMoved) {
        setPositionAndOrientation(message.newPosition, message.newAngles);
    }
}

bool CBraskActor::isAimTarget() const {
    return false;
}

int32_t CBraskActor::spareQuery() {
    return -1;
}

int32_t CBraskActor::grabAt(const CVector&, int32_t) {
    return 0;
}

void CBraskActor::releaseGrab() {
    grabValue = 0;
}

// The order matters: the rotation is built from the wrapped angles, and the world centre from that
// rotation. Attached children are not moved.
void CBraskActor::applyOrientation() {
    wrapAngles(angles);
    rotation.setAngles(angles);
    updateWorldCenter();
}

void CBraskActor::updateBounds() {
    boundRadius = box.getRadius();
    const CVector local = (box.min + box.max) * 0.5f;
    CVector turned;
    // The box lies in the actor's own frame, so its centre is turned before position is added. The
    // default box has its centre at (0, 4, 0); unturned at position (10, 0, 5) it gives (10, 4,
    // 5).
    rotation.transform(turned, local);
    worldCenter = turned + position;
}

void CBraskActor::updateWorldCenter() {
    // The bounds come first so that relinking works from the new centre.
    updateBounds();
    relinkIfLinked();
}

void CBraskActor::setBoundingBox(const CVector& min, const CVector& max) {
    box.min = min;
    box.max = max;
    updateWorldCenter();
}

CVector& CBraskActor::localToWorld(CVector& out, const CVector& point) const {
    CVector turned;
    rotation.transform(turned, point);
    out = turned + position;
    return out;
}

CVector& CBraskActor::worldToLocal(CVector& out, const CVector& point) const {
    // Undoes localToWorld only while rotation is a pure rotation, because only then is its
    // transpose its inverse.
    rotation.transformTransposed(out, point - position);
    return out;
}

void CBraskActor::pushModelMatrix() const {
    // The model position already carries the translation; the pushed entry adds only the rotation.
    CMini3D::setModelPosition(position);
    CMini3D::pushTransform(rotation, CVector{0.0f, 0.0f, 0.0f});
}

void CBraskActor::popModelMatrix() const {
    CMini3D::popMatrix();
}

void CBraskActor::drawBoundingBox(const uint8_t red, const uint8_t green, const uint8_t blue,
                                  const uint8_t alpha) const {
    pushModelMatrix();
    const uint32_t previousColour = CMini3D::getARGB();
    const int32_t previousBlend = CMini3D::getAlphaBlend();
    // The casts come before the shifts because a uint8_t would be promoted to a signed int, which
    // an alpha of 128 or more shifted by 24 would overflow. Alpha 0x80 with full red alone packs
    // to 0x80FF0000.
    CMini3D::setARGB(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                     static_cast<uint32_t>(green) << 8 | blue);
    CMini3D::enableAlphaBlend();
    drawBoxEdges(box.min, box.max);
    CMini3D::setAlphaBlend(previousBlend);
    CMini3D::setARGB(previousColour);
    popModelMatrix();
}

void CBraskActor::linkIntoWorld() {
    gPortalSet.linkActor(this);
}

void CBraskActor::unlinkFromWorld() {
    // worldBackLink holds the address of whichever pointer leads to this actor, the list head or
    // the previous actor's worldNext, so removal needs no walk and no special case for the head.
    if (worldBackLink != nullptr) {
        *worldBackLink = worldNext;
    }
    if (worldNext != nullptr) {
        worldNext->worldBackLink = worldBackLink;
    }
    room = -1;
    worldBackLink = nullptr;
    worldNext = nullptr;
    // The entries of rooms stay as they were; a count of 0 is what marks them as no longer in use.
    roomCount = 0;
    worldNode = -1;
}

void CBraskActor::relinkIfLinked() {
    // An actor outside the world stays outside when it moves; only linkIntoWorld puts it in.
    if (worldNode >= 0) {
        linkIntoWorld();
    }
}

void CBraskActor::attachActor(CBraskActor* const parentActor, CBraskActor* const child) {
    if (child == nullptr) {
        return;
    }
    detachActor(child);
    // A null parent only detaches.
    if (parentActor == nullptr) {
        return;
    }
    // Walks from the new parent up to the root; meeting the child there would close a loop that
    // moveAttachedActors could never leave. If A is the parent of B, attaching A to B visits B,
    // then A, and fails. Attaching an actor to itself fails at the first step.
    for (const CBraskActor* up = parentActor; up != nullptr; up = up->parent) {
        if (up == child) {
            FATAL_ERROR("CBraskActor::attachActor - circular involving '%s' and '%s'", parentActor->name,
                        child->name);
        }
    }
    child->parent = parentActor;
    // New children go in at the head, so attaching 1, 2, 3 gives a walk of 3, 2, 1.
    child->nextSibling = parentActor->firstChild;
    parentActor->firstChild = child;
    setAttachOffset(parentActor, child);
}

void CBraskActor::setAttachOffset(const CBraskActor* const parentActor, CBraskActor* const child) {
    SXform parentInverse;
    inverseTransformFromAngles(parentInverse, parentActor->position, parentActor->angles);
    SXform childTransform;
    transformFromAngles(childTransform, child->position, child->angles);
    // The child's transform is applied first, then the parent's inverse. With no turning, a parent
    // at (10, 0, 0) and a child at (12, 0, 0) give the offset (2, 0, 0), and when the parent goes
    // to (20, 0, 0) moveAttachedActors puts the child at (22, 0, 0).
    child->attachOffset = concatTransforms(childTransform, parentInverse);
}

void CBraskActor::detachActor(CBraskActor* const child) {
    if (child == nullptr || child->parent == nullptr) {
        return;
    }
    CBraskActor* const from = child->parent;
    child->parent = nullptr;
    // Walking the address of each link lets the first child and a later one be unhooked by the
    // same assignment.
    CBraskActor** link = &from->firstChild;
    while (*link != nullptr && *link != child) {
        link = &(*link)->nextSibling;
    }
    // The child named this parent but is not on its list, so the two sides of the link disagree.
    if (*link == nullptr) {
        child->nextSibling = nullptr;
        FATAL_ERROR("Attach list corruption detected detaching '%s'", child->name);
    }
    *link = child->nextSibling;
    child->nextSibling = nullptr;
}

void CBraskActor::moveAttachedActors() {
    if (firstChild == nullptr) {
        return;
    }
    SXform transform;
    transformFromAngles(transform, position, angles);
    for (CBraskActor* child = firstChild; child != nullptr; child = child->nextSibling) {
        const SXform world = concatTransforms(child->attachOffset, transform);
        CVector childPosition;
        CVector childAngles;
        getTranslation(world, childPosition);
        transformToAngles(world, childAngles);
        // The virtual call moves the child's own children in turn, so the whole tree follows. The
        // loop reads nextSibling after the call, so an override must not detach or re-attach the
        // child.
        child->setPositionAndOrientation(childPosition, childAngles);
    }
}

void CBraskActor::setCarrier(CBraskActor* const newCarrier) {
    // Setting the same carrier again keeps the actor's place in the list; a null carrier only
    // detaches.
    if (newCarrier == carrier) {
        return;
    }
    detachFromCarrier();
    if (newCarrier != nullptr) {
        carrier = newCarrier;
        nextCarried = newCarrier->firstCarried;
        newCarrier->firstCarried = this;
    }
}

void CBraskActor::detachFromCarrier() {
    if (carrier == nullptr) {
        return;
    }
    for (CBraskActor** link = &carrier->firstCarried; *link != nullptr; link = &(*link)->nextCarried) {
        if (*link == this) {
            *link = nextCarried;
            break;
        }
    }
    carrier = nullptr;
    nextCarried = nullptr;
}

// Call it once position and angles hold the new pose, passing the pose from before the move.
void CBraskActor::moveCarriedActors(const CVector& oldPosition, const CVector& oldAngles) {
    if (firstCarried == nullptr) {
        return;
    }
    SXform oldInverse;
    inverseTransformFromAngles(oldInverse, oldPosition, oldAngles);
    SXform now;
    transformFromAngles(now, position, angles);
    CBraskActor* next = nullptr;
    for (CBraskActor* carried = firstCarried; carried != nullptr; carried = next) {
        // Taken first: the message may take the actor off the list.
        next = carried->nextCarried;
        SXform pose;
        transformFromAngles(pose, carried->position, carried->angles);
        // Takes the actor's pose into the carrier's old frame and out through the new one. Without
        // turning, a carrier rising from (0, 0, 0) to (0, 5, 0) sends an actor at (1, 2, 0) to (1,
        // 7, 0). The offset is worked out anew at each move, so a carried actor may walk about in
        // between, unlike an attached child with its fixed offset.
        const SXform moved = concatTransforms(concatTransforms(pose, oldInverse), now);
        SCarrierMessage message = {kCarrierMoved, oldPosition, oldAngles, {}, {}};
        getTranslation(moved, message.newPosition);
        transformToAngles(moved, message.newAngles);
        carried->carrierMessage(message);
    }
}

void CBraskActor::linkToMissionList(CBraskActor** const head) {
    // Leaving any list first means an actor that is already listed moves to the end instead of
    // appearing twice.
    unlinkFromMissionList();
    CBraskActor** link = head;
    while (*link != nullptr) {
        link = &(*link)->nextInMission;
    }
    *link = this;
    // This is the address of the head or of the last actor's nextInMission, so the head variable
    // must stay in place for as long as actors are linked.
    missionBackLink = link;
    nextInMission = nullptr;
}

void CBraskActor::unlinkFromMissionList() {
    if (missionBackLink != nullptr) {
        *missionBackLink = nextInMission;
    }
    // Both neighbours are joined before the actor's own links are cleared, since the joining reads
    // them. With both links null nothing changes, so an unlisted actor may call this.
    if (nextInMission != nullptr) {
        nextInMission->missionBackLink = missionBackLink;
    }
    nextInMission = nullptr;
    missionBackLink = nullptr;
}
