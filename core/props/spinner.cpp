// Spinners: models turning about an axis, with a loop sound and a turning spot light.
#include "core/props/spinner.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/game/sound.h"
#include "core/props/modelBox.h"
#include "core/props/propProperties.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "sound/SfxOptions.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/xform.h"

#include <algorithm>
#include <cmath>

// Turns a model about an axis while its condition holds, and draws, sounds and lights it to match.
// Each process call advances the angle, rebuilds the orientation from baseAngles and that angle,
// updates the offset to any parent, keeps the loop sound going and finally casts the light from
// the new orientation. Setup must run first, because it makes the current orientation the base.
// Drawing goes through drawMesh from either pass, using the model's first mesh.
SActorType CSpinner::actorType;
int32_t CSpinner::loadedVersion = CSpinner::kVersion;

namespace {

const SActorTypeRegistrar registerSpinner(CSpinner::actorType, "CSpinner", newActorOfClass<CSpinner>,
                                          &CSpinner::loadedVersion, CSpinner::kVersion, &CBraskActor::actorType,
                                          sizeof(CSpinner));

// The angle is folded back into the base orientation beyond this, so it never grows large.
constexpr float kRebaseAngle = kPi / 4.0f;

// The unit vector along v; the zero vector, and one that is not a number, give straight up.
CVector unitOrUp(const CVector& v) {
    // Zero and infinite lengths cannot be scaled to one, so they take the fallback. For (3, 0, 4)
    // the largest part is 4, the scaled vector is (0.75, 0, 1) with length 1.25, and the result is
    // (0.6, 0, 0.8).
    const float largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(largest > 0.0f) || !std::isfinite(largest)) {
        return CVector{0.0f, 1.0f, 0.0f};
    }
    // Scaled first so that the squares cannot overflow.
    const CVector scaled = v * (1.0f / largest);
    return scaled * (1.0f / scaled.length());
}

// The angles of the orientation turned by the angle about the world axis.
CVector turnedAngles(const CVector& from, const float turn, const CVector& axis) {
    const SQuat q = quatMultiply(quatFromAngles(from), quatFromAxisAngle(turn, axis));
    CVector out;
    quatToAngles(out, q);
    return out;
}

// The old format's three turn rates as an axis, its frame and a rate.
void convertRateVector(const CVector& rates, CVector& axis, int32_t& type, float& rate) {
    const float x = std::fabs(rates.x);
    const float y = std::fabs(rates.y);
    const float z = std::fabs(rates.z);
    // Only the strongest rate survives; the other two are dropped. Rates of (3, 0, -5) become the
    // spinner's own z axis at -5. Equal x and z rates above y go to z, and three zeros end in the
    // last branch with a rate of zero.
    if (x > y && x > z) {
        axis = CVector{1.0f, 0.0f, 0.0f};
        type = kSpinAxisOwn;
        rate = rates.x;
    } else if (z > y) {
        axis = CVector{0.0f, 0.0f, 1.0f};
        type = kSpinAxisOwn;
        rate = rates.z;
    } else {
        axis = CVector{0.0f, 1.0f, 0.0f};
        // Unlike x and z, a y rate turns about the world's vertical axis, even when the spinner is
        // tilted.
        type = kSpinAxisWorld;
        rate = rates.y;
    }
}

}  // namespace

CSpinner::CSpinner() {
    model.setName("question.smf");
}

void CSpinner::setup() {
    CBraskActor::setup();
    // The model is loaded before its first mesh is asked for the box.
    model.preCache();
    setBoxFromMesh(*this, firstMesh());
    axisOfRotation = unitOrUp(axisOfRotation);
    if (emitLight != 0) {
        selectTexture(&spotTexture, 0);
    }
    // Angle and base are reset together, since the orientation is always the base turned by the
    // angle.
    angle = 0.0f;
    baseAngles = angles;
}

void CSpinner::process(const float step) {
    // A rate of zero skips the condition test and counts as not turning, so the loop sound stops
    // too.
    const bool turning = rpm != 0.0f && gEventList->testCondition(rotateItCondition);
    if (!turning) {
        if (loopSoundHandle != 0) {
            gSound.stop(loopSoundHandle);
            // Clearing the handle makes the stop happen once and lets keepLoopSoundPlaying start a
            // new sound when turning resumes.
            loopSoundHandle = 0;
        }
    } else {
        turn(step);
        // Its parent takes the turned pose; the spinner keeps its place among the parent's children.
        if (parent != nullptr) {
            setAttachOffset(parent, this);
        }
        keepLoopSoundPlaying();
    }
    CBraskActor::process(step);
    // The light does not depend on turning: a spinner at rest still casts it each frame.
    if (emitLight != 0) {
        castSpotLight();
    }
}

CVector CSpinner::worldAxis() const {
    CVector axis = axisOfRotation;
    switch (axisOfRotationType) {
    case kSpinAxisWorld:
        break;
    case kSpinAxisOwn:
        rotation.transform(axis, axisOfRotation);
        break;
    case kSpinAxisParent:
        // Without a parent the axis is used as it stands, as if given in world axes.
        if (parent != nullptr) {
            parent->rotation.transform(axis, axisOfRotation);
        }
        break;
    default:
        FATAL_ERROR("Bogus axis of rotation type");
    }
    return axis;
}

