// The portal set: loading a level's rooms, doorways, sky and textures.
#include "core/world/portal.h"

#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/world/portpath.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CInStreamFile.h"
#include "support/CInStreamMemory.h"
#include "support/binaryRead.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/stringops.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

// The heap outlives the portal set, whose rooms may hand blocks back when it goes.
CRemoteHeap geometryHeap;
CPortalSet gPortalSet;
// Shared by the collision parts of all rooms: unpack() takes space from it in turn, and the
// generation number tells a part whether its faces are still there.
SCollisionFaceCache collisionFaceCache;
int32_t gCollisionRoomUnderTest = -1;
int32_t gCollisionPartUnderTest = -1;
STextureRef gSkyTextures[5] = {};
STextureRef gMoonTexture = {kTextureRefTag, 0, "moonface.tif"};
STextureRef gFogParticleTexture = {kTextureRefTag, 0, "VOLFOG.TIF"};
STextureRef gAuraTextures[16] = {};
int32_t gStarsEnabled = 1;
float gBumpStrength = 0.38f;

namespace {

// Named in the fatal messages of corruptLevel() and truncatedLevel(); "(stream)" stands in when no
// file name has been set.
char gLevelFileName[kMaxPath] = "(stream)";
// The block exactly as it was allocated. The heap itself starts at a rounded-up address, so this
// pointer must be kept for uncache() to free.
uint8_t* gGeometryHeapMemory = nullptr;

// Aura texture names are made once at start.
const bool auraNamesSet = [] {
    // Index 3 gives "auraTexture03.tif". The sky references below get only their tag; their names
    // stay empty here, and cacheTextures() passes over the sky while the first name is empty.
    for (int32_t i = 0; i < 16; ++i) {
        gAuraTextures[i].tag = kTextureRefTag;
        std::snprintf(gAuraTextures[i].name, sizeof(gAuraTextures[i].name), "auraTexture%02d.tif", i);
    }
    for (STextureRef& sky : gSkyTextures) {
        sky.tag = kTextureRefTag;
    }
    return true;
}();

// The readers here return no error to their callers: a short read ends in truncatedLevel(), which
// raises a fatal error naming the section.
int32_t readLevelInt(CInStream* in, const char* section) {
    int32_t value = 0;
    if (!readInt32(*in, value)) {
        truncatedLevel(section);
    }
    return value;
}

float readLevelFloat(CInStream* in, const char* section) {
    float value = 0.0f;
    if (!readFloat(*in, value)) {
        truncatedLevel(section);
    }
    return value;
}

// Three separate statements, because the order in which the arguments of one call are evaluated is
// not fixed and the file has x, y, z in turn.
void readLevelVector(CInStream* in, CVector& v, const char* section) {
    v.x = readLevelFloat(in, section);
    v.y = readLevelFloat(in, section);
    v.z = readLevelFloat(in, section);
}

void readLevelName(CInStream* in, char* name, int32_t size, const char* section) {
    if (!readName(*in, name, size)) {
        truncatedLevel(section);
    }
}

void readLevelBox(CInStream* in, CBoundingBox3D& box, const char* section) {
    readLevelVector(in, box.min, section);
    readLevelVector(in, box.max, section);
}

// The file form of a texture reference: word, cache index, name. The cache checks a stored index
// against the name before it trusts it.
void readLevelTextureRef(CInStream* in, STextureRef& ref, const char* section) {
    ref.tag = readLevelInt(in, section);
    ref.index = readLevelInt(in, section);
    readLevelName(in, ref.name, kTextureNameSize, section);
}

// The counts read through this size loops over fixed arrays, so a value outside 0 to capacity must
// stop the load before the first element is stored. A count equal to capacity is allowed.
int32_t readCount(CInStream* in, int32_t capacity, const char* section) {
    const int32_t count = readLevelInt(in, section);
    if (count < 0 || count > capacity) {
        corruptLevel(section);
    }
    return count;
}

// A doorway record has a fixed size: every polygon slot is read whatever vertexCount says, or the
// fields after it would be read from the wrong place. The room numbers and vertexCount are not
// checked here but in validateLevel(), once the number of rooms and doorways is settled.
void readDoorway(CInStream* in, SDoorway& d) {
    const char* const section = "doorways";
    d.roomA = readLevelInt(in, section);
    d.roomB = readLevelInt(in, section);
    d.vertexCount = readLevelInt(in, section);
    for (CVector& v : d.polygon) {
        readLevelVector(in, v, section);
    }
    for (float& f : d.screenRect) {
        f = readLevelFloat(in, section);
    }
    for (CVector& v : d.planeNormal) {
        readLevelVector(in, v, section);
    }
    for (float& f : d.planeDistance) {
        f = readLevelFloat(in, section);
    }
}

bool sameName(const char* a, const char* b) {
    return ::strcasecmp(a, b) == 0;
}

}  // namespace

// Null puts the "(stream)" text back. A name too long for the buffer is cut, not refused.
void setLevelFileName(const char* const name) {
    std::snprintf(gLevelFileName, sizeof(gLevelFileName), "%s", name != nullptr ? name : "(stream)");
}

// For data that was read in full but holds a value out of range; truncatedLevel() is for reads
// that came up short.
void corruptLevel(const char* const section) {
    FATAL_ERROR("corrupt level %s: bad %s section", gLevelFileName, section);
}

void truncatedLevel(const char* const section) {
    FATAL_ERROR("level file truncated or corrupt: %s (%s section)", gLevelFileName, section);
}

// Takes exactly size bytes and insists on a zero byte among them. The name is later printed with
// %s, which would run past the array without one.
void readTerminatedLevelName(CInStream* const in, char* const name, const int32_t size, const char* const section) {
    if (!readBytes(*in, name, size)) {
        truncatedLevel(section);
    }
    if (std::memchr(name, '\0', static_cast<size_t>(size)) == nullptr) {
        corruptLevel(section);
    }
}

void fixupLoadedWord(int32_t*) {
}

// Doorways.

