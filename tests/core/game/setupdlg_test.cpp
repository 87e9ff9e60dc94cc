// The set-up dialog: resolutions, renderer paths, toggles, colour depth, cards and defaults.
#include "tests/shape/ToolkitFixture.h"
#include "InputDriver.h"
#include "core/game/game.h"
#include "core/game/setupdlg.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/drawSettings.h"
#include "platform/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Step = InputDriver::Step;

constexpr int32_t kEnter = 28;
constexpr int32_t kEscape = 1;
// Added to a key code by grey(), so Down is sent as 80 + 256 = 336 and Home as 71 + 256 = 327.
constexpr int32_t kExtended = 256;
constexpr int32_t kDown = 80;
constexpr int32_t kHome = 71;

// Kept at namespace scope because the front-end callback captures nothing. SetUp sets it to 0, so
// each test counts its own runs.
int32_t gFrontEndRuns = 0;

Step grey(const int32_t code) {
    return InputDriver::press(code + kExtended);
}

// Moves the selection to a row from the top.
std::vector<Step> goToRow(const int32_t row) {
    // Home comes first because the dialog opens with the selection on "Play", not on the top row.
    // Row 2 is therefore Home, Down, Down.
    std::vector<Step> steps = {grey(kHome)};
    for (int32_t i = 0; i < row; ++i) {
        steps.push_back(grey(kDown));
    }
    return steps;
}

// The dialog's start, the steps, then Escape.
std::vector<Step> script(const int32_t row, const int32_t enters) {
    // The empty first step lets the dialog start before a key arrives. script(2, 1) gives eight
    // steps: empty, Home, Down, Down, Enter, two empty ones and Escape.
    std::vector<Step> steps = {{}};
    const std::vector<Step> move = goToRow(row);
    steps.insert(steps.end(), move.begin(), move.end());
    for (int32_t i = 0; i < enters; ++i) {
        // Two empty steps follow each Enter, so repeated presses never sit in neighbouring steps.
        steps.push_back(InputDriver::press(kEnter));
        steps.push_back({});
        steps.push_back({});
    }
    steps.push_back(InputDriver::press(kEscape));
    return steps;
}

// Drives the real dialog with scripted keys and checks the globals it leaves behind. Those globals
// are the settings themselves, so a second run in the same test starts from what the first one
// left.
class SetupDialogTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(plat::video::init());
        // Both names are registered because a run may start on either renderer or switch to it.
        registerNullRenderer("vyxdx8tl.dll");
        registerNullRenderer("vyxgl.dll");
        // The whole game object is copied before the size is changed, and TearDown puts it back.
        saved = *gGame;
        gGame->gamePIXX = 640;
        gGame->gamePIXY = 480;
        std::strcpy(rendererDLLPath, "vyxdx8tl.dll");
        // The toggles start from 0, so the tests can state the exact value one Enter gives.
        textureDetail = 0;
        bumpMapFlag = 0;
        gameRenderShadows = 0;
        reflectionFlag = 0;
        gFrontEndRuns = 0;
        setFrontEndLoop([] { ++gFrontEndRuns; });
    }
    void TearDown() override {
        // Takes the counting callback away so that no later test runs it.
        setFrontEndLoop(nullptr);
        *gGame = saved;
        textureDetail = 0;
        bumpMapFlag = 0;
        gameRenderShadows = 0;
        reflectionFlag = 0;
        ToolkitTest::TearDown();
    }

    // For scripts that end with Escape. The driver must outlive the call, since it supplies the
    // keys while runSetupOptions() loops; quitSent() staying false shows that the script's own
    // keys closed the dialog.
    void run(const std::vector<Step>& steps) {
        InputDriver driver(steps);
        runSetupOptions();
        EXPECT_FALSE(driver.quitSent()) << "the dialog did not end by itself";
        EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    }

    CGame saved;
};

// One starting size, the number of Enter presses on the resolution row, and the size expected
// afterwards. With enters at 0 the case shows what opening the dialog alone does to the size.
struct ResolutionCase {
    int32_t width;
    int32_t height;
    int32_t enters;
    int32_t newWidth;
    int32_t newHeight;
};

class SetupResolutionTest : public SetupDialogTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(SetupResolutionTest, CyclesByHeight) {
    const ResolutionCase& c = GetParam();
    gGame->gamePIXX = c.width;
    gGame->gamePIXY = c.height;
    run(script(0, c.enters));
    EXPECT_EQ(gGame->gamePIXX, c.newWidth);
    EXPECT_EQ(gGame->gamePIXY, c.newHeight);
    EXPECT_EQ(gFrontEndRuns, 0) << "Escape leaves without playing";
}

