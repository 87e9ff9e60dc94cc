// The game camera: cuts, blends, paths, shake, zoom and placement by room class.
#include "tests/core/world/LevelFixture.h"
#include "MathsExpect.h"
#include "TestActors.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/characters/hero.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/props/cameraPath.h"
#include "core/world/portal.h"
#include "platform/joystick.h"
#include "support/angles.h"
#include "wincore/gameLink.h"
#include "wincore/rumble.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr float kEps = 1e-3f;
constexpr int32_t kRooms = 5;

// A character that is not the heroine; its bite camera answers what the test sets.
class CameraHero : public CHero {
public:
    void holsterWeapon(bool) override {}
    bool isWeaponDrawn() override { return false; }
    // The camera is aimed at the box centre, 4 above the feet, whatever a character's own centre.
    CVector& getCenter(CVector& out) const override { return CBraskActor::getCenter(out); }
    bool getBiteCamera(SBiteCamera& out) const override {
        out = bite;
        return bite.victim != nullptr;
    }
    SBiteCamera bite;
};

// The mech's class as the creature module names it, under the enemy base.
const SActorType kMechRecord = unregisteredTypeRecord("CMech", &CEnemy::actorType);
// It differs from CameraHero in its type record alone, so a different follow distance can come
// only from the actor's type.
class StandInMech : public CameraHero {
public:
    const SActorType* getActorType() const override { return &kMechRecord; }
};

CVector eyeOf(const SGameCameraView& view) {
    return CVector{view.position[0], view.position[1], view.position[2]};
}

CVector anglesOf(const SGameCameraView& view) {
    return CVector{view.angles[0], view.angles[1], view.angles[2]};
}

CVector directionAngles(const CVector& direction) {
    CVector angles;
    return directionToAngles(angles, direction);
}

// Sets the actor down upright with a yaw in radians. The rotation is built from the angles and the
// bounds are updated last, so that they see both the new position and the new rotation.
void place(CBraskActor& actor, const CVector& at, const float yaw = 0.0f) {
    actor.position = at;
    actor.angles.set(0.0f, yaw, 0.0f);
    actor.rotation.setAngles(actor.angles);
    actor.updateBounds();
}

// The eye of a follow placement on a cut, by the room class's distance, pitch and height, for an
// actor facing +z whose centre is 4 above its position.
CVector followEye(const CVector& position, const float distance, const float pitch, const float height) {
    return CVector{position.x, position.y + 4.0f + height + distance * std::sin(pitch),
                   position.z - distance * std::cos(pitch)};
}

// The five-room grid (room r of camera class r), the views and the game's frame steps, all put
// back afterwards.
class GameCameraTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        savedGame = *gGame;
        savedViews[0] = gCameraViews[0];
        savedViews[1] = gCameraViews[1];
        savedState = gGameCameraState;
        std::memcpy(savedMission, gMission.rootName, sizeof savedMission);
        // The mission name can change how a room's class is read, as la_swamp does, so tests start
        // without one.
        gMission.rootName[0] = '\0';
        gGameCameraState = SGameCameraState{};
        // Both steps are set: the timed effects and the tests' expected blends rely on them, and a
        // test that picks its own step overrides them.
        gGame->frameStep = 0.05f;
        gGame->realFrameStep = 0.05f;
        gGame->letterboxMode = 0;
        levelwriter::SGridOptions options;
        options.rooms = kRooms;
        level = levelwriter::generateGridLevel(options);
    }
    void TearDown() override {
        // The views let go of their targets through resetView first, since that is the call that
        // also clears a target's link back to its view. The saved copies go over them afterwards.
        resetView(&gCameraViews[0], nullptr);
        resetView(&gCameraViews[1], nullptr);
        gCameraViews[0] = savedViews[0];
        gCameraViews[1] = savedViews[1];
        gGameCameraState = savedState;
        // This has to come after the two resets, because resetView itself sets the flag.
        gForceRoomStreaming = 0;
        *gGame = savedGame;
        std::memcpy(gMission.rootName, savedMission, sizeof savedMission);
        // The flag and the water are level state that some tests switch on, and the saved copies
        // above don't cover them.
        gEventList->setGameFlag("revealQueen", false);
        gPortalSet.waterPresent = 0;
        LevelTest::TearDown();
    }

    static CVector roomCentre(const int32_t room) { return centreOf(room, 1.0f, kRooms); }

    // A wall across room 0 at z facing +z, from x 0 to 64 and from the floor to the ceiling.
    static levelwriter::SCollisionPartDesc wallAt(const float z) {
        return levelwriter::quadCollisionPart("wall", {{0, 0, z, 64, 0, z, 64, 32, z, 0, 32, z}}, 0);
    }

    // A view following the actor, placed by a cut.
    SGameCameraView& cutTo(CBraskActor& actor) {
        // A reset leaves blend mode 1, so one update puts the eye at its goal with no blending.
        // The result is always view 0, so a second call moves the same view that an earlier
        // reference names.
        SGameCameraView& view = gCameraViews[0];
        resetView(&view, &actor);
        updateView(&view);
        return view;
    }

    levelwriter::SLevelDesc level;
    CGame savedGame;
    SGameCameraView savedViews[kMaxViews];
    SGameCameraState savedState;
    char savedMission[kMissionNameSize] = {};
};

TEST_F(GameCameraTest, ResetCutsToTheTargetAndLinksItBack) {
    loadLevel(level);
    CameraHero hero;
    CameraHero other;
    place(hero, roomCentre(1));
    SGameCameraView& view = gCameraViews[0];
    // The view is filled with leftovers from a shake, a jitter and an orbit, so that the checks
    // below show the reset clearing them and not merely fields that were 0 before.
    view.shakeTime = 1.0f;
    view.jitterTarget = 2.0f;
    view.kind = 4;
    view.other = &other;
    gForceRoomStreaming = 0;
    resetView(&view, &hero);
    EXPECT_EQ(view.target, &hero);
    EXPECT_EQ(hero.camera, &view);
    EXPECT_EQ(view.kind, 0);
    EXPECT_EQ(view.other, nullptr);
    EXPECT_EQ(view.blendMode, 1) << "a reset is a cut";
    EXPECT_FLOAT_EQ(view.focalLength, 24.0f);
    EXPECT_FLOAT_EQ(view.shakeTime, 0.0f);
    EXPECT_FLOAT_EQ(view.jitterTarget, 0.0f);
    EXPECT_EQ(gForceRoomStreaming, 1) << "a reset reloads the rooms around the camera";

    resetView(&view, &other);
    EXPECT_EQ(hero.camera, nullptr) << "the old target no longer points at the view";
    EXPECT_EQ(other.camera, &view);
}

