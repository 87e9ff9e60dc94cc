// The fire pools with their real neighbours: a generated level with a wall, a shooter, two targets,
// and the pools stepped by the fire's own update at fixed frames and drawn by both passes on the
// null back end.
#include "FireModels.h"
#include "tests/core/effects/FireScene.h"
#include "Mini3DDefaults.h"
#include "TestRenderers.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/effects/chunk.h"
#include "core/effects/grenade.h"
#include "core/effects/shell.h"
#include "core/world/groundType.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "renderers/null/vyxnull.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using firescene::SDebrisCall;
using firescene::Target;

namespace {

// Slack for comparing positions, in world units. It is small against the 2 units a missile stops
// short of the wall, so the two kinds of end point cannot be confused.
constexpr float kTol = 1e-3f;
const CVector kForward{0.0f, 0.0f, 1.0f};
// Both lanes start at z 10 and run along kForward to the wall at z 50, so a shot covers 40 units.
// They differ in x alone, which decides the ground it hits.
const CVector kMetalLane{16.0f, 5.0f, 10.0f};
const CVector kMarkedLane{48.0f, 5.0f, 10.0f};

// Notes the debris and explosions asked for and makes them as the game does.
class MakingLog : public firescene::ShotLog {
public:
    // The request is logged first, then made. The call must be qualified with CFire, since a plain
    // createDebris would dispatch back to this override and recurse without end.
    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      const int32_t trailFlag, const float life, const uint32_t colour, const float unused,
                      const int32_t reverseFlag) override {
        ShotLog::createDebris(position, velocity, type, size, trailFlag, life, colour, unused, reverseFlag);
        CFire::createDebris(position, velocity, type, size, trailFlag, life, colour, unused, reverseFlag);
    }
};

// Runs the pools with a renderer bound, so the tests can ask what a pass drew as well as what an
// update did. Calls through gFire land in making and not in the inherited fire.
class FireSceneTest : public FireScene {
protected:
    void SetUp() override {
        FireScene::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        // The mode is set on the renderer just bound, so the binding has to succeed first. Both
        // steps are asserted because the tests below read the lists this back end records.
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        CMini3D::init();
        initScratchMemory();
        // The model files have to be on disk before cacheTextures below looks for them.
        writeFireModels(folder);
        modelwriter::SModelDesc big;
        // A box large enough for its chunk to get a removal timer above zero, unlike the chunk
        // made from bullet.smf, which stays on the floor.
        big.parts.push_back({"body", 1, modelwriter::boxMesh(5.0f, "BBWHITE.RAW")});
        folder.write("models/bigchunk.smb", modelwriter::smbBinary(big));
        gFire->cacheTextures();
        making.reset();
        fire.realExplosions = true;
        making.realExplosions = true;
        emptyPools();
        useTestCamera();
        CMini3D::setDepthRange(1.0f, 500.0f);
        CMini3D::setCameraPosition(CVector{16.0f, 8.0f, 2.0f});
        // Last step, so what the setup itself sent to the renderer is gone before the first frame.
        vyxnull::clearCalls();
    }
    // Undoes the setup while its parts still exist: the pools are emptied before the models go,
    // the models are released before the renderer binding, and the base fixture closes last.
    void TearDown() override {
        making.reset();
        releaseKeyFramedModels();
        resetRendererBinding();
        CMini3D::kill();
        freeScratchMemory();
        restoreLayerDefaults();
        FireScene::TearDown();
    }

    // One game frame of the pools: the update, then the solid and the see-through pass.
    void frame() {
        making.update();
        wantAllRooms();
        CMini3D::beginScene();
        // The recorder keeps adding lists from frame to frame, so each pass is remembered by where
        // it starts. With 10 lists recorded before, 3 solid and 4 see-through, the passes are [10,
        // 13) and [13, 17).
        opaqueStart = vyxnull::lists().size();
        CFire::renderOpaque();
        transparentStart = vyxnull::lists().size();
        CFire::renderTransparent();
        CMini3D::endScene();
    }
    // Scans the whole array, because a ring pool has a cursor for the next slot but no count of
    // live entries.
    bool bulletsFlying() const {
        for (const CBullet& b : CFire::bullets) {
            if (b.active != 0) {
                return true;
            }
        }
        return false;
    }
    // The lists the last frame's passes sent, by pass.
    std::vector<vyxnull::SListCall> passLists(const bool transparent) const {
        // The see-through range ends at the current size of the recording, so this has to be asked
        // right after frame(), before anything else draws. The result is a copy and survives later
        // frames.
        const std::vector<vyxnull::SListCall>& all = vyxnull::lists();
        const size_t from = transparent ? transparentStart : opaqueStart;
        const size_t to = transparent ? all.size() : transparentStart;
        return std::vector<vyxnull::SListCall>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                               all.begin() + static_cast<std::ptrdiff_t>(to));
    }
    // Compares the whole request text, including what follows the file name, so the same sample
    // asked for with another suffix is not counted.
    int32_t playsOf(const std::string& sound) const {
        int32_t n = 0;
        for (const firescene::SPlayCall& p : sounds->plays) {
            n += p.sound == sound ? 1 : 0;
        }
        return n;
    }

    MakingLog making;
    size_t opaqueStart = 0;
    size_t transparentStart = 0;
};

