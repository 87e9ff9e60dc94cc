// A soldier of a generated mission patrols, chases, fires, picks up a gun, throws and flees.
#include "tests/core/creatures/soldier/SoldierGoalsFixture.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/soldierwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using S = CSoldier;

constexpr float kFrame = 1.0f / 30.0f;
// The soldier rig's pick-up, which raises the pick-up signal once the hand is down.
constexpr int32_t kPickUpState = 180;

// Two soldiers, A and B, and a heroine stand-in in a mission over two rooms of path cells; the
// soldiers patrol "pt*" (one point in each room). Each frame every actor runs its process, then
// each soldier its goal, destination and steering; the rig has no transitions, so a soldier jumps
// into the state it asks for. The rig's hand is taken to hold the gun along the soldier's facing.
class SoldierGoalsSceneTest : public SoldierGoalsFixture {
protected:
    void SetUp() override {
        SoldierGoalsFixture::SetUp();
        writeSoldierModel("soldier", creaturerig::soldierRig());
        ASSERT_TRUE(writePlayableSamples(folder, {"soldier-alert-a-01", "soldier-hurtresponse-a-01",
                                                  "soldier-panicresponse-a-01", "soldier-panic-a-01"}));
        loadSampleTable("samplelist.txt");
        addColourTexture("white", 0xFFFFFFFF);
        *gEventList = CEventList();
    }
    void TearDown() override {
        gMission.freeMemory();
        *gEventList = CEventList();
        SoldierGoalsFixture::TearDown();
    }

    void load() {
        levelwriter::SPathLevelOptions options;
        options.grid.rooms = 2;
        loadLevel(levelwriter::generatePathLevel(options));
        addColourTexture("white", 0xFFFFFFFF);
        missionwriter::SMission mission;
        mission.sets = {"grid"};
        for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
            const SActorType* const type = gActorRegistry.getType(i);
            mission.classes.emplace_back(type->name, type->currentVersion);
        }
        for (const char* const name : {"A", "B"}) {
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
            missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, {});
            missionwriter::SEnemyProps enemy;
            enemy.patrolNamePattern = "pt*";
            missionwriter::enemyProps(lines, CEnemy::kVersion, enemy);
            missionwriter::soldierProps(lines, CSoldier::kVersion, missionwriter::SSoldierProps{});
            missionwriter::addActor(mission, "CSoldier", name, lines);
        }
        missionwriter::CBlock heroine;
        missionwriter::baseProps(heroine, kActorVersion, missionwriter::SBaseProps{});
        missionwriter::characterProps(heroine, CCharacter::actorType.currentVersion, {});
        missionwriter::addActor(mission, "TestWalker", "Heroine", heroine);
        const std::string text = missionwriter::missionText(mission);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);


        a = castActor<CSoldier>(gMission.findActor("A"));
        b = castActor<CSoldier>(gMission.findActor("B"));
        her = castActor<TestWalker>(gMission.findActor("Heroine"));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(her, nullptr);
        stand(*a, CVector{24.0f, 0.0f, 24.0f});
        stand(*b, CVector{40.0f, 0.0f, 24.0f});
        moveTo(*her, CVector{24.0f, 0.0f, 400.0f}, CVector{0.0f, kPi, 0.0f});
        her->onGround = 1;
        gunA = &arm(*a, 2);
        gunB = &arm(*b, 2);
    }
    static void stand(CSoldier& s, const CVector& at) {
        s.unlinkFromWorld();
        s.setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        s.setup();
        s.linkIntoWorld();
        findBones(s);
        s.soldierType = 1;
        s.perception = 1.0f;
        s.awareness = 1.0f;
        s.motion.updatePose();
        s.updateBoundingBox();
    }
    void step() {
        her->process(kFrame);
        for (CSoldier* const s : {a, b}) {
            s->process(kFrame);
            if (s->deathState() != 0) {
                continue;
            }
            if (CWeapon* const gun = getHeldWeapon(s)) {
                gun->setPositionAndOrientation(gun->position, s->angles);
            }
            if (posed.count(s) != 0) {
                s->motion.setMotion(posed[s], 0.0f);
            }
            s->stance = 2;
            if (s->motion.desiredState >= 0 && s->motion.desiredState != s->currentState() && posed.count(s) == 0) {
                s->motion.setMotion(s->motion.desiredState, 0.0f);
            }
        }
    }
    // Moves the actor and links it again where it now stands.
    static void moveTo(CCharacter& actor, const CVector& at, const CVector& facing) {
        actor.unlinkFromWorld();
        actor.setPositionAndOrientation(at, facing);
        actor.updateBoundingBox();
        actor.linkIntoWorld();
    }
    // Steps until the test holds, at most the frames given; whether it came to hold.
    template <class F>
    bool stepUntil(const int32_t frames, F holds) {
        for (int32_t i = 0; i < frames; ++i) {
            step();
            if (holds()) {
                return true;
            }
        }
        return false;
    }

    CSoldier* a = nullptr;
    CSoldier* b = nullptr;
    TestWalker* her = nullptr;
    CountingGun* gunA = nullptr;
    CountingGun* gunB = nullptr;
    std::map<CSoldier*, int32_t> posed;
};

