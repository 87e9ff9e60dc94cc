// Vampires of every kind in missions from the mission writer: their blocks at both class versions
// with a claw held from the properties and a pooled boss, and a mission run by the real game loop on the null back
// end in a level with a floor, a wall and a flooded basin: their own behaviour runs each frame, they
// settle with foot sounds and ambient lines, leap toward a victim in the open and keep their old
// target behind the wall, heal, and the boss in the water dies by drowning.
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropMission.h"
#include "tests/core/props/PropModels.h"
#include "PlayableSamples.h"
#include "TestMissionActors.h"
#include "TestSounds.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/anim/motion.h"
#include "core/creatures/vampire/vampire.h"
#include "core/characters/gun.h"
#include "core/props/weapon.h"
#include "sound/sndmain.h"
#include "support/random.h"
#include "tools/creatures/vampirerig.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/vampirewriter.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace loopfixture;
using V = CVampire;

// What no part of the game writes into the busy flag: the behaviour of any state overwrites it.
constexpr int32_t kUntouched = 7;

// Room "hall" (0..64 x 0..40) beside room "crypt" (0..64 x 40..80), joined by an opening at x 0..8:
// the rest of the wall at z = 40 stands between them. The hall's basin (x 44..60, z 4..20) lies 6
// below its floor under water 1 below the floor; a ledge (x 16..32, z 30..38) stands 4 above it.
levelwriter::SLevelDesc vampireLevel() {
    levelbuilder::SLevelPlan plan;
    plan.header.waterPresent = 1;
    plan.header.waterLevel = -1.0f;
    plan.materials.resize(1);
    plan.materials[0].baseTexture = "white";
    levelbuilder::SRoomPlan hall;
    hall.name = "hall";
    hall.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, 40.0f}};
    levelbuilder::SFloorPiece basin;
    basin.x0 = 44.0f;
    basin.x1 = 60.0f;
    basin.z0 = 4.0f;
    basin.z1 = 20.0f;
    basin.yAtZ0 = -6.0f;
    basin.yAtZ1 = -6.0f;
    hall.floor.push_back(basin);
    // A ledge 4 up for the victim in the open: a leap needs a rise to solve.
    levelbuilder::SFloorPiece ledge;
    ledge.x0 = 16.0f;
    ledge.x1 = 32.0f;
    ledge.z0 = 30.0f;
    ledge.z1 = 38.0f;
    ledge.yAtZ0 = 4.0f;
    ledge.yAtZ1 = 4.0f;
    hall.floor.push_back(ledge);
    levelbuilder::SRoomPlan crypt;
    crypt.name = "crypt";
    crypt.box = {{0.0f, 0.0f, 40.0f}, {64.0f, 32.0f, 80.0f}};
    plan.rooms = {hall, crypt};
    plan.openings.push_back({0, 1, 0.0f, 8.0f, 0.0f, 12.0f});
    std::string error;
    levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
    EXPECT_EQ(error, "");
    return level;
}

struct SPlacedVampire {
    const char* name;
    const char* model;
    CVector at;
    const char* motion;
};

// A mission with the heroine, the vampires at the class version (the first holding the claw in its
// second hand), a pooled boss switched off and two test walkers as victims.
std::string vampireMissionText(const int32_t version, const std::vector<SPlacedVampire>& vampires) {
    missionwriter::SMission mission = heroineMission("vampires", 36.0f, 0.0f, 24.0f);
    for (auto& [className, classVersion] : mission.classes) {
        if (className == "CVampire") {
            classVersion = version;
        }
    }
    const auto walker = [&](const char* const name, const CVector& at) {
        missionwriter::CBlock lines = propBaseLines(at.x, at.y, at.z);
        missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, {});
        missionwriter::addActor(mission, "TestWalker", name, lines);
    };
    walker("open", CVector{24.0f, 4.0f, 34.0f});
    walker("hidden", CVector{32.0f, 0.0f, 60.0f});
    // The claw the first vampire holds in its second hand, as its properties say.
    missionwriter::CBlock claw = propBaseLines(0.0f, 0.0f, 0.0f);
    missionwriter::SWeaponProps clawProps;
    clawProps.modelName = "claw.smf";
    clawProps.carriedByActor = vampires.front().name;
    missionwriter::weaponProps(claw, CWeapon::actorType.currentVersion, clawProps);
    missionwriter::gunProps(claw, CGun::actorType.currentVersion, 0, 0);
    missionwriter::addActor(mission, "CGun", "claw", claw);
    bool first = true;
    for (const SPlacedVampire& placed : vampires) {
        missionwriter::SBaseProps base;
        base.x = placed.at.x;
        base.y = placed.at.y;
        base.z = placed.at.z;
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, base);
        missionwriter::SCharacterProps character;
        character.hitPoints = 800.0f;
        character.maxHitPoints = 800.0f;
        if (first) {
            missionwriter::SCarryEntry held;
            held.hand = 1;
            held.actor = "claw";
            character.hands.push_back(held);
            first = false;
        }
        missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, character);
        missionwriter::SEnemyProps enemy;
        enemy.speed = 1.0f;
        missionwriter::enemyProps(lines, CEnemy::actorType.currentVersion, enemy);
        missionwriter::SVampireProps vampire;
        vampire.modelName = placed.model;
        vampire.motionLine = std::string("\"") + placed.motion + "\",0";
        vampire.speed = 1.25f;
        vampire.persona[1] = 0.75f;
        missionwriter::vampireProps(lines, version, vampire);
        missionwriter::addActor(mission, "CVampire", placed.name, lines);
    }
    // The boss a split would call in: off, and pooled while it waits.
    missionwriter::SBaseProps pooledBase;
    pooledBase.x = 60.0f;
    pooledBase.z = 70.0f;
    pooledBase.enabled = false;
    missionwriter::CBlock pooled;
    missionwriter::baseProps(pooled, kActorVersion, pooledBase);
    missionwriter::characterProps(pooled, CCharacter::actorType.currentVersion, {});
    missionwriter::SEnemyProps pooledEnemy;
    pooledEnemy.spawnType = 2;
    missionwriter::enemyProps(pooled, CEnemy::actorType.currentVersion, pooledEnemy);
    missionwriter::SVampireProps pooledBoss;
    pooledBoss.modelName = "hedrox.dfm";
    missionwriter::vampireProps(pooled, version, pooledBoss);
    missionwriter::addActor(mission, "CVampire", "spare", pooled);
    return missionwriter::missionText(mission);
}

