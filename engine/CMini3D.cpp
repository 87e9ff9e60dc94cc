// The 3D layer: render state, blending, fog and lights sent to the rendering back end.
#include "engine/CMini3D.h"

#include "engine/2d.h"
#include "engine/texture.h"
#include "support/convert.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"
#include "wincore/spans.h"
#include "wincore/winrun.h"

#include <cstdlib>

// Keeps the current drawing state, such as colour, alpha, blending, fog and lights, in shared
// members and passes changes on to the rendering library through the APIDLL function pointers
// where these are available. The render, shade, blend and fog switches are only stored;
// composeFlags later joins them into one word and publishes it in the span variables. setAlpha and
// setFog write their span variables at once. init allocates the vertex buffer that getVertexBuffer
// hands out, kill releases it, and resetState puts much of the state back to starting values.
int32_t spanFlags = 0;
int32_t spanFlags2 = 0;
int32_t spanDestBlend = 0;
uint32_t spanFogColor = 0;
int32_t spanAlpha = 255;

namespace {

// allocVertexList sizes the list with this number and not with sizeof(SWorkVertex), so the vertex
// type must not outgrow it.
constexpr size_t kWorkingVertexBytes = 64;
constexpr uintptr_t kWorkingListAlignment = 64;
// Fog ranges at or below this are a step at the fog start.
constexpr float kMinFogRange = 1.0e-6f;
// The reciprocal of kMinFogRange, so fog is already full a millionth of a unit behind its start.
constexpr float kFogStepScale = 1.0e6f;
constexpr float kByteToUnit = 1.0f / 255.0f;
constexpr float kOneThird = 0.33333334f;

int32_t clampByte(const int32_t value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The layout is 0xAARRGGBB. setAlpha replaces just the top byte and setRGB just the lower three,
// so they depend on this order.
uint32_t packColour(const float alpha, const float red, const float green, const float blue) {
    return unitToByte(alpha) << 24 | unitToByte(red) << 16 | unitToByte(green) << 8 | unitToByte(blue);
}

// Alpha travels as the fourth light constant, which is why the methods that change alpha call this
// as well as setLightConstants.
void sendLightConstants() {
    if (isActive(APIDLLsetLightConstants)) {
        APIDLLsetLightConstants(CMini3D::lightConstants[0], CMini3D::lightConstants[1], CMini3D::lightConstants[2],
                                CMini3D::alpha);
    }
}

}  // namespace

int32_t CMini3D::init() {
    debugPrint("CMini3D::init\n");
    vertexBuffer = static_cast<SVertexD3DTL*>(alloc32(kVertexBufferSize));
    computeMatrixEntry(matrixStack[matrixDepth]);
    return 1;
}

void CMini3D::kill() {
    free32(vertexBuffer);
    vertexBuffer = nullptr;
    freeVertexList();
}

void CMini3D::allocVertexList() {
    if (workingListBlock != nullptr) {
        // A list that exists is kept, so repeated calls neither leak nor move it.
        return;
    }
    workingListBlock = std::malloc(kWorkingListSize * kWorkingVertexBytes + kWorkingListAlignment);
    if (workingListBlock == nullptr) {
        FATAL_ERROR("CMini3D::allocVertexList - Out of memory!");
    }
    // Adding 63 and clearing the low six bits rounds up to a multiple of 64: a block at 0x1010
    // gives 0x104F and then 0x1040. At most 63 bytes are skipped, which the extra 64 in the
    // allocation cover.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(workingListBlock) + kWorkingListAlignment - 1) &
                              ~(kWorkingListAlignment - 1);
    workingList = reinterpret_cast<SWorkVertex*>(aligned);
}

void CMini3D::freeVertexList() {
    // The block from malloc is freed, not the aligned workingList, which may point inside it.
    // Without a list this does nothing, so kill can call it in either case.
    std::free(workingListBlock);
    workingListBlock = nullptr;
    workingList = nullptr;
}

int32_t CMini3D::setVideoMode() {
    applyDisplayMode();
    resetTextureCache();
    return 1;
}

void CMini3D::restoreVideoMode() {
    releaseDisplayMode();
}

void CMini3D::beginScene() {
    if (isActive(APIDLLbeginScene)) {
        APIDLLbeginScene();
    }
}

void CMini3D::endScene() {
    if (isActive(APIDLLendScene)) {
        APIDLLendScene();
    }
}

void CMini3D::clear(const int32_t flags) {
    // The other flags only choose a colour, so without a colour or depth bit there is nothing to
    // clear.
    if ((flags & (kClearColour | kClearDepth)) == 0) {
        return;
    }
    // Without hardware the buffers are cleared directly, and the flags that choose a colour have
    // no effect.
    if (hardwareActive == 0) {
        if ((flags & kClearColour) != 0) {
            clearFrame();
        }
        if ((flags & kClearDepth) != 0) {
            clearDepth();
        }
        return;
    }
    uint32_t colour = 0;
    // The current colour wins when both colour flags are set; with neither the colour is 0.
    if ((flags & kClearWithCurrentColour) != 0) {
        colour = packedColor;
    } else if ((flags & kClearWithFogColour) != 0) {
        colour = getFogColor();
    }
    if (APIDLLclear != nullptr) {
        APIDLLclear(flags, colour);
    }
}

void CMini3D::present() {
    if (hardwareActive != 0) {
        presentFrame(1);
        pumpMessages();
    } else {
        presentOrInvalidate();
    }
    // Each presented frame starts again from this 2D depth, in both modes.
    depth2D = 3.0f;
    ++frameCount;
}

int32_t CMini3D::begin2D() {
    return lockFrame();
}

void CMini3D::end2D() {
    unlockFrame(0);
}

SVertexD3DTL* CMini3D::getVertexBuffer() {
    return vertexBuffer;
}

void CMini3D::resetState() {
    setProjectionScale(1.0f);
    setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    setDepthRange(1.0f, 2550.0f);
    setAmbientLight(0.5f);
    setLightConstants(1.0f, 1.0f, 64.0f);
    cameraPosition.zero();
    // The position was written directly into cameraPosition, so the current matrix entry needs the
    // same values to agree with it.
    matrixStack[matrixDepth].eye[0] = cameraPosition.x;
    matrixStack[matrixDepth].eye[1] = cameraPosition.y;
    matrixStack[matrixDepth].eye[2] = cameraPosition.z;
    setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
    setLightVector(CVector{-1.0f, -1.0f, 1.0f}, 0.75f, 0);
    setAlpha(1.0f);
    setDestBlend(0);
    setSrcBlend(0);
    disableAlphaBlend();
    setMultiTextureBlend(0);
    disableFog();
}

// Besides returning the flags this updates the span variables, so a changed switch or destination
// blend reaches them at the next call and not before. spanAlpha and spanFogColor are left alone
// here.
int32_t CMini3D::composeFlags() {
    int32_t flags = renderFlags | shadeFlags;
    if (fogEnabled != 0) {
        flags |= kRenderFog;
    }
    if (alphaBlendEnabled != 0) {
        flags |= kRenderAlphaBlendBits;
    }
    spanFlags = flags;
    spanFlags2 = 0;
    spanDestBlend = destBlend;
    return flags;
}

void CMini3D::setRenderFlags(const int32_t flags) {
    renderFlags = flags;
}

void CMini3D::setShadeFlags(const int32_t flags) {
    // -1 stands for the default flags; other values, 0 included, are taken as they are.
    shadeFlags = flags == -1 ? kDefaultShadeFlags : flags;
}

void CMini3D::enableAlphaBlend() {
    alphaBlendEnabled = 1;
}

void CMini3D::disableAlphaBlend() {
    alphaBlendEnabled = 0;
}

int32_t CMini3D::getAlphaBlend() {
    return alphaBlendEnabled;
}

void CMini3D::setAlphaBlend(const int32_t enabled) {
    alphaBlendEnabled = enabled;
}

void CMini3D::setAlpha(const float newAlpha) {
    // Not-a-number counts as fully transparent.
    alpha = newAlpha >= 0.0f ? (newAlpha <= 1.0f ? newAlpha : 1.0f) : 0.0f;
    sendLightConstants();
    const uint32_t alphaByte = unitToByte(alpha);
    // Red, green and blue stay, and the new alpha goes into the top byte, so getARGB agrees with
    // the float value.
    packedColor = (packedColor & 0x00FFFFFFu) | alphaByte << 24;
    spanAlpha = static_cast<int32_t>(alphaByte);
}

void CMini3D::setAlphaRef(const int32_t reference) {
    alphaRef = reference;
    if (APIDLLsetAlphaRef != nullptr) {
        APIDLLsetAlphaRef(reference);
    }
}

int32_t CMini3D::getAlphaRef() {
    return alphaRef;
}

void CMini3D::setSrcBlend(const int32_t mode) {
    if (APIDLLsetSrcBlend != nullptr) {
        APIDLLsetSrcBlend(mode);
    }
}

// The mode is stored because composeFlags copies it to spanDestBlend; setSrcBlend has no such
// reader here and only passes its mode on.
void CMini3D::setDestBlend(const int32_t mode) {
    destBlend = mode;
    if (APIDLLsetDestBlend != nullptr) {
        APIDLLsetDestBlend(mode);
    }
}

void CMini3D::setGloss(const float gloss) {
    // Holds the value to 0 through 1. Not-a-number fails the first comparison and becomes 0.
    const float held = gloss >= 0.0f ? (gloss <= 1.0f ? gloss : 1.0f) : 0.0f;
    if (isActive(APIDLLsetGloss)) {
        APIDLLsetGloss(held);
    }
}

void CMini3D::setStencilEnable(const int32_t value) {
    if (APIDLLsetStencilEnable != nullptr) {
        APIDLLsetStencilEnable(value);
    }
}

void CMini3D::setStencilPass(const int32_t value) {
    if (APIDLLsetStencilPass != nullptr) {
        APIDLLsetStencilPass(value);
    }
}

void CMini3D::setStencilFunc(const int32_t value) {
    if (APIDLLsetStencilFunc != nullptr) {
        APIDLLsetStencilFunc(value);
    }
}

void CMini3D::setCullMode(const int32_t mode) {
    cullMode = mode;
    if (isActive(APIDLLenableCulling)) {
        APIDLLenableCulling(mode);
    }
}

// The mask is stored whether or not the library takes it, so getClipMask reports the last request.
void CMini3D::enableClipping() {
    clipMask = 31;
    if (isActive(APIDLLenableClipping)) {
        APIDLLenableClipping(31);
    }
}

void CMini3D::disableClipping() {
    clipMask = 0;
    if (isActive(APIDLLenableClipping)) {
        APIDLLenableClipping(0);
    }
}

int32_t CMini3D::getClipMask() {
    return clipMask;
}

void CMini3D::setFog(int32_t red, int32_t green, int32_t blue, const float start, const float end) {
    // Components beyond a byte would spill into the neighbouring channels of the packed colour.
    red = clampByte(red);
    green = clampByte(green);
    blue = clampByte(blue);
    fogRed = static_cast<float>(red) * kByteToUnit;
    fogGreen = static_cast<float>(green) * kByteToUnit;
    fogBlue = static_cast<float>(blue) * kByteToUnit;
    fogStart = start;
    fogEnd = end;
    // On a 32-bit screen the colour is packed with the screen's own channel shifts; at other
    // depths it is plain 0xRRGGBB, so 255, 128, 0 gives 0xFF8000.
    if (bitsPerPixel == 32) {
        spanFogColor = static_cast<uint32_t>(red) << redShift | static_cast<uint32_t>(green) << greenShift |
                       static_cast<uint32_t>(blue) << blueShift;
    } else {
        spanFogColor = static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
    }
    if (isActive(APIDLLsetFog)) {
        APIDLLsetFog(fogRed, fogGreen, fogBlue, start, end);
    }
    // Scripted fades can bring the end onto the start: the fog then starts as a step.
    const float range = end - start;
    // Storing the reciprocal spares fogFactor a division. Start 100 and end 300 give 1 / 200 =
    // 0.005, so a depth of 200 gets 100 * 0.005 = 0.5. An end before the start also counts as a
    // step.
    fogScale = range > kMinFogRange ? 1.0f / range : kFogStepScale;
    transformDirty = 1;
}

void CMini3D::enableFog() {
    // With hardware active but no fog function, the request is ignored and fogEnabled keeps its
    // value.
    if (hardwareActive != 0 && APIDLLsetFog == nullptr) {
        return;
    }
    fogEnabled = 1;
}

void CMini3D::disableFog() {
    fogEnabled = 0;
}

// Rebuilt from the unit values as red, green, blue from high to low, so unlike spanFogColor it
// does not follow the screen's shifts. clear uses it for the fog-coloured background.
uint32_t CMini3D::getFogColor() {
    return unitToByte(fogRed) << 16 | unitToByte(fogGreen) << 8 | unitToByte(fogBlue);
}

float CMini3D::fogFactor(const float viewDepth) {
    const float f = (viewDepth - fogStart) * fogScale;
    // Written as a negated comparison so that not-a-number also ends here and gives 0. With start
    // and end both 100, a depth of 100 gives 0, while 100.5 gives 500000 and is cut to 1.
    if (!(f > 0.0f)) {
        return 0.0f;
    }
    return f < 1.0f ? f : 1.0f;
}

void CMini3D::setAmbientLight(const float level) {
    ambientRed = level;
    ambientGreen = level;
    ambientBlue = level;
    // The colour function is preferred, and the single-level one is the fallback, which loses
    // nothing here because the three components are equal.
    if (isActive(APIDLLsetAmbientLightColor)) {
        APIDLLsetAmbientLightColor(level, level, level);
    } else if (isActive(APIDLLsetAmbientLight)) {
        APIDLLsetAmbientLight(level);
    }
}

void CMini3D::setAmbientLightColor(const float red, const float green, const float blue) {
    ambientRed = red;
    ambientGreen = green;
    ambientBlue = blue;
    if (isActive(APIDLLsetAmbientLightColor)) {
        APIDLLsetAmbientLightColor(red, green, blue);
    }
}

float CMini3D::getAmbientLight() {
    // The plain mean of the components: 0.3, 0.6 and 0.9 give 0.6.
    return (ambientRed + ambientGreen + ambientBlue) * kOneThird;
}

void CMini3D::getAmbientLightColor(float* const red, float* const green, float* const blue) {
    if (red != nullptr) {
        *red = ambientRed;
    }
    if (green != nullptr) {
        *green = ambientGreen;
    }
    if (blue != nullptr) {
        *blue = ambientBlue;
    }
}

void CMini3D::setLightColor(const float red, const float green, const float blue, const int32_t light) {
    // lightSlot picks the entry in the arrays kept here, and getLightColor uses the same mapping.
    // The library receives the light number as the caller gave it.
    const int32_t slot = lightSlot(light);
    lightRed[slot] = red;
    lightGreen[slot] = green;
    lightBlue[slot] = blue;
    if (APIDLLsetLightColor != nullptr) {
        APIDLLsetLightColor(red, green, blue, light);
    }
}

void CMini3D::getLightColor(float* const red, float* const green, float* const blue, const int32_t light) {
    const int32_t slot = lightSlot(light);
    if (red != nullptr) {
        *red = lightRed[slot];
    }
    if (green != nullptr) {
        *green = lightGreen[slot];
    }
    if (blue != nullptr) {
        *blue = lightBlue[slot];
    }
}

void CMini3D::setLightConstants(const float constant1, const float constant2, const float constant3) {
    lightConstants[0] = constant1;
    lightConstants[1] = constant2;
    lightConstants[2] = constant3;
    sendLightConstants();
}

void CMini3D::enableLighting(const int32_t enabled) {
    lightingEnabled = enabled;
    if (APIDLLenableLighting != nullptr) {
        APIDLLenableLighting(enabled);
    }
}

void CMini3D::setOmniLight(const void* const light, const int32_t a, const int32_t b) {
    if (APIDLLsetOmniLight != nullptr) {
        APIDLLsetOmniLight(light, a, b);
    }
}

void CMini3D::setColor(const float newAlpha, const float red, const float green, const float blue) {
    colorRed = red;
    colorGreen = green;
    colorBlue = blue;
    // Alpha is the only light constant this call can change, so they are sent again just when it
    // differs.
    if (newAlpha != alpha) {
        alpha = newAlpha;
        sendLightConstants();
    }
    packedColor = packColour(newAlpha, red, green, blue);
}

void CMini3D::setColorRGB(const float red, const float green, const float blue) {
    colorRed = red;
    colorGreen = green;
    colorBlue = blue;
    packedColor = packColour(alpha, red, green, blue);
}

void CMini3D::setRGB(const uint32_t rgb) {
    colorRed = static_cast<float>((rgb >> 16) & 255) * kByteToUnit;
    colorGreen = static_cast<float>((rgb >> 8) & 255) * kByteToUnit;
    colorBlue = static_cast<float>(rgb & 255) * kByteToUnit;
    // The top byte of the argument is ignored and the current alpha takes its place.
    packedColor = (rgb & 0x00FFFFFFu) | unitToByte(alpha) << 24;
}

void CMini3D::setARGB(const uint32_t argb) {
    colorRed = static_cast<float>((argb >> 16) & 255) * kByteToUnit;
    colorGreen = static_cast<float>((argb >> 8) & 255) * kByteToUnit;
    colorBlue = static_cast<float>(argb & 255) * kByteToUnit;
    // Dividing turns 255 into exactly 1.0, so an opaque colour compares equal to a stored alpha of
    // 1.0 and the constants are not sent again.
    const float newAlpha = static_cast<float>(argb >> 24) / 255.0f;
    if (newAlpha != alpha) {
        alpha = newAlpha;
        sendLightConstants();
    }
    // The argument is stored unchanged, so getARGB returns the same bits without a round trip
    // through the floats.
    packedColor = argb;
}

uint32_t CMini3D::getARGB() {
    return packedColor;
}

// Returns the stored floats and not values unpacked from packedColor, so components given to
// setColor come back without byte rounding. A null pointer skips that component.
void CMini3D::getColor(float* const alphaOut, float* const red, float* const green, float* const blue) {
    if (alphaOut != nullptr) {
        *alphaOut = alpha;
    }
    if (red != nullptr) {
        *red = colorRed;
    }
    if (green != nullptr) {
        *green = colorGreen;
    }
    if (blue != nullptr) {
        *blue = colorBlue;
    }
}
