// The nest: its tentacles, breathing, giving birth and dying.
#include "core/creatures/nest.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/anim/motionController.h"
#include "core/creatures/maraisreq.h"
#include "core/effects/bodyPart.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/xform.h"

#include <algorithm>
#include <cmath>

// Runs the life of a creature built from one model whose pieces can be thrown off. spawn calls
// setup, which finds the parts by name, links them to their parents and loads the bone simulation,
// before the base class places the actor. process then advances the motion, counts down a pending
// birth, tests the birth condition, refreshes pose, box and bones, and finally checks for death. A
// birth takes two calls of giveBirth, joined by a motion signal and birthDelay. nestParts holds
// the model part of each slot and stays at -1 until setup has run.
SActorType CNest::actorType;
int32_t CNest::loadedVersion = CNest::kVersion;

// The order must follow the slot constants: anchor at 0, final parts at 1 to 6, tentacles from 7.
// Tentacle 14 thus sits at tentSlot(14) = 7 + 14 - 1 = 20, the last entry.
const char* const CNest::kPartNames[CNest::kSlotCount] = {
    "anchor",       "final_part_01", "final_part_02", "final_part_03", "final_part_04", "final_part_05",
    "final_part_06", "tent_part_01", "tent_part_02",  "tent_part_03",  "tent_part_04",  "tent_part_05",
    "tent_part_06", "tent_part_07",  "tent_part_08",  "tent_part_09",  "tent_part_10",  "tent_part_11",
    "tent_part_12", "tent_part_13",  "tent_part_14"};

namespace {

const SActorTypeRegistrar registerNest(CNest::actorType, "CNest", newActorOfClass<CNest>, &CNest::loadedVersion,
                                       CNest::kVersion, &CEnemy::actorType, sizeof(CNest));

constexpr float kSpawnReach = 4.0f;
constexpr int32_t kBirthDebrisCount = 40;
constexpr int32_t kBirthDebrisKind = 7;
constexpr float kBirthDebrisSize = 0.4f;
constexpr float kBirthDebrisLife = 3.0f;
// Birth debris fly off in any direction at this speed.
constexpr float kBirthDebrisSpeed = 5.0f;
constexpr int32_t kFleshBlood = 1;

// The tentacles that hang from another: tent part and its parent slot.
struct STentParent {
    int32_t tent;
    int32_t parentTent;
};
// Together with kTentsOnAnchor this gives each of the 14 tentacles exactly one parent. Chains
// follow from it: 5 hangs on 6, 6 on 7, and 7 on the anchor.
constexpr STentParent kTentParents[] = {{1, 2}, {3, 4}, {5, 6}, {6, 7}, {10, 9}, {12, 13}};
constexpr int32_t kTentsOnAnchor[] = {2, 4, 7, 8, 9, 11, 13, 14};

}  // namespace

CNest::CNest() {
    std::fill(std::begin(nestParts), std::end(nestParts), -1);
    motion.setModelName("nest.dfm");
    hitPoints = 500.0f;
    maxHitPoints = 500.0f;
    radius = 4.5f;
    hullStepHeight = 1.6f;
}

CNest::~CNest() {
    boneSim.clear();
}

void CNest::exchangeProperties() {
    const int32_t v = propertyLoading() ? loadedVersion : kVersion;
    if (v < 3) {
        FATAL_ERROR("Legacy version not supported");
    }
    if (v > kVersion) {
        reportPropertyError("class version", "CNest");
    }
    CEnemy::exchangeProperties();
    propertyMotionState(&motion, "motion state");
    propertyString(birthEvent, kEventSize, "birthEvent");
}

