// The training mission played from "New Game" on the display-less back end: recorded input drives
// the heroine from the start through the boxes, the lever and the door into the exit, and the
// mission ends by its script.
#include "tests/core/game/TrainingFixture.h"

#include "Mini3DDefaults.h"
#include "renderers/null/vyxnull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace layout = traininglayout;

class TrainingPlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(64, 48));
        run.begin(folder, false);
    }
    void TearDown() override {
        run.end();
        screen.close();
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    trainingplay::CTrainingRun run;
};

TEST_F(TrainingPlaythroughTest, TheRouteTakesTheHeroineThroughTheDoorAndTheScriptEndsTheMission) {
    const int32_t framesBefore = vyxnull::frameCount();
    const trainingplay::STrainingWatch& w = run.play();
    const std::string where = run.checkpointTable(w);

    ASSERT_TRUE(w.routeStarted) << "the game loop never started:\n" << run.log();
    ASSERT_TRUE(w.heroSeen);
    EXPECT_EQ(run.missedCheckpoints(w), "") << "where she stood:\n" << where;

    // The mission's props as the route leaves them.
    EXPECT_GE(w.boxBroken[0], 0) << "box1 was not broken\n" << where;
    EXPECT_GE(w.boxBroken[1], 0) << "box2 was not broken\n" << where;
    EXPECT_LT(w.boxBroken[2], 0) << "box3 is off the route";
    EXPECT_GE(w.leverPulled, 0) << "the lever was not pulled\n" << where;
    EXPECT_GE(w.doorOpen, 0) << "the door never opened\n" << where;
    EXPECT_GT(w.doorOpen, w.leverPulled) << "the lever opens the door";
    EXPECT_GT(w.lowestHealth, 0.0f) << "she never died";

    // The objectives in the script's order (the list may be empty before the script's first
    // step), empty at the end.
    std::vector<std::vector<std::string>> seen = w.objectiveSets;
    std::vector<int32_t> seenAt = w.objectiveFrames;
    if (!seen.empty() && seen.front().empty()) {
        seen.erase(seen.begin());
        seenAt.erase(seenAt.begin());
    }
    const std::vector<std::vector<std::string>> objectives = {
        {layout::kObjectiveHall}, {layout::kObjectiveLever}, {layout::kObjectiveExit}, {}};
    EXPECT_EQ(seen, objectives) << where;
    if (seen == objectives) {
        EXPECT_GE(seenAt[1], std::max(w.boxBroken[0], w.boxBroken[1])) << "the hall's objective ends with the boxes";
        EXPECT_GE(seenAt[2], w.leverPulled) << "the exit's objective comes with the lever";
        EXPECT_LT(seenAt[0], 5) << "the first objective comes at the start";
    }

    // Ended by the script: the loop's result 1, within the route and its closing rest.
    EXPECT_TRUE(w.endedByScript) << "the mission did not end by its script\n" << where;
    EXPECT_FALSE(w.stoppedAtLimit);
    EXPECT_STREQ(lastMissionFile, layout::kMissionFile);
    EXPECT_EQ(gMission.actorList, nullptr) << "the chain ends with the mission freed";

    // Every frame presented: the loading bar's and the loop's.
    EXPECT_EQ(w.presented, w.frames);
    EXPECT_GE(vyxnull::frameCount() - framesBefore, w.presented + 5);

    // Nothing missing or refused while loading or playing. The test's sound system has no sample
    // table, so the sounds the game plays find no file; every other warning counts.
    std::vector<std::string> complaints;
    for (const std::string& line : run.logLinesWith({"Can't", "**WARNING**", "**ERROR**", "Error processing script"})) {
        if (line.rfind("SOUND: **WARNING** No sound files found matching", 0) != 0) {
            complaints.push_back(line);
        }
    }
    EXPECT_EQ(complaints, std::vector<std::string>{});
    EXPECT_FALSE(fileExists(folder.file("errorlog.txt")));
}

}  // namespace
