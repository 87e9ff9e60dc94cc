// Gore particles: sprays, blood streams, rings, colours, splats, mists, pools and motes.
#include "MathsExpect.h"
#include "Mini3DDefaults.h"
#include "tests/core/effects/ParticleWorld.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/effects/gore.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks the gore particle pools by spawning into them, stepping frames and reading the pools
// back. The pools, their ring indices and their keep-alive timers are static members of CGore, so
// the fixture clears them around each test and installs a subclass that logs splats instead of
// laying them. Simulation tests follow spawn, update and inspection of pool slots or logged
// splats. Drawing tests add a null renderer and read back the vertex lists and state calls that
// renderParticles sends to it. One update stands for 1/30 s, which is how the frame counts relate
// to the times in seconds.
struct SSplatCall {
    CVector position;
    CVector normal;
    int32_t kind;
    int32_t bloodType;
};

// The gore object with its splats recorded instead of laid.
class CSplatLog : public CGore {
public:
    // Called by CGore when a droplet or mist meets a surface. Calls are kept in arrival order, and
    // CGore's reset does not know of this log, so a test that resets between cases must clear it
    // itself.
    void addSplat(const CVector& position, const CVector& normal, const int32_t kind, const int32_t bloodType) override {
        splats.push_back({position, normal, kind, bloodType});
    }
    std::vector<SSplatCall> splats;
};

// Packs an opaque colour, so rgb(16, 0, 0) gives 0xFF100000. The channels are not masked: a value
// above 255 would spill into the channel above it.
uint32_t rgb(const uint32_t r, const uint32_t g, const uint32_t b) {
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Scans the whole pool rather than trusting the ring index, so it also finds particles left over
// from before a wrap. A slot counts as live while its life is above zero; a NaN life fails that
// comparison and counts as dead.
int32_t liveDroplets() {
    int32_t live = 0;
    for (const CBloodParticle& p : CGore::bloodParticles) {
        live += p.life > 0.0f ? 1 : 0;
    }
    return live;
}

class GoreTest : public ParticleWorld {
protected:
    // The globals are saved before anything is replaced, and the base fixture is set up first.
    // Reset ends particles but not the timers, so these are zeroed by hand; otherwise a pool could
    // keep running on time left by an earlier test. The fixed seed makes the random launches
    // repeatable.
    void SetUp() override {
        ParticleWorld::SetUp();
        savedGore = gGore;
        savedBlood = gGame->bloodFlag;
        savedDorvel = gGame->dorvelFlag;
        gGore = &gore;
        gore.init();
        gore.reset();
        CGore::bloodParticleTimer = 0.0f;
        CGore::bloodMistTimer = 0.0f;
        CGore::lifeForceTimer = 0.0f;
        seedRandom(99);
    }
    // Undoes SetUp in reverse, with the base fixture last. gGore must be put back here because it
    // points at a member of this fixture and would dangle once the fixture is destroyed.
    void TearDown() override {
        gore.reset();
        gore.free();
        CGore::bloodParticleTimer = 0.0f;
        CGore::bloodMistTimer = 0.0f;
        CGore::lifeForceTimer = 0.0f;
        gGore = savedGore;
        gGame->bloodFlag = savedBlood;
        gGame->dorvelFlag = savedDorvel;
        ParticleWorld::TearDown();
    }
    void runFrames(const int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            gore.update();
        }
    }

    CSplatLog gore;
    CGore* savedGore = nullptr;
    int32_t savedBlood = 1;
    int32_t savedDorvel = 0;
};

