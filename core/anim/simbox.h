#pragma once
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <cstdint>

class CCollisionInfo;
class CInStream;
class COutStream;

// The per-corner work record of one step.
struct SScrape {
    CVector body;
    CVector world;
    CVector normal;

    SScrape() {}
};

// One box-shaped rigid body: falls, spins, lands on the ground under its centre, bounces, tips
// over on its corners and sleeps once it has settled.
class CSimBox {
public:
    CVector position;
    // Pitch, yaw, roll.
    CVector angles;
    CMatrix orientation;
    CVector velocity;
    CVector bodyVelocity;
    CVector force;
    CVector angularVelocity;
    CVector torque;
    float mass;
    CVector inertia;
    CVector size;
    int32_t awake;
    float floorHeight;
    // 1, 2 or 3 after a step with contacts; the owner clears it.
    int32_t contactKind;

    static constexpr float kGravity = 32.0f;
    static constexpr float kMassPerWeight = 1.0f / 32.0f;
    static constexpr float kProbeLength = 10.0f;
    static constexpr float kFarLimit = 5000.0f;
    static constexpr float kSpinLimit = 25.132742f;
    static constexpr float kAngularDamping = 0.9f;
    static constexpr float kNoFloor = -9999.9f;
    static constexpr float kSleepSpeed = 1.0f;
    static constexpr float kSleepHeight = 0.1f;
    static constexpr float kSleepSpin = 0.2f;

    CSimBox();
    ~CSimBox() {}

    // A weight or size of zero or less (or not finite) leaves the box asleep.
    void init(const CVector& newPosition, const CVector& newAngles, const CVector& newSize, float weight);
    void init(const CVector& newPosition, const CVector& newAngles, float weight);
    void setVelocities(const CVector* linear, const CVector* angular);
    void simulate(float dt, CCollisionInfo& query);
    void saveState(COutStream& out, const char* indent);
    // false when the text does not scan or holds a value that is not finite.
    bool loadState(CInStream& in);

private:
    bool bodyIsSound() const;
};
