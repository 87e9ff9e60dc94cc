// Visibility through doorways: rooms and lights seen, actor visibility and portal distances.
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "core/actors/actor.h"
#include "core/world/portal.h"
#include "engine/CMini3D.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks what can be seen from a camera pose, how distances spread through adjacent rooms, and how
// a single doorway clips, bounds and draws itself. The tests on the grid place the camera with aim
// and then call setViewpoint, which leaves the visible rooms, their clip doorways and the visible
// lights in the global portal set for the checks that follow. The distance tests replace the
// adjacency of the loaded rooms by hand, and the doorway tests build their doorways without a
// level. Camera and fog are global too, so the defaults are restored around the tests.
constexpr float kHalfPi = 1.57079632679f;

// A doorway may hold its two rooms in either order, so both are tried. The result is -1 when the
// rooms share no doorway, which is also the clip value of a room without one; the cases should
// therefore name only pairs that the grid joins.
int32_t doorwayBetween(int32_t a, int32_t b) {
    for (int32_t d = 0; d < gPortalSet.doorwayCount; ++d) {
        const SDoorway& doorway = gPortalSet.doorways[d];
        if ((doorway.roomA == a && doorway.roomB == b) || (doorway.roomA == b && doorway.roomB == a)) {
            return d;
        }
    }
    return -1;
}

std::vector<int32_t> visibleRooms() {
    return {gPortalSet.visibleRooms, gPortalSet.visibleRooms + gPortalSet.visibleRoomCount};
}

// Yaw 0 looks south along +z and a quarter turn looks east along +x. The results only change with
// the next setViewpoint.
void aim(const CVector& at, float yaw) {
    CMini3D::setCameraPosition(at);
    CMini3D::setCameraAngles(CVector{0.0f, yaw, 0.0f});
}

// A 3 x 3 grid whose room 0 sees two rooms deep to the east and to the south.
class VisibilityTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        restoreLayerDefaults();
        useTestCamera();
        levelwriter::SLevelDesc level = grid(9);
        // Searches the description before it is loaded and, unlike doorwayBetween, accepts the
        // rooms only in the order given. The calls below name the lower room first.
        auto find = [&](int32_t a, int32_t b) {
            for (size_t d = 0; d < level.doorways.size(); ++d) {
                if ((level.doorways[d].roomA == a && level.doorways[d].roomB == b)) {
                    return static_cast<int32_t>(d);
                }
            }
            return -1;
        };
        // Each entry holds a kind (0 doorway, 1 room), an index, and the position in this list of
        // the doorway entry it depends on, -1 for none. Entry 2 is the doorway from room 1 to room
        // 2, reached through entry 0, and entry 3 shows room 2 through entry 2. Inserting an entry
        // shifts the later positions, so the third numbers must be adjusted with it.
        level.rooms[0].visibility = {{0, find(0, 1), -1}, {1, 1, 0}, {0, find(1, 2), 0}, {1, 2, 2},
                                     {0, find(0, 3), -1}, {1, 3, 4}, {0, find(3, 6), 4}, {1, 6, 6}};
        loadLevel(level);
        for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
            // A mark that tells a room setViewpoint left alone from one it set to -1.
            gPortalSet.rooms[r]->clipDoorway = 77;
        }
    }
    void TearDown() override {
        LevelTest::TearDown();
        restoreLayerDefaults();
    }
};

