// Platforms: set-up, rising to the end, state changes, sounds, single trips and keyed courses.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/actors/event.h"
#include "core/props/platform.h"
#include "core/world/collision.h"
#include "core/world/water.h"
#include "platform/ui.h"
#include "tools/course/coursewriter.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A binary fraction, so steps add up exactly.
constexpr float kDt = 0.125f;

// Lives at file scope so that the sink installed in SetUp(), a lambda without captures, can append
// to it. Tests search it for warnings and clear it when they need to tell old text from new.
std::string gDebugText;

// Two boxes: the drawn one and a wider one that collision queries meet from outside.
modelwriter::SModelDesc liftModel() {
    modelwriter::SModelDesc model;
    // Set-up finds parts by the endings of these names, and the tests expect index 0 for the drawn
    // part and 1 for the hull, so the order of the two pushes matters.
    model.parts.push_back({"lift_intact", 1, modelwriter::boxMesh(1.0f, "white")});
    modelwriter::SMeshDesc hull = modelwriter::boxMesh(3.0f, "white");
    for (modelwriter::SFace& face : hull.faces) {
        // Exchanging two corners reverses the winding and so turns the face to look the other way.
        std::swap(face[1], face[2]);
    }
    model.parts.push_back({"lift_collision", 1, hull});
    return model;
}

// Resets the state platforms share, namely events, the last stop and the water, and keeps the
// steps to load, set up and run one frame in a single place.
class PlatformTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        gEventList->clearMissionState();
        // Static and so shared by all platforms: a stop made in one test would otherwise decide
        // which way a platform in the next one resumes.
        CPlatform::lastStopState = 0;
        folder.write("models/lift.smb", modelwriter::smbBinary(liftModel()));
        modelwriter::SModelDesc plain;
        // Neither name marks an intact or a collision part, which leaves both indices at -1 and
        // exercises the fallbacks for drawing and hits.
        plain.parts.push_back({"slab", 1, modelwriter::boxMesh(2.0f, "white")});
        plain.parts.push_back({"trim", 1, modelwriter::boxMesh(0.5f, "white")});
        folder.write("models/slab.smb", modelwriter::smbBinary(plain));
        folder.write("models/empty.smb", modelwriter::smbBinary(modelwriter::SModelDesc{}));
        gDebugText.clear();
        plat::ui::setDebugSink([](const char* const text) { gDebugText += text; });
    }
    void TearDown() override {
        // Detaches the sink, so text written after this test no longer reaches the buffer.
        plat::ui::setDebugSink(nullptr);
        CPlatform::lastStopState = 0;
        // The water test floods the set, so the surface, its level, the module and the flag go
        // back here for tests that expect none.
        gWater->release();
        gWater->setLevel(-33.5f, 0.0f);
        gWaterModule = SWaterModule{};
        gPortalSet.waterPresent = 0;
        PropFixture::TearDown();
    }

    // A lift from (32,1,16) up to (32,11,16), turning a quarter on the way.
    static missionwriter::SPlatformProps liftProps() {
        missionwriter::SPlatformProps props;
        props.modelName = "lift.smf";
        props.toEndEvent = "liftUp";
        props.toStartEvent = "liftDown";
        props.stopEvent = "liftStop";
        props.startEvent = "liftGo";
        props.startSound = "lift-start.wav";
        props.stopSound = "lift-stop.wav";
        props.activeSound = "lift-hum.wav";
        props.startPos[0] = 32.0f;
        props.startPos[1] = 1.0f;
        props.startPos[2] = 16.0f;
        props.endPos[0] = 32.0f;
        props.endPos[1] = 11.0f;
        props.endPos[2] = 16.0f;
        // A quaternion with its scalar first: sqrt(0.5) is both the cosine and the sine of 45
        // degrees, and half the turn is stored, so this is 90 degrees about y.
        props.endOrient[0] = std::sqrt(0.5f);
        props.endOrient[2] = std::sqrt(0.5f);
        // The rate is one over the time: 0.5 a second going up and 0.25 coming down. Different
        // times let a test tell from the rate which way a move was started.
        props.travelTimeToEnd = 2.0f;
        props.travelTimeToStart = 4.0f;
        props.groundType = 5;
        return props;
    }
    CPlatform& platform(const missionwriter::SPlatformProps& props, const int32_t version = kPlatformVersion) {
        // The base position is left at the origin, because set-up places the platform from its
        // start, its end and param.
        missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 0.0f);
        missionwriter::platformProps(lines, version, props);
        CPlatform& made = loadProp<CPlatform>("CPlatform", lines, version);
        made.setup();
        return made;
    }
    // The events raised now hold in the next frame, as the game loop's order has it.
    static void frame(CPlatform& p, const std::vector<const char*>& events = {}) {
        // Clearing first keeps the previous frame's events from lingering, and update() has to
        // come between raising and processing, for that is when raised events take hold. An event
        // passed here therefore lasts for one call.
        gEventList->clearMissionState();
        for (const char* const event : events) {
            gEventList->raiseEvent(event);
        }
        gEventList->update();
        p.process(kDt);
    }
};

