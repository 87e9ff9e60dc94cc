// Platforms: moving scenery between two poses or along a course.
#include "core/props/platform.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/game/sound.h"
#include "core/props/propProperties.h"
#include "core/world/collision.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/water.h"
#include "engine/C3DModel.h"
#include "shape/CEditorTools.h"
#include "support/fatal.h"
#include "support/stringops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Moves a platform by a single number, param, from 0 at its start to 1 at its end. process runs a
// small state machine: events call moveTo, which picks a goal, a rate and a direction, and the
// travelling states then step param until it passes the goal. updatePosition turns param into a
// pose, from the course if one is loaded and otherwise by blending the two stored poses. setup
// loads the course and the model before it first places the platform, and findParts chooses the
// meshes that render and hitTest use.
SActorType CPlatform::actorType;
int32_t CPlatform::loadedVersion = kPlatformVersion;
// Shared by all platforms: a start event resumes in the direction of whichever platform a stop
// event halted last.
int32_t CPlatform::lastStopState = 0;

namespace {

const SActorTypeRegistrar registerPlatform(CPlatform::actorType, "CPlatform", newActorOfClass<CPlatform>,
                                           &CPlatform::loadedVersion, kPlatformVersion, &CBraskActor::actorType,
                                           sizeof(CPlatform));

// Old files list actors to attach; more than a mission can hold is a damaged count.
constexpr int32_t kMaxLegacyAttachCount = 6000;
// Platforms sort before ordinary actors in the set's update.
constexpr int32_t kPlatformUpdateOrder = 50;
// The rate of a trip whose travel time is not positive: past any goal in one frame.
constexpr float kArriveAtOnceRate = 1.0e6f;
// A platform hit this close above the water stirs it.
constexpr float kWaterStirDepth = 5.0f;
constexpr float kWaterStirAmount = 0.25f;

// These numbers are written to mission files as "state", so changing one alters what saved
// platforms do.
constexpr int32_t kStateAtStart = 0;
constexpr int32_t kStateAtEnd = 1;
constexpr int32_t kStateStopped = 2;
constexpr int32_t kStateToEnd = 3;
constexpr int32_t kStateToStart = 4;

void propertyQuat(SQuat* const q, const char* const description) {
    // The array serves both directions: it carries the current value into the exchange and brings
    // back the result, in the order w, x, y, z.
    float values[4] = {q->w, q->x, q->y, q->z};
    propertyQuaternion(values, description);
    *q = SQuat{values[0], values[1], values[2], values[3]};
}

// Values the file carries that nothing keeps any more.
void dropInt(const char* const description) {
    int32_t value = 0;
    propertyInt(&value, description);
}

}  // namespace

CPlatform::CPlatform() {
    actorValue = kPlatformUpdateOrder;
    model.setName("question.smf");
}

CPlatform::~CPlatform() {
    // The platform owns the course's memory and releases it here.
    course.freeMemory();
}

bool isPlainFileName(const char* const name) {
    // Accepts a bare name such as "lift.dat"; refuses null, an empty name, separators, a drive
    // colon and two dots in a row anywhere, so "a..b" fails too.
    return name != nullptr && name[0] != '\0' && std::strpbrk(name, "/\\:") == nullptr &&
           std::strstr(name, "..") == nullptr;
}

void CPlatform::setup() {
    CBraskActor::setup();
    if (courseFilename[0] != '\0') {
        // Mission text names the file: only a file of the data folder itself.
        if (!isPlainFileName(courseFilename)) {
            FATAL_ERROR("CPlatform::setup - %s: courseFilename \"%s\" is not a plain file name", name,
                        courseFilename);
        }
        course.load(courseFilename);
        // Set after the load, so the platform's course is open whatever the load left in the flag.
        course.closed = 0;
    }
    model.preCache();
    setBoundingBox(CVector{model.boundsMin[0], model.boundsMin[1], model.boundsMin[2]},
                   CVector{model.boundsMax[0], model.boundsMax[1], model.boundsMax[2]});
    // Needs the course to be loaded already, because its key count decides how the pose is
    // computed.
    updatePosition();
    findParts();
}

