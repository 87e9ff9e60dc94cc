// Mission files from memory with the test actor classes: no fault on any input, and a mission
// that loads saves again.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actorClasses.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamCount.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // Warnings about missing actors are printed, never shown.
    setenv("VYX_NONINTERACTIVE", "1", 0);
    // Every class the game has, so each seed reaches its class's reader.
    linkActorClasses();
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        gMission.loadFromStream(in, true);
        COutStreamCount out;
        gMission.saveToStream(out);
    });
    // A fatal error leaves the load where it was: free what it made and start the next input clean.
    gMission.freeMemory();
    gMission.currentSet = -1;
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
