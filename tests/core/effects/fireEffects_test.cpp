// Random create calls of the model, flash, steam and lightning effects over many frames, with odd
// numbers among them: the pools stay within bounds and nothing that is not finite lives on.
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/dmodel.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "tests/core/effects/FireEffectsFixture.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Feeds the chunk, shell, grenade, muzzle flash, steam jet and lightning pools of CFire with
// random calls, some holding zero, negative, huge, infinite or NaN values. Each of 300 frames
// makes four calls, updates what lives, draws it into a recording renderer and checks cursors,
// counts, matrix depth and vertices. After the last frame the positions left in the pools must be
// finite. The fixture writes small box models to disk before the effects ask for them, because the
// grenade and flash code draws from models held by CFire.
class FireEffectsRandomTest : public FireEffectsFixture {
protected:
    void SetUp() override {
        FireEffectsFixture::SetUp();
        const std::string box = modelwriter::smbBinary(gunfixture::boxModel());
        for (const char* name : {"newflash", "tatermasher", "dynamite"}) {
            folder.write(std::string("models/") + name + ".smb", box);
        }
        // The files have to exist before preCache looks for them, so the loop above comes first.
        CFire::flashModel().setName("newflash.smf");
        CFire::flashModel().preCache();
        CFire::grenadeModel().setName("tatermasher.smf");
        CFire::grenadeModel().preCache();
        CFire::dynamiteModel().setName("dynamite.smf");
        CFire::dynamiteModel().preCache();
    }
    void TearDown() override {
        // These models belong to CFire and not to the fixture, so they would carry their names
        // into the next test.
        CFire::flashModel().setName("");
        CFire::grenadeModel().setName("");
        CFire::dynamiteModel().setName("");
        FireEffectsFixture::TearDown();
    }
};

