// The settings file: reading and writing the graphics, control and main settings.
#include "core/game/inivar.h"

#include "core/game/game.h"
#include "core/game/main.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/CConsole.h"
#include "engine/CIniFile.h"
#include "platform/fs.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winstick.h"
#include "wincore/winsys.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Copies settings between the program's variables and the INI file in one walk that serves both
// directions. The two public functions each open the file, build a CSettingsPass with the
// direction and hand it to mainSettings, which goes through the sections in order. Because loading
// and storing share the same calls, a key added once does both, unless it sits behind a writing()
// test. The values live in gGame, gConsole and globals, so those objects must exist before either
// function runs. When reading, the graphics and control values are checked as soon as their
// section has been read.
constexpr int32_t kLanguageCodeSize = 32;
constexpr int32_t kDefaultScreenWidth = 640;
constexpr int32_t kDefaultScreenHeight = 480;
constexpr int32_t kDefaultBitsPerPixel = 32;
constexpr float kDefaultBrightness = 0.5f;

// Reads or writes one key; the same order serves both directions.
class CSettingsPass {
public:
    // The file is held by reference, so the CIniFile must outlive the pass; both callers declare
    // the file first, which destroys it last.
    CSettingsPass(CIniFile& ini, const bool writing) : mIni(ini), mWriting(writing) {}

    void section(const char* const name) { mIni.setSection(name); }

    void value(const char* const key, int32_t& variable) {
        if (mWriting) {
            mIni.setInt(key, variable);
        } else {
            mIni.getInt(key, &variable);
        }
    }

    void value(const char* const key, float& variable) {
        if (mWriting) {
            mIni.setFloat(key, variable);
        } else {
            mIni.getFloat(key, &variable);
        }
    }

    // N is deduced from the array, so the read is bounded by the real size of the buffer. A plain
    // char pointer does not compile here, which keeps a wrong size from being passed.
    template <size_t N>
    void text(const char* const key, char (&variable)[N]) {
        if (mWriting) {
            mIni.setString(key, variable);
        } else {
            mIni.getString(key, variable, N);
        }
    }

    // The format must hold exactly one %d: "keyButton%d" with number 3 reads or writes the key
    // "keyButton3". A key longer than 63 characters would be cut.
    void numbered(const char* const format, const int32_t number, int32_t& variable) {
        char key[64];
        std::snprintf(key, sizeof(key), format, number);
        value(key, variable);
    }

    bool writing() const { return mWriting; }
    CIniFile& ini() { return mIni; }

private:
    CIniFile& mIni;
    const bool mWriting;
};

void graphicsSettings(CSettingsPass& pass) {
    pass.section("Graphics");
    pass.value("gamePIXX", gGame->gamePIXX);
    pass.value("gamePIXY", gGame->gamePIXY);
    pass.value("gameBPP", gGame->gameBPP);
    pass.value("useDirect3D", useDirect3D);
    pass.value("useAGPFlag", useAGPFlag);
    pass.text("rendererDLLPath", rendererDLLPath);
    pass.value("firstTimeFlag", firstTimeFlag);
    pass.value("subtitleMode", gGame->subtitleMode);
    pass.value("bloodFlag", gGame->bloodFlag);
    if (!pass.writing()) {
        pass.value("shadowFlag", gGame->shadowFlag);
    }
    pass.value("dorvelFlag", gGame->dorvelFlag);
    // Reset before the read, so a file without this key gives board 0 and not the value the
    // program held before, as the other keys do.
    if (!pass.writing()) {
        currentBoard = 0;
    }
    pass.value("currentBoard", currentBoard);
    pass.value("gameBrightness", gameBrightness);
    pass.value("gameRenderShadows", gameRenderShadows);
    pass.value("gameWideScreenFlag", gameWideScreenFlag);
    pass.value("bumpMapFlag", bumpMapFlag);
    pass.value("textureDetail", textureDetail);
    pass.value("reflectionFlag", reflectionFlag);
}

// Values read from the file that the video layer or the back-end binding could not use fall back
// to their defaults, which the next write puts into the file.
void checkGraphicsSettings() {
    // Width and height are judged as a pair and replaced as a pair, so one unusable side resets
    // both and no mixed size can result.
    if (!isOpenableFrameSize(gGame->gamePIXX, gGame->gamePIXY)) {
        debugPrintf("**WARNING** kessa.ini: screen size %dx%d cannot be opened, using %dx%d\n", gGame->gamePIXX,
                    gGame->gamePIXY, kDefaultScreenWidth, kDefaultScreenHeight);
        gGame->gamePIXX = kDefaultScreenWidth;
        gGame->gamePIXY = kDefaultScreenHeight;
    }
    if (!isOpenableDepth(gGame->gameBPP)) {
        debugPrintf("**WARNING** kessa.ini: colour depth %d cannot be opened, using %d\n", gGame->gameBPP,
                    kDefaultBitsPerPixel);
        gGame->gameBPP = kDefaultBitsPerPixel;
    }
    // The test is negated on purpose of NaN: each comparison with NaN is false, so the negation is
    // true and the default is used. Writing it as "below 0 or above 1" would let NaN through.
    if (!(gameBrightness >= 0.0f && gameBrightness <= 1.0f)) {
        debugPrintf("**WARNING** kessa.ini: brightness %g is not between 0 and 1, using %g\n",
                    static_cast<double>(gameBrightness), static_cast<double>(kDefaultBrightness));
        gameBrightness = kDefaultBrightness;
    }
    if (!isRendererLibraryName(rendererDLLPath)) {
        debugPrintf("**WARNING** kessa.ini: unknown rendererDLLPath \"%s\", using %s\n", rendererDLLPath,
                    kDefaultRendererDLLPath);
        std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", kDefaultRendererDLLPath);
    }
}

