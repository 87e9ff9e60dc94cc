#include "core/skeleton.h"

void initSkeletonTrigTables() {
}

void resetModelManager() {
}

void resetSkeletonAndModelManagers() {
}

int packageHandler__skl(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}

int packageHandler__dfm(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    (void)stream;
    return 0;
}
