// Program start-up and shutdown: the error stream, checks, first run and the command line.
#include "core/game/main.h"

#include "core/actors/actorClasses.h"
#include "core/actors/mission.h"
#include "core/anim/dmodel.h"
#include "core/anim/lipsync.h"
#include "core/anim/skeleton.h"
#include "core/effects/gore.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/game/inivar.h"
#include "core/game/layerLinks.h"
#include "core/game/podmain.h"
#include "core/game/setupdlg.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/vcr.h"
#include "engine/2d.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "engine/package.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "shape/CEditorTools.h"
#include "sound/sndmain.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/globalxform.h"
#include "support/newmsg.h"
#include "support/random.h"
#include "wincore/CWindow.h"
#include "wincore/processor.h"
#include "wincore/rendererBinding.h"
#include "wincore/wasyncio.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <cstdio>
#include <cstring>
#include <string>

// Runs the program from its entry to its exit. programMain admits one copy per folder, creates the
// window, records the memory figures, and then calls initProgram, runSetupOptions and killProgram
// before leaving the process. Start-up and shutdown are lists of named steps passed through
// runStep, which tells an optional observer each name. The order of the steps carries the
// dependencies: settings, archives and messages come before the display, and shutdown releases the
// game's parts before the layers below them. The settings are written in the last shutdown step.
int32_t firstTimeFlag = 0;
uint64_t gTotalPhysMemory = 0;
uint64_t gAvailPageFile = 0;

namespace {

constexpr size_t kCommandLineSize = 256;
constexpr int kMaxCommandWords = 128;
constexpr uint64_t kMinPhysMemory = 62914560;   // 60 MB
constexpr uint64_t kMinPageFile = 104857600;    // 100 MB
constexpr double kBytesPerMegabyte = 1048576.0;

constexpr SEdColorScheme kGameColourScheme = {
    0xFF323C64, 0xFF3C4678, 0xFF1E1E46, 0xFFDCFFDC, 0xFF180F19, 0xFFCDCDFF, 0xFFFFFF00, 0xFFFF7D00,
    0xFF000080, 0xFFCDCDFF, 0xFFFF1919, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF00FF00, 0xFF191996,
    0xFF370080, 0xFF2D2DDC, 0xFF050519, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF321C78, 0xFF9605FF,
    0xFFC0C0C0, 0xFF000032, 0xFF5C5CFC, 0xFFAAA0AC, 0xFF0A0000, 0xFF0A0000, 0xFFBEAAC8, 0xFF645050,
};

// Null means that nobody is listening, and the steps then run unreported.
ProgramStepObserver gStepObserver = nullptr;

// The observer is told before the step runs, so if a step stops the program, the last name
// reported is the step that did it.
void runStep(const char* const name, void (*const step)()) {
    if (gStepObserver != nullptr) {
        gStepObserver(name);
    }
    step();
}

// The error stream goes to "stderr.txt", emptied at every start.
void redirectErrorStream() {
    // Debug output is for a debugger: the terminal gets it only when asked.
    plat::ui::setDebugTerminal(plat::ui::debugTerminalWanted());
    // Opening for reading only tests whether an old log exists. It is closed again before its
    // attributes are cleared, and a first run without a log skips this part.
    if (FILE* const existing = plat::fs::openWindowsPath("stderr.txt", "rb")) {
        std::fclose(existing);
        if (setFileAttributes("stderr.txt", 0) == 0) {
            FATAL_ERROR("%s", translateMessage("Please copy Quellorn to your hard drive"));
        }
    }
    std::string hostPath;
    plat::fs::toHostPath("stderr.txt", hostPath, true);
    // A folder the program cannot write to is the same failure as a read-only log.
    if (!plat::process::redirectStderr(hostPath)) {
        FATAL_ERROR("%s", translateMessage("Please copy Quellorn to your hard drive"));
    }
}

// The detection must come before hasMMX is read. In initProgram this step follows loadMessages, so
// the error text can be translated.
void checkProcessor() {
    detectProcessor();
    if (hasMMX == 0) {
        FATAL_ERROR("%s", translateMessage("This CPU does not have an MMX unit."));
    }
}

// One decimal place: 52428800 bytes gives "50.0".
std::string megabytes(const uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(bytes) / kBytesPerMegabyte);
    return text;
}

