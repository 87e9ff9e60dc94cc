// The fly camera: keys, modifiers, mouse look, angle wrapping and zoom.
#include "core/game/flyCamera.h"
#include "core/game/game.h"
#include "engine/2d.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

// Expected wraps and quarter turns are worked out in float from this value. They are compared
// within a tolerance, because the camera's own rounding can differ in the last digits.
constexpr float kPi = 3.14159265358979f;

// Each test starts with no key down and a known frame step, and puts the globals back.
class FlyCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals are copied before anything below overwrites them, and TearDown writes these
        // copies back.
        savedStep = gGame->frameStep;
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        // update reads this table, so a key left down by an earlier test would move the camera in
        // this one.
        std::memset(keyDownTable, 0, sizeof keyDownTable);
        mouseButtons = 0;
        // This size puts the screen's centre at (320, 240), the point the mouse look test expects
        // the pointer to return to.
        screenWidth = 640;
        screenHeight = 480;
    }
    void TearDown() override {
        std::memset(keyDownTable, 0, sizeof keyDownTable);
        mouseButtons = 0;
        gGame->frameStep = savedStep;
        screenWidth = savedWidth;
        screenHeight = savedHeight;
    }
    // Each call replaces the keys held before rather than adding to them, so hold({}) releases
    // them all. Every code is used directly as an index into the table.
    static void hold(std::initializer_list<int32_t> keys) {
        std::memset(keyDownTable, 0, sizeof keyDownTable);
        for (const int32_t key : keys) {
            keyDownTable[key] = 1;
        }
    }
    // Runs frames of 1/30 s for the given seconds.
    static void run(CFlyCamera& camera, const float seconds) {
        // The step stays at 1/30 s after the call, so a test that wants another one has to set it
        // after run, not before.
        gGame->frameStep = 1.0f / 30.0f;
        // Rounding keeps the frame count right when the product lands just below a whole number,
        // where a plain cast would drop a frame.
        const int frames = static_cast<int>(std::lround(seconds * 30.0f));
        for (int i = 0; i < frames; ++i) {
            camera.update();
        }
    }

    float savedStep = 0.0f;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

TEST_F(FlyCameraTest, ResetAndConstructionGiveTheSameStart) {
    CFlyCamera camera;
    EXPECT_EQ(camera.zoom, 28.0f);
    EXPECT_EQ(camera.mouseSensitivity, 1.0f);
    EXPECT_FALSE(camera.mouseLook);
    // Every field checked below is first moved off its starting value, so a reset that skipped one
    // would be caught.
    camera.position = CVector{1.0f, 2.0f, 3.0f};
    camera.setAngles(CVector{0.1f, 0.2f, 0.3f});
    camera.zoom = 5.0f;
    camera.mouseLook = true;
    camera.mouseSensitivity = 2.0f;
    camera.reset();
    EXPECT_EQ(camera.position.x, 0.0f);
    EXPECT_EQ(camera.position.y, 0.0f);
    EXPECT_EQ(camera.position.z, 0.0f);
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_EQ(camera.roll, 0.0f);
    EXPECT_EQ(camera.zoom, 28.0f);
    EXPECT_FALSE(camera.mouseLook);
    EXPECT_EQ(camera.mouseSensitivity, 1.0f);
}

TEST_F(FlyCameraTest, NoKeyAndNoMouseLookChangeNothing) {
    CFlyCamera camera;
    camera.position = CVector{4.0f, -2.0f, 7.5f};
    camera.setAngles(CVector{0.5f, -1.0f, 2.0f});
    camera.zoom = 3.0f;
    // The pointer is far from the centre, so any turn taken from it would show. The angles set
    // above lie within half a turn either way, so no wrap alters them and the exact comparisons
    // hold.
    mouseX = 17;
    mouseY = 400;
    run(camera, 1.0f);
    EXPECT_EQ(camera.position.x, 4.0f);
    EXPECT_EQ(camera.position.y, -2.0f);
    EXPECT_EQ(camera.position.z, 7.5f);
    EXPECT_EQ(camera.pitch, 0.5f);
    EXPECT_EQ(camera.yaw, -1.0f);
    EXPECT_EQ(camera.roll, 2.0f);
    EXPECT_EQ(camera.zoom, 3.0f);
}