// A bullet passes the shooter, damages each target once and ends at the metal with two sparks;
// bullets at the marked concrete end there too, with sparks and the concrete ricochet request.
TEST_F(FireSceneTest, BulletsDamageEachTargetOnceAndEndAtTheWallWithTheirGroundsEffects) {
    // The shooter stands where the bullet starts. Unless the owner named in the shot is passed
    // over, the bullet would hit it at once.
    Target& shooter = target(kMetalLane);
    Target& first = target(CVector{16.0f, 5.0f, 20.0f});
    // Given a quarter turn (1.5707964 radians), so the hit has to work on a turned target too.
    Target& second = target(CVector{16.0f, 5.0f, 35.0f}, CVector{1.0f, 3.0f, 1.0f}, 1.5707964f);
    const SDamageInfo hit = shot(0, &shooter);
    gFire->createBullet(kMetalLane, kForward, hit);
    // The end point is known as soon as the bullet is created. It is copied here because the later
    // shots write new bullets into the pool.
    const CVector end = CFire::bullets[0].endPoint;
    EXPECT_TRUE(vectorNear(end, CVector{16.0f, 5.0f, 50.0f}, kTol));
    int32_t frames = 0;
    // At 30 frames a second the bullet moves 3.33 units a frame, so 12 frames cover the 40 units
    // and the 13th ends it. The limit of 100 keeps a bullet that does not end from hanging the
    // test.
    for (; frames < 100 && bulletsFlying(); ++frames) {
        frame();
    }
    ASSERT_FALSE(bulletsFlying());
    EXPECT_EQ(frames, 13) << "40 units at 100 units a second, the end in the frame after";
    EXPECT_TRUE(shooter.calls.empty());
    for (const Target* t : {&first, &second}) {
        ASSERT_EQ(t->taken.size(), 1u);
        // The serial ties the damage to this very shot.
        EXPECT_EQ(t->taken[0].serial, hit.serial);
        EXPECT_FLOAT_EQ(t->taken[0].amount, 12.0f);
    }
    ASSERT_EQ(fire.countDebris(13), 0) << "noted on the fire in use only";
    ASSERT_EQ(making.countDebris(13), 2);
    for (const SDebrisCall& d : making.debris) {
        EXPECT_TRUE(vectorNear(d.position, end, kTol));
    }
    EXPECT_EQ(gore.splats.size(), 1u) << "a bullet hole in the metal";
    const int32_t sparks = CFire::debrisCount;
    EXPECT_GE(sparks, 2) << "the sparks live in the pool";

    // Down the marked concrete: no holes, sparks, and ricochets at about half the impacts.
    sounds->plays.clear();
    making.debris.clear();
    gore.splats.clear();
    constexpr int32_t kShots = 40;
    for (int32_t i = 0; i < kShots; ++i) {
        gFire->createBullet(kMarkedLane, kForward, shot(0));
        // A shot is flown to its end before the next is fired, so one bullet at a time is in the
        // air.
        for (int32_t f = 0; f < 100 && bulletsFlying(); ++f) {
            frame();
        }
    }
    EXPECT_EQ(making.countDebris(13), 2 * kShots);
    EXPECT_TRUE(gore.splats.empty()) << "faces flagged 0x800 take no marks";
    const int32_t ricochets = playsOf("ric-ct0?.wav @1.500000");
    // Whether a ricochet sounds is random, so the count is bounded and not fixed: about 20 of 40
    // are expected, and 9 to 31 pass.
    EXPECT_GT(ricochets, kShots / 5);
    EXPECT_LT(ricochets, kShots * 4 / 5);
    for (const firescene::SPlayCall& p : sounds->plays) {
        // A prefix test that catches ricochets of other grounds as well. One of those would then
        // fail the exact comparison below.
        if (p.sound.rfind("ric-", 0) == 0) {
            EXPECT_EQ(p.sound, "ric-ct0?.wav @1.500000");
            EXPECT_NEAR(p.position.z, 50.0f, kTol);
        }
    }
}

