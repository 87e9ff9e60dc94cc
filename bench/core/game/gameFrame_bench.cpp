// Whole game frames of the training mission and each act's first room, on OpenGL and in software.
#include "BenchOpenGL.h"
#include "BenchTraining.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/game/frameStageTimer.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/overlay.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "core/world/weather.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "support/fatal.h"
#include "tools/gamedata/arGhSlave.h"
#include "tools/gamedata/deBrokenFront.h"
#include "tools/gamedata/laChurch.h"
#include "tools/gamedata/trainingLayout.h"
#include "tools/vcr/route.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

// Whole game frames of the training mission as "New Game" starts it: the heroine running north
// through the hall past the pool, with the heads-up display, rain and shadows on (shadows on
// OpenGL only: the game has none without a back end), each frame the game loop's own (world
// update, drawing, present). The first room of each act's first mission likewise: she runs north
// from the mission's own start, under the mission's own weather. Counter "cpu_ms" is the process's
// CPU time over all its threads (the driver's included) per frame. Drawn through the OpenGL back end (headless, on Mesa's software
// renderer) and through the software path, each beside the frame that only clears and presents on
// the same screen. The counters are the frame's stages in milliseconds per frame; on OpenGL they
// are the time to hand the work to the driver, which finishes it in "present".

namespace {

namespace layout = traininglayout;

// A mission the frames are measured in.
struct SBenchMission {
    const char* rootName;
    const char* missionFile;
    // The act mission's root whose data is written; null for the training mission.
    const char* actRoot;
    // The training run starts from a place of its own in the rain; the acts' from their start.
    bool trainingRun;
};

constexpr SBenchMission kTraining = {layout::kRootName, layout::kMissionFile, nullptr, true};
constexpr SBenchMission kLaChurch = {lachurch::kRootName, lachurch::kMissionFile, lachurch::kRootName, false};
constexpr SBenchMission kArGhSlave = {arghslave::kRootName, arghslave::kMissionFile, arghslave::kRootName, false};
constexpr SBenchMission kDeBrokenFront = {debrokenfront::kRootName, debrokenfront::kMissionFile,
                                          debrokenfront::kRootName, false};

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// Frames before the measured ones: the screen's first cleared frames, the memory summary and the
// first use of each texture. She stands meanwhile.
constexpr int32_t kWarmUpFrames = 10;
// The measured frames: running, she crosses the hall to a few steps before its north wall.
constexpr int32_t kMeasuredFrames = 65;
// Her line: between the pool (west) and the crates (east), from the hall's south wall north.
constexpr float kRunX = 10.0f;
constexpr float kRunStartZ = 74.0f;

constexpr const char* kRouteFile = "bench_run.vcr";

enum EScreen { kOpenGL, kSoftware };

// The main window at the size with the software path drawing into its frame buffer, as the game
// runs without a back end; headless through SDL's offscreen driver.
class SoftwareScreen {
public:
    SoftwareScreen() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("VYX_NONINTERACTIVE", "1", 0);
        windowModeFlag = 1;
        useDirect3D = 0;
        if (createMainWindow() == nullptr) {
            return;
        }
        setDisplayMode(kWidth, kHeight, 32);
        applyDisplayMode();
        ready = hardwareActive == 0 && screenWidth == kWidth && screenHeight == kHeight;
    }
    ~SoftwareScreen() {
        destroyMainWindow();
        useDirect3D = savedUseDirect3D;
        windowModeFlag = savedWindowModeFlag;
    }
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;

    bool ready = false;

private:
    int32_t savedWindowModeFlag = windowModeFlag;
    int32_t savedUseDirect3D = useDirect3D;
};

// The screen of either kind with the 3D layer and a texture cache on it; all undone at the end.
class BenchScreen {
public:
    explicit BenchScreen(const EScreen kind) {
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        if (kind == kOpenGL) {
            openGL = true;
            ready = openOpenGLBackEnd(kWidth, kHeight);
        } else {
            software = std::make_unique<SoftwareScreen>();
            ready = software->ready;
        }
        error = kind == kOpenGL ? "no OpenGL back end" : "no software screen";
        CMini3D::init();
        initTextureCache(1024);
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    }
    ~BenchScreen() {
        killTextureCache();
        CMini3D::kill();
        if (openGL) {
            closeOpenGLBackEnd();
        }
        software.reset();
        screenWidth = savedWidth;
        screenHeight = savedHeight;
    }
    BenchScreen(const BenchScreen&) = delete;
    BenchScreen& operator=(const BenchScreen&) = delete;

    bool ready = false;
    const char* error = "";

private:
    bool openGL = false;
    std::unique_ptr<SoftwareScreen> software;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

// The training data's folder and her run as a recording, made current, with the game's hooks set;
// all undone at the end.
class TrainingFolder {
public:
    explicit TrainingFolder(const SBenchMission& mission) : data("vyxbench-frame", mission.actRoot) {
        if (!data.ready) {
            error = data.error;
            return;
        }
        // Standing through the warm-up, then running north to the end.
        const std::vector<vcrwriter::SRouteLeg> legs = {{kWarmUpFrames, 0.0f, 0.0f, 0.0f, 0.0f, 0},
                                                        {kMeasuredFrames + 30, 1.0f, 0.0f, 0.0f, 0.0f, 0}};
        const std::string route = vcrwriter::vcrBinary(vcrwriter::routeFrames(legs));
        std::ofstream(data.folder + "/data/" + kRouteFile, std::ios::binary)
            .write(route.data(), static_cast<std::streamsize>(route.size()));
        savedGame = *gGame;
        savedShadows = gameRenderShadows;
        startBenchMissionHooks();
        ready = true;
    }
    ~TrainingFolder() {
        if (ready) {
            stopBenchMissionHooks();
            *gGame = savedGame;
            gameRenderShadows = savedShadows;
        }
    }
    TrainingFolder(const TrainingFolder&) = delete;
    TrainingFolder& operator=(const TrainingFolder&) = delete;

