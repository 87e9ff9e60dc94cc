// Cloth: loading a cloth, binding it to bones, simulating and drawing it, and the list of cloths.
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/cloth.h"
#include "core/anim/motion.h"
#include "engine/CMini3D.h"
#include "support/CInStreamFile.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Derived from the pattern of 1.0 so the roots are exact at 1.
const uint32_t kOneBits = std::bit_cast<uint32_t>(1.0f);
// Halving a float's bit pattern halves its exponent but also halves the exponent's bias; adding
// half the pattern of 1.0 puts the bias back. 4.0 is 0x40800000, so 0x20400000 + 0x1FC00000 =
// 0x40000000, which is 2.0.
const uint32_t kSqrtBias = kOneBits >> 1;
const uint32_t kInvSqrtBias = kOneBits + (kOneBits >> 1);

// NaN or infinity in one component is enough to refuse the vector.
bool finite3(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Exact at even powers of two and at most about 6% high between them: 2.0 gives 1.5. The argument
// must not be negative, and zero gives a tiny positive number (about 8e-20) instead of zero.
float approxSqrt(const float x) {
    return std::bit_cast<float>((std::bit_cast<uint32_t>(x) >> 1) + kSqrtBias);
}

// Same trick with the halved pattern subtracted, which negates the exponent: 4.0 gives exactly
// 0.5, and other values come out up to about 9% high. Zero gives a large finite number, so a
// product with a zero component stays zero instead of becoming NaN.
float approxInvSqrt(const float x) {
    return std::bit_cast<float>(kInvSqrtBias - (std::bit_cast<uint32_t>(x) >> 1));
}

SClothVertex::SClothVertex() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // Zero is a valid bone index, so "not grabbed" needs -1.
    grabbingBone = -1;
}

// Starts with neutral parameters: mass p0 / p1 is 1, the velocity factors leave speed alone and
// the wearer's motion has no effect. order must start null because allocMemory frees it before
// allocating.
CCloth::CCloth()
    : p0(1.0f), p1(1.0f), p2(1.0f), p3(1.0f), p4(1.0f), p5(1.0f), p6(0.0f), p7(0.0f), keptInt(0), keptFloat(0.0f),
      boneCount(0), pinnedCount(0), pinned{}, order(nullptr), invTimeStep(0.0f), groundHeight(-9999.0f), version(0) {
    lastPosition.zero();
    lastAngles.zero();
    externalForce.zero();
}

CCloth::~CCloth() {
    freeMemory();
}

// Sized by vertexCount, so the mesh has to be loaded first. order is the sequence in which
// simulate visits the vertices; a vertex sees neighbours earlier in it already moved in the same
// pass.
void CCloth::allocMemory() {
    freeMemory();
    order = new (std::nothrow) int32_t[static_cast<size_t>(vertexCount > 0 ? vertexCount : 1)];
    if (order == nullptr) {
        FATAL_ERROR("CCloth::allocMemory - Out of memory");
    }
    // Every vertex once, in index order.
    for (int32_t i = 0; i < vertexCount; ++i) {
        order[i] = i;
    }
}

void CCloth::freeMemory() {
    delete[] order;
    order = nullptr;
}

void CCloth::load(const char* const fileName) {
    CInStreamFile in;
    if (!in.open("models", fileName, 0)) {
        FATAL_ERROR("CCloth::load - Can't open %s", fileName);
    }
    loadStream(&in, fileName);
    in.close();
}

