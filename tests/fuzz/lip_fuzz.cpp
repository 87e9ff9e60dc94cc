// The lip-sync track reader on any input, as a ".lip" stream and as a package chunk: no fault,
// and a track it accepts answers mouth values in 0..15 everywhere.
#include "tests/fuzz/fuzzfatal.h"

#include "core/anim/lipsync.h"
#include "support/CInStreamMemory.h"

#include <cmath>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    runGuarded([&] {
        CLipSyncData track;
        CInStreamMemory in(data, static_cast<int32_t>(size));
        track.loadStream(in);
        if (track.size < 0 || (track.size > 0 && track.data == nullptr)) {
            fuzzCheckFailed("a track without its bytes");
        }
        for (const float t : {-1.0f, 0.0f, 0.01f, 0.5f, 1.0f, 100.0f, 1.0e9f, INFINITY, NAN}) {
            const int32_t value = track.getMouthValue(t);
            if (value < 0 || value > 15) {
                fuzzCheckFailed("a mouth value outside 0..15");
            }
        }
    });
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        packageHandler__lip(0x5F6C6970, "fuzz\\track.lip", &in);
        if (getLipSyncData("track", 0) == nullptr && getLipSyncCacheCount() != 0) {
            fuzzCheckFailed("a cached track that cannot be found");
        }
    });
    resetLipSyncCache();
    return 0;
}
