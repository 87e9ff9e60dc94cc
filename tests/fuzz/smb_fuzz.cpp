// The ".smb" reader on any input, with bump mapping on and off: no fault, and every part it
// accepts has its triangles inside its vertices.
#include "tests/fuzz/fuzzfatal.h"

#include "core/game/inivar.h"
#include "engine/C3DModel.h"
#include "engine/CRenderPacket.h"
#include "support/CInStreamMemory.h"

namespace {

void checkParts(C3DModel& model) {
    for (int32_t i = 0; i < model.partCount; ++i) {
        const CSimpleModel& part = *model.parts[i];
        const CRenderPacket* const packet = part.renderPacket;
        const int32_t vertexCount = packet != nullptr ? packet->vertexCount : part.vertexCount;
        const uint16_t* const faces = packet != nullptr ? packet->faces : part.faces;
        const int32_t faceCount = packet != nullptr ? packet->faceCount : part.faceCount;
        for (int32_t f = 0; f < faceCount * 3; ++f) {
            if (faces[f] >= vertexCount) {
                fuzzCheckFailed("a part kept a triangle outside its vertices");
            }
        }
    }
    SVertex hit{};
    model.intersectSegment(CVector{-100.0f, 0.5f, 0.25f}, CVector{100.0f, 0.5f, 0.25f}, 0.0f, &hit, 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    // The first byte chooses bump mapping, which decides the packets' card copies.
    bumpMapFlag = data[0] & 1;
    CRenderPacket::setReadingSimpleMesh(0);
    runGuarded([&] {
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        C3DModel model;
        model.loadBinary(&in);
        model.findRenderClasses();
        model.computeBounds();
        model.getMemoryUsed();
        checkParts(model);
    });
    return 0;
}
