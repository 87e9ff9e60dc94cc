// Character movement: gravity, walls, steps, ramps, platforms, water and falling out of the level.
#include "tests/core/world/LevelFixture.h"
#include "TestActors.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/lipsync.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Short enough to check by hand: gravity of 32 changes the speed by 1.067 in one step and moves a
// body at rest by 0.0356.
constexpr float kStep = 1.0f / 30.0f;

// The walking test character; it records its deaths.
class TestMover : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    // Recording replaces the real death, so createStatus stays live and the same mover can be
    // killed again on a later move.
    void kill(const int32_t type, const CVector*, const float) override { kills.push_back(type); }
    std::vector<int32_t> kills;
};
SActorType TestMover::actorType;
int32_t TestMover::loadedVersion = 1;
// The registrar follows actorType in this file because objects of one source file are constructed
// in the order they are written; the type must exist before it is registered.
const SActorTypeRegistrar registerMover(TestMover::actorType, "TestMover", newActorOfClass<TestMover>,
                                        &TestMover::loadedVersion, 1, &CCharacter::actorType, sizeof(TestMover));

// A platform whose box answers world queries.
class TestLift : public TestPlatform {
public:
    // Answering with the box is what lets a ground query find the lift, and so lets a character
    // stand on it and be carried.
    bool hitTest(CCollisionInfo& query) override { return hitTestBox(query); }
};

// Motions by name for the motion word checks: frame rate 30, ten frames.
class TestMoveMotions : public CMotionList {
public:
    explicit TestMoveMotions(const std::vector<std::string>& names) : motions(names.size()) {
        for (size_t i = 0; i < names.size(); ++i) {
            std::snprintf(motions[i].name, sizeof(motions[i].name), "%s", names[i].c_str());
            // Ten frames at 30 a second last a third of a second, the length against which the
            // gesture times in the upkeep test are worked out.
            motions[i].frameCount = 10;
            motions[i].frameRate = 30.0f;
        }
    }
    int32_t getMotionCount() override { return static_cast<int32_t>(motions.size()); }
    // The index is used as it comes, so it must lie between 0 and the count less one; -1, which
    // stands for no gesture, must not be passed.
    SMotion* motion(const int32_t index) override { return &motions[static_cast<size_t>(index)]; }
    std::vector<SMotion> motions;
};

class SplashRecorder : public CFire {
public:
    // One entry goes into both lists per splash, so equal indexes describe the same splash.
    void createSplash(const CVector& at, const float strength) override {
        strengths.push_back(strength);
        heights.push_back(at.y);
    }
    std::vector<float> strengths;
    std::vector<float> heights;
};

class SoundRecorder : public CSoundCallListener {
public:
    // The returned handle is not zero, because a voice handle of 0 stands for no voice.
    int32_t play(const void*, const char* sound, const CVector&, const CVector*, float) override {
        plays.emplace_back(sound);
        return 1;
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override { killed.push_back(handle); }
    // Distance to the listener is taken out of the tests: a sound is not dropped for being too far
    // away.
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> plays;
    std::vector<int32_t> killed;
};

// The room of the grid level (64 x 32 x 64, floor at 0, ground type 1) with, in units:
//   a wall facing -x at x = 30 for z 0..30 (ground type 3),
//   a steep ramp at x 40..48, z 0..20 whose normal is about (-0.9, 0.44, 0),
//   a ledge top at height 10 over x 40..60, z 40..60,
//   a step 0.25 high over x 4..24, z 36..44.
class CharacterMove : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // Collision queries borrow from the scratch stack, so it has to exist before a character
        // first moves.
        initScratchMemory();
        levelwriter::SLevelDesc level = grid(1);
        auto& parts = level.rooms[0].collisionParts;
        parts.push_back(levelwriter::quadCollisionPart("wall", {{30, 0, 0, 30, 0, 30, 30, 32, 30, 30, 32, 0}}, 3));
        // The ramp rises 16.5 over 8, so its normal is (-16.5, 8) divided by 18.3. That makes it
        // steep enough to act as a wall.
        parts.push_back(levelwriter::quadCollisionPart("ramp", {{40, 0, 0, 40, 0, 20, 48, 16.5f, 20, 48, 16.5f, 0}}, 4));
        parts.push_back(levelwriter::quadCollisionPart("ledge", {{40, 10, 40, 40, 10, 60, 60, 10, 60, 60, 10, 40}}, 5));
        // 0.25 is chosen to pass under the collision capsule, whose lowest point is 0.3 above the
        // feet: the lower centre is at 1.3 and the radius is 1.
        parts.push_back(levelwriter::quadCollisionPart("step", {{4, 0.25f, 36, 4, 0.25f, 44, 24, 0.25f, 44, 24, 0.25f, 36}}, 7));
        loadLevel(level);
        savedFire = gFire;
        // The global effects object is replaced by a member of the fixture. TearDown must put the
        // old pointer back before the fixture is gone.
        gFire = &splashes;
        setSoundCallListener(&sounds);
        savedFloor = gMission.deathAltitude;
        gGame->frameStep = kStep;
        // Measured last, so that whatever the setup itself holds on the scratch stack is not
        // mistaken for a query that was not returned.
        scratchTop = scratchTopNow();
    }
    void TearDown() override {
        // This check has to come before freeScratchMemory, while there is still a stack to
        // measure.
        EXPECT_EQ(scratchTopNow(), scratchTop) << "every query went back to the scratch stack";
        gMission.deathAltitude = savedFloor;
        // The water flag belongs to a global, and left on it would give the other tests water
        // under their characters.
        gPortalSet.waterPresent = 0;
        setSoundCallListener(nullptr);
        gFire = savedFire;
        freeScratchMemory();
        LevelTest::TearDown();
    }
    static void* scratchTopNow() {
        // Pushing and popping the same 16 bytes leaves the stack as it was and yields the address
        // of its top. A query that was not popped would show as a different address.
        void* const top = pushScratchMemory(16);
        popScratchMemory(16);
        return top;
    }

    // A character of radius 1 and height 6 at the point, facing +z, its ground unknown.
    std::unique_ptr<TestMover> makeMover(const CVector& at, const float yaw = 0.0f) {
        auto mover = std::make_unique<TestMover>();
        mover->height = 6.0f;
        // The box measures 2 x 6 x 2. Its volume of 24 enters the splash loudness, and its half
        // width is the radius of 1 used in the wall and overlap numbers.
        mover->box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 6.0f, 1.0f}};
        mover->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        return mover;
    }
    // Frames until the character stands: the landing frame may end a little below the ground,
    // the next lifts it onto it.
    static void land(CCharacter& c) {
        // 120 frames are 4 seconds, while a fall of 10 units at 32 per second squared takes about
        // 0.8. A character that does not land simply leaves the loop, which is why callers check
        // onGround themselves.
        for (int32_t i = 0; i < 120 && c.onGround == 0; ++i) {
            frame(c);
        }
        frame(c);
    }
    // One plain frame of a subclass: upkeep, gravity, then the move.
    static void frame(CCharacter& c, const CVector& worldWalk = CVector{0.0f, 0.0f, 0.0f}) {
        // Upkeep comes first because it also looks up a stale ground height, which the move then
        // relies on.
        c.updateTimers(kStep);
        c.applyGravity(kStep);
        CVector local;
        // Velocity and the walk are given in world axes, but moveWithCollision expects the
        // character's own. The transpose of a rotation is its inverse, so this turns the sum back
        // by the character's facing.
        c.rotation.transformTransposed(local, c.velocity * kStep + worldWalk);
        c.moveWithCollision(&local);
    }

    SplashRecorder splashes;
    SoundRecorder sounds;
    CFire* savedFire = nullptr;
    float savedFloor = 0.0f;
    void* scratchTop = nullptr;
};

