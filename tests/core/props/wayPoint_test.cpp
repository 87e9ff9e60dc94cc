// Way points: old trigger blocks keep only the placement, and nothing hits or processes them.
#include "core/props/trigger.h"
#include "core/props/wayPoint.h"
#include "core/world/collision.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/sensorwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WayPointTest : public PropFixture {};

// The block is built for stored class versions 1 and 2, loaded as a way point, and then saved. The
// trigger values are set to recognisable ones so that any of them surviving the load would show up
// in the saved text.
TEST_F(WayPointTest, OldTriggerBlocksKeepOnlyThePlacement) {
    missionwriter::SBaseProps base;
    base.setIndex = 2;
    base.x = 5.0f;
    base.y = 1.0f;
    base.z = 7.0f;
    base.heading = 0.5f;
    base.pitch = 0.25f;
    missionwriter::STriggerProps trigger;
    trigger.onName = "somewhere";
    trigger.whoTriggers = 7;
    trigger.hitPoints = 20.0f;
    for (const int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, base);
        missionwriter::triggerProps(lines, CTrigger::kVersion, trigger);
        // Of the two layouts, version 2 alone has the adjacent lines after the trigger lines, so
        // they are appended for that pass and the reader has to get past them as well.
        if (version == 2) {
            missionwriter::wayPointAdjacent(lines, {"(none)", "nowhere", "(none)"});
        }
        CWayPoint& point = loadProp<CWayPoint>("CWayPoint", lines, version);
        EXPECT_TRUE(vectorNear(point.position, CVector{5.0f, 1.0f, 7.0f}));
        EXPECT_EQ(point.setIndex, 2);
        EXPECT_NEAR(point.angles.y, 0.5f, 1e-6f);
        EXPECT_NEAR(point.angles.x, 0.25f, 1e-6f);
        // The expected text is made from the same base lines and nothing else, so one leftover
        // trigger or adjacent line in the save breaks the comparison.
        missionwriter::CBlock plain;
        missionwriter::baseProps(plain, kActorVersion, base);
        EXPECT_EQ(savedBlock(point), missionwriter::actorBlock("CWayPoint", "Prop", plain))
            << "saved as a plain actor block";
    }
}

TEST_F(WayPointTest, IsNeverHitNorProcessed) {
    CWayPoint& point = loadProp<CWayPoint>("CWayPoint", propBaseLines(32.0f, 0.0f, 10.0f));
    point.setup();
    EXPECT_EQ(point.processOff, 1);
    EXPECT_EQ(point.noCollision, 1);
    EXPECT_EQ(point.renderMain, 0);
    EXPECT_EQ(point.renderSecond, 0);
    EXPECT_EQ(point.renderSecondPass(), 0);
    EXPECT_TRUE(vectorNear(point.box.min, CVector{-0.5f, 0.0f, -0.5f}));
    EXPECT_TRUE(vectorNear(point.box.max, CVector{0.5f, 1.0f, 0.5f}));
    CCollisionInfo query;
    // The segment runs along z from 5 to 15 at x 32 and height 0.5, straight through the unit box
    // standing at (32, 0, 10), which spans z 9.5 to 10.5. A miss therefore comes from the
    // collision flag and not from the aim.
    query.setSegment(CVector{32.0f, 0.5f, 5.0f}, CVector{32.0f, 0.5f, 15.0f});
    gSet->collide(query);
    EXPECT_NE(query.hitActor, &point);
    // setup() reads the edit mode when it runs, so it has to be called again after the change. The
    // global is put back at once because later tests share it; renderSecond keeps the result.
    gMission.editMode = 1;
    point.setup();
    gMission.editMode = 0;
    EXPECT_EQ(point.renderSecond, 1);
}

}  // namespace
