// The game loop: frame order, the game-over and pause pages, skipping cinematics and menu results.
#include "core/game/game.h"

#include "EventMission.h"
#include "GameStateReset.h"
#include "HudPictures.h"
#include "tests/core/props/LoopFixture.h"
#include "Mini3DDefaults.h"
#include "PlayableSamples.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/script.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/main.h"
#include "core/game/menu.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CConsole.h"
#include "engine/CImageFile.h"
#include "engine/scratch.h"
#include "renderers/null/vyxnull.h"
#include "sound/sndmain.h"
#include "support/CInStreamMemory.h"
#include "support/fatal.h"
#include "tools/level/levelwriter.h"
#include "tools/script/scriptwriter.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace loopfixture;

// The menus' frame: each call records the page on screen and answers the next queued result (6
// once the queue is empty, so no test can stay in the menus).
std::vector<int32_t> gMenuResults;
std::vector<int32_t> gMenuPagesSeen;
int32_t testMenuFrame() {
    gMenuPagesSeen.push_back(menuPage);
    if (gMenuResults.empty()) {
        return 6;
    }
    const int32_t result = gMenuResults.front();
    gMenuResults.erase(gMenuResults.begin());
    return result;
}

void pressKey(const int32_t code) {
    keyDownTable[code] = 1;
}

// The loop fixture's event mission, with the menus' frame answering from a queue, a debug log and
// a clock the test drives.
class GameLoopTest : public loopfixture::LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        setMenuFrameFunction(testMenuFrame);
        gMenuResults.clear();
        gMenuPagesSeen.clear();
        gGame->difficulty = 1;
        gGame->gameplayTime = 0.0f;
        gGame->letterboxMode = 0;
        gGame->fastForwardFlag = 0;
        // The banner fills the program's console grid; other tests shrink it.
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        unsetenv("VELTMOOR_DEBUG");
        setDebugLogFile("debug.log");
        startFrames = vyxnull::frameCount();
    }
    void TearDown() override {
        setDebugLogFile(nullptr);
        unsetenv("VELTMOOR_DEBUG");
        // The loop caches the effects' models, named by this folder's textures.
        resetGameState();
        LoopFixture::TearDown();
    }

    // The names of the steps of one frame, in order.
    static std::vector<std::string> stepsOfFrame(const int32_t frame) {
        std::vector<std::string> names;
        for (const SStep& record : gSeen) {
            if (record.frame == frame && frame > 0) {
                names.push_back(record.name);
            }
        }
        return names;
    }
    static int32_t countSteps(const std::string& name) {
        return static_cast<int32_t>(std::count_if(gSeen.begin(), gSeen.end(),
                                                  [&](const SStep& r) { return r.name == name; }));
    }
    // The first frame that ran the step, 0 for none.
    static int32_t firstFrameWith(const std::string& name) {
        for (const SStep& record : gSeen) {
            if (record.name == name) {
                return record.frame;
            }
        }
        return 0;
    }
    std::string consoleText() const {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }
    int32_t startFrames = 0;
};

