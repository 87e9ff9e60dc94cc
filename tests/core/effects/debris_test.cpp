// Debris: each type's start, lives, flames, fading, animation, pools and drawing.
#include "MathsExpect.h"
#include "Mini3DDefaults.h"
#include "core/effects/debris.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/world/groundType.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/random.h"
#include "tests/core/effects/ParticleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Besides feeding bad input, this value marks "no fixed number expected" in the drawing table. NaN
// compares unequal to everything, so it has to be detected with std::isnan before a comparison.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One sprite the debris drawing handed to the batch, with the two batch settings at that moment.
struct SSprite {
    CVector position;
    STextureRef* texture = nullptr;
    int32_t frame = 0;
    float size = 0.0f;
    float roll = 0.0f;
    int32_t gridWidth = 0;
    int32_t gridHeight = 0;
    uint32_t colour = 0;
    int32_t blend = 0;
    int32_t flipU = 0;
    int32_t flipV = 0;
    int32_t renderFlags = 0;
    int32_t fogFade = 0;
};
// The sprite hook is a plain function pointer with no room for a context, so what it sees has to
// land in a global. SetUp empties the list; a test that draws more than once and looks at single
// sprites clears it between drawings.
std::vector<SSprite> gSprites;

// Stands in for CFire::drawSprite, so its parameters must match CDebris::spriteDrawer exactly. The
// render flags and the fog fade are not arguments but statics of CFire, so they are sampled here,
// at the moment of the call; reading them after render() has returned could show a different
// setting.
void recordSprite(const CVector& position, STextureRef* const texture, const int32_t frame, const float size,
                  const float roll, const int32_t gridWidth, const int32_t gridHeight, const uint32_t colour,
                  const int32_t blend, const int32_t flipU, const int32_t flipV) {
    // The braces fill SSprite by position. A field added or moved in the struct has to be added or
    // moved here as well, or values of compatible types end up silently in the wrong fields.
    gSprites.push_back(SSprite{position, texture, frame, size, roll, gridWidth, gridHeight, colour, blend, flipU, flipV,
                               CFire::spriteRenderFlags, CFire::spriteFogFade});
}

// One createDebris call as made.
struct SDebrisCall {
    CVector position;
    // Keeps a missing velocity apart from a zero one: both are stored as (0, 0, 0) below, and only
    // this flag tells which of them the caller passed.
    bool hasVelocity = false;
    CVector velocity;
    int32_t type = 0;
    float size = 0.0f;
    int32_t trailFlag = 0;
    float life = 0.0f;
    uint32_t colour = 0;
    int32_t reverseFlag = 0;
};

// Records every debris request and then makes it.
class CRecordingFire : public CFire {
public:
    // The pointers are read at once, because the caller's vectors may be gone by the time a test
    // looks at the list. The request is noted before it is made, so one that createDebris turns
    // down is still counted. The qualified CFire:: call at the end is required: a plain call would
    // dispatch back to this override and recurse without end. The argument named unused is passed
    // on but not recorded.
    void createDebris(const CVector* const position, const CVector* const velocity, const int32_t type, const float size,
                      const int32_t trailFlag, const float life, const uint32_t colour, const float unused,
                      const int32_t reverseFlag) override {
        SDebrisCall call;
        call.position = position != nullptr ? *position : CVector{0.0f, 0.0f, 0.0f};
        call.hasVelocity = velocity != nullptr;
        call.velocity = velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f};
        call.type = type;
        call.size = size;
        call.trailFlag = trailFlag;
        call.life = life;
        call.colour = colour;
        call.reverseFlag = reverseFlag;
        calls.push_back(call);
        CFire::createDebris(position, velocity, type, size, trailFlag, life, colour, unused, reverseFlag);
    }
    std::vector<SDebrisCall> calls;
};

// Infinity fails this test just as NaN does, so a value that merely grew without bound is caught
// too.
bool isNumber(const float v) {
    return std::isfinite(v);
}

// Debris in the particle test room, the test camera at the origin looking along +z, sprites and
// debris requests recorded.
class DebrisTest : public ParticleWorld {
protected:
    // Inside the room, 16 units above the floor.
    static inline const CVector kInRoom = {16.0f, 16.0f, 16.0f};
    // In front of the test camera.
    static inline const CVector kInView = {0.0f, 0.0f, 20.0f};

    // The fixed seed makes the random draws repeat from run to run, so a failing range check can
    // be reproduced. Pointing gFire at the recorder is what brings the trails and puffs that
    // particles request during update() or onHit() into recorder.calls.
    void SetUp() override {
        ParticleWorld::SetUp();
        emptyPool();
        seedRandom(1234);
        savedFire = gFire;
        gFire = &recorder;
        CDebris::spriteDrawer = &recordSprite;
        gSprites.clear();
        restoreLayerDefaults();
        useTestCamera();
        gGameView.mode = 0;
    }
    // The recorder is a member of the fixture and dies with it, so gFire has to point back at the
    // saved object before that happens. The sprite hook is set to CFire::drawSprite by name rather
    // than to a saved value.
    void TearDown() override {
        gGameView.mode = 0;
        restoreLayerDefaults();
        CDebris::spriteDrawer = &CFire::drawSprite;
        gFire = savedFire;
        emptyPool();
        ParticleWorld::TearDown();
    }

    // Setting the count to zero is what empties the pool; the entries keep their other fields. The
    // collision state is cleared over the whole array, used or not, so that nothing of an earlier
    // flight leaks into the next particle given that slot. The values 64 and 1 are the baseline
    // against which the drawing tests compare the batch settings.
    static void emptyPool() {
        CFire::debrisCount = 0;
        for (CDebris& d : CFire::debris) {
            d.clearCollision();
        }
        CFire::spriteRenderFlags = 64;
        CFire::spriteFogFade = 1;
    }
    // The pool's update pass: dead entries give their slot to the last used one, which runs at once.
    static void stepPool() {
        // The count is read again on each turn because update() may append trail pieces, and those
        // then run in this same pass. After a swap the index stays put, since the slot now holds
        // another entry that has not run. A particle whose life ends inside update() is still
        // counted until the next pass, so code that walks the pool in between must check its life.
        int32_t i = 0;
        while (i < CFire::debrisCount) {
            if (CFire::debris[i].life <= 0.0f) {
                --CFire::debrisCount;
                swapEntries(CFire::debris[i], CFire::debris[CFire::debrisCount]);
                continue;
            }
            CFire::debris[i].update();
            ++i;
        }
    }
    // Also correct when both arguments are the same entry, which happens when the dead particle is
    // the last used one: the copy is taken first, and the two assignments then change nothing.
    static void swapEntries(CDebris& a, CDebris& b) {
        const CDebris copy(a);
        copyInto(a, b);
        copyInto(b, copy);
    }
    // Copies field by field, the collision state included. A field added to CDebris or its base
    // must be listed here too; otherwise a swap leaves the old particle's value in the slot, and
    // the pool tests then run a mixture of two particles.
    static void copyInto(CDebris& to, const CDebris& from) {
        to.position = from.position;
        to.velocity = from.velocity;
        to.acceleration = from.acceleration;
        to.moving = from.moving;
        to.collisionMode = from.collisionMode;
        to.life = from.life;
        to.room = from.room;
        to.part = from.part;
        to.hitGroundType = from.hitGroundType;
        to.prevPosition = from.prevPosition;
        to.groundHeight = from.groundHeight;
        to.timeToHit = from.timeToHit;
        to.hitNormal = from.hitNormal;
        to.debrisType = from.debrisType;
        to.frame = from.frame;
        to.frameRate = from.frameRate;
        to.roll = from.roll;
        to.direction = from.direction;
        to.fade = from.fade;
        to.size = from.size;
        to.trailTimer = from.trailTimer;
        to.loopFlag = from.loopFlag;
        to.trailFlag = from.trailFlag;
        to.colour = from.colour;
        to.renderKind = from.renderKind;
        to.spinSign = from.spinSign;
    }

    // The one new debris entry of a create call, null when none was made.
    CDebris* create(const int32_t type, const CVector& at, const CVector* velocity, const float size,
                    const int32_t trailFlag, const float life, const uint32_t colour = 0xFF102030u,
                    const int32_t reverseFlag = 0) {
        // A new particle goes to the slot at the old count, so that slot is the result when the
        // count grew by one. The qualified call goes past the recorder, which leaves
        // recorder.calls holding just the requests the particles themselves make. The pointer
        // refers to a pool slot, not to a particle: after stepPool() or emptyPool() the slot may
        // hold something else.
        const int32_t before = CFire::debrisCount;
        recorder.CFire::createDebris(&at, velocity, type, size, trailFlag, life, colour, 1.0f, reverseFlag);
        return CFire::debrisCount == before + 1 ? &CFire::debris[before] : nullptr;
    }

    // A debris particle with chosen fields for drawing.
    static CDebris drawable(const int32_t type, const float fade = 0.5f) {
        // The result stands outside the pool, so a test drives it with update() or render()
        // directly. Only debrisType changes with the type; renderKind keeps its constructed value,
        // so differences between types in the drawing tests come from debrisType. The life of 1 is
        // short for several updates, and tests that step the particle raise it.
        CDebris d;
        d.debrisType = type;
        d.position = kInView;
        d.life = 1.0f;
        d.frame = 5.25f;
        d.fade = fade;
        d.size = 2.0f;
        d.roll = 0.3f;
        d.colour = 0xFF102030u;
        return d;
    }

