// Binding the rendering back end: finding, opening and starting it.
#include "wincore/rendererBinding.h"

#include "engine/2d.h"
#include "engine/palette.h"
#include "engine/texture.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/video.h"
#include "support/fatal.h"
#include "wincore/CWindow.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// Loads a rendering back end, keeps its exports in global function pointers and routes video
// modes, frame locks and presentation through them. useDirect3D says that a back end is wanted,
// rendererBound that its exports are in place, and hardwareActive that it has accepted a mode and
// is not lent out for drawing. Binding comes first, then setRendererVideoMode, then frames. A lock
// swaps frameRows and bitsPerPixel to those of the back buffer, and both must be put back before
// software drawing resumes. When binding or the display mode fails, useDirect3D is cleared and
// drawing goes on in software.
int32_t useDirect3D = 0;
char rendererDLLPath[kRendererDLLPathSize] = "vyxdx8tl.dll";
int32_t useAGPFlag = 0;
int32_t currentBoard = 0;

int32_t rendererBound = 0;
int32_t hardwareActive = 0;
int32_t frameLocked = 0;
int32_t displayModeSet = 0;

// One pointer per entry of the export list, named like the export and null until a library is
// bound.
#define VYX_DEFINE_RENDERER_EXPORT(name, required) name##Proc* name = nullptr;
VYX_RENDERER_EXPORTS(VYX_DEFINE_RENDERER_EXPORT)
#undef VYX_DEFINE_RENDERER_EXPORT