void warnAboutMemory() {
    // The figure comes from programMain, which must store it before initProgram runs; left at 0 it
    // would trigger the warning. Exactly 60 MB gives no warning.
    if (gTotalPhysMemory >= kMinPhysMemory) {
        return;
    }
    const std::string text = std::string(translateMessage("Windows is reporting ")) + megabytes(gTotalPhysMemory) +
                             translateMessage("MB of system RAM.") + "\n" +
                             translateMessage("Quellorn requires at least 64MB of system RAM.") + "\n" +
                             translateMessage("If you think you have at least 64MB of system RAM") + "\n" +
                             translateMessage("then ignore this message.") + "\n" +
                             translateMessage("See README.TXT for more information.");
    // The text is passed as an argument and not as the format, so a percent sign in a translated
    // message is printed as it is.
    gEditorTools->warning("%s", text.c_str());
}

void warnAboutPageFile() {
    // Works like the memory warning, on the available commit size that programMain stored:
    // 83886080 bytes is under the limit and is reported as "80.0". Start-up goes on after the
    // warning.
    if (gAvailPageFile >= kMinPageFile) {
        return;
    }
    const std::string text = std::string(translateMessage("Windows is reporting ")) + megabytes(gAvailPageFile) +
                             translateMessage("MB of free swap disk space.") + "\n" +
                             translateMessage("Quellorn runs best with at least 200MB free.") + "\n" +
                             translateMessage("See README.TXT for more information.");
    gEditorTools->warning("%s", text.c_str());
}

// The set-up dialog opens on safe values the first time.
void applyFirstRun() {
    // The flag comes from the settings file, so this step must follow readMainSettings, which
    // would otherwise overwrite these values. Clearing the flag lets the write in killProgram
    // store 0, and the next start then keeps the user's own choices.
    if (firstTimeFlag == 0) {
        return;
    }
    gGame->gamePIXX = 640;
    gGame->gamePIXY = 480;
    gGame->gameBPP = 32;
    firstTimeFlag = 0;
    useDirect3D = 0;
}

void registerPackageHandlers() {
    // The characters of a tag run from the highest byte to the lowest: 0x31, 0x74, 0x65, 0x78 are
    // '1', 't', 'e', 'x'. A new handler needs its tag built in the same order.
    addPackageLoadHandler(0x31746578, packageHandler_tex);             // "1tex"
    addPackageLoadHandler(0x5F736D66, getKeyFramedModelFromPackage);   // "_smf"
    addPackageLoadHandler(0x5F736B6C, packageHandler__skl);            // "_skl"
    addPackageLoadHandler(0x5F64666D, packageHandler__dfm);            // "_dfm"
    addPackageLoadHandler(0x5F6C6970, packageHandler__lip);            // "_lip"
    addPackageLoadHandler(0x736D706C, packageHandler_smpl);            // "smpl"
}

