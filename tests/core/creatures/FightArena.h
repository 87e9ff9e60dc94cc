#pragma once
// A generated arena on the game's own data: a hall built by the level builder, the heroine as the
// game ships her and each creature on the rig and look the game data makes for it (an act's rig
// where an act places it), put in a mission of their own and played on the game loop from the
// mission's start. The heroine is driven by her
// control block, written each frame after the player's input has been read.
#include "GameStateReset.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/charControl.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/officerRoster.h"
#include "core/game/overlay.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "core/world/weather.h"
#include "engine/scratch.h"
#include "renderers/null/vyxnull.h"
#include "support/random.h"
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/actPlacement.h"
#include "tools/gamedata/creatureArt.h"
#include "tools/gamedata/laChurch.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/missionwriter.h"
#include "tools/script/scriptwriter.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fightarena {

constexpr const char* kRoot = "fight_arena";
constexpr const char* kCreatureName = "foe";
constexpr float kHallWidth = 64.0f;
constexpr float kHallLength = 96.0f;
constexpr float kHallHeight = 32.0f;
// Her start, facing +z down the hall.
constexpr float kStartX = 32.0f;
constexpr float kStartZ = 20.0f;
constexpr uint32_t kRandomSeed = 7;

// Her buttons.
constexpr int32_t kBladeButton = 0;
constexpr int32_t kWeaponButton = 1;
constexpr int32_t kHarpoonBiteButton = 4;

// What the test does with her each frame, and what it reads off the world afterwards. The frame
// callback returns false once the play is over.
struct SFightPlay {
    std::function<bool(CMainCharacter& her, int32_t frame)> frame;
};

// The hall the creatures meet her in: one room, the acts' first mission's stone and flagstones.
inline levelbuilder::SLevelPlan hallPlan() {
    levelbuilder::SLevelPlan plan = actmission::levelPlan(lachurch::mission());
    levelbuilder::SRoomPlan hall = plan.rooms.at(0);
    hall.name = "hall";
    hall.box.min = {0.0f, 0.0f, 0.0f};
    hall.box.max = {kHallWidth, kHallHeight, kHallLength};
    hall.floor.clear();
    hall.lights = {actmission::light(32.0f, 20.0f, 48.0f, 0xFFFFFFFFu, 80.0f, 0.8f)};
    hall.outdoors = false;
    plan.rooms = {hall};
    plan.openings.clear();
    return plan;
}

// The models no act places: the game data's look maker makes their files, though no row of the
// game folder lists them yet.
inline const std::vector<std::string>& lookedModels() {
    static const std::vector<std::string> bases = {"bigbat", "beliar", "daem_war", "twin",  "mauler",      "mech",
                                                   "mutate", "mutate_2", "Queen", "thule", "pure_cluster"};
    return bases;
}

// A copy of the first act's mission placing every creature of every act: its start data is the
// heroine, the sounds, the pictures and every act creature's rig and skin as the game ships them.
inline actmission::SActMission startDataMission() {
    actmission::SActMission m = *actmission::findActMission(lachurch::kRootName);
    std::set<std::string> bases;
    for (const actmission::SActCreature& c : m.creatures) {
        bases.insert(c.base);
    }
    for (const actmission::SActMission& act : actmission::actMissions()) {
        for (const actmission::SActCreature& c : act.creatures) {
            if (bases.insert(c.base).second) {
                m.creatures.push_back(c);
            }
        }
    }
    return m;
}

inline int64_t gArenaNow = 0;
inline int64_t arenaClock() {
    gArenaNow += kDefaultFrameTicks * kClockTicksPerFrameTick;
    return gArenaNow;
}

// Every page the play meets leaves the mission.
inline int32_t leaveOnAnyPage() {
    return 6;
}

// The play now running.
inline SFightPlay* gPlay = nullptr;
inline int32_t gPlayFrame = 0;
inline bool gPlayOver = false;

inline void observePlay(const char* const step) {
    if (gPlay == nullptr || gMission.rootName != std::string(kRoot)) {
        return;
    }
    CMainCharacter* const her = castActor<CMainCharacter>(gHeroes[0]);
    if (std::strcmp(step, "worldUpdate") == 0) {
        // The display-less back end keeps every list drawn; a long fight would pile them up.
        vyxnull::clearCalls();
    }
    if (std::strcmp(step, "worldUpdate") == 0 && her != nullptr && !gPlayOver && menuPage == 0) {
        if (!gPlay->frame(*her, gPlayFrame++)) {
            gPlayOver = true;
        }
    } else if (std::strcmp(step, "missionEnd") == 0 && gPlayOver && menuPage == 0) {
        setMenuPage(kPagePause);
    } else if (std::strcmp(step, "missionEnd") == 0 && her == nullptr && menuPage == 0) {
        setMenuPage(kPagePause);
    }
}

// Her control block for a frame: she turns toward the point, steps ahead while farther than the
// reach given, steps back while nearer than the room asked for, and presses the buttons (each
// press held one frame, let go the next).
class CHerDriver {
public:
    void reset() {
        for (SButtonState& b : buttons) {
            b = SButtonState();
        }
    }
    void drive(CMainCharacter& her, const CVector* const toward, const float reach, const uint32_t pressed,
               const float dt, const float room = 0.0f) {
        SCharacterControls& c = her.controls;
        c.forward = 0.0f;
        c.strafe = 0.0f;
        c.turn = 0.0f;
        c.look = 0.0f;
        c.zoom = 0.0f;
        if (toward != nullptr) {
            CVector local;
            her.rotation.transformTransposed(local, *toward - her.position);
            const float heading = std::atan2(local.x, local.z);
            c.turn = std::clamp(heading * 8.0f, -1.0f, 1.0f);
            const float gap = std::sqrt(local.x * local.x + local.z * local.z);
            if (gap > reach && std::fabs(heading) < 0.5f) {
                c.forward = 1.0f;
            } else if (gap < room) {
                c.forward = -1.0f;
            }
        }
        for (int32_t i = 0; i < kGameButtons; ++i) {
            const bool down = (pressed & (1u << i)) != 0;
            buttonStateUpdate(buttons[i], down, false, dt);
            c.buttons[i] = buttons[i];
        }
    }

private:
    SButtonState buttons[kGameButtons];
};