int32_t SDoorway::getOtherRoom(const int32_t room) const {
    if (room == roomA) {
        return roomB;
    }
    if (room == roomB) {
        return roomA;
    }
    // The doorway does not touch this room. Callers can tell -1 from a real room, since
    // validateLevel() refuses doorways with negative room numbers.
    return -1;
}

// Lights.

CPortalLight::CPortalLight() {
    reset();
}

// loadBinary() calls this first, so fields the file does not carry, such as nearLimit and enabled,
// and the room slots past roomCount hold these defaults and not values from an earlier load.
void CPortalLight::reset() {
    position.zero();
    angles.zero();
    fieldOfView = 28.0f;
    range = 128.0f;
    nearLimit = 1.0f;
    lightsActors = 1;
    enabled = 1;
    noShadows = 0;
    lightsWorld = 1;
    auxFlag = 1;
    orientation.setIdentity();
    std::memset(projection, 0, sizeof(projection));
    std::memset(name, 0, sizeof(name));
    colour = 0x00FFFFFFu;
    intensity = 0.25f;
    roomCount = 0;
    std::memset(rooms, 0, sizeof(rooms));
    for (int32_t& flag : roomFlags) {
        flag = 1;
    }
}

// The reads follow the file's field order and cannot be rearranged. The matrices are built last,
// because they need position, angles and fieldOfView.
void CPortalLight::loadBinary(CInStream* const in) {
    const char* const section = "lights";
    reset();
    readLevelName(in, name, kLightNameSize, section);
    readLevelVector(in, position, section);
    readLevelVector(in, angles, section);
    fieldOfView = readLevelFloat(in, section);
    lightsActors = readLevelInt(in, section);
    noShadows = readLevelInt(in, section);
    colour = static_cast<uint32_t>(readLevelInt(in, section));
    range = readLevelFloat(in, section);
    lightsWorld = readLevelInt(in, section);
    auxFlag = readLevelInt(in, section);
    intensity = readLevelFloat(in, section);
    // Only the count is checked here. The room numbers are checked in validateLevel(), after all
    // sections have been read.
    roomCount = readCount(in, kMaxLightRooms, section);
    for (int32_t i = 0; i < roomCount; ++i) {
        rooms[i] = readLevelInt(in, section);
        roomFlags[i] = readLevelInt(in, section);
    }
    updateMatrix();
}

// Call this after changing angles. A change of position or fieldOfView alone needs only
// updateProjection(), which works from the stored orientation.
void CPortalLight::updateMatrix() {
    orientation.setAngles(angles);
    updateProjection();
}

void CPortalLight::updateProjection() {
    // Scales the x and y columns and leaves depth alone: a fieldOfView of 36 gives 2, and the
    // default 28 gives about 1.56.
    const float s = fieldOfView / 18.0f;
    const float* const m = orientation.m;
    const float rows[3][3] = {{s * m[0], s * m[1], m[2]}, {s * m[3], s * m[4], m[5]}, {s * m[6], s * m[7], m[8]}};
    for (int32_t r = 0; r < 3; ++r) {
        projection[r][0] = rows[r][0];
        projection[r][1] = rows[r][1];
        projection[r][2] = rows[r][2];
        projection[r][3] = 0.0f;
    }
    const CVector& p = position;
    // The last row is minus the position carried through the three columns, so that the light's
    // own position maps to the origin. With no rotation, a fieldOfView of 18 and the light at x =
    // 5, this entry is -5 and a point at x = 7 comes out at 2.
    projection[3][0] = -(p.x * rows[0][0] + p.y * rows[1][0] + p.z * rows[2][0]);
    projection[3][1] = -(p.x * rows[0][1] + p.y * rows[1][1] + p.z * rows[2][1]);
    projection[3][2] = -(p.x * rows[0][2] + p.y * rows[1][2] + p.z * rows[2][2]);
    projection[3][3] = 1.0f;
}

// Rooms.

CRoom::CCollisionPart::~CCollisionPart() {
    // The part owns its packed lists. cachedFaces points into the shared collision cache and must
    // not be deleted here.
    delete[] vertices;
    delete[] triangles;
}

void CRoom::CRenderPart::loadBinary(CInStream* const in) {
    const char* const section = "rooms";
    // Stored unchecked; validateLevel() later holds it to -1 or a number below materialCount.
    material = readLevelInt(in, section);
    readLevelName(in, name, kPartNameSize, section);
    flags = static_cast<uint32_t>(readLevelInt(in, section));
    readLevelBox(in, box, section);
}

void CRoom::CCollisionPart::loadBinary(CInStream* const in) {
    const char* const section = "rooms";
    readLevelName(in, name, kPartNameSize, section);
    triangleCount = readLevelInt(in, section);
    vertexCount = readLevelInt(in, section);
    // Both counts are checked before they are used as array sizes and loop limits.
    if (triangleCount < 0 || triangleCount > kMaxPartTriangles || vertexCount < 0 || vertexCount > kMaxPartVertices) {
        corruptLevel(section);
    }
    // Without triangles no vertex or index data is taken from the stream, whatever vertexCount
    // says; the next field read is groundType.
    if (triangleCount > 0) {
        // Three coordinates per vertex; the extra element keeps the size above zero when
        // vertexCount is 0.
        vertices = new (std::nothrow) int16_t[static_cast<size_t>(vertexCount) * 3 + 1];
        if (vertices == nullptr) {
            FATAL_ERROR("%s", "CRoom::CCollisionPart::loadBinary - Out of memory or null vertex list");
        }
        triangles = new (std::nothrow) uint16_t[static_cast<size_t>(triangleCount) * 3];
        if (triangles == nullptr) {
            FATAL_ERROR("%s", "CRoom::CCollisionPart::loadBinary - Out of memory or null tri list");
        }
        uint8_t bytes[6];
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (!readBytes(*in, bytes, 6)) {
                truncatedLevel(section);
            }
            for (int32_t k = 0; k < 3; ++k) {
                // Put together low byte first, so the result does not depend on the machine's byte
                // order. Bytes F0 FF give 0xFFF0, which the cast turns into -16.
                vertices[3 * i + k] = static_cast<int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
            }
        }
        for (int32_t i = 0; i < triangleCount; ++i) {
            if (!readBytes(*in, bytes, 6)) {
                truncatedLevel(section);
            }
            for (int32_t k = 0; k < 3; ++k) {
                const uint16_t index = static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
                // An index past the vertices would make unpacking read past them.
                if (index >= vertexCount) {
                    corruptLevel(section);
                }
                triangles[3 * i + k] = index;
            }
        }
    }
    groundType = readLevelInt(in, section);
    flags = static_cast<uint32_t>(readLevelInt(in, section));
    readLevelBox(in, box, section);
}

