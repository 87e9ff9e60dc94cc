// A glass pane's property block on any input: the first byte picks the class version (0 to 12),
// the rest is the block. What loads is set up, hit, tested against a segment and stepped through
// its shards' fall.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/game/game.h"
#include "core/props/glass.h"
#include "core/world/setcolid.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

void checkPane(const CGlass& pane) {
    if (pane.keptCount < 0 || pane.keptCount > kGlassKeptShards) {
        fuzzCheckFailed("the kept shard count left 0..8");
    }
    if (pane.shattered != 0 && pane.shardBlock == nullptr && pane.shardTimer > 0.0f) {
        fuzzCheckFailed("flying shards without a block");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    static STextureRef white = {kTextureRefTag, 0, "white"};
    static const bool cache = [] {
        initTextureCache(16);
        for (STextureRef* const texture : {&white, &reflectionTexture}) {
            auto* const pixels = static_cast<uint8_t*>(std::malloc(4 * 4 * 4));
            std::memset(pixels, 0x80, 4 * 4 * 4);
            setMemoryTexture32(texture, 4, pixels, false);
        }
        return true;
    }();
    (void)cache;
    runGuarded([&] {
        resetLoadedVersions();
        CGlass::loadedVersion = data[0] % (CGlass::kVersion + 1);
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        CGlass pane;
        CBraskActor::load(&pane, in);
        // A name the cache lacks is the texture loader's fatal error (its own tests cover it),
        // which would end the input before the pane is set up.
        pane.glassTexture = white;
        if (pane.glowTexture.name[0] != '\0') {
            pane.glowTexture = white;
        }
        pane.setup();
        checkPane(pane);
        for (int32_t frame = 0; frame < 3; ++frame) {
            pane.process(1.0f / 30.0f);
        }
        CCollisionInfo query;
        query.setSegment(pane.position - CVector{0.0f, 0.0f, 1.0f}, pane.position + CVector{0.0f, 1.0f, 1.0f});
        pane.hitTest(query);
        SDamageInfo damage;
        pane.takeDamage(damage);
        checkPane(pane);
        for (int32_t frame = 0; frame < 4; ++frame) {
            pane.process(0.5f);
        }
        pane.hitTest(query);
        checkPane(pane);
    });
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
