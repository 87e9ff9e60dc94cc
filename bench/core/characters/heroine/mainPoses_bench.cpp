// Benchmarks of the heroine's pose step with every layer on.
#include "core/anim/skeleton.h"
#include "core/characters/heroine/mainchar.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "BenchOpenGL.h"
#include "tools/heroine/heroinerig.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

// The heroine's pose step with every layer on (the leans while turning in an aim state, the body
// turn and the aim layers) beside the bare model pose it starts with.

namespace {

constexpr float kStep = 1.0f / 30.0f;

// The heroes' rig written to a folder of its own, made current while the heroine is set up.
struct SPoseScene {
    std::filesystem::path folder;
    std::unique_ptr<CMainCharacter> hero;

    SPoseScene() {
        folder = std::filesystem::temp_directory_path() / ("vyx-pose-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (const auto& [path, bytes] : heroinerig::allHeroFiles()) {
            const std::filesystem::path file = folder / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        initTextureCache(16);
        for (const char* const name : {"white", "CHAINLINK.TIF", "HARPOON.TIF"}) {
            addWhiteBenchTexture(name);
        }
        initScratchMemory();
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        hero = std::make_unique<CMainCharacter>();
        hero->heroType = kHeroHeroine;
        hero->setup();
        std::filesystem::current_path(previous);
        hero->motion.setMotionByName("attack_1n_l", 0.0f);
        hero->controls.turn = 0.5f;
        hero->bodyTurn = quatRotationY(-1.0f);
    }
    ~SPoseScene() {
        hero.reset();
        resetSkeletonAndModelManagers();
        freeScratchMemory();
        killTextureCache();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_HeroinePose(benchmark::State& state) {
    SPoseScene scene;
    for (auto _ : state) {
        scene.hero->updatePose(kStep);
        benchmark::DoNotOptimize(scene.hero->spineLean[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroinePose);

void BM_HeroineBareModelPose(benchmark::State& state) {
    SPoseScene scene;
    for (auto _ : state) {
        scene.hero->motion.updatePose();
        benchmark::DoNotOptimize(scene.hero->motion);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeroineBareModelPose);

}  // namespace
