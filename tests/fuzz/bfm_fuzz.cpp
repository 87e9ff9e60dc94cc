// The ".bfm" deformable model reader on any input, bound to the written rig skeleton: no fault,
// and every model that loads and binds can be posed, bounded, drawn, skinned and hit.
#include "tests/fuzz/fuzzfatal.h"

#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/skeleton.h"
#include "engine/boneSkinning.h"
#include "engine/scratch.h"
#include "support/CInStreamMemory.h"
#include "tools/deformable/deformablewriter.h"

#include <cstring>

namespace {

CSkeleton* rigSkeleton() {
    // Built on the first input and kept for the whole run, since each model is bound to the same
    // skeleton. Scratch memory is set up before the skeleton is loaded.
    static CSkeleton* skeleton = [] {
        initScratchMemory();
        const std::vector<uint8_t> bytes = skeletonwriter::skeletonFile(deformablewriter::rigSkeleton());
        auto* const loaded = new CSkeleton;
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        loaded->loadStreamBinary(&in, "rig.skb");
        return loaded;
    }();
    return skeleton;
}

void exercise(CDeformableModel& model) {
    CDeformableModelInstance instance;
    instance.setModelPtr(&model);
    for (int32_t m = 0; m < model.skeleton->motionCount; ++m) {
        instance.setMotion(m, 3.5f);
        instance.updatePose();
    }
    instance.getBoundingBox();
    instance.render(0);
    instance.hitTestParts(CVector{0.0f, 3.0f, -10.0f}, CVector{0.0f, 0.0f, 20.0f});
    instance.getNearestPart(CVector{5.0f, 3.0f, 0.0f}, nullptr);
    instance.findNearestBone(CVector{1.0f, 2.0f, 3.0f});
    for (int32_t p = 0; p < model.partCount; ++p) {
        // Even parts get status 0 and odd ones 1, so the next render meets both in one model.
        instance.setPartStatus(p, p & 1);
    }
    instance.render(-1);
    // Every vertex of every bone packet skinned with the instance's matrices.
    instance.updateBoneMatrices();
    for (int32_t k = 0; k < model.bonePacketCount; ++k) {
        const CBonePacket& packet = model.bonePackets[k];
        // Other packet types are skipped, as their bytes are not read as SVertexBone here.
        if (packet.vertexType != kPacketBone) {
            continue;
        }
        for (int32_t v = 0; v < packet.vertexCount; ++v) {
            SVertexBone vertex;
            // Copied out because packet.vertices is a byte buffer, whose address need not suit an
            // SVertexBone.
            std::memcpy(&vertex, packet.vertices + static_cast<size_t>(v) * sizeof vertex, sizeof vertex);
            // Must come before the skinning, which looks up matrices by these indices. A failure
            // means checkBoneReferences let a bad index through.
            if (!boneIndicesWithin(vertex, instance.boneCount)) {
                fuzzCheckFailed("a bound packet names a bone outside the skeleton");
            }
            SVertex out;
            skinBoneVertex(vertex, &instance.boneMatrices[0].m[0][0], out);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    // Bounds the time spent on one input and keeps the size well within int32_t for the cast
    // below.
    if (size > (1u << 20)) {
        return 0;
    }
    CSkeleton* const skeleton = rigSkeleton();
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        CDeformableModel model;
        model.loadStreamBinary(&in, "fuzz");
        // Bone references are checked against the skeleton before it is bound, because posing and
        // skinning rely on them. The model is new for each input, while the skeleton is shared.
        model.checkBoneReferences(skeleton->boneCount);
        model.setSkeletonPtr(skeleton);
        exercise(model);
    });
    return 0;
}
