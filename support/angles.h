#pragma once
#include "support/CVector.h"

// Angle operations in radians: pitch about X, yaw about Y, roll about Z; +Y up, yaw 0 faces +Z,
// positive pitch looks down.

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kTwoPi = 6.28318530717958647692f;
// Degrees times this are radians.
constexpr float kDegreesToRadians = kPi / 180.0f;
// Revolutions per minute times this are radians per second.
constexpr float kRpmToRadians = kPi / 30.0f;

// The angle triple (roll 0) facing along v; straight up or down, and the zero vector, get yaw 0.
CVector& directionToAngles(CVector& out, const CVector& v);
// An angle brought into -pi..pi (-pi included); angles already within are returned unchanged.
float wrapAngle(float a);
// An angle brought into 0..2 pi.
float wrapAnglePositive(float a);
// An angle wrapped as by wrapAngle when needed and then limited to -limit..limit.
float clampAngle(float a, float limit);

// A launch vector that lands a projectile at the offset d from the launch point, flying at most
// 20 random elevations between minAngle and maxAngle (positive upwards); speeds are lengths of
// the launch vector and gravity is the signed vertical acceleration (negative downwards).
// False when no try gives a speed in minSpeed..maxSpeed and a flight time in minTime..maxTime.
// Either output may be null.
bool solveBallisticAim(const CVector& d, float minSpeed, float maxSpeed, float minTime, float maxTime,
                       float minAngle, float maxAngle, float gravity, CVector* launchOut, float* timeOut);
