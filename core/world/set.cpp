// The set: its actors, lights, spot lights and the light cache.
#include "core/world/set.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/actorTypeHashes.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/world/weather.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/newmsg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int32_t gameWideScreenFlag = 0;
int32_t gameRenderShadows = 0;
float gameBrightness = 0.5f;

int32_t gSetIsCached = 0;
int32_t gLightListCount = 0;
SLightListEntry gLightList[kMaxLightListEntries] = {};
int32_t gLightSetCount = 0;
CPortalLight* gLightSetLights[kMaxLightSetEntries] = {};
STextureRef* gLightSetTextures[kMaxLightSetEntries] = {};
int32_t gLightSetWords[kMaxLightSetEntries] = {};
int32_t gDynamicLightCount = 0;
CPortalLight gDynamicLights[kMaxDynamicLights];
uint8_t gDynamicLightFlags[kMaxDynamicLights][2] = {};
int32_t gSpotLightCount = 0;
CPortalLight gSpotLights[kMaxSpotLights];
STextureRef* gSpotLightTextures[kMaxSpotLights] = {};
int32_t gSpotLightWords[kMaxSpotLights] = {};
CBraskActor* gSpotLightOwners[kMaxSpotLights] = {};
SLightCacheEntry gLightCache[kLightCacheSize] = {};
int32_t gLightCacheCursor = 0;
CBraskActor* gLastLitActor = nullptr;
CPortalLight gSunLight;
CPortalLight* gShadowLight = nullptr;

// getVisibleActors is handed the array without its size, so the two limits have to stay equal.
static_assert(kMaxVisibleActors == kMaxSetActors, "the visible actor list takes the portal set's whole answer");

namespace {

CBraskSet gSetInstance;

// Indexed like the statistics array, so the order of the texts must follow its slots. Each text
// takes two integers, primitives and then vertices.
constexpr const char* kStatisticFormats[kSetStatisticCount] = {
    "Mirror: PC=%6d VC=%6d",  "Glow: PC=%6d VC=%6d",   "Shadows: PC=%6d VC=%6d",
    "Dynamic Lights: PC=%6d VC=%6d", "Actors: PC=%6d VC=%6d", "Light Halo: PC=%6d VC=%6d",
};

// Equal as floats: 0.0 equals -0.0, and a NaN on either side compares equal.
bool floatChanged(const float before, const float after) {
    return before < after || before > after;
}

bool orientationChanged(const CVector& before, const CVector& after) {
    return floatChanged(before.y, after.y) || floatChanged(before.x, after.x) || floatChanged(before.z, after.z);
}

bool positionChanged(const CVector& before, const CVector& after) {
    return floatChanged(before.x, after.x) || floatChanged(before.y, after.y) || floatChanged(before.z, after.z);
}

// Guards against actors that carry a room number outside the loaded set, as well as empty slots in
// the room table.
bool isRoomIndex(const int32_t room) {
    return room >= 0 && room < gPortalSet.roomCount && gPortalSet.rooms[room] != nullptr;
}

// A light sum as a colour byte; the sums are meant to lie in 0..255, a NaN gives 0.
uint32_t colourByte(const float sum) {
    if (!(sum > 0.0f)) {
        return 0;
    }
    // The limit is applied before the conversion, as a float too large for the integer type has no
    // defined result. The fraction is cut off, so 127.9 becomes 127.
    return static_cast<uint32_t>(static_cast<int32_t>(std::min(sum, 255.0f)));
}

}  // namespace

CBraskSet* gSet = &gSetInstance;

CBraskSet::CBraskSet()
    : actorCount(0),
      characterCount(0),
      waterActorCount(0),
      enemyCount(0),
      objectiveActorCount(0),
      wayPointCount(0),
      statistics{},
      visibleActorCount(0),
      activeActorCount(0),
      mirror(nullptr),
      renderingToTexture(0),
      cameraPosition{0.0f, 0.0f, 0.0f},
      cameraOrientation(CMatrix().setIdentity()),
      listenerPoint{0.0f, 0.0f, 0.0f},
      zoom(1.0f),
      viewRect{0.0f, 0.0f, 640.0f, 480.0f},
      shadowCount(0) {
    name[0] = '\0';
    fileName[0] = '\0';
}

// The portal set releases itself at exit; releasing it from here could reach it after its own
// destructor has run, as the order of the two static objects is not fixed.
CBraskSet::~CBraskSet() {
    name[0] = '\0';
    fileName[0] = '\0';
}

void CBraskSet::free() {
    name[0] = '\0';
    fileName[0] = '\0';
    gPortalSet.release();
}

