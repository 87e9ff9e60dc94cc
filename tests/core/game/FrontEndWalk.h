#pragma once
// A walk through the options dialog, every page of the front end and every page of the pause
// menu, driven by injected keys (or pad buttons) one menu frame at a time on a fixed clock, in a
// copy of the game folder the build made. It keeps one frame of each page as a TGA, the sound
// strings the menus asked the sound layer for, and the program's log.
#include "InputDriver.h"
#include "PlayableSamples.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/credits.h"
#include "core/game/dfont.h"
#include "core/game/frontEnd.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/podmain.h"
#include "core/game/saveGames.h"
#include "core/game/setupdlg.h"
#include "core/game/sound.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "platform/events.h"
#include "platform/joystick.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/random.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/wasyncio.h"
#include "wincore/winrun.h"

#include <unistd.h>
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace frontendwalk {

constexpr int32_t kEscape = 1;
constexpr int32_t kEnter = 28;
constexpr int32_t kUp = 72;
constexpr int32_t kLeft = 75;
constexpr int32_t kRight = 77;
constexpr int32_t kDown = 80;
constexpr int32_t kEnd = 79;
constexpr int32_t kHome = 71;
constexpr int32_t kExtended = 256;
// Frames a page seen for the first time is shown before it is kept and the next input comes: the
// page-change flash (0.15 s) has faded by then.
constexpr int32_t kSettleFrames = 4;
// A twentieth of a second a clock read.
constexpr int64_t kClockStep = 1179648 / 20;
// Pad buttons as the menus read them, and the hat's angles.
constexpr int32_t kPadA = 0;
constexpr int32_t kPadB = 1;
constexpr uint32_t kHatUp = 0;
constexpr uint32_t kHatRight = 9000;
constexpr uint32_t kHatDown = 18000;
constexpr uint32_t kHatCentred = 0xFFFF;

// The menu code's pages by their ids, with the one page no input can reach and why.
struct SMenuPage {
    int32_t page;
    const char* name;
    const char* unreachable;  // null when the walk reaches it
};

inline const std::vector<SMenuPage>& menuPages() {
    static const std::vector<SMenuPage> pages = {
        {kPageTitle, "title", nullptr},
        {kPageNewGame, "new-game", nullptr},
        {kPageDifficulty, "difficulty", nullptr},
        {kPageLoadList, "load-list", nullptr},
        {kPageSaveList, "save-list", nullptr},
        {kPageSaved, "saved", nullptr},
        {kPageSaveNotice, "save-notice", nullptr},
        {kPageSavePrompt, "save-prompt", nullptr},
        {kPagePause, "pause", nullptr},
        {kPageQuit, "quit", nullptr},
        {kPageQuitAndLoad, "quit-and-load", nullptr},
        {kPageRestart, "restart", nullptr},
        {kPageOverwrite, "overwrite", nullptr},
        {kPageGameOver, "game-over", nullptr},
        {kPageOptions, "options", nullptr},
        {kPageControls, "controls", nullptr},
        {kPageKeyCapture, "key-capture", nullptr},
        {kPageAxisCapture, "axis-capture", nullptr},
        {kPageButtonCapture, "button-capture", nullptr},
        {kPageSound, "sound", nullptr},
        {kPageSoundDevice, "sound-device", nullptr},
        {kPageKeyList, "key-list", nullptr},
        {kPagePadList, "pad-list", nullptr},
        {kPageCalibrate1, "calibrate-1", nullptr},
        {kPageCalibrate2, "calibrate-2", nullptr},
        {kPageTownMap, "town-map", nullptr},
        {kPageTargets2, "targets-act-2", nullptr},
        {kPageTargets3, "targets-act-3", nullptr},
        {kPageTargetFile, "target-file", nullptr},
        {kPageMessage, "message", nullptr},
        {kPageNotice, "notice", nullptr},
        {kPageCodeResult, "code-result", nullptr},
        {kPageCheats, "cheats", nullptr},
        {kPageCodeEntry, "code-entry", nullptr},
        {kPageStorageNotice, "storage-notice",
         "nothing in the program raises the front end's request for it; raised, it gives way to the "
         "title page on its first frame unless the save storage has under 64 KB free"},
    };
    return pages;
}

// Pages whose rows show only with a pad chosen as the controls: the pad pass reaches them.
inline bool isPadPage(const int32_t page) {
    return page == kPageAxisCapture || page == kPageButtonCapture || page == kPagePadList ||
           page == kPageCalibrate1 || page == kPageCalibrate2;
}

inline const char* pageName(const int32_t page) {
    for (const SMenuPage& p : menuPages()) {
        if (p.page == page) {
            return p.name;
        }
    }
    return "unlisted";
}

// The heroine as the pause pages check her: alive (0) or dead (2).
class CWalkHeroine : public CCharacter {
public:
    int32_t state = 0;
    int32_t deathState() override { return state; }
};

// Records every sound string the menus ask for and passes it on to the sound layer, which looks
// its sample up in the table and loads it as the game does.
class CPassingSoundListener : public CSoundCallListener {
public:
    std::vector<std::string> plays;
    int32_t play(const void* owner, const char* sound, const CVector& position, const CVector*, float) override {
        plays.emplace_back(sound);
        return gSound.playString(owner, sound, position.x, position.y, position.z, nullptr, 0);
    }
    int32_t playWithoutPosition(const void* owner, const char* sound) override {
        plays.emplace_back(sound);
        return gSound.playString(owner, sound, 0.0f, 0.0f, 0.0f, nullptr, SFX_NON_SPATIALIZED);
    }
    void cacheSamples(const char* sound) override {
        setSoundCallListener(nullptr);
        gSound.cacheSamples(sound);
        setSoundCallListener(this);
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override { ::killSfx(static_cast<uint32_t>(handle)); }
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
};

// One step of a walk: its input, given one frame at a time until it says it is done, then the page
// expected once the menus have answered (-1: the loop the step runs in ends).
struct SWalkStep {
    std::string what;
    std::function<bool()> input;
    int32_t expected;
};

// A picture of the screen, 0x00RRGGBB, rows top-down.
using FrameGrab = std::function<std::vector<uint32_t>()>;

// Writes the picture as an uncompressed 24-bit TGA, top row first.
inline bool writeTga(const std::string& path, const std::vector<uint32_t>& pixels, const int32_t width,
                     const int32_t height) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return false;
    }
    // Written whole under a name of this process's own, then put in place: two test programs
    // keeping the same picture never see a part of one.
    const std::string part = path + "." + std::to_string(getpid()) + ".part";
    FILE* const file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    uint8_t header[18] = {};
    header[2] = 2;
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 24;
    header[17] = 0x20;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height && ok; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

// The kept frames' folder for a back end and a pass, under the build tree. It is not emptied: the
// same names are written on every run, and another test program may be writing there at once.
inline std::string keptFramesFolder(const std::string& backEnd, const std::string& pass) {
    const std::filesystem::path folder =
        std::filesystem::path(VYX_GAME_DIR).parent_path() / "walk-frames" / (backEnd + "-" + pass);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

// Copies the game folder the build made, without the program and its back ends, into the folder.
inline void copyGameFolder(const TestFolder& folder) {
    namespace fs = std::filesystem;
    const fs::path source(VYX_GAME_DIR);
    ASSERT_TRUE(fs::is_directory(source)) << VYX_GAME_DIR;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path relative = fs::relative(entry.path(), source);
        const std::string name = relative.filename().string();
        const std::string top = relative.begin()->string();
        if (name == "veltmoor" || relative.extension() == ".so" || top == "save" || name == "stderr.txt" ||
            name == "errorlog.txt" || name.rfind("walk", 0) == 0) {
            continue;
        }
        const fs::path target = fs::path(folder.path()) / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

inline int64_t gWalkNow = 0;
inline int64_t walkClock() {
    gWalkNow += kClockStep;
    return gWalkNow;
}

// The program's start-up as far as the menus need it, in the current folder (a copy of the game
// folder): the archives and the message list, the asynchronous reads the music streams through,
// the fonts, the sound layer with its sample tables, the roster. The log goes to "walk.log" there.
class CWalkProgram {
public:
    CWalkProgram() {
        setDebugLogFile("walk.log");
        savedPods = gPods;
        gPods = &pods;
        addGetFileInfoHook(podGetFileInfoHook);
        addGetFileInfoHook(getDiskFileInfo);
        pods.mountDefaultPodFiles();
        loadMessages("msglist.txt");
        initAsyncIO();
        initFonts();
        gSound.init();
        initOfficerRoster();
        setSoundCallListener(&sounds);
        savedGame = *gGame;
        gGame->setDefaultControls();
        gGame->gameControl = 0;
        seedRandom(7);
        gWalkNow = 0;
        setGameClock(walkClock);
        quitRequested = 0;
        // The window has the focus, as a player's has: the pump does not wait in the background.
        savedActive = appActive;
        appActive = 1;
        gFrontEndAttractRequest = 0;
        menuInGameFlag = 0;
        actUnlockMask = 3;
        lastSaveName[0] = '\0';
    }
    ~CWalkProgram() {
        setMenuFrameFunction(nullptr);
        setFrontEndLoop(nullptr);
        setGameClock(nullptr);
        setMenuPage(0);
        freeMenuTextures();
        setSoundCallListener(nullptr);
        gSound.shutdown();
        // A walk that ends on the pause page leaves the effects and speech channels off.
        resetSfxChannels();
        killFonts();
        killAsyncIO();
        freeMessages();
        pods.dismountAll();
        gPods = savedPods;
        removeGetFileInfoHook(getDiskFileInfo);
        removeGetFileInfoHook(podGetFileInfoHook);
        clearFileHandleCache();
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        gMission.rootName[0] = '\0';
        *gGame = savedGame;
        menuInGameFlag = 0;
        gFrontEndAttractRequest = 1;
        quitRequested = 0;
        appActive = savedActive;
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        clearTypedKeys();
        setDebugLogFile(nullptr);
    }
    CWalkProgram(const CWalkProgram&) = delete;
    CWalkProgram& operator=(const CWalkProgram&) = delete;

    CBraskPod pods;
    CPod* savedPods = nullptr;
    int32_t savedActive = 0;
    CGame savedGame;
    CPassingSoundListener sounds;
};

// Drives the menus: each menu frame it checks the page the last step led to, keeps the picture of a
// page seen for the first time once it has settled, then gives the current step's input.
class CWalker {
public:
    CWalker(FrameGrab grab, int32_t width, int32_t height, std::string folder)
        : mGrab(std::move(grab)), mWidth(width), mHeight(height), mFolder(std::move(folder)) {}

    // Runs the steps through the menu frames of the loop that run() starts; false after a failed
    // step (the loop is then asked to end).
    bool walk(std::vector<SWalkStep> steps, const std::function<void()>& run) {
        mSteps = std::move(steps);
        mNext = 0;
        mChecking = false;
        mFailed = false;
        mShownPage = -1;
        sCurrent = this;
        setMenuFrameFunction(&CWalker::frame);
        run();
        setMenuFrameFunction(nullptr);
        sCurrent = nullptr;
        if (!mFailed && mChecking && mSteps[mNext - 1].expected != -1) {
            fail("the loop ended after \"" + mSteps[mNext - 1].what + "\"");
        }
        if (!mFailed && mNext < mSteps.size()) {
            fail("the loop ended before \"" + mSteps[mNext].what + "\"");
        }
        return !mFailed;
    }

    // The menu frames of the game-over and pause menus as the game runs them: draw, present, the
    // frame step, then the menus' frame; a result other than 0 closes the menu as the game loop
    // does, and the walk goes on with the next step's input.
    void runInGameMenus() {
        gGame->resetFrameTiming();
        while (mNext < mSteps.size() || mChecking) {
            CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
            CMini3D::beginScene();
            CMini3D::clear(kClearColour | kClearDepth);
            drawMenu();
            CMini3D::endScene();
            CMini3D::present();
            gGame->updateFrameTime(1024);
            const int32_t result = runGameMenuFrame();
            if (mFailed) {
                return;
            }
            if (result != 0 && menuPage != 0) {
                setMenuPage(0);
            }
        }
    }

    std::set<int32_t> visited;
    std::vector<std::string> kept;
    std::vector<std::string> failures;

private:
    static int32_t frame() { return sCurrent->onFrame(); }

    void fail(const std::string& text) {
        failures.push_back(text);
        mFailed = true;
    }

    void keep() {
        if (mGrab == nullptr || mFolder.empty()) {
            return;
        }
        std::string title = menuTitle[0] != '\0' ? menuTitle : pageName(menuPage);
        std::string clean;
        for (const char c : title) {
            clean += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        }
        char name[160];
        std::snprintf(name, sizeof name, "/%02d-%s.tga", menuPage, clean.substr(0, 60).c_str());
        const std::string path = mFolder + name;
        if (writeTga(path, mGrab(), mWidth, mHeight)) {
            kept.push_back(path);
        } else {
            failures.push_back("could not keep " + path);
        }
    }

    int32_t onFrame() {
        if (++mFrames > kMaxFrames && !mFailed) {
            fail("the walk took too many frames");
        }
        if (menuPage != mShownPage) {
            mShownPage = menuPage;
            mFramesShown = 0;
        }
        ++mFramesShown;
        if (mFailed) {
            quitRequested = 1;
            return handleMenuFrame();
        }
        // A page seen for the first time settles before it is kept.
        if (menuPage != 0 && visited.count(menuPage) == 0 && mFramesShown < kSettleFrames) {
            return handleMenuFrame();
        }
        if (menuPage != 0 && visited.insert(menuPage).second) {
            keep();
        }
        if (mChecking) {
            mChecking = false;
            const SWalkStep& done = mSteps[mNext - 1];
            if (menuPage != done.expected) {
                char text[256];
                std::snprintf(text, sizeof text, "after \"%s\" the page is %d (%s), not %d (%s)", done.what.c_str(),
                              menuPage, pageName(menuPage), done.expected, pageName(done.expected));
                fail(text);
                quitRequested = 1;
                return handleMenuFrame();
            }
        }
        if (mNext >= mSteps.size()) {
            return handleMenuFrame();
        }
        if (mSteps[mNext].input()) {
            ++mNext;
            mChecking = true;
        }
        return handleMenuFrame();
    }

    FrameGrab mGrab;
    int32_t mWidth;
    int32_t mHeight;
    std::string mFolder;
    std::vector<SWalkStep> mSteps;
    size_t mNext = 0;
    bool mChecking = false;
    bool mFailed = false;
    int32_t mShownPage = -1;
    int32_t mFramesShown = 0;
    int32_t mFrames = 0;
    static constexpr int32_t kMaxFrames = 20000;
    static inline CWalker* sCurrent = nullptr;
};

// ---- inputs ----

// A key pressed and released, reaching the key table through the platform's events.
inline std::function<bool()> key(const int32_t code) {
    return [code] {
        for (const plat::events::Event& e : InputDriver::press(code)) {
            plat::events::inject(e);
        }
        pumpMessages();
        return true;
    };
}

inline std::function<bool()> typed(const int32_t character) {
    return [character] {
        plat::events::inject(InputDriver::typed(character));
        pumpMessages();
        return true;
    };
}

// Where the row running the command is from the selection: 0 there (or no such row), -1 above,
// 1 below.
inline int32_t directionToRow(const int32_t command) {
    for (int32_t row = 0; row < menuItemCount; ++row) {
        if (menuItems[row].command == command) {
            return row < menuSelection ? -1 : row > menuSelection ? 1 : 0;
        }
    }
    return 0;
}

// Up or down, one press a frame, until the selected row runs the command.
inline std::function<bool()> selectRow(const int32_t command) {
    return [command] {
        const int32_t direction = directionToRow(command);
        if (direction == 0) {
            return true;
        }
        key(direction < 0 ? kUp : kDown)();
        return false;
    };
}

// Game state the pages check, set as the game sets it; no key.
inline std::function<bool()> state(std::function<void()> change) {
    return [change = std::move(change)] {
        change();
        return true;
    };
}

// A pad: a button or a hat direction pressed for one poll and let go on the next.
class CWalkPad {
public:
    CWalkPad() {
        id = plat::joystick::attachVirtual(4, 12, 1);
        if (id >= 0) {
            setupController(0, kControllerGamePad, id);
        }
    }
    ~CWalkPad() {
        if (id >= 0) {
            releaseController(0);
            plat::joystick::detachVirtual(id);
        }
    }
    CWalkPad(const CWalkPad&) = delete;
    CWalkPad& operator=(const CWalkPad&) = delete;

    std::function<bool()> button(const int32_t which) {
        return [this, which] {
            release();
            plat::joystick::setVirtualButton(id, which, true);
            pumpMessages();
            mHeld = which;
            return true;
        };
    }
    // The hat pushed on one frame and centred on the next, before the menus' key repeat starts.
    std::function<bool()> hat(const uint32_t angle) {
        return [this, angle, pushed = false]() mutable {
            if (!pushed) {
                release();
                plat::joystick::setVirtualHat(id, 0, angle);
                pumpMessages();
                mHatHeld = true;
                pushed = true;
                return false;
            }
            release();
            pushed = false;
            return true;
        };
    }
    std::function<bool()> axis(const int32_t which, const int16_t value) {
        return [this, which, value] {
            release();
            plat::joystick::setVirtualAxis(id, which, value);
            pumpMessages();
            mAxisHeld = which;
            return true;
        };
    }
    // Every axis of the stick at the value.
    std::function<bool()> allAxes(const int16_t value) {
        return [this, value] {
            release();
            for (int32_t a = 0; a < 4; ++a) {
                plat::joystick::setVirtualAxis(id, a, value);
            }
            pumpMessages();
            mAllAxesHeld = true;
            return true;
        };
    }
    // The hat up or down, one push at a time, until the selected row runs the command.
    std::function<bool()> selectRow(const int32_t command) {
        return [this, command, push = std::function<bool()>()]() mutable {
            if (push) {
                if (push()) {
                    push = nullptr;
                }
                return false;
            }
            const int32_t direction = directionToRow(command);
            if (direction == 0) {
                return true;
            }
            push = hat(direction < 0 ? kHatUp : kHatDown);
            push();
            return false;
        };
    }

    int id = -1;

private:
    void release() {
        if (mHeld >= 0) {
            plat::joystick::setVirtualButton(id, mHeld, false);
        }
        if (mHatHeld) {
            plat::joystick::setVirtualHat(id, 0, kHatCentred);
        }
        if (mAxisHeld >= 0) {
            plat::joystick::setVirtualAxis(id, mAxisHeld, 0);
        }
        if (mAllAxesHeld) {
            for (int32_t a = 0; a < 4; ++a) {
                plat::joystick::setVirtualAxis(id, a, 0);
            }
        }
        if (mHeld >= 0 || mHatHeld || mAxisHeld >= 0 || mAllAxesHeld) {
            pumpMessages();
        }
        mHeld = -1;
        mHatHeld = false;
        mAxisHeld = -1;
        mAllAxesHeld = false;
    }
    bool mAllAxesHeld = false;
    int32_t mHeld = -1;
    bool mHatHeld = false;
    int32_t mAxisHeld = -1;
};

// ---- the walks ----

// The options dialog, which opens on "Play": to the top, down to "Texture detail" (switched to
// high), then down to "Play" again.
inline std::vector<InputDriver::Step> optionsDialogKeys() {
    std::vector<InputDriver::Step> steps = {{}, InputDriver::press(kHome + kExtended)};
    for (int32_t i = 0; i < 4; ++i) {
        steps.push_back(InputDriver::press(kDown + kExtended));
    }
    steps.push_back(InputDriver::press(kEnter));
    steps.push_back({});
    steps.push_back({});
    for (int32_t i = 0; i < 5; ++i) {
        steps.push_back(InputDriver::press(kDown + kExtended));
    }
    steps.push_back(InputDriver::press(kEnter));
    return steps;
}

// Every front-end page the keyboard reaches, ending with "Quit" answered "Yes".
inline std::vector<SWalkStep> frontEndKeySteps() {
    std::vector<SWalkStep> steps = {
        {"Enter on New", key(kEnter), kPageNewGame},
        {"Enter on Training", key(kEnter), kPageDifficulty},
        {"Escape", key(kEscape), kPageNewGame},
        {"Escape", key(kEscape), kPageTitle},
        {"Right to Load", key(kRight), kPageTitle},
        {"Enter on Load", key(kEnter), kPageLoadList},
        {"Escape", key(kEscape), kPageTitle},
        {"Right to Options", key(kRight), kPageTitle},
        {"Enter on Options", key(kEnter), kPageOptions},
        {"down to Brightness", selectRow(152), kPageOptions},
        {"Right on Brightness", key(kRight), kPageOptions},
        {"Left on Brightness", key(kLeft), kPageOptions},
        {"Up", key(kUp), kPageOptions},
        {"Up", key(kUp), kPageOptions},
        {"Enter on Control Options", key(kEnter), kPageControls},
        {"Enter on Controls: the pad, which is missing", key(kEnter), kPageMessage},
        {"Escape", key(kEscape), kPageControls},
        {"down to Customize keys", selectRow(75), kPageControls},
        {"Enter on Customize keys", key(kEnter), kPageKeyList},
        {"Enter on the first action", key(kEnter), kPageKeyCapture},
        {"Escape cancels the capture", key(kEscape), kPageKeyList},
        {"Escape", key(kEscape), kPageControls},
        {"End to Restore default controls", key(kEnd), kPageControls},
        {"Enter on Restore default controls", key(kEnter), kPageNotice},
        {"Escape", key(kEscape), kPageControls},
        {"Escape", key(kEscape), kPageOptions},
        {"down to Sound Options", selectRow(146), kPageOptions},
        {"Enter on Sound Options", key(kEnter), kPageSound},
        {"down to Select Device", selectRow(153), kPageSound},
    };
    // Without a sound device the row says so and opens nothing.
    if (getNumSoundDevices() >= 1) {
        steps.push_back({"Enter on Select Device", key(kEnter), kPageSoundDevice});
        steps.push_back({"Escape", key(kEscape), kPageSound});
    }
    const std::vector<SWalkStep> rest = {
        {"Escape", key(kEscape), kPageOptions},
        {"down to Enter Cheat", selectRow(34), kPageOptions},
        {"Enter on Enter Cheat", key(kEnter), kPageCodeEntry},
        {"type X", typed('x'), kPageCodeEntry},
        {"type Y", typed('y'), kPageCodeEntry},
        {"Backspace", typed(8), kPageCodeEntry},
        {"Enter: a code that is none", key(kEnter), kPageCodeResult},
        {"Escape", key(kEscape), kPageCodeEntry},
        {"Escape", key(kEscape), kPageOptions},
        {"Escape", key(kEscape), kPageTitle},
        {"Escape on the title", key(kEscape), kPageQuit},
        {"Escape", key(kEscape), kPageTitle},
        {"Escape on the title", key(kEscape), kPageQuit},
        {"Enter on Yes", key(kEnter), -1},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// The pause menu's pages, and the pages the game opens over a mission (game over, the save
// prompt at a mission's end), in missions of each act.
inline std::vector<SWalkStep> pauseKeySteps(CWalkHeroine& heroine) {
    CWalkHeroine* const hero = &heroine;
    const auto inMission = [hero](const char* mission) {
        return state([hero, mission] {
            menuInGameFlag = 1;
            hero->state = 0;
            gHeroes[0] = hero;
            gNumHeroes = 1;
            std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", mission);
            // Escape during play opens the pause page.
            setMenuPage(kPagePause);
        });
    };
    return {
        {"Escape in Louisiana", inMission("la_newtown"), kPagePause},
        {"down to Map of Zadazar", selectRow(41), kPagePause},
        {"Enter on Map of Zadazar", key(kEnter), kPageTownMap},
        {"Escape", key(kEscape), kPagePause},
        {"down to Quit", selectRow(25), kPagePause},
        {"Enter on Quit", key(kEnter), kPageQuit},
        {"Escape", key(kEscape), kPagePause},
        {"down to Restart level", selectRow(24), kPagePause},
        {"Enter on Restart level", key(kEnter), kPageRestart},
        {"Escape", key(kEscape), kPagePause},
        {"down to Save", selectRow(27), kPagePause},
        {"Enter on Save", key(kEnter), kPageSaveNotice},
        {"Enter on OK", key(kEnter), kPageSaveList},
        {"Enter on (New save game)", key(kEnter), kPageSaved},
        {"Enter on Resume game", key(kEnter), 0},
        {"Escape in Louisiana", inMission("la_newtown"), kPagePause},
        {"down to Save", selectRow(27), kPagePause},
        {"Enter on Save", key(kEnter), kPageSaveNotice},
        {"Enter on OK", key(kEnter), kPageSaveList},
        {"Down to the saved game", key(kDown), kPageSaveList},
        {"Enter on the saved game", key(kEnter), kPageOverwrite},
        {"Escape", key(kEscape), kPagePause},
        {"down to Load", selectRow(19), kPagePause},
        {"Enter on Load", key(kEnter), kPageLoadList},
        {"Enter on the saved game", key(kEnter), kPageQuitAndLoad},
        {"Escape", key(kEscape), 0},
        {"Escape in Louisiana", inMission("la_newtown"), kPagePause},
        {"down to Options", selectRow(31), kPagePause},
        {"Enter on Options", key(kEnter), kPageOptions},
        {"Escape", key(kEscape), kPagePause},
        {"down to Cheats", selectRow(33), kPagePause},
        {"Enter on Cheats", key(kEnter), kPageCheats},
        {"Enter on Enter cheat code", key(kEnter), kPageCodeEntry},
        {"Escape", key(kEscape), kPageCheats},
        {"Escape", key(kEscape), kPagePause},
        {"Escape plays on", key(kEscape), 0},
        {"Escape in Argentina", inMission("ar_gh_slave"), kPagePause},
        {"down to Target List", selectRow(42), kPagePause},
        {"Enter on Target List", key(kEnter), kPageTargets2},
        {"Enter on the first officer", key(kEnter), kPageTargetFile},
        {"Escape", key(kEscape), kPageTargets2},
        {"Escape", key(kEscape), kPagePause},
        {"Escape plays on", key(kEscape), 0},
        {"Escape in Germany", inMission("de_c1brokenfront_a"), kPagePause},
        {"down to Target List", selectRow(43), kPagePause},
        {"Enter on Target List", key(kEnter), kPageTargets3},
        {"Escape", key(kEscape), kPagePause},
        {"Escape plays on", key(kEscape), 0},
        // The game loop checks each frame; the page opens a while after the heroine died.
        {"the heroine dies", [hero] {
             hero->state = 2;
             gGame->updateGameOver();
             return menuPage == kPageGameOver;
         },
         kPageGameOver},
        {"Escape on game over", key(kEscape), 0},
        {"the mission ends with play time", state([hero] {
             hero->state = 0;
             gGame->saveRecord.gameplayTime = 60.0f;
             offerSaveGame();
         }),
         kPageSavePrompt},
        {"down to Save game", selectRow(29), kPageSavePrompt},
        {"Escape", key(kEscape), 0},
    };
}

// The pad pages: Options, the pad chosen, calibrated, its axes and buttons bound; then "Quit".
inline std::vector<SWalkStep> frontEndPadSteps(CWalkPad& pad) {
    return {
        {"hat right to Load", pad.hat(kHatRight), kPageTitle},
        {"hat right to Options", pad.hat(kHatRight), kPageTitle},
        {"A on Options", pad.button(kPadA), kPageOptions},
        {"A on Control Options", pad.button(kPadA), kPageControls},
        {"A on Controls: the pad", pad.button(kPadA), kPageControls},
        {"hat down to Calibrate gamepad", pad.selectRow(143), kPageControls},
        {"A on Calibrate gamepad", pad.button(kPadA), kPageCalibrate1},
        {"the stick to one side", pad.allAxes(-20000), kPageCalibrate1},
        {"the stick to the other", pad.allAxes(20000), kPageCalibrate1},
        {"A", pad.button(kPadA), kPageCalibrate2},
        {"A with the stick centred", pad.button(kPadA), kPageControls},
        {"hat up to Customize gamepad controls", pad.selectRow(76), kPageControls},
        {"A on Customize gamepad controls", pad.button(kPadA), kPagePadList},
        {"A on the first axis", pad.button(kPadA), kPageAxisCapture},
        {"the stick pushed", pad.axis(1, -32000), kPagePadList},
        {"hat down to the first button", pad.selectRow(110), kPagePadList},
        {"A on the first button", pad.button(kPadA), kPageButtonCapture},
        {"button 6", pad.button(6), kPagePadList},
        {"B", pad.button(kPadB), kPageControls},
        {"B", pad.button(kPadB), kPageOptions},
        {"B", pad.button(kPadB), kPageTitle},
        {"B on the title", pad.button(kPadB), kPageQuit},
        {"A on Yes", pad.button(kPadA), -1},
    };
}

// The log so far.
inline std::string walkLog() {
    return readFile("walk.log");
}

// The log's lines that tell of a stream that could not be read or decoded.
inline std::vector<std::string> streamFailureLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        for (const char* needle : {"MP3: **ERROR**", "Error reading stream data", "holds no audio"}) {
            if (line.find(needle) != std::string::npos) {
                lines.push_back(line);
                break;
            }
        }
    }
    return lines;
}

// The frames the sounds on the music channel have streamed in so far; -1 while none plays.
inline int32_t musicFramesStreamed() {
    lockSound();
    int32_t frames = -1;
    for (uint32_t handle = firstActiveSfx(); handle != 0; handle = nextActiveSfx(handle)) {
        const SfxSlot* const slot = findSfxSlot(handle, 0);
        if (slot != nullptr && slot->sample != nullptr && slot->options.channel == kMusicChannel) {
            frames = std::max(frames, slot->sample->readPos);
        }
    }
    unlockSound();
    return frames;
}

// The sound thread streams the music in while the game runs; this gives it up to ten seconds to
// have some, and answers what it has then.
inline int32_t waitForStreamedMusic() {
    for (int32_t tries = 0; tries < 1000 && musicFramesStreamed() <= 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return musicFramesStreamed();
}

// The log's lines that tell of a file the program could not find or load.
inline std::vector<std::string> missingFileLines(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) {
            end = log.size();
        }
        const std::string line = log.substr(start, end - start);
        for (const char* needle : {"Can't load", "Can't find", "File not found", "Can't open"}) {
            if (line.find(needle) != std::string::npos) {
                lines.push_back(line);
                break;
            }
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace frontendwalk
