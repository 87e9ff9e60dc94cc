/*
 * Checks the control bindings a CGame starts with and returns to, the display names of keys and
 * pad controls, the menu pulse and the loading bar. The binding tests work on local CGame objects,
 * while the name and pulse tests go through the shared gGame, the loaded message table and
 * gMenuPulsePhase. Tests that change the pulse phase or the frame step put the old value back, and
 * the message test frees its table, so later tests do not inherit either.
 */
#include "GameData.h"
#include "TestFolder.h"
#include "core/game.h"
#include "support/newmsg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameControlsTest, DefaultsAreTheBindingTable) {
    const CGame game;
    // 512 is the code named "Mouse B1" below, and pad codes count from zero, so pad code 6 is
    // shown as button 7.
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
    // Fields are moved off their defaults first, so a reset that skipped one of them would show.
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

struct SNameCase {
    int32_t code;
    const char* name;
};

TEST(GameControlsTest, BindingsAndPadControlsHaveDisplayNames) {
    // Mouse buttons do not have consecutive codes: 513 is the second button but 524 the third.
    const SNameCase keys[] = {
        {599, "(none)"}, {597, "Mouse X-Axis"}, {598, "Mouse Y-Axis"}, {512, "Mouse B1"},
        {513, "Mouse B2"}, {524, "Mouse B3"},   {30, "A"},            {57, "Space"},
    };
    for (const SNameCase& c : keys) {
        EXPECT_STREQ(getKeyBindingName(c.code), c.name) << c.code;
    }
    // Codes 28 to 31 belong to the D-pad; past them the number is again the code plus one, so 32
    // gives "Button 33".
    const SNameCase buttons[] = {
        {-1, "(none)"},    {0, "Button 1"},      {27, "Button 28"},  {28, "D-Pad Left"},
        {29, "D-Pad Right"}, {30, "D-Pad Up"}, {31, "D-Pad Down"}, {32, "Button 33"},
    };
    for (const SNameCase& c : buttons) {
        EXPECT_STREQ(gGame->getPadButtonName(c.code), c.name) << c.code;
    }
    EXPECT_STREQ(gGame->getPadAxisName(-1), "(none)");
    EXPECT_STREQ(gGame->getPadAxisName(2), "Axis 3");
}

TEST(GameControlsTest, DisplayNamesGoThroughTheMessageTable) {
    TestFolder folder;
    // Declared after the folder because it uses its path, and so destroyed before it.
    ScopedCurrentDir inFolder(folder.path());
    // The translated patterns keep their %d, since the number is filled in after the lookup: pad
    // code 4 becomes "Bouton 5".
    folder.write("msglist.txt", messageList({{"(none)", "(aucun)"}, {"Mouse B1", ""}, {"Button %d", "Bouton %d"},
                                             {"D-Pad Up", "Croix haut"}, {"Axis %d", "Axe %d"}}));
    loadMessages("msglist.txt");
    EXPECT_STREQ(getKeyBindingName(599), "(aucun)");
    EXPECT_STREQ(gGame->getPadButtonName(-1), "(aucun)");
    EXPECT_STREQ(gGame->getPadButtonName(4), "Bouton 5");
    EXPECT_STREQ(gGame->getPadButtonName(30), "Croix haut");
    EXPECT_STREQ(gGame->getPadAxisName(0), "Axe 1");
    EXPECT_STRNE(getKeyBindingName(512), "") << "an empty translation falls back to the key source's name";
    freeMessages();
}

TEST(MenuPulseTest, ColourBlendsByThePhaseReflectedAboveOne) {
    struct SCase {
        float phase;
        uint32_t colour;
    } cases[] = {
        {0.0f, 0x280A0Au},
        {1.0f, 0xF0B4B4u},
        {2.0f, 0x280A0Au},  // reflected to 0
        // t = 128: each channel is the mean of the two.
        {0.5f, 0x8C5F5Fu},
        {1.5f, 0x8C5F5Fu},
        // t = 64: a quarter of the first and three quarters of the second.
        {0.25f, 0xBE8989u},
    };
    const float saved = gMenuPulsePhase;
    for (const SCase& c : cases) {
        gMenuPulsePhase = c.phase;
        EXPECT_EQ(menuPulseColour(0x280A0Au, 0xF0B4B4u), c.colour) << c.phase;
    }
    gMenuPulsePhase = saved;
}

TEST(MenuPulseTest, AdvancesFourTimesTheRealFrameTimeModuloTwo) {
    const float savedPhase = gMenuPulsePhase;
    const float savedStep = gGame->realFrameStep;
    // 1.5 + 4 * 0.2 = 2.3, which wraps past 2 to 0.3; the check allows for float rounding.
    gGame->realFrameStep = 0.2f;
    gMenuPulsePhase = 1.5f;
    advanceMenuPulse();
    EXPECT_NEAR(gMenuPulsePhase, 0.3f, 1e-5f);
    gGame->realFrameStep = savedStep;
    gMenuPulsePhase = savedPhase;
}

TEST(LoadingBarTest, StepsAdvanceOnlyWhileActiveAndStopAtTheCount) {
    SLoadingBar bar;
    updateLoadingBar(&bar, "Loading set geometry");
    EXPECT_EQ(bar.stepsDone, 0) << "an inactive bar ignores steps";
    bar = SLoadingBar{0, 5, 1};
    // One call more than the five steps, so the sixth has to leave the count at 5.
    for (int32_t i = 1; i <= 6; ++i) {
        updateLoadingBar(&bar, "step");
        EXPECT_EQ(bar.stepsDone, i < 5 ? i : 5) << "step " << i;
    }
    // A null bar must be accepted; returning at all is the check.
    updateLoadingBar(nullptr, "step");
}

}  // namespace
