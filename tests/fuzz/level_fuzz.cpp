// The level reader on any input: no fault, and a level it accepts answers point, actor and
// segment queries.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actor.h"
#include "core/world/collision.h"
#include "core/world/portal.h"
#include "support/CInStreamMemory.h"

namespace {

// The input is loaded into the global level, which then answers room lookups for three fixed
// points, takes in one actor and traces two segments, the second stopping at its first hit. The
// level is freed after every input.
void exercise(CPortalSet& set) {
    const CVector points[] = {{32.0f, 16.0f, 32.0f}, {100.0f, 1.0f, 20.0f}, {-5.0f, -5.0f, -5.0f}};
    for (const CVector& p : points) {
        const int32_t room = set.findRoom(p);
        // Here -1 is accepted as the answer for no room, and is the only one allowed when the
        // level has no rooms.
        if (room < -1 || room >= set.roomCount) {
            fuzzCheckFailed("findRoom answered a room outside the level");
        }
    }
    CBraskActor actor;
    actor.position = points[0];
    actor.updateBounds();
    set.linkActor(&actor);
    CCollisionInfo query;
    query.setSegment(CVector{10.0f, 40.0f, 10.0f}, CVector{150.0f, -10.0f, 150.0f});
    set.collide(query);
    CCollisionInfo sight;
    sight.purpose = 1;
    sight.stopAtFirstHit = true;
    sight.setSegment(points[0], points[1]);
    set.collide(sight);
    // The actor is local, so it has to leave the level before it goes out of scope.
    actor.unlinkFromWorld();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        gPortalSet.loadBinary(&in);
        exercise(gPortalSet);
    });
    gPortalSet.free();
    return 0;
}