namespace {

// The libraries a setting may name, and the files they are loaded from.
struct SRendererLibrary {
    const char* settingName;
    const char* fileName;
};
// Only names in this table can be loaded; the setting's text itself never becomes a file path.
constexpr SRendererLibrary kRendererLibraries[] = {
    {"vyxdx8tl.dll", "libvyxdx8tl.so"},
    {"vyxgl.dll", "libvyxgl.so"},
};
constexpr const char* kOpenGLRendererName = "vyxgl.dll";

plat::library::Handle gLibrary = nullptr;
plat::video::Window* gRememberedWindow = nullptr;
int32_t gCardIndex = 0;
// The program's own depth, kept while bitsPerPixel describes the lent back buffer.
int32_t gSavedBitsPerPixel = 32;
// The depth of the last mode the back end accepted; a lock puts it into bitsPerPixel.
int32_t gBackEndBitsPerPixel = 16;
// The word the back end may fill through the initialisation record.
int32_t gBackEndWord = 0;
SRendererInitRecord gInitRecord = {};

// The frame rows as they were before the back buffer was lent.
std::vector<uint8_t*> gSavedRows;
bool gRowsLent = false;

// Case does not matter, so "VYXGL.DLL" finds the second entry. The name must not be null;
// isRendererLibraryName checks that for its callers.
const SRendererLibrary* findRendererLibrary(const char* const name) {
    for (const SRendererLibrary& library : kRendererLibraries) {
        if (::strcasecmp(name, library.settingName) == 0) {
            return &library;
        }
    }
    return nullptr;
}

bool isOpenGLRenderer() {
    return ::strcasecmp(rendererDLLPath, kOpenGLRendererName) == 0;
}

void setDefaultRendererPath() {
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", kDefaultRendererDLLPath);
}

// Built-in libraries answer first; a file is loaded only from the program's folder.
plat::library::Handle openRendererLibrary(const SRendererLibrary& library) {
    if (const plat::library::Handle builtin = plat::library::openBuiltin(library.settingName)) {
        return builtin;
    }
    return plat::library::openFile(plat::process::exeDir() + "/" + library.fileName);
}

// Looks every export up in binding order; false when a required one is missing.
bool bindExports(const plat::library::Handle library) {
    // A missing optional export stays null without failing the binding, which is why its callers
    // test the pointer before use.
    bool complete = true;
#define VYX_BIND_RENDERER_EXPORT(name, required)                                  \
    name = reinterpret_cast<name##Proc*>(plat::library::symbol(library, #name)); \
    if (name == nullptr && (required) != 0) {                                     \
        complete = false;                                                         \
    }
    VYX_RENDERER_EXPORTS(VYX_BIND_RENDERER_EXPORT)
#undef VYX_BIND_RENDERER_EXPORT
    return complete;
}

void clearExports() {
#define VYX_CLEAR_RENDERER_EXPORT(name, required) name = nullptr;
    VYX_RENDERER_EXPORTS(VYX_CLEAR_RENDERER_EXPORT)
#undef VYX_CLEAR_RENDERER_EXPORT
}

// The record holds addresses of the program's globals, so what the back end writes through it
// takes effect there directly. The record is static, so it stays valid after APIDLLinit returns.
void fillInitRecord() {
    gInitRecord.redShift = &redShift;
    gInitRecord.redScale = &redScale;
    gInitRecord.redLoss = &redLoss;
    gInitRecord.greenShift = &greenShift;
    gInitRecord.greenScale = &greenScale;
    gInitRecord.greenLoss = &greenLoss;
    gInitRecord.blueShift = &blueShift;
    gInitRecord.blueScale = &blueScale;
    gInitRecord.blueLoss = &blueLoss;
    gInitRecord.useAGPFlag = &useAGPFlag;
    gInitRecord.backEndWord = &gBackEndWord;
}

// Empties the texture cache, loads, binds and initialises the library on the remembered window.
int32_t bindRememberedRenderer() {
    // Runs while the exports of a library bound earlier can still be called; unbinding sets them
    // to null.
    resetTextureCache();
    // A library still bound is released first, so that it is neither leaked nor initialised twice.
    if (gLibrary != nullptr) {
        unbindRenderer();
    }
    const SRendererLibrary* const library = findRendererLibrary(rendererDLLPath);
    // An unknown name is replaced by the default for a later attempt; this call still gives up and
    // turns to software.
    if (library == nullptr) {
        setDefaultRendererPath();
        useDirect3D = 0;
        return 0;
    }
    gLibrary = openRendererLibrary(*library);
    if (gLibrary == nullptr) {
        debugPrintf("bindRenderer - %s did not load: drawing in software\n", rendererDLLPath);
        useDirect3D = 0;
        return 0;
    }
    if (!bindExports(gLibrary)) {
        debugPrintf("bindRenderer - %s lacks a required export: drawing in software\n", rendererDLLPath);
        // unbindRenderer is not needed here: the library was never initialised, so APIDLLkill must
        // not run, and only the handle and the pointers are dropped.
        clearRendererBinding();
        useDirect3D = 0;
        return 0;
    }
    rendererBound = 1;
    fillInitRecord();
    plat::RendererHost* const host = gRememberedWindow != nullptr ? gRememberedWindow->rendererHost() : nullptr;
    if (APIDLLinit(host, &gInitRecord) == 0) {
        debugPrintf("bindRenderer - %s could not start on this display: drawing in software\n", rendererDLLPath);
        useDirect3D = 0;
        return 0;
    }
    if (rendererBound != 0) {
        APIDLLselectCard(gCardIndex);
    }
    return 1;
}

// Saves the row pointers, not the pixels. The vector grows when the row table has grown but never
// shrinks.
void saveRows() {
    const size_t count = static_cast<size_t>(frameRowCapacity);
    if (gSavedRows.size() < count) {
        gSavedRows.resize(count);
    }
    std::copy(frameRows, frameRows + count, gSavedRows.begin());
    gRowsLent = true;
}

// gRowsLent makes a second call harmless, as stale pointers are not copied over the current table.
// The smaller of the two sizes is used in case the capacity changed since the save.
void restoreRows() {
    if (!gRowsLent) {
        return;
    }
    const size_t count = std::min(gSavedRows.size(), static_cast<size_t>(frameRowCapacity));
    std::copy(gSavedRows.begin(), gSavedRows.begin() + static_cast<std::ptrdiff_t>(count), frameRows);
    gRowsLent = false;
}

// Lends the back buffer through the given export; nothing changes when the back end refuses.
int32_t lendBackBuffer(APIDLLlockFrameProc* const lock) {
    // The rows must be saved before the lock, because the back end overwrites frameRows during it.
    saveRows();
    if (lock() == 0) {
        restoreRows();
        return 0;
    }
    // The depth changes together with the rows, so that drawing code steps through the back buffer
    // by its own pixel size. Clearing hardwareActive makes presentFrame return at once until the
    // frame is unlocked.
    gSavedBitsPerPixel = bitsPerPixel;
    bitsPerPixel = gBackEndBitsPerPixel;
    frameLocked = 1;
    hardwareActive = 0;
    return 1;
}

// Copies the software frame into the lent back buffer, row by row, while both have one depth.
void copySoftwareFrame() {
    // No conversion is done: with a 16-bit frame and a 32-bit back buffer nothing is copied.
    if (gSavedBitsPerPixel != bitsPerPixel || screenWidth <= 0) {
        return;
    }
    // A width of 640 at 16 bits gives 640 * 2 = 1280 bytes per row; any padding beyond that is
    // left alone.
    const size_t rowBytes = static_cast<size_t>(screenWidth) * static_cast<size_t>(bitsPerPixel / 8);
    const int32_t rows = std::min(screenHeight, frameRowCapacity);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* const from = gSavedRows[static_cast<size_t>(y)];
        uint8_t* const to = frameRows[y];
        // A row the back end left pointing at the software frame needs no copy.
        if (from != nullptr && to != nullptr && from != to) {
            std::memmove(to, from, rowBytes);
        }
    }
}

}  // namespace

