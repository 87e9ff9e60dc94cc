// Random numbers: the classic sequence, seeds, ranges, chances and floats.
#include "MathsExpect.h"
#include "support/angles.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A seed whose first draw is the wanted value.
uint32_t seedDrawing(const int32_t wanted) {
    // Tries seeds from 0 upwards and would not end for a value no seed draws first, so callers
    // pass 0 to kRandomMax. Looking at the draw uses it up, hence the second seeding: the caller's
    // next draw is the wanted one. Later draws are not controlled.
    for (uint32_t seed = 0;; ++seed) {
        seedRandom(seed);
        if (randomNumber() == wanted) {
            seedRandom(seed);
            return seed;
        }
    }
}

TEST(RandomTest, FollowsTheClassicSampleSequence) {
    // The C standard's sample rand() after srand(1).
    seedRandom(1);
    const std::vector<int32_t> expected = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    std::vector<int32_t> drawn;
    for (size_t i = 0; i < expected.size(); ++i) {
        drawn.push_back(randomNumber());
    }
    EXPECT_EQ(drawn, expected);
}

TEST(RandomTest, SameSeedSameSequence) {
    seedRandom(123456789u);
    const int32_t first = randomNumber();
    const int32_t second = randomNumber();
    seedRandom(123456789u);
    EXPECT_EQ(randomNumber(), first);
    EXPECT_EQ(randomNumber(), second);
}

TEST(RandomTest, FractionReachesBothEnds) {
    seedRandom(7);
    float lowest = 1.0f;
    float highest = 0.0f;
    // Ends as soon as both ends have been seen, a million draws at most. Since exactly 1 can
    // occur, code that scales a fraction to an index must allow for it.
    for (int i = 0; i < 1000000 && (lowest > 0.0f || highest < 1.0f); ++i) {
        const float u = randomFraction();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lowest = std::fmin(lowest, u);
        highest = std::fmax(highest, u);
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 1.0f);
}

// draw is forced as the first random number. The span is nearly one wider than hi - lo: for -5..-2
// a draw of 10000 gives about -5 + 4 * 0.305 = -3.78, which truncates to -3.
struct IntCase {
    int32_t lo;
    int32_t hi;
    int32_t draw;
    int32_t expected;
};

class RandomIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(RandomIntTest, TruncatesTowardZeroAndStaysInRange) {
    const IntCase c = GetParam();
    seedDrawing(c.draw);
    EXPECT_EQ(randomInt(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi << " with draw " << c.draw;
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomIntTest,
                         ::testing::Values(IntCase{0, 10, 0, 0}, IntCase{0, 10, kRandomMax, 10},
                                           IntCase{3, 3, kRandomMax, 3}, IntCase{-1, 1, 0, -1},
                                           IntCase{-1, 1, 1, 0},  // -0.9999 truncates to 0, not -1
                                           IntCase{-1, 1, kRandomMax, 1}, IntCase{-5, -2, 0, -5},
                                           IntCase{-5, -2, 1, -4},  // -4.9999 truncates to -4
                                           IntCase{-5, -2, 10000, -3},
                                           IntCase{-5, -2, kRandomMax, -2}));  // -1.00001 held at hi

TEST(RandomTest, IntOfASingleValueIsAlwaysThatValue) {
    seedRandom(99);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(randomInt(3, 3), 3);
    }
}

TEST(RandomTest, IntOfZeroOrOneIsOneAboutHalfTheTime) {
    seedRandom(5);
    int ones = 0;
    for (int i = 0; i < 10000; ++i) {
        ones += randomInt(0, 1);
    }
    // A fair coin gives 5000 with a standard deviation of 50, so the bounds lie six deviations
    // out; the fixed seed makes the count repeatable.
    EXPECT_GT(ones, 4700);
    EXPECT_LT(ones, 5300);
}

TEST(RandomTest, MinusOneOnlyOnADrawOfZero) {
    for (uint32_t seed = 0; seed < 20000; ++seed) {
        seedRandom(seed);
        const int32_t draw = randomNumber();
        // Seeded again so that randomInt works from the very draw just looked at.
        seedRandom(seed);
        ASSERT_EQ(randomInt(-1, 1) == -1, draw == 0) << "draw " << draw;
    }
}

TEST(RandomTest, ChanceOfZeroNeverAndOfOneAlmostAlways) {
    seedRandom(11);
    for (int i = 0; i < 100000; ++i) {
        ASSERT_FALSE(randomChance(0.0f));
    }
    // The largest draw is a fraction of 1, which is not below a chance of 1, just as 0 is not
    // below 0; one draw less succeeds.
    seedDrawing(kRandomMax);
    EXPECT_FALSE(randomChance(1.0f));
    seedDrawing(kRandomMax - 1);
    EXPECT_TRUE(randomChance(1.0f));
}

TEST(RandomTest, FloatMayRunFromHighToLow) {
    // The first bound belongs to draw 0 and the second to the largest draw, whichever of them is
    // greater.
    seedDrawing(0);
    EXPECT_FLOAT_EQ(randomFloat(5.0f, 2.0f), 5.0f);
    seedDrawing(kRandomMax);
    EXPECT_FLOAT_EQ(randomFloat(5.0f, 2.0f), 2.0f);
    seedRandom(3);
    for (int i = 0; i < 1000; ++i) {
        const float f = randomFloat(5.0f, 2.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 5.0f);
    }
}

TEST(RandomTest, ConeKeepsTheLengthAndStaysWithinTheAngle) {
    // Points along z, where yaw and pitch are both 0, so the angles measured below are the offsets
    // themselves. Each is bounded on its own; the combined turn is not checked.
    const CVector dir{0.0f, 0.0f, 4.0f};
    seedRandom(17);
    for (int i = 0; i < 1000; ++i) {
        CVector out;
        randomDirectionInCone(out, dir, 0.3f);
        ASSERT_NEAR(out.length(), 4.0f, 1e-5f);
        CVector angles;
        directionToAngles(angles, out);
        ASSERT_LE(std::fabs(angles.x), 0.3f + 1e-5f);
        ASSERT_LE(std::fabs(angles.y), 0.3f + 1e-5f);
    }
}

TEST(RandomTest, ConeDrawsTheYawFirst) {
    const CVector dir{0.0f, 0.0f, 2.0f};
    CVector out;
    CVector angles;
    // Only the first draw is fixed, so the yaw alone can be predicted: the largest draw gives +0.5
    // and zero gives -0.5.
    seedDrawing(kRandomMax);
    directionToAngles(angles, randomDirectionInCone(out, dir, 0.5f));
    EXPECT_NEAR(angles.y, 0.5f, 1e-5f);
    seedDrawing(0);
    directionToAngles(angles, randomDirectionInCone(out, dir, 0.5f));
    EXPECT_NEAR(angles.y, -0.5f, 1e-5f);
}

TEST(RandomTest, ConeOfNoAngleKeepsTheDirection) {
    seedRandom(21);
    CVector out;
    EXPECT_TRUE(vectorNear(randomDirectionInCone(out, CVector{1.0f, -2.0f, 2.0f}, 0.0f), CVector{1.0f, -2.0f, 2.0f}));
}

TEST(RandomTest, OctantVectorsLieInTheUnitBallWithNoNegativeComponent) {
    seedRandom(31);
    for (int i = 0; i < 10000; ++i) {
        CVector v;
        randomOctantVector(v);
        ASSERT_GE(v.x, 0.0f);
        ASSERT_GE(v.y, 0.0f);
        ASSERT_GE(v.z, 0.0f);
        // The small margin is for rounding in the length.
        ASSERT_LE(v.length(), 1.0f + 1e-6f);
    }
}

TEST(RandomTest, OctantVectorOfFullDrawsIsTheXAxis) {
    // Fixes the first draw only: x then takes the whole unit length, and y and z must be exactly
    // 0, as the tolerance of 0 demands.
    seedDrawing(kRandomMax);
    CVector v;
    randomOctantVector(v);
    EXPECT_TRUE(vectorNear(v, CVector{1.0f, 0.0f, 0.0f}, 0.0f));
}

}  // namespace
