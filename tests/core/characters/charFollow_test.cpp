// Characters following and walking: routes round walls, stop distances, turning and doors.
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/props/door.h"
#include "core/world/vcr.h"
#include "support/CInStreamMemory.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "tests/core/characters/EnemyFixture.h"
#include "tools/vcr/vcrwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// This is also written to gGame->frameStep in SetUp, so code that is passed a step and code that
// reads the global one measure the same time.
constexpr float kStep = 1.0f / 30.0f;
// Radians allowed in one frame. A quarter turn of 1.5708 therefore takes 16 frames: fifteen full
// turns leave 0.0708 for the last.
constexpr float kTurnPerFrame = 0.1f;

// A door that tells the character where to stand.
class StandDoor : public CDoor {
public:
    CVector standAt = {0.0f, 0.0f, 0.0f};
    // Keeps the offset from the latest request, so a test can check that the walker's own
    // doorStandOffset reached the door.
    CVector offsetSeen = {0.0f, 0.0f, 0.0f};
    // The answer is fixed by the test and does not depend on the offset, so the place to stand and
    // the place of the door can be chosen independently.
    void getOpenStandPos(CVector& out, const CVector& offset, const CVector&) override {
        offsetSeen = offset;
        out = standAt;
    }
};

// One room of 4 x 4 navigation points 16 apart (8, 24, 40, 56 in x and z, 1 above the floor) with
// a wall at x = 32 from z = 0 to 48.
class CharFollowTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        levelwriter::SPathLevelOptions options;
        options.grid.rooms = 1;
        options.wallRooms = {0};
        loadLevel(levelwriter::generatePathLevel(options));
        // Loading a level empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        gGame->frameStep = kStep;
    }
    void TearDown() override {
        // The recording player and the debug log are global. Ending both here keeps a test that
        // stops at a failed ASSERT from leaking playback or logging into the next one.
        gVcr.stop();
        setDebugLogFile(nullptr);
        EnemyFixture::TearDown();
    }

    TestThing& marker(const CVector& at) {
        auto thing = std::make_unique<TestThing>();
        // The failed-route test searches the log for this name, as it does for "Walker" below.
        std::snprintf(thing->name, sizeof(thing->name), "Goal");
        thing->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        // Ownership passes to the fixture and the test keeps a plain reference, so a goal can
        // still be moved while it is being followed.
        return place(std::move(thing));
    }
    TestWalker& walker(const CVector& at, const float yaw = 0.0f) {
        TestWalker& w = prey(at);
        std::snprintf(w.name, sizeof(w.name), "Walker");
        w.setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        // The feet start on known ground, so a walker that is updated without a full frame does
        // not begin with a stale height.
        w.groundHeight = at.y;
        return w;
    }
    // One frame of a character class: upkeep, the turn allowance and a root-motion step, then
    // following, gravity, the move and the turn. The answer of updateFollow.
    static int32_t frame(CCharacter& c, const float stepLength = 0.3f) {
        // Upkeep has to come first because it clears the previous frame's moveDelta and yawDelta;
        // run later, it would wipe out what updateFollow has just asked for.
        c.updateTimers(kStep);
        // Steering uses the allowance up, so it is granted anew for this frame. Without this line
        // the walker could turn in its first frame and then no more.
        c.turnRate = kTurnPerFrame;
        // The step points straight ahead in the character's own axes. Steering takes it from here
        // and turns it into moveDelta.
        c.motion.motionDelta.set(0.0f, 0.0f, stepLength);
        const int32_t answer = c.updateFollow(kStep);
        c.applyGravity(kStep);
        const CVector move = c.velocity * kStep + c.moveDelta;
        c.moveWithCollision(&move);
        // The turn comes after the move because moveDelta was worked out for the facing the
        // character had when it was steered.
        c.applyPendingTurn();
        // In these tests 2 means a scripted walk is in charge, 1 that the controls are, and 0 that
        // nothing drives the character.
        return answer;
    }
    static float flatDistance(const CVector& a, const CVector& b) {
        return std::hypot(a.x - b.x, a.z - b.z);
    }
};