    CRecordingFire recorder;
    // The global that was in place before the test; kept only so that TearDown can put it back.
    CFire* savedFire = nullptr;
};

// ---- creation ----

// With position in the room, velocity (3, 4, 0), size 2, life 2, no trail, no reverse.
struct SCreateRow {
    int32_t type;
    int32_t mode;
    // -1: the random start frame 0..15.
    float frame;
    // -1: either direction.
    int32_t direction;
    int32_t loop;
    float rateLo;
    float rateHi;
    // The drawn size lies in 0.75 .. 1.25 of this.
    float size;
    // Equal to the type in the table below except for three rows: 21 and 23 take kind 9, and 22
    // takes kind 8.
    int32_t renderKind;
    // The drawn fade lies in 0.75 .. 1.25 of this (exact when fixed).
    float fade;
    // True for types 20 and 24, whose fade is compared exactly. The other rows scatter around the
    // given life of 2, apart from type 3, which scatters around 15, the life that type sets for
    // itself.
    bool fadeFixed;
};

// Types 1, 2, 4, 5 and 6 have no row because createDebris refuses them, and 17 has none either;
// its life range is checked in the next test. The size column shows which types change the
// requested 2: type 7 starts around 5, types 8 and 20 around 1, and type 13 around 0.0625.
const SCreateRow kCreateRows[] = {
    {0, 2, 0.0f, 1, 0, 10.0f, 15.0f, 2.0f, 0, 2.0f, false},
    {3, 2, -1.0f, -1, 1, 5.0f, 20.0f, 2.0f, 3, 15.0f, false},
    {7, 0, -1.0f, -1, 1, 5.0f, 40.0f, 5.0f, 7, 2.0f, false},
    {8, 2, 0.0f, 1, 0, 16.0f, 20.0f, 1.0f, 8, 2.0f, false},
    {9, 2, 0.0f, 1, 0, 5.4f, 6.0f, 2.0f, 9, 2.0f, false},
    {10, 2, 0.0f, 1, 0, 11.25f, 12.0f, 2.0f, 10, 2.0f, false},
    {11, 2, -1.0f, 1, 0, 10.0f, 20.0f, 2.0f, 11, 2.0f, false},
    {12, 2, -1.0f, 1, 0, 3.0f, 5.0f, 2.0f, 12, 2.0f, false},
    {13, 1, 0.0f, -1, 1, 5.0f, 40.0f, 0.0625f, 13, 2.0f, false},
    {14, 2, 0.0f, 1, 0, 8.0f, 10.0f, 2.0f, 14, 2.0f, false},
    {15, 2, 0.0f, 1, 0, 5.0f, 10.0f, 2.0f, 15, 2.0f, false},
    {16, 2, -1.0f, 1, 0, 3.0f, 5.0f, 2.0f, 16, 2.0f, false},
    {18, 2, 4.0f, 0, 0, 5.0f, 10.0f, 2.0f, 18, 2.0f, false},
    {19, 2, 0.0f, 1, 0, 5.0f, 10.0f, 2.0f, 19, 2.0f, false},
    {20, 2, 0.0f, 1, 0, 16.0f, 20.0f, 1.0f, 20, 0.5f, true},
    {21, 2, 0.0f, 1, 0, 7.75f, 8.0f, 2.0f, 9, 2.0f, false},
    {22, 2, 0.0f, 1, 0, 10.0f, 15.0f, 2.0f, 8, 2.0f, false},
    {23, 2, 0.0f, 1, 0, 10.0f, 15.0f, 2.0f, 9, 2.0f, false},
    {24, 2, 0.0f, 1, 0, 32.0f, 32.0f, 2.0f, 24, 2.0f, true},
    {25, 1, 0.0f, 1, 0, 5.0f, 40.0f, 2.0f, 25, 2.0f, false},
    {26, 2, 0.0f, 1, 0, 5.4f, 6.0f, 2.0f, 26, 2.0f, false},
    {27, 2, 0.0f, 1, 0, 5.4f, 6.0f, 2.0f, 27, 2.0f, false},
};

// The start values are random within ranges, so each row is tried with 20 seeds. Emptying the pool
// each time puts the particle in slot 0. The factors 0.9999 and 1.0001 allow for float rounding at
// the ends of a range. For type 7 the drawn size has to lie between 0.75 x 5 = 3.75 and 1.25 x 5 =
// 6.25.
TEST_F(DebrisTest, EachTypeStartsAsItsRowSays) {
    const CVector velocity{3.0f, 4.0f, 0.0f};
    for (const SCreateRow& row : kCreateRows) {
        for (int32_t seed = 1; seed <= 20; ++seed) {
            seedRandom(static_cast<uint32_t>(seed));
            emptyPool();
            const CDebris* const d = create(row.type, kInRoom, &velocity, 2.0f, 0, 2.0f);
            ASSERT_NE(d, nullptr) << "type " << row.type;
            SCOPED_TRACE(::testing::Message() << "type " << row.type << " seed " << seed);
            EXPECT_EQ(d->debrisType, row.type);
            EXPECT_EQ(d->collisionMode, row.mode);
            if (row.frame >= 0.0f) {
                EXPECT_EQ(d->frame, row.frame);
            } else {
                EXPECT_GE(d->frame, 0.0f);
                EXPECT_LE(d->frame, 15.0f);
            }
            if (row.direction >= 0) {
                EXPECT_EQ(d->direction, row.direction);
            } else {
                EXPECT_TRUE(d->direction == 0 || d->direction == 1);
            }
            EXPECT_EQ(d->loopFlag, row.loop);
            EXPECT_GE(d->frameRate, row.rateLo * 0.9999f);
            EXPECT_LE(d->frameRate, row.rateHi * 1.0001f);
            EXPECT_GE(d->size, 0.75f * row.size * 0.9999f);
            EXPECT_LE(d->size, 1.25f * row.size * 1.0001f);
            EXPECT_EQ(d->renderKind, row.renderKind);
            if (row.fadeFixed) {
                EXPECT_EQ(d->fade, row.fade);
            } else {
                EXPECT_GE(d->fade, 0.75f * row.fade * 0.9999f);
                EXPECT_LE(d->fade, 1.25f * row.fade * 1.0001f);
            }
            EXPECT_EQ(d->trailFlag, 0);
            EXPECT_EQ(d->trailTimer, 0.0f);
            EXPECT_EQ(d->colour, 0xFF102030u);
            EXPECT_TRUE(d->moving);
        }
    }
}

TEST_F(DebrisTest, LivesVelocitiesAndRollsFollowTheType) {
    const CVector velocity{3.0f, 4.0f, 0.0f};
    const CVector still{0.0f, 0.0f, 0.0f};
    struct SRow {
        int32_t type;
        CVector velocity;
        float lifeLo;
        float lifeHi;
        bool zeroRoll;
    };
    // Each row is requested with velocity (3, 4, 0) and life 2, so the table shows what a type
    // alters. Type 3 keeps a quarter of the velocity, (0.75, 1, 0), and lives 15. Types 9, 26 and
    // 27 drop the velocity. Type 17 draws its own life from 1.75 to 2.5.
    const SRow rows[] = {
        {0, velocity, 2.0f, 2.0f, false},
        {3, CVector{0.75f, 1.0f, 0.0f}, 15.0f, 15.0f, false},
        {9, still, 2.0f, 2.0f, false},
        {17, velocity, 1.75f, 2.5f, false},
        {24, velocity, 2.0f, 2.0f, true},
        {26, still, 2.0f, 2.0f, true},
        {27, still, 2.0f, 2.0f, true},
    };
    for (const SRow& row : rows) {
        emptyPool();
        const CDebris* const d = create(row.type, kInRoom, &velocity, 2.0f, 0, 2.0f);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(::testing::Message() << "type " << row.type);
        EXPECT_TRUE(vectorNear(d->velocity, row.velocity, 1e-5f));
        EXPECT_GE(d->life, row.lifeLo);
        EXPECT_LE(d->life, row.lifeHi);
        if (row.zeroRoll) {
            EXPECT_EQ(d->roll, 0.0f);
        } else {
            EXPECT_GE(d->roll, -kPi);
            EXPECT_LE(d->roll, kPi);
        }
    }
}

// A reversed flame starts at 16, the value at which a forward animation ends, and counts down
// without looping. The glint is called with both flags set. Compared with its row in the creation
// table it runs forwards instead of backwards and at a rate of 1 to 5 instead of 5 to 10, while
// its start frame stays 4.
TEST_F(DebrisTest, TheReverseAndTrailFlagsChangeFlamesAndEyeGlints) {
    const CVector velocity{3.0f, 4.0f, 0.0f};
    for (const int32_t type : {10, 21, 25}) {
        const CDebris* const d = create(type, kInRoom, &velocity, 2.0f, 0, 2.0f, kWhite, 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->frame, 16.0f) << "type " << type;
        EXPECT_EQ(d->direction, 0) << "type " << type;
        EXPECT_EQ(d->loopFlag, 0) << "type " << type;
    }
    const CDebris* const glint = create(18, kInRoom, &velocity, 2.0f, 1, 2.0f, kWhite, 1);
    ASSERT_NE(glint, nullptr);
    EXPECT_EQ(glint->direction, 1);
    EXPECT_EQ(glint->frame, 4.0f);
    EXPECT_GE(glint->frameRate, 1.0f);
    EXPECT_LE(glint->frameRate, 5.0f);
    EXPECT_EQ(glint->trailFlag, 1);
}

