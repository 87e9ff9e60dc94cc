// Benchmarks of the vampires' whole update.
#include "BenchWorld.h"
#include "core/anim/motion.h"
#include "core/creatures/vampire/vampire.h"
#include "core/game/game.h"
#include "engine/texture.h"
#include "tools/creatures/vampirerig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

// One frame of 20 walking vampires running their whole update (upkeep, speech, the motion with its
// foot events, timers, the follow test, head look, gravity and leap motion, knock-back, the move
// with its pose, wounds, stumps, the body state, limb regrowth, the pose layers and the bone
// simulation) beside the same vampires only posing and stepping their bone simulation. Their
// behaviour is the idle one: no victim, hunting off. The rig is the vampire's stand-in, read from
// a folder made for the run (kind 2, "vamp.dfm").

namespace {

constexpr int32_t kVampires = 20;
constexpr float kStep = 1.0f / 30.0f;

// The rig's files in a folder of their own, made current for the run and removed at exit.
class CRigFolder {
public:
    CRigFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vampbenchXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
        for (const auto& [file, bytes] : creaturerig::vampireFiles(2)) {
            const std::filesystem::path to = path / file;
            std::filesystem::create_directories(to.parent_path());
            std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        if (::chdir(path.c_str()) != 0) {
            std::abort();
        }
    }
    ~CRigFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    CRigFolder(const CRigFolder&) = delete;
    CRigFolder& operator=(const CRigFolder&) = delete;

private:
    std::filesystem::path path;
};

void ensureWorld() {
    static const bool loaded = [] {
        static CRigFolder folder;
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();
        return true;
    }();
    (void)loaded;
}

std::vector<std::unique_ptr<CVampire>> makeCoven() {
    std::vector<std::unique_ptr<CVampire>> coven;
    levelwriter::SGridOptions options;
    options.rooms = 16;
    for (int32_t i = 0; i < kVampires; ++i) {
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, i % options.rooms);
        const float x = box.min[0] + 6.0f + static_cast<float>(i / options.rooms) * 6.0f;
        auto v = std::make_unique<CVampire>();
        v->motion.setModelName("vamp.dfm");
        v->setPositionAndOrientation(CVector{x, box.min[1] + 1.0f, box.min[2] + 6.0f}, CVector{0.0f, 0.0f, 0.0f});
        v->setup();
        v->motion.setMotionByName("walk", 0.0f);
        coven.push_back(std::move(v));
    }
    return coven;
}

void BM_VampireProcess(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    const int32_t letterbox = gGame->letterboxMode;
    gGame->letterboxMode = 1;
    std::vector<std::unique_ptr<CVampire>> coven = makeCoven();
    int64_t frames = 0;
    for (auto _ : state) {
        for (auto& v : coven) {
            // Turning round every two seconds keeps them in their rooms.
            if (frames % 60 == 0) {
                v->setPositionAndOrientation(v->position, CVector{0.0f, v->angles.y + 3.14159265f, 0.0f});
            }
            v->process(kStep);
        }
        ++frames;
    }
    gGame->letterboxMode = letterbox;
    state.SetItemsProcessed(state.iterations() * kVampires);
}
BENCHMARK(BM_VampireProcess);

void BM_VampirePoseAndBoneSimOnly(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    std::vector<std::unique_ptr<CVampire>> coven = makeCoven();
    for (auto _ : state) {
        for (auto& v : coven) {
            v->motion.updatePose();
            v->boneSim.update(kStep, &v->motion);
        }
    }
    state.SetItemsProcessed(state.iterations() * kVampires);
}
BENCHMARK(BM_VampirePoseAndBoneSimOnly);

}  // namespace