TEST_F(GameCameraTest, SettersStartABlendOnlyWhenTheEyeIsNear) {
    loadLevel(level);
    CameraHero hero;
    CameraHero actor;
    place(hero, roomCentre(1));
    place(actor, roomCentre(1) + CVector{6.0f, 0.0f, 0.0f});
    // The distance argument is a limit: a blend starts only if the eye is closer than that,
    // otherwise the setter cuts. For the actor 6 away, a limit of 7 blends and 5 cuts. Following
    // with a limit of 10 but no blend time cuts as well. Following the hero and paths use blend
    // mode 3; the follow-actor, orbit and lock-on blends use 2.
    struct Case {
        const char* what;
        std::function<void(SGameCameraView*)> set;
        int32_t kind;
        int32_t blendMode;
        float blendTime;
    };
    // The eye sits at the hero's position: 0 from the hero, 6 from the actor.
    const Case cases[] = {
        {"follow, far", [](SGameCameraView* v) { setViewFollow(v, 0.0f, 2.0f); }, 0, 1, 0.0f},
        {"follow, near", [](SGameCameraView* v) { setViewFollow(v, 10.0f, 2.0f); }, 0, 3, 2.0f},
        {"follow, no time", [](SGameCameraView* v) { setViewFollow(v, 10.0f, 0.0f); }, 0, 1, 0.0f},
        {"follow actor, near", [&](SGameCameraView* v) { setViewFollowActor(v, &actor, 7.0f, 1.5f, 0.0f, 8.0f); }, 3,
         2, 1.5f},
        {"follow actor, far", [&](SGameCameraView* v) { setViewFollowActor(v, &actor, 5.0f, 1.5f, 0.0f, 8.0f); }, 3,
         1, 0.0f},
        {"path, blended", [&](SGameCameraView* v) { setViewPathActor(v, &actor, 2.0f, 0.0f, 1.0f); }, 1, 3, 2.0f},
        {"path, at once", [&](SGameCameraView* v) { setViewPathActor(v, &actor, -1.0f, 0.0f, 1.0f); }, 1, 1, 0.0f},
        {"orbit, near",
         [&](SGameCameraView* v) { setViewOrbit(v, &actor, 10.0f, 0.5f, 0.5f, 1.0f, 7.0f, 0.75f, 0.0f); }, 4, 2,
         0.75f},
        {"orbit, far",
         [&](SGameCameraView* v) { setViewOrbit(v, &actor, 10.0f, 0.5f, 0.5f, 1.0f, -1.0f, 0.75f, 0.0f); }, 4, 1,
         0.0f},
        {"lock-on", [&](SGameCameraView* v) { setViewLockOn(v, &actor, 10.0f, 0.5f, 1.0f, 0.0f, 0.25f); }, 4, 2,
         0.25f},
    };
    for (const Case& c : cases) {
        SGameCameraView& view = gCameraViews[0];
        resetView(&view, &hero);
        // The reset must come first and the eye position after it, because the setter measures
        // from the position it finds in the view.
        view.position[0] = hero.position.x;
        view.position[1] = hero.position.y;
        view.position[2] = hero.position.z;
        // The flag is set beforehand so that a mode 3 blend can be seen clearing it.
        view.blendAnglesWithPosition = 1;
        c.set(&view);
        EXPECT_EQ(view.kind, c.kind) << c.what;
        EXPECT_EQ(view.blendMode, c.blendMode) << c.what;
        EXPECT_FLOAT_EQ(view.blendTime, c.blendTime) << c.what;
        if (c.blendMode == 3) {
            EXPECT_EQ(view.blendAnglesWithPosition, 0) << c.what;
        }
    }
}

TEST_F(GameCameraTest, SettersFillTheirFields) {
    CameraHero hero;
    CameraHero actor;
    // A height is given because the look height is a share of it: factor 0.5 gives 3 and factor 1
    // gives 6.
    actor.height = 6.0f;
    place(actor, CVector{10.0f, 0.0f, 10.0f}, 0.7f);
    SGameCameraView& view = gCameraViews[0];
    resetView(&view, &hero);

    setViewFollowActor(&view, &actor, 5.0f, 0.0f, 90.0f, 8.0f);
    EXPECT_EQ(view.other, &actor);
    EXPECT_FLOAT_EQ(view.followDistance, 8.0f);
    EXPECT_NEAR(view.angleOffsets[1], kHalfPi, 1e-6f) << "degrees become radians";
    setViewFollow(&view, 0.0f, 0.0f);
    EXPECT_EQ(view.other, nullptr);
    EXPECT_FLOAT_EQ(view.angleOffsets[1], 0.0f) << "following again clears the offset";

    setViewOrbit(&view, &actor, 12.0f, 0.25f, 0.5f, 2.0f, 30.0f, 1.0f, 45.0f);
    EXPECT_EQ(view.orbitRelative, 0);
    EXPECT_FLOAT_EQ(view.orbitRate, 0.25f);
    EXPECT_FLOAT_EQ(view.orbitDistance, 12.0f);
    EXPECT_FLOAT_EQ(view.orbitHeight, 2.0f);
    EXPECT_FLOAT_EQ(view.orbitLookHeight, 3.0f) << "half of the actor's height";
    EXPECT_NEAR(view.orbitAngle, 0.0f, 1e-6f) << "the initial angle turns about the upright actor's vertical";
    EXPECT_FLOAT_EQ(view.orbitTransitionTime, 1.0f);
    EXPECT_FLOAT_EQ(view.orbitLimit, 30.0f);

    // Lock-on uses the same fields as an orbit, with a rate of 0, the relative flag set and a
    // limit so large that distance doesn't stop its blend.
    setViewLockOn(&view, &actor, 9.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(view.orbitRelative, 1);
    EXPECT_FLOAT_EQ(view.orbitRate, 0.0f);
    EXPECT_FLOAT_EQ(view.orbitLimit, 99999.0f);
    EXPECT_FLOAT_EQ(view.orbitLookHeight, 6.0f);

    setViewJitter(&view, 0.3f, 2.0f);
    EXPECT_FLOAT_EQ(view.jitterTarget, 0.3f);
    EXPECT_FLOAT_EQ(view.jitterBlendTime, 2.0f);

    // Without an actor nothing changes.
    setViewOrbit(&view, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    setViewLockOn(&view, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    setViewFollowActor(&view, nullptr, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(view.other, &actor);
    EXPECT_FLOAT_EQ(view.orbitDistance, 9.0f);
}

TEST_F(GameCameraTest, PathSetterHoldsTheTimeFactorInRange) {
    const struct {
        float asked;
        float given;
    } cases[] = {{0.5f, 0.5f}, {0.0f, kMinTimeFactor}, {-2.0f, kMinTimeFactor}, {10.0f, kMaxTimeFactor}};
    CameraHero path;
    for (const auto& c : cases) {
        // A blend time is planted to show that the setter makes the new time factor count at once:
        // the factor and its target are both set and the blend time drops to 0.
        gGame->timeFactorBlendTime = 3.0f;
        setViewPathActor(&gCameraViews[0], &path, 0.0f, 1.5f, c.asked);
        EXPECT_FLOAT_EQ(gGame->timeFactor, c.given) << c.asked;
        EXPECT_FLOAT_EQ(gGame->timeFactorTarget, c.given) << c.asked;
        EXPECT_FLOAT_EQ(gGame->timeFactorBlendTime, 0.0f) << c.asked;
        EXPECT_FLOAT_EQ(gCameraViews[0].pathTime, 1.5f);
        EXPECT_FLOAT_EQ(gCameraViews[0].pathSpeed, 1.0f);
    }
}

// These overloads take a view number in place of a pointer. Numbers outside 0 and 1 are ignored,
// and the packed arrays must keep the order given beside them, since the values are told apart by
// position alone.
TEST_F(GameCameraTest, LevelRequestsReachTheNamedView) {
    CameraHero hero;
    CameraHero actor;
    actor.height = 4.0f;
    resetView(&gCameraViews[0], &hero);
    resetView(&gCameraViews[1], nullptr);

    setViewShake(1, 0.4f, 3.0f);
    EXPECT_FLOAT_EQ(gCameraViews[1].jitterTarget, 0.4f);
    EXPECT_FLOAT_EQ(gCameraViews[1].jitterBlendTime, 3.0f);
    EXPECT_FLOAT_EQ(gCameraViews[0].jitterTarget, 0.0f);
    // One index is past the last view and one is below 0; neither may write to a view.
    setViewShake(2, 0.9f, 1.0f);
    setViewShake(-1, 0.9f, 1.0f);
    EXPECT_FLOAT_EQ(gCameraViews[1].jitterTarget, 0.4f) << "no third view";

    // Orbit: distance, revolutions per second and look-height factor, then offset height, maximum
    // transition distance, transition time, initial angle, orbit time and time factor.
    const float orbit[6] = {1.5f, -1.0f, 0.5f, 0.0f, -1.0f, 1.0f};
    // The look height is the factor times the actor's height, 0.75 x 4 = 3, and the -1 in second
    // place becomes the transition limit, which makes the orbit cut in.
    setViewOrbit(0, &actor, CVector{14.0f, 0.2f, 0.75f}, orbit);
    EXPECT_EQ(gCameraViews[0].kind, 4);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitDistance, 14.0f);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitRate, 0.2f);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitLookHeight, 3.0f);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitHeight, 1.5f);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitLimit, -1.0f);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitTransitionTime, 0.5f);

    // Lock-on: offset height, angle offset, active time, time factor transition, time factor.
    const float lockOn[5] = {2.5f, 0.0f, 1e8f, 0.4f, 1.0f};
    setViewLockOn(0, &actor, 7.0f, 0.25f, lockOn);
    EXPECT_EQ(gCameraViews[0].orbitRelative, 1);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitDistance, 7.0f);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitLookHeight, 1.0f);
    EXPECT_FLOAT_EQ(gCameraViews[0].orbitHeight, 2.5f);
    // The blend time comes from the fourth value of the array, the time factor transition, and not
    // from the active time before it.
    EXPECT_FLOAT_EQ(gCameraViews[0].blendTime, 0.4f);

    setViewFollowActor(1, &actor, 20.0f, 0.5f, 180.0f, 8.0f);
    EXPECT_EQ(gCameraViews[1].other, &actor);
    EXPECT_NEAR(gCameraViews[1].angleOffsets[1], kPi, 1e-6f);
    setViewFollow(0, 0.0f, 0.0f);
    EXPECT_EQ(gCameraViews[0].kind, 0);
    setViewPath(1, &actor, 0.0f, 2.0f, 1.0f);
    EXPECT_EQ(gCameraViews[1].kind, 1);
    EXPECT_FLOAT_EQ(gCameraViews[1].pathTime, 2.0f);
}

