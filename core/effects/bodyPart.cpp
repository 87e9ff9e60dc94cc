// Body parts: the pool of severed pieces, launching them, their flight, blood and drawing.
#include "core/effects/bodyPart.h"

#include "core/anim/CDeformableModelInstance.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "support/CMatrix.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

// A piece goes through its calls in a fixed order: spawnBodyPart hands out an entry, dismemberFrom
// gives it a model and parts, launch throws it, then updateBodyParts and renderBodyParts run it
// each frame. Until dismemberFrom has set a model, launch, step and render leave the entry alone.
SBodyPartPool gBodyPartPool;

namespace {

FBodyPartSpawner gBodyPartSpawner = nullptr;
FBodyPartBlast gBodyPartBlast = nullptr;
// A skeleton with more bones than a piece keeps is reported once.
bool gReportedLargeSkeleton = false;

// In turns, 5 pi radians per second is 2.5 a second about x and z, and 9 pi is 4.5 about y.
constexpr float kSpinXZ = 5.0f * kPi;
constexpr float kSpinY = 9.0f * kPi;
constexpr float kBlastSpeedLow = 10.5f;
constexpr float kBlastSpeedHigh = 12.5f;
constexpr float kBlastLiftLow = 20.0f;
constexpr float kBlastLiftHigh = 25.0f;
constexpr float kVolumePerImpact = 0.015625f;
constexpr float kVolumeBase = 0.2f;

// Only pieces of blood type 1 obey the game's flag, and without a game nothing is hidden.
bool dorvelHides(const int32_t bloodType) {
    return bloodType == 1 && gGame != nullptr && gGame->dorvelFlag != 0;
}

// The surface whose sound an impact on the ground type makes; GROUND_NONE: no sound.
int32_t impactSoundType(const int32_t groundType) {
    switch (groundType) {
        case GROUND_DEFAULT:
        case GROUND_CONCRETE:
        case GROUND_BRICK:
            return GROUND_CONCRETE;
        case GROUND_DIRT:
        case GROUND_GRASS:
        case GROUND_LEAVES:
        case GROUND_SNOW:
            return GROUND_DIRT;
        case GROUND_METAL:
            return GROUND_METAL;
        case GROUND_WOOD:
        case GROUND_CARPET:
            return GROUND_WOOD;
        case GROUND_MARBLE:
            return GROUND_MARBLE;
        case GROUND_MUD:
        case GROUND_BLOOD:
        case GROUND_FLESH:
            return GROUND_MUD;
        case GROUND_GRAVEL:
            return GROUND_GRAVEL;
        // Ground types not listed above, such as water and glass, stay silent.
        default:
            return GROUND_NONE;
    }
}

// The used entries in pool order, grouped by model (exchange sort on the model's address).
void rebuildDrawList() {
    SBodyPartPool& pool = gBodyPartPool;
    for (int32_t i = 0; i < pool.usedCount; ++i) {
        pool.drawList[i] = &pool.entries[i];
    }
    for (int32_t i = 0; i < pool.usedCount; ++i) {
        for (int32_t j = i + 1; j < pool.usedCount; ++j) {
            // The addresses are compared as integers because the order of unrelated pointers is
            // not defined by the language. A full pool of 50 costs 1225 comparisons, paid on each
            // spawn rather than each frame.
            const auto a = reinterpret_cast<uintptr_t>(pool.drawList[i]->model);
            const auto b = reinterpret_cast<uintptr_t>(pool.drawList[j]->model);
            if (b < a) {
                std::swap(pool.drawList[i], pool.drawList[j]);
            }
        }
    }
}

}  // namespace

// ---- the piece ----

CBodyPart::CBodyPart() {
    clear();
}

// A sound still following the piece keeps its last place rather than this storage.
CBodyPart::~CBodyPart() {
    clearCollision();
}

