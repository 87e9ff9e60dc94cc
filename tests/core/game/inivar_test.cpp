// The settings file: every key's round trip, defaults, bindings, the language and missing files.
#include "TestFolder.h"
#include "TestPaths.h"
#include "core/game/game.h"
#include "core/game/inivar.h"
#include "core/game/main.h"
#include "core/world/set.h"
#include "engine/CConsole.h"
#include "platform/ui.h"
#include "wincore/rendererBinding.h"
#include "wincore/winstick.h"
#include "wincore/winsys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Every setting the file holds, outside the game object.
struct SOtherSettings {
    int32_t useDirect3D;
    int32_t useAGPFlag;
    // An array cannot be assigned as a whole, so saving and restoring copy its bytes.
    char rendererDLLPath[kRendererDLLPathSize];
    int32_t firstTimeFlag;
    int32_t currentBoard;
    float gameBrightness;
    int32_t gameRenderShadows;
    int32_t gameWideScreenFlag;
    int32_t bumpMapFlag;
    int32_t textureDetail;
    int32_t reflectionFlag;
    // Holds gConsole->logging; the console object keeps this setting, not a global of the same
    // name.
    int32_t logConsoleFlag;
    int32_t languageNumber;
};

// The values are matched to the fields by position, so a new field needs its value at the same
// place in this list. The path starts out empty and is filled by the copy that follows.
SOtherSettings saveOthers() {
    SOtherSettings s{useDirect3D, useAGPFlag, {}, firstTimeFlag, currentBoard, gameBrightness, gameRenderShadows,
                     gameWideScreenFlag, bumpMapFlag, textureDetail, reflectionFlag, gConsole->logging, languageNumber};
    std::memcpy(s.rendererDLLPath, rendererDLLPath, sizeof(rendererDLLPath));
    return s;
}

// Serves the tear-down and also the round trip test, which uses it to wipe the values it has just
// written. A setting added to the structure must be restored here too, or it leaks into later
// tests.
void restoreOthers(const SOtherSettings& s) {
    useDirect3D = s.useDirect3D;
    useAGPFlag = s.useAGPFlag;
    std::memcpy(rendererDLLPath, s.rendererDLLPath, sizeof(rendererDLLPath));
    firstTimeFlag = s.firstTimeFlag;
    currentBoard = s.currentBoard;
    gameBrightness = s.gameBrightness;
    gameRenderShadows = s.gameRenderShadows;
    gameWideScreenFlag = s.gameWideScreenFlag;
    bumpMapFlag = s.bumpMapFlag;
    textureDetail = s.textureDetail;
    reflectionFlag = s.reflectionFlag;
    gConsole->logging = s.logConsoleFlag;
    languageNumber = s.languageNumber;
}

// Points gGame at a game object owned by the test, so the settings code reads and writes that one
// and the shared game stays untouched. Settings held in globals are saved and restored around each
// test.
class MainSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = saveOthers();
        previousGame = gGame;
        gGame = &game;
    }
    void TearDown() override {
        gGame = previousGame;
        restoreOthers(saved);
    }

    // Gives the file's whole text; the tests compare it including the \r\n line ends.
    std::string settings() const { return readFile(folder.file("system/kessa.ini")); }

    // The debug lines written while reading the file.
    std::vector<std::string> readCapturingDebugLines() {
        // Some tests read the settings more than once, so the lines of an earlier read are dropped
        // first.
        gDebugLines.clear();
        // The lambda captures nothing and so cannot reach the fixture object; that is why the
        // lines go into a static member.
        plat::ui::setDebugSink([](const char* const text) { gDebugLines.emplace_back(text); });
        readMainSettings();
        // The sink is taken out again so that later debug output does not keep adding to the list.
        plat::ui::setDebugSink(nullptr);
        return gDebugLines;
    }
    static inline std::vector<std::string> gDebugLines;

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CGame game;
    CGame* previousGame = nullptr;
    SOtherSettings saved{};
};

