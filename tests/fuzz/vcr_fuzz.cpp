// The recorded-input reader on any input: no fault, and a recording it accepts plays to its end.
#include "tests/fuzz/fuzzfatal.h"

#include "core/characters/character.h"
#include "core/world/vcr.h"
#include "support/CInStreamMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        const int32_t index = gVcr.load("fuzz.vcr", &in);
        if (index != 0 || vcrCacheEntry(0).frameCount < 0) {
            fuzzCheckFailed("load answered a bad entry");
        }
        gVcr.play("fuzz.vcr");
        SCharacterControls controls;
        for (int32_t step = 0; step < 64 && gVcr.update(&controls, 0.05f); ++step) {
        }
    });
    gVcr.resetCache();
    return 0;
}
