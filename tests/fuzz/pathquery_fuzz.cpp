// Path queries on a fuzzed navigation section (with no level around it): every answer is a cell
// position, the destination or a failure. The last 40 bytes of the input are the query: start,
// destination and a probe point (9 floats) and a cell mask.
#include "tests/fuzz/fuzzfatal.h"

#include "core/world/portal.h"
#include "core/world/portpath.h"
#include "support/CInStreamMemory.h"

#include <cstdlib>
#include <cstring>

namespace {

bool sameBits(const CVector& a, const CVector& b) {
    return std::memcmp(&a, &b, sizeof(CVector)) == 0;
}

bool isCellPosition(const CVector& p) {
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        if (sameBits(gPathCells[i].position, p)) {
            return true;
        }
    }
    return false;
}

void query(const uint8_t* const tail) {
    float f[9];
    std::memcpy(f, tail, sizeof(f));
    int32_t mask = 0;
    std::memcpy(&mask, tail + 36, sizeof(mask));
    SPathRequest request;
    request.init();
    request.setCellMask(mask);
    request.start.set(f[0], f[1], f[2]);
    request.destination.set(f[3], f[4], f[5]);
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t result = request.getNextWaypoint();
        if (result < -1 || result > 1) {
            fuzzCheckFailed("getNextWaypoint answered an unknown result");
        }
        if (!sameBits(request.nextWaypoint, request.destination) && !(result == 0 && isCellPosition(request.nextWaypoint))) {
            fuzzCheckFailed("waypoint neither the destination nor a cell");
        }
    }
    const CVector probe{f[6], f[7], f[8]};
    const CVector* const closest =
        gPortalSet.findClosestPathPoint(probe, mask & 7, mask, 0, 0, std::fabs(f[0]) * 0.01f, 50.0f);
    if (closest != nullptr && (closest < &gPathCells[0].position || !isCellPosition(*closest))) {
        fuzzCheckFailed("closest path point is not a cell");
    }
    // More than the collection holds is asked for: at most 100 are written.
    CVector out[kMaxPatrolPoints + 1];
    const CVector unset{-12345.0f, -12345.0f, -12345.0f};
    for (CVector& v : out) {
        v = unset;
    }
    gPortalSet.getPatrolPoints(out, "*", 150, mask);
    if (!sameBits(out[kMaxPatrolPoints], unset)) {
        fuzzCheckFailed("more than 100 patrol points written");
    }
    for (const CVector& v : out) {
        if (!sameBits(v, unset) && !isCellPosition(v)) {
            fuzzCheckFailed("patrol point is not a cell");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 40 || size > (1u << 18)) {
        return 0;
    }
    static const bool quiet = [] { return ::setenv("VYX_NONINTERACTIVE", "1", 1) == 0; }();
    (void)quiet;
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        loadPathGraphBinary(&in);
        query(data + size - 40);
    });
    gPortalSet.clearPathGraph();
    return 0;
}