TEST_F(FlyCameraTest, ForwardForOneSecondScalesWithTheModifiers) {
    struct SCase {
        const char* name;
        // These lists stay valid as long as the table does only because its rows are initialised
        // in place as aggregates. A constructor that copied a list into this member would leave it
        // pointing at a dead array.
        std::initializer_list<int32_t> modifiers;
        float distance;
    };
    // The base speed is 8 units a second. Shift multiplies it by 10, Shift with Ctrl by 100, Alt
    // by 0.05 and Alt with Ctrl by 0.01. Ctrl alone changes nothing, and Alt wins over Shift.
    const SCase cases[] = {
        {"none", {}, 8.0f},
        {"Ctrl alone", {kKeyLeftCtrl}, 8.0f},
        {"Shift", {kKeyLeftShift}, 80.0f},
        {"Shift and Ctrl", {kKeyRightShift, kKeyRightCtrl}, 800.0f},
        {"Alt", {kKeyLeftAlt}, 0.4f},
        {"Alt and Ctrl", {kKeyLeftAlt, kKeyLeftCtrl}, 0.08f},
        {"Alt and Shift act as Alt", {kKeyRightAlt, kKeyLeftShift}, 0.4f},
    };
    for (const SCase& c : cases) {
        CFlyCamera camera;
        camera.yaw = 0.5f;
        // The table is filled by hand because the modifiers and the movement key must be down
        // together, and a second call to hold would release the first keys.
        std::memset(keyDownTable, 0, sizeof keyDownTable);
        for (const int32_t key : c.modifiers) {
            keyDownTable[key] = 1;
        }
        keyDownTable[72] = 1;  // keypad 8
        run(camera, 1.0f);
        // The tolerance grows with the distance, since the rounding of 30 added steps does too:
        // 0.08 for a path of 800, but 0.000008 for one of 0.08.
        EXPECT_NEAR(camera.position.x, std::sin(0.5f) * c.distance, c.distance * 1e-4f) << c.name;
        EXPECT_NEAR(camera.position.z, std::cos(0.5f) * c.distance, c.distance * 1e-4f) << c.name;
        EXPECT_EQ(camera.position.y, 0.0f) << c.name;
        EXPECT_EQ(camera.yaw, 0.5f) << c.name;
    }
}

TEST_F(FlyCameraTest, EachKeyActsAsItsRow) {
    // One frame of 0.25 s from position (1, 2, 3), angles (0.1, 0.2, 0.3), zoom 10: turn 0.3927,
    // move 2, zoom step 2.5.
    const float turn = 0.25f * 1.57079632675f;
    const float move = 2.0f;
    struct SCase {
        int32_t key;
        CVector position;
        CVector angles;
        float zoom;
    };
    // At yaw 0.2 forward is (s, c) in x and z, and right is (c, -s). The pitch of 0.1 has no part
    // in it: keys 72, 80, 75 and 77 keep the camera at its height.
    const float s = std::sin(0.2f);
    const float c = std::cos(0.2f);
    // The zoom step is a share of the zoom itself, 10 x 0.25 = 2.5, so keys 12 and 13 give 7.5 and
    // 12.5. Key 76 zeroes the three angles but leaves position and zoom alone.
    const SCase cases[] = {
        {79, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f - turn, 0.3f}, 10.0f},
        {81, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f + turn, 0.3f}, 10.0f},
        {72, {1.0f + s * move, 2.0f, 3.0f + c * move}, {0.1f, 0.2f, 0.3f}, 10.0f},
        {80, {1.0f - s * move, 2.0f, 3.0f - c * move}, {0.1f, 0.2f, 0.3f}, 10.0f},
        {75, {1.0f - c * move, 2.0f, 3.0f + s * move}, {0.1f, 0.2f, 0.3f}, 10.0f},
        {77, {1.0f + c * move, 2.0f, 3.0f - s * move}, {0.1f, 0.2f, 0.3f}, 10.0f},
        {16, {1.0f, 2.0f + move, 3.0f}, {0.1f, 0.2f, 0.3f}, 10.0f},
        {30, {1.0f, 2.0f - move, 3.0f}, {0.1f, 0.2f, 0.3f}, 10.0f},
        {63, {1.0f, 2.0f, 3.0f}, {0.1f - turn, 0.2f, 0.3f}, 10.0f},
        {66, {1.0f, 2.0f, 3.0f}, {0.1f + turn, 0.2f, 0.3f}, 10.0f},
        {71, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f - turn}, 10.0f},
        {73, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f + turn}, 10.0f},
        {12, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f}, 7.5f},
        {13, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f}, 12.5f},
        {76, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, 10.0f},
    };
    // The step is set here and update called directly, because run would put it back to 1/30 s.
    gGame->frameStep = 0.25f;
    for (const SCase& k : cases) {
        CFlyCamera camera;
        camera.position = CVector{1.0f, 2.0f, 3.0f};
        camera.setAngles(CVector{0.1f, 0.2f, 0.3f});
        camera.zoom = 10.0f;
        hold({k.key});
        camera.update();
        EXPECT_NEAR(camera.position.x, k.position.x, 1e-5f) << k.key;
        EXPECT_NEAR(camera.position.y, k.position.y, 1e-5f) << k.key;
        EXPECT_NEAR(camera.position.z, k.position.z, 1e-5f) << k.key;
        EXPECT_NEAR(camera.pitch, k.angles.x, 1e-5f) << k.key;
        EXPECT_NEAR(camera.yaw, k.angles.y, 1e-5f) << k.key;
        EXPECT_NEAR(camera.roll, k.angles.z, 1e-5f) << k.key;
        EXPECT_NEAR(camera.zoom, k.zoom, 1e-5f) << k.key;
    }
}

