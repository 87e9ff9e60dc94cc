// Scripted hero fights on the state-machine hero rig: who a hero fights by the scripts' flags, the
// steering toward a point, the fight states with their destinations and retries (seeded random),
// the attack and fall-back rules, the butcheress's climb and the pit sequence.
#include "core/actors/event.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "support/random.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Indices into controls.buttons. The controller acts by setting these button states, so the tests
// read its decisions from the same block that a player's input would fill.
constexpr int32_t kBladeAttack = 0;
constexpr int32_t kJump = 3;
constexpr int32_t kQuickTurn = 5;

// A hero whose voice is recorded and can be kept busy.
class FightHero : public CMainCharacter {
public:
    // The answer is set by hand, so a test decides how long the hero counts as busy talking.
    bool isSpeaking() const override { return speaking; }
    // Records the sound name and plays nothing. It leaves speaking untouched, so a spoken line
    // never makes the hero busy by itself.
    void speak(const char* const sound, float, CLipSyncData*, bool) override { spoken.emplace_back(sound); }
    bool speaking = false;
    std::vector<std::string> spoken;
};

// A heroine whose dying can be switched on.
class FightHeroine : public CMainCharacter {
public:
    // Any value other than 0 counts as dying: the controller then keeps her as the target but
    // chooses no fight state.
    int32_t deathState() override { return death; }
    int32_t death = 0;
};

// Most distances in the cases are measured from here. A fighter at z 37 stands 3 away, inside the
// attack distance of 6; one at z 12 stands 28 away, beyond the reach of 18.
const CVector kHeroineAt = {32.0f, 0.0f, 40.0f};

// Fixture for fights between a scripted hero and the heroine. It owns both heroes and guards the
// globals that the controller reads: the hero list, the letterbox mode and the pit phase.
class FightTest : public HeroineRoomFixture {
protected:
    // The base fixture goes first, because the lines below already use the game it sets up. The
    // pit phase is a static member and would otherwise carry over from an earlier test.
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        savedHeroes = {gHeroes[0], gHeroes[1]};
        savedCount = gNumHeroes;
        gGame->letterboxMode = 0;
        CMainCharacter::pitPhaseStarted = 0;
        // A fixed seed makes each random decision repeatable, so the measured rates below do not
        // vary from run to run.
        seedRandom(5);
    }
    // The hero list must be put back here, since it points at a member of this fixture that is
    // destroyed right afterwards. The base fixture is torn down last, mirroring the set-up.
    void TearDown() override {
        CMainCharacter::pitPhaseStarted = 0;
        gGame->letterboxMode = 0;
        gHeroes[0] = savedHeroes[0];
        gHeroes[1] = savedHeroes[1];
        gNumHeroes = savedCount;
        HeroineRoomFixture::TearDown();
    }

    // One room (0..64) with an 8 x 8 lattice of path cells 8 apart (4, 12, ... 60; 1.0 up) and the
    // walls as quads.
    void loadPathRoom(const std::vector<std::array<float, 12>>& walls = {}) {
        levelwriter::SPathLevelOptions options;
        options.grid.rooms = 1;
        options.cellsPerSide = 8;
        levelwriter::SLevelDesc level = levelwriter::generatePathLevel(options);
        if (!walls.empty()) {
            // Each wall is twelve floats, the x, y, z of its four corners in turn. All walls share
            // one collision part, which is added only when there are walls.
            level.rooms[0].collisionParts.push_back(levelwriter::quadCollisionPart("wall", walls, GROUND_CONCRETE));
        }
        loadHeroLevel(level);
    }

    // The heroine (player 0) at kHeroineAt and the fighting hero of the type at the point.
    void makeHeroes(const int32_t type, const CVector& at, const float yaw = 0.0f) {
        // Call this after loading the room. It can be called again to start a new case with both
        // heroes set up afresh.
        setUpHero(heroine, kHeroineAt, 0.0f, kHeroHeroine);
        setUpHero(fighter, at, yaw, type);
        // Only the heroine enters the hero list. The fighter is driven directly by the tests and
        // is not counted there.
        gHeroes[0] = &heroine;
        gNumHeroes = 1;
    }

    // Only switches flags on. A test that needs a clean slate between cases replaces the whole
    // event list first.
    static void setFlags(std::initializer_list<const char*> flags) {
        for (const char* const flag : flags) {
            gEventList->setGameFlag(flag, true);
        }
    }

    bool pressed(const int32_t button) const { return fighter.controls.buttons[button].state == 1; }

    // Resets the fighter's position and heading and puts it in the motion state.
    void placeFighter(const CVector& at, const int32_t state, const float yaw = 0.0f) {
        // Steering may turn the hero on the spot and a decision may change its state, so loops
        // call this before each step. It leaves the fight state, retry, target and controls alone;
        // a test that depends on those sets them itself.
        fighter.setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        enterState(fighter, state);
    }

    FightHeroine heroine;
    FightHero fighter;
    // The hero list and its count as they were before the test, kept for TearDown.
    std::array<CBraskActor*, 2> savedHeroes = {};
    int32_t savedCount = 0;
};

// ---------------------------------------------------------------------------------------------
// Who fights whom

