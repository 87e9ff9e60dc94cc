// Daemites in a generated hall: latching onto a soldier, pouncing across a gap, a cluster's death.
#include "tests/core/creatures/DaemiteFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/soldierwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using D = CDaemite;
constexpr float kFrame = 1.0f / 30.0f;

// The test host as a mission class, so the mission loader makes it from its block.
class SceneHost : public TestHost {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
};
SActorType SceneHost::actorType;
int32_t SceneHost::loadedVersion = 1;
const SActorTypeRegistrar registerSceneHost(SceneHost::actorType, "TestSceneHost", newActorOfClass<SceneHost>,
                                            &SceneHost::loadedVersion, 1, &CSoldier::actorType, sizeof(SceneHost));

// The hall: floor at 0 up to z 44, a gap 8 wide and 16 deep across it (z 44..52), and beyond the
// gap a ledge 2 up (z 52..100).
constexpr float kGapNear = 44.0f;
constexpr float kGapFar = 52.0f;
constexpr float kLedgeHeight = 2.0f;

levelwriter::SLevelDesc gapAndLedgeHall() {
    levelbuilder::SLevelPlan plan;
    plan.materials.resize(1);
    plan.cellSpacing = 4.0f;
    levelbuilder::SRoomPlan hall;
    hall.name = "hall";
    hall.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, 100.0f}};
    levelbuilder::SFloorPiece gap;
    gap.x0 = 0.0f;
    gap.x1 = 64.0f;
    gap.z0 = kGapNear;
    gap.z1 = kGapFar;
    gap.yAtZ0 = -16.0f;
    gap.yAtZ1 = -16.0f;
    hall.floor.push_back(gap);
    levelbuilder::SFloorPiece ledge;
    ledge.x0 = 0.0f;
    ledge.x1 = 64.0f;
    ledge.z0 = kGapFar;
    ledge.z1 = 100.0f;
    ledge.yAtZ0 = kLedgeHeight;
    ledge.yAtZ1 = kLedgeHeight;
    hall.floor.push_back(ledge);
    plan.rooms.push_back(hall);
    std::string error;
    levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
    EXPECT_EQ(error, "");
    return level;
}

class DaemiteSceneTest : public DaemiteFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        DaemiteFixture::TearDown();
    }

    // The mission: the daemite "Daemite", the pounce model "Pouncer", the soldier "Grunt" and the
    // cluster "Cluster", loaded into the hall.
    void loadScene() {
        missionwriter::SMission mission = creaturescene::everyClassMission("hall");
        const auto addDaemite = [&](const char* const name, const char* const model) {
            missionwriter::CBlock lines;
            missionwriter::defaultEnemyLines(lines);
            missionwriter::SDaemiteProps props;
            props.modelName = model;
            missionwriter::daemiteProps(lines, D::kVersion, props);
            missionwriter::addActor(mission, "CDaemite", name, lines);
        };
        addDaemite("Daemite", "daemite.dfm");
        addDaemite("Pouncer", "daemite2.dfm");
        missionwriter::CBlock soldierLines;
        missionwriter::defaultEnemyLines(soldierLines);
        missionwriter::soldierProps(soldierLines, CSoldier::kVersion, missionwriter::SSoldierProps{});
        missionwriter::addActor(mission, "TestSceneHost", "Grunt", soldierLines);
        missionwriter::CBlock clusterLines;
        missionwriter::defaultEnemyLines(clusterLines);
        missionwriter::daemiteClusterProps(clusterLines, missionwriter::SDaemiteClusterProps{});
        missionwriter::addActor(mission, "CDaemiteCluster", "Cluster", clusterLines);
        creaturescene::loadMission(mission);
        loadLevel(gapAndLedgeHall());
        addColourTexture("white", 0xFFFFFFFF);
    }
    // The mission's actor of the class and name, set up at the point facing the yaw and in the world.
    template <class T>
    T& inScene(const char* const name, const CVector& at, const float yaw = 0.0f) {
        T* const actor = creaturescene::setUpMissionActor<T>(name, at, yaw);
        EXPECT_NE(actor, nullptr) << name;
        actor->linkIntoWorld();
        return *actor;
    }
    // The heroine's stand-in on the ledge beyond the gap.
    TestVictim& heroine(const CVector& at = {32.0f, kLedgeHeight, 80.0f}) {
        TestVictim& her = hero(at);
        her.groundHeight = at.y;
        return her;
    }
    // A frame: the host holds his pose, then the daemite steps.
    static void step(CDaemite& d, TestHost& h) {
        h.motion.updatePose();
        d.process(kFrame);
    }
};