void CSpinner::turn(const float step) {
    // The axis is worked out anew each step because the spinner or its parent may have turned
    // since the last one.
    const CVector axis = unitOrUp(worldAxis());
    angle += rpm * step * kRpmToRadians;
    // The orientation is built from the base and the total angle rather than from the last frame's
    // angles, so rounding does not build up from step to step.
    setPositionAndOrientation(position, turnedAngles(baseAngles, angle, axis));
    // The base takes over whole eighths of a turn, so the orientation does not jump and the rate
    // stays exact.
    if (angle > kRebaseAngle || angle < -kRebaseAngle) {
        // Truncation works towards zero, so both directions keep their sign. An angle of 0.80
        // gives an excess of 0.785 and leaves 0.015; -1.70 gives -1.571 and leaves -0.129.
        const float excess = std::trunc(angle / kRebaseAngle) * kRebaseAngle;
        angle -= excess;
        // The base must take over exactly what the angle lost, about the same axis. The remainder
        // by a full turn changes no orientation but keeps the value small after a very large step.
        baseAngles = turnedAngles(baseAngles, std::fmod(excess, kTwoPi), axis);
    }
}

void CSpinner::keepLoopSoundPlaying() {
    // This runs on each turning step, so a sound that has ended is started again here.
    if (loopWavName[0] == '\0' || gSound.isPlaying(loopSoundHandle)) {
        return;
    }
    // The push and pop confine the random start position to this one sound. Spinners sharing a
    // wave thus do not all play in step.
    pushSfxOptions();
    setNextSfxPlaybackPos(randomFloat(0.0f, 1.0f), SFX_POS_FRACTION);
    loopSoundHandle = playSoundFollow(loopWavName);
    popSfxOptions();
}

void CSpinner::castSpotLight() {
    CVector direction;
    rotation.transform(direction, spotDir);
    CVector lightAngles;
    directionToAngles(lightAngles, direction);
    gSet->addSpotLight(position, lightAngles, spotFOV, &spotTexture, 1, this);
}

bool CSpinner::hitTest(CCollisionInfo& query) {
    if (collisionFlag == 0) {
        return false;
    }
    if (!hitTestBox(query)) {
        return false;
    }
    // The ground type is written only on a hit, so a miss leaves that field of the query as
    // hitTestBox left it.
    query.hitGroundType = groundType;
    return true;
}

CSimpleModel* CSpinner::firstMesh() {
    return firstModelMesh(model);
}

CSimpleModel* CSpinner::drawableMesh() {
    CSimpleModel* const mesh = firstMesh();
    if (mesh == nullptr || mesh->vertexCount < 3 || mesh->faceCount < 1) {
        return nullptr;
    }
    return mesh;
}

int32_t CSpinner::drawMesh(const bool setAlpha) {
    // The box is in the spinner's frame, so the matrix must be in place before the view test as
    // well as for the mesh.
    pushModelMatrix();
    if (setAlpha) {
        CMini3D::setAlpha(1.0f);
    }
    const bool visible = gSet->isBoxVisible(box);
    CSimpleModel* const mesh = drawableMesh();
    if (visible && mesh != nullptr) {
        gSet->renderMesh(mesh);
    }
    popModelMatrix();
    // The result reports the box's visibility even when there was no mesh to draw.
    return visible ? 1 : 0;
}

int32_t CSpinner::render() {
    const bool intoTexture = gSet->isRenderingToTexture() != 0;
    // A transparent spinner leaves the normal view to renderSecondPass. When rendering into a
    // texture this test is skipped, and plotInShadowFlag alone decides.
    if (!intoTexture && renderSecond != 0) {
        return 0;
    }
    if (intoTexture && plotInShadowFlag == 0) {
        return 0;
    }
    return drawMesh(false);
}

int32_t CSpinner::renderSecondPass() {
    return drawMesh(true);
}

void CSpinner::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CSpinner class version", "CSpinner");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    if (version >= 3) {
        propertyVector(&axisOfRotation, "axisOfRotation");
        propertyInt(&axisOfRotationType, "axisOfRotationType");
        propertyFloat(&rpm, "rpm");
    } else {
        // Before version 3 the property "rpm" held three rates, so it is read into a local vector
        // and checked before being reduced to an axis and one rate.
        CVector rates = {0.0f, 0.0f, 0.0f};
        propertyVector(&rates, "rpm");
        requireFiniteVector(rates, "rpm");
        convertRateVector(rates, axisOfRotation, axisOfRotationType, rpm);
    }
    propertyString(loopWavName, sizeof(loopWavName), "loopWavName");
    propertyInt(&groundType, "groundType");
    propertyInt(&plotInShadowFlag, "plotInShadowFlag");
    propertyInt(&collisionFlag, "collisionFlag");
    propertyInt(&renderSecond, "isTransparent");
    propertyString(rotateItCondition, sizeof(rotateItCondition), "rotateItCondition");
    // Version 1 data has no light properties, so the defaults stay and emitLight remains off.
    if (version >= 2) {
        propertyInt(&emitLight, "emitLight");
        propertyTextureName(&spotTexture, "spotTex");
        propertyVector(&spotDir, "spotDir");
        propertyFloat(&spotFOV, "spotFOV");
    }
    if (propertyLoading()) {
        requireFiniteVector(axisOfRotation, "axisOfRotation");
        requireFiniteFloat(rpm, "rpm");
        requireFiniteVector(spotDir, "spotDir");
        requireFiniteFloat(spotFOV, "spotFOV");
    }
}
