// The OpenGL back end, on the OpenGL context of the program's window (compatibility profile).
// A video mode renders into a frame buffer object of the mode's size, shown scaled to the window;
// 16-bit modes draw at 32 bits and lend their back buffer as 5-6-5 pixels.
//
// The program's view space has z forward and its screen y down; the frame buffer object keeps
// OpenGL's bottom row first and is shown that way up, so screen rows are OpenGL rows counted from
// the top. The model-view matrix is the layer's unscaled view matrix with z turned toward -z, and
// the projection carries the layer's projX and projY, so that eye space stays orthonormal for
// fixed-function lighting and fog.

#include "engine/SMatrixStackEntry.h"
#include "engine/SWorkVertex.h"
#include "engine/boneSkinning.h"
#include "renderers/common/backEnd.h"
#include "renderers/gl/SGLFunctions.h"
#include "renderers/gl/glBackEnd.h"
#include "renderers/gl/glShading.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMaxStages = 8;
constexpr int32_t kLights = 3;

// The drawing state the program handed over; the lists draw with it.
struct SDrawState {
    float viewport[6] = {};  // left, top, right, bottom, near, far
    SMatrixStackEntry transform = {};
    float projX = 1.0f;
    float projY = 1.0f;
    float objectToWorld[16] = {};
    float objectToLight[16] = {};
    float lightProjector[2] = {};
    float lightConstants[4] = {1.0f, 1.0f, 0.0f, 1.0f};  // three constants, then the alpha
    float lightColours[kLights][3] = {{1.0f, 1.0f, 1.0f}, {}, {}};
    float ambient[3] = {0.5f, 0.5f, 0.5f};
    int32_t lighting = 1;
    int32_t omniLightValues[2] = {};
    int32_t culling = 0;
    float fog[5] = {0.0f, 0.0f, 0.0f, 0.0f, 1600.0f};  // red, green, blue, start, end
    int32_t alphaRef = 0;
    int32_t srcBlend = 0;
    int32_t destBlend = 0;
    float gloss = 0.0f;
    int32_t stencilEnable = 0;
    int32_t stencilPass = 0;
    int32_t stencilFunc = 0;
    int32_t multiTextureBlend = 0;
};

// The scissor a projected list is held to: on or off, and the rectangle last set.
struct SScissorState {
    bool on = false;
    GLint box[4] = {};
};

// A vertex of the lists that do not arrive as model vertices with normals: a homogeneous position,
// the colour as red, green, blue, alpha 0..1, and the texture coordinates.
struct SPreparedVertex {
    float position[4];
    float colour[4];
    float uv[2];
};

// A vertex buffer: the program's vertices as handed over, kept by the back end and drawn from
// memory by the lists' drawing. Bone buffers are skinned from the copy at each draw.
struct SGLVertexBuffer {
    std::vector<uint8_t> data;
    int32_t count = 0;
    int32_t vertexSize = 0;
};

// An optimized mesh: its vertices and triangles as they were when it was made.
struct SGLMesh {
    std::vector<SVertex> vertices;
    std::vector<uint16_t> indices;
    int32_t triangles = 0;
};

struct SState {
    plat::RendererHost* host = nullptr;
    SRendererInitRecord record = {};
    SGLFunctions gl;
    bool initialised = false;
    int32_t windowMode = -1;  // -1 until the program tells
    GLint maxTextureSize = 0;
    // The card's name, read while the context is current.
    std::string cardName;
    int32_t stages = 1;
    GLuint stageTexture[kMaxStages] = {};
    std::vector<GLuint> textures;
    // The textures whose every texel is opaque white: lists draw them as untextured, which gives
    // the same colours without a texel fetch per pixel.
    std::vector<GLuint> whiteTextures;
    std::vector<uint8_t> converted;

    // The selected window's frame, and where lists and clears go now.
    glbackend::SGLFrame frame;
    glbackend::SGLSurface surface;

    SDrawState draw;
    SScissorState scissor;

    // Working room of the lists, kept between them.
    std::vector<SPreparedVertex> prepared;
    std::vector<uint16_t> keptIndices;
    std::vector<SVertex> skinned;

    std::map<uintptr_t, SGLVertexBuffer> vertexBuffers;
    uintptr_t nextVertexBuffer = 1;
    std::map<uintptr_t, SGLMesh> meshes;
    uintptr_t nextMesh = 1;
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

void forgetWhiteTexture(const GLuint texture) {
    std::vector<GLuint>& white = gState.whiteTextures;
    white.erase(std::remove(white.begin(), white.end(), texture), white.end());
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

void releaseFramebuffer(glbackend::SGLFrame& frame) {
    const SGLFunctions& gl = gState.gl;
    if (frame.framebuffer != 0) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.deleteFramebuffers(1, &frame.framebuffer);
    }
    if (frame.depthStencil != 0) {
        gl.deleteRenderbuffers(1, &frame.depthStencil);
    }
    if (frame.colour != 0) {
        gl.deleteTextures(1, &frame.colour);
    }
    frame.framebuffer = 0;
    frame.depthStencil = 0;
    frame.colour = 0;
}

// The mode's frame: a colour texture and a depth and stencil buffer (depth alone where the pair
// cannot be had).
bool createFramebuffer(glbackend::SGLFrame& frame, const int32_t width, const int32_t height) {
    const SGLFunctions& gl = gState.gl;
    releaseFramebuffer(frame);
    useUnitZero();
    gl.genTextures(1, &frame.colour);
    gl.bindTexture(GL_TEXTURE_2D, frame.colour);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    restoreStageZeroTexture();

    gl.genFramebuffers(1, &frame.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame.colour, 0);
    gl.genRenderbuffers(1, &frame.depthStencil);
    gl.bindRenderbuffer(GL_RENDERBUFFER, frame.depthStencil);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frame.depthStencil);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frame.depthStencil);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frame.depthStencil);
    }
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        releaseFramebuffer(frame);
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

// A viewport value as a whole pixel inside 0..limit.
GLint pixelWithin(const float value, const int32_t limit) {
    if (!(value > 0.0f)) {
        return 0;
    }
    return value < static_cast<float>(limit) ? static_cast<GLint>(value) : limit;
}

// The viewport's rectangle in OpenGL window coordinates of the surface (bottom row 0, or top row 0
// on a texture).
struct SGLRect {
    GLint x;
    GLint y;
    GLsizei width;
    GLsizei height;
};

SGLRect viewportRect() {
    const float* const viewport = gState.draw.viewport;
    const glbackend::SGLSurface& surface = gState.surface;
    const GLint left = pixelWithin(viewport[0], surface.width);
    const GLint top = pixelWithin(viewport[1], surface.height);
    const GLint right = std::max(pixelWithin(viewport[2], surface.width), left);
    const GLint bottom = std::max(pixelWithin(viewport[3], surface.height), top);
    return SGLRect{left, surface.topRowFirst ? top : surface.height - bottom, right - left, bottom - top};
}

// Eye z from the near to the far depth becomes -1..1; x and y take the projection factors; w is
// the view depth.
void applyProjection() {
    const SGLFunctions& gl = gState.gl;
    const SDrawState& draw = gState.draw;
    const float nearDepth = draw.viewport[4];
    const float farDepth = draw.viewport[5] > nearDepth ? draw.viewport[5] : nearDepth + 1.0f;
    float projection[16] = {};
    projection[0] = draw.projX;
    // On a texture the screen's top row is OpenGL's row 0.
    projection[5] = gState.surface.topRowFirst ? -draw.projY : draw.projY;
    projection[10] = -(farDepth + nearDepth) / (farDepth - nearDepth);
    projection[11] = -1.0f;
    projection[14] = -2.0f * farDepth * nearDepth / (farDepth - nearDepth);
    gl.matrixMode(GL_PROJECTION);
    gl.loadMatrixf(projection);
    gl.matrixMode(GL_MODELVIEW);
}

void applyViewport() {
    const SGLRect rect = viewportRect();
    gState.gl.viewport(rect.x, rect.y, rect.width, rect.height);
    applyProjection();
}

// A light's colour scaled by its intensity, the length of its vector in the current entry.
void applyLightColour(const int32_t light) {
    const SDrawState& draw = gState.draw;
    const float* const vector = draw.transform.lights[light];
    const float intensity = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
    const float diffuse[4] = {draw.lightColours[light][0] * intensity, draw.lightColours[light][1] * intensity,
                              draw.lightColours[light][2] * intensity, 1.0f};
    gState.gl.lightfv(GL_LIGHT0 + static_cast<GLenum>(light), GL_DIFFUSE, diffuse);
    gState.gl.lightfv(GL_LIGHT0 + static_cast<GLenum>(light), GL_SPECULAR, diffuse);
}