TEST_F(CharacterMove, FallsWithGravityThenStandsOnTheFloor) {
    auto mover = makeMover(CVector{10.0f, 10.0f, 10.0f});
    // The first frame is far too short to land, but it already finds the ground: the height below
    // is known while the character is still in the air.
    frame(*mover);
    EXPECT_EQ(mover->onGround, 0);
    EXPECT_NEAR(mover->groundHeight, 0.001f, 1e-4f) << "the floor plus the ground query's margin";
    // One step of 32 units/s^2: the move v t = -32/900, of which the sweep goes 0.999; the
    // velocity is what was travelled.
    EXPECT_NEAR(mover->position.y, 10.0f - 32.0f * kStep * kStep * 0.999f, 1e-5f);
    EXPECT_NEAR(mover->velocity.y, -32.0f * kStep * 0.999f, 1e-4f);
    EXPECT_EQ(mover->groundType, 1);
    land(*mover);
    ASSERT_EQ(mover->onGround, 1);
    EXPECT_FLOAT_EQ(mover->position.y, mover->groundHeight) << "placed exactly on the ground";
    EXPECT_FLOAT_EQ(mover->velocity.y, 0.0f);
    const CVector rest = mover->position;
    // Gravity goes on pulling in these frames. The position must neither sink nor creep, since the
    // fall is cancelled each time by the ground.
    for (int32_t i = 0; i < 5; ++i) {
        frame(*mover);
    }
    EXPECT_FLOAT_EQ(mover->position.y, rest.y) << "standing";
    EXPECT_FLOAT_EQ(mover->position.x, rest.x);
}

TEST_F(CharacterMove, RestingWithNoMoveQueriesNothing) {
    // Outside the level a ground query would find nothing and drop the ground 27 below.
    auto mover = makeMover(CVector{500.0f, 0.0f, 500.0f});
    // Feet on known ground and a move of zero make the resting case. Because nothing lies below
    // this point, a query would have changed groundHeight, so finding it still 0 shows that none
    // was made.
    mover->groundHeight = 0.0f;
    // A leftover fall speed must be dropped even on this short path, or it would grow from frame
    // to frame while the character stands.
    mover->velocity.set(0.0f, -3.0f, 0.0f);
    const CVector none{0.0f, 0.0f, 0.0f};
    mover->moveWithCollision(&none);
    EXPECT_FLOAT_EQ(mover->groundHeight, 0.0f);
    EXPECT_FLOAT_EQ(mover->position.y, 0.0f);
    EXPECT_FLOAT_EQ(mover->velocity.y, 0.0f);
    EXPECT_EQ(mover->contactCount, 0);
    EXPECT_EQ(mover->contactGroundType, 1);
}

TEST_F(CharacterMove, AMoveIntoAWallStopsShortAndSlides) {
    // The fraction f used for the slide already includes the 0.999 by which a sweep stops short:
    // 0.45 x 0.999 = 0.44955. What is left is 20 x (0.9 - 0.44955) = 9.009. Taking away 1.1 times
    // the part along the normal leaves -0.9009 in x, and the part along the wall stays 9.009.
    struct {
        const char* what;
        CVector move;
        // The sweep capsule touches the wall when its axis reaches x = 29: f = 9 / 20.
        CVector firstStop;
        CVector slide;
    } cases[] = {
        // Slide: m (0.9 - f) minus 1.1 times its part along the normal; straight in, it bounces back.
        {"straight", {20.0f, 0.0f, 0.0f}, {20.0f + 20.0f * 0.45f * 0.999f, 0.0f, 10.0f}, {-0.9009f, 0.0f, 0.0f}},
        {"diagonal", {20.0f, 0.0f, 20.0f}, {28.991f, 0.0f, 10.0f + 20.0f * 0.45f * 0.999f}, {-0.9009f, 0.0f, 9.009f}},
    };
    for (const auto& c : cases) {
        auto mover = makeMover(CVector{20.0f, 0.0f, 10.0f});
        mover->groundHeight = 0.0f;
        mover->onGround = 1;
        mover->moveWithCollision(&c.move);
        // More contacts are allowed because the slide may touch something too; entry 0 is the
        // first hit, the wall.
        ASSERT_GE(mover->contactCount, 1) << c.what;
        EXPECT_EQ(mover->contactHit, 1) << c.what;
        EXPECT_EQ(mover->contactGroundType, 3) << c.what << ": the wall's";
        // The normal points back at the character, against the move. The sign matters, since the
        // slide subtracts the part of the move along it.
        EXPECT_NEAR(mover->contactNormal[0].x, -1.0f, 1e-4f) << c.what;
        EXPECT_GE(mover->contactFace[0], 0) << c.what;
        // Entry 0 holds the move as it was asked for and entry 1 the slide tried after the hit, so
        // the response can be checked apart from where the character ended.
        EXPECT_FLOAT_EQ(mover->contactMove[0].x, c.move.x) << c.what;
        EXPECT_NEAR(mover->contactMove[1].x, c.slide.x, 1e-3f) << c.what;
        EXPECT_NEAR(mover->contactMove[1].z, c.slide.z, 1e-3f) << c.what;
        // The slide went unhindered: 0.999 of it.
        EXPECT_NEAR(mover->position.x, c.firstStop.x + c.slide.x * 0.999f, 2e-3f) << c.what;
        EXPECT_NEAR(mover->position.z, c.firstStop.z + c.slide.z * 0.999f, 2e-3f) << c.what;
        // Being past 29 would mean that the body of radius 1 is inside the wall at 30.
        EXPECT_LT(mover->position.x, 29.0f) << c.what;
        EXPECT_EQ(mover->onGround, 1) << c.what;
    }
}