// Reads the text strictly in sequence: version, mesh, parameters, pinned vertices, bones, with one
// line skipped ahead of each section. Then it builds the simulated vertices from the mesh. No
// check returns after bad(), so the code below depends on FATAL_ERROR not coming back.
void CCloth::loadStream(CInStream* const in, const char* const fileName) {
    (void)fileName;
    const auto bad = [] { FATAL_ERROR("Attempt to load bad cloth file"); };
    version = 0;
    if (in->skipLines(1) != 1 || in->scanf("%d\n", &version) != 1) {
        bad();
    }
    // Exactly one version passes: with kClothVersion at 4, a 5 is reported as bad and a 3 as old.
    if (version > kClothVersion) {
        bad();
    }
    if (version < kClothVersion) {
        FATAL_ERROR("Attempt to load old cloth file");
    }
    CSimpleModel::load(in);
    // clothVertices is a fixed array, so the count is checked before anything is written to it. At
    // least one frame is needed because the rest shape is read from vertex list 0.
    if (vertexCount > kMaxClothVertices || vertexCount < 0 || frameCount < 1) {
        bad();
    }
    // buildConnections uses these as indices into clothVertices. They are unsigned, so the upper
    // bound is the one to test.
    for (int32_t i = 0; i < faceCount * 3; ++i) {
        if (faces[i] >= vertexCount) {
            bad();
        }
    }
    cacheTextures();
    // The && chain stops at the first failed read. In simulate, p0 is the weight and p1 the fall
    // acceleration, p2 scales velocity each step, p3 is the share of compression undone, p4 and p5
    // scale velocity after touching a bone or the ground, and p6 and p7 weigh the wearer's
    // movement and turning.
    if (in->skipLines(1) != 1 ||
        in->scanf("%f,%f,%f,%f,%f,%f,%f,%f\n", &p0, &p1, &p2, &p3, &p4, &p5, &p6, &p7) != 8 ||
        in->skipLines(1) != 1 || in->scanf("%f\n", &keptFloat) != 1 || in->skipLines(1) != 1 ||
        in->scanf("%d\n", &keptInt) != 1 || in->skipLines(1) != 1 || in->scanf("%d\n", &pinnedCount) != 1) {
        bad();
    }
    const float params[8] = {p0, p1, p2, p3, p4, p5, p6, p7};
    for (const float p : params) {
        // A single NaN here would reach every free vertex within one step.
        if (!std::isfinite(p)) {
            bad();
        }
    }
    // The vertex mass p0 / p1 is divided by.
    if (!(p0 > 0.0f) || !(p1 > 0.0f) || pinnedCount < 0 || pinnedCount > kMaxPinnedVertices) {
        bad();
    }
    allocMemory();
    if (in->skipLines(1) != 1) {
        bad();
    }
    for (int32_t i = 0; i < pinnedCount; ++i) {
        // Each index is later used on clothVertices without another check. A repeated one does no
        // harm, as it sets the same flag twice.
        if (in->scanf("%d\n", &pinned[i]) != 1 || pinned[i] < 0 || pinned[i] >= vertexCount) {
            bad();
        }
    }
    if (in->skipLines(1) != 1 || in->scanf("%d\n", &boneCount) != 1 || boneCount < 0 || boneCount > kMaxClothBones) {
        // bones is a fixed array walked by this count, so an out-of-range value must not stay in
        // the object.
        boneCount = 0;
        bad();
    }
    for (int32_t i = 0; i < boneCount; ++i) {
        SClothBone& b = bones[i];
        float roll = 0.0f;
        float yaw = 0.0f;
        // The name is cut at 19 characters to leave room for its terminator. The file gives pitch,
        // roll, yaw while angles holds pitch, yaw, roll, hence the two temporaries.
        const int32_t got = in->scanf("\"%19[^\"]\",%f,%f, %f,%f,%f, %f,%f,%f, %f\n", b.name, &b.radiusX, &b.radiusY,
                                      &b.position.x, &b.position.y, &b.position.z, &b.angles.x, &roll, &yaw,
                                      &b.lengthOverride);
        b.angles.y = yaw;
        b.angles.z = roll;
        // The negated comparisons refuse zero, negative and NaN radii alike.
        if (got != 10 || !(b.radiusX > 0.0f) || !(b.radiusY > 0.0f) || !std::isfinite(b.radiusX) ||
            !std::isfinite(b.radiusY) || !finite3(b.position) || !finite3(b.angles) ||
            !std::isfinite(b.lengthOverride)) {
            bad();
        }
        // Unbound until bindBone runs: -1 keeps simulate from refreshing the frame, and length 0
        // gives the cylinder no extent along its axis.
        b.bone = -1;
        b.length = 0.0f;
        b.axes.setIdentity();
        b.origin.zero();
    }
    const SVertex* const mesh = getVertexList(0);
    // Clears the whole array, not just the used part, so that a reload keeps no old grab, velocity
    // or influence.
    for (int32_t i = 0; i < kMaxClothVertices; ++i) {
        clothVertices[i] = SClothVertex{};
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (!std::isfinite(mesh[i].x) || !std::isfinite(mesh[i].y) || !std::isfinite(mesh[i].z)) {
            bad();
        }
        clothVertices[i].restPosition.set(mesh[i].x, mesh[i].y, mesh[i].z);
        // buildConnections measures rest lengths between these positions, so they have to be set
        // before it runs.
        clothVertices[i].position = clothVertices[i].restPosition;
    }
    for (int32_t i = 0; i < pinnedCount; ++i) {
        clothVertices[pinned[i]].pinnedVertex = 1;
    }
    buildConnections();
}

