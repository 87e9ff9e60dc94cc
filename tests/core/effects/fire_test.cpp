// The fire pools: replacement rules, reset, the update pass, the two draw passes and the sprite
// batch on the null back end, resource caching, the legacy operations, a randomized run of every
// family on a generated level and the heap use of a frame.
#include "core/effects/fire.h"

#include "AllocationCount.h"
#include "EffectPools.h"
#include "FireModels.h"
#include "Mini3DDefaults.h"
#include "tests/core/effects/ParticleWorld.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/damage.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/dmodel.h"
#include "core/effects/bullet.h"
#include "core/effects/chunk.h"
#include "core/effects/debris.h"
#include "core/effects/explosion.h"
#include "core/effects/grenade.h"
#include "core/effects/muzzleFlash.h"
#include "core/effects/shell.h"
#include "core/effects/steamJet.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/lightning.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "support/fatal.h"
#include "support/random.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include "TestFrame.h"
#include <gtest/gtest.h>
#include <memory>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Step of the fixtures and most expected values below; a speed of 3 moves an entry by 0.1 in one
// frame.
constexpr float kStep = 1.0f / 30.0f;

// Sounds answer with fresh handles and nothing else; nothing here allocates once running.
class QuietSound : public CSoundCallListener {
public:
    // Registers itself for its lifetime. The destructor clears the listener and does not put an
    // earlier one back, so two of these must not overlap.
    QuietSound() { setSoundCallListener(this); }
    ~QuietSound() override { setSoundCallListener(nullptr); }
    // The registered pointer names this very object, and the destructor of a copy would unregister
    // the original.
    QuietSound(const QuietSound&) = delete;
    QuietSound& operator=(const QuietSound&) = delete;

    // The running count doubles as the handle, so the first is 1 and none is 0 or repeats.
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return ++plays; }
    void stopOwnerSounds(const void*) override {}
    // Grows a vector and so uses the heap. That is fine while resources are cached, but it would
    // spoil the allocation count if it happened during a frame.
    void cacheSamples(const char* const sound) override { cached.emplace_back(sound); }
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return false; }
    bool isPlaying(const int32_t) override { return false; }
    void lock() override {}
    void unlock() override {}

    int32_t plays = 0;
    std::vector<std::string> cached;
};

// Every texture the pools name, each a flat colour of its own.
void addFireTextures() {
    // Each texture adds 0x010203 to the colour before it, so the first gets 0xFF112233 and
    // neighbours in the list differ in all three channels.
    uint32_t colour = 0xFF102030u;
    for (const STextureRef& texture : CFire::debrisTextures) {
        // A debris type without a texture has an empty name, as kNoDebris does, and there is
        // nothing to add for it.
        if (texture.name[0] != '\0') {
            addColourTexture(texture.name, colour += 0x010203u);
        }
    }
    for (const STextureRef* texture :
         {&CFire::steamTexture, &CFire::blastTexture, &CFire::blastCrackTexture, &CFire::lightningTexture}) {
        addColourTexture(texture->name, colour += 0x010203u);
    }
}

// The batch lives in static fields and outlasts a test, so sprites left waiting would show up in
// the next one. The identity rotation gives sprites plain axes until a pass or a test sets others.
void clearSpriteBatch() {
    CFire::spriteVertexCount = 0;
    CFire::spriteIndexCount = 0;
    CFire::spriteDestBlend = 0;
    CFire::spriteTexture = nullptr;
    CFire::spriteBatchRenderFlags = 64;
    CFire::spriteRenderFlags = 64;
    CFire::spriteFogFade = 1;
    CFire::cameraRotation.setIdentity();
}

// A debris entry that lives on by itself: no animation end, no fade, no trail, no collision.
CDebris* liveDebris(const int32_t kind, const float life, const uint32_t marker) {
    // The entry may have been used before and takeDebris need not clear it, so the fields that
    // steer the update are set here one by one. With a life of 0 the entry is dead from the start.
    CDebris* const entry = CFire::takeDebris();
    entry->debrisType = 22;
    entry->renderKind = kind;
    entry->life = life;
    entry->moving = true;
    entry->collisionMode = 2;
    entry->velocity.zero();
    entry->acceleration.zero();
    // In front of the test camera, so the entry can also be used by the drawing tests.
    entry->position = CVector{0.0f, 0.0f, 20.0f};
    entry->frame = 0.0f;
    entry->frameRate = 0.0f;
    entry->loopFlag = 1;
    entry->trailFlag = 0;
    entry->fade = 1000.0f;
    entry->size = 1.0f;
    // The colour serves as a name tag: it travels with the entry when the update exchanges slots,
    // so a test can tell which entry ended up where.
    entry->colour = marker;
    return entry;
}

// The pools and the frame step are global, so they are put into a known state before a test and
// again after it. The fixed seed makes the random replacements repeatable.
class FirePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can hand the game's own step back to the tests that follow.
        savedStep = gGame->frameStep;
        gGame->frameStep = kStep;
        gFire->reset();
        clearSpriteBatch();
        // The draw counters a frame of an earlier test left.
        gFire->polygonCount = 0;
        gFire->vertexCount = 0;
        seedRandom(4242);
    }
    void TearDown() override {
        gFire->reset();
        clearSpriteBatch();
        gFire->polygonCount = 0;
        gFire->vertexCount = 0;
        gGame->frameStep = savedStep;
    }

    float savedStep = 0.0f;
};

// ---- pools ----

struct SPoolRule {
    const char* name;
    int32_t capacity;
    // Counted pools keep a count, ring pools a cursor.
    bool counted;
    // The entries are of nine unrelated types, so both functions give plain addresses. One loop
    // can then compare what a take returned with the slot it should have come from.
    std::function<const void*()> take;
    std::function<const void*(int32_t)> entry;
    // Points at the count of a counted pool or at the cursor of a ring pool, as counted says.
    int32_t* bookkeeping;
};

std::vector<SPoolRule> poolRules() {
    return {
        {"debris", kMaxDebris, true, [] { return static_cast<const void*>(CFire::takeDebris()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::debris[i]); }, &CFire::debrisCount},
        {"grenades", kMaxGrenades, true, [] { return static_cast<const void*>(CFire::takeGrenade()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::grenades[i]); }, &CFire::grenadeCount},
        {"chunks", kMaxChunks, true, [] { return static_cast<const void*>(CFire::takeChunk()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::chunks[i]); }, &CFire::chunkCount},
        {"steam jets", kMaxSteamJets, false, [] { return static_cast<const void*>(CFire::takeSteamJet()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::steamJets[i]); }, &CFire::steamJetCursor},
        {"muzzle flashes", kMaxMuzzleFlashes, false,
         [] { return static_cast<const void*>(CFire::takeMuzzleFlash()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::muzzleFlashes[i]); }, &CFire::muzzleFlashCursor},
        {"explosions", kMaxExplosions, false, [] { return static_cast<const void*>(CFire::takeExplosion()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::explosions[i]); }, &CFire::explosionCursor},
        {"shells", kMaxShells, false, [] { return static_cast<const void*>(CFire::takeShell()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::shells[i]); }, &CFire::shellCursor},
        {"bullets", kMaxBullets, false, [] { return static_cast<const void*>(CFire::takeBullet()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::bullets[i]); }, &CFire::bulletCursor},
        {"lightning", kMaxLightning, false, [] { return static_cast<const void*>(CFire::takeLightning()); },
         [](int32_t i) { return static_cast<const void*>(&CFire::lightning[i]); }, &CFire::lightningCursor},
    };
}

