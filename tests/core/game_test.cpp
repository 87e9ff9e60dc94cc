#include "core/game.h"

#include <gtest/gtest.h>

namespace {

TEST(GameControlsTest, DefaultsAreTheBindingTable) {
    const CGame game;
    EXPECT_EQ(game.keyButton[0], 512);
    EXPECT_EQ(game.alternateKeyButton[0], 82);
    EXPECT_EQ(game.gamepadButton[0], 6);
    EXPECT_EQ(game.keyButton[8], 4) << "Aura Vision sits on key 3";
    EXPECT_EQ(game.keyButton[9], 3) << "Extruded Vision sits on key 2";
    EXPECT_EQ(game.gamepadButton[10], 31);
    EXPECT_EQ(game.keyButton[20], -1);
    EXPECT_EQ(game.alternateKeyButton[20], 337);
    EXPECT_EQ(game.keyButton[24], 42);
    EXPECT_EQ(game.gamepadButton[24], -1);
    EXPECT_EQ(game.gamepadAxis[0], 1);
    EXPECT_EQ(game.invertAxis[3], 1);
}

TEST(GameControlsTest, RestoringDefaultsKeepsAlwaysRunAndLimitsTheScheme) {
    CGame game;
    game.alwaysRun = 0;
    game.gameControl = 5;
    game.keyButton[3] = 99;
    game.mouseSensitivityX = 3.0f;
    game.autoCenterPitch = 0;
    game.invertAxis[0] = 1;
    game.setDefaultControls();
    EXPECT_EQ(game.alwaysRun, 0);
    EXPECT_EQ(game.gameControl, 1);
    EXPECT_EQ(game.keyButton[3], 57);
    EXPECT_EQ(game.mouseSensitivityX, 1.0f);
    EXPECT_EQ(game.autoCenterPitch, 1);
    EXPECT_EQ(game.invertAxis[0], 0);
    game.gameControl = 0;
    game.setDefaultControls();
    EXPECT_EQ(game.gameControl, 0);
}

TEST(LoadingBarTest, StepsAdvanceOnlyWhileActiveAndStopAtTheCount) {
    SLoadingBar bar;
    updateLoadingBar(&bar, "Loading set geometry");
    EXPECT_EQ(bar.stepsDone, 0) << "an inactive bar ignores steps";
    bar = SLoadingBar{0, 5, 1};
    for (int32_t i = 1; i <= 6; ++i) {
        updateLoadingBar(&bar, "step");
        EXPECT_EQ(bar.stepsDone, i < 5 ? i : 5) << "step " << i;
    }
    updateLoadingBar(nullptr, "step");
}

}  // namespace