TEST_F(CharFollowTest, WalkTimerLimitsWalksTowardThingsNotCharacters) {
    TestWalker& w = walker({8.0f, 0.0f, 8.0f});
    // The limits fit half the distance held between 5 and 60 seconds: 30 gives 15, while 4 would
    // give 2 and is raised to 5, and 200 would give 100 and is cut to 60.
    const struct {
        float distance;
        float timer;
    } cases[] = {{4.0f, 5.0f}, {30.0f, 15.0f}, {200.0f, 60.0f}};
    for (const auto& c : cases) {
        // The farthest goal lies outside the 64 unit room. Setting a target still succeeds, since
        // a missing route is found out by updateFollow and not here.
        TestThing& goal = marker({8.0f, 0.0f, 8.0f + c.distance});
        w.setFollowTarget(&goal, 2.0f, 6.0f);
        EXPECT_FLOAT_EQ(w.scriptWalkTimer, c.timer) << c.distance;
        EXPECT_EQ(w.scriptWalkState, 1);
        EXPECT_EQ(w.scriptWalkDest, &goal);
        EXPECT_FLOAT_EQ(w.scriptWalkDist, 2.0f);
        EXPECT_FLOAT_EQ(w.scriptRunDist, 6.0f);
    }
    TestWalker& other = walker({40.0f, 0.0f, 40.0f});
    w.setFollowTarget(&other, 2.0f, 6.0f);
    EXPECT_FLOAT_EQ(w.scriptWalkTimer, -1.0f) << "a character is followed without limit";
    // A null target ends the walk: the destination and state are cleared and the timer goes to -1,
    // the same value that means no limit for a followed character.
    w.setFollowTarget(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(w.scriptWalkDest, nullptr);
    EXPECT_EQ(w.scriptWalkState, 0);
    EXPECT_FLOAT_EQ(w.scriptWalkTimer, -1.0f);
}

TEST_F(CharFollowTest, StoppingAWalkAsksForTheStandState) {
    const struct {
        const char* what;
        bool walking;
        int32_t desired;
    } cases[] = {{"a walk running", true, 0}, {"nothing running", false, -1}};
    for (const auto& c : cases) {
        TestWalker& w = walker({8.0f, 0.0f, 8.0f});
        w.motion.setModelName("rig");
        w.setup();
        w.motion.desiredState = -1;
        TestThing& goal = marker({8.0f, 0.0f, 30.0f});
        w.setFollowTarget(&goal, 1.0f, 10.0f);
        // Forcing 0 gives a walker that still has a target but is already standing, the case in
        // which stopping must not ask for a new motion.
        w.scriptWalkState = c.walking ? 1 : 0;
        // Cleared a second time after the target was set, so that the value checked below can come
        // only from the call that stops the walk.
        w.motion.desiredState = -1;
        w.setFollowTarget(nullptr, 0.0f, 0.0f);
        EXPECT_EQ(w.motion.desiredState, c.desired) << c.what << ": state 0 is \"stand\"";
        EXPECT_EQ(w.scriptWalkState, 0) << c.what;
    }
}

// Stop distance 10, run distance 20: the margin of 1 widens the state the follower is in.
TEST_F(CharFollowTest, FollowDistancesGiveStatesWithHysteresis) {
    // The margin is a tenth of the stop distance, and it serves the run distance too. That is why
    // 21.5 already runs and 18.5 already walks, where a tenth of 20 would have put the limits at
    // 22 and 18. With a stop distance of 0 the margin would vanish and arrival could hardly be
    // met, so 0.01 takes its place.
    const struct {
        const char* what;
        float walkDistance;
        float runDistance;
        int32_t before;
        float distance;
        int32_t after;
    } cases[] = {
        {"arrived, within stop + 10 %", 10.0f, 20.0f, 0, 10.5f, 0},
        {"arrived, beyond stop + 10 %", 10.0f, 20.0f, 0, 11.5f, 1},
        {"walking, inside stop - 10 % is not yet reached", 10.0f, 20.0f, 1, 9.5f, 1},
        {"walking stops within stop - 10 %", 10.0f, 20.0f, 1, 8.5f, 0},
        {"walking keeps walking to run + 10 %", 10.0f, 20.0f, 1, 20.5f, 1},
        {"walking runs beyond run + 10 %", 10.0f, 20.0f, 1, 21.5f, 2},
        {"running keeps running to run - 10 %", 10.0f, 20.0f, 2, 19.5f, 2},
        {"running walks within run - 10 %", 10.0f, 20.0f, 2, 18.5f, 1},
        {"stop distance 0 stops within 0.01", 0.0f, 20.0f, 1, 0.005f, 0},
        {"stop distance 0 walks beyond 0.01", 0.0f, 20.0f, 1, 0.02f, 1},
        {"a negative run distance never runs", 2.0f, -1.0f, 1, 40.0f, 1},
        {"a failed follow tries again", 2.0f, 20.0f, 3, 30.0f, 2},
    };
    for (const auto& c : cases) {
        TestWalker& w = walker({8.0f, 0.0f, 16.0f});
        TestThing& goal = marker({8.0f, 0.0f, 16.0f + c.distance});
        w.setFollowTarget(&goal, c.walkDistance, c.runDistance);
        // setFollowTarget has just put the state to 1. Overwriting it lets a single update show
        // the change out of the state in question.
        w.scriptWalkState = c.before;
        w.turnRate = kTurnPerFrame;
        // The answer stays 2 even in the rows that end standing: a walker that has arrived is
        // still under its script.
        EXPECT_EQ(w.updateFollow(kStep), 2) << c.what;
        EXPECT_EQ(w.scriptWalkState, c.after) << c.what;
    }
}

TEST_F(CharFollowTest, NoRouteFailsWithTheConsoleMessage) {
    setDebugLogFile("debug.log");
    TestWalker& w = walker({8.0f, 0.0f, 8.0f});
    // z = 900 is far outside the room, so no point of the navigation grid leads there.
    TestThing& goal = marker({8.0f, 0.0f, 900.0f});
    w.setFollowTarget(&goal, 1.0f, 10.0f);
    // A failed route is reported through state 3 and the log, while the return value is the same
    // as for a working walk.
    EXPECT_EQ(w.updateFollow(kStep), 2);
    EXPECT_EQ(w.scriptWalkState, 3);
    // Logging is switched off before the file is opened for reading, so nothing more is added to
    // it meanwhile.
    setDebugLogFile(nullptr);
    std::ifstream in("debug.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Walker confused after pathmap call while following Goal"), std::string::npos)
        << text.str();
}

