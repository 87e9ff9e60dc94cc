// The options dialog and every front-end and pause page walked with keys and a pad.
#include "engine/drawSettings.h"
#include "platform/video.h"
#include "tests/common/GameStateReset.h"
#include "tests/core/game/FrontEndWalk.h"
#include "tests/shape/ToolkitFixture.h"
#include "ThreadsafeDeathTests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

// The options dialog, then every page of the front end and of the pause menu walked with keys and
// with a pad on the display-less back end, in a copy of the game folder the build made.

namespace {

using namespace frontendwalk;

constexpr int32_t kModeWidth = 640;
constexpr int32_t kModeHeight = 480;

std::function<void()> gPlay;

class FrontEndWalkTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(plat::video::init());
        registerNullRenderer("vyxdx8tl.dll");
        registerNullRenderer("vyxgl.dll");
        std::strcpy(rendererDLLPath, "vyxgl.dll");
        ASSERT_NO_FATAL_FAILURE(copyGameFolder(folder));
        program = std::make_unique<CWalkProgram>();
        gGame->gamePIXX = kModeWidth;
        gGame->gamePIXY = kModeHeight;
    }
    void TearDown() override {
        textureDetail = 0;
        gPlay = nullptr;
        program.reset();
        // The pause pages' mission leaves its level, models and name.
        resetGameState();
        ToolkitTest::TearDown();
    }

    // The dialog answered with its keys; "Play" runs the walk in place of the front end.
    void runFromOptionsDialog(const std::function<void()>& play) {
        gPlay = play;
        setFrontEndLoop([] { gPlay(); });
        InputDriver dialog(optionsDialogKeys(), 1000000);
        runSetupOptions();
        EXPECT_FALSE(dialog.quitSent());
        setFrontEndLoop(nullptr);
    }

    // Keeps the back buffer of each page and how many lists the back end was given since the
    // last page was kept (it draws no triangles: the lists show that the page drew).
    CWalker walker(const std::string& pass) {
        const std::string folder = keptFramesFolder("null", pass);
        std::printf("The frames kept of each page: %s\n", folder.c_str());
        vyxnull::clearCalls();
        return CWalker(
            [this] {
                listsPerPage.push_back(vyxnull::lists().size());
                vyxnull::clearCalls();
                return vyxnull::backBuffer();
            },
            kModeWidth, kModeHeight, folder);
    }

    void expectFilesAndStreamsRead() const {
        EXPECT_TRUE(missingFileLines(walkLog()).empty()) << ::testing::PrintToString(missingFileLines(walkLog()));
        // The menu music is read and decoded as it plays.
        EXPECT_TRUE(streamFailureLines(walkLog()).empty()) << ::testing::PrintToString(streamFailureLines(walkLog()));
    }

    std::unique_ptr<CWalkProgram> program;
    std::vector<size_t> listsPerPage;
};

TEST_F(FrontEndWalkTest, KeysWalkEveryFrontEndAndPausePageWithTheirPicturesTextsAndSounds) {
    CWalker walk = walker("keys");
    CWalkHeroine heroine;
    bool front = false;
    bool pause = false;
    int32_t modeWidth = 0;
    runFromOptionsDialog([&] {
        modeWidth = vyxnull::modeWidth();
        front = walk.walk(frontEndKeySteps(), [] { frontEndLoop(); });
        if (front) {
            pause = walk.walk(pauseKeySteps(heroine), [&] { walk.runInGameMenus(); });
        }
    });
    EXPECT_EQ(modeWidth, kModeWidth) << "Play set the dialog's mode";
    EXPECT_EQ(textureDetail, 1) << "the dialog's keys switched the texture detail";
    EXPECT_TRUE(front);
    EXPECT_TRUE(pause);
    EXPECT_TRUE(walk.failures.empty()) << ::testing::PrintToString(walk.failures);

    for (const SMenuPage& page : menuPages()) {
        const bool seen = walk.visited.count(page.page) != 0;
        if (page.unreachable != nullptr) {
            EXPECT_FALSE(seen) << page.name << " was thought unreachable: " << page.unreachable;
        } else if (isPadPage(page.page) || (page.page == kPageSoundDevice && getNumSoundDevices() < 1)) {
            continue;
        } else {
            EXPECT_TRUE(seen) << page.name << " (" << page.page << ") was not shown";
        }
    }
    ASSERT_EQ(walk.kept.size(), walk.visited.size()) << "one frame kept of each page shown";
    for (size_t i = 0; i < walk.kept.size(); ++i) {
        EXPECT_GT(listsPerPage[i], 0u) << walk.kept[i] << " drew nothing";
    }

    expectFilesAndStreamsRead();
    for (const char* sound : {"ui-confirm.wav", "ui-cancel.wav", "ui-slider.wav"}) {
        EXPECT_NE(std::find(program->sounds.plays.begin(), program->sounds.plays.end(), sound),
                  program->sounds.plays.end())
            << sound << " was not asked for";
        std::string name(sound);
        name.resize(name.size() - 4);
        EXPECT_NE(findSampleTableEntry(name.c_str()), nullptr) << name << " is in no sample table";
    }
}

TEST_F(FrontEndWalkTest, APadWalksThePadPagesOfTheOptions) {
    CWalker walk = walker("pad");
    CWalkPad pad;
    ASSERT_GE(pad.id, 0) << "virtual pad";
    bool front = false;
    runFromOptionsDialog([&] { front = walk.walk(frontEndPadSteps(pad), [] { frontEndLoop(); }); });
    EXPECT_TRUE(front);
    EXPECT_TRUE(walk.failures.empty()) << ::testing::PrintToString(walk.failures);
    for (const SMenuPage& page : menuPages()) {
        if (isPadPage(page.page)) {
            EXPECT_EQ(walk.visited.count(page.page), 1u) << page.name << " (" << page.page << ") was not shown";
        }
    }
    EXPECT_EQ(gGame->gamepadButton[0], 6) << "the first action is bound to the button pressed on its capture page";
    expectFilesAndStreamsRead();
}

// "Act 1 - Louisiana" chosen while its mission file is missing stops the program with the mission
// loader's fatal error, which names the file it looked for.
TEST_F(FrontEndWalkTest, ActOneWithoutItsMissionFileStopsNamingTheMissingFile) {
    std::filesystem::remove(folder.file("world/la_church.msn"));
    // The walk draws with the software drawing threads and closes the sound output: a child forked
    // from this process, whose other threads it has lost, could find a new drawing thread where
    // its sound thread had been and wait for it for ever. The child starts afresh instead.
    const ThreadsafeDeathTests threadsafe;
    EXPECT_EXIT(
        {
            CWalker walk(nullptr, kModeWidth, kModeHeight, "");
            runFromOptionsDialog([&walk] {
                walk.walk({{"Enter on New", key(kEnter), kPageNewGame},
                           {"Down to Act 1", key(kDown), kPageNewGame},
                           {"Enter on Act 1", key(kEnter), kPageDifficulty},
                           {"Enter on Normal", key(kEnter), -1}},
                          [] { frontEndLoop(); });
            });
            _exit(0);
        },
        ::testing::ExitedWithCode(1),
        "Veltmoor: CBraskMission::load - Unable to open file world/la_church\\.msn\n");
}

}  // namespace
