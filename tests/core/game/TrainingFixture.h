#pragma once
// The training mission played from "New Game" by recorded input: the generated game data the
// mission needs written into a test folder, the route along the layout as a recording, and a watch
// on the game loop that records what happened on every frame.
#include "TestFolder.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/overlay.h"
#include "core/props/breakable.h"
#include "core/props/door.h"
#include "core/props/lever.h"
#include "core/props/trigger.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "engine/scratch.h"
#include "support/fatal.h"
#include "tools/gamedata/training.h"
#include "tools/gamedata/trainingLayout.h"
#include "tools/vcr/route.h"
#include "wincore/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace trainingplay {

namespace layout = traininglayout;

// The recording the route is written to, in "data".
constexpr const char* kRouteFile = "tr_route.vcr";

// Game buttons the route presses.
constexpr uint32_t kBladeAttack = 1u << 0;
constexpr uint32_t kJump = 1u << 3;
constexpr uint32_t kScreenShot = 1u << 13;

// ---- the game data ----

// Writes those rows through their makers into the folder, as the build writes the game folder.
inline void writeTrainingGame(const std::string& gameFolder) {
    std::string error;
    ASSERT_TRUE(training::writeStartData(gameFolder, error)) << error;
}

// ---- the route ----

// A place on the route the heroine should have reached once the legs before it have played.
struct SCheckpoint {
    std::string name;
    int32_t frame = 0;  // the route's frame after which she stands there
    layout::Point place = {};
    float tolerance = 0.0f;  // along the route (z)
};

// Legs of held controls, built in order; a check marks where she stands after the legs so far.
class CRouteBuilder {
public:
    std::vector<vcrwriter::SRouteLeg> legs;
    std::vector<SCheckpoint> checkpoints;
    int32_t shots = 0;

    void run(const int32_t frames) { legs.push_back({frames, 1.0f, 0.0f, 0.0f, 0.0f, 0}); }
    void strafe(const int32_t frames, const float side) { legs.push_back({frames, 0.0f, 0.0f, 0.0f, side, 0}); }
    void rest(const int32_t frames) { legs.push_back({frames, 0.0f, 0.0f, 0.0f, 0.0f, 0}); }
    // A blade attack: the button down for two frames, then the strike plays out standing.
    void strike(const int32_t recover) {
        legs.push_back({2, 0.0f, 0.0f, 0.0f, 0.0f, kBladeAttack});
        rest(recover);
    }
    // A jump while running.
    void jump(const int32_t airborne) {
        legs.push_back({2, 1.0f, 0.0f, 0.0f, 0.0f, kJump});
        run(airborne);
    }
    // One frame of the last leg's controls with the screen shot pressed, and one without.
    void shot() {
        vcrwriter::SRouteLeg leg = legs.empty() ? vcrwriter::SRouteLeg{} : legs.back();
        leg.frames = 1;
        leg.buttons = kScreenShot;
        legs.push_back(leg);
        ++shots;
        leg.buttons = 0;
        legs.push_back(leg);
    }
    void check(const std::string& name, const layout::Point& place, const float tolerance) {
        checkpoints.push_back({name, vcrwriter::routeLength(legs), place, tolerance});
    }
    int32_t length() const { return vcrwriter::routeLength(legs); }
};

