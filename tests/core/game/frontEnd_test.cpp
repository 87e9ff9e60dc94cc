// The front end's loop: attract videos, quitting, muting, storage notices and starting missions.
#include "tests/core/game/MenuFixture.h"

#include "HeroineGameFolder.h"
#include "InputDriver.h"
#include "PlayableSamples.h"
#include "StandInPlayer.h"
#include "TestSounds.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/game/frontEnd.h"
#include "engine/scratch.h"
#include "platform/ui.h"
#include "shape/CEditorTools.h"
#include "sound/sndmain.h"
#include "wincore/gameLink.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <sstream>

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

using Step = InputDriver::Step;

constexpr int32_t kEnter = 28;
constexpr int32_t kKeyD = 32;
// A quarter second a clock read: 30 s of idle is 121 frames.
constexpr int64_t kClockStep = 1179648 / 4;
constexpr int32_t kFramesPerIdle = 121;

// Time moves only when the clock is read, by 294912 units a read, so the length of a run depends
// on the count of reads and not on the speed of the machine.
int64_t gNow = 0;
int64_t quarterSecondClock() {
    gNow += kClockStep;
    return gNow;
}

// Called before each menu frame of the loop with its number (from 0); a result of 0 or more is the
// frame's command instead of the menus'.
std::function<int32_t(int32_t)> gFrameHook;
int32_t gMenuFrames = 0;
// Stands in for the loop's menu step once SetUp has installed it. The counter goes up before the
// hook runs, so the hook is given 0 first, and after a run gMenuFrames is the number of frames
// that ran. A command from the hook skips handleMenuFrame for that frame, while -1 lets the real
// menus handle it.
int32_t hookedMenuFrame() {
    const int32_t frame = gMenuFrames++;
    if (gFrameHook) {
        const int32_t result = gFrameHook(frame);
        if (result >= 0) {
            return result;
        }
    }
    return handleMenuFrame();
}

class FrontEndTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The base fixture has to be set up first, because the player and the videos go into its
        // folder.
        installStandInPlayer(folder);
        for (const char* name : {"logo", "intro", "demo"}) {
            folder.write(std::string("video/") + name + ".mpg", "v");
        }
        // Without the fatal failure check a failed load would only leave the helper, and SetUp
        // would go on without the menu music.
        ASSERT_NO_FATAL_FAILURE(loadPlayableSamples(folder, {"music_splash-44"}));
        savedLink = gGameLink;
        // The idle timers count the game's real frame steps, as in the program.
        gGameLink.realFrameStep = [] { return gGame->realFrameStep; };
        gNow = 0;
        setGameClock(quarterSecondClock);
        setMenuFrameFunction(hookedMenuFrame);
        gMenuFrames = 0;
        gFrameHook = nullptr;
        // State 0 with a request of 1 is the program's start: the loop then opens with the logo
        // and the intro. Tests that don't want videos at the start set the request to 0.
        gFrontEndAttractState = 0;
        gFrontEndAttractRequest = 1;
        quitRequested = 0;
        resetControllerIdleTimers();
    }
    void TearDown() override {
        // The hook goes first, because it may hold references to locals of a test body that has
        // already ended.
        gFrameHook = nullptr;
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        gGameLink = savedLink;
        quitRequested = 0;
        gFrontEndAttractState = 0;
        gFrontEndAttractRequest = 1;
        setSoundMute(0);
        unloadPlayableSamples();
        MenuTest::TearDown();
    }

    // The videos the player was run with, by base name, in order.
    std::vector<std::string> videos() const {
        // Keeps the lines that end in ".mpg" and cuts off the folder and the extension, so a line
        // "x/video/logo.mpg" gives "logo". Other lines are passed over, and a name must be longer
        // than the extension itself to count.
        std::vector<std::string> out;
        std::istringstream lines(readFile(folder.file("runs.txt")));
        for (std::string line; std::getline(lines, line);) {
            const size_t slash = line.rfind('/');
            const std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mpg") == 0) {
                out.push_back(name.substr(0, name.size() - 4));
            }
        }
        return out;
    }

    static bool menuMusicPlays() {
        // Walks the active sounds by handle, where 0 ends the list. The music is found by its
        // sample name, so it doesn't matter which handle it was given.
        for (uint32_t h = firstActiveSfx(); h != 0; h = nextActiveSfx(h)) {
            if (playingSampleName(static_cast<int32_t>(h)) == "music_splash-44") {
                return true;
            }
        }
        return false;
    }

    SGameLink savedLink;
};