TEST_F(PlatformTest, SetupFindsThePartsAndPlacesTheLift) {
    CPlatform& lift = platform(liftProps());
    EXPECT_EQ(lift.actorValue, 50);
    EXPECT_EQ(lift.intactPart, 0);
    EXPECT_EQ(lift.collisionPart, 1);
    EXPECT_TRUE(vectorNear(lift.position, CVector{32.0f, 1.0f, 16.0f}));
    // The box takes in the hull, 3 units to each side, and not merely the drawn box of 1 unit.
    EXPECT_TRUE(vectorNear(lift.box.min, CVector{-3.0f, -3.0f, -3.0f}, 1e-4f));
    EXPECT_EQ(lift.isMover(), 1);

    const struct {
        const char* model;
        int32_t intact;
        int32_t collision;
    } rows[] = {{"question.smf", 0, -1}, {"slab.smf", -1, -1}, {"empty.smf", -1, -1}};
    for (const auto& row : rows) {
        missionwriter::SPlatformProps props;
        props.modelName = row.model;
        // Past the end on purpose, to show that set-up clamps the value as well as the position.
        props.param = 1.4f;
        CPlatform& p = platform(props);
        EXPECT_EQ(p.intactPart, row.intact) << row.model;
        EXPECT_EQ(p.collisionPart, row.collision) << row.model;
        EXPECT_EQ(p.param, 1.0f) << "a loaded param is placed and stored clamped";
    }
}

TEST_F(PlatformTest, RisesHalfDtAFrameToTheEndWithItsSounds) {
    CSoundCallLog sounds;
    CPlatform& lift = platform(liftProps());
    auto crate = std::make_unique<TestThing>();
    // One unit above the lift's centre and one along z, so that both the rise and the turn show up
    // in where it ends.
    crate->setPositionAndOrientation(CVector{32.0f, 2.0f, 17.0f}, CVector{0.0f, 0.0f, 0.0f});
    TestThing& carried = place(std::move(crate));
    CBraskActor::attachActor(&lift, &carried);

    frame(lift, {"liftUp"});
    EXPECT_EQ(lift.state, 3);
    // The frame that receives the event changes the state and starts the sounds but doesn't move
    // yet.
    EXPECT_EQ(lift.param, 0.0f);
    EXPECT_FLOAT_EQ(lift.currentMovementRate, 0.5f);
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[0], "lift-start.wav");
    EXPECT_EQ(sounds.played[1], "lift-hum.wav");
    EXPECT_TRUE(sounds.followed[0] && sounds.followed[1]);

    // Counts the starting frame too, so the total below is 1 + 16 moving frames + 1 that arrives.
    int32_t frames = 1;
    float expected = 0.0f;
    while (lift.state == 3 && frames < 100) {
        frame(lift);
        ++frames;
        expected += 0.5f * kDt;
        // The arriving frame sets param to 1 while the running sum has already gone past it, so
        // that frame is left out of the comparison.
        if (lift.state == 3) {
            EXPECT_NEAR(lift.param, expected, 1e-4f) << "frame " << frames;
            EXPECT_NEAR(lift.position.y, 1.0f + 10.0f * lift.param, 1e-3f);
            EXPECT_NEAR(carried.position.y, 2.0f + 10.0f * lift.param, 1e-3f) << "the crate rides along";
        }
    }
    // 0.0625 a frame: exactly 1 after 16 moving frames still moves; the 17th arrives.
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(lift.state, 1);
    EXPECT_EQ(lift.param, 1.0f);
    EXPECT_TRUE(vectorNear(lift.position, CVector{32.0f, 11.0f, 16.0f}, 1e-4f));
    EXPECT_NEAR(lift.angles.y, 3.14159265f / 2.0f, 1e-4f);
    // The crate turned with it about the lift's centre: one unit along +z became one along +x.
    EXPECT_TRUE(vectorNear(carried.position, CVector{33.0f, 12.0f, 16.0f}, 1e-3f));
    EXPECT_EQ(sounds.played.size(), 2u) << "the hum was still playing";
    ASSERT_EQ(sounds.killed.size(), 1u);
    // Arrival ends the hum, the last sound to have been started, and zeroes its handle.
    EXPECT_EQ(sounds.killed[0], sounds.lastHandle);
    EXPECT_EQ(lift.activeSoundHandle, 0);

    // At the end param stays pinned while nothing holds.
    lift.param = 0.7f;
    frame(lift);
    EXPECT_EQ(lift.param, 1.0f);
}