// Runs at construction, on each reuse of an entry and on a pool reset. A field added to the class
// needs its default restored here, or a recycled entry starts with the last piece's value.
void CBodyPart::clear() {
    clearCollision();
    position.set(0.0f, 0.0f, 0.0f);
    velocity.set(0.0f, 0.0f, 0.0f);
    acceleration.set(0.0f, 0.0f, 0.0f);
    orientation.set(0.0f, 0.0f, 0.0f);
    launchVelocity.set(0.0f, 0.0f, 0.0f);
    spin.set(0.0f, 0.0f, 0.0f);
    moving = false;
    model = nullptr;
    std::fill(std::begin(partFlags), std::end(partFlags), uint8_t{0});
    // The old matrices stay in storage; a count of 0 is what marks them as unused.
    boneCount = 0;
    bloodType = 0;
    bounds.min.set(-1.0f, -1.0f, -1.0f);
    bounds.max.set(1.0f, 1.0f, 1.0f);
    restTime = 0.0f;
    lastHitPosition.set(0.0f, 0.0f, 0.0f);
    currentRoom = -1;
    lights = {};
}

bool CBodyPart::isShown() const {
    return model != nullptr && !dorvelHides(bloodType);
}

void CBodyPart::attachSound(CBodyPart* const bodyPart, const int32_t handle) {
    if (bodyPart != nullptr) {
        // The qualified name reaches the base's version, which the static function of the same
        // name hides.
        bodyPart->CBraskParticle::attachSound(handle);
    }
}

void CBodyPart::dismemberFrom(CBodyPart* const bodyPart, CDeformableModelInstance* const instance, const int32_t part) {
    // A part whose status is already 0 was taken or hidden before, so it cannot be severed twice.
    if (bodyPart == nullptr || instance == nullptr || !instance->hasModel() || !instance->getPartStatus(part)) {
        return;
    }
    instance->setPartStatus(part, 0);
    CDeformableModel* const source = instance->getModelPtr();
    // The first part fixes the piece's model and pose. Later parts of the same model only add
    // their flag and hang on the matrices copied at the first cut.
    if (bodyPart->model == nullptr) {
        bodyPart->model = source;
        std::fill(std::begin(bodyPart->partFlags), std::end(bodyPart->partFlags), uint8_t{0});
        // The matrices must be brought up to date before the copy, or the piece would show an
        // older pose than the body it leaves.
        instance->updateBoneMatrices();
        const int32_t skeletonBones = source->getSkeletonPtr()->boneCount;
        if (skeletonBones > kBodyPartBones && !gReportedLargeSkeleton) {
            gReportedLargeSkeleton = true;
            debugPrintf("BODYPART WARNING: model '%s' has %d bones; body parts keep only the first %d\n", source->name,
                        skeletonBones, kBodyPartBones);
        }
        // The instance's matrices were sized at its binding; never read past them.
        const int32_t count = std::max(0, std::min({skeletonBones, instance->boneCount, kBodyPartBones}));
        for (int32_t i = 0; i < count; ++i) {
            bodyPart->boneMatrices[i] = instance->boneMatrices[i];
        }
        // computeBounds and render compare this count with the skeleton's size before they let the
        // model read the matrices.
        bodyPart->boneCount = count;
    } else if (bodyPart->model != source) {
        debugPrintf("BODYPART WARNING: Tried to dismember from model '%s',\n  but body part was already setup with model "
                    "'%s'\n",
                    source->name, bodyPart->model->name);
        return;
    }
    bodyPart->partFlags[part] = 1;
}

void CBodyPart::computeBounds() {
    // Without every bone of the skeleton the parts cannot be placed: the default box.
    if (model == nullptr || model->getSkeletonPtr()->boneCount > boneCount) {
        bounds.min.set(-1.0f, -1.0f, -1.0f);
        bounds.max.set(1.0f, 1.0f, 1.0f);
        return;
    }
    model->computeBounds(bounds, boneMatrices, partFlags);
}