TEST_F(GameLoopTest, RunsFramesInOrderUntilTheScriptEndsTheMission) {
    loadScript("wait(0.3)\nend\n");
    gGame->timeFactor = 0.5f;
    gGame->timeFactorTarget = 0.5f;
    gGame->insetWindowOpen = 1;
    gGame->debugCharacter = kessa();

    ASSERT_EQ(gGame->gameLoop(), 1) << "the script's mission-end flag gives result 1";

    const std::vector<std::string> before = {"banner",        "resetPlayState", "resetViews",
                                             "debugVariable", "prepareSet",     "cacheTextures",
                                             "finishLoading", "autosave",       "startTiming"};
    std::vector<std::string> firstSteps;
    for (size_t i = 0; i < before.size() && i < gSeen.size(); ++i) {
        firstSteps.push_back(gSeen[i].name);
    }
    EXPECT_EQ(firstSteps, before);

    const std::vector<std::string> frameOrder = {"soundPitch", "keyMask", "debugKeys", "playerInput",
                                                 "worldUpdate", "cameras", "drawing", "gameOver",
                                                 "menus",      "present", "missionEnd"};
    std::vector<std::string> firstFrame = frameOrder;
    firstFrame.insert(firstFrame.end(), {"memorySummary", "frontEndRequest", "frameTime"});
    EXPECT_EQ(stepsOfFrame(1), firstFrame);
    std::vector<std::string> laterFrame = frameOrder;
    laterFrame.insert(laterFrame.end(), {"frontEndRequest", "frameTime"});
    EXPECT_EQ(stepsOfFrame(2), laterFrame);
    std::vector<std::string> lastFrame = frameOrder;
    lastFrame.push_back("afterLoop");
    EXPECT_EQ(stepsOfFrame(gFrameNumber), lastFrame) << "the last frame ends at the mission-end test";
    EXPECT_EQ(gSeen.back().name, "afterLoop");

    // 0.3 s of script at 1/30 s a frame; the ending frame is presented too.
    const int32_t frames = countSteps("present");
    EXPECT_EQ(frames, gFrameNumber);
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(gGame->frameCount, frames);
    EXPECT_EQ(vyxnull::frameCount() - startFrames, frames + 6) << "three black frames, twice, after the loop";
    EXPECT_NEAR(gGame->gameplayTime, static_cast<float>(frames) / 30.0f, 0.01f);
    EXPECT_EQ(countSteps("memorySummary"), 1);

    // The state after the loop.
    EXPECT_EQ(gSetIsCached, 0) << "the set cached for the loop is uncached after it";
    EXPECT_FALSE(gPortalSet.cached) << "its geometry heap, fog and water are freed";
    EXPECT_EQ(gGame->fastForwardFlag, 0);
    EXPECT_EQ(menuInGameFlag, 0);
    EXPECT_EQ(gGame->debugCharacter, nullptr);
    EXPECT_EQ(keyCodeMask, kKeyCodeMaskFolded);
    EXPECT_EQ(getMenuInputMode(), 1);
    EXPECT_EQ(gGame->insetWindowOpen, 0);
    EXPECT_EQ(gViewList.count, 1);
    EXPECT_EQ(gCameraViews[0].target, nullptr);
    EXPECT_EQ(gCameraViews[1].target, nullptr);
    EXPECT_FALSE(hasTypedKey());
    EXPECT_EQ(gCameraViews[0].viewMode, 0);
    EXPECT_EQ(gGame->timeFactor, 1.0f);
    EXPECT_EQ(gGame->timeFactorTarget, 1.0f);
    EXPECT_EQ(gGame->timeFactorBlendTime, 0.0f);
    for (int32_t channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(getSfxChannelFreq(channel), 1.0f) << "channel " << channel;
    }
    EXPECT_EQ(menuPage, 0);

    // The log is written in text mode, with CR LF line ends.
    std::string printed = readFile(folder.file("debug.log"));
    printed.erase(std::remove(printed.begin(), printed.end(), '\r'), printed.end());
    const std::vector<std::string> lines = {"CGame::gameLoop() {\n", "GAME: Autosaving...\n",
                                            "Entering game loop...\n", "*** Memory usage summary ***\n\n",
                                            "-- Sound ---------------------------------\n",
                                            "} CGame::gameLoop()\n"};
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = printed.find(line, at);
        ASSERT_NE(found, std::string::npos) << "debug output in order: " << line;
        at = found + line.size();
    }
    EXPECT_EQ(printed.find("*** Memory usage summary ***", at), std::string::npos) << "the summary is written once";
}

// The follow camera's offsets shared by both views belong to one mission: a new start (or the
// restart after a game over) begins unturned, whatever the last mission's idle circling left.
TEST_F(GameLoopTest, AMissionStartsWithTheFollowCameraUnturned) {
    const SGameCameraState saved = gGameCameraState;
    loadScript("wait(0.1)\nend\n");
    gGameCameraState.circlingYaw = 2.0f;
    gGameCameraState.circlingFlip = 1;
    gGameCameraState.followHeight = 3.0f;
    SGameCameraState atStart;
    gAt = [&](const std::string& name, int32_t) {
        if (name == "debugVariable") {
            atStart = gGameCameraState;
        }
    };
    ASSERT_EQ(gGame->gameLoop(), 1);
    gAt = nullptr;
    EXPECT_EQ(atStart.circlingYaw, 0.0f);
    EXPECT_EQ(atStart.circlingFlip, 0);
    EXPECT_EQ(atStart.followHeight, 0.0f);
    gGameCameraState = saved;
}