TEST_F(VisibilityTest, CameraPosesGiveTheRoomsTheirDoorwaysShow) {
    struct Case {
        const char* what;
        CVector camera;
        float yaw;
        std::vector<int32_t> rooms;
        // Expected clip doorway per room 0..8, as a room pair (-1 none, 77 untouched).
        std::vector<std::pair<int32_t, int32_t>> clips;
    };
    const std::pair<int32_t, int32_t> none{-1, -1};
    const std::pair<int32_t, int32_t> untouched{77, 77};
    // From inside a room, the rooms that no tested doorway shows keep their mark. From outside,
    // every room is set to -1, even those that are not visible, because no doorway clips the view.
    const Case cases[] = {
        {"east through two doorways", {36.0f, 16.0f, 24.0f}, kHalfPi, {0, 1, 2},
         {none, {0, 1}, {1, 2}, untouched, untouched, untouched, untouched, untouched, untouched}},
        // The east doorway shows at the side; the one behind it does not.
        {"south through two doorways", {36.0f, 16.0f, 24.0f}, 0.0f, {0, 1, 3, 6},
         {none, {0, 1}, untouched, {0, 3}, untouched, untouched, {3, 6}, untouched, untouched}},
        // Both first doorways are out of view: nothing listed under them is tested.
        {"west at a wall", {36.0f, 16.0f, 24.0f}, -kHalfPi, {0},
         {none, untouched, untouched, untouched, untouched, untouched, untouched, untouched, untouched}},
        {"outside all rooms", {40.0f, -10.0f, 32.0f}, -kHalfPi, {0, 3},
         {none, none, none, none, none, none, none, none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marked anew for each case, or a clip doorway from the previous pose would pass for a
        // result of this one.
        for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
            gPortalSet.rooms[r]->clipDoorway = 77;
        }
        aim(c.camera, c.yaw);
        gPortalSet.setViewpoint(nullptr);
        EXPECT_EQ(visibleRooms(), c.rooms);
        for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
            const auto [a, b] = c.clips[static_cast<size_t>(r)];
            // The pairs for none and untouched stand for their own number; any other pair becomes
            // the index of the doorway between its rooms.
            const int32_t expected = a < 0 || a == 77 ? a : doorwayBetween(a, b);
            EXPECT_EQ(gPortalSet.rooms[r]->clipDoorway, expected) << "room " << r;
            EXPECT_EQ(gPortalSet.isRoomVisible(r),
                      std::find(c.rooms.begin(), c.rooms.end(), r) != c.rooms.end());
        }
        if (c.camera.y < 0.0f) {
            EXPECT_EQ(gPortalSet.currentRoom, -1);
            EXPECT_STREQ(gPortalSet.getCurrentRoomName(), "(Outside all rooms)");
        } else {
            EXPECT_STREQ(gPortalSet.getCurrentRoomName(), "room000");
        }
    }
    EXPECT_FALSE(gPortalSet.isRoomVisible(-1));
    EXPECT_FALSE(gPortalSet.isRoomVisible(9));
}

TEST_F(VisibilityTest, VisibleLightsAreListedOnceAndEnabledOnly) {
    // Room 1 also lists room 0's light; room 2's light is off.
    CRoom& room1 = *gPortalSet.rooms[1];
    room1.roomLights[room1.roomLightCount++] = gPortalSet.rooms[0]->roomLights[0];
    // Room 2 is in view from this pose, so its light can be missing from the result only because
    // it is switched off.
    gPortalSet.lights[gPortalSet.rooms[2]->roomLights[0]].enabled = 0;
    aim({36.0f, 16.0f, 24.0f}, kHalfPi);
    gPortalSet.setViewpoint(nullptr);
    std::vector<CPortalLight*> expected = {&gPortalSet.lights[gPortalSet.rooms[0]->roomLights[0]],
                                           &gPortalSet.lights[gPortalSet.rooms[1]->roomLights[0]]};
    EXPECT_EQ(std::vector<CPortalLight*>(gPortalSet.visibleLights,
                                         gPortalSet.visibleLights + gPortalSet.visibleLightCount),
              expected);
}

