// Doorway tests, the per-view visibility pass, actor visibility and the portal distance.
#include "core/actors/actor.h"
#include "core/world/portal.h"
#include "engine/CMini3D.h"
#include "engine/SWorkVertex.h"
#include "engine/vertexFormats.h"
#include "shape/CEditorTools.h"

#include <cmath>
#include <cstring>

namespace {

// Takes the place of the fog end when fog is off, which in practice switches off the far test in
// clipToView.
constexpr float kFarUnlimited = 1e30f;
// Depth at which screen corners are turned back into world points. The doorway planes also run
// through the camera, so the choice of depth does not tilt them.
constexpr float kPlaneDepth = 4.0f;
constexpr float kMinimumActorPixels = 5.0f;
// Distance of a room no spread has reached. Spreading only lowers distances, so a room whose path
// is 9000 or longer keeps this value too.
constexpr float kUnreachedDistance = 9000.0f;
constexpr int32_t kDistanceQueueSize = kMaxRooms;

CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A vector without length comes back as zero instead of being divided by zero. A doorway plane
// built from it has normal 0 and distance 0, and then rejects no sphere or box.
CVector unit(const CVector& v) {
    const float length = v.length();
    if (length <= 0.0f) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    return v * (1.0f / length);
}

CVector unprojectCorner(const float x, const float y) {
    const float screen[3] = {x, y, kPlaneDepth};
    float out[3];
    CMini3D::unproject(screen, out);
    return CVector{out[0], out[1], out[2]};
}

}  // namespace

