// The queen's reveal command with any argument text, checked and then run on the event fixture
// mission (which holds a queen named "queen"): no fault, a text the check refuses does nothing, and
// the queen is revealed only by a text the check passes.
#include "tests/fuzz/eventfuzz.h"
#include "tests/fuzz/fuzzfatal.h"

#include "core/creatures/queen.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static CEventFuzzMission mission;
    if (size > 4096) {
        return 0;
    }
    const std::string text = "revealQueen" + std::string(reinterpret_cast<const char*>(data), size);
    mission.reset();
    runGuarded([&] {
        CQueen* const queen = castActor<CQueen>(gMission.findActor("queen"));
        gEventCheckOnly = 1;
        const bool accepted = gEventList->runCommandList(text.c_str()) != 0;
        gEventCheckOnly = 0;
        gEventList->runCommandList(text.c_str());
        if (queen != nullptr && queen->revealed && !accepted) {
            std::abort();
        }
    });
    return 0;
}