// Expands the packed triangles into world-space faces in the shared cache, or returns at once if
// they are still there. Unpacking another part may wrap the cache and overwrite these faces, so do
// not hold on to cachedFaces across a later unpack(). The origin is baked in: a new origin has no
// effect on faces that are still cached.
void CRoom::CCollisionPart::unpack(const CVector& origin) {
    SCollisionFaceCache& cache = collisionFaceCache;
    // The pointer alone proves nothing, as it is not cleared when the cache wraps. The faces are
    // this part's only while the generations agree.
    if (cachedFaces != nullptr && cacheGeneration == cache.generation) {
        return;
    }
    // A part larger than the whole cache would not fit even after a wrap, so it is refused before
    // the wrap test.
    if (triangleCount > kCollisionCacheFaces) {
        FATAL_ERROR("CRoom::CCollisionPart::unpack - Part %s too big", name);
    }
    // A part's faces must lie in one run, so the cache starts again from the front when the rest
    // is too short. If the cache held 1000 faces, a fill of 950 and a part of 80 would wrap. The
    // new generation makes the faces of all other parts stale without visiting them.
    if (cache.fill + triangleCount > kCollisionCacheFaces) {
        cache.fill = 0;
        ++cache.generation;
        debugPrint("Collision cache wrapped\n");
    }
    cachedFaces = &cache.faces[cache.fill];
    cacheGeneration = cache.generation;
    cache.fill += triangleCount;
    for (int32_t i = 0; i < triangleCount; ++i) {
        float* const corners[3] = {cachedFaces[i].a, cachedFaces[i].b, cachedFaces[i].c};
        for (int32_t k = 0; k < 3; ++k) {
            const int16_t* const v = &vertices[3 * triangles[3 * i + k]];
            // Packed coordinates are sixteenths of a unit relative to the room's origin: 40
            // becomes 2.5. A vertex can therefore lie from -2048 to just under 2048 units from the
            // origin on each axis.
            corners[k][0] = v[0] * 0.0625f + origin.x;
            corners[k][1] = v[1] * 0.0625f + origin.y;
            corners[k][2] = v[2] * 0.0625f + origin.z;
        }
        computeTriangleNormal(cachedFaces[i]);
    }
}

// Measures the unpacked faces, not the packed vertices, so unpack() must come directly before it.
// A part that was never unpacked is left with a cleared box. The result is in world space, because
// unpack() has added the origin.
void CRoom::CCollisionPart::computeBounds() {
    box.clear();
    if (cachedFaces == nullptr) {
        return;
    }
    for (int32_t i = 0; i < triangleCount; ++i) {
        box.addPoint(CVector{cachedFaces[i].a[0], cachedFaces[i].a[1], cachedFaces[i].a[2]});
        box.addPoint(CVector{cachedFaces[i].b[0], cachedFaces[i].b[1], cachedFaces[i].b[2]});
        box.addPoint(CVector{cachedFaces[i].c[0], cachedFaces[i].c[1], cachedFaces[i].c[2]});
    }
}

void CRoom::CCollisionPart::render() {
    if (cachedFaces == nullptr || triangleCount <= 0) {
        return;
    }
    // Limits the two arrays on the stack: 256 triangles need 768 vertices and as many indices,
    // which fit 16 bits easily.
    constexpr int32_t kBatch = 256;
    const float previous = CMini3D::alpha;
    CMini3D::setAlpha(0.3f);
    CMini3D::enableAlphaBlend();
    CMini3D::setRenderFlags(64);
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(192);
    SVertex vertices[3 * kBatch];
    uint16_t indices[3 * kBatch];
    int32_t count = 0;
    for (int32_t i = 0; i < triangleCount; ++i) {
        const SCollisionTriangle& face = cachedFaces[i];
        const float* const corners[3] = {face.a, face.b, face.c};
        for (int32_t k = 0; k < 3; ++k) {
            SVertex& v = vertices[3 * count + k];
            // The first three floats of a corner are its position; the fourth floats of a, b and c
            // together are the face normal, so all three vertices get the same one.
            v = {corners[k][0], corners[k][1], corners[k][2], face.a[3], face.b[3], face.c[3], 0.5f, 0.5f};
            indices[3 * count + k] = static_cast<uint16_t>(3 * count + k);
        }
        // Drawn whenever the arrays are full and then refilled from the front. 600 triangles go
        // out as 256, 256 and, after the loop, 88.
        if (++count == kBatch) {
            CMini3D::polyList(vertices, 3 * count, indices, count);
            count = 0;
        }
    }
    if (count > 0) {
        CMini3D::polyList(vertices, 3 * count, indices, count);
    }
    // CMini3D::alpha is shared state, so the caller's value is put back.
    CMini3D::setAlpha(previous);
}

bool CRoom::isVisible() const {
    return CMini3D::clipBox(box.min, box.max) != 0;
}

void CRoom::renderCollision() {
    for (int32_t i = 0; i < collisionPartCount; ++i) {
        CCollisionPart& part = collisionParts[i];
        // Each part is drawn straight after its own unpack(). Unpacking all parts first could wrap
        // the cache and overwrite faces before they were drawn.
        part.unpack(origin);
        if ((part.flags & kPartDisabled) == 0) {
            part.render();
        }
    }
}