// The command line, at most 255 characters, cut into words at every character of code 32 or below.
int splitCommandLine(const int argc, char** const argv, char* const buffer, char** const words) {
    // Arguments are joined with single spaces, starting after the program name. Quoting is lost by
    // this: the arguments "a b" and "c" come out as the three words a, b and c.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    // The buffer must have room for kCommandLineSize bytes; a longer line is cut and still
    // terminated.
    std::snprintf(buffer, kCommandLineSize, "%s", line.c_str());
    int count = 0;
    char* cursor = buffer;
    // The limit matches the buffer: 128 one-character words with 127 separators are exactly 255
    // characters. The words array must have kMaxCommandWords places.
    while (*cursor != '\0' && count < kMaxCommandWords) {
        // Without the cast, characters above 127 would be negative where char is signed and would
        // count as separators.
        while (*cursor != '\0' && static_cast<unsigned char>(*cursor) <= 32) {
            ++cursor;
        }
        // Trailing blanks end here, so that no empty word is added.
        if (*cursor == '\0') {
            break;
        }
        // The word is a pointer into the buffer, not a copy, so the buffer must stay alive and
        // unchanged as long as the words are used.
        words[count++] = cursor;
        while (*cursor != '\0' && static_cast<unsigned char>(*cursor) > 32) {
            ++cursor;
        }
        // The separator is overwritten to end the word. At the end of the line the cursor stays on
        // the existing terminator, because stepping over it would read past the text.
        if (*cursor != '\0') {
            *cursor++ = '\0';
        }
    }
    return count;
}

}  // namespace

// Set it before initProgram to hear of every step; passing null turns the reports off again.
void setProgramStepObserver(const ProgramStepObserver observer) {
    gStepObserver = observer;
}

void setToolkitColourScheme() {
    gEdColors = kGameColourScheme;
}

void programMain(const int argc, char** const argv) {
    // The lock stands in for looking up the running copy's window; it cannot be raised here.
    // One copy per game folder: settings, logs and saves live there.
    if (!plat::process::claimSingleInstance(plat::process::exeDir())) {
        // Whoever started this copy learns why it stops.
        std::fprintf(stderr, "Veltmoor: another copy is already running from %s\n", plat::process::exeDir().c_str());
        // Leaves before the window and any start-up step exist, so there is nothing to tear down
        // and the running copy's settings file is not touched.
        plat::process::exitNow(1);
    }
    seedRandom(plat::clock::millis());

    // Static storage keeps both arrays valid for the whole run, since the words point into
    // commandLine.
    static char commandLine[kCommandLineSize];
    static char* words[kMaxCommandWords];
    const int wordCount = splitCommandLine(argc, argv, commandLine, words);

    // Must precede initProgram: "stderr.txt", the settings file and "msglist.txt" are opened by
    // relative paths.
    plat::process::enterExeDir();

    // Without a window the program ends with code 1. killProgram is not called, because none of
    // its counterparts has run yet.
    if (createMainWindow() == nullptr) {
        plat::process::exitNow(1);
    }
    gMainWindow.window->raiseAndFocus();
    plat::video::showCursor(false);
    gMainWindow.window->show();
    videoPaint2(gMainWindow);

    plat::thread::setPriorityHint(3);

    // Read before initProgram, whose two warning steps use the stored figures.
    const plat::process::MemoryInfo memory = plat::process::memoryInfo();
    gTotalPhysMemory = memory.totalPhys;
    gAvailPageFile = memory.availCommit;

    initProgram(wordCount, words);
    runSetupOptions();
    // Comes before the video shutdown because its steps still release the renderer and the 2D
    // layer.
    killProgram();
    plat::video::shutdown();
    plat::process::exitNow(0);
}

