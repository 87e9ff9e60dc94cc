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
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/gameDataWriter.h"
#include "tools/gamedata/training.h"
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


// One frame of 1/30 s on every read of the clock: no waiting for real time.
int64_t gNow = 0;
int64_t benchClock() {
    gNow += int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
    return gNow;
}

int32_t leaveMenu() {
    return 6;
}

// After the first presented frame the loop is asked to end.
void endAfterFirstFrame(const char* const step) {
    if (std::strcmp(step, "missionEnd") == 0) {
        quitRequested = 1;
    }
}

// A game folder of the generated training data made current, with the null back end bound and
// the game's hooks set; all undone at the end.
class TrainingGame {
public:
    TrainingGame() {
        char pattern[] = "/tmp/vyxbench-training-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        folder = pattern;
        std::vector<SFixedName> rows;
        for (const SFixedName& row : fixedNames()) {
            if (training::startNeeds(row)) {
                rows.push_back(row);
            }
        }
        SGenOptions options;
        options.small = true;
        options.encoder = false;
        SGameDataReport report;
        if (!writeGameData(folder, rows, makeFixedName, options, report, error)) {
            return;
        }
        previous = fs::current_path();
        fs::current_path(folder);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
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
        if (bindRenderer(nullptr) != 1 || setRendererVideoMode(64, 48, 32, nullptr) != 1) {
            error = "the null back end did not bind";
            return;
        }
        screenWidth = 64;
        screenHeight = 48;
        initScratchMemory();
        savedGame = *gGame;
        setGameClock(benchClock);
        setMenuFrameFunction(leaveMenu);
        setDebugLogFile("debug.log");
        ready = true;
    }
    ~TrainingGame() {
        if (!previous.empty()) {
            setGameLoopStepObserver(nullptr);
            setDebugLogFile(nullptr);
            setMenuFrameFunction(nullptr);
            setGameClock(nullptr);
            gVcr.resetCache();
            gMission.freeMemory();
            releaseKeyFramedModels();
            gScript->clear();
            gScript->restart();
            gSet->free();
            // The mission's script named a sky; later level draws must not look for its pictures.
            gPortalSet.setSky(nullptr);
            lastMissionFile[0] = '\0';
            gLoadingBar = SLoadingBar();
            *gGame = savedGame;
            menuPage = 0;
            freeScratchMemory();
            unbindRenderer();
            plat::library::unregisterBuiltin(kDefaultRendererDLLPath);
            killTextureCache();
            CMini3D::kill();
            screenWidth = savedWidth;
            screenHeight = savedHeight;
            fs::current_path(previous);
        }
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
    TrainingGame(const TrainingGame&) = delete;
    TrainingGame& operator=(const TrainingGame&) = delete;

    bool ready = false;
    std::string error = "the game data was not written";
    std::vector<std::string> files;

private:
    std::string folder;
    fs::path previous;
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
