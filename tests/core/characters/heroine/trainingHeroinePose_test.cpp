// The heroine drawn in play follows her motions: after she has run a while on the recorded route,
// her hand has left its rest place and the skinned mesh the renderer is given differs from the
// mesh in its rest pose.
#include "tests/core/game/TrainingFixture.h"

#include "Mini3DDefaults.h"
#include "engine/boneSkinning.h"
#include "renderers/null/vyxnull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sampled while she runs up the first corridor (the route rests 10 frames, then runs 110).
constexpr int32_t kSampleFrame = 70;

struct SPoseSample {
    bool taken = false;
    std::string motionName;
    float frame = -1.0f;
    CVector hand = {0.0f, 0.0f, 0.0f};
    CVector handAtRest = {0.0f, 0.0f, 0.0f};
    float largestVertexMove = 0.0f;
    float armTurnLength = 0.0f;  // of the upper arm's rotation, a unit quaternion when decoded
};
SPoseSample gSample;

float distance(const CVector& a, const CVector& b) {
    return (a - b).length();
}

void samplePose() {
    CCharacter* const hero = static_cast<CCharacter*>(gHeroes[0]);
    if (hero == nullptr || !hero->hasModel()) {
        return;
    }
    CDeformableModelInstance& instance = hero->motion;
    const SMotion* const current = instance.getCurrentMotion();
    gSample.taken = true;
    gSample.motionName = current != nullptr ? current->name : "";
    gSample.frame = instance.curFrameNumber;
    const int32_t hand = instance.getSkeletonPtr()->findBone("Bip01 R Hand", 1);
    const SQuat arm = instance.getBoneRotation(instance.getSkeletonPtr()->findBone("Bip01 R UpperArm", 1));
    gSample.armTurnLength = std::sqrt(arm.w * arm.w + arm.x * arm.x + arm.y * arm.y + arm.z * arm.z);
    instance.getBoneAbsolutePosition(gSample.hand, hand);

    // The mesh as drawn now against the same mesh in the rest pose.
    CDeformableModel* const model = instance.getModelPtr();
    instance.updateBoneMatrices();
    std::vector<SXform> drawn(instance.boneMatrices, instance.boneMatrices + instance.boneCount);
    std::vector<SPoseBone> saved(static_cast<size_t>(instance.boneCount));
    instance.savePose(saved.data());
    instance.setBindPose(-1);
    instance.getBoneAbsolutePosition(gSample.handAtRest, hand);
    instance.updateBoneMatrices();
    std::vector<SXform> rest(instance.boneMatrices, instance.boneMatrices + instance.boneCount);
    instance.restorePose(saved.data());
    for (int32_t k = 0; k < model->bonePacketCount; ++k) {
        const CBonePacket& packet = model->bonePackets[k];
        if (packet.vertexType != kPacketBone) {
            continue;
        }
        for (int32_t v = 0; v < packet.vertexCount; ++v) {
            SVertexBone vertex;
            std::memcpy(&vertex, packet.vertices + static_cast<size_t>(v) * sizeof vertex, sizeof vertex);
            SVertex a;
            SVertex b;
            skinBoneVertex(vertex, reinterpret_cast<const float*>(drawn.data()), a);
            skinBoneVertex(vertex, reinterpret_cast<const float*>(rest.data()), b);
            const float moved = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            gSample.largestVertexMove = std::max(gSample.largestVertexMove, moved);
        }
    }
}

void watchPose(const char* const step) {
    trainingplay::watchTraining(step);
    if (std::strcmp(step, "drawing") == 0 && !gSample.taken && trainingplay::gTrainingWatch.frames == kSampleFrame) {
        samplePose();
    }
}

class TrainingHeroinePoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(64, 48));
        run.begin(folder, false);
        gSample = SPoseSample();
    }
    void TearDown() override {
        run.end();
        screen.close();
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    trainingplay::CTrainingRun run;
};

TEST_F(TrainingHeroinePoseTest, WhileSheRunsHerHandAndHerDrawnMeshLeaveTheRestPose) {
    trainingplay::gTrainingWatch = trainingplay::STrainingWatch();
    trainingplay::gTrainingWatch.frameLimit = kSampleFrame + 5;
    setGameLoopStepObserver(watchPose);
    gGame->startMission(traininglayout::kMissionFile);
    setGameLoopStepObserver(nullptr);

    ASSERT_TRUE(gSample.taken) << run.log();
    const std::string what = "motion '" + gSample.motionName + "' at frame " + std::to_string(gSample.frame);
    EXPECT_NEAR(gSample.armTurnLength, 1.0f, 0.05f) << "the arm's rotation keys decode to no turn, " << what;
    // Her run swings the arms down from the straight-out rest pose.
    EXPECT_GT(distance(gSample.hand, gSample.handAtRest), 1.0f)
        << "the hand stands where it rests, " << what << ": hand (" << gSample.hand.x << ", " << gSample.hand.y << ", "
        << gSample.hand.z << ")";
    EXPECT_GT(gSample.largestVertexMove, 1.0f) << "the drawn mesh is the rest mesh, " << what;
}

}  // namespace