// Nothing scripted: it picks the soldier over the heroine, latch-jumps onto him, approaches,
// slides down his throat losing its parts head first, waits unseen in his belly, bursts out
// through his head and rides in it.
TEST_F(DaemiteSceneTest, ItLatchesOntoTheSoldierAndEndsRidingInHisHead) {
    loadScene();
    // The soldier 12 ahead and a little to the side (7 degrees): too far off for a bite, near
    // enough for the latch jump.
    SceneHost& h = inScene<SceneHost>("Grunt", CVector{33.5f, 0.0f, 24.0f}, kPi);
    CDaemite& d = inScene<CDaemite>("Daemite", CVector{32.0f, 0.0f, 12.0f});
    TestVictim& her = heroine();

    std::vector<int32_t> visited;
    std::vector<size_t> hiddenBySlideFrame;
    bool unseenInBelly = false;
    bool headFirst = true;
    bool passesThroughHim = true;
    int32_t before = d.currentState();
    for (int32_t frame = 0; frame < 900 && d.ridingInside == 0; ++frame) {
        step(d, h);
        const int32_t state = d.currentState();
        if (visited.empty() || visited.back() != state) {
            visited.push_back(state);
        }
        // From the frame after it latched on.
        const auto onHim = [](const int32_t s) { return s >= D::kStateApproachFront && s <= D::kStateSlide; };
        if (onHim(state) && onHim(before)) {
            passesThroughHim = passesThroughHim && d.ghostCollision == 1;
        }
        before = state;
        if (state == D::kStateSlide) {
            hiddenBySlideFrame.push_back(missingParts(d).size());
            headFirst = headFirst && (d.hasPart(D::kPartTail6) || !d.hasPart(D::kPartHead1));
        }
        if (state == D::kStateBelly) {
            unseenInBelly = d.render() == 0 && missingParts(d).size() == static_cast<size_t>(D::kPartCount);
        }
        if (h.whoIsControllingMe == nullptr && d.host.get() == nullptr && state >= D::kStateApproachFront &&
            state <= D::kStateBelly) {
            ADD_FAILURE() << "an infesting state without the host";
            break;
        }
    }
    const auto order = [&](const int32_t state) {
        return std::find(visited.begin(), visited.end(), state) - visited.begin();
    };
    ASSERT_LT(order(D::kStateLatchJump), static_cast<long>(visited.size())) << "it never latch-jumped";
    EXPECT_LT(order(D::kStateLatchStart), order(D::kStateLatchJump));
    EXPECT_LT(order(D::kStateLatchJump), order(D::kStateApproachFront)) << "in front of the soldier";
    EXPECT_LT(order(D::kStateApproachFront), order(D::kStateApproachFinal));
    EXPECT_LT(order(D::kStateApproachFinal), order(D::kStateSlide));
    EXPECT_LT(order(D::kStateSlide), order(D::kStateBelly));
    EXPECT_LT(order(D::kStateBelly), order(D::kStateHeadBurst));
    EXPECT_EQ(order(D::kStateApproachBehind), static_cast<long>(visited.size())) << "never from behind";
    ASSERT_EQ(d.ridingInside, 1) << ::testing::PrintToString(visited) << "\n" << debugText();

    // The slide hides more and more parts, the head before the tail's tip.
    ASSERT_FALSE(hiddenBySlideFrame.empty());
    EXPECT_TRUE(std::is_sorted(hiddenBySlideFrame.begin(), hiddenBySlideFrame.end()));
    EXPECT_GT(std::set<size_t>(hiddenBySlideFrame.begin(), hiddenBySlideFrame.end()).size(), 2u)
        << "parts go by phase, not at once";
    EXPECT_TRUE(headFirst);
    EXPECT_TRUE(passesThroughHim) << "on the host it passes through him";
    EXPECT_TRUE(unseenInBelly) << "every part hidden and nothing drawn in the belly";

    // The asking went latch, final approach, slide, belly (riding along while it waits), burst, ride.
    std::vector<int32_t> firstAsked;
    for (const int32_t kind : h.kinds) {
        if (std::find(firstAsked.begin(), firstAsked.end(), kind) == firstAsked.end()) {
            firstAsked.push_back(kind);
        }
    }
    EXPECT_EQ(firstAsked, (std::vector<int32_t>{0, 1, 2, 3, 5, 4}));

    for (int32_t frame = 0; frame < 10; ++frame) {
        step(d, h);
    }
    EXPECT_EQ(h.whoIsControllingMe, &d);
    EXPECT_EQ(d.host.get(), &h);
    EXPECT_TRUE(d.hasPart(D::kPartHead1));
    EXPECT_TRUE(d.hasPart(D::kPartJaw));
    EXPECT_FALSE(d.hasPart(D::kPartTorso1));
    CVector ownHead;
    d.motion.getBoneOrigin(ownHead, d.classBone[D::kBoneHead]);
    CVector hostHead;
    h.motion.getBoneOrigin(hostHead, h.motion.getSkeletonPtr()->findBone("Bip01 Head", 0));
    EXPECT_NEAR((ownHead - hostHead).length(), 0.0f, 1e-3f) << "its head sits on his";
    EXPECT_FLOAT_EQ(d.position.x, h.position.x);
    EXPECT_FLOAT_EQ(d.position.z, h.position.z);
    EXPECT_TRUE(her.blows.empty());
}

