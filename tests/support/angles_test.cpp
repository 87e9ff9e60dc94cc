// Angles: direction angles, wrapping, clamping and the ballistic aim.
#include "MathsExpect.h"
#include "support/angles.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The vector v may have any length, zero included. In the expected angles, x is the pitch,
// positive when looking down, y is the turn away from +z towards +x, and z stays 0, since a
// direction alone says nothing about roll.
struct DirectionCase {
    CVector v;
    CVector angles;
};

class DirectionToAnglesTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionToAnglesTest, GivesTheAnglesFacingAlongTheVector) {
    const DirectionCase c = GetParam();
    CVector angles;
    EXPECT_TRUE(vectorNear(directionToAngles(angles, c.v), c.angles)) << describe(c.v);
}

// The vertical cases need care because x and z are both 0 and give no heading; the expected yaw is
// then 0. With negative zeros a plain atan2(-0.0f, -0.0f) would give -pi, so the fourth case pins
// that their sign has no effect. The zero vector counts as straight down, pitch kHalfPi.
INSTANTIATE_TEST_SUITE_P(Cases, DirectionToAnglesTest,
                         ::testing::Values(DirectionCase{{0.0f, 1.0f, 0.0f}, {-kHalfPi, 0.0f, 0.0f}},
                                           DirectionCase{{0.0f, -1.0f, 0.0f}, {kHalfPi, 0.0f, 0.0f}},
                                           DirectionCase{{0.0f, 0.0f, 0.0f}, {kHalfPi, 0.0f, 0.0f}},
                                           DirectionCase{{-0.0f, 3.0f, -0.0f}, {-kHalfPi, 0.0f, 0.0f}},
                                           DirectionCase{{1.0f, 0.0f, 0.0f}, {0.0f, kHalfPi, 0.0f}},
                                           DirectionCase{{0.0f, 0.0f, -2.0f}, {0.0f, kPi, 0.0f}},
                                           DirectionCase{{0.0f, -1.0f, 1.0f}, {kPi / 4.0f, 0.0f, 0.0f}}));

// Checks the angles by their effect, whatever their signs mean: the matrix built from them must
// have v, scaled to length 1, as its third column. The vectors must not be zero, because
// v.length() is a divisor here.
TEST(AnglesTest, DirectionAnglesPointTheForwardAxisAlongTheVector) {
    for (const CVector v : {CVector{1.0f, 2.0f, 3.0f}, CVector{-4.0f, -1.0f, 0.5f}, CVector{0.0f, 0.3f, -0.2f}}) {
        CVector angles;
        directionToAngles(angles, v);
        EXPECT_TRUE(vectorNear(column(matrixFromAngles(angles), 2), v * (1.0f / v.length()))) << describe(v);
    }
}

struct WrapCase {
    float a;
    float expected;
};

class WrapAngleTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapAngleTest, BringsTheAngleIntoMinusPiToPi) {
    const WrapCase c = GetParam();
    const float wrapped = wrapAngle(c.a);
    // The tolerance leaves room for float rounding on large input: neighbouring floats near 100
    // are about 7.6e-6 apart, so 100 - 32 pi = -0.531 can't be expected to more digits than that.
    EXPECT_NEAR(wrapped, c.expected, 1e-5f) << c.a;
    EXPECT_GE(wrapped, -kPi);
    EXPECT_LE(wrapped, kPi);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapAngleTest,
                         ::testing::Values(WrapCase{3.0f * kPi / 2.0f, -kHalfPi}, WrapCase{-3.0f * kPi / 2.0f, kHalfPi},
                                           WrapCase{7.0f, 7.0f - 2.0f * kPi}, WrapCase{-7.0f, -7.0f + 2.0f * kPi},
                                           WrapCase{100.0f, 100.0f - 32.0f * kPi}, WrapCase{0.5f, 0.5f},
                                           WrapCase{-kPi, -kPi}));

