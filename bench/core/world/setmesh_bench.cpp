// A 10,000-vertex skinned mesh skinned in software by the set beside the back end's bone path.
#include "BenchOpenGL.h"
#include "core/anim/skeleton.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/SMaterial.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "support/xform.h"
#include "tools/models/modelwriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A skinned mesh of 10000 vertices (ten packets, two weighted bones a vertex, 60 bones) drawn
// through the set with the skinning done by the set in software, beside the same mesh handed to
// the OpenGL back end's bone path.

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kBones = 60;
constexpr int32_t kPackets = 10;
constexpr int32_t kPacketVertices = 999;

// Read as from a file, so that with bump mapping on the back end gets the vertex buffers and the
// bone palettes. Each packet keeps to six bones, well within a palette.
std::vector<std::unique_ptr<CBonePacket>> makePackets() {
    std::vector<std::unique_ptr<CBonePacket>> packets;
    for (int32_t p = 0; p < kPackets; ++p) {
        modelwriter::SPacketDesc desc;
        desc.vertexType = kPacketBone;
        for (int32_t i = 0; i < kPacketVertices; ++i) {
            const float angle = static_cast<float>(i) * 0.01f;
            const modelwriter::SVertexDesc at{std::cos(angle), static_cast<float>(i % 37) * 0.1f, std::sin(angle),
                                              0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
            const int32_t first = (p * 6 + i % 6) % kBones;
            desc.vertexBytes +=
                modelwriter::boneVertexBytes(at, 2, {0.75f, 0.25f, 0.0f, 0.0f}, {first, (first + 1) % kBones, 0, 0});
        }
        for (int32_t t = 0; t < kPacketVertices / 3; ++t) {
            desc.faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
        }
        const std::string bytes = modelwriter::packetBinary(desc);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        auto packet = std::make_unique<CBonePacket>();
        packet->load(&in);
        packets.push_back(std::move(packet));
    }
    return packets;
}

void runSkinned(benchmark::State& state, const int32_t bump) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        state.SkipWithError("no OpenGL back end");
        return;
    }
    initTextureCache(16);
    bumpMapFlag = bump;
    {
        const auto packets = makePackets();
        std::vector<CBonePacket*> list;
        for (const auto& packet : packets) {
            list.push_back(packet.get());
        }
        std::vector<SXform> bones(kBones);
        for (int32_t b = 0; b < kBones; ++b) {
            bones[static_cast<size_t>(b)] = rotationYTransform(static_cast<float>(b) * 0.1f);
            bones[static_cast<size_t>(b)].m[2][3] = 10.0f;
        }
        SMaterial material;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        for (auto _ : state) {
            CMini3D::beginScene();
            gSet->renderSkinnedMesh(&material, bones.data(), kBones, list.data(), kPackets);
            CMini3D::endScene();
            CMini3D::present();
        }
        state.SetItemsProcessed(state.iterations() * kPackets * kPacketVertices);
    }
    bumpMapFlag = 0;
    killTextureCache();
    closeOpenGLBackEnd();
}

void BM_SkinnedMeshSoftware(benchmark::State& state) {
    runSkinned(state, 0);
}
BENCHMARK(BM_SkinnedMeshSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SkinnedMeshBackEndBones(benchmark::State& state) {
    runSkinned(state, 1);
}
BENCHMARK(BM_SkinnedMeshBackEndBones)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
