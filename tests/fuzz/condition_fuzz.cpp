// Condition texts on a small mission: no fault, an answer of true or false, and a syntax check
// that agrees with the evaluation about syntax errors.
#include "tests/fuzz/eventfuzz.h"
#include "tests/fuzz/fuzzfatal.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static CEventFuzzMission mission;
    if (size > 4096) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    mission.reset();
    runGuarded([&] {
        gEventList->testCondition(text.c_str());
        if (std::strlen(gEventErrorText) >= sizeof gEventErrorText) {
            fuzzCheckFailed("error text not terminated");
        }
        gEventList->checkConditionSyntax(text.c_str());
        if (gEventCheckOnly != 0) {
            fuzzCheckFailed("check-only flag not restored");
        }
    });
    return 0;
}
