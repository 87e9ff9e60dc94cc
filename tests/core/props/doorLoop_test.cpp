// A swinging door in one generated mission, stepped by the game loop on the null back end: the
// heroine walks into its locked side, a pacer opens it from the other side and holds it open while
// alive, the heroine walks through, and the door closes by itself once the pacer is dead.
#include "tests/core/props/DoorPacer.h"
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropMission.h"
#include "TestMissionActors.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/props/door.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/models/modelwriter.h"

#include <cmath>
#include <vector>

namespace {

using namespace loopfixture;

// The heroine walks at the constant the pacer header supplies, so changing kDoorPace shifts her
// frame timings too.
constexpr float kPace = kDoorPace;
constexpr float kStepSeconds = 1.0f / 30.0f;

// The heroine "kessa" in front of a door at (32, 0, 40) that opens only from behind (z below 40),
// and the pacer behind it.
std::string doorMissionText() {
    // She starts 4.5 units in front of the door's plane at z 40, at an x beyond the hinge at 32,
    // so walking straight toward lower z brings her to the leaf and not past its hinge side.
    missionwriter::SMission mission = heroineMission("doors", 34.0f, 0.0f, 44.5f);
    missionwriter::CBlock door = propBaseLines(32.0f, 0.0f, 40.0f);
    missionwriter::SDoorProps props;
    props.modelName = "door.smf";
    props.origPos[0] = 32.0f;
    props.origPos[2] = 40.0f;
    // The value 2 admits only a character at or below the door's plane, which makes the heroine's
    // side at z 44.5 the locked one.
    props.allowedSides = 2;
    // Half a second is fifteen frames of a thirtieth. The frame limits in the test below are built
    // on this wait.
    props.autoClose = 0.5f;
    props.openSound = "door-open.wav";
    props.openEvent = "none";
    props.closeEvent = "none";
    missionwriter::doorProps(door, CDoor::kVersion, props);
    // The door has to be added before the pacer, because the test cuts the door's block out of the
    // text as everything up to the pacer's class.
    missionwriter::addActor(mission, "CDoor", "door", door);
    missionwriter::CBlock pacer = propBaseLines(34.0f, 0.0f, 35.0f);
    missionwriter::characterProps(pacer, CCharacter::actorType.currentVersion, {});
    missionwriter::addActor(mission, "TestDoorPacer", "pacer", pacer);
    return missionwriter::missionText(mission);
}

class DoorLoopTest : public LoopFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, then the texture and the model file, since both must exist
        // by the time the mission's actors are loaded and set up. The door asks for "door.smf"
        // while the file written is the binary "door.smb".
        LoopFixture::SetUp();
        addColourTexture("white", 0xFFFFFFFF);
        folder.write("models/door.smb", modelwriter::smbBinary(doorLeafModel()));
        freeEventMission();
        text = doorMissionText();
        loadMission(text);
        // Runs setup on the loaded actors by following the mission's linked list, leaving out the
        // one held in gHeroes[0].
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    std::string text;
};

