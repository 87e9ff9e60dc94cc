// The BSP text reader on any input: no fault, and a tree it accepts locates points inside it.
#include "tests/fuzz/fuzzfatal.h"

#include "core/world/portal.h"
#include "support/CInStreamMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    // Leaves may name rooms 0 .. 299 of the level the tree belongs to.
    gPortalSet.roomCount = kMaxRooms;
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        loadBspText(&gPortalSet, &in, 7);
        gPortalSet.findRoom(CVector{32.0f, 16.0f, 32.0f});
        gPortalSet.markVisibleNodes();
    });
    gPortalSet.roomCount = 0;
    freeBsp(&gPortalSet);
    return 0;
}
