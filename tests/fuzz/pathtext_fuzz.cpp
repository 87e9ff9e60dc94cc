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
        if (gPathCellCount < 0 || gPathCellCount > kMaxPathCells) {
            fuzzCheckFailed("cell count outside 0..2000");
        }
        for (int32_t i = 0; i < gPathCellCount; ++i) {
            for (int32_t k = 0; k < kPathCellNeighbours && gPathCells[i].neighbours[k] >= 0; ++k) {
                if (gPathCells[i].neighbours[k] >= gPathCellCount) {
                    fuzzCheckFailed("neighbour index past the count");
                }
            }
        }
    });
    gPathCellCount = 0;
    return 0;
}