// Links each vertex to the edge neighbours at its own height or above, so cloth hangs from what is
// over it and the upper vertex does not feel the lower one. Of two neighbours at heights 10 and 8,
// the one at 8 lists the one at 10 and not the reverse; at equal heights each lists the other.
void CCloth::buildConnections() {
    for (int32_t i = 0; i < vertexCount; ++i) {
        SClothVertex& v = clothVertices[i];
        v.connectionCount = 0;
        v.grabbed = 0;
        for (int32_t f = 0; f < faceCount; ++f) {
            const uint16_t* const corner = faces + f * 3;
            for (int32_t l = 0; l < 3; ++l) {
                const int32_t a = corner[l];
                // The modulo closes the triangle: edges 0-1, 1-2 and 2-0.
                const int32_t c = corner[(l + 1) % 3];
                if (a != i && c != i) {
                    continue;
                }
                const int32_t b = a == i ? c : a;
                // b equals i when a face repeats a corner; such an edge has no length.
                if (b == i || v.restPosition.y > clothVertices[b].restPosition.y) {
                    continue;
                }
                // An edge shared by two faces turns up twice but must pull once.
                bool listed = false;
                for (int32_t k = 0; k < v.connectionCount; ++k) {
                    listed |= v.connections[k] == b;
                }
                if (listed) {
                    continue;
                }
                // Fifteen neighbours fit; a sixteenth stops the load.
                if (v.connectionCount >= kMaxClothConnections - 1) {
                    FATAL_ERROR("Too many connecting verticies");
                }
                v.connections[v.connectionCount] = b;
                v.restLengths[v.connectionCount] = (v.position - clothVertices[b].position).length();
                ++v.connectionCount;
            }
        }
    }
}

void CCloth::bindBone(const int32_t index, CDeformableModelInstance* const instance) {
    bindCollideFrame(bones[index], instance);
}

// Without a usable skeleton this leaves influenceCount at 0, and simulate then holds pinned
// vertices at their rest positions. The result depends on the pose at the time of the call, so the
// instance should stand in the pose the cloth was shaped for.
void CCloth::bindInfluences(CDeformableModelInstance* const instance) {
    if (instance == nullptr || instance->boneCount <= 0 || instance->getSkeletonPtr() == nullptr) {
        return;
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        SClothVertex& v = clothVertices[i];
        if (!v.pinnedVertex) {
            continue;
        }
        const int32_t bone = instance->findNearestBone(v.restPosition);
        CVector offset;
        // The inverse bone matrix takes the rest position into the bone's space. For an unrotated
        // bone at (0,5,0) and a vertex at (1,6,0) the offset is (1,1,0); when the bone moves to
        // (0,7,0), simulate puts the vertex at (1,8,0).
        transformPoint(offset, v.restPosition, inverse(*instance->getBoneMatrix(bone)));
        v.influenceCount = 1;
        v.influenceBones[0] = bone;
        v.influenceOffsets[0] = offset;
        v.influenceWeights[0] = 1.0f;
    }
}