CRoom::CRoom()
    : name{}, lightMap{kTextureRefTag, 0, ""}, secondTexture{kTextureRefTag, 0, ""}, outdoors(0), environment(1),
      renderPartCount(0), renderParts(nullptr), reserved(-1), collisionPartCount(0), collisionParts(nullptr),
      box{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, origin{0.0f, 0.0f, 0.0f}, portalDistance(0.0f), doorwayCount(0),
      doorwayList{}, adjacentRoomCount(0), adjacentRooms{}, visibilityCount(0), visibility{}, roomLightCount(0),
      roomLights{}, clipDoorway(-1), streamOffset(0), streamSize(0), streamBlock(0), holdFrames(0) {
}

CRoom::~CRoom() {
    free();
}

// Leaves the room empty but usable. Pointers and counts are cleared together, so a second call,
// such as the destructor's after an explicit free(), finds nothing left to release.
void CRoom::free() {
    delete[] renderParts;
    renderParts = nullptr;
    renderPartCount = 0;
    delete[] collisionParts;
    collisionParts = nullptr;
    collisionPartCount = 0;
    clipDoorway = -1;
    // Zero means that the room holds no heap block, so nothing is handed back.
    if (streamBlock != 0) {
        geometryHeap.free(streamBlock);
        streamBlock = 0;
    }
    holdFrames = 0;
    origin.zero();
}

// Drops the old parts first. Each count is set only once its array exists, so loops over the parts
// never see a count without storage behind it.
void CRoom::allocParts(const int32_t renderCount, const int32_t collisionCount) {
    delete[] renderParts;
    renderParts = nullptr;
    renderPartCount = 0;
    delete[] collisionParts;
    collisionParts = nullptr;
    collisionPartCount = 0;
    if (renderCount > 0) {
        renderParts = new (std::nothrow) CRenderPart[static_cast<size_t>(renderCount)];
        if (renderParts == nullptr) {
            FATAL_ERROR("%s", "Out of memory");
        }
        renderPartCount = renderCount;
    }
    if (collisionCount > 0) {
        collisionParts = new (std::nothrow) CCollisionPart[static_cast<size_t>(collisionCount)];
        if (collisionParts == nullptr) {
            FATAL_ERROR("%s", "Out of memory");
        }
        collisionPartCount = collisionCount;
    }
}

void CRoom::loadBinary(CInStream* const in) {
    const char* const section = "rooms";
    readTerminatedLevelName(in, name, kRoomNameSize, section);
    // Any non-zero value in the file becomes 1.
    outdoors = readLevelInt(in, section) != 0 ? 1 : 0;
    environment = readLevelInt(in, section);
    reserved = readLevelInt(in, section);
    readLevelTextureRef(in, lightMap, section);
    readLevelTextureRef(in, secondTexture, section);
    const int32_t renderCount = readLevelInt(in, section);
    const int32_t collisionCount = readLevelInt(in, section);
    // Checked before allocParts(), which treats a negative count as none and sets no upper limit
    // of its own.
    if (renderCount < 0 || renderCount > kMaxRoomParts || collisionCount < 0 || collisionCount > kMaxRoomParts) {
        corruptLevel(section);
    }
    allocParts(renderCount, collisionCount);
    for (int32_t i = 0; i < renderPartCount; ++i) {
        renderParts[i].loadBinary(in);
    }
    for (int32_t i = 0; i < collisionPartCount; ++i) {
        collisionParts[i].loadBinary(in);
    }
    // Visibility, light and adjacency lists go into fixed arrays, so readCount() checks their
    // lengths here. Their indices wait for validateLevel(), because later rooms, lights and
    // doorways are not loaded yet.
    visibilityCount = readCount(in, kMaxVisibilityEntries, section);
    for (int32_t i = 0; i < visibilityCount; ++i) {
        visibility[i].kind = readLevelInt(in, section);
        visibility[i].index = readLevelInt(in, section);
        visibility[i].parent = readLevelInt(in, section);
    }
    roomLightCount = readCount(in, kMaxRoomLights, section);
    for (int32_t i = 0; i < roomLightCount; ++i) {
        roomLights[i] = readLevelInt(in, section);
    }
    adjacentRoomCount = readCount(in, kMaxAdjacentRooms, section);
    for (int32_t i = 0; i < adjacentRoomCount; ++i) {
        adjacentRooms[i] = readLevelInt(in, section);
    }
    streamOffset = readLevelInt(in, section);
    streamSize = readLevelInt(in, section);
    // The origin comes last in the record, so neither computeBounds() nor unpack() may be used
    // before this point.
    readLevelVector(in, origin, section);
}

void CRoom::computeBounds() {
    box.clear();
    for (int32_t i = 0; i < renderPartCount; ++i) {
        CRenderPart& part = renderParts[i];
        // Render part boxes are relative to the origin and are moved into world space: a minimum x
        // of -5 in a room at x = 100 becomes 95. Collision boxes below are added as they stand,
        // without the origin.
        part.worldBox.min = part.box.min + origin;
        part.worldBox.max = part.box.max + origin;
        box.addBox(part.worldBox);
    }
    for (int32_t i = 0; i < collisionPartCount; ++i) {
        box.addBox(collisionParts[i].box);
    }
}

// Mode 1 enables the matching parts and mode 0 disables them; with any other mode nothing changes
// and the call only counts. The result is the number of matching render and collision parts,
// including those already in the wanted state.
int32_t CRoom::enablePartsByName(const char* const pattern, const int32_t mode) {
    int32_t count = 0;
    for (int32_t i = 0; i < renderPartCount; ++i) {
        CRenderPart& part = renderParts[i];
        if (matchWildcard(pattern, part.name, 0) == 0) {
            continue;
        }
        ++count;
        if (mode == 1) {
            part.flags &= ~kPartDisabled;
        } else if (mode == 0) {
            part.flags |= kPartDisabled;
        }
    }
    for (int32_t i = 0; i < collisionPartCount; ++i) {
        CCollisionPart& part = collisionParts[i];
        if (matchWildcard(pattern, part.name, 0) == 0) {
            continue;
        }
        ++count;
        const bool disabled = (part.flags & kPartDisabled) != 0;
        // Acts only on a real change. The exclusive-or below would otherwise flip a part out of
        // the wanted state, and actors near it would be alerted for nothing.
        if ((mode == 1 && disabled) || (mode == 0 && !disabled)) {
            part.flags ^= kPartDisabled;
            const CVector centre = (part.box.min + part.box.max) * 0.5f;
            gPortalSet.alertActorsInSphere(centre, part.box.getRadius());
        }
    }
    return count;
}

// Unlike enablePartsByName(), this alerts no actors.
void CRoom::enableAllParts() {
    for (int32_t i = 0; i < renderPartCount; ++i) {
        renderParts[i].flags &= ~kPartDisabled;
    }
    for (int32_t i = 0; i < collisionPartCount; ++i) {
        collisionParts[i].flags &= ~kPartDisabled;
    }
    portalDistance = 0.0f;
}

void CRoom::cacheTextures() {
    // An empty name means that the room has no such texture, so the cache is not asked for it.
    if (lightMap.name[0] != '\0') {
        selectTexture(&lightMap, 0);
    }
    if (secondTexture.name[0] != '\0') {
        selectTexture(&secondTexture, 0);
    }
}

void CRoom::getMemoryUsage(int32_t* const streamed, int32_t* const fixed) const {
    int32_t data = 0;
    for (int32_t i = 0; i < renderPartCount; ++i) {
        data += renderParts[i].packet.dataSize;
    }
    size_t size = sizeof(CRoom) + sizeof(CRenderPart) * static_cast<size_t>(renderPartCount);
    for (int32_t i = 0; i < collisionPartCount; ++i) {
        // Six bytes for each vertex, three int16 coordinates, and six for each triangle, three
        // uint16 indices. 100 vertices and 50 triangles add 900 bytes to the part's own size.
        size += sizeof(CCollisionPart) + 6 * static_cast<size_t>(collisionParts[i].vertexCount) +
                6 * static_cast<size_t>(collisionParts[i].triangleCount);
    }
    *streamed = data;
    *fixed = static_cast<int32_t>(size);
}

// Returns the doorway's slot in this room's list. A doorway already listed keeps its slot, so one
// that has this room on both sides is entered once although buildAdjacency() adds it twice.
int32_t CRoom::addDoorway(const int32_t doorway) {
    for (int32_t i = 0; i < doorwayCount; ++i) {
        if (doorwayList[i] == doorway) {
            return i;
        }
    }
    if (doorwayCount >= kMaxRoomDoorways) {
        FATAL_ERROR("Too many adjacent doorways in room %s", name);
    }
    doorwayList[doorwayCount] = doorway;
    return doorwayCount++;
}

// Module routines.

float snapToGrid(const float x) {
    // Rounds to the nearest 1/64: 0.51 becomes 32.64, then 33, and so 0.515625. A value exactly
    // between two steps goes to the higher one, for negative numbers as well.
    return std::floor(x * 64.0f + 0.5f) / 64.0f;
}

CVector& snapVectorToGrid(CVector& v) {
    v.x = snapToGrid(v.x);
    v.y = snapToGrid(v.y);
    v.z = snapToGrid(v.z);
    return v;
}

void snapModelToGrid(CSimpleModel* const model) {
    if (model == nullptr || model->vertices == nullptr) {
        return;
    }
    for (int32_t i = 0; i < model->vertexCount; ++i) {
        SVertex& v = model->vertices[i];
        v.x = snapToGrid(v.x);
        v.y = snapToGrid(v.y);
        v.z = snapToGrid(v.z);
    }
    model->optimizedState = 0;
}

void snapModelListToGrid(CSimpleModel** const models, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        snapModelToGrid(models[i]);
    }
}

