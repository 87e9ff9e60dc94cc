// The level's lights: their texts by version, frustums, falloff and colours.
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/world/portal.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using levelwriter::SLightDesc;

namespace {

// Apart from lightsActors, the settings that later versions add differ from what an unread light
// holds: colour 0x102030 against 0xFFFFFF, range 200 against 128, intensity 0.5 against 0.25. A
// field the loader passes over therefore shows up as a wrong value in the version table.
SLightDesc sampleLight() {
    SLightDesc light;
    light.name = "hall lamp";
    light.position = {1.0f, 2.0f, 3.0f};
    light.angles = {0.1f, 0.2f, 0.3f};
    light.fieldOfView = 36.0f;
    light.lightsActors = 1;
    light.noShadows = 1;
    light.colour = 0x00102030u;
    light.range = 200.0f;
    light.lightsWorld = 0;
    light.auxFlag = 0;
    light.intensity = 0.5f;
    // The pairs are a room and its flag. The second flag is 0 because unlisted slots hold 1, so
    // reading the flags can be told from leaving them alone.
    light.rooms = {{3, 1}, {7, 0}};
    return light;
}

// The stream reads straight from the string's memory, so the string has to live until load()
// returns. A temporary passed by the caller does, as it lasts to the end of the full expression.
void loadText(CPortalLight& light, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    light.load(&in);
}

// Writes the same light in one version after another and checks which fields come back as written
// and which fall back. The rows show the steps: noShadows is read by version 8, the room list from
// 9, colour from 13, range from 14, lightsWorld and auxFlag from 15, intensity by 17.
TEST(PortalLightTextTest, EveryVersionFamilyReadsItsFields) {
    // The version, noRoomList and lightsActors are input to the writer; the other columns are what
    // the loaded light must hold. For instance version 13 expects range 128 although 200 was set
    // in the description, while version 14 expects 200.
    const struct {
        int32_t version;
        bool noRoomList;
        int32_t lightsActors;  // as written
        int32_t noShadows;
        uint32_t colour;
        float range;
        int32_t lightsWorld;
        int32_t auxFlag;
        float intensity;
        int32_t roomCount;
    } cases[] = {
        {1, false, 1, 0, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 0},
        {3, false, 1, 0, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 0},
        {4, false, 1, 0, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 0},
        {6, false, 1, 0, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 0},
        {8, false, 1, 1, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 0},
        {9, false, 1, 1, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 2},
        {10, false, 1, 1, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 2},
        {12, false, 1, 1, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 2},
        {12, true, 1, 1, 0xFFFFFFu, 128.0f, 1, 1, 0.25f, 0},
        {13, false, 1, 1, 0x102030u, 128.0f, 1, 1, 0.25f, 2},
        // Before ranges were stored, a light that lit no actors cast no shadows either.
        {13, true, 0, 1, 0x102030u, 128.0f, 0, 0, 0.25f, 0},
        {14, false, 1, 1, 0x102030u, 200.0f, 1, 1, 0.25f, 2},
        {15, false, 1, 1, 0x102030u, 200.0f, 0, 0, 0.25f, 2},
        {16, true, 1, 1, 0x102030u, 200.0f, 0, 0, 0.25f, 0},
        {17, false, 1, 1, 0x102030u, 200.0f, 0, 0, 0.5f, 2},
        {18, false, 1, 1, 0x102030u, 200.0f, 0, 0, 0.5f, 2},
        {19, false, 1, 1, 0x102030u, 200.0f, 0, 0, 0.5f, 2},
        {20, false, 1, 1, 0x102030u, 200.0f, 0, 0, 0.5f, 2},
        {21, false, 1, 1, 0x102030u, 200.0f, 0, 0, 0.5f, 2},
        {22, false, 0, 1, 0x102030u, 200.0f, 0, 0, 0.5f, 2},
    };
    for (const auto& c : cases) {
        SLightDesc desc = sampleLight();
        // The table sets this one field because the sample's 1 equals the fallback. The row for
        // version 22 writes 0 to show that the flag is really read.
        desc.lightsActors = c.lightsActors;
        CPortalLight light;
        // Cleared beforehand so that the check for 1 below proves that load() switches the light
        // on, not merely that it starts that way.
        light.enabled = 0;
        loadText(light, levelwriter::lightText(desc, c.version, c.noRoomList));
        const std::string where = "version " + std::to_string(c.version) + (c.noRoomList ? " without rooms" : "");
        EXPECT_STREQ(light.name, "hall lamp") << where;
        EXPECT_FLOAT_EQ(light.position.z, 3.0f) << where;
        // Stored as pitch, roll, yaw.
        EXPECT_FLOAT_EQ(light.angles.x, 0.1f) << where;
        EXPECT_FLOAT_EQ(light.angles.y, 0.2f) << where;
        EXPECT_FLOAT_EQ(light.angles.z, 0.3f) << where;
        EXPECT_FLOAT_EQ(light.fieldOfView, 36.0f) << where;
        // Versions below 4 must end up with 1, whatever the description held.
        EXPECT_EQ(light.lightsActors, c.version >= 4 ? c.lightsActors : 1) << where;
        EXPECT_EQ(light.noShadows, c.noShadows) << where;
        EXPECT_EQ(light.colour, c.colour) << where;
        EXPECT_FLOAT_EQ(light.range, c.range) << where;
        EXPECT_EQ(light.lightsWorld, c.lightsWorld) << where;
        EXPECT_EQ(light.auxFlag, c.auxFlag) << where;
        EXPECT_FLOAT_EQ(light.intensity, c.intensity) << where;
        ASSERT_EQ(light.roomCount, c.roomCount) << where;
        // Looks at the second entry, {7, 0}, since its flag of 0 cannot be mistaken for the 1 of
        // an unused slot.
        if (c.roomCount == 2) {
            EXPECT_EQ(light.rooms[1], 7) << where;
            EXPECT_EQ(light.roomFlags[1], 0) << where;
        }
        // Slot 5 lies past the two listed rooms, so it has to keep its starting flag of 1 in all
        // versions.
        EXPECT_EQ(light.roomFlags[5], 1) << where;
        EXPECT_EQ(light.enabled, 1) << where;
        // The projector follows the position read: the light's own position maps to the origin.
        EXPECT_NEAR(light.projection[3][2] + 1.0f * light.projection[0][2] + 2.0f * light.projection[1][2] +
                        3.0f * light.projection[2][2],
                    0.0f, 1e-5f)
            << where;
    }
}

// The x and y scales follow fieldOfView, here 36 giving 2, where 18 would give 1. Depth is left
// unscaled, so the translation of -5 is exactly the light's z turned negative.
TEST(PortalLightTextTest, FieldOfViewScalesTheProjector) {
    CPortalLight light;
    light.fieldOfView = 36.0f;
    light.position = {0.0f, 0.0f, 5.0f};
    // The projection is derived data. Code that sets the fields directly has to call this
    // afterwards, whereas load() does it by itself.
    light.updateMatrix();
    EXPECT_FLOAT_EQ(light.projection[0][0], 2.0f);
    EXPECT_FLOAT_EQ(light.projection[1][1], 2.0f);
    EXPECT_FLOAT_EQ(light.projection[2][2], 1.0f);
    EXPECT_FLOAT_EQ(light.projection[3][2], -5.0f);
    EXPECT_FLOAT_EQ(light.projection[3][3], 1.0f);
}

// Checks the exit code and the message for texts that cannot be read. The message shows how far
// the loader got: a damaged version line names light '' because no name was read yet, while an
// angle line with two numbers instead of three already names 'lamp'. A first line other than ";
// light" counts as version 0, even with a 5 below it.
TEST(PortalLightTextDeathTest, LegacyAndDamagedTextsAreFatal) {
    const std::string good = levelwriter::lightText(sampleLight(), 22);
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"no light\n5\n", "Legacy light version 0 not supported"},
        {"; light\n0\n", "Legacy light version 0 not supported"},
        {"; light\n-3\n", "Legacy light version -3 not supported"},
        {"; light\nx\n", "CPortalLight::load - corrupt at light ''"},
        {"; light\n22\n; name\n" + std::string(32, 'a') + "\n", "name too long"},
        {"; light\n9\n; name\nlamp\n; p\n1,2,3\n; a\n1,2\n", "CPortalLight::load - corrupt at light 'lamp'"},
    };
    for (const auto& c : cases) {
        // EXPECT_EXIT runs the block in a child process, so the fatal exit ends the child and the
        // loop goes on with the next text.
        EXPECT_EXIT(
            {
                CPortalLight light;
                loadText(light, c.text);
            },
            ExitedWithCode(1), HasSubstr(c.message))
            << c.text;
    }
}

