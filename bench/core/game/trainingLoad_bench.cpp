// The training mission's start to its first frame beside a plain read of the same files.
#include "BenchTraining.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "platform/library.h"
#include "renderers/null/vyxnull.h"
#include "support/fatal.h"
#include "tools/gamedata/trainingLayout.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// The training mission's start as "New Game" makes it, from the mission file to its first
// presented frame on the display-less back end, beside a plain read of the same files' bytes in the
// same run.

namespace {

namespace fs = std::filesystem;


// After the first presented frame the loop is asked to end.
void endAfterFirstFrame(const char* const step) {
    if (std::strcmp(step, "missionEnd") == 0) {
        quitRequested = 1;
    }
}

// The training data's folder made current, with the null back end bound and the game's hooks set;
// all undone at the end.
class TrainingGame {
public:
    TrainingGame() {
        if (!data.ready) {
            error = data.error;
            return;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data.folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path().string());
            }
        }
        vyxnull::reset();
        plat::library::registerBuiltin(kDefaultRendererDLLPath, vyxnull::lookup);
        std::snprintf(rendererDLLPath, sizeof rendererDLLPath, "%s", kDefaultRendererDLLPath);
        useDirect3D = 1;
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        CMini3D::init();
        initTextureCache(64);
        bound = true;
        if (bindRenderer(nullptr) != 1 || setRendererVideoMode(64, 48, 32, nullptr) != 1) {
            error = "the null back end did not bind";
            return;
        }
        screenWidth = 64;
        screenHeight = 48;
        savedGame = *gGame;
        startBenchMissionHooks();
        ready = true;
    }
    ~TrainingGame() {
        if (ready) {
            stopBenchMissionHooks();
            *gGame = savedGame;
        }
        if (bound) {
            unbindRenderer();
            plat::library::unregisterBuiltin(kDefaultRendererDLLPath);
            killTextureCache();
            CMini3D::kill();
            screenWidth = savedWidth;
            screenHeight = savedHeight;
        }
    }
    TrainingGame(const TrainingGame&) = delete;
    TrainingGame& operator=(const TrainingGame&) = delete;

    bool ready = false;
    std::string error;
    std::vector<std::string> files;

private:
    BenchTrainingFolder data{"vyxbench-training"};
    bool bound = false;
    CGame savedGame;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

void BM_ReadTheGameFolder(benchmark::State& state) {
    TrainingGame game;
    if (!game.ready) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& file : game.files) {
            std::ifstream in(file, std::ios::binary);
            const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            bytes += static_cast<int64_t>(content.size());
            benchmark::DoNotOptimize(content.data());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadTheGameFolder)->Unit(benchmark::kMillisecond);

void BM_TrainingLoadAndFirstFrame(benchmark::State& state) {
    TrainingGame game;
    if (!game.ready) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    setGameLoopStepObserver(endAfterFirstFrame);
    for (auto _ : state) {
        gGame->savedRecord = SSaveRecord();
        gGame->startMission(traininglayout::kMissionFile);
        quitRequested = 0;
    }
    setGameLoopStepObserver(nullptr);
}
BENCHMARK(BM_TrainingLoadAndFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
