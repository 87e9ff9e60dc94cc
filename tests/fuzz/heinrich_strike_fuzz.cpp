// heinrichStrike command text of any kind through the event list, in check-only mode and at run
// time, on the event fixture mission with its Heinrich: no fault, only the command's own messages.
#include "tests/fuzz/eventfuzz.h"
#include "tests/fuzz/fuzzfatal.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static CEventFuzzMission mission;
    if (size > 4096) {
        return 0;
    }
    const std::string text = "heinrichStrike" + std::string(reinterpret_cast<const char*>(data), size);
    mission.reset();
    runGuarded([&] {
        gEventCheckOnly = 1;
        gEventList->runCommandList(text.c_str());
        gEventCheckOnly = 0;
        gEventList->runCommandList(text.c_str());
        gEventList->update();
    });
    return 0;
}