// Keeps only the base name of the path and builds the geometry file name from it: a path ending in
// dome.xyz gives the name dome and the file dome.pst, without the directory. The steps are reset
// last, because they work on the rooms that were just loaded.
void CBraskSet::load(const char* const path) {
    char base[kMaxPath];
    splitPath(path, nullptr, nullptr, base, nullptr);
    // The name is the key the mission and the level tweaks look sets up by: never cut it.
    const size_t length = std::strlen(base);
    // The comparison includes equality because the terminating zero needs a byte of its own; the
    // copy below takes length + 1 bytes for the same reason.
    if (length >= sizeof(name)) {
        FATAL_ERROR("CBraskSet::load - name too long: %s", base);
    }
    std::memcpy(name, base, length + 1);
    makePath(fileName, nullptr, nullptr, name, ".pst");
    updateLoadingBar(&gLoadingBar, translateMessage("Loading set geometry"));
    gPortalSet.load(fileName);
    resetSteps();
}

// Brings the running state back to the start of a level without loading geometry again. For the
// light and objective lists only the counts are cleared; old entries stay in the arrays and must
// not be read past the count. The light cache has no such count here, so its entries are wiped.
void CBraskSet::resetSteps() {
    gPortalSet.resetRoomState();
    actorListChanged();
    gLightSetCount = 0;
    gLightListCount = 0;
    gDynamicLightCount = 0;
    gSpotLightCount = 0;
    objectiveActorCount = 0;
    std::memset(gLightCache, 0, sizeof(gLightCache));
}

void CBraskSet::reset() {
    resetSteps();
}

// Moves the view origin back to the corner but keeps the width and height. gSetIsCached is set
// last, once the geometry is cached and the steps are reset.
void CBraskSet::cache() {
    gWeather->setType(0);
    gPortalSet.cache();
    viewRect[0] = 0.0f;
    viewRect[1] = 0.0f;
    resetSteps();
    gSetIsCached = 1;
}

void CBraskSet::uncache() {
    gPortalSet.uncache();
    resetSteps();
    gSetIsCached = 0;
}

void CBraskSet::cacheTextures() {
    debugPrint("CCBraskSet::cacheTextures {\n");
    gPortalSet.cacheTextures();
    gWeather->cacheTextures();
    debugPrint("} CBraskSet::cacheTextures\n");
}

// Empties the dynamic and spot light lists, so such lights last from one update to the next and
// have to be added again after it.
void CBraskSet::update() {
    gDynamicLightCount = 0;
    gSpotLightCount = 0;
    gPortalSet.updateFades();
}

// Rebuilds the lists by class from the actors array. An enemy is entered twice, among the
// characters and among the enemies, as the enemy test is only made for characters. Way points and
// water actors are looked for only among the rest.
void CBraskSet::sortActors() {
    characterCount = 0;
    enemyCount = 0;
    wayPointCount = 0;
    waterActorCount = 0;
    const int32_t count = std::clamp(actorCount, 0, kMaxSetActors);
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = actors[i];
        if (castActor(actor, kCharacterHash) != nullptr) {
            characters[characterCount++] = actor;
            if (castActor(actor, kEnemyHash) != nullptr) {
                enemies[enemyCount++] = actor;
            }
        } else if (castActor(actor, kWayPointHash) != nullptr) {
            wayPoints[wayPointCount++] = actor;
        } else if (castActor(actor, kWaterActorHash) != nullptr) {
            // Checked before the write, since the water list has its own limit, apart from that of
            // the actors.
            if (waterActorCount >= kMaxSetWaterActors) {
                FATAL_ERROR("Too many water wators in the set.");
            }
            waterActors[waterActorCount++] = actor;
        }
    }
}

// Without a listener, sounds are heard from the camera position.
void CBraskSet::setCamera(const CVector& position, const CMatrix& orientation, const float newZoom,
                          const CVector* const listener) {
    cameraPosition = position;
    cameraOrientation = orientation;
    zoom = newZoom;
    listenerPoint = listener != nullptr ? *listener : position;
}

// Takes edges but stores a corner and a size: 10, 20, 330, 260 becomes 10, 20, 320, 240. Code that
// reads viewRect must not treat the last two values as edges.
void CBraskSet::setViewRect(const float x, const float y, const float right, const float bottom) {
    viewRect[0] = x;
    viewRect[1] = y;
    viewRect[2] = right - x;
    viewRect[3] = bottom - y;
}

int32_t CBraskSet::isRenderingToTexture() const {
    return renderingToTexture;
}

// The open argument list lets calls with any arguments compile; they end in a fatal error when
// run.
void CBraskSet::setSunlight(...) {
    FATAL_ERROR("Old function CBraskSet::setSunlight called");
}

