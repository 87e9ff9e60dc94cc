// The text forms of models, meshes and materials, and the render packet's own reader, on any
// input: no fault, and every mesh or packet that loads has its triangles inside its vertices.
#include "tests/fuzz/fuzzfatal.h"

#include "core/game/inivar.h"
#include "engine/C3DModel.h"
#include "engine/CRenderPacket.h"
#include "engine/CSimpleModel.h"
#include "engine/SMaterial.h"
#include "support/CInStreamMemory.h"

namespace {

void checkFaces(const uint16_t* const faces, const int32_t faceCount, const int32_t vertexCount) {
    for (int32_t f = 0; f < faceCount * 3; ++f) {
        if (faces[f] >= vertexCount) {
            fuzzCheckFailed("a mesh kept a triangle outside its vertices");
        }
    }
}

void checkMesh(const CSimpleModel& mesh) {
    const CRenderPacket* const packet = mesh.renderPacket;
    if (packet != nullptr) {
        checkFaces(packet->faces, packet->faceCount, packet->vertexCount);
    } else {
        checkFaces(mesh.faces, mesh.faceCount, mesh.vertexCount);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    // The first byte: bits 0-1 the reader (model, mesh, material, packet), bit 2 bump mapping.
    bumpMapFlag = (data[0] >> 2) & 1;
    CRenderPacket::setReadingSimpleMesh(0);
    runGuarded([&] {
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        switch (data[0] & 3) {
            case 0: {
                C3DModel model;
                model.loadText(&in);
                model.findRenderClasses();
                model.computeBounds();
                for (int32_t i = 0; i < model.partCount; ++i) {
                    checkMesh(*model.parts[i]);
                }
                break;
            }
            case 1: {
                CSimpleModel mesh;
                mesh.load(&in);
                checkMesh(mesh);
                break;
            }
            case 2: {
                SMaterial material;
                material.load(&in);
                break;
            }
            default: {
                CRenderPacket packet;
                packet.load(&in);
                checkFaces(packet.faces, packet.faceCount, packet.vertexCount);
                break;
            }
        }
    });
    return 0;
}
