// The level's tree: finding rooms, linking actors to rooms, visibility and collision walks.
#include "core/actors/actor.h"
#include "core/props/glass.h"
#include "core/world/portal.h"
#include "core/world/wateract.h"
#include "engine/CMini3D.h"
#include "support/binaryRead.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Keeps the level's tree of planes in one array and walks it from gBspRoot to tell where a point
// lies, what a query hits and which actors are near or in view. Loading frees the old tree, reads
// the nodes and validates them, so the walks need no checks against loops. linkActor hangs an
// actor on the deepest node that holds its whole box, and the collision, sphere and visibility
// walks read those lists on their way down. An actor that moves must be linked again to be found
// at its new place. markVisibleNodes has to run before getVisibleActors, which reads the flags it
// leaves.
SBspNode gBspNodes[kMaxBspNodes];
int32_t gBspNodeCount = 0;
// Negative means there is no tree: collide then tries the rooms one by one, without actors, and
// findRoom answers -1.
int32_t gBspRoot = -1;
uint8_t roomVisible[kMaxRooms] = {};
uint8_t roomTested[kMaxRooms] = {};

namespace {

constexpr const char* kBspSection = "BSP";

struct SActorKey {
    CBraskActor* actor;
    float key;
};
SActorKey gVisibleActorPairs[kMaxVisibleActors];
int32_t gVisibleActorPairCount = 0;

// Signed distance from the plane, positive in front. The walks compare it with radii, so the
// normal must have length 1.
float side(const SBspNode& node, const CVector& p) {
    return dot(node.normal, p) - node.distance;
}

bool isLeaf(const SBspNode& node) {
    return node.leafRoom >= 0;
}

// A negative child stands for space outside the rooms, and the walks stop there through this test.
// With gBspNodeCount at 0 no index passes, so an unloaded tree looks empty.
bool validNode(const int32_t index) {
    return index >= 0 && index < gBspNodeCount;
}

void unlinkAllActors() {
    for (int32_t i = 0; i < gBspNodeCount; ++i) {
        while (gBspNodes[i].actors != nullptr) {
            gBspNodes[i].actors->unlinkFromWorld();
        }
    }
}

void clearNode(SBspNode& node) {
    node.normal.zero();
    node.distance = 0.0f;
    node.leafRoom = -1;
    node.front = -1;
    node.back = -1;
    node.nextLeaf = -1;
    node.actors = nullptr;
    node.visible = 0;
}

// Indices from the file: children come after their parent (which also rules out loops), leaves
// name rooms of the level, and every nextLeaf chain names leaves and ends.
void validateBsp(const CPortalSet* set) {
    if (gBspRoot >= gBspNodeCount || (gBspNodeCount == 0 && gBspRoot >= 0)) {
        corruptLevel(kBspSection);
    }
    for (int32_t i = 0; i < gBspNodeCount; ++i) {
        const SBspNode& node = gBspNodes[i];
        if (node.leafRoom < -1 || node.leafRoom >= set->roomCount) {
            corruptLevel(kBspSection);
        }
        for (const int32_t child : {node.front, node.back}) {
            // Node 3 may have child 4 but not 3 or 2; a negative child is accepted as empty space.
            // markVisibleNodes depends on this order.
            if (child >= 0 && (child <= i || child >= gBspNodeCount)) {
                corruptLevel(kBspSection);
            }
        }
        int32_t steps = 0;
        for (int32_t next = node.nextLeaf; next >= 0; next = gBspNodes[next].nextLeaf) {
            // The range test comes first so that isLeaf reads only loaded nodes. A chain without
            // repeats cannot have more links than there are nodes, so a higher step count proves a
            // loop.
            if (next >= gBspNodeCount || !isLeaf(gBspNodes[next]) || ++steps > gBspNodeCount) {
                corruptLevel(kBspSection);
            }
        }
    }
}

// The eight corners of the actor's box in the world.
void actorCorners(const CBraskActor& actor, CVector corners[8]) {
    for (int32_t i = 0; i < 8; ++i) {
        CVector local;
        actor.box.getCorner(local, i);
        CVector turned;
        actor.rotation.transform(turned, local);
        corners[i] = turned + actor.position;
    }
}

// -1 behind the node's plane, 1 in front, 0 across it.
int32_t classifyActor(const SBspNode& node, const CBraskActor& actor) {
    const float s = side(node, actor.worldCenter);
    const float r = actor.boundRadius;
    // The bounding sphere decides first: with radius 3, a centre 4 in front gives 1 and one 4
    // behind gives -1. Only a sphere cut by the plane, say with its centre at 2, needs the box
    // corners.
    if (s <= -r) {
        return -1;
    }
    if (s >= r) {
        return 1;
    }
    CVector corners[8];
    actorCorners(actor, corners);
    for (const CVector& corner : corners) {
        const float c = side(node, corner);
        // Looks for a corner strictly on the other side from the centre. A corner on the plane
        // does not count, so a box that only touches it stays on one side.
        if (s <= 0.0f ? c > 0.0f : c < 0.0f) {
            return 0;
        }
    }
    return s <= 0.0f ? -1 : 1;
}

// Gathers the rooms of the leaves the box reaches, going down both sides where a plane cuts it. It
// appends, so the caller must zero roomCount first; a room met again is skipped, and rooms beyond
// kMaxActorRooms are dropped.
void collectActorRooms(const int32_t index, CBraskActor& actor) {
    if (!validNode(index)) {
        return;
    }
    const SBspNode& node = gBspNodes[index];
    if (isLeaf(node)) {
        for (int32_t i = 0; i < actor.roomCount; ++i) {
            if (actor.rooms[i] == node.leafRoom) {
                return;
            }
        }
        if (actor.roomCount < kMaxActorRooms) {
            actor.rooms[actor.roomCount++] = node.leafRoom;
        }
        return;
    }
    const int32_t c = classifyActor(node, actor);
    if (c < 0) {
        collectActorRooms(node.back, actor);
    } else if (c > 0) {
        collectActorRooms(node.front, actor);
    } else {
        collectActorRooms(node.back, actor);
        collectActorRooms(node.front, actor);
    }
}

// gCollisionRoomUnderTest names the room only while its collide runs. hitRoom changes only on a
// hit, so an earlier hit survives later misses.
bool testRoom(CPortalSet& set, const int32_t room, CCollisionInfo& query) {
    gCollisionRoomUnderTest = room;
    const bool hit = set.rooms[room]->collide(query);
    gCollisionRoomUnderTest = -1;
    if (hit) {
        query.hitRoom = room;
    }
    return hit;
}

bool collideNode(CPortalSet& set, int32_t index, CCollisionInfo& query);

// Recurses into a child; true when the walk should stop at once.
bool visit(CPortalSet& set, const int32_t child, CCollisionInfo& query, bool& hit) {
    if (collideNode(set, child, query)) {
        hit = true;
        return query.stopAtFirstHit;
    }
    return false;
}

CVector shapeStart(const CCollisionInfo& query) {
    switch (query.shape) {
        case kShapeArc:
            return query.arcStart;
        case kShapeCapsule:
            return query.capsuleA;
        default:
            return query.sphereCentre;
    }
}

// Tests a leaf's rooms, or goes down the children the shape can touch, and then tests the actors
// linked to this node. With stopAtFirstHit the first hit ends the walk at every level; otherwise
// the walk goes on and later hits may replace hitRoom and hitActor.
bool collideNode(CPortalSet& set, const int32_t index, CCollisionInfo& query) {
    if (!validNode(index)) {
        return false;
    }
    SBspNode& node = gBspNodes[index];
    bool hit = false;
    if (isLeaf(node)) {
        if (!query.actorsOnly) {
            // One leaf can stand for several rooms, chained by nextLeaf, and several leaves can
            // name one room. The chain is followed past rooms already tested in this query.
            for (int32_t n = index; n >= 0; n = gBspNodes[n].nextLeaf) {
                const int32_t room = gBspNodes[n].leafRoom;
                if (room < 0 || roomTested[room] != 0) {
                    continue;
                }
                if (testRoom(set, room, query)) {
                    hit = true;
                    if (query.stopAtFirstHit) {
                        return true;
                    }
                }
                roomTested[room] = 1;
            }
        }
    } else {
        switch (query.shape) {
            case kShapeSegment: {
                // The side holding the start goes first, so that a hit there can shorten the query
                // before the far side is considered. A start exactly on the plane counts as back.
                const bool startFront = dot(node.normal, query.segStart) > node.distance;
                const int32_t first = startFront ? node.front : node.back;
                const int32_t second = startFront ? node.back : node.front;
                if (visit(set, first, query, hit)) {
                    return true;
                }
                // The end as far as the query can still reach after the first side.
                const float reach = query.fraction > 1.0f ? 1.0f : query.fraction;
                // Take the plane at 0, a start at 4 and a delta of -10 along the normal. A
                // fraction of 1 ends at -6, so the back side is walked too; a fraction of 0.3 ends
                // at 1, and the back is skipped.
                const float endNow = side(node, query.segStart + query.segDelta * reach);
                if ((startFront && endNow <= 0.0f) || (!startFront && endNow >= 0.0f)) {
                    if (visit(set, second, query, hit)) {
                        return true;
                    }
                }
                break;
            }
            case kShapeFaceList: {
                bool anyFront = false;
                bool anyBack = false;
                const float reach = query.fraction > 1.0f ? 1.0f : query.fraction;
                const int32_t count = std::clamp(query.vertexCount, 0, kMaxQueryVertices);
                for (int32_t i = 0; i < count; ++i) {
                    // Both ends of a vertex's motion are classed: a straight path with both ends
                    // on one side has not crossed the plane in between.
                    for (const CVector& p : {query.vertices[i], query.vertices[i] + query.faceMotion * reach}) {
                        if (side(node, p) >= 0.0f) {
                            anyFront = true;
                        } else {
                            anyBack = true;
                        }
                    }
                }
                if (anyFront && !anyBack) {
                    if (visit(set, node.front, query, hit)) {
                        return true;
                    }
                } else if (anyBack && !anyFront) {
                    if (visit(set, node.back, query, hit)) {
                        return true;
                    }
                } else {
                    // Reached when the motion touches both sides, or when there are no vertices.
                    // Motion against the normal comes from the front, so the front goes first, as
                    // it also does for zero motion.
                    const bool frontFirst = dot(query.faceMotion, node.normal) <= 0.0f;
                    if (visit(set, frontFirst ? node.front : node.back, query, hit) ||
                        visit(set, frontFirst ? node.back : node.front, query, hit)) {
                        return true;
                    }
                }
                break;
            }
            case kShapeMovingSphere:
            case kShapeArc:
            case kShapeCapsule: {
                const bool startFront = node.distance < dot(node.normal, shapeStart(query));
                bool beyondFront = false;
                bool beyondBack = false;
                // The bounds must enclose the whole motion, because their corners alone decide
                // whether the far side is walked. Unlike the segment's end, this is not shortened
                // by a hit on the first side.
                for (int32_t i = 0; i < 8; ++i) {
                    CVector corner;
                    query.bounds.getCorner(corner, i);
                    const float s = side(node, corner);
                    beyondFront = beyondFront || s > 0.0f;
                    beyondBack = beyondBack || s < 0.0f;
                }
                if (visit(set, startFront ? node.front : node.back, query, hit)) {
                    return true;
                }
                if (startFront ? beyondBack : beyondFront) {
                    if (visit(set, startFront ? node.back : node.front, query, hit)) {
                        return true;
                    }
                }
                break;
            }
            // The shapes that do not move reach every side they touch, so that rooms stop them
            // like the moving shapes.
            case kShapeSphere: {
                // A sphere of radius 2 with its centre at 1 goes into both sides, at 3 only into
                // the front. Touching the plane counts for both.
                const float s = side(node, query.sphereCentre);
                if (s >= -query.sphereRadius && visit(set, node.front, query, hit)) {
                    return true;
                }
                if (s <= query.sphereRadius && visit(set, node.back, query, hit)) {
                    return true;
                }
                break;
            }
            case kShapeStaticFaceList: {
                bool anyFront = false;
                bool anyBack = false;
                const int32_t count = std::clamp(query.vertexCount, 0, kMaxQueryVertices);
                for (int32_t i = 0; i < count; ++i) {
                    const float s = side(node, query.vertices[i]);
                    anyFront = anyFront || s >= 0.0f;
                    anyBack = anyBack || s <= 0.0f;
                }
                if (anyFront && visit(set, node.front, query, hit)) {
                    return true;
                }
                if (anyBack && visit(set, node.back, query, hit)) {
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    // An actor hangs on one node, so it needs no tested mark as rooms do. Purpose 3 skips actors
    // here and rooms in CRoom::collide, so such a query hits nothing in this walk.
    if (!query.ignoresAllActors() && query.purpose != 3) {
        for (CBraskActor* actor = node.actors; actor != nullptr; actor = actor->worldNext) {
            if (actor->noCollision != 0 || query.rejectSphere(actor->worldCenter, actor->boundRadius) ||
                query.hasIgnoredActor(actor)) {
                continue;
            }
            if (actor->hitTest(query)) {
                query.hitActor = actor;
                hit = true;
                if (query.stopAtFirstHit) {
                    return true;
                }
            }
        }
    }
    return hit;
}

// Fills out with actors whose bounding spheres touch the given one, this node's list before the
// children. count is shared by the whole recursion, so the walk ends at maximum, and which actors
// are kept then depends on tree order, not on distance.
void findActorsInNode(const int32_t index, const CVector& centre, const float radius, CBraskActor** out,
                      const int32_t maximum, int32_t& count, bool (*filter)(const CBraskActor*)) {
    if (!validNode(index) || count >= maximum) {
        return;
    }
    const SBspNode& node = gBspNodes[index];
    for (CBraskActor* actor = node.actors; actor != nullptr && count < maximum; actor = actor->worldNext) {
        const CVector d = actor->worldCenter - centre;
        const float reach = actor->boundRadius + radius;
        if (reach * reach >= dot(d, d) && (filter == nullptr || filter(actor))) {
            out[count++] = actor;
        }
    }
    if (isLeaf(node)) {
        return;
    }
    const float s = side(node, centre);
    if (s <= radius) {
        findActorsInNode(node.back, centre, radius, out, maximum, count, filter);
    }
    if (s >= -radius) {
        findActorsInNode(node.front, centre, radius, out, maximum, count, filter);
    }
}

void alertActorsInNode(const int32_t index, const CVector& centre, const float radius, const float reach) {
    if (!validNode(index)) {
        return;
    }
    const SBspNode& node = gBspNodes[index];
    for (CBraskActor* actor = node.actors; actor != nullptr;) {
        // Read before the call, so the walk can go on from the old neighbour even if alertNear
        // links this actor elsewhere.
        CBraskActor* const next = actor->worldNext;
        // The actor's whole sphere must lie inside reach: with reach 60 and bound radius 2, a
        // distance of 57 passes and 58 does not.
        if (reach - actor->boundRadius > (actor->worldCenter - centre).length()) {
            actor->alertNear(centre, radius);
        }
        actor = next;
    }
    if (isLeaf(node)) {
        return;
    }
    const float s = side(node, centre);
    if (s > -reach) {
        alertActorsInNode(node.front, centre, radius, reach);
    }
    if (s < reach) {
        alertActorsInNode(node.back, centre, radius, reach);
    }
}

// Leaves out subtrees whose visible flag is 0. An actor on an interior node is considered as soon
// as one leaf below is visible. Once the pairs are full, the rest are left out by tree order,
// however near they are.
void collectVisibleActors(const int32_t index, const CVector& camera) {
    if (!validNode(index) || gBspNodes[index].visible == 0) {
        return;
    }
    const SBspNode& node = gBspNodes[index];
    for (CBraskActor* actor = node.actors; actor != nullptr; actor = actor->worldNext) {
        if (gVisibleActorPairCount >= kMaxVisibleActors) {
            return;
        }
        if (actor->isVisible() == 0) {
            continue;
        }
        const CVector d = actor->worldCenter - camera;
        float key = dot(d, d);
        if (dynamic_cast<CWaterActor*>(actor) != nullptr) {
            // The shift is in squared units and moves the actor forward in the order. Water 50
            // away gets 2500 - 10000 = -7500 and sorts before a plain actor 1 away; glass 80 away
            // gets 1400 and sorts before a plain one 40 away, with 1600.
            key -= 10000.0f;
        }
        if (dynamic_cast<CGlass*>(actor) != nullptr) {
            key -= 5000.0f;
        }
        gVisibleActorPairs[gVisibleActorPairCount++] = {actor, key};
    }
    collectVisibleActors(node.back, camera);
    collectVisibleActors(node.front, camera);
}

}  // namespace

// The actors must be unlinked while gBspNodeCount still covers their nodes, because
// unlinkAllActors loops up to it.
void freeBsp(CPortalSet*) {
    unlinkAllActors();
    gBspRoot = -1;
    gBspNodeCount = 0;
}

void loadBspBinary(CPortalSet* const set, CInStream* const in) {
    // Has to come first: clearNode overwrites the actor lists, and actors still linked would keep
    // pointers into reused nodes.
    freeBsp(set);
    int32_t count = 0;
    int32_t root = -1;
    if (!readInt32(*in, count) || !readInt32(*in, root)) {
        truncatedLevel(kBspSection);
    }
    if (count < 0 || count > kMaxBspNodes) {
        corruptLevel(kBspSection);
    }
    for (int32_t i = 0; i < count; ++i) {
        SBspNode& node = gBspNodes[i];
        clearNode(node);
        if (!readFloat(*in, node.normal.x) || !readFloat(*in, node.normal.y) || !readFloat(*in, node.normal.z) ||
            !readFloat(*in, node.distance) || !readInt32(*in, node.leafRoom) || !readInt32(*in, node.front) ||
            !readInt32(*in, node.back) || !readInt32(*in, node.nextLeaf)) {
            truncatedLevel(kBspSection);
        }
    }
    gBspNodeCount = count;
    gBspRoot = root;
    validateBsp(set);
}

// A text leaf gives its room and, from version 7 on, its nextLeaf; for lower versions the rest of
// the line is skipped and nextLeaf stays -1. A negative first number starts an interior node with
// its normal, distance and two children.
void loadBspText(CPortalSet* const set, CInStream* const in, const int32_t version) {
    freeBsp(set);
    in->skipLines(1);
    int32_t count = 0;
    int32_t root = -1;
    if (in->scanf("%d, %d\n", &count, &root) != 2) {
        FATAL_ERROR("%s", "Portal set BSP is corrupt");
    }
    if (count < 0 || count > kMaxBspNodes) {
        FATAL_ERROR("%s", "Portal set BSP is corrupt");
    }
    for (int32_t i = 0; i < count; ++i) {
        SBspNode& node = gBspNodes[i];
        clearNode(node);
        int32_t leaf = -1;
        if (in->scanf("%d", &leaf) != 1) {
            FATAL_ERROR("%s", "Portal set BSP is corrupt");
        }
        if (leaf >= 0) {
            node.leafRoom = leaf;
            if (version >= 7) {
                if (in->scanf(" , %d\n", &node.nextLeaf) != 1) {
                    FATAL_ERROR("%s", "Portal set BSP is corrupt");
                }
            } else {
                in->skipLines(1);
            }
        } else {
            if (in->scanf(" , %f,%f,%f, %f, %d,%d\n", &node.normal.x, &node.normal.y, &node.normal.z, &node.distance,
                          &node.front, &node.back) != 6) {
                FATAL_ERROR("%s", "Portal set BSP is corrupt");
            }
            const float length = node.normal.length();
            // The radius tests need unit normals. The range is negated so that a NaN length, which
            // fails both comparisons, is refused too.
            if (!(length >= 0.9999f && length <= 1.0001f)) {
                FATAL_ERROR("%s", "BSP containes unnormalized normal");
            }
        }
        // The nodes read so far count for the checks of the next ones.
        gBspNodeCount = i + 1;
    }
    gBspNodeCount = count;
    gBspRoot = root;
    validateBsp(set);
}

// Takes one side at each plane. A point on the plane goes to the front, as a centre does in
// linkActor, so a point and an actor centred on it agree on the room. -1 means that an empty child
// was reached or that no tree is loaded.
int32_t CPortalSet::findRoom(const CVector& point) const {
    int32_t index = gBspRoot;
    while (validNode(index)) {
        const SBspNode& node = gBspNodes[index];
        if (isLeaf(node)) {
            return node.leafRoom;
        }
        index = dot(node.normal, point) >= node.distance ? node.front : node.back;
    }
    return -1;
}

bool CPortalSet::isPointOutdoors(const CVector& point) const {
    const int32_t room = findRoom(point);
    if (room < 0) {
        return true;
    }
    return rooms[room]->outdoors != 0;
}

// Finds the node to hang the actor on, then takes room from its centre and rooms from its whole
// box. worldCenter, boundRadius and the rotation must be up to date before the call. The room data
// is worked out again even when the node stays the same.
void CPortalSet::linkActor(CBraskActor* const actor) {
    if (actor == nullptr) {
        return;
    }
    int32_t index = gBspRoot;
    int32_t linkNode = -1;
    while (true) {
        if (!validNode(index)) {
            actor->unlinkFromWorld();
            return;
        }
        const SBspNode& node = gBspNodes[index];
        if (isLeaf(node)) {
            linkNode = index;
            break;
        }
        const int32_t c = classifyActor(node, *actor);
        // Stops at the first plane that cuts the box: hung below it, the actor would be missed by
        // a walk that enters only the other child.
        if (c == 0) {
            linkNode = index;
            break;
        }
        index = c < 0 ? node.back : node.front;
    }
    // An actor already on the right list keeps its place. worldNode is read as proof of that, so
    // an actor taken off its list must not keep the old index, or it would not be put back.
    if (linkNode != actor->worldNode) {
        actor->unlinkFromWorld();
        SBspNode& node = gBspNodes[linkNode];
        actor->worldNext = node.actors;
        // worldBackLink holds the address of the pointer that leads to the actor: the list head or
        // the previous actor's worldNext. The old head now follows the newcomer, so its back link
        // has to change too.
        if (node.actors != nullptr) {
            node.actors->worldBackLink = &actor->worldNext;
        }
        node.actors = actor;
        actor->worldBackLink = &node.actors;
        actor->worldNode = linkNode;
    }
    index = linkNode;
    while (validNode(index) && !isLeaf(gBspNodes[index])) {
        const SBspNode& node = gBspNodes[index];
        index = dot(node.normal, actor->worldCenter) >= node.distance ? node.front : node.back;
    }
    if (!validNode(index)) {
        // A centre outside every room while the box still reaches rooms (a limb through a wall):
        // unlinking would stop the actor's processing and drawing for good, since nothing
        // relinks an unlinked actor.
        actor->room = -1;
        actor->roomCount = 0;
        collectActorRooms(linkNode, *actor);
        if (actor->roomCount == 0) {
            actor->unlinkFromWorld();
        }
        return;
    }
    actor->room = gBspNodes[index].leafRoom;
    if (index == linkNode) {
        actor->roomCount = 1;
        actor->rooms[0] = actor->room;
    } else {
        actor->roomCount = 0;
        collectActorRooms(linkNode, *actor);
    }
}

// Tests the room's parts in order once the room's own box lets the query through. Without
// stopAtFirstHit, a later part that reports a hit replaces the ground type, part and flags left by
// an earlier one.
bool CRoom::collide(CCollisionInfo& query) {
    if (query.purpose == 3 || query.rejectBox(box)) {
        return false;
    }
    bool hit = false;
    for (int32_t i = 0; i < collisionPartCount; ++i) {
        CCollisionPart& part = collisionParts[i];
        if ((part.flags & kPartDisabled) != 0) {
            continue;
        }
        // For the purposes listed, one flag bit takes a part out of the test: a part with only
        // 0x0200 set is skipped for purpose 1 but tested for purpose 0. Other purposes skip only
        // disabled parts.
        uint32_t exclude = 0;
        switch (query.purpose) {
            case 0:
                exclude = 0x4000;
                break;
            case 1:
                exclude = 0x0200;
                break;
            case 4:
                exclude = 0x0080;
                break;
            case 5:
                exclude = 0x0400;
                break;
            case 6:
                exclude = 0x0800;
                break;
            default:
                break;
        }
        if ((part.flags & exclude) != 0) {
            continue;
        }
        gCollisionPartUnderTest = i;
        if (query.rejectBox(part.box)) {
            continue;
        }
        part.unpack(origin);
        const bool partHit = query.testTriangleList(part.cachedFaces, part.triangleCount);
        gCollisionPartUnderTest = -1;
        if (partHit) {
            query.hitGroundType = part.groundType;
            query.hitPart = i;
            query.hitPartFlags = static_cast<int32_t>(part.flags);
            hit = true;
            if (query.stopAtFirstHit) {
                return true;
            }
        }
    }
    // A part skipped by its box leaves the index set, so it is cleared once more here.
    gCollisionPartUnderTest = -1;
    return hit;
}

bool CPortalSet::collide(CCollisionInfo& query) {
    if (gBspRoot < 0) {
        bool hit = false;
        for (int32_t r = 0; r < roomCount; ++r) {
            if (testRoom(*this, r, query)) {
                hit = true;
                if (query.stopAtFirstHit) {
                    return true;
                }
            }
        }
        return hit;
    }
    // For a purpose 1 segment, two rooms that cannot see each other count as a hit without any
    // walk. The caller gets true, but hitRoom and hitActor are not filled in here.
    if (query.shape == kShapeSegment && query.purpose == 1 && query.stopAtFirstHit) {
        const int32_t from = findRoom(query.segStart);
        const int32_t to = findRoom(query.segEnd);
        if (!canSeeRoom(from, to)) {
            return true;
        }
    }
    // Marks from the last query would hide rooms from this one. The array is shared, so a tree
    // query started inside another's walk would wipe the marks of the first.
    std::memset(roomTested, 0, sizeof(roomTested));
    return collideNode(*this, gBspRoot, query);
}

// Turns the box into a face list of 8 corners and 12 triangles and runs it through collide.
// faceMotion is not set here, so the caller must have filled it in.
bool CPortalSet::collideBox(const CBoundingBox3D& box, const CVector& position, const CMatrix& rotation,
                            CCollisionInfo& query) {
    // Two triangles for each side of the box. The corners of a side share one bit of their number:
    // 0 to 3 have bit 2 clear, 4 to 7 have it set. getCorner must number them so that each bit
    // picks one end of an axis.
    static const int32_t kBoxFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                             {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    query.shape = kShapeFaceList;
    query.vertexCount = 8;
    for (int32_t i = 0; i < 8; ++i) {
        CVector local;
        box.getCorner(local, i);
        CVector turned;
        rotation.transform(turned, local);
        query.vertices[i] = turned + position;
    }
    query.faceCount = 12;
    for (int32_t f = 0; f < 12; ++f) {
        for (int32_t k = 0; k < 3; ++k) {
            query.faces[f].index[k] = kBoxFaces[f][k];
        }
    }
    query.prepareFaces();
    return collide(query);
}

int32_t CPortalSet::findActorsInSphere(const CVector& centre, const float radius, CBraskActor** const out,
                                       const int32_t maximum, bool (*const classFilter)(const CBraskActor*)) {
    int32_t count = 0;
    findActorsInNode(gBspRoot, centre, radius, out, maximum, count, classFilter);
    return count;
}

void CPortalSet::alertActorsInSphere(const CVector& centre, const float radius) {
    // Looks 50 further than the radius it passes on: radius 10 searches out to 60, while alertNear
    // still gets 10.
    alertActorsInNode(gBspRoot, centre, radius, radius + 50.0f);
}

// A sphere around the query collects candidates, then hitTest with the exact shape picks the ones
// to damage. Collecting them first keeps takeDamage from changing the node lists in mid-walk. At
// most kMaxDamagedActors are considered, and the caller's query is left with purpose 2.
int32_t CPortalSet::damageActors(CCollisionInfo& query, SDamageInfo& damage) {
    if (query.shape < 1 || query.shape > 7) {
        FATAL_ERROR("%s", "CPortalSet::damageActors - bogus primitive type");
    }
    CVector centre;
    float radius = 0.0f;
    if (query.shape == kShapeSegment) {
        centre = (query.segStart + query.segEnd) * 0.5f;
        radius = query.segLength * 0.5f;
        damage.position = query.segStart;
    } else if (query.shape == kShapeSphere) {
        centre = query.sphereCentre;
        radius = query.sphereRadius;
        damage.position = centre;
    } else {
        centre = (query.bounds.min + query.bounds.max) * 0.5f;
        radius = query.bounds.getRadius();
        damage.position = centre;
    }
    CBraskActor* found[kMaxDamagedActors];
    const int32_t count = findActorsInSphere(centre, radius, found, kMaxDamagedActors);
    query.purpose = 2;
    int32_t damaged = 0;
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = found[i];
        if (query.hasIgnoredActor(actor) || !actor->hitTest(query)) {
            continue;
        }
        SDamageInfo copy = damage;
        const CVector at = query.shape == kShapeSphere ? query.sphereCentre : query.hitPoint;
        // Puts the hit into the actor's own space: the transposed matrix undoes a pure rotation. A
        // sphere uses its centre as the hit point.
        actor->rotation.transformTransposed(copy.hitPoint, at - actor->position);
        copy.dealtAmount = 0.0f;
        actor->takeDamage(copy);
        // Amounts of 5, 0 and 3 add 8 to damage.dealtAmount and return 2. The total is not reset
        // here, so it builds on what the caller passed in.
        if (copy.dealtAmount > 0.0f) {
            damage.dealtAmount += copy.dealtAmount;
            ++damaged;
        }
    }
    return damaged;
}

// Runs from the last node to the first. Children have higher indices than their parents, so both
// child flags are ready when a parent is reached.
void CPortalSet::markVisibleNodes() {
    for (int32_t i = gBspNodeCount - 1; i >= 0; --i) {
        SBspNode& node = gBspNodes[i];
        if (isLeaf(node)) {
            node.visible = isRoomVisible(node.leafRoom) ? 1 : 0;
        } else {
            node.visible = ((validNode(node.front) && gBspNodes[node.front].visible != 0) ||
                            (validNode(node.back) && gBspNodes[node.back].visible != 0))
                               ? 1
                               : 0;
        }
    }
}

// out must have room for kMaxVisibleActors pointers. The order is by rising key: nearest first,
// apart from the shift given to water and glass.
int32_t CPortalSet::getVisibleActors(CBraskActor** const out) {
    if (gBspRoot < 0) {
        return 0;
    }
    CVector camera;
    CMini3D::getCameraPosition(camera);
    gVisibleActorPairCount = 0;
    collectVisibleActors(gBspRoot, camera);
    std::sort(gVisibleActorPairs, gVisibleActorPairs + gVisibleActorPairCount,
              [](const SActorKey& a, const SActorKey& b) { return a.key < b.key; });
    for (int32_t i = 0; i < gVisibleActorPairCount; ++i) {
        out[i] = gVisibleActorPairs[i].actor;
    }
    return gVisibleActorPairCount;
}
