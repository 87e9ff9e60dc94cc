#pragma once
#include "tests/core/creatures/BeliarFixture.h"
#include "core/characters/gun.h"
#include "core/creatures/heinrich.h"
#include "core/effects/bodyPart.h"
#include "core/world/set.h"
#include "tools/creatures/heinrichrig.h"

#include <memory>
#include <string>
#include <vector>

// Beliar's room with Heinrich's rig ("heinrich") beside Beliar's, every sound recorded, blood,
// debris and body parts recorded, the dynamic lights emptied and a fixed random sequence.
class HeinrichFixture : public BeliarFixture {
protected:
    void SetUp() override {
        BeliarFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("heinrich", creaturerig::heinrichRig())) {
            folder.write(path, bytes);
        }
        addColourTexture("white", 0xFFFFFFFF);
        // The trails' texture.
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFF);
        pieces.clear();
        setBodyPartSpawner(recordPiece);
        gDynamicLightCount = 0;
        gEventList->clearMissionState();
        seedRandom(7);
    }
    void TearDown() override {
        setBodyPartSpawner(nullptr);
        pieces.clear();
        gDynamicLightCount = 0;
        gEventList->clearMissionState();
        BeliarFixture::TearDown();
    }

    // Heinrich set up at the point, facing +z (or the yaw), standing.
    CHeinrich& heinrich(const CVector& at = {32.0f, 0.0f, 10.0f}, const int32_t evilMode = 0, const float yaw = 0.0f) {
        auto h = std::make_unique<CHeinrich>();
        std::snprintf(h->name, sizeof(h->name), "heinrich");
        h->evilMode = evilMode;
        h->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        h->setup();
        h->motion.updatePose();
        h->updateBoundingBox();
        return place(std::move(h));
    }
    using BeliarFixture::putInState;
    // The motion of the state, which also becomes the desired one.
    static void putInState(CHeinrich& h, const int32_t state, const float frame = 0.0f) {
        h.motion.setMotion(state, frame);
        h.motion.setDesiredState(state);
        h.desiredState = state;
        ASSERT_EQ(h.currentState(), state);
    }
    // A gun of the type lying at the point, set up.
    CGun& gun(const CVector& at, const int32_t type) {
        auto g = std::make_unique<CGun>();
        g->gunType = type;
        g->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        const SGunStats& stats = gunStats(type);
        g->carryKind = stats.carryKind;
        g->effectiveRange = stats.effectiveRange;
        g->setupWord = 4;
        g->refillClip();
        return place(std::move(g));
    }
    // The gun put into his right hand.
    static void arm(CHeinrich& h, CGun& g) { h.pickupObjectNow(1, &g, 0.0f, nullptr); }

    int32_t debrisOfType(const int32_t type) const {
        int32_t n = 0;
        for (const auto& piece : debris.pieces) {
            n += piece.type == type ? 1 : 0;
        }
        return n;
    }

    struct SPiece {
        CVector position;
        CVector velocity;
        int32_t kind;
    };
    static inline std::vector<SPiece> pieces;
    static CBodyPart* recordPiece(const CVector& at, const CVector&, const CVector* velocity, CBraskActor*,
                                  const int32_t kind) {
        pieces.push_back({at, velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f}, kind});
        return nullptr;
    }
};
