// Angles: directions, wrapping, clamping and ballistic aim.
#include "support/angles.h"

#include "support/random.h"

#include <cmath>

namespace {

// The limit, scale and period of wrapAngle; the shift is kPi.
constexpr double kWrapLimit = 3.1415926535;
constexpr float kWrapScale = 0.15915494f;
constexpr double kWrapPeriod = 6.283185307;

constexpr int kAimTries = 20;
constexpr float kSqrtTwo = 1.41421f;

}  // namespace

// out may be the same object as v, because both angles are computed before set stores anything.
CVector& directionToAngles(CVector& out, const CVector& v) {
    // Without a horizontal part there is no yaw to derive. Up gives -pi/2, as positive pitch looks
    // down; the zero vector falls in with straight down.
    if (v.x == 0.0f && v.z == 0.0f) {
        return out.set(v.y > 0.0f ? -kHalfPi : kHalfPi, 0.0f, 0.0f);
    }
    const float pitch = -std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z));
    return out.set(pitch, std::atan2(v.x, v.z), 0.0f);
}

float wrapAngle(const float a) {
    if (std::fabs(static_cast<double>(a)) <= kWrapLimit) {
        return a;
    }
    // In double precision: in float, pi itself would round up to one full turn and come back as -pi.
    const double turns = std::floor((static_cast<double>(a) + kPi) * kWrapScale);
    // For a = 4, (4 + pi) / 2 pi is about 1.14, so one turn is taken off and the result is about
    // -2.283.
    return static_cast<float>(a - kWrapPeriod * turns);
}

float wrapAnglePositive(const float a) {
    // trunc rounds toward zero, so a negative angle stays negative here and is lifted by one
    // period below: -1 becomes about 5.283.
    double r = a - kWrapPeriod * std::trunc(a / kWrapPeriod);
    if (r > kWrapPeriod) {
        r -= kWrapPeriod;
    }
    if (r < 0.0) {
        r += kWrapPeriod;
    }
    return static_cast<float>(r);
}

float clampAngle(const float a, const float limit) {
    // An angle within the limit is returned unwrapped, even beyond pi if the limit allows it.
    // Otherwise wrapping comes before limiting: with limit 1, an angle of 6 becomes about -0.283,
    // not 1.
    if (std::fabs(a) <= limit) {
        return a;
    }
    const float wrapped = wrapAngle(a);
    if (wrapped > limit) {
        return limit;
    }
    if (wrapped < -limit) {
        return -limit;
    }
    return wrapped;
}

bool solveBallisticAim(const CVector& d, const float minSpeed, const float maxSpeed, const float minTime,
                       const float maxTime, float minAngle, float maxAngle, const float gravity,
                       CVector* const launchOut, float* const timeOut) {
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (h <= 0.0f) {
        return false;
    }
    if (d.y == 0.0f) {
        return false;
    }
    // The elevation of the straight line to the target. Gravity bends the path below its starting
    // direction, so the launch has to be steeper than this, and the lower bound is raised to it.
    const float e = std::atan2(d.y, h);
    if (minAngle < -kPi) {
        minAngle = -kPi;
    }
    if (maxAngle > kPi) {
        maxAngle = kPi;
    }
    if (minAngle > maxAngle || e > maxAngle) {
        return false;
    }
    if (minAngle < e) {
        minAngle = e;
    }
    for (int attempt = 0; attempt < kAimTries; ++attempt) {
        const float a = minAngle + randomFraction() * (maxAngle - minAngle);
        const float sinA = std::sin(a);
        const float cosA = std::cos(a);
        const float k = d.y * cosA - h * sinA;
        const float m = k * gravity * cosA;
        // Zero would divide by zero below and a negative value would give NaN; such an elevation
        // has no flight time.
        if (m <= 0.0f) {
            continue;
        }
        // T solves d.y = h tan a + 0.5 gravity T^2 for the horizontal speed h / T.
        const float time = -k * kSqrtTwo / std::sqrt(m);
        if (time <= 0.0f || time < minTime || time > maxTime) {
            continue;
        }
        const float vh = h / time;
        const float vy = vh * sinA / cosA;
        const float speed = std::sqrt(vh * vh + vy * vy);
        // The lower speed bound is included and the upper one is not, so equal bounds reject every
        // try; both time bounds are included.
        if (speed < minSpeed || speed >= maxSpeed) {
            continue;
        }
        if (launchOut != nullptr) {
            // Splits the horizontal speed in proportion to the offset: for d.x = 3, d.z = 4 and vh
            // = 10, h is 5 and the parts are 6 and 8.
            launchOut->set(vh * d.x / h, vy, vh * d.z / h);
        }
        if (timeOut != nullptr) {
            *timeOut = time;
        }
        return true;
    }
    return false;
}
