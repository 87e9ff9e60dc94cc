#pragma once
#include "tests/core/creatures/BatFixture.h"
#include "core/actors/damage.h"
#include "core/anim/bonesim.h"
#include "core/creatures/beliar.h"
#include "core/creatures/creature.h"
#include "core/effects/fire.h"
#include "tools/creatures/beliarrig.h"
#include "tools/level/levelbuilder.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A rival for Beliar: the Heinrich class as the tests make it, without a model. It keeps every
// blow of a new serial, and dies when told.
class TestRival : public CHeinrich {
public:
    TestRival() { motion.setModelName(""); }
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    int32_t deathState() override { return createStatus != CREATE_LIVE ? 2 : dying; }
    void takeDamage(SDamageInfo& info) override {
        if (info.serial == lastDamageSerialSeen) {
            info.dealtAmount = 0.0f;
            return;
        }
        lastDamageSerialSeen = info.serial;
        info.dealtAmount = info.amount;
        blows.push_back(info);
    }
    std::vector<SDamageInfo> blows;
    // 0 alive, 1 dying, 2 dead.
    int32_t dying = 0;
};

// The enemy fixture's room with Beliar's rig ("beliar", with "beliar.jug"), every sound recorded,
// blood and debris recorded, the set's actor list empty and a fixed random sequence.
class BeliarFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("beliar", creaturerig::beliarRig())) {
            folder.write(path, bytes);
        }
        flushJugCache();
        // Loading the level empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        savedActorCount = gSet->actorCount;
        gSet->actorCount = 0;
        seedRandom(5);
    }
    void TearDown() override {
        actors.clear();
        gSet->actorCount = savedActorCount;
        flushJugCache();
        EnemyFixture::TearDown();
    }

    // The arena: one room 96 across around the centre Beliar grows at, its floor at the centre's
    // height, 60 high, the navigation lattice 8 apart.
    void loadArena() {
        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        plan.cellSpacing = 8.0f;
        levelbuilder::SRoomPlan arena;
        arena.name = "arena";
        const CVector& c = CBeliar::kArenaCentre;
        arena.box = {{c.x - 48.0f, c.y, c.z - 48.0f}, {c.x + 48.0f, c.y + 60.0f, c.z + 48.0f}};
        plan.rooms.push_back(arena);
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
    }

    // Beliar set up at the point, facing +z, standing.
    CBeliar& beliar(const CVector& at = {32.0f, 0.0f, 10.0f}) {
        auto b = std::make_unique<CBeliar>();
        std::snprintf(b->name, sizeof(b->name), "Beliar");
        b->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        b->setup();
        b->motion.updatePose();
        b->updateBoundingBox();
        return place(std::move(b));
    }
    static void putInState(CBeliar& b, const int32_t state) {
        b.motion.setMotion(state, 0.0f);
        ASSERT_EQ(b.currentState(), state);
    }
    static void show(CBeliar& b, const int32_t part, const bool on) {
        b.motion.setPartStatus(b.partIndex[part], on ? 1 : 0);
    }
    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    // Listed in the set, as a mission puts it there.
    static void list(CBraskActor& actor) { gSet->actors[gSet->actorCount++] = &actor; }

    FinishedSoundLog sounds;
    GoreRecorder gore;
    DebrisRecorder debris;
    int32_t savedActorCount = 0;
};