// Six presses from 640x480 come back to it, so the cycle has six sizes, with 1600x1200 the last. A
// size outside the cycle, such as 1280x720, is kept until Enter is pressed and then goes to
// 640x480. The width -5 case ends at 800x600, one step on from the 640x480 that replaces a bad
// size.
INSTANTIATE_TEST_SUITE_P(Cases, SetupResolutionTest,
                         ::testing::Values(ResolutionCase{640, 480, 1, 800, 600}, ResolutionCase{640, 480, 5, 1600, 1200},
                                           ResolutionCase{640, 480, 6, 640, 480}, ResolutionCase{1280, 720, 1, 640, 480},
                                           // Sizes of wide and large displays, kept as the settings file holds them.
                                           ResolutionCase{1920, 1080, 0, 1920, 1080},
                                           ResolutionCase{2560, 1440, 0, 2560, 1440},
                                           ResolutionCase{1920, 1200, 0, 1920, 1200},
                                           ResolutionCase{3840, 2160, 0, 3840, 2160},
                                           ResolutionCase{kFrameRowCapacity, kFrameRowCapacity, 0, kFrameRowCapacity,
                                                          kFrameRowCapacity},
                                           ResolutionCase{3840, 2160, 1, 640, 480},
                                           // Sizes below 480 rows or beyond the frame, from the settings file.
                                           ResolutionCase{640, 200, 0, 640, 480},
                                           ResolutionCase{kFrameRowCapacity + 1, 2160, 0, 640, 480},
                                           ResolutionCase{3840, kFrameRowCapacity + 1, 0, 640, 480},
                                           ResolutionCase{-5, 600, 1, 800, 600}));

// A large mode from the settings file is the one "Play" sets.
TEST_F(SetupDialogTest, PlaySetsALargeModeFromTheSettings) {
    gGame->gamePIXX = 2560;
    gGame->gamePIXY = 1440;
    vyxnull::clearCalls();
    // Enter is pressed without moving first, since the selection already stands on "Play".
    InputDriver driver({{}, InputDriver::press(kEnter), {}});
    runSetupOptions();
    EXPECT_FALSE(driver.quitSent());
    EXPECT_EQ(gFrontEndRuns, 1);
    EXPECT_EQ(gGame->gamePIXX, 2560);
    EXPECT_EQ(gGame->gamePIXY, 1440);
    const std::vector<std::string>& calls = vyxnull::calls();
    // The depth is read after the run, so the expected text follows whatever depth the dialog
    // settled on.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setVideoMode2 2560 1440 " + std::to_string(gGame->gameBPP)),
              calls.end());
}

// With no Enter pressed, opening the dialog is enough to check the path: a known name keeps its
// spelling, an unknown one becomes the Direct3D entry.
TEST_F(SetupDialogTest, RendererPathIsMatchedWithoutCaseAndCycles) {
    std::strcpy(rendererDLLPath, "VYXGL.DLL");
    run(script(2, 0));
    EXPECT_STREQ(rendererDLLPath, "VYXGL.DLL");

    std::strcpy(rendererDLLPath, "other.dll");
    run(script(2, 0));
    EXPECT_STREQ(rendererDLLPath, "vyxdx8tl.dll");

    // Direct3D, OpenGL, then the software entry, which is never kept: back to Direct3D.
    run(script(2, 1));
    EXPECT_STREQ(rendererDLLPath, "vyxgl.dll");
    run(script(2, 1));
    EXPECT_STREQ(rendererDLLPath, "vyxdx8tl.dll");
    EXPECT_EQ(useDirect3D, 1);
}

// The runs build on each other: texture detail goes from 0 to 1 in the first and back to 0 in the
// last.
TEST_F(SetupDialogTest, TogglesAndReflections) {
    run(script(4, 1));
    EXPECT_EQ(textureDetail, 1);
    run(script(5, 1));
    EXPECT_EQ(bumpMapFlag, 1);
    run(script(6, 1));
    EXPECT_EQ(gameRenderShadows, 1);
    run(script(7, 1));
    EXPECT_EQ(reflectionFlag, 2);
    // Set by hand because the row turns 0 into 2 and so never yields 1 here; any non-zero value
    // must still switch to 0.
    reflectionFlag = 1;
    run(script(7, 1));
    EXPECT_EQ(reflectionFlag, 0);
    run(script(4, 1));
    EXPECT_EQ(textureDetail, 0);
}