// Works in the wearer's own space, so the wearer's movement enters as forces on the cloth. Pinned
// and grabbed vertices and the cylinders are placed first, because the free vertices are then
// constrained against them. Each free vertex is integrated and constrained once, five more passes
// settle the constraints, contact slows the velocities, and the result is copied into the mesh.
void CCloth::simulate(const CVector& position, const CVector& orientation, float timeStep, float ground,
                      CDeformableModelInstance* const instance) {
    // A ground of 9999 or more means there is none, so the plane is moved far below.
    if (ground >= 9999.0f) {
        ground = -9999.0f;
    }
    // Written as a negation so that NaN also becomes 0.01. This keeps invTimeStep at 100 or less;
    // long steps are not shortened.
    if (!(timeStep >= 0.01f)) {
        timeStep = 0.01f;
    }
    invTimeStep = 1.0f / timeStep;
    // Height relative to the wearer: ground 2 under a wearer at 5 gives -3.
    groundHeight = ground - position.y;
    bool resting = false;
    if (instance != nullptr) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            SClothVertex& v = clothVertices[i];
            if (!v.pinnedVertex) {
                continue;
            }
            if (v.influenceCount <= 0) {
                v.position = v.restPosition;
                continue;
            }
            CVector sum{0.0f, 0.0f, 0.0f};
            for (int32_t k = 0; k < v.influenceCount && k < kMaxClothInfluences; ++k) {
                CVector p;
                transformPoint(p, v.influenceOffsets[k], *instance->getBoneMatrix(v.influenceBones[k]));
                sum = sum + p * v.influenceWeights[k];
            }
            v.position = sum;
        }
        for (int32_t i = 0; i < boneCount; ++i) {
            if (bones[i].bone >= 0) {
                updateCollideFrame(bones[i], instance);
            }
        }
        CMotionList* const list = instance->getMotionList();
        // A motion whose state is 0 lets vertices slower than 0.1 stay put instead of creeping.
        // The index is checked because curMotion may not name a motion in the list.
        if (list != nullptr && instance->curMotion >= 0 && instance->curMotion < list->getMotionCount()) {
            resting = list->motion(instance->curMotion)->state == 0;
        }
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        SClothVertex& v = clothVertices[i];
        // A grabbed vertex sits at the far end of its bone's axis. This follows the frame refresh
        // above so that it uses the current pose.
        if (v.grabbingBone >= 0 && v.grabbingBone < boneCount) {
            const SClothBone& b = bones[v.grabbingBone];
            CVector tip;
            b.axes.transform(tip, CVector{0.0f, 0.0f, b.length});
            v.position = b.origin + tip;
        }
    }
    CMatrix r;
    r.setAngles(orientation);
    const CVector f = externalForce;
    // The force lasts one step; a lasting push has to be set again before every step.
    externalForce.zero();
    CVector moved;
    // The transposed rotation is the inverse one, turning a world displacement into the wearer's
    // space.
    r.transformTransposed(moved, position - lastPosition);
    const CVector wearerVelocity = moved * invTimeStep;
    lastPosition = position;
    const CVector frameAcceleration = (wearerVelocity - f) * invTimeStep;
    // Without wrapAngle, a heading crossing the end of the angle range would count as nearly a
    // full turn in one step.
    const float yawAcceleration = wrapAngle(orientation.y - lastAngles.y) * invTimeStep * invTimeStep;
    lastAngles = orientation;
    for (int32_t i = 0; i < vertexCount; ++i) {
        SClothVertex& v = clothVertices[i];
        v.force.zero();
        // constrainVertex sets these flags but does not clear them, and the contact loop below
        // reads them.
        v.touchedBone = 0;
        v.onGround = 0;
        v.previousPosition = v.position;
    }
    CVector gravity;
    // World down, turned into the wearer's space so that cloth still falls straight when the
    // wearer leans.
    r.transformTransposed(gravity, CVector{0.0f, -p0, 0.0f});
    // The mass. Weight p0 divided by it gives back p1: with p0 = 2 and p1 = 10 the mass is 0.2 and
    // the fall acceleration 10.
    const float k = p0 / p1;
    const auto moves = [&](const SClothVertex& v) {
        // Pinned vertices follow the wearer and grabbed ones their bone.
        return !v.grabbed && !v.pinnedVertex && !(resting && v.velocity.length() < 0.1f);
    };
    for (int32_t n = 0; n < vertexCount; ++n) {
        SClothVertex& v = clothVertices[order[n]];
        if (v.grabbed || v.pinnedVertex) {
            continue;
        }
        // Applied per step, not per second, so damping depends on the step rate: at 0.9, ten steps
        // leave about 35% of the speed.
        v.velocity = v.velocity * p2;
        v.force = v.force - frameAcceleration * (k * p6);
        v.force = v.force + gravity;
        // A sideways push around the vertical axis that grows with distance from it: a vertex at
        // (2,0,0) is pushed along z with factor 2, one on the axis not at all.
        v.force = v.force + CVector{-v.position.z, 0.0f, v.position.x} * (k * p7 * yawAcceleration);
        if (!(resting && v.velocity.length() < 0.1f)) {
            v.acceleration = v.force * (1.0f / k);
            // Velocity is updated before position, so the move already uses the new velocity.
            v.velocity = v.velocity + v.acceleration * timeStep;
            v.position = v.position + v.velocity * timeStep;
        }
        // Resting vertices are constrained here as well, so a moving body still pushes them; the
        // passes below leave them out while they stay slow.
        constrainVertex(v);
    }
    // A correction moves one vertex and not its neighbour, so a pull from a pinned row may need
    // several passes to travel down the cloth.
    for (int32_t pass = 0; pass < 5; ++pass) {
        for (int32_t n = 0; n < vertexCount; ++n) {
            SClothVertex& v = clothVertices[order[n]];
            if (moves(v)) {
                constrainVertex(v);
            }
        }
    }
    // Done once after all passes, so the slowing does not depend on how many of them touched. A
    // vertex touching both gets both factors: 0.5 and 0.8 leave 0.4.
    for (int32_t n = 0; n < vertexCount; ++n) {
        SClothVertex& v = clothVertices[order[n]];
        if (v.touchedBone) {
            v.velocity = v.velocity * p4;
        }
        if (v.onGround) {
            v.velocity = v.velocity * p5;
        }
    }
    // Overwrites the loaded mesh positions; the original shape lives on in restPosition.
    SVertex* const mesh = getVertexList(0);
    for (int32_t i = 0; i < vertexCount; ++i) {
        mesh[i].x = clothVertices[i].position.x;
        mesh[i].y = clothVertices[i].position.y;
        mesh[i].z = clothVertices[i].position.z;
    }
}

