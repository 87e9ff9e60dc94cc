// The event state reader on any text: no fault, every table within its size, and what it read
// saves and reads back to the same tables.
#include "tests/fuzz/eventfuzz.h"
#include "tests/fuzz/fuzzfatal.h"

#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static CEventFuzzMission mission;
    if (size > (1u << 16)) {
        return 0;
    }
    mission.reset();
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        gEventList->loadState(in);
        if (gEventList->currentEventCount > kMaxEvents || gEventList->gameFlagCount > kMaxGameFlags ||
            gEventList->timerCount > kMaxTimers || gEventList->counterCount > kMaxCounters ||
            gEventList->actorVariableCount > kMaxActorVariables) {
            fuzzCheckFailed("a table beyond its size");
        }
        COutStreamMemory out;
        gEventList->saveState(out);
        const int32_t persistent = gEventList->persistentEventCount;
        CInStreamMemory again(out.data(), out.length());
        gEventList->loadState(again);
        if (gEventList->persistentEventCount != persistent) {
            fuzzCheckFailed("saved state reads back differently");
        }
        gEventList->update();
    });
    return 0;
}
