// A curtain in a generated mission: loaded by the mission loader, let go by its condition while
// the game loop runs, lying on the level's floor for good, and saved back unchanged.
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropMission.h"
#include "TestMissionActors.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/props/curtain.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/curtainwriter.h"
#include "tools/mission/missionwriter.h"

#include <string>

namespace {

using namespace loopfixture;

// The heroine "kessa" at the origin and a loose sheet 2 x 2 held 3 above the floor in front of
// her until "dropCurtain" comes true.
std::string curtainMissionText() {
    missionwriter::SMission mission = heroineMission("drapes", 0.0f, 0.0f, 0.0f);
    missionwriter::CBlock lines = propBaseLines(8.0f, 3.0f, 12.0f);
    missionwriter::SCurtainProps props;
    props.size[0] = 2.0f;
    props.size[1] = 2.0f;
    props.cinchedTop = 0;
    props.hitFloor = 1;
    props.letGoEvent = "dropCurtain";
    missionwriter::curtainProps(lines, CCurtain::kVersion, props);
    missionwriter::addActor(mission, "CCurtain", "drape", lines);
    return missionwriter::missionText(mission);
}

class CurtainLoopTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        addColourTexture("SGLASS.RAW", 0x80FFFFFF);
        freeEventMission();
        text = curtainMissionText();
        // The text is kept in the fixture because the test compares the saved mission with it. The
        // sheet's lower edge is at 3 and it is 2 high, so its top row starts at 3 + 2 = 5, the
        // height checked until the release.
        loadMission(text);
        drape = castActor<CCurtain>(gMission.findActor("drape"));
        ASSERT_NE(drape, nullptr);
        drape->setup();
    }
    std::string text;
    CCurtain* drape = nullptr;
};

TEST_F(CurtainLoopTest, LetGoInTheLoopItFallsToTheFloorAndLiesStill) {
    const std::string block = "{ CCurtain \"drape\"";
    const std::string saved = missionSavedText();
    ASSERT_NE(saved.find(block), std::string::npos);
    // Both strings are compared from the curtain's block to their end. What stands before it, such
    // as the heroine's block, is left out of the comparison.
    EXPECT_EQ(saved.substr(saved.find(block)), text.substr(text.find(block)));

    int32_t releasedAt = -1;
    int32_t lyingAt = -1;
    float heightAtRelease = 0.0f;
    loadScript("wait(4.0)\nend\n");
    // The hook gets the name of a loop stage and the frame number. It sets the event in
    // "worldUpdate" and looks at the sheet in "cameras", so the release at frame 10 must show
    // within that same frame. It captures locals by reference, so the loop has to run inside this
    // test.
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate" && frame == 10) {
            gEventList->setPersistentEvent("dropCurtain", true);
        }
        if (name != "cameras") {
            return;
        }
        if (frame < 10) {
            EXPECT_EQ(drape->falling, 0) << frame;
            EXPECT_FLOAT_EQ(drape->vertices[0].worldPosition.y, 5.0f) << "held until let go, frame " << frame;
        }
        if (releasedAt < 0 && drape->falling != 0) {
            releasedAt = frame;
            heightAtRelease = drape->vertices[0].worldPosition.y;
        }
        if (lyingAt < 0 && drape->simulateMe == 0) {
            lyingAt = frame;
        }
    };
    gGame->gameLoop();

    EXPECT_EQ(releasedAt, 10);
    // The release frame may already have moved the sheet, so its height there is bounded by 5, not
    // required to equal it.
    EXPECT_LE(heightAtRelease, 5.0f);
    EXPECT_GT(lyingAt, releasedAt) << "it reaches the floor and stops";
    EXPECT_NEAR(drape->floorHeight, 0.1f, 1e-4f);
    for (int32_t i = 0; i < drape->vertexCount; ++i) {
        EXPECT_LE(drape->vertices[i].worldPosition.y, drape->floorHeight + 1e-5f) << i;
    }
}

}  // namespace