TEST_F(FightTest, TargetFollowsHeroTypeAndFlags) {
    // kHostile stands for whatever the nearest-hostile search returns, and kNone for no target at
    // all.
    enum EExpect { kNone, kHeroine, kHostile };
    struct Case {
        int32_t type;
        std::vector<const char*> flags;
        EExpect expect;
    };
    // Each hero obeys only its own flags: the butcheress ignores both vudar flags, and the mentor
    // ignores the butcheress's. When the mentor has both of its flags, the heroine wins over the
    // hostiles.
    const Case cases[] = {
        {kHeroMentor, {}, kNone},
        {kHeroMentor, {"vudarAttackKessa"}, kHeroine},
        {kHeroMentor, {"vudarAttackKessa", "vudarAttackEnemies"}, kHeroine},
        {kHeroMentor, {"vudarAttackEnemies"}, kHostile},
        {kHeroMentor, {"butcheressAttackKessa"}, kNone},
        {kHeroButcheress, {"butcheressAttackKessa"}, kHeroine},
        {kHeroButcheress, {"vudarAttackKessa", "vudarAttackEnemies"}, kNone},
        {kHeroHeroineAlt, {"vudarAttackKessa", "butcheressAttackKessa"}, kNone},
    };
    loadPathRoom();
    makeHeroes(kHeroMentor, {32.0f, 0.0f, 20.0f});
    // A hostile within 60 of the mentor for the nearest-hostile search.
    TestFolk hostile;
    // 12 units from the mentor, so well inside the search radius.
    hostile.placeAt({20.0f, 0.0f, 20.0f});
    for (const Case& c : cases) {
        *gEventList = CEventList();
        for (const char* const flag : c.flags) {
            gEventList->setGameFlag(flag, true);
        }
        fighter.heroType = c.type;
        fighter.fightState = 0;
        fighter.fightRetry = 0;
        // The controls start with non-zero values and a pressed jump, so the checks can tell a
        // block that was cleared from one that was never written.
        fighter.controls.forward = 0.7f;
        fighter.controls.turn = 0.4f;
        fighter.controls.buttons[kJump].state = 1;
        placeFighter({32.0f, 0.0f, 20.0f}, 0);
        fighter.updateScriptedFight();
        const std::string what = "type " + std::to_string(c.type) + " with " + std::to_string(c.flags.size()) +
                                 " flags";
        switch (c.expect) {
        case kNone:
            EXPECT_EQ(fighter.fightTarget, nullptr) << what;
            EXPECT_EQ(fighter.controls.forward, 0.0f) << what << ": the control block is cleared";
            EXPECT_EQ(fighter.controls.turn, 0.0f) << what;
            EXPECT_FALSE(pressed(kJump)) << what;
            EXPECT_EQ(fighter.fightState, 0) << what << ": nothing else happens";
            break;
        case kHeroine:
            EXPECT_EQ(fighter.fightTarget, &heroine) << what;
            break;
        case kHostile:
            EXPECT_NE(fighter.fightTarget, &heroine) << what;
            // Asks the search again from the same spot, so the controller must have used its
            // result unchanged.
            EXPECT_EQ(fighter.fightTarget, fighter.findNearestHostile()) << what;
            break;
        }
    }
}

// The fighter stands 3 from the heroine with its attack flag on, so it would fight in every row if
// the row's own condition did not stop it.
TEST_F(FightTest, NoFightDuringCinematicsStates92And93OrAgainstTheDead) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 37.0f});
    setFlags({"butcheressAttackKessa"});
    struct Case {
        int32_t letterbox;
        int32_t state;
        int32_t heroineDeath;
        bool target;
    };
    // A letterboxed scene and the motion states 92 and 93 drop the target altogether. A dying
    // heroine stays the target, yet no fight state follows. The last row is the control case,
    // where the fight does begin.
    const Case cases[] = {{1, 0, 0, false}, {0, 92, 0, false}, {0, 93, 0, false}, {0, 0, 1, true}, {0, 0, 0, true}};
    for (const Case& c : cases) {
        gGame->letterboxMode = c.letterbox;
        heroine.death = c.heroineDeath;
        fighter.fightState = 0;
        fighter.controls.forward = 0.5f;
        placeFighter({32.0f, 0.0f, 37.0f}, c.state);
        fighter.updateScriptedFight();
        const std::string what = "letterbox " + std::to_string(c.letterbox) + " state " + std::to_string(c.state) +
                                 " death " + std::to_string(c.heroineDeath);
        EXPECT_EQ(fighter.fightTarget != nullptr, c.target) << what;
        // A missing target and a dying one end alike for the controls: the 0.5 forward set above
        // must be gone.
        if (!c.target || c.heroineDeath != 0) {
            EXPECT_EQ(fighter.fightState, 0) << what << ": no fight state is chosen";
            EXPECT_EQ(fighter.controls.forward, 0.0f) << what;
        } else {
            EXPECT_NE(fighter.fightState, 0) << what;
        }
    }
}

TEST_F(FightTest, BusyStatesAreTheAttacksAndThreeMore) {
    // The range runs a little past both ends, so a stray busy state at -1 or just above 120 would
    // show up too.
    for (int32_t s = -1; s <= 124; ++s) {
        // Busy means 10 to 27 with both ends included, plus 85, 110 and 120. Other tests lean on
        // this: state 15 stands for a hero in the middle of an attack.
        const bool busy = (s >= 10 && s <= 27) || s == 85 || s == 110 || s == 120;
        EXPECT_EQ(CMainCharacter::isFightBusyState(s), busy) << "state " << s;
    }
}

// ---------------------------------------------------------------------------------------------
// Steering

