// The benchmarks' generated grid level, movement world and white texture.
#include "BenchWorld.h"

#include "core/world/portal.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "sound/sndmain.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// Builds the generated world and white texture that benchmarks run against. The level is written
// to bytes in memory and read back through the portal set's binary loader, so no file is needed.
// The movement world adds scratch memory and quiet sound on top of that level.
void loadBenchGridLevel(const int32_t rooms) {
    levelwriter::SGridOptions options;
    options.rooms = rooms;
    const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(options));
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
}

void readyBenchMovementWorld(const int32_t rooms) {
    loadBenchGridLevel(rooms);
    initScratchMemory();
    lockSound();
    unlockSound();
    setSoundLogSink([](const char*) {});
}

void addBenchWhiteTexture() {
    STextureRef white{kTextureRefTag, 0, {}};
    std::snprintf(white.name, sizeof(white.name), "%s", "white");
    // Taken from the heap because the pixels must outlive this call: the cache keeps them.
    uint32_t* const pixels = static_cast<uint32_t*>(std::malloc(16 * sizeof(uint32_t)));
    std::fill(pixels, pixels + 16, 0xFFFFFFFFu);
    setMemoryTexture32(&white, 4, reinterpret_cast<uint8_t*>(pixels), false);
}