TEST_F(GameCameraTest, ShakeReachesTheEyeWithinItsRadius) {
    // radius = size / 100 x range; time = (radius - distance) / radius x 1.5.
    const struct {
        const char* what;
        float distance;
        float range;
        float size;
        float time;
    } cases[] = {
        {"at the eye", 0.0f, 20.0f, 100.0f, 1.5f},
        {"half way out", 10.0f, 20.0f, 100.0f, 0.75f},
        {"at the edge", 10.0f, 20.0f, 50.0f, 0.0f},
        {"outside", 30.0f, 20.0f, 100.0f, -1.0f},
        {"no size", 0.0f, 20.0f, 0.0f, -1.0f},
        {"no range", 0.0f, 0.0f, 100.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SGameCameraView& view = gCameraViews[0];
        resetView(&view, nullptr);
        // The reset zeroes the shake, so -1 is planted after it as a mark for "not touched". A hit
        // exactly on the edge still writes: the radius is 50 / 100 x 20 = 10, the time becomes 0
        // and the size 50. With a radius of 0 nothing is written, so the division by the radius
        // has no zero to meet.
        view.position[0] = 5.0f;
        view.shakeTime = -1.0f;
        view.shakeSize = -1.0f;
        shakeView(&view, CVector{5.0f + c.distance, 0.0f, 0.0f}, c.range, c.size);
        EXPECT_FLOAT_EQ(view.shakeTime, c.time) << c.what;
        EXPECT_FLOAT_EQ(view.shakeSize, c.time < 0.0f ? -1.0f : c.size) << c.what;
    }
}

TEST_F(GameCameraTest, ShakeRumblesThePlayersPad) {
    // The link supplies just the two calls this test sets up, a time factor of 1 and controller 0
    // for the player; the rest stay null.
    SGameLink link = {};
    link.timeFactor = [] { return 1.0f; };
    link.controllerIndex = [] { return 0; };
    setGameLink(link);
    initInputDevices();
    const int id = plat::joystick::attachVirtual(2, 4, 0);
    ASSERT_GE(id, 0);
    setupController(0, kControllerGamePad, id);
    const uint8_t savedOption = vibrationOption;
    vibrationOption = 1;
    enableRumble();

    resetView(&gCameraViews[0], nullptr);
    shakeView(&gCameraViews[0], CVector{0.0f, 0.0f, 0.0f}, 10.0f, 100.0f);
    uint16_t low = 0;
    uint16_t high = 0;
    ASSERT_TRUE(plat::joystick::lastVirtualRumble(id, low, high));
    // The camera shake's strength is (size + 150) / 1000 on the second motor.
    EXPECT_EQ(low, 0);
    // Size 100 gives (100 + 150) / 1000 = 0.25, and 0.25 x 65535 = 16383.75 is cut to 16383.
    EXPECT_EQ(high, static_cast<uint16_t>(0.25f * 65535.0f));

    // Taken down from the top: rumble off, the player's controller released, then the virtual pad
    // detached and the devices closed.
    disableRumble();
    vibrationOption = savedOption;
    releaseController(0);
    plat::joystick::detachVirtual(id);
    killInputDevices();
    setGameLink({});
}

TEST_F(GameCameraTest, ZoomTurnRateCubesTheStickOverTheFocalLength) {
    // The rate is x cubed times 40 over the focal length. Cubing keeps the sign and softens small
    // movements: half a stick at 24 gives 0.125 x 40 / 24 = 0.208, against 1.667 for a full one. A
    // longer lens turns more slowly, so at 400 the rate is a tenth of that at 40.
    const struct {
        float x;
        float focalLength;
        float rate;
    } cases[] = {
        {1.0f, 40.0f, 1.0f}, {-1.0f, 400.0f, -0.1f}, {0.5f, 24.0f, 0.125f * 40.0f / 24.0f}, {0.0f, 50.0f, 0.0f},
        // A focal length of 0 counts as the normal 24.
        {1.0f, 0.0f, 40.0f / 24.0f},
    };
    for (const auto& c : cases) {
        SGameCameraView view;
        view.focalLength = c.focalLength;
        EXPECT_FLOAT_EQ(zoomTurnRate(&view, c.x), c.rate) << c.x << " at " << c.focalLength;
    }
    // A missing view is treated like a focal length of 24.
    EXPECT_FLOAT_EQ(zoomTurnRate(nullptr, 1.0f), 40.0f / 24.0f);
}

TEST_F(GameCameraTest, FollowPlacementByRoomCameraClass) {
    loadLevel(level);
    // One row for each room class: how far back, how steep and how much higher the eye goes. Class
    // 4 has no pitch and gets its height from the last column instead.
    const struct {
        int32_t room;
        float distance;
        float pitch;
        float height;
    } cases[] = {
        {0, 5.0f, 7.0f, 0.0f}, {1, 10.0f, 7.0f, 0.0f}, {2, 12.0f, 5.0f, 0.0f}, {3, 12.0f, 5.0f, 0.0f},
        {4, 20.0f, 0.0f, 4.0f},
    };
    for (const auto& c : cases) {
        CameraHero hero;
        place(hero, roomCentre(c.room));
        const SGameCameraView& view = cutTo(hero);
        EXPECT_EQ(gGameCameraState.roomClass, c.room);
        EXPECT_FLOAT_EQ(view.followDistance, c.distance) << "room " << c.room;
        EXPECT_TRUE(
            vectorNear(eyeOf(view), followEye(hero.position, c.distance, c.pitch * kDegreesToRadians, c.height), kEps))
            << "room " << c.room;
        // The view turns by the class's pitch alone. In class 4 the eye is 4 higher and still
        // looks level, so the height lifts the point looked at together with the eye.
        EXPECT_TRUE(vectorNear(anglesOf(view), CVector{c.pitch * kDegreesToRadians, 0.0f, 0.0f}, kEps))
            << "room " << c.room;
        // The update that carries out the cut also ends it; later updates move the eye by
        // half-lives again.
        EXPECT_EQ(view.blendMode, 0) << "a cut lasts one frame";
    }
}

TEST_F(GameCameraTest, RoomClassIsKeptOutsideEveryRoom) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(2));
    // This first cut stores class 2, which the second cut must find and keep when no room contains
    // the hero.
    cutTo(hero);
    // Below the floor is outside every room.
    place(hero, CVector{32.0f, -50.0f, 32.0f});
    const SGameCameraView& view = cutTo(hero);
    EXPECT_EQ(gGameCameraState.roomClass, 2);
    EXPECT_FLOAT_EQ(view.followDistance, 12.0f);
}

