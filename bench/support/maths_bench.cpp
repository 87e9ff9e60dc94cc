// Matrix, transform, quaternion and inverse-root operations beside plain float arithmetic.
#include "support/CMatrix.h"
#include "support/fastroot.h"
#include "support/xform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Each maths operation beside a plain reference written out by hand in the same run: the ratio
// of the two shows what the engine's types cost over bare float arithmetic.

namespace {

// Times each engine maths call against bare float arithmetic on inputs built by the same helpers,
// so both sides of a comparison see equal values. A benchmark fills its inputs and its output
// array first, then hands runBatch a body that computes one element by index; setup therefore
// stays outside the timed loop. No benchmark checks results or shares state with another, so they
// can run in any order or alone.
constexpr size_t kPointCount = 1000000;
// One iteration covers the whole batch, so divide the reported time by the count: 2048 ns here
// means 2 ns per operation.
constexpr size_t kSmallCount = 1024;

// Runs body(n) for n in 0..count-1 per iteration and keeps what it wrote.
template <typename Body>
void runBatch(benchmark::State& state, const size_t count, void* const written, const Body& body) {
    for (auto _ : state) {
        for (size_t n = 0; n < count; ++n) {
            body(n);
        }
        // The escaped pointer and the clobber together make the compiler treat the output as read,
        // so it can't drop the stores as dead work. Pass the array the body really writes.
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
}

// Depends on the index alone, so equal counts give equal points. x and y stay within -1 to 1,
// while z climbs by 0.001 a point, to about 1000 for the million and 1.023 for the small batch.
std::vector<CVector> somePoints(const size_t count) {
    std::vector<CVector> points(count);
    for (size_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i);
        points[i] = CVector{std::sin(f), std::cos(f * 0.7f), f * 0.001f};
    }
    return points;
}

SXform someTransform(const float seed) {
    SXform xf;
    transformFromAngles(xf, CVector{seed, -seed, 2.0f * seed}, CVector{0.3f * seed, -2.0f * seed, 1.0f});
    return xf;
}

std::vector<CMatrix> someMatrices() {
    std::vector<CMatrix> matrices(kSmallCount);
    for (size_t n = 0; n < kSmallCount; ++n) {
        matrices[n].setAngles(CVector{0.001f * n, 0.3f, -0.2f});
    }
    return matrices;
}

std::vector<SQuat> someQuats() {
    std::vector<SQuat> quats(kSmallCount);
    for (size_t n = 0; n < kSmallCount; ++n) {
        quats[n] = quatFromAngles(CVector{0.001f * n, 0.7f - 0.002f * n, 0.3f});
    }
    return quats;
}

// ---- transform of 1M points

void TransformPointsReference(benchmark::State& state) {
    const std::vector<CVector> points = somePoints(kPointCount);
    std::vector<CVector> out(kPointCount);
    const SXform xf = someTransform(0.5f);
    // Views the three rows of four as one flat run: row i starts at 4 * i, and entries 3, 7 and 11
    // are the offsets added last.
    const float* const m = &xf.m[0][0];
    runBatch(state, kPointCount, out.data(), [&](const size_t i) {
        const CVector& p = points[i];
        out[i].x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
        out[i].y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
        out[i].z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
    });
}
BENCHMARK(TransformPointsReference)->Unit(benchmark::kMillisecond);

void TransformPoints(benchmark::State& state) {
    const std::vector<CVector> points = somePoints(kPointCount);
    std::vector<CVector> out(kPointCount);
    const SXform xf = someTransform(0.5f);
    runBatch(state, kPointCount, out.data(), [&](const size_t i) { transformPoint(out[i], points[i], xf); });
}
BENCHMARK(TransformPoints)->Unit(benchmark::kMillisecond);

// ---- transform concatenation (the per-bone composition)

void ConcatTransformsReference(benchmark::State& state) {
    const std::vector<SXform> bones(kSmallCount, someTransform(0.2f));
    const SXform parent = someTransform(0.7f);
    std::vector<SXform> out(kSmallCount);
    runBatch(state, kSmallCount, out.data(), [&](const size_t n) {
        const float(&a)[3][4] = bones[n].m;
        const float(&b)[3][4] = parent.m;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                // Applies the bone first and the parent second. Column 3 gets only the rotated
                // bone offset here, so the parent's own offset is added after the loop. The output
                // can't be an operand, since later rows still read a's earlier ones.
                out[n].m[i][j] = b[i][0] * a[0][j] + b[i][1] * a[1][j] + b[i][2] * a[2][j];
            }
            out[n].m[i][3] += b[i][3];
        }
    });
}
BENCHMARK(ConcatTransformsReference);

