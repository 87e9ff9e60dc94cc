// A new player's way into the training mission: from the title, keys choose "New", "Training" and
// a difficulty; the front end starts the mission from a copy of the game folder the build made,
// the heroine plays a few frames, Escape opens the pause page and leaving the game returns to the
// title.
#include "core/actors/actorType.h"
#include "TestPaths.h"
#include "core/characters/heroine/mainchar.h"
#include "engine/drawSettings.h"
#include "engine/scratch.h"
#include "platform/events.h"
#include "platform/video.h"
#include "tests/common/GameStateReset.h"
#include "tests/core/game/FrontEndWalk.h"
#include "tests/shape/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace frontendwalk;

constexpr int32_t kModeWidth = 640;
constexpr int32_t kModeHeight = 480;
// Frames of play with the heroine before Escape.
constexpr int32_t kPlayFrames = 30;
// Frames after Escape in which the pause page must have opened.
constexpr int32_t kPauseFrames = 300;

// What a start of the training mission reads from the game folder.
const char* const kTrainingFiles[] = {
    "world/la_training.msn", "world/la_training.scb", "world/la_training.txt", "models/la_training.bst",
    "data/kessa.skb",        "models/kessa.bfm",      "models/kessa.jug",      "art/kessa_body.tif",
};

std::function<void()> gPlay;

// The game loop's frames as the front end's mission runs them.
struct SPlaySeen {
    std::string mission;
    std::string root;
    int32_t difficulty = -1;
    int32_t framesWithHeroine = 0;
    int32_t framesWithoutHeroine = 0;
    bool escapeSent = false;
    std::string music;  // the level music asked for
    int32_t musicFrames = -1;  // what its stream held when Escape was pressed
};
SPlaySeen gSeen;

void observePlay(const char* const name) {
    const std::string step = name;
    if (step == "banner") {
        gSeen.mission = lastMissionFile;
        gSeen.root = gMission.rootName;
        gSeen.difficulty = gGame->difficulty;
        return;
    }
    if (step != "present" || menuPage != 0) {
        return;
    }
    CBraskActor* const hero = gHeroes[0];
    const bool heroine = hero != nullptr && isActorOfType(hero, CMainCharacter::actorType.hash) &&
                         static_cast<CMainCharacter*>(hero)->heroType == kHeroHeroine &&
                         static_cast<CMainCharacter*>(hero)->currentMotionState() >= 0;
    ++(heroine ? gSeen.framesWithHeroine : gSeen.framesWithoutHeroine);
    // A pause page that never opens ends the program rather than playing on forever.
    if (gSeen.framesWithHeroine + gSeen.framesWithoutHeroine > kPlayFrames + kPauseFrames) {
        quitRequested = 1;
        return;
    }
    if (gSeen.framesWithHeroine >= kPlayFrames && !gSeen.escapeSent) {
        gSeen.escapeSent = true;
        gSeen.music = gSound.musicName;
        gSeen.musicFrames = waitForStreamedMusic();
        // Queued only: the loop's own message pump delivers the press before its menus read the
        // keys; pumping here would clear the released key before they look.
        for (const plat::events::Event& e : InputDriver::press(kEscape)) {
            plat::events::inject(e);
        }
    }
}

class TrainingFrontEndTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        std::string missing;
        for (const char* const file : kTrainingFiles) {
            if (!std::filesystem::exists(std::filesystem::path(VYX_GAME_DIR) / file)) {
                missing += std::string(missing.empty() ? "" : ", ") + file;
            }
        }
        if (!missing.empty()) {
            GTEST_SKIP() << "the game folder " << VYX_GAME_DIR << " has no " << missing
                         << ": the training mission's data is not built";
        }
        ASSERT_TRUE(plat::video::init());
        registerNullRenderer("vyxdx8tl.dll");
        registerNullRenderer("vyxgl.dll");
        std::strcpy(rendererDLLPath, "vyxgl.dll");
        ASSERT_NO_FATAL_FAILURE(copyGameFolder(folder));
        initScratchMemory();
        started = true;
        program = std::make_unique<CWalkProgram>();
        gGame->gamePIXX = kModeWidth;
        gGame->gamePIXY = kModeHeight;
        gSeen = SPlaySeen();
        setGameLoopStepObserver(observePlay);
    }
    void TearDown() override {
        setGameLoopStepObserver(nullptr);
        textureDetail = 0;
        gPlay = nullptr;
        program.reset();
        if (started) {
            // The training mission leaves its level, its sky, models and name.
            resetGameState();
            freeScratchMemory();
        }
        ToolkitTest::TearDown();
    }

    // The options dialog answered with its keys; "Play" runs the walk in place of the front end.
    static void runFromOptionsDialog(const std::function<void()>& play) {
        gPlay = play;
        setFrontEndLoop([] { gPlay(); });
        InputDriver dialog(optionsDialogKeys(), 1000000);
        runSetupOptions();
        EXPECT_FALSE(dialog.quitSent());
        setFrontEndLoop(nullptr);
    }

    std::unique_ptr<CWalkProgram> program;
    bool started = false;
};

TEST_F(TrainingFrontEndTest, NewGameTrainingAndADifficultyStartTheMissionAndLeavingReturnsToTheTitle) {
    CWalker walk(nullptr, kModeWidth, kModeHeight, "");
    std::string chosen;
    const std::vector<SWalkStep> steps = {
        {"Enter on New", key(kEnter), kPageNewGame},
        {"down to Training", selectRow(5), kPageNewGame},
        {"Enter on Training", key(kEnter), kPageDifficulty},
        {"the mission chosen", state([&] { chosen = newGameMission; }), kPageDifficulty},
        {"down to the hardest", selectRow(16), kPageDifficulty},
        {"Enter: the mission plays, then Escape", key(kEnter), kPagePause},
        {"down to Quit", selectRow(25), kPagePause},
        {"Enter on Quit", key(kEnter), kPageQuit},
        {"Enter on Yes", key(kEnter), kPageTitle},
        {"Escape on the title", key(kEscape), kPageQuit},
        {"Enter on Yes", key(kEnter), -1},
    };
    bool walked = false;
    runFromOptionsDialog([&] { walked = walk.walk(steps, [] { frontEndLoop(); }); });

    EXPECT_TRUE(walked);
    EXPECT_TRUE(walk.failures.empty()) << ::testing::PrintToString(walk.failures);
    EXPECT_EQ(chosen, "la_training.msn");
    EXPECT_EQ(gSeen.mission, "la_training.msn") << "the front end's result started the chosen mission";
    EXPECT_EQ(gSeen.root, "la_training");
    EXPECT_EQ(gSeen.difficulty, 2);
    EXPECT_TRUE(gSeen.escapeSent);
    EXPECT_GE(gSeen.framesWithHeroine, kPlayFrames);
    EXPECT_EQ(gSeen.framesWithoutHeroine, 0) << "every frame of play had the heroine";
    EXPECT_TRUE(missingFileLines(walkLog()).empty()) << ::testing::PrintToString(missingFileLines(walkLog()));
    // The level's music plays: its stream is read and decoded while she runs.
    EXPECT_FALSE(gSeen.music.empty()) << "the mission asked for no music";
    EXPECT_GT(gSeen.musicFrames, 0) << "the music " << gSeen.music << " streamed nothing";
    EXPECT_TRUE(streamFailureLines(walkLog()).empty()) << ::testing::PrintToString(streamFailureLines(walkLog()));
}

}  // namespace