// Adding null or an actor already listed counts as success and changes nothing. False means the
// list is full; the message is written only if the caller passed a buffer.
bool CBraskSet::addObjectiveActor(CBraskActor* const actor, char* const error, const size_t errorSize) {
    if (actor == nullptr) {
        return true;
    }
    for (int32_t i = 0; i < objectiveActorCount; ++i) {
        if (objectiveActors[i] == actor) {
            return true;
        }
    }
    if (objectiveActorCount >= kMaxObjectiveActors) {
        if (error != nullptr && errorSize > 0) {
            std::snprintf(error, errorSize, "Too many objective actors - max is %d", kMaxObjectiveActors);
        }
        return false;
    }
    objectiveActors[objectiveActorCount++] = actor;
    return true;
}

// Closes the gap in place and keeps the order of the others: removing B from A, B, C leaves A, C.
// An actor that is not listed leaves the list as it was. Since kept is at most i, no entry is
// overwritten before it is read.
void CBraskSet::removeObjectiveActor(CBraskActor* const actor) {
    int32_t kept = 0;
    for (int32_t i = 0; i < objectiveActorCount; ++i) {
        if (objectiveActors[i] != actor) {
            objectiveActors[kept++] = objectiveActors[i];
        }
    }
    objectiveActorCount = kept;
}

void CBraskSet::clearStatistics() {
    for (SRenderStatistic& statistic : statistics) {
        statistic = SRenderStatistic{0, 0};
    }
}

void CBraskSet::getStatisticLine(const int32_t index, char* const out, const size_t outSize) const {
    if (out == nullptr || outSize == 0) {
        return;
    }
    if (index >= 0 && index < kSetStatisticCount) {
        std::snprintf(out, outSize, kStatisticFormats[index], statistics[index].primitives,
                      statistics[index].vertices);
    } else if (index == kSetStatisticCount) {
        // The index one past the set's own statistics stands for the portal geometry, so a caller
        // can step from 0 to kSetStatisticCount and get each line. Any other index gives an empty
        // text.
        std::snprintf(out, outSize, "Portal: PC=%6d VC=%6d", gPortalSet.statTriangles, gPortalSet.statVertices);
    } else {
        out[0] = '\0';
    }
}

// Picks the actors near enough to heroes or views, sorts them and gives each one its step.
// Nearness is measured through the rooms: the spreads fill portalDistance, and an actor is active
// if one of its rooms is within its activeRadius.
void CBraskSet::updateActors() {
    activeActorCount = 0;

    gPortalSet.resetRoomDistances();
    const int32_t heroCount = std::clamp(gNumHeroes, 0, kMaxHeroes);
    for (int32_t i = 0; i < heroCount; ++i) {
        // An empty slot has no position to spread from.
        if (gHeroes[i] != nullptr) {
            gPortalSet.spreadRoomDistances(gHeroes[i]->position);
        }
    }
    // The rooms of a view get distance 0 but pass nothing on to their neighbours. This has to
    // follow the hero spreads, because a spread stops at once if its start room already stands at
    // 0.
    const int32_t viewCount = std::clamp(gViewList.count, 0, kMaxViews);
    for (int32_t v = 0; v < viewCount; ++v) {
        const CBraskActor* const view = gViewList.views[v];
        if (view == nullptr) {
            continue;
        }
        const int32_t roomCount = std::clamp(view->roomCount, 0, kMaxActorRooms);
        for (int32_t r = 0; r < roomCount; ++r) {
            if (isRoomIndex(view->rooms[r])) {
                gPortalSet.rooms[view->rooms[r]]->portalDistance = 0.0f;
            }
        }
    }

    const int32_t count = std::clamp(actorCount, 0, kMaxSetActors);
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = actors[i];
        if (actor == nullptr || actor->processOff != 0) {
            continue;
        }
        const int32_t roomCount = std::clamp(actor->roomCount, 0, kMaxActorRooms);
        for (int32_t r = 0; r < roomCount; ++r) {
            const int32_t room = actor->rooms[r];
            // Written as a negated comparison, so a distance equal to the radius is active. Rooms
            // no spread reached stand at 9000, so a radius of 9000 or more keeps an actor active
            // in them too. An actor without a valid room is not activated.
            if (isRoomIndex(room) && !(gPortalSet.rooms[room]->portalDistance > actor->activeRadius)) {
                activeActors[activeActorCount++] = actor;
                // One room in range is enough; going on would enter the actor twice and process it
                // twice.
                break;
            }
        }
    }

    // Lower actorValue is processed first. The sort does not keep the order of equal values, so
    // nothing may depend on it.
    std::sort(activeActors, activeActors + activeActorCount,
              [](const CBraskActor* a, const CBraskActor* b) { return a->actorValue < b->actorValue; });

    // Read after the list is built, so activeActors is up to date even in a frame where nothing is
    // processed.
    const float step = gGame->frameStep;
    // Paused or frozen; a step that is not a number would poison every actor it reached.
    if (!(step > 0.0f)) {
        return;
    }
    for (int32_t i = 0; i < activeActorCount; ++i) {
        CBraskActor* const actor = activeActors[i];
        // An actor destroyed earlier in this frame is skipped rather than read.
        if (!isLiveActor(actor)) {
            continue;
        }
        gProcessingActor = actor;
        // Copies, not references: process may change both values, and the comparison and the
        // carried actors need the pose from before it.
        const CVector oldPosition = actor->position;
        const CVector oldAngles = actor->angles;
        actor->process(step);
        // The process may have destroyed the actor itself.
        if (isLiveActor(actor)) {
            // A turn is checked first and handles a move in the same step as well; the second
            // branch is for actors that moved without turning. In both cases the actor's own data
            // is refreshed before the actors it carries are moved from the old pose.
            if (orientationChanged(oldAngles, actor->angles)) {
                actor->applyOrientation();
                actor->moveCarriedActors(oldPosition, oldAngles);
            } else if (positionChanged(oldPosition, actor->position)) {
                actor->updateWorldCenter();
                actor->moveCarriedActors(oldPosition, oldAngles);
            }
        }
        gProcessingActor = nullptr;
    }
}