bool isRendererLibraryName(const char* const name) {
    return name != nullptr && findRendererLibrary(name) != nullptr;
}

// The window is remembered even when no back end is wanted, so setRendererVideoMode can bind to it
// later. Passing null keeps the earlier window.
int32_t bindRenderer(plat::video::Window* const window) {
    if (window != nullptr) {
        gRememberedWindow = window;
    }
    if (useDirect3D == 0) {
        return 0;
    }
    return bindRememberedRenderer();
}

// APIDLLkill has to run before the library is closed and its pointer cleared. Calling this with
// nothing bound skips it, and the result is 1 either way.
int32_t unbindRenderer() {
    if (rendererBound != 0 && APIDLLkill != nullptr) {
        APIDLLkill();
    }
    clearRendererBinding();
    return 1;
}

void clearRendererBinding() {
    // Software drawing must not go on in a back buffer that is gone.
    if (gRowsLent) {
        bitsPerPixel = gSavedBitsPerPixel;
    }
    restoreRows();
    plat::library::close(gLibrary);
    gLibrary = nullptr;
    // The addresses belong to the library just closed; null makes the pointer tests elsewhere see
    // them as absent.
    clearExports();
    rendererBound = 0;
    hardwareActive = 0;
    frameLocked = 0;
}

int32_t isRendererBound() {
    return rendererBound;
}

// Binds on demand when a back end is wanted but not yet bound. Depths below 16 are raised, so a
// request for 8 bits asks the back end for 16.
int32_t setRendererVideoMode(const int32_t width, const int32_t height, int32_t bits, void* const backEndWindow) {
    bits = std::max(bits, 16);
    if (rendererBound == 0) {
        if (useDirect3D == 0 || bindRememberedRenderer() == 0) {
            return 0;
        }
    }
    if (APIDLLsetWindowMode != nullptr) {
        APIDLLsetWindowMode(windowModeFlag);
    }
    // The back end gets the address of the row table here, which is how a later lock can redirect
    // the rows without being passed them.
    if (APIDLLsetVideoMode2(width, height, bits, frameRows, backEndWindow) == 0) {
        debugPrintf("setRendererVideoMode - %s refused %d x %d at %d bits\n", rendererDLLPath, width, height, bits);
        hardwareActive = 0;
        return 0;
    }
    APIDLLsetColorTable16(vgaPalette, paletteTo16);
    updatePaletteLookup();
    hardwareActive = 1;
    // Recorded only after acceptance, so that a refused mode does not change the depth used by
    // locks.
    gBackEndBitsPerPixel = bits;
    return 1;
}

