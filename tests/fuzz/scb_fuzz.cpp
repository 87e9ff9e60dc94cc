// The compiled script reader on any input: no fault, and a script it accepts has lines that lie
// inside its text block.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/script.h"
#include "support/CInStreamMemory.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        gScript->loadBinary(in);
        for (int32_t i = 0; i < gScript->lineCount; ++i) {
            if (gScript->lines[i].text == nullptr || gScript->lines[i].jumpTarget != 0) {
                fuzzCheckFailed("a line without its text");
            }
            (void)std::strlen(gScript->lines[i].text);
        }
    });
    gScript->clear();
    return 0;
}