TEST_F(VisibilityTest, ActorVisibility) {
    aim({36.0f, 16.0f, 24.0f}, kHalfPi);
    gPortalSet.setViewpoint(nullptr);
    const CVector inRoom2{160.0f, 16.0f, 32.0f};
    // Pixels covered by a radius of 1 at this point. Dividing the wanted pixels by it gives the
    // actor a radius of that size on screen, exact for centres at this point only. The cases put
    // the smallest accepted size above 4.9 and no higher than 6 pixels.
    const float pixelsPerUnit = CMini3D::projectRadius(1.0f, &inRoom2);
    struct Case {
        const char* what;
        CVector centre;
        float pixels;
        int32_t exempt;
        std::vector<int32_t> rooms;
        bool visible;
    };
    // The two rows at z = 99 differ only in their rooms. In room 2 the actor is refused by the
    // clip doorway's planes; with eight rooms it is accepted although none of rooms 4 to 8 is
    // visible, so a full list passes over the room tests. It does not pass over the camera: the
    // last row has eight rooms as well and is refused.
    const Case cases[] = {
        {"in a room seen through doorways", inRoom2, 6.0f, 0, {2}, true},
        {"too small", inRoom2, 4.9f, 0, {2}, false},
        {"too small but exempt", inRoom2, 4.9f, 1, {2}, true},
        {"in a room not visible", inRoom2, 6.0f, 0, {4}, false},
        {"outside the clip doorway's planes", {136.0f, 16.0f, 99.0f}, 6.0f, 0, {2}, false},
        {"in eight rooms", {136.0f, 16.0f, 99.0f}, 6.0f, 0, {4, 5, 6, 7, 8, 4, 5, 6}, true},
        {"behind the camera", {-100.0f, 16.0f, 32.0f}, 6.0f, 0, {0, 1, 2, 3, 4, 5, 6, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBraskActor actor;
        actor.worldCenter = c.centre;
        actor.boundRadius = c.pixels / pixelsPerUnit;
        actor.ignoreMinimumSize = c.exempt;
        actor.roomCount = static_cast<int32_t>(c.rooms.size());
        // The copy checks no bound, so a case may not list more rooms than the actor's array
        // holds.
        std::copy(c.rooms.begin(), c.rooms.end(), actor.rooms);
        EXPECT_EQ(gPortalSet.isActorVisible(&actor), c.visible);
    }
    EXPECT_FALSE(gPortalSet.isActorVisible(nullptr));
}

TEST_F(VisibilityTest, PortalDistanceAlongALineOfRooms) {
    // Rooms 0-1-2 in a line with origins 10 apart; the rest unconnected.
    for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
        gPortalSet.rooms[r]->adjacentRoomCount = 0;
    }
    for (int32_t r = 0; r < 3; ++r) {
        gPortalSet.rooms[r]->origin = CVector{10.0f * static_cast<float>(r), 0.0f, 0.0f};
    }
    // Appends each room to the other's list, since a link has to be entered on both sides to be
    // followed both ways.
    auto join = [](int32_t a, int32_t b) {
        gPortalSet.rooms[a]->adjacentRooms[gPortalSet.rooms[a]->adjacentRoomCount++] = b;
        gPortalSet.rooms[b]->adjacentRooms[gPortalSet.rooms[b]->adjacentRoomCount++] = a;
    };
    join(0, 1);
    join(1, 2);
    auto distances = [] {
        std::vector<float> out;
        for (int32_t r = 0; r < 4; ++r) {
            out.push_back(gPortalSet.rooms[r]->portalDistance);
        }
        return out;
    };
    // 9000 stands for a room not reached yet. Room 3, which has no neighbours here, keeps it
    // through all the steps.
    gPortalSet.resetRoomDistances();
    EXPECT_EQ(distances(), (std::vector<float>{9000.0f, 9000.0f, 9000.0f, 9000.0f}));
    struct Step {
        CVector hero;
        std::vector<float> expected;
    };
    // The steps build on each other without a reset, and a room keeps its smaller distance. The
    // hero in room 2 lowers that room from 20 to 0 while room 0 stays at 0 and room 1 at 10.
    // Distances run between room origins, so the hero's place within a room adds nothing.
    const Step steps[] = {
        {centreOf(0), {0.0f, 10.0f, 20.0f, 9000.0f}},
        {centreOf(2), {0.0f, 10.0f, 0.0f, 9000.0f}},
        {{32.0f, -10.0f, 32.0f}, {0.0f, 10.0f, 0.0f, 9000.0f}},  // outside every room
    };
    for (const Step& step : steps) {
        gPortalSet.spreadRoomDistances(step.hero);
        EXPECT_EQ(distances(), step.expected);
    }
}

TEST_F(VisibilityTest, EveryRoomEndsWithItsShortestDistance) {
    // Every room adjacent to every other: many paths, and the straight one wins.
    for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
        CRoom& room = *gPortalSet.rooms[r];
        room.adjacentRoomCount = 0;
        for (int32_t o = 0; o < gPortalSet.roomCount; ++o) {
            if (o != r) {
                room.adjacentRooms[room.adjacentRoomCount++] = o;
            }
        }
    }
    // Needed before spreading, because a smaller distance left in a room would be kept.
    gPortalSet.resetRoomDistances();
    gPortalSet.spreadRoomDistances(centreOf(0));
    for (int32_t r = 1; r < gPortalSet.roomCount; ++r) {
        // A way through further rooms is never shorter than the straight line between two origins,
        // so the direct link gives the expected value whichever path is tried first.
        const float straight = (gPortalSet.rooms[r]->origin - gPortalSet.rooms[0]->origin).length();
        EXPECT_NEAR(gPortalSet.rooms[r]->portalDistance, straight, 1e-3f) << r;
    }
}

