#pragma once
// An act's mission played from "New Game" by recorded input: the generated game data the mission
// needs written into a test folder, a route of held controls as a recording, and a watch on the
// game loop that records, frame by frame, where the heroine stands, her health, the objectives,
// and which named characters are dead. CActPlayTest is the fixture the act tests share.
#include "GameStateReset.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/officerRoster.h"
#include "core/game/overlay.h"
#include "core/props/weapon.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "core/world/weather.h"
#include "engine/scratch.h"
#include "renderers/null/vyxnull.h"
#include "support/fatal.h"
#include "support/random.h"
#include "tools/gamedata/actMission.h"
#include "tools/vcr/route.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace actplay {

using Point = std::array<float, 3>;

constexpr const char* kRouteFile = "act_route.vcr";
// The route played after the game-over page's "Continue" restarted the mission.
constexpr const char* kRestartRouteFile = "act_route_restart.vcr";
constexpr uint32_t kRandomSeed = 7;
// The difficulty chosen after the act's row: "Normal".
constexpr int32_t kActDifficulty = 1;
// The heroine's feeding states, from the seize to the release.
constexpr int32_t kFirstFeedState = 68;
constexpr int32_t kLastFeedState = 75;

// Game buttons a route presses.
constexpr uint32_t kBladeAttack = 1u << 0;
constexpr uint32_t kWeaponAttack = 1u << 1;
constexpr uint32_t kJump = 1u << 3;
constexpr uint32_t kHarpoonBite = 1u << 4;
constexpr uint32_t kDoridOred = 1u << 6;
constexpr uint32_t kWeaponModeForward = 1u << 11;

// A place on the route the heroine should have reached once the legs before it have played.
struct SCheckpoint {
    std::string name;
    int32_t frame = 0;
    Point place = {};
    float tolerance = 0.0f;  // along z
};

class CRouteBuilder {
public:
    std::vector<vcrwriter::SRouteLeg> legs;
    std::vector<SCheckpoint> checkpoints;

    void run(const int32_t frames) { legs.push_back({frames, 1.0f, 0.0f, 0.0f, 0.0f, 0}); }
    void turn(const int32_t frames, const float rate) { legs.push_back({frames, 0.0f, rate, 0.0f, 0.0f, 0}); }
    void strafe(const int32_t frames, const float side) { legs.push_back({frames, 0.0f, 0.0f, 0.0f, side, 0}); }
    void rest(const int32_t frames) { legs.push_back({frames, 0.0f, 0.0f, 0.0f, 0.0f, 0}); }
    // A press of the buttons for two frames, then standing for the recovery.
    void press(const uint32_t buttons, const int32_t recover) {
        legs.push_back({2, 0.0f, 0.0f, 0.0f, 0.0f, buttons});
        rest(recover);
    }
    void strike(const int32_t recover) { press(kBladeAttack, recover); }
    // The buttons held down for the frames, standing still.
    void hold(const uint32_t buttons, const int32_t frames) { legs.push_back({frames, 0.0f, 0.0f, 0.0f, 0.0f, buttons}); }
    void check(const std::string& name, const Point& place, const float tolerance) {
        checkpoints.push_back({name, vcrwriter::routeLength(legs), place, tolerance});
    }
    int32_t length() const { return vcrwriter::routeLength(legs); }
};