// With an even draw about 30 of 60 signs come out negative, so limits of 10 and 50 leave wide
// room, and the seed set in SetUp makes the count repeatable. For the other types a single
// negative sign is a failure. The sign matters later, when render() turns the roll.
TEST_F(DebrisTest, OnlyFlamesAndSmokeSpinEitherWay) {
    const CVector velocity{3.0f, 4.0f, 0.0f};
    for (const int32_t type : {0, 3, 7, 10, 21, 23, 24, 25}) {
        int32_t negative = 0;
        for (int32_t i = 0; i < 60; ++i) {
            emptyPool();
            const CDebris* const d = create(type, kInRoom, &velocity, 2.0f, 0, 2.0f);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->spinSign == 1 || d->spinSign == -1);
            negative += d->spinSign < 0 ? 1 : 0;
        }
        const bool spins = type == 21 || type == 23 || type == 24;
        if (spins) {
            EXPECT_GT(negative, 10) << "type " << type;
            EXPECT_LT(negative, 50) << "type " << type;
        } else {
            EXPECT_EQ(negative, 0) << "type " << type;
        }
    }
}

// The numbers 1, 2, 4, 5 and 6 lie inside the valid range and still make nothing, so a range check
// alone is not enough. The extreme integers are there because the type serves as an index into the
// texture table: it has to be rejected before it is used.
TEST_F(DebrisTest, RefusedAndUnknownTypesMakeNothing) {
    const CVector velocity{3.0f, 4.0f, 0.0f};
    for (const int32_t type : {1, 2, 4, 5, 6, -1, 28, 29, 1000, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()}) {
        recorder.CFire::createDebris(&kInRoom, &velocity, type, 2.0f, 1, 2.0f, kWhite, 1.0f, 0);
        EXPECT_EQ(CFire::debrisCount, 0) << "type " << type;
    }
}

TEST_F(DebrisTest, ASparkIsAlwaysTiny) {
    const CVector velocity{3.0f, 4.0f, 0.0f};
    for (int32_t i = 0; i < 50; ++i) {
        const CDebris* const d = create(13, kInRoom, &velocity, 5.0f, 0, 2.0f);
        ASSERT_NE(d, nullptr);
        EXPECT_GE(d->size, 0.0625f * 0.75f);
        EXPECT_LE(d->size, 0.0625f * 1.25f);
    }
}

// ---- bad input ----

TEST_F(DebrisTest, StillFireballsGetAFiniteRate) {
    const CVector still{0.0f, 0.0f, 0.0f};
    for (const int32_t type : {9, 26, 27}) {
        // The cast gives both list elements the same type; with a bare nullptr the element type of
        // the braced list could not be deduced. A missing velocity and a zero one must lead to the
        // same result, a velocity of exactly zero and a positive finite rate.
        for (const CVector* const velocity : {&still, static_cast<const CVector*>(nullptr)}) {
            emptyPool();
            const CDebris* const d = create(type, kInRoom, velocity, 2.0f, 0, 2.0f);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(isNumber(d->frameRate)) << "type " << type;
            EXPECT_GT(d->frameRate, 0.0f) << "type " << type;
            EXPECT_TRUE(vectorNear(d->velocity, still, 0.0f));
        }
    }
}

TEST_F(DebrisTest, BadSizesAndLivesLeaveNoBrokenNumbers) {
    const CVector velocity{3.0f, 4.0f, 0.0f};
    const CVector nanVelocity{kNaN, 0.0f, 0.0f};
    const CVector nanPosition{kNaN, 1.0f, 1.0f};
    // Without a life, or with numbers that are not numbers, nothing is made.
    for (const int32_t type : {0, 8, 10, 21, 24, 25}) {
        // Positive infinity is left out of this list on purpose of the rule being tested: it
        // counts as a long life and is cut to a finite one further down, while zero, negative and
        // NaN lives make no particle.
        for (const float life : {0.0f, -1.0f, kNaN, -kInf}) {
            EXPECT_EQ(create(type, kInRoom, &velocity, 2.0f, 0, life), nullptr) << "type " << type << " life " << life;
        }
        EXPECT_EQ(create(type, kInRoom, &velocity, kNaN, 0, 2.0f), nullptr) << "type " << type;
        EXPECT_EQ(create(type, kInRoom, &nanVelocity, 2.0f, 0, 2.0f), nullptr) << "type " << type;
        EXPECT_EQ(create(type, nanPosition, &velocity, 2.0f, 0, 2.0f), nullptr) << "type " << type;
    }
    // Types with their own life ignore the one given.
    EXPECT_NE(create(3, kInRoom, &velocity, 2.0f, 0, kNaN), nullptr);
    // A type that picks its own life must not be turned away because of the one it was given, so
    // the life check may not come before the type is known.
    EXPECT_NE(create(17, kInRoom, &velocity, 2.0f, 0, -5.0f), nullptr);

    // Huge, infinite and negative numbers are cut to what the particle can live with.
    for (const int32_t type : {0, 8, 10, 12, 14, 18, 20, 21, 24}) {
        // The size limit applies before the random factor, which is why the upper bound is 1.25
        // times kDebrisMaxSize and not the limit itself. The trail flag is set so that the 40
        // steps also create pieces whose numbers derive from the extreme ones. Those steps move
        // entries between slots, so the pool is walked afterwards instead of using d again.
        for (const float size : {-3.0f, 0.0f, 1.0e30f, kInf}) {
            for (const float life : {1.0e-30f, 1.0e30f, kInf}) {
                emptyPool();
                CDebris* const d = create(type, kInRoom, &velocity, size, 1, life);
                ASSERT_NE(d, nullptr);
                SCOPED_TRACE(::testing::Message() << "type " << type << " size " << size << " life " << life);
                EXPECT_GE(d->size, 0.0f);
                EXPECT_LE(d->size, 1.25f * kDebrisMaxSize);
                EXPECT_TRUE(isNumber(d->fade) && isNumber(d->frameRate) && isNumber(d->life));
                for (int32_t frame = 0; frame < 40; ++frame) {
                    stepPool();
                }
                for (int32_t i = 0; i < CFire::debrisCount; ++i) {
                    const CDebris& e = CFire::debris[i];
                    EXPECT_TRUE(isNumber(e.size) && isNumber(e.frame) && isNumber(e.fade) && isNumber(e.roll) &&
                                isNumber(e.position.x) && isNumber(e.position.y) && isNumber(e.position.z));
                }
            }
        }
    }
}

// Mixes good and bad numbers over 300 frames and four step lengths, including a step of zero and
// one of a whole second. Requests go through gFire, updates through the pool pass and drawing
// through the sprite hook, so a bad number that gets past one stage shows up in the next. The
// ASSERT forms stop at the first broken frame, before later ones bury the cause.
TEST_F(DebrisTest, RandomRequestsKeepThePoolSound) {
    const float values[] = {0.0f, -1.0f, 0.5f, 3.0f, 1.0e30f, -1.0e30f, kNaN, kInf, -kInf, 1.0e-30f};
    const float steps[] = {kStep, 0.0f, 0.1f, 1.0f};
    seedRandom(99);
    for (int32_t frame = 0; frame < 300; ++frame) {
        gGame->frameStep = steps[frame % 4];
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t type = randomInt(-3, 31);
            const CVector at{randomFloat(-10.0f, 60.0f), randomFloat(-5.0f, 40.0f), randomFloat(-10.0f, 60.0f)};
            const CVector velocity{values[randomNumber() % 10] * 0.01f, values[randomNumber() % 10],
                                   randomFloat(-50.0f, 50.0f)};
            const float size = values[randomNumber() % 10];
            const float life = values[randomNumber() % 10];
            // About one request in five has no velocity at all. The multiplication spreads the
            // random number over the higher bits too, so the alpha byte varies as well as the
            // colour bytes.
            gFire->createDebris(&at, randomChance(0.2f) ? nullptr : &velocity, type, size, randomInt(0, 1), life,
                                static_cast<uint32_t>(randomNumber()) * 131071u, 1.0f, randomInt(0, 1));
        }
        stepPool();
        gGameView.mode = frame % 2;
        gSprites.clear();
        for (int32_t i = 0; i < CFire::debrisCount; ++i) {
            // A particle that ended in the pass above still occupies its slot until the next one,
            // and such entries are not to be drawn.
            if (CFire::debris[i].life > 0.0f) {
                CFire::debris[i].render();
            }
        }
        ASSERT_GE(CFire::debrisCount, 0);
        ASSERT_LE(CFire::debrisCount, kMaxDebris);
        for (int32_t i = 0; i < CFire::debrisCount; ++i) {
            const CDebris& d = CFire::debris[i];
            ASSERT_TRUE(d.debrisType >= 0 && d.debrisType < kNoDebris && d.debrisType != 1 && d.debrisType != 2 &&
                        d.debrisType != 4 && d.debrisType != 5 && d.debrisType != 6)
                << d.debrisType;
            ASSERT_TRUE(isNumber(d.frame) && isNumber(d.frameRate) && isNumber(d.size) && isNumber(d.fade) && isNumber(d.roll))
                << "type " << d.debrisType;
        }
        for (const SSprite& s : gSprites) {
            ASSERT_TRUE(isNumber(s.position.x) && isNumber(s.position.y) && isNumber(s.position.z) && isNumber(s.size) &&
                        isNumber(s.roll));
            // The grids drawn here have at most 4 x 4 cells, numbered 0 to 15; 16 is accepted as
            // well because reversed flames start at that frame. The texture must be one of the
            // entries below kNoDebris, which fails for an index taken from a bad type.
            ASSERT_GE(s.frame, 0);
            ASSERT_LE(s.frame, 16);
            ASSERT_TRUE(s.texture >= &CFire::debrisTextures[0] && s.texture < &CFire::debrisTextures[kNoDebris]);
        }
    }
}

