// The OpenGL back end, on the OpenGL context of the program's window (compatibility profile).
// A video mode renders into a frame buffer object of the mode's size, shown scaled to the window;
// 16-bit modes draw at 32 bits and lend their back buffer as 5-6-5 pixels.

#include "renderers/common/backEnd.h"
#include "renderers/gl/SGLFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kMaxStages = 8;

struct SState {
    plat::RendererHost* host = nullptr;
    SRendererInitRecord record = {};
    SGLFunctions gl;
    bool initialised = false;
    int32_t windowMode = -1;  // -1 until the program tells
    int32_t card = 0;
    GLint maxTextureSize = 0;
    int32_t stages = 1;
    GLuint stageTexture[kMaxStages] = {};
    std::vector<GLuint> textures;
    std::vector<uint8_t> converted;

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

    uint8_t palette[768] = {};
    uint16_t paletteTo16[256] = {};
};

SState gState;

// How the lent back buffer's pixels travel: 0x00RRGGBB or 5-6-5.
struct SPixelTransfer {
    GLenum format;
    GLenum type;
    size_t bytes;
};

SPixelTransfer transferOf(const int32_t bits) {
    return bits == 16 ? SPixelTransfer{GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2} : SPixelTransfer{GL_BGRA, GL_UNSIGNED_BYTE, 4};
}

void setPixelStore(const GLenum alignment, const GLenum rowLength, const GLenum skipRows, const GLenum skipPixels) {
    const SGLFunctions& gl = gState.gl;
    gl.pixelStorei(alignment, 1);
    gl.pixelStorei(rowLength, 0);
    gl.pixelStorei(skipRows, 0);
    gl.pixelStorei(skipPixels, 0);
}

// Internal work binds textures on unit 0; the program's stage-0 texture is bound again after it.
void useUnitZero() {
    if (gState.gl.activeTexture != nullptr) {
        gState.gl.activeTexture(GL_TEXTURE0);
    }
}

void restoreStageZeroTexture() {
    useUnitZero();
    gState.gl.bindTexture(GL_TEXTURE_2D, gState.stageTexture[0]);
}

void releaseFramebuffer() {
    const SGLFunctions& gl = gState.gl;
    if (gState.framebuffer != 0) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.deleteFramebuffers(1, &gState.framebuffer);
    }
    if (gState.depthStencil != 0) {
        gl.deleteRenderbuffers(1, &gState.depthStencil);
    }
    if (gState.colour != 0) {
        gl.deleteTextures(1, &gState.colour);
    }
    gState.framebuffer = 0;
    gState.depthStencil = 0;
    gState.colour = 0;
}

// The mode's frame: a colour texture and a depth and stencil buffer (depth alone where the pair
// cannot be had).
bool createFramebuffer(const int32_t width, const int32_t height) {
    const SGLFunctions& gl = gState.gl;
    releaseFramebuffer();
    useUnitZero();
    gl.genTextures(1, &gState.colour);
    gl.bindTexture(GL_TEXTURE_2D, gState.colour);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    restoreStageZeroTexture();

    gl.genFramebuffers(1, &gState.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, gState.framebuffer);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gState.colour, 0);
    gl.genRenderbuffers(1, &gState.depthStencil);
    gl.bindRenderbuffer(GL_RENDERBUFFER, gState.depthStencil);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gState.depthStencil);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gState.depthStencil);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gState.depthStencil);
    }
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        releaseFramebuffer();
        return false;
    }
    return true;
}

// Texels of one level as red, green, blue, alpha bytes; false for a format this back end lacks.
bool convertTexels(const STextureEntry& entry, const size_t first, const size_t count, std::vector<uint8_t>& out) {
    const bool paletted = entry.type == kTextureTypePaletted || entry.type == kTextureTypeOpacityMap ||
                          entry.type == kTextureTypePalette32;
    if ((paletted && entry.palette == nullptr) ||
        (entry.type == kTextureTypeOpacityMap && entry.opacity == nullptr) ||
        (!paletted && entry.type != kTextureTypeTrueColour)) {
        return false;
    }
    out.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t texel = first + i;
        uint8_t* const rgba = &out[i * 4];
        if (entry.type == kTextureTypeTrueColour) {
            const uint8_t* const bgra = entry.pixels + texel * 4;
            rgba[0] = bgra[2];
            rgba[1] = bgra[1];
            rgba[2] = bgra[0];
            rgba[3] = (entry.flags & kTextureFlagIgnoreAlpha) != 0 ? 255 : bgra[3];
            continue;
        }
        const uint8_t index = entry.pixels[texel];
        std::memcpy(rgba, entry.palette + index * 3, 3);
        if (entry.type == kTextureTypeOpacityMap) {
            rgba[3] = entry.opacity[texel];
        } else if (entry.type == kTextureTypePalette32) {
            rgba[3] = entry.palette[768 + index];
        } else {
            rgba[3] = 255;
        }
    }
    return true;
}

