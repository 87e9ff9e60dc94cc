// A bone simulation stepped for one simulated second beside plain spring points.
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/bonesim.h"
#include "core/anim/skeleton.h"
#include "engine/scratch.h"
#include "support/CInStreamMemory.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/physics/jugwriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// A 20-joint bone simulation with 10 collide bones stepped for one simulated second on a 60-bone
// rig, beside 20 plain spring points stepped as long.

namespace {

// Measures one simulated second of a bone simulation, 60 steps of 1/60 s, against bare spring
// points. The rig's skeleton, model and simulation are described in code, written to memory in the
// game's formats and loaded through the normal readers. The plain points use the same joint count,
// stiffness and rest offset, so the difference shows what the full simulation adds.
constexpr int32_t kBones = 60;
constexpr int32_t kJoints = 20;
constexpr int32_t kSteps = 60;

// The members are tied by address, skeleton to model to instance to simulation, so a rig must stay
// where it was built. The declaration order lets each be destroyed before what it points to.
struct SSimRig {
    CSkeleton skeleton;
    CDeformableModel model;
    CDeformableModelInstance instance;
    CBoneSim sim;

    SSimRig() {
        initScratchMemory();
        skeletonwriter::SSkeletonDesc s;
        s.states = {"a"};
        for (int32_t i = 0; i < kBones; ++i) {
            // Makes a binary tree: bone 0 is the root, bone 5 hangs from bone 2 and bone 59 from
            // bone 29.
            s.bones.push_back({"b" + std::to_string(i), i == 0 ? -1 : (i - 1) / 2});
        }
        skeletonwriter::SAnimationDesc a;
        a.motion.name = "still";
        a.motion.frameCount = 2;
        a.motion.endTransition.command = 2;
        s.motions.push_back(a);
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(s);
        CInStreamMemory skIn(skb.data(), static_cast<int32_t>(skb.size()));
        skeleton.loadStreamBinary(&skIn, "bench.skb");
        deformablewriter::SDeformableDesc d;
        for (int32_t i = 0; i < kBones; ++i) {
            d.boneOffsets.push_back({0, 1, 0});
            // The first child in that same tree: bone 29 gets 59, while bone 30 would get 61, past
            // the end, and so gets -1.
            d.childBones.push_back(2 * i + 1 < kBones ? 2 * i + 1 : -1);
        }
        d.parts.push_back({"body", 0, {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f}});
        const std::string bfm = deformablewriter::deformableFile(d);
        CInStreamMemory in(bfm.data(), static_cast<int32_t>(bfm.size()));
        model.loadStreamBinary(&in, "bench");
        model.setSkeletonPtr(&skeleton);
        instance.setModelPtr(&model);
        jugwriter::SJugDesc j;
        for (int32_t i = 0; i < kJoints; ++i) {
            jugwriter::SJointDesc joint;
            // Puts the joints on bones 40 to 59, which have no children in this tree.
            joint.bone = kBones - kJoints + i;
            joint.stiffness = 60.0f;
            joint.collides = 1;
            joint.offset = {0.5f, 1.0f, 0.0f};
            j.joints.push_back(joint);
        }
        for (int32_t i = 0; i < 10; ++i) {
            jugwriter::SCollideBoneDesc c;
            // Must spell the skeleton's bone names; b0 to b9 are the bones nearest the root.
            c.name = "b" + std::to_string(i);
            c.radiusX = 0.4f;
            c.radiusY = 0.3f;
            j.collideBones.push_back(c);
        }
        const std::string text = jugwriter::jugFile(j);
        CInStreamMemory jugIn(text.data(), static_cast<int32_t>(text.size()));
        sim.loadStream(&jugIn, "bench.jug");
        sim.bindToModel(&instance);
    }
};

void BM_BoneSimSecond(benchmark::State& state) {
    // Built once and kept across calls, so the simulation carries on from where the last iteration
    // left it.
    static SSimRig rig;
    for (auto _ : state) {
        for (int32_t s = 0; s < kSteps; ++s) {
            rig.instance.setBindPose(-1);
            rig.sim.update(1.0f / 60.0f, &rig.instance);
        }
        benchmark::DoNotOptimize(rig.sim.joints[3].position);
    }
}
BENCHMARK(BM_BoneSimSecond);

void BM_PlainSpringPointsSecond(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<CVector> p(kJoints, CVector{0.5f, 1.0f, 0.0f});
        std::vector<CVector> v(kJoints, CVector{0.0f, 0.0f, 0.0f});
        const CVector rest{0.5f, 1.0f, 0.0f};
        for (int32_t s = 0; s < kSteps; ++s) {
            for (int32_t i = 0; i < kJoints; ++i) {
                // Gravity plus a spring pull towards rest. The forces balance 32 / 60, about 0.53,
                // below the rest point.
                const CVector a = CVector{0.0f, -32.0f, 0.0f} + (rest - p[i]) * 60.0f;
                // Velocity is updated first and the new value moves the point. In the first step
                // it becomes -32 / 60 * 0.99 = -0.528, which lowers y from 1 to about 0.991.
                v[i] = (v[i] + a * (1.0f / 60.0f)) * 0.99f;
                p[i] = p[i] + v[i] * (1.0f / 60.0f);
            }
        }
        benchmark::DoNotOptimize(p[3]);
    }
}
BENCHMARK(BM_PlainSpringPointsSecond);

}  // namespace