// Leaves the library bound, so a mode can be set again without loading it. A second call does
// nothing because hardwareActive is already 0.
void restoreRendererVideoMode() {
    if (hardwareActive != 0) {
        hardwareActive = 0;
        if (APIDLLrestoreVideoMode != nullptr) {
            APIDLLrestoreVideoMode();
        }
    }
}

int32_t selectRendererCard(const int32_t card) {
    if (rendererBound == 0) {
        return 0;
    }
    // Kept so that a later binding selects the same card again.
    gCardIndex = card;
    APIDLLselectCard(card);
    return 1;
}

// The count is clamped after the call: a reported 20 with room for 10 names becomes min(16, 10) =
// 10. A negative capacity counts as 0, which also keeps the clamp's upper bound from falling below
// its lower one.
int32_t buildRendererCardList(int32_t* const cardCount, char* const nameBuffer, const int32_t nameBufferBytes,
                              const char** const names, const int32_t nameCapacity, void* const table3,
                              const int32_t table3Bytes, void* const table4, const int32_t table4Bytes) {
    if (rendererBound == 0) {
        return 0;
    }
    const int32_t result = APIDLLbuildCardList(cardCount, nameBuffer, nameBufferBytes, names, nameCapacity, table3,
                                               table3Bytes, table4, table4Bytes);
    // The dialog reads as many names as the count says: never more than the table holds.
    if (cardCount != nullptr) {
        *cardCount = std::clamp(*cardCount, 0, std::min(kMaxRendererCards, std::max(nameCapacity, 0)));
    }
    return result;
}

int32_t getRendererTextureInfo(const int32_t value) {
    return APIDLLgetTextureInfo != nullptr ? APIDLLgetTextureInfo(value) : 0;
}

int32_t isRendererInWindowMode(const int32_t value) {
    return APIDLLisInWindowMode != nullptr ? APIDLLisInWindowMode(value) : 0;
}

// Without active hardware, drawing goes to the software rows as they are, so this reports success
// but leaves frameLocked at 0 and the matching unlockFrame does nothing.
int32_t lockFrame() {
    if (hardwareActive == 0) {
        frameLocked = 0;
        return 1;
    }
    return lendBackBuffer(APIDLLlockFrame);
}

int32_t lockFrameForScreenshot() {
    if (APIDLLlockFrameForScreenshot == nullptr) {
        return lockFrame();
    }
    return lendBackBuffer(APIDLLlockFrameForScreenshot);
}

// With forget at 0, frameLocked stays 1 after the unlock. The next presentFrame then knows that
// the picture was drawn in the back buffer and does not copy the software frame over it.
int32_t unlockFrame(const int32_t forget) {
    if (frameLocked == 0) {
        return 0;
    }
    bitsPerPixel = gSavedBitsPerPixel;
    hardwareActive = 1;
    if (forget != 0) {
        frameLocked = 0;
    }
    const int32_t result = APIDLLunlockFrame != nullptr ? APIDLLunlockFrame(1) : 0;
    restoreRows();
    return result;
}

int32_t setDirtyRect(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom) {
    if (APIDLLsetDirtyRect != nullptr) {
        APIDLLsetDirtyRect(left, top, right, bottom);
    }
    return 1;
}

int32_t presentFrame(const int32_t noCopy) {
    if (hardwareActive == 0) {
        return 0;
    }
    // The copy must happen between lending and restoring, while frameRows leads to the back buffer
    // and gSavedRows to the software frame. If the lock is refused, the back buffer is shown
    // without a copy.
    if (noCopy == 0 && frameLocked == 0 && lendBackBuffer(APIDLLlockFrame) != 0) {
        copySoftwareFrame();
        bitsPerPixel = gSavedBitsPerPixel;
        hardwareActive = 1;
        APIDLLunlockFrame(1);
        restoreRows();
    }
    // The mark left by unlockFrame lasts for one present; the next frame is copied again unless it
    // is locked too.
    frameLocked = 0;
    return APIDLLtoggle();
}