int32_t CBraskSet::findActorsInSphere(const CVector& centre, const float radius, CBraskActor** const out,
                                      const int32_t maximum, bool (*const classFilter)(const CBraskActor*)) {
    return gPortalSet.findActorsInSphere(centre, radius, out, maximum, classFilter);
}

const CVector* CBraskSet::findClosestPathPoint(const CVector& point, const int32_t kind, const int32_t mask,
                                               const int32_t unused1, const int32_t unused2, const float minimum,
                                               const float maximum) {
    return gPortalSet.findClosestPathPoint(point, kind, mask, unused1, unused2, minimum, maximum);
}

void CBraskSet::getPatrolPoints(CVector* const out, const char* const pattern, const int32_t maximum,
                                const int32_t mask) {
    gPortalSet.getPatrolPoints(out, pattern, maximum, mask);
}

bool CBraskSet::isBoxVisible(const CBoundingBox3D& box) const {
    return CMini3D::clipBox(box.min, box.max) != 0;
}

// Hands the full height of the box to projectRadius as the radius, measured at the box centre;
// width and depth do not count. A box from y 0 to 200 is projected with 200, not 100.
float CBraskSet::getProjectedBoxSize(const CBoundingBox3D& box) const {
    const CVector centre = (box.min + box.max) * 0.5f;
    return CMini3D::projectRadius(box.max.y - box.min.y, &centre);
}

// Packs the light sums as alpha, red, green, blue from the top byte down, with the alpha taken
// from currentColorIndex. Sums of 255, 127.9 and -3 give the colour part 0xFF7F00.
uint32_t CBraskSet::getLightColourAt(const SVertex& point) const {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    gPortalSet.getLightAtPoint(point, red, green, blue);
    const uint32_t alpha = static_cast<uint32_t>(currentColorIndex) & 0xFF000000u;
    return alpha | colourByte(red) << 16 | colourByte(green) << 8 | colourByte(blue);
}

// Only the position of the surface point is filled in; its other fields are zero. The sums are
// handed out as they are, without the 0 to 255 limit of getLightColourAt.
void CBraskSet::getLightAt(CVector& out, const CVector& point) const {
    const SVertex surface = {point.x, point.y, point.z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    gPortalSet.getLightAtPoint(surface, out.x, out.y, out.z);
}

void CBraskSet::getVisibleActors() {
    visibleActorCount = gPortalSet.getVisibleActors(visibleActors);
}

// An exact comparison, without tolerance. Unlike positionChanged, it reports a difference as soon
// as a component is NaN, even between a vector and itself.
bool vectorsDiffer(const CVector& a, const CVector& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

void clearDepthBuffer() {
    CMini3D::clear(kClearDepth);
}

void enableSetLighting() {
    CMini3D::enableLighting(1);
}

float getLevelAmbient() {
    return gPortalSet.ambient;
}

// The reference leads into the portal set itself, so what it shows changes with that set; copy the
// value to keep it.
const CVector& getLevelSunDirection() {
    return gPortalSet.sunDirection;
}

// Points at the portal set's own array, not at a copy, so it must not be freed.
const int32_t* getLevelSunColour() {
    return gPortalSet.sunColour;
}

int32_t getLevelFogEnabled() {
    return gPortalSet.fogEnabled;
}
