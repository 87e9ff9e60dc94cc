/*
 * Compares vectors, quaternions, transforms and matrices field by field and turns the outcome into
 * gtest assertion results. The comparisons boil their fields down to one bool and pass it with
 * both values to nearResult, which picks the describe overload for the type and writes the failure
 * text. The small builders at the end get matrices and transforms from angles through the support
 * code, so a test can state an expectation in one expression.
 */
#pragma once
#include "support/CMatrix.h"
#include "support/CVector.h"
#include "support/xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

// Comparisons of the maths types within a tolerance, with messages that show both sides.

inline std::string describe(const CVector& v) {
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return text.str();
}

inline std::string describe(const SQuat& q) {
    std::ostringstream text;
    text << "(w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
    return text.str();
}

inline std::string describe(const SXform& xf) {
    std::ostringstream text;
    for (const auto& row : xf.m) {
        text << "[" << row[0] << ", " << row[1] << ", " << row[2] << " | " << row[3] << "] ";
    }
    return text.str();
}

inline std::string describe(const CMatrix& m) {
    std::ostringstream text;
    // The nine values lie row after row, so row i starts at 3 * i: row 1 prints m[3], m[4] and
    // m[5].
    for (int i = 0; i < 3; ++i) {
        text << "[" << m.m[3 * i] << ", " << m.m[3 * i + 1] << ", " << m.m[3 * i + 2] << "] ";
    }
    return text.str();
}

// T needs a describe overload. The values are formatted on failure alone, so a passing comparison
// costs no text.
template <typename T>
::testing::AssertionResult nearResult(const bool near, const T& actual, const T& expected) {
    if (near) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected " << describe(expected) << ", got " << describe(actual);
}

// The tolerance is absolute, inclusive and applied per component, not to the length of the
// difference: an error of 0.000008 in x, y and z passes the default although its length is about
// 0.000014. A NaN component fails.
inline ::testing::AssertionResult vectorNear(const CVector& actual, const CVector& expected,
                                             const float tolerance = 1e-5f) {
    const bool near = std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
                      std::fabs(actual.z - expected.z) <= tolerance;
    return nearResult(near, actual, expected);
}

inline ::testing::AssertionResult quatNear(const SQuat& actual, const SQuat& expected, const float tolerance = 1e-5f) {
    const bool near = std::fabs(actual.w - expected.w) <= tolerance && std::fabs(actual.x - expected.x) <= tolerance &&
                      std::fabs(actual.y - expected.y) <= tolerance && std::fabs(actual.z - expected.z) <= tolerance;
    return nearResult(near, actual, expected);
}

// Equal as rotations: q and -q are the same turn.
inline ::testing::AssertionResult sameRotation(const SQuat& actual, const SQuat& expected,
                                               const float tolerance = 1e-5f) {
    // The negated expectation is tried first, so that a mismatch ends in the plain comparison and
    // its message shows the signs the caller wrote. With (1, 0, 0, 0) expected, (-1, 0, 0, 0)
    // passes here.
    if (quatNear(actual, SQuat{-expected.w, -expected.x, -expected.y, -expected.z}, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return quatNear(actual, expected, tolerance);
}

inline ::testing::AssertionResult transformNear(const SXform& actual, const SXform& expected,
                                                const float tolerance = 1e-5f) {
    bool near = true;
    for (int i = 0; i < 3; ++i) {
        // The fourth column is held to the same tolerance as the other three.
        for (int j = 0; j < 4; ++j) {
            near = near && std::fabs(actual.m[i][j] - expected.m[i][j]) <= tolerance;
        }
    }
    return nearResult(near, actual, expected);
}

inline ::testing::AssertionResult matrixNear(const CMatrix& actual, const CMatrix& expected,
                                             const float tolerance = 1e-5f) {
    bool near = true;
    for (int i = 0; i < 9; ++i) {
        near = near && std::fabs(actual.m[i] - expected.m[i]) <= tolerance;
    }
    return nearResult(near, actual, expected);
}

inline CMatrix matrixFromAngles(const CVector& angles) {
    CMatrix m;
    return m.setAngles(angles);
}

inline SXform transformOf(const CVector& pos, const CVector& angles) {
    SXform xf;
    return transformFromAngles(xf, pos, angles);
}

// Column i of a matrix: the local axis i in world space.
inline CVector column(const CMatrix& m, const int i) {
    // Stepping by 3 goes down a column: i = 1 reads m[1], m[4] and m[7]. The index is not checked
    // and must be 0 to 2.
    return CVector{m.m[i], m.m[3 + i], m.m[6 + i]};
}