// The script's "infestVictim" with TRUE starts at the head burst: no approach, no slide, no wait.
TEST_F(DaemiteSceneTest, TheScriptWithTrueBurstsOutOfTheHeadAtOnce) {
    loadScene();
    SceneHost& h = inScene<SceneHost>("Grunt", CVector{20.0f, 0.0f, 30.0f});
    CDaemite& d = inScene<CDaemite>("Daemite", CVector{40.0f, 0.0f, 10.0f});
    heroine();
    ASSERT_EQ(gEventList->runCommands("infestVictim(Daemite, Grunt, TRUE)"), 1);
    EXPECT_EQ(d.currentState(), D::kStateHeadBurst);
    EXPECT_EQ(d.fromHead, 1);
    std::vector<int32_t> visited;
    for (int32_t frame = 0; frame < 30; ++frame) {
        step(d, h);
        visited.push_back(d.currentState());
    }
    for (const int32_t state : visited) {
        EXPECT_FALSE(state >= D::kStateApproachFront && state <= D::kStateBelly) << state;
    }
    EXPECT_EQ(d.ridingInside, 1);
    EXPECT_EQ(h.whoIsControllingMe, &d);
    EXPECT_EQ(h.kinds.front(), 0);
    EXPECT_EQ(std::count(h.kinds.begin(), h.kinds.end(), 2), 0) << "no slide asked for";
    EXPECT_EQ(std::count(h.kinds.begin(), h.kinds.end(), 3), 0) << "no belly wait asked for";
    EXPECT_EQ(h.kinds.back(), 5);
    EXPECT_FLOAT_EQ(d.position.x, h.position.x);
    EXPECT_FLOAT_EQ(d.position.z, h.position.z);
}

