// The priest Thule: set-up, his pulpit's travel, his aim point, properties and his gun.
#include "tests/core/characters/EnemyFixture.h"
#include "TestActors.h"
#include "TestSounds.h"
#include "NewerClassVersion.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "tests/core/creatures/RigFatal.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/characters/gun.h"
#include "core/creatures/thule.h"
#include "core/props/wayPoint.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "tools/creatures/thulerig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using T = CThule;
using testing::HasSubstr;
using testing::Not;
// The step that run uses by default. Tests turn frames into seconds with it: a travel of four
// seconds takes about 120 frames.
constexpr float kFrame = 1.0f / 30.0f;

// Sounds recorded; a played sound plays on until killed while keepPlaying is set.
class PriestSoundLog : public CSoundCallLog {
public:
    // Handle 0 means that no sound was started, so it does not count as playing. With keepPlaying
    // cleared every sound reads as over at once, and with it set only a kill ends one.
    bool isPlaying(const int32_t handle) override {
        return keepPlaying && handle != 0 && std::find(killed.begin(), killed.end(), handle) == killed.end();
    }
    bool keepPlaying = true;
};

// An enemy under a game class's name, for the disposition table.
template <int N>
class NamedEnemy : public CEnemy {
public:
    // Keeps a pointer to the record and no copy, so the record must outlive the enemy. The number
    // N is not used inside the class; it only lets different tests have separate types.
    explicit NamedEnemy(const SActorType* record) : record(record) {}
    const SActorType* getActorType() const override { return record; }
    const SActorType* record;
};

