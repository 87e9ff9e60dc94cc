// Act 3's first mission played from "New Game" on the display-less back end: recorded input takes
// the heroine over the pistol in the trench, into the dugout where she kills Leutnant Von Haber
// (the roster marks him eliminated) and meets his sentry, through the gate his death opens, past
// the nest and its bats in the cellar, through the ruins where Heinrich waits, to the road, and the
// mission ends by its script.
#include "tests/core/game/ActPlayFixture.h"

#include "core/effects/fire.h"
#include "core/game/officerRoster.h"
#include "tools/gamedata/deBrokenFront.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace layout = debrokenfront;
using actplay::CRouteBuilder;

void strikes(CRouteBuilder& r, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        r.strike(18);
    }
}

CRouteBuilder frontRoute() {
    CRouteBuilder r;
    r.rest(10);
    // Over the pistol and into the dugout, where the officer walks his rounds.
    r.run(80);
    r.check("in the dugout", {layout::kRouteX, 0.0f, 62.0f}, 12.0f);
    strikes(r, 16);
    // The sentry comes for her: the pistol, then the blade.
    r.press(actplay::kWeaponModeForward, 20);
    for (int32_t i = 0; i < 6; ++i) {
        r.press(actplay::kWeaponAttack, 8);
        r.strike(18);
    }
    // Through the opened gate, past the nest in the cellar, through the ruins to the road.
    r.run(60);
    r.check("in the cellar", {layout::kRouteX, 0.0f, 118.0f}, 22.0f);
    r.run(140);
    const layout::SRoomPlace& road = layout::kRooms[layout::kRoad];
    r.check("on the road", {layout::kRouteX, 0.0f, (road.z0 + road.z1) / 2.0f}, (road.z1 - road.z0) / 2.0f);
    r.rest(90);
    return r;
}

// The same way to the ruins; there she goes across the rubble to Heinrich as he steps out behind
// her, and strikes.
CRouteBuilder heinrichRoute() {
    CRouteBuilder r;
    r.rest(10);
    r.run(80);
    strikes(r, 16);
    r.press(actplay::kWeaponModeForward, 20);
    for (int32_t i = 0; i < 6; ++i) {
        r.press(actplay::kWeaponAttack, 8);
        r.strike(18);
    }
    // The soldiers meet her at the dugout's entrance: the run from the fight is the longer.
    r.run(76);
    r.check("in the cellar", {layout::kRouteX, 0.0f, 118.0f}, 22.0f);
    r.run(30);
    r.strafe(30, -1.0f);
    strikes(r, 10);
    return r;
}

// The tests play the front's route, or one of their own.
class DeBrokenFrontPlaythroughTest : public actplay::CActPlayTest {
protected:
    DeBrokenFrontPlaythroughTest() : CActPlayTest(layout::kRootName) {}
    virtual CRouteBuilder route() const { return frontRoute(); }
    void SetUp() override {
        CActPlayTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        run.begin(folder, *mission, route());
    }
};

TEST_F(DeBrokenFrontPlaythroughTest, TheHeroineKillsTheOfficerPassesTheNestAndHeinrichAndTheScriptEndsTheMission) {
    const actplay::SActWatch& w = run.play({layout::kOfficerName, layout::kSentryName, layout::kNestName,
                                            layout::kHeinrichName},
                                           layout::kGunName);
    const std::string where = run.table(w);

    ASSERT_TRUE(w.routeStarted) << "the game loop never started:\n" << run.log();
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;
    EXPECT_GE(w.gunCarriedAt, 0) << "she never took the pistol\n" << where;
    EXPECT_GE(w.deadAt.at(layout::kOfficerName), 0) << "the officer lives\n" << where;
    // The officer and the sentry went for her, and each one killed lies in its dead state. Heinrich
    // chases at a walk, and the route runs past him some 28 units off: he never comes within reach.
    // The nest has no AI and the tethered bats no attack: neither goes for anyone.
    EXPECT_EQ(actplay::CActRun::fighterFaults(w, {layout::kOfficerName, layout::kSentryName}), "") << where;
    // The script marks him eliminated on the roster as he dies.
    int32_t officer = -1;
    for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
        if (std::string(gOfficerRoster[i].pictureKey) == layout::kOfficerKey) {
            officer = i;
        }
    }
    ASSERT_GE(officer, 0);
    EXPECT_EQ(gOfficerRoster[officer].act, 3);
    EXPECT_NE(gGame->officerEliminated[officer], 0) << where;
    // Playing the act's first level opens Act 3 in "New Game".
    EXPECT_GE(actUnlockMask, 15) << where;
    EXPECT_FALSE(w.gameOver) << where;
    EXPECT_GT(w.lowestHealth, 0.0f) << where;

    std::vector<std::vector<std::string>> seen = w.objectiveSets;
    if (!seen.empty() && seen.front().empty()) {
        seen.erase(seen.begin());
    }
    const std::vector<std::vector<std::string>> objectives = {
        {layout::kObjectiveOfficer}, {layout::kObjectiveCellar}, {layout::kObjectiveRoad}, {}};
    EXPECT_EQ(seen, objectives) << where;

    EXPECT_TRUE(w.endedByScript) << "the mission did not end by its script\n" << where;
    EXPECT_FALSE(w.stoppedAtLimit) << where;
    EXPECT_STREQ(lastMissionFile, layout::kMissionFile);

    std::vector<std::string> complaints;
    for (const std::string& line : run.logLinesWith({"Can't", "**ERROR**", "Error processing script"})) {
        complaints.push_back(line);
    }
    EXPECT_EQ(complaints, std::vector<std::string>{});
    EXPECT_FALSE(fileExists(folder.file("errorlog.txt"))) << readFile(folder.file("errorlog.txt"));
}

