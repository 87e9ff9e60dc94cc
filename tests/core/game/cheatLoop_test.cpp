// Codes typed in play and the debug keys, driven through the real game loop: typed characters
// reach the code check in the world update, debug keys are read at the start of a frame and the
// nudge keys after them.
#include "core/actors/damage.h"
#include "engine/CIniFile.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"
#include "tests/common/GameStateReset.h"
#include "tests/core/props/LoopFixture.h"

namespace {

using namespace loopfixture;

std::string storedCode(const EStoredText which) {
    const CDecipheredText text(which);
    return text.text();
}

// The game loop caches the effects' models, named by this folder's textures: no later test may
// find them.
class CheatLoopTest : public LoopFixture {
protected:
    void TearDown() override {
        resetGameState();
        LoopFixture::TearDown();
    }
};

TEST_F(CheatLoopTest, TypedGodModeKeepsTheHeroineAliveThroughRealDamage) {
    struct SCase {
        bool typeCode;
        bool alive;
    };
    for (const SCase c : {SCase{true, true}, SCase{false, false}}) {
        // The script makes her the player's heroine, the one damage can kill.
        loadScript("setHero(kessa)\nwait(0.3)\nend\n");
        gFrameNumber = 0;
        gGame->godMode = 0;
        int32_t godModeInWorld = -1;
        gAt = [&](const std::string& name, const int32_t frame) {
            if (name == "keyMask" && frame == 2 && c.typeCode) {
                // Inside a longer word.
                typeCharacters("x" + storedCode(kStoredTextCheatPlayGodMode) + "y");
            }
            if (name == "playerInput" && frame == 2) {
                godModeInWorld = gGame->godMode;
            }
            if (name == "cameras" && frame == 4) {
                SDamageInfo damage;
                damage.amount = 1000.0f;
                damage.serial = newDamageSerial();
                kessa()->takeDamage(damage);
            }
        };
        gGame->gameLoop();
        EXPECT_EQ(godModeInWorld, 0) << "the code is checked in the world update, after the input";
        EXPECT_EQ(gGame->godMode, c.typeCode ? 1 : 0);
        EXPECT_EQ(kessa()->hitPoints > 0.0f, c.alive) << "typed " << c.typeCode;
    }
}

TEST_F(CheatLoopTest, CodesWaitWhileAMenuPageIsShown) {
    loadScript("wait(0.3)\nend\n");
    std::vector<int32_t> godModeAtPresent;
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "keyMask" && frame == 2) {
            menuPage = kPagePause;
            typeCharacters(storedCode(kStoredTextCheatPlayGodMode));
        }
        if (name == "present" && frame <= 3) {
            godModeAtPresent.push_back(gGame->godMode);
        }
    };
    gGame->gameLoop();
    EXPECT_EQ(stepsOf(2, {"worldUpdate", "menus"}), std::vector<std::string>{"menus"});
    // The characters wait in the queue while the page is shown and count in the next world update.
    EXPECT_EQ(godModeAtPresent, (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(CheatLoopTest, DebugKeysComeFirstInTheFrameAndNudgeKeysAfterThem) {
    loadScript("wait(0.3)\nend\n");
    float target[3] = {0.0f, 0.0f, 0.0f};
    gGame->nudgeTarget = target;
    gGame->nudgeStep = 1.0f;
    std::vector<int32_t> displayModes;
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "keyMask") {
            // The loop's start clears the target; set it again in the first frame.
            gGame->nudgeTarget = target;
            // Ctrl+Z steps the debug display once debugging is on; keypad 6 nudges under Ctrl.
            if (frame == 2 || frame == 4) {
                keyDownTable[kKeyLeftCtrl] = 1;
                keyDownTable[44] = 1;
                keyDownTable[77] = 1;
            }
            if (frame == 3) {
                typeCharacters(storedCode(kStoredTextCheatPlayDebug));
            }
        }
        if (name == "playerInput" && (frame == 2 || frame == 4)) {
            displayModes.push_back(gGame->debugDisplayMode);
            keyDownTable[kKeyLeftCtrl] = 0;
        }
    };
    const int32_t modeBefore = gGame->debugDisplayMode;
    gGame->gameLoop();
    gGame->nudgeTarget = nullptr;
    EXPECT_EQ(stepsOf(2, {"keyMask", "debugKeys", "nudge", "playerInput", "worldUpdate"}),
              (std::vector<std::string>{"keyMask", "debugKeys", "nudge", "playerInput", "worldUpdate"}));
    EXPECT_EQ(gGame->debugEnabled, 1) << "the typed debug code";
    ASSERT_EQ(displayModes.size(), 2u);
    EXPECT_EQ(displayModes[0], modeBefore) << "no debug keys before the debug code";
    EXPECT_NE(displayModes[1], modeBefore) << "Ctrl+Z after the debug code";
    EXPECT_EQ(target[0], 2.0f) << "one nudge in each of the two frames";
}

TEST_F(CheatLoopTest, TheCombatCodesValueIsReadBackAtTheNextMissionStart) {
    folder.write("system/quellorn.ini", "[Game]\n");
    loadScript("wait(0.2)\nend\n");
    gAt = [](const std::string& name, const int32_t frame) {
        if (name == "keyMask" && frame == 2) {
            typeCharacters(storedCode(kStoredTextCheatPlayHardCombat));
        }
    };
    gGame->gameLoop();
    ASSERT_EQ(gGame->combatDifficultyMode, 2);

    // The next mission's script reads the settings file the code wrote.
    gAt = nullptr;
    gGame->combatDifficultyMode = 0;
    loadScript("getIniInt(combatDifficultyMode, combat)\nend\n");
    gGame->gameLoop();
    EXPECT_EQ(gEventList->getCounter("combat"), 2);
}

}  // namespace
