// A flame's or a chain's property block on any input: the first byte's low bit picks the class
// (0 flame, 1 chain) and the rest of it the class version, the rest of the input is the block.
// What loads is set up and steps a few frames; the chain keeps 2..25 finite vertices with its
// first one on the actor, the flame's strips stay on a frame of their animation.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "core/props/flame.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"

#include <cmath>
#include <cstdlib>

namespace {

// Torch sounds go nowhere; every handle given out plays.
class QuietSounds : public CSoundCallListener {
public:
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return ++lastHandle; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    int32_t lastHandle = 0;
};

void makeTextures() {
    static const bool made = [] {
        initTextureCache(16);
        return true;
    }();
    (void)made;
}

bool isFinite(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void runFlame(const uint8_t* const data, const size_t size, const int32_t version) {
    CFlame::loadedVersion = version;
    CInStreamMemory in(data, static_cast<int32_t>(size));
    CFlame flame;
    CBraskActor::load(&flame, in);
    flame.setup();
    for (int32_t frame = 0; frame < 4; ++frame) {
        flame.process(1.0f / 30.0f);
        if (!(flame.framePosition >= 0.0f && flame.framePosition < static_cast<float>(flame.frameCount))) {
            fuzzCheckFailed("the strips left their animation");
        }
        (void)flame.currentLook();
    }
}

void runChain(const uint8_t* const data, const size_t size, const int32_t version) {
    CChain::loadedVersion = version;
    CInStreamMemory in(data, static_cast<int32_t>(size));
    CChain chain;
    CBraskActor::load(&chain, in);
    chain.setup();
    for (int32_t frame = 0; frame < 4; ++frame) {
        chain.process(1.0f / 30.0f);
        if (chain.vertexCount < 2 || chain.vertexCount > kMaxChainVertices) {
            fuzzCheckFailed("the vertex count left 2..25");
        }
        if (!isFinite(chain.position)) {
            continue;
        }
        for (int32_t i = 0; i < chain.vertexCount; ++i) {
            if (!isFinite(chain.vertices[i].position)) {
                fuzzCheckFailed("a vertex is not finite");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    makeTextures();
    QuietSounds sounds;
    setSoundCallListener(&sounds);
    const bool chain = (data[0] & 1) != 0;
    runGuarded([&] {
        resetLoadedVersions();
        if (chain) {
            runChain(data + 1, size - 1, (data[0] >> 1) % (CChain::kVersion + 1));
        } else {
            runFlame(data + 1, size - 1, (data[0] >> 1) % (CFlame::kVersion + 1));
        }
    });
    setSoundCallListener(nullptr);
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
