// The path graph's text reader on any input: no fault, and a graph it accepts holds at most 2000
// cells whose neighbours lie below the count.
#include "tests/fuzz/fuzzfatal.h"

#include "core/world/portpath.h"
#include "support/CInStreamMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    // The first byte picks the version, 1 .. 20, so that every layout is reached.
    const int32_t version = 1 + data[0] % 20;
    runGuarded([&] {
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        loadPathGraph(&in, version);
        if (pathCellCount < 0 || pathCellCount > kMaxPathCells) {
            fuzzCheckFailed("cell count outside 0..2000");
        }
        for (int32_t i = 0; i < pathCellCount; ++i) {
            for (int32_t k = 0; k < kPathCellNeighbours && pathCells[i].neighbours[k] >= 0; ++k) {
                if (pathCells[i].neighbours[k] >= pathCellCount) {
                    fuzzCheckFailed("neighbour index past the count");
                }
            }
        }
    });
    pathCellCount = 0;
    return 0;
}