TEST_F(GameCameraTest, SwampBigRoomWaitsForTheQueen) {
    loadLevel(level);
    // In this mission a class 4 room is handled as class 3, with the eye 12 back, until the
    // revealQueen flag is set; then it gets its own 20.
    std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "la_swamp");
    CameraHero hero;
    place(hero, roomCentre(4));
    EXPECT_FLOAT_EQ(cutTo(hero).followDistance, 12.0f);
    EXPECT_EQ(gGameCameraState.roomClass, 3);
    gEventList->setGameFlag("revealQueen", true);
    EXPECT_FLOAT_EQ(cutTo(hero).followDistance, 20.0f);
    EXPECT_EQ(gGameCameraState.roomClass, 4);
}

TEST_F(GameCameraTest, MechIsFollowedFromFarther) {
    loadLevel(level);
    StandInMech mech;
    place(mech, roomCentre(1));
    // The same room gives other characters a distance of 10.
    EXPECT_FLOAT_EQ(cutTo(mech).followDistance, 25.0f);
}

TEST_F(GameCameraTest, HalfLivesMoveTheEyeAndAnglesPartWay) {
    loadLevel(level);
    const float steps[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.03f};
    for (const float r : steps) {
        CameraHero hero;
        place(hero, roomCentre(0));
        // The eye is copied before the hero moves, because cutTo returns a reference to a view
        // that the next update changes.
        const CVector before = eyeOf(cutTo(hero));
        gGame->frameStep = r;
        gGame->realFrameStep = r;
        place(hero, roomCentre(0) + CVector{4.0f, 0.0f, 0.0f});
        SGameCameraView& view = gCameraViews[0];
        updateView(&view);
        // The eye has a half-life of 0.03 s. A step of 0.03 covers 1 - 0.5 = half of the 4 units,
        // so 2; a step of 1/60 covers about 0.32 of them.
        const float fp = 1.0f - std::pow(0.5f, r / 0.03f);
        EXPECT_TRUE(vectorNear(eyeOf(view), before + CVector{4.0f * fp, 0.0f, 0.0f}, kEps)) << r;
        // Yaw 0 faced the focus; the new focus lies off to the side.
        const CVector toFocus = hero.worldCenter - eyeOf(view);
        const float wanted = std::atan2(toFocus.x, toFocus.z);
        // The angles have a half-life of 0.0075 s, so a step of 0.03 is four of them and covers 1
        // - 1/16 = 0.9375 of the turn.
        const float fa = 1.0f - std::pow(0.5f, r / 0.0075f);
        // One frame may turn by 4 x step of a half circle at most. At 1/60 the limit is 0.209
        // radians while the half-life asks for about 0.39, so the limit decides; at 0.03 the turn
        // of 0.359 stays under 0.377.
        const float limit = std::min(1.0f, 4.0f * r) * kPi;
        EXPECT_NEAR(view.angles[1], std::clamp(fa * wanted, -limit, limit), kEps) << r;
    }
    EXPECT_NEAR(1.0f - std::pow(0.5f, (1.0f / 60.0f) / 0.03f), 0.32f, 0.01f);
}