// These compare with EXPECT_EQ, not a tolerance: an angle already within the limits must come back
// bit for bit, so that wrapping it again and again can't make it drift.
TEST(AnglesTest, WrapLeavesAnglesUpToPiExactlyAsTheyAre) {
    EXPECT_EQ(wrapAngle(3.1415f), 3.1415f);
    EXPECT_EQ(wrapAngle(-3.1415f), -3.1415f);
    // The float nearest pi lies above the limit and comes unchanged through the formula.
    EXPECT_EQ(wrapAngle(kPi), kPi);
}

class WrapAnglePositiveTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapAnglePositiveTest, BringsTheAngleIntoZeroToTwoPi) {
    const WrapCase c = GetParam();
    const float wrapped = wrapAnglePositive(c.a);
    EXPECT_NEAR(wrapped, c.expected, 2e-6f) << c.a;
    EXPECT_GE(wrapped, 0.0f);
    // The upper end is allowed: in float, a tiny negative angle plus 2 pi rounds to 2 pi itself,
    // so callers can't count on a result strictly below it.
    EXPECT_LE(wrapped, 2.0f * kPi);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapAnglePositiveTest,
                         ::testing::Values(WrapCase{-kHalfPi, 3.0f * kHalfPi}, WrapCase{7.0f, 7.0f - 2.0f * kPi},
                                           WrapCase{-7.0f, -7.0f + 4.0f * kPi}, WrapCase{1.0f, 1.0f},
                                           WrapCase{0.0f, 0.0f}));

struct ClampCase {
    float a;
    float limit;
    float expected;
};

class ClampAngleTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampAngleTest, WrapsThenLimits) {
    const ClampCase c = GetParam();
    EXPECT_NEAR(clampAngle(c.a, c.limit), c.expected, 2e-6f) << c.a << " within " << c.limit;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampAngleTest,
                         ::testing::Values(ClampCase{2.0f, 1.0f, 1.0f}, ClampCase{-7.0f, 1.0f, -7.0f + 2.0f * kPi},
                                           ClampCase{-2.0f, 1.0f, -1.0f}, ClampCase{0.5f, 1.0f, 0.5f},
                                           ClampCase{7.0f, 0.5f, 0.5f}, ClampCase{5.0f, 2.0f, -1.2831853f}));

// ---- ballistic aim

struct AimCase {
    // Offset from the launch point to the target, with y up; gravity is the signed acceleration
    // along y, hence negative in the cases.
    CVector d;
    float gravity;
};

class BallisticAimTest : public ::testing::TestWithParam<AimCase> {};

TEST_P(BallisticAimTest, LaunchLandsOnTheTarget) {
    const AimCase c = GetParam();
    // The solver draws random numbers, so a fixed seed makes each case repeat the same tries.
    seedRandom(4242);
    CVector launch;
    float time = 0.0f;
    // An assertion and not an expectation, because after a refusal launch and time hold no
    // solution and the checks below would mean nothing.
    ASSERT_TRUE(solveBallisticAim(c.d, 15.0f, 60.0f, 1.0f, 4.0f, 0.0f, 1.3962634f, c.gravity, &launch, &time))
        << describe(c.d);
    EXPECT_GE(time, 1.0f);
    EXPECT_LE(time, 4.0f);
    EXPECT_GE(launch.length(), 15.0f);
    EXPECT_LT(launch.length(), 60.0f);
    // Works out the flight independently of the solver: position after time is launch * time, plus
    // half of gravity times time squared on y. The match may be off by 0.2 percent of the
    // distance, about 0.064 for the first case with its length of 32.
    const CVector landing{launch.x * time, launch.y * time + 0.5f * c.gravity * time * time, launch.z * time};
    EXPECT_TRUE(vectorNear(landing, c.d, 2e-3f * c.d.length())) << "launch " << describe(launch) << ", time " << time;
}

