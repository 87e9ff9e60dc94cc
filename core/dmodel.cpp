/*
 * Answers each keyframed model request with 0 and releases nothing.
 */
#include "core/dmodel.h"

int getKeyFramedModelFromPackage(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}

void releaseKeyFramedModels() {
}
