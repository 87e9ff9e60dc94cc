// Chunks: the flying parts of broken props.
#include "core/effects/chunk.h"

#include "core/effects/fire.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>

namespace {

// Launches a prop's part as a spinning particle, trails debris behind it, brings it to rest and
// draws its mesh. CFire::createChunk refuses bad input, fills an entry from takeChunk() and looks
// up its lights. CChunk::update() then turns it, runs its timers and hands the motion to
// CBraskParticle, while onHit() brakes it on contact. Both can clear moving, and the next update()
// decides from removalTimer whether alive is cleared too.
constexpr float kChunkLife = 15.0f;
// A part whose box diagonal is longer than this is taken away after a few seconds.
constexpr float kLargeChunkDiagonal = 8.0f;
// Compared exactly, which works because -1 is assigned and a timer that runs out is set to 0, not
// left negative.
constexpr float kNoRemoval = -1.0f;
constexpr float kRestDistance = 1.0f;
constexpr float kRestSeconds = 0.666f;
constexpr float kMinPixels = 5.0f;
constexpr float kDropLife = 10.0f;

CVector boxCorner(const float* corner) {
    return CVector{corner[0], corner[1], corner[2]};
}

}  // namespace

void CFire::createChunk(const CVector& position, const CVector& angles, CSimpleModel* const part,
                        const CVector& velocity, const float trailSize, const int32_t trailType, const int32_t smokeFlag,
                        const uint32_t trailColour) {
    const CVector boxMin = part != nullptr ? boxCorner(part->boundsMin) : CVector{0.0f, 0.0f, 0.0f};
    const CVector boxMax = part != nullptr ? boxCorner(part->boundsMax) : CVector{0.0f, 0.0f, 0.0f};
    // Without a part or with bad numbers there is nothing sound to fly or draw.
    if (part == nullptr || !isFinite(position) || !isFinite(angles) || !isFinite(velocity) || !isFinite(boxMin) ||
        !isFinite(boxMax)) {
        return;
    }
    CChunk& chunk = *takeChunk();
    const CVector centre = (boxMin + boxMax) * 0.5f;
    // Keeps the box relative to its own centre: an axis from 2 to 6 has centre 4 and is stored as
    // -2 to 2.
    chunk.localMin = boxMin - centre;
    chunk.localMax = boxMax - centre;
    // The entry may have flown another way before: a chunk always sweeps its path.
    chunk.collisionMode = kParticleSwept;
    chunk.spawn(position, &velocity, kChunkLife);
    chunk.chunkRoom = gPortalSet.findRoom(position + centre);
    chunk.angles = angles;
    chunk.model = part;
    chunk.centreOffset = centre;
    chunk.spin.x = randomFloat(-4.0f * kPi, 4.0f * kPi);
    chunk.spin.y = randomFloat(-4.0f * kPi, 4.0f * kPi);
    chunk.spin.z = randomFloat(-4.0f * kPi, 4.0f * kPi);
    chunk.trailTimer = 0.0f;
    chunk.restTime = 0.0f;
    chunk.trailType = trailType;
    chunk.trailSize = trailSize;
    chunk.smokeFlag = smokeFlag;
    chunk.trailColour = trailColour;
    chunk.lastPosition = position + centre;
    chunk.alive = 1;
    // A 6 x 6 x 2 box has a diagonal of about 8.7 and gets a timer; a 5 x 5 x 3 box, about 7.7,
    // stays.
    chunk.removalTimer = (boxMax - boxMin).length() > kLargeChunkDiagonal ? randomFloat(3.0f, 6.0f) : kNoRemoval;
    // Chunks made together refresh their lights on different frames.
    chunk.lightCounter = randomNumber() & 15;
    // Comes last because the lookup reads the position, model and room set above.
    chunk.findLights();
}

void CChunk::findLights() {
    lights = {};
    if (gSet != nullptr && model != nullptr) {
        // The search radius is the distance from the model's origin to the box's upper corner: (3,
        // 4, 0) gives 5.
        gSet->findLightsNear(lights, position, boxCorner(model->boundsMax).length(), chunkRoom);
    }
}