INSTANTIATE_TEST_SUITE_P(Cases, BallisticAimTest,
                         ::testing::Values(AimCase{{30.0f, 5.0f, 10.0f}, -9.8f}, AimCase{{-20.0f, -10.0f, 25.0f}, -9.8f},
                                           AimCase{{0.0f, 2.0f, -40.0f}, -20.0f}, AimCase{{60.0f, -10.0f, 0.0f}, -9.8f}));

TEST(AnglesTest, AimAcceptsMissingOutputs) {
    // Same seed and arguments as the first BallisticAimTest case, so a solution is known to be
    // found and the null outputs are the one difference.
    seedRandom(4242);
    EXPECT_TRUE(solveBallisticAim(CVector{30.0f, 5.0f, 10.0f}, 15.0f, 60.0f, 1.0f, 4.0f, 0.0f, 1.3962634f, -9.8f,
                                  nullptr, nullptr));
}

struct NoAimCase {
    const char* name;
    CVector d;
    float minAngle;
    float maxAngle;
};

class NoBallisticAimTest : public ::testing::TestWithParam<NoAimCase> {};

TEST_P(NoBallisticAimTest, RefusesWithoutDrawing) {
    const NoAimCase c = GetParam();
    seedRandom(77);
    // Notes the first number after seed 77, then seeds again. If the refusal below drew even one
    // number, the later randomNumber() would return a different place in the sequence.
    const int32_t next = randomNumber();
    seedRandom(77);
    CVector launch{1.0f, 2.0f, 3.0f};
    float time = -1.0f;
    EXPECT_FALSE(solveBallisticAim(c.d, 15.0f, 60.0f, 1.0f, 4.0f, c.minAngle, c.maxAngle, -9.8f, &launch, &time))
        << c.name;
    EXPECT_EQ(randomNumber(), next) << c.name << ": the generator moved";
    EXPECT_TRUE(vectorNear(launch, CVector{1.0f, 2.0f, 3.0f}, 0.0f)) << c.name;
    EXPECT_EQ(time, -1.0f) << c.name;
}

// Each case must fail before any try. In the third, the target's elevation is atan2(20, 10) =
// 1.107, above the limit of 1.0; in the fourth, the smallest angle exceeds the largest, though the
// same target is reachable with the usual range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoBallisticAimTest,
    ::testing::Values(NoAimCase{"level target", {30.0f, 0.0f, 10.0f}, 0.0f, 1.3962634f},
                      NoAimCase{"straight above", {0.0f, 10.0f, 0.0f}, 0.0f, 1.3962634f},
                      NoAimCase{"elevation above the largest angle", {10.0f, 20.0f, 0.0f}, 0.0f, 1.0f},
                      NoAimCase{"empty angle range", {30.0f, 5.0f, 10.0f}, 1.0f, 0.5f}));

TEST(AnglesTest, AimGivesUpAfterTwentyUselessTries) {
    seedRandom(5);
    // Far beyond what the fastest allowed launch can reach.
    EXPECT_FALSE(solveBallisticAim(CVector{5000.0f, 1.0f, 0.0f}, 15.0f, 60.0f, 1.0f, 4.0f, 0.0f, 1.3962634f, -9.8f,
                                   nullptr, nullptr));
    seedRandom(5);
    // Skips twenty numbers so that afterTwenty is the twenty-first. Equality after the failed
    // solve shows that it used up exactly twenty draws; a change in the number of tries or in
    // draws per try shifts the sequence for later users of the generator. The target is hopeless:
    // 60 * 4 = 240 units at most against 5000.
    for (int i = 0; i < 20; ++i) {
        randomNumber();
    }
    const int32_t afterTwenty = randomNumber();
    seedRandom(5);
    solveBallisticAim(CVector{5000.0f, 1.0f, 0.0f}, 15.0f, 60.0f, 1.0f, 4.0f, 0.0f, 1.3962634f, -9.8f, nullptr, nullptr);
    EXPECT_EQ(randomNumber(), afterTwenty);
}

}  // namespace