TEST_F(GameLoopTest, BannerPrintsStartUpMemoryAsSixtyFourBitSizes) {
    const uint64_t savedPhys = gTotalPhysMemory;
    const uint64_t savedSwap = gAvailPageFile;
    gTotalPhysMemory = 6442450944u;  // 6 GB: wraps or turns negative in 32 bits
    gAvailPageFile = 4294967297u;
    loadScript("end\n");
    gGame->gameLoop();
    gTotalPhysMemory = savedPhys;
    gAvailPageFile = savedSwap;

    const std::string text = consoleText();
    EXPECT_NE(text.find("Quellorn2 is alive and kicking"), std::string::npos) << text;
    EXPECT_NE(text.find("System RAM: 6442450944"), std::string::npos) << text;
    EXPECT_NE(text.find("Swap file: 4294967297"), std::string::npos) << text;
    EXPECT_NE(text.find("ESP: 0x"), std::string::npos) << text;
}

TEST_F(GameLoopTest, DebugVariableEnablesTheDebugKeys) {
    struct SCase {
        bool defined;
        int32_t enabledBefore;
        int32_t expected;
    };
    const SCase cases[] = {{false, 0, 0}, {true, 0, 1}, {false, 1, 1}};
    for (const SCase& c : cases) {
        if (c.defined) {
            setenv("VELTMOOR_DEBUG", "", 1);
        } else {
            unsetenv("VELTMOOR_DEBUG");
        }
        gGame->debugEnabled = c.enabledBefore;
        loadScript("end\n");
        gGame->gameLoop();
        EXPECT_EQ(gGame->debugEnabled, c.expected) << "defined " << c.defined << ", before " << c.enabledBefore;
    }
}

TEST_F(GameLoopTest, DeadHeroineOpensTheGameOverPageAfterFourSeconds) {
    loadScript("wait(100)\n");
    kessa()->createStatus = CREATE_DORMANT;  // counts as dead
    float timerAtMenu = 0.0f;
    float playedAtMenu = 0.0f;
    gAt = [&](const std::string& name, int32_t) {
        if (name == "menus" && menuPage != 0 && playedAtMenu == 0.0f) {
            timerAtMenu = gGameOverTimer;
            playedAtMenu = gGame->gameplayTime;
        }
    };

    EXPECT_EQ(gGame->gameLoop(), 0) << "leaving from the game-over page";

    ASSERT_EQ(gMenuPagesSeen.size(), 1u);
    EXPECT_EQ(gMenuPagesSeen[0], 20);
    EXPECT_EQ(timerAtMenu, -1.0f);
    // The page opens in the frame whose step takes the death time past 4 s.
    EXPECT_GT(playedAtMenu, 4.0f);
    EXPECT_LT(playedAtMenu, 4.0f + 1.5f / 30.0f);
}

TEST_F(GameLoopTest, GameOverFlagOpensTheGameOverPageAtOnce) {
    loadScript("wait(100)\n");
    gEventList->setGameFlag("gameOver", true);

    EXPECT_EQ(gGame->gameLoop(), 0);

    ASSERT_EQ(gMenuPagesSeen.size(), 1u);
    EXPECT_EQ(gMenuPagesSeen[0], 20);
    EXPECT_EQ(countSteps("present"), 0) << "the menu's leave result ends the loop before the frame is shown";
}

TEST_F(GameLoopTest, EscapeOpensThePauseOrTheGameOverPage) {
    struct SCase {
        bool dead;
        int32_t expectedPage;
    };
    for (const SCase c : {SCase{false, 15}, SCase{true, 20}}) {
        gMenuPagesSeen.clear();
        loadScript("wait(100)\n");
        kessa()->createStatus = c.dead ? CREATE_DORMANT : CREATE_LIVE;
        gGame->singleStep = 0;
        gAt = [](const std::string& name, const int32_t frame) {
            if (name == "gameOver" && frame == 2) {
                pressKey(kKeyEscape);
            }
        };
        EXPECT_EQ(gGame->gameLoop(), 0);
        ASSERT_FALSE(gMenuPagesSeen.empty());
        EXPECT_EQ(gMenuPagesSeen[0], c.expectedPage) << (c.dead ? "dead" : "alive");
        if (!c.dead) {
            EXPECT_EQ(firstFrameWith("present"), 1);
            EXPECT_EQ(countSteps("present"), 2) << "Escape opens the page in its own frame";
        }
        gSeen.clear();
        gFrameNumber = 0;
    }
    kessa()->createStatus = CREATE_LIVE;
}