// What the loop showed, frame by frame.
struct SActWatch {
    std::string root;
    // The mission the script chains to at its end (empty: it ends), and the file it asked for.
    std::string next;
    std::string chainedTo;
    int32_t frameLimit = 0;
    int32_t frames = 0;
    bool routeStarted = false;
    bool endedByScript = false;
    bool stoppedAtLimit = false;
    bool gameOver = false;
    std::vector<std::vector<std::string>> objectiveSets;
    std::vector<int32_t> objectiveFrames;
    std::vector<Point> path;
    std::vector<float> health;
    float lowestHealth = 1e30f;
    // Named characters watched: the frame each was first seen dead (-1 never), and their places.
    std::map<std::string, int32_t> deadAt;
    std::map<std::string, std::vector<Point>> placesOf;
    std::map<std::string, std::set<std::string>> statesOf;
    std::vector<std::string> watched;
    // Her motion states, and the frames she spent feeding (seized, held, drinking, released).
    std::set<int32_t> heroStates;
    int32_t feedFrames = 0;
    // A gun watched: the frame she first carried it, its rounds then and its fewest after.
    std::string gun;
    int32_t gunCarriedAt = -1;
    int32_t gunRoundsTaken = -1;
    int32_t gunRoundsLeft = -1;
    // Her bloodlust (the frame's meter), the view modes she was in, the longest run of blows
    // her combo counted, and the frame each watched character was first on her harpoon.
    std::vector<float> bloodlust;
    std::vector<int32_t> heroStatePath;
    std::map<std::string, std::vector<float>> healthOf;
    // The watched characters' motion states frame by frame, and whether each (an enemy) had a
    // victim; the blood pools lying in the world.
    std::map<std::string, std::vector<int32_t>> stateOf;
    std::map<std::string, std::vector<bool>> hasVictimOf;
    std::vector<int32_t> bloodPools;
    // For each watched enemy: the first frame it went for her (attacking with her as its victim;
    // -1 never), and its death state (0 living, 1 dying, 2 dead) frame by frame.
    std::map<std::string, int32_t> attackedHerAt;
    std::map<std::string, std::vector<int32_t>> deathStateOf;
    std::set<int32_t> viewModes;
    int32_t firstRageFrame = -1;
    int32_t longestCombo = 0;
    std::map<std::string, int32_t> harpoonedAt;
    // The game-over page as shown (title and rows), and the restart its "Continue" made: the
    // frame play began again, and who had died before it.
    std::string gameOverTitle;
    std::vector<std::string> gameOverRows;
    int32_t gameOverFrame = -1;
    bool continueOnGameOver = false;
    int32_t restartRouteLength = 0;
    int32_t restartFrame = -1;
    std::map<std::string, int32_t> deadBeforeRestart;
};
inline SActWatch gActWatch;

// The gore's buffers as the program's start-up makes them (the blood pools need theirs), given back
// after the test when it made them.
class CGoreBuffers {
public:
    CGoreBuffers() : mMine(gSplatStore.poolVertices == nullptr) {
        if (mMine) {
            initGorePools();
        }
    }
    ~CGoreBuffers() {
        if (mMine) {
            freeGorePools();
        }
    }
    CGoreBuffers(const CGoreBuffers&) = delete;
    CGoreBuffers& operator=(const CGoreBuffers&) = delete;

private:
    bool mMine;
};

// A soldier's strikes outside the elite group's, and his dead states.
inline bool isSoldierStrike(const int32_t state) {
    return state >= 128 && state <= 145;
}
inline bool isSoldierDead(const int32_t state) {
    return state == 259 || (state >= 261 && state <= 284);
}

inline std::vector<std::string> currentObjectives() {
    std::vector<std::string> tags;
    for (int32_t i = 0; gScript != nullptr && i < gScript->objectiveCount; ++i) {
        tags.emplace_back(gScript->objectives[i]);
    }
    return tags;
}

