// Breakables in one generated mission run by the real game loop: a crate broken by its event
// condition and an explosive barrel whose blast reaches a target beside it.
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropMission.h"
#include "tests/core/props/PropModels.h"
#include "TestMissionActors.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/props/breakable.h"
#include "tools/mission/breakablewriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/models/modelwriter.h"

#include <algorithm>
#include <string>

namespace {

using propmodels::movedBox;

using namespace loopfixture;

// Compared with the damage type of each hit recorded on the target. The shot fired at the barrel
// has type 101, so a stray shot can't pass for the blast.
constexpr int32_t kBlastDamage = 111;

// Builds the mission text for the three props and actors. The names given to addActor are the ones
// the test later passes to findActor, so they must change together.
std::string sceneMissionText() {
    missionwriter::SMission mission = heroineMission("breakables", 0.0f, 0.0f, 0.0f);

    missionwriter::CBlock crate = propBaseLines(4.0f, 2.0f, 8.0f);
    missionwriter::SBreakableProps crateProps;
    crateProps.modelName = "brk_scene.smf";
    crateProps.groundType = GROUND_WOOD;
    crateProps.canBreak = 1;
    // breakEvent is a condition the crate waits for, while brokeEvent is command text it runs once
    // broken. Here that text raises "crateDown", which the test then looks for.
    crateProps.breakEvent = "smashCrate";
    crateProps.brokeEvent = "crateDown";
    missionwriter::breakableProps(crate, CBreakable::kVersion, crateProps);
    missionwriter::addActor(mission, "CBreakable", "crate", crate);

    missionwriter::CBlock barrel = propBaseLines(-6.0f, 2.0f, 10.0f);
    missionwriter::SBreakableProps barrelProps;
    barrelProps.modelName = "brk_scene.smf";
    barrelProps.groundType = GROUND_METAL;
    barrelProps.canBreak = 1;
    // Five hit points are fewer than the 10 damage of the single shot, so that one hit sets the
    // barrel off.
    barrelProps.hitPoints = 5.0f;
    barrelProps.explosiveForce = 12.0f;
    missionwriter::breakableProps(barrel, CBreakable::kVersion, barrelProps);
    missionwriter::addActor(mission, "CBreakable", "barrel", barrel);

    // The target stands 5 units from the barrel along z, well within its explosive force of 12.
    // Moving either one further apart than that would leave the blast nothing to reach.
    missionwriter::CBlock target = propBaseLines(-6.0f, 0.0f, 15.0f);
    missionwriter::characterProps(target, CCharacter::actorType.currentVersion, {});
    missionwriter::addActor(mission, "TestWalker", "target", target);
    return missionwriter::missionText(mission);
}

class BreakableSceneTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        addColourTexture("white", 0xFFFFFFFF);
        modelwriter::SModelDesc crate;
        crate.parts.push_back({"crate_intact", 1, movedBox(2.0f, {0.0f, 0.0f, 0.0f})});
        crate.parts.push_back({"crate_broken", 1, movedBox(1.0f, {0.0f, 0.0f, 0.0f})});
        crate.parts.push_back({"plank", 1, movedBox(0.5f, {-1.5f, 0.0f, 0.0f})});
        crate.parts.push_back({"plank", 1, movedBox(0.5f, {1.5f, 0.0f, 0.0f})});
        // Both props name this model, so it has to be written before the mission is loaded.
        folder.write("models/brk_scene.smb", modelwriter::smbBinary(crate));
        freeEventMission();
        loadMission(sceneMissionText());
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
};

TEST_F(BreakableSceneTest, TheCrateBreaksOnItsEventAndTheBarrelsBlastReachesTheTarget) {
    CBreakable* const crate = castActor<CBreakable>(gMission.findActor("crate"));
    CBreakable* const barrel = castActor<CBreakable>(gMission.findActor("barrel"));
    TestWalker* const target = castActor<TestWalker>(gMission.findActor("target"));
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(target, nullptr);
    // The two planks are the loose pieces. The later count of 4 chunks rests on this: two planks
    // from each of two props.
    ASSERT_EQ(crate->pieceCount, 2);

    bool crateDownSeen = false;
    int32_t chunksAfterBreak = 0;
    loadScript("wait(0.4)\nend\n");
    // The hook captures the locals by reference, so it may run only while this test body is
    // active. It acts on the "worldUpdate" step and ignores the others.
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name != "worldUpdate") {
            return;
        }
        if (frame == 2) {
            gEventList->raiseEvent("smashCrate");
            SDamageInfo shot;
            shot.damageType = 101;
            shot.amount = 10.0f;
            shot.direction = {0.0f, 0.0f, 5.0f};
            barrel->takeDamage(shot);
        }
        // Both results are gathered frame by frame, because chunks and raised events may be gone
        // by the time the loop ends. The highest count and any single sighting are kept.
        chunksAfterBreak = std::max(chunksAfterBreak, CFire::chunkCount);
        crateDownSeen = crateDownSeen || gEventList->testCondition("crateDown");
    };
    gGame->gameLoop();

    EXPECT_EQ(crate->hitPoints, 0.0f) << "the event condition broke the crate";
    EXPECT_EQ(crate->currentPart(), crate->brokenPart);
    EXPECT_TRUE(crateDownSeen) << "its command text ran";
    EXPECT_GE(chunksAfterBreak, 4) << "both props threw their planks";
    EXPECT_EQ(barrel->hitPoints, 0.0f);
    bool blasted = false;
    for (const SDamageInfo& d : target->damage) {
        blasted = blasted || (d.damageType == kBlastDamage && d.amount > 0.0f);
    }
    EXPECT_TRUE(blasted) << "the barrel's blast damaged the target";
}

}  // namespace