void releaseState() {
    if (gState.initialised) {
        releaseFramebuffer();
        if (!gState.textures.empty()) {
            gState.gl.deleteTextures(static_cast<GLsizei>(gState.textures.size()), gState.textures.data());
        }
        gState.host->restoreDesktop();
    }
    gState = SState{};
}

}  // namespace

VYX_RENDERER_EXPORTS_BEGIN

VYX_EXPORT int32_t APIDLLinit(plat::RendererHost* const window, SRendererInitRecord* const record) {
    releaseState();
    if (window == nullptr || record == nullptr || !window->makeGLContext()) {
        return 0;
    }
    SGLFunctions gl;
    if (!gl.load(*window) || !gl.loadFramebuffers(*window)) {
        return 0;
    }
    gState.host = window;
    gState.record = *record;
    gState.gl = gl;
    gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &gState.maxTextureSize);
    if (gl.activeTexture != nullptr) {
        GLint units = 1;
        gl.getIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        gState.stages = std::clamp<int32_t>(units, 1, kMaxStages);
    }
    gState.initialised = true;
    return 1;
}

VYX_EXPORT void APIDLLkill() {
    releaseState();
}

VYX_EXPORT int32_t APIDLLtoggle() {
    if (!gState.modeSet) {
        return 0;
    }
    const SGLFunctions& gl = gState.gl;
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    gState.host->drawableSize(drawableWidth, drawableHeight);
    if (drawableWidth <= 0 || drawableHeight <= 0) {
        return 0;
    }
    const plat::FrameArea area = plat::fitFrame(drawableWidth, drawableHeight, gState.width, gState.height);
    const GLboolean scissor = gl.isEnabled(GL_SCISSOR_TEST);
    gl.disable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, gState.framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.clear(GL_COLOR_BUFFER_BIT);
    const bool sameSize = area.width == gState.width && area.height == gState.height;
    gl.blitFramebuffer(0, 0, gState.width, gState.height, area.x, drawableHeight - area.y - area.height,
                       area.x + area.width, drawableHeight - area.y, GL_COLOR_BUFFER_BIT,
                       sameSize ? GL_NEAREST : GL_LINEAR);
    gState.host->swap();
    gl.bindFramebuffer(GL_FRAMEBUFFER, gState.framebuffer);
    if (scissor == GL_TRUE) {
        gl.enable(GL_SCISSOR_TEST);
    }
    return 1;
}

VYX_EXPORT void APIDLLsetWindowMode(const int32_t windowModeFlag) {
    gState.windowMode = windowModeFlag;
}

VYX_EXPORT int32_t APIDLLsetVideoMode2(const int32_t width, const int32_t height, const int32_t bitsPerPixel,
                                       uint8_t** const rows, void* const backEndWindow) {
    (void)backEndWindow;
    if (!gState.initialised || rows == nullptr || width <= 0 || height <= 0 || width > gState.maxTextureSize ||
        height > gState.maxTextureSize || (bitsPerPixel != 16 && bitsPerPixel != 32)) {
        return 0;
    }
    gState.modeSet = false;
    gState.locked = false;
    if (!createFramebuffer(width, height)) {
        return 0;
    }
    gState.width = width;
    gState.height = height;
    gState.bits = bitsPerPixel;
    gState.rows = rows;
    gState.lockBuffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * transferOf(bitsPerPixel).bytes,
                             0);
    gState.modeSet = true;
    backend::reportPixelFormat(gState.record, bitsPerPixel);
    if (gState.windowMode >= 0) {
        gState.host->setFullscreen(gState.windowMode == 0);
    }

    const SGLFunctions& gl = gState.gl;
    gl.viewport(0, 0, width, height);
    gl.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.clearDepth(1.0);
    gl.clearStencil(0);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return 1;
}