// The gore's pool buffers as the program's start-up makes them, given back when made here.
class CGorePoolBuffers {
public:
    CGorePoolBuffers() : mine(gSplatStore.poolVertices == nullptr) {
        if (mine) {
            initGorePools();
        }
    }
    ~CGorePoolBuffers() {
        if (mine) {
            freeGorePools();
        }
    }
    CGorePoolBuffers(const CGorePoolBuffers&) = delete;
    CGorePoolBuffers& operator=(const CGorePoolBuffers&) = delete;

private:
    bool mine;
};

// The blood pools lying in the world.
inline int32_t bloodPoolCount() {
    return gSplatStore.poolVertexCount / 4;
}

// The suite's game folder, written once: the start data of the acts and the looked creatures.
class CFightArenaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gameFolder = std::make_unique<TestFolder>();
        std::string error;
        if (!actmission::writeStartData(startDataMission(), gameFolder->path(), error)) {
            setUpError = error;
            return;
        }
        for (const std::string& base : lookedModels()) {
            const auto files = creatureLookFiles(base, error);
            if (files.empty()) {
                setUpError = error;
                return;
            }
            for (const auto& [path, bytes] : files) {
                gameFolder->write(path, bytes);
            }
        }
        levelwriter::SLevelDesc level = levelbuilder::buildLevel(hallPlan(), error);
        if (!error.empty()) {
            setUpError = error;
            return;
        }
        gameFolder->write(std::string("models/") + kRoot + ".bst", levelwriter::levelBinary(level));
        gameFolder->write(std::string("world/") + kRoot + ".txt",
                          scriptdata::writeDatabase({{"fa_title", "", "The Hall"}}));
    }
    static void TearDownTestSuite() { gameFolder.reset(); }

    void SetUp() override {
        ASSERT_EQ(setUpError, "");
        inFolder = std::make_unique<ScopedCurrentDir>(gameFolder->path());
        savedUnlockMask = actUnlockMask;
        actUnlockMask = 3;
        std::copy(std::begin(gOfficerRoster), std::end(gOfficerRoster), std::begin(savedRoster));
        initOfficerRoster();
        ASSERT_TRUE(screen.open(64, 48));
        initScratchMemory();
        savedGame = *gGame;
        pools = std::make_unique<CGorePoolBuffers>();
        begun = true;
    }
    void TearDown() override {
        if (begun) {
            endPlay();
            pools.reset();
            *gGame = savedGame;
            freeScratchMemory();
        }
        std::copy(std::begin(savedRoster), std::end(savedRoster), std::begin(gOfficerRoster));
        actUnlockMask = savedUnlockMask;
        screen.close();
        inFolder.reset();
    }

    // Writes the mission (her start and the actors the caller adds) with a script that runs the
    // lines given once and then idles, and plays it from its start until the play says it is over
    // or she is gone.
    void play(const std::function<void(missionwriter::SMission&)>& place, const std::string& scriptLines,
              SFightPlay& fight) {
        missionwriter::SMission mission = actmission::newMission(kRoot);
        actmission::addHeroine(mission, {kStartX, 0.0f, kStartZ});
        place(mission);
        gameFolder->write(std::string("world/") + kRoot + ".msn", missionwriter::missionText(mission));
        actmission::CScriptSource script;
        script.line("setMissionDescription(fa_title)");
        if (!scriptLines.empty()) {
            script.line(scriptLines);
        }
        script.line(":wait");
        script.line("idle");
        script.line("goto wait");
        gameFolder->write(std::string("world/") + kRoot + ".scb", scriptwriter::compile(script.text()));
        startPlay();
        gPlay = &fight;
        gPlayFrame = 0;
        gPlayOver = false;
        setGameLoopStepObserver(observePlay);
        gGame->startMission((std::string(kRoot) + ".msn").c_str());
        setGameLoopStepObserver(nullptr);
        gPlay = nullptr;
    }

private:
    void startPlay() {
        endPlay();
        gGame->difficulty = 1;
        std::fill(std::begin(gGame->officerEliminated), std::end(gGame->officerEliminated), 0);
        gArenaNow = 0;
        setGameClock(arenaClock);
        setMenuFrameFunction(leaveOnAnyPage);
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        lastMissionFile[0] = '\0';
        gGame->videoQueueCount = 0;
        gGame->savedRecord = SSaveRecord();
        gVcr.resetCache();
        resetWeather();
        seedRandom(kRandomSeed);
        playing = true;
    }
    void endPlay() {
        if (!playing) {
            return;
        }
        playing = false;
        setGameLoopStepObserver(nullptr);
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
        resetWeather();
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
        menuPage = 0;
    }

    static inline std::unique_ptr<TestFolder> gameFolder;
    static inline std::string setUpError;
    std::unique_ptr<ScopedCurrentDir> inFolder;
    CNullTestScreen screen;
    CGame savedGame;
    std::unique_ptr<CGorePoolBuffers> pools;
    bool begun = false;
    bool playing = false;
    uint8_t savedUnlockMask = 3;
    SOfficer savedRoster[kOfficerRosterSize];
};

}  // namespace fightarena