// Moves v alone, in the order ground, links, bones. Cylinders come last, so staying out of the
// body wins over exact link lengths. Link and cylinder corrections are also added to the velocity
// as distance over time, so that the next step does not undo them. It needs invTimeStep and
// groundHeight from simulate.
void CCloth::constrainVertex(SClothVertex& v) {
    if (v.position.y < groundHeight) {
        v.velocity.y = 0.0f;
        v.position.y = groundHeight;
        v.onGround = 1;
    }
    for (int32_t i = 0; i < v.connectionCount; ++i) {
        const SClothVertex& n = clothVertices[v.connections[i]];
        const CVector d = v.position - n.position;
        const float dist = approxSqrt(dot(d, d));
        const float rest = v.restLengths[i];
        // A neighbour on the vertex itself gives no direction to push along.
        if (!(dist > 0.0f)) {
            continue;
        }
        if (dist > rest) {
            // Stretch is removed in full. With rest 2 and d = (0,-4,0), c is (0,-2,0) and the
            // vertex rises by 2, back to its rest length.
            const CVector c = d * ((dist - rest) / dist);
            v.position = v.position - c;
            v.velocity = v.velocity - c * invTimeStep;
        } else if (dist < rest) {
            // Compression is undone by the share p3: at rest 4, distance 1 and p3 0.5 the vertex
            // moves out by 1.5. A p3 of 0 lets the cloth fold freely.
            const CVector c = d * ((rest - dist) / dist * p3);
            v.position = v.position + c;
            v.velocity = v.velocity + c * invTimeStep;
        }
    }
    for (int32_t i = 0; i < boneCount; ++i) {
        const SClothBone& b = bones[i];
        const CVector d = v.position - b.origin;
        // Dot product with the third column, the cylinder's axis. Vertices beyond either end are
        // left alone, as the cylinder has no caps.
        const float z = d.x * b.axes.m[2] + d.y * b.axes.m[5] + d.z * b.axes.m[8];
        if (z < 0.0f || z > b.length) {
            continue;
        }
        const float x = d.x * b.axes.m[0] + d.y * b.axes.m[3] + d.z * b.axes.m[6];
        const float y = d.x * b.axes.m[1] + d.y * b.axes.m[4] + d.z * b.axes.m[7];
        // Dividing by the radii turns the ellipse into a unit circle. With radii 2 and 1, the
        // point (1, 0.5) scales to (0.5, 0.5), whose squared length 0.5 is below 1, so it is
        // inside.
        const float ex = x * b.invRadiusX;
        const float ey = y * b.invRadiusY;
        if (!(approxSqrt(ex * ex + ey * ey) < 1.0f)) {
            continue;
        }
        const float s = approxInvSqrt(x * x + y * y);
        const float nx = x * s;
        const float ny = y * s;
        CVector offset;
        // Places the vertex about 5% outside the surface at the same z. With radii 2 and 1, a
        // vertex at x = 1, y = 0 goes to x = 2.1.
        b.axes.transform(offset, CVector{1.05f * b.radiusX * nx, 1.05f * b.radiusY * ny, z});
        const CVector target = b.origin + offset;
        // Must come before the position is overwritten, since it needs the distance moved.
        v.velocity = v.velocity + (target - v.position) * invTimeStep;
        v.position = target;
        v.touchedBone = 1;
    }
}