// Sets every setting, writes the file, forgets the values and reads them back. A key missing from
// either the writer or the reader shows up as a value that does not return.
TEST_F(MainSettingsTest, EveryKeyRoundTrips) {
    folder.write("system/kessa.ini", "");
    game.gamePIXX = 1024;
    game.gamePIXY = 768;
    game.gameBPP = 16;
    game.subtitleMode = 0;
    game.bloodFlag = 0;
    game.dorvelFlag = 1;
    game.gameControl = 1;
    // The pad scheme has controller 0 set up as a pad, as the settings reader leaves it.
    game.applyControllerSetup();
    // Each array gets its own range and each index its own number, so a mixed-up array or index
    // cannot go unnoticed: key 24 must be written as 124 and alternate key 0 as 200.
    for (int32_t i = 0; i < kGameButtons; ++i) {
        game.keyButton[i] = 100 + i;
        game.alternateKeyButton[i] = 200 + i;
        game.gamepadButton[i] = i;
    }
    game.mouseSensitivityX = 0.5f;
    game.mouseSensitivityY = 2.25f;
    game.autoCenterPitch = 0;
    game.alwaysRun = 0;
    for (int32_t i = 0; i < kGamepadAxes; ++i) {
        // The axes are stored in reverse order, so that no axis keeps its own index by chance;
        // axis 0 becomes 3.
        game.gamepadAxis[i] = 3 - i;
        game.invertAxis[i] = i % 2;
    }
    useDirect3D = 1;
    useAGPFlag = 2;
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "vyxgl.dll");
    firstTimeFlag = 1;
    currentBoard = 2;
    gameBrightness = 0.75f;
    gameRenderShadows = 1;
    gameWideScreenFlag = 1;
    bumpMapFlag = 1;
    textureDetail = 1;
    reflectionFlag = 2;
    gConsole->logging = 1;
    writeMainSettings();

    const std::string written = settings();
    for (const char* line : {"[Graphics]\r\n", "gamePIXX=1024\r\n", "gameBPP=16\r\n", "rendererDLLPath=vyxgl.dll\r\n",
                             "gameBrightness=0.75\r\n", "currentBoard=2\r\n", "[Control]\r\n", "gameControl=1\r\n",
                             "keyButton24=124\r\n", "alternateKeyButton0=200\r\n", "gamepadButton13=13\r\n",
                             "mouseSensitivityY=2.25\r\n", "invertAxis3=1\r\n", "gamepadAxis0=3\r\n", "[Debug]\r\n",
                             "logConsoleFlag=1\r\n"}) {
        EXPECT_THAT(written, HasSubstr(line));
    }
    // These two keys are read from the file when present, but the writer must not add them.
    EXPECT_EQ(written.find("shadowFlag"), std::string::npos);
    EXPECT_EQ(written.find("language"), std::string::npos);
    EXPECT_LT(written.find("[Graphics]"), written.find("[Control]"));
    EXPECT_LT(written.find("[Control]"), written.find("[Debug]"));

    // The expected values are kept in a copy, then the game and the globals go back to their
    // earlier state. Without this the checks below would pass on values still in memory even if
    // nothing were read.
    const CGame expected = game;
    game = CGame();
    restoreOthers(saved);
    readMainSettings();
    // The stored settings run from gamePIXX to gameControl, all 32-bit values without padding.
    const auto settingsBytes = [](const CGame& g) {
        // Compares the raw bytes from the first stored setting to the last, both included. This
        // depends on the order of the members in CGame: a setting declared outside that stretch
        // would not be compared, and padding inside it could differ at random.
        const char* const first = reinterpret_cast<const char*>(&g.gamePIXX);
        const char* const end = reinterpret_cast<const char*>(&g.gameControl) + sizeof(g.gameControl);
        return std::string(first, end);
    };
    EXPECT_EQ(settingsBytes(game), settingsBytes(expected)) << "every game setting comes back";
    EXPECT_EQ(useDirect3D, 1);
    EXPECT_EQ(useAGPFlag, 2);
    EXPECT_STREQ(rendererDLLPath, "vyxgl.dll");
    EXPECT_EQ(firstTimeFlag, 1);
    EXPECT_EQ(currentBoard, 2);
    EXPECT_EQ(gameBrightness, 0.75f);
    EXPECT_EQ(gameRenderShadows, 1);
    EXPECT_EQ(gameWideScreenFlag, 1);
    EXPECT_EQ(bumpMapFlag, 1);
    EXPECT_EQ(textureDetail, 1);
    EXPECT_EQ(reflectionFlag, 2);
    EXPECT_EQ(gConsole->logging, 1);

    // Nothing changed: nothing is rewritten.
    writeMainSettings();
    EXPECT_EQ(settings(), written);
    // The pad scheme set up controller 0, and that set-up is not part of the game object, so it
    // has to be released separately.
    releaseController(0);
}

