#pragma once
// The 3D layer on the OpenGL back end in a window of W x H pixels without a display, a texture
// cache and a temporary folder as the current one; the screen size is the window's while a test
// runs. frame() draws one frame and reads it back.
#include "tests/renderers/GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

template <int32_t W, int32_t H>
class GLScreenFixture : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = W;
    static constexpr int32_t kHeight = H;

    static void SetUpTestSuite() { ASSERT_TRUE(openMainWindowAt(W, H)); }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(W, H)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        CMini3D::init();
        initTextureCache(64);
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        screenWidth = W;
        screenHeight = H;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H));
    }
    void TearDown() override {
        screenWidth = savedWidth;
        screenHeight = savedHeight;
        killTextureCache();
        CMini3D::kill();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    // One frame on black, drawn by draw, read back from the window.
    template <typename Draw>
    std::vector<uint32_t> frame(const Draw& draw) {
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        draw();
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(W, H);
    }
    static uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
        return picture[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};
