// A crowd of motion controllers played frame by frame through motions, signals and tweens.
#include "core/anim/motionController.h"
#include "core/anim/skeleton.h"
#include "support/CInStreamMemory.h"
#include "tools/skeleton/skeletonwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// A crowd of controllers played frame by frame through looping motions with signals, tweens
// between them on state changes, and an at-end transition.

namespace {

constexpr int32_t kControllers = 1000;
constexpr float kFrameTime = 1.0f / 30.0f;

skeletonwriter::SAnimationDesc loopingMotion(const char* const name, const int32_t index) {
    skeletonwriter::SAnimationDesc a;
    a.motion.name = name;
    a.motion.state = index;
    a.motion.frameCount = 24;
    a.motion.endFrame = 23;
    a.motion.endTransition = {0, kMotionJump, index, 0.0f, 0.0f, 0};
    a.motion.signals = {{6, 1}, {18, 2}};
    a.motion.phases = {12};
    // Tweens of each kind between the three motions, and one transition waiting for the end frame.
    constexpr int32_t kCommands[3][3] = {{0, kMotionTweenPoseToMotion, kMotionAtEnd},
                                         {kMotionTweenMotionToPose, 0, kMotionTweenMotionToMotion},
                                         {kMotionTweenPoseToPose, kMotionTweenMotionToMotion, 0}};
    for (int32_t other = 0; other < 3; ++other) {
        if (other != index) {
            a.motion.transitions.push_back({other, kCommands[index][other], other, 0.0f, 0.2f, 0});
        }
    }
    return a;
}

void BM_AdvanceControllers(benchmark::State& state) {
    skeletonwriter::SSkeletonDesc desc;
    desc.states = {"walk", "run", "crouch"};
    desc.motions = {loopingMotion("walk", 0), loopingMotion("run", 1), loopingMotion("crouch", 2)};
    const std::vector<uint8_t> bytes = skeletonwriter::skeletonFile(desc);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    CSkeleton skeleton;
    skeleton.loadStreamBinary(&in, "crowd.skb");
    std::vector<std::unique_ptr<CMotionController>> crowd;
    for (int32_t i = 0; i < kControllers; ++i) {
        crowd.push_back(std::make_unique<CMotionController>());
        crowd.back()->setMotionList(&skeleton);
        crowd.back()->setMotion(i % 3, static_cast<float>(i % 24));
    }
    int32_t frame = 0;
    int32_t signals = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kControllers; ++i) {
            CMotionController& controller = *crowd[static_cast<size_t>(i)];
            // Each controller changes its state every 20 frames, at its own moment.
            if ((frame + i) % 20 == 0) {
                controller.setDesiredState((frame / 20 + i) % 3);
            }
            float time = kFrameTime;
            while (time > 0.0f) {
                signals += controller.advance(&time) != 0 ? 1 : 0;
            }
        }
        ++frame;
    }
    benchmark::DoNotOptimize(signals);
    state.SetItemsProcessed(state.iterations() * kControllers);
}
BENCHMARK(BM_AdvanceControllers);

}  // namespace
