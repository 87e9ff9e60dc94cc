// Loading a package of 100 paletted textures and selecting textures by name.
#include "engine/package.h"
#include "engine/texture.h"
#include "platform/ui.h"
#include "support/CInStreamMemory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a texture package as bytes in memory, so no file access enters the timings. SCacheScope
// readies the cache and the package handler, after which the package is read through a memory
// stream. One benchmark repeats that load and is set against a bare memcpy of the same bytes; the
// selection pair loads once and times only selectTexture.
constexpr int kTextures = 100;
constexpr int kSize = 256;

// Shifting writes the low byte first whatever the host's byte order: 256 becomes 00 01 00 00.
void putLE32(std::string& out, const uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>(value >> (8 * i));
    }
}

// Used both to write the package and to fill the references, so the names looked up match those
// stored.
std::string textureName(const int i) {
    return "bench_texture_" + std::to_string(i) + ".tga";
}

// A package of 100 paletted 256 x 256 textures with their full mip chains.
std::string texturePackage() {
    std::string package;
    for (int i = 0; i < kTextures; ++i) {
        std::string tex;
        // The two 256 words must agree with kSize, from which the texel count below is worked out.
        for (const uint32_t word : {2u, 1u, 256u, 256u, 0u, 8u}) {
            putLE32(tex, word);
        }
        tex += std::string(768, static_cast<char>(i));
        int texels = 0;
        // Nine levels from 256 x 256 down to 1 x 1 add up to 87381 texels, one byte each.
        for (int l = 0; l <= 8; ++l) {
            texels += (kSize >> l) * (kSize >> l);
        }
        tex += std::string(static_cast<size_t>(texels), static_cast<char>(i * 3));
        putLE32(package, kPackageChunkMagic);
        putLE32(package, kTexturePackageTag);
        // The size covers only the texture data, not the name field that follows it, so it is
        // written once tex is complete.
        putLE32(package, static_cast<uint32_t>(tex.size()));
        std::string name = textureName(i);
        // Pads the name with zeros to the fixed field width; the texture data must start right
        // after that field.
        name.resize(kPackageChunkNameSize, '\0');
        package += name + tex;
    }
    putLE32(package, kPackageChunkMagic);
    putLE32(package, kPackageEndTag);
    // The end chunk carries no data but keeps the same header layout, including a blank name
    // field.
    putLE32(package, 0);
    package += std::string(kPackageChunkNameSize, '\0');
    return package;
}

void quiet(const char* const text) {
    (void)text;
}

// The handler table is filled once per program, as at start-up; it has no removal.
void registerTextureHandlerOnce() {
    // A static local's initialiser runs only on the first call, so later scopes do not add the
    // handler again.
    static const bool registered = [] {
        addPackageLoadHandler(kTexturePackageTag, packageHandler_tex);
        return true;
    }();
    (void)registered;
}

// Holds the cache for one benchmark. The sink is silenced before the cache is created and restored
// only after it is killed, so messages from either step stay out of the output.
struct SCacheScope {
    SCacheScope() {
        plat::ui::setDebugSink(quiet);
        registerTextureHandlerOnce();
        initTextureCache(1024);
    }
    ~SCacheScope() {
        killTextureCache();
        plat::ui::setDebugSink(nullptr);
    }
};

// Loading the package into the cache.
void BM_LoadTexturePackage(benchmark::State& state) {
    const std::string package = texturePackage();
    SCacheScope scope;
    for (auto _ : state) {
        // Empties the cache so that each pass loads all 100 textures afresh; the reset is part of
        // the measured time.
        resetTextureCache();
        CInStreamMemory in(package.data(), static_cast<int32_t>(package.size()));
        char error[128];
        // A full load must leave a count of 101, one more than the package holds. After
        // SkipWithError the loop has to be left at once.
        if (loadPackageFromStream(&in, error, sizeof(error)) != 1 || getTextureCacheCount() != kTextures + 1) {
            state.SkipWithError("the package did not load");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(package.size()));
}
BENCHMARK(BM_LoadTexturePackage)->Unit(benchmark::kMillisecond);

// Reference: copying the same bytes once into a buffer whose pages are already in place.
void BM_CopyTexturePackageBytes(benchmark::State& state) {
    const std::string package = texturePackage();
    std::vector<char> copy(package.size(), 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), package.data(), package.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(package.size()));
}
BENCHMARK(BM_CopyTexturePackageBytes)->Unit(benchmark::kMillisecond);

// Selecting by references whose remembered slot is stale, so every selection looks the name up,
// against references that remember their slot.
void selectAll(benchmark::State& state, const bool stale) {
    // Loading and filling the references happen before the timed loop. Both variants start with
    // index 0, so even the remembered one looks names up on its first pass and gains from the
    // stored slots after that.
    const std::string package = texturePackage();
    SCacheScope scope;
    CInStreamMemory in(package.data(), static_cast<int32_t>(package.size()));
    char error[128];
    loadPackageFromStream(&in, error, sizeof(error));
    std::vector<STextureRef> refs(kTextures);
    for (int i = 0; i < kTextures; ++i) {
        refs[i] = STextureRef{kTextureRefTag, 0, {}};
        std::snprintf(refs[i].name, sizeof(refs[i].name), "%s", textureName(i).c_str());
    }
    for (auto _ : state) {
        for (STextureRef& ref : refs) {
            if (stale) {
                // Selecting stores the slot in the reference, so it must be cleared before every
                // call to force the look-up again.
                ref.index = 0;
            }
            selectTexture(&ref, 0);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTextures);
}

void BM_SelectByNameLookUp(benchmark::State& state) {
    selectAll(state, true);
}
BENCHMARK(BM_SelectByNameLookUp);

void BM_SelectRemembered(benchmark::State& state) {
    selectAll(state, false);
}
BENCHMARK(BM_SelectRemembered);

}  // namespace