// Start and goal are only 16 apart, but the wall between them reaches to z = 48, so the way is
// about 40 up one side and 40 down the other. At 0.3 a frame the limit of 2000 frames allows 600
// units. The huge run distance keeps the walker in state 1 until it arrives.
TEST_F(CharFollowTest, WalksRoundTheWallAndStandsWithinTheStopDistance) {
    TestWalker& w = walker({24.0f, 0.0f, 8.0f});
    TestThing& goal = marker({40.0f, 0.0f, 8.0f});
    w.setFollowTarget(&goal, 1.5f, 1e30f);
    float farthestZ = 0.0f;
    int32_t frames = 0;
    for (; frames < 2000 && !(w.scriptWalkState == 0 && frames > 0); ++frames) {
        ASSERT_EQ(frame(w), 2);
        ASSERT_NE(w.scriptWalkState, 3) << "lost the route at frame " << frames;
        farthestZ = std::fmax(farthestZ, w.position.z);
    }
    EXPECT_EQ(w.scriptWalkState, 0) << "arrived after " << frames << " frames";
    // 1.65 is the outer edge of the band for a standing follower. The walk itself ends closer, at
    // 1.5 less the margin of 0.15.
    EXPECT_LT(flatDistance(w.position, goal.position), 1.5f * 1.1f);
    EXPECT_GT(farthestZ, 48.0f) << "round the wall's end, not through it";
    EXPECT_TRUE(w.isScriptWalkDone());

    // The goal moves away: the follower sets off again only beyond the stop distance and margin.
    goal.position.z += 0.1f;
    // Having stopped at about 1.35, the walker is now at most about 1.45 away, still under the
    // 1.65 at which it would set off.
    frame(w);
    EXPECT_EQ(w.scriptWalkState, 0);
    goal.position.z += 10.0f;
    frame(w);
    EXPECT_EQ(w.scriptWalkState, 1);
}