TEST_F(FightTest, SteerTowardWritesForwardAndStrafe) {
    // A wall across z = 30 over x 20..44, and one across x = 10 beyond the 18 the aim reaches.
    loadPathRoom({{44, 0, 30, 20, 0, 30, 20, 32, 30, 44, 32, 30}, {10, 0, 64, 10, 0, 0, 10, 32, 0, 10, 32, 64}});
    // At yaw 0 the hero faces +z, so in the offsets below z is ahead and x is the strafe
    // direction.
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 20.0f});
    const CVector at = {32.0f, 0.0f, 20.0f};
    struct Case {
        const char* what;
        CVector offset;
        float arrival;
        int32_t state;
        int32_t result;
        float forward;
        float strafe;
        bool turned;
    };
    // The arrival value is a squared distance: 36 means 6 units, so an offset of 5 (25) has
    // arrived and one of 8 (64) has not. Results are 0 for blocked, 1 for under way and 2 for
    // arrived. Behind-left is (-6, -8) over its length 10, giving strafe -0.6 and forward -0.8. A
    // busy hero backs up like this, while a free one is turned round and creeps forward at 0.25.
    const Case cases[] = {
        {"ahead", {0.0f, 0.0f, 8.0f}, 36.0f, 0, 1, 1.0f, 0.0f, false},
        {"right", {8.0f, 0.0f, 0.0f}, 36.0f, 0, 1, 0.0f, 1.0f, false},
        {"arrived", {0.0f, 0.0f, 5.0f}, 36.0f, 0, 2, 1.0f, 0.0f, false},
        {"behind turns her round", {0.0f, 0.0f, -8.0f}, 36.0f, 0, 1, 0.25f, 0.0f, true},
        {"behind while busy", {0.0f, 0.0f, -8.0f}, 36.0f, 15, 1, -1.0f, 0.0f, false},
        {"behind-left while busy", {-6.0f, 0.0f, -8.0f}, 36.0f, 110, 1, -0.8f, -0.6f, false},
        {"through the wall", {0.0f, 0.0f, 14.0f}, 36.0f, 0, 0, 1.0f, 0.0f, false},
        {"far: aims 18 away, short of the far wall", {-26.0f, 0.0f, 0.0f}, 36.0f, 0, 1, 0.0f, -1.0f, false},
        {"her own spot", {0.0f, 0.0f, 0.0f}, 0.0f, 0, 2, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        placeFighter(at, c.state);
        // Starting from 0.3 proves that both axes are written even when the expected value is 0,
        // and even when the way is blocked.
        fighter.controls.forward = 0.3f;
        fighter.controls.strafe = 0.3f;
        const int32_t result = fighter.steerToward(at + c.offset, c.arrival);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_NEAR(fighter.controls.forward, c.forward, 1e-4f) << c.what;
        EXPECT_NEAR(fighter.controls.strafe, c.strafe, 1e-4f) << c.what;
        // A hero on the target point has no direction to normalise. The result must be plain
        // zeros, because a NaN here would spread into the movement.
        EXPECT_FALSE(std::isnan(fighter.controls.forward) || std::isnan(fighter.controls.strafe)) << c.what;
        // Half a turn may be stored as plus or minus pi, so only the size is compared.
        EXPECT_NEAR(std::fabs(fighter.angles.y), c.turned ? kPi : 0.0f, 1e-4f) << c.what;
        EXPECT_EQ(fighter.position.x, at.x) << c.what << ": a turn stays on the spot";
    }
    // Within 18 of the far wall the same point is out of reach.
    placeFighter({20.0f, 0.0f, 20.0f}, 0);
    // From x 20 the point at x 6 is only 14 away, so the aim goes all the way and crosses the wall
    // at x 10. From x 32 the aim ended at x 14, before that wall, and the steering was allowed.
    EXPECT_EQ(fighter.steerToward({6.0f, 0.0f, 20.0f}, 36.0f), 0);
}

TEST_F(FightTest, SteerTowardIsBlockedByAPointCloseAboveOrBelow) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 20.0f});
    // The smallest height difference that blocks. It comes from the fighter's own height, so the
    // cases hold for whatever size the rig has.
    const float reach = fighter.height - 1.5f;
    struct Case {
        CVector offset;
        int32_t result;
    };
    // An offset of 3 and 3 is about 4.2 horizontally, inside the 6 where height counts. There a
    // gap of exactly the limit blocks, upward or downward, and half a unit less lets the hero
    // arrive. At 7 horizontally the same gap is ignored and the steering goes on.
    const Case cases[] = {
        {{3.0f, reach, 3.0f}, 0},
        {{3.0f, -reach, 3.0f}, 0},
        {{3.0f, reach - 0.5f, 3.0f}, 2},
        // Beyond 6 horizontally the height no longer matters.
        {{0.0f, reach, 7.0f}, 1},
    };
    for (const Case& c : cases) {
        placeFighter({32.0f, 0.0f, 20.0f}, 0);
        EXPECT_EQ(fighter.steerToward(fighter.position + c.offset, 36.0f), c.result)
            << "offset " << c.offset.x << ", " << c.offset.y << ", " << c.offset.z;
    }
}

// ---------------------------------------------------------------------------------------------
// Fight states and destinations

TEST_F(FightTest, SetFightStateByHeroAndMentorFlag) {
    // A request is not always granted as asked: this checks the state that really results,
    // together with the kind of destination chosen for it.
    loadPathRoom();
    struct Case {
        int32_t type;
        bool noMentorScripting;
        int32_t current;
        int32_t request;
        bool result;
        int32_t state;
        // 1 the target's position, 2 a path cell 25..43 from the hero, 3 one 6..50 from the target,
        // 0 unchanged.
        int32_t destination;
    };
    // Without the noMentorAIScripting flag the mentor's requests for 2 and 3 turn into an attack
    // (1), while 4 passes through. With the flag, 2 is kept, as it is for the butcheress. Asking
    // for the state already held succeeds and picks no new destination.
    const Case cases[] = {
        {kHeroMentor, false, 0, 2, true, 1, 1},
        {kHeroMentor, false, 0, 3, true, 1, 1},
        {kHeroMentor, false, 0, 4, true, 4, 3},
        {kHeroMentor, true, 0, 2, true, 2, 2},
        {kHeroButcheress, false, 0, 2, true, 2, 2},
        {kHeroButcheress, false, 0, 4, true, 4, 3},
        {kHeroButcheress, false, 2, 2, true, 2, 0},
        {kHeroButcheress, false, 0, 1, true, 1, 1},
    };
    // The hero stands at the height of the path cells, so the length measured to a cell below is
    // purely horizontal.
    const CVector at = {32.0f, 1.0f, 12.0f};
    makeHeroes(kHeroButcheress, at);
    for (const Case& c : cases) {
        *gEventList = CEventList();
        if (c.noMentorScripting) {
            setFlags({"noMentorAIScripting"});
        }
        fighter.heroType = c.type;
        placeFighter(at, 0);
        fighter.fightTarget = &heroine;
        fighter.fightState = c.current;
        fighter.fightRetry = 0;
        // A marker that no choice can produce, since neither the cells nor the heroine lie at -1.
        const CVector unchanged = {-1.0f, -1.0f, -1.0f};
        fighter.fightDestination = unchanged;
        const std::string what = "type " + std::to_string(c.type) + " flag " + std::to_string(c.noMentorScripting) +
                                 " from " + std::to_string(c.current) + " asks " + std::to_string(c.request);
        EXPECT_EQ(fighter.setFightState(c.request), c.result) << what;
        EXPECT_EQ(fighter.fightState, c.state) << what;
        EXPECT_EQ(fighter.fightRetry, 0) << what;
        const CVector d = fighter.fightDestination;
        switch (c.destination) {
        case 0:
            EXPECT_EQ(d.x, unchanged.x) << what;
            break;
        case 1:
            EXPECT_EQ(d.x, heroine.position.x) << what;
            EXPECT_EQ(d.z, heroine.position.z) << what;
            break;
        case 2: {
            const float r = (d - at).length();
            // The cell is picked at random, so the test checks the band it must come from: 25 is
            // allowed, 43 is not.
            EXPECT_TRUE(r >= 25.0f && r < 43.0f) << what << ": " << r;
            EXPECT_EQ(d.y, 1.0f) << what << ": a path cell";
            break;
        }
        default: {
            const float r = (d - heroine.position).length();
            // State 4 measures from the target and not from the hero, so the hero moves around the
            // heroine and stays within 50 of her.
            EXPECT_TRUE(r >= 6.0f && r < 50.0f) << what << ": " << r;
            EXPECT_EQ(d.y, 1.0f) << what << ": a path cell";
            break;
        }
        }
    }
}

