// The mission picker: acts by file prefix, starting a picked mission and refused files.
#include "tests/core/game/MenuFixture.h"

#include "HeroineGameFolder.h"
#include "InputDriver.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "engine/scratch.h"
#include "platform/ui.h"
#include "shape/CEditorTools.h"
#include "wincore/winrun.h"

#include <gmock/gmock.h>

#include <filesystem>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

using Step = InputDriver::Step;

// Checks how mission file names decide acts and how the picker starts a mission. The first two
// tests call the naming rules directly with tables of names. The others write mission files into
// the test's game folder and let InputDriver feed keys to pickAndStartMission, which returns once
// the picker has ended. What happened is then read from globals: the new game's mission, the last
// save name, the last mission run and the captured debug lines.
constexpr int32_t kEsc = 1;
constexpr int32_t kEnter = 28;
constexpr int32_t kGreyDown = 80 + 256;

// The prefixes la_, ar_ and de_ give acts 1, 2 and 3, whatever the case and with a folder in front
// under either slash. The underscore is part of the prefix, so "la" and "lax_church" give 0. The
// training level is matched by its whole name, with or without the extension, so "la_training_b"
// is an ordinary act 1 level.
TEST(MissionActTest, ActsFollowTheFilePrefixAndTheTrainingLevelIsNone) {
    struct SCase {
        const char* mission;
        int32_t act;
    };
    const SCase cases[] = {
        {"la_training.msn", 0},   {"LA_Training", 0},         {"world\\la_training.msn", 0}, {"la_training_b.msn", 1},
        {"la_church.msn", 1},     {"world/La_Hill.MSN", 1},   {"AR_town.msn", 2},            {"ar_mb_rooftop", 2},
        {"de_c2castle.msn", 3},   {"DE_C1BROKENFRONT_A", 3},  {"test.msn", 0},               {"la", 0},
        {"lax_church.msn", 0},    {"", 0},                    {nullptr, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(getMissionAct(c.mission), c.act) << (c.mission != nullptr ? c.mission : "null");
    }
}

// Bits are only added to the mask. Any level gives at least 3, ar_gh_slave makes 3 into 7, a
// de_c1b name gives 15 and de_c2castle 31. The ar_mb_rooftop names start with ar_ and still open
// nothing. Playing la_church after 31 leaves 31.
TEST(MissionActTest, PlayingALevelOpensItsActAndNeverClosesOne) {
    struct SCase {
        uint8_t start;
        std::vector<const char*> played;
        uint8_t mask;
    };
    const SCase cases[] = {
        {0, {"xy"}, 3},
        {3, {"ar_mb_rooftop"}, 3},
        {3, {"AR_MB_ROOFTOPHALL"}, 3},
        {3, {"ar_gh_slave"}, 7},
        {3, {"de_c1brokenfront_a"}, 15},
        {3, {"DE_C1B"}, 15},
        {3, {"de_c2castle"}, 31},
        {3, {"de_c1brokenfront_a", "de_c2castle", "la_church"}, 31},
        {7, {"ar_mb_rooftop", "la_training"}, 7},
        {3, {"la_swamp", nullptr, "a"}, 3},
    };
    for (const SCase& c : cases) {
        actUnlockMask = c.start;
        // The mask carries over between the names of one case, so their order is tested too.
        for (const char* mission : c.played) {
            unlockActsForMission(mission);
        }
        EXPECT_EQ(actUnlockMask, c.mask) << (c.played.back() != nullptr ? c.played.back() : "null");
    }
    actUnlockMask = 3;
}

// The picker over the menus, with the toolkit answering the injected keys in full-screen mode.
class MissionPickerTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        savedTextFont = gTextFont;
        savedEdFont = gEdFont;
        // Two separate fonts, so that comparing pointers shows which one the toolkit is drawing
        // with at a given frame.
        gTextFont = &font;
        gEdFont = &toolkitFont;
        windowModeFlag = 0;
        plat::ui::forceInteractive(true);
        gDebugLines.clear();
        plat::ui::setDebugSink([](const char* const text) { gDebugLines.emplace_back(text); });
        // Marker values: a refused or cancelled pick must leave both names as they are, and an
        // empty lastMissionFile shows that no mission ran.
        std::snprintf(newGameMission, sizeof newGameMission, "%s", "kept.msn");
        std::snprintf(lastSaveName, sizeof lastSaveName, "%s", "GAME0001.SAV");
        lastMissionFile[0] = '\0';
        setMenuPage(kPageNewGame);
    }
    void TearDown() override {
        plat::ui::setDebugSink(nullptr);
        plat::ui::forceInteractive(false);
        // Closes windows that a failed pick left open, so they do not reach the next test.
        while (gEditorTools->getWindowCount() > 0) {
            gEditorTools->popWindow();
        }
        quitRequested = 0;
        gTextFont = savedTextFont;
        gEdFont = savedEdFont;
        lastMissionFile[0] = '\0';
        MenuTest::TearDown();
    }

    // Runs the picker with the steps; the toolkit fonts seen while it ran.
    std::vector<CBitFont*> pick(const std::vector<Step>& steps) {
        InputDriver driver(steps);
        std::vector<CBitFont*> fonts;
        driver.onFrame([&](int32_t) { fonts.push_back(gEdFont); });
        pickAndStartMission();
        EXPECT_FALSE(driver.quitSent()) << "the picker did not end by itself";
        EXPECT_EQ(gEdFont, &toolkitFont) << "the toolkit's font is restored";
        return fonts;
    }

    // Static, because the debug sink is a lambda that captures nothing and so has no object to
    // reach a plain member through.
    static inline std::vector<std::string> gDebugLines;
    CBitFont toolkitFont;
    CBitFont* savedTextFont = nullptr;
    CBitFont* savedEdFont = nullptr;
};