    bool ready = false;
    std::string error;

private:
    BenchTrainingFolder data;
    CGame savedGame;
    int32_t savedShadows = 0;
};

// The game loop's frames, counted at its mission-end check (the end of a frame): the measured ones
// are the benchmark's iterations, and the loop is asked to end after the last.
struct SFrameRun {
    benchmark::State* state = nullptr;
    const SBenchMission* mission = nullptr;
    int32_t frames = 0;
    bool measuring = false;
    bool finished = false;
    double cpuStart = 0.0;
    double cpuEnd = 0.0;
};
SFrameRun gRun;

// Shadows are drawn into a render texture, which only a back end has: the game turns them off for
// the software path.
bool gShadows = true;

// Seconds of CPU the process has used, over all its threads.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void startRun() {
    CBraskActor* const hero = gHeroes[0];
    if (gRun.mission->trainingRun) {
        if (hero != nullptr) {
            hero->setPositionAndOrientation(CVector{kRunX, 0.0f, kRunStartZ}, CVector{0.0f, 0.0f, 0.0f});
        }
        gWeather->setType(kWeatherRain);
    }
    gameRenderShadows = gShadows ? 1 : 0;
    gGame->hudVisible = 1;
    gVcr.cache(kRouteFile);
    gVcr.play(kRouteFile);
    gVcr.drivenActor = hero;
}

void watchFrames(const char* const step) {
    if (std::strcmp(gMission.rootName, gRun.mission->rootName) != 0) {
        return;
    }
    if (std::strcmp(step, "startTiming") == 0) {
        startRun();
        return;
    }
    if (std::strcmp(step, "missionEnd") != 0 || gRun.finished) {
        return;
    }
    ++gRun.frames;
    if (gRun.frames < kWarmUpFrames) {
        return;
    }
    if (!gRun.measuring) {
        gRun.measuring = true;
        frameStageTimer::start();
        gRun.cpuStart = processCpuSeconds();
    }
    if (!gRun.state->KeepRunning()) {
        gRun.cpuEnd = processCpuSeconds();
        frameStageTimer::stop();
        gRun.finished = true;
        quitRequested = 1;
    }
}

void runMissionFrames(benchmark::State& state, const SBenchMission& mission, const EScreen kind) {
    const BenchScreen screen(kind);
    if (!screen.ready) {
        state.SkipWithError(screen.error);
        return;
    }
    const TrainingFolder game(mission);
    if (!game.ready) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    gRun = SFrameRun{&state, &mission};
    gShadows = kind == kOpenGL;
    setGameLoopStepObserver(watchFrames);
    gGame->startMission(mission.missionFile);
    setGameLoopStepObserver(nullptr);
    quitRequested = 0;
    if (!gRun.finished) {
        frameStageTimer::stop();
        state.SkipWithError("the mission ended before the frames were run");
        return;
    }
    for (int32_t stage = 0; stage < kFrameStageCount; ++stage) {
        const auto which = static_cast<EFrameStage>(stage);
        state.counters[frameStageTimer::name(which)] = benchmark::Counter(
            static_cast<double>(frameStageTimer::nanoseconds(which)) / 1e6, benchmark::Counter::kAvgIterations);
    }
    state.counters["cpu_ms"] =
        benchmark::Counter((gRun.cpuEnd - gRun.cpuStart) * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_TrainingFrame(benchmark::State& state, const EScreen kind) {
    runMissionFrames(state, kTraining, kind);
}

// The first room of an act's first mission.
void BM_ActFirstRoom(benchmark::State& state, const SBenchMission& mission, const EScreen kind) {
    runMissionFrames(state, mission, kind);
}

void clearAndPresent() {
    CMini3D::beginScene();
    CMini3D::clear(kClearColour | kClearDepth);
    CMini3D::endScene();
    CMini3D::present();
}

// The screen cleared, the scene begun and ended, and the frame presented, as the game does after a
// mission. As for the game's frames, the screen's first frames (its first present sets up the
// window's surface) are not measured.
void BM_ClearAndPresent(benchmark::State& state, const EScreen kind) {
    const BenchScreen screen(kind);
    if (!screen.ready) {
        state.SkipWithError(screen.error);
        return;
    }
    for (int32_t frame = 0; frame < kWarmUpFrames; ++frame) {
        clearAndPresent();
    }
    for (auto _ : state) {
        clearAndPresent();
    }
}

BENCHMARK_CAPTURE(BM_TrainingFrame, opengl, kOpenGL)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ClearAndPresent, opengl, kOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ActFirstRoom, act1_la_church_opengl, kLaChurch, kOpenGL)
    ->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ActFirstRoom, act2_ar_gh_slave_opengl, kArGhSlave, kOpenGL)
    ->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ActFirstRoom, act3_de_brokenfront_opengl, kDeBrokenFront, kOpenGL)
    ->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TrainingFrame, software, kSoftware)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ClearAndPresent, software, kSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ActFirstRoom, act1_la_church_software, kLaChurch, kSoftware)
    ->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ActFirstRoom, act2_ar_gh_slave_software, kArGhSlave, kSoftware)
    ->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ActFirstRoom, act3_de_brokenfront_software, kDeBrokenFront, kSoftware)
    ->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