// Cuts the text after one line end after another and expects each shortened form to be refused, so
// no value at the tail can go missing unnoticed.
TEST(PortalLightTextDeathTest, TextsCutShortAtAnyValueLineAreFatal) {
    // Version 22 has no filler after the room list: every cut before its end loses a value.
    const std::string text = levelwriter::lightText(sampleLight(), 22);
    // Starts at the end of the name line: from there on the loader knows the name, and the same
    // message fits every cut.
    size_t cut = text.find('\n', text.find("hall lamp"));
    // Stops at the newline that ends the whole text, since a cut there would leave the light
    // complete. The text has to end in a newline, because npos + 1 wraps to 0 and would keep the
    // loop running.
    while (cut + 1 < text.size()) {
        const std::string shortText = text.substr(0, cut + 1);
        EXPECT_EXIT(
            {
                CPortalLight light;
                loadText(light, shortText);
            },
            ExitedWithCode(1), HasSubstr("CPortalLight::load - corrupt at light 'hall lamp'"))
            << shortText;
        cut = text.find('\n', cut + 1);
    }
}

// Both sides of the limit: counts of 65 and -1 must be refused, and 64 entries must load.
TEST(PortalLightTextDeathTest, RoomListsBeyondTheTableAreRefused) {
    for (const int32_t count : {65, -1}) {
        SLightDesc desc = sampleLight();
        // The text really carries 65 entries, so a count of 65 is refused for its size and not
        // because the data ran out.
        desc.rooms.assign(65, {1, 1});
        std::string text = levelwriter::lightText(desc, 22);
        // The 8 is the length of "; rooms" with its newline, which puts the index on the count
        // line that is replaced next.
        const size_t at = text.find("; rooms\n") + 8;
        text.replace(at, text.find('\n', at) - at, std::to_string(count));
        EXPECT_EXIT(
            {
                CPortalLight light;
                loadText(light, text);
            },
            ExitedWithCode(1), HasSubstr("corrupt at light 'hall lamp'"))
            << count;
    }
    // A full table of 64 is fine.
    SLightDesc desc = sampleLight();
    desc.rooms.assign(64, {9, 1});
    // Only the last slot names room 12, so finding it proves that the 64th entry was stored and is
    // searched. Its flag of 0 does not keep reachesRoom() from answering true.
    desc.rooms.back() = {12, 0};
    CPortalLight light;
    loadText(light, levelwriter::lightText(desc, 22));
    EXPECT_EQ(light.roomCount, 64);
    EXPECT_TRUE(light.reachesRoom(12));
    EXPECT_FALSE(light.reachesRoom(10));
}

