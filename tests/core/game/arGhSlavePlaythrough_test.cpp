// Act 2's first mission played from "New Game" on the display-less back end: recorded input takes
// the heroine over the pistol on the track, into the compound, and back after the engineer Gottleib,
// who falls back to the track, to kill him (his elimination shown on the target list), through the gate his death opens, past the vampire's
// pen, across the quarry under the jet pack trooper to the shed, and the mission ends by its script.
#include "tests/core/game/ActPlayFixture.h"

#include "core/characters/heroine/mainchar.h"
#include "core/creatures/soldier/soldier.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/officerRoster.h"
#include "tools/gamedata/arGhSlave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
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
    r.run(2);
    r.check("in the compound", {layout::kRouteX, 0.0f, 62.0f}, 10.0f);
    for (int32_t i = 0; i < 14; ++i) {
        r.press(actplay::kWeaponAttack, 10);
    }
    // Gottleib, shot at, falls back through the guard post to the track's east corner and lies in
    // wait there: she turns about, runs him down and cuts him down with blows.
    r.turn(45, 1.0f);
    r.run(28);
    r.turn(22, -1.0f);
    r.run(13);
    strikes(r, 10);
    // Back west to the way and north again through the post, past the compound.
    r.turn(45, 1.0f);
    r.run(11);
    r.turn(23, 1.0f);
    r.run(44);
    // The slave guard follows her at a distance, shooting: she turns on him and cuts him down,
    // then goes on north.
    r.turn(45, 1.0f);
    r.run(17);
    strikes(r, 8);
    r.turn(45, 1.0f);
    r.run(17);
    // Through the opened gate, shots and blows in the pens, on across the quarry.
    r.run(25);
    for (int32_t i = 0; i < 8; ++i) {
        r.press(actplay::kWeaponAttack, 8);
        r.strike(18);
    }
    r.run(30);
    strikes(r, 6);
    // Into the quarry, where she stops under the elite trooper's eyes; then on across it.
    r.run(28);
    r.rest(100);
    r.run(32);
    // Blows at the troopers.
    for (int32_t i = 0; i < 8; ++i) {
        r.rest(8);
        r.strike(18);
    }
    r.run(80);
    const layout::SRoomPlace& shed = layout::kRooms[layout::kShed];
    r.check("in the shed", {layout::kRouteX, 0.0f, (shed.z0 + shed.z1) / 2.0f}, (shed.z1 - shed.z0) / 2.0f);
    r.rest(90);
    return r;
}

// Both tests play the camp's route.
class ArGhSlavePlaythroughTest : public actplay::CActPlayTest {
protected:
    ArGhSlavePlaythroughTest() : CActPlayTest(layout::kRootName) {}
    void SetUp() override {
        CActPlayTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        run.begin(folder, *mission, campRoute());
    }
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
    // Each of the camp's fighters went for her, and each one killed lies in its dead state.
    EXPECT_EQ(actplay::CActRun::fighterFaults(w, {layout::kOfficerName, layout::kGuardName, layout::kVampireName,
                                                  layout::kEliteName, layout::kJetpackName}),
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

    // The jet pack trooper may aim at a point above her where she stands against a wall, which no
    // sweep from a cell reaches; such path warnings are his, not the data's faults (the play of
    // his fight checks that no other fails).
    std::vector<std::string> complaints;
    for (const std::string& line : run.logLinesWith({"Can't", "**ERROR**", "Error processing script"})) {
        if (line.find("pathfinding failed") == std::string::npos) {
            complaints.push_back(line);
        }
    }
    EXPECT_EQ(complaints, std::vector<std::string>{});
    EXPECT_FALSE(fileExists(folder.file("errorlog.txt"))) << readFile(folder.file("errorlog.txt"));
}

// The game's effects as they are, with a record of the bullets fired, the grenades thrown and
// the explosions, each with the frame of the play it came in.
class CFireWatch : public CFire {
public:
    // The shooter by name (empty: none), as actors go with the mission.
    struct SBullet {
        int32_t frame;
        uint32_t serial;
        std::string shooter;
        bool bySoldier;
    };
    struct SBlast {
        int32_t frame;
        CVector position;
    };
    CFireWatch() : saved(gFire) { gFire = this; }
    ~CFireWatch() override { gFire = saved; }
    CFireWatch(const CFireWatch&) = delete;
    CFireWatch& operator=(const CFireWatch&) = delete;

    void createBullet(const CVector& position, const CVector& direction, const SDamageInfo& hit) override {
        bullets.push_back({actplay::gActWatch.frames, hit.serial, hit.owner != nullptr ? hit.owner->name : "",
                           castActor<CSoldier>(hit.owner) != nullptr});
        CFire::createBullet(position, direction, hit);
    }
    void createGrenade(const CVector& position, const CVector& velocity, const void* unused, const float fuse,
                       const int32_t kind) override {
        grenades.push_back({actplay::gActWatch.frames, position});
        CFire::createGrenade(position, velocity, unused, fuse, kind);
    }
    void createExplosion(const CVector& position, const float radius, const float strength, const float unused,
                         const int32_t noDebris, const CVector& direction) override {
        blasts.push_back({actplay::gActWatch.frames, position});
        CFire::createExplosion(position, radius, strength, unused, noDebris, direction);
    }

