// The script state text reader on any text, over a small loaded script: no fault, an accepted
// state lies inside the script and its tables, and it saves and reads back to the same text.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/script.h"
#include "core/game/game.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/script/scriptwriter.h"

#include <cstring>
#include <string>

namespace {
void quietBox(int32_t, const char*) {
}

// Gives the state of the shared gScript as a string, so that two states can be compared by their
// text.
std::string saved() {
    COutStreamMemory out;
    gScript->saveState(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static const std::string script = scriptwriter::compile("wait(1)\n:sub\nidle\nreturn\nend\n");
    static bool entered = false;
    // The script is loaded for the first input only; later inputs reuse it, since gScript outlives
    // each call.
    if (!entered) {
        setScriptBox(quietBox);
        CInStreamMemory in(script.data(), static_cast<int32_t>(script.size()));
        gScript->loadBinary(in);
        entered = true;
    }
    if (size > (1u << 16)) {
        return 0;
    }
    // The previous input may have left its state in gScript, so each run restarts the script
    // before loading.
    gScript->restart();
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        if (gScript->loadState(in) == 0) {
            return;
        }
        // A position equal to lineCount, one past the last line, is allowed. strnlen gives the
        // full size when the message has no terminator, hence the >= test.
        if (gScript->nextCmd < 0 || gScript->nextCmd > gScript->lineCount || gScript->callStackCount < 0 ||
            gScript->callStackCount > kScriptCallStackSize ||
            strnlen(gScript->currentMessage, kScriptMessageSize) >= static_cast<size_t>(kScriptMessageSize)) {
            fuzzCheckFailed("an accepted state outside the script");
        }
        // The count was checked against the stack's size above, which keeps this loop inside the
        // array.
        for (int32_t i = 0; i < gScript->callStackCount; ++i) {
            if (gScript->callStack[i] < 0 || gScript->callStack[i] > gScript->lineCount) {
                fuzzCheckFailed("a call stack entry outside the script");
            }
        }
        // The comparison starts from a fresh save, not from the input, because the input may spell
        // an accepted state differently from how saveState writes it.
        const std::string first = saved();
        CInStreamMemory again(first.data(), static_cast<int32_t>(first.size()));
        // The order matters: the reload replaces the state in gScript first, and only then does
        // saved() write it out again.
        if (gScript->loadState(again) != 1 || saved() != first) {
            fuzzCheckFailed("saved state reads back differently");
        }
    });
    return 0;
}