// The model-view matrix of the current entry, and the lights given in its model coordinates: each
// vector is the direction the light travels, so the light stands the other way.
void applyTransform() {
    const SGLFunctions& gl = gState.gl;
    const SDrawState& draw = gState.draw;
    float modelView[16];
    std::copy(draw.transform.unscaled, draw.transform.unscaled + 16, modelView);
    for (const int element : {2, 6, 10, 14}) {
        modelView[element] = -modelView[element];
    }
    gl.matrixMode(GL_MODELVIEW);
    gl.loadMatrixf(modelView);
    bool on[kLights] = {};
    for (int32_t light = 0; light < kLights; ++light) {
        const float* const vector = draw.transform.lights[light];
        const GLenum name = GL_LIGHT0 + static_cast<GLenum>(light);
        if (vector[0] == 0.0f && vector[1] == 0.0f && vector[2] == 0.0f) {
            gl.disable(name);
            continue;
        }
        const float position[4] = {-vector[0], -vector[1], -vector[2], 0.0f};
        gl.lightfv(name, GL_POSITION, position);
        applyLightColour(light);
        gl.enable(name);
        on[light] = true;
    }
    glshading::setLightsOn(on);
    applyProjection();
}

void applyMaterial() {
    const float colour[4] = {1.0f, 1.0f, 1.0f, gState.draw.lightConstants[3]};
    gState.gl.materialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
}

void applyAmbient() {
    const float* const ambient = gState.draw.ambient;
    const float colour[4] = {ambient[0], ambient[1], ambient[2], 1.0f};
    gState.gl.lightModelfv(GL_LIGHT_MODEL_AMBIENT, colour);
}

// Mode 0 keeps the triangles that run clockwise as seen on the screen: they are the front faces.
// Mode 1 keeps the others, 2 all. A surface kept top row first turns the screen over.
void applyCulling() {
    const SGLFunctions& gl = gState.gl;
    gl.frontFace(gState.surface.topRowFirst ? GL_CCW : GL_CW);
    if (gState.draw.culling == 2) {
        gl.disable(GL_CULL_FACE);
        return;
    }
    gl.cullFace(gState.draw.culling == 1 ? GL_FRONT : GL_BACK);
    gl.enable(GL_CULL_FACE);
}

void applyFog() {
    const SGLFunctions& gl = gState.gl;
    const float* const fog = gState.draw.fog;
    const float colour[4] = {fog[0], fog[1], fog[2], 1.0f};
    // An end on the start makes the fog a step there.
    const float end = fog[4] > fog[3] ? fog[4] : fog[3] + 1.0e-3f;
    gl.fogi(GL_FOG_MODE, GL_LINEAR);
    gl.fogfv(GL_FOG_COLOR, colour);
    gl.fogf(GL_FOG_START, fog[3]);
    gl.fogf(GL_FOG_END, end);
}

void applyAlphaTest() {
    const SGLFunctions& gl = gState.gl;
    const int32_t reference = std::clamp(gState.draw.alphaRef, 0, 255);
    gl.alphaFunc(GL_GEQUAL, static_cast<float>(reference) / 255.0f);
    if (reference > 0) {
        gl.enable(GL_ALPHA_TEST);
    } else {
        gl.disable(GL_ALPHA_TEST);
    }
}

// Destination blend modes, as the software spans combine: 1 adds the source weighted by its
// alpha, 2 multiplies by the source, 3 keeps the frame weighted by the inverse source colour, 5
// darkens the frame by the source colour (by its opacity where the shading program draws); any
// other mode blends by the source alpha. Source blend 1 takes the source whole instead of weighted
// by its alpha.
void applyBlend() {
    GLenum source = gState.draw.srcBlend == 1 ? GL_ONE : GL_SRC_ALPHA;
    GLenum destination = GL_ONE_MINUS_SRC_ALPHA;
    switch (gState.draw.destBlend) {
    case 1:
        destination = GL_ONE;
        break;
    case 2:
        source = GL_DST_COLOR;
        destination = GL_ZERO;
        break;
    case 3:
        destination = GL_ONE_MINUS_SRC_COLOR;
        break;
    case 5:
        source = GL_ZERO;
        destination = GL_SRC_COLOR;
        break;
    default:
        break;
    }
    gState.gl.blendFunc(source, destination);
}