void CBodyPart::shiftModel(const CVector& offset) {
    // Column 3 of each matrix holds its translation, so this moves the parts without turning them.
    for (int32_t i = 0; i < boneCount; ++i) {
        boneMatrices[i].m[0][3] += offset.x;
        boneMatrices[i].m[1][3] += offset.y;
        boneMatrices[i].m[2][3] += offset.z;
    }
    // The offset is in the piece's frame, so it is turned into world axes before it is taken off
    // the position. The parts then stay where they were seen while the origin moves: unrotated, an
    // offset of -2 on x moves the bones by -2 and the position by +2.
    CMatrix turn;
    turn.setAngles(orientation);
    CVector moved;
    turn.transform(moved, offset);
    position = position - moved;
    // The old box no longer fits the shifted matrices.
    computeBounds();
}

// Picks a random tumble, in either direction about each axis; nothing is rendered here.
void CBodyPart::drawSpin() {
    spin.x = randomFloat(-kSpinXZ, kSpinXZ);
    spin.y = randomFloat(-kSpinY, kSpinY);
    spin.z = randomFloat(-kSpinXZ, kSpinXZ);
}

void CBodyPart::fly(const CVector* const launch, const float seconds) {
    // The base's spawn lets go of an attached sound; a severed head goes on speaking.
    const int32_t handle = soundHandle;
    // Zeroed before the spawn so that it finds no sound to let go of; the handle is attached again
    // afterwards.
    soundHandle = 0;
    const CVector from = position;
    spawn(from, launch, seconds);
    if (handle != 0) {
        CBraskParticle::attachSound(handle);
    }
}

void CBodyPart::launch(CBodyPart* const bodyPart) {
    if (bodyPart == nullptr || bodyPart->model == nullptr) {
        return;
    }
    CBodyPart& piece = *bodyPart;
    piece.computeBounds();
    // Moving the parts by minus the box's centre puts the origin in their middle, so the piece
    // tumbles about itself: a box from 2 to 6 on an axis shifts by -4 and becomes -2 to 2. The
    // bounds must be computed first.
    piece.shiftModel((piece.bounds.min + piece.bounds.max) * -0.5f);
    const CVector throwVelocity = piece.launchVelocity;
    piece.fly(&throwVelocity, kBodyPartLife);
    piece.drawSpin();
    // onHit measures from here, so a first hit less than 1 unit from the launch already counts
    // towards coming to rest.
    piece.lastHitPosition = piece.position;
    piece.currentRoom = gPortalSet.findRoom(piece.position);
    piece.lights = {};
    piece.lights.lightCount = -1;
}

void CBodyPart::dripBlood() {
    if (gGore != nullptr) {
        const CVector still{0.0f, 0.0f, 0.0f};
        gGore->spawnBloodParticle(position, &still, bloodType);
    }
}

void CBodyPart::step(const float dt) {
    if (!isShown()) {
        return;
    }
    // A piece at rest or out of life stays where it lies and is still drawn; only a hidden face
    // under it, or a blast, sets it flying again.
    if (life <= 0.0f || !moving) {
        // The face it lies on was switched off: it falls.
        if (room >= 0 && part >= 0 && gPortalSet.isPartHidden(room, part)) {
            const CVector still{0.0f, 0.0f, 0.0f};
            fly(&still, kBodyPartDropLife);
        }
        return;
    }
    update();
    orientation = orientation + spin * dt;
    // The spin loses the fraction dt of itself each step, so a step of 0.02 s keeps 98 percent.
    spin = spin * (1.0f - dt);
    // The chance is rolled once per step, not per second: at 50 steps a second a fast piece drips
    // about four times a second.
    if (velocity.length() > 1.0f && randomChance(kBodyPartBloodChance)) {
        dripBlood();
    }
    currentRoom = gPortalSet.findRoom(position);
}