// Covers the cap of 20, a normal count, a negative count, blood type 0, which spawns nothing, and
// a zero direction, which has no cone to aim along and launches upwards at speed 10 instead.
TEST_F(GoreTest, ASprayTakesAtMostTwentyDropletsInAConeAtTheDirectionsSpeed) {
    const struct {
        const char* what;
        CVector direction;
        int32_t count;
        int32_t bloodType;
        int32_t spawned;
    } cases[] = {
        {"fifty asked", {0.0f, 0.0f, 6.0f}, 50, 1, 20},
        {"five asked", {3.0f, 4.0f, 0.0f}, 5, 3, 5},
        {"negative count", {0.0f, 0.0f, 6.0f}, -4, 1, 0},
        {"no blood", {0.0f, 0.0f, 6.0f}, 10, 0, 0},
        {"no direction", {0.0f, 0.0f, 0.0f}, 8, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gore.reset();
        gore.sprayBlood(CVector{16.0f, 10.0f, 16.0f}, c.direction, c.count, c.bloodType);
        // Reset put the index at 0 and no case comes near a full ring, so the index equals the
        // number spawned.
        EXPECT_EQ(CGore::bloodParticleIndex, c.spawned);
        EXPECT_EQ(liveDroplets(), c.spawned);
        // For the direction (3, 4, 0) this is 5, and the droplets must keep that speed while their
        // angles scatter.
        const float speed = c.direction.length();
        CVector aim;
        directionToAngles(aim, c.direction);
        for (int32_t i = 0; i < c.spawned; ++i) {
            const CBloodParticle& p = CGore::bloodParticles[i];
            EXPECT_EQ(p.bloodType, c.bloodType);
            if (speed == 0.0f) {
                EXPECT_NEAR(p.velocity.length(), 10.0f, 1e-3f) << "random upward launch";
                EXPECT_GT(p.velocity.y, 0.0f);
                continue;
            }
            EXPECT_NEAR(p.velocity.length(), speed, 1e-3f);
            CVector angles;
            directionToAngles(angles, p.velocity);
            // Pitch and yaw scatter independently, each by up to 45 degrees either way, so the
            // spread is a square in angles rather than a round cone.
            EXPECT_LE(std::fabs(angles.x - aim.x), kPi / 4.0f + 1e-3f) << "pitch";
            // The yaw difference is wrapped because two close headings can lie on either side of
            // the half turn: 3.1 and -3.1 differ by 6.2 as numbers but by about 0.08 as
            // directions.
            EXPECT_LE(std::fabs(wrapAngle(angles.y - aim.y)), kPi / 4.0f + 1e-3f) << "yaw";
        }
    }
}

// The expected counts fit four droplets per unit of size, with at least one for a positive size
// and at most 20: 0.1 gives 1, 2.0 gives 8 and 6.0 would give 24 but stops at 20. Zero, negative
// and NaN sizes give none.
TEST_F(GoreTest, ABloodStreamArcsFromThePointOntoTheTarget) {
    const struct {
        float size;
        int32_t droplets;
    } cases[] = {{0.1f, 1}, {0.5f, 2}, {1.0f, 4}, {2.0f, 8}, {6.0f, 20}, {0.0f, 0}, {-1.0f, 0}, {std::nanf(""), 0}};
    const CVector from{48.0f, 10.0f, 40.0f};
    const CVector target{52.0f, 14.0f, 48.0f};
    const uint32_t colour = rgb(200, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        gore.reset();
        gore.addBloodStream(from, target, c.size, colour);
        ASSERT_EQ(liveDroplets(), c.droplets);
        for (int32_t i = 0; i < c.droplets; ++i) {
            EXPECT_EQ(CGore::bloodParticles[i].colour, colour) << "the stream's own colour";
            // A tolerance of zero works because no update has run yet: the droplets must still sit
            // exactly on the starting point.
            EXPECT_TRUE(vectorNear(CGore::bloodParticles[i].position, from, 0.0f));
        }
        // The checks below need a first droplet that has landed and a second still in the air, so
        // streams of none or one are left out.
        if (c.droplets < 2) {
            continue;
        }
        // The first droplet lands after 0.2 s, the last after 0.4 s, the others between.
        runFrames(6);
        EXPECT_TRUE(vectorNear(CGore::bloodParticles[0].position, target, 1e-3f));
        EXPECT_FALSE(vectorNear(CGore::bloodParticles[1].position, target, 0.1f)) << "still flying";
        runFrames(6);
        EXPECT_TRUE(vectorNear(CGore::bloodParticles[c.droplets - 1].position, target, 1e-3f));
    }
}

// Each ring is filled to its end so that its index wraps. Droplets and motes wrap after 200 spawns
// and mists after 20, with a new particle taking the next slot whatever is in it.
TEST_F(GoreTest, FullRingsReuseTheirOldestSlotEvenWhileItLives) {
    const CVector launch{0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 200; ++i) {
        gore.spawnBloodParticle(CVector{16.0f, 20.0f, 16.0f}, &launch, 1);
    }
    EXPECT_EQ(CGore::bloodParticleIndex, 0);
    // Without this the overwrite below could pass on a dead slot and would not show that living
    // droplets are replaced.
    ASSERT_GT(CGore::bloodParticles[0].life, 0.0f);
    gore.spawnBloodParticle(CVector{40.0f, 20.0f, 40.0f}, &launch, 1);
    EXPECT_EQ(CGore::bloodParticleIndex, 1);
    EXPECT_TRUE(vectorNear(CGore::bloodParticles[0].position, CVector{40.0f, 20.0f, 40.0f}));

    for (int32_t i = 0; i < 21; ++i) {
        gore.spawnBloodMist(CVector{16.0f, 20.0f, 16.0f}, 1);
    }
    EXPECT_EQ(CGore::bloodMistIndex, 1) << "the mist ring is the first 20 of its array";
    // The array is longer than the ring, so the 21st spawn must go back to slot 0 and leave slot
    // 20 untouched.
    EXPECT_EQ(CGore::bloodMists[20].life, 0.0f);

    for (int32_t i = 0; i < 201; ++i) {
        gore.spawnLifeForce(CVector{20.0f, 5.0f, 20.0f}, CVector{16.0f, 5.0f, 16.0f}, 2.0f, rgb(0, 0, 255));
    }
    EXPECT_EQ(CGore::lifeForceIndex, 1);
}

// With the setting on, types 1 and 99 change from dark red to the brown that type 2 has without
// it, while type 4 keeps its own colour either way. Types outside the known range, here -7 and 99,
// are coloured like type 1. No update runs, so the colour must be fixed at the spawn.
TEST_F(GoreTest, ColoursFollowTheBloodTypeAndTheDorvelSetting) {
    const struct {
        int32_t bloodType;
        int32_t dorvel;
        uint32_t colour;
    } cases[] = {
        {1, 0, rgb(16, 0, 0)},  {1, 1, rgb(60, 40, 9)}, {3, 0, rgb(16, 0, 0)},   {2, 0, rgb(60, 40, 9)},
        {4, 0, rgb(4, 5, 6)},   {4, 1, rgb(4, 5, 6)},   {-7, 0, rgb(16, 0, 0)},  {99, 1, rgb(60, 40, 9)},
    };
    for (const auto& c : cases) {
        gGame->dorvelFlag = c.dorvel;
        gore.reset();
        gore.spawnBloodParticle(CVector{16.0f, 20.0f, 16.0f}, nullptr, c.bloodType);
        gore.spawnBloodMist(CVector{16.0f, 20.0f, 16.0f}, c.bloodType);
        EXPECT_EQ(CGore::bloodParticles[0].colour, c.colour) << c.bloodType << " dorvel " << c.dorvel;
        EXPECT_EQ(CGore::bloodMists[0].colour, c.colour) << c.bloodType << " dorvel " << c.dorvel;
    }
}

// A droplet that hits something ends there and lays a single splat. The kind follows the surface
// normal: 0 for a floor facing nearly straight up, 1 for anything steeper.
TEST_F(GoreTest, DropletsEndOnTheFirstSurfaceWithAFloorOrWallSplat) {
    const struct {
        const char* what;
        CVector start;
        CVector launch;
        int32_t kind;
        float normalY;
    } cases[] = {
        {"floor", {16.0f, 8.0f, 16.0f}, {0.0f, 0.0f, 0.0f}, 0, 1.0f},
        {"wall", {48.0f, 20.0f, 8.0f}, {-20.0f, 0.0f, 0.0f}, 1, 0.0f},
        // cos 30 degrees lies below 0.9: steep enough for a wall splat.
        {"slope", {8.0f, 10.0f, 48.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.866f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gore.reset();
        gore.splats.clear();
        gore.spawnBloodParticle(c.start, &c.launch, 2);
        // Two seconds, time enough for each start to reach its surface. Extra frames do no harm,
        // since a dead droplet must not splat again, which the count of one confirms.
        runFrames(60);
        EXPECT_EQ(CGore::bloodParticles[0].life, 0.0f);
        ASSERT_EQ(gore.splats.size(), 1u);
        EXPECT_EQ(gore.splats[0].kind, c.kind);
        EXPECT_EQ(gore.splats[0].bloodType, 2) << "the splat takes the droplet's blood";
        // Level vertices are stored in 1/16 units.
        EXPECT_NEAR(gore.splats[0].normal.y, c.normalY, 5e-3f);
        // The slot keeps its last position after its life ends, so the splat can be compared
        // exactly with the point of impact.
        EXPECT_TRUE(vectorNear(gore.splats[0].position, CGore::bloodParticles[0].position, 0.0f));
    }
}

// The first mist floats clear of any surface and runs out its animation, leaving no splat. The
// second is given an early hit and must end there with one.
TEST_F(GoreTest, AMistEndsAtItsSixteenthFrameUnlessItsPredictedHitComesFirst) {
    gore.spawnBloodMist(CVector{16.0f, 20.0f, 16.0f}, 1);
    const float height = CGore::bloodMists[0].position.y;
    int32_t frames = 0;
    // The bound of 100 turns a mist that never ends into a failed check instead of a hang.
    while (CGore::bloodMists[0].life > 0.0f && frames < 100) {
        gore.update();
        ++frames;
    }
    EXPECT_GE(frames, 16);
    // One frame of slack allows for rounding in the summed frame times.
    EXPECT_LE(frames, 17);
    EXPECT_TRUE(gore.splats.empty());
    EXPECT_LT(CGore::bloodMists[0].position.y, height) << "it sinks";
    EXPECT_GT(CGore::bloodMists[0].position.y, height - 0.5f) << "without gathering speed";

    gore.spawnBloodMist(CVector{16.0f, 20.0f, 16.0f}, 1);
    // The prediction is overwritten after the spawn, so the hit falls due after 0.1 s, about three
    // frames. Five frames are run, well short of sixteen, so only the hit can end this mist. No
    // reset came between, which is why it sits in slot 1.
    CGore::bloodMists[1].timeToHit = 0.1f;
    CGore::bloodMists[1].hitNormal = CVector{0.0f, 1.0f, 0.0f};
    runFrames(5);
    EXPECT_EQ(CGore::bloodMists[1].life, 0.0f);
    ASSERT_EQ(gore.splats.size(), 1u);
    EXPECT_EQ(gore.splats[0].kind, 0);
}

// A spawn keeps its pool running for 5 s, or 150 frames. Frames 149 and 151 are used to stay clear
// of rounding at the limit itself. Going idle freezes particles rather than ending them.
TEST_F(GoreTest, PoolsGoIdleWhenTheirKeepAliveRunsOut) {
    gore.spawnBloodParticle(kOverPit, nullptr, 1);
    // A long life makes the droplet outlast the keep-alive; otherwise it would die first and there
    // would be nothing to see frozen.
    CGore::bloodParticles[0].life = 100.0f;
    runFrames(149);
    EXPECT_TRUE(CGore::bloodParticlesStepped);
    runFrames(2);
    const CVector held = CGore::bloodParticles[0].position;
    gore.update();
    EXPECT_FALSE(CGore::bloodParticlesStepped);
    EXPECT_FALSE(CGore::bloodMistsStepped);
    EXPECT_FALSE(CGore::lifeForceStepped);
    EXPECT_GT(CGore::bloodParticles[0].life, 0.0f);
    EXPECT_TRUE(vectorNear(CGore::bloodParticles[0].position, held, 0.0f)) << "not stepped";
}

// The mote spirals in on its target. The offset (6, 6, 8) has length 11.66, and that full
// distance, not the horizontal 10, is the starting radius. After 30 frames, half of its 2 s, the
// radius is 5.83, the height has gone from 10 to 7 and the angle has made half a turn.
TEST_F(GoreTest, AMoteHalfwayThroughItsLifeIsAtHalfItsDistance) {
    const CVector target{16.0f, 4.0f, 16.0f};
    gore.spawnLifeForce(CVector{22.0f, 10.0f, 24.0f}, target, 2.0f, rgb(0, 80, 255));
    // A reference into the static pool, so it shows the state after each update.
    const CLifeForceParticle& mote = CGore::lifeForceParticles[0];
    const float startDistance = (CVector{22.0f, 10.0f, 24.0f} - target).length();
    EXPECT_FLOAT_EQ(mote.radius, startDistance);
    EXPECT_EQ(mote.startLife, 2.0f);
    EXPECT_GE(mote.size, 0.2f);
    EXPECT_LE(mote.size, 1.0f);
    EXPECT_EQ(CGore::lifeForceTimer, 2.0f);
    const float startAngle = mote.angle;
    // The starting height of 10 less the target's 4. The offset must shrink on each frame without
    // crossing zero.
    float previousOffset = 6.0f;
    for (int32_t i = 0; i < 30; ++i) {
        gore.update();
        const float offset = mote.position.y - target.y;
        EXPECT_GT(offset, 0.0f) << "the height closes in from the start side, frame " << i;
        EXPECT_LT(offset, previousOffset);
        previousOffset = offset;
    }
    const float dx = mote.position.x - target.x;
    const float dz = mote.position.z - target.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), startDistance * 0.5f, 1e-3f);
    EXPECT_NEAR(mote.position.y, 7.0f, 1e-3f);
    EXPECT_NEAR(mote.angle - startAngle, kPi, 1e-3f);
}

TEST_F(GoreTest, AMoteWithoutALifeIsNotSpawned) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is listed because it passes a test such as life <= 0, and a mote with it would never
    // count down to an end.
    for (const float life : {0.0f, -1.0f, nan}) {
        gore.reset();
        gore.spawnLifeForce(CVector{22.0f, 10.0f, 24.0f}, CVector{16.0f, 4.0f, 16.0f}, life, rgb(0, 0, 255));
        EXPECT_EQ(CGore::lifeForceParticles[0].life, 0.0f) << life;
    }
}

