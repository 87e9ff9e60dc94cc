// The benchmarks' OpenGL back end, opened once, and their white texture.
#include "BenchOpenGL.h"

#include "engine/texture.h"
#include "platform/library.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Opens a window, routes the renderer's DLL name to a shared library loaded here, and binds it.
// The window-mode and renderer flags are saved on opening and put back on closing. A failed open
// leaves them changed, so closeOpenGLBackEnd is what restores them.
plat::library::Handle gOpenGLLibrary = nullptr;
int32_t gSavedWindowModeFlag = 0;
int32_t gSavedUseDirect3D = 0;

void* lookupOpenGL(const char* const exportName) {
    return plat::library::symbol(gOpenGLLibrary, exportName);
}

}  // namespace

bool openOpenGLBackEnd(const int32_t width, const int32_t height) {
    // The last argument 0 keeps a value already set in the environment, so a run can choose
    // another driver from outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("VYX_NONINTERACTIVE", "1", 0);
    gSavedWindowModeFlag = windowModeFlag;
    gSavedUseDirect3D = useDirect3D;
    windowModeFlag = 1;
    useDirect3D = 0;
    if (createMainWindow() == nullptr) {
        return false;
    }
    setDisplayMode(width, height, 32);
    // Loaded once and kept: the driver under it is not made to be unloaded and loaded again.
    if (gOpenGLLibrary == nullptr) {
        gOpenGLLibrary = plat::library::openFile(std::string(VYX_GAME_DIR) + "/libvyxgl.so");
    }
    if (gOpenGLLibrary == nullptr) {
        return false;
    }
    // This name and the one written to rendererDLLPath must match; both have to be in place before
    // bindRenderer.
    plat::library::registerBuiltin("vyxgl.dll", lookupOpenGL);
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", "vyxgl.dll");
    useDirect3D = 1;
    if (bindRenderer(gMainWindow.window) != 1) {
        return false;
    }
    applyDisplayMode();
    return hardwareActive != 0;
}

void closeOpenGLBackEnd() {
    unbindRenderer();
    destroyMainWindow();
    useDirect3D = gSavedUseDirect3D;
    windowModeFlag = gSavedWindowModeFlag;
}

void addWhiteBenchTexture(const char* const name) {
    STextureRef ref{kTextureRefTag, 0, ""};
    std::snprintf(ref.name, sizeof(ref.name), "%s", name);
    // 16 pixels of 4 bytes make the 4 x 4 image; all bits set is white in whatever order the
    // channels lie.
    auto* const pixels = static_cast<uint32_t*>(std::malloc(16 * 4));
    for (int32_t i = 0; i < 16; ++i) {
        pixels[i] = 0xFFFFFFFFu;
    }
    setMemoryTexture32(&ref, 4, reinterpret_cast<uint8_t*>(pixels), false);
}