inline void recordFrame() {
    SActWatch& w = gActWatch;
    const int32_t frame = w.frames++;
    const CCharacter* const hero = static_cast<const CCharacter*>(gHeroes[0]);
    if (hero != nullptr) {
        w.path.push_back({hero->position.x, hero->position.y, hero->position.z});
        w.health.push_back(hero->hitPoints);
        int32_t state = -1;
        int32_t other = -1;
        float weight = 0.0f;
        hero->motion.getStateBlend(&state, &weight, &other);
        w.heroStates.insert(state);
        w.heroStatePath.push_back(state);
        if (state >= kFirstFeedState && state <= kLastFeedState) {
            ++w.feedFrames;
        }
        w.lowestHealth = std::min(w.lowestHealth, hero->hitPoints);
        CMainCharacter* const kessa = castActor<CMainCharacter>(gHeroes[0]);
        if (kessa != nullptr) {
            w.bloodlust.push_back(kessa->bloodlustMeter);
            const int32_t mode = kessa->currentViewMode();
            w.viewModes.insert(mode);
            if (mode == kViewModeDoridOred && w.firstRageFrame < 0) {
                w.firstRageFrame = frame;
            }
            if (CMainCharacter::isAttackState(state)) {
                w.longestCombo = std::max(w.longestCombo, kessa->comboCount);
            }
            if (std::getenv("VYX_HERO_TRACE") != nullptr) {
                std::fprintf(stderr, "HERO %d state %d bite %d harpoon %d combo %d lust %.2f mode %d hp %.1f\n", frame, state,
                             kessa->controls.buttons[4].state, kessa->harpoonState, kessa->comboCount, kessa->bloodlustMeter, kessa->currentViewMode(),
                             kessa->hitPoints);
            }
            const CBraskActor* const hooked = kessa->harpoonTarget;
            if (hooked != nullptr && w.harpoonedAt.count(hooked->name) == 0) {
                w.harpoonedAt[hooked->name] = frame;
            }
        }
    } else {
        w.path.push_back({0.0f, -1000.0f, 0.0f});
        w.health.push_back(0.0f);
    }
    w.bloodPools.push_back(gSplatStore.poolVertexCount / 4);
    const std::vector<std::string> objectives = currentObjectives();
    if (w.objectiveSets.empty() || w.objectiveSets.back() != objectives) {
        w.objectiveSets.push_back(objectives);
        w.objectiveFrames.push_back(frame);
    }
    if (!w.gun.empty()) {
        CBraskActor* const actor = gMission.findActor(w.gun.c_str());
        const CWeapon* const gun = actor != nullptr ? castActor<CWeapon>(actor) : nullptr;
        if (gun != nullptr && hero != nullptr && gun->carriedByActor == hero) {
            if (w.gunCarriedAt < 0) {
                w.gunCarriedAt = frame;
                w.gunRoundsTaken = gun->ammoCount;
            }
            w.gunRoundsLeft = gun->ammoCount;
        }
    }
    for (const std::string& name : w.watched) {
        CBraskActor* const actor = gMission.findActor(name.c_str());
        CCharacter* const character = actor != nullptr ? castActor<CCharacter>(actor) : nullptr;
        if (character == nullptr) {
            continue;
        }
        w.placesOf[name].push_back({character->position.x, character->position.y, character->position.z});
        w.statesOf[name].insert(character->motion.getCurrentStateName());
        w.healthOf[name].push_back(character->hitPoints);
        const SMotion* const shown = character->motion.getCurrentMotion();
        w.stateOf[name].push_back(shown != nullptr ? shown->state : -1);
        const CEnemy* const hunter = castActor<CEnemy>(actor);
        w.hasVictimOf[name].push_back(hunter != nullptr && hunter->victimInfo.victim != nullptr);
        w.deathStateOf[name].push_back(character->deathState());
        if (hunter != nullptr && hero != nullptr && hunter->goal == kGoalAttack && hunter->victimInfo.victim == hero &&
            w.attackedHerAt.count(name) == 0) {
            w.attackedHerAt[name] = frame;
        }
        if (std::getenv("VYX_ACT_TRACE") != nullptr && frame % 15 == 0) {
            const CEnemy* const enemy = castActor<CEnemy>(actor);
            std::fprintf(stderr, "TRACE %d %s hp %.1f at (%.1f %.1f %.1f) goal %d victim %p state %s hero (%.1f %.1f %.1f) hp %.1f\n",
                         frame, name.c_str(), character->hitPoints, character->position.x, character->position.y,
                         character->position.z, enemy != nullptr ? enemy->goal : -1,
                         enemy != nullptr ? static_cast<const void*>(enemy->victimInfo.victim) : nullptr,
                         character->motion.getCurrentStateName(), hero != nullptr ? hero->position.x : 0.0f,
                         hero != nullptr ? hero->position.y : 0.0f, hero != nullptr ? hero->position.z : 0.0f,
                         hero != nullptr ? hero->hitPoints : 0.0f);
        }
        if (w.deadAt[name] < 0 && character->hitPoints <= 0.0f) {
            w.deadAt[name] = frame;
        }
    }
}