// ---- the frame ----

TEST_F(DebrisTest, AStillFlameNeverMovesAndEndsAtTheLastFrame) {
    const CVector velocity{0.0f, 0.0f, 10.0f};
    CDebris* const d = create(27, kInRoom, &velocity, 2.0f, 0, 100.0f);
    ASSERT_NE(d, nullptr);
    const float rate = d->frameRate;
    int32_t frames = 0;
    while (d->life > 0.0f && frames < 1000) {
        d->update();
        ++frames;
        EXPECT_TRUE(vectorNear(d->position, kInRoom, 0.0f));
        if (d->life > 0.0f) {
            EXPECT_EQ(d->life, 100.0f) << "it does not age";
        }
    }
    EXPECT_NEAR(static_cast<float>(frames), 16.0f / (rate * kStep), 1.0f);
    EXPECT_GE(d->frame, 16.0f);
}

TEST_F(DebrisTest, AReversedFlameRunsBackFromSixteenAndEndsBelowZero) {
    const CVector velocity{0.0f, 0.0f, 0.0f};
    CDebris* const d = create(10, kInRoom, &velocity, 2.0f, 0, 1.0f, kWhite, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->frame, 16.0f);
    const float rate = d->frameRate;
    // A long fade keeps the animation in charge.
    d->fade = 100.0f;
    d->life = 100.0f;
    int32_t frames = 0;
    float lowest = 16.0f;
    // The lowest frame is tracked because the test has to show that the countdown really passed
    // zero. Ending at frame 0 exactly would cut off the last step, and the count of 16 / (rate x
    // step) updates would not tell the two apart within its tolerance of one.
    while (d->life > 0.0f && frames < 1000) {
        d->update();
        lowest = std::min(lowest, d->frame);
        ++frames;
    }
    EXPECT_LT(lowest, 0.0f);
    EXPECT_NEAR(static_cast<float>(frames), 16.0f / (rate * kStep), 1.0f);
}

TEST_F(DebrisTest, LoopingAnimationsWrapBothWays) {
    struct SRow {
        int32_t direction;
        float frame;
        float rate;
        float expected;
    };
    const SRow rows[] = {
        {1, 15.9f, 30.0f, 0.9f},
        {0, 0.1f, 30.0f, 15.1f},
        {1, 2.0f, 30.0f * 40.0f, 10.0f},
    };
    for (const SRow& row : rows) {
        CDebris d = drawable(3, 10.0f);
        d.collisionMode = 2;
        d.life = 10.0f;
        d.loopFlag = 1;
        d.direction = row.direction;
        d.frame = row.frame;
        d.frameRate = row.rate;
        d.update();
        EXPECT_NEAR(d.frame, row.expected, 1e-3f) << "from " << row.frame;
        EXPECT_GT(d.life, 0.0f);
    }
}

TEST_F(DebrisTest, SlowDebrisFadesUpToFourTimesFaster) {
    struct SRow {
        float speed;
        float rate;
    };
    // k = 4 / (speed + 1), at least 1.
    const SRow rows[] = {{0.0f, 4.0f}, {1.0f, 2.0f}, {3.0f, 1.0f}, {50.0f, 1.0f}};
    // At speed 0 the factor is 4, so one step of 1/30 s takes the fade from 1 to about 0.867; at
    // speed 1 it is 2 and leaves about 0.933. At speed 50 the formula gives 4 / 51, which the
    // lower limit raises to 1. With a frame rate of 0 and a life of 5 nothing but the fade changes
    // the outcome.
    for (const SRow& row : rows) {
        CDebris d = drawable(3, 1.0f);
        d.collisionMode = 2;
        d.velocity.set(row.speed, 0.0f, 0.0f);
        d.frameRate = 0.0f;
        d.life = 5.0f;
        d.update();
        EXPECT_NEAR(d.fade, 1.0f - row.rate * kStep, 1e-5f) << "speed " << row.speed;
    }
    CDebris d = drawable(3, 0.01f);
    d.collisionMode = 2;
    d.life = 5.0f;
    d.update();
    EXPECT_EQ(d.life, 0.0f) << "a fade run out ends the particle";
}

// The 60 steps cover two seconds, far more than the wait between trails, so a second puff would
// show if the flag survived. It does not: smoke clears its own trail flag in its update, and the
// puff it leaves is created with the flag off, so no chain can build up.
TEST_F(DebrisTest, APuffWithATrailLeavesExactlyOneMorePuff) {
    const CVector velocity{1.0f, 0.0f, 0.0f};
    ASSERT_NE(create(0, kInRoom, &velocity, 2.0f, 1, 3.0f), nullptr);
    recorder.calls.clear();
    for (int32_t frame = 0; frame < 60; ++frame) {
        stepPool();
    }
    ASSERT_EQ(recorder.calls.size(), 1u);
    const SDebrisCall& puff = recorder.calls[0];
    EXPECT_EQ(puff.type, 0);
    EXPECT_EQ(puff.trailFlag, 0);
    EXPECT_TRUE(vectorNear(puff.position, kInRoom, 0.0f)) << "made at the first update, before any motion";
}

TEST_F(DebrisTest, EachTypeLeavesItsOwnTrail) {
    struct SRow {
        int32_t type;
        float speed;
        int32_t trailType;
        // Only types 14 and 18 leave more than one piece, and their number grows with the speed:
        // both leave 4 at speed 8, while at speed 100 type 14 leaves 5 and type 18 leaves 18.
        int32_t pieces;
        // The trail's size as a factor of the particle's (0: the fixed size below).
        float sizeFactor;
        float fixedSize;
        // Set for pieces of type 8 only. Such a piece then leaves a type 0 puff of its own, whose
        // flag is off, so the chain stops after two links.
        int32_t trailFlag;
        uint32_t colour;
    };
    const uint32_t own = 0xFF102030u;
    const SRow rows[] = {
        {0, 1.0f, 0, 1, 0.5f, 0.0f, 0, own},       {8, 1.0f, 0, 1, 0.5f, 0.0f, 0, own},
        {9, 1.0f, 0, 1, 0.5f, 0.0f, 0, own},       {10, 1.0f, 0, 1, 0.0f, 5.0f, 0, own},
        {26, 1.0f, 0, 1, 0.0f, 3.5f, 0, own},      {27, 1.0f, 0, 1, 0.0f, 3.5f, 0, own},
        {14, 8.0f, 14, 4, 1.0f, 0.0f, 0, kWhite},  {14, 100.0f, 14, 5, 1.0f, 0.0f, 0, kWhite},
        {18, 8.0f, 18, 4, 1.0f, 0.0f, 0, 0x32373737u}, {18, 100.0f, 18, 18, 1.0f, 0.0f, 0, 0x32373737u},
        {13, 8.0f, 0, 0, 0.0f, 0.0f, 0, 0},        {17, 8.0f, 0, 0, 0.0f, 0.0f, 0, 0},
        {25, 8.0f, 0, 0, 0.0f, 0.0f, 0, 0},        {3, 8.0f, 8, 1, 5.0f, 0.0f, 1, kWhite},
        {7, 8.0f, 8, 1, 5.0f, 0.0f, 1, kWhite},    {12, 8.0f, 8, 1, 5.0f, 0.0f, 1, kWhite},
        {21, 8.0f, 8, 1, 5.0f, 0.0f, 1, kWhite},   {24, 8.0f, 8, 1, 5.0f, 0.0f, 1, kWhite},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type << " speed " << row.speed);
        emptyPool();
        // The particle takes a real pool slot and raises the count, so the pieces it creates
        // during update() are appended behind it. With the count left at zero the first piece
        // would be written over the particle that is still being updated.
        CDebris& d = CFire::debris[CFire::debrisCount++];
        copyInto(d, drawable(row.type, 10.0f));
        d.collisionMode = 2;
        d.position = kInRoom;
        d.velocity.set(row.speed, 0.0f, 0.0f);
        d.life = 10.0f;
        d.frameRate = 0.0f;
        d.trailFlag = 1;
        d.trailTimer = 0.0f;
        recorder.calls.clear();
        d.update();
        ASSERT_EQ(static_cast<int32_t>(recorder.calls.size()), row.pieces);
        for (int32_t i = 0; i < row.pieces; ++i) {
            // For 4 pieces the fractions are 0, 0.2, 0.4 and 0.6. At speed 8 the last piece lies 8
            // / 30 x 0.6 = 0.16 behind the particle and moves at 4.8. The first one sits on the
            // particle's position at rest, and for type 18, where the fraction also scales the
            // size, it has size 0.
            const SDebrisCall& call = recorder.calls[static_cast<size_t>(i)];
            EXPECT_EQ(call.type, row.trailType);
            EXPECT_EQ(call.trailFlag, row.trailFlag);
            EXPECT_EQ(call.colour, row.colour);
            EXPECT_EQ(call.reverseFlag, 0);
            if (row.type == 14 || row.type == 18) {
                // Spread back along the last frame's path, each slower.
                const float f = static_cast<float>(i) / static_cast<float>(row.pieces + 1);
                EXPECT_NEAR(call.position.x, kInRoom.x - row.speed * kStep * f, 1e-4f);
                EXPECT_NEAR(call.velocity.x, row.speed * f, 1e-4f);
                EXPECT_NEAR(call.size, row.type == 14 ? 2.0f : 2.0f * f, 1e-5f);
                EXPECT_GE(call.life, 0.1f);
                EXPECT_LE(call.life, 0.3f);
            } else {
                EXPECT_TRUE(vectorNear(call.position, kInRoom, 0.0f));
                // Pieces of type 8 are five times as large as their particle, here 10, and take
                // over its velocity. The type 0 puffs are made at rest.
                EXPECT_EQ(call.size, row.sizeFactor > 0.0f ? 2.0f * row.sizeFactor : row.fixedSize);
                EXPECT_EQ(call.life, 3.0f);
                EXPECT_NEAR(call.velocity.x, row.trailType == 8 ? row.speed : 0.0f, 1e-6f);
            }
        }
        // The next trail waits 0.1 to 0.15 s.
        EXPECT_GE(d.trailTimer, 0.1f);
        EXPECT_LE(d.trailTimer, 0.15f);
        recorder.calls.clear();
        // The wait is restarted for the types that leave nothing as well. One more step of 1/30 s
        // is shorter than the shortest wait of 0.1 s, so this update must stay silent.
        if (d.life > 0.0f) {
            d.update();
            EXPECT_TRUE(recorder.calls.empty());
        }
    }
}

