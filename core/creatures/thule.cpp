// The Thule priest: set-up, his gun and drawing.
#include "core/creatures/thule.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/anim/motionController.h"
#include "core/characters/gun.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "support/fatal.h"

SActorType CThule::actorType;
int32_t CThule::loadedVersion = CThule::kVersion;
const CVector CThule::modelOffset = {0.0f, 2.5f, 0.0f};
// Shared by all priests and overwritten by each set-up, so it relies on them using the same
// skeleton.
int32_t CThule::spineBone = -1;

namespace {

// Must stay below the definition of actorType: statics in one source file are initialised in
// order, and the registrar is handed that object.
const SActorTypeRegistrar registerThule(CThule::actorType, "CThule", newActorOfClass<CThule>, &CThule::loadedVersion,
                                        CThule::kVersion, &CEnemy::actorType, sizeof(CThule));

constexpr const char* kHandName = "THEHAND";

}  // namespace

CThule::CThule() {
    motion.setModelName("thule.dfm");
    pulpitModel.setName("ThulePulpit.smf");
    // Both ends start at one spot, giving a path of no length until setup looks up the way points.
    pulpitStart = position;
    pulpitEnd = position;
    // The hand count is set before the first hand is filled in.
    setCarryHandCount(1);
    std::snprintf(carryHands[0].name, sizeof(carryHands[0].name), "%s", kHandName);
    carryHands[0].bone = -1;
}

CThule::~CThule() {
    boneSim.clear();
}

void CThule::exchangeProperties() {
    // Loading checks the version that was read, while saving checks the current one; only 1 passes
    // at present.
    const int32_t v = propertyLoading() ? loadedVersion : kVersion;
    if (v < 1 || v > kVersion) {
        reportPropertyError("class version", "CThule");
    }
    CEnemy::exchangeProperties();
    propertyMotionState(&motion, "motion state");
}

CGun* CThule::heldGun() const {
    return castActor<CGun>(gun.get());
}

CCharacter* CThule::heroine() {
    return gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
}

void CThule::setup() {
    if (hasModel()) {
        motion.preCache();
    }
    pulpitModel.preCache();
    CEnemy::setup();
    updateBounds();

    // Reset first, so that a missing way point leaves the origin and not a position from an
    // earlier set-up.
    pulpitStart = CVector{0.0f, 0.0f, 0.0f};
    pulpitEnd = CVector{0.0f, 0.0f, 0.0f};
    if (CBraskActor* const start = gMission.findActor("WPPulpitStart")) {
        pulpitStart = start->position;
    } else {
        gEditorTools->warning("Can't find WPPulpitStart");
    }
    if (CBraskActor* const end = gMission.findActor("WPPulpitEnd")) {
        pulpitEnd = end->position;
    } else {
        gEditorTools->warning("Can't find WPPulpitEnd");
    }
    // Four seconds each way: takeDamage turns this into a rate of 1 / 4 = 0.25 of the path per
    // second.
    timeToEnd = kTravelTime;
    timeToStart = kTravelTime;

    // Anything else of that name (a way point, a prop) is not a gun: the priest stays unarmed.
    gun = castActor<CGun>(gMission.findActor("ThuleGun"));
    if (CGun* const g = heldGun()) {
        // The link is made on both sides, gun to priest and hand to gun; takeDamage compares the
        // hand with the gun before releasing it.
        g->carriedByActor = this;
        carryHands[0].carried = g;
    } else {
        carryHands[0].carried = nullptr;
        gEditorTools->warning("Can't find ThuleGun");
    }
    gunPosition = position;
    gunAngles = angles;

    // Emptied before loading, so a repeated set-up starts from a clear simulation.
    boneSim.clear();
    boneSim.load("thule.jug");
    boneSim.bindToModel(&motion);

    // Code that uses these part numbers tests for negative values first.
    torsoPart = motion.getModelPtr()->findPart("torso1", 1);
    head2Part = motion.getModelPtr()->findPart("head2", 1);
    spineBone = motion.getSkeletonPtr()->findBone("Bip01 Spine", 1);

    pulpitSound = 0;
    chainSound = 0;
    maxHitPoints = kHitPoints;
    hitPoints = kHitPoints;
}

void CThule::updateBounds() {
    // Works on a copy, so raising the box leaves the motion's own box unchanged.
    CBoundingBox3D bounds = *motion.getBoundingBox();
    bounds.min = bounds.min + modelOffset;
    bounds.max = bounds.max + modelOffset;
    CBoundingBox3D pulpit;
    pulpit.min = CVector{pulpitModel.boundsMin[0], pulpitModel.boundsMin[1], pulpitModel.boundsMin[2]};
    pulpit.max = CVector{pulpitModel.boundsMax[0], pulpitModel.boundsMax[1], pulpitModel.boundsMax[2]};
    bounds.addBox(pulpit);
    setBoundingBox(bounds.min, bounds.max);
}

int32_t CThule::render() {
    pushModelMatrix();
    drawnThisFrame = gSet->isBoxVisible(box) ? 1 : 0;
    if (drawnThisFrame != 0) {
        pulpitModel.render(0.0f);
        // Inside the actor's matrix the pulpit is drawn at the origin and the priest 2.5 above it.
        // This push is undone before the debug drawing, which therefore runs in the actor's
        // matrix.
        CMini3D::pushTransformAngles(CVector{0.0f, 0.0f, 0.0f}, modelOffset);
        motion.render(-1);
        CMini3D::popMatrix();
        if (motionDebugFlag != 0 && gSet->isRenderingToTexture() == 0) {
            motion.drawDebugText3D(this);
            drawTargetPoints();
        }
    }
    popModelMatrix();
    return drawnThisFrame;
}

int32_t CThule::getTargetPoints(CVector* const points) {
    // Offers no target when the torso is absent or switched off, or when the shared bone number
    // does not fit this skeleton.
    if (torsoPart < 0 || !motion.getPartStatus(torsoPart) || spineBone < 0 || spineBone >= motion.boneCount) {
        return 0;
    }
    CVector spine;
    motion.getBoneWorldMatrix(spine, spineBone);
    // The bone position lacks the pulpit's height: a spine at y 3 is reported at 5.5.
    points[0] = spine + modelOffset;
    return 1;
}