inline void watchAct(const char* const step) {
    SActWatch& w = gActWatch;
    if (w.root != gMission.rootName) {
        return;
    }
    if (std::strcmp(step, "startTiming") == 0 && !w.routeStarted) {
        w.routeStarted = true;
        gVcr.cache(kRouteFile);
        gVcr.play(kRouteFile);
        gVcr.drivenActor = gHeroes[0];
    } else if (std::strcmp(step, "startTiming") == 0 && w.gameOverFrame >= 0 && w.restartFrame < 0) {
        // The mission again after "Continue": the second route drives the new heroine.
        w.restartFrame = w.frames;
        w.frameLimit = w.frames + w.restartRouteLength + 150;
        w.deadBeforeRestart = w.deadAt;
        for (auto& [name, frame] : w.deadAt) {
            frame = -1;
        }
        gVcr.play(kRestartRouteFile);
        gVcr.drivenActor = gHeroes[0];
    } else if (std::strcmp(step, "drawing") == 0) {
        if (menuPage == 0) {
            recordFrame();
        } else if (menuPage == kPageGameOver) {
            w.gameOver = true;
        }
    } else if (std::strcmp(step, "missionEnd") == 0) {
        // A chain to the next act's mission is the script's end too: the run stops there, as the
        // test folder holds only this mission.
        if (gScript != nullptr && gScript->ended != 0 && !w.next.empty() &&
            w.next + ".msn" == gGame->savedRecord.msnFilename) {
            w.chainedTo = gGame->savedRecord.msnFilename;
            gGame->savedRecord.msnFilename[0] = '\0';
        }
        if (gScript != nullptr && gScript->ended != 0 && gGame->savedRecord.msnFilename[0] == '\0') {
            w.endedByScript = true;
        } else if (w.frames >= w.frameLimit && menuPage == 0 && !w.stoppedAtLimit) {
            w.stoppedAtLimit = true;
            setMenuPage(kPagePause);
        }
    }
}

// Any page the run meets leaves the mission, but for an officer's elimination shown on the
// target list: that page runs as the game runs it and gives play back when its time is up.
inline int32_t leaveMenuFrame() {
    if (menuPage == kPageGameOver && gActWatch.gameOverFrame < 0) {
        gActWatch.gameOver = true;
        gActWatch.gameOverFrame = gActWatch.frames;
    }
    // The game-over page read as shown; "Continue" (its first row) chosen by Enter when the run
    // asks for it, which restarts the mission.
    if (menuPage == kPageGameOver && gActWatch.continueOnGameOver && gActWatch.restartFrame < 0) {
        if (gActWatch.gameOverRows.empty()) {
            gActWatch.gameOverTitle = menuTitle;
            for (int32_t i = 0; i < menuItemCount; ++i) {
                gActWatch.gameOverRows.emplace_back(menuItems[i].label);
            }
        }
        menuSelection = 0;
        gKeySource->pressKey(kKeyEnter);
        return handleMenuFrame();
    }
    if (targetScreenTimer > 0.0f && (menuPage == kPageTargets2 || menuPage == kPageTargets3)) {
        return handleMenuFrame();
    }
    return 6;
}

inline int64_t gActNow = 0;
inline int64_t actClock() {
    gActNow += kDefaultFrameTicks * kClockTicksPerFrameTick;
    return gActNow;
}

