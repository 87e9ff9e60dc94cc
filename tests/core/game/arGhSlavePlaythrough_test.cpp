// Act 2's first mission played from "New Game" on the display-less back end: recorded input takes
// the heroine over the pistol on the track, into the compound where she kills the engineer Gottleib
// (his elimination shown on the target list), through the gate his death opens, past the vampire's
// pen, across the quarry under the jet pack trooper to the shed, and the mission ends by its script.
#include "tests/core/game/ActPlayFixture.h"

#include "Mini3DDefaults.h"
#include "core/game/game.h"
#include "core/game/officerRoster.h"
#include "renderers/null/vyxnull.h"
#include "tools/gamedata/arGhSlave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace layout = arghslave;
using actplay::CRouteBuilder;

void strikes(CRouteBuilder& r, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        r.strike(18);
    }
}

CRouteBuilder campRoute() {
    CRouteBuilder r;
    r.rest(10);
    // Over the pistol, through the guard post; Weapon Mode Forward draws the pistol, whose shots
    // the engineer's guard does not stop, then blows.
    r.run(60);
    r.press(actplay::kWeaponModeForward, 20);
    r.run(30);
    r.check("in the compound", {layout::kRouteX, 0.0f, 72.0f}, 10.0f);
    for (int32_t i = 0; i < 14; ++i) {
        r.press(actplay::kWeaponAttack, 10);
    }
    strikes(r, 8);
    // Through the opened gate, shots and blows in the pens, on across the quarry.
    r.run(30);
    for (int32_t i = 0; i < 8; ++i) {
        r.press(actplay::kWeaponAttack, 8);
        r.strike(18);
    }
    r.run(30);
    strikes(r, 6);
    r.run(60);
    strikes(r, 12);
    r.run(80);
    const layout::SRoomPlace& shed = layout::kRooms[layout::kShed];
    r.check("in the shed", {layout::kRouteX, 0.0f, (shed.z0 + shed.z1) / 2.0f}, (shed.z1 - shed.z0) / 2.0f);
    r.rest(90);
    return r;
}

class ArGhSlavePlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(64, 48));
        const actmission::SActMission* const mission = actmission::findActMission(layout::kRootName);
        ASSERT_NE(mission, nullptr);
        run.begin(folder, *mission, campRoute());
        // The game's start-up fills the roster the script's elimination looks the officer up in.
        std::copy(std::begin(gOfficerRoster), std::end(gOfficerRoster), std::begin(savedRoster));
        initOfficerRoster();
    }
    void TearDown() override {
        run.end();
        std::copy(std::begin(savedRoster), std::end(savedRoster), std::begin(gOfficerRoster));
        screen.close();
    }

    SOfficer savedRoster[kOfficerRosterSize];

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    actplay::CActRun run;
};

TEST_F(ArGhSlavePlaythroughTest, TheHeroineKillsGottleibPassesTheVampireCrossesTheQuarryAndTheScriptEndsTheMission) {
    const actplay::SActWatch& w = run.play(
        {layout::kOfficerName, layout::kGuardName, layout::kVampireName, layout::kEliteName, layout::kJetpackName},
        layout::kGunName);
    const std::string where = run.table(w);

    ASSERT_TRUE(w.routeStarted) << "the game loop never started:\n" << run.log();
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    EXPECT_GE(w.gunCarriedAt, 0) << "she never took the pistol\n" << where;
    EXPECT_LT(w.gunRoundsLeft, w.gunRoundsTaken) << "she never fired it\n" << where;
    EXPECT_GE(w.deadAt.at(layout::kOfficerName), 0) << "Gottleib lives\n" << where;
    EXPECT_FALSE(w.gameOver) << where;
    EXPECT_GT(w.lowestHealth, 0.0f) << where;

    std::vector<std::vector<std::string>> seen = w.objectiveSets;
    std::vector<int32_t> seenAt = w.objectiveFrames;
    if (!seen.empty() && seen.front().empty()) {
        seen.erase(seen.begin());
        seenAt.erase(seenAt.begin());
    }
    const std::vector<std::vector<std::string>> objectives = {
        {layout::kObjectiveOfficer}, {layout::kObjectivePens}, {layout::kObjectiveShed}, {}};
    EXPECT_EQ(seen, objectives) << where;
    if (seen == objectives) {
        EXPECT_GE(seenAt[1], w.deadAt.at(layout::kOfficerName)) << "the pens' objective comes with Gottleib's death";
        EXPECT_LT(seenAt[0], 5) << "the first objective comes at the start";
    }
    // The script marks the engineer eliminated on the act's target list.
    EXPECT_NE(gGame->officerEliminated[0], 0) << "Gottleib is not marked on the target list";

    EXPECT_TRUE(w.endedByScript) << "the mission did not end by its script\n" << where;
    EXPECT_FALSE(w.stoppedAtLimit) << where;
    EXPECT_STREQ(lastMissionFile, layout::kMissionFile);

    // The jet pack trooper takes to the air over the quarry.
    float highest = 0.0f;
    for (const actplay::Point& at : w.placesOf.at(layout::kJetpackName)) {
        highest = std::max(highest, at[1]);
    }
    EXPECT_GT(highest, 4.0f) << "the jet pack trooper never flew\n" << where;

    // The jet pack trooper's flights aim at points above the ground that no walking cell reaches;
    // those path warnings are his, not the data's faults.
    std::vector<std::string> complaints;
    for (const std::string& line : run.logLinesWith({"Can't", "**ERROR**", "Error processing script"})) {
        if (line.find("pathfinding failed") == std::string::npos) {
            complaints.push_back(line);
        }
    }
    EXPECT_EQ(complaints, std::vector<std::string>{});
    EXPECT_FALSE(fileExists(folder.file("errorlog.txt"))) << readFile(folder.file("errorlog.txt"));
}

}  // namespace
