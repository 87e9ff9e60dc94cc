// The game camera and the heroine in the training mission, driven by routes of their own: a running
// jump at the hall's north opening, and backing into the start room's corner.
#include "tests/core/game/TrainingFixture.h"

#include "Mini3DDefaults.h"
#include "core/world/portal.h"
#include "renderers/null/vyxnull.h"
#include "support/CMatrix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace layout = traininglayout;
using trainingplay::CRouteBuilder;

// What the heroine and the camera showed on one frame, after the camera was placed.
struct SCameraFrame {
    CVector position;
    bool inWorld = false;  // linked to rooms, so the set runs and draws her
    CVector head;
    float height = 0.0f;
    CVector eye;
    CVector ahead;  // the direction the eye looks along
    int32_t eyeRoom = -1;
};
std::vector<SCameraFrame> gCameraFrames;

void watchCamera(const char* const step) {
    trainingplay::watchTraining(step);
    if (std::strcmp(step, "drawing") != 0 || menuPage != 0 || gHeroes[0] == nullptr) {
        return;
    }
    CCharacter* const hero = castActor<CCharacter>(gHeroes[0]);
    const SGameCameraView& view = gCameraViews[0];
    SCameraFrame frame;
    frame.position = hero->position;
    frame.inWorld = hero->worldNode >= 0 && hero->roomCount > 0;
    hero->getEyePosition(frame.head);
    frame.height = hero->height;
    frame.eye = CVector{view.position[0], view.position[1], view.position[2]};
    CMatrix turn;
    turn.setAngles(CVector{view.angles[0], view.angles[1], view.angles[2]});
    turn.transform(frame.ahead, CVector{0.0f, 0.0f, 1.0f});
    frame.eyeRoom = gPortalSet.findRoom(frame.eye);
    gCameraFrames.push_back(frame);
}

std::string describe(const SCameraFrame& f) {
    char line[256];
    std::snprintf(line, sizeof line, "she stands at (%.2f, %.2f, %.2f), head (%.2f, %.2f, %.2f), eye (%.2f, %.2f, %.2f)",
                  f.position.x, f.position.y, f.position.z, f.head.x, f.head.y, f.head.z, f.eye.x, f.eye.y, f.eye.z);
    return line;
}

class TrainingCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(64, 48));
        run.begin(folder, false);
        gCameraFrames.clear();
    }
    void TearDown() override {
        run.end();
        screen.close();
        gCameraFrames.clear();
    }

    // Plays the training from its start with the route in place of its own.
    void play(const CRouteBuilder& route) {
        run.route = route;
        folder.write(std::string("data/") + trainingplay::kRouteFile,
                     vcrwriter::vcrBinary(vcrwriter::routeFrames(route.legs)));
        gCameraFrames.clear();
        trainingplay::gTrainingWatch = trainingplay::STrainingWatch();
        trainingplay::gTrainingWatch.frameLimit = route.length() + 10;
        setGameLoopStepObserver(watchCamera);
        gGame->startMission(layout::kMissionFile);
        setGameLoopStepObserver(nullptr);
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    trainingplay::CTrainingRun run;
};

// Rising against the wall over the opening, her posed arms reach through it and her box's centre
// leaves the rooms; she must stay in the world, come down and run on through the opening.
TEST_F(TrainingCameraTest, ARunningJumpAtTheHallsNorthOpeningLandsAndRunsOn) {
    const layout::SRoomPlace& passage = layout::kRooms[3];
    ASSERT_STREQ(passage.name, "tr_passage");
    for (const int32_t runUp : {20, 22, 24}) {
        // The training's way to the second box, the boxes broken, then a run-up and the jump.
        CRouteBuilder r;
        r.rest(10);
        r.run(110);
        r.strike(25);
        r.strike(25);
        r.run(20);
        r.strike(25);
        r.strike(25);
        r.run(runUp);
        r.jump(20);
        r.run(20);
        r.rest(20);
        play(r);
        const std::string what = "run-up of " + std::to_string(runUp) + " frames";

        ASSERT_FALSE(gCameraFrames.empty()) << what << "\n" << run.log();
        int32_t outOfWorld = 0;
        for (const SCameraFrame& f : gCameraFrames) {
            outOfWorld += f.inWorld ? 0 : 1;
        }
        EXPECT_EQ(outOfWorld, 0) << what << ": frames on which no room held her";
        const SCameraFrame& last = gCameraFrames.back();
        EXPECT_GT(last.position.z, passage.z0) << what << ": " << describe(last);
        EXPECT_NEAR(last.position.y, passage.floor, 0.1f) << what << ": " << describe(last);
        // The camera came along behind her.
        EXPECT_GT(last.eye.z, layout::kRooms[2].z1 - 12.0f) << what << ": " << describe(last);
    }
}

// Backed into a corner the eye stays in the room, out of her head, and looks at her.
TEST_F(TrainingCameraTest, BackedIntoACornerTheEyeStaysOutOfHerHead) {
    const struct {
        const char* what;
        int32_t turnFrames;  // turning before she backs off
    } cases[] = {
        {"backing straight to the south wall, then along it to the corner", 0},
        {"backing aslant into the corner", 11},
    };
    for (const auto& c : cases) {
        CRouteBuilder r;
        r.rest(10);
        if (c.turnFrames > 0) {
            r.legs.push_back({c.turnFrames, 0.0f, 1.0f, 0.0f, 0.0f, 0});
        }
        r.legs.push_back({40, -1.0f, 0.0f, 0.0f, 0.0f, 0});
        r.legs.push_back({60, -1.0f, 0.0f, 0.0f, -1.0f, 0});
        r.rest(30);
        play(r);

        ASSERT_FALSE(gCameraFrames.empty()) << c.what << "\n" << run.log();
        const SCameraFrame& last = gCameraFrames.back();
        const layout::SRoomPlace& start = layout::kRooms[0];
        EXPECT_LT(last.position.x - start.x0, 2.0f) << c.what << ": she reached the corner; " << describe(last);
        EXPECT_LT(last.position.z - start.z0, 2.0f) << c.what << ": she reached the corner; " << describe(last);
        int32_t behindWalls = 0;
        int32_t inHerHead = 0;
        int32_t lookingAway = 0;
        const SCameraFrame* nearest = &gCameraFrames.front();
        for (const SCameraFrame& f : gCameraFrames) {
            behindWalls += f.eyeRoom < 0 ? 1 : 0;
            const float toHead = (f.head - f.eye).length();
            inHerHead += toHead < f.height * 0.5f ? 1 : 0;
            lookingAway += dot(f.ahead, f.head - f.eye) > 0.0f ? 0 : 1;
            if (toHead < (nearest->head - nearest->eye).length()) {
                nearest = &f;
            }
        }
        EXPECT_EQ(behindWalls, 0) << c.what << ": frames with the eye outside the room";
        EXPECT_EQ(inHerHead, 0) << c.what << ": frames with the eye within half her height of her head; nearest: "
                                << describe(*nearest);
        EXPECT_EQ(lookingAway, 0) << c.what << ": frames with her head behind the eye";
    }
}

}  // namespace