// Projects the polygon, shrinks it to a screen rectangle within the parent's rectangle or the
// viewport, and builds four side planes from the camera through that rectangle. Returns false when
// nothing of the doorway can be seen; the planes are then left as they were, so they must not be
// used for this view. A parent has to be clipped earlier in the same view, as its screenRect is
// read here.
bool SDoorway::clipToView(const SDoorway* const parent) {
    float clip[4];  // left, top, right, bottom
    if (parent != nullptr) {
        std::memcpy(clip, parent->screenRect, sizeof clip);
    } else {
        CMini3D::getViewport(&clip[0], &clip[1], &clip[2], &clip[3]);
    }
    // The rectangle starts inside out, left at the clip's right edge and so on, so the first
    // vertex in range sets both sides. With a clip of 0 to 480 and vertices at x 100 and 600, left
    // and right both become 100; the vertex at 600 only sets code 2, which later moves right to
    // 480.
    screenRect[0] = clip[2];
    screenRect[1] = clip[3];
    screenRect[2] = clip[0];
    screenRect[3] = clip[1];

    const float farLimit = CMini3D::fogEnabled != 0 ? CMini3D::fogEnd : kFarUnlimited;
    // A record from the file may claim more vertices than the polygon holds.
    const int32_t count = vertexCount < 0 ? 0 : (vertexCount > kMaxDoorwayVertices ? kMaxDoorwayVertices : vertexCount);
    // A bit survives in andCodes only if each vertex sets it. Without vertices it starts at 0x3F,
    // so an empty doorway is rejected below.
    uint32_t andCodes = count > 0 ? 0xFFFFFFFFu : 0x3Fu;
    uint32_t orCodes = 0;
    for (int32_t i = 0; i < count; ++i) {
        SWorkVertex v{};
        CMini3D::projectPoint(polygon[i], &v);
        uint32_t code = 0;
        // Code bits: 1 left, 2 right, 4 below, 8 above, 0x10 at or behind the camera, 0x20 beyond
        // the far limit. A vertex behind the camera can set opposite bits together: x 0 and z -1
        // gives both left and right, which opens the rectangle to both clip edges.
        if (-v.z > v.x) {
            code |= 1;
        }
        if (v.x > v.z) {
            code |= 2;
        }
        if (-v.z > v.y) {
            code |= 4;
        }
        if (v.y > v.z) {
            code |= 8;
        }
        if (v.z <= 0.0f) {
            code |= 0x10;
        }
        if (v.z > farLimit) {
            code |= 0x20;
        }
        // Only points in front of the camera may be divided by z. Screen y grows downwards, so a
        // value under clip[1] is above the rectangle and one over clip[3] is below it.
        if (v.z > 0.0f) {
            const float sx = CMini3D::viewportCentreX + CMini3D::viewportHalfWidth * v.x / v.z;
            const float sy = CMini3D::viewportCentreY + CMini3D::viewportNegHalfHeight * v.y / v.z;
            // The tests on v.x and v.y cover the full view; these cover the parent's rectangle,
            // which may be narrower. A doorway in view but wholly to one side of its parent is
            // rejected through these bits.
            if (sx < clip[0]) {
                code |= 1;
            } else if (sx > clip[2]) {
                code |= 2;
            } else {
                screenRect[0] = std::fmin(screenRect[0], sx);
                screenRect[2] = std::fmax(screenRect[2], sx);
            }
            if (sy < clip[1]) {
                code |= 8;
            } else if (sy > clip[3]) {
                code |= 4;
            } else {
                screenRect[1] = std::fmin(screenRect[1], sy);
                screenRect[3] = std::fmax(screenRect[3], sy);
            }
        }
        andCodes &= code;
        orCodes |= code;
    }
    // A bit shared by each vertex means the polygon lies wholly beyond that one side. Vertices off
    // different sides leave no common bit, since the polygon may still cross the view.
    if (andCodes != 0) {
        return false;
    }
    // With a vertex past a side, the polygon may reach that edge, so the rectangle is opened up to
    // it. This can make it larger than the true outline but does not cut away a visible part.
    if ((orCodes & 1) != 0) {
        screenRect[0] = clip[0];
    }
    if ((orCodes & 2) != 0) {
        screenRect[2] = clip[2];
    }
    if ((orCodes & 8) != 0) {
        screenRect[1] = clip[1];
    }
    if ((orCodes & 4) != 0) {
        screenRect[3] = clip[3];
    }
    // Also catches a rectangle still inside out because no vertex or edge code filled it in.
    if (screenRect[0] >= screenRect[2] || screenRect[1] >= screenRect[3]) {
        return false;
    }

    CVector camera;
    CMini3D::getCameraPosition(camera);
    const CVector corners[4] = {
        unprojectCorner(screenRect[0], screenRect[1]),  // top-left
        unprojectCorner(screenRect[2], screenRect[1]),  // top-right
        unprojectCorner(screenRect[2], screenRect[3]),  // bottom-right
        unprojectCorner(screenRect[0], screenRect[3]),  // bottom-left
    };
    // Each plane holds the camera and two neighbouring corners. The order of the corners decides
    // which way the normals face: isSphereInside and isBoxInside take dot(normal, p) >= distance
    // as the inner side, so reversing it would turn the tests round.
    for (int32_t i = 0; i < 4; ++i) {
        const CVector& first = corners[i];
        const CVector& second = corners[(i + 1) % 4];
        planeNormal[i] = unit(cross(first - second, camera - second));
        planeDistance[i] = dot(planeNormal[i], first);
    }
    return true;
}

// True unless the sphere lies wholly outside one side plane. A sphere near a corner can pass while
// missing the opening, and depth is not tested: there is no near or far plane here. Needs planes
// from a clipToView that returned true for the current view.
bool SDoorway::isSphereInside(const CVector& centre, const float radius) const {
    for (int32_t i = 0; i < 4; ++i) {
        if (dot(planeNormal[i], centre) + radius < planeDistance[i]) {
            return false;
        }
    }
    return true;
}

// The box is rejected only when its eight corners are outside the same plane; a single corner on
// the inner side ends the loop for that plane. The bits of the corner number pick maximum or
// minimum per axis, so corner 5 is maximum x, minimum y, maximum z.
bool SDoorway::isBoxInside(const CVector& minimum, const CVector& maximum) const {
    for (int32_t i = 0; i < 4; ++i) {
        bool allOutside = true;
        for (int32_t corner = 0; corner < 8 && allOutside; ++corner) {
            const CVector p{(corner & 1) != 0 ? maximum.x : minimum.x, (corner & 2) != 0 ? maximum.y : minimum.y,
                            (corner & 4) != 0 ? maximum.z : minimum.z};
            allOutside = dot(planeNormal[i], p) < planeDistance[i];
        }
        if (allOutside) {
            return false;
        }
    }
    return true;
}