// The acceleration is preset to 32 downwards, which makes it visible whether a type replaces it:
// 7, 8 and 26 keep it, the others set their own. For type 10 the result is -2.75 times the
// velocity, (-5.5, -11, 0). The new value already acts in the same update, so the velocity is
// checked against v plus the new acceleration times the step. Types 15 and 19 lose their velocity
// altogether.
TEST_F(DebrisTest, EachTypeMovesByItsOwnAcceleration) {
    const CVector v{2.0f, 4.0f, 0.0f};
    struct SRow {
        int32_t type;
        CVector acceleration;
        bool stopped;
    };
    const float dt = kStep;
    const SRow rows[] = {
        {3, {0.0f, -1.0f, 0.0f}, false},
        {9, {0.0f, 2.5f, 0.0f}, false},
        {11, {0.0f, -15.0f, 0.0f}, false},
        {16, {0.0f, -2.0f, 0.0f}, false},
        {10, v * -2.75f, false},
        {25, v * -2.75f, false},
        {12, {0.0f, 0.2f, 0.0f}, false},
        {14, CVector{-2.0f * dt, -4.0f * dt + 40.0f * dt, 0.0f}, false},
        {15, {0.0f, 0.0f, 0.0f}, true},
        {19, {0.0f, 0.0f, 0.0f}, true},
        {18, {0.0f, 0.0f, 0.0f}, false},
        {20, {0.0f, 0.0f, 0.0f}, false},
        {21, {0.0f, 0.0f, 0.0f}, false},
        {24, {0.0f, 0.0f, 0.0f}, false},
        {22, {0.0f, 0.0f, 0.0f}, false},
        {7, {0.0f, -32.0f, 0.0f}, false},
        {8, {0.0f, -32.0f, 0.0f}, false},
        {26, {0.0f, -32.0f, 0.0f}, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type);
        CDebris d = drawable(row.type, 10.0f);
        d.collisionMode = 2;
        d.position = kInRoom;
        d.velocity = v;
        d.acceleration.set(0.0f, -32.0f, 0.0f);
        d.life = 10.0f;
        d.frameRate = 0.0f;
        // A running wait keeps trails out of this test, so the update does nothing but move the
        // particle.
        d.trailTimer = 1.0f;
        d.update();
        EXPECT_TRUE(vectorNear(d.acceleration, row.acceleration, 1e-4f)) << describe(d.acceleration);
        const CVector expectedVelocity = row.stopped ? CVector{0.0f, 0.0f, 0.0f} : v + row.acceleration * dt;
        EXPECT_TRUE(vectorNear(d.velocity, expectedVelocity, 1e-4f)) << describe(d.velocity);
    }
}