TEST_F(CharacterMove, ALevelMoveDoesNotClimbASteepRamp) {
    auto mover = makeMover(CVector{35.0f, 0.0f, 10.0f});
    mover->groundHeight = 0.0f;
    // With the ramp's normal of about (-0.9, 0.44), a level unit move less 1.1 times its part
    // along the normal becomes about 0.11 forward and 0.43 up, some 76 degrees steep. Following it
    // would let a character climb by walking at the ramp.
    const CVector move{10.0f, 0.0f, 0.0f};
    mover->moveWithCollision(&move);
    EXPECT_EQ(mover->contactCount, 1) << "the slide would point almost straight up: no second try";
    EXPECT_LT(mover->contactNormal[0].x, -0.85f);
    EXPECT_GT(mover->contactNormal[0].y, 0.4f);
    EXPECT_LT(mover->position.x, 40.0f);
    // Sliding on, the rest of the move would have climbed about 1.9.
    EXPECT_LT(mover->position.y, 1.0f) << "the ground query may reach the ramp's foot, no more";
}

TEST_F(CharacterMove, WalksUpAStepAndOffALedge) {
    // The step is below the capsule: the ground query lifts the character onto it.
    auto walker = makeMover(CVector{10.0f, 0.0f, 32.0f});
    for (int32_t i = 0; i < 30; ++i) {
        // 30 frames of 0.25 make 7.5, from z = 32 to 39.5, which is on the step that runs from 36
        // to 44.
        frame(*walker, CVector{0.0f, 0.0f, 0.25f});
    }
    EXPECT_GT(walker->position.z, 38.0f);
    // The step's height plus the 0.001 margin of the ground query.
    EXPECT_NEAR(walker->position.y, 0.251f, 1e-3f);
    EXPECT_EQ(walker->onGround, 1);
    EXPECT_EQ(walker->groundType, 7);

    // Half a unit above the ledge, and 5 units from its edge at x = 60.
    auto mover = makeMover(CVector{55.0f, 10.5f, 50.0f});
    land(*mover);
    ASSERT_EQ(mover->onGround, 1);
    EXPECT_NEAR(mover->position.y, 10.001f, 1e-3f);
    bool left = false;
    float lastY = mover->position.y;
    // At 0.5 a frame the edge is about ten frames away. Leaving the loop at the first frame in the
    // air matters, because the room itself ends at x = 64.
    for (int32_t i = 0; i < 60 && !left; ++i) {
        frame(*mover, CVector{0.5f, 0.0f, 0.0f});
        left = mover->onGround == 0;
        lastY = mover->position.y;
    }
    ASSERT_TRUE(left) << "walked off the edge";
    // As soon as the ledge no longer carries the character, the query must report the floor 10
    // below and not keep the old height, which would pull it back up.
    EXPECT_NEAR(mover->groundHeight, 0.001f, 1e-3f) << "the floor below";
    EXPECT_GT(mover->position.x, 60.0f);
    // Two more steps clear of the edge, then straight down.
    for (int32_t i = 0; i < 2; ++i) {
        frame(*mover, CVector{0.5f, 0.0f, 0.0f});
        EXPECT_LT(mover->position.y, lastY) << "falling";
        lastY = mover->position.y;
    }
    EXPECT_LT(mover->velocity.y, 0.0f);
    land(*mover);
    EXPECT_EQ(mover->onGround, 1);
    EXPECT_NEAR(mover->position.y, 0.001f, 0.01f);
}

TEST_F(CharacterMove, RidesAPlatformAndLeavesItByJumping) {
    TestLift lift;
    // The top of the box is at 0, so the lift's own height is the height of the surface stood on:
    // 5 at first, 7 later.
    lift.box = {{-4.0f, -1.0f, -4.0f}, {4.0f, 0.0f, 4.0f}};
    lift.setPositionAndOrientation(CVector{12.0f, 5.0f, 54.0f}, CVector{0.0f, 0.0f, 0.0f});
    // Ground queries look at actors linked into the world. Without this the character would fall
    // past the lift to the floor.
    gPortalSet.linkActor(&lift);

    auto mover = makeMover(CVector{12.0f, 5.5f, 54.0f});
    land(*mover);
    ASSERT_EQ(mover->onGround, 1);
    EXPECT_NEAR(mover->position.y, 5.001f, 1e-3f);
    // Landing asks nothing new of the ground; the next step does.
    frame(*mover, CVector{0.01f, 0.0f, 0.0f});
    EXPECT_EQ(mover->carrier, &lift) << "carried by what it stands on";

    // The lift rises 2 and carries the character along.
    const CVector oldPosition = lift.position;
    const CVector oldAngles = lift.angles;
    lift.setPositionAndOrientation(CVector{12.0f, 7.0f, 54.0f}, oldAngles);
    // Placing the lift does not move its riders. This call takes the pose from before the move
    // and, with the present one, shifts them by the difference, here 2 upward. The old pose must
    // therefore be saved before the lift is placed.
    lift.moveCarriedActors(oldPosition, oldAngles);
    EXPECT_NEAR(mover->position.y, 7.001f, 1e-3f);

    // A stale height forces a new query, so the carrier is decided afresh and not just left over
    // from before.
    mover->groundHeight = kStaleGroundHeight;
    frame(*mover);
    EXPECT_EQ(mover->carrier, &lift) << "still standing on it";
    // Gravity first takes 1.067 off the 10, and the remaining 8.93 lifts the character by 0.298 in
    // one frame, to about 7.3. That is clear of the 7.1 checked below.
    mover->velocity.set(0.0f, 10.0f, 0.0f);
    frame(*mover);
    EXPECT_EQ(mover->carrier, nullptr) << "a jump leaves the platform";
    EXPECT_GT(mover->position.y, 7.1f);
    // The lift is a local variable, so it must leave the world's lists before it goes out of
    // scope.
    lift.unlinkFromWorld();
}

