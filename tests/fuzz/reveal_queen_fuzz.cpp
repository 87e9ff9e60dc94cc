// The queen's reveal command with any argument text, checked and then run on the event fixture
// mission (which holds a queen named "queen"): no fault, and a text that names no queen reveals none.
#include "tests/fuzz/eventfuzz.h"
#include "tests/fuzz/fuzzfatal.h"

#include "core/creatures/queen.h"

#include <cctype>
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
        gEventList->runCommandList(text.c_str());
        gEventCheckOnly = 0;
        gEventList->runCommandList(text.c_str());
        std::string lower = text.substr(std::string("revealQueen").size());
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Names are matched without regard to letter case.
        if (queen != nullptr && queen->revealed && lower.find("queen") == std::string::npos) {
            std::abort();
        }
    });
    return 0;
}