// A light at the origin looking along +z; fieldOfView 18 makes the frustum's sides x = +-z, y = +-z.
CPortalLight axisLight(const float fieldOfView = 18.0f, const float yaw = 0.0f) {
    CPortalLight light;
    light.fieldOfView = fieldOfView;
    light.angles = {0.0f, yaw, 0.0f};
    // No text is loaded here, so the matrix has to be built by hand from the fields just set.
    light.updateMatrix();
    return light;
}

// A box is dark only when its corners all lie outside one and the same plane. The box from x -40
// to 40 has corners beyond the left and the right side, yet no single plane excludes it, so it
// counts as lit.
TEST(PortalLightFrustumTest, BoxesAgainstTheSixPlanes) {
    // With field 18 a point at z 10 is lit up to x 10, the side plane itself included, and 10.1 is
    // out. With field 36 the limit at z 10 drops to x 5. Range keeps its default of 128, so a box
    // from z 130 to 140 is dark while one from 100 to 140 is lit.
    const struct {
        const char* what;
        float fieldOfView;
        float yaw;
        CVector a;
        CVector b;
        bool lit;
    } cases[] = {
        {"point on the side plane", 18.0f, 0.0f, {10.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 10.0f}, true},
        {"point just outside the side", 18.0f, 0.0f, {10.1f, 0.0f, 10.0f}, {10.1f, 0.0f, 10.0f}, false},
        {"wider field narrows the frustum", 36.0f, 0.0f, {10.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 10.0f}, false},
        {"wholly beyond range", 18.0f, 0.0f, {-5.0f, -5.0f, 130.0f}, {5.0f, 5.0f, 140.0f}, false},
        {"reaching into range", 18.0f, 0.0f, {-5.0f, -5.0f, 100.0f}, {5.0f, 5.0f, 140.0f}, true},
        {"in front of the near limit", 18.0f, 0.0f, {-5.0f, -5.0f, -5.0f}, {5.0f, 5.0f, 0.5f}, false},
        {"above the top", 18.0f, 0.0f, {-1.0f, 30.0f, 10.0f}, {1.0f, 40.0f, 20.0f}, false},
        {"below the bottom", 18.0f, 0.0f, {-1.0f, -40.0f, 10.0f}, {1.0f, -30.0f, 20.0f}, false},
        {"left of the left side", 18.0f, 0.0f, {-40.0f, -1.0f, 10.0f}, {-30.0f, 1.0f, 20.0f}, false},
        {"straddling a side", 18.0f, 0.0f, {5.0f, -1.0f, 10.0f}, {30.0f, 1.0f, 20.0f}, true},
        {"corners outside different planes", 18.0f, 0.0f, {-40.0f, -1.0f, 10.0f}, {40.0f, 1.0f, 20.0f}, true},
        {"turned half round: behind is lit", 18.0f, 3.14159265f, {-5.0f, -5.0f, -60.0f}, {5.0f, 5.0f, -50.0f}, true},
        {"turned half round: ahead is not", 18.0f, 3.14159265f, {-5.0f, -5.0f, 50.0f}, {5.0f, 5.0f, 60.0f}, false},
    };
    for (const auto& c : cases) {
        const CPortalLight light = axisLight(c.fieldOfView, c.yaw);
        EXPECT_EQ(light.isBoxLit(c.a, c.b), c.lit) << c.what;
        // The result must not depend on which corner is passed as the minimum.
        EXPECT_EQ(light.isBoxLit(c.b, c.a), c.lit) << c.what << " (corners swapped)";
    }
}