TEST_F(CharacterMove, EnteringWaterSplashesOncePerHalfSecond) {
    gPortalSet.waterPresent = 1;
    gPortalSet.setWaterLevel(3.0f, 0.0f);
    auto mover = makeMover(CVector{10.0f, 3.2f, 10.0f});
    // From 3.2 this ends near 2.7, so the water surface at 3 is crossed within a single move.
    const CVector drop{0.0f, -0.5f, 0.0f};
    // Each entry starts from the same point in the air with an unknown ground. Only the splash
    // timer carries over from one entry to the next.
    const auto enter = [&] {
        mover->setPositionAndOrientation(CVector{10.0f, 3.2f, 10.0f}, mover->angles);
        mover->groundHeight = kStaleGroundHeight;
        mover->onGround = 0;
        mover->moveWithCollision(&drop);
    };
    enter();
    EXPECT_FLOAT_EQ(mover->waterHeight, 3.0f);
    EXPECT_EQ(mover->groundType, 1) << "a stale ground is not compared with the water";
    ASSERT_EQ(sounds.plays.size(), 1u);
    // 0.4995 in a 1/30 s frame: 14.985 per second, times the 2 x 6 x 2 box, times 0.001.
    const std::string& play = sounds.plays[0];
    ASSERT_EQ(play.rfind("water-splash.wav @ ", 0), 0u) << play;
    // The recorded sound text carries the loudness after the name, and the number is read back
    // from there.
    EXPECT_NEAR(std::strtof(play.c_str() + std::strlen("water-splash.wav @ "), nullptr), 0.35964f, 1e-4f);
    // The entry splash is at least 1.0; the one under water 0.25.
    ASSERT_EQ(splashes.strengths.size(), 2u);
    // The computed strength of 0.36 would be below the least entry splash, so it is raised to 1.
    EXPECT_FLOAT_EQ(splashes.strengths[0], 1.0f);
    EXPECT_FLOAT_EQ(splashes.strengths[1], 0.25f);
    EXPECT_FLOAT_EQ(mover->splashTimer, 0.5f);

    enter();
    EXPECT_EQ(sounds.plays.size(), 1u) << "a second entry within 0.5 s is silent";
    // 0.5 - 0.3 leaves 0.2, so the next entry is still silent.
    mover->updateTimers(0.3f);
    enter();
    EXPECT_EQ(sounds.plays.size(), 1u);
    // Another 0.3 would take the timer to -0.1; it is held at 0, the value that lets a splash
    // sound again.
    mover->updateTimers(0.3f);
    EXPECT_FLOAT_EQ(mover->splashTimer, 0.0f);
    enter();
    EXPECT_EQ(sounds.plays.size(), 2u) << "once the half second is over";

    // By now the ground is known to be the floor, so it can be compared with the water at 3 and
    // the water wins.
    mover->testWorldCollision();
    EXPECT_EQ(mover->groundType, 6) << "the water lies above the ground";

    const size_t before = splashes.strengths.size();
    const CVector still{0.0f, 0.0f, 0.0f};
    // Feet at 0 and ground at 0.001: the character is still set onto the ground, but this small
    // correction must not count as movement through the water.
    mover->groundHeight = 0.001f;
    mover->setPositionAndOrientation(CVector{10.0f, 0.0f, 10.0f}, mover->angles);
    mover->moveWithCollision(&still);
    EXPECT_FLOAT_EQ(mover->position.y, 0.001f);
    EXPECT_EQ(splashes.strengths.size(), before) << "no move, no ripple";
}

TEST_F(CharacterMove, FallingBelowTheMissionFloorKillsThenMakesDormant) {
    gMission.deathAltitude = -50.0f;
    // This point is outside the room, so nothing below can stop the fall and the height alone
    // decides.
    auto mover = makeMover(CVector{500.0f, -40.0f, 500.0f});
    const CVector drop{0.0f, -20.0f, 0.0f};
    // The first move ends near -60, below the floor of -50 but well inside the 200 further units,
    // so it brings death and no more.
    mover->moveWithCollision(&drop);
    ASSERT_EQ(mover->kills.size(), 1u);
    EXPECT_EQ(mover->kills[0], 2);
    EXPECT_EQ(mover->createStatus, CREATE_LIVE);
    const CVector deep{0.0f, -200.0f, 0.0f};
    // From about -60 the mover drops to about -260, past the limit of -50 - 200 = -250. Death is
    // reported in this move as well, before the mover goes dormant.
    mover->moveWithCollision(&deep);
    EXPECT_EQ(mover->createStatus, CREATE_DORMANT) << "more than 200 below the floor";
    EXPECT_EQ(mover->kills.size(), 2u) << "the stand-in kill left it alive until then";
    // Going on falling as a dormant character must have no effect, or deaths would be reported
    // frame after frame.
    mover->moveWithCollision(&drop);
    EXPECT_EQ(mover->kills.size(), 2u) << "a dormant character is not killed";
}

TEST_F(CharacterMove, NoCollisionMotionsFreezeGravityAndMovementInAnyLetterCase) {
    // The word may stand at the start or the end of a name and in mixed, upper or lower case.
    // "walk" is the counter-check that ordinary motions still fall and move.
    TestMoveMotions motions({"walk", "climb_noCollision", "CLIMB_NOCOLLISION", "nocollisionjump"});
    const struct {
        int32_t motion;
        bool frozen;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        auto mover = makeMover(CVector{10.0f, 10.0f, 10.0f});
        std::snprintf(mover->motion.modelName, sizeof(mover->motion.modelName), "rig");
        mover->motion.motionList = &motions;
        mover->motion.curMotion = c.motion;
        // The fall already under way must be cleared, not just left to stop growing, or it would
        // resume when the motion ends.
        mover->velocity.set(0.0f, -5.0f, 0.0f);
        mover->applyGravity(kStep);
        const CVector move{1.0f, -1.0f, 0.0f};
        mover->moveWithCollision(&move);
        if (c.frozen) {
            EXPECT_FLOAT_EQ(mover->velocity.y, 0.0f) << motions.motions[c.motion].name;
            EXPECT_FLOAT_EQ(mover->position.x, 10.0f) << motions.motions[c.motion].name;
            EXPECT_FLOAT_EQ(mover->position.y, 10.0f) << motions.motions[c.motion].name;
        } else {
            // The free move covers 0.999 of a unit each way, to about 10.999 and 9.001, so the
            // limits leave room for the sweep's shortfall.
            EXPECT_GT(mover->position.x, 10.9f);
            EXPECT_LT(mover->position.y, 9.1f);
        }
        // The motion list belongs to the test and not to the mover, so the mover lets go of it
        // before it is destroyed.
        mover->motion.motionList = nullptr;
        mover->motion.modelName[0] = '\0';
    }
}