void CPlatform::findParts() {
    // -1 stands for no such mesh. The indices are reset first, so a repeated call cannot keep
    // results from another model.
    intactPart = -1;
    collisionPart = -1;
    const C3DModel* const shape = model.getModelPtr();
    if (shape == nullptr) {
        return;
    }
    if (shape->partCount == 1) {
        // A lone mesh is drawn whatever its name is; collisionPart stays -1, so hits are tested
        // against the box.
        intactPart = 0;
        return;
    }
    for (int32_t i = 0; i < shape->partCount; ++i) {
        const char* const partName = shape->partNames != nullptr ? shape->partNames[i] : nullptr;
        if (partName == nullptr) {
            continue;
        }
        if (matchWildcard("*intact*", partName, 0) != 0) {
            // The search goes on after a match, so the last matching name wins, and one mesh may
            // fill both roles.
            intactPart = i;
        }
        if (matchWildcard("*collision*", partName, 0) != 0) {
            collisionPart = i;
        }
    }
}

void CPlatform::moveTo(const float position, const float rate) {
    // NaN is tested separately because clamp would let it through.
    goalParam = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    currentMovementRate = rate;
    // A goal equal to param leaves the state unchanged, though the start sound is still played.
    if (goalParam > param) {
        state = kStateToEnd;
    } else if (goalParam < param) {
        state = kStateToStart;
    }
    if (startSound[0] != '\0') {
        playSoundFollow(startSound);
    }
}

float CPlatform::travelRate(const float travelTime) {
    if (travelTime > 0.0f && std::isfinite(travelTime)) {
        // The rate is the share of the whole way per second: 4 seconds give 0.25.
        return 1.0f / travelTime;
    }
    // The flag keeps the warning from being repeated on later trips.
    if (!travelTimeWarned) {
        travelTimeWarned = true;
        propWarning("CPlatform %s: travel time %g, arriving at once", name, static_cast<double>(travelTime));
    }
    // At a step of 0.02 seconds this moves param by 20000, which the arrival test pulls back to
    // the goal. A finite rate also keeps a step of zero from producing NaN.
    return kArriveAtOnceRate;
}

void CPlatform::process(const float step) {
    // A one-shot platform that has finished its trip takes no more part in updates; its last pose
    // and the end of its travel sound were handled in the frame of arrival.
    if (oneShot >= 2) {
        return;
    }
    switch (state) {
    case kStateAtStart:
        if (gEventList->testCondition(toEndEvent)) {
            moveTo(1.0f, travelRate(travelTimeToEnd));
        }
        // Pins param for this frame even if a trip was just begun, so travel starts from exactly 0
        // in the next frame.
        param = 0.0f;
        break;
    case kStateAtEnd:
        if (gEventList->testCondition(toStartEvent)) {
            moveTo(0.0f, travelRate(travelTimeToStart));
        }
        param = 1.0f;
        break;
    case kStateStopped:
        if (gEventList->testCondition(startEvent)) {
            // Resumes the way the platform stopped last was going.
            if (lastStopState == kStateToEnd) {
                moveTo(1.0f, travelRate(travelTimeToEnd));
            } else if (lastStopState == kStateToStart) {
                moveTo(0.0f, travelRate(travelTimeToStart));
            } else if (gEditorTools != nullptr) {
                gEditorTools->message("%s was told to start, but it hasn't stopped yet!", model.modelName);
            }
        }
        // Tested after startEvent, so a direct order overrides the resumed direction; toEndEvent
        // wins if both orders hold.
        if (gEventList->testCondition(toEndEvent)) {
            moveTo(1.0f, travelRate(travelTimeToEnd));
        } else if (gEventList->testCondition(toStartEvent)) {
            moveTo(0.0f, travelRate(travelTimeToStart));
        }
        break;
    case kStateToEnd:
        // Tested before the step, so param does not advance in the frame that stops the platform.
        if (gEventList->testCondition(stopEvent)) {
            lastStopState = kStateToEnd;
            state = kStateStopped;
            if (stopSound[0] != '\0') {
                playSound(stopSound);
            }
            break;
        }
        param += step * currentMovementRate;
        if (movingEvent[0] != '\0') {
            gEventList->runCommands(movingEvent);
        }
        // Written as a negation so that NaN also counts as arrived and is replaced by the goal.
        // Landing exactly on the goal keeps the platform travelling until the next step passes it.
        if (!(param <= goalParam)) {
            param = goalParam;
            if (param >= 1.0f) {
                state = kStateAtEnd;
                if (oneShot != 0) {
                    // 1 means a single trip is allowed and 2 that it is done. A stop at a goal
                    // short of the end does not use it up.
                    oneShot = 2;
                }
            } else {
                // lastStopState is not touched here: only a stop event records a direction to
                // resume.
                state = kStateStopped;
            }
        }
        break;
    case kStateToStart:
        if (gEventList->testCondition(stopEvent)) {
            lastStopState = kStateToStart;
            state = kStateStopped;
            if (stopSound[0] != '\0') {
                playSound(stopSound);
            }
            break;
        }
        param -= step * currentMovementRate;
        if (movingEvent[0] != '\0') {
            gEventList->runCommands(movingEvent);
        }
        if (!(param >= goalParam)) {
            param = goalParam;
            if (param <= 0.0f) {
                state = kStateAtStart;
                if (oneShot != 0) {
                    oneShot = 2;
                }
            } else {
                state = kStateStopped;
            }
        }
        break;
    default:
        break;
    }
    // Worked out after the switch, so a platform that arrived or stopped in this frame silences
    // its travel sound at once.
    const bool moving = state == kStateToEnd || state == kStateToStart;
    if (moving && activeSound[0] != '\0') {
        // Restarted whenever it ends.
        if (!gSound.isPlaying(activeSoundHandle)) {
            activeSoundHandle = playSoundFollow(activeSound);
        }
    } else if (activeSoundHandle != 0) {
        gSound.stop(activeSoundHandle);
        // Zeroed so that the stop is issued once and not in every frame at rest.
        activeSoundHandle = 0;
    }
    updatePosition();
}

