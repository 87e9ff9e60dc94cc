// Random numbers.
#include "support/random.h"

#include "support/angles.h"

#include <cmath>

namespace {

// Turns one per-thread state word into integers, fractions, chances and vectors. The drawing
// functions all reach randomNumber, most of them through randomFraction, so each call moves the
// shared sequence on. The same seed and the same order of calls repeat the same results.
thread_local uint32_t gRandomState = 1;

// The float nearest 1/32767: a draw of kRandomMax scales to exactly 1.
constexpr float kRandomScale = 1.0f / 32767.0f;

}  // namespace

void seedRandom(const uint32_t seed) {
    gRandomState = seed;
}

int32_t randomNumber() {
    // Unsigned arithmetic wraps modulo 2^32 by definition. From state 1 the new state is
    // 1103527590, whose bits 16..30 give the draw 16838.
    gRandomState = gRandomState * 1103515245u + 12345u;
    return static_cast<int32_t>((gRandomState >> 16) & 0x7FFFu);
}

float randomFraction() {
    return static_cast<float>(randomNumber()) * kRandomScale;
}

float randomFloat(const float lo, const float hi) {
    const float range = hi - lo;
    return lo + randomFraction() * range;
}

int32_t randomInt(const int32_t lo, const int32_t hi) {
    // Nearly one extra unit gives hi a share of the draws: for 1..3 a fraction of 1 gives 3.99999,
    // cut to 3. Spans above 2^24 can round up as a float, hence the upper limit below.
    const double range = static_cast<double>(static_cast<float>(hi - lo)) + 0.99999;
    const double r = lo + randomFraction() * range;
    // The conversion truncates toward zero: -2.5 becomes -2.
    const int32_t result = static_cast<int32_t>(r);
    if (result < lo) {
        return lo;
    }
    if (result > hi) {
        return hi;
    }
    return result;
}

bool randomChance(const float p) {
    return randomFraction() < p;
}

CVector& randomDirectionInCone(CVector& out, const CVector& dir, const float maxAngle) {
    const float length = dir.length();
    CVector angles;
    directionToAngles(angles, dir);
    const float yaw = angles.y - maxAngle + randomFraction() * (2.0f * maxAngle);
    const float pitch = angles.x - maxAngle + randomFraction() * (2.0f * maxAngle);
    const float cosPitch = std::cos(pitch);
    return out.set(length * std::sin(yaw) * cosPitch, length * -std::sin(pitch), length * std::cos(yaw) * cosPitch);
}

CVector& randomOctantVector(CVector& out) {
    const float u1 = randomFraction();
    const float x = u1 * u1 * u1;
    const float restX = 1.0f - x * x;
    const float u2 = randomFraction();
    // The remainder is checked before the root is taken; u2 is drawn either way, so a call uses
    // three draws.
    const float y = restX > 0.0f ? u2 * u2 * std::sqrt(restX) : 0.0f;
    const float restXY = 1.0f - x * x - y * y;
    const float u3 = randomFraction();
    const float z = restXY > 0.0f ? u3 * std::sqrt(restXY) : 0.0f;
    return out.set(x, y, z);
}