TEST_F(CharacterMove, SpectralCharactersPassThroughWalls) {
    auto mover = makeMover(CVector{20.0f, 0.0f, 10.0f});
    // With this flag the move skips the sweep altogether. The wall at x = 30 is crossed, and the
    // full 20 units are travelled and not 0.999 of them.
    mover->spectralFlag = 1;
    const CVector move{20.0f, 0.0f, 0.0f};
    mover->moveWithCollision(&move);
    EXPECT_FLOAT_EQ(mover->position.x, 40.0f);
    EXPECT_EQ(mover->contactCount, 0);
    // Without collision there is no floor to land on, so gravity must be cancelled or the
    // character would sink out of the level.
    mover->velocity.set(0.0f, -5.0f, 0.0f);
    mover->applyGravity(kStep);
    EXPECT_FLOAT_EQ(mover->velocity.y, 0.0f);
}

TEST_F(CharacterMove, APausedFrameDividesByNothing) {
    // moveWithCollision derives the velocity from the distance travelled divided by the frame
    // step. A step of 0 would give an infinite value and a negative one would turn the fall into a
    // rise, so both are treated as no time passed.
    for (const float step : {0.0f, -kStep}) {
        gGame->frameStep = step;
        auto mover = makeMover(CVector{10.0f, 5.0f, 10.0f});
        mover->velocity.set(0.0f, -2.0f, 0.0f);
        const CVector move{0.0f, -0.5f, 0.0f};
        mover->moveWithCollision(&move);
        EXPECT_TRUE(std::isfinite(mover->velocity.y)) << step;
        EXPECT_LT(mover->position.y, 5.0f) << "the move itself still happens";
        // Placing a character zeroes its velocity; a paused frame has no time to measure a new one.
        EXPECT_FLOAT_EQ(mover->velocity.y, 0.0f) << step;
    }
    // The frame step is global, so it is put back for whatever runs after the loop.
    gGame->frameStep = kStep;
}

TEST_F(CharacterMove, SteeringAnswersTheTurnAndThrottleTable) {
    // The mover stands at 10, 10 facing +z and has a root-motion step of 1. Throttle is full up to
    // 45 degrees off course and falls to nothing at 90, which is why the 60 degree row keeps two
    // thirds. The row behind aims at 10.01 and not 10, so that the half turn has a definite side.
    const struct {
        const char* what;
        bool strafe;
        float turnRate;
        CVector destination;
        // 1 means arrived, 0 under way, and -1, tested separately, no route. The arrival row is
        // 0.3 and 0.4 off, exactly the tolerance of 0.5.
        int32_t result;
        float forward;
        float strafeControl;
        // The turn as a fraction of the allowance: 1.0472 of 2.0 gives 0.5236, and a turn cut to
        // the allowance gives 1.
        float turn;
        float yawDelta;
        // In the character's own axes, which match the world's here because the yaw is 0. The step
        // is also limited to the way left: in the arrival row it is 0.3 and 0.4, half of the step
        // of 1 that was offered.
        CVector moveDelta;
    } cases[] = {
        {"ahead", false, 0.5f, {10, 0, 20}, 0, 1.0f, 0.0f, 0.0f, 0.0f, {0, 0, 1}},
        {"behind: a full turn", false, 0.5f, {10.01f, 0, 0}, 0, 0.0f, 0.0f, 1.0f, 0.5f, {0, 0, 0}},
        {"no turn allowed: no step", false, 0.0f, {15, 0, 15}, 0, 0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0}},
        // 60 degrees right: throttle 1 - (pi/3 - pi/4) / (pi/4) = 2/3 of the step toward it.
        {"60 degrees right", false, 2.0f, {10.0f + 8.66025f, 0, 15}, 0, 2.0f / 3.0f, 0.0f, 0.5236f, 1.0472f,
         {0.866025f * 2.0f / 3.0f, 0, 0.5f * 2.0f / 3.0f}},
        {"strafing right", true, 0.5f, {15, 0, 10}, 0, 0.0f, 1.0f, 0.0f, 0.0f, {1, 0, 0}},
        {"arrived within the tolerance", false, 0.5f, {10.3f, 0, 10.4f}, 1, 1.0f, 0.0f, 1.0f, 0.5f, {0.3f, 0, 0.4f}},
    };
    for (const auto& c : cases) {
        auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f});
        mover->turnRate = c.turnRate;
        mover->pathRequest.destination = c.destination;
        mover->motion.motionDelta.set(0.0f, 0.0f, 1.0f);
        EXPECT_EQ(mover->steerAlongPath(c.strafe, 0.5f), c.result) << c.what;
        EXPECT_NEAR(mover->controls.forward, c.forward, 1e-3f) << c.what;
        EXPECT_NEAR(mover->controls.strafe, c.strafeControl, 1e-3f) << c.what;
        EXPECT_NEAR(mover->controls.turn, c.turn, 1e-3f) << c.what;
        EXPECT_NEAR(mover->yawDelta, c.yawDelta, 1e-3f) << c.what;
        EXPECT_NEAR(mover->moveDelta.x, c.moveDelta.x, 1e-3f) << c.what;
        EXPECT_NEAR(mover->moveDelta.z, c.moveDelta.z, 1e-3f) << c.what;
        // Steering spends the allowance so that a second turning call in the same frame adds
        // nothing. Strafing does not turn and leaves it alone.
        EXPECT_FLOAT_EQ(mover->turnRate, c.strafe ? c.turnRate : 0.0f) << c.what << ": used up when turning";
        // The step has been moved into moveDelta; if it stayed in motionDelta as well, it could be
        // applied twice.
        EXPECT_FLOAT_EQ(mover->motion.motionDelta.length(), 0.0f) << c.what << ": the root motion is taken";
    }
}

TEST_F(CharacterMove, SteeringWithoutARouteMarksTheRequest) {
    auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f});
    mover->turnRate = 1.0f;
    // Beyond the straight-walk reach with no path graph.
    mover->pathRequest.destination.set(10.0f, 0.0f, 400.0f);
    // The failure is both returned and kept in the request, so code that looks at the request
    // later can still see it.
    EXPECT_EQ(mover->steerAlongPath(false, 0.5f), -1);
    EXPECT_EQ(mover->pathRequest.lastResult, -1);
}

TEST_F(CharacterMove, AWayFromALandingThatEndedBelowTheFloorStartsOnTheFloor) {
    // The landing frame left the feet under the floor, outside the room; the goal is in plain
    // sight inside it.
    auto mover = makeMover(CVector{10.0f, -0.1f, 10.0f});
    mover->turnRate = 1.0f;
    // The known ground is slightly above the feet. It gives steering a start inside the room,
    // where -0.1 would lie below the floor.
    mover->groundHeight = 0.001f;
    mover->pathRequest.destination.set(10.0f, 0.0f, 20.0f);
    EXPECT_EQ(mover->steerAlongPath(false, 0.5f), 0);
    // A next waypoint equal to the goal shows that the direct way was taken and no detour through
    // a path graph.
    EXPECT_NEAR(mover->pathRequest.nextWaypoint.z, 20.0f, 1e-4f) << "straight to the goal";
}