VYX_EXPORT void APIDLLrestoreVideoMode() {
    if (!gState.initialised) {
        return;
    }
    // The frame and its lent buffer stay until the next mode: the program's rows may still point there.
    gState.modeSet = false;
    gState.locked = false;
    gState.gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gState.host->restoreDesktop();
}

VYX_EXPORT void APIDLLbeginScene() {
    if (gState.modeSet) {
        gState.gl.bindFramebuffer(GL_FRAMEBUFFER, gState.framebuffer);
    }
}

VYX_EXPORT void APIDLLendScene() {
}

VYX_EXPORT int32_t APIDLLlockFrame() {
    if (!gState.modeSet || gState.locked) {
        return 0;
    }
    const SGLFunctions& gl = gState.gl;
    const SPixelTransfer transfer = transferOf(gState.bits);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, gState.framebuffer);
    setPixelStore(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS);
    gl.readPixels(0, 0, gState.width, gState.height, transfer.format, transfer.type, gState.lockBuffer.data());
    gl.bindFramebuffer(GL_FRAMEBUFFER, gState.framebuffer);
    // OpenGL keeps the bottom row first.
    const size_t pitch = static_cast<size_t>(gState.width) * transfer.bytes;
    for (int32_t y = 0; y < gState.height; ++y) {
        gState.rows[y] = gState.lockBuffer.data() + static_cast<size_t>(gState.height - 1 - y) * pitch;
    }
    gState.locked = true;
    return 1;
}

VYX_EXPORT int32_t APIDLLunlockFrame(const int32_t flag) {
    (void)flag;
    if (!gState.locked) {
        return 0;
    }
    const SGLFunctions& gl = gState.gl;
    const SPixelTransfer transfer = transferOf(gState.bits);
    useUnitZero();
    gl.bindTexture(GL_TEXTURE_2D, gState.colour);
    setPixelStore(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gState.width, gState.height, transfer.format, transfer.type,
                     gState.lockBuffer.data());
    restoreStageZeroTexture();
    gState.locked = false;
    return 1;
}

VYX_EXPORT uintptr_t APIDLLallocateTexture(STextureEntry* const entry) {
    if (!gState.initialised || entry == nullptr) {
        return 0;
    }
    GLuint texture = 0;
    gState.gl.genTextures(1, &texture);
    if (texture != 0) {
        gState.textures.push_back(texture);
    }
    return texture;
}

VYX_EXPORT void APIDLLselectTexture(const uintptr_t texture, const int32_t stage) {
    if (!gState.initialised || stage < 0 || stage >= gState.stages) {
        return;
    }
    const SGLFunctions& gl = gState.gl;
    if (gl.activeTexture != nullptr) {
        gl.activeTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    }
    gl.bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    gState.stageTexture[stage] = static_cast<GLuint>(texture);
    useUnitZero();
}

VYX_EXPORT void APIDLLuploadTexture(const uintptr_t texture, STextureEntry* const entry) {
    if (!gState.initialised || texture == 0 || entry == nullptr || entry->pixels == nullptr || entry->width <= 0 ||
        entry->height <= 0 || entry->width > gState.maxTextureSize || entry->height > gState.maxTextureSize) {
        return;
    }
    const SGLFunctions& gl = gState.gl;
    useUnitZero();
    gl.bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    setPixelStore(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS);
    size_t first = 0;
    int32_t levels = 0;
    for (int32_t level = 0; level <= entry->mipLevels; ++level) {
        const int32_t width = entry->width >> level;
        const int32_t height = entry->height >> level;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (count == 0 || !convertTexels(*entry, first, count, gState.converted)) {
            break;
        }
        gl.texImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      gState.converted.data());
        first += count;
        ++levels;
    }
    if (levels > 0) {
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    restoreStageZeroTexture();
}

VYX_EXPORT void APIDLLfreeTexture(const uintptr_t texture) {
    if (!gState.initialised || texture == 0) {
        return;
    }
    const GLuint name = static_cast<GLuint>(texture);
    gState.gl.deleteTextures(1, &name);
    gState.textures.erase(std::remove(gState.textures.begin(), gState.textures.end(), name), gState.textures.end());
    for (GLuint& selected : gState.stageTexture) {
        if (selected == name) {
            selected = 0;
        }
    }
}