// Only the width is in the file. The other settings keep what the program held before the read,
// and the bindings come from the default table.
TEST_F(MainSettingsTest, MissingKeysKeepTheProgramsValues) {
    folder.write("system/kessa.ini", "[Graphics]\r\ngamePIXX=800\r\n");
    // The board is the exception among the missing keys: its earlier value 3 must not survive.
    currentBoard = 3;
    readMainSettings();
    EXPECT_EQ(game.gamePIXX, 800);
    EXPECT_EQ(game.gamePIXY, 480);
    EXPECT_STREQ(rendererDLLPath, "vyxdx8tl.dll");
    EXPECT_EQ(gameBrightness, 0.5f);
    EXPECT_EQ(currentBoard, 0) << "set to 0 just before it is read";
    EXPECT_EQ(game.keyButton[3], 57) << "default bindings";
    EXPECT_EQ(game.alternateKeyButton[23], 333);
}

// The file starts without any control section. Reading fills the bindings with the defaults, and
// writing must then add the section with all of them, although the player changed nothing.
TEST_F(MainSettingsTest, AShutdownAddsTheMissingControlSection) {
    folder.write("system/kessa.ini", "[Graphics]\r\ngamePIXX=800\r\n");
    readMainSettings();
    writeMainSettings();
    const std::string written = settings();
    EXPECT_THAT(written, HasSubstr("[Control]\r\n"));
    EXPECT_THAT(written, HasSubstr("keyButton3=57\r\n"));
    EXPECT_THAT(written, HasSubstr("alternateKeyButton23=333\r\n"));
    EXPECT_THAT(written, HasSubstr("gamepadButton8=28\r\n"));
}

// The reader first sets the default bindings and then lays the file's keys over them. So button 3
// takes 44 from the file, while button 0 loses its earlier 999 and gets the default 512.
TEST_F(MainSettingsTest, BindingsInTheFileOverrideTheDefaults) {
    game.keyButton[0] = 999;  // set before the read: replaced by the default
    folder.write("system/kessa.ini", "[Control]\r\ngameControl=5\r\nkeyButton3=44\r\n");
    readMainSettings();
    EXPECT_EQ(game.gameControl, 1) << "any scheme above 1 is the game pad";
    EXPECT_EQ(game.keyButton[3], 44);
    EXPECT_EQ(game.keyButton[0], 512);
    EXPECT_EQ(game.alternateKeyButton[3], -1);
}

// Pad buttons run from 0 to 31 and axes from 0 to 5. Numbers outside, on either side, become -1:
// button 32 is dropped and 31 stays, axis 6 is dropped and 5 stays. A negative scheme becomes 0
// rather than unbound.
TEST_F(MainSettingsTest, PadNumbersBeyondThePadAndANegativeSchemeAreUnbound) {
    folder.write("system/kessa.ini", "[Control]\r\ngameControl=-3\r\ngamepadButton3=32\r\ngamepadButton4=31\r\n"
                                     "gamepadButton5=-7\r\ngamepadButton6=100000\r\ngamepadAxis0=6\r\n"
                                     "gamepadAxis1=5\r\ngamepadAxis2=-2\r\n");
    readMainSettings();
    EXPECT_EQ(game.gameControl, 0);
    EXPECT_EQ(game.gamepadButton[3], -1);
    EXPECT_EQ(game.gamepadButton[4], 31);
    EXPECT_EQ(game.gamepadButton[5], -1);
    EXPECT_EQ(game.gamepadButton[6], -1);
    EXPECT_EQ(game.gamepadButton[0], 6) << "the defaults stay";
    EXPECT_EQ(game.gamepadAxis[0], -1);
    EXPECT_EQ(game.gamepadAxis[1], 5);
    EXPECT_EQ(game.gamepadAxis[2], -1);
}