TEST_F(CharacterMove, TurnsInPlaceThenWalksAlongThePath) {
    // Facing away from the goal.
    auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f}, kPi);
    mover->pathRequest.destination.set(10.0f, 0.0f, 24.0f);
    int32_t result = 0;
    int32_t frames = 0;
    // Preset to a value other than the expected 0, so a missing first frame cannot pass as a turn
    // in place.
    float firstForward = -1.0f;
    for (; frames < 200 && result != 1; ++frames) {
        mover->updateTimers(kStep);
        // One full turn per second, or 0.209 a frame, so the half turn needs about 15 frames. The
        // allowance is renewed here because steering uses it up.
        mover->turnRate = kStep * 2.0f * kPi;
        mover->motion.motionDelta.set(0.0f, 0.0f, 10.0f * kStep);
        result = mover->steerAlongPath(false, 0.5f);
        if (frames == 0) {
            firstForward = mover->controls.forward;
        }
        mover->applyGravity(kStep);
        // Added after applyGravity, so the fall of this frame is part of the move. The turn is
        // applied after the move, for which moveDelta was worked out.
        const CVector move = mover->velocity * kStep + mover->moveDelta;
        mover->moveWithCollision(&move);
        mover->applyPendingTurn();
    }
    EXPECT_EQ(result, 1);
    EXPECT_FLOAT_EQ(firstForward, 0.0f) << "turns in place first";
    // The walk may end 0.5 early: 13.5 units at a third of a unit make 40.5 frames, before the
    // frames spent turning.
    EXPECT_GT(frames, 40) << "14 to walk at a third of a unit a frame";
    EXPECT_NEAR(mover->position.z, 24.0f, 0.51f);
    EXPECT_NEAR(mover->position.x, 10.0f, 0.51f);
    EXPECT_NEAR(mover->position.y, 0.001f, 1e-3f);
    // The cosine is compared because a yaw near 0 and one near a full turn both face +z.
    EXPECT_GT(std::cos(mover->angles.y), 0.8f) << "facing +z";
}

TEST_F(CharacterMove, TurningTowardAPointIsClampedToTheTurnRate) {
    // Right is positive. In the fourth row the angle is atan(0.2027 / 1) = 0.2, within the
    // allowance of 0.5, so it is turned in full and the control shows 0.2 / 0.5 = 0.4.
    const struct {
        CVector point;
        float rate;
        float yawDelta;
        float turn;
    } cases[] = {
        {{10, 0, 20}, 0.5f, 0.0f, 0.0f},
        {{20, 0, 10}, 0.5f, 0.5f, 1.0f},
        {{0, 0, 10}, 0.5f, -0.5f, -1.0f},
        {{10.0f + 0.2027f, 0, 11}, 0.5f, 0.2f, 0.4f},
        {{20, 0, 10}, 0.0f, 0.25f, 0.0f},  // no rate: nothing changes
    };
    for (const auto& c : cases) {
        auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f});
        // With no allowance the call must leave a turn already pending alone; the preset 0.25
        // would show if it were overwritten with 0.
        mover->yawDelta = c.rate > 0.0f ? 0.0f : 0.25f;
        mover->turnRate = c.rate;
        mover->turnTowardPoint(&c.point);
        EXPECT_NEAR(mover->yawDelta, c.yawDelta, 1e-3f);
        EXPECT_NEAR(mover->controls.turn, c.turn, 1e-3f);
        EXPECT_FLOAT_EQ(mover->turnRate, 0.0f);
    }
}

TEST_F(CharacterMove, APendingTurnKeepsTheMovesPointingTheSameWayInTheWorld) {
    auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f});
    // The moves are in the character's own axes, so turning the body alone would swing them along
    // with it. Both are turned back by the same angle.
    mover->moveDelta.set(0.0f, 0.0f, 1.0f);
    mover->motion.motionDelta.set(1.0f, 0.0f, 0.0f);
    mover->yawDelta = kPi / 2.0f;
    mover->applyPendingTurn();
    EXPECT_FLOAT_EQ(mover->yawDelta, 0.0f);
    EXPECT_NEAR(mover->angles.y, kPi / 2.0f, 1e-5f);
    // World +z is the character's left now, world +x ahead.
    EXPECT_NEAR(mover->moveDelta.x, -1.0f, 1e-5f);
    EXPECT_NEAR(mover->moveDelta.z, 0.0f, 1e-5f);
    EXPECT_NEAR(mover->motion.motionDelta.z, 1.0f, 1e-5f);
    EXPECT_NEAR(mover->motion.motionDelta.x, 0.0f, 1e-5f);
}