// The pounce model leaps from the floor over the gap onto the ledge where the heroine stands; it
// never drops into the gap.
TEST_F(DaemiteSceneTest, TheSecondModelPouncesAcrossTheGapOntoTheLedge) {
    loadScene();
    // She is 22 away: beyond the bite, within a leap's reach.
    CDaemite& d = inScene<CDaemite>("Pouncer", CVector{32.0f, 0.0f, 40.0f});
    TestVictim& her = heroine(CVector{32.0f, kLedgeHeight, 62.0f});
    bool pounced = false;
    bool flewOverTheGap = false;
    float lowest = d.position.y;
    for (int32_t frame = 0; frame < 300; ++frame) {
        d.process(kFrame);
        const int32_t state = d.currentState();
        pounced = pounced || state == D::kStatePounce || state == D::kStatePounceFlight;
        EXPECT_NE(state, D::kStateLatchJump) << "only the plain model latch-jumps";
        if (d.position.z > kGapNear && d.position.z < kGapFar) {
            flewOverTheGap = flewOverTheGap || d.position.y > kLedgeHeight;
        }
        lowest = std::min(lowest, d.position.y);
        if (d.position.z > kGapFar && d.onGround != 0 && d.moveMode() != 3) {
            break;
        }
    }
    EXPECT_TRUE(pounced);
    EXPECT_TRUE(flewOverTheGap) << "over the gap above the ledge's height";
    EXPECT_GT(lowest, -0.5f) << "it never fell into the gap";
    EXPECT_GT(d.position.z, kGapFar) << "it landed beyond the gap";
    EXPECT_NEAR(d.position.y, kLedgeHeight, 0.5f) << "on the ledge";
    EXPECT_EQ(d.victimInfo.victim, &her);
}

// Melee spheres strike the cluster until its thirteen aim parts are gone; it lives on until the
// next aim-point request finds none, and then it is dying.
TEST_F(DaemiteSceneTest, AClusterStruckUntilItsAimPartsAreGoneDiesAtTheNextAimRequest) {
    loadScene();
    CDaemiteCluster& c = inScene<CDaemiteCluster>("Cluster", CVector{32.0f, 0.0f, 20.0f});
    CVector points[kMaxCreatureTargetPoints];
    ASSERT_EQ(c.getTargetPoints(points), CDaemiteCluster::kAimPartCount);
    const float whole = c.hitPoints;
    ASSERT_GT(whole, 0.0f);
    const auto aimPartsLeft = [&]() {
        int32_t left = 0;
        for (const char* const name : {"a_head1", "a_torso", "b_head1", "b_torso", "c_head1", "c_torso", "d_head1",
                                       "e_head1", "f_head1", "g_head1", "h_head1", "i_head1", "j_head1"}) {
            left += c.motion.getPartStatus(c.motion.getModelPtr()->findPart(name, 1)) ? 1 : 0;
        }
        return left;
    };
    int32_t strikes = 0;
    while (aimPartsLeft() > 0 && strikes < 2000) {
        CCollisionInfo query;
        query.setSphere(c.position + CVector{0.0f, 1.0f, 0.0f}, 3.0f);
        query.purpose = kPurposeDamage;
        SDamageInfo blow;
        blow.damageType = kDamageBlade;
        blow.amount = 50.0f;
        blow.severChance = 1.0f;
        blow.direction = CVector{0.0f, 1.0f, -1.0f};
        EXPECT_EQ(gSet->damageActors(query, blow), 1) << "every sphere reaches it";
        ++strikes;
        c.process(kFrame);
        EXPECT_EQ(c.deathState(), 0) << "alive until it is asked for its aim points";
        EXPECT_FLOAT_EQ(c.hitPoints, whole) << "blows never lower its hit points";
    }
    ASSERT_EQ(aimPartsLeft(), 0);
    EXPECT_EQ(c.deathState(), 0);
    EXPECT_EQ(c.getTargetPoints(points), 0);
    EXPECT_EQ(c.deathState(), 1);
    EXPECT_FLOAT_EQ(c.hitPoints, 0.0f);
    c.process(kFrame);
    EXPECT_EQ(c.deathState(), 1) << "dying for good";
}

}  // namespace