// A cinematic with a skip label: skipping runs the script to the label, which ends the mission.
constexpr const char* kSkippableCinematic =
    "letterbox(true)\nsetSkipLabel(skipped)\nwait(100)\n:skipped\nletterbox(false)\nend\n";

TEST_F(GameLoopTest, EscapeSkipsACinematicInTheSameFrame) {
    loadScript(kSkippableCinematic);
    int32_t letterboxAtPresent = -1;
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "gameOver" && frame == 3) {
            pressKey(kKeyEscape);
        }
        if (name == "present" && frame == 3) {
            letterboxAtPresent = gGame->letterboxMode;
        }
    };

    EXPECT_EQ(gGame->gameLoop(), 1);

    EXPECT_EQ(letterboxAtPresent, 0) << "the script ran to its skip label in the frame Escape came";
    EXPECT_EQ(gFrameNumber, 4) << "the line after the label ends the mission in the next frame";
    EXPECT_EQ(countSteps("fastForward"), 0);
    EXPECT_TRUE(gMenuPagesSeen.empty());
}

TEST_F(GameLoopTest, HeldEnterSkipsOnceTheHoldReachesOneSecond) {
    loadScript(kSkippableCinematic);
    std::vector<float> holds;
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "gameOver" && frame >= 2 && gGame->letterboxMode != 0) {
            holds.push_back(gSkipHold);
            pressKey(kKeyEnter);
        }
    };

    EXPECT_EQ(gGame->gameLoop(), 1);

    ASSERT_GE(holds.size(), 2u);
    // Every press before the last added its frame's step; the last one found the hold at 1.0.
    EXPECT_GE(holds.back(), 1.0f);
    EXPECT_LT(holds[holds.size() - 2], 1.0f);
    EXPECT_NEAR(holds.back(), static_cast<float>(holds.size() - 1) * gGame->frameStep, 0.001f);
    EXPECT_EQ(countSteps("fastForward"), 0);
}

TEST_F(GameLoopTest, EnterOutsideACinematicDoesNotBuildAHold) {
    loadScript("wait(0.2)\nend\n");
    float maxHold = 0.0f;
    gAt = [&](const std::string& name, int32_t) {
        if (name == "gameOver") {
            pressKey(kKeyEnter);
        }
        if (name == "present") {
            maxHold = std::max(maxHold, gSkipHold);
        }
    };
    EXPECT_EQ(gGame->gameLoop(), 1);
    EXPECT_EQ(maxHold, 0.0f);
}

TEST_F(GameLoopTest, UnskippableCinematicFastForwardsWithoutDrawing) {
    // No skip label: the script cannot skip at once, so the world runs in 0.25 s steps.
    loadScript("letterbox(true)\nwait(1)\nletterbox(false)\nwait(0.1)\nend\n");
    std::vector<float> fastSteps;
    float stepAfter = 0.0f;
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "gameOver" && frame == 2) {
            pressKey(kKeyEscape);
        }
        if (name == "worldUpdate" && gGame->fastForwardFlag != 0) {
            fastSteps.push_back(gGame->frameStep);
        }
        if (name == "drawing" && !fastSteps.empty() && stepAfter == 0.0f) {
            stepAfter = gGame->frameStep;
        }
    };

    EXPECT_EQ(gGame->gameLoop(), 1);

    ASSERT_FALSE(fastSteps.empty());
    for (const float s : fastSteps) {
        EXPECT_EQ(s, 0.25f);
    }
    const int32_t fastFrames = countSteps("fastForward");
    EXPECT_GE(fastFrames, 3);
    EXPECT_LE(fastFrames, 5);
    EXPECT_EQ(countSteps("present") + fastFrames, gFrameNumber) << "a fast-forward frame presents nothing";
    EXPECT_NEAR(stepAfter, 1.0f / 30.0f, 1e-5f) << "frame timing restarts once the letterbox goes";
    EXPECT_EQ(gGame->fastForwardFlag, 0);
}

