// A storeroom of props in one generated mission run by the real game loop: a weighted crate
// dropped to the floor, a light bulb, a crate broken by its event, a wall knocked down brick by
// brick, an explosive barrel beside a target, emitters switched by event conditions, a spawner
// bringing in a pooled enemy and a camera path taken by the cinematic camera.
#include "tests/core/effects/FireEffectsFixture.h"
#include "tests/core/props/EmitterMission.h"
#include "tests/core/props/LoopFixture.h"
#include "MathsExpect.h"
#include "tests/core/props/PropMission.h"
#include "tests/core/props/PropModels.h"
#include "TestEnemies.h"
#include "TestMissionActors.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/props/boxActor.h"
#include "core/props/breakable.h"
#include "core/props/cameraPath.h"
#include "core/props/emitter.h"
#include "tools/mission/boxactorwriter.h"
#include "tools/mission/breakablewriter.h"
#include "tools/mission/camerapathwriter.h"
#include "tools/mission/emitterwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/models/modelwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using propmodels::movedBox;

using namespace loopfixture;

constexpr int32_t kBlastDamage = 111;

// The effects the pools are asked for, counted by kind and frame, then started as usual.
class StoreroomFire : public CFire {
public:
    StoreroomFire() : saved(gFire) { gFire = this; }
    ~StoreroomFire() override { gFire = saved; }
    StoreroomFire(const StoreroomFire&) = delete;
    StoreroomFire& operator=(const StoreroomFire&) = delete;

    void createDebris(const CVector* at, const CVector* velocity, const int32_t type, const float size,
                      const int32_t trailFlag, const float life, const uint32_t colour, const float gravity,
                      const int32_t reverse) override {
        // The sparks emitter's box (around x 2, z 6) counts apart.
        if (std::fabs(at->x - 2.0f) <= 0.5f && std::fabs(at->z - 6.0f) <= 0.5f) {
            sparks[gFrameNumber] += 1;
        } else {
            debrisCount += 1;
        }
        CFire::createDebris(at, velocity, type, size, trailFlag, life, colour, gravity, reverse);
    }
    void createSteamJet(const CVector& at, const void* owner, const int32_t type, const float size,
                        const float life) override {
        steam[gFrameNumber] += 1;
        CFire::createSteamJet(at, owner, type, size, life);
    }
    void createChunk(const CVector& position, const CVector& angles, CSimpleModel* part, const CVector& velocity,
                     const float size, const int32_t type, const int32_t flag, const uint32_t colour) override {
        chunkCount += 1;
        CFire::createChunk(position, angles, part, velocity, size, type, flag, colour);
    }
    void createExplosion(const CVector& position, const float radius, const float strength, const float third,
                         const int32_t noDebris, const CVector& direction) override {
        explosions += 1;
        CFire::createExplosion(position, radius, strength, third, noDebris, direction);
    }

    std::map<int32_t, int32_t> sparks;
    std::map<int32_t, int32_t> steam;
    int32_t debrisCount = 0;
    int32_t chunkCount = 0;
    int32_t explosions = 0;

private:
    CFire* saved;
};

