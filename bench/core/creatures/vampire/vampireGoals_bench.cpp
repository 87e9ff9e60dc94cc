// Benchmarks of the vampires' goal, destination and steering.
#include "BenchWorld.h"
#include "core/creatures/vampire/vampire.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/texture.h"
#include "tools/creatures/vampirerig.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// One frame of goal, destination and steering (with the attack choice and the leap decision) for
// 20 vampires that each list 15 allies and chase a character, beside the same number of bare path
// requests from each vampire to that character. The vampires stand on the vampire's stand-in rig,
// written to a folder of their own, in the first room of a generated level.

namespace {

constexpr int32_t kVampires = 20;
constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kWalkState = 23;

std::filesystem::path gRigFolder;

void removeRigFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(gRigFolder, ignored);
}

// The rig's files in a new temporary folder, made the current one.
void writeRigFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vampire-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    gRigFolder = pattern;
    std::atexit(removeRigFolder);
    for (const auto& [path, bytes] : creaturerig::vampireFiles(2)) {
        const std::filesystem::path file = gRigFolder / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::current_path(gRigFolder);
}

void ensureWorld() {
    static const bool loaded = [] {
        writeRigFolder();
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();
        return true;
    }();
    (void)loaded;
}

struct SPack {
    std::vector<std::unique_ptr<CVampire>> vampires;
    std::unique_ptr<CCharacter> victim;
};

SPack makePack() {
    SPack pack;
    pack.victim = std::make_unique<CCharacter>();
    pack.victim->setPositionAndOrientation(CVector{32.0f, 1.0f, 56.0f}, CVector{0.0f, 0.0f, 0.0f});
    pack.victim->linkIntoWorld();
    for (int32_t i = 0; i < kVampires; ++i) {
        auto v = std::make_unique<CVampire>();
        v->motion.setModelName("vamp.dfm");
        v->setPositionAndOrientation(CVector{6.0f + static_cast<float>(i % 10) * 5.0f, 1.0f,
                                             6.0f + static_cast<float>(i / 10) * 5.0f},
                                     CVector{0.0f, 0.0f, 0.0f});
        v->setup();
        v->linkIntoWorld();
        pack.vampires.push_back(std::move(v));
    }
    for (int32_t i = 0; i < kVampires; ++i) {
        int32_t listed = 0;
        for (int32_t j = 0; j < kVampires && listed < kMaxAllies; ++j) {
            if (j != i) {
                pack.vampires[i]->allies[listed++] = pack.vampires[j].get();
            }
        }
    }
    return pack;
}

void aim(SPack& pack) {
    for (auto& v : pack.vampires) {
        v->victimInfo.victim = pack.victim.get();
        v->victimInfo.sightState = 1;
        v->goal = kGoalChase;
        v->stance = 2;
        v->turnRate = kStep * 3.14159265f;
    }
}

void BM_VampireThinkBesidePathRequests(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    SPack pack = makePack();
    const bool thinks = state.range(0) != 0;
    for (auto _ : state) {
        aim(pack);
        for (auto& v : pack.vampires) {
            if (thinks) {
                v->goal = v->chooseGoal(kStep);
                v->destination = v->chooseDestination();
                v->steer(kStep, kWalkState);
            } else {
                v->pathRequest.start = v->position;
                v->pathRequest.destination = pack.victim->position;
                benchmark::DoNotOptimize(v->pathRequest.getNextWaypoint());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kVampires);
    state.SetLabel(thinks ? "goal, destination, steering" : "bare path requests");
    for (auto& v : pack.vampires) {
        v->unlinkFromWorld();
    }
    pack.victim->unlinkFromWorld();
}
BENCHMARK(BM_VampireThinkBesidePathRequests)->Arg(1)->Arg(0);

}  // namespace
