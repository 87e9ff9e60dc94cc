#pragma once
#include "tests/core/characters/EnemyFixture.h"
#include "TestSounds.h"
#include "core/creatures/soldier/soldier.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/anim/lipsync.h"
#include "core/world/set.h"
#include "sound/sndmain.h"
#include "support/CInStreamMemory.h"
#include "support/random.h"
#include "tools/creatures/soldierrig.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/soldierwriter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The enemy fixture's room with the soldier's rig under every soldier model name, the soldier's
// answer lines as samples, every sound played recorded (each ends at once), the loaded versions at
// their current values and a fixed random sequence.
class SoldierFixture : public EnemyFixture {
protected:
    // Every play recorded; nothing stays playing but the handles a test lists.
    class FinishedSounds : public CSoundCallLog {
    public:
        std::vector<int32_t> stillPlaying;
        bool isPlaying(const int32_t handle) override {
            return handle != 0 && std::find(stillPlaying.begin(), stillPlaying.end(), handle) != stillPlaying.end();
        }
    };

    void SetUp() override {
        EnemyFixture::SetUp();
        for (const std::string& base : creaturerig::soldierModelBases()) {
            writeSoldierModel(base, creaturerig::soldierRig(base));
        }
        CSoldier::mountAlignmentsFilled = false;
        resetLipSyncCache();
        ASSERT_TRUE(writePlayableSamples(folder, {"soldier-hurtresponse-a-01", "soldier-panicresponse-a-01",
                                                  "soldier-gas-mask1", "soldier-gas-mask2", "soldier-gas-mask3"}));
        loadSampleTable("samplelist.txt");
        resetLoadedVersions();
        seedRandom(11);
        // Loading the samples empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
    }
    void TearDown() override {
        actors.clear();
        // A scene's mission entered its set; freeing the mission leaves the set index.
        gMission.currentSet = -1;
        CSoldier::mountAlignmentsFilled = false;
        resetLipSyncCache();
        clearSampleTables();
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    // A soldier of the model, placed at the point facing the yaw, bound to its model and posed.
    template <class T = CSoldier>
    T& soldier(const char* const model = "soldier.dfm", const CVector& at = {32.0f, 0.0f, 10.0f},
               const float yaw = 0.0f) {
        auto s = std::make_unique<T>();
        std::snprintf(s->name, sizeof(s->name), "Soldier");
        s->motion.setModelName(model);
        s->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        s->setup();
        s->motion.updatePose();
        s->updateBoundingBox();
        return place(std::move(s));
    }
    // What a soldier brings to set-up from its properties.
    struct SLoadout {
        int32_t outfit = 0;
        int32_t grenades = 2;
        int32_t type = 0;
        // Seeds the random sequence just before set-up.
        uint32_t seed = 11;
    };
    CSoldier& soldierWith(const char* const model, const SLoadout& loadout) {
        auto s = std::make_unique<CSoldier>();
        std::snprintf(s->name, sizeof(s->name), "Soldier");
        s->motion.setModelName(model);
        s->outfit = loadout.outfit;
        s->grenadeCount = loadout.grenades;
        s->soldierType = loadout.type;
        s->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
        seedRandom(loadout.seed);
        s->setup();
        if (s->hasModel()) {
            s->motion.updatePose();
        }
        s->updateBoundingBox();
        return place(std::move(s));
    }
    // The name of the slot's part; empty for an empty slot.
    static std::string slotPart(const CSoldier& s, const int32_t slot) {
        const int32_t part = s.soldierParts[slot];
        return part >= 0 ? s.motion.getModelPtr()->getPartName(part) : "";
    }
    // The names of the model's parts that are shown.
    static std::vector<std::string> shownParts(const CSoldier& s) {
        std::vector<std::string> shown;
        const CDeformableModel* const model = s.motion.getModelPtr();
        for (int32_t p = 0; p < model->partCount; ++p) {
            if (s.motion.getPartStatus(p)) {
                shown.emplace_back(model->getPartName(p));
            }
        }
        return shown;
    }
    static bool shows(const CSoldier& s, const char* const part) {
        return s.motion.getPartStatus(s.motion.getModelPtr()->findPart(part, 0));
    }

    // The model "<base>.dfm" made from the rig; replaces the one a test wrote before. The soldier
    // models share one skeleton (the skeleton manager holds ten); a rig whose skeleton differs
    // names its own.
    void writeSoldierModel(const std::string& base, const creaturerig::SCreatureRigDesc& rig,
                           const std::string& skeleton = "soldier") {
        for (const auto& [path, bytes] : creaturerig::creatureFiles(base, rig, skeleton)) {
            folder.write(path, bytes);
        }
    }
    // The slot takes the model part of the name (-1 when the model has none).
    static void fillSlot(CSoldier& s, const int32_t slot, const char* const part) {
        s.soldierParts[slot] = s.motion.getModelPtr()->findPart(part, 0);
    }
    // The seventeen bones looked up in the soldier's skeleton; without fatal, a missing one is -1.
    static void findBones(CSoldier& s, const int32_t fatalIfMissing = 1) {
        static const char* const kNames[CSoldier::kBoneCount] = {
            "Bip01 Head",     "Bip01 Pelvis", "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm",
            "Bip01 R UpperArm", "Bip01 L Foot", "Bip01 R Foot",  "Bip01 L Hand",    "Bip01 R Hand",
            "Bip01 Spine",    "Bip01 Spine1", "Bip01 Spine2",    "Bip01 R Thigh",   "Bip01 R Calf",
            "Bip01 L Thigh",  "Bip01 L Calf"};
        for (int32_t b = 0; b < CSoldier::kBoneCount; ++b) {
            s.soldierBones[b] = s.motion.getSkeletonPtr()->findBone(kNames[b], fatalIfMissing);
        }
    }
    // A soldier of a generated mission: its name, model, flags, where it stands and the loadout its
    // block carries.
    struct SMissionSoldier {
        std::string name;
        std::string model = "soldier.dfm";
        int32_t invulnerable = 0;
        int32_t holdPos = 0;
        CVector at;
        int32_t outfit = 0;
        int32_t grenades = 2;
    };
    // A generated mission of every actor class with the soldiers, in a hall 96 by 64 whose floor
    // rises to a ledge of the height along its far side (z 48..64). The mission loader reads the
    // soldiers' blocks and the start of the set sets them up and lets them enter it, as the game
    // does; they are returned in the order given. The test's tear-down frees the mission.
    std::vector<CSoldier*> loadSoldierMission(const std::vector<SMissionSoldier>& soldiers, const float ledgeHeight) {
        missionwriter::SMission mission;
        mission.sets = {"grid"};
        for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
            const SActorType* const type = gActorRegistry.getType(i);
            mission.classes.emplace_back(type->name, type->currentVersion);
        }
        for (const SMissionSoldier& entry : soldiers) {
            missionwriter::CBlock lines;
            missionwriter::SBaseProps base;
            base.x = entry.at.x;
            base.y = entry.at.y;
            base.z = entry.at.z;
            missionwriter::baseProps(lines, kActorVersion, base);
            missionwriter::SCharacterProps character;
            character.invulnerableFlag = entry.invulnerable;
            missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, character);
            missionwriter::SEnemyProps enemy;
            enemy.holdPosFlag = entry.holdPos;
            missionwriter::enemyProps(lines, CEnemy::kVersion, enemy);
            missionwriter::SSoldierProps soldierLines;
            soldierLines.modelName = entry.model;
            soldierLines.soldierType = CSoldier::soldierTypeOfModel(entry.model.c_str());
            soldierLines.outfit = entry.outfit;
            soldierLines.grenadeCount = entry.grenades;
            missionwriter::soldierProps(lines, CSoldier::kVersion, soldierLines);
            missionwriter::addActor(mission, "CSoldier", entry.name, lines);
        }
        const std::string text = missionwriter::missionText(mission);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);

        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        levelbuilder::SRoomPlan hall;
        hall.name = "hall";
        hall.box = {{0.0f, 0.0f, 0.0f}, {96.0f, std::max(32.0f, ledgeHeight + 22.0f), 64.0f}};
        levelbuilder::SFloorPiece ledge;
        ledge.x0 = 0.0f;
        ledge.x1 = 96.0f;
        ledge.z0 = 48.0f;
        ledge.z1 = 64.0f;
        ledge.yAtZ0 = ledgeHeight;
        ledge.yAtZ1 = ledgeHeight;
        hall.floor.push_back(ledge);
        plan.rooms.push_back(hall);
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        EXPECT_EQ(error, "");
        actors.clear();
        folder.write("models/grid.bst", levelwriter::levelBinary(level));
        // The set's load empties the texture cache: the texture goes in before the set-up.
        gSet->load("grid");
        addColourTexture("white", 0xFFFFFFFF);
        gMission.setCurrentSet(0);

        std::vector<CSoldier*> loaded;
        for (const SMissionSoldier& entry : soldiers) {
            CSoldier* const s = castActor<CSoldier>(gMission.findActor(entry.name.c_str()));
            EXPECT_NE(s, nullptr) << entry.name;
            if (s != nullptr) {
                loaded.push_back(s);
            }
        }
        return loaded;
    }

    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& p) {
            return p.compare(0, prefix.size(), prefix) == 0;
        }));
    }

    FinishedSounds sounds;
};