// The missile explodes 2 units short of the wall; its blast fills the pools and both passes.
TEST_F(FireSceneTest, AMissileExplodesTwoUnitsBeforeTheWall) {
    gFire->createBullet(kMetalLane, kForward, shot(kWeaponMissile, nullptr, 1));
    for (int32_t f = 0; f < 600 && bulletsFlying(); ++f) {
        frame();
    }
    ASSERT_FALSE(bulletsFlying());
    ASSERT_EQ(making.explosions.size(), 1u);
    EXPECT_TRUE(vectorNear(making.explosions[0].position, CVector{16.0f, 5.0f, 48.0f}, kTol));
    EXPECT_EQ(making.countDebris(13), 0) << "no impact sparks";
    // One more frame, so the blast made during the last update is also stepped and drawn before
    // its lists are examined.
    frame();
    EXPECT_GT(CFire::debrisCount, 0) << "fireball and flames";
    bool sprites = false;
    for (const vyxnull::SListCall& list : passLists(true)) {
        // Sprites go out under this list name, which tells them from models drawn in the same
        // pass.
        sprites = sprites || list.name == "polyListD3DL";
    }
    EXPECT_TRUE(sprites) << "the see-through pass draws the blast's sprites";
}

// A grenade at rest explodes after its 3 s fuse: targets 2 and 1 units from it take 433.3 and 466.7.
TEST_F(FireSceneTest, AGrenadeExplodesAfterThreeSecondsWithTheAmountsByDistance) {
    const CVector at{40.0f, 0.5f, 20.0f};
    Target& far = target(CVector{43.0f, 2.0f, 20.0f});
    Target& near = target(CVector{40.0f, 2.0f, 18.0f});
    gFire->createGrenade(at, CVector{0.0f, 0.0f, 0.0f}, nullptr, 3.0f, 0);
    int32_t frames = 0;
    // The fuse needs about 90 frames, so the limit of 200 is reached only if the grenade fails to
    // explode.
    for (; frames < 200 && making.explosions.empty(); ++frames) {
        frame();
    }
    ASSERT_EQ(making.explosions.size(), 1u);
    // Two frames either way are accepted, because the fuse is counted down in whole steps.
    EXPECT_NEAR(static_cast<float>(frames) * kStep, 3.0f, 2.0f * kStep);
    const CVector centre = making.explosions[0].position;
    EXPECT_NEAR(centre.x, 40.0f, 0.1f) << "where it lay";
    EXPECT_NEAR(centre.z, 20.0f, 0.1f);
    EXPECT_EQ(making.explosions[0].radius, 15.0f);
    EXPECT_EQ(making.explosions[0].strength, 500.0f);
    // Leaves the blast a few more frames to hand out its damage, which need not arrive in the
    // frame of the explosion.
    for (int32_t f = 0; f < 3; ++f) {
        frame();
    }
    ASSERT_EQ(far.taken.size(), 1u);
    ASSERT_EQ(near.taken.size(), 1u);
    // (radius - d) x strength / radius from the nearest box point, d of 1 or less counting as 1.
    const float farD = std::max(1.0f, 42.0f - centre.x);
    // The near face of this target is at z 19, so a grenade at z 20 is 1 unit away: 14 x 500 / 15
    // = 466.7. The far target's face at x 42 gives 13 x 500 / 15 = 433.3.
    const float nearD = std::max(1.0f, centre.z - 19.0f);
    EXPECT_NEAR(far.taken[0].amount, (15.0f - farD) * 500.0f / 15.0f, 0.05f);
    EXPECT_NEAR(near.taken[0].amount, (15.0f - nearD) * 500.0f / 15.0f, 0.05f);
    // A unit of distance is worth 500 / 15 = 33.3, so a slack of 2.5 forgives about 0.075 units of
    // drift. The closer checks above use the place where the grenade really lay.
    EXPECT_NEAR(far.taken[0].amount, 433.3f, 2.5f) << "about 2 units away";
    EXPECT_NEAR(near.taken[0].amount, 466.7f, 2.5f) << "about 1 unit away";
    EXPECT_EQ(far.taken[0].damageType, 111);
}

