// Script source compiled and put through the check pass, then a few hundred frames of running
// on a small mission: no fault, hang or out-of-bounds access.
#include "tests/fuzz/eventfuzz.h"
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/script.h"
#include "core/game/game.h"
#include "support/CInStreamMemory.h"
#include "tools/script/scriptwriter.h"

#include <string>

namespace {
void quietBox(int32_t, const char*) {
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static CEventFuzzMission mission;
    static bool entered = false;
    if (!entered) {
        // "gosub" overflows write stack.txt into the current folder.
        enterFuzzFolder();
        setScriptBox(quietBox);
        entered = true;
    }
    if (size > 8192) {
        return 0;
    }
    mission.reset();
    const std::string bytes = scriptwriter::compile(std::string(reinterpret_cast<const char*>(data), size));
    runGuarded([&] {
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gScript->loadBinary(in);
        gScript->restart();
        gScript->precache();
        gGame->frameStep = 0.1f;
        gScriptLoopWarned = 0;
        // A script that loops without waiting runs the whole step limit every frame: once that
        // has been seen, further frames only repeat it.
        for (int32_t frame = 0; frame < 200 && gScriptLoopWarned == 0; ++frame) {
            gScript->update();
        }
        gScript->skipCinematic();
    });
    gScriptCheckMode = 0;
    gScript->clear();
    return 0;
}