const char* roomEnvironmentName(const int32_t environment) {
    static const char* const names[] = {"InsideTight", "Inside", "InsideLarge", "Outside", "OutsideLarge"};
    // The limit of 5 must match the number of names; the test comes first, so an unknown value
    // never indexes the table.
    return environment >= 0 && environment < 5 ? names[environment] : "???";
}

// The portal set.

CPortalSet::CPortalSet() {
    const float root = std::sqrt(3.0f);
    if (root > 0.0f) {
        // Dividing by the square root of 3 gives the direction unit length: each component is
        // about -0.577, and its square is one third. loadBody() replaces it with the level's own.
        sunDirection.set(-1.0f / root, -1.0f / root, -1.0f / root);
    } else {
        sunDirection.zero();
    }
    bounds.clear();
    clearPathGraph();
}

CPortalSet::~CPortalSet() {
    free();
}

// Brings the set back to an empty level and may be called repeatedly, since the pointers are
// nulled and the counts zeroed. Streaming is switched off first, while the rooms still exist.
void CPortalSet::freeLevel(const bool fullRoomCleanUp) {
    setStreaming(false);
    for (CRoom*& room : rooms) {
        if (room != nullptr) {
            // The room's destructor calls free() too, so the rooms end up released with either
            // setting; after an explicit call the second one finds nothing to do.
            if (fullRoomCleanUp) {
                room->free();
            }
            delete room;
            room = nullptr;
        }
    }
    visibleLightCount = 0;
    wantedRoomCount = 0;
    activeLightCount = 0;
    roomCount = 0;
    delete[] lights;
    lights = nullptr;
    delete[] doorways;
    doorways = nullptr;
    lightCount = 0;
    doorwayCount = 0;
    materialCount = 0;
    clearPathGraph();
    freeBsp(this);
    // The particles were made for this level's count; the next level makes its own when cached.
    freeFogParticles();
}

void CPortalSet::free() {
    freeLevel(false);
}

void CPortalSet::release() {
    freeLevel(true);
}