void CNest::setup() {
    motion.preCache();
    CEnemy::setup();
    bloodType = 2;
    const CBoundingBox3D* const bounds = motion.getBoundingBox();
    setBoundingBox(bounds->min, bounds->max);
    birthBone = motion.getSkeletonPtr()->findBone("BIP_VAG_LEFT_A_01", 1);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        nestParts[slot] = motion.getModelPtr()->findPart(kPartNames[slot], 1);
    }
    // The parent -1 makes the anchor a root: severTest refuses to cut it, and the random draws of
    // a blast skip it.
    setPartParent(nestParts[kSlotAnchor], -1);
    for (int32_t i = 0; i < kFinalCount; ++i) {
        setPartParent(nestParts[kSlotFinalFirst + i], nestParts[kSlotAnchor]);
    }
    for (const int32_t tent : kTentsOnAnchor) {
        setPartParent(nestParts[tentSlot(tent)], nestParts[kSlotAnchor]);
    }
    for (const STentParent& link : kTentParents) {
        setPartParent(nestParts[tentSlot(link.tent)], nestParts[tentSlot(link.parentTent)]);
    }
    boneSim.clear();
    boneSim.load("nest.jug");
    boneSim.bindToModel(&motion);
    nestDead = 0;
    maxHitPoints = 3000.0f;
    birthDelay = 0.0f;
    hitPoints = maxHitPoints;
}

void CNest::spawn(const CVector& newPosition, const CVector& newAngles) {
    setup();
    motion.showAllParts();
    if (motion.getMotionList() != nullptr) {
        motion.setMotion(0, 0.0f);
        if (const SMotion* const first = motion.getCurrentMotion()) {
            // Without this a reused nest would still want the dying state that ended its last
            // life.
            motion.setDesiredState(first->state);
        }
    }
    CEnemy::spawn(newPosition, newAngles);
}

// Gives 0 for alive, 1 for dying and 2 for dead, read from the state of the current motion rather
// than from nestDead. An actor that is not live counts as dead, and a live one without motions as
// alive.
int32_t CNest::deathState() {
    if (createStatus != CREATE_LIVE) {
        return 2;
    }
    const SMotion* const current = hasModel() && motion.getMotionList() != nullptr ? motion.getCurrentMotion() : nullptr;
    const int32_t state = current != nullptr ? current->state : 0;
    return state == kStateDead ? 2 : state == kStateDying ? 1 : 0;
}

int32_t CNest::finalPartsLeft() const {
    int32_t left = 0;
    for (int32_t i = 0; i < kFinalCount; ++i) {
        const int32_t part = nestParts[kSlotFinalFirst + i];
        left += part >= 0 && motion.getPartStatus(part) ? 1 : 0;
    }
    return left;
}

void CNest::process(const float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        return;
    }
    if (deathState() == 2) {
        gSound.killSfx(nestLoopSound);
        return;
    }
    advanceMotion(dt);
    // The motion signal in advanceMotion sets birthDelay to a third of a second, and the same call
    // already takes its dt off. With dt = 0.1 it goes 0.233, 0.133, 0.033, then below zero, so the
    // birth comes in the fourth call.
    if (birthDelay > 0.0f) {
        birthDelay -= dt;
        if (birthDelay < 0.0f) {
            birthDelay = 0.0f;
            giveBirth(true);
        }
    }
    if (gEventList->testCondition(birthEvent)) {
        giveBirth(false);
    }
    if (!gSound.isPlaying(nestLoopSound)) {
        nestLoopSound = playSound("nest_sak.wav");
    }
    // The box is taken from the fresh pose, since birthPoint, render and getTargetPoints all work
    // from it.
    motion.updatePose();
    const CBoundingBox3D* const bounds = motion.getBoundingBox();
    setBoundingBox(bounds->min, bounds->max);
    boneSim.update(dt, &motion);
    if (finalPartsLeft() <= 1 && deathState() == 0) {
        die();
    }
}

void CNest::advanceMotion(const float dt) {
    if (!hasModel() || motion.getMotionList() == nullptr) {
        return;
    }
    motion.playFor(dt, [this](const int32_t event) {
        if (event == kBirthSignal) {
            birthDelay = kBirthDelay;
        }
    });
}

