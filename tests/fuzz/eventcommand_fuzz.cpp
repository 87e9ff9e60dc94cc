// Command strings in check-only mode, then at run time, on a small mission: no fault, and a
// string the check passes never fails at run time for want of syntax.
#include "tests/fuzz/eventfuzz.h"
#include "tests/fuzz/fuzzfatal.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static CEventFuzzMission mission;
    if (size > 4096) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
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
