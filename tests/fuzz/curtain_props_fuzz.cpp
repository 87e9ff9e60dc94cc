// A curtain's property block on any input: the first byte picks the class version (1 to 10), the
// rest is the block. What loads sets up, draws, takes a hit and steps a few frames with every
// index inside the vertices and every vertex within its capacity.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/props/curtain.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"

#include <cstdlib>

namespace {

// Runs after set-up and again after each stepped frame, since a hit and a step may change the
// mesh. The count is held to the capacity first, because the later loops use it as their bound.
void checkCurtain(const CCurtain& curtain) {
    if (curtain.vertexCount < 4 || curtain.vertexCount > curtain.vertexCapacity ||
        curtain.vertexCapacity > kMaxCurtainGridVertices + kCurtainSpareVertices) {
        fuzzCheckFailed("the vertex count left the grid's capacity");
    }
    if (curtain.columns < 1 || curtain.rows < 1) {
        fuzzCheckFailed("a grid without a column or a row");
    }
    for (int32_t i = 0; i < curtain.triangleCount * 3; ++i) {
        if (curtain.frontIndices[i] >= curtain.vertexCount || curtain.backIndices[i] >= curtain.vertexCount) {
            fuzzCheckFailed("a triangle left the vertices");
        }
    }
    // Neighbour entries are signed here, so both ends of the range are tested.
    for (int32_t i = 0; i < curtain.vertexCount; ++i) {
        const SCurtainVertex& vertex = curtain.vertices[i];
        for (int32_t j = 0; j < vertex.neighbourCount; ++j) {
            if (vertex.neighbours[j] < 0 || vertex.neighbours[j] >= curtain.vertexCount) {
                fuzzCheckFailed("a neighbour left the vertices");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    // One byte is the least an input needs, as it picks the version; the block after it may be
    // empty.
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    static const bool cache = [] {
        initTextureCache(16);
        return true;
    }();
    (void)cache;
    runGuarded([&] {
        resetLoadedVersions();
        // The remainder keeps the version in 1 to kVersion: with 10 versions, byte 23 gives 4 and
        // byte 10 gives 1.
        CCurtain::loadedVersion = 1 + data[0] % CCurtain::kVersion;
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        CCurtain curtain;
        CBraskActor::load(&curtain, in);
        resetLoadedVersions();
        curtain.setup();
        checkCurtain(curtain);
        for (int32_t frame = 0; frame < 4; ++frame) {
            curtain.woken = 1;
            SDamageInfo hit;
            // The struck vertex moves by 7 each frame and wraps at the current count: with 4
            // vertices the hits land on 0, 3, 2 and 1.
            hit.hitPoint = curtain.vertices[(frame * 7) % curtain.vertexCount].position;
            hit.direction = CVector{0.0f, 0.0f, 3.0f};
            curtain.tearDelay = 0.0f;
            curtain.takeDamage(hit);
            curtain.process(1.0f / 30.0f);
            checkCurtain(curtain);
        }
    });
    // Done outside the guarded call, so an input that stopped partway through loading leaves no
    // property state or version for the next one.
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