TEST_F(CharFollowTest, TurnToFaceTurnsOnTheSpotAndStopsWithinTwoDegrees) {
    // The target lies a quarter turn to the right.
    TestWalker& w = walker({8.0f, 0.0f, 8.0f});
    TestThing& goal = marker({40.0f, 0.0f, 8.0f});
    w.turnToFace(&goal);
    EXPECT_EQ(w.scriptWalkState, 1);
    // A stop distance of -1 tells a turn on the spot from a walk; with 0 the character would try
    // to reach the target.
    EXPECT_FLOAT_EQ(w.scriptWalkDist, -1.0f);
    EXPECT_FLOAT_EQ(w.scriptRunDist, 1e30f);
    const CVector start = w.position;
    int32_t frames = 0;
    for (; frames < 100 && w.scriptWalkState != 0; ++frames) {
        w.updateTimers(kStep);
        w.turnRate = kTurnPerFrame;
        // A root-motion step is supplied on purpose, so that the zero length checked below proves
        // it was discarded. The loop makes no collision move, so the position could change only
        // through updateFollow or the turn.
        w.motion.motionDelta.set(0.0f, 0.0f, 0.5f);
        ASSERT_EQ(w.updateFollow(kStep), 2);
        ASSERT_LE(std::fabs(w.yawDelta), kTurnPerFrame + 1e-6f);
        EXPECT_FLOAT_EQ(w.motion.motionDelta.length(), 0.0f) << "no root motion while turning";
        w.applyPendingTurn();
    }
    EXPECT_EQ(w.scriptWalkState, 0);
    // Turning may stop 2 degrees short, which leaves (1.5708 - 0.0349) / 0.1 = 15.4 frames of
    // turning. 15 is thus a lower bound, and the frame that notices the arrival comes on top.
    EXPECT_GE(frames, 15) << "a quarter turn at 0.1 a frame";
    CVector local;
    // The goal is brought into the walker's own axes, where ahead is +z, so atan2(x, z) is the
    // angle still to turn. The limit is 2 degrees in radians.
    w.rotation.transformTransposed(local, goal.position - w.position);
    EXPECT_LT(std::fabs(std::atan2(local.x, local.z)), 0.03490658f);
    EXPECT_FLOAT_EQ(w.position.x, start.x);
    EXPECT_FLOAT_EQ(w.position.z, start.z);
}