TEST_F(FirePoolTest, EachPoolTakesItsEntriesByItsReplacementRule) {
    for (const SPoolRule& pool : poolRules()) {
        // While there is room both kinds of pool behave alike and hand out slots 0, 1, 2 and so on
        // in order.
        for (int32_t i = 0; i < pool.capacity; ++i) {
            ASSERT_EQ(pool.take(), pool.entry(i)) << pool.name << " entry " << i;
        }
        // After the last slot a count stands at the capacity, whereas a cursor has already wrapped
        // to 0.
        EXPECT_EQ(*pool.bookkeeping, pool.counted ? pool.capacity : 0) << pool.name;
        for (int32_t k = 0; k < 12; ++k) {
            if (pool.counted) {
                // A full counted pool overwrites the entry of the next draw, whatever it holds.
                seedRandom(100u + static_cast<uint32_t>(k));
                const int32_t expected = randomNumber() % pool.capacity;
                // Working out the expected slot used up the draw, so the generator is set back for
                // takeChunk and the like to see the same number.
                seedRandom(100u + static_cast<uint32_t>(k));
                EXPECT_EQ(pool.take(), pool.entry(expected)) << pool.name << " draw " << k;
                EXPECT_EQ(*pool.bookkeeping, pool.capacity) << pool.name;
            } else {
                // A ring pool needs no draw: it goes round, so with a capacity of 5 the takes
                // after the first round give 0, 1, 2, 3, 4, 0.
                EXPECT_EQ(pool.take(), pool.entry(k % pool.capacity)) << pool.name << " wrap " << k;
                EXPECT_EQ(*pool.bookkeeping, (k + 1) % pool.capacity) << pool.name;
            }
        }
    }
}

TEST_F(FirePoolTest, DeadGrenadesStayCountedUntilAResetButDeadDebrisLeave) {
    for (int32_t i = 0; i < kMaxGrenades; ++i) {
        // After a reset the entries have a life of 0, and taking one does not change that. The
        // pool is therefore full of dead grenades.
        CFire::takeGrenade();
    }
    for (int32_t i = 0; i < 5; ++i) {
        liveDebris(0, 0.0f, 0xFF000000u);
    }
    // One update faces both rules: dead debris are taken out of the count, dead grenades are left
    // in it.
    gFire->update();
    EXPECT_EQ(CFire::grenadeCount, kMaxGrenades) << "every grenade is dead, yet all ten stay counted";
    EXPECT_EQ(CFire::debrisCount, 0);
    // The eleventh grenade takes over a random one of the ten dead entries.
    seedRandom(7);
    const int32_t expected = randomNumber() % kMaxGrenades;
    // Sets the generator back, so that the take below draws the number just used for expected.
    seedRandom(7);
    EXPECT_EQ(CFire::takeGrenade(), &CFire::grenades[expected]);
    gFire->reset();
    EXPECT_EQ(CFire::takeGrenade(), &CFire::grenades[0]);
}

TEST_F(FirePoolTest, ResetEmptiesEveryPoolAndForgetsPendingDamage) {
    // Thirty takes of each kind, with a live value in the field that the checks below expect the
    // reset to clear.
    for (int32_t i = 0; i < 30; ++i) {
        liveDebris(1, 5.0f, 0xFF000000u);
        CFire::takeChunk()->life = 5.0f;
        CFire::takeSteamJet()->life = 5.0f;
        CFire::takeShell()->life = 5.0f;
        CFire::takeBullet()->active = 1;
        CFire::takeMuzzleFlash()->life = 0.05f;
    }
    for (int32_t i = 0; i < 7; ++i) {
        CFire::takeGrenade()->life = 5.0f;
        CExplosion* const explosion = CFire::takeExplosion();
        explosion->intensity = 1.0f;
        explosion->damagePending = 1;
        explosion->radius = 15.0f;
        CLightning* const bolt = CFire::takeLightning();
        // The four vectors and both widths get values other than zero, so a field the reset
        // forgets is seen below.
        bolt->start = CVector{1.0f, 2.0f, 3.0f};
        bolt->end = CVector{4.0f, 5.0f, 6.0f};
        bolt->middle = CVector{2.5f, 3.5f, 4.5f};
        bolt->side = CVector{0.0f, 0.0f, 1.0f};
        bolt->startHalfWidth = 1.0f;
        bolt->endHalfWidth = 2.0f;
        bolt->life = 0.7f;
        bolt->active = 1;
    }
    CFire::debris[3].room = 4;

    gFire->reset();

    EXPECT_EQ(CFire::debrisCount, 0);
    EXPECT_EQ(CFire::chunkCount, 0);
    EXPECT_EQ(CFire::grenadeCount, 0);
    // Checks the ring pools' cursors too; if one were left in mid-ring, the first take after a
    // reset would not give slot 0.
    for (int32_t* cursor : {&CFire::steamJetCursor, &CFire::muzzleFlashCursor, &CFire::explosionCursor,
                            &CFire::shellCursor, &CFire::bulletCursor, &CFire::lightningCursor}) {
        EXPECT_EQ(*cursor, 0);
    }
    for (const CDebris& entry : CFire::debris) {
        ASSERT_EQ(entry.life, 0.0f);
    }
    EXPECT_EQ(CFire::debris[3].room, -1) << "the collision data is cleared";
    for (const CChunk& chunk : CFire::chunks) {
        ASSERT_EQ(chunk.life, 0.0f);
    }
    for (const CSteamJet& jet : CFire::steamJets) {
        ASSERT_EQ(jet.life, 0.0f);
    }
    for (const CShell& shell : CFire::shells) {
        ASSERT_EQ(shell.life, 0.0f);
    }
    for (const CGrenade& grenade : CFire::grenades) {
        ASSERT_EQ(grenade.life, 0.0f);
    }
    for (const CBullet& bullet : CFire::bullets) {
        ASSERT_EQ(bullet.active, 0);
    }
    for (const CMuzzleFlash& flash : CFire::muzzleFlashes) {
        ASSERT_EQ(flash.life, 0.0f);
    }
    for (const CExplosion& explosion : CFire::explosions) {
        EXPECT_EQ(explosion.intensity, 0.0f);
        EXPECT_EQ(explosion.damagePending, 0) << "old damage must not reach the next mission's actors";
    }
    // The reset puts out an explosion through its intensity and pending damage and leaves the
    // rest, which the next use of the entry has to fill in.
    EXPECT_EQ(CFire::explosions[0].radius, 15.0f) << "other fields stay";
    for (const CLightning& bolt : CFire::lightning) {
        EXPECT_EQ(bolt.active, 0);
        EXPECT_EQ(bolt.life, 0.0f);
        EXPECT_EQ(bolt.startHalfWidth, 0.0f);
        EXPECT_EQ(bolt.endHalfWidth, 0.0f);
        for (const CVector* v : {&bolt.start, &bolt.end, &bolt.middle, &bolt.side}) {
            // A sum of squares is zero only when all three parts are zero, so one comparison
            // covers the whole vector.
            EXPECT_EQ(v->x * v->x + v->y * v->y + v->z * v->z, 0.0f);
        }
    }
}