// The plain grid room has one path cell, at (32, 1, 32): the distance from it decides.
TEST_F(FightTest, FallBackShrinksItsRangeUntilEighteen) {
    // This room leaves no choice of cell, so success or failure depends only on how far away the
    // hero is put.
    loadRoom();
    makeHeroes(kHeroButcheress, {32.0f, 1.0f, 0.0f});
    const CVector cell = {32.0f, 1.0f, 32.0f};
    struct Case {
        int32_t state;
        float distance;
        bool found;
    };
    // For state 3 the minimum distance starts at 50 and is multiplied by 0.65 after each failure:
    // 50, 32.5, 21.125, and then 13.7, which is below 18 and ends the search. A cell at 30 is
    // therefore found on the third try, and one at 20 never. There is an upper limit as well,
    // which shuts out 70 for state 3 and 44 for state 2.
    const Case cases[] = {
        {3, 55.0f, true},  {3, 45.0f, true},  {3, 30.0f, true}, {3, 20.0f, false},
        {3, 70.0f, false}, {2, 30.0f, true},  {2, 20.0f, false}, {2, 44.0f, false},
    };
    for (const Case& c : cases) {
        // Moves back along z only, so the distance to the cell is exactly the number in the row.
        placeFighter(cell - CVector{0.0f, 0.0f, c.distance}, 0);
        fighter.fightTarget = &heroine;
        fighter.fightState = 0;
        fighter.fightRetry = 0;
        const std::string what = "state " + std::to_string(c.state) + " at " + std::to_string(c.distance);
        EXPECT_EQ(fighter.setFightState(c.state), c.found) << what;
        // A failed change must leave the old fight state in place, here 0.
        EXPECT_EQ(fighter.fightState, c.found ? c.state : 0) << what;
        EXPECT_EQ(fighter.fightRetry, c.found ? 0 : 1) << what << ": a failed change asks for a retry";
        if (c.found) {
            EXPECT_EQ(fighter.fightDestination.z, cell.z) << what;
        }
    }
}

// The wall at z 30 lies between the fighter at z 20 and the heroine at z 40, so the straight
// attack is blocked although she is a valid target.
TEST_F(FightTest, NoDestinationWithoutATargetOrARoute) {
    loadPathRoom({{44, 0, 30, 20, 0, 30, 20, 32, 30, 44, 32, 30}});
    makeHeroes(kHeroMentor, {32.0f, 0.0f, 20.0f});
    CVector out = {7.0f, 7.0f, 7.0f};
    fighter.fightTarget = nullptr;
    for (int32_t state = 0; state <= 4; ++state) {
        EXPECT_FALSE(fighter.chooseFightDestination(state, out)) << "state " << state;
    }
    // A failed choice must not write to its output, so callers keep the destination they had.
    EXPECT_EQ(out.x, 7.0f);
    // The heroine behind the wall: no attack, so the mentor's every request fails but its own.
    fighter.fightTarget = &heroine;
    EXPECT_FALSE(fighter.chooseFightDestination(1, out));
    // The mentor's flag is off, so the request for 2 becomes an attack, and the attack has no free
    // way. The state therefore stays 0.
    EXPECT_FALSE(fighter.setFightState(2));
    EXPECT_EQ(fighter.fightState, 0);
    // A state outside the known ones needs no search, so it succeeds even with the wall in the
    // way.
    EXPECT_TRUE(fighter.chooseFightDestination(9, out));
    EXPECT_EQ(out.z, fighter.position.z) << "any other state leads to her own spot";
}

TEST_F(FightTest, AbovePitAlwaysFallsBackToThePit) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 20.0f});
    // This flag overrides the usual decision. Both values of restart are tried from a running
    // attack, and neither may keep it.
    setFlags({"AbovePit"});
    for (const bool restart : {false, true}) {
        fighter.fightTarget = &heroine;
        fighter.fightState = 1;
        fighter.chooseFightState(restart);
        EXPECT_EQ(fighter.fightState, 3) << "restart " << restart;
        // A fixed point far outside this room of 0 to 64, so it cannot have come from the path
        // cells.
        EXPECT_EQ(fighter.fightDestination.x, 312.0f);
        EXPECT_EQ(fighter.fightDestination.y, 90.0f);
        EXPECT_EQ(fighter.fightDestination.z, -100.0f);
    }
    fighter.fightTarget = nullptr;
    // The target is checked before the pit flag: with AbovePit still on, a missing target ends the
    // fight.
    fighter.chooseFightState(false);
    EXPECT_EQ(fighter.fightState, 0) << "without a target the fight ends";
}

// In Dorid Ored a hero falls back far; the single cell of the plain room decides whether it can.
TEST_F(FightTest, DoridOredSendsTheHeroBackWhenItCan) {
    loadRoom();
    makeHeroes(kHeroButcheress, {32.0f, 1.0f, 0.0f});
    // The request on the heroine's controls is enough to put her in this mode. The assertion after
    // it makes sure of that, as the cases would mean nothing otherwise.
    heroine.controls.viewModeRequest = kViewModeDoridOred;
    ASSERT_TRUE(heroine.isBloodRageOn());
    struct Case {
        float cellDistance;
        bool restart;
        int32_t state;
    };
    // At 10 from the cell no fall-back is found, and the heroine is in reach: attack.
    const Case cases[] = {{55.0f, false, 3}, {30.0f, false, 3}, {10.0f, false, 1}};
    for (const Case& c : cases) {
        placeFighter(CVector{32.0f, 1.0f, 32.0f - c.cellDistance}, 0);
        // The heroine is moved along with the fighter, 4 ahead and on the floor. An attack is thus
        // possible in each row, and only the distance to the cell can tip the decision.
        heroine.setPositionAndOrientation(fighter.position + CVector{0.0f, -1.0f, 4.0f}, CVector{0.0f, 0.0f, 0.0f});
        fighter.fightTarget = &heroine;
        fighter.fightState = 0;
        fighter.chooseFightState(c.restart);
        EXPECT_EQ(fighter.fightState, c.state) << "cell at " << c.cellDistance;
    }
}