TEST_F(MissionPickerTest, ThePickedMissionStartsWithoutASave) {
    // The mission really runs in this test, so scratch memory has to exist before the pick. It is
    // freed last, after everything the mission loaded.
    initScratchMemory();
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "ar_town", "end\n");
    writeHeroineMission(folder, "la_swamp", "end\n");
    // Rows: AR_TOWN, LA_SWAMP.
    const std::vector<CBitFont*> fonts = pick({{}, InputDriver::press(kGreyDown), InputDriver::press(kEnter), {}});
    EXPECT_THAT(fonts, Contains(&font)) << "the chooser is drawn with the message font";
    EXPECT_STREQ(newGameMission, "la_swamp.msn");
    EXPECT_STREQ(lastMissionFile, "la_swamp.msn") << "the mission ran";
    EXPECT_EQ(lastSaveName[0], '\0');

    // The mission leaves its heroes, script, models and loading bar in globals, which are reset
    // here by hand because the fixture does not do it.
    gMission.freeMemory();
    for (CBraskActor*& hero : gHeroes) {
        hero = nullptr;
    }
    gNumHeroes = 0;
    gScript->clear();
    gScript->restart();
    releaseKeyFramedModels();
    gLoadingBar = SLoadingBar();
    freeScratchMemory();
}

TEST_F(MissionPickerTest, CancellingLeavesNoPageAndStartsNothing) {
    // Gives the picker a row to offer, so it is Escape that ends it and not an empty list. The
    // content is never loaded.
    folder.write("world/la_swamp.msn", "x");
    pick({{}, InputDriver::press(kEsc), {}});
    EXPECT_EQ(menuPage, 0);
    EXPECT_STREQ(newGameMission, "kept.msn");
    EXPECT_STREQ(lastSaveName, "GAME0001.SAV");
    EXPECT_EQ(lastMissionFile[0], '\0');
}

TEST_F(MissionPickerTest, AFileTheMissionLoaderCannotTakeIsRefusedWithAMessage) {
    // One name has 60 letters, one over the limit of 59. The other is short enough but has a
    // second dot.
    for (const std::string& name : {std::string(60, 'm') + ".msn", std::string("la.swamp.msn")}) {
        folder.write("world/" + name, "x");
        // Cleared for each name, so the first refusal cannot pass for the second.
        gDebugLines.clear();
        // The pick, then keys until one closes the message; those the picker sees change nothing.
        std::vector<Step> steps = {{}, InputDriver::press(kEnter)};
        // Sends more keys than one message needs, as the frame at which it opens is not fixed. The
        // empty step after each gives a frame without input.
        for (int32_t i = 0; i < 8; ++i) {
            steps.push_back(InputDriver::type('q'));
            steps.emplace_back();
        }
        pick(steps);
        EXPECT_THAT(gDebugLines, Contains(HasSubstr(name + " can't be played: only mission files of the folder "
                                                           "\"world\" named with at most 59 letters")))
            << name;
        EXPECT_EQ(lastMissionFile[0], '\0') << name;
        EXPECT_STREQ(newGameMission, "kept.msn") << name;
        EXPECT_EQ(gEditorTools->getWindowCount(), 0) << name;
        // The next name must be the only file listed, since Enter takes the first row.
        std::filesystem::remove(folder.file("world/" + name));
    }
}

}  // namespace
