// Benchmarks of the soldiers' whole frame and their run blend.
#include "BenchWorld.h"
#include "core/anim/motionController.h"
#include "core/anim/skeleton.h"
#include "core/creatures/soldier/soldier.h"
#include "core/game/game.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/soldierrig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One frame of 30 soldiers running their whole think (upkeep, motion, follow, head look, gravity,
// the move, the pose, torso aim, dissolves, the run blend and the pose layers) beside the same
// soldiers only posing (the pose and its layers); and the directional run blend beside one motion
// frame applied to the pose. The soldiers stand on the soldier's stand-in rig in the pistol run with
// the stick pushed back and right, so the blend has work every frame.

namespace {

constexpr int32_t kSoldiers = 30;
constexpr float kStep = 1.0f / 30.0f;
const char* const kBoneNames[CSoldier::kBoneCount] = {
    "Bip01 Head",  "Bip01 Pelvis", "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm", "Bip01 R UpperArm",
    "Bip01 L Foot", "Bip01 R Foot", "Bip01 L Hand",   "Bip01 R Hand",    "Bip01 Spine",      "Bip01 Spine1",
    "Bip01 Spine2", "Bip01 R Thigh", "Bip01 R Calf",  "Bip01 L Thigh",   "Bip01 L Calf"};

// The level, the scratch stack, the sound lock, the texture and the rig, once.
void ensureWorld() {
    static const bool loaded = [] {
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();
        const creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
        CInStreamMemory skl(skb.data(), static_cast<int32_t>(skb.size()));
        packageHandler__skl(0x5F736B6C, "soldier.skl", &skl);
        const std::string bfm = deformablewriter::deformableFile(creaturerig::creatureModel(rig, "soldier.skl"));
        CInStreamMemory dfm(bfm.data(), static_cast<int32_t>(bfm.size()));
        packageHandler__dfm(0x5F64666D, "soldier.dfm", &dfm);
        return true;
    }();
    (void)loaded;
}

// A soldier set up with its bones and runs, running the pistol run with the stick back and right.
std::unique_ptr<CSoldier> runner(const CVector& at) {
    auto s = std::make_unique<CSoldier>();
    s->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
    s->setup();
    const CSkeleton* const skeleton = s->motion.getSkeletonPtr();
    for (int32_t b = 0; b < CSoldier::kBoneCount; ++b) {
        s->soldierBones[b] = skeleton->findBone(kBoneNames[b], 1);
    }
    for (int32_t i = 0; i < CSoldier::kRunMotionCount; ++i) {
        s->runMotions[i] = creaturerig::kSoldierStateCount + i;
    }
    s->motion.setMotion(creaturerig::kSoldierPistolRunState, 0.0f);
    s->desiredState = creaturerig::kSoldierPistolRunState;
    s->controls.forward = -0.7f;
    s->controls.strafe = 0.4f;
    return s;
}

std::vector<std::unique_ptr<CSoldier>> makeSquad() {
    std::vector<std::unique_ptr<CSoldier>> squad;
    levelwriter::SGridOptions options;
    options.rooms = 16;
    for (int32_t i = 0; i < kSoldiers; ++i) {
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, i % options.rooms);
        const float x = box.min[0] + 6.0f + static_cast<float>(i / options.rooms) * 6.0f;
        squad.push_back(runner(CVector{x, box.min[1] + 1.0f, box.min[2] + 6.0f}));
    }
    return squad;
}

void BM_SoldierThink(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    std::vector<std::unique_ptr<CSoldier>> squad = makeSquad();
    for (auto _ : state) {
        for (auto& s : squad) {
            s->process(kStep);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldierThink);

void BM_SoldierPoseAndLayersOnly(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    std::vector<std::unique_ptr<CSoldier>> squad = makeSquad();
    for (auto _ : state) {
        for (auto& s : squad) {
            s->motion.updatePose();
            s->applyPoseLayers(kStep);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldierPoseAndLayersOnly);

void BM_SoldierRunBlend(benchmark::State& state) {
    ensureWorld();
    std::unique_ptr<CSoldier> s = runner(CVector{6.0f, 1.0f, 6.0f});
    SMotionTweenInfo tween;
    s->motion.getTweenInfo(&tween);
    for (auto _ : state) {
        s->blendRunDirection(tween, creaturerig::kSoldierPistolRunState, s->runMotions[CSoldier::kRunPistolW],
                             s->runMotions[CSoldier::kRunPistolS], s->runMotions[CSoldier::kRunPistolE]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SoldierRunBlend);

void BM_SoldierOneMotionFrame(benchmark::State& state) {
    ensureWorld();
    std::unique_ptr<CSoldier> s = runner(CVector{6.0f, 1.0f, 6.0f});
    for (auto _ : state) {
        s->motion.applyMotionFrame(s->runMotions[CSoldier::kRunPistolS], 3.0f, -1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SoldierOneMotionFrame);

}  // namespace