// Chunks rest or leave by their size and shells clink once and go after 3 s; while they live the
// solid pass draws them and the see-through pass the sprites, in one frame dumped to a picture.
TEST_F(FireSceneTest, ChunksRestOrLeaveShellsClinkOnceAndBothPassesDraw) {
    C3DModel* const small = getKeyFramedModel("bullet.smf");
    // Asked for as .smf although the setup wrote bigchunk.smb; the assertion below shows that the
    // lookup finds it.
    C3DModel* const big = getKeyFramedModel("bigchunk.smf");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    const CVector still{0.0f, 0.0f, 0.0f};
    gFire->createChunk(CVector{14.0f, 4.0f, 14.0f}, still, small->parts[0], CVector{0.0f, 2.0f, 0.0f}, 2.0f, kNoDebris,
                       0, 0xFF336699u);
    gFire->createChunk(CVector{18.0f, 4.0f, 14.0f}, still, big->parts[0], CVector{0.0f, 2.0f, 0.0f}, 2.0f, kNoDebris,
                       0, 0xFF996633u);
    ASSERT_EQ(CFire::chunkCount, 2);
    // Read at once, since the entry in this slot can change when a chunk leaves the pool.
    CChunk* const bigChunk = &CFire::chunks[1];
    ASSERT_GT(bigChunk->removalTimer, 0.0f);
    frame();
    gFire->createShell(CVector{16.0f, 6.0f, 12.0f}, still, CVector{1.0f, 3.0f, 0.0f}, small);
    // The reference can be kept over the frames below: shells are a ring pool, and a shell stays
    // in its slot until the cursor comes round again.
    CShell& shell = CFire::shells[0];
    ASSERT_EQ(shell.life, 3.0f);
    const CVector sparkAt{16.0f, 4.0f, 16.0f};
    const CVector up{0.0f, 1.0f, 0.0f};
    // Gives the see-through pass something to draw, with a life of 2 s that outlasts the next
    // frame.
    gFire->createDebris(&sparkAt, &up, 11, 1.0f, 0, 2.0f, 0xFFFFFFFFu, 1.0f, 0);
    frame();

    bool solidModels = false;
    for (const vyxnull::SListCall& list : passLists(false)) {
        solidModels = solidModels || list.name != "polyListD3DL";
    }
    EXPECT_TRUE(solidModels) << "the solid pass draws the chunks and the shell";
    bool sprites = false;
    for (const vyxnull::SListCall& list : passLists(true)) {
        sprites = sprites || list.name == "polyListD3DL";
    }
    EXPECT_TRUE(sprites) << "the see-through pass draws the dust";

    // A look by eye: the frame's back buffer as a 32-bit picture.
    const std::vector<uint32_t>& pixels = vyxnull::backBuffer();
    const int32_t width = vyxnull::modeWidth();
    const int32_t height = vyxnull::modeHeight();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
    {
        // The inner block closes the stream, so the whole picture is on disk before its size is
        // read back.
        std::ofstream out(folder.file("fireScene.tga"), std::ios::binary);
        const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    static_cast<uint8_t>(width & 0xFF), static_cast<uint8_t>(width >> 8),
                                    static_cast<uint8_t>(height & 0xFF), static_cast<uint8_t>(height >> 8), 32, 0x28};
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        for (const uint32_t p : pixels) {
            // Takes the colour bytes from the low end of the word upwards and writes a full alpha,
            // so the picture is opaque whatever the back buffer held there.
            const uint8_t bgra[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p >> 16), 0xFF};
            out.write(reinterpret_cast<const char*>(bgra), 4);
        }
    }
    // 64 x 48 pixels of 4 bytes after the 18 byte header make 12306 bytes.
    EXPECT_EQ(readFile(folder.file("fireScene.tga")).size(), 18u + pixels.size() * 4u);

    sounds->plays.clear();
    // Three seconds of frames on top of the one the shell has already lived, enough to use up its
    // life of 3.
    for (int32_t f = 0; f < 3 * 30; ++f) {
        frame();
    }
    EXPECT_EQ(playsOf("44-sh?c @ .05"), 1) << "one clink at the first touch";
    EXPECT_EQ(shell.life, 0.0f) << "gone after three seconds";
    // Nine more seconds, so the large chunk's timer has run out as well.
    for (int32_t f = 0; f < 9 * 30; ++f) {
        frame();
    }
    ASSERT_GE(CFire::chunkCount, 1);
    // The small chunk was made first and holds slot 0. The large one leaves from the end, so
    // nothing is moved into this slot.
    const CChunk& rest = CFire::chunks[0];
    EXPECT_EQ(rest.alive, 1) << "the small chunk stays";
    EXPECT_FALSE(rest.moving);
    EXPECT_NEAR(rest.position.y, 0.0f, 0.5f) << "on the floor";
    EXPECT_EQ(CFire::chunkCount, 1) << "the large chunk left after its timer";
}

}  // namespace