// The radius is measured against the true distance to a plane. A centre at (70, 0, 50) is 20 /
// sqrt(2), about 14.1, from the side x = z, so radius 10 misses it; at x 55 the distance is about
// 3.5 and the sphere is lit.
TEST(PortalLightFrustumTest, SpheresAgainstTheFrustum) {
    // Along the axis the same holds for the ends: at z 131 radius 5 reaches back to 126, inside
    // the range of 128, but from z 134 it stops at 129.
    const struct {
        CVector centre;
        float radius;
        bool lit;
    } cases[] = {
        {{0.0f, 0.0f, 50.0f}, 1.0f, true},   {{0.0f, 0.0f, -5.0f}, 3.0f, false},
        {{0.0f, 0.0f, -5.0f}, 7.0f, true},   {{0.0f, 0.0f, 131.0f}, 5.0f, true},
        {{0.0f, 0.0f, 134.0f}, 5.0f, false}, {{70.0f, 0.0f, 50.0f}, 10.0f, false},
        {{-70.0f, 0.0f, 50.0f}, 10.0f, false}, {{0.0f, 70.0f, 50.0f}, 10.0f, false},
        {{0.0f, -70.0f, 50.0f}, 10.0f, false}, {{55.0f, 0.0f, 50.0f}, 10.0f, true},
    };
    const CPortalLight light = axisLight();
    for (const auto& c : cases) {
        EXPECT_EQ(light.isSphereLit(c.centre, c.radius), c.lit)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
    }
}