// Drops the rooms alone, for allocMemory(); lights, doorways and the path graph stay as they are.
void CPortalSet::freeRooms() {
    for (CRoom*& room : rooms) {
        delete room;
        room = nullptr;
    }
    roomCount = 0;
}

void CPortalSet::load(const char* const name) {
    debugPrintf("CPortalSet::load(%s)\n", name);
    CInStreamFile in;
    resetTextureCache();
    char fileName[kMaxPath];
    std::snprintf(fileName, sizeof(fileName), "%s", name);
    // Whatever extension the caller gives, the .bst file is opened: "town.max" loads "town.bst".
    // If it cannot be opened the load ends in a fatal error, with no other format tried.
    changeExtension(fileName, "bst");
    if (in.open("models", fileName, 1) == 0) {
        FATAL_ERROR("Can't load %s\n", fileName);
    }
    debugPrintf("Binary file found - loading %s\n", fileName);
    // Set before any level data is read, so that fatal messages name this file, and reset after
    // the load so that later ones do not blame it.
    setLevelFileName(fileName);
    const CFatalFileScope reading("models", fileName);
    loadBinary(&in);
    setLevelFileName(nullptr);
}

void CPortalSet::loadBinary(CInStream* const in) {
    freeLevel(false);
    // The version is the first word and is checked before anything else is read, as the layout
    // that follows depends on it.
    if (readLevelInt(in, "version") != kBstVersion) {
        FATAL_ERROR("%s", "Wrong .BST version");
    }
    loadBody(in);
    // The file holds the headers of all packets first and then the data of all packets, each in
    // room and part order. The two passes therefore cannot be merged into one loop.
    for (int32_t r = 0; r < roomCount; ++r) {
        for (int32_t p = 0; p < rooms[r]->renderPartCount; ++p) {
            rooms[r]->renderParts[p].packet.loadBinary(in);
        }
    }
    for (int32_t r = 0; r < roomCount; ++r) {
        for (int32_t p = 0; p < rooms[r]->renderPartCount; ++p) {
            rooms[r]->renderParts[p].packet.loadData(in);
        }
    }
}

// count must not exceed the size of the rooms array; loadBody() makes sure of it through
// readCount(). roomCount is set last, when all the rooms exist.
void CPortalSet::allocMemory(const int32_t count) {
    freeRooms();
    for (int32_t i = 0; i < count; ++i) {
        rooms[i] = new (std::nothrow) CRoom;
        if (rooms[i] == nullptr) {
            FATAL_ERROR("%s", "CPortalSet::allocMemory - out of it");
        }
    }
    roomCount = count;
}

void CPortalSet::allocLightMemory(const int32_t count) {
    // An array left by an earlier body read is dropped rather than leaked.
    delete[] lights;
    // A count of 0 still allocates an empty array, which is not null, so a null result here always
    // means failure. allocDoorwayMemory() differs: it leaves doorways null for a count of 0.
    lights = new (std::nothrow) CPortalLight[static_cast<size_t>(count > 0 ? count : 0)];
    if (lights == nullptr) {
        FATAL_ERROR("%s", "CPortalSet::allocLightMemory - Out of memory");
    }
}

void CPortalSet::allocDoorwayMemory(const int32_t count) {
    delete[] doorways;
    doorways = nullptr;
    if (count > 0) {
        doorways = new (std::nothrow) SDoorway[static_cast<size_t>(count)];
        if (doorways == nullptr) {
            FATAL_ERROR("%s", "CPortalSet::allocDoorwayMemory - Out of memory");
        }
    }
}

// Reads the sections in the file's fixed order, then checks them, then builds what is derived from
// them. section is changed along the way so that a failure names the part being read.
void CPortalSet::loadBody(CInStream* const in) {
    const char* section = "header";
    ambient = readLevelFloat(in, section);
    readLevelVector(in, sunDirection, section);
    for (int32_t& c : sunColour) {
        c = readLevelInt(in, section);
    }
    fogEnabled = readLevelInt(in, section);
    for (int32_t& c : fogColour) {
        c = readLevelInt(in, section);
    }
    fogNear = readLevelFloat(in, section);
    fogFar = readLevelFloat(in, section);
    volumetricFog = readLevelInt(in, section);
    fogParticleCount = readLevelInt(in, section);
    fogParticleSize = readLevelFloat(in, section);
    fogParticleDensity = readLevelFloat(in, section);
    readLevelVector(in, fogDrift, section);
    waterPresent = readLevelInt(in, section);
    waterLevel = readLevelFloat(in, section);
    for (int32_t& c : waterColour) {
        c = readLevelInt(in, section);
    }
    waterOpacity = readLevelFloat(in, section);
    // Target and ramp start level with the value just loaded, so no change of ambient light begun
    // in an earlier level carries on into this one.
    ambientTarget = ambient;
    ambientRamp = 0.0f;
    setFog(fogColour[0], fogColour[1], fogColour[2], fogNear, fogFar, 0.0f);

    section = "materials";
    materialCount = readCount(in, kMaxMaterials, section);
    for (int32_t i = 0; i < materialCount; ++i) {
        // Each record is taken whole first, so that a short file is reported as the level's.
        uint8_t record[kMaterialBinarySize];
        if (!readBytes(*in, record, kMaterialBinarySize)) {
            truncatedLevel(section);
        }
        CInStreamMemory recordStream(record, kMaterialBinarySize);
        materials[i].readBinary(&recordStream);
        fixupLoadedWord(&materials[i].transparentPass);
    }

    section = "rooms";
    // Kept in a local until checked; allocMemory() frees the old rooms and sets roomCount itself.
    const int32_t rooms_ = readCount(in, kMaxRooms, section);
    visibleLightCount = 0;
    wantedRoomCount = 0;
    activeLightCount = 0;
    allocMemory(rooms_);
    debugPrintf("Loading %d rooms\n", roomCount);
    for (int32_t r = 0; r < roomCount; ++r) {
        CRoom& room = *rooms[r];
        room.loadBinary(in);
        // Needs the parts' boxes and the origin, so it follows the room's whole record.
        room.computeBounds();
        for (int32_t p = 0; p < room.renderPartCount; ++p) {
            // A disabled bit stored in the file does not survive loading: all parts begin enabled.
            room.renderParts[p].flags &= ~kPartDisabled;
        }
        for (int32_t p = 0; p < room.collisionPartCount; ++p) {
            room.collisionParts[p].flags &= ~kPartDisabled;
        }
        room.portalDistance = 0.0f;
    }

    section = "lights";
    lightCount = readCount(in, kMaxLevelLights, section);
    allocLightMemory(lightCount);
    debugPrintf("Loading %d lights\n", lightCount);
    for (int32_t i = 0; i < lightCount; ++i) {
        lights[i].loadBinary(in);
    }

    section = "doorways";
    doorwayCount = readCount(in, kMaxLevelDoorways, section);
    allocDoorwayMemory(doorwayCount);
    debugPrintf("Doorway count : %d\n", doorwayCount);
    for (int32_t i = 0; i < doorwayCount; ++i) {
        readDoorway(in, doorways[i]);
    }

    loadBspBinary(this, in);
    loadPathGraphBinary(in);
    // Must come after the last section and before buildAdjacency(), which uses the doorways' room
    // numbers as indices without testing them.
    validateLevel();
    buildAdjacency();
    computeBounds();
    resetRoomState();
}