// The heroine stands 10 away with nothing between them, so an attack can always be carried out and
// only the dice decide.
TEST_F(FightTest, AttackChanceFollowsHealth) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 30.0f});
    struct Case {
        float hitPoints;
        float maxHitPoints;
        float targetHitPoints;
        float chance;
    };
    // The share of maximum health does not settle the chance alone. The first and third rows both
    // stand at a tenth of their maximum, yet attack at 0.9 and 0.7; the first has as many hit
    // points as its target, the third fewer than half.
    const Case cases[] = {
        {100.0f, 1000.0f, 100.0f, 0.9f},
        {50.0f, 400.0f, 100.0f, 0.7f},
        {40.0f, 400.0f, 100.0f, 0.7f},
        {30.0f, 400.0f, 100.0f, 0.5f},
    };
    // With 1000 decisions the spread of a 0.5 chance is about 0.016, so a tolerance of 0.04
    // separates the steps of 0.2 clearly.
    constexpr int32_t kDecisions = 1000;
    for (const Case& c : cases) {
        fighter.hitPoints = c.hitPoints;
        fighter.maxHitPoints = c.maxHitPoints;
        heroine.hitPoints = c.targetHitPoints;
        int32_t attacks = 0;
        int32_t repositions = 0;
        for (int32_t i = 0; i < kDecisions; ++i) {
            fighter.fightTarget = &heroine;
            // Set back before each decision, so that every one starts from the same state and the
            // counts are independent.
            fighter.fightState = 2;
            fighter.chooseFightState(true);
            attacks += fighter.fightState == 1 ? 1 : 0;
            repositions += fighter.fightState == 4 ? 1 : 0;
        }
        EXPECT_EQ(attacks + repositions, kDecisions) << "every decision attacks or repositions";
        EXPECT_NEAR(static_cast<float>(attacks) / kDecisions, c.chance, 0.04f) << "hit points " << c.hitPoints;
    }
}

// ---------------------------------------------------------------------------------------------
// The controller

// The mentor presses Blade Attack beside the heroine, and falls back while she is in Dorid Ored.
TEST_F(FightTest, MentorAttacksBesideTheHeroineAndFallsBackInDoridOred) {
    loadPathRoom();
    makeHeroes(kHeroMentor, {32.0f, 0.0f, 37.0f});
    setFlags({"vudarAttackKessa"});
    fighter.updateScriptedFight();
    EXPECT_EQ(fighter.fightTarget, &heroine);
    EXPECT_EQ(fighter.fightState, 1);
    EXPECT_TRUE(pressed(kBladeAttack)) << "within 6 and out of an attack: Blade Attack";
    // Pressing Blade Attack also picks one of four variants at random, so only the range can be
    // checked.
    EXPECT_GE(fighter.aiMoveChoice, 1);
    EXPECT_LE(fighter.aiMoveChoice, 4);
    EXPECT_GT(fighter.controls.forward, 0.9f) << "she is straight ahead";

    // State 15 is one of the busy attack states. The fight state stays at attack, but a second
    // press must wait until the running attack is over.
    placeFighter({32.0f, 0.0f, 37.0f}, 15);
    fighter.updateScriptedFight();
    EXPECT_EQ(fighter.fightState, 1);
    EXPECT_FALSE(pressed(kBladeAttack)) << "arriving in a busy state presses nothing";

    // Without this flag the fall-back request would be turned into an attack again, and the next
    // check could not see state 3.
    setFlags({"noMentorAIScripting"});
    heroine.controls.viewModeRequest = kViewModeDoridOred;
    placeFighter({32.0f, 0.0f, 37.0f}, 0);
    fighter.updateScriptedFight();
    EXPECT_EQ(fighter.fightState, 3);
    const CVector away = fighter.fightDestination - fighter.position;
    // 21.125, the smallest minimum distance the shrinking search still accepts. From this spot the
    // farther cells may not exist, so the full 50 is not demanded.
    EXPECT_GE(away.length(), 50.0f * 0.65f * 0.65f) << "a fall-back point far from the hero";
    EXPECT_FALSE(pressed(kBladeAttack) && fighter.aiMoveChoice != 4) << "only the close swipe may strike";
    CVector heading;
    // Strafe and forward are relative to the hero, so they are rotated into the world before being
    // compared with the direction to the destination. A positive dot product means less than 90
    // degrees apart, which leaves room for a path that bends.
    fighter.rotation.transform(heading, CVector{fighter.controls.strafe, 0.0f, fighter.controls.forward});
    EXPECT_GT(dot(heading, away), 0.0f) << "the steering leads toward the fall-back point";
}

// The mentor's own frame: the scripts' flag from an event command, the hostile from the real
// nearest-hostile search, the attack from the controller, the player's input left alone.
TEST_F(FightTest, MentorFightsTheNearestHostileInItsOwnFrame) {
    loadPathRoom();
    makeHeroes(kHeroMentor, {32.0f, 0.0f, 20.0f});
    heroine.playerIndex = 0;
    TestFolk hostile;
    // 4 units ahead of the mentor, twice as far as the friend placed next. A search by distance
    // alone would pick the wrong one.
    hostile.placeAt({32.0f, 0.0f, 24.0f});
    TestFolk friendly;
    // Disposition 0 takes this one out of the search for hostiles.
    friendly.disposition = 0;
    friendly.placeAt({32.0f, 0.0f, 22.0f});
    ASSERT_EQ(gEventList->runCommands("flagOn(vudarAttackEnemies)"), 1);
    // An index of -1 marks a hero that no player controls, which is what lets its own frame run
    // the scripted fight.
    ASSERT_EQ(fighter.playerIndex, -1);
    fighter.process(1.0f / 30.0f);
    EXPECT_EQ(fighter.fightTarget, &hostile) << "the nearest hostile, not the nearer friend";
    EXPECT_EQ(fighter.fightState, 1);
    EXPECT_GE(fighter.aiMoveChoice, 1) << "Blade Attack chose its variant";
    EXPECT_LE(fighter.aiMoveChoice, 4);

    // The player's hero never reaches the controller: following answers 1 for her, and the
    // controller itself keeps her input.
    heroine.controls.forward = 0.6f;
    heroine.controls.buttons[kJump].state = 1;
    EXPECT_EQ(heroine.updateFollow(1.0f / 30.0f), 1);
    // Calls the controller directly, past the check in following. It must recognise a player's
    // hero itself and must not clear her controls as it does for a scripted hero without a target.
    heroine.updateScriptedFight();
    EXPECT_FLOAT_EQ(heroine.controls.forward, 0.6f);
    EXPECT_EQ(heroine.controls.buttons[kJump].state, 1);
    EXPECT_EQ(heroine.fightTarget, nullptr);
}