// ---- the update pass ----

TEST_F(FirePoolTest, ADeadDebrisTakesTheLastEntryWhichIsUpdatedInTheSamePass) {
    // The markers follow the exchange: AA, BB, CC, DD with AA and CC dead becomes DD, BB, CC, AA
    // with a count of 2.
    liveDebris(0, 0.0f, 0xFF0000AAu);
    liveDebris(0, 1.0f, 0xFF0000BBu);
    liveDebris(0, 0.0f, 0xFF0000CCu);
    liveDebris(0, 2.0f, 0xFF0000DDu);
    gFire->update();
    // The dead first entry trades places with the last, which is updated in the same pass; the dead
    // third is then the last used one.
    ASSERT_EQ(CFire::debrisCount, 2);
    EXPECT_EQ(CFire::debris[0].colour, 0xFF0000DDu);
    // If the pass moved on after the exchange without looking at slot 0 again, this entry would
    // still have its full life of 2.
    EXPECT_FLOAT_EQ(CFire::debris[0].life, 2.0f - kStep) << "the moved entry was updated in this pass";
    EXPECT_EQ(CFire::debris[1].colour, 0xFF0000BBu);
    EXPECT_FLOAT_EQ(CFire::debris[1].life, 1.0f - kStep);
    // The dead entries are still whole behind the count, which shows that the slots are exchanged
    // and not just copied over.
    EXPECT_EQ(CFire::debris[2].colour, 0xFF0000CCu);
    EXPECT_EQ(CFire::debris[3].colour, 0xFF0000AAu);
}

TEST_F(FirePoolTest, ChunksWithoutTheAliveFlagLeaveByExchange) {
    for (int32_t i = 0; i < 4; ++i) {
        CChunk* const chunk = CFire::takeChunk();
        // Chunks 0 and 2 are dead, 1 and 3 alive. All four get a life of 10 below, so it has to be
        // the alive flag that decides who leaves.
        chunk->alive = i % 2 == 0 ? 0 : 1;
        chunk->life = 10.0f;
        chunk->moving = true;
        chunk->collisionMode = 2;
        chunk->acceleration.zero();
        chunk->velocity = CVector{3.0f, 0.0f, 0.0f};
        // The starting x is the chunk's number, which makes it recognizable after the exchange.
        chunk->position = CVector{static_cast<float>(i), 0.0f, 0.0f};
        chunk->removalTimer = -1.0f;
        chunk->smokeFlag = 0;
        chunk->trailType = kNoDebris;
        chunk->lightCounter = 1;
    }
    gFire->update();
    ASSERT_EQ(CFire::chunkCount, 2);
    // Slot 0 holds the last chunk, moved in and then flown one frame.
    EXPECT_NEAR(CFire::chunks[0].position.x, 3.0f + 3.0f * kStep, 1e-5f);
    // Chunk 1 stays in its slot and flies 3 / 30 = 0.1, from 1 to 1.1. Chunk 3 has moved to slot 0
    // and stands at 3.1.
    EXPECT_NEAR(CFire::chunks[1].position.x, 1.0f + 3.0f * kStep, 1e-5f);
    EXPECT_EQ(CFire::chunks[2].alive, 0);
    EXPECT_EQ(CFire::chunks[3].alive, 0);
}

TEST_F(FirePoolTest, LiveGrenadesAreListedAfterTheirUpdate) {
    const CVector places[] = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
    for (const CVector& place : places) {
        CGrenade* const grenade = CFire::takeGrenade();
        grenade->life = 4.0f;
        // The fuse and the effect timer are far longer than one frame, so the update does nothing
        // but move the grenade.
        grenade->fuse = 100.0f;
        grenade->effectTimer = 100.0f;
        grenade->kind = 5;
        grenade->moving = true;
        grenade->collisionMode = 2;
        grenade->acceleration.zero();
        grenade->velocity = CVector{0.0f, 0.0f, 6.0f};
        grenade->position = place;
    }
    // A dead grenade at the end stays in the pool's count of three but must not be listed.
    CFire::takeGrenade()->life = 0.0f;
    // A leftover count: the update has to build the list anew and not add to it, or the result
    // would be 11.
    CFire::liveGrenadeCount = 9;
    gFire->update();
    ASSERT_EQ(CFire::liveGrenadeCount, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(CFire::liveGrenades[i].x, CFire::grenades[i].position.x);
        // A speed of 6 moves a grenade 0.2 in one frame, so the first is listed at z 3.2 and not
        // at its old 3.
        EXPECT_NEAR(CFire::liveGrenades[i].z, places[i].z + 6.0f * kStep, 1e-5f) << "listed after moving";
    }
}

// ---- drawing ----

class FireDrawTest : public FirePoolTest {
protected:
    // The pools are reset first, then the screen is opened and the textures are added. The
    // recording is cleared last, so a test starts with no lists from the setup.
    void SetUp() override {
        FirePoolTest::SetUp();
        ASSERT_TRUE(screen.open(64, 48));
        useTestCamera();
        addFireTextures();
        vyxnull::clearCalls();
    }
    void TearDown() override {
        screen.close();
        FirePoolTest::TearDown();
    }

    // The pointers lead into the recorder's own list, so they hold until the next list is recorded
    // or the recording is cleared. Ask again after drawing more.
    static std::vector<const vyxnull::SListCall*> spriteLists() {
        std::vector<const vyxnull::SListCall*> out;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            if (list.name == "polyListD3DL") {
                out.push_back(&list);
            }
        }
        return out;
    }
    // The global opacities sent, in order.
    static std::vector<float> opacities() {
        std::vector<float> out;
        for (const std::string& call : vyxnull::calls()) {
            // The opacity is taken from the text of the recorded call: the number after its last
            // space.
            if (call.rfind("setLightConstants", 0) == 0) {
                out.push_back(std::strtof(call.substr(call.rfind(' ') + 1).c_str(), nullptr));
            }
        }
        return out;
    }
    // A sprite whose texture, blend and place are the only things that vary, for the tests that
    // are about the batch and not about the look.
    static void sprite(STextureRef* texture, const int32_t blend, const CVector& at = CVector{0.0f, 0.0f, 20.0f}) {
        CFire::drawSprite(at, texture, 0, 1.0f, 0.0f, 4, 4, 0xFFFFFFFFu, blend, 0, 0);
    }

    CNullTestScreen screen;
};

