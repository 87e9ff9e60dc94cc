#pragma once
#include "tests/core/creatures/MaulerFixture.h"
#include "FireModels.h"
#include "core/characters/heroine/mainchar.h"
#include "core/creatures/mech.h"
#include "core/effects/bodyPart.h"
#include "core/world/set.h"
#include "tools/creatures/mechrig.h"
#include "tools/level/levelbuilder.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Every effect the mech makes, recorded instead of made: debris, explosions and grenades (as the
// debris recorder), bullets, muzzle flashes and shells.
class MechFireRecorder : public DebrisRecorder {
public:
    struct SShot {
        CVector position;
        CVector direction;
        SDamageInfo hit;
    };
    void createBullet(const CVector& position, const CVector& direction, const SDamageInfo& hit) override {
        bullets.push_back({position, direction, hit});
    }
    void createMuzzleFlash(const CVector& position, const CMatrix&, CWeapon*) override { flashes.push_back(position); }
    void createShell(const CVector&, const CVector&, const CVector& velocity, C3DModel* model) override {
        shells.push_back(velocity);
        shellModels.push_back(model);
    }
    // The explosions of the size.
    int32_t blastsOfSize(const float size) const {
        return static_cast<int32_t>(
            std::count_if(blasts.begin(), blasts.end(), [&](const SBlast& b) { return b.radius == size; }));
    }
    std::vector<SShot> bullets;
    std::vector<CVector> flashes;
    std::vector<CVector> shells;
    std::vector<C3DModel*> shellModels;
};

// The held sound log that also records the plays without a position (the player's own mech),
// listing their sound names apart.
class MechSoundLog : public HeldSoundLog {
public:
    int32_t playWithoutPosition(const void* owner, const char* sound) override {
        unplaced.emplace_back(sound);
        return play(owner, sound, CVector{0.0f, 0.0f, 0.0f}, nullptr, 0.0f);
    }
    std::vector<std::string> unplaced;
};

// A character of any class name, for dispositions and targets.
class NamedCharacter : public TestVictim {
public:
    explicit NamedCharacter(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// The enemy fixture's room with the mech's rig ("mech"), every sound recorded (held playing),
// blood, effects, rumble and body parts recorded, the gore switches at their defaults, the console
// cleared and a fixed random sequence.
class MechFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("mech", creaturerig::mechRig())) {
            folder.write(path, bytes);
        }
        // The chaingun's shell model among them.
        writeFireModels(folder);
        resetBodyParts();
        setBodyPartSpawner(recordPart);
        parts().clear();
        rumbles().clear();
        savedRumble = gHeroineRumble;
        gHeroineRumble = recordRumble;
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gGame->difficulty = 1;
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
        resetLoadedVersions();
        seedRandom(13);
        addColourTexture("white", 0xFFFFFFFF);
    }
    void TearDown() override {
        actors.clear();
        gHeroineRumble = savedRumble;
        setBodyPartSpawner(nullptr);
        parts().clear();
        rumbles().clear();
        resetBodyParts();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gGame->difficulty = 1;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    // One open room 64 across (x) and 100 long (z), 32 high, with a navigation lattice 4 apart.
    void loadHall() {
        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        plan.cellSpacing = 4.0f;
        levelbuilder::SRoomPlan room;
        room.name = "hall";
        room.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, 100.0f}};
        plan.rooms.push_back(room);
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
    }

    // A mech set up at the point, facing the yaw (0 looks along +z), standing.
    CMech& mech(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f, const char* const name = "Mech") {
        auto m = std::make_unique<CMech>();
        std::snprintf(m->name, sizeof(m->name), "%s", name);
        m->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        m->setup();
        m->motion.updatePose();
        m->updateBoundingBox();
        return place(std::move(m));
    }
    // A victim that records each blow; the hero when asked.
    TestVictim& victim(const CVector& at, const bool asHero = false) {
        TestVictim& v = prey<TestVictim>(at);
        v.hitPoints = 100000.0f;
        if (asHero) {
            gHeroes[0] = &v;
            gNumHeroes = 1;
        }
        return v;
    }
    // A victim reported as a character of the class.
    NamedCharacter& named(const SActorType& type, const CVector& at) {
        auto c = std::make_unique<NamedCharacter>(type);
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        c->hitPoints = 100000.0f;
        c->updateBoundingBox();
        return place(std::move(c));
    }
    static void putInState(CMech& m, const int32_t state, const float frame = 0.0f) {
        m.motion.setMotion(state, frame);
        m.desiredState = state;
        m.motion.setDesiredState(state);
        ASSERT_EQ(m.currentState(), state);
    }
    static void cut(CMech& m, const int32_t part) { m.motion.setPartStatus(m.partIndex[part], 0); }
    // A player's controller drives the mech.
    static void drive(CMech& m) {
        m.playerIndex = 0;
        m.aiInControl = 0;
    }
    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    struct SRumble {
        int32_t type;
        float parameter;
    };
    static std::vector<SRumble>& rumbles() {
        static std::vector<SRumble> list;
        return list;
    }
    static void recordRumble(const int32_t type, int32_t, const float parameter, float) {
        rumbles().push_back({type, parameter});
    }
    // Severed pieces come from the pool; each spawn's velocity is kept.
    static std::vector<CVector>& parts() {
        static std::vector<CVector> spawned;
        return spawned;
    }
    static CBodyPart* recordPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                                 CBraskActor* owner, const int32_t bloodType) {
        parts().push_back(velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f});
        setBodyPartSpawner(nullptr);
        CBodyPart* const piece = spawnBodyPart(position, orientation, velocity, owner, bloodType);
        setBodyPartSpawner(recordPart);
        return piece;
    }

    MechSoundLog sounds;
    GoreRecorder gore;
    MechFireRecorder fire;
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
};