bool CPlatform::hitTest(CCollisionInfo& query) {
    if (enableCollisionFlag == 0) {
        return false;
    }
    C3DModel* const shape = model.modelPtr != nullptr ? model.getModelPtr() : nullptr;
    bool hit = false;
    // The index was found at setup, so it is checked again against the mesh count of the model in
    // use now.
    if (collisionPart >= 0 && shape != nullptr && collisionPart < shape->partCount) {
        hit = hitTestSimpleModel(query, shape->parts[collisionPart]);
    } else {
        hit = hitTestBox(query);
    }
    if (!hit) {
        return false;
    }
    // Applies in any state but stopped, including rest at either end. With water at height 10, a
    // platform at 14 stirs it and one at 15 does not.
    if (gPortalSet.waterPresent != 0 && state != kStateStopped && gWater != nullptr &&
        position.y - kWaterStirDepth < gPortalSet.getWaterHeight(position)) {
        gWater->disturb(position, kWaterStirAmount);
    }
    // Set after the hit is certain, so a miss leaves the query unchanged.
    query.hitGroundType = groundType;
    return true;
}

int32_t CPlatform::render() {
    const bool toTexture = gSet->isRenderingToTexture() != 0;
    if (toTexture && plotInShadowFlag == 0) {
        return 0;
    }
    // Values above 2 hide the platform from the main view but not from texture passes; process
    // itself sets no value higher than 2.
    if (oneShot > 2 && !toTexture) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    C3DModel* const shape = model.modelPtr != nullptr ? model.getModelPtr() : nullptr;
    // A model without meshes draws nothing.
    if (visible && shape != nullptr && shape->partCount > 0) {
        // Falls back to the first mesh when no name matched or the index no longer fits the model.
        const int32_t part = intactPart >= 0 && intactPart < shape->partCount ? intactPart : 0;
        gSet->renderMesh(shape->parts[part]);
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

void CPlatform::updatePosition() {
    // A value that is not a number would place the platform nowhere.
    param = std::isnan(param) ? 0.0f : std::clamp(param, 0.0f, 1.0f);
    CVector newPosition;
    CVector newAngles;
    if (course.keyCount > 0) {
        // The course is addressed in keys: with 8 keys, a param of 0.5 asks for position 4.
        course.evaluate(static_cast<float>(course.keyCount) * param, newPosition, newAngles);
    } else {
        // Heights of 0 and 20 at the two ends give 5 for a param of 0.25. The rotation is blended
        // by slerp with the same param, so both finish together.
        newPosition = startPos * (1.0f - param) + endPos * param;
        quatToAngles(newAngles, quatSlerp(origOrient, endOrient, param));
    }
    setPositionAndOrientation(newPosition, newAngles);
}

void CPlatform::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kPlatformVersion) {
        reportPropertyError("CPlatform class version", "CPlatform");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyString(toStartEvent, sizeof(toStartEvent), "toStartEvent");
    propertyString(toEndEvent, sizeof(toEndEvent), "toEndEvent");
    propertyString(stopEvent, sizeof(stopEvent), "stopEvent");
    propertyString(startSound, sizeof(startSound), "startSound");
    propertyString(stopSound, sizeof(stopSound), "stopSound");
    propertyString(activeSound, sizeof(activeSound), "activeSound");
    propertyString(courseFilename, sizeof(courseFilename), "courseFilename");
    // The name is exchanged first, so when loading, this test sees the file's own value. Platforms
    // with a course store no poses.
    if (courseFilename[0] == '\0') {
        propertyVector(&startPos, "startPos");
        propertyQuat(&origOrient, "origOrient");
        propertyVector(&endPos, "endPos");
        propertyQuat(&endOrient, "endOrient");
    }
    propertyInt(&state, "state");
    propertyFloat(&param, "param");
    propertyFloat(&travelTimeToStart, "travelTimeToStart");
    if (version >= 7) {
        propertyFloat(&travelTimeToEnd, "travelTimeToEnd");
    } else if (propertyLoading()) {
        // Files before version 7 hold one travel time, which then serves both directions.
        travelTimeToEnd = travelTimeToStart;
    }
    propertyInt(&groundType, "groundType");
    if (version >= 2) {
        propertyInt(&oneShot, "oneShot");
    }
    if (version >= 3 && version <= 14) {
        // Read at its old place in the sequence and discarded, so the fields after it still line
        // up.
        dropInt("blockVirtualDirectorFlag");
    }
    if (version >= 4 && version <= 19) {
        dropInt("renderInBackgroundWhenNotMovingFlag");
    }
    if (version >= 5 && version <= 19) {
        propertyDroppedString("cameraWhileMoving");
    }
    if (version >= 6) {
        propertyInt(&plotAsBoxInShadow, "plotAsBoxInShadow");
    }
    if (version >= 8) {
        propertyFloat(&goalParam, "goalParam");
        propertyFloat(&currentMovementRate, "currentMovementRate");
        // Only loading handles the old attachment list; its entries are read and dropped.
        if (version <= 13 && propertyLoading()) {
            int32_t attachCount = 0;
            propertyInt(&attachCount, "attachCount");
            // Checked before the loop, which would otherwise run for as long as a damaged count
            // says.
            if (attachCount < 0 || attachCount > kMaxLegacyAttachCount) {
                reportPropertyError("Integer value", "attachCount");
            }
            for (int32_t i = 0; i < attachCount; ++i) {
                CBraskActor* dropped = nullptr;
                propertyActorRef(&dropped, "attach actor");
            }
        }
    }
    if (version >= 9 && version <= 15) {
        dropInt("pushFlag");
    }
    if (version >= 10 && version <= 15) {
        dropInt("recomputeFog");
    }
    if (version >= 11) {
        propertyInt(&plotInShadowFlag, "plotInShadowFlag");
    }
    if (version >= 12) {
        propertyString(movingEvent, sizeof(movingEvent), "movingEvent");
    }
    if (version >= 13) {
        propertyInt(&hasLight, "hasLight");
        propertyInt(&hasLight2, "hasLight");
        propertyInt(&lightHaloFlag, "lightHaloFlag");
        propertyInt(&lightNoShadowFlag, "lightNoShadowFlag");
        propertyFloat(&lightZoom, "lightZoom");
        propertyVector(&lightPosOffset, "lightPosOffset");
        propertyVector(&lightOrientOffset, "lightOrientOffset");
        propertyString(lightTexture, sizeof(lightTexture), "lightTexture");
    }
    if (version >= 17) {
        propertyInt(&enableCollisionFlag, "enableCollisionFlag");
    }
    if (version >= 18) {
        propertyInt(&goTransparentFlag, "goTransparentFlag");
    }
    if (version >= 19) {
        propertyString(startEvent, sizeof(startEvent), "startEvent");
    }
    if (version >= 21) {
        propertyFloat(&processRadius(), "processRadius");
    }
}