// Stencil values are Direct3D's comparison (1 never, 2 less, 3 equal, 4 less or equal, 5 greater,
// 6 not equal, 7 greater or equal, 8 always) and operation (1 keep, 2 zero, 3 replace, 4 increment
// clamped, 5 decrement clamped, 6 invert, 7 increment wrapping, 8 decrement wrapping) numbers,
// against the reference 1. OpenGL's GL_INCR and GL_DECR are the clamped ones.
GLenum stencilComparison(const int32_t value) {
    constexpr GLenum kComparisons[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value >= 1 && value <= 8 ? kComparisons[value - 1] : GL_ALWAYS;
}

GLenum stencilOperation(const int32_t value) {
    constexpr GLenum kOperations[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                       GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return value >= 1 && value <= 8 ? kOperations[value - 1] : GL_KEEP;
}

void applyStencil() {
    const SGLFunctions& gl = gState.gl;
    const SDrawState& draw = gState.draw;
    gl.stencilFunc(stencilComparison(draw.stencilFunc), 1, 0xFF);
    gl.stencilOp(GL_KEEP, GL_KEEP, stencilOperation(draw.stencilPass));
    if (draw.stencilEnable != 0) {
        gl.enable(GL_STENCIL_TEST);
    } else {
        gl.disable(GL_STENCIL_TEST);
    }
}

// Everything the program set, on the context's state (a new mode or a new context).
void applyDrawState() {
    applyViewport();
    applyTransform();
    applyMaterial();
    applyAmbient();
    applyCulling();
    applyFog();
    applyAlphaTest();
    applyBlend();
    applyStencil();
    gState.gl.depthFunc(GL_LEQUAL);
}


// Render-flag bits the lists honour.
constexpr int32_t kFlagTextured = 0x001;
constexpr int32_t kFlagFog = 0x008;
constexpr int32_t kFlagBlended = 0x020;
constexpr int32_t kFlagDepthTest = 0x040;
constexpr int32_t kFlagDepthWrite = 0x080;
// A flags word of exactly this writes depth and no colour.
constexpr int32_t kFlagsDepthOnly = 0x080;
constexpr float kByteToUnit = 1.0f / 255.0f;

bool canDraw() {
    return gState.frame.modeSet && !gState.frame.locked;
}

// The triangles whose three indices name vertices of the list; the others are dropped, so that
// nothing is read past the vertices. kept gets their number.
const uint16_t* checkedIndices(const uint16_t* const indices, const int32_t triangles, const int32_t count,
                               int32_t& kept) {
    kept = 0;
    if (indices == nullptr || triangles <= 0 || count <= 0) {
        return nullptr;
    }
    if (triangleIndicesWithin(indices, triangles, count)) {
        kept = triangles;
        return indices;
    }
    std::vector<uint16_t>& out = gState.keptIndices;
    out.clear();
    for (int32_t t = 0; t < triangles; ++t) {
        const uint16_t* const triangle = indices + static_cast<size_t>(t) * 3;
        if (triangle[0] < count && triangle[1] < count && triangle[2] < count) {
            out.insert(out.end(), triangle, triangle + 3);
        }
    }
    kept = static_cast<int32_t>(out.size() / 3);
    return out.data();
}

void setEnabled(const GLenum capability, const bool enabled) {
    if (enabled) {
        gState.gl.enable(capability);
    } else {
        gState.gl.disable(capability);
    }
}

// A textured list over an all-white stage-0 texture draws as untextured; a cube texture on stage 0
// is looked up instead of the stage's own.
bool stageZeroWhite() {
    const std::vector<GLuint>& white = gState.whiteTextures;
    const GLuint texture = gState.stageTexture[0];
    return texture != 0 && !glbackend::cubeOnStageZero() &&
           std::find(white.begin(), white.end(), texture) != white.end();
}

int32_t textureFlags(const int32_t flags) {
    return (flags & kFlagTextured) != 0 && stageZeroWhite() ? flags & ~kFlagTextured : flags;
}

// The state a list's flags ask for: texture on stage 0, blending, depth test and write, fog, and
// the back end's own lighting for lists of model vertices with normals.
void applyListFlags(const int32_t flags, const bool lit, const bool screenSpace) {
    const SGLFunctions& gl = gState.gl;
    useUnitZero();
    const int32_t textured = textureFlags(flags) & kFlagTextured;
    setEnabled(GL_TEXTURE_2D, textured != 0 && gState.stageTexture[0] != 0);
    setEnabled(GL_BLEND, (flags & kFlagBlended) != 0);
    const bool test = (flags & kFlagDepthTest) != 0;
    const bool write = (flags & kFlagDepthWrite) != 0;
    // OpenGL writes depth only where its test runs: a write without a test always passes.
    setEnabled(GL_DEPTH_TEST, test || write);
    gl.depthFunc(test ? GL_LEQUAL : GL_ALWAYS);
    gl.depthMask(write ? GL_TRUE : GL_FALSE);
    const GLboolean colour = flags == kFlagsDepthOnly ? GL_FALSE : GL_TRUE;
    gl.colorMask(colour, colour, colour, colour);
    setEnabled(GL_FOG, (flags & kFlagFog) != 0 && !screenSpace);
    setEnabled(GL_LIGHTING, lit && gState.draw.lighting != 0);
    glbackend::applyStageZero(textured != 0);
}

// What places a point of the current model in the projector's frustum and on the window.
struct SProjectorView {
    // Light space is a (row vector) times objectToLight: l = A v + t.
    const float* light = nullptr;
    float modelView[16] = {};
    float nearDepth = 0.0f;
    float projY = 0.0f;
    SGLRect rect = {};
    // The frustum's depth limits; without limits it runs from the light on without end.
    bool limited = false;
    float nearLimit = 0.0f;
    float farLimit = 0.0f;

    void toLight(const float (&v)[3], float (&out)[3]) const {
        const float* const m = light;
        for (int32_t i = 0; i < 3; ++i) {
            out[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i];
        }
    }
    // The view depth of a model point.
    float depthOf(const float (&v)[3]) const {
        const float* const m = modelView;
        return -(m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14]);
    }
    // A model point at or beyond the near depth on the window.
    void toWindow(const float (&v)[3], float (&out)[2]) const {
        const float* const m = modelView;
        float eye[3];
        for (int32_t i = 0; i < 3; ++i) {
            eye[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i];
        }
        const float w = -eye[2];
        out[0] = static_cast<float>(rect.x) +
                 (gState.draw.projX * eye[0] / w + 1.0f) * 0.5f * static_cast<float>(rect.width);
        out[1] = static_cast<float>(rect.y) + (projY * eye[1] / w + 1.0f) * 0.5f * static_cast<float>(rect.height);
    }
};

SProjectorView projectorView() {
    const SDrawState& draw = gState.draw;
    SProjectorView view;
    view.light = draw.objectToLight;
    std::copy(draw.transform.unscaled, draw.transform.unscaled + 16, view.modelView);
    for (const int element : {2, 6, 10, 14}) {
        view.modelView[element] = -view.modelView[element];
    }
    view.nearDepth = draw.viewport[4];
    view.projY = gState.surface.topRowFirst ? -draw.projY : draw.projY;
    view.rect = viewportRect();
    view.nearLimit = draw.lightProjector[0];
    view.farLimit = draw.lightProjector[1];
    // As the shading program limits the frustum.
    view.limited = std::isfinite(view.nearLimit) && std::isfinite(view.farLimit) && view.farLimit > view.nearLimit;
    return view;
}

// Window bounds grown by the points added, then made a scissor box inside the viewport.
struct SWindowBounds {
    float low[2] = {1.0e30f, 1.0e30f};
    float high[2] = {-1.0e30f, -1.0e30f};
    bool any = false;

    void add(const float (&window)[2]) {
        for (int32_t i = 0; i < 2; ++i) {
            low[i] = std::min(low[i], window[i]);
            high[i] = std::max(high[i], window[i]);
        }
        any = true;
    }
    // margin: pixels added on each side.
    void toBox(const SGLRect& rect, const float margin, GLint (&box)[4]) const {
        const float left = std::max(std::floor(low[0]) - margin, static_cast<float>(rect.x));
        const float bottom = std::max(std::floor(low[1]) - margin, static_cast<float>(rect.y));
        const float right = std::min(std::ceil(high[0]) + margin, static_cast<float>(rect.x + rect.width));
        const float top = std::min(std::ceil(high[1]) + margin, static_cast<float>(rect.y + rect.height));
        box[0] = static_cast<GLint>(left);
        box[1] = static_cast<GLint>(bottom);
        box[2] = static_cast<GLint>(std::max(right - left, 0.0f));
        box[3] = static_cast<GLint>(std::max(top - bottom, 0.0f));
    }
};

// The window rectangle that holds the projector's frustum (its sides from its near to its far limit)
// as the current transform shows it, within the viewport; false when no rectangle bounds it (a
// corner at or behind the eye, or no limits).
bool projectorRect(GLint (&box)[4]) {
    const SProjectorView view = projectorView();
    if (!view.limited || !(view.nearLimit > 0.0f)) {
        return false;
    }
    const float* const m = view.light;
    const float a[3][3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}};
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                      a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!(std::fabs(det) > 1.0e-12f) || !std::isfinite(det)) {
        return false;
    }
    const float inverse[3][3] = {{(a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det, (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det,
                                  (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det},
                                 {(a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det,
                                  (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det},
                                 {(a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det, (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det,
                                  (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det}};
    SWindowBounds bounds;
    for (int32_t corner = 0; corner < 8; ++corner) {
        const float z = (corner & 4) != 0 ? view.farLimit : view.nearLimit;
        const float light[3] = {((corner & 1) != 0 ? z : -z) - m[12], ((corner & 2) != 0 ? z : -z) - m[13], z - m[14]};
        float v[3];
        for (int32_t i = 0; i < 3; ++i) {
            v[i] = inverse[i][0] * light[0] + inverse[i][1] * light[1] + inverse[i][2] * light[2];
        }
        const float w = view.depthOf(v);
        if (!(w >= view.nearDepth) || !(w > 0.0f)) {
            return false;
        }
        float window[2];
        view.toWindow(v, window);
        bounds.add(window);
    }
    bounds.toBox(view.rect, 0.0f, box);
    return true;
}

// A corner of a triangle being cut to the frustum: its model position and its light-space one.
struct SCutPoint {
    float model[3];
    float light[3];
};

enum class EListRect { none, box, unbounded };

// The window rectangle of the parts of the triangles inside the projector's frustum and before the
// near depth, with a pixel to spare on each side: outside it a projected list changes nothing.
// None when no part of any triangle lies there; unbounded when a point does not land on the window.
EListRect projectedTrianglesRect(const SProjectorView& view, const float* const positions, const size_t stride,
                            const uint16_t* const indices, const int32_t triangles, GLint (&box)[4]) {
    constexpr int32_t kPlanes = 7;
    constexpr int32_t kMostPoints = 3 + kPlanes;
    // Each plane's distance of a point: inside at 0 and above.
    const auto distance = [&view](const SCutPoint& p, const int32_t plane) {
        const float* const l = p.light;
        switch (plane) {
        case 0:
            return l[2] - (view.limited ? view.nearLimit : 0.0f);
        case 1:
            return view.limited ? view.farLimit - l[2] : 1.0f;
        case 2:
            return l[2] - l[0];
        case 3:
            return l[2] + l[0];
        case 4:
            return l[2] - l[1];
        case 5:
            return l[2] + l[1];
        default:
            return view.depthOf(p.model) - view.nearDepth;
        }
    };
    if (!std::all_of(view.light, view.light + 16, [](const float value) { return std::isfinite(value); })) {
        return EListRect::unbounded;
    }
    SWindowBounds bounds;
    for (int32_t t = 0; t < triangles; ++t) {
        SCutPoint points[kMostPoints];
        SCutPoint cut[kMostPoints];
        int32_t count = 3;
        for (int32_t k = 0; k < 3; ++k) {
            const float* const v = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(positions) +
                                                                  indices[t * 3 + k] * stride);
            std::copy(v, v + 3, points[k].model);
            view.toLight(points[k].model, points[k].light);
        }
        for (int32_t plane = 0; plane < kPlanes && count > 0; ++plane) {
            int32_t kept = 0;
            for (int32_t i = 0; i < count; ++i) {
                const SCutPoint& a = points[i];
                const SCutPoint& b = points[(i + 1) % count];
                const float da = distance(a, plane);
                const float db = distance(b, plane);
                if (da >= 0.0f) {
                    cut[kept++] = a;
                }
                if ((da >= 0.0f) != (db >= 0.0f) && kept < kMostPoints) {
                    const float s = da / (da - db);
                    SCutPoint& p = cut[kept++];
                    for (int32_t j = 0; j < 3; ++j) {
                        p.model[j] = a.model[j] + (b.model[j] - a.model[j]) * s;
                        p.light[j] = a.light[j] + (b.light[j] - a.light[j]) * s;
                    }
                }
            }
            std::copy(cut, cut + kept, points);
            count = kept;
        }
        for (int32_t i = 0; i < count; ++i) {
            float window[2];
            view.toWindow(points[i].model, window);
            if (!std::isfinite(window[0]) || !std::isfinite(window[1])) {
                return EListRect::unbounded;
            }
            bounds.add(window);
        }
    }
    if (!bounds.any) {
        return EListRect::none;
    }
    bounds.toBox(view.rect, 1.0f, box);
    return EListRect::box;
}

void setScissor(const bool on, const GLint (&box)[4]) {
    const SGLFunctions& gl = gState.gl;
    SScissorState& scissor = gState.scissor;
    if (on && !std::equal(box, box + 4, scissor.box)) {
        gl.scissor(box[0], box[1], box[2], box[3]);
        std::copy(box, box + 4, scissor.box);
    }
    if (on != scissor.on) {
        setEnabled(GL_SCISSOR_TEST, on);
        scissor.on = on;
    }
}

// The triangles of a list: positions of three floats at the stride, and three indices each.
struct SListTriangles {
    const float* positions = nullptr;
    size_t stride = 0;
    const uint16_t* indices = nullptr;
    int32_t triangles = 0;
};

// A projected list draws only inside the rectangle where its triangles meet the projector's frustum
// on the screen (a list without triangles inside the frustum's rectangle); other lists everywhere.
// False when nothing of the list is to be drawn.
bool applyProjectorScissor(const int32_t flags, const SListTriangles& list = {}) {
    GLint box[4] = {};
    const bool projected = (flags & 0x400) != 0 || gState.draw.multiTextureBlend == 8;
    if (!projected) {
        setScissor(false, box);
        return true;
    }
    if (list.positions == nullptr || list.indices == nullptr) {
        setScissor(projectorRect(box), box);
        return true;
    }
    switch (projectedTrianglesRect(projectorView(), list.positions, list.stride, list.indices, list.triangles, box)) {
    case EListRect::box:
        setScissor(true, box);
        return box[2] > 0 && box[3] > 0;
    case EListRect::none:
        setScissor(false, box);
        return false;
    default:
        setScissor(projectorRect(box), box);
        return true;
    }
}

// Back to the state between lists.
void endList() {
    const SGLFunctions& gl = gState.gl;
    glshading::endList();
    setScissor(false, gState.scissor.box);
    gl.disableClientState(GL_VERTEX_ARRAY);
    gl.disableClientState(GL_NORMAL_ARRAY);
    gl.disableClientState(GL_COLOR_ARRAY);
    gl.disableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.depthMask(GL_TRUE);
    gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.depthFunc(GL_LEQUAL);
    for (const GLenum capability : {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_FOG, GL_LIGHTING}) {
        gl.disable(capability);
    }
    glbackend::endStageZero();
}

// What the shading program needs to know of a list; the vertex arrays are added by the caller.
glshading::SListShading listShading(const int32_t flags, const bool lit, const bool screenSpace) {
    glshading::SListShading list;
    list.flags = textureFlags(flags);
    list.lit = lit && gState.draw.lighting != 0;
    list.screenSpace = screenSpace;
    list.stageTextures = gState.stageTexture;
    list.stages = gState.stages;
    return list;
}

// Triangles of model vertices with a normal and texture coordinates at the given stride, lit here
// when lighting is on, otherwise white at the layer's alpha. Vertices of basis size carry their
// tangent and binormal after the texture coordinates and then the light-map coordinates; basis,
// when given, holds the tangents and binormals apart (24 bytes a vertex). Plain vertices made from
// basis ones carry the light-map coordinates in the normal's x and y.
void drawModelTriangles(const float* const vertices, const size_t stride, const int32_t count,
                        const uint16_t* const indices, const int32_t triangles, const int32_t flags,
                        const float* const basis = nullptr) {
    int32_t kept = 0;
    const uint16_t* const drawn = checkedIndices(indices, triangles, count, kept);
    if (!canDraw() || vertices == nullptr || kept == 0) {
        return;
    }
    const SGLFunctions& gl = gState.gl;
    const GLsizei glStride = static_cast<GLsizei>(stride);
    if (!applyProjectorScissor(flags, SListTriangles{vertices, stride, drawn, kept})) {
        return;
    }
    applyListFlags(flags, true, false);
    gl.color4f(1.0f, 1.0f, 1.0f, gState.draw.lightConstants[3]);
    gl.enableClientState(GL_VERTEX_ARRAY);
    gl.vertexPointer(3, GL_FLOAT, glStride, vertices);
    gl.enableClientState(GL_NORMAL_ARRAY);
    gl.normalPointer(GL_FLOAT, glStride, vertices + 3);
    gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.texCoordPointer(2, GL_FLOAT, glStride, vertices + 6);
    const bool interleaved = stride >= sizeof(SVertexBasis);
    glshading::SListShading shading = listShading(flags, true, false);
    shading.normals = true;
    shading.tangents = basis != nullptr ? basis : interleaved ? vertices + 8 : nullptr;
    shading.binormals = basis != nullptr ? basis + 3 : interleaved ? vertices + 11 : nullptr;
    shading.basisStride = static_cast<int32_t>(basis != nullptr ? 6 * sizeof(float) : stride);
    shading.lightMapCoords = interleaved ? vertices + 14 : vertices + 3;
    shading.lightMapStride = static_cast<int32_t>(stride);
    if (glshading::beginList(shading)) {
        gl.drawElements(GL_TRIANGLES, kept * 3, GL_UNSIGNED_SHORT, drawn);
    }
    endList();
}

void unpackColour(const uint32_t colour, float* const out) {
    out[0] = static_cast<float>((colour >> 16) & 255) * kByteToUnit;
    out[1] = static_cast<float>((colour >> 8) & 255) * kByteToUnit;
    out[2] = static_cast<float>(colour & 255) * kByteToUnit;
    out[3] = static_cast<float>(colour >> 24) * kByteToUnit;
}

SPreparedVertex* prepareVertices(const int32_t count) {
    gState.prepared.resize(static_cast<size_t>(count));
    return gState.prepared.data();
}

// A screen position (pixels of the frame, y down) at a view depth, as clip coordinates of an
// identity projection: w is 1 / rhw, and the depth lands where the 3D projection puts that depth.
// Screen positions name pixel centres at whole numbers, as the layer's callers expect; OpenGL's lie
// half a pixel further on. Positions move by a little less than half a pixel, so that a pixel whose
// centre lies exactly on an edge is drawn for left and top edges only.
void setScreenPosition(SPreparedVertex& out, const float sx, const float sy, const float z, const float rhw) {
    const float w = rhw > 0.0f && std::isfinite(rhw) ? 1.0f / rhw : 1.0f;
    const float* const viewport = gState.draw.viewport;
    const float nearDepth = viewport[4];
    const float farDepth = viewport[5] > nearDepth ? viewport[5] : nearDepth + 1.0f;
    const float depth = z > 0.0f ? z : nearDepth;
    float ndcZ = ((farDepth + nearDepth) * depth - 2.0f * farDepth * nearDepth) / ((farDepth - nearDepth) * depth);
    ndcZ = std::clamp(ndcZ, -1.0f, 1.0f);
    constexpr float kPixelCentreShift = 127.0f / 256.0f;
    const glbackend::SGLSurface& surface = gState.surface;
    const float ndcX = (sx + kPixelCentreShift) * 2.0f / static_cast<float>(surface.width) - 1.0f;
    const float downY = (sy + kPixelCentreShift) * 2.0f / static_cast<float>(surface.height) - 1.0f;
    const float ndcY = surface.topRowFirst ? downY : -downY;
    out.position[0] = ndcX * w;
    out.position[1] = ndcY * w;
    out.position[2] = ndcZ * w;
    out.position[3] = w;
}

void prepareScreenVertices(const SVertexD3DTL* const vertices, const int32_t count) {
    SPreparedVertex* const out = prepareVertices(count);
    for (int32_t i = 0; i < count; ++i) {
        const SVertexD3DTL& v = vertices[i];
        setScreenPosition(out[i], v.sx, v.sy, v.z, v.rhw);
        unpackColour(v.color, out[i].colour);
        out[i].uv[0] = v.u;
        out[i].uv[1] = v.v;
    }
}

void prepareModelVertices(const SVertexD3DL* const vertices, const int32_t count) {
    SPreparedVertex* const out = prepareVertices(count);
    for (int32_t i = 0; i < count; ++i) {
        const SVertexD3DL& v = vertices[i];
        out[i].position[0] = v.x;
        out[i].position[1] = v.y;
        out[i].position[2] = v.z;
        out[i].position[3] = 1.0f;
        unpackColour(v.color, out[i].colour);
        out[i].uv[0] = v.u;
        out[i].uv[1] = v.v;
    }
}

void prepareWorkVertices(const SWorkVertex* const vertices, const int32_t count) {
    SPreparedVertex* const out = prepareVertices(count);
    for (int32_t i = 0; i < count; ++i) {
        const SWorkVertex& v = vertices[i];
        setScreenPosition(out[i], v.sx, v.sy, v.z, v.invZ);
        out[i].colour[0] = v.red;
        out[i].colour[1] = v.green;
        out[i].colour[2] = v.blue;
        out[i].colour[3] = v.alpha;
        out[i].uv[0] = v.u;
        out[i].uv[1] = v.v;
    }
}

// The prepared vertices as triangles (indices given) or as a strip or points of all of them.
// Screen-space vertices are drawn over the whole frame with identity matrices.
void drawPrepared(const GLenum mode, const bool screenSpace, const uint16_t* const indices, const int32_t indexCount,
                  const int32_t flags) {
    const SGLFunctions& gl = gState.gl;
    const int32_t count = static_cast<int32_t>(gState.prepared.size());
    if (count == 0 || (indices != nullptr && indexCount == 0)) {
        return;
    }
    if (screenSpace) {
        gl.matrixMode(GL_PROJECTION);
        gl.pushMatrix();
        gl.loadIdentity();
        gl.matrixMode(GL_MODELVIEW);
        gl.pushMatrix();
        gl.loadIdentity();
        gl.viewport(0, 0, gState.surface.width, gState.surface.height);
    }
    constexpr GLsizei kStride = sizeof(SPreparedVertex);
    const SPreparedVertex* const first = gState.prepared.data();
    if (!screenSpace) {
        const bool triangles = mode == GL_TRIANGLES && indices != nullptr;
        const SListTriangles list =
            triangles ? SListTriangles{first->position, kStride, indices, indexCount / 3} : SListTriangles{};
        if (!applyProjectorScissor(flags, list)) {
            return;
        }
    }
    applyListFlags(flags, false, screenSpace);
    gl.enableClientState(GL_VERTEX_ARRAY);
    gl.vertexPointer(4, GL_FLOAT, kStride, first->position);
    gl.enableClientState(GL_COLOR_ARRAY);
    gl.colorPointer(4, GL_FLOAT, kStride, first->colour);
    gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.texCoordPointer(2, GL_FLOAT, kStride, first->uv);
    const bool drawn = glshading::beginList(listShading(flags, false, screenSpace));
    if (drawn && indices != nullptr) {
        gl.drawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
    } else if (drawn) {
        gl.drawArrays(mode, 0, count);
    }
    endList();
    if (screenSpace) {
        gl.matrixMode(GL_PROJECTION);
        gl.popMatrix();
        gl.matrixMode(GL_MODELVIEW);
        gl.popMatrix();
        const SGLRect rect = viewportRect();
        gl.viewport(rect.x, rect.y, rect.width, rect.height);
    }
}

// Triangles of prepared vertices, those with indices past the list dropped.
void drawPreparedTriangles(const bool screenSpace, const uint16_t* const indices, const int32_t triangles,
                           const int32_t flags) {
    int32_t kept = 0;
    const uint16_t* const drawn =
        checkedIndices(indices, triangles, static_cast<int32_t>(gState.prepared.size()), kept);
    if (kept > 0) {
        drawPrepared(GL_TRIANGLES, screenSpace, drawn, kept * 3, flags);
    }
}

void releaseState() {
    if (gState.initialised) {
        glshading::release();
        glbackend::releaseTargets();
        glbackend::releaseWindows();
        releaseFramebuffer(gState.frame);
        if (!gState.textures.empty()) {
            gState.gl.deleteTextures(static_cast<GLsizei>(gState.textures.size()), gState.textures.data());
        }
        gState.host->restoreDesktop();
    }
    gState = SState{};
}



// Vertex types of the buffer draws.
enum class EBufferKind { plain, prelit, basis, bone };

// A bone word of a buffer's bone vertex holds the constant index 3 x slot + 25 as a float.
int32_t paletteSlot(const int32_t word) {
    const float constant = std::bit_cast<float>(word);
    return constant >= 25.0f && constant < 1.0e6f ? static_cast<int32_t>((constant - 25.0f) / 3.0f + 0.5f) : -1;
}

// The buffer's bone vertices skinned by the palette's matrices; false when a vertex names a slot
// the palette lacks.
bool skinBufferVertices(const SGLVertexBuffer& buffer, const int32_t count, const float* const bones,
                        const int32_t paletteCount) {
    std::vector<SVertex>& skinned = gState.skinned;
    skinned.resize(static_cast<size_t>(count));
    for (int32_t v = 0; v < count; ++v) {
        SVertexBone vertex;
        std::memcpy(&vertex, &buffer.data[static_cast<size_t>(v) * sizeof(SVertexBone)], sizeof(vertex));
        for (int32_t& bone : vertex.bone) {
            bone = paletteSlot(bone);
        }
        if (!boneIndicesWithin(vertex, paletteCount)) {
            return false;
        }
        skinBoneVertex(vertex, bones, skinned[static_cast<size_t>(v)]);
    }
    return true;
}

// Buffer draws carry the layer's render flags alone: they are textured whenever a texture is
// selected on stage 0.
void drawVertexBuffer(const uintptr_t handle, const EBufferKind kind, const int32_t vertexCount,
                      const uint16_t* const faces, const int32_t faceCount, const float* const bones,
                      const int32_t paletteCount, const int32_t flags) {
    const auto found = gState.vertexBuffers.find(handle);
    if (found == gState.vertexBuffers.end() || vertexCount <= 0 || vertexCount > found->second.count) {
        return;
    }
    const SGLVertexBuffer& buffer = found->second;
    const int32_t textured = flags | kFlagTextured;
    switch (kind) {
    case EBufferKind::plain:
    case EBufferKind::basis:
        drawModelTriangles(reinterpret_cast<const float*>(buffer.data.data()), static_cast<size_t>(buffer.vertexSize),
                           vertexCount, faces, faceCount, textured);
        break;
    case EBufferKind::prelit:
        if (buffer.vertexSize == sizeof(SVertexD3DL) && canDraw()) {
            prepareModelVertices(reinterpret_cast<const SVertexD3DL*>(buffer.data.data()), vertexCount);
            drawPreparedTriangles(false, faces, faceCount, textured);
        }
        break;
    case EBufferKind::bone:
        if (buffer.vertexSize == sizeof(SVertexBone) && bones != nullptr &&
            skinBufferVertices(buffer, vertexCount, bones, paletteCount)) {
            drawModelTriangles(reinterpret_cast<const float*>(gState.skinned.data()), sizeof(SVertex), vertexCount,
                               faces, faceCount, textured);
        }
        break;
    }
}

}  // namespace

// What the back end's other source files use of this one.
namespace glbackend {

const SGLFunctions& gl() {
    return gState.gl;
}

bool isInitialised() {
    return gState.initialised;
}

GLint maxTextureSize() {
    return gState.maxTextureSize;
}

plat::RendererHost* mainHost() {
    return gState.host;
}

SGLFrame& frame() {
    return gState.frame;
}

int32_t windowMode() {
    return gState.windowMode;
}

void releaseFrame(SGLFrame& frame) {
    if (frame.framebuffer != 0 && gState.surface.framebuffer == frame.framebuffer) {
        gState.surface = SGLSurface{};
    }
    releaseFramebuffer(frame);
}

void drawInto(const SGLSurface& surface) {
    gState.surface = surface;
    gState.gl.bindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    applyViewport();
    applyCulling();
}

void drawIntoFrame() {
    const SGLFrame& frame = gState.frame;
    drawInto(SGLSurface{frame.framebuffer, frame.width, frame.height, false});
}

const SGLSurface& surface() {
    return gState.surface;
}

void selectStageTexture(const GLuint texture, const int32_t stage) {
    const SGLFunctions& gl = gState.gl;
    if (gl.activeTexture != nullptr) {
        gl.activeTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    }
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gState.stageTexture[stage] = texture;
    useUnitZero();
}

void useUnitZero() {
    ::useUnitZero();
}

void restoreStageZeroTexture() {
    ::restoreStageZeroTexture();
}

}  // namespace glbackend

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
    // Without a current context every query answers nothing: no back end then.
    const GLubyte* const version = gl.getString(GL_VERSION);
    GLint maxTextureSize = 0;
    gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    if (version == nullptr || maxTextureSize <= 0) {
        return 0;
    }
    const GLubyte* const renderer = gl.getString(GL_RENDERER);
    gState.host = window;
    gState.record = *record;
    gState.gl = gl;
    gState.cardName = renderer != nullptr && renderer[0] != 0 ? reinterpret_cast<const char*>(renderer) : "OpenGL";
    gState.maxTextureSize = glbackend::limitTextureSize(maxTextureSize);
    if (gl.activeTexture != nullptr) {
        GLint units = 1;
        gl.getIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        gState.stages = std::clamp<int32_t>(units, 1, kMaxStages);
    }
    gState.initialised = true;
    // Without GLSL the fixed-function pipeline draws alone and the bump pass is not drawn.
    glshading::init(*window, gState.gl);
    return 1;
}

VYX_EXPORT void APIDLLkill() {
    releaseState();
}

VYX_EXPORT int32_t APIDLLtoggle() {
    if (!gState.frame.modeSet) {
        return 0;
    }
    const SGLFunctions& gl = gState.gl;
    plat::RendererHost* const host = gState.frame.host;
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    // The context draws into the window whose frame is shown (back-end windows share it).
    if (!host->makeGLContext()) {
        return 0;
    }
    host->drawableSize(drawableWidth, drawableHeight);
    if (drawableWidth <= 0 || drawableHeight <= 0) {
        return 0;
    }
    const glbackend::SGLFrame& frame = gState.frame;
    const plat::FrameArea area = plat::fitFrame(drawableWidth, drawableHeight, frame.width, frame.height);
    const GLboolean scissor = gl.isEnabled(GL_SCISSOR_TEST);
    gl.disable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, gState.frame.framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.clear(GL_COLOR_BUFFER_BIT);
    const bool sameSize = area.width == frame.width && area.height == frame.height;
    gl.blitFramebuffer(0, 0, frame.width, frame.height, area.x, drawableHeight - area.y - area.height,
                       area.x + area.width, drawableHeight - area.y, GL_COLOR_BUFFER_BIT,
                       sameSize ? GL_NEAREST : GL_LINEAR);
    host->swap();
    host->frameShown(frame.width, frame.height);
    gl.bindFramebuffer(GL_FRAMEBUFFER, gState.surface.framebuffer);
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
    if (!gState.initialised || rows == nullptr || width <= 0 || height <= 0 || width > gState.maxTextureSize ||
        height > gState.maxTextureSize || (bitsPerPixel != 16 && bitsPerPixel != 32)) {
        return 0;
    }
    // The mode is the main window's, or that of a window made by APIDLLcreateWindow.
    glbackend::endTargetPass();
    if (!glbackend::selectFrameOf(backEndWindow)) {
        return 0;
    }
    if (backEndWindow == nullptr) {
        gState.frame.host = gState.host;
    }
    gState.frame.modeSet = false;
    gState.frame.locked = false;
    if (!createFramebuffer(gState.frame, width, height)) {
        gState.surface = glbackend::SGLSurface{};
        return 0;
    }
    gState.frame.width = width;
    gState.frame.height = height;
    gState.frame.bits = bitsPerPixel;
    gState.frame.rows = rows;
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * transferOf(bitsPerPixel).bytes;
    gState.frame.lockBuffer.assign(frameBytes, 0);
    gState.frame.modeSet = true;
    backend::reportPixelFormat(gState.record, bitsPerPixel);
    if (gState.windowMode >= 0 && backEndWindow == nullptr) {
        gState.host->setFullscreen(gState.windowMode == 0);
    }

    const SGLFunctions& gl = gState.gl;
    float* const viewport = gState.draw.viewport;
    viewport[0] = 0.0f;
    viewport[1] = 0.0f;
    viewport[2] = static_cast<float>(width);
    viewport[3] = static_cast<float>(height);
    glbackend::drawIntoFrame();
    applyDrawState();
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
    glbackend::endTargetPass();
    gState.frame.modeSet = false;
    gState.frame.locked = false;
    gState.surface = glbackend::SGLSurface{};
    gState.gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gState.host->restoreDesktop();
}

VYX_EXPORT void APIDLLbeginScene() {
    if (gState.frame.modeSet) {
        gState.gl.bindFramebuffer(GL_FRAMEBUFFER, gState.surface.framebuffer);
    }
}

VYX_EXPORT void APIDLLendScene() {
}

VYX_EXPORT int32_t APIDLLlockFrame() {
    if (!gState.frame.modeSet || gState.frame.locked) {
        return 0;
    }
    const SGLFunctions& gl = gState.gl;
    glbackend::SGLFrame& frame = gState.frame;
    const SPixelTransfer transfer = transferOf(frame.bits);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
    setPixelStore(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS);
    gl.readPixels(0, 0, frame.width, frame.height, transfer.format, transfer.type, frame.lockBuffer.data());
    gl.bindFramebuffer(GL_FRAMEBUFFER, gState.surface.framebuffer);
    // OpenGL keeps the bottom row first.
    const size_t pitch = static_cast<size_t>(frame.width) * transfer.bytes;
    for (int32_t y = 0; y < frame.height; ++y) {
        frame.rows[y] = frame.lockBuffer.data() + static_cast<size_t>(frame.height - 1 - y) * pitch;
    }
    frame.locked = true;
    return 1;
}

VYX_EXPORT int32_t APIDLLunlockFrame(const int32_t flag) {
    (void)flag;
    if (!gState.frame.locked) {
        return 0;
    }
    const SGLFunctions& gl = gState.gl;
    glbackend::SGLFrame& frame = gState.frame;
    const SPixelTransfer transfer = transferOf(frame.bits);
    useUnitZero();
    gl.bindTexture(GL_TEXTURE_2D, frame.colour);
    setPixelStore(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, transfer.format, transfer.type,
                     frame.lockBuffer.data());
    restoreStageZeroTexture();
    gState.frame.locked = false;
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
    glbackend::forgetCubeStage(stage);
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
    const GLuint name = static_cast<GLuint>(texture);
    forgetWhiteTexture(name);
    bool white = true;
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
        white = white && std::all_of(gState.converted.begin(), gState.converted.begin() + static_cast<std::ptrdiff_t>(count * 4),
                                     [](const uint8_t value) { return value == 255; });
        first += count;
        ++levels;
    }
    if (levels > 0) {
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        if (white) {
            gState.whiteTextures.push_back(name);
        }
    }
    restoreStageZeroTexture();
}

VYX_EXPORT void APIDLLfreeTexture(const uintptr_t texture) {
    if (!gState.initialised || texture == 0) {
        return;
    }
    const GLuint name = static_cast<GLuint>(texture);
    gState.gl.deleteTextures(1, &name);
    forgetWhiteTexture(name);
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
    gState.whiteTextures.clear();
    for (GLuint& selected : gState.stageTexture) {
        selected = 0;
    }
}

VYX_EXPORT void APIDLLclear(const int32_t flags, const uint32_t colour) {
    if (!gState.frame.modeSet) {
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
    if (buffers == 0) {
        return;
    }
    // Like a Direct3D clear, only the viewport's pixels.
    const SGLRect rect = viewportRect();
    const GLint box[4] = {rect.x, rect.y, rect.width, rect.height};
    const bool scissor = gState.scissor.on;
    setScissor(true, box);
    gl.bindFramebuffer(GL_FRAMEBUFFER, gState.surface.framebuffer);
    gl.clear(buffers);
    setScissor(scissor, box);
}

// Nothing here draws through the program's palette: modes are 16 or 32 bits, the program packs
// its own pixels into the lent frame, and paletted textures bring their palettes with them.
VYX_EXPORT void APIDLLsetColorTable16(const uint8_t* const palette, const uint16_t* const paletteTo16) {
    (void)palette;
    (void)paletteTo16;
}

// The only card is the renderer of the window's context (APIDLLbuildCardList): there is nothing
// to switch to.
VYX_EXPORT void APIDLLselectCard(const int32_t card) {
    (void)card;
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
    std::snprintf(nameBuffer, static_cast<size_t>(nameBufferBytes), "%s", gState.cardName.c_str());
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

VYX_EXPORT void APIDLLsetViewport(const float left, const float top, const float right, const float bottom,
                                  const float nearDepth, const float farDepth) {
    float* const viewport = gState.draw.viewport;
    viewport[0] = left;
    viewport[1] = top;
    viewport[2] = right;
    viewport[3] = bottom;
    viewport[4] = nearDepth;
    viewport[5] = farDepth;
    if (gState.frame.modeSet) {
        applyViewport();
    }
}

VYX_EXPORT void APIDLLsetTransform(const SMatrixStackEntry* const entry, const float projX, const float projY) {
    if (entry == nullptr) {
        return;
    }
    SDrawState& draw = gState.draw;
    draw.transform = *entry;
    draw.projX = projX;
    draw.projY = projY;
    if (gState.initialised) {
        applyTransform();
    }
}

// The reflection modes look up their texture in world space.
VYX_EXPORT void APIDLLsetTransformO2W(const float* const objectToWorld) {
    if (objectToWorld != nullptr) {
        std::copy(objectToWorld, objectToWorld + 16, gState.draw.objectToWorld);
    }
    glshading::setObjectToWorld(objectToWorld);
}

// The projector of projected textures; a and b are its near and far limits.
VYX_EXPORT void APIDLLsetTransformW2L(const float* const objectToLight, const float a, const float b) {
    if (objectToLight != nullptr) {
        std::copy(objectToLight, objectToLight + 16, gState.draw.objectToLight);
    }
    gState.draw.lightProjector[0] = a;
    gState.draw.lightProjector[1] = b;
    glshading::setObjectToLight(objectToLight, a, b);
}

VYX_EXPORT void APIDLLsetLightConstants(const float constant1, const float constant2, const float constant3,
                                        const float alpha) {
    float* const constants = gState.draw.lightConstants;
    constants[0] = constant1;
    constants[1] = constant2;
    constants[2] = constant3;
    constants[3] = alpha;
    if (gState.initialised) {
        applyMaterial();
        glshading::setLightConstants(constants);
    }
}

// The vector reaches the lights with the entry that carries it (APIDLLsetTransform).
VYX_EXPORT void APIDLLsetLightVector(const float* const direction, const float intensity, const int32_t light) {
    if (direction == nullptr || light < 0 || light >= kLights) {
        return;
    }
    (void)intensity;
    std::copy(direction, direction + 3, gState.draw.transform.lights[light]);
}

VYX_EXPORT void APIDLLsetAmbientLight(const float level) {
    float* const ambient = gState.draw.ambient;
    ambient[0] = level;
    ambient[1] = level;
    ambient[2] = level;
    if (gState.initialised) {
        applyAmbient();
    }
}

VYX_EXPORT void APIDLLsetAmbientLightColor(const float red, const float green, const float blue) {
    float* const ambient = gState.draw.ambient;
    ambient[0] = red;
    ambient[1] = green;
    ambient[2] = blue;
    if (gState.initialised) {
        applyAmbient();
    }
}

VYX_EXPORT void APIDLLsetLightColor(const float red, const float green, const float blue, const int32_t light) {
    if (light < 0 || light >= kLights) {
        return;
    }
    float* const colour = gState.draw.lightColours[light];
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    if (gState.initialised) {
        applyLightColour(light);
    }
}

// Whether lists are lit here or arrive lit is chosen per list; the switch is kept for them.
VYX_EXPORT void APIDLLenableLighting(const int32_t enabled) {
    gState.draw.lighting = enabled;
}

// The point-light record belongs to the caller: it is copied, not kept.
VYX_EXPORT void APIDLLsetOmniLight(const void* const light, const int32_t a, const int32_t b) {
    gState.draw.omniLightValues[0] = a;
    gState.draw.omniLightValues[1] = b;
    glshading::setOmniLight(light);
}

VYX_EXPORT void APIDLLenableCulling(const int32_t mode) {
    gState.draw.culling = mode;
    if (gState.initialised) {
        applyCulling();
    }
}

// The mask names the view-volume planes a primitive may cross. OpenGL clips every primitive
// against the whole view volume whatever the mask says, and clipping a primitive that lies inside
// changes nothing, so the picture is the same without it.
VYX_EXPORT void APIDLLenableClipping(const int32_t planeMask) {
    (void)planeMask;
}

VYX_EXPORT void APIDLLsetFog(const float red, const float green, const float blue, const float start,
                             const float end) {
    float* const fog = gState.draw.fog;
    fog[0] = red;
    fog[1] = green;
    fog[2] = blue;
    fog[3] = start;
    fog[4] = end;
    if (gState.initialised) {
        applyFog();
    }
}

VYX_EXPORT void APIDLLsetMultiTextureBlend(const int32_t mode) {
    gState.draw.multiTextureBlend = mode;
    glshading::setMultiTextureBlend(mode);
}

VYX_EXPORT void APIDLLsetAlphaRef(const int32_t reference) {
    gState.draw.alphaRef = reference;
    if (gState.initialised) {
        applyAlphaTest();
    }
}

VYX_EXPORT void APIDLLsetSrcBlend(const int32_t mode) {
    gState.draw.srcBlend = mode;
    if (gState.initialised) {
        applyBlend();
    }
}

VYX_EXPORT void APIDLLsetDestBlend(const int32_t mode) {
    gState.draw.destBlend = mode;
    glshading::setDestBlend(mode);
    if (gState.initialised) {
        applyBlend();
    }
}

// The strength of the highlight on lit lists, with the third light constant as its sharpness.
VYX_EXPORT void APIDLLsetGloss(const float gloss) {
    gState.draw.gloss = gloss;
    if (gState.initialised) {
        glshading::setGloss(gloss);
    }
}

VYX_EXPORT void APIDLLsetStencilEnable(const int32_t value) {
    gState.draw.stencilEnable = value;
    if (gState.initialised) {
        applyStencil();
    }
}

VYX_EXPORT void APIDLLsetStencilPass(const int32_t value) {
    gState.draw.stencilPass = value;
    if (gState.initialised) {
        applyStencil();
    }
}

VYX_EXPORT void APIDLLsetStencilFunc(const int32_t value) {
    gState.draw.stencilFunc = value;
    if (gState.initialised) {
        applyStencil();
    }
}

VYX_EXPORT void APIDLLpolyList(const SVertex* const vertices, const int32_t count, const uint16_t* const indices,
                               const int32_t triangles, const int32_t flags) {
    drawModelTriangles(reinterpret_cast<const float*>(vertices), sizeof(SVertex), count, indices, triangles, flags);
}

// The tangent basis serves the bump pass; the second coordinates are not used.
VYX_EXPORT void APIDLLpolyListBasis(const SVertexBasis* const vertices, const int32_t count,
                                    const uint16_t* const indices, const int32_t triangles, const int32_t flags) {
    drawModelTriangles(reinterpret_cast<const float*>(vertices), sizeof(SVertexBasis), count, indices, triangles,
                       flags);
}

// Skins on the processor; a list with a bone outside the matrices given is not drawn. 0 while
// there is no frame to draw into.
VYX_EXPORT int32_t APIDLLpolyListBone(const SVertexBone* const vertices, const int32_t count,
                                      const uint16_t* const indices, const int32_t triangles, const SXform* const bones,
                                      const int32_t boneCount, const int32_t flags) {
    if (!canDraw()) {
        return 0;
    }
    if (vertices == nullptr || count <= 0) {
        return 1;
    }
    const float* const matrices = reinterpret_cast<const float*>(bones);
    const int32_t matrixCount = matrices != nullptr ? boneCount : 0;
    std::vector<SVertex>& skinned = gState.skinned;
    skinned.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (!boneIndicesWithin(vertices[i], matrixCount)) {
            return 1;
        }
        skinBoneVertex(vertices[i], matrices, skinned[static_cast<size_t>(i)]);
    }
    drawModelTriangles(reinterpret_cast<const float*>(skinned.data()), sizeof(SVertex), count, indices, triangles,
                       flags);
    return 1;
}

VYX_EXPORT void APIDLLpolyListD3DL(const SVertexD3DL* const vertices, const int32_t count,
                                   const uint16_t* const indices, const int32_t triangles, const int32_t flags) {
    if (!canDraw() || vertices == nullptr || count <= 0) {
        return;
    }
    prepareModelVertices(vertices, count);
    drawPreparedTriangles(false, indices, triangles, flags);
}

VYX_EXPORT void APIDLLpolyListD3DTL(const SVertexD3DTL* const vertices, const int32_t count,
                                    const uint16_t* const indices, const int32_t triangles, const int32_t flags) {
    if (!canDraw() || vertices == nullptr || count <= 0) {
        return;
    }
    prepareScreenVertices(vertices, count);
    drawPreparedTriangles(true, indices, triangles, flags);
}

// Transformed and clipped triangles: screen position, depth, colour and texture coordinates.
VYX_EXPORT void APIDLLpolyListTL(const SWorkVertex* const vertices, const int32_t count, const uint16_t* const indices,
                                 const int32_t triangles, const int32_t flags) {
    if (!canDraw() || vertices == nullptr || count <= 0) {
        return;
    }
    prepareWorkVertices(vertices, count);
    drawPreparedTriangles(true, indices, triangles, flags);
}

VYX_EXPORT void APIDLLdotListD3DL(const SVertexD3DL* const vertices, const int32_t count, const int32_t flags) {
    if (!canDraw() || vertices == nullptr || count <= 0) {
        return;
    }
    prepareModelVertices(vertices, count);
    drawPrepared(GL_POINTS, false, nullptr, 0, flags);
}

// Line lists are strips: each vertex joins the next.
VYX_EXPORT void APIDLLlineListD3DL(const SVertexD3DL* const vertices, const int32_t count, const int32_t flags) {
    if (!canDraw() || vertices == nullptr || count < 2) {
        return;
    }
    prepareModelVertices(vertices, count);
    drawPrepared(GL_LINE_STRIP, false, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLdotListD3DTL(const SVertexD3DTL* const vertices, const int32_t count, const int32_t flags) {
    if (!canDraw() || vertices == nullptr || count <= 0) {
        return;
    }
    prepareScreenVertices(vertices, count);
    drawPrepared(GL_POINTS, true, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLlineListD3DTL(const SVertexD3DTL* const vertices, const int32_t count, const int32_t flags) {
    if (!canDraw() || vertices == nullptr || count < 2) {
        return;
    }
    prepareScreenVertices(vertices, count);
    drawPrepared(GL_LINE_STRIP, true, nullptr, 0, flags);
}

// Vertex buffers: the vertices are kept as given; each draw kind reads them at its own offsets.
VYX_EXPORT int32_t APIDLLallocVertexBuffer(const void* const vertices, const int32_t count, const int32_t vertexSize,
                                           uintptr_t* const buffer) {
    if (!gState.initialised || vertices == nullptr || buffer == nullptr || count <= 0 || vertexSize < 32) {
        return 0;
    }
    const uint8_t* const bytes = static_cast<const uint8_t*>(vertices);
    SGLVertexBuffer made;
    made.data.assign(bytes, bytes + static_cast<size_t>(count) * static_cast<size_t>(vertexSize));
    made.count = count;
    made.vertexSize = vertexSize;
    const uintptr_t handle = gState.nextVertexBuffer++;
    gState.vertexBuffers.emplace(handle, std::move(made));
    *buffer = handle;
    return 1;
}

VYX_EXPORT void APIDLLfreeVertexBuffer(const uintptr_t buffer) {
    gState.vertexBuffers.erase(buffer);
}

VYX_EXPORT void APIDLLrenderVertexBuffer(const uintptr_t buffer, const int32_t vertexCount,
                                         const uint16_t* const faces, const int32_t faceCount, const int32_t flags) {
    drawVertexBuffer(buffer, EBufferKind::plain, vertexCount, faces, faceCount, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLrenderVertexBufferPrelit(const uintptr_t buffer, const int32_t vertexCount,
                                               const uint16_t* const faces, const int32_t faceCount,
                                               const int32_t flags) {
    drawVertexBuffer(buffer, EBufferKind::prelit, vertexCount, faces, faceCount, nullptr, 0, flags);
}

// Fixed-function drawing shows the basis vertices' base texture, lit by their normals.
VYX_EXPORT void APIDLLrenderVertexBufferBasis(const uintptr_t buffer, const int32_t vertexCount,
                                              const uint16_t* const faces, const int32_t faceCount,
                                              const int32_t flags) {
    drawVertexBuffer(buffer, EBufferKind::basis, vertexCount, faces, faceCount, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLrenderVertexBufferBone(const uintptr_t buffer, const int32_t vertexCount,
                                             const uint16_t* const faces, const int32_t faceCount,
                                             const float* const bones, const int32_t paletteCount,
                                             const int32_t flags) {
    drawVertexBuffer(buffer, EBufferKind::bone, vertexCount, faces, faceCount, bones, paletteCount, flags);
}

VYX_EXPORT int32_t APIDLLallocOptimizedMesh(const SVertex* const vertices, const int32_t count,
                                            const uint16_t* const indices, const int32_t triangles,
                                            uintptr_t* const mesh) {
    if (!gState.initialised || vertices == nullptr || indices == nullptr || mesh == nullptr || count <= 0 ||
        triangles <= 0) {
        return 0;
    }
    SGLMesh made;
    made.vertices.assign(vertices, vertices + count);
    made.indices.assign(indices, indices + static_cast<size_t>(triangles) * 3);
    made.triangles = triangles;
    const uintptr_t handle = gState.nextMesh++;
    gState.meshes.emplace(handle, std::move(made));
    *mesh = handle;
    return 1;
}

VYX_EXPORT void APIDLLfreeOptimizedMesh(const uintptr_t mesh) {
    gState.meshes.erase(mesh);
}

// A mesh of this back end whose state is still set is drawn as it was made; otherwise the vertices
// given are drawn and the mesh is made again from them. The basis serves the bump pass.
VYX_EXPORT void APIDLLrenderOptimizedMesh(uintptr_t* const mesh, int32_t* const meshState,
                                          const SVertex* const vertices, const int32_t count,
                                          const uint16_t* const indices, const int32_t triangles,
                                          const float* const basis, const int32_t flags) {
    if (mesh != nullptr && meshState != nullptr) {
        const auto found = gState.meshes.find(*mesh);
        if (found != gState.meshes.end() && *meshState != 0) {
            const SGLMesh& made = found->second;
            const int32_t madeCount = static_cast<int32_t>(made.vertices.size());
            drawModelTriangles(reinterpret_cast<const float*>(made.vertices.data()), sizeof(SVertex), madeCount,
                               made.indices.data(), made.triangles, flags, madeCount == count ? basis : nullptr);
            return;
        }
        APIDLLfreeOptimizedMesh(*mesh);
        *mesh = 0;
        if (APIDLLallocOptimizedMesh(vertices, count, indices, triangles, mesh) != 0) {
            *meshState = 1;
        }
    }
    drawModelTriangles(reinterpret_cast<const float*>(vertices), sizeof(SVertex), count, indices, triangles, flags,
                       basis);
}

// 1 where the context compiled the back end's GLSL program (the bump pass is drawn), else 0.
VYX_EXPORT int32_t APIDLLhasShaderSupport() {
    return glshading::available() ? 1 : 0;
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
VYX_CHECK_RENDERER_EXPORT(APIDLLsetViewport)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetTransform)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetTransformO2W)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetTransformW2L)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetLightConstants)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetLightVector)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetAmbientLight)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetAmbientLightColor)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetLightColor)
VYX_CHECK_RENDERER_EXPORT(APIDLLenableLighting)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetOmniLight)
VYX_CHECK_RENDERER_EXPORT(APIDLLenableCulling)
VYX_CHECK_RENDERER_EXPORT(APIDLLenableClipping)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetFog)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetMultiTextureBlend)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetAlphaRef)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetSrcBlend)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetDestBlend)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetGloss)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetStencilEnable)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetStencilPass)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetStencilFunc)
VYX_CHECK_RENDERER_EXPORT(APIDLLpolyList)
VYX_CHECK_RENDERER_EXPORT(APIDLLpolyListBasis)
VYX_CHECK_RENDERER_EXPORT(APIDLLpolyListBone)
VYX_CHECK_RENDERER_EXPORT(APIDLLpolyListD3DL)
VYX_CHECK_RENDERER_EXPORT(APIDLLpolyListD3DTL)
VYX_CHECK_RENDERER_EXPORT(APIDLLpolyListTL)
VYX_CHECK_RENDERER_EXPORT(APIDLLdotListD3DL)
VYX_CHECK_RENDERER_EXPORT(APIDLLlineListD3DL)
VYX_CHECK_RENDERER_EXPORT(APIDLLdotListD3DTL)
VYX_CHECK_RENDERER_EXPORT(APIDLLlineListD3DTL)
VYX_CHECK_RENDERER_EXPORT(APIDLLrenderOptimizedMesh)
VYX_CHECK_RENDERER_EXPORT(APIDLLallocVertexBuffer)
VYX_CHECK_RENDERER_EXPORT(APIDLLfreeVertexBuffer)
VYX_CHECK_RENDERER_EXPORT(APIDLLrenderVertexBuffer)
VYX_CHECK_RENDERER_EXPORT(APIDLLrenderVertexBufferPrelit)
VYX_CHECK_RENDERER_EXPORT(APIDLLrenderVertexBufferBasis)
VYX_CHECK_RENDERER_EXPORT(APIDLLrenderVertexBufferBone)
VYX_CHECK_RENDERER_EXPORT(APIDLLallocOptimizedMesh)
VYX_CHECK_RENDERER_EXPORT(APIDLLfreeOptimizedMesh)
VYX_CHECK_RENDERER_EXPORT(APIDLLhasShaderSupport)