TEST_F(FireDrawTest, DebrisAreListedByRenderKindAndOnlyWhileAlive) {
    // Out of order on purpose, with 0 twice, so both the sorting by kind and the handling of equal
    // kinds are seen.
    const int32_t kinds[] = {9, 0, 23, 8, 0, 14};
    for (const int32_t kind : kinds) {
        liveDebris(kind, 3.0f, 0xFFFFFFFFu);
    }
    // Kills the entry of kind 14 after it was taken. It is still inside the count, as no update
    // has run, so the draw pass itself has to leave it out.
    CFire::debris[5].life = 0.0f;
    CFire::renderTransparent();
    ASSERT_EQ(CFire::debrisDrawCount, 5);
    std::vector<int32_t> drawn;
    for (int32_t i = 0; i < CFire::debrisDrawCount; ++i) {
        drawn.push_back(CFire::debrisDrawList[i]->renderKind);
        EXPECT_GT(CFire::debrisDrawList[i]->life, 0.0f);
    }
    EXPECT_EQ(drawn, (std::vector<int32_t>{0, 0, 8, 9, 23}));

    gFire->reset();
    // A list of one entry is the shortest that still has something to draw.
    liveDebris(12, 3.0f, 0xFFFFFFFFu);
    CFire::renderTransparent();
    ASSERT_EQ(CFire::debrisDrawCount, 1);
    EXPECT_EQ(CFire::debrisDrawList[0], &CFire::debris[0]);
}

// One chunk state and which pass should take it. A live chunk belongs to one of the two passes, a
// dead one to neither.
struct SChunkCase {
    uint8_t alive;
    float timer;
    bool solid;
    bool fading;
};

TEST_F(FireDrawTest, ChunksAreDrawnSolidOrFadingByTheirRemovalTimer) {
    // Live chunks with a negative timer or one of 2.5 are solid, and timers from 0 up to 1.99
    // fade. A dead chunk is neither, whatever its timer says.
    const SChunkCase cases[] = {
        {1, -1.0f, true, false}, {1, 1.0f, false, true}, {1, 1.5f, false, true}, {1, 0.0f, false, true},
        {1, 1.99f, false, true}, {1, 2.5f, true, false}, {0, 1.0f, false, false}, {0, -1.0f, false, false},
    };
    for (const SChunkCase& c : cases) {
        // The two questions depend on the chunk passed in, so it need not come from the pool.
        CChunk chunk;
        chunk.alive = c.alive;
        chunk.removalTimer = c.timer;
        EXPECT_EQ(CFire::isChunkSolid(chunk), c.solid) << "timer " << c.timer << " alive " << int{c.alive};
        EXPECT_EQ(CFire::isChunkFading(chunk), c.fading) << "timer " << c.timer << " alive " << int{c.alive};
    }

    // Out of sight (no room), so only the passes' own opacity shows which chunk each pass took.
    for (const float timer : {-1.0f, 1.0f, 1.5f, 4.0f}) {
        CChunk* const chunk = CFire::takeChunk();
        chunk->alive = 1;
        chunk->removalTimer = timer;
        chunk->chunkRoom = -1;
    }
    CFire::renderOpaque();
    for (const float opacity : opacities()) {
        // Chunks with timers of 1 and 1.5 are in the pool as well; if the first pass took them, an
        // opacity below 1 would turn up here.
        EXPECT_EQ(opacity, 1.0f) << "the first pass never fades";
    }
    vyxnull::clearCalls();
    CFire::renderTransparent();
    std::vector<float> faded;
    for (const float opacity : opacities()) {
        if (opacity != 1.0f) {
            faded.push_back(opacity);
        }
    }
    // A fading chunk's opacity is half its remaining timer: 1 gives 0.5 and 1.5 gives 0.75. The
    // chunks with -1 and 4 are not drawn in this pass.
    EXPECT_EQ(faded, (std::vector<float>{0.5f, 0.75f}));
    ASSERT_FALSE(opacities().empty());
    // The full opacity is put back at the end, otherwise whatever is drawn next would be faded
    // too.
    EXPECT_EQ(opacities().back(), 1.0f);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
}

TEST_F(FireDrawTest, WaitingSpritesGoOutWithTheSecondPassWhenNoDebrisLives) {
    STextureRef* const steam = &CFire::steamTexture;
    // Two sprites with the same texture and blend share one batch, so nothing is sent before the
    // pass runs.
    sprite(steam, 1);
    sprite(steam, 1);
    ASSERT_TRUE(spriteLists().empty());
    CFire::renderTransparent();
    const std::vector<const vyxnull::SListCall*> lists = spriteLists();
    ASSERT_EQ(lists.size(), 1u);
    // Four vertices and two triangles a sprite, so two sprites make 8 and 4.
    EXPECT_EQ(lists[0]->count, 8);
    EXPECT_EQ(lists[0]->triangles, 4);
    EXPECT_EQ(CFire::spriteVertexCount, 0);
    EXPECT_EQ(CFire::spriteIndexCount, 0);
    // The fixture set the counters to 0, so they show exactly what this pass sent.
    EXPECT_EQ(gFire->polygonCount, 4) << "the pass adds what it drew";
    EXPECT_EQ(gFire->vertexCount, 8);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags) << "the drawing after the pass gets its state back";
    EXPECT_EQ(CMini3D::fogEnabled, 1);
    EXPECT_EQ(CMini3D::destBlend, 0);
}

TEST_F(FireDrawTest, TheBatchHoldsAtMost255Sprites) {
    // 255 sprites of 4 vertices make 1020, and the batch still waits.
    for (int32_t i = 0; i < 255; ++i) {
        sprite(&CFire::debrisTextures[0], 0);
    }
    EXPECT_TRUE(spriteLists().empty());
    EXPECT_EQ(CFire::spriteVertexCount, 1020);
    sprite(&CFire::debrisTextures[0], 0);
    const std::vector<const vyxnull::SListCall*> lists = spriteLists();
    ASSERT_EQ(lists.size(), 1u) << "the full batch goes out before the 256th sprite";
    EXPECT_EQ(lists[0]->count, 1020);
    EXPECT_EQ(lists[0]->triangles, 510);
    // The 256th sprite starts the next batch, with its own 4 vertices and 6 indices.
    EXPECT_EQ(CFire::spriteVertexCount, 4);
    EXPECT_EQ(CFire::spriteIndexCount, 6);
}

