#pragma once
#include "tests/core/characters/EnemyFixture.h"
#include "TestSounds.h"
#include "core/creatures/soldier.h"
#include "core/actors/actorType.h"
#include "sound/sndmain.h"
#include "support/random.h"
#include "tools/creatures/soldierrig.h"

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
    // Every play recorded; nothing stays playing.
    class FinishedSounds : public CSoundCallLog {
    public:
        bool isPlaying(int32_t) override { return false; }
    };

    void SetUp() override {
        EnemyFixture::SetUp();
        for (const std::string& base : creaturerig::soldierModelBases()) {
            for (const auto& [path, bytes] : creaturerig::creatureFiles(base, creaturerig::soldierRig())) {
                folder.write(path, bytes);
            }
        }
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
    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& p) {
            return p.compare(0, prefix.size(), prefix) == 0;
        }));
    }

    FinishedSounds sounds;
};