// From the start north along x = 16: into the hall, the two boxes on the way broken, on through the
// second corridor with a jump, up the ramp to the lever, struck, around its pedestal and through
// the opened door into the exit trigger. With shots, the screen shot button at a few moments.
inline CRouteBuilder trainingRoute(const bool shots) {
    CRouteBuilder r;
    r.rest(10);
    if (shots) {
        r.shot();
    }
    // Up the first corridor over the gun and between the health items; the first box stops her.
    r.run(110);
    r.check("before box1", {layout::kBox1[0], 0.0f, layout::kBox1[2] - 3.0f}, 3.0f);
    if (shots) {
        r.shot();
    }
    r.strike(25);
    r.strike(25);
    r.check("box1 struck", {layout::kBox1[0], 0.0f, layout::kBox1[2] - 3.0f}, 3.0f);
    r.run(20);
    r.check("before box2", {layout::kBox2[0], 0.0f, layout::kBox2[2] - 3.0f}, 3.0f);
    r.strike(25);
    r.strike(25);
    if (shots) {
        r.shot();
    }
    // On through the second corridor with a jump, up the ramp to stand before the lever.
    r.run(40);
    r.jump(20);
    r.run(80);
    r.check("up the ramp", {layout::kRouteX, layout::kUpperFloor, 212.0f}, 12.0f);
    // The lever's handle stops her right before it; a step to the right and one forward put her
    // beside its post, where her blade sweeps through the trigger around it.
    r.run(35);
    r.rest(8);
    r.check("at the lever", {layout::kLever[0], layout::kLever[1], layout::kLever[2] - 3.5f}, 1.5f);
    r.strafe(3, 1.0f);
    r.rest(6);
    r.run(3);
    r.rest(8);
    r.check("beside the lever", {layout::kLever[0] + 2.0f, layout::kLever[1], layout::kLever[2] - 1.0f}, 1.5f);
    r.strike(25);
    r.strike(25);
    if (shots) {
        r.shot();
    }
    // On past the post, back onto the line and through the opened door.
    r.run(10);
    r.strafe(3, -1.0f);
    r.run(26);
    r.check("in the exit room", {layout::kExit[0], layout::kExit[1], layout::kExit[2]}, layout::kExitSize[2] * 0.5f);
    if (shots) {
        r.shot();
    }
    r.rest(90);
    return r;
}

// ---- the watch on the game loop ----

// What the loop showed, frame by frame (a frame is counted after its world update).
struct STrainingWatch {
    int32_t frameLimit = 0;
    int32_t frames = 0;
    int32_t presented = 0;
    bool routeStarted = false;
    bool heroSeen = false;
    bool endedByScript = false;  // the loop left at its mission-end check with the script ended
    int32_t endFrame = -1;
    bool stoppedAtLimit = false;
    std::vector<std::vector<std::string>> objectiveSets;  // each change of the objective list
    std::vector<int32_t> objectiveFrames;
    int32_t boxBroken[3] = {-1, -1, -1};
    int32_t leverPulled = -1;
    int32_t doorOpen = -1;
    float leverTriggerHitPoints = -1.0f;  // the lever's strike trigger, at the last frame
    int32_t snapshots = 0;  // frames on which the capture was asked for
    std::vector<layout::Point> path;  // where she stood after each frame's update
    float lowestHealth = 1e30f;
    bool placeAtStart = false;  // put her at startPlace, facing north, as the route starts
    layout::Point startPlace = {};
};
inline STrainingWatch gTrainingWatch;

template <typename T>
T* actorNamed(const char* const name) {
    CBraskActor* const actor = gMission.findActor(name);
    return actor != nullptr ? castActor<T>(actor) : nullptr;
}

inline std::vector<std::string> currentObjectives() {
    std::vector<std::string> tags;
    for (int32_t i = 0; gScript != nullptr && i < gScript->objectiveCount; ++i) {
        tags.emplace_back(gScript->objectives[i]);
    }
    return tags;
}

inline void recordFrame() {
    STrainingWatch& w = gTrainingWatch;
    const int32_t frame = w.frames++;
    CBraskActor* const hero = gHeroes[0];
    if (hero != nullptr) {
        w.heroSeen = true;
        w.path.push_back({hero->position.x, hero->position.y, hero->position.z});
        w.lowestHealth = std::min(w.lowestHealth, static_cast<const CCharacter*>(hero)->hitPoints);
    } else {
        w.path.push_back({0.0f, -1000.0f, 0.0f});
    }
    const std::vector<std::string> objectives = currentObjectives();
    if (w.objectiveSets.empty() || w.objectiveSets.back() != objectives) {
        w.objectiveSets.push_back(objectives);
        w.objectiveFrames.push_back(frame);
    }
    for (int32_t i = 0; i < 3; ++i) {
        const CBreakable* const box = actorNamed<CBreakable>(layout::kBoxNames[i]);
        if (w.boxBroken[i] < 0 && box != nullptr && box->hitPoints <= 0.0f) {
            w.boxBroken[i] = frame;
        }
    }
    const CLever* const lever = actorNamed<CLever>(layout::kLeverName);
    if (w.leverPulled < 0 && lever != nullptr && lever->param >= 1.0f) {
        w.leverPulled = frame;
    }
    if (const CTrigger* const trigger = actorNamed<CTrigger>(layout::kLeverTrigger)) {
        w.leverTriggerHitPoints = trigger->hitPoints;
    }
    const CDoor* const door = actorNamed<CDoor>(layout::kDoorName);
    if (w.doorOpen < 0 && door != nullptr && door->doorState == kDoorOpen) {
        w.doorOpen = frame;
    }
}