TEST_F(FireDrawTest, TheBatchBreaksOnTextureIdentityAndBlendAndKeepsItsFirstRenderFlags) {
    // Two references to one texture name are two textures to the batch.
    STextureRef twin = CFire::debrisTextures[11];
    // The first sprite starts the batch with a flag word of 0. Changing it to 64 before the second
    // does not break the batch, and the second sprite is drawn with 0 as well.
    CFire::spriteRenderFlags = 0;
    sprite(&CFire::debrisTextures[11], 1);
    CFire::spriteRenderFlags = 64;
    sprite(&CFire::debrisTextures[11], 1);
    EXPECT_TRUE(spriteLists().empty()) << "same reference, same blend";
    // Same name and blend as before but another reference, so the waiting batch goes out. The next
    // sprite keeps the reference and changes the blend, which ends the batch again.
    sprite(&twin, 1);
    sprite(&twin, 0);
    // The last batch has nothing after it to push it out, so it is sent by hand.
    CFire::flushSprites();
    const std::vector<const vyxnull::SListCall*> lists = spriteLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0]->triangles, 4);
    EXPECT_EQ(lists[0]->flags & 64, 0) << "the batch is drawn with the word it was started with";
    EXPECT_EQ(lists[1]->triangles, 2);
    EXPECT_NE(lists[1]->flags & 64, 0);
    EXPECT_EQ(lists[2]->triangles, 2);
    std::vector<std::string> blends;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind("setDestBlend", 0) == 0) {
            blends.push_back(call);
        }
    }
    // The blend is sent once for each list, even where it repeats the one before.
    EXPECT_EQ(blends, (std::vector<std::string>{"setDestBlend 1", "setDestBlend 1", "setDestBlend 0"}));
    EXPECT_EQ(CMini3D::fogEnabled, 0) << "sprites fade through their alpha, not the fog";
}

struct SFogCase {
    int32_t fogFade;
    float depth;
    uint32_t alpha;
    uint32_t expected;
};

TEST_F(FireDrawTest, SpriteAlphaFadesWithTheFogAndTruncates) {
    // The fog runs from 10 to 110, so a depth of 40 lies at (40 - 10) / 100 = 0.3.
    CMini3D::setFog(0, 0, 0, 10.0f, 110.0f);
    // Without the fade the factor is 255, and 200 x 255 / 256 = 199.2 gives 199. Depth 5 lies
    // before the fog, so 255 becomes 254; depth 200 lies beyond it and gives 0.
    const SFogCase cases[] = {
        // (1 - 0.3) x 255 = 178.5 -> 178; 200 x 178 / 256 = 139.06 -> 139.
        {1, 40.0f, 200, 139},
        {0, 40.0f, 200, 199},
        {1, 5.0f, 255, 254},
        {1, 200.0f, 255, 0},
        {1, 60.0f, 0, 0},
    };
    for (const SFogCase& c : cases) {
        CFire::spriteFogFade = c.fogFade;
        // The lower 24 bits hold a colour that has to come through unchanged, as the fade touches
        // the alpha alone.
        CFire::drawSprite(CVector{0.0f, 0.0f, c.depth}, &CFire::steamTexture, 0, 1.0f, 0.0f, 4, 4,
                          c.alpha << 24 | 0x00ABCDEFu, 1, 0, 0);
        // Sent at once, so the last list holds this case's sprite and no other.
        CFire::flushSprites();
        ASSERT_FALSE(spriteLists().empty());
        const vyxnull::SListCall& list = *spriteLists().back();
        for (int32_t v = 0; v < 4; ++v) {
            EXPECT_EQ(list.vertex<SVertexD3DL>(v).color, c.expected << 24 | 0x00ABCDEFu)
                << "fade " << c.fogFade << " depth " << c.depth << " alpha " << c.alpha;
        }
    }
}

struct STexelCase {
    // A frame number in a square grid of cells, and the texture range it should give: ua to ub
    // across, va to vb down. A flip shows as the two ends changing places.
    int32_t frame;
    int32_t grid;
    int32_t flipU;
    int32_t flipV;
    float ua, ub, va, vb;
};

TEST_F(FireDrawTest, SpriteTexelsComeFromTheFrameCellWithFlips) {
    // Frame 6 in a grid of 4 is column 6 % 4 = 2 and row 6 / 4 = 1, so u runs from 0.5 to 0.75 and
    // v from 0.25 to 0.5. A grid of 1 takes the whole texture.
    const STexelCase cases[] = {
        {6, 4, 0, 0, 0.5f, 0.75f, 0.25f, 0.5f},   {6, 4, 1, 0, 0.75f, 0.5f, 0.25f, 0.5f},
        {6, 4, 0, 1, 0.5f, 0.75f, 0.5f, 0.25f},   {6, 4, 1, 1, 0.75f, 0.5f, 0.5f, 0.25f},
        {15, 4, 0, 0, 0.75f, 1.0f, 0.75f, 1.0f},  {0, 1, 0, 0, 0.0f, 1.0f, 0.0f, 1.0f},
        {0, 4, 0, 0, 0.0f, 0.25f, 0.0f, 0.25f},
    };
    for (const STexelCase& c : cases) {
        CFire::drawSprite(CVector{0.0f, 0.0f, 20.0f}, &CFire::steamTexture, c.frame, 1.0f, 0.0f, c.grid, c.grid,
                          0xFFFFFFFFu, 1, c.flipU, c.flipV);
        CFire::flushSprites();
        const vyxnull::SListCall& list = *spriteLists().back();
        // The corners in vertex order: they start at the ub, va corner, go across to ua, then to
        // vb and back across.
        const float expected[4][2] = {{c.ub, c.va}, {c.ua, c.va}, {c.ua, c.vb}, {c.ub, c.vb}};
        for (int32_t v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(list.vertex<SVertexD3DL>(v).u, expected[v][0]) << "frame " << c.frame << " vertex " << v;
            EXPECT_FLOAT_EQ(list.vertex<SVertexD3DL>(v).v, expected[v][1]) << "frame " << c.frame << " vertex " << v;
        }
    }
}