// Each pool gets something first, so the zeros afterwards come from reset. The droplet timer still
// holds the 5 s its spawn gave it.
TEST_F(GoreTest, ResetEndsEveryParticleAndRestartsTheRings) {
    gore.sprayBlood(CVector{16.0f, 20.0f, 16.0f}, CVector{0.0f, 1.0f, 0.0f}, 7, 1);
    gore.spawnBloodMist(CVector{16.0f, 20.0f, 16.0f}, 1);
    gore.spawnLifeForce(CVector{20.0f, 5.0f, 20.0f}, CVector{16.0f, 5.0f, 16.0f}, 2.0f, rgb(0, 0, 255));
    gore.reset();
    EXPECT_EQ(liveDroplets(), 0);
    EXPECT_EQ(CGore::bloodMists[0].life, 0.0f);
    EXPECT_EQ(CGore::lifeForceParticles[0].life, 0.0f);
    EXPECT_EQ(CGore::bloodParticleIndex, 0);
    EXPECT_EQ(CGore::bloodMistIndex, 0);
    EXPECT_EQ(CGore::lifeForceIndex, 0);
    EXPECT_EQ(CGore::bloodParticleTimer, 5.0f) << "keep-alive timers are left alone";
}

// SetUp has already called init, so a second call must keep the same buffer; a new allocation
// would lose the first. After free the pointers are null, which renderParticles has to tolerate.
TEST_F(GoreTest, InitAllocatesTheBuffersOnceAndFreeReleasesThem) {
    SVertexD3DL* const droplets = CGore::bloodParticleVertices;
    ASSERT_NE(droplets, nullptr);
    ASSERT_NE(CGore::bloodMistVertices, nullptr);
    ASSERT_NE(CGore::lifeForceVertices, nullptr);
    ASSERT_NE(gSplatStore.poolVertices, nullptr);
    EXPECT_EQ(gSplatStore.poolVertices[kPoolVertexCapacity - 1].x, 0.0f) << "pool vertices start zeroed";
    gore.init();
    EXPECT_EQ(CGore::bloodParticleVertices, droplets);
    gore.free();
    EXPECT_EQ(CGore::bloodParticleVertices, nullptr);
    EXPECT_EQ(CGore::bloodMistVertices, nullptr);
    EXPECT_EQ(CGore::lifeForceVertices, nullptr);
    EXPECT_EQ(gSplatStore.poolVertices, nullptr);
    gore.renderParticles();  // nothing to draw into: no crash
    // Gives TearDown the allocated state that SetUp left.
    gore.init();
}