TEST_F(CharacterMove, UpkeepRunsTheTimersGestureAndSpeech) {
    TestMoveMotions motions({"wave"});
    auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f});
    mover->motion.motionList = &motions;
    // Less than the step of 0.2, so this timer must stop at 0 and not go negative, while the
    // splash timer keeps 0.1.
    mover->hitSoundTimer = 0.1f;
    mover->splashTimer = 0.3f;
    mover->gestureMotion = 0;
    mover->gestureTime = 8.0f;
    mover->gestureLoop = 1;
    // These three are requests for one frame. Upkeep clears them, so a frame without steering does
    // not repeat the last step or turn.
    mover->moveDelta.set(1.0f, 0.0f, 0.0f);
    mover->steerMove.set(1.0f, 0.0f, 0.0f);
    mover->yawDelta = 0.3f;
    EXPECT_EQ(mover->updateTimers(0.2f), 1);
    EXPECT_FLOAT_EQ(mover->hitSoundTimer, 0.0f);
    EXPECT_NEAR(mover->splashTimer, 0.1f, 1e-6f);
    // The time goes back to 0 and does not keep the 4 frames of overshoot.
    EXPECT_FLOAT_EQ(mover->gestureTime, 0.0f) << "8 + 0.2 x 30 passes the 10 frames: a loop restarts";
    EXPECT_EQ(mover->gestureMotion, 0);
    EXPECT_FLOAT_EQ(mover->moveDelta.x, 0.0f);
    EXPECT_FLOAT_EQ(mover->steerMove.x, 0.0f);
    EXPECT_FLOAT_EQ(mover->yawDelta, 0.0f);
    // The mover was made with its ground unknown, so this check covers the lookup that upkeep
    // makes by itself.
    EXPECT_NEAR(mover->groundHeight, 0.001f, 1e-4f) << "the stale ground was queried";
    EXPECT_EQ(mover->onGround, 1);
    mover->updateTimers(0.1f);
    EXPECT_FLOAT_EQ(mover->gestureTime, 3.0f);
    mover->gestureLoop = 0;
    // 3 + 0.25 x 30 = 10.5 passes the tenth frame, this time without the loop flag.
    mover->updateTimers(0.25f);
    EXPECT_EQ(mover->gestureMotion, -1) << "a one-shot gesture ends";

    // A line with 0.3 s left whose voice is over: the lip sync runs on, then the line stops.
    CLipSyncData track;
    // An arbitrary handle that is easy to recognise in the list of killed sounds.
    mover->voiceHandle = 77;
    mover->speechTimer = 0.3f;
    mover->lipSyncTrack = &track;
    mover->lipSyncTime = 1.0f;
    // A speaker's active radius is enlarged like this for the line. Ending the line must bring it
    // back to the ordinary 150.9, or the character would stay active at practically unlimited
    // range.
    mover->activeRadius = 1e37f;
    gScript->whoIsSpeaking = mover.get();
    mover->updateTimers(0.2f);
    EXPECT_NEAR(mover->lipSyncTime, 1.2f, 1e-5f);
    EXPECT_NEAR(mover->speechTimer, 0.1f, 1e-5f);
    // Only 0.1 was left, so this step ends the line: the voice is killed, the lip sync track is
    // dropped, and the script no longer counts the mover as speaking.
    mover->updateTimers(0.2f);
    EXPECT_EQ(mover->voiceHandle, 0);
    EXPECT_EQ(sounds.killed, std::vector<int32_t>{77});
    EXPECT_FLOAT_EQ(mover->speechTimer, 0.0f);
    EXPECT_FLOAT_EQ(mover->speechPollTimer, -1.0f);
    EXPECT_EQ(mover->lipSyncTrack, nullptr);
    EXPECT_FLOAT_EQ(mover->lipSyncTime, -1.0f);
    EXPECT_FLOAT_EQ(mover->activeRadius, 150.9f);
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    mover->motion.motionList = nullptr;
}

TEST_F(CharacterMove, ThePollAsksTheVoiceOnceItsTimerRunsOut) {
    auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f});
    mover->voiceHandle = 0;
    // Shorter than the step, so the poll falls due in this one call. The line's own timer has
    // plenty left and goes on counting independently of the voice.
    mover->speechPollTimer = 0.05f;
    mover->speechTimer = 2.0f;
    mover->updateTimers(0.1f);
    EXPECT_FLOAT_EQ(mover->speechPollTimer, -1.0f) << "no voice: it has ended";
    EXPECT_NEAR(mover->speechTimer, 1.9f, 1e-5f);
}

TEST_F(CharacterMove, OverlapNeedsBothSpansWithAMarginOfOne) {
    auto mover = makeMover(CVector{10.0f, 0.0f, 10.0f});
    auto other = makeMover(CVector{10.0f, 0.0f, 10.0f});
    // Across, the limit is the two radii plus 1. In height it is the body of 6 plus 1, so a
    // character is still touched at 7 above or below. The limits themselves count as overlapping.
    const struct {
        const char* what;
        CVector at;
        bool overlaps;
    } cases[] = {
        {"same place", {10, 0, 10}, true},
        {"3 apart across (radii 1 + 1 + 1)", {13, 0, 10}, true},
        {"3.1 apart across", {13.1f, 0, 10}, false},
        {"on top within the margin", {10, 7, 10}, true},
        {"above the margin", {10, 7.1f, 10}, false},
        {"below within the margin", {10, -7, 10}, true},
        {"below the margin", {10, -7.1f, 10}, false},
    };
    for (const auto& c : cases) {
        other->position = c.at;
        EXPECT_EQ(mover->overlapsCharacter(other.get()), c.overlaps) << c.what;
    }
    // At the same place the distance test would say yes, so the three refusals below can come only
    // from the null, self and dormant checks.
    other->position = mover->position;
    EXPECT_FALSE(mover->overlapsCharacter(nullptr));
    EXPECT_FALSE(mover->overlapsCharacter(mover.get()));
    other->createStatus = CREATE_DORMANT;
    EXPECT_FALSE(mover->overlapsCharacter(other.get())) << "the dead are passed by";
    other->createStatus = CREATE_LIVE;
}