// Smoke moves itself and is then moved again by the common particle step, so x advances 2 x 3 / 30
// = 0.2 plus the drift. The size grows first, to about 2.0083, and the rise and the upward
// acceleration of size + 2 use the grown value. That puts y between about 16.062 and 16.076. Type
// 22 grows and drifts the same way but neither rises nor accelerates.
TEST_F(DebrisTest, SmokeRisesDriftsAndMovesTwice) {
    const float dt = kStep;
    const CVector v{3.0f, 0.0f, 0.0f};
    for (const int32_t type : {0, 22, 23}) {
        SCOPED_TRACE(::testing::Message() << "type " << type);
        CDebris d = drawable(type, 10.0f);
        d.collisionMode = 2;
        d.position = kInRoom;
        d.velocity = v;
        d.life = 10.0f;
        d.frame = 8.0f;
        d.frameRate = 0.0f;
        d.trailFlag = 1;
        d.trailTimer = 1.0f;
        d.update();
        // size += (8 / 16)^3 x 2 x dt
        const float grown = 2.0f + 0.125f * 2.0f * dt;
        EXPECT_NEAR(d.size, grown, 1e-5f);
        // Cleared although the wait of one second kept any trail from being made: smoke drops the
        // flag on each update, not on leaving a puff.
        EXPECT_EQ(d.trailFlag, 0);
        // Its own step and the particle step, each v dt; the drift is at most dt.
        EXPECT_NEAR(d.position.x, kInRoom.x + 2.0f * v.x * dt, dt * 1.0001f);
        EXPECT_NEAR(d.position.z, kInRoom.z, dt * 1.0001f);
        if (type == 22) {
            EXPECT_TRUE(vectorNear(d.acceleration, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
            EXPECT_NEAR(d.position.y, kInRoom.y, 1e-5f);
        } else {
            EXPECT_TRUE(vectorNear(d.acceleration, CVector{0.0f, grown + 2.0f, 0.0f}, 1e-5f));
            // Rise 0.9 .. 1.1 x dt x size, then half the new upward acceleration in the particle step.
            const float rest = 0.5f * (grown + 2.0f) * dt * dt;
            EXPECT_GE(d.position.y, kInRoom.y + 0.9f * dt * grown + rest - 1e-4f);
            EXPECT_LE(d.position.y, kInRoom.y + 1.1f * dt * grown + rest + 1e-4f);
        }
    }
}

TEST_F(DebrisTest, GrowthFollowsTheType) {
    const float dt = kStep;
    struct SRow {
        int32_t type;
        float life;
        float frame;
        float grownBy;
    };
    // The growth is taken from the life as it stands before the update ages the particle. For type
    // 12 at life 4, k is 1 and the growth 1 / 60 = 0.0167; with a life aged by one step first, k
    // would be 0.967 and the result about 0.0156, well outside the tolerance. At life 2, k is 3
    // and the growth 0.15. For type 18, g is 10 / 30 x 0.8 = 0.267, giving about 0.0006.
    const SRow rows[] = {
        // k = life - 3 above 3, else 5 - life: k^2 dt / 2.
        {12, 4.0f, 0.0f, 1.0f * dt * 0.5f},
        {12, 2.0f, 0.0f, 9.0f * dt * 0.5f},
        // k = 5 - life, at least 0: k^3 dt.
        {14, 3.0f, 0.0f, 8.0f * dt},
        {14, 6.0f, 0.0f, 0.0f},
        // k = 1 - life below 1.
        {17, 0.5f, 0.0f, 0.5f * dt},
        {17, 1.5f, 0.0f, 0.0f},
        // g = frame dt 0.8: dt g^3.
        {18, 5.0f, 10.0f, dt * std::pow(10.0f * dt * 0.8f, 3.0f)},
    };
    for (const SRow& row : rows) {
        CDebris d = drawable(row.type, 10.0f);
        d.collisionMode = 2;
        d.position = kInRoom;
        d.life = row.life;
        d.frame = row.frame;
        d.frameRate = 0.0f;
        d.trailTimer = 1.0f;
        d.update();
        EXPECT_NEAR(d.size, 2.0f + row.grownBy, 1e-5f) << "type " << row.type << " life " << row.life;
    }
    // The spark would be at frame 7.33 after this step; its update puts it back to 0, so a frame
    // rate has no effect on it.
    CDebris spark = drawable(13, 10.0f);
    spark.collisionMode = 2;
    spark.frame = 7.0f;
    spark.frameRate = 10.0f;
    spark.update();
    EXPECT_EQ(spark.frame, 0.0f) << "a spark keeps its first frame";
}

// ---- contacts ----

TEST_F(DebrisTest, ContactsEndOrBounceByType) {
    // A contact that goes past the early exits takes 15 percent off the size, 2.0 to 1.7, and
    // clears the trail flag. Type 7, and types 13 and 17 without the flag, end before that and
    // stay at 2.0. Of the rest only a spark with fade left survives. A puff needs type 17 or 25,
    // fade left and a hard hit: 30 is enough, 10 is not.
    struct SRow {
        int32_t type;
        int32_t trailFlag;
        float fade;
        float speed;
        bool ends;
        bool puff;
        float sizeAfter;
    };
    const SRow rows[] = {
        {7, 1, 1.0f, 30.0f, true, false, 2.0f},
        {13, 0, 1.0f, 30.0f, true, false, 2.0f},
        {13, 1, 1.0f, 30.0f, false, false, 1.7f},
        {13, 1, 0.0f, 30.0f, true, false, 1.7f},
        {17, 0, 1.0f, 30.0f, true, false, 2.0f},
        {17, 1, 1.0f, 30.0f, true, true, 1.7f},
        {17, 1, 1.0f, 10.0f, true, false, 1.7f},
        {17, 1, -0.5f, 30.0f, true, false, 1.7f},
        {25, 0, 1.0f, 30.0f, true, true, 1.7f},
        {25, 1, 1.0f, 10.0f, true, false, 1.7f},
        {25, 0, 0.0f, 30.0f, true, false, 1.7f},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type << " trail " << row.trailFlag << " fade " << row.fade
                                          << " speed " << row.speed);
        CDebris d = drawable(row.type, row.fade);
        d.position = kInRoom;
        d.velocity.set(0.0f, -row.speed, 0.0f);
        d.trailFlag = row.trailFlag;
        recorder.calls.clear();
        // The return value true means the particle ends here. The position and the collision state
        // need no setup, because onHit() is called directly with the normal of a floor.
        EXPECT_EQ(d.onHit(CVector{0.0f, 1.0f, 0.0f}), row.ends);
        EXPECT_EQ(d.trailFlag, row.type == 7 ? 1 : 0);
        EXPECT_NEAR(d.size, row.sizeAfter, 1e-5f);
        if (!row.ends) {
            // Turned by up to 20 degrees, its speed kept.
            EXPECT_NEAR(d.velocity.length(), row.speed, 1e-3f);
            // After onHit() the velocity still points into the floor, as the minus sign shows; the
            // method only scatters it, and the reflection comes later in the particle step. The
            // angle 0.349 is 20 degrees, taken twice for turns about two axes, so the cosine may
            // not fall below that of 40 degrees, about 0.766.
            const float cosine = -d.velocity.y / row.speed;
            EXPECT_GE(cosine, std::cos(2.0f * 0.34906584f) - 1e-4f);
        }
        ASSERT_EQ(recorder.calls.size(), row.puff ? 1u : 0u);
        if (row.puff) {
            const SDebrisCall& puff = recorder.calls[0];
            EXPECT_EQ(puff.type, 12);
            // Half of the size after the contact: 1.7 / 2 = 0.85. The puff takes the particle's
            // colour, but its speed is 2 whatever the speed of the hit.
            EXPECT_NEAR(puff.size, 0.85f, 1e-5f);
            EXPECT_EQ(puff.life, 1.0f);
            EXPECT_EQ(puff.colour, 0xFF102030u);
            EXPECT_EQ(puff.trailFlag, 0);
            EXPECT_NEAR(puff.velocity.length(), 2.0f, 1e-4f);
            EXPECT_GT(puff.velocity.y, 0.0f) << "within 60 degrees of straight up";
        }
    }
}

TEST_F(DebrisTest, ADropletEndsAtTheFloorAndATrailingSparkBouncesOnce) {
    const CVector down{0.0f, -10.0f, 0.0f};
    CDebris* const droplet = create(17, CVector{16.0f, 4.0f, 16.0f}, &down, 1.0f, 0, 3.0f);
    ASSERT_NE(droplet, nullptr);
    int32_t frames = 0;
    while (droplet->life > 0.0f && frames < 200) {
        droplet->update();
        ++frames;
    }
    EXPECT_EQ(droplet->position.y, 0.0f) << "ended on the floor";
    // Falling 4 units at 10 a second takes 0.4 s, or 12 steps, even without any gravity, so 15 is
    // a safe upper limit. The exact comparison with 0 above works because the contact puts the
    // particle on the floor itself.
    EXPECT_LT(frames, 15);

    emptyPool();
    CDebris* const spark = create(13, CVector{16.0f, 4.0f, 16.0f}, &down, 1.0f, 1, 5.0f);
    ASSERT_NE(spark, nullptr);
    spark->fade = 100.0f;
    int32_t contacts = 0;
    frames = 0;
    while (spark->life > 0.0f && frames < 1000) {
        // The flag is read before the update because the contact inside it clears the flag. That
        // clearing is what limits the spark to one bounce: the second contact finds the flag off
        // and ends it. The high fade keeps the spark from running out in between.
        const int32_t trailBefore = spark->trailFlag;
        spark->update();
        if (spark->position.y == 0.0f) {
            ++contacts;
            if (trailBefore != 0) {
                EXPECT_GT(spark->life, 0.0f) << "the first contact bounces";
                EXPECT_GT(spark->velocity.y, 0.0f);
            }
        }
        ++frames;
    }
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(spark->life, 0.0f);
}

TEST_F(DebrisTest, GutsEndAtTheirFirstContactWithTheLevel) {
    const CVector sideways{4.0f, 0.0f, 0.0f};
    // At a step of 1/30 s the fall of 0.707 s takes 21.2 steps, so the contact comes in the 22nd.
    // Without a trail flag and with a fade of 100, the floor is the only thing that can end the
    // flight so early. The sideways speed of 4 carries it less than 3 units, so it lands on the
    // open floor.
    CDebris* const gut = create(7, CVector{16.0f, 8.0f, 16.0f}, &sideways, 1.0f, 0, 5.0f);
    ASSERT_NE(gut, nullptr);
    gut->fade = 100.0f;
    int32_t frames = 0;
    while (gut->life > 0.0f && frames < 300) {
        gut->update();
        ++frames;
    }
    // 8 = 16 t^2: the floor at 0.707 s.
    EXPECT_EQ(frames, 22);
    EXPECT_NEAR(gut->position.y, 0.0f, 0.05f);
}

// ---- drawing ----

struct SExpectedSprite {
    int32_t frame;
    float size;
    // NaN: the particle's own (possibly advanced) roll.
    float roll;
    // Used for both the width and the height of the grid. Type 24 expects 1 with frame 0, which
    // draws the whole texture instead of one cell.
    int32_t grid;
    uint32_t colour;
    int32_t blend;
};
struct SRenderRow {
    int32_t type;
    float fade;
    int32_t renderFlags;
    int32_t fogFade;
    std::vector<SExpectedSprite> sprites;
};

// frame 5.25 (f0 5, f1 6, m 0.25), fade as given, size 2, roll 0.3, colour 0xFF102030, still.
const std::vector<SRenderRow>& renderRows() {
    // An alpha from the fade is 0.5 x 255 = 127, or 0x7F. One from the animation is 255 x (1 -
    // 5.25 / 16) = 171, or 0xAB, and the grey of smoke is the remainder, 84 or 0x54. Types 10 and
    // 25 blend two frames: 200 x 0.75 = 150 (0x96) for frame 5 and 200 x 0.25 = 50 (0x32) for
    // frame 6. Type 20 has size 2 x fade, and its alpha drops faster than the fade: 127, then 25,
    // then 3. Types 13, 15, 17, 19 and 21 have tests of their own.
    static const std::vector<SRenderRow> rows = {
        {0, 0.5f, 64, 1, {{5, 2.0f, 0.3f, 4, 0xAB545454u, 0}}},
        {3, 0.5f, 64, 1, {{5, 2.0f, 0.3f, 4, 0x7F102030u, 0}}},
        {3, 1.5f, 64, 1, {{5, 2.0f, 0.3f, 4, 0xFF102030u, 0}}},
        {7, 0.5f, 64, 1, {{5, 2.0f, 0.3f, 4, 0x7F5E4105u, 0}}},
        {8, 0.5f, 64, 0, {{5, 2.0f, 0.3f, 4, 0x7F102030u, 1}}},
        {11, 0.5f, 64, 0, {{5, 2.0f, 0.3f, 4, 0x7F102030u, 1}}},
        {12, 0.5f, 64, 0, {{5, 2.0f, 0.3f, 4, 0x7F102030u, 1}}},
        {9, 0.5f, 64, 0, {{5, 1.6640625f, 0.3f, 4, 0xAB102030u, 1}}},
        {26, 0.5f, 64, 0, {{5, 1.6640625f, 0.3f, 4, 0xAB102030u, 1}}},
        {27, 0.5f, 64, 0, {{5, 1.6640625f, 0.3f, 4, 0xAB102030u, 1}}},
        {10,
         0.5f,
         64,
         0,
         {{5, 10.5f, 0.0f, 4, 0x96102030u, 1},
          {5, 10.5f, kHalfPi, 4, 0x96102030u, 1},
          {6, 10.5f, 0.0f, 4, 0x32102030u, 1},
          {6, 10.5f, kHalfPi, 4, 0x32102030u, 1}}},
        {14, 0.5f, 64, 0, {{5, 2.0f, 0.3f, 4, 0x8F102030u, 1}}},
        {14, 100.0f, 64, 0, {{5, 2.0f, 0.3f, 4, 0xFF102030u, 1}}},
        {16, 0.5f, 64, 0, {{5, 2.0f, 0.3f, 4, 0xB4102030u, 1}}},
        {18, 0.5f, 64, 0, {{5, 2.0f, 0.3f, 4, 0xD8102030u, 1}}},
        {20, 0.5f, 64, 0, {{5, 1.0f, 0.3f, 4, 0x7F102030u, 1}}},
        {20, 0.2f, 64, 0, {{5, 0.4f, 0.3f, 4, 0x19102030u, 1}}},
        {20, 0.05f, 64, 0, {{5, 0.1f, 0.3f, 4, 0x03102030u, 1}}},
        {22, 0.5f, 64, 1, {{5, 2.1f, 0.3f, 4, 0xAB545454u, 0}}},
        {23, 0.5f, 64, 1, {{5, 1.05f, kNaN, 4, 0xAB545454u, 0}}},
        {24, 0.5f, 64, 0, {{0, 0.735f, kNaN, 1, 0x80102030u, 1}, {0, 0.735f, kNaN, 1, 0x2A102030u, 1}}},
        {25, 0.5f, 64, 0, {{5, 2.0f, 0.0f, 4, 0x96102030u, 1}, {6, 2.0f, 0.0f, 4, 0x32102030u, 1}}},
    };
    return rows;
}

TEST_F(DebrisTest, EachTypeDrawsItsRow) {
    for (const SRenderRow& row : renderRows()) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type << " fade " << row.fade);
        CDebris d = drawable(row.type, row.fade);
        gSprites.clear();
        d.render();
        ASSERT_EQ(gSprites.size(), row.sprites.size());
        for (size_t i = 0; i < gSprites.size(); ++i) {
            const SSprite& s = gSprites[i];
            const SExpectedSprite& e = row.sprites[i];
            SCOPED_TRACE(::testing::Message() << "sprite " << i);
            EXPECT_TRUE(vectorNear(s.position, kInView, 0.0f));
            EXPECT_EQ(s.texture, &CFire::debrisTextures[row.type]);
            EXPECT_EQ(s.frame, e.frame);
            EXPECT_NEAR(s.size, e.size, 1e-4f);
            // Types 23 and 24 turn their roll inside render(), so the value to compare with is the
            // one the particle has afterwards.
            EXPECT_NEAR(s.roll, std::isnan(e.roll) ? d.roll : e.roll, 1e-5f);
            EXPECT_EQ(s.gridWidth, e.grid);
            EXPECT_EQ(s.gridHeight, e.grid);
            EXPECT_EQ(s.colour, e.colour) << std::hex << s.colour;
            EXPECT_EQ(s.blend, e.blend);
            EXPECT_EQ(s.flipU, 0);
            EXPECT_EQ(s.flipV, 0);
            EXPECT_EQ(s.renderFlags, row.renderFlags);
            EXPECT_EQ(s.fogFade, row.fogFade);
        }
    }
}