void CNest::die() {
    nestDead = 1;
    hitPoints = 0.0f;
    motion.setDesiredState(kStateDying);
    playSoundFollow("nest-die.wav @ 3");
    CVector v{randomFloat(-5.0f, 5.0f), randomFloat(-5.0f, 5.0f), randomFloat(-5.0f, 5.0f)};
    // Each tentacle after the first starts from the direction of the one before, turned within the
    // cone of 30 degrees, so the directions wander away from the random start.
    for (int32_t i = 0; i < kTentCount; ++i) {
        severSlot(kSlotTentFirst + i, v);
        CVector turned;
        v = randomDirectionInCone(turned, v, kNestCone);
    }
}

void CNest::severSlot(const int32_t slot, const CVector& velocity) {
    severModelPart(nestParts[slot], velocity);
}

// A slot the model lacks (-1) or a piece already gone is passed over, so callers may sweep whole
// ranges of slots. The piece is given its part tree before it is launched; when none could be
// spawned, the severing and the sound still go ahead.
void CNest::severModelPart(const int32_t part, const CVector& velocity) {
    if (part < 0 || part >= partCount() || !motion.getPartStatus(part)) {
        return;
    }
    CBodyPart* const piece = spawnBodyPart(position, angles, &velocity, this, kFleshBlood);
    severPartTree(piece, part);
    playHitSound("limb?.wav");
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
}

// The centre of the box, moved out along the nest's own axes. Upright, only z grows by 4; turned
// over, local y points down in the world, so adding 4 there as well puts the point below the nest.
CVector CNest::birthPoint() const {
    CVector local = (box.min + box.max) * 0.5f;
    CVector up;
    rotation.transform(up, CVector{0.0f, 1.0f, 0.0f});
    if (up.y >= 0.0f) {
        local.z += kSpawnReach;
    } else {
        local.y += kSpawnReach;
        local.z += kSpawnReach;
    }
    CVector world;
    return localToWorld(world, local);
}

void CNest::giveBirth(const bool now) {
    if (!now) {
        motion.setDesiredState(kStateBirth);
        if (!gSound.isPlaying(birthSound)) {
            birthSound = playSound("nest_birth?.wav @ 2");
        }
        return;
    }
    // The opening in the world, turned by the heading alone.
    CVector opening;
    motion.getBoneWorldMatrix(opening, birthBone);
    CVector mouth;
    localToWorld(mouth, opening);
    CVector boneAngles = angles;
    // Only the heading of the bone, carried through the nest's transform, is kept further down, so
    // the offspring starts without pitch or roll. With no bone the nest's own angles serve.
    if (const SXform* const bone = birthBone >= 0 ? motion.getBoneMatrix(birthBone) : nullptr) {
        SXform nestTransform;
        transformFromAngles(nestTransform, position, angles);
        transformToAngles(concatTransforms(*bone, nestTransform), boneAngles);
    }
    const CVector heading{0.0f, boneAngles.y, 0.0f};
    CMaraisreq::birth(birthPoint(), heading, 1);
    for (int32_t i = 0; i < kBirthDebrisCount; ++i) {
        CVector direction;
        randomDirectionInCone(direction, CVector{0.0f, 1.0f, 0.0f}, kPi);
        const CVector velocity = direction * kBirthDebrisSpeed;
        gFire->createDebris(&mouth, &velocity, kBirthDebrisKind, kBirthDebrisSize, 0, kBirthDebrisLife, 0xFFFFFFFFu,
                            1.0f, 0);
    }
}

int32_t CNest::render() {
    pushModelMatrix();
    // The box is tested with the model matrix pushed, and the pop below must run whether or not
    // anything was drawn.
    drawnThisFrame = gSet->isBoxVisible(box) ? 1 : 0;
    if (drawnThisFrame != 0) {
        motion.render(-1);
        if (motionDebugFlag != 0 && gSet->isRenderingToTexture() == 0) {
            motion.drawDebugText3D(this);
            drawTargetPoints();
        }
    }
    popModelMatrix();
    return drawnThisFrame;
}

bool CNest::hitTest(CCollisionInfo& query) {
    return nestDead == 0 && CCharacter::hitTest(query);
}

int32_t CNest::getTargetPoints(CVector* const points) {
    points[0] = (box.min + box.max) * 0.5f;
    return 1;
}
