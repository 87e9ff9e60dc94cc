// A water actor's property block on any input: the first byte picks the format version, the rest
// is the block. What loads sets up and steps a few frames without a fault, with finite heights
// and vertices and every triangle inside the grid.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/world/wateract.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The sixteen frames as small memory textures, made once.
void makeWaterTextures() {
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    initTextureCache(64);
    for (STextureRef& texture : gWaterActorTextures) {
        auto* const pixels = static_cast<uint8_t*>(std::malloc(4 * 4 * 4));
        std::memset(pixels, 0x80, 4 * 4 * 4);
        setMemoryTexture32(&texture, 4, pixels, false);
    }
}

void checkPool(const CWaterActor& pool) {
    for (int32_t i = 0; i < pool.vertexCount; ++i) {
        const SVertexD3DL& v = pool.vertices[i];
        if (!std::isfinite(pool.heights[i]) || !std::isfinite(v.x) || !std::isfinite(v.z) || !std::isfinite(v.u) ||
            !std::isfinite(v.v)) {
            fuzzCheckFailed("a height or vertex is not finite");
        }
    }
    for (int32_t i = 0; i < pool.triangleCount * 3; ++i) {
        if (pool.indices[i] >= pool.vertexCount) {
            fuzzCheckFailed("a triangle left the grid");
        }
    }
    if (!(pool.clock >= 0.0f && pool.clock < 16.0f)) {
        fuzzCheckFailed("the texture clock left 0..16");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    makeWaterTextures();
    runGuarded([&] {
        resetLoadedVersions();
        CWaterActor::loadedVersion = data[0] % (kWaterActorVersion + 1);
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        CWaterActor pool;
        CBraskActor::load(&pool, in);
        pool.setup();
        for (int32_t frame = 0; frame < 4; ++frame) {
            pool.visible = 1;
            pool.process(1.0f / 30.0f);
            checkPool(pool);
        }
    });
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