// Every index the file gives is checked once all sections are in, before anything uses it.
void CPortalSet::validateLevel() {
    for (int32_t r = 0; r < roomCount; ++r) {
        const CRoom& room = *rooms[r];
        for (int32_t p = 0; p < room.renderPartCount; ++p) {
            const int32_t material = room.renderParts[p].material;
            // -1 is accepted as well as the numbers of loaded materials.
            if (material < -1 || material >= materialCount) {
                corruptLevel("rooms");
            }
        }
        for (int32_t e = 0; e < room.visibilityCount; ++e) {
            const SVisibilityEntry& entry = room.visibility[e];
            // A parent must be an earlier entry or -1, so entry 0 can have only -1 and entry 3 can
            // have -1 to 2. This rules out loops in the chain of parents, and one forward pass
            // meets each parent before its children.
            if (entry.parent < -1 || entry.parent >= e) {
                corruptLevel("rooms");
            }
            // The index of a kind 0 entry is a doorway number and that of a kind 1 entry is a room
            // number, so each has its own limit.
            if ((entry.kind == 0 && (entry.index < 0 || entry.index >= doorwayCount)) ||
                (entry.kind == 1 && (entry.index < 0 || entry.index >= roomCount))) {
                corruptLevel("rooms");
            }
        }
        for (int32_t i = 0; i < room.roomLightCount; ++i) {
            if (room.roomLights[i] < 0 || room.roomLights[i] >= lightCount) {
                corruptLevel("rooms");
            }
        }
        for (int32_t i = 0; i < room.adjacentRoomCount; ++i) {
            if (room.adjacentRooms[i] < 0 || room.adjacentRooms[i] >= roomCount) {
                corruptLevel("rooms");
            }
        }
    }
    for (int32_t i = 0; i < lightCount; ++i) {
        for (int32_t k = 0; k < lights[i].roomCount; ++k) {
            if (lights[i].rooms[k] < 0 || lights[i].rooms[k] >= roomCount) {
                corruptLevel("lights");
            }
        }
    }
    for (int32_t i = 0; i < doorwayCount; ++i) {
        const SDoorway& d = doorways[i];
        // Both sides of a doorway must be real rooms, and vertexCount must fit the fixed polygon
        // array.
        if (d.vertexCount < 0 || d.vertexCount > kMaxDoorwayVertices || d.roomA < 0 || d.roomA >= roomCount ||
            d.roomB < 0 || d.roomB >= roomCount) {
            corruptLevel("doorways");
        }
    }
    for (int32_t i = 0; i < gBspNodeCount; ++i) {
        if (gBspNodes[i].leafRoom >= roomCount) {
            corruptLevel("BSP");
        }
    }
}

// Fills each room's doorwayList from the doorways. The counts are zeroed first so that a repeated
// call rebuilds the lists and does not extend them. adjacentRooms is separate: it comes from the
// file and is not touched here.
void CPortalSet::buildAdjacency() {
    for (int32_t r = 0; r < roomCount; ++r) {
        rooms[r]->doorwayCount = 0;
    }
    for (int32_t i = 0; i < doorwayCount; ++i) {
        rooms[doorways[i].roomA]->addDoorway(i);
        rooms[doorways[i].roomB]->addDoorway(i);
    }
}

void CPortalSet::computeBounds() {
    bounds.clear();
    for (int32_t r = 0; r < roomCount; ++r) {
        const CRoom& room = *rooms[r];
        // A room without parts has only a cleared box, which describes no real space and must not
        // be added to the level's bounds.
        if (room.renderPartCount > 0 || room.collisionPartCount > 0) {
            bounds.addPoint(room.box.min);
            bounds.addPoint(room.box.max);
        }
    }
}

// Returns rooms, lights and the path search to their starting state without reading the level
// again.
void CPortalSet::resetRoomState() {
    for (int32_t r = 0; r < roomCount; ++r) {
        rooms[r]->enableAllParts();
    }
    for (int32_t i = 0; i < lightCount; ++i) {
        lights[i].enabled = 1;
    }
    resetPathSearch();
}

void CPortalSet::cacheTextures() {
    debugPrint("CPortalSet::cache() {\n");
    for (int32_t i = 0; i < materialCount; ++i) {
        materials[i].cacheTextures();
    }
    for (int32_t r = 0; r < roomCount; ++r) {
        rooms[r]->cacheTextures();
    }
    // The first name decides for the whole sky: if it is empty, none of the five is selected.
    if (gSkyTextures[0].name[0] != '\0') {
        for (STextureRef& sky : gSkyTextures) {
            selectTexture(&sky, 0);
        }
    }
    selectTexture(&gMoonTexture, 0);
    selectTexture(&gFogParticleTexture, 0);
    for (STextureRef& aura : gAuraTextures) {
        selectTexture(&aura, 0);
    }
    debugPrint("} CPortalSet::cache()\n");
}