TEST_F(CharFollowTest, AStandingFacerStartsTurningOnlyBeyondTenDegrees) {
    // The same 5 degrees give two results: a standing character ignores them, while one already
    // turning goes on until it is within 2 degrees. They are 0.087 radians, less than the
    // allowance, so they are turned in one go, whereas 15 degrees are 0.262 and are cut to 0.1.
    // Positive is to the right.
    const struct {
        float degrees;
        int32_t before;
        int32_t after;
        float yawDelta;
    } cases[] = {
        {5.0f, 0, 0, 0.0f},
        {15.0f, 0, 1, kTurnPerFrame},
        {-15.0f, 0, 1, -kTurnPerFrame},
        {5.0f, 1, 1, 5.0f * kPi / 180.0f},
        {1.0f, 1, 0, 0.0f},
    };
    for (const auto& c : cases) {
        TestWalker& w = walker({8.0f, 0.0f, 8.0f});
        const float a = c.degrees * kPi / 180.0f;
        // Yaw is measured from +z toward +x, hence the sine for x and the cosine for z.
        TestThing& goal = marker({8.0f + 20.0f * std::sin(a), 0.0f, 8.0f + 20.0f * std::cos(a)});
        w.turnToFace(&goal);
        w.scriptWalkState = c.before;
        w.turnRate = kTurnPerFrame;
        EXPECT_EQ(w.updateFollow(kStep), 2);
        EXPECT_EQ(w.scriptWalkState, c.after) << c.degrees;
        EXPECT_NEAR(w.yawDelta, c.yawDelta, 1e-4f) << c.degrees;
    }
}

TEST_F(CharFollowTest, DoorApproachOpensTheDoorOnceFacingIt) {
    const struct {
        // In each row the walker starts at 8, 8 facing +z. A door 30 degrees to the side counts as
        // faced and opens while the turn is still going on; one behind leaves the walk in state 1,
        // turning.
        const char* what;
        CVector standAt;
        CVector doorAt;
        int32_t state;
        bool opened;
        float yawDelta;
    } cases[] = {
        {"there and facing", {8, 0, 8}, {8, 0, 16}, 0, true, 0.0f},
        {"there, the door 30 degrees right", {8, 0, 8}, {8 + 8 * 0.5f, 0, 8 + 8 * 0.8660254f}, 0, true,
         kTurnPerFrame},
        {"there, the door behind", {8, 0, 8}, {8, 0, 0.5f}, 1, false, kTurnPerFrame},
        {"no way to the place", {8, 0, 900}, {8, 0, 16}, 3, false, 0.0f},
    };
    for (const auto& c : cases) {
        TestWalker& w = walker({8.0f, 0.0f, 8.0f});
        auto owned = std::make_unique<StandDoor>();
        StandDoor& door = place(std::move(owned));
        door.position = c.doorAt;
        door.standAt = c.standAt;
        w.doorStandOffset = {0.0f, 0.0f, 3.0f};
        w.setDoorToOpen(&door);
        w.turnRate = kTurnPerFrame;
        EXPECT_EQ(w.updateFollow(kStep), 2) << c.what;
        EXPECT_FLOAT_EQ(door.offsetSeen.z, 3.0f) << c.what;
        EXPECT_EQ(w.scriptWalkState, c.state) << c.what;
        // StandDoor does not record being opened. The evidence is that the walker has let go of
        // its door.
        EXPECT_EQ(w.isDoorCleared(), c.opened) << c.what;
        // The sign is dropped because a door straight behind may be turned to from either side.
        EXPECT_NEAR(std::fabs(w.yawDelta), c.yawDelta, 1e-5f) << c.what << ": held to the turn allowance";
    }
}

TEST_F(CharFollowTest, PlayersAndTheAIAnswerWithoutAWalk) {
    const struct {
        int32_t playerIndex;
        int32_t answer;
        float forwardAfter;
    } cases[] = {
        {-1, 0, 0.7f},
        // Player one's block is filled by the game loop and left alone here.
        {0, 1, 0.7f},
        // A second player's pad (nothing pushed) is read into the block.
        {1, 1, 0.0f},
    };
    for (const auto& c : cases) {
        TestWalker& w = walker({8.0f, 0.0f, 8.0f});
        w.playerIndex = c.playerIndex;
        // A leftover value that a resting pad cannot produce: if it is still there, the controls
        // were not written; if it is 0, they were read afresh.
        w.controls.forward = 0.7f;
        EXPECT_EQ(w.updateFollow(kStep), c.answer) << c.playerIndex;
        EXPECT_FLOAT_EQ(w.controls.forward, c.forwardAfter) << c.playerIndex;
    }
}

