#pragma once
#include "renderers/gl/SGLFunctions.h"

#include <cstdint>
#include <vector>

// What the OpenGL back end's source files share: the frame of a window, the surface that lists and
// clears draw into, and the operations of one file that the others call.

namespace glbackend {

// A window's picture: a frame buffer object of the mode's size, shown scaled to the window, and the
// memory its rows are lent from.
struct SGLFrame {
    plat::RendererHost* host = nullptr;
    bool modeSet = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    uint8_t** rows = nullptr;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depthStencil = 0;
    std::vector<uint8_t> lockBuffer;
    bool locked = false;
};

// Where lists and clears go: the selected window's frame, a render texture or a cube face.
// Textures keep their top row first, as the program's texture coordinates read them; the frame
// keeps OpenGL's bottom row first.
struct SGLSurface {
    GLuint framebuffer = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool topRowFirst = false;
};

// The side of render textures and cube faces.
constexpr int32_t kTargetSize = 256;

// vyxgl.cpp
const SGLFunctions& gl();
bool isInitialised();
// The largest texture side the card makes.
GLint maxTextureSize();
// The window the back end was initialised on.
plat::RendererHost* mainHost();
// The selected window's frame.
SGLFrame& frame();
// The window-mode flag the program last gave (-1 before it told).
int32_t windowMode();
// Deletes the frame's frame buffer object and textures.
void releaseFrame(SGLFrame& frame);
// Lists and clears go to the surface from now on; the viewport and the projection follow it.
void drawInto(const SGLSurface& surface);
// Back to the selected window's frame.
void drawIntoFrame();
// The surface lists draw into now, bound again after other work.
const SGLSurface& surface();
// A texture of the back end's own (a render texture) on a stage, as the program's are selected.
void selectStageTexture(GLuint texture, int32_t stage);
// Internal work binds textures on unit 0; the program's stage-0 texture is bound again after it.
void useUnitZero();
void restoreStageZeroTexture();

// glTargets.cpp
// The card's largest texture side, or less where the environment variable VYX_GL_MAX_TEXTURE_SIZE
// asks for a smaller card (tests of what a small card cannot make).
GLint limitTextureSize(GLint cardLimit);
// Stage 0 as a textured list draws it: the clamp or wrap of its texture, or the cube texture
// selected there; and back to plain state after the list.
void applyStageZero(bool textured);
void endStageZero();
// A texture of the program's selected on the stage replaces a cube texture there.
void forgetCubeStage(int32_t stage);
// A cube texture is selected on stage 0: textured lists look it up.
bool cubeOnStageZero();
// Ends a render-texture or cube-face pass still open (a new frame or window is taken).
void endTargetPass();
void releaseTargets();

// glWindows.cpp
// The frame of a back-end window made by APIDLLcreateWindow and selected, null for the main window.
bool selectFrameOf(void* backEndWindow);
void releaseWindows();

}  // namespace glbackend