void CChunk::update() {
    const float dt = particleFrameStep();
    if (!moving) {
        life = 0.0f;
        if (removalTimer != kNoRemoval) {
            alive = 0;
        }
        return;
    }
    angles = angles + spin * dt;
    const CVector trailVelocity{0.8f * velocity.x, 1.6f * velocity.y, 0.8f * velocity.z};
    if (removalTimer > 0.0f) {
        removalTimer -= dt;
        if (removalTimer < 0.0f) {
            moving = false;
            // Zero differs from kNoRemoval, so the next update() finds the chunk stopped and
            // clears alive.
            removalTimer = 0.0f;
        }
    }
    trailTimer -= dt;
    if (trailTimer < 0.0f) {
        const CVector still{0.0f, 0.0f, 0.0f};
        if (smokeFlag != 0) {
            // For type 10 the reverse flag plays the flame from its last frame down. Its drawn
            // size follows the frame, so a chunk at speed 10 or more leaves flames that shrink, a
            // slower one flames that grow.
            const int32_t reverse = velocity.length() >= 10.0f ? 1 : 0;
            gFire->createDebris(&position, &still, 10, trailSize * 0.1f, 0, 3.0f, 0xFFFFFFFFu, 1.0f, reverse);
        }
        if (trailType != kNoDebris && randomChance(0.15f)) {
            CVector scatter;
            randomOctantVector(scatter);
            const CVector from = position - centreOffset + scatter;
            gFire->createDebris(&from, &trailVelocity, trailType, trailSize * 0.55f, 0, 3.0f, trailColour, 1.0f, 0);
        }
        trailTimer = randomFloat(0.05f, 0.1f);
    }
    CBraskParticle::update();
    chunkRoom = gPortalSet.findRoom(position);
    // Wraps from 15 to 0, so the lights are looked up on every 16th moving update.
    lightCounter = (lightCounter + 1) & 15;
    if (lightCounter == 0) {
        findLights();
    }
}

bool CChunk::onHit(const CVector&) {
    const float dt = particleFrameStep();
    if ((position - lastPosition).length() < kRestDistance) {
        restTime += dt;
        // At a step of 1/60 s the factor is 0.0125, so one slow contact nearly ends the spin.
        spin = spin * (dt * 0.75f);
        // A large chunk whose timer still runs may not settle here; -1 passes the test, so small
        // ones can.
        if (restTime > kRestSeconds && removalTimer <= 0.0f) {
            moving = false;
        }
    } else {
        restTime = 0.0f;
    }
    lastPosition = position;
    velocity = velocity * 0.5f;
    return false;
}

void CChunk::render() {
    if (!gPortalSet.isRoomVisible(chunkRoom) || model == nullptr) {
        return;
    }
    const CVector origin{0.0f, 0.0f, 0.0f};
    CMini3D::setModelPosition(position);
    const float radius = localMax.length();
    if (CMini3D::projectRadius(radius, nullptr) >= kMinPixels && CMini3D::isSphereVisibleFogged(origin, radius) != 0) {
        if (gSet != nullptr) {
            gSet->applyLights(lights, position);
        }
        CMini3D::pushTransformAngles(angles, origin);
        if (CMini3D::clipBox(localMin, localMax) != 0) {
            // Applied inside the rotation, this moves the box centre to the origin, so the mesh
            // turns about its middle and not about the model's origin. The clip test above needs
            // no such shift, as its box is already centred.
            CMini3D::pushTranslation(centreOffset * -1.0f);
            if (gSet != nullptr) {
                gSet->renderMesh(model);
            }
            CMini3D::popTranslation();
        }
        CMini3D::popMatrix();
    }
    CMini3D::enableClipping();
}

void CFire::dropChunksOnHiddenFaces() {
    for (int32_t i = 0; i < chunkCount; ++i) {
        CChunk& chunk = chunks[i];
        if (chunk.alive != 0 && gPortalSet.isPartHidden(chunk.room, chunk.part)) {
            // The chunk starts again from where it is, with no launch velocity and a fresh life of
            // ten seconds.
            chunk.spawn(chunk.position, nullptr, kDropLife);
        }
    }
}