// The state counts through a cycle of four: the start plays logo and intro, the next three idle
// periods play the demo, and the fourth plays logo and intro again, which leaves the state at 1. A
// logo that ends with a failure code skips the intro after it, but the count goes on. Pages other
// than the title play nothing more after the start.
TEST_F(FrontEndTest, AttractVideosPlayAtStartAndAfterEachIdlePeriodOnTheTitlePage) {
    struct SCase {
        const char* what;
        const char* exitCode;
        int32_t page;
        int32_t quitFrame;
        std::vector<std::string> expected;
        int32_t state;
    };
    // Four idle periods on the title page, then a quit inside the fifth cycle.
    const int32_t fourIdles = 4 * (kFramesPerIdle + 1) + 40;
    const SCase cases[] = {
        {"title", "0", kPageTitle, fourIdles, {"logo", "intro", "demo", "demo", "demo", "logo", "intro"}, 1},
        {"logo fails", "3", kPageTitle, fourIdles, {"logo", "demo", "demo", "demo", "logo"}, 1},
        {"options page", "0", kPageOptions, fourIdles, {"logo", "intro"}, 1},
        {"load page", "0", kPageLoadList, 2 * kFramesPerIdle, {"logo", "intro"}, 1},
    };
    for (const SCase& c : cases) {
        // The record of runs, the attract state and the frame count are put back for each case, as
        // one fixture serves the whole table.
        std::remove(folder.file("runs.txt").c_str());
        folder.write("exitcode", std::string(c.exitCode) + "\n");
        gFrontEndAttractState = 0;
        gFrontEndAttractRequest = 1;
        gMenuFrames = 0;
        int32_t titleFrames = 0;
        gFrameHook = [&](const int32_t frame) {
            if (menuPage == kPageTitle) {
                ++titleFrames;
            }
            // The loop opens on the title, so the page under test is set again whenever the menu
            // is found elsewhere.
            if (c.page != kPageTitle && menuPage != c.page) {
                setMenuPage(c.page);
            }
            if (frame == c.quitFrame) {
                quitRequested = 1;
            }
            return -1;
        };
        frontEndLoop();
        // The request is still set when the loop returns, and left alone it would end the next
        // case at once.
        quitRequested = 0;
        EXPECT_EQ(videos(), c.expected) << c.what;
        EXPECT_EQ(gFrontEndAttractState, c.state) << c.what;
        EXPECT_EQ(gMenuFrames, c.quitFrame + 1) << c.what << ": the quit answers on its frame";
    }
}

TEST_F(FrontEndTest, MissingVideosPlayNothingAndTheTitleStillComes) {
    for (const char* name : {"video/logo.mpg", "video/intro.mpg", "video/demo.mpg"}) {
        std::remove(folder.file(name).c_str());
    }
    gFrameHook = [&](const int32_t frame) {
        if (frame == 0) {
            EXPECT_EQ(menuPage, kPageTitle);
        }
        // Frame 131 lies past the first idle period and far before the second, so the state has
        // moved exactly twice: 0 to 1 at the start and 1 to 2 after the idle time.
        return frame == kFramesPerIdle + 10 ? 6 : -1;
    };
    frontEndLoop();
    EXPECT_TRUE(videos().empty());
    EXPECT_EQ(gFrontEndAttractState, 2) << "the start and one idle period went by";
}

TEST_F(FrontEndTest, ClosingTheWindowQuitsFromAnyPage) {
    const int32_t pages[] = {kPageTitle, kPageNewGame, kPageOptions, kPageLoadList, kPageCalibrate1, kPageSound};
    for (const int32_t page : pages) {
        gMenuFrames = 0;
        // With no attract request the loop goes straight to the title page, so the frame numbers
        // below depend on the pages and the driver alone.
        gFrontEndAttractRequest = 0;
        gFrameHook = [&](const int32_t frame) {
            if (frame == 1) {
                setMenuPage(page);
            }
            return -1;
        };
        // The window's close, sent by the pump of frame 2, arrives with frame 3's and is answered
        // on that frame whatever the page.
        InputDriver driver({{}, {}}, 0);
        frontEndLoop();
        EXPECT_TRUE(driver.quitSent()) << "page " << page;
        // Frames 0 to 3 ran, which makes 4. The page is switched on frame 1, so it is open before
        // the close arrives.
        EXPECT_EQ(gMenuFrames, 4) << "page " << page;
        quitRequested = 0;
    }
}