// The textures are registered under their names beforehand so that the loader can find them.
TEST_F(GoreTest, CachingLoadsTheFourGoreTextures) {
    const char* const names[] = {"GUTSTRIP1.TIF", "DUSTSTRIP1.TIF", "BLOOD.TIF", "BLOOD_POOL.TIF"};
    for (const char* name : names) {
        addColourTexture(name, 0xFFFFFFFFu);
    }
    setDebugLogFile("gore.log");
    gore.cacheTextures();
    setDebugLogFile(nullptr);
    std::ifstream log("gore.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The log file ends its lines DOS-style.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // The opening and closing lines must be adjacent, so anything logged while loading, such as a
    // complaint about a texture, fails the test.
    EXPECT_NE(text.find("CGore::cacheTextures() {\n} CGore::cacheTextures()\n"), std::string::npos) << text;
    for (const char* name : names) {
        STextureRef ref = {kTextureRefTag, 0, {}};
        std::snprintf(ref.name, sizeof(ref.name), "%s", name);
        EXPECT_TRUE(isTextureCached(&ref)) << name;
    }
}

// Spawns of random values, bad ones among them, over many frames.
TEST_F(GoreTest, RandomSpawnsKeepRingsInRangeAndParticlesFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A draw of 0 gives NaN and 1 gives infinity, so a vector may have one bad component among
    // good ones. The braced initialisers below evaluate left to right, which keeps the sequence
    // for a given seed fixed.
    auto value = [&](const float lo, const float hi) {
        const int32_t pick = randomInt(0, 40);
        return pick == 0 ? nan : pick == 1 ? inf : randomFloat(lo, hi);
    };
    for (int32_t frame = 0; frame < 600; ++frame) {
        const CVector at{value(-40.0f, 100.0f), value(-10.0f, 40.0f), value(-40.0f, 100.0f)};
        const CVector aim{value(-30.0f, 30.0f), value(-30.0f, 30.0f), value(-30.0f, 30.0f)};
        const int32_t bloodType = randomInt(-2, 6);
        switch (randomInt(0, 3)) {
            case 0:
                gore.sprayBlood(at, aim, randomInt(-5, 60), bloodType);
                break;
            case 1:
                gore.spawnBloodParticle(at, randomChance(0.5f) ? nullptr : &aim, bloodType);
                break;
            case 2:
                gore.spawnBloodMist(at, bloodType);
                break;
            default:
                // Lives reach far beyond the 20 s simulated, so motes may last the whole run,
                // while negative and non-finite lives are tried too.
                gore.spawnLifeForce(at, aim, value(-1.0f, 3600.0f), rgb(0, 0, 255));
                break;
        }
        gore.update();
        ASSERT_GE(CGore::bloodParticleIndex, 0);
        ASSERT_LT(CGore::bloodParticleIndex, kGoreBloodParticles);
        ASSERT_GE(CGore::bloodMistIndex, 0);
        ASSERT_LT(CGore::bloodMistIndex, kGoreMistRing);
        ASSERT_GE(CGore::lifeForceIndex, 0);
        ASSERT_LT(CGore::lifeForceIndex, kGoreLifeForceParticles);
        // Takes the common base, so one check serves the three pools. A NaN life fails the first
        // assertion. Positions of dead slots are not examined. A failed ASSERT leaves only this
        // lambda, so the loops carry on after it.
        auto check = [&](const CBraskParticle& p) {
            ASSERT_GE(p.life, 0.0f);
            if (p.life > 0.0f) {
                ASSERT_TRUE(finite(p.position)) << "frame " << frame;
            }
        };
        for (const CBraskParticle& p : CGore::bloodParticles) {
            check(p);
        }
        for (const CBraskParticle& p : CGore::bloodMists) {
            check(p);
        }
        for (const CBraskParticle& p : CGore::lifeForceParticles) {
            check(p);
        }
    }
    for (const SSplatCall& s : gore.splats) {
        ASSERT_TRUE(finite(s.position));
        ASSERT_TRUE(s.kind == 0 || s.kind == 1);
    }
}

// Drawn through the null back end, the camera at the origin looking along +z.
class GoreDrawTest : public GoreTest {
protected:
    // The renderer is bound before its video mode is set. Both strips are plain white, since these
    // tests look at vertices and state, not pixels.
    void SetUp() override {
        GoreTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        for (const char* name : {"GUTSTRIP1.TIF", "DUSTSTRIP1.TIF"}) {
            addColourTexture(name, 0xFFFFFFFFu);
        }
    }
    void TearDown() override {
        resetRendererBinding();
        restoreLayerDefaults();
        GoreTest::TearDown();
    }

    // The texture selected for each list drawn.
    static std::vector<std::string> texturesOfLists() {
        std::vector<std::string> out;
        std::string current;
        for (const std::string& call : vyxnull::calls()) {
            if (call.rfind("selectTexture ", 0) == 0) {
                current = call;
            } else if (call.rfind("polyList", 0) == 0) {
                out.push_back(current);
            }
        }
        return out;
    }
};

// Runs one update so the pools count as stepped, then inspects the single list each of them sends.
TEST_F(GoreDrawTest, EachPoolThatRanGoesOutAsOneList) {
    const CVector still{0.0f, 0.0f, 0.0f};
    gore.spawnBloodParticle(CVector{1.0f, 2.0f, 20.0f}, &still, 1);
    gore.spawnBloodParticle(CVector{-1.0f, 2.0f, 20.0f}, &still, 4);
    gore.spawnBloodMist(CVector{0.0f, 0.0f, 20.0f}, 1);
    gore.spawnLifeForce(CVector{3.0f, 0.0f, 20.0f}, CVector{0.0f, 0.0f, 20.0f}, 2.0f, 0x000080FFu);
    CGore::bloodParticles[0].frame = 5.0f;
    gore.update();
    // Set after the update, which would otherwise advance it, so the mist is drawn at exactly
    // frame 4 and the droplet at 6.5, which truncates to cell 6.
    CGore::bloodMists[0].frame = 4.0f;
    CGore::bloodParticles[0].frame = 6.5f;
    vyxnull::clearCalls();
    CMini3D::enableFog();
    gore.renderParticles();

    const std::vector<vyxnull::SListCall>& lists = vyxnull::lists();
    ASSERT_EQ(lists.size(), 3u) << "droplets, mists, motes";
    for (const vyxnull::SListCall& list : lists) {
        EXPECT_EQ(list.name, "polyListD3DL");
        EXPECT_NE(list.flags & 64, 0);
        EXPECT_NE(list.flags & kRenderBlended, 0);
    }
    const std::vector<std::string> textures = texturesOfLists();
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0], textures[1]) << "droplets and mists share their strip";
    EXPECT_NE(textures[0], textures[2]);

    // Droplets: four squares each of half-width 0.125 facing the camera, in the inset cell of
    // frame 6 (column 2, row 1).
    EXPECT_EQ(lists[0].count, 2 * 4 * 4);
    EXPECT_EQ(lists[0].triangles, 2 * 4 * 2);
    const SVertexD3DL corner = lists[0].vertex<SVertexD3DL>(0);
    EXPECT_NEAR(corner.x, 1.0f - 0.125f, 1e-4f);
    EXPECT_NEAR(corner.y, CGore::bloodParticles[0].position.y + 0.125f, 1e-4f);
    EXPECT_EQ(corner.color, rgb(16, 0, 0));
    // Cells are a quarter of the strip wide. Column 2 starts at 0.5 and row 1 at 0.25, and the
    // inset of 1/64 keeps sampling off the neighbouring cells; the far edge is 0.25 - 1/64 =
    // 0.234375 from the cell's start.
    EXPECT_EQ(corner.u, 0.5f + 0.015625f);
    EXPECT_EQ(corner.v, 0.25f + 0.015625f);
    EXPECT_EQ(lists[0].vertex<SVertexD3DL>(2).u, 0.5f + 0.234375f);
    EXPECT_EQ(lists[0].vertex<SVertexD3DL>(16).color, rgb(4, 5, 6));
    // Each trailing square steps back along the velocity by 1/300 s.
    const CBloodParticle& drop = CGore::bloodParticles[0];
    const SVertexD3DL trail = lists[0].vertex<SVertexD3DL>(4);
    EXPECT_NEAR(trail.y, drop.position.y - drop.velocity.y / 300.0f + 0.125f, 1e-4f);

    // The mist at frame 4: half-width 1, alpha (1 - 4/16) x 255.
    EXPECT_EQ(lists[1].count, 4);
    const SVertexD3DL mist = lists[1].vertex<SVertexD3DL>(0);
    EXPECT_NEAR(mist.x, -1.0f, 1e-4f);
    // 0.75 x 255 is 191.25, cut to 191. The low 24 bits are still the blood colour of type 1.
    EXPECT_EQ(mist.color, (191u << 24) | 0x100000u);

    // The mote: opaque colour, the whole atlas cell of its frame.
    EXPECT_EQ(lists[2].count, 4);
    const CLifeForceParticle& mote = CGore::lifeForceParticles[0];
    const int32_t frame = static_cast<int32_t>(mote.frame);
    const SVertexD3DL dust = lists[2].vertex<SVertexD3DL>(2);
    // The mote was spawned with a zero top byte, so the drawing code must supply the full alpha.
    EXPECT_EQ(dust.color, 0xFF0080FFu);
    // Vertex 2 is the corner at the cell's far edge, hence the added 0.25. Frame 6, for example,
    // gives u 0.75 and v 0.5, with no inset.
    EXPECT_EQ(dust.u, static_cast<float>(frame % 4) * 0.25f + 0.25f);
    EXPECT_EQ(dust.v, static_cast<float>(frame / 4) * 0.25f + 0.25f);
    EXPECT_NEAR(dust.x - mote.position.x, mote.size, 1e-4f);

    std::vector<std::string> blends;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind("setDestBlend", 0) == 0) {
            blends.push_back(call);
        }
    }
    // Comparing the whole sequence also shows that droplets and mists leave the destination blend
    // alone: it is switched once for the motes and once back.
    EXPECT_EQ(blends, (std::vector<std::string>{"setDestBlend 1", "setDestBlend 0"})) << "motes add";
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0) << "blending as before";
    EXPECT_NE(CMini3D::fogEnabled, 0) << "fog as before";

    CMini3D::disableFog();
    gore.renderParticles();
    EXPECT_EQ(CMini3D::fogEnabled, 0) << "the motes turn no fog on that was off";
}