// A gun that always fires.
class ShotGun : public CGun {
public:
    // The carry kind is what tells the two shots apart in the test below: 1 leads to fight state
    // 2, and 0 to 3.
    explicit ShotGun(const int32_t kind) { carryKind = kind; }
    bool fire() override { return true; }
    // Always ready, so the shot depends on no ammunition or timing.
    bool isReadyToFire() override { return true; }
};

// The heroine's shot asks the heroes near her for fight state 2 (a hand gun) or 3, through the real
// state change: the mentor attacks anyway unless the scripts turned her own AI off.
TEST_F(FightTest, AShotNearAHeroChangesItsFightState) {
    struct Case {
        int32_t type;
        bool noMentorAI;
        int32_t carryKind;
        int32_t state;
    };
    // The last row differs from the one before only in the flag: the same shot asks for 3, but the
    // mentor's request is turned into an attack.
    const Case cases[] = {
        {kHeroButcheress, false, 1, 2},
        {kHeroButcheress, false, 0, 3},
        {kHeroMentor, true, 1, 2},
        {kHeroMentor, true, 0, 3},
        {kHeroMentor, false, 0, 1},
    };
    loadPathRoom();
    for (const Case& c : cases) {
        *gEventList = CEventList();
        makeHeroes(c.type, {32.0f, 0.0f, 30.0f});
        heroine.playerIndex = 0;
        heroine.updateBounds();
        // Both heroes are linked for the length of one case and unlinked at its end, so the next
        // pass can set them up and link them again.
        heroine.linkIntoWorld();
        fighter.updateBounds();
        fighter.linkIntoWorld();
        setFlags({c.type == kHeroMentor ? "vudarAttackKessa" : "butcheressAttackKessa"});
        if (c.noMentorAI) {
            setFlags({"noMentorAIScripting"});
        }
        // The controller is not run in this test, so the target it would have found is set by
        // hand. Without one, no destination could be chosen and the request would fail.
        fighter.fightTarget = &heroine;
        fighter.fightState = 0;
        fighter.fightRetry = 0;
        ShotGun gun(c.carryKind);
        heroine.carryHands[heroine.rightWeaponHand.carryHand].carried = &gun;
        // The heroine's right weapon hand reaches its action with the gun in it, and the shot then
        // passes the request on to the fighter 10 units away.
        heroine.onHandActionReached(heroine.rightWeaponHand, 3);
        const std::string what = "type " + std::to_string(c.type) + " gun " + std::to_string(c.carryKind);
        EXPECT_EQ(fighter.fightState, c.state) << what;
        EXPECT_EQ(fighter.fightRetry, 0) << what << ": a destination was found";
        EXPECT_EQ(heroine.fightState, 0) << what << ": the shooter is not asked";
        // The gun is local to this pass of the loop, so the hand must let go of it before it is
        // destroyed.
        heroine.carryHands[heroine.rightWeaponHand.carryHand].carried = nullptr;
        fighter.unlinkFromWorld();
        heroine.unlinkFromWorld();
    }
}

TEST_F(FightTest, AttackFallsBackWhenOutOfReachOrBlocked) {
    loadPathRoom({{44, 0, 30, 20, 0, 30, 20, 32, 30, 44, 32, 30}});
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 36.0f});
    setFlags({"butcheressAttackKessa"});
    struct Case {
        const char* what;
        CVector at;
        int32_t state;
        int32_t fightState;
    };
    // Each row breaks one condition of the attack. At z 12 the heroine is 28 away, over the limit
    // of 18. State 30 fails although she is only 4 away. At z 25 she is 15 away, within reach, but
    // the wall at z 30 stands between them.
    const Case cases[] = {
        {"in reach", {32.0f, 0.0f, 36.0f}, 0, 1},
        {"farther than 18", {32.0f, 0.0f, 12.0f}, 0, 4},
        {"an attack it cannot steer", {32.0f, 0.0f, 36.0f}, 30, 4},
        {"behind the wall", {32.0f, 0.0f, 25.0f}, 0, 4},
    };
    for (const Case& c : cases) {
        placeFighter(c.at, c.state);
        // The attack is already running, so this tests whether it is kept up and not whether it is
        // started.
        fighter.fightState = 1;
        fighter.fightRetry = 0;
        fighter.updateScriptedFight();
        EXPECT_EQ(fighter.fightState, c.fightState) << c.what;
    }
}

// No walls and short distances, so the attack stays on and the turn value can be read in each row.
TEST_F(FightTest, AttackTurnsTowardTheTarget) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 37.0f});
    setFlags({"butcheressAttackKessa"});
    struct Case {
        CVector at;
        int32_t state;
        float turn;
    };
    // The heroine stands 3 ahead and 4 to the side (x 3 / 5 = 0.6 normalised).
    const Case cases[] = {
        {{29.0f, 0.0f, 36.0f}, 0, 0.6f},
        {{35.0f, 0.0f, 36.0f}, 0, -0.6f},
        {{29.0f, 0.0f, 36.0f}, 83, -0.6f},
        {{29.0f, 0.0f, 44.0f}, 15, 0.6f},
    };
    for (const Case& c : cases) {
        placeFighter(c.at, c.state);
        fighter.fightState = 1;
        fighter.updateScriptedFight();
        ASSERT_EQ(fighter.fightState, 1);
        // From (29, 36) the heroine is 3 to the side and 4 ahead, a distance of 5, so the turn is
        // 3 / 5 = 0.6; from x 35 the sign flips. State 83 reverses the turn for the same spot.
        // From z 44 she is behind, but the turn still follows the side offset alone.
        EXPECT_NEAR(fighter.controls.turn, c.turn, 1e-4f) << "state " << c.state << " at x " << c.at.x;
    }
}

