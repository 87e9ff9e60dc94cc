#include "wincore/rendererBinding.h"

#include "platform/video.h"
#include "wincore/CWindow.h"
#include "wincore/winrun.h"

int32_t useDirect3D = 0;
int32_t rendererBound = 0;
int32_t hardwareActive = 0;

void* (*APIDLLcreateWindow)(int32_t, int32_t, int32_t, uint8_t**, void*) = nullptr;
void (*APIDLLdestroyWindow)(void*) = nullptr;
void (*APIDLLselectWindow)(void*, uint8_t**) = nullptr;
void (*APIDLLsetColorTable16)(const uint8_t*, const uint16_t*) = nullptr;

int32_t setRendererVideoMode(const int32_t width, const int32_t height, const int32_t bitsPerPixel,
                             void* const backEndWindow) {
    (void)width;
    (void)height;
    (void)bitsPerPixel;
    (void)backEndWindow;
    return 0;
}

void videoSave() {
}

void videoRestore() {
}

void setMainWindowMode(const int32_t flag) {
    gMainWindow.setWindowMode(flag);
    plat::video::showCursor(false);
}

void presentOrInvalidate() {
    if (gMainWindow.window != nullptr) {
        gMainWindow.window->invalidate();
    }
    pumpMessages();
}
