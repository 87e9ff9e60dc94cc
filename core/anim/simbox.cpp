// A simulated rigid box: its set-up, velocities and step, saved and restored.
#include "core/anim/simbox.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/CInStream.h"
#include "support/COutStream.h"

#include <cmath>

namespace {

// The order of the arguments sets the sign: x cross y gives z, so (1,0,0) and (0,1,0) give
// (0,0,1). The contact torques below pass the corner first and the force second.
CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool finite3(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

CVector zeroVector() {
    return CVector{0.0f, 0.0f, 0.0f};
}

}  // namespace

CSimBox::CSimBox()
    : position(zeroVector()), angles(zeroVector()), velocity(zeroVector()), bodyVelocity(zeroVector()),
      force(zeroVector()), angularVelocity(zeroVector()), torque(zeroVector()), mass(0.0f), inertia(zeroVector()),
      size(zeroVector()), awake(0), floorHeight(kNoFloor), contactKind(0) {
    orientation.setIdentity();
}

// The step divides by mass and by each inertia component, so these must be above zero. NaN fails
// the comparisons and infinity fails the finite tests. Angles and velocities are not looked at.
bool CSimBox::bodyIsSound() const {
    return mass > 0.0f && std::isfinite(mass) && inertia.x > 0.0f && inertia.y > 0.0f && inertia.z > 0.0f &&
           finite3(inertia) && finite3(position) && size.x > 0.0f && size.y > 0.0f && size.z > 0.0f &&
           finite3(size);
}

void CSimBox::init(const CVector& newPosition, const CVector& newAngles, const CVector& newSize, const float weight) {
    // Size goes in first because the shorter overload computes the inertia from the size already
    // held.
    size = newSize;
    init(newPosition, newAngles, weight);
}

void CSimBox::init(const CVector& newPosition, const CVector& newAngles, const float weight) {
    position = newPosition;
    angles = newAngles;
    orientation.setAngles(angles);
    mass = weight * kMassPerWeight;
    // Inertia of a solid box about its centre, one value per body axis. Weight 32 gives mass 1;
    // with size 2,2,2 each axis gets (4 + 4) / 12 = 0.667.
    const float k = mass / 12.0f;
    inertia.set(k * (size.y * size.y + size.z * size.z), k * (size.x * size.x + size.z * size.z),
                k * (size.x * size.x + size.y * size.y));
    velocity.zero();
    bodyVelocity.zero();
    force.zero();
    angularVelocity.zero();
    torque.zero();
    // A box without mass or extent cannot be stepped (the step divides by both): it stays asleep.
    awake = bodyIsSound() ? 1 : 0;
}

// A null argument leaves that velocity as it was. The body-space copy is derived from the present
// orientation, so the angles must be set before this call. A sleeping box is not woken.
void CSimBox::setVelocities(const CVector* const linear, const CVector* const angular) {
    if (linear != nullptr) {
        velocity = *linear;
        orientation.transformTransposed(bodyVelocity, velocity);
    }
    if (angular != nullptr) {
        angularVelocity = *angular;
    }
}

// One step: probe for the floor, integrate the accumulated force and torque, find the corners
// below the floor, then lift and bounce the box. The torque left by a contact is used up by the
// next step, so a box tips over across several calls.
void CSimBox::simulate(const float dt, CCollisionInfo& query) {
    // The negated test also turns away a NaN step; the contact force further down divides by dt.
    if (awake <= 0 || !(dt > 0.0f)) {
        return;
    }
    // Written as a negation so that a NaN position puts the box to sleep too.
    if (!(dot(position, position) <= kFarLimit * kFarLimit) || !bodyIsSound()) {
        awake = 0;
        return;
    }
    // Ground probe under the centre.
    query.setSegment(position, position + CVector{0.0f, -kProbeLength, 0.0f});
    query.ignoreAllActors();
    // The owner's query keeps the fraction of its last hit; without a fresh one a probe that
    // meets the ground at the same distance again would report no hit.
    query.resetResults(kNoHitFraction);
    // Without a hit the floor stays at -9999.9, well below the 5000 limit on position, so a box of
    // ordinary size finds no contact.
    floorHeight = kNoFloor;
    if (gSet != nullptr && gSet->collide(query)) {
        floorHeight = query.hitPoint.y;
    }
    SScrape corners[8];
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    const float hz = size.z * 0.5f;
    // Corners 0 to 3 are the bottom face, 4 to 7 the top.
    const float signs[8][3] = {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1},
                               {1, 1, 1},  {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1}};
    for (int32_t i = 0; i < 8; ++i) {
        corners[i].body.set(signs[i][0] * hx, signs[i][1] * hy, signs[i][2] * hz);
    }
    // Damping is per call and does not scale with dt: ten steps without torque keep 0.9^10, about
    // 35 percent of the spin.
    angularVelocity = angularVelocity * kAngularDamping;
    CVector gravityBody;
    // Force is accumulated in body space, so gravity is turned into it here; the sum is turned
    // back to world space for the acceleration.
    orientation.transformTransposed(gravityBody, CVector{0.0f, -kGravity * mass, 0.0f});
    force = force + gravityBody;
    CVector a;
    orientation.transform(a, force * (1.0f / mass));
    const CVector alpha{torque.x / inertia.x, torque.y / inertia.y, torque.z / inertia.z};
    force.zero();
    torque.zero();
    CVector w = angularVelocity + alpha * dt;
    const float spin = w.length();
    // The vector is scaled as a whole, which keeps the spin axis while limiting its rate.
    if (spin > kSpinLimit) {
        w = w * (kSpinLimit / spin);
    }
    // The new velocity moves the position in the same step: from rest with dt 0.1, gravity gives
    // -3.2 and the box drops 0.32.
    const CVector v = velocity + a * dt;
    const CVector p = position + v * dt;
    CMatrix delta;
    delta.setAngles(w * dt);
    CMatrix r;
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            r.m[i * 3 + j] = orientation.m[i * 3] * delta.m[j] + orientation.m[i * 3 + 1] * delta.m[3 + j] +
                             orientation.m[i * 3 + 2] * delta.m[6 + j];
        }
    }
    int32_t contacts[8];
    int32_t n = 0;
    for (int32_t i = 0; i < 8; ++i) {
        CVector turned;
        r.transform(turned, corners[i].body);
        corners[i].world = p + turned;
        corners[i].normal.zero();
        // A corner exactly at floor height is not a contact.
        if (corners[i].world.y < floorHeight) {
            corners[i].normal.set(0.0f, 1.0f, 0.0f);
            contacts[n++] = i;
        }
    }
    orientation = r;
    orientation.getAngles(angles);
    velocity = v;
    orientation.transformTransposed(bodyVelocity, v);
    angularVelocity = w;
    position = p;
    if (n > 0) {
        int32_t lift = contacts[0];
        if (n == 2) {
            // The deeper of the two; on a tie the second.
            lift = std::fabs(corners[contacts[0]].world.y - floorHeight) >
                           std::fabs(corners[contacts[1]].world.y - floorHeight)
                       ? contacts[0]
                       : contacts[1];
        } else if (n > 2) {
            for (int32_t k = 1; k < n; ++k) {
                if (std::fabs(corners[contacts[k]].world.y - floorHeight) >
                    std::fabs(corners[lift].world.y - floorHeight)) {
                    lift = contacts[k];
                }
            }
        }
        // Negative below the floor: a corner at -0.2 over floor 0 gives -0.2, and subtracting it
        // raises the box by 0.2. Lifting by the deepest corner brings the others out as well.
        const float depth = corners[lift].world.y - floorHeight;
        CVector nb;
        orientation.transformTransposed(nb, corners[lift].normal);
        const CVector vb = bodyVelocity;
        CVector support;
        orientation.transformTransposed(support, CVector{0.0f, kGravity * mass, 0.0f});
        // The velocity is mirrored at the floor and then scaled whole, sideways motion included.
        // Falling straight at 8, the box leaves at 4 on one corner and at 1 on two or more.
        const float e = n == 1 ? 0.5f : 0.125f;
        position.y -= depth;
        const CVector vb2 = (vb - nb * (2.0f * dot(nb, vb))) * e;
        // The force that would make this change of velocity within one step. It feeds only the
        // torque, since the velocity itself is set directly.
        const CVector f = (vb2 - vb) * (mass / dt);
        bodyVelocity = vb2;
        orientation.transform(velocity, vb2);
        angularVelocity.zero();
        // On one or two corners the impact adds a tenth of its torque to that of the supported
        // weight; on three or more only the weight, shared equally, tips the box.
        if (n <= 2) {
            for (int32_t k = 0; k < n; ++k) {
                torque = torque + cross(corners[contacts[k]].body, f) * 0.1f;
            }
            for (int32_t k = 0; k < n; ++k) {
                torque = torque + cross(corners[contacts[k]].body, support * (1.0f / static_cast<float>(n)));
            }
            torque = torque * (n == 1 ? 0.6f : 0.5f);
            contactKind = n;
        } else {
            for (int32_t k = 0; k < n; ++k) {
                torque = torque + cross(corners[contacts[k]].body, support * (1.0f / static_cast<float>(n)));
            }
            torque = torque * 0.4f;
            contactKind = 3;
        }
    }
    if (bodyVelocity.length() < kSleepSpeed) {
        int32_t near = 0;
        for (const SScrape& c : corners) {
            if (std::fabs(c.world.y - floorHeight) <= kSleepHeight) {
                ++near;
            }
        }
        // Four corners near the floor are enough to sleep; with exactly three the spin must be low
        // too.
        if (near >= 4 || (near > 2 && angularVelocity.length() < kSleepSpin)) {
            awake = 0;
        }
    }
}