    std::vector<SBullet> bullets;
    std::vector<SBlast> grenades;
    std::vector<SBlast> blasts;

private:
    CFire* saved;
};

// Whether a point lies within a walker's reach of a wall of the room it is in.
bool againstAWall(const float x, const float z) {
    constexpr float kReach = 1.5f;
    for (const layout::SRoomPlace& room : layout::kRooms) {
        if (x >= room.x0 && x <= room.x1 && z >= room.z0 && z <= room.z1) {
            return x - room.x0 < kReach || room.x1 - x < kReach || z - room.z0 < kReach || room.z1 - z < kReach;
        }
    }
    return false;
}

// The serial of the last hit the heroine took, frame by frame, beside the act's own watch.
std::vector<uint32_t> gHeroHits;

void watchFight(const char* const step) {
    actplay::watchAct(step);
    if (std::strcmp(step, "drawing") == 0 && menuPage == 0 && actplay::gActWatch.root == gMission.rootName) {
        const CMainCharacter* const hero = castActor<CMainCharacter>(gHeroes[0]);
        gHeroHits.push_back(hero != nullptr ? static_cast<uint32_t>(hero->lastDamageSerial) : 0u);
    }
}

TEST_F(ArGhSlavePlaythroughTest, TheCampsSoldiersShootHerTheEliteThrowsAGrenadeAtHerAndTheJetPackTrooperFlies) {
    CFireWatch fire;
    // No effect of an earlier play flies on into this one.
    fire.reset();
    gHeroHits.clear();
    const std::vector<std::string> soldiers = {layout::kOfficerName, layout::kGuardName, layout::kEliteName,
                                               layout::kJetpackName};
    // The run as the winning play has it, with the heroine's hits watched as well.
    actplay::SActWatch& w = actplay::gActWatch;
    w = actplay::SActWatch();
    w.root = layout::kRootName;
    w.frameLimit = run.route.length() + 150;
    w.watched = soldiers;
    for (const std::string& name : soldiers) {
        w.deadAt[name] = -1;
    }
    // The same draws whatever the data's writing drew before.
    seedRandom(actplay::kRandomSeed);
    setGameLoopStepObserver(watchFight);
    gGame->startMission(layout::kMissionFile);
    setGameLoopStepObserver(nullptr);
    const std::string where = run.table(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    ASSERT_EQ(gHeroHits.size(), w.health.size());

    // The soldiers fire the pistols in their hands: the compound's men and the quarry's troopers.
    std::set<std::string> shooters;
    for (const CFireWatch::SBullet& bullet : fire.bullets) {
        if (bullet.bySoldier) {
            shooters.insert(bullet.shooter);
        }
    }
    EXPECT_TRUE(shooters.count(layout::kOfficerName) + shooters.count(layout::kGuardName) > 0) << where;
    EXPECT_TRUE(shooters.count(layout::kEliteName) + shooters.count(layout::kJetpackName) > 0) << where;

    // A soldier's bullet strikes her: the hit she last took is that bullet's, and it costs her health.
    int32_t shotAt = -1;
    for (const CFireWatch::SBullet& bullet : fire.bullets) {
        if (!bullet.bySoldier) {
            continue;
        }
        for (size_t f = std::max<size_t>(1, static_cast<size_t>(bullet.frame)); f < gHeroHits.size(); ++f) {
            if (gHeroHits[f] == bullet.serial && gHeroHits[f - 1] != bullet.serial) {
                if (w.health[f] < w.health[f - 1] && shotAt < 0) {
                    shotAt = static_cast<int32_t>(f);
                }
                break;
            }
        }
    }
    EXPECT_GE(shotAt, 0) << "no soldier's bullet hurt her: " << fire.bullets.size() << " bullets\n" << where;

    // The elite throws a grenade at her; it bursts near her.
    constexpr float kNearHer = 15.0f;
    ASSERT_FALSE(fire.grenades.empty()) << "no grenade was thrown\n" << where;
    const int32_t thrownAt = fire.grenades.front().frame;
    bool burstNearHer = false;
    for (const CFireWatch::SBlast& blast : fire.blasts) {
        const size_t f = static_cast<size_t>(blast.frame);
        if (blast.frame < thrownAt || f >= w.path.size()) {
            continue;
        }
        const actplay::Point& her = w.path[f];
        const float dx = blast.position.x - her[0];
        const float dz = blast.position.z - her[2];
        if (dx * dx + dz * dz < kNearHer * kNearHer) {
            burstNearHer = true;
        }
    }
    std::string blasts;
    for (const CFireWatch::SBlast& blast : fire.blasts) {
        const size_t f = std::min(static_cast<size_t>(blast.frame), w.path.size() - 1);
        blasts += "  blast at frame " + std::to_string(blast.frame) + " (" + std::to_string(blast.position.x) + ", " +
                  std::to_string(blast.position.z) + "), she at (" + std::to_string(w.path[f][0]) + ", " +
                  std::to_string(w.path[f][2]) + ") health " + std::to_string(w.health[f]) + "\n";
    }
    EXPECT_TRUE(burstNearHer) << "thrown at " << thrownAt << " from (" << fire.grenades.front().position.x << ", "
                              << fire.grenades.front().position.z << ")\n"
                              << blasts << where;

    // The jet pack trooper takes off to the flying cells and, alive, comes down again or reaches
    // the point above her that he flies to.
    const std::vector<actplay::Point>& flight = w.placesOf.at(layout::kJetpackName);
    const int32_t diedAt = w.deadAt.at(layout::kJetpackName);
    const int32_t alive = diedAt < 0 ? static_cast<int32_t>(flight.size()) : diedAt;
    int32_t flewAt = -1;
    int32_t arrivedAt = -1;
    for (int32_t f = 0; f < alive && f < static_cast<int32_t>(flight.size()) && f < static_cast<int32_t>(w.path.size());
         ++f) {
        const float dx = flight[f][0] - w.path[f][0];
        const float dz = flight[f][2] - w.path[f][2];
        if (flewAt < 0 && flight[f][1] > layout::kFlightHeight * 0.75f) {
            flewAt = f;
        } else if (flewAt >= 0 && arrivedAt < 0 &&
                   (flight[f][1] < 0.5f || (flight[f][1] > 2.0f && dx * dx + dz * dz < 6.0f * 6.0f))) {
            arrivedAt = f;
        }
    }
    EXPECT_GE(flewAt, 0) << "the jet pack trooper never rose to his flying cells\n" << where;
    EXPECT_GT(arrivedAt, flewAt) << "he neither came down nor reached her alive\n" << where;
    EXPECT_EQ(w.statesOf.at(layout::kJetpackName).count("STATE111"), 1u) << "take-off";
    // His ways to the points above her are found: no path search of the run fails but for a point
    // against a wall, which no walker's sweep reaches either.
    std::vector<std::string> lost;
    for (const std::string& line : run.logLinesWith({"pathfinding failed"})) {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        const size_t open = line.find('(');
        if (open == std::string::npos || std::sscanf(line.c_str() + open, "(%f %f %f)", &x, &y, &z) != 3 ||
            !againstAWall(x, z)) {
            lost.push_back(line);
        }
    }
    EXPECT_EQ(lost, std::vector<std::string>{});
}

// The same route with the gore's buffers made, so that the dead lay their pools.
class ArGhSlaveKillsTest : public ArGhSlavePlaythroughTest {
protected:
    actplay::CGoreBuffers goreBuffers;
};

// Each soldier of the camp she kills on the way falls into his dying state and on into his dead
// state, where he stays; a single blood pool spreads under each.
TEST_F(ArGhSlaveKillsTest, EachSoldierSheKillsLiesDeadAndLaysOnePool) {
    const std::vector<std::string> soldiers = {layout::kOfficerName, layout::kGuardName, layout::kEliteName,
                                               layout::kJetpackName};
    const actplay::SActWatch& w = run.play(soldiers, layout::kGunName);
    const std::string where = run.table(w);
    ASSERT_TRUE(w.routeStarted) << run.log();
    // The frames after he comes to lie dead by which his pool lies.
    constexpr size_t kPoolFrames = 3;
    int32_t killed = 0;
    for (const std::string& name : soldiers) {
        SCOPED_TRACE(name);
        const int32_t died = w.deadAt.at(name);
        if (died < 0) {
            continue;
        }
        ++killed;
        const std::vector<int32_t>& states = w.stateOf.at(name);
        ASSERT_FALSE(states.empty());
        const int32_t last = states.back();
        EXPECT_TRUE(actplay::isSoldierDead(last)) << "he ends in state " << last << "\n" << where;
        size_t deadFrom = states.size();
        while (deadFrom > 0 && states[deadFrom - 1] == last) {
            --deadFrom;
        }
        EXPECT_LT(deadFrom + 30, states.size()) << "dead only at the very end\n" << where;
        // His pool is laid as he comes to lie dead (the pens' vampire lays its own elsewhere).
        ASSERT_GT(deadFrom, 0u);
        ASSERT_LT(deadFrom + kPoolFrames, w.bloodPools.size());
        EXPECT_EQ(w.bloodPools[deadFrom + kPoolFrames] - w.bloodPools[deadFrom - 1], 1)
            << "blood pools as he came to lie dead at frame " << deadFrom << "\n" << where;
    }
    EXPECT_GE(killed, 2) << where;
    ASSERT_GE(w.deadAt.at(layout::kOfficerName), 0) << "Gottleib lives\n" << where;
}

}  // namespace
