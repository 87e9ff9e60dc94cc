// Optimized textures on any input, at both detail levels: a ".tex" file in "art", or a package
// whose texture chunks go through the program's own chunk handler. No fault, and every texture
// that loads has a power-of-two size within the cache's limit and its whole chain in memory.
#include "tests/fuzz/fuzzfatal.h"

#include "engine/drawSettings.h"
#include "engine/package.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "wincore/rendererBinding.h"

#include <filesystem>

namespace {

bool isPowerOfTwoInLimit(const int32_t value) {
    return value > 0 && value <= kMaxTextureSize && (value & (value - 1)) == 0;
}

// Reads the last byte of every buffer the entry's chain needs.
void checkEntry(const STextureEntry& entry) {
    if (entry.pixels == nullptr) {
        return;
    }
    if (!isPowerOfTwoInLimit(entry.width) || !isPowerOfTwoInLimit(entry.height) || entry.mipLevels < 0 ||
        (entry.width >> entry.mipLevels) < 1 || (entry.height >> entry.mipLevels) < 1) {
        fuzzCheckFailed("a texture loaded with a size the cache cannot hold");
    }
    int64_t texels = 0;
    for (int32_t level = 0; level <= entry.mipLevels; ++level) {
        texels += static_cast<int64_t>(entry.width >> level) * (entry.height >> level);
    }
    volatile uint8_t sink = 0;
    if (entry.type == kTextureTypeTrueColour) {
        sink = entry.pixels[texels * 4 - 1];
    } else {
        sink = entry.pixels[texels - 1];
        if (entry.palette == nullptr) {
            fuzzCheckFailed("a paletted texture loaded without its palette");
        }
        sink = entry.palette[767];
    }
    if (entry.type == kTextureTypeOpacityMap) {
        if (entry.opacity == nullptr) {
            fuzzCheckFailed("an opacity texture loaded without its opacity");
        }
        sink = entry.opacity[texels - 1];
    }
    (void)sink;
}

void setUp() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    enterFuzzFolder();
    std::filesystem::create_directories("art");
    addPackageLoadHandler(kTexturePackageTag, packageHandler_tex);
    hardwareActive = 0;
    useAGPFlag = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 24)) {
        return 0;
    }
    setUp();
    // The first byte: bit 0 the detail level, bit 1 a package instead of a file.
    textureDetail = data[0] & 1;
    const bool package = (data[0] & 2) != 0;
    initTextureCache(16);
    runGuarded([&] {
        if (package) {
            CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
            char errorText[256];
            loadPackageFromStream(&in, errorText, sizeof(errorText));
        } else {
            if (!writeFuzzFile("art/fuzz.tex", data + 1, size - 1)) {
                fuzzCheckFailed("cannot write the input");
            }
            STextureEntry* const entry = getTextureEntry(allocTextureEntry());
            loadTexFile(entry, "fuzz.tga");
        }
        for (int32_t i = 0; i < getTextureCacheCount(); ++i) {
            checkEntry(*getTextureEntry(i));
        }
    });
    killTextureCache();
    return 0;
}