const std::vector<SPlacedVampire> kVampires = {
    {"vampette", "VAMPETTE.DFM", {24.0f, 0.0f, 10.0f}, "walk"},
    {"vampire", "vamp.dfm", {32.0f, 0.0f, 30.0f}, "stand1"},
    {"hedrox", "hedrox.dfm", {52.0f, -6.0f, 12.0f}, "stand1"},
};

class VampireSceneTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        seedRandom(3);
        for (const int32_t kind : {1, 2, 3}) {
            for (const auto& [path, bytes] : creaturerig::vampireFiles(kind)) {
                folder.write(path, bytes);
            }
        }
        modelwriter::SModelDesc claw;
        claw.parts.push_back({"claw", 1, propmodels::movedBox(0.25f, {0, 0, 0})});
        // Gun type 0 takes its model from the gun table.
        for (const char* const file : {"models/claw.smb", "models/GREASEGUN.smb"}) {
            folder.write(file, modelwriter::smbBinary(claw));
        }
        ASSERT_TRUE(writePlayableSamples(folder, {"vampire-ambient-a-01", "vampire-oambient-a-01"}));
        loadSampleTable("samplelist.txt");
        freeEventMission();
        gSet->free();
        folder.write("models/grid.bst", levelwriter::levelBinary(vampireLevel()));
        gSet->load("grid");
        // Loading the level emptied the texture cache: the loop's textures again.
        for (const char* texture : {"white", "floor.tga", "moonface.tif", "VOLFOG.TIF", "BBWHITE.RAW",
                                    "GUTSTRIP1.TIF", "DUSTSTRIP1.TIF", "BLOOD.TIF", "BLOOD_POOL.TIF"}) {
            addColourTexture(texture, 0xFF808080u);
        }
        for (int32_t i = 0; i < 16; ++i) {
            addColourTexture("auraTexture" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif", 0xFFFFFFFFu);
        }
        addHudTextures();
        resetAmbientSpeechSlots();
    }
    void TearDown() override {
        clearSampleTables();
        resetAmbientSpeechSlots();
        gPortalSet.waterPresent = 0;
        LoopFixture::TearDown();
    }
    static void loadVampires(const int32_t version) {
        loadMission(vampireMissionText(version, kVampires));
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    static V* vampire(const char* const name) { return castActor<V>(gMission.findActor(name)); }
};

TEST_F(VampireSceneTest, BlocksOfBothVersionsLoadWithTheirHandsAndAPooledBoss) {
    for (const int32_t version : {1, 2}) {
        freeEventMission();
        loadVampires(version);
        const int32_t kinds[] = {1, 2, 3};
        for (size_t i = 0; i < kVampires.size(); ++i) {
            V* const v = vampire(kVampires[i].name);
            ASSERT_NE(v, nullptr) << kVampires[i].name << " at version " << version;
            EXPECT_EQ(v->vampireKind, kinds[i]) << kVampires[i].name;
            EXPECT_FLOAT_EQ(v->speed, version < 2 ? 1.25f : 1.0f) << "the speed line only below version 2";
            if (version < 2) {
                EXPECT_FLOAT_EQ(v->courage, 0.75f) << "the legacy persona";
            }
            EXPECT_EQ(v->numCarryHands, 2);
        }
        V* const first = vampire("vampette");
        EXPECT_STREQ(first->carryHands[0].name, "HAND_RIGHT");
        EXPECT_STREQ(first->carryHands[1].name, "HAND_RIGHT2");
        EXPECT_EQ(first->carryHands[1].carried, gMission.findActor("claw")) << "hand 1 from the properties";
        V* const spare = vampire("spare");
        ASSERT_NE(spare, nullptr);
        EXPECT_EQ(spare->createStatus, CREATE_DORMANT);
        EXPECT_EQ(spare->vampireKind, V::kKindBoss);
        EXPECT_EQ(gMission.pickSpawnActor("CVampire"), spare) << "the pool hands out the waiting boss";
    }
}

