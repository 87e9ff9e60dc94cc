// Skinned vertices, tween poses and skinned-model hit tests beside the plain work they are made of.
#include "core/actors/actor.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/skeleton.h"
#include "core/world/setcolid.h"
#include "engine/scratch.h"
#include "support/CInStreamMemory.h"
#include "tools/deformable/deformablewriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Skinned vertices, pose updates during a tween and skinned-model hit tests on a 60-bone rig with
// 20 parts, each beside the plain work it is made of.

namespace {

// Compares three costs of a skinned model with simpler loops over the same data: skinning
// vertices, posing in the middle of a tween, and testing a segment for hits. A generated skeleton
// and model are loaded from memory into one rig that the benchmarks share. What one benchmark
// leaves in the instance is therefore what the next one finds, so the tween benchmark sets up its
// own state and cancels the tween afterwards.
constexpr int32_t kBones = 60;
constexpr int32_t kParts = 20;

// Built in the order skeleton, model, instance, because each is handed the address of the one
// before. The rig must not be moved once built.
struct SRig {
    CSkeleton skeleton;
    CDeformableModel model;
    CDeformableModelInstance instance;

    SRig() {
        initScratchMemory();
        skeletonwriter::SSkeletonDesc s;
        s.states = {"a"};
        for (int32_t i = 0; i < kBones; ++i) {
            s.bones.push_back({"b" + std::to_string(i), i == 0 ? -1 : (i - 1) / 2});
        }
        // Two motions, since a tween needs one to leave and one to reach; m shifts the rotation
        // keys so that their poses differ.
        for (int32_t m = 0; m < 2; ++m) {
            skeletonwriter::SAnimationDesc a;
            a.motion.name = "m" + std::to_string(m);
            a.motion.frameCount = 30;
            a.motion.endTransition.command = 2;
            a.tracks.resize(kBones);
            for (int32_t i = 0; i < kBones; ++i) {
                // Keys at the first and last of the 30 frames. The largest value is 1000 * (59 +
                // 1) = 60000, which fits 16 bits; a sum i + m of 66 or more would wrap.
                a.tracks[static_cast<size_t>(i)].rotation = {{0, 0, 0, 0},
                                                             {29, static_cast<uint16_t>(1000 * (i + m)), 2000, 0}};
                a.tracks[static_cast<size_t>(i)].translation = {{0, 0, 0, 0}, {29, 0, 1, 0}};
            }
            s.motions.push_back(a);
        }
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(s);
        CInStreamMemory skIn(skb.data(), static_cast<int32_t>(skb.size()));
        skeleton.loadStreamBinary(&skIn, "bench.skb");
        deformablewriter::SDeformableDesc d;
        for (int32_t i = 0; i < kBones; ++i) {
            d.boneOffsets.push_back({0, 1, 0});
        }
        for (int32_t p = 0; p < kParts; ++p) {
            // Spreads the parts over bones 0, 3, 6 and so on to 57; p * 3 has to stay below
            // kBones.
            d.parts.push_back({"p" + std::to_string(p), p * 3, {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f}});
        }
        const std::string bfm = deformablewriter::deformableFile(d);
        CInStreamMemory in(bfm.data(), static_cast<int32_t>(bfm.size()));
        model.loadStreamBinary(&in, "bench");
        model.setSkeletonPtr(&skeleton);
        instance.setModelPtr(&model);
    }
};

SRig& rig() {
    // Made on the first call, which the benchmarks place ahead of their timed loops.
    static SRig shared;
    return shared;
}

std::vector<SSkinVertex> skinVertices() {
    std::vector<SSkinVertex> vertices(10000);
    for (size_t i = 0; i < vertices.size(); ++i) {
        SSkinVertex& v = vertices[i];
        v.count = 2;
        v.influences[0] = {static_cast<int32_t>(i % kBones), 0.5f, {1, 2, 3}};
        // The factor 7 shares no divisor with 60, so the second influence also reaches every bone:
        // vertex 1 uses bones 1 and 7. When i is a multiple of 10 both influences name the same
        // bone. The two weights add up to 1.
        v.influences[1] = {static_cast<int32_t>((i * 7) % kBones), 0.5f, {3, 2, 1}};
        v.normal = {0, 1, 0};
    }
    return vertices;
}

void BM_GetSkinnedVertex(benchmark::State& state) {
    SRig& r = rig();
    const std::vector<SSkinVertex> vertices = skinVertices();
    for (auto _ : state) {
        SSkinnedVertex out;
        for (const SSkinVertex& v : vertices) {
            r.instance.getSkinnedVertex(v, out);
            benchmark::DoNotOptimize(out);
        }
    }
}
BENCHMARK(BM_GetSkinnedVertex);

void BM_PlainSkinningLoop(benchmark::State& state) {
    SRig& r = rig();
    // The loop below reads boneMatrices directly, so they have to be brought up to date first.
    r.instance.updateBoneMatrices();
    const std::vector<SSkinVertex> vertices = skinVertices();
    for (auto _ : state) {
        for (const SSkinVertex& v : vertices) {
            CVector p = {0, 0, 0};
            CVector n = {0, 0, 0};
            for (int32_t k = 0; k < 2; ++k) {
                const SXform& m = r.instance.boneMatrices[v.influences[k].bone];
                CVector q;
                transformPoint(q, v.influences[k].position, m);
                CVector t;
                // The normal is only rotated, as a direction has no position to move. The blended
                // sum is not brought back to unit length.
                rotateVector(m, t, v.normal);
                p = p + q * v.influences[k].weight;
                n = n + t * v.influences[k].weight;
            }
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(n);
        }
    }
}
BENCHMARK(BM_PlainSkinningLoop);

void BM_UpdatePoseDuringTween(benchmark::State& state) {
    SRig& r = rig();
    r.instance.setMotion(1, 12.0f);
    // The tween is set by hand after setMotion: half-way from motion 0 at frame 5 to motion 1 at
    // frame 12. Nothing in the loop advances time, so the tween does not run out while it is
    // measured.
    r.instance.prevMotion = 0;
    r.instance.prevFrameNumber = 5.0f;
    r.instance.tweenType = 3;
    r.instance.tweenWeight = 0.5f;
    r.instance.frozenPoseValid = false;
    for (auto _ : state) {
        r.instance.updatePose();
        // Comes after updatePose because the matrices are built from the pose.
        r.instance.updateBoneMatrices();
        benchmark::DoNotOptimize(r.instance.boneMatrices[kBones - 1]);
    }
    // The rig is shared, so the tween must not leak into later benchmarks.
    r.instance.cancelTween();
}
BENCHMARK(BM_UpdatePoseDuringTween);

void BM_GetPoseFrameAlone(benchmark::State& state) {
    SRig& r = rig();
    // Sized for the largest skeleton allowed, not for the 60 bones of this rig.
    SPoseBone pose[kMaxSkeletonBones];
    for (auto _ : state) {
        // The same motion and frame as the tween's target, so this is the cost of one pose without
        // blending or matrices.
        r.model.getPoseFrame(pose, 1, 12.0f);
        benchmark::DoNotOptimize(pose[kBones - 1]);
    }
}
BENCHMARK(BM_GetPoseFrameAlone);

void BM_HitTestSkinnedModelSegment(benchmark::State& state) {
    SRig& r = rig();
    CBraskActor actor;
    CCollisionInfo query;
    query.setSegment({0.2f, 3.0f, -10.0f}, {0.2f, 3.0f, 10.0f});
    for (auto _ : state) {
        // A fresh copy for each test, so that what a hit writes into the query cannot change the
        // next one. The copy is part of the measured time, here and in the box loop.
        CCollisionInfo q = query;
        benchmark::DoNotOptimize(actor.hitTestSkinnedModel(q, &r.instance));
    }
}
BENCHMARK(BM_HitTestSkinnedModelSegment);

// The same segment against the 20 part boxes alone. The bounds come straight from the model, with
// no bone transform applied here.
void BM_BoxRejectPerPart(benchmark::State& state) {
    SRig& r = rig();
    CCollisionInfo query;
    query.setSegment({0.2f, 3.0f, -10.0f}, {0.2f, 3.0f, 10.0f});
    for (auto _ : state) {
        CCollisionInfo q = query;
        int32_t touched = 0;
        for (int32_t p = 0; p < kParts; ++p) {
            // Counts the boxes that the segment could not be ruled out of; using the sum keeps the
            // tests from being optimized away.
            touched += q.rejectBox(r.model.parts[p].bounds) ? 0 : 1;
        }
        benchmark::DoNotOptimize(touched);
    }
}
BENCHMARK(BM_BoxRejectPerPart);

}  // namespace