// Prepares a loaded level for play. The order matters: the fog count is settled before the
// particles are made, and the heap is set up before streaming is switched on at the end. uncache()
// undoes it.
void CPortalSet::cache() {
    cacheTextures();
    const char* const setName = gMission.getCurrentSetName();
    if (volumetricFog != 0) {
        // These two sets use a fixed count whatever the file says. Elsewhere 4000 is only a
        // ceiling: 6000 becomes 4000, while 1500 stays.
        if (sameName(setName, "LA_CHURCH")) {
            fogParticleCount = 4000;
        } else if (sameName(setName, "LA_SWAMP")) {
            fogParticleCount = 2000;
        } else if (fogParticleCount > 4000) {
            fogParticleCount = 4000;
        }
    }
    volumetricFogOff = 0;
    std::memset(roomSeen, 0, sizeof(roomSeen));
    // The heap's size setting is 0: the heap spans an empty range past the aligned base.
    constexpr int32_t kGeometryHeapSize = 0;
    gGeometryHeapMemory = CRenderPacket::allocPacketMemory(kGeometryHeapSize + 4);
    // Rounds up to a multiple of 4: an address ending in 1 moves on by 3. The 4 bytes added to the
    // allocation cover the largest move.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(gGeometryHeapMemory) + 3) & ~static_cast<uintptr_t>(3);
    geometryHeap.init(base, kGeometryHeapSize, 4, kMaxRooms);
    debugPrintf("PORTAL: Geometry heap initialized, %d bytes @ address %p\n", kGeometryHeapSize,
                reinterpret_cast<void*>(base));
    visibleLightCount = 0;
    wantedRoomCount = 0;
    activeLightCount = 0;
    cached = true;
    // The normal value is set before the names are compared, so a setting made for an earlier set
    // does not carry over. gBumpStrength is handled in the same way below.
    gStarsEnabled = 1;
    for (const char* temple : {"AR_TEMPLE_1", "AR_TEMPLE_2", "AR_TEMPLE_3", "AR_TEMPLE_4", "AR_TEMPLE_5"}) {
        if (sameName(setName, temple)) {
            gStarsEnabled = 0;
        }
    }
    gBumpStrength = 0.38f;
    if (sameName(setName, "DE_C1BROKENFRONT_A") || sameName(setName, "DE_C1BROKENFRONT_B")) {
        gBumpStrength = 0.01f;
    }
    if (volumetricFog != 0) {
        createFogParticles();
    }
    createStars();
    if (waterPresent != 0) {
        setupWater();
    }
    setStreaming(true);
    debugPrint("PORTAL: initted scene OK\n");
}

void CPortalSet::uncache() {
    cached = false;
    gWater->release();
    freeFogParticles();
    // Streaming stops before the heap is released, and the heap is released before the memory
    // under it is freed.
    setStreaming(false);
    geometryHeap.release();
    if (gGeometryHeapMemory != nullptr) {
        CRenderPacket::freePacketMemory(gGeometryHeapMemory);
        // Nulled so that a second call does not free the block again.
        gGeometryHeapMemory = nullptr;
    }
}

// Ignores case and compares at most kRoomNameSize characters. If several rooms share a name, the
// lowest number wins; -1 means no match.
int32_t CPortalSet::findRoomByName(const char* const name) const {
    for (int32_t r = 0; r < roomCount; ++r) {
        if (::strncasecmp(rooms[r]->name, name, kRoomNameSize) == 0) {
            return r;
        }
    }
    return -1;
}

int32_t CPortalSet::findLightByName(const char* const name) const {
    for (int32_t i = 0; i < lightCount; ++i) {
        if (::strncasecmp(lights[i].name, name, kLightNameSize) == 0) {
            return i;
        }
    }
    return -1;
}

bool CPortalSet::isRoomVisible(const int32_t room) const {
    // The range is tested first, so callers may pass -1 or a number left from a larger level
    // without reading outside roomVisible.
    return room >= 0 && room < roomCount && roomVisible[room] != 0;
}

bool CPortalSet::canSeeRoom(const int32_t from, const int32_t to) const {
    if (from < 0 || from >= roomCount) {
        return false;
    }
    // A room sees itself, even if its own list does not name it.
    if (from == to) {
        return true;
    }
    const CRoom& room = *rooms[from];
    for (int32_t e = 0; e < room.visibilityCount; ++e) {
        // Looks in the visibility list stored with the level, not in the current roomVisible flags
        // that isRoomVisible() reads. Only kind 1 entries are compared, because the index of a
        // kind 0 entry is a doorway and could equal to by chance.
        if (room.visibility[e].kind == 1 && room.visibility[e].index == to) {
            return true;
        }
    }
    return false;
}

bool CPortalSet::isPartHidden(const int32_t room, const int32_t part) const {
    // Numbers that name no room or part answer false, so "not hidden" does not prove that the part
    // exists.
    if (room < 0 || part < 0 || room >= roomCount || rooms[room] == nullptr) {
        return false;
    }
    const CRoom& r = *rooms[room];
    if (part >= r.collisionPartCount || r.collisionParts == nullptr) {
        return false;
    }
    return (r.collisionParts[part].flags & kPartDisabled) != 0;
}

bool CPortalSet::isRoomAdjacent(const int32_t room, const int32_t other) const {
    if (room < 0 || room >= roomCount) {
        return false;
    }
    // Only this room's own list is searched, so the answer for the two rooms swapped round can
    // differ if the file lists the link on one side. An other that is out of range simply matches
    // nothing.
    for (int32_t i = 0; i < rooms[room]->adjacentRoomCount; ++i) {
        if (rooms[room]->adjacentRooms[i] == other) {
            return true;
        }
    }
    return false;
}