TEST_F(FrontEndTest, CtrlMSwitchesMutingAndRestartsTheMenuMusic) {
    gFrontEndAttractRequest = 0;
    const Step down = {InputDriver::key(kKeyLeftCtrl, true), InputDriver::key(kKeyM, true)};
    const Step up = {InputDriver::key(kKeyM, false), InputDriver::key(kKeyLeftCtrl, false)};
    // Steps by pump: Ctrl+M at pump 1 (seen on frame 2), again at pump 5 (frame 6); M alone at 8.
    InputDriver driver({{}, down, up, {}, {}, down, up, {}, InputDriver::press(kKeyM), {}, {}}, 1000);
    // A device that takes every sound, so that output starts again after muting stopped it.
    CRecordingSoundDevice device;
    // The device is a local, so it must be taken out again before the test returns.
    setSoundDevice(&device);
    std::vector<int32_t> muted;
    std::vector<bool> music;
    gFrameHook = [&](const int32_t frame) {
        muted.push_back(isSoundMuted());
        music.push_back(menuMusicPlays());
        // Killing the sounds on frame 4, while muted, shows two things: the loop doesn't start the
        // music again under mute, seen on frame 5, and the music heard on frame 7 was newly
        // started by unmuting.
        if (frame == 4) {
            killAllSfx();
        }
        return frame == 11 ? 6 : -1;
    };
    frontEndLoop();
    setSoundDevice(nullptr);
    // The frame's checks run before its own Ctrl+M step: the change shows on the next frame.
    const std::vector<int32_t> expectedMuted = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_THAT(muted, ElementsAreArray(expectedMuted));
    // The size is asserted before the entries are read by index, since a loop that ended early
    // would leave fewer than 12.
    ASSERT_EQ(music.size(), 12u);
    EXPECT_TRUE(music[0]) << "the cycle starts the menu music";
    EXPECT_FALSE(music[5]) << "stopped while muted";
    EXPECT_TRUE(music[7]) << "unmuting starts the music again";
    EXPECT_EQ(isSoundMuted(), 0);
}

TEST_F(FrontEndTest, CtrlDEndsTheCycleAndTheTitleOpensAgain) {
    gFrontEndAttractRequest = 0;
    const Step down = {InputDriver::key(kKeyLeftCtrl, true), InputDriver::key(kKeyD, true)};
    const Step up = {InputDriver::key(kKeyD, false), InputDriver::key(kKeyLeftCtrl, false)};
    InputDriver driver({{}, down, up, {}, {}}, 1000);
    std::vector<int32_t> pages;
    gFrameHook = [&](const int32_t frame) {
        pages.push_back(menuPage);
        // Leaving the title on frame 0 makes the return to it visible. Without this, the new
        // cycle's page would look the same as the old one.
        if (frame == 0) {
            setMenuPage(kPageOptions);
        }
        return frame == 4 ? 6 : -1;
    };
    frontEndLoop();
    // Frame 2 ends the cycle; frame 3 is the new cycle's title page.
    EXPECT_THAT(pages, ElementsAreArray({kPageTitle, kPageOptions, kPageOptions, kPageTitle, kPageTitle}));
}

// The notice needs both a request and a negative status; either one alone leads straight to the
// title. The done flag is set only in the cases where the notice opened.
TEST_F(FrontEndTest, TheRequestedStorageNoticeOpensUntilTheStorageIsReady) {
    struct SCase {
        int32_t request;
        int32_t status;
        std::vector<int32_t> pages;
        int32_t done;
    };
    // The test folder's disk has room: the notice's own check finds it ready and opens the title.
    const SCase cases[] = {
        {1, -3, {kPageStorageNotice, kPageTitle, kPageTitle}, 1},
        {1, -2, {kPageStorageNotice, kPageTitle, kPageTitle}, 1},
        {1, 0, {kPageTitle, kPageTitle, kPageTitle}, 0},
        {0, -3, {kPageTitle, kPageTitle, kPageTitle}, 0},
    };
    for (const SCase& c : cases) {
        gFrontEndAttractRequest = 0;
        gFrontEndNoticeRequest = c.request;
        gFrontEndNoticeDone = 0;
        storageCheckStatus = c.status;
        gMenuFrames = 0;
        std::vector<int32_t> pages;
        gFrameHook = [&](const int32_t frame) {
            pages.push_back(menuPage);
            return frame == 2 ? 6 : -1;
        };
        frontEndLoop();
        EXPECT_EQ(pages, c.pages) << c.request << " " << c.status;
        EXPECT_EQ(gFrontEndNoticeDone, c.done) << c.request << " " << c.status;
    }
    // FrontEndTest's own TearDown doesn't touch these three, so they are cleared here for the
    // tests that follow.
    gFrontEndNoticeRequest = 0;
    gFrontEndNoticeDone = 0;
    storageCheckStatus = 0;
}

