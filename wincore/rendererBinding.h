#pragma once
#include "wincore/rendererApi.h"

#include <cstdint>

namespace plat::video {
class Window;
}

// Binding of the rendering back-end library, its video modes, the lending of its back buffer to
// the software drawing layers, showing frames, and the display-mode glue of activation changes.

// Settings: the back end in use, its library (a name of the renderer table), the AGP flag handed
// to it and the 3D card chosen in the set-up dialog.
constexpr int32_t kRendererDLLPathSize = 250;
constexpr const char* kDefaultRendererDLLPath = "vyxdx8tl.dll";
extern int32_t useDirect3D;
extern char rendererDLLPath[kRendererDLLPathSize];
extern int32_t useAGPFlag;
extern int32_t currentBoard;

// Set from the moment the exports are bound until clearRendererBinding.
extern int32_t rendererBound;
// 1 while the back end has a video mode and draws; 0 while drawing goes to a software frame
// buffer, also while the back buffer is lent to the software layers.
extern int32_t hardwareActive;
// Set while the back buffer is lent, and after it until the frame is shown.
extern int32_t frameLocked;
// Set once the front end has set its display mode; the activation glue acts only then.
extern int32_t displayModeSet;

// One pointer per export, null while unbound or when the library lacks the export.
#define VYX_DECLARE_RENDERER_EXPORT(name, required) extern name##Proc* name;
VYX_RENDERER_EXPORTS(VYX_DECLARE_RENDERER_EXPORT)
#undef VYX_DECLARE_RENDERER_EXPORT

// An export is "active" when the back end provides it and draws.
template <typename Proc>
inline bool isActive(Proc* const exportProc) {
    return exportProc != nullptr && hardwareActive != 0;
}

// True for a name of the renderer table ("vyxdx8tl.dll", "vyxgl.dll"), in any letter case.
bool isRendererLibraryName(const char* name);

// Binds the library named by rendererDLLPath and initialises it on the window (null: the window
// given before). 1 on success; 0 otherwise, also while useDirect3D is clear. Only names of the
// renderer table are loaded, from the program's folder; any other name is replaced by the default
// and nothing is loaded.
int32_t bindRenderer(plat::video::Window* window);
// Kills the back end when bound, then clearRendererBinding; returns 1.
int32_t unbindRenderer();
// Frees the library and clears every export, rendererBound and hardwareActive.
void clearRendererBinding();
int32_t isRendererBound();

// Binds first when needed, then sets the back end's video mode (depths below 16 become 16);
// 1 on success.
int32_t setRendererVideoMode(int32_t width, int32_t height, int32_t bitsPerPixel, void* backEndWindow);
void restoreRendererVideoMode();
// Remembers the card and selects it; 0 while unbound.
int32_t selectRendererCard(int32_t card);
// The back end's card list (see APIDLLbuildCardListProc); the count never exceeds the name
// table's capacity nor 16. 0 while unbound.
int32_t buildRendererCardList(int32_t* cardCount, char* nameBuffer, int32_t nameBufferBytes, const char** names,
                              int32_t nameCapacity, void* table3, int32_t table3Bytes, void* table4,
                              int32_t table4Bytes);
int32_t getRendererTextureInfo(int32_t value);
int32_t isRendererInWindowMode(int32_t value);

// Lends the back buffer to the software drawing layers: frameRows point into it and bitsPerPixel is
// the back end's. Succeeds at once when the back end does not draw.
int32_t lockFrame();
int32_t lockFrameForScreenshot();
// Takes the back buffer back; frameRows point at the window's frame buffer again. Without forget
// the frame counts as locked until it is shown.
int32_t unlockFrame(int32_t forget);
int32_t setDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Shows the back end's frame; unless noCopy, a frame drawn in software since the last showing is
// copied into the back buffer first.
int32_t presentFrame(int32_t noCopy);

// bindRenderer with the main window; returns 1.
int32_t bindRendererToMainWindow();
// Records the main window's full-screen mode and applies it; returns 1.
int32_t setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel);
// The front end has set its display mode: the back end takes the screen's size and depth.
void applyDisplayMode();
void releaseDisplayMode();
// Shows the current frame (the back end's, or the main window's own picture), then pumps messages.
void presentOrInvalidate();
// The program goes to the background, or comes back.
void videoSave();
void videoRestore();
void paintMainWindow();
// Switches the main window between window mode (flag set) and full-screen mode; the cursor stays
// hidden.
void setMainWindowMode(int32_t flag);
// Shutdown: the main window's buffers, then the back end.
void releaseVideo();
