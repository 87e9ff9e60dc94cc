#include "sound/sndmain.h"

int packageHandler_smpl(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}

int pollSound() {
    return 0;
}
