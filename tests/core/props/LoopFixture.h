#pragma once
// The event mission (heroine "kessa" as hero 0) on a generated grid level, run by the real game
// loop on the null back end with a clock of 1/30 s a frame, a script compiled from source and the
// menus' frame playing on at once; a test acts at a named step of a frame (gAt).
#include "EffectPools.h"
#include "EventMission.h"
#include "FireModels.h"
#include "HudPictures.h"
#include "InputDriver.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "core/actors/event.h"
#include "core/actors/script.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "platform/events.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"
#include "tools/script/scriptwriter.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace loopfixture {

constexpr int64_t kTicksPerFrame = int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
inline int64_t gNow = 0;
inline int64_t frameClock() {
    gNow += kTicksPerFrame;
    return gNow;
}

// The loop's steps seen, with their frame; a test acts at a named step of a frame.
struct SStep {
    std::string name;
    int32_t frame;
};
inline std::vector<SStep> gSeen;
inline int32_t gFrameNumber = 0;
inline std::function<void(const std::string&, int32_t)> gAt;

inline void observe(const char* const name) {
    if (std::string(name) == "soundPitch") {
        ++gFrameNumber;
    }
    gSeen.push_back({name, gFrameNumber});
    if (gAt) {
        gAt(name, gFrameNumber);
    }
}

// The menus' frame stand-in: plays on at once.
inline int32_t playOnMenuFrame() {
    return 2;
}

// The characters as typed on the keyboard, waiting in the typed-key ring.
inline void typeCharacters(const std::string& text) {
    for (const char c : text) {
        plat::events::inject(InputDriver::typed(static_cast<unsigned char>(c)));
    }
    pumpMessages();
}

class LoopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(64, 48));
        // Room for every texture a game caches before play, the effects' included.
        killTextureCache();
        initTextureCache(256);
        initScratchMemory();
        // Models, skeletons and samples of an earlier folder must not stand in for this one's,
        // and no effect of an earlier test may run in this loop.
        gMission.resetCaches();
        clearEffectPools();
        levelwriter::SGridOptions grid;
        grid.rooms = 4;
        folder.write("models/grid.bst", levelwriter::levelBinary(levelwriter::generateGridLevel(grid)));
        writeFireModels(folder);
        gSet->load("grid");
        for (const char* texture : {"floor.tga", "moonface.tif", "VOLFOG.TIF", "BBWHITE.RAW", "GUTSTRIP1.TIF",
                                    "DUSTSTRIP1.TIF", "BLOOD.TIF", "BLOOD_POOL.TIF"}) {
            addColourTexture(texture, 0xFF808080u);
        }

        for (int32_t i = 0; i < 16; ++i) {
            addColourTexture("auraTexture" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif", 0xFFFFFFFFu);
        }
        addHudTextures();
        savedGame = *gGame;
        *gEventList = CEventList();
        loadEventMission();
        gNow = 0;
        setGameClock(frameClock);
        setGameLoopStepObserver(observe);
        setMenuFrameFunction(playOnMenuFrame);
        gSeen.clear();
        gFrameNumber = 0;
        gAt = nullptr;
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        clearTypedKeys();
        menuPage = 0;
        gGame->debugEnabled = 0;
        gGame->godMode = 0;
    }
    void TearDown() override {
        setGameLoopStepObserver(nullptr);
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        gAt = nullptr;
        gScript->clear();
        gScript->restart();
        freeEventMission();
        gMission.resetCaches();
        clearEffectPools();
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        clearTypedKeys();
        *gGame = savedGame;
        menuPage = 0;
        gSet->free();
        freeScratchMemory();
        screen.close();
    }

    void loadScript(const std::string& source) {
        bytes = scriptwriter::compile(source);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gScript->loadBinary(in);
        gScript->restart();
    }
    // The frame's steps in order, from the first of the names given.
    static std::vector<std::string> stepsOf(const int32_t frame, const std::vector<std::string>& names) {
        std::vector<std::string> order;
        for (const SStep& step : gSeen) {
            if (step.frame == frame && std::find(names.begin(), names.end(), step.name) != names.end()) {
                order.push_back(step.name);
            }
        }
        return order;
    }
    CCharacter* kessa() const { return eventActor<CCharacter>("kessa"); }
    // Loads the mission text with the hall current and its actors listed, "kessa" hero 0.
    static void loadMission(const std::string& text) { loadMissionText(text); }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CGame savedGame;
    std::string bytes;
};

}  // namespace loopfixture