std::string storeroomMissionText() {
    missionwriter::SMission mission = heroineMission("storeroom", 0.0f, 0.0f, 0.0f);

    // The weighted crate, dropped from twelve units, and the bulb switched by "lampOn"/"lampOff".
    missionwriter::SBoxActorProps crate;
    crate.modelName = "store_crate.smf";
    crate.weightInPounds = 20.0f;
    crate.anchored = 0;
    crate.hitSound = "thud.wav";
    missionwriter::CBlock crateLines = propBaseLines(36.0f, 12.0f, 36.0f);
    missionwriter::boxActorProps(crateLines, CBoxActor::kVersion, crate);
    missionwriter::addActor(mission, "CBoxActor", "crate", crateLines);
    missionwriter::SBoxActorProps bulb;
    bulb.litebulbFlag = 1;
    bulb.liteOnEvent = "lampOn";
    bulb.liteOffEvent = "lampOff";
    bulb.liteOnWavName = "on.wav";
    bulb.liteOffWavName = "off.wav";
    missionwriter::CBlock bulbLines = propBaseLines(30.0f, 4.0f, 36.0f);
    missionwriter::boxActorProps(bulbLines, CBoxActor::kVersion, bulb);
    missionwriter::addActor(mission, "CBoxActor", "bulb", bulbLines);
    // A box that breaks where it stands and raises "chestOpen".
    missionwriter::SBoxActorProps chest;
    chest.modelName = "store_crate.smf";
    chest.canBreak = 1;
    chest.brokeEvent = "chestOpen";
    missionwriter::CBlock chestLines = propBaseLines(30.0f, 0.0f, 20.0f);
    missionwriter::boxActorProps(chestLines, CBoxActor::kVersion, chest);
    missionwriter::addActor(mission, "CBoxActor", "chest", chestLines);

    // The breakable crate, broken by "smashCrate", raises "crateDown" as it breaks.
    missionwriter::CBlock box = propBaseLines(14.0f, 2.0f, 20.0f);
    missionwriter::SBreakableProps boxProps;
    boxProps.modelName = "store_box.smf";
    boxProps.groundType = GROUND_WOOD;
    boxProps.canBreak = 1;
    boxProps.breakEvent = "smashCrate";
    boxProps.brokeEvent = "crateDown";
    missionwriter::breakableProps(box, CBreakable::kVersion, boxProps);
    missionwriter::addActor(mission, "CBreakable", "box", box);

    // The wall knocked down a brick a hit.
    missionwriter::CBlock wall = propBaseLines(24.0f, 2.0f, 8.0f);
    missionwriter::SBreakableProps wallProps;
    wallProps.modelName = "store_wall.smf";
    wallProps.groundType = GROUND_BRICK;
    wallProps.canBreak = 1;
    wallProps.breakByPiece = 1;
    wallProps.collisionFlag = 2;
    wallProps.hitPoints = 100.0f;
    wallProps.brokeEvent = "wallDown";  // not run: the last brick leaves it broken without the break
    missionwriter::breakableProps(wall, CBreakable::kVersion, wallProps);
    missionwriter::addActor(mission, "CBreakable", "wall", wall);

    // The explosive barrel and the target five units beyond it.
    missionwriter::CBlock barrel = propBaseLines(-10.0f, 2.0f, 14.0f);
    missionwriter::SBreakableProps barrelProps;
    barrelProps.modelName = "store_box.smf";
    barrelProps.groundType = GROUND_METAL;
    barrelProps.canBreak = 1;
    barrelProps.hitPoints = 5.0f;
    barrelProps.explosiveForce = 12.0f;
    missionwriter::breakableProps(barrel, CBreakable::kVersion, barrelProps);
    missionwriter::addActor(mission, "CBreakable", "barrel", barrel);
    missionwriter::CBlock target = propBaseLines(-10.0f, 0.0f, 19.0f);
    missionwriter::characterProps(target, CCharacter::actorType.currentVersion, {});
    missionwriter::addActor(mission, "TestWalker", "target", target);

    addEmitterSceneActors(mission);
    return missionwriter::missionText(mission);
}

class StoreroomSceneTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        // The emitters' timing draws on the shared generator: the same draws in every order.
        seedRandom(1);
        for (const char* texture : {"white", "streetlite.tif", "slit.tif"}) {
            addColourTexture(texture, 0xFFFFFFFF);
        }
        // The dropped crate: its look and a loose lid.
        modelwriter::SModelDesc crate;
        crate.parts.push_back({"crate_intact", 1, movedBox(1.0f, {0, 1, 0})});
        crate.parts.push_back({"crate_broken", 1, movedBox(0.5f, {0, 0.5f, 0})});
        crate.parts.push_back({"lid", 1, movedBox(0.25f, {0, 4, 0})});
        folder.write("models/store_crate.smb", modelwriter::smbBinary(crate));
        folder.write("models/question.smb", modelwriter::smbBinary([] {
                         modelwriter::SModelDesc lamp;
                         lamp.parts.push_back({"lamp", 1, movedBox(1.0f, {0, 1, 0})});
                         return lamp;
                     }()));
        // The breakable crate and barrel: two looks and a plank at either side.
        modelwriter::SModelDesc box;
        box.parts.push_back({"crate_intact", 1, movedBox(2.0f, {0, 0, 0})});
        box.parts.push_back({"crate_broken", 1, movedBox(1.0f, {0, 0, 0})});
        box.parts.push_back({"plank", 1, movedBox(0.5f, {-1.5f, 0, 0})});
        box.parts.push_back({"plank", 1, movedBox(0.5f, {1.5f, 0, 0})});
        folder.write("models/store_box.smb", modelwriter::smbBinary(box));
        // Four bricks in a row along x.
        modelwriter::SModelDesc wall;
        for (int32_t i = 0; i < 4; ++i) {
            wall.parts.push_back({"brick" + std::to_string(i), 1, movedBox(0.5f, {-3.0f + 2.0f * i, 0, 0})});
        }
        folder.write("models/store_wall.smb", modelwriter::smbBinary(wall));
        freeEventMission();
        gEventList->resetGameFlags();
        loadMission(storeroomMissionText());
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    void TearDown() override {
        gEventList->resetGameFlags();
        LoopFixture::TearDown();
    }
    template <class T>
    static T* prop(const char* name) {
        return castActor<T>(gMission.findActor(name));
    }
    static SDamageInfo shot(const float amount, const int32_t part = -1) {
        SDamageInfo hit;
        hit.damageType = 101;
        hit.amount = amount;
        hit.hitPart = part;
        hit.direction = {0.0f, 0.0f, 5.0f};
        return hit;
    }
};