// Drops every card texture the program still holds; it allocates and uploads again afterwards.
VYX_EXPORT void APIDLLresetTextureCache() {
    if (!gState.initialised) {
        return;
    }
    if (!gState.textures.empty()) {
        gState.gl.deleteTextures(static_cast<GLsizei>(gState.textures.size()), gState.textures.data());
        gState.textures.clear();
    }
    for (GLuint& selected : gState.stageTexture) {
        selected = 0;
    }
}

VYX_EXPORT void APIDLLclear(const int32_t flags, const uint32_t colour) {
    if (!gState.modeSet) {
        return;
    }
    const SGLFunctions& gl = gState.gl;
    GLbitfield buffers = 0;
    if ((flags & kRendererClearColour) != 0) {
        constexpr float kScale = 1.0f / 255.0f;
        gl.clearColor(static_cast<float>((colour >> 16) & 255) * kScale, static_cast<float>((colour >> 8) & 255) * kScale,
                      static_cast<float>(colour & 255) * kScale, static_cast<float>(colour >> 24) * kScale);
        buffers |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kRendererClearDepth) != 0) {
        gl.clearDepth(1.0);
        gl.clearStencil(0);
        buffers |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (buffers != 0) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, gState.framebuffer);
        gl.clear(buffers);
    }
}

VYX_EXPORT void APIDLLsetColorTable16(const uint8_t* const palette, const uint16_t* const paletteTo16) {
    if (palette != nullptr) {
        std::memcpy(gState.palette, palette, sizeof(gState.palette));
    }
    if (paletteTo16 != nullptr) {
        std::memcpy(gState.paletteTo16, paletteTo16, sizeof(gState.paletteTo16));
    }
}

VYX_EXPORT void APIDLLselectCard(const int32_t card) {
    gState.card = card;
}

// One card: the OpenGL renderer of the window's context.
VYX_EXPORT int32_t APIDLLbuildCardList(int32_t* const cardCount, char* const nameBuffer,
                                       const int32_t nameBufferBytes, const char** const names,
                                       const int32_t nameCapacity, void* const table3, const int32_t table3Bytes,
                                       void* const table4, const int32_t table4Bytes) {
    if (cardCount == nullptr) {
        return 0;
    }
    *cardCount = 0;
    if (table3 != nullptr && table3Bytes > 0) {
        std::memset(table3, 0, static_cast<size_t>(table3Bytes));
    }
    if (table4 != nullptr && table4Bytes > 0) {
        std::memset(table4, 0, static_cast<size_t>(table4Bytes));
    }
    if (!gState.initialised || nameBuffer == nullptr || nameBufferBytes <= 0 || names == nullptr ||
        nameCapacity <= 0) {
        return 1;
    }
    const GLubyte* const renderer = gState.gl.getString(GL_RENDERER);
    std::snprintf(nameBuffer, static_cast<size_t>(nameBufferBytes), "%s",
                  renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "OpenGL");
    names[0] = nameBuffer;
    *cardCount = 1;
    return 1;
}

// 0: the largest texture side; 1: the texture stages.
VYX_EXPORT int32_t APIDLLgetTextureInfo(const int32_t value) {
    if (value == 0) {
        return gState.maxTextureSize;
    }
    return value == 1 ? gState.stages : 0;
}

VYX_RENDERER_EXPORTS_END

VYX_CHECK_RENDERER_EXPORT(APIDLLinit)
VYX_CHECK_RENDERER_EXPORT(APIDLLkill)
VYX_CHECK_RENDERER_EXPORT(APIDLLtoggle)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetWindowMode)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetVideoMode2)
VYX_CHECK_RENDERER_EXPORT(APIDLLrestoreVideoMode)
VYX_CHECK_RENDERER_EXPORT(APIDLLbeginScene)
VYX_CHECK_RENDERER_EXPORT(APIDLLendScene)
VYX_CHECK_RENDERER_EXPORT(APIDLLlockFrame)
VYX_CHECK_RENDERER_EXPORT(APIDLLunlockFrame)
VYX_CHECK_RENDERER_EXPORT(APIDLLallocateTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLselectTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLuploadTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLfreeTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLclear)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetColorTable16)
VYX_CHECK_RENDERER_EXPORT(APIDLLselectCard)
VYX_CHECK_RENDERER_EXPORT(APIDLLbuildCardList)
VYX_CHECK_RENDERER_EXPORT(APIDLLgetTextureInfo)
VYX_CHECK_RENDERER_EXPORT(APIDLLresetTextureCache)