// The game's state around one play of an act's mission from "New Game".
class CActRun {
public:
    void begin(const TestFolder& gameFolder, const actmission::SActMission& actMission, const CRouteBuilder& legs) {
        folder = &gameFolder;
        mission = &actMission;
        begun = true;
        initScratchMemory();
        savedGame = *gGame;
        // "Normal" on the difficulty page and no officer eliminated, whatever an earlier test left.
        gGame->difficulty = kActDifficulty;
        std::fill(std::begin(gGame->officerEliminated), std::end(gGame->officerEliminated), 0);
        gActNow = 0;
        setGameClock(actClock);
        setMenuFrameFunction(leaveMenuFrame);
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        lastMissionFile[0] = '\0';
        gGame->videoQueueCount = 0;
        gGame->savedRecord = SSaveRecord();
        gVcr.resetCache();
        // The weather as the program starts with it: the script's snow or rain spawns its drops
        // around the weather's centre, which the last world pass drawn by anyone left at its camera,
        // and the drops' respawns draw on the random numbers the creatures' choices draw on.
        resetWeather();
        // The creatures' choices draw on the game's random numbers: the same play every time.
        seedRandom(kRandomSeed);
        std::string error;
        ASSERT_TRUE(actmission::writeStartData(actMission, gameFolder.path(), error)) << error;
        route = legs;
        gameFolder.write(std::string("data/") + kRouteFile, vcrwriter::vcrBinary(vcrwriter::routeFrames(route.legs)));
        setDebugLogFile("debug.log");
    }
    // The route played once the game-over page's "Continue" has restarted the mission.
    void restartWith(const CRouteBuilder& legs) {
        afterRestart = legs;
        folder->write(std::string("data/") + kRestartRouteFile,
                      vcrwriter::vcrBinary(vcrwriter::routeFrames(afterRestart.legs)));
    }
    // Gives back what begin took; nothing when no run began.
    void end() {
        if (!begun) {
            return;
        }
        begun = false;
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
        gPortalSet.setSky(nullptr);
        // The script's rain and lightning stay with the weather, which outlives the mission.
        resetWeather();
        // The blood, marks and flames of the fight outlive the mission in the effect stores.
        if (gGore != nullptr) {
            gGore->reset();
        }
        if (gFire != nullptr) {
            gFire->reset();
        }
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

    // Starts the mission as its "New Game" row does and plays it to its end (or the limit); the
    // observer, when given, watches each step in watchAct's place and calls it.
    const SActWatch& play(const std::vector<std::string>& watched, const std::string& gun = {},
                          const GameLoopStepObserver observer = watchAct) {
        gActWatch = SActWatch();
        gActWatch.gun = gun;
        gActWatch.root = mission->root;
        gActWatch.next = actmission::findActMission(mission->next) != nullptr ? mission->next : std::string();
        gActWatch.frameLimit = route.length() + 150;
        gActWatch.continueOnGameOver = !afterRestart.legs.empty();
        gActWatch.restartRouteLength = afterRestart.length();
        gActWatch.watched = watched;
        for (const std::string& name : watched) {
            gActWatch.deadAt[name] = -1;
        }
        setGameLoopStepObserver(observer);
        gGame->startMission((mission->root + ".msn").c_str());
        setGameLoopStepObserver(nullptr);
        return gActWatch;
    }

    std::string log() const { return readTextLines(folder->file("debug.log")); }
    std::vector<std::string> logLinesWith(const std::vector<std::string>& parts) const {
        return linesHolding(log(), parts);
    }

    // Where she stood at each checkpoint, and the watched characters' fates, for a message.
    std::string table(const SActWatch& w) const {
        std::ostringstream out;
        for (const SCheckpoint& c : route.checkpoints) {
            const size_t at = static_cast<size_t>(std::max(c.frame - 1, 0));
            out << "  " << c.name << " frame " << c.frame;
            if (at < w.path.size()) {
                out << ": (" << w.path[at][0] << ", " << w.path[at][1] << ", " << w.path[at][2] << ") health "
                    << w.health[at];
            }
            out << " wanted (" << c.place[0] << ", " << c.place[1] << ", " << c.place[2] << ")\n";
        }
        out << "  gun carried at " << w.gunCarriedAt << " with " << w.gunRoundsTaken << " rounds, " << w.gunRoundsLeft
            << " left\n";
        if (!w.path.empty()) {
            out << "  last: (" << w.path.back()[0] << ", " << w.path.back()[1] << ", " << w.path.back()[2]
                << ") health " << w.health.back() << " after " << w.path.size() << " frames\n";
        }
        for (const auto& [name, frame] : w.deadAt) {
            out << "  " << name << " dead at " << frame;
            const auto places = w.placesOf.find(name);
            if (places != w.placesOf.end() && !places->second.empty()) {
                const Point& p = places->second.back();
                out << ", last at (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
            }
            out << "\n";
        }
        return out.str();
    }
    // The fighters' fates: each went for her, and each one killed lay in its dead state by the
    // run's end. Empty when all hold, else a line per fighter that did not.
    static std::string fighterFaults(const SActWatch& w, const std::vector<std::string>& fighters) {
        std::string faults;
        for (const std::string& name : fighters) {
            if (w.attackedHerAt.count(name) == 0) {
                faults += name + " never attacked her\n";
            }
            const auto dead = w.deadAt.find(name);
            const auto states = w.deathStateOf.find(name);
            if (dead != w.deadAt.end() && dead->second >= 0 &&
                (states == w.deathStateOf.end() || states->second.empty() || states->second.back() != 2)) {
                faults += name + " was killed but never reached its dead state\n";
            }
        }
        return faults;
    }
    // Checkpoints missed: empty when every one holds.
    std::string missedCheckpoints(const SActWatch& w) const {
        std::string missed;
        for (const SCheckpoint& c : route.checkpoints) {
            const size_t at = static_cast<size_t>(std::max(c.frame - 1, 0));
            if (at >= w.path.size() || std::fabs(w.path[at][2] - c.place[2]) > c.tolerance ||
                std::fabs(w.path[at][0] - c.place[0]) > 6.0f) {
                missed += c.name + " ";
            }
        }
        return missed;
    }

    CRouteBuilder route;
    CRouteBuilder afterRestart;

private:
    const TestFolder* folder = nullptr;
    const actmission::SActMission* mission = nullptr;
    bool begun = false;
    CGame savedGame;
};

// One act mission's plays: the display-less screen and a game folder for each test, the game's
// state the mission reads set as start-up leaves it (the officer roster filled, no officer
// eliminated, "New Game" opened to Act 1), and all of it given back after the run.
class CActPlayTest : public ::testing::Test {
protected:
    explicit CActPlayTest(const char* const rootName) : root(rootName) {}

    void SetUp() override {
        savedUnlockMask = actUnlockMask;
        actUnlockMask = 3;
        std::copy(std::begin(gOfficerRoster), std::end(gOfficerRoster), std::begin(savedRoster));
        initOfficerRoster();
        targetScreenTimer = 0.0f;
        eliminatedOfficerIndex = -1;
        ASSERT_TRUE(screen.open(64, 48));
        mission = actmission::findActMission(root);
        ASSERT_NE(mission, nullptr);
    }
    void TearDown() override {
        run.end();
        std::copy(std::begin(savedRoster), std::end(savedRoster), std::begin(gOfficerRoster));
        targetScreenTimer = 0.0f;
        eliminatedOfficerIndex = -1;
        actUnlockMask = savedUnlockMask;
        screen.close();
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CActRun run;
    const actmission::SActMission* mission = nullptr;

private:
    const char* root;
    uint8_t savedUnlockMask = 3;
    SOfficer savedRoster[kOfficerRosterSize];
};

}  // namespace actplay
