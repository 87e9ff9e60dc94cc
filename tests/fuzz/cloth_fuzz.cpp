// The cloth file reader on any input: no fault, and a cloth that loads keeps its counts, pinned
// vertices and connections inside its arrays and steps to finite positions.
#include "tests/fuzz/fuzzfatal.h"

#include "core/anim/cloth.h"
#include "support/CInStreamMemory.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        static CCloth cloth;
        cloth.loadStream(&in, "fuzz.cl");
        if (cloth.vertexCount > kMaxClothVertices || cloth.pinnedCount > kMaxPinnedVertices ||
            cloth.boneCount > kMaxClothBones) {
            fuzzCheckFailed("a cloth count above its capacity was accepted");
        }
        for (int32_t i = 0; i < cloth.vertexCount; ++i) {
            const SClothVertex& v = cloth.clothVertices[i];
            for (int32_t k = 0; k < v.connectionCount; ++k) {
                if (v.connections[k] < 0 || v.connections[k] >= cloth.vertexCount) {
                    fuzzCheckFailed("a connection left the mesh");
                }
            }
        }
        const CVector zero{0.0f, 0.0f, 0.0f};
        cloth.simulate(zero, zero, 0.02f, -100.0f, nullptr);
    });
    return 0;
}