TEST_F(GameCameraTest, TimedBlendCoversEqualSharesOfTheWayLeft) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(0));
    const float r = 0.1f;
    gGame->frameStep = r;
    gGame->realFrameStep = r;
    SGameCameraView& view = cutTo(hero);
    place(hero, roomCentre(0) + CVector{12.0f, 0.0f, 0.0f});
    // A limit of 100 is far more than the eye's distance, so the setter blends and doesn't cut.
    setViewFollow(&view, 100.0f, 2.0f);
    ASSERT_EQ(view.blendMode, 3);
    CVector eye = eyeOf(view);
    const CVector goal = followEye(hero.position, 5.0f, 7.0f * kDegreesToRadians, 0.0f);
    float left = 2.0f;
    for (int32_t frame = 0; frame < 3; ++frame) {
        updateView(&view);
        // Taking step / time left of the remaining way gives even movement. Of 12 units, the first
        // frame covers 0.1 / 2.0, which is 0.6, and the second 0.1 / 1.9 of the remaining 11.4,
        // which is 0.6 again.
        eye = eye + (goal - eye) * (r / left);
        left -= r;
        EXPECT_TRUE(vectorNear(eyeOf(view), eye, kEps)) << "frame " << frame;
        EXPECT_NEAR(view.blendTime, left, 1e-5f);
        EXPECT_EQ(view.blendMode, 3);
    }
}

// During a timed blend the angles turn by 3 x the eye's share of the way, or by their own
// half-life when the view's angle flag is set.
TEST_F(GameCameraTest, TimedBlendTurnsTheAnglesByTheFlagsChoice) {
    loadLevel(level);
    const float r = 0.1f;
    gGame->frameStep = r;
    gGame->realFrameStep = r;
    for (const uint8_t ownHalfLife : {uint8_t{0}, uint8_t{1}}) {
        CameraHero hero;
        place(hero, roomCentre(0));
        SGameCameraView& view = cutTo(hero);
        ASSERT_NEAR(view.angles[1], 0.0f, kEps);
        place(hero, roomCentre(0) + CVector{4.0f, 0.0f, 0.0f});
        // The blend is set up by hand here, because a setter that starts mode 3 would clear the
        // flag under test.
        view.blendMode = 2;
        view.blendTime = 2.0f;
        view.blendAnglesWithPosition = ownHalfLife;
        updateView(&view);
        const CVector toFocus = hero.worldCenter - eyeOf(view);
        const float wanted = std::atan2(toFocus.x, toFocus.z);
        // With 0.1 of a 2 s blend the angles cover 3 x 0.05 = 0.15 of their turn. By their own
        // half-life the same frame covers nearly the whole of it. Both stay below the turning
        // limit of 0.4 of a half circle.
        const float fa = ownHalfLife != 0 ? 1.0f - std::pow(0.5f, r / 0.0075f) : std::min(1.0f, 3.0f * r / 2.0f);
        const float limit = std::min(1.0f, 4.0f * r) * kPi;
        EXPECT_NEAR(view.angles[1], std::clamp(fa * wanted, -limit, limit), kEps) << int{ownHalfLife};
    }
}

// The heroine's bite-camera codes start their blends through the request: code 2 turns the view
// by 3 x the eye's share of its 1 s blend, so it neither snaps nor lags; code 3 turns it by the
// angles' own half-life. Without a victim both follow the actor.
TEST_F(GameCameraTest, BiteCameraRequestsTurnTheViewAsTheirBlendSays) {
    loadLevel(level);
    const float r = 0.1f;
    gGame->frameStep = r;
    gGame->realFrameStep = r;
    // Code 2 blends for 1 s, so a step of 0.1 turns 3 x 0.1 = 0.3 of the way; code 3 turns almost
    // the whole way in the same frame.
    struct SCase {
        int32_t code;
        float fa;
    } cases[] = {
        {2, std::min(1.0f, 3.0f * r / 1.0f)},
        {3, 1.0f - std::pow(0.5f, r / 0.0075f)},
    };
    for (const SCase& c : cases) {
        CameraHero hero;
        place(hero, roomCentre(0));
        SGameCameraView& view = cutTo(hero);
        ASSERT_NEAR(view.angles[1], 0.0f, kEps);
        place(hero, roomCentre(0) + CVector{4.0f, 0.0f, 0.0f});
        applyCameraRequest(&view, c.code);
        updateView(&view);
        const CVector toFocus = hero.worldCenter - eyeOf(view);
        const float wanted = std::atan2(toFocus.x, toFocus.z);
        const float limit = std::min(1.0f, 4.0f * r) * kPi;
        EXPECT_NEAR(view.angles[1], std::clamp(c.fa * wanted, -limit, limit), kEps) << c.code;
        // Request 0 ends the bite camera, so the next code starts on a view that has no request of
        // its own left.
        applyCameraRequest(&view, 0);
    }
}

TEST_F(GameCameraTest, CenterViewCutsBackBehindTheHero) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(1));
    SGameCameraView& view = cutTo(hero);
    // The hero has both moved and turned, so an eye that merely followed by its half-life would
    // still be on the way after one update.
    place(hero, roomCentre(1) + CVector{8.0f, 0.0f, 0.0f}, 0.5f);
    hero.controls.buttons[2].state = 1;
    updateView(&view);
    EXPECT_EQ(hero.controls.buttons[2].state, 0) << "the press is used up";
    const CVector focus = hero.worldCenter;
    // Straight back from a yaw of 0.5: the reverse of the facing direction (sin, 0, cos). The eye
    // goes the full class 1 distance of 10 along it, at the class's 7 degree pitch.
    const CVector back = {-std::sin(0.5f), 0.0f, -std::cos(0.5f)};
    const float distance = 10.0f * std::cos(7.0f * kDegreesToRadians);
    EXPECT_TRUE(vectorNear(
        eyeOf(view), focus + back * distance + CVector{0.0f, 10.0f * std::sin(7.0f * kDegreesToRadians), 0.0f}, kEps));
}

TEST_F(GameCameraTest, WallsPullTheEyeIn) {
    // The hero stands at z 40; the eye wants to be 10 back at a 7 degree pitch. A hit h along the
    // segment that leaves the eye 3 or more from the focus puts it at h - 1.45 and the listener at
    // most 0.1 in front of the hit.
    const struct {
        // A wall at 28 is 12 / cos 7 = 12.09 away along the line, beyond 10 + 1.45, so nothing
        // changes. One at 29 is hit at 11.08 and puts the eye at 9.63; one at 35 is hit at 5.04
        // and puts it at 3.59, still more than 3 from the focus.
        float wallZ;
        float eye;
        float listener;
    } cases[] = {
        {28.0f, 10.0f, 10.0f},  // beyond the segment's 1.45 margin
        {29.0f, 11.0f / std::cos(7.0f * kDegreesToRadians) - 1.45f, 11.0f / std::cos(7.0f * kDegreesToRadians) - 1.45f},
        {35.0f, 5.0f / std::cos(7.0f * kDegreesToRadians) - 1.45f, 5.0f / std::cos(7.0f * kDegreesToRadians) - 1.45f},
    };
    for (const auto& c : cases) {
        level.rooms[0].environment = 1;
        // Cutting the list back to two parts drops the wall of the case before, so that one wall
        // at a time stands behind the hero.
        level.rooms[0].collisionParts.resize(2);
        level.rooms[0].collisionParts.push_back(wallAt(c.wallZ));
        loadLevel(level);
        CameraHero hero;
        place(hero, CVector{32.0f, 1.0f, 40.0f});
        const SGameCameraView& view = cutTo(hero);
        const CVector focus = hero.worldCenter;
        EXPECT_NEAR((eyeOf(view) - focus).length(), c.eye, kEps) << "wall at " << c.wallZ;
        // The stored distance follows the shortened one, so it tells where the eye is and not what
        // the room's class asked for.
        EXPECT_NEAR(view.followDistance, c.eye, kEps) << "wall at " << c.wallZ;
        const CVector listener = {view.listener[0], view.listener[1], view.listener[2]};
        EXPECT_NEAR((listener - focus).length(), c.listener, kEps) << "wall at " << c.wallZ;
        // The level is freed inside the loop, as the next case loads a changed one.
        gPortalSet.free();
    }
}

