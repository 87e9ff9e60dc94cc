/*
 * Places scenery at a fraction of the way between two poses or along a keyed course, and exchanges
 * its properties for class versions 1 to 21. The shared state is param: exchangeProperties fills
 * it together with a course name or the two poses, and updatePosition turns it into a pose. In
 * setup the course has to be loaded before updatePosition runs, because the course's key count
 * selects which of the two ways is used.
 */
#include "core/platform.h"

#include "core/actorProperty.h"
#include "engine/C3DModel.h"
#include "support/stringops.h"

#include <algorithm>
#include <cmath>

SActorType CPlatform::actorType;
int32_t CPlatform::loadedVersion = kPlatformVersion;

namespace {

const SActorTypeRegistrar registerPlatform(CPlatform::actorType, "CPlatform", newActorOfClass<CPlatform>,
                                           &CPlatform::loadedVersion, kPlatformVersion, &CBraskActor::actorType,
                                           sizeof(CPlatform));

// Old files list actors to attach; more than a mission can hold is a damaged count.
constexpr int32_t kMaxLegacyAttachCount = 6000;
// Platforms sort before ordinary actors in the set's update.
constexpr int32_t kPlatformUpdateOrder = 50;

// Copies the quaternion into an array in w, x, y, z order, exchanges the array and copies it back,
// so that a loaded value reaches q.
void propertyQuat(SQuat* const q, const char* const description) {
    float values[4] = {q->w, q->x, q->y, q->z};
    propertyQuaternion(values, description);
    *q = SQuat{values[0], values[1], values[2], values[3]};
}

// Values the file carries that nothing keeps any more.
void dropInt(const char* const description) {
    // The key is exchanged through a local that is then forgotten.
    int32_t value = 0;
    propertyInt(&value, description);
}

void dropString(const char* const description) {
    char text[kPlatformEventSize] = {};
    propertyString(text, sizeof(text), description);
}

}  // namespace

CPlatform::CPlatform() {
    actorValue = kPlatformUpdateOrder;
    // Stands until exchangeProperties brings a model name of its own.
    model.setName("question.smf");
}

CPlatform::~CPlatform() {
    course.freeMemory();
}

void CPlatform::setup() {
    CBraskActor::setup();
    // The same test decides in exchangeProperties whether the two poses are exchanged, so a
    // platform gets its path from one source or the other.
    if (courseFilename[0] != '\0') {
        course.load(courseFilename);
        course.closed = 0;
    }
    // Cached first, because the box below is copied from the model's bounds.
    model.preCache();
    setBoundingBox(CVector{model.boundsMin[0], model.boundsMin[1], model.boundsMin[2]},
                   CVector{model.boundsMax[0], model.boundsMax[1], model.boundsMax[2]});
    updatePosition();
    findParts();
}

// A lone mesh counts as intact whatever its name. Among several meshes the last match wins:
// "a_intact" at 0 and "b_intact" at 2 give intactPart 2. Without a model both indexes stay -1.
void CPlatform::findParts() {
    intactPart = -1;
    collisionPart = -1;
    const C3DModel* const shape = model.getModelPtr();
    if (shape == nullptr) {
        return;
    }
    if (shape->partCount == 1) {
        intactPart = 0;
        return;
    }
    for (int32_t i = 0; i < shape->partCount; ++i) {
        const char* const partName = shape->partNames != nullptr ? shape->partNames[i] : nullptr;
        if (partName == nullptr) {
            continue;
        }
        if (matchWildcard("*intact*", partName, 0) != 0) {
            intactPart = i;
        }
        if (matchWildcard("*collision*", partName, 0) != 0) {
            collisionPart = i;
        }
    }
}

// Travel along the path comes with the platform's own module.
void CPlatform::moveTo(float, float) {
}

// The test for not-a-number comes before the clamp because std::clamp lets such a value through:
// its comparisons all come out false.
void CPlatform::updatePosition() {
    // A value that is not a number would place the platform nowhere.
    param = std::isnan(param) ? 0.0f : std::clamp(param, 0.0f, 1.0f);
    CVector newPosition;
    CVector newAngles;
    if (course.keyCount > 0) {
        // The course is evaluated on a scale from 0 to its key count: with 4 keys, param 0.5 asks
        // for 2.0.
        course.evaluate(static_cast<float>(course.keyCount) * param, newPosition, newAngles);
    } else {
        // Linear blend: from x 0 to x 10, param 0.25 gives 2.5. The orientation is interpolated as
        // a quaternion and then turned into angles, the form setPositionAndOrientation takes.
        newPosition = startPos * (1.0f - param) + endPos * param;
        quatToAngles(newAngles, quatSlerp(origOrient, endOrient, param));
    }
    setPositionAndOrientation(newPosition, newAngles);
}

// The version tests decide which keys are exchanged. A field whose key is skipped keeps the value
// it had, which for a new platform is the default from the class.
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
    // Needs courseFilename from the line above: the poses are exchanged only when no course is
    // named.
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
        // Versions before 7 carry one travel time, so a platform with 3 toward the start also
        // takes 3 toward the end.
        travelTimeToEnd = travelTimeToStart;
    }
    propertyInt(&groundType, "groundType");
    if (version >= 2) {
        propertyInt(&oneShot, "oneShot");
    }
    if (version >= 3 && version <= 14) {
        dropInt("blockVirtualDirectorFlag");
    }
    if (version >= 4 && version <= 19) {
        dropInt("renderInBackgroundWhenNotMovingFlag");
    }
    if (version >= 5 && version <= 19) {
        dropString("cameraWhileMoving");
    }
    if (version >= 6) {
        propertyInt(&plotAsBoxInShadow, "plotAsBoxInShadow");
    }
    if (version >= 8) {
        propertyFloat(&goalParam, "goalParam");
        propertyFloat(&currentMovementRate, "currentMovementRate");
        // Versions 8 to 13 list attached actors. The count is checked before it drives the loop,
        // and each reference is read into a local and dropped.
        if (version <= 13 && propertyLoading()) {
            int32_t attachCount = 0;
            propertyInt(&attachCount, "attachCount");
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
        // The key hasLight is exchanged twice in a row, once for each of the two fields.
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