TEST_F(FireDrawTest, SpriteCornersFollowTheCameraAxesAndTheRollAndIndicesRunBackwards) {
    // Turned about all three axes, so an axis taken from the wrong matrix elements cannot pass by
    // luck.
    CFire::cameraRotation.setAngles(CVector{0.3f, -0.7f, 0.2f});
    const CMatrix& m = CFire::cameraRotation;
    // Each camera axis is a column of the matrix, so its parts lie three elements apart.
    const CVector right{m.m[0], m.m[3], m.m[6]};
    const CVector up{m.m[1], m.m[4], m.m[7]};
    const CVector forward{m.m[2], m.m[5], m.m[8]};
    const CVector centre{5.0f, 6.0f, 7.0f};
    const float size = 2.0f;
    const float roll = 0.4f;
    // Two sprites at one place, the first rolled and the second not. They fill vertices 0 to 3 and
    // 4 to 7 of one list.
    CFire::drawSprite(centre, &CFire::steamTexture, 0, size, roll, 4, 4, 0xFFFFFFFFu, 1, 0, 0);
    CFire::drawSprite(centre, &CFire::steamTexture, 0, size, 0.0f, 4, 4, 0xFFFFFFFFu, 1, 0, 0);
    CFire::flushSprites();
    ASSERT_EQ(spriteLists().size(), 1u);
    const vyxnull::SListCall& list = *spriteLists()[0];
    auto corner = [&](const int32_t i) {
        const SVertexD3DL v = list.vertex<SVertexD3DL>(i);
        return CVector{v.x, v.y, v.z};
    };
    auto dot = [](const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (int32_t first : {0, 4}) {
        const float r = first == 0 ? roll : 0.0f;
        // The mean of the four corners has to be the centre, whatever the roll.
        const CVector mid = (corner(first) + corner(first + 1) + corner(first + 2) + corner(first + 3)) * 0.25f;
        EXPECT_NEAR(mid.x, centre.x, 1e-4f);
        EXPECT_NEAR(mid.y, centre.y, 1e-4f);
        EXPECT_NEAR(mid.z, centre.z, 1e-4f);
        // Top edge (vertex 1 to 0) along the rolled right axis, side edge (2 to 1) along the rolled up axis.
        const CVector across = (corner(first) - corner(first + 1)) * (1.0f / (2.0f * size));
        // The side of a sprite is twice its size, here 4, so this division leaves a vector of
        // length 1 whose dot products are plain cosines and sines.
        const CVector down = (corner(first + 1) - corner(first + 2)) * (1.0f / (2.0f * size));
        EXPECT_NEAR(dot(across, right), std::cos(r), 1e-5f);
        EXPECT_NEAR(dot(across, up), std::sin(r), 1e-5f);
        EXPECT_NEAR(dot(down, up), std::cos(r), 1e-5f);
        EXPECT_NEAR(dot(down, right), -std::sin(r), 1e-5f);
        // The diagonal is at right angles to the viewing direction, so the sprite lies flat to the
        // camera.
        EXPECT_NEAR(dot(corner(first) - corner(first + 2), forward), 0.0f, 1e-5f) << "faces the camera";
    }
    // The triangles are 3, 2, 1 and 3, 1, 0; the second sprite repeats them with 4 added.
    EXPECT_EQ(list.indices, (std::vector<uint16_t>{3, 2, 1, 3, 1, 0, 7, 6, 5, 7, 5, 4}));
}

TEST_F(FireDrawTest, TheSecondPassTakesTheSpriteAxesFromTheCamera) {
    const CVector angles{0.0f, 1.5707964f, 0.0f};
    // The fixture left the sprite rotation at identity, so the values below can only come from the
    // pass reading the camera's quarter turn.
    CMini3D::setCameraAngles(angles);
    CFire::renderTransparent();
    CMatrix expected;
    expected.setAngles(angles);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(CFire::cameraRotation.m[i], expected.m[i]) << i;
    }
    CMini3D::setCameraPosition(CVector{1.0f, 2.0f, 3.0f});
    CFire::renderOpaque();
    EXPECT_EQ(CFire::cameraPosition.z, 3.0f) << "the first pass keeps the camera position for the shells";
}

// ---- resources and legacy operations ----

class FireResourceTest : public FireDrawTest {
protected:
    void SetUp() override {
        FireDrawTest::SetUp();
        addColourTexture("white", 0xFFFFFFFFu);
        writeFireModels(folder);
        // A relative name, so the log lands in the test folder: inFolder is built with the
        // fixture, before SetUp runs.
        setDebugLogFile("debug.log");
    }
    void TearDown() override {
        // The log is let go first, while its folder still exists.
        setDebugLogFile(nullptr);
        releaseKeyFramedModels();
        FireDrawTest::TearDown();
    }
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        // Reads the log as it stands now. A \r before the line end is dropped, so lines compare
        // equal with either kind of line end, and a last line without an end still counts.
        std::string text = readFile(folder.file("debug.log"));
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    TestFolder folder;
    // Declared after folder because it needs the path. Members are destroyed in reverse, so this
    // one goes before the folder does.
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(FireResourceTest, CachingLoadsTheModelsTheFlyBySoundsAndEveryTexture) {
    // Listens from before the call, so the samples asked for during caching end up in cached.
    QuietSound sound;
    gFire->cacheTextures();
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    const auto open = std::find(lines.begin(), lines.end(), "CFire::cacheTextures() {");
    const auto close = std::find(lines.begin(), lines.end(), "} CFire::cacheTextures()");
    ASSERT_NE(open, lines.end());
    ASSERT_NE(close, lines.end());
    EXPECT_LT(open, close);
    EXPECT_EQ(sound.cached, (std::vector<std::string>{"bullet-by?.wav"}));

    // Pairs each model instance with the file it must have loaded.
    const std::pair<CKeyFramedModelInstance&, const char*> models[] = {
        {CFire::flashModel(), "newflash.smf"},     {CFire::bulletModel(), "bullet.smf"},
        {CFire::bulletTrailModel(), "bullettrail.smf"}, {CFire::missileModel(), "pansc_missle.smf"},
        {CFire::grenadeModel(), "tatermasher.smf"}, {CFire::dynamiteModel(), "dynamite.smf"},
    };
    for (const auto& [instance, name] : models) {
        EXPECT_STREQ(instance.modelName, name);
        EXPECT_NE(instance.modelPtr, nullptr) << name;
    }

    // Selected in order: the debris textures by type, steam, the two blasts, the bolt.
    std::vector<STextureRef*> order;
    // The debris types that are expected to have their textures selected, in this order.
    for (const int32_t type : {0, 3, 7, 10, 13, 18, 21, 24, 25}) {
        order.push_back(&CFire::debrisTextures[type]);
    }
    for (STextureRef* texture :
         {&CFire::steamTexture, &CFire::blastTexture, &CFire::blastCrackTexture, &CFire::lightningTexture}) {
        order.push_back(texture);
    }
    int32_t previous = -1;
    for (STextureRef* texture : order) {
        // An index above 0 means that the reference was resolved to a texture.
        ASSERT_GT(texture->index, 0) << texture->name << " resolved";
        const int32_t use = getTextureEntry(texture->index)->lastUse;
        // A later selection has a higher use mark, so marks that rise strictly along the list
        // prove the order.
        EXPECT_GT(use, previous) << texture->name;
        previous = use;
    }
    EXPECT_EQ(CFire::debrisTextures[kNoDebris].name[0], '\0');
}

TEST_F(FireResourceTest, TheLegacyEmitterOperationsWarnOnceAndDoNothing) {
    // The warning is given once and remembered in a static flag, which is cleared here in case an
    // earlier test has already set it off.
    CFire::flamesFromGunWarned = 0;
    CFire::lightningBoltWarned = 0;
    // One live entry, so both an added and a lost one would show in the count at the end.
    liveDebris(0, 1.0f, 0xFFFFFFFFu);
    for (int32_t i = 0; i < 3; ++i) {
        gFire->createFlamesFromGun();
        gFire->createLightningBolt();
    }
    int32_t flames = 0;
    int32_t bolts = 0;
    for (const std::string& line : logLines()) {
        // The comparison adds 1 for a line that holds the warning and 0 for others.
        flames += line.find("CFire::createFlamesFromGun called.  This is a legacy function") != std::string::npos;
        bolts += line.find("CFire::createLightningBolt called.  This is a legacy function") != std::string::npos;
    }
    EXPECT_EQ(flames, 1);
    EXPECT_EQ(bolts, 1);
    EXPECT_EQ(CFire::debrisCount, 1);
    EXPECT_EQ(CFire::lightningCursor, 0);
}

using FireDeathTest = FirePoolTest;

TEST_F(FireDeathTest, TheCraterIsFatal) {
    const DeathTestFolder inFolder;
    // The call runs in a child process, so its exit does not end the test run. Both the exit code
    // and the message on the error stream have to match.
    EXPECT_EXIT(gFire->createCrater(), ExitedWithCode(1), HasSubstr("CFire::createCrater - Need to fix me"));
}

// ---- every family on a level ----

// The particle room with the pools' models and textures, a part to break off and a quiet sound.
class FireWorldTest : public ParticleWorld {
protected:
    void SetUp() override {
        ParticleWorld::SetUp();
        // Without a back end the frames are drawn in software, into a frame of the fixture's own.
        softwareFrame = std::make_unique<TestFrame>(64, 48, 32);
        // Kept because the fixture puts it back on the way out.
        savedFire = gFire;
        gFire->reset();
        clearSpriteBatch();
        restoreLayerDefaults();
        CMini3D::init();
        addFireTextures();
        addColourTexture("white", 0xFFFFFFFFu);
        writeFireModels(folder);
        // Needs the model files and the textures, so it comes after both have been added.
        gFire->cacheTextures();
        C3DModel* const model = getKeyFramedModel("bullet.smf");
        ASSERT_NE(model, nullptr);
        ASSERT_GT(model->partCount, 0);
        // The part belongs to the model and is borrowed here, as is the model itself. Both are
        // gone once the key-framed models are released in TearDown.
        part = model->parts[0];
        shellModel = model;
    }
    void TearDown() override {
        // Bullets and debris leave splats and sounds too.
        clearEffectPools();
        clearSpriteBatch();
        gFire = savedFire;
        releaseKeyFramedModels();
        resetRendererBinding();
        CMini3D::kill();
        restoreLayerDefaults();
        // The software frame is given up only after the 3D layer has been shut down.
        softwareFrame.reset();
        ParticleWorld::TearDown();
    }
    // Separate from SetUp, so the test that binds a renderer can do so first and set up the camera
    // afterwards.
    void placeCamera() {
        useTestCamera();
        CMini3D::setDepthRange(1.0f, 500.0f);
        CMini3D::setCameraPosition(CVector{16.0f, 8.0f, 2.0f});
        CMini3D::setFog(0, 0, 0, 20.0f, 120.0f);
        CMini3D::enableFog();
    }
    // Same order as in play: the update first, then the solid pass, then the see-through pass, all
    // between the scene calls.
    void frame() {
        gFire->update();
        CMini3D::beginScene();
        CFire::renderOpaque();
        CFire::renderTransparent();
        CMini3D::endScene();
    }
    CVector inRoom() const {
        // Keeps away from the outer edges of the room. The braces fix the order of the three
        // draws, so a seed gives the same points again.
        return CVector{randomFloat(2.0f, 62.0f), randomFloat(1.0f, 30.0f), randomFloat(2.0f, 62.0f)};
    }