// The bullets the heroine fires, by serial, beside the game's own effects.
class CShotWatch : public CFire {
public:
    CShotWatch() : saved(gFire) { gFire = this; }
    ~CShotWatch() override { gFire = saved; }
    CShotWatch(const CShotWatch&) = delete;
    CShotWatch& operator=(const CShotWatch&) = delete;
    void createBullet(const CVector& position, const CVector& direction, const SDamageInfo& hit) override {
        serials.insert(hit.serial);
        CFire::createBullet(position, direction, hit);
    }
    std::set<uint32_t> serials;

private:
    CFire* saved;
};

// Heinrich's last hit taken and his motion state, frame by frame.
std::vector<std::pair<uint32_t, int32_t>> gHeinrichFrames;

void watchHeinrich(const char* const step) {
    actplay::watchAct(step);
    if (std::strcmp(step, "drawing") == 0 && menuPage == 0 && actplay::gActWatch.root == gMission.rootName) {
        CBraskActor* const actor = gMission.findActor(layout::kHeinrichName);
        CCharacter* const heinrich = actor != nullptr ? castActor<CCharacter>(actor) : nullptr;
        int32_t state = -1;
        int32_t other = -1;
        float weight = 0.0f;
        if (heinrich != nullptr) {
            heinrich->motion.getStateBlend(&state, &weight, &other);
        }
        gHeinrichFrames.push_back({heinrich != nullptr ? heinrich->lastDamageSerialSeen : 0u, state});
    }
}

class DeBrokenFrontHeinrichTest : public DeBrokenFrontPlaythroughTest {
protected:
    CRouteBuilder route() const override { return heinrichRoute(); }
};

// Heinrich comes in behind her; she turns on him: her blade's blow lands and he reels from it, but
// only a blood-raged blade or Dorid Ored takes his health, so he is not stopped here.
TEST_F(DeBrokenFrontHeinrichTest, SheStrikesHeinrichInTheRuinsAndHeReelsFromTheBlow) {
    CShotWatch shots;
    gHeinrichFrames.clear();
    actplay::SActWatch& w = actplay::gActWatch;
    w = actplay::SActWatch();
    w.root = layout::kRootName;
    w.frameLimit = run.route.length() + 150;
    w.watched = {layout::kHeinrichName};
    w.deadAt[layout::kHeinrichName] = -1;
    seedRandom(actplay::kRandomSeed);
    setGameLoopStepObserver(watchHeinrich);
    gGame->startMission(layout::kMissionFile);
    setGameLoopStepObserver(nullptr);
    const std::string where = run.table(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    EXPECT_EQ(run.missedCheckpoints(w), "") << where;

    // A hit he takes that is none of her bullets is her blade's; his hit reactions are the states
    // 110 to 123, which he takes within a second of it.
    constexpr int32_t kFirstReaction = 110;
    constexpr int32_t kLastReaction = 123;
    constexpr size_t kReactionFrames = 30;
    int32_t reeledAt = -1;
    for (size_t f = 1; f < gHeinrichFrames.size() && reeledAt < 0; ++f) {
        const uint32_t serial = gHeinrichFrames[f].first;
        if (serial == gHeinrichFrames[f - 1].first || serial == 0 || shots.serials.count(serial) != 0) {
            continue;
        }
        for (size_t g = f; g < gHeinrichFrames.size() && g < f + kReactionFrames; ++g) {
            if (gHeinrichFrames[g].second >= kFirstReaction && gHeinrichFrames[g].second <= kLastReaction) {
                reeledAt = static_cast<int32_t>(g);
                break;
            }
        }
    }
    EXPECT_GE(reeledAt, 0) << "no blow of hers made him reel\n" << where;
    const std::vector<actplay::Point>& places = w.placesOf.at(layout::kHeinrichName);
    ASSERT_FALSE(places.empty());
    EXPECT_LT(w.deadAt.at(layout::kHeinrichName), 0) << "he is not stopped here";
    // His own blows reach her and may end her later in the run; she still stood when he reeled.
    if (reeledAt >= 0) {
        ASSERT_LT(static_cast<size_t>(reeledAt), w.health.size());
        EXPECT_GT(w.health[static_cast<size_t>(reeledAt)], 0.0f) << where;
    }
}

}  // namespace