void initProgram(const int wordCount, char** const words) {
    (void)wordCount;
    (void)words;
    // Comes before the first step for two reasons: a fatal error in any step finds its tear-down
    // list in place, and gPods already points at the archive set that the CPod::init step passes
    // on.
    installLayerLinks();
    // Every actor class is in the program, whatever else it names, so missions can create them.
    linkActorClasses();
    runStep("redirectErrorStream", redirectErrorStream);
    runStep("initMathModule", initMathModule);
    runStep("initScratchMemory", initScratchMemory);
    runStep("clearFileHandleCache", clearFileHandleCache);
    // The console's log of the last run goes once the program's own folder is current.
    runStep("CConsole::deleteLog", [] { gConsole->deleteLog(); });
    // The settings come early because later steps depend on them, among them applyFirstRun.
    // Reading them also calls applyControllerSetup once, before the input devices are initialised.
    runStep("readMainSettings", readMainSettings);
    runStep("CPod::init", [] { CPod::init(gPods); });
    runStep("addGetFileInfoHook(podGetFileInfoHook)", [] { addGetFileInfoHook(podGetFileInfoHook); });
    runStep("addGetFileInfoHook(getDiskFileInfo)", [] { addGetFileInfoHook(getDiskFileInfo); });
    // Runs after both file hooks are added and before the processor check and the memory warnings,
    // whose texts go through translateMessage.
    runStep("loadMessages", [] { loadMessages("msglist.txt"); });
    runStep("detectProcessor", checkProcessor);
    runStep("windowModeFlag", [] { windowModeFlag = 1; });
    runStep("initTextureCache", [] { initTextureCache(1024); });
    runStep("CMini3D::init", [] { CMini3D::init(); });
    runStep("initMeshScratch", initMeshScratch);
    runStep("init2d", init2d);
    runStep("initTimer", initTimer);
    runStep("initInputDevices", initInputDevices);
    runStep("setToolkitColourScheme", setToolkitColourScheme);
    runStep("initAsyncIO", initAsyncIO);
    runStep("initFonts", initFonts);
    // Both warnings are shown through the toolkit, so they wait until the 2D layer, the input
    // devices, the toolkit's colours and the fonts are set up.
    runStep("memoryWarning", warnAboutMemory);
    runStep("pageFileWarning", warnAboutPageFile);
    runStep("firstRun", applyFirstRun);
    runStep("initSkeletonTrigTables", initSkeletonTrigTables);
    runStep("CSound::init", [] { gSound.init(); });
    runStep("initOfficerRoster", initOfficerRoster);
    runStep("CBraskMission::init", [] { gMission.init(); });
    runStep("CVcr::init", [] { gVcr.init(); });
    // No display-driver registry value is written on this system.
    runStep("addPackageLoadHandler", registerPackageHandlers);
    // Repeats the call made while reading the settings, now with the input devices initialised. A
    // game pad that is already connected is left alone, so the repetition does not set it up
    // twice.
    runStep("CGame::applyControllerSetup", [] { gGame->applyControllerSetup(); });
    runStep("initGorePools", initGorePools);
}

// Runs roughly backwards through initProgram: the game's world, mission and sound go first, then
// models, timer, 2D and textures, then the renderer, and last the files and scratch memory. A new
// step belongs before the release of whatever it still uses.
void killProgram() {
    runStep("CPortalSet::free", [] { gPortalSet.free(); });
    runStep("freeGorePools", freeGorePools);
    runStep("CVcr::kill", [] { gVcr.kill(); });
    runStep("CBraskMission::shutdown", [] { gMission.shutdown(); });
    runStep("CSound::shutdown", [] { gSound.shutdown(); });
    runStep("releaseKeyFramedModels", releaseKeyFramedModels);
    runStep("resetModelManager", resetModelManager);
    runStep("resetSkeletonAndModelManagers", resetSkeletonAndModelManagers);
    runStep("killTimer", killTimer);
    runStep("kill2d", kill2d);
    // The cached textures are released while the renderer is still up, so this stays ahead of
    // CMini3D::kill.
    runStep("killTextureCache", killTextureCache);
    runStep("CMini3D::kill", [] { CMini3D::kill(); });
    runStep("killMeshScratch", killMeshScratch);
    runStep("killFonts", killFonts);
    runStep("killInputDevices", killInputDevices);
    // The read worker is joined before static destructors run under it.
    runStep("killAsyncIO", killAsyncIO);
    // The archives are closed only after the parts that load from them have been shut down and the
    // read worker has ended.
    runStep("CPod::dismountAll", [] { gPods->dismountAll(); });
    runStep("clearFileHandleCache", clearFileHandleCache);
    runStep("freeScratchMemory", freeScratchMemory);
    // Last, so that the file receives the values as the run left them, including the cleared
    // firstTimeFlag. It reads gGame and gConsole, which must therefore outlive all the steps
    // above.
    runStep("writeMainSettings", writeMainSettings);
}
