#include "engine/package.h"

void addPackageLoadHandler(const uint32_t tag, const PackageLoadHandler handler) {
    (void)tag;
    (void)handler;
}