TEST_F(CharFollowTest, RecordedInputDrivesItsCharacterThenClearsTheControls) {
    TestWalker& w = walker({8.0f, 0.0f, 8.0f});
    TestWalker& bystander = walker({40.0f, 0.0f, 40.0f});
    vcrwriter::SFrameDesc pushed;
    pushed.duration = 0.1f;
    pushed.forward = 0.8f;
    pushed.strafe = -0.25f;
    const std::string bytes = vcrwriter::vcrBinary({pushed, pushed});
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gVcr.load("walk.vcr", &in);
    gVcr.play("walk.vcr");
    // Playback is tied to one character. The bystander, with neither a player nor a target,
    // answers 0 while the same recording runs.
    gVcr.drivenActor = &w;
    TestThing& goal = marker({40.0f, 0.0f, 8.0f});
    // The walker has a valid walk as well, so the answer 1 below shows which of the two wins.
    w.setFollowTarget(&goal, 1.0f, 10.0f);

    EXPECT_EQ(w.updateFollow(0.05f), 1) << "recorded input comes before the scripted walk";
    EXPECT_FLOAT_EQ(w.controls.forward, 0.8f);
    EXPECT_FLOAT_EQ(w.controls.strafe, -0.25f);
    EXPECT_EQ(bystander.updateFollow(0.05f), 0);

    EXPECT_EQ(w.updateFollow(0.1f), 1);
    EXPECT_FLOAT_EQ(w.controls.forward, 0.0f) << "the recording has ended";
    EXPECT_FLOAT_EQ(w.controls.strafe, 0.0f);
    // The end of the recording does not hand the walker back. Until stop() is called it stays
    // under playback with its controls at rest.
    EXPECT_EQ(w.updateFollow(0.1f), 1);

    gVcr.stop();
    EXPECT_EQ(w.updateFollow(kStep), 2) << "the walk again";
}

TEST(StickDirection, ClassifiesTheStickByMode) {
    const float d = 0.7071068f;
    // Codes 1 and 2 are a turn to the left and right, and count only while the stick itself is
    // centred. In mode 3 the codes 3 to 10 go clockwise from ahead in sectors of 45 degrees: 0.9
    // forward with 0.3 strafe is 18 degrees, under the 22.5 of the border, and gives 3. Mode 1
    // tells just ahead (3) from back (7) by the sign of forward, with 0 counted as ahead. In modes
    // 0 and 2 a pushed stick gives 3 in whatever direction.
    const struct {
        int32_t mode;
        float forward;
        float strafe;
        float turn;
        int32_t code;
    } cases[] = {
        {3, 0, 0, 0, 0},       {3, 0, 0, -0.5f, 1},  {3, 0, 0, 0.5f, 2},  {1, 0, 0, 0.5f, 2},
        {0, 0, 0, -1, 1},      {3, 1, 0, 0, 3},      {3, d, d, 0, 4},     {3, 0, 1, 0, 5},
        {3, -d, d, 0, 6},      {3, -1, 0, 0, 7},     {3, -d, -d, 0, 8},   {3, 0, -1, 0, 9},
        {3, d, -d, 0, 10},     {3, 0.9f, 0.3f, 0, 3}, {3, 0.3f, 0.9f, 0, 5}, {3, -0.f, -1, 0, 9},
        {1, 0.2f, 0.9f, 0, 3}, {1, -0.1f, 0.9f, 0, 7}, {1, 0, -1, 0.5f, 3},
        {0, -1, 0, 0, 3},      {0, 0, 0.1f, 0, 3},   {2, 0.5f, 0.5f, 0, 3},
    };
    for (const auto& c : cases) {
        TestWalker w;
        w.controls.forward = c.forward;
        w.controls.strafe = c.strafe;
        w.controls.turn = c.turn;
        EXPECT_EQ(w.stickDirection(c.mode), c.code)
            << "mode " << c.mode << " forward " << c.forward << " strafe " << c.strafe << " turn " << c.turn;
    }
}

}  // namespace