TEST_F(GameLoopTest, MenuResultsEndOrResumeTheLoop) {
    struct SCase {
        int32_t menuResult;
        int32_t loopResult;
        int32_t menuFrames;
        bool snapshot;
    };
    const SCase cases[] = {
        {2, 1, 1, false},  // play on: the script ends the mission later
        {3, 1, 1, false},  // close and skip (nothing to skip): play on
        {4, 0, 1, true},   // restart: progress snapshot, loop ends
        {5, 0, 1, false},  // a saved game was loaded
        {6, 0, 1, false},  // leave
        {0, 0, 2, false},  // stay: the next frame's menu leaves
    };
    for (const SCase& c : cases) {
        loadScript("wait(0.2)\nend\n");
        gSeen.clear();
        gFrameNumber = 0;
        gMenuPagesSeen.clear();
        gMenuResults = {c.menuResult};
        gGame->saveRecord = SSaveRecord();
        gGame->savedRecord = SSaveRecord();
        gGame->gameplayTime = 0.0f;
        gAt = [](const std::string& name, const int32_t frame) {
            if (name == "gameOver" && frame == 1) {
                pressKey(kKeyEscape);
            }
        };
        EXPECT_EQ(gGame->gameLoop(), c.loopResult) << "menu result " << c.menuResult;
        EXPECT_EQ(static_cast<int32_t>(gMenuPagesSeen.size()), c.menuFrames) << "menu result " << c.menuResult;
        EXPECT_EQ(gGame->savedRecord.gameplayTime > 0.0f, c.snapshot) << "menu result " << c.menuResult;
        EXPECT_EQ(menuPage, 0);
    }
}

TEST_F(GameLoopTest, AMissionChangeOffersASaveOnceWhenTimeWasPlayed) {
    struct SCase {
        float playTime;
        std::vector<int32_t> pagesSeen;
    };
    const SCase cases[] = {
        {0.0f, {}},  // a new game's first mission: nothing to save yet
        {50.0f, {kPageSavePrompt, kPageSavePrompt}},
    };
    for (const SCase& c : cases) {
        loadScript("chainToMission(other.msn)\nend\n");
        gMenuPagesSeen.clear();
        gMenuResults = {0, 2};  // stay one frame, then the page closes itself
        gGame->saveRecord = SSaveRecord();
        gGame->savedRecord = SSaveRecord();
        gGame->gameplayTime = c.playTime;
        EXPECT_EQ(gGame->gameLoop(), 1) << c.playTime;
        EXPECT_EQ(gMenuPagesSeen, c.pagesSeen) << c.playTime;
        EXPECT_STREQ(gGame->savedRecord.msnFilename, "other.msn") << c.playTime;
        EXPECT_EQ(menuPage, 0);
    }
}

TEST_F(GameLoopTest, DebugPauseHoldsTheWorld) {
    loadScript("wait(0.2)\nend\n");
    gAt = [](const std::string& name, const int32_t frame) {
        if (name == "keyMask") {
            gGame->paused = frame >= 2 && frame <= 4 ? 1 : 0;
        }
    };

    EXPECT_EQ(gGame->gameLoop(), 1);

    EXPECT_EQ(countSteps("debugPause"), 3);
    EXPECT_EQ(firstFrameWith("debugPause"), 2);
    EXPECT_EQ(countSteps("worldUpdate"), gFrameNumber - 3);
    EXPECT_NEAR(gGame->gameplayTime, static_cast<float>(gFrameNumber - 3) / 30.0f, 0.01f) << "no play time while paused";
}

TEST_F(GameLoopTest, ClosingTheWindowEndsTheMission) {
    loadScript("wait(100)\n");
    gAt = [](const std::string& name, const int32_t frame) {
        if (name == "present" && frame == 3) {
            quitRequested = 1;
        }
    };
    const int32_t result = gGame->gameLoop();
    quitRequested = 0;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gFrameNumber, 3);
}