// Adds what a mission needs on top of the menus: scratch memory before it runs, and afterwards an
// empty script, released models and a fresh loading bar. The last mission's name is cleared on
// both sides, so a name found in a test was put there by that test.
class FrontEndMissionTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        initScratchMemory();
        lastMissionFile[0] = '\0';
    }
    void TearDown() override {
        gScript->clear();
        gScript->restart();
        releaseKeyFramedModels();
        lastMissionFile[0] = '\0';
        gLoadingBar = SLoadingBar();
        freeScratchMemory();
        FrontEndTest::TearDown();
    }
};

TEST_F(FrontEndMissionTest, CommandOneStartsTheChosenMissionAndTheTitleComesBack) {
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "play", "wait(0.2)\nend\n");
    gFrontEndAttractRequest = 0;
    // A save name is planted first, so that finding it empty afterwards proves that starting a new
    // game cleared it.
    std::snprintf(lastSaveName, sizeof lastSaveName, "%s", "GAME0001.SAV");
    bool titleAfter = false;
    gFrameHook = [&](const int32_t frame) {
        if (frame == 0) {
            std::snprintf(newGameMission, sizeof newGameMission, "%s", "play.msn");
            // Command 1 with a name in newGameMission starts that mission without the chooser. The
            // mission runs inside the loop and adds no menu frames, so the next hook call is frame
            // 1, on the new cycle's title.
            return 1;
        }
        titleAfter = menuPage == kPageTitle && newGameMission[0] == '\0' && menuInGameFlag == 0;
        return 6;
    };
    frontEndLoop();
    EXPECT_STREQ(lastMissionFile, "play.msn") << "the mission ran";
    EXPECT_EQ(lastSaveName[0], '\0') << "a new game has no save";
    EXPECT_TRUE(titleAfter) << "the next cycle opens the title with the choice cleared";
    EXPECT_EQ(gHeroes[0], nullptr) << "everything freed";
    EXPECT_EQ(gMission.actorList, nullptr);
    EXPECT_EQ(gMenuFrames, 2);
}

TEST_F(FrontEndMissionTest, WithoutAChosenMissionTheChooserRefusesANameThatDoesNotFit) {
    CBitFont toolkitFont;
    CBitFont* const savedEdFont = gEdFont;
    CBitFont* const savedTextFont = gTextFont;
    gEdFont = &toolkitFont;
    gTextFont = &font;
    windowModeFlag = 0;
    plat::ui::forceInteractive(true);
    // The list is static because the sink is a lambda without captures and can't reach a local. It
    // therefore outlives the test and has to be emptied before use.
    static std::vector<std::string> debugLines;
    debugLines.clear();
    plat::ui::setDebugSink([](const char* const text) { debugLines.emplace_back(text); });
    // The name has 60 + 4 = 64 characters, before the ending null.
    const std::string name = std::string(60, 'm') + ".msn";
    folder.write("world/" + name, "x");
    gFrontEndAttractRequest = 0;

    std::unique_ptr<InputDriver> driver;
    gFrameHook = [&](const int32_t frame) {
        if (frame == 0) {
            // The chooser's pick, then keys until the message closes.
            std::vector<Step> steps = {{}, InputDriver::press(kEnter)};
            for (int32_t i = 0; i < 8; ++i) {
                steps.push_back(InputDriver::type('q'));
                steps.emplace_back();
            }
            // The driver is made on frame 0, just before the chooser opens, so its steps count
            // from there and not from the start of the loop.
            driver = std::make_unique<InputDriver>(steps);
            return 1;
        }
        driver.reset();
        return 6;
    };
    frontEndLoop();
    plat::ui::setDebugSink(nullptr);
    plat::ui::forceInteractive(false);
    // Windows still open are popped while the local toolkit font is in place; the saved fonts go
    // back after that, before the local goes out of scope.
    while (gEditorTools->getWindowCount() > 0) {
        gEditorTools->popWindow();
    }
    gEdFont = savedEdFont;
    gTextFont = savedTextFont;
    EXPECT_EQ(gMenuFrames, 2) << "the chooser returned to a new cycle";
    EXPECT_THAT(debugLines, Contains(HasSubstr(name + " can't be played")));
    EXPECT_EQ(lastMissionFile[0], '\0') << "nothing started";
}

}  // namespace