// Tells a real bounce from settling by the distance since the last hit. A hit at least 1 unit away
// resets the rest time and may thud; nearer hits add frame time until the piece stops.
bool CBodyPart::onHit(const CVector&) {
    const float d = (position - lastHitPosition).length();
    if (d >= kBodyPartRestDistance) {
        restTime = 0.0f;
        if (bloodType == 1) {
            const CVector size = bounds.max - bounds.min;
            // Impact is the box's volume times the speed. A 1 by 2 by 2 box at speed 10 gives 40,
            // above the quiet limit of 20, and plays at 40 / 64 + 0.2 = 0.825. The volume reaches
            // its cap of 1.5 at an impact of 83.2.
            const float impact = size.x * size.y * size.z * velocity.length();
            const int32_t soundType = impactSoundType(hitGroundType);
            if (impact > kBodyPartQuietImpact && soundType != GROUND_NONE) {
                const float volume = std::min(impact * kVolumePerImpact + kVolumeBase, kBodyPartMaxVolume);
                SBodyPartPool& pool = gBodyPartPool;
                // The cursor moves before use and wraps from 3 to 0, so it lands on the slot
                // filled four impact sounds ago.
                pool.soundCursor = (pool.soundCursor + 1) % kBodyPartSoundRing;
                int32_t& slot = pool.soundHandles[pool.soundCursor];
                if (slot != 0) {
                    gSound.stop(slot);
                }
                char sound[64];
                std::snprintf(sound, sizeof sound, "bodypart-%s.wav @ %f", groundTypeSoundCode(soundType), volume);
                slot = gSound.playAt(this, sound, position);
            }
        }
    } else {
        restTime += particleFrameStep();
        // Halving on each near hit damps the tumble quickly: three of them leave an eighth.
        spin = spin * 0.5f;
        if (restTime > kBodyPartRestSeconds) {
            moving = false;
        }
    }
    // Updated on near hits too, so a piece creeping along by less than 1 unit per hit still comes
    // to rest.
    lastHitPosition = position;
    return false;
}

void CBodyPart::render() {
    if (!isShown() || !gPortalSet.isRoomVisible(currentRoom) || gSet == nullptr) {
        return;
    }
    const CVector origin{0.0f, 0.0f, 0.0f};
    CMini3D::setModelPosition(position);
    // launch centred the box on the origin, so the distance to its far corner encloses it: half
    // sizes of 1, 2 and 2 give a radius of 3.
    const float radius = bounds.max.length();
    if (CMini3D::isSphereVisibleFogged(origin, radius) == 0 ||
        CMini3D::projectRadius(radius, nullptr) < kBodyPartMinPixels) {
        return;
    }
    gSet->applyLights(lights, position);
    // The early returns end above this push; one added below would skip the matching popMatrix.
    CMini3D::pushTransformAngles(orientation, origin);
    // A skeleton larger than the copies would be drawn with matrices the piece does not hold.
    if (gSet->isBoxVisible(bounds) && model->getSkeletonPtr()->boneCount <= boneCount) {
        // A living piece gathers its lights again on each draw because it moves; once its life is
        // over it keeps the last list.
        if (!lightsGathered() || life > 0.0f) {
            gSet->findLightsNear(lights, position, (bounds.max - bounds.min).length(), currentRoom);
        }
        model->renderParts(0, boneMatrices, partFlags);
    }
    CMini3D::popMatrix();
    CMini3D::enableClipping();
}

void CBodyPart::blastFrom(const CVector& toPoint) {
    const float speed = randomFloat(kBlastSpeedLow, kBlastSpeedHigh);
    drawSpin();
    restTime = 0.0f;
    // The push is horizontal only and the lift is drawn separately. With toPoint (3, 5, 4) and
    // speed 11 the flat length is 5, so x becomes -6.6 and z -8.8.
    CVector away{-toPoint.x, 0.0f, -toPoint.z};
    const float flat = away.length();
    // A blast straight above or below gives no horizontal direction; the test avoids a division by
    // zero and the piece goes straight up.
    away = flat > 0.0f ? away * (speed / flat) : CVector{0.0f, 0.0f, 0.0f};
    away.y = randomFloat(kBlastLiftLow, kBlastLiftHigh);
    // The new flight has a full life, so pieces already at rest are thrown again.
    fly(&away, kBodyPartLife);
    lastHitPosition = position;
}