TEST_F(StoreroomSceneTest, EveryPropDoesItsPartInOneMissionThroughTheLoop) {
    CBoxActor* const crate = prop<CBoxActor>("crate");
    CBoxActor* const bulb = prop<CBoxActor>("bulb");
    CBoxActor* const chest = prop<CBoxActor>("chest");
    CBreakable* const box = prop<CBreakable>("box");
    CBreakable* const wall = prop<CBreakable>("wall");
    CBreakable* const barrel = prop<CBreakable>("barrel");
    TestWalker* const target = prop<TestWalker>("target");
    CEmitter* const sparks = prop<CEmitter>("sparks");
    CEmitter* const spawner = prop<CEmitter>("spawner");
    TestStalker* const waiting = prop<TestStalker>("waiting");
    CCameraPathActor* const flyby = prop<CCameraPathActor>("flyby");
    for (const void* actor : std::vector<const void*>{crate, bulb, chest, box, wall, barrel, target, sparks, spawner,
                                                      waiting, flyby}) {
        ASSERT_NE(actor, nullptr);
    }
    ASSERT_EQ(crate->simBox.awake, 1);
    ASSERT_EQ(box->pieceCount, 2);
    ASSERT_EQ(wall->pieceCount, 4);
    EXPECT_EQ(waiting->createStatus, CREATE_DORMANT);

    EffectSoundLog sounds;
    StoreroomFire effects;
    struct SCameraFrame {
        int32_t frame;
        float pathTime;
        CVector eye;
        float focalLength;
    };
    std::vector<SCameraFrame> camera;
    int32_t spawnedAt = -1;
    int32_t bulbBefore = -1;
    int32_t bulbOn = -1;
    bool crateDownSeen = false;
    bool wallDownSeen = false;
    bool chestOpenSeen = false;
    int32_t chunksBeforeChest = 0;
    int32_t debrisBeforeChest = 0;
    int32_t chunksAfterChest = 0;
    int32_t debrisAfterChest = 0;
    int32_t chunksAfterBreaks = 0;
    int32_t chunksAfterFirstBrick = 0;
    int32_t debrisBeforeBreaks = -1;
    loadScript("wait(4)\nend\n");
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate") {
            switch (frame) {
            case 2:
                gEventList->runCommands("setCameraPathActor(flyby, 0, 0)");
                debrisBeforeBreaks = effects.debrisCount;
                gEventList->raiseEvent("smashCrate");
                {
                    SDamageInfo hit = shot(10.0f);
                    barrel->takeDamage(hit);
                }
                break;
            case 5:
                bulbBefore = bulb->lightState;
                gEventList->setPersistentEvent("lampOn", true);
                gEventList->setGameFlag("go", true);
                break;
            case 10:
                gEventList->setGameFlag("spawn", true);
                break;
            case 15:
                bulbOn = bulb->lightState;
                gEventList->setPersistentEvent("lampOn", false);
                gEventList->setPersistentEvent("lampOff", true);
                break;
            case 20:
                // "eventOn" is tested while off: with "go" still holding the sparks would come back.
                gEventList->setGameFlag("go", false);
                gEventList->setGameFlag("stop", true);
                chunksAfterBreaks = effects.chunkCount;
                break;
            case 25:
                chunksBeforeChest = effects.chunkCount;
                debrisBeforeChest = effects.debrisCount;
                {
                    SDamageInfo hit = shot(50.0f);
                    chest->takeDamage(hit);
                }
                chunksAfterChest = effects.chunkCount;
                debrisAfterChest = effects.debrisCount;
                break;
            default:
                break;
            }
            if (frame >= 30 && frame < 34) {
                // One brick a hit, the last named by no part at all.
                SDamageInfo hit = shot(1.0f, frame < 33 ? frame - 30 : -1);
                wall->takeDamage(hit);
                if (frame == 30) {
                    chunksAfterFirstBrick = effects.chunkCount;
                }
            }
            crateDownSeen = crateDownSeen || gEventList->testCondition("crateDown");
            wallDownSeen = wallDownSeen || gEventList->testCondition("wallDown");
            chestOpenSeen = chestOpenSeen || gEventList->testCondition("chestOpen");
        }
        if (name == "drawing") {
            const SGameCameraView& view = gCameraViews[0];
            camera.push_back({frame, view.pathTime, {view.position[0], view.position[1], view.position[2]},
                              view.focalLength});
            if (spawnedAt < 0 && waiting->createStatus == CREATE_LIVE) {
                spawnedAt = frame;
            }
        }
    };
    gGame->gameLoop();

    // The weighted crate came to rest on the floor, with at most four impact sounds.
    EXPECT_EQ(crate->simBox.awake, 0) << "the crate came to rest";
    EXPECT_NEAR(crate->position.y + crate->box.min.y, 0.0f, 0.11f) << "on the floor";
    std::vector<std::string> thuds;
    std::vector<std::string> bulbSounds;
    for (const SPlayedSound& s : sounds.played) {
        if (s.owner == crate) {
            thuds.push_back(s.sound);
        }
        if (s.owner == bulb) {
            bulbSounds.push_back(s.sound);
        }
    }
    ASSERT_FALSE(thuds.empty());
    EXPECT_LE(thuds.size(), 4u);
    for (const std::string& thud : thuds) {
        float volume = -1.0f;
        EXPECT_EQ(std::sscanf(thud.c_str(), "thud.wav @ %f", &volume), 1) << thud;
    }

    // The bulb went on with "lampOn" and off again with "lampOff".
    EXPECT_EQ(bulbBefore, 0);
    EXPECT_EQ(bulbOn, 1);
    EXPECT_EQ(bulb->lightState, 0);
    EXPECT_EQ(bulbSounds, (std::vector<std::string>{"on.wav", "off.wav"}));

    // The crate broke on its event and ran its command text; the barrel broke and its blast reached
    // the target; both threw their planks as chunks and sprayed debris.
    EXPECT_EQ(box->hitPoints, 0.0f);
    EXPECT_EQ(box->currentPart(), box->brokenPart);
    EXPECT_TRUE(crateDownSeen) << "its command text ran";
    EXPECT_EQ(barrel->hitPoints, 0.0f);
    EXPECT_GE(effects.explosions, 1);
    bool blasted = false;
    for (const SDamageInfo& d : target->damage) {
        blasted = blasted || (d.damageType == kBlastDamage && d.amount > 0.0f);
    }
    EXPECT_TRUE(blasted) << "the barrel's blast damaged the target";
    EXPECT_GE(chunksAfterBreaks, 4) << "both props threw their planks";
    EXPECT_GT(effects.debrisCount, debrisBeforeBreaks);

    // The box broke where it stood: its lid flew, debris sprayed and its command text ran.
    EXPECT_LE(chest->hitPoints, 0.0f);
    EXPECT_EQ(chest->currentModel(), chest->brokenPart);
    EXPECT_EQ(chunksAfterChest, chunksBeforeChest + 1) << "the lid";
    EXPECT_GT(debrisAfterChest, debrisBeforeChest);
    EXPECT_TRUE(chestOpenSeen) << "its command text ran";

    // The wall lost a brick a hit; the last one leaves it broken without the break's command text.
    EXPECT_EQ(chunksAfterFirstBrick, chunksAfterChest + 1);
    EXPECT_EQ(effects.chunkCount, chunksAfterChest + 4);
    for (int32_t piece = 0; piece < 4; ++piece) {
        EXPECT_FALSE(wall->isPieceIndex(piece)) << piece;
    }
    EXPECT_EQ(wall->hitPoints, 0.0f);
    EXPECT_EQ(wall->collisionFlag, 0);
    EXPECT_FALSE(wallDownSeen);

    // The sparks: none before "go", one every three frames (0.1 s) while on, none after "stop".
    int32_t sparksBefore = 0;
    int32_t sparksWhileOn = 0;
    int32_t sparksAfter = 0;
    for (const auto& [frame, count] : effects.sparks) {
        (frame < 5 ? sparksBefore : frame < 20 ? sparksWhileOn : sparksAfter) += count;
    }
    EXPECT_EQ(sparksBefore, 0);
    EXPECT_NEAR(sparksWhileOn, 5, 1);
    EXPECT_EQ(sparksAfter, 0);
    EXPECT_EQ(sparks->emitterActive, 0);

    // The steam: every 0.1 s in half-second bursts, with half-second pauses between them.
    std::vector<int32_t> steamFrames;
    for (const auto& [frame, count] : effects.steam) {
        EXPECT_EQ(count, 1) << "frame " << frame;
        steamFrames.push_back(frame);
    }
    ASSERT_GE(steamFrames.size(), 12u);
    int32_t pauses = 0;
    for (size_t i = 1; i < steamFrames.size(); ++i) {
        const int32_t gap = steamFrames[i] - steamFrames[i - 1];
        if (gap > 4) {
            ++pauses;
            EXPECT_NEAR(gap, 18, 3) << "a pause of half a second between the bursts";
        } else {
            EXPECT_EQ(gap, 3) << "the period within a burst";
        }
    }
    EXPECT_GE(pauses, 3);

    // The enemy came in at the spawner once "spawn" held and the period had passed.
    EXPECT_GE(spawnedAt, 10);
    EXPECT_LE(spawnedAt, 13);
    EXPECT_TRUE(vectorNear(waiting->position, spawner->position, 1.0f));
    EXPECT_EQ(spawner->emitterActive, 0) << "a single emission";

    // The cinematic camera follows the path over its two seconds: the eye keeps within a few
    // frames' travel of the path's point and takes its focal length.
    int32_t checked = 0;
    float travelled = 0.0f;
    float lastPathTime = 0.0f;
    for (size_t i = 1; i < camera.size(); ++i) {
        const SCameraFrame& c = camera[i];
        if (c.frame < 3 || c.frame > 55) {
            continue;
        }
        CVector eye;
        CVector angles;
        float focal = 0.0f;
        ASSERT_TRUE(flyby->getCameraAt(c.pathTime, eye, angles, focal));
        EXPECT_LT((c.eye - eye).length(), 1.0f) << "frame " << c.frame;
        EXPECT_NEAR(c.focalLength, focal, 1e-3f) << "frame " << c.frame;
        travelled += (c.eye - camera[i - 1].eye).length();
        lastPathTime = c.pathTime;
        ++checked;
    }
    EXPECT_GT(checked, 40);
    EXPECT_GT(travelled, 8.0f) << "the eye moved along the path";
    EXPECT_GT(lastPathTime, 1.5f) << "the time ran along the path";
    EXPECT_LE(lastPathTime, 2.0f) << "up to the last key";
}

}  // namespace