// The enemy fixture's room with the priest's rig ("thule") and pulpit, sounds, blood and the
// warning boxes' debug output recorded, and a mission that holds what a test adds to it.
class ThuleTest : public EnemyFixture {
protected:
    // The model files must be in the folder before any priest is set up, since his set-up loads
    // them. The events, the letterbox flag and the random seed are global, so each test starts
    // them from the same values.
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("thule", creaturerig::thuleRig())) {
            folder.write(path, bytes);
        }
        const auto [pulpitPath, pulpitBytes] = creaturerig::thulePulpitFile();
        folder.write(pulpitPath, pulpitBytes);
        // Shots of the gun are drawn with it.
        folder.write("models/bullet.smb", pulpitBytes);
        // Any valid mesh will do for the gun's model, because no test here looks at its shape. The
        // pulpit's bytes are reused to spare another rig.
        folder.write("models/MP34.smb", pulpitBytes);
        addColourTexture("white", 0xFFFFFFFF);
        gEventList->clearMissionState();
        gGame->letterboxMode = 0;
        setDebugLogFile("debug.log");
        seedRandom(3);
    }
    void TearDown() override {
        // The log is detached first, so that nothing written while the actors go away ends up in
        // it.
        setDebugLogFile(nullptr);
        actors.clear();
        // The actors that missionActor made with new were handed to the mission, so no test
        // deletes them itself. References a test took to them are dead after this call.
        gMission.freeMemory();
        gEventList->clearMissionState();
        gGame->letterboxMode = 0;
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    template <class A>
    A& missionActor(const char* const name, const CVector& at, const float yaw = 0.0f) {
        // Makes an actor under the name that set-up will later search for, places it, and only
        // then links it into the world. It does not call setup; that is left to the caller,
        // because the order differs between actors.
        A* const actor = new A();
        std::snprintf(actor->name, sizeof(actor->name), "%s", name);
        actor->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        gMission.addActor(actor);
        actor->linkIntoWorld();
        return *actor;
    }
    CWayPoint& wayPoint(const char* const name, const CVector& at) {
        CWayPoint& w = missionActor<CWayPoint>(name, at);
        w.setup();
        return w;
    }
    // A machine gun of a full clip, lying where the priest will hold it.
    CGun& thuleGun(const char* const name = "ThuleGun") {
        CGun& g = missionActor<CGun>(name, CVector{0.0f, 0.0f, 0.0f});
        // The type has to be chosen before setup, which prepares the gun by it, and the clip is
        // filled last. The default name is the one the priest searches for; another name makes a
        // gun he will not find.
        g.gunType = kMachineGunType;
        g.setup();
        g.refillClip();
        return g;
    }
    // The priest set up facing the yaw (0 looks along +z), after whatever the test put in the
    // mission.
    T& priest(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f) {
        // The mission must already hold the way points and the gun, as setup looks them up by name
        // once. The pose is then worked out before the bounds, which are built from it.
        T& p = missionActor<T>("Priest", at, yaw);
        p.setup();
        p.motion.updatePose();
        p.updateBounds();
        return p;
    }
    // The usual scene: the pulpit slides from (32, 0, 10) to (32, 0, 30); the gun is in place.
    T& armedPriest(const float yaw = 0.0f) {
        // The two points are 20 apart along z. The set-up test expects 4 seconds for that
        // distance, which makes 5 units a second, and the travel tests count on it.
        wayPoint("WPPulpitStart", CVector{32.0f, 0.0f, 10.0f});
        wayPoint("WPPulpitEnd", CVector{32.0f, 0.0f, 30.0f});
        thuleGun();
        return priest(CVector{32.0f, 0.0f, 10.0f}, yaw);
    }
    TestVictim& heroine(const CVector& at) {
        TestVictim& her = prey<TestVictim>(at);
        // Far more hit points than the tests can take from her, so that she outlives a whole run
        // of blows or shots. The priest finds her through gHeroes, where she is the only entry.
        her.hitPoints = 100000.0f;
        gHeroes[0] = &her;
        gNumHeroes = 1;
        return her;
    }
    // Plays frames in the order priest, gun, events. An event that a test sets beforehand is thus
    // seen by the priest in the first frame run.
    static void run(T& p, const int32_t frames, const float dt = kFrame) {
        for (int32_t i = 0; i < frames; ++i) {
            p.process(dt);
            // The gun is asked for again in each frame because the priest can lose it on the way.
            // Once he has dropped it, it is no longer stepped here and a test must do that itself.
            if (CGun* const g = p.heldGun()) {
                g->process(dt);
            }
            gEventList->update();
        }
    }
    // Builds a blow from a point given in the priest's own frame, so "behind" stays behind
    // whichever way he faces. Only the position is turned with him; the hit point and direction
    // are set as for a priest facing +z.
    static SDamageInfo blowFrom(const T& p, const CVector& localSource, const float amount) {
        SDamageInfo d;
        d.damageType = kDamageBullet;
        d.amount = amount;
        d.bloodFactor = 1.0f;
        p.localToWorld(d.position, localSource);
        d.hitPoint = CVector{0.0f, 5.0f, localSource.z > 0.0f ? 0.5f : -0.5f};
        // The blow travels away from its source: one from ahead moves along -z and one from behind
        // along +z, at 20 units.
        d.direction = CVector{0.0f, 0.0f, localSource.z > 0.0f ? -20.0f : 20.0f};
        return d;
    }
    // A shot from a walker standing at the point of the priest's frame.
    void shootFrom(T& p, const CVector& localSource, const float amount, SDamageInfo* out = nullptr) {
        CVector at;
        p.localToWorld(at, localSource);
        TestWalker& shooter = prey<TestWalker>(at);
        SDamageInfo d = blowFrom(p, localSource, amount);
        d.source = &shooter;
        // The priest writes his answer into the blow, such as whether it struck. The copy is
        // therefore handed out after this call and not before.
        p.takeDamage(d);
        if (out != nullptr) {
            *out = d;
        }
    }
    static std::string debugText() {
        std::ifstream log("debug.log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }
    // Compares the complete recorded text, which can include a distance such as "@ 3.0". The same
    // file played another way is not counted.
    int32_t playedCount(const std::string& sound) const {
        return static_cast<int32_t>(std::count(sounds.played.begin(), sounds.played.end(), sound));
    }

    static constexpr int32_t kMachineGunType = 3;
    PriestSoundLog sounds;
    GoreRecorder gore;
};

// ---------------------------------------------------------------------------------------------
// Construction and set-up

TEST_F(ThuleTest, ConstructionGivesTheModelsConditionsAndABonelessHand) {
    T p;
    EXPECT_STREQ(p.motion.modelName, "thule.dfm");
    EXPECT_STREQ(p.pulpitModel.modelName, "ThulePulpit.smf");
    EXPECT_STREQ(p.startCondition, "movePulpitToStart");
    EXPECT_STREQ(p.endCondition, "movePulpitToEnd");
    EXPECT_EQ(p.pulpitState, T::kAtStart);
    EXPECT_EQ(p.pulpitFraction, 0.0f);
    EXPECT_EQ(p.torsoPart, -1);
    EXPECT_EQ(p.head2Part, -1);
    ASSERT_EQ(p.numCarryHands, 1);
    EXPECT_STREQ(p.carryHands[0].name, "THEHAND");
    // The hand has its name from the start, but its bone is looked up only in the model. Until
    // setup has run, -1 marks it as not found, as it does for the two parts above.
    EXPECT_EQ(p.carryHands[0].bone, -1);
    EXPECT_EQ(p.isStatic(), 0);
    EXPECT_FALSE(p.isUnawareOf(nullptr));
    EXPECT_FLOAT_EQ(T::modelOffset.y, 2.5f);
}

TEST_F(ThuleTest, SetUpFindsTheWayPointsAndTakesTheGun) {
    T& p = armedPriest();
    EXPECT_FLOAT_EQ(p.pulpitStart.z, 10.0f);
    EXPECT_FLOAT_EQ(p.pulpitEnd.z, 30.0f);
    EXPECT_FLOAT_EQ(p.timeToEnd, 4.0f);
    EXPECT_FLOAT_EQ(p.timeToStart, 4.0f);
    CGun* const g = p.heldGun();
    ASSERT_NE(g, nullptr);
    // Carrying is recorded on both sides: the hand points at the gun and the gun at its carrier.
    // The death test checks that both are cleared together.
    EXPECT_EQ(p.carryHands[0].carried, g);
    EXPECT_EQ(g->getCarrier(), &p);
    EXPECT_FLOAT_EQ(p.hitPoints, 1500.0f);
    EXPECT_FLOAT_EQ(p.maxHitPoints, 1500.0f);
    EXPECT_GE(p.torsoPart, 0);
    EXPECT_GE(p.head2Part, 0);
    EXPECT_GE(T::spineBone, 0);
    EXPECT_THAT(debugText(), Not(HasSubstr("Can't find")));
}

TEST_F(ThuleTest, WhatSetUpCannotFindIsWarnedAbout) {
    struct Case {
        const char* what;
        bool start;
        bool end;
        const char* gunName;
        bool notAGun;
        const char* warning;
    };
    // Each row leaves out one thing and keeps the rest, so the warning can have only one cause.
    // The last row puts a way point under the gun's name: the lookup succeeds, but the class is
    // wrong and it must be refused.
    const Case cases[] = {
        {"no start", false, true, "ThuleGun", false, "Can't find WPPulpitStart"},
        {"no end", true, false, "ThuleGun", false, "Can't find WPPulpitEnd"},
        {"no gun", true, true, "OtherGun", false, "Can't find ThuleGun"},
        {"a way point for a gun", true, true, "ThuleGun", true, "Can't find ThuleGun"},
    };
    for (const Case& c : cases) {
        // Without this the way points and gun of the previous row would still be in the mission,
        // and the missing one would be found after all.
        gMission.freeMemory();
        setDebugLogFile(nullptr);
        // The log is closed, deleted and opened again for each row. Otherwise a warning left by an
        // earlier row could satisfy the check of a later one.
        std::remove("debug.log");
        setDebugLogFile("debug.log");
        if (c.start) {
            wayPoint("WPPulpitStart", CVector{32.0f, 0.0f, 10.0f});
        }
        if (c.end) {
            wayPoint("WPPulpitEnd", CVector{32.0f, 0.0f, 30.0f});
        }
        if (c.notAGun) {
            wayPoint(c.gunName, CVector{30.0f, 0.0f, 10.0f});
        } else {
            thuleGun(c.gunName);
        }
        T& p = priest();
        EXPECT_THAT(debugText(), HasSubstr(c.warning)) << c.what;
        if (!c.start) {
            // A start that is not found leaves its point at the origin, which is also where the
            // priest then sits.
            EXPECT_FLOAT_EQ(p.pulpitStart.z, 0.0f) << c.what;
        }
        if (c.gunName != std::string("ThuleGun") || c.notAGun) {
            EXPECT_EQ(p.heldGun(), nullptr) << c.what;
            EXPECT_EQ(p.carryHands[0].carried, nullptr) << c.what;
        }
    }
}

TEST_F(ThuleTest, AModelWithoutItsPartsOrSpineStops) {
    // Each call takes one name out of the rig, first two parts and then the spine bone. The last
    // argument is the name that the fatal message has to mention.
    expectSetupStopsWithout<T>(folder, creaturerig::thuleRig(), "thule", "", "torso1", "torso1");
    expectSetupStopsWithout<T>(folder, creaturerig::thuleRig(), "thule", "", "head2", "head2");
    expectSetupStopsWithout<T>(folder, creaturerig::thuleRig(), "thule", "Bip01 Spine", "", "Bip01 Spine");
}

TEST_F(ThuleTest, TheBoxCoversThePulpitAndTheRaisedModel) {
    T& p = armedPriest();
    // The pulpit reaches 1.5 to each side and down to the floor, so the box must be at least that
    // wide even though the figure is slimmer.
    EXPECT_LE(p.box.min.x, -1.5f);
    EXPECT_GE(p.box.max.x, 1.5f);
    EXPECT_LE(p.box.min.y, 0.0f);
    EXPECT_LE(p.box.min.z, -1.5f);
    const CBoundingBox3D model = *p.motion.getBoundingBox();
    EXPECT_GE(p.box.max.y, model.max.y + 2.5f) << "the model stands 2.5 up";
    // The box is worked out again as the priest is processed. A few frames later it must still
    // take in the pulpit and the raised figure.
    run(p, 5);
    EXPECT_LE(p.box.min.y, 0.0f);
    EXPECT_GE(p.box.max.y, model.max.y + 2.5f);
}

TEST_F(ThuleTest, TheAimPointIsTheRaisedSpineWhileTheTorsoShows) {
    T& p = armedPriest();
    CVector points[4];
    ASSERT_EQ(p.getTargetPoints(points), 1);
    CVector spine;
    p.motion.getBoneWorldMatrix(spine, T::spineBone);
    EXPECT_FLOAT_EQ(points[0].y, spine.y + 2.5f);
    // With the torso hidden there is nothing to aim at, so the count drops to 0. The array then
    // holds old values and must not be read.
    p.motion.setPartStatus(p.torsoPart, 0);
    EXPECT_EQ(p.getTargetPoints(points), 0);
}

TEST_F(ThuleTest, PropertiesRefuseANewerVersion) {
    // Version 2 must count as newer than the class itself. A raised class version needs this
    // number raised as well, or the test would offer a version that is valid.
    expectNewerClassVersionRefused("CThule", 2);
}

// ---------------------------------------------------------------------------------------------
// The pulpit

TEST_F(ThuleTest, ThePulpitTravelsOnItsConditionsAndStopsOnArrival) {
    T& p = armedPriest();
    run(p, 10);
    EXPECT_FLOAT_EQ(p.position.z, 10.0f) << "it waits at the start";
    // The condition is raised for a single frame and then lowered again. The travel must go on
    // without it, since the condition only starts the move and the state carries it.
    gEventList->setPersistentEvent("movePulpitToEnd", true);
    run(p, 1);
    EXPECT_EQ(p.pulpitState, T::kToEnd);
    EXPECT_EQ(playedCount("priest_laugh1.wav @ 3.0"), 1);
    gEventList->setPersistentEvent("movePulpitToEnd", false);
    // Starts at 1 because one frame of the travel has already been run above. Leaving it out would
    // make the measured time a frame short.
    int32_t frames = 1;
    float previousZ = p.position.z;
    // The limit of 400 frames, over 13 seconds, ends the test with a failure if the pulpit does
    // not arrive, where an open loop would hang.
    while (p.pulpitState == T::kToEnd && frames < 400) {
        run(p, 1);
        EXPECT_GE(p.position.z, previousZ);
        previousZ = p.position.z;
        ++frames;
    }
    EXPECT_EQ(p.pulpitState, T::kAtEnd);
    // Four seconds are 120 frames. The margin of two and a half frames allows for the one in which
    // the move starts and the one in which the arrival is noticed.
    EXPECT_NEAR(frames * kFrame, 4.0f, 2.5f * kFrame) << "four seconds to the end";
    EXPECT_FLOAT_EQ(p.position.z, 30.0f);
    EXPECT_EQ(playedCount("pulpit-stop.wav @ 3.0"), 1);
    EXPECT_GE(playedCount("pulpit-slide1.wav @ 3.0"), 1);
    run(p, 30);
    EXPECT_EQ(playedCount("pulpit-stop.wav @ 3.0"), 1) << "the stop sound plays once, on arrival";
    EXPECT_FLOAT_EQ(p.position.z, 30.0f);

    gEventList->setPersistentEvent("movePulpitToStart", true);
    run(p, 1);
    gEventList->setPersistentEvent("movePulpitToStart", false);
    EXPECT_EQ(p.pulpitState, T::kToStart);
    // 150 frames are 5 seconds, one more than the way back needs. The stop sound is then expected
    // exactly once more.
    run(p, 150);
    EXPECT_EQ(p.pulpitState, T::kAtStart);
    EXPECT_FLOAT_EQ(p.position.z, 10.0f);
    EXPECT_EQ(playedCount("pulpit-stop.wav @ 3.0"), 2);
}

TEST_F(ThuleTest, StartPulpitMoveByTarget) {
    struct Case {
        float fraction;
        float target;
        int32_t state;
        float clamped;
    };
    // The direction follows from comparing the target with the present fraction, after the target
    // is held to 0 to 1: 3.0 becomes 1 and -1.0 becomes 0. The state is set to 7 beforehand, so
    // the row with equal values shows that it is left alone.
    const Case cases[] = {{0.0f, 1.0f, T::kToEnd, 1.0f},   {1.0f, 0.0f, T::kToStart, 0.0f},
                          {0.5f, 0.5f, 7, 0.5f},            {0.2f, 3.0f, T::kToEnd, 1.0f},
                          {0.2f, -1.0f, T::kToStart, 0.0f}};
    T& p = armedPriest();
    for (const Case& c : cases) {
        p.pulpitFraction = c.fraction;
        p.pulpitState = 7;
        const uint32_t before = p.crushSerial;
        p.startPulpitMove(c.target, 0.25f);
        EXPECT_EQ(p.pulpitState, c.state) << c.fraction << " to " << c.target;
        EXPECT_FLOAT_EQ(p.pulpitTarget, c.clamped);
        EXPECT_FLOAT_EQ(p.pulpitRate, 0.25f);
        EXPECT_NE(p.crushSerial, before) << "every travel gets a fresh serial";
    }
}

TEST_F(ThuleTest, ATravelCrushesTheHeroineWithOneSerial) {
    T& p = armedPriest(kPi);
    // She stands at z = 20, halfway between the two ends, so the moving pulpit must pass through
    // her.
    TestVictim& her = heroine(CVector{32.0f, 0.0f, 20.0f});
    // With the letterbox on and attacks off the priest does not fire. Every blow she records must
    // then come from the pulpit, which the damage type below relies on.
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    gEventList->setPersistentEvent("movePulpitToEnd", true);
    run(p, 1);
    gEventList->setPersistentEvent("movePulpitToEnd", false);
    run(p, 150);
    // An ASSERT is needed here, as the next line reads the first blow and would run off an empty
    // list.
    ASSERT_FALSE(her.blows.empty()) << "the pulpit carried the priest through her";
    const uint32_t serial = her.blows[0].serial;
    for (const SDamageInfo& blow : her.blows) {
        EXPECT_EQ(blow.damageType, 116);
        // Overlapping her for several frames gives several blows, but with one serial. A victim
        // that remembers the serial can then count the whole travel as a single hit.
        EXPECT_EQ(blow.serial, serial);
        EXPECT_EQ(blow.source, &p);
        EXPECT_GE(blow.amount, 200.0f);
        EXPECT_LE(blow.amount, 250.0f);
    }
}

TEST_F(ThuleTest, WithoutWayPointsItSitsAtTheOriginWhateverTheConditions) {
    thuleGun();
    T& p = priest();
    gEventList->setPersistentEvent("movePulpitToEnd", true);
    // 200 frames are well over six seconds, longer than a normal travel. With both ends left at
    // the origin, any share of the way between them is still the origin.
    run(p, 200);
    EXPECT_FLOAT_EQ(p.position.x, 0.0f);
    EXPECT_FLOAT_EQ(p.position.z, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Turning, aiming, firing and reloading

TEST_F(ThuleTest, ItTurnsTowardTheHeroineAtHalfATurnASecond) {
    T& p = armedPriest();
    heroine(CVector{52.0f, 0.0f, 10.0f});
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    run(p, 1);
    // Half a turn a second is pi radians, so one frame turns him by pi / 30, about 0.105. This
    // shows that he turns at a steady rate and does not jump to face her.
    EXPECT_NEAR(p.angles.y, kPi * kFrame, 1e-4f);
    // She stands at a right angle to him, and a quarter turn takes half a second or 15 frames. The
    // 60 frames also show that he stops there and does not swing past.
    run(p, 60);
    EXPECT_NEAR(p.angles.y, kPi / 2.0f, 1e-3f) << "it faces her";
}

TEST_F(ThuleTest, WithoutAGunItStillTurnsAndTravels) {
    wayPoint("WPPulpitStart", CVector{32.0f, 0.0f, 10.0f});
    wayPoint("WPPulpitEnd", CVector{32.0f, 0.0f, 30.0f});
    T& p = priest();
    heroine(CVector{52.0f, 0.0f, 10.0f});
    gEventList->setPersistentEvent("movePulpitToEnd", true);
    run(p, 60);
    // The limit is loose because his place changes while he turns, and the angle toward her with
    // it. The test asks only that both movements go on without a gun.
    EXPECT_GT(p.angles.y, 0.5f);
    EXPECT_GT(p.position.z, 10.0f);
}

TEST_F(ThuleTest, ItFiresOnlyWithHuntingOn) {
    struct Case {
        int32_t letterbox;
        bool fires;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        gMission.freeMemory();
        T& p = armedPriest();
        heroine(CVector{32.0f, 0.0f, 40.0f});
        // The script's letterbox switches hunting off with it.
        gGame->letterboxMode = c.letterbox;
        // The flag is set together with the letterbox, since the test has no script to do it. One
        // row thus has hunting on and the other has it off.
        gGame->allowEnemyAttackFlag = c.letterbox == 0 ? 1 : 0;
        CGun* const g = p.heldGun();
        ASSERT_NE(g, nullptr);
        const int32_t full = g->ammoCount;
        run(p, 30);
        EXPECT_EQ(g->ammoCount < full, c.fires) << "letterbox " << c.letterbox;
        if (!c.fires) {
            EXPECT_EQ(g->triggerHeld, 0);
        }
    }
}

TEST_F(ThuleTest, AnEmptyGunSendsItIntoAFiveSecondReload) {
    T& p = armedPriest();
    heroine(CVector{32.0f, 0.0f, 40.0f});
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    CGun* const g = p.heldGun();
    g->ammoCount = 0;
    run(p, 1);
    EXPECT_TRUE(gEventList->isSet("ThuleReloading"));
    // The timer still holds the full 5 seconds after the frame that noticed the empty clip. The
    // countdown begins with the next frame.
    EXPECT_FLOAT_EQ(p.reloadTimer, 5.0f);
    // She moves to its right: it does not turn while reloading, and its gun points its own way.
    TestVictim& her = *static_cast<TestVictim*>(gHeroes[0]);
    her.setPositionAndOrientation(CVector{60.0f, 0.0f, 10.0f}, her.angles);
    // The gun aims at the middle of her box, so the box must follow when she is moved by hand.
    her.updateBoundingBox();
    const float yaw = p.angles.y;
    // Ten frames would be enough for a third of a half turn, so a yaw that has not changed at all
    // shows that turning is really held back.
    run(p, 10);
    EXPECT_EQ(p.motion.desiredState, T::kStateReload);
    EXPECT_FLOAT_EQ(p.angles.y, yaw);
    EXPECT_NEAR(p.gunAngles.y, p.angles.y, 1e-4f);
    // Counts the frame that started the reload and the ten after it. From here the loops add their
    // own frames, giving the length of the whole reload.
    int32_t frames = 11;
    while (p.reloadTimer >= 1.0f && frames < 400) {
        run(p, 1);
        ++frames;
    }
    // The stand is chosen from the timer during the next frame, so one more is needed before the
    // state can be checked. It is not added to the count, which the margin of three frames further
    // down absorbs.
    run(p, 1);
    EXPECT_EQ(p.motion.desiredState, T::kStateStand) << "the last second gives way to the stand";
    while (p.reloadTimer > 0.0f && frames < 400) {
        run(p, 1);
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 5.0f, 3.0f * kFrame);
    EXPECT_GT(g->ammoCount, 0) << "the clip is full again";
    run(p, 30);
    EXPECT_GT(p.angles.y, yaw + 0.5f) << "it turns again after the reload";
}

TEST_F(ThuleTest, TheGunAimsAtTheHeroinesMiddleAtMostHalfATurnASecond) {
    T& p = armedPriest();
    TestVictim& her = heroine(CVector{32.0f, 0.0f, 60.0f});
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    run(p, 1);
    CVector mount;
    // The gun sits 7 up and 3 ahead in the priest's frame. With him at (32, 0, 10) and facing +z
    // that is (32, 7, 13) in the world.
    p.localToWorld(mount, CVector{0.0f, 7.0f, 3.0f});
    EXPECT_NEAR(p.gunPosition.y, mount.y, 1e-4f);
    EXPECT_NEAR(p.gunPosition.z, mount.z, 1e-4f);
    // Two seconds at half a turn a second would be enough for any angle, so the gun must have
    // settled on her by now.
    run(p, 60);
    CVector centre;
    // The expected angles are worked out from the gun's own place to the middle of her box.
    // Measured from the priest's feet instead, the downward tilt would come out wrong.
    her.localToWorld(centre, (her.box.min + her.box.max) * 0.5f);
    CVector wanted;
    directionToAngles(wanted, centre - p.gunPosition);
    EXPECT_NEAR(p.gunAngles.x, wanted.x, 1e-3f) << "it looks down at her";
    EXPECT_NEAR(p.gunAngles.y, wanted.y, 1e-3f);
    EXPECT_EQ(p.gunAngles.z, 0.0f);
    EXPECT_NEAR(p.heldGun()->position.y, p.gunPosition.y, 1e-4f) << "the gun is placed where it aims";
}

// ---------------------------------------------------------------------------------------------
// Hits and damage

TEST_F(ThuleTest, HitTestsSkipSightAndCameraAndTellThePulpit) {
    T& p = armedPriest();
    struct Case {
        const char* what;
        int32_t purpose;
        float height;
        bool hits;
        int32_t part;
    };
    // Height 1 meets the pulpit and height 6 the figure above it. In the last column -2 stands for
    // a hit on anything but the pulpit and -1 for a miss; neither is a part number to compare
    // with.
    const Case cases[] = {
        {"a shot at the raised model", kPurposeDamage, 6.0f, true, -2},
        {"a shot at the pulpit", kPurposeDamage, 1.0f, true, T::kPulpitPart},
        {"a line of sight", kPurposeLineOfSight, 6.0f, false, -1},
        {"a camera", kPurposeCamera, 1.0f, false, -1},
    };
    for (const Case& c : cases) {
        CCollisionInfo query;
        query.purpose = c.purpose;
        // The line runs along z through the priest's middle from in front and behind, so only its
        // height and purpose decide the result.
        query.setSegment(CVector{32.0f, c.height, -10.0f}, CVector{32.0f, c.height, 30.0f});
        EXPECT_EQ(p.hitTest(query), c.hits) << c.what;
        if (c.part == T::kPulpitPart) {
            EXPECT_EQ(query.hitModelPart, T::kPulpitPart);
            EXPECT_EQ(query.hitKind, T::kPulpitHitKind);
            // He stands at z = 10 and the pulpit is 1.5 deep on the side the line comes from, so
            // it is met at 8.5.
            EXPECT_NEAR(query.hitPoint.z, 10.0f - 1.5f, 1e-3f) << "the pulpit's front face";
        } else if (c.hits) {
            EXPECT_NE(query.hitModelPart, T::kPulpitPart) << c.what;
        }
    }
}

TEST_F(ThuleTest, OnlyBlowsFromBehindHurt) {
    struct Case {
        const char* what;
        CVector source;
        int32_t part;  // -2: the head2 part
        bool soldier;
        bool hurts;
        int32_t response;
    };
    // Every refused blow but the second comes from behind, where one would otherwise hurt. So the
    // part or the shooter's class alone must be what stops it.
    const Case cases[] = {
        {"from behind", {0.0f, 0.0f, -10.0f}, -1, false, true, 0},
        {"from straight ahead", {0.0f, 0.0f, 10.0f}, -1, false, false, 0},
        {"on head2", {0.0f, 0.0f, -10.0f}, -2, false, false, 0},
        {"on the pulpit", {0.0f, 0.0f, -10.0f}, T::kPulpitPart, false, false, 5},
        {"from a soldier", {0.0f, 0.0f, -10.0f}, -1, true, false, 0},
    };
    const SActorType soldierType = unregisteredTypeRecord("CSoldier", &CEnemy::actorType);
    for (const Case& c : cases) {
        gMission.freeMemory();
        T& p = armedPriest();
        SDamageInfo d = blowFrom(p, c.source, 100.0f);
        d.hitPart = c.part == -2 ? p.head2Part : c.part;
        NamedEnemy<0> soldier(&soldierType);
        TestWalker walker;
        // The two shooters have different types, and the conditional needs a common one to give a
        // reference. Casting one of them to the base class makes the other convert as well.
        CBraskActor& shooter = c.soldier ? static_cast<CBraskActor&>(soldier) : walker;
        p.localToWorld(shooter.position, c.source);
        d.source = &shooter;
        // A number is planted here so that the 0 expected below proves that takeDamage cleared it,
        // and did not merely find it empty.
        d.dealtAmount = 42.0f;
        p.takeDamage(d);
        EXPECT_EQ(p.hitPoints < 1500.0f, c.hurts) << c.what;
        EXPECT_EQ(d.response, c.response) << c.what;
        if (c.part != -1) {
            EXPECT_EQ(d.dealtAmount, 0.0f) << c.what;
        }
    }
}

TEST_F(ThuleTest, AHurtBleedsCriesOutAndSendsTheIdlePulpitToTheOtherEnd) {
    T& p = armedPriest();
    // The hurt starts a travel, and each travel takes a new crush serial. The old one is kept to
    // show the change at the end.
    const uint32_t serial = p.crushSerial;
    SDamageInfo d;
    shootFrom(p, CVector{0.0f, 0.0f, -10.0f}, 100.0f, &d);
    EXPECT_FLOAT_EQ(p.hitPoints, 1400.0f);
    EXPECT_EQ(d.struck, 1);
    const int32_t state = p.motion.desiredState;
    EXPECT_GE(state, T::kStatePainBehindFirst) << "hit behind";
    EXPECT_LE(state, T::kStatePainBehindLast);
    EXPECT_EQ(playedCount("priest_hurt?.wav @ 3"), 1);
    // The first spray is the priest's own; the character's hit effects may add one.
    ASSERT_FALSE(gore.sprayList.empty());
    EXPECT_EQ(gore.sprayList.front().count, 20) << "100 x 1 + 1 drops, held to 20";
    EXPECT_NEAR(gore.sprayList.front().direction.length(), 10.0f, 1e-3f);
    EXPECT_LT(gore.sprayList.front().direction.z, 0.0f) << "against the blow";
    EXPECT_FALSE(gore.mists.empty());
    // He was resting at the start, so the hurt sends him to the far end, with no condition set by
    // a script.
    EXPECT_EQ(p.pulpitState, T::kToEnd);
    EXPECT_NE(p.crushSerial, serial);

    // The same serial again takes nothing; a hurt while travelling keeps the course.
    SDamageInfo again = d;
    // The copy carries the serial of the blow already taken, with a dealt amount planted in it.
    // Being refused, it must come back with 0, as the caller reads from this how much was done.
    again.dealtAmount = 5.0f;
    p.takeDamage(again);
    EXPECT_FLOAT_EQ(p.hitPoints, 1400.0f);
    EXPECT_EQ(again.dealtAmount, 0.0f);
    run(p, 30);
    shootFrom(p, CVector{0.0f, 0.0f, -10.0f}, 10.0f);
    // A hurt turns only a resting pulpit round. If it also did so on the way, repeated shots could
    // hold him between the two ends.
    EXPECT_EQ(p.pulpitState, T::kToEnd);
    EXPECT_EQ(p.pulpitTarget, 1.0f);
}

TEST_F(ThuleTest, AmountsThatAreNotPositiveTakeNothing) {
    // The last value is not a number. Every comparison with it is false, so a test for "zero or
    // less" would let it through and spoil the hit points; the check has to ask whether the amount
    // is greater than zero.
    for (const float amount : {0.0f, -50.0f, std::numeric_limits<float>::quiet_NaN()}) {
        gMission.freeMemory();
        T& p = armedPriest();
        shootFrom(p, CVector{0.0f, 0.0f, -10.0f}, amount);
        EXPECT_FLOAT_EQ(p.hitPoints, 1500.0f) << amount;
    }
}

TEST_F(ThuleTest, DeathThrowsTheGunUpAndAhead) {
    T& p = armedPriest();
    heroine(CVector{32.0f, 0.0f, -40.0f});
    CGun* const g = p.heldGun();
    ASSERT_NE(g, nullptr);
    run(p, 2);
    // An infinite amount kills whatever number of hit points he has. The shot is given in his own
    // frame, so it still comes from behind after he has begun to turn toward the heroine.
    shootFrom(p, CVector{0.0f, 0.0f, -10.0f}, std::numeric_limits<float>::infinity());
    EXPECT_EQ(p.motion.desiredState, T::kStateDie);
    EXPECT_EQ(playedCount("priest_die?.wav"), 1);
    EXPECT_EQ(p.heldGun(), nullptr);
    EXPECT_EQ(p.carryHands[0].carried, nullptr);
    EXPECT_EQ(g->getCarrier(), nullptr);
    const CVector thrownFrom = g->position;
    // The gun is stepped here by hand because run reaches it only through the priest, who no
    // longer holds it.
    for (int32_t i = 0; i < 5; ++i) {
        p.process(kFrame);
        g->process(kFrame);
    }
    EXPECT_EQ(p.deathState(), 1) << "dying";
    EXPECT_GT(g->position.y, thrownFrom.y) << "up";
    EXPECT_GT(g->position.z, thrownFrom.z) << "and ahead";
    const float blood = p.hitPoints;
    shootFrom(p, CVector{0.0f, 0.0f, -10.0f}, 10.0f);
    EXPECT_FLOAT_EQ(p.hitPoints, blood) << "the dying take no more";
    run(p, 60);
    // Two more seconds let the dying motion play out, and the state goes on from 1, dying, to 2.
    EXPECT_EQ(p.deathState(), 2);
}

TEST_F(ThuleTest, DispositionsByClass) {
    struct Case {
        const char* className;
        bool otherControlled;
        bool priestControlled;
        int32_t aiInControl;
        int32_t liking;
    };
    // Some rows differ only in who is controlled. A soldier is liked when neither or both are
    // controlled and disliked, at -80, when only he is; a daemite is liked here only while the
    // priest is controlled. For the mech it depends on whether its AI is in control.
    const Case cases[] = {
        {"CQueen", false, false, 1, -50},          {"CMaraisreq", false, false, 1, -60},
        {"CMutate", false, false, 1, -60},         {"CSoldier", false, false, 1, 100},
        {"CSoldier", true, false, 1, -80},         {"CSoldier", true, true, 1, 100},
        {"CDaemite", false, true, 1, 100},         {"CDaemite", false, false, 1, -60},
        {"CBatCreature", false, false, 1, -60},    {"CDaemWar", false, false, 1, -70},
        {"CMech", false, false, 1, 100},           {"CMech", false, false, 0, -100},
        {"CThule", false, false, 1, 100},          {"CMauler", false, false, 1, 100},
        {"CVampire", false, false, 1, -60},        {"CMainCharacter", false, false, 1, -90},
        {"CNPC", false, false, 1, 0},
    };
    T& p = armedPriest();
    TestWalker controller;
    for (const Case& c : cases) {
        // The record is made before the enemy that points to it, so it also outlives that enemy
        // within each pass of the loop.
        const SActorType record = unregisteredTypeRecord(c.className, &CEnemy::actorType);
        NamedEnemy<1> other(&record);
        other.aiInControl = c.aiInControl;
        other.whoIsControllingMe = c.otherControlled ? &controller : nullptr;
        p.whoIsControllingMe = c.priestControlled ? &controller : nullptr;
        EXPECT_EQ(p.dispositionToward(&other), c.liking) << c.className;
    }
    // The controller is a local of this test, while the priest lives on in the mission until
    // TearDown. The pointer is cleared so that he is not left with one to an object that is gone.
    p.whoIsControllingMe = nullptr;
}

}  // namespace