TEST_F(GameCameraTest, AWallCloseBehindRaisesTheEyeOverTheFocus) {
    // The hero stands at z 40 with the focus 4 above his feet; the eye wants to be 10 back at a 7
    // degree pitch. A wall too near behind for the eye to stay 3 from the focus on that line turns
    // the line up over the focus, in front of the wall; a ceiling too low for that leaves the line.
    constexpr float kNearestEye = 3.0f;
    // At 36 the hit is 4.03 along the line and would leave the eye 4.03 - 1.45 = 2.58 from the
    // focus, less than 3, so the line is turned up. At 39 the hit is 1.01 away, nearer than the
    // margin itself, and backing off by the margin would put the eye past the focus.
    const struct {
        float wallZ;
        float ceilingY;  // 0: none below the room's own
        bool raised;
    } cases[] = {
        {36.0f, 0.0f, true},
        {38.0f, 0.0f, true},
        {39.0f, 0.0f, true},  // nearer than the eye's 1.45 margin
        {38.0f, 7.0f, false},
    };
    for (const auto& c : cases) {
        level.rooms[0].environment = 1;
        level.rooms[0].collisionParts.resize(2);
        level.rooms[0].collisionParts.push_back(wallAt(c.wallZ));
        // The ceiling lies over z 30 to 40, and its corners run in the order that makes it face
        // down. At 7 it is just 2 above the focus at 5, too low for the raised eye.
        if (c.ceilingY > 0.0f) {
            const float y = c.ceilingY;
            level.rooms[0].collisionParts.push_back(
                levelwriter::quadCollisionPart("ceiling", {{0, y, 30, 64, y, 30, 64, y, 40, 0, y, 40}}, 0));
        }
        loadLevel(level);
        CameraHero hero;
        place(hero, CVector{32.0f, 1.0f, 40.0f});
        const SGameCameraView& view = cutTo(hero);
        const CVector focus = hero.worldCenter;
        const CVector eye = eyeOf(view);
        const CVector listener = {view.listener[0], view.listener[1], view.listener[2]};
        const std::string where = "wall at " + std::to_string(c.wallZ) + ", ceiling at " + std::to_string(c.ceilingY);
        // These checks hold for raised and unraised cases alike: in front of the wall, behind the
        // focus and with the same heading, whichever way the eye was moved.
        EXPECT_GT(eye.z, c.wallZ) << where << ": the eye stays in front of the wall";
        EXPECT_GT(listener.z, c.wallZ) << where;
        EXPECT_NEAR(eye.x, focus.x, kEps) << where << ": the eye keeps its heading";
        EXPECT_LT(eye.z, focus.z) << where;
        EXPECT_NEAR(view.followDistance, (eye - focus).length(), kEps) << where;
        if (c.raised) {
            EXPECT_NEAR((eye - focus).length(), kNearestEye, kEps) << where;
            // The rise over the run has to be steeper than the plain 7 degree line, about 0.123;
            // in the case under the ceiling it must be exactly that.
            EXPECT_GT((eye.y - focus.y) / (focus.z - eye.z), std::tan(7.0f * kDegreesToRadians)) << where << ": raised";
        } else {
            EXPECT_LT(eye.y, c.ceilingY) << where;
            EXPECT_NEAR((eye.y - focus.y) / (focus.z - eye.z), std::tan(7.0f * kDegreesToRadians), kEps) << where
                                                                                                   << ": on its line";
        }
        // Wherever it went, it looks at the focus.
        EXPECT_TRUE(vectorNear(anglesOf(view), directionAngles(focus - eye), kEps)) << where;
        gPortalSet.free();
    }
}

TEST_F(GameCameraTest, EyeStaysAboveTheWater) {
    loadLevel(level);
    gPortalSet.waterPresent = 1;
    gPortalSet.setWaterLevel(10.0f, 0.0f);
    CameraHero hero;
    place(hero, roomCentre(1));
    const SGameCameraView& view = cutTo(hero);
    // The eye and the listener are both lifted to half a unit over the surface: 10 + 0.5.
    EXPECT_FLOAT_EQ(view.position[1], 10.5f);
    EXPECT_FLOAT_EQ(view.listener[1], 10.5f);
    // With the water far below, the same cut has to give the ordinary class 1 placement.
    gPortalSet.setWaterLevel(-10.0f, 0.0f);
    EXPECT_NEAR(cutTo(hero).position[1], followEye(hero.position, 10.0f, 7.0f * kDegreesToRadians, 0.0f).y, kEps)
        << "water far below changes nothing";
}

TEST_F(GameCameraTest, ExplosionShakeFadesOut) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(1));
    SGameCameraView& view = cutTo(hero);
    // The resting eye is the base for the offset. The hero stands still, so whatever the next
    // update moves comes from the shake.
    const CVector settled = eyeOf(view);
    shakeView(&view, settled, 10.0f, 100.0f);
    ASSERT_FLOAT_EQ(view.shakeTime, 1.5f);
    gGame->frameStep = 0.25f;
    updateView(&view);
    // t = 1.25 left: (sin 30t x size x t x 0.0004, cos 37t x size x t / 3500, 0) in the eye's frame.
    const float t = 1.25f;
    // At 1.25 s left and size 100 the swing is at most 100 x 1.25 x 0.0004 = 0.05 sideways and 125
    // / 3500 = 0.036 up and down. It shrinks with the time left.
    const CVector offset = {std::sin(30.0f * t) * 100.0f * t * 0.0004f, std::cos(37.0f * t) * 100.0f * t / 3500.0f,
                            0.0f};
    CVector turned;
    // The offset is in the eye's own frame, so it is turned by the view's angles before it is
    // added to a world position.
    matrixFromAngles(anglesOf(view)).transform(turned, offset);
    EXPECT_TRUE(vectorNear(eyeOf(view), settled + turned, 1e-5f));
    // The time drops by the step of 0.25 down to 0; the second 0 shows that it stops there and
    // doesn't go below.
    const float left[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (const float remaining : left) {
        updateView(&view);
        EXPECT_NEAR(view.shakeTime, remaining, 1e-5f);
    }
}

