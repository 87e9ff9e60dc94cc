#pragma once
// Bullets and explosions on a generated level, everything they reach observed: the effect calls
// through a recording fire object, splats through a recording gore object, sounds through the
// call log and damage through target actors.
#include "tests/core/world/LevelFixture.h"
#include "EffectPools.h"
#include "MathsExpect.h"
#include "TestActors.h"
#include "TestSounds.h"
#include "core/actors/actor.h"
#include "core/actors/damage.h"
#include "core/characters/character.h"
#include "core/effects/bullet.h"
#include "core/effects/explosion.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace firescene {

struct SDebrisCall {
    CVector position;
    CVector velocity;
    int32_t type;
    float size;
    int32_t trailFlag;
    float life;
    uint32_t colour;
    int32_t reverseFlag;
};

struct SExplosionCall {
    CVector position;
    float radius;
    float strength;
    int32_t noDebris;
};

// Installed in gFire while it lives. Explosions are only recorded unless realExplosions is set.
class ShotLog : public CFire {
public:
    ShotLog() : saved(gFire) { gFire = this; }
    ~ShotLog() override { gFire = saved; }
    ShotLog(const ShotLog&) = delete;
    ShotLog& operator=(const ShotLog&) = delete;

    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      const int32_t trailFlag, const float life, const uint32_t colour, float,
                      const int32_t reverseFlag) override {
        const CVector still{0.0f, 0.0f, 0.0f};
        debris.push_back({*position, velocity != nullptr ? *velocity : still, type, size, trailFlag, life, colour,
                          reverseFlag});
    }
    void createExplosion(const CVector& position, const float radius, const float strength, const float unused,
                         const int32_t noDebris, const CVector& direction) override {
        explosions.push_back({position, radius, strength, noDebris});
        if (realExplosions) {
            CFire::createExplosion(position, radius, strength, unused, noDebris, direction);
        }
    }
    int32_t countDebris(const int32_t type) const {
        int32_t n = 0;
        for (const SDebrisCall& d : debris) {
            n += d.type == type ? 1 : 0;
        }
        return n;
    }

    std::vector<SDebrisCall> debris;
    std::vector<SExplosionCall> explosions;
    bool realExplosions = false;

private:
    CFire* saved;
};

struct SSplatCall {
    CVector point;
    CVector normal;
    int32_t kind;
};

// Installed in gGore while it lives.
class SplatLog : public CGore {
public:
    SplatLog() : saved(gGore) { gGore = this; }
    ~SplatLog() override { gGore = saved; }
    SplatLog(const SplatLog&) = delete;
    SplatLog& operator=(const SplatLog&) = delete;
    using CGore::addSplat;
    void addSplat(const CVector& point, const CVector& normal, const int32_t kind, int32_t) override {
        splats.push_back({point, normal, kind});
    }
    std::vector<SSplatCall> splats;

private:
    CGore* saved;
};

struct SPlayCall {
    const void* owner;
    std::string sound;
    CVector position;
    int32_t handle;
};

// A handle plays from its start until it is killed or marked finished.
class SoundLog : public CSoundCallLog {
public:
    int32_t play(const void* owner, const char* sound, const CVector& position, const CVector* follow,
                 const float delay) override {
        const int32_t handle = CSoundCallLog::play(owner, sound, position, follow, delay);
        plays.push_back({owner, sound, position, handle});
        playing.insert(handle);
        return handle;
    }
    void killSfx(const int32_t handle) override {
        CSoundCallLog::killSfx(handle);
        playing.erase(handle);
    }
    bool isPlaying(const int32_t handle) override { return playing.count(handle) != 0; }
    bool isNearListener(const CVector&, float) override { return nearListener; }

    std::vector<SPlayCall> plays;
    std::set<int32_t> playing;
    bool nearListener = true;
};

// A box that takes hits as the game's victims do, counting a serial once; its hits report the
// given ground type.
class Target : public TestBreakable {
public:
    bool hitTest(CCollisionInfo& query) override {
        if (!hitTestBox(query)) {
            return false;
        }
        query.hitGroundType = ground;
        return true;
    }
    void takeDamage(SDamageInfo& damage) override {
        calls.push_back(damage);
        if (damage.serial != lastDamageSerialSeen) {
            lastDamageSerialSeen = damage.serial;
            taken.push_back(damage);
        }
    }

    // Every record delivered, and those taken.
    std::vector<SDamageInfo> calls;
    std::vector<SDamageInfo> taken;
    int32_t ground = 0;
};

}  // namespace firescene