// Looks among the cloth's own bones, with case significant. An unknown bone is fatal, while a
// vertex out of range is ignored. grabbed takes the vertex out of the simulation and grabbingBone
// tells simulate where to hold it.
void CCloth::grabCloth(const char* const boneName, const int32_t vertex) {
    for (int32_t i = 0; i < boneCount; ++i) {
        if (std::strcmp(bones[i].name, boneName) == 0) {
            if (vertex >= 0 && vertex < vertexCount) {
                clothVertices[vertex].grabbed = 1;
                clothVertices[vertex].grabbingBone = i;
            }
            return;
        }
    }
    FATAL_ERROR("CCloth::grabCloth - Can't find bone %s", boneName);
}

// The vertex goes on from where the bone held it.
void CCloth::releaseCloth(const int32_t vertex) {
    if (vertex >= 0 && vertex < vertexCount) {
        clothVertices[vertex].grabbingBone = -1;
        clothVertices[vertex].grabbed = 0;
    }
}

// Turns the cloth opposite to the wearer's change of heading, so that after a pure yaw turn it
// stays where it was in the world. Updating lastAngles keeps the next simulate from counting the
// same turn again as yaw acceleration.
void CCloth::rotate(const CVector& orientation) {
    const CVector delta = orientation - lastAngles;
    lastAngles = orientation;
    CMatrix m;
    m.setAngles(delta);
    for (int32_t i = 0; i < vertexCount; ++i) {
        SClothVertex& v = clothVertices[i];
        // The input is a copy because the result is written to the same vector.
        m.transformTransposed(v.position, CVector(v.position));
        m.transformTransposed(v.velocity, CVector(v.velocity));
    }
}