TEST_F(GameCameraTest, PausedStepRunsNothingBackwards) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(1));
    SGameCameraView& view = cutTo(hero);
    shakeView(&view, eyeOf(view), 10.0f, 100.0f);
    setViewJitter(&view, 1.0f, 0.5f);
    // A step of 0 or less must leave the timers alone. Subtracting -0.1 would lengthen the shake,
    // and a share of the way taken from such a step would push the amplitude the wrong way.
    for (const float step : {0.0f, -0.1f}) {
        gGame->frameStep = step;
        updateView(&view);
        EXPECT_FLOAT_EQ(view.shakeTime, 1.5f) << step;
        EXPECT_FLOAT_EQ(view.jitterBlendTime, 0.5f) << step;
        EXPECT_FLOAT_EQ(view.jitterAmplitude, 0.0f) << step;
    }
}

TEST_F(GameCameraTest, JitterGlidesToItsAmplitude) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(1));
    SGameCameraView& view = cutTo(hero);
    gGame->frameStep = 0.1f;
    // The cut's jump shook the hand-held camera; a still eye lets it be.
    for (float& j : view.jitter) {
        j = 0.0f;
    }
    updateView(&view);
    EXPECT_TRUE(vectorNear(CVector{view.jitter[0], view.jitter[1], view.jitter[2]}, CVector{0.0f, 0.0f, 0.0f}, 0.0f))
        << "no amplitude and a still eye: no jitter";

    // Each frame: the amplitude moves step / time left of the way; each component gets at most
    // amplitude x step added and then keeps 1 - step of itself.
    setViewJitter(&view, 1.0f, 0.25f);
    // With 0.25 s to go and steps of 0.1, the first frame takes 0.1 / 0.25 of the way, giving 0.4.
    // The second takes 0.1 / 0.15 of the remaining 0.6, giving 0.8. Then 0.05 is left, less than a
    // step, so the third arrives at 1 and the fourth stays.
    const float amplitudes[] = {0.4f, 0.8f, 1.0f, 1.0f};
    float bound = 0.0f;
    for (const float amplitude : amplitudes) {
        updateView(&view);
        EXPECT_NEAR(view.jitterAmplitude, amplitude, 1e-5f);
        // The jitter itself isn't predicted, so its largest possible size is carried along: (0 +
        // 0.4 x 0.1) x 0.9 = 0.036 after the first frame and (0.036 + 0.08) x 0.9 = 0.104 after
        // the second.
        bound = (bound + amplitude * 0.1f) * 0.9f;
        for (const float j : view.jitter) {
            EXPECT_LE(std::fabs(j), bound + 1e-6f);
        }
    }
    EXPECT_FLOAT_EQ(view.jitterBlendTime, 0.0f);

    // In a cinematic even a still camera trembles a little.
    setViewJitter(&view, 0.0f, 0.0f);
    for (float& j : view.jitter) {
        j = 0.0f;
    }
    // The letterbox marks a cinematic. Its amplitude of 0.01 adds at most 0.001 a frame, so eight
    // frames stay within 0.008 even without the decay. The sum over the frames then shows that
    // something moved.
    gGame->letterboxMode = 1;
    float moved = 0.0f;
    for (int32_t frame = 0; frame < 8; ++frame) {
        updateView(&view);
        for (const float j : view.jitter) {
            EXPECT_LE(std::fabs(j), 0.01f * 0.1f * 8.0f);
            moved += std::fabs(j);
        }
    }
    EXPECT_GT(moved, 0.0f);
}

TEST_F(GameCameraTest, ViewWithoutTargetOrPathStaysPut) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(1));
    SGameCameraView& view = cutTo(hero);
    const CVector eye = eyeOf(view);

    resetView(&view, nullptr);
    // The eye is put back by hand after the reset, so the comparison with a tolerance of 0 shows
    // whether the update touched it.
    view.position[0] = eye.x;
    view.position[1] = eye.y;
    view.position[2] = eye.z;
    updateView(&view);
    EXPECT_TRUE(vectorNear(eyeOf(view), eye, 0.0f)) << "no target";
    EXPECT_EQ(view.blendMode, 1) << "the cut waits for a target";

    setViewOrbit(&view, &hero, 5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The setter refuses a null actor, so the actor is taken away afterwards to reach an orbit
    // that has none.
    view.other = nullptr;
    updateView(&view);
    EXPECT_TRUE(vectorNear(eyeOf(view), eye, 0.0f)) << "orbit without its actor";

    // A path actor without a path: back to following, the eye left for this frame.
    CCameraPathActor path;
    resetView(&view, &hero);
    view.position[0] = eye.x;
    view.position[1] = eye.y;
    view.position[2] = eye.z;
    setViewPathActor(&view, &path, 0.0f, 0.0f, 1.0f);
    updateView(&view);
    // The view gives up the path for good: it returns to kind 0 with a cut pending, so the next
    // update would place it behind its target.
    EXPECT_EQ(view.kind, 0);
    EXPECT_EQ(view.other, nullptr);
    EXPECT_EQ(view.blendMode, 1);
    EXPECT_TRUE(vectorNear(eyeOf(view), eye, 0.0f)) << "path without a path";

    // An orbited actor that is gone leaves the view as it is.
    auto gone = std::make_unique<TestDoor>();
    place(*gone, roomCentre(1));
    setViewOrbit(&view, gone.get(), 5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The actor is destroyed while the view still orbits it. The update has to notice that it is
    // gone and leave the eye alone.
    gone.reset();
    updateView(&view);
    EXPECT_TRUE(vectorNear(eyeOf(view), eye, 0.0f)) << "orbited actor destroyed";
}

TEST_F(GameCameraTest, BiteCameraWithoutVictimFollowsInstead) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(1));
    // The plain follow eye is taken as a copy, since the loop below resets and updates the same
    // view.
    const CVector follow = eyeOf(cutTo(hero));
    for (const int32_t request : {2, 3}) {
        SGameCameraView& view = gCameraViews[0];
        resetView(&view, &hero);
        view.cameraRequest = request;
        updateView(&view);
        EXPECT_TRUE(vectorNear(eyeOf(view), follow, kEps)) << "request " << request;
    }
}