TEST(DoorwayTest, ClipToViewAgainstTheViewportAndAParent) {
    restoreLayerDefaults();
    useTestCamera();  // at the origin looking along +z, viewport 64 x 48
    auto square = [](float x0, float x1, float z) {
        SDoorway d{};
        d.vertexCount = 4;
        d.polygon[0] = {x0, -2.0f, z};
        d.polygon[1] = {x1, -2.0f, z};
        d.polygon[2] = {x1, 2.0f, z};
        d.polygon[3] = {x0, 2.0f, z};
        return d;
    };
    // The rectangle is left, top, right, bottom: the leftmost 20 of the 64 pixel columns.
    SDoorway parent{};
    parent.screenRect[0] = 0.0f;
    parent.screenRect[1] = 0.0f;
    parent.screenRect[2] = 20.0f;
    parent.screenRect[3] = 48.0f;
    // The right edge, x = 2 at depth 10, has a slope of 0.2 from the view axis. The left edge at x
    // = -20 falls outside the viewport and is therefore expected at 0.
    const float rightX = CMini3D::viewportCentreX + CMini3D::viewportHalfWidth * 0.2f;
    struct Case {
        const char* what;
        SDoorway doorway;
        const SDoorway* parent;
        bool visible;
        float left;
        float right;
    };
    const Case cases[] = {
        {"across the left edge", square(-20.0f, 2.0f, 10.0f), nullptr, true, 0.0f, rightX},
        {"right of the parent's rectangle", square(2.0f, 4.0f, 10.0f), &parent, false, 0.0f, 0.0f},
        {"wholly behind", square(-1.0f, 1.0f, -10.0f), nullptr, false, 0.0f, 0.0f},
        {"beyond the fog end", square(-1.0f, 1.0f, 2000.0f), nullptr, false, 0.0f, 0.0f},
        {"no vertices", square(-1.0f, 1.0f, 10.0f), nullptr, false, 0.0f, 0.0f},
    };
    CMini3D::setFog(0, 0, 0, 0.0f, 1600.0f);
    CMini3D::enableFog();
    // A copy, because clipToView writes its rectangle and planes into the doorway and the table is
    // const.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // The helper builds four vertices every time, so this case is emptied here. It is found by
        // its label, which must stay the same in both places.
        if (std::string(c.what) == "no vertices") {
            c.doorway.vertexCount = 0;
        }
        EXPECT_EQ(c.doorway.clipToView(c.parent), c.visible);
        if (c.visible) {
            EXPECT_FLOAT_EQ(c.doorway.screenRect[0], c.left);
            EXPECT_FLOAT_EQ(c.doorway.screenRect[2], c.right);
            // The side planes pass through the camera and hold the doorway's middle.
            for (int32_t i = 0; i < 4; ++i) {
                EXPECT_NEAR(c.doorway.planeDistance[i], 0.0f, 1e-4f);
            }
            EXPECT_TRUE(c.doorway.isSphereInside({-1.0f, 0.0f, 10.0f}, 0.1f));
            // The right plane runs through the camera and x = 2 at depth 10, which puts this
            // centre about 5.9 outside it: a radius of 0.1 stays out, and the radius of 7 below
            // reaches in.
            EXPECT_FALSE(c.doorway.isSphereInside({8.0f, 0.0f, 10.0f}, 0.1f));
            EXPECT_TRUE(c.doorway.isSphereInside({8.0f, 0.0f, 10.0f}, 7.0f));
            EXPECT_TRUE(c.doorway.isBoxInside({-1.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 11.0f}));
            EXPECT_FALSE(c.doorway.isBoxInside({8.0f, -1.0f, 9.0f}, {9.0f, 1.0f, 11.0f}));
        }
    }
    restoreLayerDefaults();
}