TEST_F(MainSettingsTest, ShadowFlagIsReadButNeverWritten) {
    folder.write("system/kessa.ini", "[Graphics]\r\nshadowFlag=0\r\n");
    readMainSettings();
    EXPECT_EQ(game.shadowFlag, 0);
    // The value in memory now differs from the file; the file must still say 0 after the write.
    game.shadowFlag = 1;
    writeMainSettings();
    EXPECT_THAT(settings(), HasSubstr("shadowFlag=0\r\n"));
}

// The code DE selects number 5. The second read starts with 5 still set, so it shows that an
// unknown code changes nothing.
TEST_F(MainSettingsTest, ChoosesTheLanguage) {
    folder.write("system/kessa.ini", "[game]\r\nlanguage=DE\r\n");
    readMainSettings();
    EXPECT_EQ(languageNumber, 5);
    folder.write("system/kessa.ini", "[game]\r\nlanguage=XX\r\n");
    readMainSettings();
    EXPECT_EQ(languageNumber, 5) << "an unknown code keeps the language";
    folder.write("system/kessa.ini", "");
    // A number other than 5, so that the check shows that a file without the key leaves the
    // language alone.
    languageNumber = 1;
    readMainSettings();
    EXPECT_EQ(languageNumber, 1);
}

TEST_F(MainSettingsTest, MakesAReadOnlyFileWritable) {
    // The folder and file names are in a different case here, so the reader must find the file
    // without regard to case.
    const std::string path = folder.write("System/KESSA.INI", "[Graphics]\r\ngamePIXX=800\r\n");
    // Leaves the owner read access only. The reader has to give write access back, since the same
    // file is written later.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    readMainSettings();
    EXPECT_EQ(game.gamePIXX, 800);
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

TEST_F(MainSettingsTest, StopsWithoutTheFile) {
    // The call runs in a child process, so its exit does not end the test program; the message is
    // matched against that child's error output.
    EXPECT_EXIT(readMainSettings(), ExitedWithCode(1), "Veltmoor: Please install Veltmoor to your hard drive");
}

// A folder or a device where the file should be cannot keep the settings: the same stop.
TEST_F(MainSettingsTest, StopsWhenTheFileIsNotARegularFile) {
    std::filesystem::create_directories(folder.file("system"));
    const std::string path = folder.file("system/kessa.ini");
    for (const bool device : {false, true}) {
        // On the first pass nothing is there yet, which remove_all accepts. On the second it
        // removes the folder, so that the link can take its name.
        std::filesystem::remove_all(path);
        if (device) {
            // The null device opens and reads without an error, so it is not enough for the reader
            // to try opening the file; it must check what kind of file it is.
            std::filesystem::create_symlink("/dev/null", path);
        } else {
            std::filesystem::create_directory(path);
        }
        EXPECT_EXIT(readMainSettings(), ExitedWithCode(1), "Veltmoor: Please install Veltmoor to your hard drive")
            << (device ? "a device" : "a folder");
    }
}

struct ScreenCase {
    // The lines placed below the [Graphics] heading, each with its own \r\n; keys left out keep
    // the program's values.
    const char* file;
    int32_t width;
    int32_t height;
    int32_t bits;
    float brightness;
    // Whether at least one value had to be replaced, which must be reported on a debug line.
    bool warned;
};

// Joins the settings fixture with the parameter interface, so each case gets its own folder and
// game object.
class ScreenSettingsTest : public MainSettingsTest, public ::testing::WithParamInterface<ScreenCase> {};

// Width and height are judged as a pair: 800 by 0 gives 640 by 480, not 800 by 480. Sizes up to
// 8192 are accepted and 8193 is not; depths 8 and 24 become 32. Brightness may run from 0 to 1
// with both ends included, and anything else, nan too, gives 0.5.
TEST_P(ScreenSettingsTest, ValuesTheVideoLayerCannotUseFallBackToTheDefaults) {
    const ScreenCase c = GetParam();
    folder.write("system/kessa.ini", std::string("[Graphics]\r\n") + c.file);
    const std::vector<std::string> lines = readCapturingDebugLines();
    EXPECT_EQ(game.gamePIXX, c.width);
    EXPECT_EQ(game.gamePIXY, c.height);
    EXPECT_EQ(game.gameBPP, c.bits);
    EXPECT_EQ(gameBrightness, c.brightness);
    bool warned = false;
    for (const std::string& line : lines) {
        // Looks for the warning that names the settings file, so other debug lines do not count.
        warned = warned || line.find("**WARNING** kessa.ini") != std::string::npos;
    }
    EXPECT_EQ(warned, c.warned) << "a debug line says what was replaced";

    // The replacements must also reach the file, so that the rejected values do not come back at
    // the next start.
    writeMainSettings();
    const std::string written = settings();
    EXPECT_THAT(written, HasSubstr("gamePIXX=" + std::to_string(c.width) + "\r\n"));
    EXPECT_THAT(written, HasSubstr("gamePIXY=" + std::to_string(c.height) + "\r\n"));
    EXPECT_THAT(written, HasSubstr("gameBPP=" + std::to_string(c.bits) + "\r\n"));
}

// The cases cover both ends of each range as well as values just outside. The nan case matters
// because every ordered comparison with nan is false, so a test for "too small or too large" alone
// would let it through.
INSTANTIATE_TEST_SUITE_P(
    Values, ScreenSettingsTest,
    ::testing::Values(
        ScreenCase{"gamePIXX=1024\r\ngamePIXY=768\r\ngameBPP=16\r\ngameBrightness=0.25\r\n", 1024, 768, 16, 0.25f,
                   false},
        ScreenCase{"gamePIXX=99999999\r\ngamePIXY=-5\r\ngameBPP=24\r\ngameBrightness=7\r\n", 640, 480, 32, 0.5f,
                   true},
        ScreenCase{"gamePIXX=800\r\ngamePIXY=0\r\n", 640, 480, 32, 0.5f, true},
        ScreenCase{"gamePIXX=800\r\ngamePIXY=8193\r\n", 640, 480, 32, 0.5f, true},
        ScreenCase{"gamePIXX=8192\r\ngamePIXY=8192\r\ngameBrightness=1\r\n", 8192, 8192, 32, 1.0f, false},
        ScreenCase{"gameBPP=8\r\n", 640, 480, 32, 0.5f, true},
        ScreenCase{"gameBrightness=0\r\n", 640, 480, 32, 0.0f, false},
        ScreenCase{"gameBrightness=-0.1\r\n", 640, 480, 32, 0.5f, true},
        ScreenCase{"gameBrightness=nan\r\n", 640, 480, 32, 0.5f, true}));

// The whole value must be one of the known names; a path in front of a library name makes it
// unknown. The name is checked with either setting of useDirect3D, and that setting itself is left
// as it was read.
TEST_F(MainSettingsTest, AnUnknownBackEndNameIsReplacedWhateverUseDirect3DSays) {
    for (const int32_t direct3D : {0, 1}) {
        folder.write("system/kessa.ini", "[Graphics]\r\nuseDirect3D=" + std::to_string(direct3D) +
                                             "\r\nrendererDLLPath=../../evil.dll\r\n");
        EXPECT_THAT(readCapturingDebugLines(), Not(IsEmpty()));
        EXPECT_STREQ(rendererDLLPath, "vyxdx8tl.dll") << "useDirect3D=" << direct3D;
        EXPECT_EQ(useDirect3D, direct3D);
        // The default name replaces the rejected one in the file as well, not just in memory.
        writeMainSettings();
        EXPECT_THAT(settings(), HasSubstr("rendererDLLPath=vyxdx8tl.dll\r\n")) << "useDirect3D=" << direct3D;
    }
    // A known name in capitals is accepted, and its spelling is kept as written.
    folder.write("system/kessa.ini", "[Graphics]\r\nrendererDLLPath=VYXGL.DLL\r\n");
    readMainSettings();
    EXPECT_STREQ(rendererDLLPath, "VYXGL.DLL") << "the names are compared without regard to case";
}

TEST_F(MainSettingsTest, TheShippedFileAsksForTheFirstRun) {
    // Uses a copy of the settings file from the source tree, found through a path that the build
    // defines, so reading it cannot change the original.
    folder.write("system/kessa.ini", readFile(std::string(VYX_SOURCE_DIR) + "/data/system/kessa.ini"));
    // Set to 0 first, so that the 1 below can only have come from the file.
    firstTimeFlag = 0;
    readMainSettings();
    EXPECT_EQ(firstTimeFlag, 1) << "a fresh install opens the set-up on safe values";
    EXPECT_STREQ(rendererDLLPath, "vyxgl.dll");
}

}  // namespace