// The loop's steps: the route starts with the timing, each frame is recorded after the world
// update, and the mission-end check tells how the loop ended. Past the frame limit the pause menu
// opens and the menu frame leaves the mission.
inline void watchTraining(const char* const step) {
    STrainingWatch& w = gTrainingWatch;
    if (std::strcmp(gMission.rootName, layout::kRootName) != 0) {
        return;
    }
    if (std::strcmp(step, "startTiming") == 0 && !w.routeStarted) {
        w.routeStarted = true;
        if (w.placeAtStart && gHeroes[0] != nullptr) {
            gHeroes[0]->setPositionAndOrientation(CVector{w.startPlace[0], w.startPlace[1], w.startPlace[2]},
                                                  CVector{0.0f, 0.0f, 0.0f});
        }
        gVcr.cache(kRouteFile);
        gVcr.play(kRouteFile);
        gVcr.drivenActor = gHeroes[0];
    } else if (std::strcmp(step, "drawing") == 0) {
        // The capture reads the screen shot button while drawing: count the asks it will see.
        const CBraskActor* const hero = gHeroes[0];
        if (hero != nullptr && gCapture.movieArmed != 0 &&
            static_cast<const CCharacter*>(hero)->controls.buttons[13].state == 1) {
            ++w.snapshots;
        }
        if (menuPage == 0) {
            recordFrame();
        }
    } else if (std::strcmp(step, "present") == 0) {
        ++w.presented;
    } else if (std::strcmp(step, "missionEnd") == 0) {
        if (gScript != nullptr && gScript->ended != 0 && gGame->savedRecord.msnFilename[0] == '\0') {
            w.endedByScript = true;
            w.endFrame = w.frames;
        } else if (w.frames >= w.frameLimit && menuPage == 0 && !w.stoppedAtLimit) {
            w.stoppedAtLimit = true;
            setMenuPage(kPagePause);
        }
    }
}

// Leaves any menu at once: the pause page at the frame limit, or a game over.
inline int32_t leaveMenuFrame() {
    return 6;
}

// One frame (1/30 s unless a run asks for another rate) on every read of the clock.
inline int64_t gTrainingNow = 0;
inline int64_t gTrainingFrameTicks = kDefaultFrameTicks;
inline int64_t trainingClock() {
    gTrainingNow += gTrainingFrameTicks * kClockTicksPerFrameTick;
    return gTrainingNow;
}

// The game's state around one play of the mission from "New Game".
class CTrainingRun {
public:
    // Call with the screen open and the folder current.
    void begin(const TestFolder& gameFolder, const bool shots) { begin(gameFolder, trainingRoute(shots)); }
    // The same with a route of the test's own.
    void begin(const TestFolder& gameFolder, const CRouteBuilder& legs) {
        folder = &gameFolder;
        initScratchMemory();
        savedGame = *gGame;
        gTrainingNow = 0;
        gTrainingFrameTicks = kDefaultFrameTicks;
        setGameClock(trainingClock);
        setMenuFrameFunction(leaveMenuFrame);
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        lastMissionFile[0] = '\0';
        gGame->videoQueueCount = 0;
        gGame->savedRecord = SSaveRecord();
        gVcr.resetCache();
        writeTrainingGame(gameFolder.path());
        route = legs;
        gameFolder.write(std::string("data/") + kRouteFile, vcrwriter::vcrBinary(vcrwriter::routeFrames(route.legs)));
        setDebugLogFile("debug.log");
    }
    void end() {
        setGameLoopStepObserver(nullptr);
        setDebugLogFile(nullptr);
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        gTrainingFrameTicks = kDefaultFrameTicks;
        gVcr.resetCache();
        gMission.freeMemory();
        releaseKeyFramedModels();
        // Her model stays cached under its name, with textures from this run's folder.
        resetSkeletonAndModelManagers();
        gScript->clear();
        gScript->restart();
        gSet->free();
        // The script's sky stays with the portal set, which outlives the mission.
        gPortalSet.setSky(nullptr);
        // What the mission left on the display: objectives, pick-up lines, the weapon panel.
        gOverlay->resetForMission();
        hud::weaponPanelOn = 0;
        hud::weaponPanelTime = 0.0f;
        hud::modeBannerTime = 0.0f;
        hud::objectiveRowY = hud::kObjectiveRowTop;
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        lastMissionFile[0] = '\0';
        gLoadingBar = SLoadingBar();
        *gGame = savedGame;
        menuPage = 0;
        freeScratchMemory();
    }

