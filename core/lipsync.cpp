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

// Stand-in until the track cache is built: no sound has a track.
CLipSyncData* getLipSyncData(const char*, bool) {
    return nullptr;
}