TEST_F(CharacterMove, EndingGhostCollisionListsAtMostEightOverlappingCharacters) {
    auto mover = makeMover(CVector{20.0f, 0.0f, 20.0f});
    std::snprintf(mover->name, sizeof(mover->name), "walker");
    std::vector<std::unique_ptr<TestMover>> crowd;
    for (int32_t i = 0; i < 9; ++i) {
        // The nine stand 0 to 0.8 away, well within the overlap distance of 3, so the list of
        // eight is one place short.
        crowd.push_back(makeMover(CVector{20.0f + 0.1f * static_cast<float>(i), 0.0f, 20.0f}));
        gPortalSet.linkActor(crowd.back().get());
    }
    auto far = makeMover(CVector{40.0f, 0.0f, 40.0f});
    gPortalSet.linkActor(far.get());
    // The mover is linked too, so the search comes across it and has to leave it out of its own
    // list.
    gPortalSet.linkActor(mover.get());

    const std::string log = folder.file("debug.log");
    setDebugLogFile(log.c_str());
    // Ending a state that was not on must not search for neighbours, although the crowd already
    // overlaps the mover.
    mover->setGhostCollision(false);
    EXPECT_EQ(mover->ignoreCount, 0) << "nothing happens unless ghosting was on";
    mover->setGhostCollision(true);
    EXPECT_EQ(mover->ghostCollision, 1);
    mover->setGhostCollision(false);
    setDebugLogFile(nullptr);
    EXPECT_EQ(mover->ghostCollision, 0);
    // When ghosting ends the mover is standing inside others. Listing them as ignored keeps it
    // from being stuck until they have moved apart.
    EXPECT_EQ(mover->ignoreCount, 8);
    const std::string text = readFile(log);
    const std::string warning = "CHARACTER: **WARNING** Too many actors in temporary ignore collision list for "
                                "character 'walker'.";
    // Position 0 means that the warning is the first text in the log, and the count of line ends
    // shows that nothing follows it.
    EXPECT_EQ(text.find(warning), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "printed once, for the ninth";
    for (int32_t i = 0; i < mover->ignoreCount; ++i) {
        EXPECT_NE(mover->ignoreList[i], mover.get());
        EXPECT_NE(mover->ignoreList[i], far.get());
    }

    // The upkeep drops entries once they stop overlapping, the moved last entry included.
    CCharacter* const kept = mover->ignoreList[2];
    for (int32_t i = 0; i < mover->ignoreCount; ++i) {
        if (mover->ignoreList[i] != kept) {
            mover->ignoreList[i]->position.set(60.0f, 0.0f, 60.0f);
        }
    }
    mover->updateTimers(kStep);
    ASSERT_EQ(mover->ignoreCount, 1);
    EXPECT_EQ(mover->ignoreList[0], kept);
    // While ghosting is on other characters are not collided with at all, so the list is emptied
    // and built again when it ends.
    mover->setGhostCollision(true);
    EXPECT_EQ(mover->ignoreCount, 0);

    // The world keeps plain pointers to linked actors, so they are taken out before the crowd is
    // destroyed.
    for (auto& c : crowd) {
        c->unlinkFromWorld();
    }
    far->unlinkFromWorld();
    mover->unlinkFromWorld();
}

TEST_F(CharacterMove, AnIgnoredCharacterThatIsDestroyedLeavesTheList) {
    auto mover = makeMover(CVector{20.0f, 0.0f, 20.0f});
    auto gone = makeMover(CVector{20.0f, 0.0f, 20.0f});
    auto stays = makeMover(CVector{20.5f, 0.0f, 20.0f});
    // The list is filled by hand, without ghosting or links to the world, so the upkeep alone
    // decides which entries remain.
    mover->ignoreList[0] = gone.get();
    mover->ignoreList[1] = stays.get();
    mover->ignoreCount = 2;
    // Entry 0 now holds the address of a destroyed character. The upkeep must find that out before
    // it asks about position or overlap.
    gone.reset();
    mover->updateTimers(kStep);
    ASSERT_EQ(mover->ignoreCount, 1) << "its memory is never read";
    EXPECT_EQ(mover->ignoreList[0], stays.get());
}

TEST_F(CharacterMove, TheHullOfferedToOthersScalesWithSizeScale) {
    const struct {
        // A scale of 0, a negative one or one that is not a number is replaced by 1, since it
        // would collapse the hull, turn it inside out or spoil its corners.
        float sizeScale;
        float used;
    } cases[] = {{1.0f, 1.0f}, {2.0f, 2.0f}, {0.0f, 1.0f}, {-3.0f, 1.0f}, {NAN, 1.0f}};
    for (const auto& c : cases) {
        auto mover = makeMover(CVector{10.0f, 1.0f, 10.0f});
        mover->sizeScale = c.sizeScale;
        CCollisionInfo query;
        mover->addCollisionShape(query);
        EXPECT_EQ(query.shape, kShapeFaceList);
        // Three squares of four corners, from the feet up: 0 to 3 at the feet with half width 0.4,
        // 4 to 7 at height 1.2, and 8 to 11 at the top, both with the radius as half width. The
        // scale applies to widths and heights alike, measured from the mover's position.
        ASSERT_EQ(query.vertexCount, 12);
        const float s = c.used;
        EXPECT_FLOAT_EQ(query.vertices[0].x, 10.0f - 0.4f * s) << "the foot square";
        EXPECT_FLOAT_EQ(query.vertices[0].y, 1.0f);
        EXPECT_FLOAT_EQ(query.vertices[2].z, 10.0f + 0.4f * s);
        EXPECT_FLOAT_EQ(query.vertices[4].x, 10.0f - 1.0f * s) << "the radius at the step height";
        EXPECT_FLOAT_EQ(query.vertices[4].y, 1.0f + 1.2f * s);
        EXPECT_FLOAT_EQ(query.vertices[10].x, 10.0f + 1.0f * s) << "the radius at the top";
        EXPECT_FLOAT_EQ(query.vertices[10].y, 1.0f + 6.0f * s);
    }
}

TEST_F(CharacterMove, TheCapsuleFollowsTheUpAxis) {
    auto mover = makeMover(CVector{10.0f, 1.0f, 10.0f});
    CVector lower;
    CVector upper;
    float r = 0.0f;
    mover->getCollisionCapsule(&lower, &upper, &r);
    // The lower centre is 1.3 above the feet, which are at 1. The upper one lies a radius below
    // the head: 1 + 6 - 1 = 6.
    EXPECT_FLOAT_EQ(lower.y, 2.3f);
    EXPECT_FLOAT_EQ(upper.y, 6.0f);
    EXPECT_FLOAT_EQ(lower.x, 10.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
    // Rolled a quarter turn: up is world -x.
    mover->setPositionAndOrientation(mover->position, CVector{0.0f, 0.0f, kPi / 2.0f});
    mover->getCollisionCapsule(&lower, &upper, &r);
    // The same 1.3 and 5 are now measured along world -x, while the height stays that of the feet.
    EXPECT_NEAR(lower.x, 10.0f - 1.3f, 1e-5f);
    EXPECT_NEAR(lower.y, 1.0f, 1e-5f);
    EXPECT_NEAR(upper.x, 10.0f - 5.0f, 1e-5f);
}

TEST_F(CharacterMove, ABlockedReachPushesTheBodyBack) {
    // Facing +z, the reach goes 4 to the right (world +x) at height 3 with a sphere of 0.5; the
    // wall stops its centre at x = 29.5, 1.5 short of the end.
    auto mover = makeMover(CVector{27.0f, 0.0f, 10.0f});
    mover->groundHeight = 0.0f;
    // The reach is given in the character's own axes and would end at x = 31, beyond the wall at
    // 30. The body is moved back by the part that did not fit.
    const CVector blocked{4.0f, 3.0f, 0.0f};
    mover->keepReachClear(&blocked, 0.5f);
    EXPECT_NEAR(mover->position.x, 27.0f - 1.5f * 0.999f, 1e-3f);
    EXPECT_FLOAT_EQ(mover->position.z, 10.0f);

    const float before = mover->position.x;
    // 0.42 away across the ground is inside the body's radius of 1, so there is no reach to check.
    const CVector inside{0.3f, 3.0f, 0.3f};
    mover->keepReachClear(&inside, 0.5f);
    // Away from the wall, from about 25.5 to 21.5, nothing is in the way, so the earlier push is
    // neither undone nor repeated.
    const CVector clear{-4.0f, 3.0f, 0.0f};
    mover->keepReachClear(&clear, 0.5f);
    EXPECT_FLOAT_EQ(mover->position.x, before) << "within the body or unblocked: nothing";
}

}  // namespace
