// Back ends for tests answering under the renderer table's names, and their binding.
#include "TestRenderers.h"

#include "TestPaths.h"
#include "platform/library.h"
#include "renderers/null/vyxnull.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <cstdio>
#include <set>

namespace {

// Makes test back ends answer under the renderer table's names by registering lookup functions
// with the platform's library layer. The bind helpers register a back end, set the path and flag,
// and then call bindRenderer; resetRendererBinding undoes this between tests. The lookups take
// nothing but an export name, so the withheld names and the library handle they need are file-wide
// state.
std::set<std::string> gMissingExports;
plat::library::Handle gGameFolderLibrary = nullptr;

void* lookupNull(const char* const exportName) {
    return gMissingExports.count(exportName) != 0 ? nullptr : vyxnull::lookup(exportName);
}

void* lookupGameFolder(const char* const exportName) {
    return plat::library::symbol(gGameFolderLibrary, exportName);
}

}  // namespace

void registerNullRenderer(const char* const tableName, const std::vector<std::string>& missingExports) {
    // Replaces the earlier set, also for a name registered before, since both share one lookup; an
    // empty list withholds nothing.
    gMissingExports = std::set<std::string>(missingExports.begin(), missingExports.end());
    plat::library::registerBuiltin(tableName, lookupNull);
}

bool registerGameFolderRenderer(const char* const tableName, const char* const fileName) {
    // The first library that opens is kept, and later calls reuse it whatever file name they give.
    // A failed open leaves the handle null, so the next call tries again.
    if (gGameFolderLibrary == nullptr) {
        gGameFolderLibrary = plat::library::openFile(std::string(VYX_GAME_DIR) + "/" + fileName);
    }
    if (gGameFolderLibrary == nullptr) {
        return false;
    }
    plat::library::registerBuiltin(tableName, lookupGameFolder);
    return true;
}

void unregisterTestRenderers() {
    plat::library::unregisterBuiltin("vyxdx8tl.dll");
    plat::library::unregisterBuiltin("vyxgl.dll");
}

int bindNullRenderer(const std::vector<std::string>& missingExports) {
    vyxnull::reset();
    registerNullRenderer(kDefaultRendererDLLPath, missingExports);
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", kDefaultRendererDLLPath);
    useDirect3D = 1;
    return bindRenderer(nullptr);
}

bool openMainWindowAt(const int32_t width, const int32_t height) {
    windowModeFlag = 1;
    // Stays 0 while the window is made; bindOpenGLRenderer sets it to 1 later.
    useDirect3D = 0;
    if (createMainWindow() == nullptr) {
        return false;
    }
    setDisplayMode(width, height, 32);
    return true;
}

bool bindOpenGLRenderer() {
    if (!registerGameFolderRenderer("vyxgl.dll", "libvyxgl.so")) {
        return false;
    }
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", "vyxgl.dll");
    useDirect3D = 1;
    // Uses the main window's handle, so openMainWindowAt has to come first. Any result other than
    // 1 counts as failure.
    return bindRenderer(gMainWindow.window) == 1;
}

bool bindOpenGLRendererAt(const int32_t width, const int32_t height) {
    if (!bindOpenGLRenderer()) {
        return false;
    }
    setDisplayMode(width, height, 32);
    applyDisplayMode();
    // Success is read from this global, after the mode has been applied.
    if (hardwareActive != 1) {
        return false;
    }
    pumpMessages();
    return true;
}

void resetRendererBinding() {
    // Unbinding comes first, while the table names still answer. The game folder library stays
    // open for the next registration.
    unbindRenderer();
    unregisterTestRenderers();
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", kDefaultRendererDLLPath);
    useDirect3D = 0;
    displayModeSet = 0;
    vyxnull::reset();
}

STextureEntry smallTextureEntry(const int32_t type, const uint32_t flags, std::vector<uint8_t>& pixels,
                                std::vector<uint8_t>& palette, std::vector<uint8_t>& opacity) {
    STextureEntry entry = {};
    entry.type = type;
    entry.width = 4;
    entry.height = 2;
    entry.flags = flags;
    entry.mipLevels = 1;
    // The entry borrows these buffers, so the caller's vectors must outlive it and must not be
    // resized meanwhile.
    entry.pixels = pixels.data();
    entry.palette = palette.data();
    entry.opacity = opacity.data();
    return entry;
}
