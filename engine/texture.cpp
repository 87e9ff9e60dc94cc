#include "engine/texture.h"

#include "wincore/rendererBinding.h"

int32_t multiTextureBlendMode = 0;

void initTextureCache(const int32_t entryCount) {
    (void)entryCount;
}

void killTextureCache() {
}

void resetTextureCache() {
}

void reloadTexturesToCard() {
}

void setMultiTextureBlend(const int32_t mode) {
    multiTextureBlendMode = mode;
    if (APIDLLsetMultiTextureBlend != nullptr) {
        APIDLLsetMultiTextureBlend(mode);
    }
}

int packageHandler_tex(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}