// The glow is used for a white particle only; the table above shows a coloured one keeping its
// colour. The alpha is 300 - 255 x 5.25 / 16 = 216, or 0xD8, so it follows the frame. In the
// second half the large fade and frame 0 push each channel past its range, and each has to stop at
// 255 instead of wrapping into its neighbour.
TEST_F(DebrisTest, WhiteEyeGlintsGlowWithTheirFade) {
    CDebris d = drawable(18, 0.5f);
    d.colour = kWhite;
    d.render();
    ASSERT_EQ(gSprites.size(), 1u);
    // red 130 + 15.9, green 80 + 15.9, blue 15.9; alpha 300 - 83.7.
    EXPECT_EQ(gSprites[0].colour, 0xD8915F0Fu) << std::hex << gSprites[0].colour;
    gSprites.clear();
    d.fade = 100.0f;
    d.frame = 0.0f;
    d.render();
    ASSERT_EQ(gSprites.size(), 1u);
    EXPECT_EQ(gSprites[0].colour, 0xFFFFFFFFu) << std::hex << gSprites[0].colour;
}

// The turn is made by render(), not by update(), so its pace depends on how often the particle is
// drawn. Multiplying by the sign folds both directions into one range.
TEST_F(DebrisTest, SpinningTypesTurnTheirRollEachDrawing) {
    struct SRow {
        int32_t type;
        float lo;
        float hi;
    };
    const SRow rows[] = {{21, 0.15f, 0.3f}, {23, 0.1f, 0.2f}, {24, 0.05f, 0.1f}};
    for (const SRow& row : rows) {
        for (const int32_t sign : {1, -1}) {
            CDebris d = drawable(row.type);
            d.spinSign = sign;
            d.render();
            const float turned = (d.roll - 0.3f) * static_cast<float>(sign);
            EXPECT_GE(turned, row.lo - 1e-6f) << "type " << row.type << " sign " << sign;
            EXPECT_LE(turned, row.hi + 1e-6f) << "type " << row.type << " sign " << sign;
        }
    }
}

TEST_F(DebrisTest, AnEmberDrawsSixSpritesAlongItsFlight) {
    CDebris d = drawable(21);
    d.velocity.set(0.0f, 3.0f, 4.0f);
    d.render();
    ASSERT_EQ(gSprites.size(), 6u);
    // The velocity (0, 3, 4) has length 5, which gives this unit vector. The sprites come as two
    // groups of three, first frame 5 and then frame 6. In the first group they sit 1.35 and 2.6
    // ahead and on the particle itself; in the second only one is moved ahead.
    const CVector dir{0.0f, 0.6f, 0.8f};
    const CVector at[6] = {kInView + dir * 1.35f, kInView + dir * 2.6f, kInView,
                           kInView,                kInView + dir * 1.35f, kInView};
    const int32_t frames[6] = {5, 5, 5, 6, 6, 6};
    const bool rolled[6] = {true, true, false, true, true, false};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(::testing::Message() << "sprite " << i);
        EXPECT_TRUE(vectorNear(gSprites[i].position, at[i], 1e-5f)) << describe(gSprites[i].position);
        EXPECT_EQ(gSprites[i].frame, frames[i]);
        EXPECT_EQ(gSprites[i].roll, rolled[i] ? d.roll : 0.0f);
        EXPECT_NEAR(gSprites[i].size, 5.25f * 2.0f * 1.25f, 1e-4f);
        EXPECT_EQ(gSprites[i].colour, 0x7F805A40u) << std::hex << gSprites[i].colour;
        EXPECT_EQ(gSprites[i].blend, 1);
        EXPECT_EQ(gSprites[i].fogFade, 0);
    }
    // A still ember stacks all six on its position.
    gSprites.clear();
    // A zero velocity has no direction, and dividing by its length would give NaN positions. The
    // comparison with a tolerance of 0 fails on those.
    d.velocity.zero();
    d.render();
    for (const SSprite& s : gSprites) {
        EXPECT_TRUE(vectorNear(s.position, kInView, 0.0f));
    }
}

TEST_F(DebrisTest, SparksAndDropletsDrawFadingStreaks) {
    struct SRow {
        int32_t type;
        CVector velocity;
        CVector acceleration;
        int32_t grid;
        int32_t frame;
        uint32_t rgb;
    };
    // Both streaks step back a 120th (a 90th) of the velocity, which loses a step of the
    // acceleration each time.
    const SRow rows[] = {
        {13, {12.0f, 0.0f, 0.0f}, {0.0f, -120.0f, 0.0f}, 1, 0, 0xFFFFFFu},
        {17, {9.0f, 0.0f, 0.0f}, {0.0f, -90.0f, 0.0f}, 4, 5, 0x9696B4u},
    };
    // Running sums of 0, 1, 2, 3 and 4. Each step first moves the point back by the velocity and
    // then takes one step of acceleration off it. For the spark that is -120 / 120 = -1, so the
    // velocity's y goes 0, 1, 2, 3, 4 and the offsets, in 120ths, are 0, -1, -3, -6 and -10. In x
    // each step covers 12 / 120 = 0.1; the droplet's 9 / 90 gives the same.
    const float ys[5] = {0.0f, -1.0f, -3.0f, -6.0f, -10.0f};
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type);
        CDebris d = drawable(row.type);
        d.velocity = row.velocity;
        d.acceleration = row.acceleration;
        gSprites.clear();
        d.render();
        ASSERT_EQ(gSprites.size(), 6u);
        const float stepBack = row.type == 13 ? 120.0f : 90.0f;
        const uint32_t alphas[5] = {255, 205, 155, 105, 55};
        for (size_t i = 0; i < 5; ++i) {
            const CVector expected{-0.1f * static_cast<float>(i + 1), ys[i] / stepBack, 20.0f};
            EXPECT_TRUE(vectorNear(gSprites[i].position, expected, 1e-5f)) << describe(gSprites[i].position);
            // The shift binds tighter than the bitwise or, so the alpha goes to the top byte
            // before the colour is merged in. The tail is drawn from the particle outwards, each
            // point 50 fainter, and the head comes last as the sixth sprite.
            EXPECT_EQ(gSprites[i].colour, alphas[i] << 24 | row.rgb) << std::hex << gSprites[i].colour;
            EXPECT_EQ(gSprites[i].gridWidth, row.grid);
            EXPECT_EQ(gSprites[i].frame, row.frame);
            EXPECT_EQ(gSprites[i].blend, 1);
            EXPECT_EQ(gSprites[i].fogFade, 0);
        }
        EXPECT_TRUE(vectorNear(gSprites[5].position, kInView, 0.0f));
        // The spark's head is white; the droplet itself is invisible.
        EXPECT_EQ(gSprites[5].colour, row.type == 13 ? kWhite : 0x00102030u) << std::hex << gSprites[5].colour;
    }
}