// Only a regular file can be read and replaced; a folder or a device of that name cannot.
bool isRegularSettingsFile() {
    // The stat call relies on hostPath, so it runs only after the Windows-style path has been
    // translated; a failed translation already gives false.
    std::string hostPath;
    return plat::fs::toHostPath(kMainSettingsFile, hostPath) && plat::fs::stat(hostPath).isRegularFile;
}

// The pad has 32 buttons and 6 axes; a number from the file beyond them is read as unbound, and a
// scheme below 0 as the keyboard, so that nothing indexes past the pad's tables.
void dropUnusableBindings() {
    // A stored 2 becomes 1 and a stored -3 becomes 0. applyControllerSetup compares with exactly
    // 1, so without the clamp a 2 would release the pad.
    gGame->gameControl = std::clamp(gGame->gameControl, 0, 1);
    for (int32_t& button : gGame->gamepadButton) {
        if (button < 0 || button > 31) {
            button = -1;
        }
    }
    for (int32_t& axis : gGame->gamepadAxis) {
        if (axis < 0 || axis > 5) {
            axis = -1;
        }
    }
}

void controlSettings(CSettingsPass& pass) {
    pass.section("Control");
    pass.value("gameControl", gGame->gameControl);
    // The defaults first, so that the bindings in the file override them.
    if (!pass.writing()) {
        gGame->setDefaultControls();
    }
    // The index is part of the key name, so changing the order of the game's buttons would attach
    // the bindings in existing files to other actions.
    for (int32_t i = 0; i < kGameButtons; ++i) {
        pass.numbered("keyButton%d", i, gGame->keyButton[i]);
        pass.numbered("alternateKeyButton%d", i, gGame->alternateKeyButton[i]);
        pass.numbered("gamepadButton%d", i, gGame->gamepadButton[i]);
    }
    pass.value("mouseSensitivityX", gGame->mouseSensitivityX);
    pass.value("mouseSensitivityY", gGame->mouseSensitivityY);
    pass.value("autoCenterPitch", gGame->autoCenterPitch);
    pass.value("alwaysRun", gGame->alwaysRun);
    for (int32_t i = 0; i < kGamepadAxes; ++i) {
        pass.numbered("gamepadAxis%d", i, gGame->gamepadAxis[i]);
        pass.numbered("invertAxis%d", i, gGame->invertAxis[i]);
    }
    if (pass.writing()) {
        writeControllerSettings(pass.ini());
    } else {
        // The order matters: gameControl is clamped and the bindings are cleaned first, then the
        // controller settings are read, and applyControllerSetup comes last because it acts on the
        // final gameControl.
        dropUnusableBindings();
        readControllerSettings(pass.ini());
        gGame->applyControllerSetup();
    }
}

// Every section in file order; sound and controllers through their owners.
void mainSettings(CSettingsPass& pass) {
    graphicsSettings(pass);
    if (!pass.writing()) {
        checkGraphicsSettings();
    }
    // The section is selected here, before the file is handed to the sound code, and the next
    // section call moves on from wherever that code left it.
    pass.section("Sound");
    if (pass.writing()) {
        writeSoundSettings(pass.ini());
    } else {
        readSoundSettings(pass.ini());
    }
    controlSettings(pass);
    pass.section("Debug");
    pass.value("logConsoleFlag", gConsole->logging);
    pass.section("Editor");
    pass.section("game");
    if (!pass.writing()) {
        // The language goes through a local buffer straight to setLanguageByCode, so a write pass
        // has no variable to store it from.
        char language[kLanguageCodeSize] = "";
        pass.text("language", language);
        setLanguageByCode(language);
    }
}

}  // namespace

void readMainSettings() {
    debugPrint("Reading .INI file\n");
    // The attributes are cleared already at reading time so that writeMainSettings can replace the
    // file at the end of the run. The regular-file test comes first, so attributes are not touched
    // on a folder or a missing file.
    if (!isRegularSettingsFile() || setFileAttributes(kMainSettingsFile, 0) == 0) {
        FATAL_ERROR("%s", translateMessage("Please install Veltmoor to your hard drive"));
    }
    CIniFile ini(kMainSettingsFile);
    CSettingsPass pass(ini, false);
    mainSettings(pass);
}

// No range checks run in this direction: the variables are stored as they stand, so code that
// changes them during the run must keep them usable.
void writeMainSettings() {
    debugPrint("Writing .INI file\n");
    CIniFile ini(kMainSettingsFile);
    CSettingsPass pass(ini, true);
    mainSettings(pass);
}
