// Act 1's first mission played from "New Game" on the display-less back end: recorded input takes
// the heroine over the pistol in the churchyard, into the nave where she kills the guard, through
// the gate his death opens, draws the pistol and meets what comes out of the crypt (the daemite
// and the maraisreq) with shots and blows, crosses the bayou to the landing, and the mission ends
// by its script.
#include "tests/core/game/ActPlayFixture.h"

#include "tools/gamedata/laChurch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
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
    // Up the nave, through the crypt and over the bayou from where the fight left her.
    r.run(130);
    const layout::SRoomPlace& landing = layout::kRooms[layout::kLanding];
    r.check("on the landing", {layout::kRouteX, 0.0f, (landing.z0 + landing.z1) / 2.0f}, (landing.z1 - landing.z0) / 2.0f);
    // On to the landing's end, should the fight have held her back.
    r.run(40);
    r.rest(90);
    return r;
}

class LaChurchPlaythroughTest : public actplay::CActPlayTest {
protected:
    LaChurchPlaythroughTest() : CActPlayTest(layout::kRootName) {}
};

TEST_F(LaChurchPlaythroughTest, TheHeroineKillsTheGuardCrossesTheBayouAndTheScriptEndsTheMission) {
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
    // Each of the three went for her, and each one killed lies in its dead state.
    EXPECT_EQ(actplay::CActRun::fighterFaults(w, {layout::kGuardName, layout::kDaemiteName, layout::kMaraisreqName}),
              "")
        << where;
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

// Into the nave, where the guard comes to meet her, and the bite: she seizes him living and
// standing, and he is held in his standing mount while she is in her feeding states.
TEST_F(LaChurchPlaythroughTest, TheHeroineSeizesTheLivingGuardStandingAndDrinksHimDry) {
    CRouteBuilder r;
    r.rest(10);
    r.run(90);
    // He has walked from his rounds toward the porch to meet her: she stops against him at the
    // nave's south end.
    r.check("at the guard", {layout::kRouteX, 0.0f, layout::kRooms[layout::kNave].z0 + 22.0f}, 4.0f);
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

// Where she waits unseen: the churchyard's north-west corner, behind the wall beside the porch,
// out of the line from his post and every patrol point through the porch (he watches the gate).
constexpr actplay::Point kHidden = {2.5f, 0.0f, 35.0f};

void watchHidden(const char* const step) {
    if (std::strcmp(step, "startTiming") == 0 && gHeroes[0] != nullptr &&
        actplay::gActWatch.root == gMission.rootName && !actplay::gActWatch.routeStarted) {
        gHeroes[0]->position = CVector{kHidden[0], kHidden[1], kHidden[2]};
    }
    actplay::watchAct(step);
}

// While she waits by the churchyard's wall, out of his sight, the guard walks his rounds in the
// nave: over eight seconds his walk carries him from one patrol point to the next.
TEST_F(LaChurchPlaythroughTest, TheGuardWalksHisRoundsBetweenThePatrolPoints) {
    constexpr int32_t kWaitFrames = 240;  // 8 s of play
    // As near as a soldier comes to a point before he turns for the next.
    constexpr float kAtPoint = 5.0f;
    CRouteBuilder r;
    r.rest(14);
    r.check("by the churchyard's wall", kHidden, 1.0f);
    r.rest(kWaitFrames);
    run.begin(folder, *mission, r);
    const actplay::SActWatch& w = run.play({layout::kGuardName}, {}, watchHidden);
    const std::string where = run.table(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    const std::vector<actplay::Point>& places = w.placesOf.at(layout::kGuardName);
    ASSERT_GE(places.size(), static_cast<size_t>(r.length())) << where;
    EXPECT_EQ(w.statesOf.at(layout::kGuardName).count("STATE34"), 1u) << "he never took his patrol walk\n" << where;

    // The patrol points he came to, in the order he reached them, and how far he walked.
    std::vector<int32_t> reached;
    float walked = 0.0f;
    const layout::SRoomPlace& nave = layout::kRooms[layout::kNave];
    for (size_t f = 0; f < static_cast<size_t>(r.length()); ++f) {
        const actplay::Point& p = places[f];
        if (f > 0) {
            walked += std::hypot(p[0] - places[f - 1][0], p[2] - places[f - 1][2]);
        }
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(layout::kPatrol)); ++i) {
            const float away = std::hypot(p[0] - layout::kPatrol[i][0], p[2] - layout::kPatrol[i][2]);
            if (away <= kAtPoint && (reached.empty() || reached.back() != i)) {
                reached.push_back(i);
            }
        }
        EXPECT_TRUE(p[0] >= nave.x0 && p[0] <= nave.x1 && p[2] >= nave.z0 && p[2] <= nave.z1)
            << "he left the nave at frame " << f << ": (" << p[0] << ", " << p[2] << ")";
    }
    std::ostringstream order;
    for (const int32_t i : reached) {
        order << layout::kPatrolPrefix << (i + 1) << " ";
    }
    const std::set<int32_t> distinct(reached.begin(), reached.end());
    EXPECT_GE(distinct.size(), 2u) << "reached: " << order.str() << "\n" << where;
    // From his post to a point and on to the next: more than the two legs' straight lines' half.
    EXPECT_GT(walked, 20.0f) << "reached: " << order.str() << "\n" << where;
    EXPECT_LT(w.deadAt.at(layout::kGuardName), 0) << where;
}

}  // namespace