    // As a member it listens for the whole life of the fixture, including the teardown.
    QuietSound sound;
    CFire* savedFire = nullptr;
    std::unique_ptr<TestFrame> softwareFrame;
    CSimpleModel* part = nullptr;
    C3DModel* shellModel = nullptr;
};

// A count may reach the capacity, as it says how many entries are used. A cursor is the next index
// to write and has to stay below it.
void expectPoolsInRange(const int32_t frame) {
    EXPECT_GE(CFire::debrisCount, 0);
    EXPECT_LE(CFire::debrisCount, kMaxDebris) << "frame " << frame;
    EXPECT_GE(CFire::chunkCount, 0);
    EXPECT_LE(CFire::chunkCount, kMaxChunks) << "frame " << frame;
    EXPECT_GE(CFire::grenadeCount, 0);
    EXPECT_LE(CFire::grenadeCount, kMaxGrenades) << "frame " << frame;
    EXPECT_GE(CFire::liveGrenadeCount, 0);
    EXPECT_LE(CFire::liveGrenadeCount, kMaxGrenades) << "frame " << frame;
    const std::pair<int32_t, int32_t> rings[] = {
        {CFire::steamJetCursor, kMaxSteamJets}, {CFire::muzzleFlashCursor, kMaxMuzzleFlashes},
        {CFire::explosionCursor, kMaxExplosions}, {CFire::shellCursor, kMaxShells},
        {CFire::bulletCursor, kMaxBullets},       {CFire::lightningCursor, kMaxLightning},
        {CFire::ricochetCursor, kFireSoundSlots},
    };
    for (const auto& [cursor, capacity] : rings) {
        EXPECT_GE(cursor, 0) << "frame " << frame;
        EXPECT_LT(cursor, capacity) << "frame " << frame;
    }
    // Strictly below, because a full batch is sent before another sprite is added.
    EXPECT_LT(CFire::spriteVertexCount, kSpriteVertexCapacity) << "frame " << frame;
    EXPECT_LE(CFire::spriteIndexCount, kSpriteIndexCapacity) << "frame " << frame;
}

TEST_F(FireWorldTest, RandomEffectsOfEveryFamilyKeepThePoolsInRange) {
    ASSERT_EQ(bindNullRenderer(), 1);
    ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
    placeCamera();
    seedRandom(20261215);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Used for sizes, lives, radii and strengths alike. Zero, a negative, a huge value and one
    // that is not a number are mixed in with ordinary ones.
    const float amounts[] = {0.0f, -1.0f, 1.0e30f, nan, 0.5f, 3.0f, 15.0f};
    // Half of the draws give the usual step. The others include a frame in which no time passes
    // and one of a tenth of a second.
    const float steps[] = {kStep, kStep, kStep, 1.0f / 60.0f, 0.0f, 0.1f};
    int32_t grenadesCounted = 0;
    for (int32_t frameIndex = 0; frameIndex < 240; ++frameIndex) {
        gGame->frameStep = steps[randomNumber() % 6];
        const int32_t calls = randomNumber() % 8;
        for (int32_t c = 0; c < calls; ++c) {
            const CVector at = inRoom();
            const CVector velocity{randomFloat(-30.0f, 30.0f), randomFloat(-10.0f, 40.0f), randomFloat(-30.0f, 30.0f)};
            const CVector still{0.0f, 0.0f, 0.0f};
            const float amount = amounts[randomNumber() % 7];
            switch (randomNumber() % 11) {
                case 0: {
                    SDamageInfo hit;
                    const int32_t kinds[] = {0, 10, 16};
                    hit.subtype = kinds[randomNumber() % 3];
                    // The floor on the length avoids a division by zero for a very short velocity.
                    CVector direction = velocity * (1.0f / std::max(velocity.length(), 1e-3f));
                    // About one bullet in eight is given no direction at all.
                    if (randomNumber() % 8 == 0) {
                        direction.zero();
                    }
                    gFire->createBullet(at, direction, hit);
                    break;
                }
                case 1:
                    gFire->createExplosion(at, amounts[randomNumber() % 7], amount, 0.0f, randomNumber() % 2, still);
                    break;
                case 2: {
                    const CVector* launch = randomNumber() % 4 == 0 ? &still : &velocity;
                    // The type is drawn from a range that begins below zero. The colour joins two
                    // draws, one for the upper half of the word and one for the lower.
                    gFire->createDebris(&at, launch, randomInt(-3, 31), amount, randomNumber() % 2,
                                        amounts[randomNumber() % 7], static_cast<uint32_t>(randomNumber()) << 16 |
                                                                          static_cast<uint32_t>(randomNumber()),
                                        1.0f, randomNumber() % 2);
                    break;
                }
                case 3:
                    gFire->createSplash(at, amount);
                    break;
                case 4:
                    gFire->createChunk(at, CVector{0.1f, 0.2f, 0.3f}, part, velocity, amount, randomInt(0, 28),
                                       randomNumber() % 2, 0xFF808080u);
                    break;
                case 5:
                    gFire->createShell(CVector{16.0f, 8.0f, 12.0f}, still, velocity, shellModel);
                    break;
                case 6:
                    // The fuse may be close to zero, so some grenades go off almost at once while
                    // others outlast many frames.
                    gFire->createGrenade(at, velocity, nullptr, randomFloat(0.0f, 6.0f), randomInt(-1, 2));
                    break;
                case 7: {
                    CMatrix rotation;
                    rotation.setAngles(CVector{0.0f, randomFloat(-3.0f, 3.0f), 0.0f});
                    gFire->createMuzzleFlash(at, rotation, nullptr);
                    break;
                }
                case 8:
                    gFire->createSteamJet(at, nullptr, 0, 0.0f, amount);
                    break;
                case 9:
                    gFire->addLightningBolt(at, inRoom(), 0, amount, 0.5f);
                    break;
                default:
                    gFire->dropChunksOnHiddenFaces();
                    break;
            }
            ASSERT_LT(CFire::spriteVertexCount, kSpriteVertexCapacity);
        }
        // Nothing resets the pools during the run and dead grenades stay counted, so a smaller
        // count would mean that entries were lost.
        EXPECT_GE(CFire::grenadeCount, grenadesCounted) << "the grenade count only grows";
        grenadesCounted = CFire::grenadeCount;
        frame();
        // Drops the recorded calls, which would otherwise pile up over the 240 frames.
        vyxnull::clearCalls();
        expectPoolsInRange(frameIndex);
        // Stops at the first bad frame, so the log shows where the trouble began and not its
        // echoes.
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(FireWorldTest, AFrameWithLiveEffectsAllocatesNothing) {
    // Drawn in software (no back end): the null back end records its calls on the heap.
    placeCamera();
    seedRandom(99);
    for (int32_t i = 0; i < 40; ++i) {
        const CVector at = inRoom();
        const CVector up{randomFloat(-5.0f, 5.0f), randomFloat(5.0f, 20.0f), randomFloat(-5.0f, 5.0f)};
        SDamageInfo hit;
        hit.subtype = i % 3 == 0 ? 10 : 0;
        gFire->createBullet(at, CVector{0.0f, 0.0f, 1.0f}, hit);
        // Runs through debris types 0 to 27, so many kinds of update take part in the counted
        // frames.
        gFire->createDebris(&at, &up, i % 28, 1.0f, 1, 3.0f, 0xFFFFFFFFu, 1.0f, 0);
        gFire->createChunk(at, CVector{0.0f, 0.0f, 0.0f}, part, up, 2.0f, 17, i % 2, 0xFFFFFFFFu);
        gFire->createSteamJet(at, nullptr, 0, 0.0f, 1.0f);
        // Adds entries for render kinds 0 to 23 with a life of 10, which is far more than the
        // seven frames below use up.
        liveDebris(i % 24, 10.0f, 0xFFFFFFFFu)->position = at;
    }
    // The fuses of 0.5 and 2 s are longer than the seven frames, which take about 0.23 s, so both
    // grenades are still live while allocations are counted.
    gFire->createGrenade(CVector{30.0f, 10.0f, 30.0f}, CVector{1.0f, 5.0f, 0.0f}, nullptr, 0.5f, 0);
    gFire->createGrenade(CVector{20.0f, 10.0f, 30.0f}, CVector{-1.0f, 5.0f, 0.0f}, nullptr, 2.0f, 1);
    gFire->createExplosion(CVector{32.0f, 2.0f, 32.0f}, 15.0f, 500.0f, 0.0f, 0, CVector{0.0f, 0.0f, 0.0f});
    gFire->createShell(CVector{16.0f, 8.0f, 12.0f}, CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 3.0f, 0.0f},
                       shellModel);
    gFire->createMuzzleFlash(CVector{16.0f, 8.0f, 10.0f}, CMatrix{}.setIdentity(), nullptr);
    gFire->addLightningBolt(CVector{10.0f, 1.0f, 30.0f}, CVector{10.0f, 30.0f, 30.0f}, 0, 0.5f, 0.2f);
    auto frameWithSteam = [&] {
        // Sprites waiting from the steam pass, as the steam jets leave them.
        for (int32_t i = 0; i < 20; ++i) {
            // Steps through the 16 cells of the 4 by 4 grid. The sprites share one texture and
            // blend, so they wait in a single batch until the frame draws.
            CFire::drawSprite(CVector{static_cast<float>(i), 8.0f, 30.0f}, &CFire::steamTexture, i % 16, 1.0f, 0.0f,
                              4, 4, 0xC0FFFFFFu, 1, 0, 0);
        }
        frame();
    };
    // Two frames before the count begins, so anything set up on first use is not charged to the
    // frames that are measured.
    frameWithSteam();
    frameWithSteam();
    const int32_t trianglesBefore = CMini3D::statTriangles;
    // Nothing but frames runs between start and stop, since the test's own checks may use the
    // heap.
    startCountingAllocations();
    for (int32_t i = 0; i < 5; ++i) {
        frameWithSteam();
    }
    EXPECT_EQ(stopCountingAllocations(), 0);
    // Guards against an empty success: frames that drew nothing would have no allocations either.
    EXPECT_GT(CMini3D::statTriangles, trianglesBefore) << "the frames drew";
    EXPECT_GT(CFire::debrisCount, 0);
}

}  // namespace