TEST_F(PlatformTest, StateTransitionsOfOneFrame) {
    const struct {
        const char* what;
        int32_t state;
        float param;
        float goal;
        int32_t lastStop;
        std::vector<const char*> events;
        int32_t newState;
        float newParam;
        float rate;
        int32_t newLastStop;
    } rows[] = {
        {"at start, nothing", 0, 0.0f, 0.0f, 0, {}, 0, 0.0f, 0.5f, 0},
        {"at start, up", 0, 0.0f, 0.0f, 0, {"liftUp"}, 3, 0.0f, 0.5f, 0},
        {"at end, down", 1, 1.0f, 1.0f, 0, {"liftDown"}, 4, 1.0f, 0.25f, 0},
        {"rising, stop", 3, 0.4f, 1.0f, 0, {"liftStop"}, 2, 0.4f, 0.5f, 3},
        {"falling, stop", 4, 0.4f, 0.0f, 0, {"liftStop"}, 2, 0.4f, 0.5f, 4},
        {"stopped rising, go", 2, 0.4f, 1.0f, 3, {"liftGo"}, 3, 0.4f, 0.5f, 3},
        {"stopped falling, go back down", 2, 0.4f, 0.0f, 4, {"liftGo"}, 4, 0.4f, 0.25f, 4},
        {"stopped, up wins over go", 2, 0.4f, 0.0f, 4, {"liftGo", "liftUp"}, 3, 0.4f, 0.5f, 4},
        {"stopped, down", 2, 0.4f, 0.0f, 0, {"liftDown"}, 4, 0.4f, 0.25f, 0},
        {"step lands on the goal: still moving", 3, 0.4375f, 0.5f, 0, {}, 3, 0.5f, 0.5f, 0},
        {"step passes a middle goal", 3, 0.47f, 0.5f, 0, {}, 2, 0.5f, 0.5f, 0},
        {"falling lands on a middle goal", 4, 0.5625f, 0.5f, 0, {}, 4, 0.5f, 0.5f, 0},
        {"falling arrives", 4, 0.01f, 0.0f, 0, {}, 0, 0.0f, 0.5f, 0},
        {"unknown state", 7, 0.3f, 0.0f, 0, {"liftUp"}, 7, 0.3f, 0.5f, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CPlatform& p = platform(liftProps());
        // Written after set-up, so each row starts from an exact situation without having to be
        // driven there.
        p.state = row.state;
        p.param = row.param;
        p.goalParam = row.goal;
        // A known rate beforehand shows which events set a new one: going down changes it to 0.25,
        // while a stop or an arrival leaves 0.5 in place.
        p.currentMovementRate = 0.5f;
        // Holds 3 or 4, the direction of the last stop, or 0 before there was one. A row that
        // resumes takes its direction from here and not from its goal.
        CPlatform::lastStopState = row.lastStop;
        frame(p, row.events);
        EXPECT_EQ(p.state, row.newState);
        EXPECT_NEAR(p.param, row.newParam, 1e-6f);
        EXPECT_FLOAT_EQ(p.currentMovementRate, row.rate);
        EXPECT_EQ(CPlatform::lastStopState, row.newLastStop);
    }
}

TEST_F(PlatformTest, StartBeforeAnyStopShowsTheMessageAndStaysStopped) {
    CPlatform& p = platform(liftProps());
    // Forces the stopped state without a stop event, so the shared last stop is still 0 and there
    // is no direction to resume in.
    p.state = 2;
    p.param = 0.3f;
    frame(p, {"liftGo"});
    EXPECT_EQ(p.state, 2);
    EXPECT_NE(gDebugText.find("lift.smf was told to start, but it hasn't stopped yet!"), std::string::npos)
        << gDebugText;
}

TEST_F(PlatformTest, StopSoundAndTheLastStopAcrossPlatforms) {
    CSoundCallLog sounds;
    CPlatform& first = platform(liftProps());
    missionwriter::SPlatformProps other = liftProps();
    // Separate event names let one platform be stopped without the other hearing it.
    other.stopEvent = "otherStop";
    other.startEvent = "otherGo";
    CPlatform& second = platform(other);
    first.moveTo(1.0f, 0.5f);
    second.moveTo(1.0f, 0.5f);
    frame(first);
    frame(second);
    // Turns the first platform round by hand, so the two are stopped while going opposite ways.
    first.state = 4;
    first.goalParam = 0.0f;
    frame(first, {"liftStop"});
    EXPECT_EQ(sounds.played.back(), "lift-stop.wav");
    // The stop sound is played in place, whereas the start sound and the hum follow the platform.
    EXPECT_FALSE(sounds.followed.back());
    // This stop overwrites the 4 left by the first platform with 3, because the field is shared.
    frame(second, {"otherStop"});
    EXPECT_EQ(CPlatform::lastStopState, 3);
    // The first one stopped going down, but resumes the way the one stopped last was going.
    frame(first, {"liftGo"});
    EXPECT_EQ(first.state, 3);
    EXPECT_EQ(first.goalParam, 1.0f);
}

TEST_F(PlatformTest, OneTripFreezesOnArrival) {
    missionwriter::SPlatformProps props = liftProps();
    props.oneShot = 1;
    // A rate of 4 makes a step of 0.5, so after the starting frame the platform stands at 0.5,
    // then exactly at 1, and arrives in the third moving frame. The four calls below leave one to
    // spare.
    props.travelTimeToEnd = 0.25f;
    CPlatform& p = platform(props);
    frame(p, {"liftUp"});
    for (int32_t i = 0; i < 4; ++i) {
        frame(p);
    }
    EXPECT_EQ(p.state, 1);
    // 1 asks for a single trip, and arrival raises it to 2, which turns further processing off.
    EXPECT_EQ(p.oneShot, 2);
    frame(p, {"liftDown"});
    EXPECT_EQ(p.state, 1) << "a finished one-shot does nothing";
    // A platform at its end would normally be pinned back to 1; that this value survives shows
    // that the frame is skipped altogether.
    p.param = 0.5f;
    frame(p, {"liftDown"});
    EXPECT_EQ(p.param, 0.5f);
}

// The goal is clamped to 0..1, so 7 becomes 1 and -1 becomes 0, and the direction follows from
// comparing it with param. When the two are equal a stopped platform stays stopped, though the
// rate is still stored.
TEST_F(PlatformTest, MoveToSetsGoalRateAndDirection) {
    CSoundCallLog sounds;
    CPlatform& p = platform(liftProps());
    const struct {
        float param;
        float goal;
        int32_t state;
        float storedGoal;
        int32_t newState;
    } rows[] = {
        {0.0f, 0.5f, 0, 0.5f, 3}, {0.6f, 0.2f, 1, 0.2f, 4}, {0.5f, 0.5f, 2, 0.5f, 2}, {0.5f, 7.0f, 2, 1.0f, 3},
        {0.5f, -1.0f, 2, 0.0f, 4},
    };
    for (const auto& row : rows) {
        p.param = row.param;
        p.state = row.state;
        p.moveTo(row.goal, 0.75f);
        EXPECT_EQ(p.goalParam, row.storedGoal) << row.goal;
        EXPECT_EQ(p.state, row.newState) << row.goal;
        EXPECT_EQ(p.currentMovementRate, 0.75f);
    }
    // One sound for each call, the one whose goal was already reached included. The hum isn't
    // among them, as no frame has been processed yet.
    EXPECT_EQ(sounds.played.size(), std::size(rows));

    // The script's move to the middle: up and stopped there.
    p.param = 0.0f;
    p.state = 0;
    p.moveTo(0.5f, 1.0f);
    // Steps of 0.125 land on 0.5 after four frames and the fifth passes it and stops. The limit of
    // 8 merely keeps a platform that fails to stop from looping for ever.
    for (int32_t i = 0; i < 8 && p.state == 3; ++i) {
        frame(p);
    }
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.param, 0.5f);
    EXPECT_NEAR(p.position.y, 6.0f, 1e-4f);
}

