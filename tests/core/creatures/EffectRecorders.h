#pragma once
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "support/CVector.h"

#include <cstdint>
#include <vector>

// Blood pools, sprays and streams, recorded instead of made.
class GoreRecorder : public CGore {
public:
    struct SStream {
        CVector from;
        CVector to;
        float size;
        uint32_t colour;
    };
    GoreRecorder() : saved(gGore) { gGore = this; }
    ~GoreRecorder() override { gGore = saved; }
    GoreRecorder(const GoreRecorder&) = delete;
    GoreRecorder& operator=(const GoreRecorder&) = delete;
    void createBloodPool(const CVector& at, const int32_t bloodType) override {
        pools.push_back(at);
        poolTypes.push_back(bloodType);
    }
    void sprayBlood(const CVector&, const CVector&, const int32_t, const int32_t) override { ++sprays; }
    void spawnBloodMist(const CVector&, int32_t) override {}
    void spawnBloodParticle(const CVector&, const CVector*, int32_t) override {}
    void addBloodStream(const CVector& from, const CVector& to, const float size, const uint32_t colour) override {
        streams.push_back({from, to, size, colour});
    }
    std::vector<CVector> pools;
    std::vector<int32_t> poolTypes;
    int32_t sprays = 0;
    std::vector<SStream> streams;

private:
    CGore* saved;
};

// Debris and explosions recorded instead of made.
class DebrisRecorder : public CFire {
public:
    struct SPiece {
        CVector position;
        CVector velocity;
        int32_t type;
        float size;
        int32_t flag;
        float life;
        uint32_t colour;
    };
    struct SBlast {
        CVector position;
        float radius;
        float strength;
    };
    DebrisRecorder() : saved(gFire) { gFire = this; }
    ~DebrisRecorder() override { gFire = saved; }
    DebrisRecorder(const DebrisRecorder&) = delete;
    DebrisRecorder& operator=(const DebrisRecorder&) = delete;
    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      const int32_t flag, const float life, const uint32_t colour, float, int32_t) override {
        pieces.push_back({*position, velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f}, type, size, flag,
                          life, colour});
    }
    void createExplosion(const CVector& position, const float radius, const float strength, float, int32_t,
                         const CVector&) override {
        blasts.push_back({position, radius, strength});
    }
    std::vector<SPiece> pieces;
    std::vector<SBlast> blasts;

private:
    CFire* saved;
};