// The hook drives a timeline by frame number: the heroine pushes at the locked side until frame
// 20, the pacer is then sent to the door, he dies at frame 80, and she comes back at frame 110.
// The hook only records, and the expectations run after the loop has ended.
TEST_F(DoorLoopTest, LockedSideHeldOpenWhileAliveAndClosedOnceDead) {
    const std::string firstProp = "{ CDoor \"door\"";
    ASSERT_NE(text.find(firstProp), std::string::npos);
    const std::string saved = missionSavedText();
    ASSERT_NE(saved.find(firstProp), std::string::npos);
    const std::string nextClass = "{ TestDoorPacer";
    EXPECT_EQ(saved.substr(saved.find(firstProp), saved.find(nextClass) - saved.find(firstProp)),
              text.substr(text.find(firstProp), text.find(nextClass) - text.find(firstProp)))
        << "the door's block comes back as written";

    CDoor* const door = castActor<CDoor>(gMission.findActor("door"));
    TestDoorPacer* const pacer = castActor<TestDoorPacer>(gMission.findActor("pacer"));
    CCharacter* const heroine = kessa();
    ASSERT_TRUE(door != nullptr && pacer != nullptr && heroine != nullptr);

    // Per frame, from frame 1.
    std::vector<int32_t> states(1, -1);
    // Entry 0 is a filler, so that a frame number can be used directly as the index.
    std::vector<float> params(1, 0.0f);
    std::string lockedMessage;
    float heroineNearestWhileLocked = 100.0f;
    int32_t openedAt = -1;
    int32_t closingAt = -1;
    int32_t reopenedAt = -1;
    // The heroine walks into the locked side, backs off, and comes back once the door is unlocked.
    constexpr int32_t kHeroineBacksOff = 20;
    constexpr int32_t kHeroineReturns = 110;
    // Death comes thirty frames before the heroine returns, which leaves the door room to wait out
    // autoClose and shut before she reaches it.
    constexpr int32_t kPacerDies = 80;
    // Six seconds is 180 frames of a thirtieth, enough for the more than 170 recorded entries the
    // test asks for.
    loadScript("wait(6.0)\nend\n");
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name != "worldUpdate") {
            return;
        }
        // She moves toward lower z before frame 20, backs away at 0.5 a frame for frames 20 to 39
        // (up to 10 units), stands still until 109, and walks in again from 110.
        const float pace = frame < kHeroineBacksOff || frame >= kHeroineReturns ? -kPace
                           : frame < kHeroineBacksOff + 20                       ? 0.5f
                                                                                 : 0.0f;
        if (pace != 0.0f) {
            // A door judges a movement query by the actor being processed, so the heroine is named
            // for the length of her move and cleared straight after.
            gProcessingActor = heroine;
            CVector move = {0.0f, 0.0f, pace};
            heroine->moveWithCollision(&move);
            gProcessingActor = nullptr;
        }
        if (frame < kHeroineBacksOff) {
            heroineNearestWhileLocked = std::min(heroineNearestWhileLocked, heroine->position.z);
            if (gGame->messageTime > 0.0f) {
                lockedMessage = gGame->messageText;
            }
        }
        if (frame == kHeroineBacksOff) {
            // The goal lies half a unit short of the plane, so the pacer reaches the door from
            // behind without having to cross to the heroine's side.
            pacer->goalZ = 39.5f;
        }
        if (frame == kPacerDies) {
            // A death state of 2 is the one that no longer holds a door open; 1 still does.
            pacer->death = 2;
        }
        if (frame >= static_cast<int32_t>(states.size())) {
            states.resize(static_cast<size_t>(frame) + 1, -1);
            params.resize(static_cast<size_t>(frame) + 1, 0.0f);
        }
        // Recorded after the heroine's move, so a state her push has just changed shows up under
        // the same frame.
        states[static_cast<size_t>(frame)] = door->doorState;
        params[static_cast<size_t>(frame)] = door->param;
        if (openedAt < 0 && door->doorState == kDoorOpen) {
            openedAt = frame;
        }
        if (closingAt < 0 && door->doorState == kDoorClosing) {
            closingAt = frame;
        }
        if (reopenedAt < 0 && frame >= kHeroineReturns && door->doorState == kDoorOpening) {
            reopenedAt = frame;
        }
    };
    gGame->gameLoop();

    ASSERT_GT(states.size(), 170u);
    EXPECT_EQ(lockedMessage, "The door is locked.") << "the heroine is told on the locked side";
    EXPECT_GT(heroineNearestWhileLocked, 40.5f) << "and the door stops her";
    EXPECT_EQ(states[kHeroineBacksOff], kDoorClosed);
    // Asserted rather than expected, because the checks below index openedAt - 1 and openedAt - 2.
    ASSERT_GT(openedAt, kHeroineBacksOff) << "the pacer opened it from behind";
    // Opening takes a quarter second: a thirtieth of a second adds 1 / 7.5 to param.
    EXPECT_EQ(params[static_cast<size_t>(openedAt)], 1.0f);
    // Seven steps of 0.1333 reach 0.933 and the eighth is cut off at 1.0. The last full step is
    // therefore the one between the two frames before opening.
    EXPECT_GT(params[static_cast<size_t>(openedAt) - 1], 0.8f);
    EXPECT_NEAR(params[static_cast<size_t>(openedAt) - 1] - params[static_cast<size_t>(openedAt) - 2],
                kStepSeconds / 0.25f, 1e-4f);
    EXPECT_EQ(door->allowedSides, 3) << "unlocked once open";
    // The door must have stood open for longer than its fifteen-frame wait before the pacer dies;
    // otherwise the loop below would pass without anyone holding it.
    ASSERT_LT(openedAt + 15, kPacerDies);
    for (int32_t frame = openedAt; frame <= kPacerDies; ++frame) {
        EXPECT_EQ(states[static_cast<size_t>(frame)], kDoorOpen) << "held open by the living pacer at " << frame;
    }
    EXPECT_GT(closingAt, kPacerDies) << "closes once the pacer is dead";
    // A wait restarted just before the death needs fifteen more frames, and two are allowed on
    // top.
    EXPECT_LE(closingAt, kPacerDies + 17);
    EXPECT_EQ(states[kHeroineReturns], kDoorClosed);
    EXPECT_GT(reopenedAt, kHeroineReturns) << "the heroine opens it from the front once unlocked";
    EXPECT_LT(heroine->position.z, 38.0f) << "and walks through";
}

}  // namespace