void CCloth::drawBones() {
    CMini3D::setColorRGB(1.0f, 1.0f, 1.0f);
}

CClothList::~CClothList() {
    clear();
}

// Records the name, cut to 39 characters; the file is not read until load.
void CClothList::add(const char* const name) {
    if (count > 0) {
        FATAL_ERROR("CClothList::add - list is full");
    }
    std::strncpy(names[0], name, kClothNameSize - 1);
    names[0][kClothNameSize - 1] = '\0';
    cloths[0] = nullptr;
    count = 1;
}

// Deletes the cloth and closes the gap, so that entries below count stay contiguous.
void CClothList::remove(const int32_t index) {
    if (index < 0 || index >= count) {
        FATAL_ERROR("CClothList::remove - invalid index");
    }
    delete cloths[index];
    for (int32_t i = index; i + 1 < count; ++i) {
        std::memcpy(names[i], names[i + 1], kClothNameSize);
        cloths[i] = cloths[i + 1];
    }
    --count;
    std::memset(names[count], 0, kClothNameSize);
    cloths[count] = nullptr;
}

void CClothList::load(CDeformableModelInstance* const instance) {
    for (int32_t i = 0; i < count; ++i) {
        delete cloths[i];
        // The list owns the cloth before its file is read, so clear or the destructor can still
        // delete it.
        cloths[i] = new (std::nothrow) CCloth;
        if (cloths[i] == nullptr) {
            FATAL_ERROR("CClothList::load - out of memory for CCloth object.");
        }
        cloths[i]->load(names[i]);
        if (instance != nullptr) {
            // Binding needs the bones and rest positions that load has just read.
            for (int32_t b = 0; b < cloths[i]->boneCount; ++b) {
                cloths[i]->bindBone(b, instance);
            }
            cloths[i]->bindInfluences(instance);
        }
    }
}

// Call after placing or teleporting the wearer. Otherwise the next simulate takes the whole jump
// from the last position as movement and flings the cloth.
void CClothList::reset(const CVector& position, const CVector& orientation, CDeformableModelInstance*) {
    for (int32_t i = 0; i < count; ++i) {
        if (cloths[i] != nullptr) {
            cloths[i]->lastPosition = position;
            cloths[i]->lastAngles = orientation;
        }
    }
}

void CClothList::simulate(const CVector& position, const CVector& orientation, const float timeStep,
                          const float ground, CDeformableModelInstance* const instance) {
    for (int32_t i = 0; i < count; ++i) {
        if (cloths[i] != nullptr) {
            cloths[i]->simulate(position, orientation, timeStep, ground, instance);
        }
    }
}

void CClothList::render(CDeformableModelInstance*) {
}

void CClothList::rotate(const CVector& orientation) {
    for (int32_t i = 0; i < count; ++i) {
        if (cloths[i] != nullptr) {
            cloths[i]->rotate(orientation);
        }
    }
}

// Replaces any force still waiting; the next simulate uses it up.
void CClothList::setForceVector(const CVector& force) {
    for (int32_t i = 0; i < count; ++i) {
        if (cloths[i] != nullptr) {
            cloths[i]->externalForce = force;
        }
    }
}

void CClothList::clear() {
    for (int32_t i = 0; i < count; ++i) {
        delete cloths[i];
        cloths[i] = nullptr;
    }
    count = 0;
    std::memset(names, 0, sizeof(names));
}