// The result of the binding is dropped; after a failure useDirect3D is 0.
int32_t bindRendererToMainWindow() {
    bindRenderer(gMainWindow.window);
    return 1;
}

int32_t setDisplayMode(const int32_t width, const int32_t height, const int32_t bits) {
    gMainWindow.setFullScreenMode(width, height, bits);
    gMainWindow.setResolution(width, height, bits);
    return 1;
}

// The back end refused the mode: drawing goes on in software. A full-screen frame buffer is a plain
// block nothing shows, so the main window makes its own picture again.
void fallBackToSoftware() {
    useDirect3D = 0;
    hardwareActive = 0;
    if (windowModeFlag == 0) {
        gMainWindow.setFullScreenMode(screenWidth, screenHeight, bitsPerPixel);
        gMainWindow.setResolution(screenWidth, screenHeight, bitsPerPixel);
    }
}

void applyDisplayMode() {
    // Set in software mode too, and before the back end is asked. videoSave and videoRestore do
    // nothing until it is 1.
    displayModeSet = 1;
    if (useDirect3D != 0 && setRendererVideoMode(screenWidth, screenHeight, bitsPerPixel, nullptr) == 0) {
        fallBackToSoftware();
    }
}

void releaseDisplayMode() {
    displayModeSet = 0;
    if (useDirect3D != 0) {
        restoreRendererVideoMode();
    }
}

void presentOrInvalidate() {
    if (hardwareActive != 0) {
        presentFrame(0);
    } else if (gMainWindow.window != nullptr) {
        gMainWindow.window->invalidate();
    }
    // Pumped on both paths, since waitTypedKey loops on this function and would otherwise take in
    // no messages.
    pumpMessages();
}

// A back end with its own save export does the whole job. Otherwise the video mode is given up,
// except with the OpenGL library, which keeps its mode, and a full-screen window is minimised.
void videoSave() {
    debugPrint("videoSave\n");
    if (useDirect3D == 0 || displayModeSet == 0) {
        return;
    }
    if (APIDLLvideoSave != nullptr) {
        APIDLLvideoSave();
        hardwareActive = 0;
        return;
    }
    if (!isOpenGLRenderer()) {
        restoreRendererVideoMode();
    }
    if (windowModeFlag == 0 && gMainWindow.window != nullptr) {
        gMainWindow.window->minimise();
    }
}

// Counterpart of videoSave, choosing by the same tests. Without the restore export, the mode given
// up there is set again, and a refusal falls back to software.
void videoRestore() {
    debugPrint("videoRestore\n");
    if (useDirect3D == 0 || displayModeSet == 0) {
        return;
    }
    if (APIDLLvideoRestore != nullptr) {
        APIDLLvideoRestore();
        if (windowModeFlag == 0 && gMainWindow.window != nullptr) {
            gMainWindow.window->raiseAndFocus();
        }
        // Marked active again before the textures are sent to the card.
        hardwareActive = 1;
        reloadTexturesToCard();
        return;
    }
    if (!isOpenGLRenderer() && setRendererVideoMode(screenWidth, screenHeight, bitsPerPixel, nullptr) == 0) {
        fallBackToSoftware();
    }
    if (gMainWindow.window != nullptr) {
        gMainWindow.window->raiseAndFocus();
    }
}

void paintMainWindow() {
    videoPaint2(gMainWindow);
}

// The cursor is hidden after the switch whatever the flag says.
void setMainWindowMode(const int32_t flag) {
    gMainWindow.setWindowMode(flag);
    plat::video::showCursor(false);
}

void releaseVideo() {
    gMainWindow.freeBuffers();
    unbindRenderer();
}