// With a matrix the box is the fitted one, in the frame of that matrix; without one it is aligned
// to the world axes. The two results must not be mixed.
void SDoorway::getBounds(CBoundingBox3D* const box, CMatrix* const matrix) const {
    const int32_t count = vertexCount < 0 ? 0 : (vertexCount > kMaxDoorwayVertices ? kMaxDoorwayVertices : vertexCount);
    if (matrix != nullptr) {
        fitOrientedBox(count, polygon, box, matrix);
        return;
    }
    box->clear();
    for (int32_t i = 0; i < count; ++i) {
        box->addPoint(polygon[i]);
    }
}

void SDoorway::drawBox() const {
    if (gEditorTools == nullptr) {
        return;
    }
    CBoundingBox3D box;
    CMatrix matrix;
    getBounds(&box, &matrix);
    // The fitted box is expressed in the turned frame, so the matrix has to be in force while it
    // is drawn. No offset is needed, because the box limits already carry the position.
    CMini3D::pushTransform(matrix, CVector{0.0f, 0.0f, 0.0f});
    gEditorTools->drawBox(box.min, box.max);
    CMini3D::popMatrix();
}

void SDoorway::drawVertices(const uint32_t colour) const {
    const int32_t count = vertexCount < 0 ? 0 : (vertexCount > kMaxDoorwayVertices ? kMaxDoorwayVertices : vertexCount);
    // The centre and two steps along each diagonal, so a vertex shows as a small cross, five dots
    // from corner to corner.
    static const float offsets[9][2] = {{0, 0},  {1, 1},  {-1, 1},  {1, -1},  {-1, -1},
                                        {2, 2},  {-2, 2}, {2, -2},  {-2, -2}};
    for (int32_t i = 0; i < count; ++i) {
        SWorkVertex v{};
        CMini3D::projectPoint(polygon[i], &v);
        if ((v.outcode & 0x10) != 0) {
            continue;
        }
        for (const auto& offset : offsets) {
            drawScreenDot(v.sx + offset[0], v.sy + offset[1], v.invZ, v.invZ, colour);
        }
    }
}

// Tries 144 orientations, two angles in 15 degree steps from 0 to 165, and keeps the one with the
// smallest box. The box is given in the turned frame and the matrix leads from there back to the
// world. The third angle stays 0, so the fit is approximate.
void fitOrientedBox(const int32_t count, const CVector* const points, CBoundingBox3D* const box, CMatrix* const matrix) {
    // A single point gives a box of no size at that point, and no points give one at the origin,
    // both with the identity matrix.
    if (count < 2) {
        matrix->setIdentity();
        const CVector p = count == 1 ? points[0] : CVector{0.0f, 0.0f, 0.0f};
        box->min = p;
        box->max = p;
        return;
    }
    constexpr float kStep = 15.0f * 3.14159265358979f / 180.0f;
    float bestScore = 0.0f;
    bool found = false;
    for (int32_t j = 0; j < 12; ++j) {
        for (int32_t i = 0; i < 12; ++i) {
            CMatrix rotation;
            rotation.setAngles(CVector{static_cast<float>(i) * kStep, static_cast<float>(j) * kStep, 0.0f});
            CBoundingBox3D turned;
            turned.clear();
            for (int32_t k = 0; k < count; ++k) {
                const CVector& p = points[k];
                // The transpose takes world directions into the frame of the angles.
                turned.addPoint(CVector{rotation.m[0] * p.x + rotation.m[3] * p.y + rotation.m[6] * p.z,
                                        rotation.m[1] * p.x + rotation.m[4] * p.y + rotation.m[7] * p.z,
                                        rotation.m[2] * p.x + rotation.m[5] * p.y + rotation.m[8] * p.z});
            }
            const CVector size = turned.max - turned.min;
            // One is added to each side so that a flat polygon still has its area compared: a 10
            // by 4 by 0 box scores 11 * 5 * 1 * 30 = 1650, where a plain volume would be 0. Adding
            // i favours the smaller first angle among nearly equal boxes, and the strict
            // comparison keeps the earlier of two equal scores.
            const float score =
                (size.x + 1.0f) * (size.y + 1.0f) * (size.z + 1.0f) * 30.0f + static_cast<float>(i);
            if (!found || score < bestScore) {
                found = true;
                bestScore = score;
                *box = turned;
                *matrix = rotation;
            }
        }
    }
}