TEST_F(VampireSceneTest, VampiresSettleLeapHealAndTheBossDrownsThroughTheLoop) {
    loadVampires(2);
    V* const vampette = vampire("vampette");
    V* const blocked = vampire("vampire");
    V* const boss = vampire("hedrox");
    auto* const open = castActor<TestWalker>(gMission.findActor("open"));
    auto* const hidden = castActor<TestWalker>(gMission.findActor("hidden"));
    ASSERT_NE(vampette, nullptr);
    ASSERT_NE(blocked, nullptr);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(hidden, nullptr);
    CSoundCallLog sounds;
    const CVector oldTarget = {32.0f, 0.0f, 36.0f};
    bool launched = false;
    CVector launchPoint;
    float healedFrom = 0.0f;
    std::vector<CVector> settled;
    // Frames whose update ran each vampire's behaviour, seen by the busy flag it rewrites.
    int32_t thoughtFrames[3] = {};
    float bossDeathTimer = 0.0f;
    loadScript("wait(3)\nend\n");
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name != "worldUpdate") {
            return;
        }
        if (frame <= 30) {
            int32_t i = 0;
            for (V* const v : {vampette, blocked, boss}) {
                thoughtFrames[i++] += frame > 1 && v->headLookOff != kUntouched ? 1 : 0;
                v->headLookOff = kUntouched;
            }
        }
        bossDeathTimer = std::max(bossDeathTimer, boss->deathTimer);
        if (frame == 29) {
            for (V* const v : {vampette, blocked, boss}) {
                settled.push_back(v->position);
                EXPECT_EQ(v->onGround, 1) << v->name;
            }
        }
        if (frame == 30) {
            // The vampette leaps at the victim in the open, the vampire at one behind the wall.
            vampette->victimInfo.victim = open;
            vampette->motion.setMotionByName("leap", 0.0f);
            blocked->victimInfo.victim = hidden;
            blocked->leapPoint = oldTarget;
            blocked->motion.setMotionByName("leap", 0.0f);
        }
        if (frame > 30 && !launched && vampette->velocity.y > 0.0f) {
            launched = true;
            launchPoint = vampette->leapPoint;
        }
        if (frame == 60) {
            blocked->hitPoints = 100.0f;
            healedFrom = blocked->hitPoints;
            blocked->motion.setMotionByName("regenhedrox", 0.0f);
        }
    };
    gGame->gameLoop();

    const auto count = [&](const std::string& prefix) {
        return std::count_if(sounds.played.begin(), sounds.played.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    EXPECT_GT(count("vamp-foot?.wav @ 1"), 0) << "the walking vampette's feet";
    EXPECT_EQ(count("vampire-ambient-a-01"), 2) << "one line each, the boss's in its own form";
    EXPECT_EQ(count("vampire-oambient-a-01"), 1);
    for (const int32_t frames : thoughtFrames) {
        EXPECT_EQ(frames, 29) << "hunting is on: their behaviour runs each frame";
    }

    // Settled on the floor and in the basin before the leaps.
    ASSERT_EQ(settled.size(), 3u);
    EXPECT_NEAR(settled[0].y, 0.0f, 0.05f);
    EXPECT_GT(settled[0].z, 10.5f) << "the vampette walked";
    EXPECT_NEAR(settled[1].y, 0.0f, 0.05f);
    EXPECT_NEAR(settled[2].y, -6.0f, 0.05f);
    ASSERT_TRUE(launched) << "the launch event threw the vampette up";
    EXPECT_FLOAT_EQ(launchPoint.x, open->position.x);
    EXPECT_FLOAT_EQ(launchPoint.z, open->position.z);
    EXPECT_FLOAT_EQ(blocked->leapPoint.z, oldTarget.z) << "the wall keeps the old target";
    EXPECT_GE(blocked->hitPoints, healedFrom + 300.0f) << "the heal event";

    // Only the boss in the basin drowns: with its hit points full, it dies and asks for its death
    // motion.
    EXPECT_GT(bossDeathTimer, 9.0f);
    EXPECT_FLOAT_EQ(boss->hitPoints, 0.0f);
    EXPECT_EQ(boss->motion.desiredState, 52);
    for (V* const v : {vampette, blocked}) {
        EXPECT_FLOAT_EQ(v->deathTimer, 0.0f) << v->name;
        EXPECT_GT(v->hitPoints, 0.0f) << v->name;
    }
}

}  // namespace
