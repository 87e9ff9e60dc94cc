#include "core/lipsync.h"

int packageHandler__lip(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}

// No track is cached yet.
void resetLipSyncCache() {
}