// ---- the pool ----

void setBodyPartSpawner(const FBodyPartSpawner spawner) {
    gBodyPartSpawner = spawner;
}

void setBodyPartBlast(const FBodyPartBlast blast) {
    gBodyPartBlast = blast;
}

CBodyPart* spawnBodyPart(const CVector& position, const CVector& orientation, const CVector* const velocity,
                         CBraskActor* const owner, const int32_t bloodType) {
    if (gBodyPartSpawner != nullptr) {
        return gBodyPartSpawner(position, orientation, velocity, owner, bloodType);
    }
    SBodyPartPool& pool = gBodyPartPool;
    CBodyPart* piece = nullptr;
    // Entries fill from the front. Once all are in use a random one is recycled, which may cut
    // short a piece still in flight.
    if (pool.usedCount < kMaxBodyParts) {
        piece = &pool.entries[pool.usedCount++];
    } else {
        piece = &pool.entries[randomNumber() % pool.usedCount];
    }
    piece->clear();
    piece->position = position;
    piece->orientation = orientation;
    if (velocity != nullptr) {
        piece->launchVelocity = *velocity;
        const float speed = velocity->length();
        // Slow throws keep their direction: a speed of 1.5 is doubled to 3. A zero velocity has no
        // direction to scale and stays zero.
        if (speed > 0.0f && speed < kBodyPartMinSpeed) {
            piece->launchVelocity = *velocity * (kBodyPartMinSpeed / speed);
        }
    } else {
        // The elevation lies between 45 and 90 degrees and the total speed is 10 at any angle: at
        // 60 degrees, about 8.66 goes up and 5 sideways.
        const float elevation = randomFloat(kPi / 4.0f, kPi / 2.0f);
        const float heading = randomFloat(0.0f, kTwoPi);
        piece->launchVelocity.set(std::cos(elevation) * std::cos(heading) * kBodyPartLaunchSpeed,
                                  std::sin(elevation) * kBodyPartLaunchSpeed,
                                  std::cos(elevation) * std::sin(heading) * kBodyPartLaunchSpeed);
    }
    piece->bloodType = bloodType;
    // renderBodyParts reads the first usedCount slots of the draw list, so the list must be
    // rebuilt whenever the count grows.
    rebuildDrawList();
    return piece;
}

void resetBodyParts() {
    SBodyPartPool& pool = gBodyPartPool;
    pool.usedCount = 0;
    for (CBodyPart& piece : pool.entries) {
        piece.clear();
    }
    std::fill(std::begin(pool.drawList), std::end(pool.drawList), nullptr);
}

void updateBodyParts(const float dt) {
    SBodyPartPool& pool = gBodyPartPool;
    for (int32_t i = 0; i < pool.usedCount; ++i) {
        pool.entries[i].step(dt);
    }
}

void renderBodyParts() {
    SBodyPartPool& pool = gBodyPartPool;
    for (int32_t i = 0; i < pool.usedCount; ++i) {
        if (pool.drawList[i] != nullptr) {
            pool.drawList[i]->render();
        }
    }
}

void blastBodyParts(const CVector& centre, const float radius) {
    if (gBodyPartBlast != nullptr) {
        gBodyPartBlast(centre, radius);
        return;
    }
    SBodyPartPool& pool = gBodyPartPool;
    for (int32_t i = 0; i < pool.usedCount; ++i) {
        CBodyPart& piece = pool.entries[i];
        const CVector toPoint = centre - piece.position;
        if (toPoint.length() <= radius) {
            piece.blastFrom(toPoint);
        }
    }
}