// Labels and line order must match loadState, which skips the label lines and scans the rest by
// position. Force and torque are not written.
void CSimBox::saveState(COutStream& out, const char* indent) {
    if (indent == nullptr) {
        indent = "";
    }
    out.printf("%sboxVersion\n", indent);
    out.printf("%s%d\n", indent, 1);
    out.printf("%sboxStateInfo\n", indent);
    out.printf("%s%f,%f,%f\n", indent, position.x, position.y, position.z);
    // Angles are stored as x, z, y; loadState reads them back in that order.
    out.printf("%s%f,%f,%f\n", indent, angles.x, angles.z, angles.y);
    out.printf("%s%f,%f,%f\n", indent, size.x, size.y, size.z);
    // Stored as weight, since init turns weight into mass: mass 2 is written as 64 and comes back
    // as 2.
    out.printf("%s%f\n", indent, mass * kGravity);
    out.printf("%s%f,%f,%f\n", indent, bodyVelocity.x, bodyVelocity.y, bodyVelocity.z);
    out.printf("%s%f,%f,%f\n", indent, angularVelocity.x, angularVelocity.y, angularVelocity.z);
    out.printf("%s%d\n", indent, awake);
}

// Everything is scanned into locals and tested first, so a failed load leaves the box unchanged.
bool CSimBox::loadState(CInStream& in) {
    int32_t version = 0;
    CVector newPosition;
    CVector newAngles;
    CVector newSize;
    CVector body;
    CVector spin;
    float weight = 0.0f;
    int32_t newAwake = 0;
    if (in.skipLines(1) != 1 || in.scanf(" %d\n", &version) != 1 || in.skipLines(1) != 1 ||
        in.scanf(" %f,%f,%f\n", &newPosition.x, &newPosition.y, &newPosition.z) != 3 ||
        in.scanf(" %f,%f,%f\n", &newAngles.x, &newAngles.z, &newAngles.y) != 3 ||
        in.scanf(" %f,%f,%f\n", &newSize.x, &newSize.y, &newSize.z) != 3 || in.scanf(" %f\n", &weight) != 1 ||
        in.scanf(" %f,%f,%f\n", &body.x, &body.y, &body.z) != 3 ||
        in.scanf(" %f,%f,%f\n", &spin.x, &spin.y, &spin.z) != 3 || in.scanf(" %d\n", &newAwake) != 1) {
        return false;
    }
    if (!finite3(newPosition) || !finite3(newAngles) || !finite3(newSize) || !std::isfinite(weight) ||
        !finite3(body) || !finite3(spin)) {
        return false;
    }
    init(newPosition, newAngles, newSize, weight);
    const int32_t sound = awake;
    // These follow init because init zeroes the velocities.
    bodyVelocity = body;
    angularVelocity = spin;
    // A box that cannot be stepped stays asleep whatever the text says; a box never set up keeps
    // its negative word so that its owner sets it up.
    awake = newAwake < 0 ? -1 : (sound != 0 ? newAwake : 0);
    orientation.transform(velocity, bodyVelocity);
    return true;
}
