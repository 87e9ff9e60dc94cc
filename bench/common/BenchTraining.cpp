// The benchmarks' start of the training mission: its clock, the menus left and the mission hooks.
#include "BenchTraining.h"

#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/overlay.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "core/world/weather.h"
#include "engine/scratch.h"
#include "support/fatal.h"
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/training.h"
#include "wincore/winrun.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the game from a temporary data folder and under hooks that replace its clock and menu. The
// folder object comes first, because the debug log has a relative name and lands in the current
// folder. startBenchMissionHooks then resets the shared clock and installs the hooks, and
// stopBenchMissionHooks undoes them after the run.
int64_t gNow = 0;
int64_t benchClock() {
    // Adds before returning, so the first read after a reset gives one frame's ticks, not 0. The
    // cast makes the product 64-bit.
    gNow += int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
    return gNow;
}

int32_t leaveMenu() {
    return 6;
}

}  // namespace

BenchTrainingFolder::BenchTrainingFolder(const char* const prefix, const char* const actRoot) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's in place, hence the mutable string.
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    // Set before any data is written, so the destructor also removes a half-written folder.
    folder = pattern;
    if (actRoot == nullptr) {
        if (!training::writeStartData(folder, error)) {
            return;
        }
    } else {
        const actmission::SActMission* const mission = actmission::findActMission(actRoot);
        if (mission == nullptr) {
            error = std::string("no act mission ") + actRoot;
            return;
        }
        if (!actmission::writeStartData(*mission, folder, error)) {
            return;
        }
    }
    // Stays empty on the earlier returns, which tells the destructor that the current folder was
    // not changed.
    previous = fs::current_path();
    fs::current_path(folder);
    ready = true;
}

BenchTrainingFolder::~BenchTrainingFolder() {
    if (!previous.empty()) {
        fs::current_path(previous);
    }
    if (!folder.empty()) {
        std::error_code ignored;
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        fs::remove_all(folder, ignored);
    }
}

void startBenchMissionHooks() {
    initScratchMemory();
    gNow = 0;
    setGameClock(benchClock);
    setMenuFrameFunction(leaveMenu);
    setDebugLogFile("debug.log");
}

void stopBenchMissionHooks() {
    setGameLoopStepObserver(nullptr);
    setDebugLogFile(nullptr);
    setMenuFrameFunction(nullptr);
    setGameClock(nullptr);
    gVcr.resetCache();
    gMission.freeMemory();
    releaseKeyFramedModels();
    resetSkeletonAndModelManagers();
    gScript->clear();
    gScript->restart();
    gSet->free();
    // The mission's script named a sky; later level draws must not look for its pictures.
    gPortalSet.setSky(nullptr);
    gWeather->freeMemory();
    gOverlay->resetForMission();
    lastMissionFile[0] = '\0';
    gLoadingBar = SLoadingBar();
    menuPage = 0;
    freeScratchMemory();
}