// The contribution is the colour times (1 - distance / range) times how squarely the normal faces
// the light, with the default range of 128. The slanted point is 64 away with a cosine of 0.6, so
// it gets 0.5 * 0.6 = 0.3.
TEST(PortalLightColourTest, PointLightFalloffAndFacing) {
    // A point holds position, normal and texture coordinates in that order. A zero normal skips
    // the facing factor and leaves distance alone to count, and a point on the light itself gets
    // the full colour whatever its normal.
    const struct {
        const char* what;
        SVertex point;
        int32_t lightsActors;
        float scale;  // of the full colour
    } cases[] = {
        {"half way, facing", {64.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 1, 0.5f},
        {"at the range", {128.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 1, 0.0f},
        {"beyond the range", {0.0f, 129.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f}, 1, 0.0f},
        {"facing away", {64.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 1, 0.0f},
        {"edge on", {64.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, 1, 0.0f},
        {"no normal", {0.0f, 0.0f, -64.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 1, 0.5f},
        {"slanted", {64.0f, 0.0f, 0.0f, -0.6f, 0.8f, 0.0f, 0.0f, 0.0f}, 1, 0.3f},
        {"quarter way", {0.0f, 32.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f}, 1, 0.75f},
        {"on the light", {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, 1, 1.0f},
        {"light off for points", {64.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0, 0.0f},
    };
    for (const auto& c : cases) {
        CPortalLight light;
        light.colour = 0x00FF8040u;
        light.lightsActors = c.lightsActors;
        // Three different starting values show that addLightAt() adds to what is there, and that a
        // light without effect leaves the sums as they were.
        float red = 1.0f;
        float green = 2.0f;
        float blue = 3.0f;
        light.addLightAt(c.point, red, green, blue);
        // The colour 0xFF8040 splits into 255, 128 and 64. Half way and facing the light, red ends
        // at 1 + 127.5 = 128.5.
        EXPECT_NEAR(red, 1.0f + 255.0f * c.scale, 1e-3f) << c.what;
        EXPECT_NEAR(green, 2.0f + 128.0f * c.scale, 1e-3f) << c.what;
        EXPECT_NEAR(blue, 3.0f + 64.0f * c.scale, 1e-3f) << c.what;
    }
}

class PortalLightLevelTest : public LevelTest {
protected:
    // One grid room (0..64 on x and z, 0..32 high) with its light in the middle.
    void loadRoom(const float ambient, const std::array<int32_t, 3> sun, const uint32_t lightColour) {
        levelwriter::SLevelDesc level = grid(1);
        level.header.ambient = ambient;
        // The sun shines straight down, so an upward face takes its full colour and a downward
        // face none.
        level.header.sunDirection = {0.0f, -1.0f, 0.0f};
        level.header.sunColour = sun;
        level.lights[0].colour = lightColour;
        // A range of 64 gives round fractions: a point on the floor is 16 below the light and gets
        // 1 - 16 / 64 = 3/4.
        level.lights[0].range = 64.0f;
        loadLevel(level);
    }
};

// Ambient is scaled by 255, the sun is added by facing, then the lights of the room holding the
// point, and the sum is held within 0..255. In the first row red is 0.2 * 255 + 0.75 * 128 = 147.
TEST_F(PortalLightLevelTest, ColourAtAPointSumsAmbientSunAndRoomLights) {
    // The downward face at y 31 is 15 above the light, hence 1 - 15 / 64 = 49 / 64. The row with
    // the negative sun sets the light to 0, so that nothing can lift the sum back above zero.
    const struct {
        const char* what;
        float ambient;
        std::array<int32_t, 3> sun;
        SVertex point;
        float red, green, blue;
        uint32_t light = 0x00804000u;
    } cases[] = {
        // The light at (32, 16, 32), range 64: 16 below it, facing up, is 3/4 of its colour.
        {"ambient and light", 0.2f, {0, 0, 0}, {32.0f, 0.0f, 32.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, 51.0f + 0.75f * 128.0f,
         51.0f + 0.75f * 64.0f, 51.0f},
        {"sun on an upward face", 0.0f, {100, 50, 10}, {32.0f, 0.0f, 32.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
         100.0f + 96.0f, 50.0f + 48.0f, 10.0f},
        {"no sun on a downward face", 0.0f, {100, 50, 10}, {32.0f, 31.0f, 32.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f},
         49.0f / 64.0f * 128.0f, 49.0f / 64.0f * 64.0f, 0.0f},
        {"clamped", 1.0f, {0, 0, 0}, {32.0f, 0.0f, 32.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, 255.0f, 255.0f, 255.0f},
        {"negative sun stops at 0", 0.0f, {-500, 0, 0}, {60.0f, 0.0f, 60.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f,
         0.0f, 0u},
        {"outside every room: no lights", 0.2f, {0, 0, 0}, {500.0f, 0.0f, 500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, 51.0f,
         51.0f, 51.0f},
    };
    for (const auto& c : cases) {
        loadRoom(c.ambient, c.sun, c.light);
        // The start of -1 shows that getLightAtPoint() overwrites its outputs, unlike
        // addLightAt(), which adds to them.
        float red = -1.0f;
        float green = -1.0f;
        float blue = -1.0f;
        gPortalSet.getLightAtPoint(c.point, red, green, blue);
        EXPECT_NEAR(red, c.red, 1e-3f) << c.what;
        EXPECT_NEAR(green, c.green, 1e-3f) << c.what;
        EXPECT_NEAR(blue, c.blue, 1e-3f) << c.what;
    }
}

// For colours at a point the enabled switch is ignored, while lightsWorld and lightsActors must
// both be set. Each of those two is cleared in turn with the other left on.
TEST_F(PortalLightLevelTest, SwitchesDecideWhichLightsCount) {
    loadRoom(0.0f, {0, 0, 0}, 0x00FFFFFFu);
    const SVertex point = {32.0f, 0.0f, 32.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    // A disabled light still lights points.
    gPortalSet.lights[0].enabled = 0;
    gPortalSet.getLightAtPoint(point, red, green, blue);
    EXPECT_NEAR(red, 0.75f * 255.0f, 1e-3f);
    gPortalSet.lights[0].lightsWorld = 0;
    gPortalSet.getLightAtPoint(point, red, green, blue);
    EXPECT_EQ(red, 0.0f);
    // Set back to 1 so that the next result of 0 can come only from lightsActors.
    gPortalSet.lights[0].lightsWorld = 1;
    gPortalSet.lights[0].lightsActors = 0;
    gPortalSet.getLightAtPoint(point, red, green, blue);
    EXPECT_EQ(red, 0.0f);
}

TEST_F(PortalLightLevelTest, ShadowedColourLeavesOutTheSun) {
    loadRoom(0.2f, {100, 100, 100}, 0x00804000u);
    const SVertex point = {32.0f, 0.0f, 32.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    gPortalSet.getShadowedLightAtPoint(point, red, green, blue);
    // Ambient 51 plus 3/4 of 128 makes 147; with the sun counted it would be 247.
    EXPECT_NEAR(red, 51.0f + 96.0f, 1e-3f);
    EXPECT_NEAR(green, 51.0f + 48.0f, 1e-3f);
    EXPECT_NEAR(blue, 51.0f, 1e-3f);
}

// The vertex stands at x 500, outside the room, and the light is black, so the packed colour comes
// from ambient alone with alpha 0xFF.
TEST_F(PortalLightLevelTest, PrelitVerticesPackTheClampedColour) {
    const struct {
        float ambient;
        uint32_t colour;
    } cases[] = {
        {0.5f, 0xFF7F7F7Fu},  // 127.5 truncates
        {0.0f, 0xFF000000u},
        {3.0f, 0xFFFFFFFFu},  // no channel spills into its neighbour
    };
    for (const auto& c : cases) {
        loadRoom(c.ambient, {0, 0, 0}, 0u);
        const SVertex vertex = {500.0f, 1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.25f, 0.75f};
        SVertexD3DL out = {};
        // A value other than 0, so the last check shows that prelightVertex() writes this field
        // too.
        out.reserved = 7;
        gPortalSet.prelightVertex(out, vertex);
        EXPECT_EQ(out.color, c.colour) << c.ambient;
        EXPECT_EQ(out.x, 500.0f);
        EXPECT_EQ(out.z, 2.0f);
        EXPECT_EQ(out.u, 0.25f);
        EXPECT_EQ(out.v, 0.75f);
        EXPECT_EQ(out.reserved, 0u);
    }
}

// Room 0 lists lights 0 to 19 and room 1 lists light 3 again and then 20 to 39. With light 5
// disabled, the 32 places go to lights 0 to 4 and 6 to 32, in the order of the rooms.
TEST_F(PortalLightLevelTest, FortyVisibleLightsYieldTheFirstThirtyTwo) {
    levelwriter::SLevelDesc level = grid(2);
    level.lights.clear();
    for (int32_t i = 0; i < 40; ++i) {
        SLightDesc light;
        light.name = "l" + std::to_string(i);
        light.rooms = {{i < 20 ? 0 : 1, 1}};
        level.lights.push_back(light);
    }
    level.rooms[0].lights.clear();
    level.rooms[1].lights.clear();
    for (int32_t i = 0; i < 20; ++i) {
        level.rooms[0].lights.push_back(i);
        level.rooms[1].lights.push_back(20 + i);
    }
    // One light listed by both rooms counts once.
    level.rooms[1].lights.insert(level.rooms[1].lights.begin(), 3);
    // The light's own room list is extended as well, so that the light and the room agree about
    // each other.
    level.lights[3].rooms.push_back({1, 1});
    loadLevel(level);
    // Done after the level is loaded, because loading a light sets enabled to 1.
    gPortalSet.lights[5].enabled = 0;
    // The visible rooms are filled in by hand; collectVisibleLights() starts from this list and
    // its order.
    gPortalSet.visibleRoomCount = 2;
    gPortalSet.visibleRooms[0] = 0;
    gPortalSet.visibleRooms[1] = 1;
    gPortalSet.collectVisibleLights();
    ASSERT_EQ(gPortalSet.visibleLightCount, 32);
    int32_t expected = 0;
    // From the skipped light on, expected runs one ahead of k: k 5 must be light 6 and k 31 must
    // be light 32.
    for (int32_t k = 0; k < 32; ++k, ++expected) {
        if (expected == 5) {
            ++expected;
        }
        EXPECT_EQ(gPortalSet.visibleLights[k], &gPortalSet.lights[expected]) << k;
    }
}

// Places the light so that it reaches exactly one of two rooms, then reads the null renderer's
// record of calls to see that one room was drawn and that the drawing state ends as it began.
TEST_F(PortalLightLevelTest, RoomPassDrawsLitRoomsAndRestoresTheState) {
    restoreLayerDefaults();
    ASSERT_EQ(bindNullRenderer(), 1);
    TestFrame frame{64, 48, 32};
    ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
    useTestCamera();
    loadLevel(grid(2));
    for (const char* name : {"floor.tga", "moonface.tif", "VOLFOG.TIF"}) {
        addColourTexture(name, 0xFF808080u);
    }
    // Builds the names auraTexture00.tif to auraTexture15.tif, with a zero in front of single
    // digits.
    for (int32_t i = 0; i < 16; ++i) {
        addColourTexture("auraTexture" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif", 0xFFFFFFFFu);
    }
    gPortalSet.cache();
    // Fog is on before the pass, so the check at the end can tell whether it is still on
    // afterwards.
    CMini3D::enableFog();
    CPortalLight& light = gPortalSet.lights[0];
    // Looking down +x from room 0's west wall: room 1 lies east of it on the grid or not at all.
    light.position = {1.0f, 16.0f, 32.0f};
    light.angles = {0.0f, 0.0f, 0.0f};
    light.range = 60.0f;
    // With all three angles 0 the light looks along +z, as in axisLight(). The new position,
    // angles and range take effect in the box tests only once the matrix is rebuilt.
    light.updateMatrix();
    gPortalSet.visibleRoomCount = 2;
    gPortalSet.visibleRooms[0] = 0;
    gPortalSet.visibleRooms[1] = 1;
    for (int32_t r = 0; r < 2; ++r) {
        // Zeroed so that the 3 found after the pass marks the room that was drawn.
        gPortalSet.rooms[r]->holdFrames = 0;
    }
    const bool roomLit[2] = {light.isBoxLit(gPortalSet.rooms[0]->box.min, gPortalSet.rooms[0]->box.max),
                             light.isBoxLit(gPortalSet.rooms[1]->box.min, gPortalSet.rooms[1]->box.max)};
    // One room lit and the other dark is what gives the single draw below its meaning.
    ASSERT_NE(roomLit[0], roomLit[1]);
    for (int32_t r = 0; r < 2; ++r) {
        // Both rooms need loaded geometry, otherwise a dark room would record no draw simply
        // because it is empty.
        ASSERT_GT(gPortalSet.rooms[r]->renderPartCount, 0);
        ASSERT_TRUE(gPortalSet.rooms[r]->renderParts[0].packet.isLoaded());
    }
    // Drops the calls made during setup, so that front() and back() below belong to the pass.
    vyxnull::clearCalls();
    light.renderRooms();
    int32_t lists = 0;
    for (const std::string& call : vyxnull::calls()) {
        // rfind() from position 0 can match only at the very start, which makes it a test for the
        // prefix.
        lists += call.rfind("polyList", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(lists, 1);
    const std::vector<std::string>& calls = vyxnull::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "setTextureClamp 1 1 0");
    EXPECT_EQ(calls.back(), "setMultiTextureBlend 0");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setTransformW2L 1 60"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setMultiTextureBlend 8"), calls.end());
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_EQ(gPortalSet.rooms[r]->holdFrames, roomLit[r] ? 3 : 0) << r;
    }
    EXPECT_EQ(CMini3D::renderFlags, 192);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::lightingEnabled, 1);
    EXPECT_EQ(CMini3D::fogEnabled, 1);
    EXPECT_EQ(CMini3D::alpha, 1.0f);
    EXPECT_EQ(gMultiTextureBlendMode, 0);
    // The level's cached resources are released while the renderer is still bound; the binding and
    // the shared layer state are reset after that.
    gPortalSet.uncache();
    resetRendererBinding();
    restoreLayerDefaults();
}

// A field of view of 36 gives a projection scale of 2, the same ratio as for the lights.
TEST(PortalLightSetupTest, CameraFromAView) {
    restoreLayerDefaults();
    const SCameraView view = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.5f, 0.0f}, 36.0f};
    // Switched on first, so the check for 0 shows that setCameraFromView() turns it off.
    CMini3D::setOrthographic(1);
    setCameraFromView(view);
    CVector position;
    CMini3D::getCameraPosition(position);
    EXPECT_EQ(position.y, 2.0f);
    CVector angles;
    CMini3D::getCameraAngles(angles);
    EXPECT_FLOAT_EQ(angles.y, 0.5f);
    EXPECT_FLOAT_EQ(CMini3D::projectionScale, 2.0f);
    EXPECT_EQ(CMini3D::orthographic, 0);
    // The camera settings are static and would otherwise carry over into later tests.
    restoreLayerDefaults();
}

}  // namespace