TEST(DoorwayTest, OtherRoomAndBounds) {
    SDoorway d{};
    d.roomA = 3;
    d.roomB = 5;
    EXPECT_EQ(d.getOtherRoom(3), 5);
    EXPECT_EQ(d.getOtherRoom(5), 3);
    // A room on neither side of the doorway gives -1.
    EXPECT_EQ(d.getOtherRoom(4), -1);
    d.vertexCount = 4;
    d.polygon[0] = {0.0f, 0.0f, 0.0f};
    d.polygon[1] = {4.0f, 0.0f, 0.0f};
    d.polygon[2] = {4.0f, 2.0f, 0.0f};
    d.polygon[3] = {0.0f, 2.0f, 0.0f};
    CBoundingBox3D box;
    // Without a matrix the box is aligned to the axes; with one, below, the box is fitted in a
    // frame of its own, which the matrix returns.
    d.getBounds(&box, nullptr);
    EXPECT_EQ(box.min.y, 0.0f);
    EXPECT_EQ(box.max.x, 4.0f);
    EXPECT_EQ(box.max.y, 2.0f);
    // An upright rectangle in the x-y plane already fits the unturned frame.
    CMatrix matrix;
    d.getBounds(&box, &matrix);
    CMatrix identity;
    identity.setIdentity();
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(matrix.m[i], identity.m[i], 1e-6f);
    }
    EXPECT_NEAR(box.max.x - box.min.x, 4.0f, 1e-5f);
    // One point: the point itself and the identity.
    const CVector one{1.0f, 2.0f, 3.0f};
    fitOrientedBox(1, &one, &box, &matrix);
    EXPECT_EQ(box.min.z, 3.0f);
    EXPECT_EQ(box.max.x, 1.0f);
    EXPECT_EQ(matrix.m[4], 1.0f);
}

TEST(DoorwayTest, VertexDotsAreDrawn) {
    restoreLayerDefaults();
    ASSERT_EQ(bindNullRenderer(), 1);
    TestFrame frame{64, 48, 32};
    ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
    useTestCamera();
    SDoorway d{};
    d.vertexCount = 3;
    d.polygon[0] = {0.0f, 0.0f, 10.0f};
    d.polygon[1] = {1.0f, 0.0f, 10.0f};
    d.polygon[2] = {0.0f, 0.0f, -10.0f};  // behind: not drawn
    // Drops the calls made while setting up, so that only those of drawVertices are counted.
    vyxnull::clearCalls();
    d.drawVertices(0xFFFFFFFFu);
    int32_t quads = 0;
    for (const std::string& call : vyxnull::calls()) {
        // A search from position 0 backwards can match only at the start, so this tests whether
        // the call begins with the name.
        quads += call.rfind("polyList", 0) == 0 ? 1 : 0;
    }
    // Two vertices lie in front of the camera and account for nine calls each; the third adds
    // none.
    EXPECT_EQ(quads, 18);
    resetRendererBinding();
    restoreLayerDefaults();
}

}  // namespace
