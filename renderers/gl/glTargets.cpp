// Render textures, cube maps and the clamping of stage 0 for the OpenGL back end.
//
// A render texture is a 256 x 256 texture with a depth buffer of its own, drawn through a frame
// buffer object; the program's passes number them from 0. A cube map is six such faces in one cube
// texture, each drawn in turn. Both keep the top row first, so that texture coordinates (0, 0)
// name the top left of what the program drew, as they do for its image textures.
//
// A cube face f (0..5: +X, -X, +Y, -Y, +Z, -Z) shows what a camera sees looking along that axis
// with a 90 degree view, its up being +Y for the four side faces, -Z for +Y and +Z for -Y. A
// selected cube texture is looked up by each vertex normal in view space.

#include "renderers/common/backEnd.h"
#include "renderers/gl/glBackEnd.h"

#include <array>
#include <cstdlib>

namespace {

using glbackend::kTargetSize;

constexpr int32_t kRenderTextures = 16;
constexpr int32_t kCubeMaps = 4;
constexpr int32_t kCubeFaces = 6;

// A texture the back end draws into: its frame buffer object, the texture and a depth buffer.
struct STarget {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLuint depth = 0;
};

enum class EPass { none, texture, cube };

struct SCubeStage {
    GLuint texture = 0;
    bool drawing = false;
};

// OpenGL functions only these passes use, from the back end's context.
struct SExtraFunctions {
    decltype(&glGetError) getError = nullptr;
    decltype(&glTexGeni) texGeni = nullptr;
};

struct STargetState {
    std::array<STarget, kRenderTextures> textures;
    std::array<STarget, kCubeMaps> cubes;
    EPass pass = EPass::none;
    SCubeStage cubeStage;
    // Clamp (1) or wrap (0) of u, v and the third coordinate on stage 0.
    int32_t clamp[3] = {};
    SExtraFunctions extra;
};

STargetState gTargets;

const SExtraFunctions* extraFunctions() {
    SExtraFunctions& extra = gTargets.extra;
    plat::RendererHost* const host = glbackend::mainHost();
    if (extra.getError == nullptr && host != nullptr) {
        loadGLFunction(*host, extra.getError, "glGetError");
        loadGLFunction(*host, extra.texGeni, "glTexGeni");
    }
    return extra.getError != nullptr && extra.texGeni != nullptr ? &extra : nullptr;
}

// Empties OpenGL's error flags; true when none was raised.
bool clearErrors() {
    const SExtraFunctions* const extra = extraFunctions();
    if (extra == nullptr) {
        return false;
    }
    bool clean = true;
    for (int32_t i = 0; i < 16 && extra->getError() != GL_NO_ERROR; ++i) {
        clean = false;
    }
    return clean;
}

void releaseTarget(STarget& target) {
    const SGLFunctions& gl = glbackend::gl();
    if (target.framebuffer != 0) {
        gl.deleteFramebuffers(1, &target.framebuffer);
    }
    if (target.depth != 0) {
        gl.deleteRenderbuffers(1, &target.depth);
    }
    if (target.texture != 0) {
        gl.deleteTextures(1, &target.texture);
    }
    target = STarget{};
}

void setSampling(const GLenum kind) {
    const SGLFunctions& gl = glbackend::gl();
    gl.texParameteri(kind, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(kind, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameteri(kind, GL_TEXTURE_MAX_LEVEL, 0);
    gl.texParameteri(kind, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(kind, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.texParameteri(kind, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// Makes the texture (a 2D texture or a cube of six faces), its depth buffer and its frame buffer
// object with the first face attached, cleared to transparent black. False, with nothing made and
// no error left, when the card cannot make it.
bool makeTarget(STarget& target, const bool cube) {
    if (target.framebuffer != 0) {
        return true;
    }
    if (!glbackend::isInitialised() || extraFunctions() == nullptr || kTargetSize > glbackend::maxTextureSize()) {
        return false;
    }
    // Errors raised before are not this texture's.
    clearErrors();
    const SGLFunctions& gl = glbackend::gl();
    const GLenum kind = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glbackend::useUnitZero();
    gl.genTextures(1, &target.texture);
    gl.bindTexture(kind, target.texture);
    const int32_t faces = cube ? kCubeFaces : 1;
    for (int32_t face = 0; face < faces; ++face) {
        const GLenum image = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : GL_TEXTURE_2D;
        gl.texImage2D(image, 0, GL_RGBA8, kTargetSize, kTargetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    setSampling(kind);
    gl.bindTexture(kind, 0);
    glbackend::restoreStageZeroTexture();

    gl.genRenderbuffers(1, &target.depth);
    gl.bindRenderbuffer(GL_RENDERBUFFER, target.depth);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kTargetSize, kTargetSize);
    gl.genFramebuffers(1, &target.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    const GLenum first = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, first, target.texture, 0);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    bool made = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (made) {
        const GLboolean scissor = gl.isEnabled(GL_SCISSOR_TEST);
        gl.disable(GL_SCISSOR_TEST);
        gl.clearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.clearDepth(1.0);
        gl.clearStencil(0);
        for (int32_t face = 0; face < faces; ++face) {
            gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, first + static_cast<GLenum>(face),
                                    target.texture, 0);
            gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        if (scissor == GL_TRUE) {
            gl.enable(GL_SCISSOR_TEST);
        }
    }
    made = clearErrors() && made;
    if (!made) {
        releaseTarget(target);
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, glbackend::surface().framebuffer);
    return made;
}

// A pass needs a frame to come back to, and none while the program holds the frame's rows.
bool canBeginPass() {
    const glbackend::SGLFrame& frame = glbackend::frame();
    return glbackend::isInitialised() && frame.modeSet && !frame.locked;
}

void beginPass(const EPass pass, const GLuint framebuffer) {
    gTargets.pass = pass;
    glbackend::drawInto(glbackend::SGLSurface{framebuffer, kTargetSize, kTargetSize, true});
}

}  // namespace

namespace glbackend {

GLint limitTextureSize(const GLint cardLimit) {
    const char* const limit = std::getenv("VYX_GL_MAX_TEXTURE_SIZE");
    if (limit == nullptr || limit[0] == '\0') {
        return cardLimit;
    }
    const long asked = std::strtol(limit, nullptr, 10);
    return asked > 0 && asked < cardLimit ? static_cast<GLint>(asked) : cardLimit;
}

void applyStageZero(const bool textured) {
    if (!textured) {
        return;
    }
    const SGLFunctions& gl = glbackend::gl();
    SCubeStage& stage = gTargets.cubeStage;
    const SExtraFunctions* const extra = extraFunctions();
    glbackend::useUnitZero();
    if (stage.texture == 0 || extra == nullptr) {
        const int32_t* const clamp = gTargets.clamp;
        const auto mode = [](const int32_t value) { return value != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode(clamp[0]));
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode(clamp[1]));
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, mode(clamp[2]));
        return;
    }
    // The normal in OpenGL's eye space, its z turned back to the program's forward.
    gl.disable(GL_TEXTURE_2D);
    gl.bindTexture(GL_TEXTURE_CUBE_MAP, stage.texture);
    gl.enable(GL_TEXTURE_CUBE_MAP);
    for (const GLenum coordinate : {GL_S, GL_T, GL_R}) {
        extra->texGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
    }
    for (const GLenum generated : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) {
        gl.enable(generated);
    }
    constexpr float kTurnZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    gl.matrixMode(GL_TEXTURE);
    gl.loadMatrixf(kTurnZ);
    gl.matrixMode(GL_MODELVIEW);
    stage.drawing = true;
}

void endStageZero() {
    SCubeStage& stage = gTargets.cubeStage;
    if (!stage.drawing) {
        return;
    }
    const SGLFunctions& gl = glbackend::gl();
    glbackend::useUnitZero();
    for (const GLenum capability : {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) {
        gl.disable(capability);
    }
    gl.bindTexture(GL_TEXTURE_CUBE_MAP, 0);
    gl.matrixMode(GL_TEXTURE);
    gl.loadIdentity();
    gl.matrixMode(GL_MODELVIEW);
    stage.drawing = false;
}

void forgetCubeStage(const int32_t stage) {
    if (stage == 0) {
        gTargets.cubeStage.texture = 0;
    }
}

bool cubeOnStageZero() {
    return gTargets.cubeStage.texture != 0;
}

void endTargetPass() {
    if (gTargets.pass != EPass::none) {
        gTargets.pass = EPass::none;
        glbackend::drawIntoFrame();
    }
}

void releaseTargets() {
    for (STarget& target : gTargets.textures) {
        releaseTarget(target);
    }
    for (STarget& target : gTargets.cubes) {
        releaseTarget(target);
    }
    gTargets = STargetState{};
}

}  // namespace glbackend

VYX_RENDERER_EXPORTS_BEGIN

// Lists and clears go to render texture `target` (0..15) until APIDLLendRenderToTexture; 0 when
// there is no such texture or the card cannot make it, and drawing stays where it was.
VYX_EXPORT int32_t APIDLLbeginRenderToTexture(const int32_t target) {
    if (target < 0 || target >= kRenderTextures || !canBeginPass()) {
        return 0;
    }
    glbackend::endTargetPass();
    STarget& texture = gTargets.textures[static_cast<size_t>(target)];
    if (!makeTarget(texture, false)) {
        return 0;
    }
    beginPass(EPass::texture, texture.framebuffer);
    return 1;
}

VYX_EXPORT void APIDLLendRenderToTexture() {
    if (gTargets.pass == EPass::texture) {
        glbackend::endTargetPass();
    }
}

// Render texture `target` on stage 0, as APIDLLselectTexture selects the program's textures.
VYX_EXPORT int32_t APIDLLselectRenderTexture(const int32_t target) {
    if (target < 0 || target >= kRenderTextures || !glbackend::isInitialised()) {
        return 0;
    }
    STarget& texture = gTargets.textures[static_cast<size_t>(target)];
    if (!makeTarget(texture, false)) {
        return 0;
    }
    glbackend::selectStageTexture(texture.texture, 0);
    glbackend::forgetCubeStage(0);
    return 1;
}

// The whole frame, scaled to render texture `target`.
VYX_EXPORT int32_t APIDLLcopyBackBufferToRenderTexture(const int32_t target) {
    if (target < 0 || target >= kRenderTextures || !canBeginPass()) {
        return 0;
    }
    STarget& texture = gTargets.textures[static_cast<size_t>(target)];
    const bool made = makeTarget(texture, false);
    if (made) {
        const SGLFunctions& gl = glbackend::gl();
        const glbackend::SGLFrame& frame = glbackend::frame();
        const GLboolean scissor = gl.isEnabled(GL_SCISSOR_TEST);
        gl.disable(GL_SCISSOR_TEST);
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, texture.framebuffer);
        // The frame keeps its bottom row first, the texture its top row.
        gl.blitFramebuffer(0, 0, frame.width, frame.height, 0, kTargetSize, kTargetSize, 0, GL_COLOR_BUFFER_BIT,
                           GL_LINEAR);
        if (scissor == GL_TRUE) {
            gl.enable(GL_SCISSOR_TEST);
        }
    }
    glbackend::gl().bindFramebuffer(GL_FRAMEBUFFER, glbackend::surface().framebuffer);
    return made ? 1 : 0;
}

// Lists and clears go to face `face` (0..5) of cube map `cube` (0..3) until
// APIDLLendCubeMapRender; 0 for a cube or face out of range or one the card cannot make.
VYX_EXPORT int32_t APIDLLbeginCubeMapRender(const int32_t cube, const int32_t face) {
    if (cube < 0 || cube >= kCubeMaps || face < 0 || face >= kCubeFaces || !canBeginPass()) {
        return 0;
    }
    glbackend::endTargetPass();
    STarget& target = gTargets.cubes[static_cast<size_t>(cube)];
    if (!makeTarget(target, true)) {
        return 0;
    }
    const SGLFunctions& gl = glbackend::gl();
    gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), target.texture, 0);
    beginPass(EPass::cube, target.framebuffer);
    return 1;
}

VYX_EXPORT void APIDLLendCubeMapRender() {
    if (gTargets.pass == EPass::cube) {
        glbackend::endTargetPass();
    }
}

// Cube map `cube` on stage `stage`; lists look it up by their normals. Stage 0 only.
VYX_EXPORT int32_t APIDLLselectCubeTexture(const int32_t cube, const int32_t stage) {
    if (cube < 0 || cube >= kCubeMaps || stage != 0 || !glbackend::isInitialised() || extraFunctions() == nullptr) {
        return 0;
    }
    STarget& target = gTargets.cubes[static_cast<size_t>(cube)];
    if (!makeTarget(target, true)) {
        return 0;
    }
    gTargets.cubeStage.texture = target.texture;
    return 1;
}

// Clamp (nonzero) or wrap (0) of the texture coordinates u, v and a third on stage 0, for the lists
// that follow.
VYX_EXPORT void APIDLLsetTextureClamp(const int32_t u, const int32_t v, const int32_t third) {
    gTargets.clamp[0] = u;
    gTargets.clamp[1] = v;
    gTargets.clamp[2] = third;
}

VYX_RENDERER_EXPORTS_END

VYX_CHECK_RENDERER_EXPORT(APIDLLbeginRenderToTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLendRenderToTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLselectRenderTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLcopyBackBufferToRenderTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLbeginCubeMapRender)
VYX_CHECK_RENDERER_EXPORT(APIDLLendCubeMapRender)
VYX_CHECK_RENDERER_EXPORT(APIDLLselectCubeTexture)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetTextureClamp)
