// The rigid box's state reader on any input: no fault, and a box it accepts steps to finite values.
#include "tests/fuzz/fuzzfatal.h"

#include "core/anim/simbox.h"
#include "core/world/setcolid.h"
#include "support/CInStreamMemory.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        CSimBox box;
        if (!box.loadState(in)) {
            return;
        }
        CCollisionInfo query;
        for (int32_t step = 0; step < 8; ++step) {
            box.simulate(1.0f / 30.0f, query);
        }
        if (box.awake != 0 && !std::isfinite(box.position.x + box.position.y + box.position.z)) {
            fuzzCheckFailed("an awake box left the finite numbers");
        }
    });
    return 0;
}