// Draws a one pixel square around a point already in screen coordinates, as two triangles that
// share the diagonal from corner 0 to corner 2.
void drawScreenDot(const float x, const float y, const float z, const float invW, const uint32_t colour) {
    SVertexD3DTL quad[4];
    const float corners[4][2] = {{x - 0.5f, y - 0.5f}, {x + 0.5f, y - 0.5f}, {x + 0.5f, y + 0.5f}, {x - 0.5f, y + 0.5f}};
    for (int32_t i = 0; i < 4; ++i) {
        quad[i] = SVertexD3DTL{corners[i][0], corners[i][1], z, invW, colour, 0, 0.5f, 0.5f};
    }
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::polyList(quad, 4, indices, 2);
}

// The order matters: collectVisibleLights walks the room list that findVisibleRooms has just
// built, so running it first would use the rooms of the previous view.
void CPortalSet::setViewpoint(const CVector* const point) {
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    findVisibleRooms(point);
    markVisibleNodes();
    collectVisibleLights();
}

// Finds the room of the point, or of the camera when point is null, and walks that room's
// visibility list. Doorways are clipped as the walk meets them, and rooms behind them are tested
// and listed. Other methods read the outcome through visibleRooms, roomVisible and each room's
// clipDoorway until the next call.
void CPortalSet::findVisibleRooms(const CVector* const point) {
    visibleRoomCount = 0;
    std::memset(roomVisible, 0, sizeof roomVisible);
    CVector where;
    if (point != nullptr) {
        where = *point;
    } else {
        CMini3D::getCameraPosition(where);
    }
    currentRoom = findRoom(where);
    // Outside the rooms there is no visibility list to follow, so each room is tested by itself,
    // with -1 for no clipping doorway.
    if (currentRoom < 0 || currentRoom >= roomCount) {
        for (int32_t r = 0; r < roomCount; ++r) {
            rooms[r]->clipDoorway = -1;
            if (rooms[r]->isVisible()) {
                visibleRooms[visibleRoomCount++] = r;
                roomVisible[r] = 1;
            }
        }
        return;
    }
    CRoom* const room = rooms[currentRoom];
    visibleRooms[visibleRoomCount++] = currentRoom;
    roomVisible[currentRoom] = 1;
    room->clipDoorway = -1;
    // The loader checked kinds, indices and that each parent comes earlier in the list.
    for (int32_t e = 0; e < room->visibilityCount; ++e) {
        const SVisibilityEntry& entry = room->visibility[e];
        const int32_t parent = entry.parent;
        // A hidden parent hides its children, and as they record 0 too, the whole branch below it
        // drops out. This works in one pass because parents come earlier.
        if (parent >= 0 && entryVisible[parent] == 0) {
            entryVisible[e] = 0;
            continue;
        }
        // Stays -1 unless the parent entry is a doorway. Then a doorway is clipped against the
        // whole viewport, and a room is noted as not narrowed by a doorway.
        int32_t clipIndex = -1;
        if (parent >= 0 && room->visibility[parent].kind == 0) {
            clipIndex = room->visibility[parent].index;
        }
        if (entry.kind == 0) {
            entryVisible[e] = doorways[entry.index].clipToView(clipIndex >= 0 ? &doorways[clipIndex] : nullptr) ? 1 : 0;
        } else if (entry.kind == 1) {
            CRoom* const seen = rooms[entry.index];
            const bool visible = seen->isVisible();
            entryVisible[e] = visible ? 1 : 0;
            seen->clipDoorway = clipIndex;
            if (visible && visibleRoomCount < kMaxRooms) {
                roomVisible[entry.index] = 1;
                visibleRooms[visibleRoomCount++] = entry.index;
            }
        } else {
            // An entry of another kind counts as hidden, so its children are skipped as well.
            entryVisible[e] = 0;
        }
    }
}

