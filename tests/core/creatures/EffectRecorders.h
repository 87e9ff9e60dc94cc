#pragma once
#include "core/actors/damage.h"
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
    // The initialiser reads gGore before the body replaces it, so saved holds the previous object,
    // which may be null.
    GoreRecorder() : saved(gGore) { gGore = this; }
    ~GoreRecorder() override { gGore = saved; }
    // A copy would carry the same saved pointer, and its destructor would reset gGore while the
    // first recorder was still in use.
    GoreRecorder(const GoreRecorder&) = delete;
    GoreRecorder& operator=(const GoreRecorder&) = delete;
    // Both lists grow together, so poolTypes[i] is the blood type of pools[i].
    void createBloodPool(const CVector& at, const int32_t bloodType) override {
        pools.push_back(at);
        poolTypes.push_back(bloodType);
    }
    void sprayBlood(const CVector& at, const CVector& direction, const int32_t count, const int32_t bloodType) override {
        // Counts calls, not drops: one call with a count of 12 adds 1 here and keeps the 12 in
        // sprayList.
        ++sprays;
        sprayList.push_back({at, direction, count, bloodType});
    }
    void spawnBloodMist(const CVector& at, int32_t) override { mists.push_back(at); }
    // Particles leave no record, so a test can't count them here.
    void spawnBloodParticle(const CVector&, const CVector*, int32_t) override {}
    void addBloodStream(const CVector& from, const CVector& to, const float size, const uint32_t colour) override {
        streams.push_back({from, to, size, colour});
    }
    struct SSpray {
        CVector at;
        CVector direction;
        int32_t count;
        int32_t bloodType;
    };
    std::vector<CVector> pools;
    std::vector<int32_t> poolTypes;
    int32_t sprays = 0;
    std::vector<SSpray> sprayList;
    std::vector<CVector> mists;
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
        // The position must not be null, while a null velocity is recorded as zero and so looks
        // the same as debris at rest.
        pieces.push_back({*position, velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f}, type, size, flag,
                          life, colour});
    }
    void createExplosion(const CVector& position, const float radius, const float strength, float, int32_t,
                         const CVector&) override {
        blasts.push_back({position, radius, strength});
    }
    // The record, when given, is a copy of the grenade's hit.
    struct SGrenade {
        CVector position;
        CVector velocity;
        SDamageInfo hit;
        float fuse;
        int32_t kind;
    };
    void createGrenade(const CVector& position, const CVector& velocity, const void* const hit, const float fuse,
                       const int32_t kind) override {
        // The untyped pointer must point to an SDamageInfo. Without one, the record holds a
        // default SDamageInfo.
        grenades.push_back({position, velocity, hit != nullptr ? *static_cast<const SDamageInfo*>(hit) : SDamageInfo{},
                            fuse, kind});
    }
    std::vector<SPiece> pieces;
    std::vector<SBlast> blasts;
    std::vector<SGrenade> grenades;

private:
    CFire* saved;
};
