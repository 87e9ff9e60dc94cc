#pragma once
#include "support/CVector.h"

#include <cstdint>

// The program's one random generator: state = state x 1103515245 + 12345 (modulo 2^32), each
// draw bits 16..30 of the new state. The state is per thread, 1 until seeded, as the C run
// time keeps it; only the main thread draws.
constexpr int32_t kRandomMax = 32767;

// Seeds the calling thread's generator (start-up uses the millisecond clock).
void seedRandom(uint32_t seed);
// The next draw, 0..kRandomMax.
int32_t randomNumber();

// A draw scaled to 0..1, both ends included.
float randomFraction();
// lo + u (hi - lo); lo above hi gives a value between hi and lo.
float randomFloat(float lo, float hi);
// An integer lo..hi, truncated toward zero and then limited to lo..hi.
int32_t randomInt(int32_t lo, int32_t hi);
// True with chance p: never for p <= 0, and p = 1 fails only on a draw of kRandomMax.
bool randomChance(float p);
// A vector of dir's length whose yaw and then pitch differ from dir's by uniform amounts in
// -maxAngle..maxAngle.
CVector& randomDirectionInCone(CVector& out, const CVector& dir, float maxAngle);
// A point with no negative component inside the unit ball (three draws: x, y, z).
CVector& randomOctantVector(CVector& out);