TEST_F(FightTest, FallBackNearDodgesSometimes) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 20.0f});
    setFlags({"butcheressAttackKessa"});
    struct Case {
        int32_t state;
        bool dodges;
    };
    // In the motion states 42 and 43 the dodge is ruled out entirely, so not one jump may occur in
    // all the frames.
    const Case cases[] = {{0, true}, {42, false}, {43, false}};
    constexpr int32_t kFrames = 600;
    for (const Case& c : cases) {
        int32_t jumps = 0;
        for (int32_t i = 0; i < kFrames; ++i) {
            placeFighter({32.0f, 0.0f, 20.0f}, c.state);
            fighter.fightState = 2;
            // 8 units straight ahead of the hero and not yet reached, so a frame without a dodge
            // just goes on steering there.
            fighter.fightDestination = {32.0f, 1.0f, 28.0f};
            fighter.updateScriptedFight();
            if (pressed(kJump)) {
                ++jumps;
                // The side is random, so only the full deflection is checked.
                EXPECT_EQ(std::fabs(fighter.controls.strafe), 1.0f) << "a jump to one side";
                EXPECT_TRUE(fighter.fightState == 1 || fighter.fightState == 4) << "and a fresh decision";
            }
        }
        if (c.dodges) {
            // The spread over 600 frames is about 0.019, so the tolerance of 0.05 leaves room for
            // chance but not for a different rate.
            EXPECT_NEAR(static_cast<float>(jumps) / kFrames, 0.3f, 0.05f) << "state " << c.state;
        } else {
            EXPECT_EQ(jumps, 0) << "state " << c.state;
        }
    }
}

TEST_F(FightTest, RetryJumpsAtAHighTargetElseFallsBack) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {32.0f, 0.0f, 20.0f});
    setFlags({"butcheressAttackKessa"});
    struct Case {
        float heroineHeight;
        int32_t state;
        bool jump;
        uint8_t retryAfter;
    };
    // A heroine on the same level needs no jump: the retry is used up and cleared. At 20 above she
    // is worth a jump, and the retry stays pending. In state 43 the hero jumps whatever her
    // height.
    const Case cases[] = {{0.0f, 0, false, 0}, {20.0f, 0, true, 1}, {0.0f, 43, true, 1}};
    for (const Case& c : cases) {
        heroine.setPositionAndOrientation({32.0f, c.heroineHeight, 26.0f}, CVector{0.0f, 0.0f, 0.0f});
        placeFighter({32.0f, 0.0f, 20.0f}, c.state);
        fighter.fightState = 4;
        // As if an earlier change of state had found no destination.
        fighter.fightRetry = 1;
        fighter.updateScriptedFight();
        const std::string what = "heroine at " + std::to_string(c.heroineHeight) + " state " + std::to_string(c.state);
        EXPECT_EQ(pressed(kJump), c.jump) << what;
        EXPECT_EQ(fighter.fightRetry, c.retryAfter) << what;
    }
}

TEST_F(FightTest, FallBackSteersAlongThePathAndDecidesAgainOnArrival) {
    loadPathRoom();
    makeHeroes(kHeroButcheress, {12.0f, 0.0f, 12.0f});
    setFlags({"butcheressAttackKessa"});
    // Moves the heroine about 57 from the start, out of attack reach, so the steering can be
    // watched undisturbed.
    heroine.setPositionAndOrientation({52.0f, 0.0f, 52.0f}, CVector{0.0f, 0.0f, 0.0f});
    // Facing away from the destination: a backward steer is a quick turn or a turn on the spot.
    int32_t quickTurns = 0;
    int32_t turnsOnSpot = 0;
    for (int32_t i = 0; i < 200; ++i) {
        // The yaw of pi makes the way to the destination point backward. It has to be set again in
        // each pass, because a turn on the spot removes it.
        placeFighter({12.0f, 0.0f, 12.0f}, 0, kPi);
        fighter.fightState = 3;
        fighter.fightDestination = {44.0f, 1.0f, 44.0f};
        fighter.updateScriptedFight();
        EXPECT_EQ(fighter.fightState, 3);
        // The steering goes by a path request to the fall-back point, not by a straight aim at it.
        EXPECT_EQ(fighter.pathRequest.destination.x, 44.0f);
        if (pressed(kQuickTurn)) {
            ++quickTurns;
            // A quick turn is only a button press in this frame. The hero still faces away, so its
            // forward value stays negative.
            EXPECT_LT(fighter.controls.forward, 0.0f);
        } else {
            ++turnsOnSpot;
            // The half turn is added to the starting yaw of pi, which brings the heading back to
            // 0.
            EXPECT_NEAR(std::fabs(fighter.angles.y), 0.0f, 1e-4f) << "turned round";
            EXPECT_GT(fighter.controls.forward, 0.0f);
            // 0.25 is the creeping speed after a turn straight toward the aim. A direction that
            // lies partly to the side leaves less of it for forward.
            EXPECT_LE(fighter.controls.forward, 0.25f);
        }
    }
    EXPECT_NEAR(quickTurns / 200.0f, 0.35f, 0.08f);
    EXPECT_GT(turnsOnSpot, 0);

    // Within 6 of the destination there is no steering, so the fight is decided again.
    placeFighter({44.0f, 1.0f, 41.0f}, 0);
    fighter.fightState = 3;
    fighter.fightDestination = {44.0f, 1.0f, 44.0f};
    fighter.updateScriptedFight();
    // The heroine is about 13.6 away, so both an attack and a reposition are open to the new
    // decision.
    EXPECT_TRUE(fighter.fightState == 1 || fighter.fightState == 4) << fighter.fightState;
}

// ---------------------------------------------------------------------------------------------
// The butcheress's climb and the pit

