// A script's officer elimination in a running mission: the loop hands the frames to the real
// menus, which type the officer's file and slam the stamp down as the display's timer runs, then
// play goes on.
#include "DrawnQuads.h"
#include "GameStateReset.h"
#include "tests/core/props/LoopFixture.h"
#include "TestFonts.h"
#include "TestSounds.h"
#include "core/game/dfont.h"
#include "core/game/officerRoster.h"
#include "engine/CBitFont.h"
#include "wincore/CKeySource.h"

namespace {

using namespace loopfixture;

// Plays without a position (the display's typing) logged by name.
class CTypingLog : public CSoundCallLog {
public:
    int32_t playWithoutPosition(const void*, const char* const sound) override {
        played.emplace_back(sound);
        return ++lastHandle;
    }
};

class OfficerLoopTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        setMenuFrameFunction(nullptr);
        initOfficerRoster();
        // The menus draw in the title font over the target file's pictures.
        folder.write("data/known.fnt", knownDescriptor());
        for (const char* name : {"known.tif", "ob_AR_targetfile.tif", "ob_stamp.tif", "ob_ar_heinrich01.tif"}) {
            folder.write(std::string("art/") + name, blockPage());
        }
        font.load("known.fnt");
        savedTitle = gTitleFont;
        gTitleFont = &font;
    }
    void TearDown() override {
        targetScreenTimer = 0.0f;
        eliminatedOfficerIndex = -1;
        gTitleFont = savedTitle;
        font.release();
        // The loop caches the effects' models, named by this folder's textures.
        resetGameState();
        LoopFixture::TearDown();
    }
    CTypingLog sounds;
    CBitFont font;
    CBitFont* savedTitle = nullptr;
};

TEST_F(OfficerLoopTest, TheScriptsEliminationShowsTheTargetPageUntilItsTimerEnds) {
    loadScript("eliminateOfficer(heinrich01, true)\nwait(0.2)\nend\n");
    struct SShown {
        int32_t page;
        float timer;
        int32_t worldUpdates;
        float stampWidth;  // 0: no stamp drawn
    };
    std::vector<SShown> shown;
    int32_t worldUpdates = 0;
    gAt = [&](const std::string& name, int32_t) {
        if (name == "worldUpdate") {
            // Only the first world update raises the display.
            ++worldUpdates;
        }
        if (name == "cameras") {
            vyxnull::clearCalls();
        }
        if (name == "menus" && menuPage != 0) {
            // The stamp: white at the file's brightness (the pictures are grey).
            float stampWidth = 0.0f;
            for (const SDrawnQuad& quad : drawnQuads()) {
                if (quad.rgb() == 0xFFFFFFu && (quad.alpha() == 80 || quad.alpha() == 250)) {
                    stampWidth = quad.width();
                }
            }
            shown.push_back({menuPage, targetScreenTimer, worldUpdates, stampWidth});
        }
    };
    EXPECT_EQ(gGame->gameLoop(), 1) << "play goes on after the display and the script ends the mission";

    EXPECT_EQ(gGame->officerEliminated[14], 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().page, 34);
    // 3 s of display at 1/30 s a frame, the world held meanwhile.
    EXPECT_GE(shown.size(), 89u);
    EXPECT_LE(shown.size(), 91u);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_LT(shown[i].timer, shown[i - 1].timer) << "frame " << i;
        EXPECT_EQ(shown[i].worldUpdates, shown.front().worldUpdates) << "frame " << i;
    }
    // The stamp appears in the last second, slams down from large and then stays.
    std::vector<float> widths;
    for (const SShown& frame : shown) {
        EXPECT_EQ(frame.stampWidth > 0.0f, frame.timer <= 1.0f) << "timer " << frame.timer;
        if (frame.stampWidth > 0.0f) {
            widths.push_back(frame.stampWidth);
        }
    }
    ASSERT_GT(widths.size(), 10u);
    EXPECT_GT(widths.front(), 10.0f * widths.back());
    for (size_t i = 1; i < widths.size(); ++i) {
        EXPECT_LE(widths[i], widths[i - 1]) << "stamp frame " << i;
    }
    EXPECT_EQ(menuPage, 0);
    EXPECT_EQ(eliminatedOfficerIndex, -1);
    const int32_t typing = static_cast<int32_t>(
        std::count_if(sounds.played.begin(), sounds.played.end(),
                      [](const std::string& s) { return s.rfind("taget-type.wav @ 5.0", 0) == 0; }));
    EXPECT_EQ(typing, 3) << "the name, the title and the verdict are typed";
}

}  // namespace

namespace {

using namespace loopfixture;

TEST_F(OfficerLoopTest, ThePauseMenusMapStampsTheLevelsDone) {
    // Two levels before "la_beau" are done; the map shows without the secret level.
    folder.write("art/ob_LA_newtown_Map.tif", blockPage());
    copyMenuText(gMission.rootName, sizeof gMission.rootName, "la_beau");
    loadScript("wait(100)\n");
    std::vector<int32_t> pages;
    size_t stamps = 0;
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "gameOver" && frame == 2) {
            keyDownTable[kKeyEscape] = 1;
        }
        if (name == "keyMask" && frame == 3) {
            for (int32_t i = 0; i < menuItemCount; ++i) {
                if (menuItems[i].command == 41) {
                    menuSelection = i;
                }
            }
            gKeySource->pressKey(kKeyEnter);
        }
        if (name == "cameras") {
            vyxnull::clearCalls();
        }
        if (name == "menus" && frame == 4) {
            for (const SDrawnQuad& quad : drawnQuads()) {
                // Stamps are white and opaque over the grey map; the screen-wide clear is not one.
                stamps += quad.rgb() == 0xFFFFFFu && quad.alpha() == 255 && quad.width() < 64.0f ? 1 : 0;
            }
        }
        if (name == "present") {
            pages.push_back(menuPage);
            quitRequested = frame == 4 ? 1 : 0;
        }
    };
    gGame->gameLoop();
    quitRequested = 0;
    EXPECT_EQ(pages, (std::vector<int32_t>{0, kPagePause, kPageTownMap, kPageTownMap}));
    EXPECT_EQ(stamps, 2u);
}

}  // namespace
