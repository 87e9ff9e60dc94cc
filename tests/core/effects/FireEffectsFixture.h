#pragma once
// The model effects of the fire pools on the prop test level (one room 0..64 in x and z, floor at
// y 0, a wall at z 30), with the test camera at the origin looking along +z. The fire is a double
// that notes the debris and explosions asked for; the sound front end's plays are noted with
// their owner and position, and the handles listed in `playing` still play.
#include "EffectPools.h"
#include "FireModels.h"
#include "core/effects/chunk.h"
#include "core/effects/fire.h"
#include "core/effects/grenade.h"
#include "core/effects/muzzleFlash.h"
#include "core/effects/shell.h"
#include "core/effects/steamJet.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/lightning.h"
#include "support/random.h"
#include "tests/core/props/PropFixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

struct SDebrisCall {
    CVector position;
    CVector velocity;
    int32_t type;
    float size;
    int32_t trailFlag;
    float life;
    uint32_t colour;
    int32_t reverse;
};

struct SExplosionCall {
    CVector position;
    float radius;
    float strength;
    int32_t noDebris;
    CVector direction;
};

class RecordingFire : public CFire {
public:
    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      const int32_t trailFlag, const float life, const uint32_t colour, float,
                      const int32_t reverse) override {
        const CVector zero{0.0f, 0.0f, 0.0f};
        debrisCalls.push_back({position != nullptr ? *position : zero, velocity != nullptr ? *velocity : zero, type,
                               size, trailFlag, life, colour, reverse});
    }
    void createExplosion(const CVector& position, const float radius, const float strength, float,
                         const int32_t noDebris, const CVector& direction) override {
        explosionCalls.push_back({position, radius, strength, noDebris, direction});
    }
    std::vector<SDebrisCall> debrisCalls;
    std::vector<SExplosionCall> explosionCalls;
};

struct SPlayedSound {
    const void* owner;
    std::string sound;
    CVector position;
};

class EffectSoundLog : public CSoundCallListener {
public:
    EffectSoundLog() { setSoundCallListener(this); }
    ~EffectSoundLog() override { setSoundCallListener(nullptr); }
    EffectSoundLog(const EffectSoundLog&) = delete;
    EffectSoundLog& operator=(const EffectSoundLog&) = delete;

    int32_t play(const void* owner, const char* sound, const CVector& position, const CVector*, float) override {
        played.push_back({owner, sound, position});
        playing.insert(++lastHandle);
        return lastHandle;
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override {
        killed.push_back(handle);
        playing.erase(handle);
    }
    bool isNearListener(const CVector&, float) override { return true; }
    bool isPlaying(const int32_t handle) override { return playing.count(handle) != 0; }
    void lock() override {}
    void unlock() override {}

    std::vector<SPlayedSound> played;
    std::vector<int32_t> killed;
    std::set<int32_t> playing;
    int32_t lastHandle = 0;
};

class FireEffectsFixture : public PropFixture {
protected:
    static constexpr float kStep = 1.0f / 30.0f;

    void SetUp() override {
        PropFixture::SetUp();
        // The pools' passes select their textures; a missing one stops the program.
        writeFireModels(folder);
        savedFire = gFire;
        gFire = &fire;
        savedStep = gGame->frameStep;
        gGame->frameStep = kStep;
        clearPools();
        seedRandom(11);
    }
    void TearDown() override {
        clearPools();
        gFire = savedFire;
        gGame->frameStep = savedStep;
        PropFixture::TearDown();
    }

    // Every pool empty and every sound slot free.
    static void clearPools() {
        clearEffectPools();
        CFire::cameraPosition.set(0.0f, 0.0f, 0.0f);
    }

    // One update of the used chunks whose alive flag is set (the pools drop the others).
    static void stepChunks() {
        for (int32_t j = 0; j < CFire::chunkCount; ++j) {
            if (CFire::chunks[j].alive != 0) {
                CFire::chunks[j].update();
            }
        }
    }
    static void stepShells() {
        for (CShell& shell : CFire::shells) {
            shell.update();
        }
    }
    static void stepGrenades() {
        for (CGrenade& grenade : CFire::grenades) {
            if (grenade.life > 0.0f) {
                grenade.update();
            }
        }
    }

    static bool finite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    RecordingFire fire;
    EffectSoundLog sounds;
    CFire* savedFire = nullptr;
    float savedStep = 0.0f;
};