// One 64 x 32 x 64 room (floor at y 0, ground type 1) with a wall facing -z at z 50: metal over
// x 0..32 and concrete marked 0x800 (no marks) over x 32..64. Nothing lies beyond the room along
// -z. Game frames of 1/30 s; the room's lights wanted; the pools empty.
class FireScene : public LevelTest {
protected:
    static constexpr float kStep = 1.0f / 30.0f;
    static constexpr float kWallZ = 50.0f;
    static constexpr uint32_t kNoMarks = 0x800;

    void SetUp() override {
        LevelTest::SetUp();
        savedStep = gGame->frameStep;
        gGame->frameStep = kStep;
        savedHero = gHeroes[0];
        gHeroes[0] = nullptr;
        savedInset = gGame->insetWindowOpen;
        seedRandom(1);
        loadLevel(wallLevel());
        sounds = std::make_unique<firescene::SoundLog>();
        emptyPools();
    }
    void TearDown() override {
        actors.clear();
        clearEffectPools();
        sounds.reset();
        gGame->insetWindowOpen = savedInset;
        gHeroes[0] = savedHero;
        gGame->frameStep = savedStep;
        LevelTest::TearDown();
    }

    static levelwriter::SLevelDesc wallLevel() {
        levelwriter::SLevelDesc level = grid(1);
        levelwriter::SRoomDesc& room = level.rooms[0];
        room.collisionParts.push_back(
            levelwriter::quadCollisionPart("metal", {{32, 0, kWallZ, 0, 0, kWallZ, 0, 32, kWallZ, 32, 32, kWallZ}}, 5));
        levelwriter::SCollisionPartDesc marked = levelwriter::quadCollisionPart(
            "marked", {{64, 0, kWallZ, 32, 0, kWallZ, 32, 32, kWallZ, 64, 32, kWallZ}}, 2);
        marked.flags = kNoMarks;
        room.collisionParts.push_back(marked);
        return level;
    }

    // Loads the level and wants every room, so that effect lights are kept.
    void useLevel(const levelwriter::SLevelDesc& level) {
        actors.clear();
        gPortalSet.free();
        loadLevel(level);
        wantAllRooms();
    }
    static void wantAllRooms() {
        gPortalSet.wantedRoomCount = gPortalSet.roomCount;
        for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
            gPortalSet.wantedRooms[r] = r;
        }
        gDynamicLightCount = 0;
    }

    static void emptyPools() {
        wantAllRooms();
        clearEffectPools();
    }

    // A target actor at the point, its box half sizes about it, turned by the yaw, in the world.
    firescene::Target& target(const CVector& at, const CVector& half = {1.0f, 3.0f, 1.0f}, const float yaw = 0.0f) {
        auto actor = std::make_unique<firescene::Target>();
        actor->position = at;
        actor->angles = CVector{0.0f, yaw, 0.0f};
        actor->box = {{-half.x, -half.y, -half.z}, {half.x, half.y, half.z}};
        actor->applyOrientation();
        actor->linkIntoWorld();
        firescene::Target& ref = *actor;
        actors.push_back(std::move(actor));
        return ref;
    }

    // The bullet pool's share of one fire update.
    static void stepBullets() {
        for (CBullet& b : CFire::bullets) {
            if (b.active != 0) {
                b.update();
            }
        }
    }
    // Steps until no bullet flies; false when one still flies after the frames.
    static bool flyOut(const int32_t frames = 1000) {
        for (int32_t f = 0; f < frames; ++f) {
            stepBullets();
            bool flying = false;
            for (const CBullet& b : CFire::bullets) {
                flying = flying || b.active != 0;
            }
            if (!flying) {
                return true;
            }
        }
        return false;
    }
    static void stepExplosions() {
        for (CExplosion& e : CFire::explosions) {
            e.update();
        }
    }

    // A bullet's hit record of the kind, fired by the shooter.
    static SDamageInfo shot(const int32_t kind, CBraskActor* shooter = nullptr, const uint8_t stop = 0) {
        SDamageInfo hit;
        hit.damageType = kDamageBullet;
        hit.amount = 12.0f;
        hit.subtype = kind;
        hit.owner = shooter;
        hit.explosive = stop;
        return hit;
    }
    static bool finite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    firescene::ShotLog fire;
    firescene::SplatLog gore;
    std::unique_ptr<firescene::SoundLog> sounds;
    std::vector<std::unique_ptr<CBraskActor>> actors;

private:
    float savedStep = 0.0f;
    CBraskActor* savedHero = nullptr;
    int32_t savedInset = 0;
};