TEST_F(PlatformTest, TravelTimesOfZeroOrLessArriveAtOnce) {
    // One over these times would be infinite, negative or NaN. Such a time counts instead as a
    // trip that ends in the first moving frame.
    for (const float time : {0.0f, -2.0f, NAN}) {
        SCOPED_TRACE(time);
        CPlatform& p = platform(liftProps());
        // Set after set-up, so it is the running platform that copes with the value and not the
        // loader.
        p.travelTimeToEnd = time;
        gDebugText.clear();
        frame(p, {"liftUp"});
        frame(p);
        EXPECT_EQ(p.state, 1);
        EXPECT_EQ(p.param, 1.0f);
        EXPECT_TRUE(std::isfinite(p.position.y));
        // Puts the platform back at the start for a second trip. The text is not cleared in
        // between, so a warning repeated for the same platform would be found below.
        p.state = 0;
        p.param = 0.0f;
        frame(p, {"liftUp"});
        const std::string warning = "travel time";
        const size_t at = gDebugText.find(warning);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(gDebugText.find(warning, at + 1), std::string::npos) << "warned once";
    }
}

TEST_F(PlatformTest, FollowsAKeyedCourse) {
    const std::vector<coursewriter::SKey> keys = {
        {{10.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{20.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{20.0f, 0.0f, 20.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{20.0f, 10.0f, 20.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
    };
    // Written under data/, although the platform names just the file; the folder is added when the
    // course is loaded.
    folder.write("data/lift.crs", coursewriter::courseText(keys, true));
    missionwriter::SPlatformProps props = liftProps();
    props.courseFilename = "lift.crs";
    props.param = 0.5f;
    CPlatform& p = platform(props);
    EXPECT_EQ(p.course.keyCount, 4);
    EXPECT_EQ(p.course.closed, 0) << "a platform's course is open";
    // Key count x param = 2: the third key.
    EXPECT_TRUE(vectorNear(p.position, CVector{20.0f, 0.0f, 20.0f}, 1e-4f));
    // Changing param alone doesn't move the platform; updatePosition() works out the place. Here 4
    // * 0.625 = 2.5, halfway between the third key at height 0 and the fourth at 10.
    p.param = 0.625f;
    p.updatePosition();
    EXPECT_TRUE(vectorNear(p.position, CVector{20.0f, 5.0f, 20.0f}, 1e-4f));
    // 4 * 1 = 4 lies beyond the last index, 3, so the platform has been resting on the last key
    // since param 0.75.
    p.param = 1.0f;
    p.updatePosition();
    EXPECT_TRUE(vectorNear(p.position, CVector{20.0f, 10.0f, 20.0f}, 1e-4f)) << "clamped at the last key";
}

// A name with a slash, a backslash or a drive colon, the name ".." and the empty name are refused,
// so a course comes from the data folder and nowhere else. Set-up of a platform with such a name
// ends the program with code 1.
TEST_F(PlatformTest, CourseNamesMustBePlainFileNames) {
    EXPECT_TRUE(isPlainFileName("lift.crs"));
    for (const char* const name : {"../lift.crs", "data/lift.crs", "..\\lift.crs", "c:lift.crs", "..", ""}) {
        EXPECT_FALSE(isPlainFileName(name)) << name;
    }
    missionwriter::SPlatformProps props = liftProps();
    props.courseFilename = "../lift.crs";
    EXPECT_EXIT(platform(props), ::testing::ExitedWithCode(1), "is not a plain file name");
    // A well-formed name passes that check and fails later, when the file can't be opened, hence
    // the other message.
    props.courseFilename = "missing.crs";
    EXPECT_EXIT(platform(props), ::testing::ExitedWithCode(1), "CCourse::load - can't open data");
}

TEST_F(PlatformTest, HitsItsBoxWithItsGroundType) {
    missionwriter::SPlatformProps props = liftProps();
    props.modelName = "slab.smf";
    CPlatform& lift = platform(props);
    // Makes sure that the hits below are tested against the box and not against a collision part.
    ASSERT_EQ(lift.collisionPart, -1);
    const struct {
        const char* what;
        float x;
        int32_t enable;
        bool hit;
    } rows[] = {
        {"touching the box", 33.5f, 1, true},
        {"beside it", 36.0f, 1, false},
        {"collision off", 32.0f, 0, false},
    };
    for (const auto& row : rows) {
        lift.enableCollisionFlag = row.enable;
        CCollisionInfo query;
        // The slab reaches 2 units from (32, 1, 16), so its near face is at z = 14. A sphere of
        // radius 1 at z = 13.5 overlaps it by half a unit, but at x = 36 it is 2 units clear of
        // the side at 34. The last row stands right in front, so only the flag can make it miss.
        query.setSphere(CVector{row.x, 1.0f, 13.5f}, 1.0f);
        EXPECT_EQ(lift.hitTest(query), row.hit) << row.what;
        if (row.hit) {
            EXPECT_EQ(query.hitGroundType, 5) << row.what;
        }
    }
}

// With the surface at 3, platforms centred at 1 and at 6 disturb it when hit and one at 9.5 is too
// far off. The stopped one stands at the same height as the first row, so its state alone makes
// the difference.
TEST_F(PlatformTest, AHitNearTheSurfaceStirsTheWaterUnlessStopped) {
    gPortalSet.waterPresent = 1;
    gWater->setLevel(3.0f, 0.0f);
    gWater->setup();
    missionwriter::SPlatformProps props = liftProps();
    props.modelName = "slab.smf";
    CPlatform& lift = platform(props);
    const struct {
        int32_t state;
        float y;
        bool stirred;
    } rows[] = {{0, 1.0f, true}, {3, 6.0f, true}, {2, 1.0f, false}, {3, 9.5f, false}};
    for (const auto& row : rows) {
        // Fresh water for each row, since waves left from the row before would alter the height
        // being compared.
        gWater->release();
        gWater->setup();
        lift.state = row.state;
        lift.setPositionAndOrientation(CVector{32.0f, row.y, 16.0f}, lift.angles);
        const float before = gWater->getHeight(lift.position);
        CCollisionInfo query;
        query.setSphere(CVector{32.0f, row.y, 13.5f}, 1.0f);
        // The hit itself causes the disturbance, so the row means nothing if the query misses. It
        // is a hit in the stopped row as well.
        ASSERT_TRUE(lift.hitTest(query));
        EXPECT_EQ(gWater->getHeight(lift.position) != before, row.stirred) << row.state << " at " << row.y;
    }
}

// Without an intact part the first mesh is drawn, and a model without meshes draws nothing. A
// oneShot of 3 hides a platform whose model would otherwise be drawn.
TEST_F(PlatformTest, DrawsTheIntactPartOrTheFirstMesh) {
    const struct {
        const char* model;
        int32_t oneShot;
        int32_t plotInShadow;
        bool drawn;
    } rows[] = {
        {"lift.smf", 0, 1, true}, {"slab.smf", 0, 1, true}, {"empty.smf", 0, 1, false}, {"lift.smf", 3, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        missionwriter::SPlatformProps props;
        props.modelName = row.model;
        // Start and end are set alike, so the platform stands at this depth whatever param is.
        props.startPos[2] = 20.0f;
        props.endPos[2] = 20.0f;
        props.oneShot = row.oneShot;
        props.plotInShadowFlag = row.plotInShadow;
        CPlatform& p = platform(props);
        vyxnull::clearCalls();
        p.render();
        EXPECT_EQ(!vyxnull::lists().empty(), row.drawn);
    }
}

TEST_F(PlatformTest, BlocksOfEveryVersionLoad) {
    // Values are chosen to differ from what an old block loads as, so each row shows which fields
    // its version carries and which fall back.
    missionwriter::SPlatformProps props = liftProps();
    props.state = 1;
    props.param = 1.0f;
    props.oneShot = 1;
    props.goalParam = 0.75f;
    props.movingEvent = "rumble";
    props.enableCollisionFlag = 0;
    props.processRadius = 300.0f;
    props.lightTexture = "lamp.tif";
    const struct {
        int32_t version;
        float toEnd;
        int32_t oneShot;
        float goal;
        const char* moving;
        const char* texture;
        int32_t enable;
        const char* start;
        float radius;
    } rows[] = {
        {1, 4.0f, 0, 0.0f, "", "streetlite.tif", 1, "", 150.0f},
        {7, 2.0f, 1, 0.0f, "", "streetlite.tif", 1, "", 150.0f},
        {8, 2.0f, 1, 0.75f, "", "streetlite.tif", 1, "", 150.0f},
        {13, 2.0f, 1, 0.75f, "rumble", "lamp.tif", 1, "", 150.0f},
        {21, 2.0f, 1, 0.75f, "rumble", "lamp.tif", 0, "liftGo", 300.0f},
    };
    props.attached = {"(none)", "(none)"};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 0.0f);
        missionwriter::platformProps(lines, row.version, props);
        // No setup() here: the fields are compared as loaded, before set-up can clamp or derive
        // anything.
        CPlatform& p = loadProp<CPlatform>("CPlatform", lines, row.version);
        EXPECT_STREQ(p.model.modelName, "lift.smf");
        EXPECT_EQ(p.state, 1);
        EXPECT_FLOAT_EQ(p.travelTimeToStart, 4.0f);
        EXPECT_FLOAT_EQ(p.travelTimeToEnd, row.toEnd);
        EXPECT_EQ(p.oneShot, row.oneShot);
        EXPECT_FLOAT_EQ(p.goalParam, row.goal);
        EXPECT_STREQ(p.movingEvent, row.moving);
        EXPECT_STREQ(p.lightTexture, row.texture);
        EXPECT_EQ(p.enableCollisionFlag, row.enable);
        EXPECT_STREQ(p.startEvent, row.start);
        EXPECT_FLOAT_EQ(p.activeRadius, row.radius);
        EXPECT_EQ(p.groundType, 5);
    }
    // Built in a lambda called on the spot, so the block can be const while it serves both as the
    // input and as the expected output.
    const missionwriter::CBlock lines = [&] {
        missionwriter::CBlock block = propBaseLines(0.0f, 0.0f, 0.0f);
        missionwriter::platformProps(block, kPlatformVersion, props);
        return block;
    }();
    CPlatform& current = loadProp<CPlatform>("CPlatform", lines);
    // Loading and saving at the current version must give back the same text, so a field added to
    // the loader has to be added to the saver in the same place.
    EXPECT_EQ(savedBlock(current), missionwriter::actorBlock("CPlatform", "Prop", lines));
}

}  // namespace