void ConcatTransformsDistinct(benchmark::State& state) {
    const std::vector<SXform> bones(kSmallCount, someTransform(0.2f));
    const SXform parent = someTransform(0.7f);
    std::vector<SXform> out(kSmallCount);
    runBatch(state, kSmallCount, out.data(),
             [&](const size_t n) { concatTransformsDistinct(out[n], bones[n], parent); });
}
BENCHMARK(ConcatTransformsDistinct);

// Stored over its first operand, through the temporary.
void ConcatTransforms(benchmark::State& state) {
    std::vector<SXform> bones(kSmallCount, someTransform(0.2f));
    const SXform parent = someTransform(0.7f);
    // Each pass starts from the previous pass's result, so the operands change between iterations,
    // unlike in the two benchmarks above.
    runBatch(state, kSmallCount, bones.data(), [&](const size_t n) { bones[n] = concatTransforms(bones[n], parent); });
}
BENCHMARK(ConcatTransforms);

// ---- 3x3 matrix multiply

void MatrixMultiplyReference(benchmark::State& state) {
    const std::vector<CMatrix> a = someMatrices();
    // Copies one element out of a temporary vector that dies at the end of this statement; a
    // reference to it would dangle. The index must stay below kSmallCount.
    const CMatrix b = someMatrices()[500];
    std::vector<CMatrix> out(kSmallCount);
    runBatch(state, kSmallCount, out.data(), [&](const size_t n) {
        for (int i = 0; i < 3; ++i) {
            const float* const row = &a[n].m[3 * i];
            for (int j = 0; j < 3; ++j) {
                // Row-major product a * b: for i = 1, j = 2, element 5 is a[3] * b[2] + a[4] *
                // b[5] + a[5] * b[8].
                out[n].m[3 * i + j] = row[0] * b.m[j] + row[1] * b.m[3 + j] + row[2] * b.m[6 + j];
            }
        }
    });
}
BENCHMARK(MatrixMultiplyReference);

void MatrixMultiply(benchmark::State& state) {
    const std::vector<CMatrix> a = someMatrices();
    const CMatrix b = someMatrices()[500];
    std::vector<CMatrix> out(kSmallCount);
    runBatch(state, kSmallCount, out.data(), [&](const size_t n) { CMatrix::multiply(out[n], a[n], b); });
}
BENCHMARK(MatrixMultiply);

// ---- quaternion slerp against a normalised linear blend

void QuatBlendReference(benchmark::State& state) {
    const std::vector<SQuat> from = someQuats();
    const SQuat to = quatFromAngles(CVector{-0.4f, 1.2f, 0.0f});
    std::vector<SQuat> out(kSmallCount);
    runBatch(state, kSmallCount, out.data(), [&](const size_t n) {
        const SQuat& a = from[n];
        const float t = 0.37f;
        const SQuat q{a.w + t * (to.w - a.w), a.x + t * (to.x - a.x), a.y + t * (to.y - a.y), a.z + t * (to.z - a.z)};
        // A straight blend of unit quaternions falls short of length 1: two at right angles
        // blended at 0.37 give about 0.73, hence the rescale.
        const float k = 1.0f / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        out[n] = SQuat{q.w * k, q.x * k, q.y * k, q.z * k};
    });
}
BENCHMARK(QuatBlendReference);

void QuatSlerp(benchmark::State& state) {
    const std::vector<SQuat> from = someQuats();
    const SQuat to = quatFromAngles(CVector{-0.4f, 1.2f, 0.0f});
    std::vector<SQuat> out(kSmallCount);
    // Uses the reference's blend factor, but follows the arc, so the two outputs aren't expected
    // to match.
    runBatch(state, kSmallCount, out.data(), [&](const size_t n) { out[n] = quatSlerp(from[n], to, 0.37f); });
}
BENCHMARK(QuatSlerp);

// ---- approximate inverse square root against the exact one

void InverseSquareRootReference(benchmark::State& state) {
    const std::vector<CVector> points = somePoints(kSmallCount);
    std::vector<float> out(kSmallCount);
    runBatch(state, kSmallCount, out.data(), [&](const size_t n) {
        const CVector& p = points[n];
        // The added 1 keeps the argument at 1 or more, so there is no division by zero. Point 0 is
        // (0, 1, 0), giving 1 / sqrt(2), about 0.707.
        out[n] = 1.0f / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + 1.0f);
    });
}
BENCHMARK(InverseSquareRootReference);

void ApproximateInverseSquareRoot(benchmark::State& state) {
    const std::vector<CVector> points = somePoints(kSmallCount);
    std::vector<float> out(kSmallCount);
    runBatch(state, kSmallCount, out.data(), [&](const size_t n) {
        const CVector& p = points[n];
        // Takes the same argument as the reference, leaving the root as the only difference; this
        // measures speed, not the approximation's error.
        out[n] = approximateInverseSquareRoot(p.x * p.x + p.y * p.y + p.z * p.z + 1.0f);
    });
}
BENCHMARK(ApproximateInverseSquareRoot);

}  // namespace