TEST_F(GameLoopTest, SingleStepWaitsForATypedKey) {
    loadScript("wait(0.1)\nend\n");
    gAt = [](const std::string& name, const int32_t frame) {
        if (name == "missionEnd" && frame == 1) {
            gGame->singleStep = 1;
            pushTypedKey('x');
        }
        if (name == "frameTime") {
            gGame->singleStep = 0;
        }
    };
    EXPECT_EQ(gGame->gameLoop(), 1);
    EXPECT_EQ(countSteps("singleStep"), 1);
    EXPECT_FALSE(hasTypedKey()) << "the step took the typed key";
}

TEST_F(GameLoopTest, SoundsTiedToTheHeroineFollowHerEveryFrame) {
    loadPlayableSamples(folder, {"hum"});
    loadScript("wait(0.3)\nend\n");
    static int32_t handle;
    static std::vector<CVector> heroineAt;
    static std::vector<CVector> soundAt;
    handle = 0;
    heroineAt.clear();
    soundAt.clear();
    gAt = [this](const std::string& name, const int32_t frame) {
        CCharacter* const hero = kessa();
        if (name == "playerInput" && frame == 2) {
            handle = hero->playSoundFollow("hum.wav");
        }
        if (name == "playerInput" && frame > 2) {
            hero->position.x += 5.0f;
        }
        if (name == "cameras" && frame >= 2 && handle != 0) {
            // What the sound thread sees once the frame has run.
            SfxOptions options;
            int32_t found = 0;
            std::thread([&] { found = getSfxOptions(static_cast<uint32_t>(handle), &options); }).join();
            ASSERT_EQ(found, 1) << "frame " << frame;
            heroineAt.push_back(hero->position);
            soundAt.push_back(CVector{options.pos[0], options.pos[1], options.pos[2]});
        }
    };

    EXPECT_EQ(gGame->gameLoop(), 1);
    gAt = nullptr;
    unloadPlayableSamples();

    ASSERT_NE(handle, 0);
    ASSERT_GE(heroineAt.size(), 4u);
    EXPECT_NE(heroineAt.front().x, heroineAt.back().x) << "she moved";
    for (size_t i = 0; i < heroineAt.size(); ++i) {
        EXPECT_EQ(soundAt[i].x, heroineAt[i].x) << "frame " << i + 2;
        EXPECT_EQ(soundAt[i].y, heroineAt[i].y) << "frame " << i + 2;
        EXPECT_EQ(soundAt[i].z, heroineAt[i].z) << "frame " << i + 2;
    }
}

TEST(ProgressSnapshot, HealthByDifficulty) {
    struct SCase {
        int32_t difficulty;
        float recordHealth;
        float recordTime;
        float played;
        float expectedHealth;
    };
    const SCase cases[] = {
        {0, 200.0f, 10.0f, 40.0f, 1000.0f},  // easy: full health
        {1, 500.0f, 10.0f, 40.0f, 600.0f},   // normal: 30 s give 100
        {1, 950.0f, 10.0f, 40.0f, 1000.0f},  // normal: capped
        {1, 500.0f, 40.0f, 10.0f, 500.0f},   // normal: no time played since
        {1, 1200.0f, 40.0f, 40.0f, 1000.0f}, // normal: capped even without time
        {2, 500.0f, 10.0f, 40.0f, 500.0f},   // hard: unchanged
        {3, 500.0f, 10.0f, 40.0f, 500.0f},
    };
    CGame game;
    for (const SCase& c : cases) {
        game.difficulty = c.difficulty;
        game.saveRecord = SSaveRecord();
        game.saveRecord.health = c.recordHealth;
        game.saveRecord.gameplayTime = c.recordTime;
        game.saveRecord.weaponCount = 3;
        game.gameplayTime = c.played;
        game.savedRecord = SSaveRecord();
        game.takeProgressSnapshot();
        EXPECT_FLOAT_EQ(game.saveRecord.health, c.expectedHealth) << "difficulty " << c.difficulty;
        EXPECT_EQ(game.saveRecord.gameplayTime, c.played);
        EXPECT_FLOAT_EQ(game.savedRecord.health, c.expectedHealth);
        EXPECT_EQ(game.savedRecord.gameplayTime, c.played);
        EXPECT_EQ(game.savedRecord.weaponCount, 3) << "the whole record is copied";
    }
}

}  // namespace