TEST_F(FlyCameraTest, KeysActInTheirOrder) {
    // Keypad 5 comes last: it zeroes the turn of keypad 3 in the same frame. Minus and equals use
    // the step worked out before the keys, so together they cancel.
    CFlyCamera camera;
    camera.zoom = 10.0f;
    gGame->frameStep = 0.25f;
    // Were keypad 5 handled before keypad 3, yaw would end at 0.3927. Were the zoom step worked
    // out again after minus, the zoom would end at 7.5 + 1.875 = 9.375.
    hold({81, 76, 12, 13});
    camera.update();
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 10.0f);
    // Keypad 1 turns before keypad 8 moves: the move follows the new heading.
    CFlyCamera turned;
    hold({79, 72});
    turned.update();
    // The heading is -0.3927 by the time of the move, so x becomes about -0.765. A move along the
    // old heading would leave x at 0.
    EXPECT_NEAR(turned.position.x, std::sin(-0.25f * 1.57079632675f) * 2.0f, 1e-5f);
}

TEST_F(FlyCameraTest, AnglesWrapOncePerUpdate) {
    struct SCase {
        float start;
        int32_t key;
        float expected;
    };
    // One frame of 1 s turns by pi/2.
    const SCase cases[] = {
        {3.0f, 81, 3.0f + kPi / 2.0f - 2.0f * kPi},
        {-3.0f, 79, -3.0f - kPi / 2.0f + 2.0f * kPi},
        {9.0f, 81, 9.0f + kPi / 2.0f - 2.0f * kPi},  // more than 2 pi outside: one wrap only
        {1.0f, 81, 1.0f + kPi / 2.0f},
    };
    // The first row goes from 3 to 4.5708 and wraps to -1.7124. The third reaches 10.5708 and
    // comes back only to 4.2876, which is still more than pi.
    gGame->frameStep = 1.0f;
    for (const SCase& c : cases) {
        CFlyCamera camera;
        camera.yaw = c.start;
        hold({c.key});
        camera.update();
        EXPECT_NEAR(camera.yaw, c.expected, 1e-5f) << c.start;
    }
    // Pitch and roll wrap too, and the wrap needs no key: 4 becomes about -2.2832 and -4 becomes
    // 2.2832.
    CFlyCamera camera;
    camera.pitch = 4.0f;
    camera.roll = -4.0f;
    hold({});
    camera.update();
    EXPECT_NEAR(camera.pitch, 4.0f - 2.0f * kPi, 1e-5f);
    EXPECT_NEAR(camera.roll, -4.0f + 2.0f * kPi, 1e-5f);
}

TEST_F(FlyCameraTest, KeypadOneForTwoSecondsTurnsHalfACircleAndWraps) {
    CFlyCamera camera;
    hold({79});
    run(camera, 2.0f);
    // Sixty turns of pi/60 add up to about -pi, and rounding decides whether the sum stays there
    // or wraps to +pi. Only the size of the angle can therefore be checked.
    EXPECT_NEAR(std::fabs(camera.yaw), kPi, 1e-4f);
    EXPECT_LE(std::fabs(camera.yaw), kPi + 1e-6f);
}