TEST_F(GameCameraTest, BiteCameraPlacesTheEyeByTheHeroinesValues) {
    loadLevel(level);
    CameraHero hero;
    TestDoor victim;
    place(hero, roomCentre(1));
    // With a victim set, getBiteCamera answers true and the view uses these values in place of the
    // room's distance and pitch.
    hero.bite.victim = &victim;
    hero.bite.zoom = 20.0f;
    hero.bite.distance = 3.0f;
    hero.bite.height = 4.0f;
    hero.bite.angles.set(0.0f, kHalfPi, 0.0f);
    const CVector focus = roomCentre(1) + CVector{0.0f, 4.0f, 0.0f};
    // A quarter yaw turns -z into -x. Request 2 uses a fixed offset and takes just the angles and
    // zoom from the character; request 3 uses her distance of 3 and height of 4 as well.
    const struct {
        int32_t request;
        CVector eye;
    } cases[] = {
        // (0, 0.5, -3.5) turned a quarter about the vertical.
        {2, focus + CVector{-3.5f, 0.5f, 0.0f}},
        // (0, 0, -distance) turned by the angles, raised by the height.
        {3, focus + CVector{-3.0f, 4.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SGameCameraView& view = gCameraViews[0];
        resetView(&view, &hero);
        // The request is written straight into the view after the reset, so the pending cut puts
        // the eye in place in a single update, with no blend to follow.
        view.cameraRequest = c.request;
        updateView(&view);
        EXPECT_TRUE(vectorNear(eyeOf(view), c.eye, kEps)) << "request " << c.request;
        EXPECT_FLOAT_EQ(view.focalLength, 20.0f);
        const CVector look = focus - c.eye;
        EXPECT_NEAR(view.angles[1], std::atan2(look.x, look.z), kEps) << "it looks at the focus";
    }
}

TEST_F(GameCameraTest, ZoomViewLooksFromTheNeck) {
    loadLevel(level);
    CMainCharacter heroine;
    place(heroine, roomCentre(1), 0.3f);
    heroine.viewPitch = 0.2f;
    SGameCameraView& view = gCameraViews[0];
    resetView(&view, &heroine);
    // View mode 2 is the zoom view. It is set after the reset and takes its eye and angles from
    // the heroine, not from the room's class.
    view.viewMode = 2;
    heroine.controls.zoom = 0.5f;
    gGame->frameStep = 0.1f;
    updateView(&view);
    // 50 on entering, then + zoom x focal x step x 4 x |zoom|.
    EXPECT_FLOAT_EQ(view.focalLength, 55.0f);
    // Without a skeleton the neck's frame is the model's: (0, 5.5, 0.5) in her frame.
    CVector expected;
    heroine.localToWorld(expected, CVector{0.0f, 5.5f, 0.5f});
    EXPECT_TRUE(vectorNear(eyeOf(view), expected, kEps));
    EXPECT_TRUE(vectorNear(anglesOf(view), CVector{0.2f, 0.3f, 0.0f}, kEps));

    heroine.controls.zoom = -1.0f;
    // At full stick a frame takes 0.4 of the focal length, so 55 would fall to 33 on the first one
    // and is held at 40. The other frames show that it stays there.
    for (int32_t frame = 0; frame < 20; ++frame) {
        updateView(&view);
    }
    EXPECT_FLOAT_EQ(view.focalLength, 40.0f) << "zooming out stops at 40";
}

TEST_F(GameCameraTest, HeroinesLookAndRequestsTurnTheFollowEye) {
    loadLevel(level);
    CMainCharacter heroine;
    place(heroine, roomCentre(1));
    const struct {
        const char* what;
        float lookYaw;
        int32_t request;
        float yaw;
    } cases[] = {
        {"look yaw", 0.4f, 0, 0.4f},
        {"request 7", 0.0f, 7, -30.0f * kDegreesToRadians},
    };
    for (const auto& c : cases) {
        SGameCameraView& view = gCameraViews[0];
        heroine.viewPitch = 0.3f;
        heroine.viewYaw = c.lookYaw;
        // The reset comes after the look is set and before the request, so the update is a cut: it
        // levels the pitch of 0.3 but keeps the yaw.
        resetView(&view, &heroine);
        view.cameraRequest = c.request;
        updateView(&view);
        EXPECT_FLOAT_EQ(heroine.viewPitch, 0.0f) << c.what << ": a cut levels her look";
        CVector focus;
        heroine.getCenter(focus);
        const CVector offset = eyeOf(view) - focus;
        // The offset is negated to get the heading from the eye to the focus, which is the yaw she
        // is looked at with. Request 7 turns it by -30 degrees with no look of her own.
        EXPECT_NEAR(std::atan2(-offset.x, -offset.z), c.yaw, kEps) << c.what;
    }
}

TEST_F(GameCameraTest, OrbitAndLockOnCircleTheActor) {
    loadLevel(level);
    CameraHero hero;
    TestDoor actor;
    place(hero, roomCentre(1));
    place(actor, roomCentre(1) + CVector{0.0f, 0.0f, 4.0f}, kHalfPi);
    CVector focus;
    actor.getCenter(focus);
    SGameCameraView& view = gCameraViews[0];
    gGame->frameStep = 0.25f;

    // A quarter turn in a quarter second at one revolution a second.
    resetView(&view, &hero);
    // The limit of -1 makes this a cut, so one update gives the whole placement. The eye ends 6
    // out along x and 1 + 4 above the focus, where the 4 is the look height added to the orbit's
    // own height of 1.
    setViewOrbit(&view, &actor, 6.0f, 1.0f, 0.5f, 1.0f, -1.0f, 0.0f, 0.0f);
    updateView(&view);
    EXPECT_TRUE(vectorNear(eyeOf(view), focus + CVector{6.0f, 1.0f + 4.0f, 0.0f}, kEps));

    // The lock-on stands in the actor's frame: in front of it, which is +x at a quarter yaw.
    resetView(&view, &hero);
    setViewLockOn(&view, &actor, 6.0f, 0.0f, 2.0f, 0.0f, 0.0f);
    // The lock-on setter starts a blend, so the cut is forced here to have the eye arrive in one
    // update. With a look factor of 0, just the height of 2 is added.
    view.blendMode = 1;
    updateView(&view);
    EXPECT_TRUE(vectorNear(eyeOf(view), focus + CVector{6.0f, 2.0f, 0.0f}, kEps));
}

TEST_F(GameCameraTest, SidestepMovesAsideFromAnOncomingHero) {
    loadLevel(level);
    CameraHero hero;
    place(hero, roomCentre(1));
    SGameCameraView& view = cutTo(hero);
    const CVector eye = eyeOf(view);
    // Request 4 lets the eye stand and moves it aside only when the hero comes towards it. The
    // hero faces +z with the eye behind him, so +z motion leads away and -z motion leads at it.
    view.cameraRequest = 4;
    gGame->frameStep = 0.1f;
    gGame->realFrameStep = 0.1f;
    hero.velocity.set(0.0f, 0.0f, 2.0f);
    // The cut is set again before each update, so a blend can't hide how far the eye was meant to
    // go.
    view.blendMode = 1;
    updateView(&view);
    EXPECT_TRUE(vectorNear(eyeOf(view), eye, kEps)) << "walking away: the eye stays";

    // At -20 a second and a step of 0.1 the motion is (0, 0, -2). A quarter turn points it along
    // -x, and 10 units a second for 0.1 s makes the sidestep 1 long, whatever the hero's speed of
    // approach gives for the motion's length.
    hero.velocity.set(0.0f, 0.0f, -20.0f);
    view.blendMode = 1;
    updateView(&view);
    // The motion (0, 0, -2) turned a quarter about the vertical, at 10 units a second.
    EXPECT_TRUE(vectorNear(eyeOf(view), eye + CVector{-1.0f, 0.0f, 0.0f}, kEps)) << "walking at it: a step aside";
}

}  // namespace
