/*
 * Checks how readMainSettings and writeMainSettings carry settings between system/kessa.ini and
 * the running program. The settings live in two places, the CGame that gGame points to and a group
 * of globals, so the fixture swaps in its own game and saves the globals around each test. A
 * typical test writes a small file in a temporary folder, reads it, and then looks at the settings
 * or at the file after a write. The file has to exist before a read, because a missing one ends
 * the process.
 */
#include "TestFolder.h"
#include "core/game.h"
#include "core/inivar.h"
#include "core/main.h"
#include "core/set.h"
#include "engine/CConsole.h"
#include "wincore/rendererBinding.h"
#include "wincore/winsys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Every setting the file holds, outside the game object.
struct SOtherSettings {
    int32_t useDirect3D;
    int32_t useAGPFlag;
    // Held as an array, so the saved path is a copy and not a pointer into the global it protects.
    char rendererDLLPath[kRendererDLLPathSize];
    int32_t firstTimeFlag;
    int32_t currentBoard;
    float gameBrightness;
    int32_t gameRenderShadows;
    int32_t gameWideScreenFlag;
    int32_t bumpMapFlag;
    int32_t textureDetail;
    int32_t reflectionFlag;
    int32_t logConsoleFlag;
    int32_t languageNumber;
};

SOtherSettings saveOthers() {
    // The values are matched by position, so this list must follow the order of the struct's
    // fields. An array cannot be initialised from another array, so the path starts empty and is
    // copied below.
    SOtherSettings s{useDirect3D, useAGPFlag, {}, firstTimeFlag, currentBoard, gameBrightness, gameRenderShadows,
                     gameWideScreenFlag, bumpMapFlag, textureDetail, reflectionFlag, gConsole->logging, languageNumber};
    std::memcpy(s.rendererDLLPath, rendererDLLPath, sizeof(rendererDLLPath));
    return s;
}

// A setting added to the struct must be saved and restored here as well, or its value leaks into
// later tests. The round-trip test also calls this midway to wipe its own values.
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

class MainSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = saveOthers();
        previousGame = gGame;
        // From here on, reads and writes of the settings act on the fixture's game.
        gGame = &game;
    }
    void TearDown() override {
        // The game is a member of the fixture, so gGame must stop pointing at it before the
        // fixture is destroyed.
        gGame = previousGame;
        restoreOthers(saved);
    }

    std::string settings() const { return readFile(folder.file("system/kessa.ini")); }

    TestFolder folder;
    // Initialised from the folder's path, so it must stay declared after the folder.
    ScopedCurrentDir inFolder{folder.path()};
    CGame game;
    CGame* previousGame = nullptr;
    SOtherSettings saved{};
};