TEST_F(DebrisTest, DustOfTheAuraViewShowsOnlyThere) {
    for (const int32_t type : {15, 19}) {
        CDebris d = drawable(type);
        gGameView.mode = 0;
        d.render();
        EXPECT_TRUE(gSprites.empty()) << "type " << type;
        // Several other modes are tried because the rule is "this one view", not "any view but the
        // normal one".
        for (const int32_t mode : {2, 3, 5}) {
            gGameView.mode = mode;
            d.render();
        }
        EXPECT_TRUE(gSprites.empty()) << "type " << type;
        gGameView.mode = kViewModeAura;
        d.render();
        ASSERT_EQ(gSprites.size(), 1u) << "type " << type;
        EXPECT_EQ(gSprites[0].colour, 0x7F102030u);
        EXPECT_EQ(gSprites[0].blend, 1);
        EXPECT_EQ(gSprites[0].fogFade, 0);
        // Type 19 clears the render flags for its sprite where type 15 leaves the baseline of 64.
        // The recorder sees this because it samples the setting during the call.
        EXPECT_EQ(gSprites[0].renderFlags, type == 19 ? 0 : 64);
        gSprites.clear();
    }
}

TEST_F(DebrisTest, DebrisOutOfSightIsNotDrawn) {
    // Type 19 draws in this view only, so without the mode its column would be false throughout.
    // With the fog ending at 100, the row at depth 150 is the one that separates the two types.
    gGameView.mode = kViewModeAura;
    CMini3D::fogEnd = 100.0f;
    struct SRow {
        CVector position;
        // Type 3 is tested against the fog, type 19 only against the view.
        bool drawn3;
        bool drawn19;
    };
    const SRow rows[] = {
        {{0.0f, 0.0f, 20.0f}, true, true},
        {{0.0f, 0.0f, 150.0f}, false, true},
        {{0.0f, 0.0f, -20.0f}, false, false},
        {{500.0f, 0.0f, 20.0f}, false, false},
        // Seen, but nearer than a unit.
        {{0.0f, 0.0f, 0.5f}, false, false},
    };
    for (const SRow& row : rows) {
        for (const int32_t type : {3, 19}) {
            CDebris d = drawable(type);
            d.position = row.position;
            gSprites.clear();
            d.render();
            EXPECT_EQ(!gSprites.empty(), type == 3 ? row.drawn3 : row.drawn19)
                << "type " << type << " at " << describe(row.position);
        }
    }
}

TEST_F(DebrisTest, TexturesAreNamedByType) {
    // The comparison is case-sensitive, so the mixed spelling of the names counts: type 20 ends in
    // .tif, types 26 and 27 in .TIF. The refused types 1, 2, 4, 5 and 6 have names as well. The
    // loop runs to kDebrisTextureCount, so this list of 29 entries, types 0 to 28, has to grow
    // along with that constant.
    const char* const expected[] = {
        "flak256.TIF",     "WOODSTRIP1.TIF",  "rockstrip1.tif",  "feathstrip1.tif", "METALSTRIP1.TIF",
        "GLASSSTRIP1.TIF", "BRICKSTRIP1.TIF", "gutstrip1.tif",   "flameball.tif",   "flameball2.tif",
        "explosion4.tif",  "DUSTSTRIP1.TIF",  "DUSTSTRIP1.TIF",  "sparky.TIF",      "flameball2.tif",
        "DUSTSTRIP1.TIF",  "DUSTSTRIP1.TIF",  "duststrip1.TIF",  "eyefx.TIF",       "DUSTSTRIP1.TIF",
        "flamestrip3.tif", "stmpfstrip1.tif", "flak4256.TIF",    "flak4256.TIF",    "fireball.tif",
        "splash.TIF",      "flamestrip3.TIF", "flamestrip3.TIF", ""};
    for (int32_t type = 0; type < kDebrisTextureCount; ++type) {
        EXPECT_STREQ(CFire::debrisTextures[type].name, expected[type]) << "type " << type;
    }
}

// ---- splashes and ground types ----

// The level's water grid for one test.
struct SWaterGrid {
    // Tying the grid to a local object frees it even when an ASSERT leaves the test early. Copying
    // is deleted because a second object would free the same global grid again.
    SWaterGrid() { gWater->setup(); }
    ~SWaterGrid() { gWater->freeMemory(); }
    SWaterGrid(const SWaterGrid&) = delete;
    SWaterGrid& operator=(const SWaterGrid&) = delete;
};

TEST_F(DebrisTest, ASplashMakesASplashADipAndDroplets) {
    const SWaterGrid water;
    const CVector at{16.0f, 2.0f, 16.0f};
    struct SRow {
        float strength;
        size_t droplets;
    };
    // The droplets begin somewhere above 0.9 and stop growing at 20, which strengths 2 and 7
    // share. The splash request and the dip are made for each row, zero and negative included; at
    // -3 the dip turns into a rise of 1.5.
    const SRow rows[] = {{1.5f, 10}, {0.9f, 0}, {2.0f, 20}, {7.0f, 20}, {0.0f, 0}, {-3.0f, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "strength " << row.strength);
        emptyPool();
        recorder.calls.clear();
        // A reference into the grid, so it shows the new height after the splash; the old one has
        // to be copied first. The cell is addressed by z first and then x.
        float& cell = gWater->cell(gWater->cellOf(at.z), gWater->cellOf(at.x));
        const float before = cell;
        gFire->createSplash(at, row.strength);
        EXPECT_NEAR(cell, before - row.strength * 0.5f, 1e-4f) << "the dip";
        ASSERT_EQ(recorder.calls.size(), 1 + row.droplets);
        const SDebrisCall& splash = recorder.calls[0];
        EXPECT_EQ(splash.type, 25);
        EXPECT_EQ(splash.size, row.strength);
        EXPECT_EQ(splash.life, 2.0f);
        EXPECT_EQ(splash.colour, kWhite);
        EXPECT_TRUE(splash.hasVelocity && vectorNear(splash.velocity, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
        // The droplets form a chain that starts from straight up at ten times the strength, 15 for
        // a strength of 1.5. Each one turns away from the one before by at most one radian in each
        // of two angles, hence the cosine of 2 as the limit. Comparing each with straight up would
        // be wrong, since the turns add up.
        CVector previous{0.0f, row.strength * 10.0f, 0.0f};
        for (size_t i = 1; i < recorder.calls.size(); ++i) {
            const SDebrisCall& drop = recorder.calls[i];
            EXPECT_EQ(drop.type, 17);
            EXPECT_EQ(drop.size, 1.0f);
            EXPECT_EQ(drop.life, 3.0f);
            EXPECT_EQ(drop.colour, 0xFF646464u);
            EXPECT_TRUE(vectorNear(drop.position, at, 0.0f));
            // Each a step of up to a radian in heading and in pitch from the one before.
            EXPECT_NEAR(drop.velocity.length(), row.strength * 10.0f, 1e-3f);
            const float cosine = dot(drop.velocity, previous) / (row.strength * row.strength * 100.0f);
            EXPECT_GE(cosine, std::cos(2.0f) - 1e-3f);
            previous = drop.velocity;
        }
        if (row.strength > 0.0f) {
            ASSERT_GE(CFire::debrisCount, 1);
            EXPECT_GE(CFire::debris[0].size, 0.75f * row.strength * 0.9999f);
            EXPECT_LE(CFire::debris[0].size, 1.25f * row.strength * 1.0001f);
        }
    }
    // A strength that is not a number must stop before the first request, not just before the
    // droplets.
    recorder.calls.clear();
    gFire->createSplash(at, kNaN);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(DebrisTest, GroundTypesGiveTheirDebris) {
    struct SRow {
        int32_t ground;
        int32_t debris;
    };
    // The results 1, 2, 4 and 5 are types that createDebris refuses, so for those grounds a
    // request with this number makes no particle; 7 and 17 do make one. The value 28 stands for no
    // debris and covers both real ground types without any and numbers outside the range,
    // including kGroundTypeCount itself, the first one past the end.
    const SRow rows[] = {
        {GROUND_DEFAULT, 28}, {GROUND_NONE, 28},   {GROUND_CONCRETE, 2}, {GROUND_DIRT, 1},   {GROUND_GRASS, 1},
        {GROUND_METAL, 4},    {GROUND_WATER, 17},  {GROUND_WOOD, 1},     {GROUND_MARBLE, 2}, {GROUND_MUD, 1},
        {GROUND_CARPET, 28},  {GROUND_BLOOD, 7},   {GROUND_GLASS, 5},    {GROUND_GRAVEL, 2}, {GROUND_LEAVES, 1},
        {GROUND_BRICK, 2},    {GROUND_FLESH, 7},   {GROUND_SNOW, 28},    {GROUND_RAIL, 28},  {-1, 28},
        {kGroundTypeCount, 28}, {1000, 28},
    };
    for (const SRow& row : rows) {
        EXPECT_EQ(debrisTypeForGroundType(row.ground), row.debris) << "ground type " << row.ground;
    }
}

}  // namespace