TEST_F(FightTest, ButcheressClimbsAfterTheHeroine) {
    loadRoom();
    // No script flag is set: the climb is triggered by where the two stand, and the ordinary fight
    // never starts before the landing.
    makeHeroes(kHeroButcheress, {255.0f, 90.0f, -40.0f});
    struct Case {
        const char* what;
        CVector heroineAt;
        CVector at;
        int32_t onGround;
        bool climbs;
        float turn;
        bool lands;
    };
    const Case cases[] = {
        {"behind and left", {255.5f, 103.0f, -50.0f}, {255.0f, 90.0f, -40.0f}, 0, true, 0.5f, false},
        {"behind, far to the side: a turn of at most 1", {257.0f, 103.0f, -50.0f}, {255.0f, 90.0f, -40.0f}, 0, true,
         1.0f, false},
        {"ahead", {255.0f, 103.0f, -50.0f}, {255.0f, 90.0f, -60.0f}, 0, true, 0.0f, false},
        {"far below", {255.0f, 103.0f, -50.0f}, {255.0f, 80.0f, -40.0f}, 1, true, 0.0f, false},
        {"near on the ground", {255.0f, 103.0f, -50.0f}, {255.0f, 90.0f, -40.0f}, 1, false, 0.0f, true},
        {"up already", {255.0f, 103.0f, -50.0f}, {255.0f, 106.0f, -45.0f}, 0, false, 0.0f, false},
        {"heroine elsewhere", {255.0f, 103.0f, -56.0f}, {255.0f, 90.0f, -40.0f}, 0, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        heroine.setPositionAndOrientation(c.heroineAt, CVector{0.0f, 0.0f, 0.0f});
        placeFighter(c.at, 0);
        // Set after the placement so that each row controls it. Ground contact ends the climb only
        // near the top: at y 90 it does, while at y 80 the hero keeps climbing.
        fighter.onGround = c.onGround;
        fighter.fightState = 0;
        // Zeroed so that a written destination stands out in the rows that do not land.
        fighter.fightDestination = {0.0f, 0.0f, 0.0f};
        fighter.updateScriptedFight();
        EXPECT_EQ(pressed(kJump), c.climbs) << c.what;
        // The turn is the plain x difference, limited to 1: an x of 255.5 against 255 gives 0.5,
        // and 257 gives 2, cut to 1.
        EXPECT_NEAR(fighter.controls.turn, c.turn, 1e-4f) << c.what;
        EXPECT_EQ(fighter.fightState, c.lands ? 4 : 0) << c.what;
        // On landing the hero gets a fixed destination along with fight state 4, in place of a
        // searched one.
        EXPECT_EQ(fighter.fightDestination.x, c.lands ? 236.0f : 0.0f) << c.what;
        EXPECT_EQ(fighter.fightDestination.z, c.lands ? -63.0f : 0.0f) << c.what;
    }
}

TEST_F(FightTest, PitSequenceSpeaksThenBreaksThePlank) {
    loadRoom();
    makeHeroes(kHeroButcheress, {280.0f, 90.0f, -104.0f});
    setFlags({"butcheressAttackKessa", "AbovePit"});
    // About 97 from the fighter, so no attack can get in the way of the sequence.
    heroine.setPositionAndOrientation({200.0f, 90.0f, -50.0f}, CVector{0.0f, 0.0f, 0.0f});

    // Far from the pit's edge: head there.
    placeFighter({280.0f, 90.0f, -104.0f}, 0);
    fighter.updateScriptedFight();
    EXPECT_EQ(fighter.fightState, 3);
    EXPECT_EQ(fighter.fightDestination.x, 312.0f);
    // The fight destination stays the fixed fall-back point, while the path request carries the
    // real goal of the current phase, here the edge.
    EXPECT_EQ(fighter.pathRequest.destination.x, 309.0f);
    EXPECT_EQ(fighter.pathRequest.destination.z, -104.0f);
    EXPECT_EQ(CMainCharacter::pitPhaseStarted, 0);

    // At the edge while speaking: the line waits.
    fighter.speaking = true;
    // The line has an even chance in each frame, so twenty silent frames by luck alone would be
    // about one in a million.
    for (int32_t i = 0; i < 20; ++i) {
        // 4 units from the edge point at x 309, which already counts as being there.
        placeFighter({305.0f, 90.0f, -104.0f}, 0);
        fighter.updateScriptedFight();
    }
    EXPECT_TRUE(fighter.spoken.empty());
    EXPECT_EQ(CMainCharacter::pitPhaseStarted, 0);

    // Silent: an even chance each frame to say the line, which starts the phase.
    fighter.speaking = false;
    int32_t frames = 0;
    // The limit keeps the test from hanging if the phase never starts. Fifty even chances are
    // ample.
    while (CMainCharacter::pitPhaseStarted == 0 && frames < 50) {
        placeFighter({305.0f, 90.0f, -104.0f}, 0);
        fighter.updateScriptedFight();
        ++frames;
    }
    ASSERT_EQ(CMainCharacter::pitPhaseStarted, 1);
    EXPECT_EQ(fighter.spoken, std::vector<std::string>{"a2s12_Butcheress19.wav"});

    // Then to the plank; at it the plank's commands run.
    placeFighter({305.0f, 90.0f, -104.0f}, 0);
    fighter.updateScriptedFight();
    // Once the phase has started, the same spot leads somewhere else: the path now goes to the
    // plank.
    EXPECT_EQ(fighter.pathRequest.destination.x, 298.0f);
    EXPECT_EQ(fighter.pathRequest.destination.z, -115.0f);
    // Searches the events raised so far, ignoring case in the name.
    const auto raised = [] {
        for (int32_t i = 0; i < gEventList->raisedEventCount; ++i) {
            if (strcasecmp(gEventList->raisedEvents[i], "shockPlank") == 0) {
                return true;
            }
        }
        return false;
    };
    // Still 13 from the plank, so the event must not have been raised yet.
    EXPECT_FALSE(raised());
    // About 1.4 from the plank point, close enough to set off its commands.
    placeFighter({299.0f, 90.0f, -114.0f}, 0);
    fighter.updateScriptedFight();
    EXPECT_TRUE(raised());
    EXPECT_EQ(fighter.spoken.size(), 1u) << "the line is said once";

    // The phase ends with the flag.
    gEventList->setGameFlag("AbovePit", false);
    fighter.updateScriptedFight();
    // The phase is shared by all heroes, so it must be reset once the flag is gone, or a later pit
    // scene would skip the spoken line.
    EXPECT_EQ(CMainCharacter::pitPhaseStarted, 0);
}

}  // namespace
