#pragma once
#include "tests/core/characters/EnemyFixture.h"
#include "TestSounds.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/creatures/tvBat.h"
#include "engine/CMini3D.h"
#include "support/random.h"
#include "tools/creatures/tvbatrig.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

// Sounds recorded; a played one keeps playing while keepPlaying is set; the listener is near
// while listenerNear is set.
class BatSoundLog : public CSoundCallLog {
public:
    bool isPlaying(const int32_t handle) override { return keepPlaying && handle != 0; }
    bool isNearListener(const CVector&, float) override { return listenerNear; }
    bool keepPlaying = false;
    bool listenerNear = true;
};

// The enemy fixture's room (floor at 0, 32 high) with the tethered bat's rig ("bat"), sounds and
// blood recorded, the camera looking along +z and a fixed random sequence.
class TVBatFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("bat", creaturerig::tvBatRig())) {
            folder.write(path, bytes);
        }
        addColourTexture("white", 0xFFFFFFFF);
        CMini3D::matrixDepth = 0;
        CMini3D::orthographic = 0;
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setZoom(18.0f);
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        lookFrom(CVector{32.0f, 10.0f, -200.0f});
        seedRandom(5);
    }
    void TearDown() override {
        actors.clear();
        resetLoadedVersions();
        CMini3D::matrixDepth = 0;
        EnemyFixture::TearDown();
    }

    // The camera at the point, looking along +z.
    static void lookFrom(const CVector& at) {
        CMini3D::setCameraPosition(at);
        CMini3D::flushTransform();
    }

    // A bat set up at the point tied to home (the point itself unless given), facing +z.
    CTVBat& bat(const CVector& at = {32.0f, 8.0f, 20.0f}, const CVector* home = nullptr) {
        auto b = std::make_unique<CTVBat>();
        std::snprintf(b->name, sizeof(b->name), "TVBat");
        b->homePos = home != nullptr ? *home : at;
        b->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        b->setup();
        b->motion.updatePose();
        b->updateBoundingBox();
        return place(std::move(b));
    }
    // The heroine: a character without a model.
    TestVictim& heroine(const CVector& at) {
        TestVictim& her = prey<TestVictim>(at);
        gHeroes[0] = &her;
        gNumHeroes = 1;
        return her;
    }
    // One frame as the game runs it: drawn (when in view), then updated.
    static void frame(CTVBat& b, const float dt) {
        b.updateBoundingBox();
        b.render();
        b.process(dt);
    }
    // A blow of the amount.
    static void shoot(CTVBat& b, const float amount) {
        SDamageInfo damage;
        damage.amount = amount;
        damage.damageType = kDamageBullet;
        b.takeDamage(damage);
    }

    BatSoundLog sounds;
    GoreRecorder gore;
};
