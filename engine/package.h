#pragma once
#include <cstdint>

class CInStream;

// Reads one chunk of a package; the loader does not use the result.
using PackageLoadHandler = int (*)(uint32_t tag, const char* name, CInStream* stream);

void addPackageLoadHandler(uint32_t tag, PackageLoadHandler handler);
