// The 3D layer's defaults put back between tests, and the tests' camera.
#include "Mini3DDefaults.h"

#include "TestRenderers.h"
#include "engine/2d.h"
#include "wincore/rendererBinding.h"

#include "engine/CMini3D.h"
#include "engine/rasterBands.h"
#include "engine/texture.h"

// CNullTestScreen runs this before CMini3D::init and again after CMini3D::kill, so nothing added
// here may rely on a live layer. A test that changes another static field of the layer needs that
// field put back here too.
void restoreLayerDefaults() {
    CMini3D::renderFlags = kDefaultRenderFlags;
    CMini3D::shadeFlags = kDefaultShadeFlags;
    CMini3D::destBlend = 0;
    CMini3D::alpha = 1.0f;
    CMini3D::alphaBlendEnabled = 0;
    CMini3D::fogEnabled = 0;
    CMini3D::alphaRef = 0;
    CMini3D::lightingEnabled = 1;
    CMini3D::cullMode = 0;
    CMini3D::clipMask = 0;
    CMini3D::setAmbientLightColor(0.5f, 0.5f, 0.5f);
    CMini3D::lightConstants[0] = 1.0f;
    CMini3D::lightConstants[1] = 1.0f;
    CMini3D::lightConstants[2] = 0.0f;
    CMini3D::fogStart = 0.0f;
    CMini3D::fogEnd = 1600.0f;
    CMini3D::fogScale = 0.0f;
    CMini3D::colorRed = 1.0f;
    CMini3D::colorGreen = 1.0f;
    CMini3D::colorBlue = 1.0f;
    CMini3D::packedColor = 0xFFFFFFFF;
    CMini3D::depth2D = 3.0f;
    CMini3D::matrixDepth = 0;
    CMini3D::nearDepth = 1.0f;
    CMini3D::farDepth = 1600.0f;
    CMini3D::projectionScale = 1.0f;
    CMini3D::projX = 0.0f;
    CMini3D::projY = 0.0f;
    CMini3D::projXInverse = 0.0f;
    CMini3D::projYInverse = 0.0f;
    CMini3D::cameraPosition.zero();
    CMini3D::orthographic = 0;
    // Light 0 is full white; lights 1 and 2 stay black, so they add nothing.
    for (int32_t light = 0; light < 3; ++light) {
        const float level = light == 0 ? 1.0f : 0.0f;
        CMini3D::lightRed[light] = level;
        CMini3D::lightGreen[light] = level;
        CMini3D::lightBlue[light] = level;
    }
    CMini3D::statCalls = 0;
    CMini3D::statTriangles = 0;
    CMini3D::statVertices = 0;
    gMultiTextureBlendMode = 0;
    spanAlpha = 255;
    // A death test's child would join the workers at exit, which it does not have.
    releaseRasterThreads();
}

// Camera and model share the origin, so model coordinates are camera coordinates: the point (1, 1,
// 2) lands at (48, 8).
void useTestCamera() {
    CMini3D::setDepthRange(1.0f, 100.0f);
    CMini3D::setProjectionScale(1.0f);
    CMini3D::setViewport(0.0f, 0.0f, 64.0f, 48.0f);
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
}

bool CNullTestScreen::open(const int32_t width, const int32_t height) {
    // Saved before anything can fail, so close has the right size to put back even after a false.
    // By then the layer and the texture cache exist already, so a failed open still needs its
    // close. A second open without a close between would save the test's size instead.
    savedWidth = screenWidth;
    savedHeight = screenHeight;
    restoreLayerDefaults();
    CMini3D::init();
    initTextureCache(64);
    if (bindNullRenderer() != 1 || setRendererVideoMode(width, height, 32, nullptr) != 1) {
        return false;
    }
    screenWidth = width;
    screenHeight = height;
    return true;
}

void CNullTestScreen::close() {
    screenWidth = savedWidth;
    screenHeight = savedHeight;
    // Undoes open in reverse: the binding, the texture cache, then the layer. The defaults come
    // last, to overwrite whatever the teardown leaves in the static fields.
    resetRendererBinding();
    killTextureCache();
    CMini3D::kill();
    restoreLayerDefaults();
}