TEST_F(MainSettingsTest, EveryKeyRoundTrips) {
    // Starts from an empty file, so every line found later was put there by the write.
    folder.write("system/kessa.ini", "");
    game.gamePIXX = 1024;
    game.gamePIXY = 768;
    game.gameBPP = 16;
    game.subtitleMode = 0;
    game.bloodFlag = 0;
    game.dorvelFlag = 1;
    game.gameControl = 1;
    // Each table gets its own range of values, so mixed-up tables or indexes show: keyButton24
    // must be 124 and alternateKeyButton0 must be 200.
    for (int32_t i = 0; i < kGameButtons; ++i) {
        game.keyButton[i] = 100 + i;
        game.alternateKeyButton[i] = 200 + i;
        game.gamepadButton[i] = i;
    }
    // The fractions used here are exact in binary, so they can be compared for equality after
    // passing through text.
    game.mouseSensitivityX = 0.5f;
    game.mouseSensitivityY = 2.25f;
    game.autoCenterPitch = 0;
    game.alwaysRun = 0;
    for (int32_t i = 0; i < kGamepadAxes; ++i) {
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
    // Both keys are understood when read, as later tests show, but a write must not create them.
    EXPECT_EQ(written.find("shadowFlag"), std::string::npos);
    EXPECT_EQ(written.find("language"), std::string::npos);
    // A missing section would give npos, but the loop above has already checked that all three are
    // there.
    EXPECT_LT(written.find("[Graphics]"), written.find("[Control]"));
    EXPECT_LT(written.find("[Control]"), written.find("[Debug]"));

    const CGame expected = game;
    // The game goes back to its defaults and the globals to their saved values, so the values
    // expected below can only come from the file.
    game = CGame();
    restoreOthers(saved);
    readMainSettings();
    // Compares the whole object, so fields that are not in the file count too and must still hold
    // their defaults.
    EXPECT_EQ(std::memcmp(&game, &expected, sizeof(CGame)), 0) << "every game setting comes back";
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
}

TEST_F(MainSettingsTest, MissingKeysKeepTheProgramsValues) {
    folder.write("system/kessa.ini", "[Graphics]\r\ngamePIXX=800\r\n");
    currentBoard = 3;
    readMainSettings();
    EXPECT_EQ(game.gamePIXX, 800);
    EXPECT_EQ(game.gamePIXY, 480);
    // This and the brightness are the values the globals start with, so a test that left its own
    // behind would make this one fail.
    EXPECT_STREQ(rendererDLLPath, "vyxdx8tl.dll");
    EXPECT_EQ(gameBrightness, 0.5f);
    EXPECT_EQ(currentBoard, 0) << "set to 0 just before it is read";
    EXPECT_EQ(game.keyButton[3], 57) << "default bindings";
    EXPECT_EQ(game.alternateKeyButton[23], 333);
}

TEST_F(MainSettingsTest, AShutdownAddsTheMissingControlSection) {
    folder.write("system/kessa.ini", "[Graphics]\r\ngamePIXX=800\r\n");
    readMainSettings();
    // The test changes no binding between the read and this write, so being absent from the file
    // must be enough for a key to be written.
    writeMainSettings();
    const std::string written = settings();
    EXPECT_THAT(written, HasSubstr("[Control]\r\n"));
    EXPECT_THAT(written, HasSubstr("keyButton3=57\r\n"));
    EXPECT_THAT(written, HasSubstr("alternateKeyButton23=333\r\n"));
    EXPECT_THAT(written, HasSubstr("gamepadButton8=28\r\n"));
}

TEST_F(MainSettingsTest, BindingsInTheFileOverrideTheDefaults) {
    game.keyButton[0] = 999;  // set before the read: replaced by the default
    // The defaults are applied first and the file's keys on top: button 3 takes 44 from the file,
    // while button 0 goes back to 512 and loses its 999.
    folder.write("system/kessa.ini", "[Control]\r\ngameControl=5\r\nkeyButton3=44\r\n");
    readMainSettings();
    EXPECT_EQ(game.gameControl, 1) << "any scheme above 1 is the game pad";
    EXPECT_EQ(game.keyButton[3], 44);
    EXPECT_EQ(game.keyButton[0], 512);
    EXPECT_EQ(game.alternateKeyButton[3], -1);
}

TEST_F(MainSettingsTest, ShadowFlagIsReadButNeverWritten) {
    folder.write("system/kessa.ini", "[Graphics]\r\nshadowFlag=0\r\n");
    readMainSettings();
    EXPECT_EQ(game.shadowFlag, 0);
    // Now differs from the file's 0, so a write that included this flag would change the line.
    game.shadowFlag = 1;
    writeMainSettings();
    EXPECT_THAT(settings(), HasSubstr("shadowFlag=0\r\n"));
}

TEST_F(MainSettingsTest, ChoosesTheLanguage) {
    folder.write("system/kessa.ini", "[game]\r\nlanguage=DE\r\n");
    readMainSettings();
    EXPECT_EQ(languageNumber, 5);
    folder.write("system/kessa.ini", "[game]\r\nlanguage=XX\r\n");
    readMainSettings();
    EXPECT_EQ(languageNumber, 5) << "an unknown code keeps the language";
    folder.write("system/kessa.ini", "");
    // Moved off 5, so a kept value can be told from one left by the reads above.
    languageNumber = 1;
    readMainSettings();
    EXPECT_EQ(languageNumber, 1);
}

TEST_F(MainSettingsTest, MakesAReadOnlyFileWritable) {
    // The other tests use a lower-case path, so the file must be found in either spelling, even
    // where the file system tells case apart.
    const std::string path = folder.write("System/KESSA.INI", "[Graphics]\r\ngamePIXX=800\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    readMainSettings();
    EXPECT_EQ(game.gamePIXX, 800);
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

TEST_F(MainSettingsTest, StopsWithoutTheFile) {
    // The call runs in a child process, so its exit does not end the test run. No file was written
    // in this test, and the message is matched against the child's error output.
    EXPECT_EXIT(readMainSettings(), ExitedWithCode(1), "Veltmoor: Please install Veltmoor to your hard drive");
}

}  // namespace