TEST_F(SetupDialogTest, OpenGLForcesShadowsAndBumpMappingOff) {
    std::strcpy(rendererDLLPath, "vyxgl.dll");
    bumpMapFlag = 1;
    gameRenderShadows = 1;
    run(script(6, 1));
    EXPECT_EQ(gameRenderShadows, 0);
    // The key was pressed on the shadows row only, so this value shows that bump mapping is
    // cleared without being touched.
    EXPECT_EQ(bumpMapFlag, 0);
    // From 0 a toggle would give 1, as it does under Direct3D; here it must stay 0.
    run(script(5, 1));
    EXPECT_EQ(bumpMapFlag, 0);
}

TEST_F(SetupDialogTest, ColourDepthFollowsA16Or32BitDesktop) {
    gGame->gameBPP = 16;
    run(script(1, 1));
    const int32_t desktop = plat::video::desktop().bitsPerPixel;
    // The result depends on the machine's desktop: 16 and 32 are taken as they are, while a depth
    // such as 24 gives 32.
    EXPECT_EQ(gGame->gameBPP, desktop == 16 || desktop == 32 ? desktop : 32);
}

TEST_F(SetupDialogTest, CardBeyondTheListIsTheFirstAndCardsCycle) {
    vyxnull::options().reportedCardCount = 3;
    // With three cards the valid numbers are 0 to 2, so 7 is out of range.
    currentBoard = 7;
    run(script(3, 0));
    EXPECT_EQ(currentBoard, 0);
    run(script(3, 2));
    EXPECT_EQ(currentBoard, 2);
    // Every start begins on card 0; after the last card comes the first.
    run(script(3, 3));
    // The steps are 0, 1, 2, 0. Had the run gone on from card 2, three presses would have ended on
    // 2 again.
    EXPECT_EQ(currentBoard, 0);
}

// Every setting checked below is first given a value other than its default, so a row that did
// nothing would fail.
TEST_F(SetupDialogTest, RestoreDefaults) {
    gGame->gamePIXX = 1024;
    gGame->gamePIXY = 768;
    std::strcpy(rendererDLLPath, "vyxgl.dll");
    textureDetail = 1;
    reflectionFlag = 2;
    useAGPFlag = 0;
    run(script(8, 1));
    EXPECT_EQ(gGame->gamePIXX, 640);
    EXPECT_EQ(gGame->gamePIXY, 480);
    EXPECT_STREQ(rendererDLLPath, "vyxdx8tl.dll");
    EXPECT_EQ(useAGPFlag, 2);
    EXPECT_EQ(textureDetail, 0);
    EXPECT_EQ(reflectionFlag, 0);
}

TEST_F(SetupDialogTest, PlaySelectsTheCardSetsTheModeAndRunsTheFrontEnd) {
    gGame->gamePIXX = 800;
    gGame->gamePIXY = 600;
    vyxnull::clearCalls();
    InputDriver driver({{}, InputDriver::press(kEnter), {}});
    runSetupOptions();
    EXPECT_FALSE(driver.quitSent());
    EXPECT_EQ(gFrontEndRuns, 1);
    EXPECT_EQ(windowModeFlag, 0);
    // The last card selection comes before the mode is set.
    const std::vector<std::string>& calls = vyxnull::calls();
    const auto mode = std::find(calls.begin(), calls.end(), "setVideoMode2 800 600 " + std::to_string(gGame->gameBPP));
    ASSERT_NE(mode, calls.end());
    // Searches backwards from the entry just before the mode call, so it finds the nearest card
    // selection ahead of it; reaching rend() means there was none.
    const auto card = std::find_if(std::make_reverse_iterator(mode), calls.rend(),
                                   [](const std::string& call) { return call.rfind("selectCard", 0) == 0; });
    ASSERT_NE(card, calls.rend());
    EXPECT_EQ(*card, "selectCard 0");
}

TEST_F(SetupDialogTest, NonInteractiveStartPlaysWithTheSettingsAsRead) {
    plat::ui::forceInteractive(false);
    // Static so that the captureless sink can reach it, and cleared because it keeps its text if
    // the test is repeated in one process.
    static std::string printed;
    printed.clear();
    plat::ui::setDebugSink([](const char* const text) { printed += text; });
    gGame->gamePIXX = 1024;
    gGame->gamePIXY = 768;
    // No driver is made: a non-interactive start needs no keys, prints the options and goes
    // straight to the front end.
    runSetupOptions();
    plat::ui::setDebugSink(nullptr);
    EXPECT_EQ(gFrontEndRuns, 1);
    EXPECT_EQ(gGame->gamePIXX, 1024);
    EXPECT_NE(printed.find("Veltmoor(TM) Setup Options"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Resolution\t1024x768"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Play"), std::string::npos);
}

}  // namespace