// The flag stops drawing but not simulation. The droplet falls from height 8 and lands within the
// 30 frames, while the mist fades high up and adds no splat, so exactly one is expected.
TEST_F(GoreDrawTest, WithoutBloodNothingIsDrawnButDropletsStillSplat) {
    gGame->bloodFlag = 0;
    const CVector still{0.0f, 0.0f, 0.0f};
    gore.spawnBloodParticle(CVector{16.0f, 8.0f, 16.0f}, &still, 1);
    gore.spawnBloodMist(CVector{16.0f, 20.0f, 16.0f}, 1);
    vyxnull::clearCalls();
    for (int32_t i = 0; i < 30; ++i) {
        gore.update();
        gore.renderParticles();
    }
    EXPECT_TRUE(vyxnull::lists().empty());
    ASSERT_EQ(gore.splats.size(), 1u);
    EXPECT_EQ(gore.splats[0].kind, 0);
}

TEST_F(GoreDrawTest, AnIdlePoolIsNotDrawn) {
    gore.spawnLifeForce(CVector{3.0f, 0.0f, 20.0f}, CVector{0.0f, 0.0f, 20.0f}, 0.1f, 0x000080FFu);
    // The spawn set the pool's keep-alive from the short life of 0.1 s. Lengthening the life
    // afterwards leaves that timer alone, so after four frames, 0.133 s, the pool has stopped with
    // a living mote in it. startLife is raised too, so the ratio of the two stays in range.
    CGore::lifeForceParticles[0].life = 50.0f;
    CGore::lifeForceParticles[0].startLife = 50.0f;
    runFrames(4);
    vyxnull::clearCalls();
    gore.renderParticles();
    EXPECT_TRUE(vyxnull::lists().empty()) << "the mote lives on, but its pool stopped after 0.1 s";
}

}  // namespace