TEST_F(SoldierGoalsSceneTest, PatrolAlertChaseFirePickUpTossAndFlee) {
    load();
    ASSERT_FALSE(HasFatalFailure());

    // No heroine yet: A heads for its first patrol point, the nearer "pt0" at (8, 1, 8).
    ASSERT_TRUE(stepUntil(10, [&] { return a->goal == kGoalPatrol && isSetPoint(a->destination); }));
    EXPECT_FLOAT_EQ(a->destination.x, 8.0f);
    EXPECT_FLOAT_EQ(a->destination.z, 8.0f);
    EXPECT_TRUE(a->controls.forward > 0.0f || a->controls.turn != 0.0f) << "steered along the path";
    EXPECT_EQ(a->victimInfo.victim, nullptr);

    // She comes into sight in front of A.
    makeHeroine(*her);
    moveTo(*her, CVector{24.0f, 0.0f, 52.0f}, CVector{0.0f, kPi, 0.0f});
    moveTo(*a, CVector{24.0f, 0.0f, 24.0f}, CVector{0.0f, 0.0f, 0.0f});
    sounds.played.clear();
    ASSERT_TRUE(stepUntil(90, [&] { return a->victimInfo.victim == her && a->goal == kGoalChase; }));
    EXPECT_GE(playedCount("soldier-alert-a-"), 1) << "A says alert";
    EXPECT_EQ(b->victimInfo.victim, her) << "A hands her to B";
    ASSERT_TRUE(stepUntil(30, [&] { return b->goal == kGoalChase || b->goal == kGoalAttack; }));

    // Both chase toward her along the path; standing still (no motion walks them here), B may keep
    // facing the path's next point: the test turns him to her halfway, and he fires too.
    step();
    for (CSoldier* const s : {a, b}) {
        EXPECT_GT(s->destination.z, 40.0f) << "toward her";
        EXPECT_TRUE(s->controls.forward != 0.0f || s->controls.turn != 0.0f) << "steered along the path";
    }
    bool firedA = false;
    bool firedB = false;
    for (int32_t i = 0; i < 60 && !(firedA && firedB); ++i) {
        if (i == 30) {
            const CVector to = her->position - b->position;
            moveTo(*b, b->position, CVector{0.0f, std::atan2(to.x, to.z), 0.0f});
        }
        step();
        firedA = firedA || a->controls.buttons[1].state == 1;
        firedB = firedB || b->controls.buttons[1].state == 1;
    }
    EXPECT_TRUE(firedA);
    EXPECT_TRUE(firedB) << b->goal << " " << b->victimInfo.sightState;

    // Posed in an aiming state A fires; B in a walk does not.
    posed[a] = 150;
    posed[b] = 5;
    const size_t shotsB = gunB->shotAngles.size();
    ASSERT_TRUE(stepUntil(60, [&] { return !gunA->shotAngles.empty(); }));
    EXPECT_EQ(gunB->shotAngles.size(), shotsB) << "no shot from the walk";
    posed.clear();

    // B loses his gun; he goes for the lying rifle and takes it at the pick-up signal.
    b->releaseHand(1, nullptr);
    gunB->unlinkFromWorld();
    CountingGun& rifle = lyingGun(13, CVector{44.0f, 0.0f, 28.0f});
    ASSERT_TRUE(stepUntil(5, [&] { return b->goal == kGoalFindWeapon; }));
    EXPECT_EQ(b->targetObject, &rifle);
    EXPECT_NEAR(b->destination.x, 44.0f, 1.0f);
    moveTo(*b, b->destination, b->angles);
    ASSERT_TRUE(stepUntil(5, [&] { return b->goal == 15; })) << b->goal << " " << b->destination.x << " "
                                                            << b->destination.z << " " << b->seekWeapon("CWeapon");
    EXPECT_EQ(b->controls.buttons[13].state, 1) << "pick up pressed";
    posed[b] = kPickUpState;
    step();
    posed.clear();
    for (int32_t i = 0; i < 2 * creaturerig::kSoldierPickUpFrame && getHeldWeapon(b) == nullptr; ++i) {
        b->process(kFrame);
    }
    EXPECT_EQ(getHeldWeapon(b), &rifle);
    EXPECT_EQ(b->targetObject, nullptr);

    // The event script's toss at the named actor.
    a->grenadeCount = 0;
    a->grenadeCooldown = 5.0f;
    a->victimInfo.victim = nullptr;
    gEventList->runCommands("tossGrenade(A, Heroine)");
    EXPECT_EQ(a->victimInfo.victim, her);
    EXPECT_EQ(a->victimInfo.sightState, 1);
    EXPECT_EQ(a->grenadeCount, 1);
    // The cleared cooldown let the throw decision run: it drew a new wait and asked for the throw.
    EXPECT_GE(a->grenadeCooldown, 2.0f);
    EXPECT_LE(a->grenadeCooldown, 5.0f);
    EXPECT_EQ(a->desiredState, 155);
    EXPECT_EQ(a->grenadeArmed, 1);
    // Missing or wrong names do nothing to the soldier.
    a->victimInfo.victim = nullptr;
    gEventList->runCommands("tossGrenade(A, Nobody)");
    gEventList->runCommands("tossGrenade(Heroine, A)");
    gEventList->runCommands("tossGrenade(A)");
    EXPECT_EQ(a->victimInfo.victim, nullptr);

    // A fleeing soldier with no flee point anywhere dies where he stands (standing, the throw
    // called off, so that his motion state thinks).
    a->grenadeArmed = 0;
    a->motion.setMotion(0, 0.0f);
    a->motion.setDesiredState(0);
    a->desiredState = 0;
    a->pathRequest.setCellMask(0x1000);
    a->goal = kGoalFlee;
    a->destination = nonePoint();
    // Shaken enough to keep fleeing, not enough to panic.
    a->morale = 0.25f * (a->courage + a->loyalty);
    step();
    EXPECT_FLOAT_EQ(a->hitPoints, 0.0f);
    EXPECT_NE(a->deathState(), 0);
}

TEST_F(SoldierGoalsSceneTest, AVictimRemovedMidChaseIsForgotten) {
    load();
    ASSERT_FALSE(HasFatalFailure());
    makeHeroine(*her);
    moveTo(*her, CVector{24.0f, 0.0f, 52.0f}, CVector{0.0f, kPi, 0.0f});
    ASSERT_TRUE(stepUntil(90, [&] { return a->goal == kGoalChase; }));
    // She is killed: she counts as dead while no longer live, and her heroine slot empties.
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
    her->createStatus = CREATE_DORMANT;
    ASSERT_EQ(her->deathState(), 2);
    for (int32_t i = 0; i < 10; ++i) {
        step();
    }
    her->createStatus = CREATE_LIVE;
    for (CSoldier* const s : {a, b}) {
        EXPECT_EQ(s->victimInfo.victim, nullptr);
        EXPECT_NE(s->goal, kGoalChase);
        EXPECT_NE(s->goal, kGoalAttack);
    }
}

}  // namespace