    // Frames of 1/rate s instead of 1/30 s; the route's legs keep their lengths in time, while the
    // checkpoints still count frames of 1/30 s.
    void setFrameRate(const int32_t rate) {
        framesPerSecond = rate;
        gTrainingFrameTicks = kFrameTicksPerSecond / rate;
    }
    // The route starts with her at the place, facing north, instead of at the mission's start.
    void startAt(const layout::Point& place) {
        placeAtStart = true;
        startPlace = place;
    }

    // Starts the training as "New Game", "Training" does and plays it to its end (or the limit).
    const STrainingWatch& play() {
        gTrainingWatch = STrainingWatch();
        gTrainingWatch.frameLimit = route.length() * framesPerSecond / 30 + 150;
        gTrainingWatch.placeAtStart = placeAtStart;
        gTrainingWatch.startPlace = startPlace;
        setGameLoopStepObserver(watchTraining);
        gGame->startMission(layout::kMissionFile);
        setGameLoopStepObserver(nullptr);
        return gTrainingWatch;
    }

    std::string log() const { return readTextLines(folder->file("debug.log")); }
    // The log's lines holding any of the parts.
    std::vector<std::string> logLinesWith(const std::vector<std::string>& parts) const {
        return linesHolding(log(), parts);
    }

    // Where she stood at each checkpoint against where the route should have taken her; empty
    // when every one holds.
    std::string missedCheckpoints(const STrainingWatch& w) const {
        std::ostringstream out;
        bool missed = false;
        for (const SCheckpoint& c : route.checkpoints) {
            const size_t at = static_cast<size_t>(std::max(c.frame - 1, 0));
            char line[256];
            if (at >= w.path.size()) {
                std::snprintf(line, sizeof line, "  %-18s frame %4d: not reached (%zu frames played)\n", c.name.c_str(),
                              c.frame, w.path.size());
                missed = true;
            } else {
                const layout::Point& p = w.path[at];
                const bool held = std::fabs(p[2] - c.place[2]) <= c.tolerance && std::fabs(p[0] - c.place[0]) <= 4.0f;
                missed = missed || !held;
                std::snprintf(line, sizeof line, "  %-18s frame %4d: at (%.2f, %.2f, %.2f), wanted (%.1f, %.1f, %.1f) +-%.1f%s\n",
                              c.name.c_str(), c.frame, p[0], p[1], p[2], c.place[0], c.place[1], c.place[2], c.tolerance,
                              held ? "" : "  <-- missed");
            }
            out << line;
        }
        return missed ? out.str() : std::string();
    }
    // Every checkpoint, for a message.
    std::string checkpointTable(const STrainingWatch& w) const {
        std::ostringstream out;
        for (const SCheckpoint& c : route.checkpoints) {
            const size_t at = static_cast<size_t>(std::max(c.frame - 1, 0));
            out << "  " << c.name << " frame " << c.frame;
            if (at < w.path.size()) {
                out << ": (" << w.path[at][0] << ", " << w.path[at][1] << ", " << w.path[at][2] << ")";
            }
            out << "\n";
        }
        out << "  last: ";
        if (!w.path.empty()) {
            out << "(" << w.path.back()[0] << ", " << w.path.back()[1] << ", " << w.path.back()[2] << ") after "
                << w.path.size() << " frames";
        }
        out << "\n  boxes broken at " << w.boxBroken[0] << ", " << w.boxBroken[1] << ", " << w.boxBroken[2]
            << "; lever at " << w.leverPulled << " (its trigger's hit points " << w.leverTriggerHitPoints << "); door open at " << w.doorOpen << "\n";
        return out.str();
    }

    CRouteBuilder route;

private:
    const TestFolder* folder = nullptr;
    CGame savedGame;
    int32_t framesPerSecond = 30;
    bool placeAtStart = false;
    layout::Point startPlace = {};
};

}  // namespace trainingplay