TEST_F(FlyCameraTest, MinusNeverTakesTheZoomBelowAHundredth) {
    CFlyCamera camera;
    hold({12});
    // Each frame takes a thirtieth of the zoom, so 28 reaches the floor after about 234 frames,
    // some 8 s. The rest of the 6000 frames check that it stays there.
    run(camera, 200.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 0.01f);
    gGame->frameStep = 5.0f;  // a step above one second would make it negative
    // Key 12 is still held. The step takes 28 x 5 = 140 away, giving -112 before the floor is
    // applied.
    camera.zoom = 28.0f;
    camera.update();
    EXPECT_FLOAT_EQ(camera.zoom, 0.01f);
}

TEST_F(FlyCameraTest, MouseLookTurnsRecentresAndTheFirstButtonMovesAlongTheView) {
    CFlyCamera camera;
    // Turning mouse look on centres the pointer at once, so the first update measures only
    // movement made after it.
    camera.setMouseLook(true);
    EXPECT_EQ(mouseX, 320);
    EXPECT_EQ(mouseY, 240);
    camera.mouseSensitivity = 2.0f;
    mouseX = 340;
    mouseY = 230;
    gGame->frameStep = 0.5f;
    camera.update();
    // The pointer moved 20 right and 10 up, which gives 0.1 and -0.05. The frame step of 0.5 has
    // no part in the turn.
    EXPECT_NEAR(camera.yaw, 20.0f * 2.0f * 0.0025f, 1e-6f);
    EXPECT_NEAR(camera.pitch, -10.0f * 2.0f * 0.0025f, 1e-6f);
    EXPECT_EQ(mouseX, 320);
    EXPECT_EQ(mouseY, 240);
    EXPECT_EQ(camera.position.z, 0.0f);

    // Facing along +z with no turn: the button moves 4 x the move step (4 x 0.5 x 8 = 16).
    camera.setAngles(CVector{0.0f, 0.0f, 0.0f});
    // The update above left the pointer at the centre, so the updates from here on add no turn to
    // the angles set by hand.
    mouseButtons = kMouseButtonLeft;
    camera.update();
    EXPECT_NEAR(camera.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(camera.position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(camera.position.z, 16.0f, 1e-4f);

    // Yaw a quarter turn: forward is +x.
    camera.position = CVector{0.0f, 0.0f, 0.0f};
    camera.setAngles(CVector{0.0f, kPi / 2.0f, 0.0f});
    camera.update();
    EXPECT_NEAR(camera.position.x, 16.0f, 1e-4f);
    EXPECT_NEAR(camera.position.z, 0.0f, 1e-4f);

    camera.setMouseLook(false);
    // The pointer is now far off centre and the button is still down, so the update must ignore
    // both.
    mouseX = 0;
    camera.position = CVector{0.0f, 0.0f, 0.0f};
    camera.update();
    EXPECT_EQ(mouseX, 0) << "off: the pointer is left alone";
    EXPECT_EQ(camera.position.z, 0.0f);
}

TEST_F(FlyCameraTest, HugeFrameStepsGiveNoNaN) {
    const float steps[] = {1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), -1e30f};
    for (const float step : steps) {
        CFlyCamera camera;
        camera.setMouseLook(true);
        mouseButtons = kMouseButtonLeft;
        // Opposite keys are held together with the fastest modifiers. Keypad 5 (76) is left out
        // because it would zero the angles last and hide a bad value.
        hold({79, 81, 72, 80, 75, 77, 16, 30, 63, 66, 71, 73, 12, 13, kKeyLeftShift, kKeyLeftCtrl});
        gGame->frameStep = step;
        // Later frames start from what the first one left, so a value that breaks only when it is
        // used again is caught too.
        for (int i = 0; i < 3; ++i) {
            camera.update();
        }
        for (const float value : {camera.position.x, camera.position.y, camera.position.z, camera.pitch, camera.yaw,
                                  camera.roll, camera.zoom}) {
            EXPECT_TRUE(std::isfinite(value)) << step;
        }
        EXPECT_GE(camera.zoom, 0.01f) << step;
    }
}

}  // namespace
