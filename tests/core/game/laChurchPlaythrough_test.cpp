// Act 1's first mission played from "New Game" on the display-less back end: recorded input takes
// the heroine over the pistol in the churchyard, into the nave where she kills the guard, through
// the gate his death opens, draws the pistol and meets what comes out of the crypt (the daemite
// and the maraisreq) with shots and blows, crosses the bayou to the landing, and the mission ends
// by its script.
#include "tests/core/game/ActPlayFixture.h"

#include "Mini3DDefaults.h"
#include "renderers/null/vyxnull.h"
#include "tools/gamedata/laChurch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace layout = lachurch;
using actplay::CRouteBuilder;

// Blows until the frames run out: each a press and a short recovery.
void strikes(CRouteBuilder& r, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        r.strike(18);
    }
}

// From the gate to the guard's death in the nave.
void toTheGuard(CRouteBuilder& r) {
    r.rest(10);
    // Over the pistol, through the porch, into the nave where the guard walks.
    r.run(90);
    r.check("in the nave", {layout::kRouteX, 0.0f, 72.0f}, 10.0f);
    strikes(r, 14);
}

CRouteBuilder churchRoute() {
    CRouteBuilder r;
    toTheGuard(r);
    // Through the opened gate toward the crypt; what comes out of it meets shots, then the blade.
    // Weapon Mode Forward: the hands draw the pistol.
    r.press(actplay::kWeaponModeForward, 20);
    r.run(30);
    for (int32_t i = 0; i < 8; ++i) {
        r.press(actplay::kWeaponAttack, 8);
        r.strike(18);
    }
    r.run(12);
    strikes(r, 4);
    r.run(30);
    strikes(r, 12);
    r.run(110);
    const layout::SRoomPlace& landing = layout::kRooms[layout::kLanding];
    r.check("on the landing", {layout::kRouteX, 0.0f, (landing.z0 + landing.z1) / 2.0f}, (landing.z1 - landing.z0) / 2.0f);
    // On to the landing's end, should the fight have held her back.
    r.run(40);
    r.rest(90);
    return r;
}

class LaChurchPlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedUnlockMask = actUnlockMask;
        actUnlockMask = 3;
        ASSERT_TRUE(screen.open(64, 48));
        mission = actmission::findActMission(layout::kRootName);
    }
    void TearDown() override {
        run.end();
        screen.close();
        actUnlockMask = savedUnlockMask;
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    actplay::CActRun run;
    const actmission::SActMission* mission = nullptr;
    uint8_t savedUnlockMask = 3;
};

TEST_F(LaChurchPlaythroughTest, TheHeroineKillsTheGuardCrossesTheBayouAndTheScriptEndsTheMission) {
    ASSERT_NE(mission, nullptr);
    run.begin(folder, *mission, churchRoute());
    const actplay::SActWatch& w =
        run.play({layout::kGuardName, layout::kDaemiteName, layout::kMaraisreqName}, layout::kGunName);
    const std::string where = run.table(w);

    ASSERT_TRUE(w.routeStarted) << "the game loop never started:\n" << run.log();
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    EXPECT_GE(w.gunCarriedAt, 0) << "she never took the pistol\n" << where;
    EXPECT_LT(w.gunRoundsLeft, w.gunRoundsTaken) << "she never fired it\n" << where;
    EXPECT_GE(w.deadAt.at(layout::kGuardName), 0) << "the guard lives\n" << where;
    // The crypt's daemite and the bayou's maraisreq both come for her; the blows and shots in the
    // crypt kill the first to reach her.
    EXPECT_TRUE(w.deadAt.at(layout::kDaemiteName) >= 0 || w.deadAt.at(layout::kMaraisreqName) >= 0)
        << "neither creature was killed\n" << where;
    EXPECT_FALSE(w.gameOver) << where;
    EXPECT_GT(w.lowestHealth, 0.0f) << where;

    std::vector<std::vector<std::string>> seen = w.objectiveSets;
    std::vector<int32_t> seenAt = w.objectiveFrames;
    if (!seen.empty() && seen.front().empty()) {
        seen.erase(seen.begin());
        seenAt.erase(seenAt.begin());
    }
    const std::vector<std::vector<std::string>> objectives = {
        {layout::kObjectiveGuard}, {layout::kObjectiveCrypt}, {layout::kObjectiveLanding}, {}};
    EXPECT_EQ(seen, objectives) << where;
    if (seen == objectives) {
        EXPECT_GE(seenAt[1], w.deadAt.at(layout::kGuardName)) << "the crypt's objective comes with the guard's death";
        EXPECT_LT(seenAt[0], 5) << "the first objective comes at the start";
    }

    EXPECT_TRUE(w.endedByScript) << "the mission did not end by its script\n" << where;
    // An act opens as its first mission starts: with no Act 2 mission to chain to, Act 1's end
    // leaves the new-game rows at the training and Act 1.
    EXPECT_EQ(actUnlockMask, 3) << "an \"la_\" mission opens no later act";
    EXPECT_FALSE(w.stoppedAtLimit) << where;
    EXPECT_STREQ(lastMissionFile, layout::kMissionFile);

    std::vector<std::string> complaints;
    for (const std::string& line : run.logLinesWith({"Can't", "**ERROR**", "Error processing script"})) {
        complaints.push_back(line);
    }
    EXPECT_EQ(complaints, std::vector<std::string>{});
    EXPECT_FALSE(fileExists(folder.file("errorlog.txt"))) << readFile(folder.file("errorlog.txt"));
}

// Into the nave up to the guard, who stands with his back to her, and the bite: she seizes him
// living from behind, and he is held in his standing mount while she is in her feeding states.
TEST_F(LaChurchPlaythroughTest, TheHeroineSeizesTheLivingGuardFromBehindAndDrinksHimDry) {
    ASSERT_NE(mission, nullptr);
    CRouteBuilder r;
    r.rest(10);
    r.run(90);
    r.check("behind the guard", {layout::kRouteX, 0.0f, layout::kGuardStart[2] - 2.0f}, 3.0f);
    for (int32_t i = 0; i < 40; ++i) {
        r.press(actplay::kHarpoonBite, 2);
    }
    r.rest(60);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kGuardName});
    const std::string where = run.table(w);
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    EXPECT_GT(w.feedFrames, 0) << "she never seized him\n" << where;
    const std::set<std::string>& guard = w.statesOf.at(layout::kGuardName);
    // The soldier's standing mount, state 313 of his motion list, then drained standing (314).
    EXPECT_EQ(guard.count("STATE313"), 1u) << "he was never held standing\n" << where;
    EXPECT_EQ(guard.count("STATE314"), 1u) << "he was never drunk from\n" << where;
    // Her upright seize and hold, not the front one whose stab a standing soldier refuses.
    EXPECT_EQ(w.heroStates.count(71), 1u) << where;
    EXPECT_EQ(w.heroStates.count(75), 1u) << where;
    EXPECT_EQ(w.heroStates.count(68), 0u) << where;
    EXPECT_GT(w.feedFrames, 60) << "seconds of drinking\n" << where;
    EXPECT_GE(w.deadAt.at(layout::kGuardName), 0) << "drunk dry, he dies\n" << where;
}

}  // namespace
