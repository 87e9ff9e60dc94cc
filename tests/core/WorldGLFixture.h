/*
 * Gives each test a bound renderer, a display mode and scratch memory, and puts the shared drawing
 * state back afterwards. The main window is created once for the suite, before any test binds to
 * it. In SetUp the renderer is registered before it is bound, and bound before the display mode is
 * applied. The fixture works on global state, so its tests cannot run side by side in one process.
 */
#pragma once
#include "../renderers/GLWindow.h"
#include "LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestRenderers.h"
#include "core/game.h"
#include "core/set.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

// The world drawn through the OpenGL back end without a display into a small window, read back
// with readWindowPixels. Brightness is 0 while a test runs.
class WorldGLFixture : public LevelTest {
public:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

protected:
    static void SetUpTestSuite() {
        windowModeFlag = 1;
        useDirect3D = 0;
        ASSERT_NE(createMainWindow(), nullptr);
        setDisplayMode(kWidth, kHeight, 32);
    }

    void SetUp() override {
        LevelTest::SetUp();
        resetRendererBinding();
        ASSERT_TRUE(registerGameFolderRenderer("vyxgl.dll", "libvyxgl.so"));
        std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", "vyxgl.dll");
        useDirect3D = 1;
        ASSERT_EQ(bindRenderer(gMainWindow.window), 1) << "OpenGL through Mesa's EGL is needed";
        setDisplayMode(kWidth, kHeight, 32);
        applyDisplayMode();
        ASSERT_EQ(hardwareActive, 1);
        pumpMessages();
        restoreLayerDefaults();
        initScratchMemory();
        savedBrightness = gameBrightness;
        gameBrightness = 0.0f;
    }

    void TearDown() override {
        gameBrightness = savedBrightness;
        gGameView.mode = 0;
        gSet->reset();
        freeScratchMemory();
        // The blend settings go back to 0 while the renderer is still bound; its binding is reset
        // as the very last step.
        setMultiTextureBlend(0);
        CMini3D::setDestBlend(0);
        LevelTest::TearDown();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    float savedBrightness = 0.0f;
};
