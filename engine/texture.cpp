#include "engine/texture.h"

void initTextureCache(const int32_t entryCount) {
    (void)entryCount;
}

void killTextureCache() {
}

void resetTextureCache() {
}

void reloadTexturesToCard() {
}

int packageHandler_tex(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}