// Gathers the enabled lights of the visible rooms, each once even if several rooms list it. Rooms
// are taken in list order, so when the current room is known its lights come first, and those that
// no longer fit belong to later rooms. The pointers lead into the lights array.
void CPortalSet::collectVisibleLights() {
    visibleLightCount = 0;
    for (int32_t v = 0; v < visibleRoomCount; ++v) {
        const CRoom* const room = rooms[visibleRooms[v]];
        for (int32_t l = 0; l < room->roomLightCount && visibleLightCount < kMaxVisibleLights; ++l) {
            CPortalLight* const light = &lights[room->roomLights[l]];
            if (light->enabled == 0) {
                continue;
            }
            bool listed = false;
            for (int32_t k = 0; k < visibleLightCount && !listed; ++k) {
                listed = visibleLights[k] == light;
            }
            if (!listed) {
                visibleLights[visibleLightCount++] = light;
            }
        }
    }
}

bool CPortalSet::isPointInVisibleRoom(const CVector& point) const {
    return isRoomVisible(findRoom(point));
}

const char* CPortalSet::getCurrentRoomName() const {
    if (currentRoom < 0 || currentRoom >= roomCount) {
        return "(Outside all rooms)";
    }
    return rooms[currentRoom]->name;
}

// Depends on the rooms and doorway planes of the last findVisibleRooms. An actor must pass the
// frustum and size tests, and then lie in a visible room and, if that room is seen through a
// doorway, within its planes.
bool CPortalSet::isActorVisible(const CBraskActor* const actor) const {
    if (actor == nullptr) {
        return false;
    }
    const CVector& centre = actor->worldCenter;
    const float radius = actor->boundRadius;
    const int32_t inFrustum = CMini3D::fogEnabled != 0 ? CMini3D::isSphereVisibleFogged(centre, radius)
                                                       : CMini3D::isSphereVisible(centre, radius);
    if (inFrustum == 0) {
        return false;
    }
    // Actors that would cover less than five pixels are left out, unless they ask to be exempt.
    if (actor->ignoreMinimumSize == 0 && CMini3D::projectRadius(radius, &centre) < kMinimumActorPixels) {
        return false;
    }
    // A full room list may lack further rooms the actor touches, so it can't be used to rule the
    // actor out.
    if (actor->roomCount >= kMaxActorRooms) {
        return true;
    }
    for (int32_t i = 0; i < actor->roomCount; ++i) {
        const int32_t r = actor->rooms[i];
        if (!isRoomVisible(r)) {
            continue;
        }
        const int32_t clip = rooms[r]->clipDoorway;
        if (clip == -1) {
            return true;
        }
        if (clip >= 0 && clip < doorwayCount && doorways[clip].isSphereInside(centre, radius)) {
            return true;
        }
    }
    return false;
}

// Has to run before the spreads of a frame: they only lower distances, so old values would
// otherwise remain.
void CPortalSet::resetRoomDistances() {
    for (int32_t r = 0; r < roomCount; ++r) {
        rooms[r]->portalDistance = kUnreachedDistance;
    }
}

// Lowers the distance of rooms reachable from the point's room. Called for several points in turn,
// it leaves each room with its shortest distance to any of them. A start room already at 0 is
// skipped.
void CPortalSet::spreadRoomDistances(const CVector& point) {
    const int32_t start = findRoom(point);
    // A point outside every room has nowhere to spread from.
    if (start < 0 || start >= roomCount || rooms[start]->portalDistance <= 0.0f) {
        return;
    }
    rooms[start]->portalDistance = 0.0f;
    // Used as a ring: head moves round the array and waiting counts the rooms still to be handled.
    int32_t queue[kDistanceQueueSize];
    int32_t head = 0;
    int32_t waiting = 0;
    queue[0] = start;
    waiting = 1;
    while (waiting > 0) {
        const CRoom* const r = rooms[queue[head]];
        head = (head + 1) % kDistanceQueueSize;
        --waiting;
        for (int32_t i = 0; i < r->adjacentRoomCount; ++i) {
            const int32_t a = r->adjacentRooms[i];
            CRoom* const other = rooms[a];
            // Lengths run between room origins, and the point's own place in its room is not
            // counted. A neighbour 300 away gets 300, and a room 200 beyond it 500. If another
            // route later gives 450, that replaces 500 and the room is queued again, so its
            // neighbours are lowered too.
            const float d = (r->origin - other->origin).length() + r->portalDistance;
            if (other->portalDistance > d) {
                other->portalDistance = d;
                if (waiting >= kDistanceQueueSize) {
                    break;
                }
                queue[(head + waiting) % kDistanceQueueSize] = a;
                ++waiting;
            }
        }
    }
}
