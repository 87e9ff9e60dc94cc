// Wanted rooms, active lights, room residency and the memory reports.
#include "core/actors/mission.h"
#include "core/world/portal.h"
#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "support/COutStream.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// One direction each way along the three axes, so that six views from one point look out to its
// front, back, sides, top and bottom.
const CVector kAxisViews[6] = {{1.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                               {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, -1.0f}};

void formatBytes(const int64_t bytes, char* const out, const size_t size) {
    gEditorTools->formatByteSize(static_cast<double>(bytes), out, size);
}

}  // namespace

// Gives back the vertex buffers of the render parts first, then the room's heap block. A zero
// streamBlock stands for no block, so a second call frees and reports nothing.
void CRoom::releaseStreamedData() {
    for (int32_t i = 0; i < renderPartCount; ++i) {
        renderParts[i].packet.freeVertexBuffer();
    }
    if (streamBlock != 0) {
        debugPrintf("PORTAL: Freeing room %s\n", name);
        geometryHeap.free(streamBlock);
        streamBlock = 0;
    }
    holdFrames = 0;
}

void CPortalSet::setStreaming(bool) {
    // The streaming mode is not built: the level's geometry stays loaded whole.
    streamingOn = 0;
}

// Builds the wanted rooms as the union of what findVisibleRooms reports for six views from each
// hero, then the active lights from those rooms. The viewport, camera and visible room list of the
// last view are left behind, so drawing must set up its own view afterwards. The last argument is
// ignored.
void CPortalSet::updateStreaming(const int32_t heroCount, const CVector* const heroPositions, bool) {
    for (int32_t r = 0; r < roomCount; ++r) {
        if (rooms[r]->holdFrames > 0) {
            --rooms[r]->holdFrames;
        }
    }
    std::memset(roomSeen, 0, sizeof roomSeen);
    // Flags rather than a list, because the same room turns up in several views and for several
    // heroes; each is listed once below.
    uint8_t wanted[kMaxRooms] = {};
    for (int32_t h = 0; h < heroCount; ++h) {
        const CVector& p = heroPositions[h];
        for (const CVector& direction : kAxisViews) {
            // The square viewport is also the clip rectangle for doorways without a parent
            // doorway, since clipToView reads it back.
            CMini3D::setViewport(0.0f, 0.0f, 480.0f, 480.0f);
            CMini3D::setCameraPosition(p);
            CMini3D::setProjectionScale(1.0f);
            CVector angles;
            directionToAngles(angles, direction);
            CMini3D::setCameraAngles(angles);
            CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
            findVisibleRooms(&p);
            // findVisibleRooms starts its list afresh on each call, so the result has to be
            // gathered before the next direction.
            for (int32_t v = 0; v < visibleRoomCount; ++v) {
                wanted[visibleRooms[v]] = 1;
            }
        }
    }
    // In this set each room counts as wanted, whatever the views found. Flags past roomCount do no
    // harm, as the loop below stops there.
    if (strcasecmp(gMission.getCurrentSetName(), "DE_C3DOME") == 0) {
        std::memset(wanted, 1, sizeof wanted);
    }
    wantedRoomCount = 0;
    // One mark per light removes duplicates where rooms share a light, and leaves the active list
    // in ascending order. A negative lightCount gives an empty vector.
    std::vector<uint8_t> lightMarks(static_cast<size_t>(lightCount > 0 ? lightCount : 0), 0);
    for (int32_t r = 0; r < roomCount; ++r) {
        if (wanted[r] == 0) {
            continue;
        }
        wantedRooms[wantedRoomCount++] = r;
        const CRoom& room = *rooms[r];
        for (int32_t l = 0; l < room.roomLightCount; ++l) {
            lightMarks[static_cast<size_t>(room.roomLights[l])] = 1;
        }
    }
    // The list holds 256 lights; marked lights past that are dropped for the frame.
    activeLightCount = 0;
    for (int32_t l = 0; l < lightCount && activeLightCount < kMaxActiveLights; ++l) {
        if (lightMarks[static_cast<size_t>(l)] != 0) {
            activeLights[activeLightCount++] = l;
        }
    }
}

// wantedRooms holds only numbers from 0 up, so a negative answer from findRoom, for a point
// outside the rooms, gives false.
bool CPortalSet::isPointInWantedRoom(const CVector& point) const {
    const int32_t room = findRoom(point);
    for (int32_t i = 0; i < wantedRoomCount; ++i) {
        if (wantedRooms[i] == room) {
            return room >= 0;
        }
    }
    return false;
}

void CPortalSet::getMemoryStats(char* const out, const size_t outSize) const {
    int64_t streamed = 0;
    // The static total starts with the portal set object itself, so it is not zero even without
    // rooms.
    int64_t fixed = sizeof(CPortalSet);
    for (int32_t r = 0; r < roomCount; ++r) {
        int32_t s = 0;
        int32_t f = 0;
        rooms[r]->getMemoryUsage(&s, &f);
        streamed += s;
        fixed += f;
    }
    char streamedText[32];
    char fixedText[32];
    formatBytes(streamed, streamedText, sizeof streamedText);
    formatBytes(fixed, fixedText, sizeof fixedText);
    std::snprintf(out, outSize, "%d rooms, %s streamed, %s static", roomCount, streamedText, fixedText);
}

// Prints one row per room and a total. The RP and CD columns are the counts of render parts and
// collision parts. The total's static column also includes the CPortalSet object, so it is larger
// than the sum of the rows above.
void CPortalSet::dumpRoomMemory(COutStream* const out) const {
    out->printf("%-40s %12s %12s %12s  RP  CD\n", "Room", "Streamed", "Static", "Total");
    int64_t streamed = 0;
    int64_t fixed = sizeof(CPortalSet);
    int32_t renderParts = 0;
    int32_t collisionParts = 0;
    char a[32];
    char b[32];
    char c[32];
    for (int32_t r = 0; r < roomCount; ++r) {
        const CRoom& room = *rooms[r];
        int32_t s = 0;
        int32_t f = 0;
        room.getMemoryUsage(&s, &f);
        formatBytes(s, a, sizeof a);
        formatBytes(f, b, sizeof b);
        // Widened before the addition, because the sum of two 32-bit sizes may not fit in 32 bits.
        formatBytes(static_cast<int64_t>(s) + f, c, sizeof c);
        out->printf("%-40s %12s %12s %12s %3d %3d\n", room.name, a, b, c, room.renderPartCount,
                    room.collisionPartCount);
        streamed += s;
        fixed += f;
        renderParts += room.renderPartCount;
        collisionParts += room.collisionPartCount;
    }
    out->printf("-----------------------\n");
    formatBytes(streamed, a, sizeof a);
    formatBytes(fixed, b, sizeof b);
    formatBytes(streamed + fixed, c, sizeof c);
    out->printf("%-40s %12s %12s %12s %3d %3d\n", "total", a, b, c, renderParts, collisionParts);
}