TEST_F(FireEffectsRandomTest, RandomCallsKeepThePoolsSound) {
    C3DModel* const model = getKeyFramedModel("question.smf");
    ASSERT_NE(model, nullptr);
    CSimpleModel* const part = model->parts[0];
    // One engine with a fixed seed feeds all the draws. Adding or removing a single draw shifts
    // everything after it, so a frame number from an earlier failure no longer means the same
    // calls.
    std::mt19937 rng(5);
    const float odd[] = {0.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    std::uniform_real_distribution<float> inRoom(0.0f, 64.0f);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
    std::uniform_int_distribution<int32_t> pick(0, 99);
    // Mostly sound values, now and then an odd one.
    const auto value = [&](const float sound) { return pick(rng) < 8 ? odd[pick(rng) % 6] : sound; };
    const auto point = [&]() { return CVector{value(inRoom(rng)), value(inRoom(rng) * 0.5f), value(inRoom(rng))}; };
    const auto vector = [&]() { return CVector{value(spread(rng)), value(spread(rng)), value(spread(rng))}; };
    CMatrix aim;
    aim.setIdentity();
    CFire::cameraPosition.set(32.0f, 8.0f, 32.0f);
    for (int32_t frame = 0; frame < 300; ++frame) {
        // About one frame in twenty has no time step, which catches divisions by it; the others
        // last one to three normal steps.
        gGame->frameStep = pick(rng) < 5 ? 0.0f : kStep * static_cast<float>(1 + pick(rng) % 3);
        for (int32_t call = 0; call < 4; ++call) {
            // The 1200 calls spread almost evenly over the six kinds, about 200 each, so the pools
            // are filled again and again.
            switch (pick(rng) % 6) {
                case 0:
                    fire.createChunk(point(), vector(), part, vector(), value(1.0f), pick(rng) % 32, pick(rng) % 2,
                                     0xFFFFFFFFu);
                    break;
                case 1:
                    fire.createShell(point(), vector(), vector(), model);
                    break;
                case 2:
                    fire.createGrenade(point(), vector(), nullptr, value(3.0f), pick(rng) % 3);
                    break;
                case 3:
                    fire.createMuzzleFlash(point(), aim, nullptr);
                    break;
                case 4:
                    fire.createSteamJet(point(), nullptr, 0, 0.0f, value(2.0f));
                    break;
                default:
                    fire.addLightningBolt(point(), point(), 0, value(1.0f), value(0.5f));
                    break;
            }
        }
        // Slots below the count may be dead, so each one is checked before its update.
        for (int32_t j = 0; j < CFire::chunkCount; ++j) {
            if (CFire::chunks[j].alive != 0) {
                CFire::chunks[j].update();
            }
        }
        stepShells();
        stepGrenades();
        for (CMuzzleFlash& flash : CFire::muzzleFlashes) {
            if (flash.life > 0.0f) {
                flash.update();
            }
        }
        for (CSteamJet& jet : CFire::steamJets) {
            if (jet.life > 0.0f) {
                jet.update();
            }
        }
        for (CLightning& bolt : CFire::lightning) {
            if (bolt.active != 0) {
                bolt.update();
            }
        }
        // Drops the calls recorded before, so the vertex check below sees only what this frame
        // draws.
        vyxnull::clearCalls();
        for (int32_t j = 0; j < CFire::chunkCount; ++j) {
            if (CFire::chunks[j].alive != 0) {
                CFire::chunks[j].render();
            }
        }
        // Unlike chunks, flashes and bolts, shells and grenades are drawn without looking at their
        // life first, so their render has to cope with idle slots.
        for (CShell& shell : CFire::shells) {
            shell.render();
        }
        for (CGrenade& grenade : CFire::grenades) {
            grenade.render();
        }
        for (CMuzzleFlash& flash : CFire::muzzleFlashes) {
            if (flash.life > 0.0f) {
                flash.render();
            }
        }
        for (CLightning& bolt : CFire::lightning) {
            if (bolt.active != 0) {
                bolt.render();
            }
        }
        // Each matrix pushed while drawing must be popped again, even when an effect with odd
        // values gives up early; otherwise the depth would grow from frame to frame.
        ASSERT_EQ(CMini3D::matrixDepth, 0);
        ASSERT_GE(CFire::chunkCount, 0);
        // A count may equal the size of its pool when the pool is full, while a cursor is an index
        // and must stay below it.
        ASSERT_LE(CFire::chunkCount, kMaxChunks);
        ASSERT_LE(CFire::grenadeCount, kMaxGrenades);
        ASSERT_GE(CFire::shellCursor, 0);
        ASSERT_LT(CFire::shellCursor, kMaxShells);
        ASSERT_LT(CFire::muzzleFlashCursor, kMaxMuzzleFlashes);
        ASSERT_LT(CFire::steamJetCursor, kMaxSteamJets);
        ASSERT_LT(CFire::lightningCursor, kMaxLightning);
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            // Only this list is read, as its vertices are known to have the SVertexD3DL layout.
            if (list.name == "polyListD3DL") {
                for (int32_t i = 0; i < list.count; ++i) {
                    const SVertexD3DL v = list.vertex<SVertexD3DL>(i);
                    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << "frame " << frame;
                }
            }
        }
    }
    for (int32_t j = 0; j < CFire::chunkCount; ++j) {
        if (CFire::chunks[j].alive != 0) {
            EXPECT_TRUE(finite(CFire::chunks[j].position));
            EXPECT_TRUE(finite(CFire::chunks[j].angles));
        }
    }
    for (const CShell& shell : CFire::shells) {
        // Only living entries count here: a dead slot may keep whatever it held last. Flashes
        // below are held to more, as their slots are checked whether alive or not.
        if (shell.life > 0.0f) {
            EXPECT_TRUE(finite(shell.position));
        }
    }
    for (const CGrenade& grenade : CFire::grenades) {
        if (grenade.life > 0.0f) {
            EXPECT_TRUE(finite(grenade.position));
        }
    }
    for (const CMuzzleFlash& flash : CFire::muzzleFlashes) {
        EXPECT_TRUE(finite(flash.position));
        EXPECT_TRUE(finite(flash.angles));
    }
    for (const CSteamJet& jet : CFire::steamJets) {
        if (jet.life > 0.0f) {
            EXPECT_TRUE(std::isfinite(jet.size));
            EXPECT_TRUE(finite(jet.position));
        }
    }
    // No call above asks for an explosion, so whatever was recorded came out of the effects
    // themselves and must not pass on a broken position.
    for (const SExplosionCall& blast : fire.explosionCalls) {
        EXPECT_TRUE(finite(blast.position));
    }
}

}  // namespace
