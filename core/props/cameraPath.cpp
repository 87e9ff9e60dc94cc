// The placed actor that holds a camera path.
#include "core/props/cameraPath.h"

#include "core/actors/actorProperty.h"
#include "core/props/propProperties.h"
#include "support/fatal.h"

#include <cmath>

// Keeps a camera path inside a placed actor: it loads and stores the keys, fits the actor's box
// around the path and answers where the camera is at a given time. Loading sizes the path from the
// key count, reads the keys in order and rebuilds the key times, on which the sampling in setup
// and getCameraAt depends. The keys stay in world space; setup moves only the actor, to the centre
// of the path.
SActorType CCameraPathActor::actorType;
int32_t CCameraPathActor::loadedVersion = CCameraPathActor::kVersion;

namespace {

const SActorTypeRegistrar registerCameraPath(CCameraPathActor::actorType, "CCameraPathActor",
                                             newActorOfClass<CCameraPathActor>, &CCameraPathActor::loadedVersion,
                                             CCameraPathActor::kVersion, &CBraskActor::actorType,
                                             sizeof(CCameraPathActor));

// The checks ask only for finite values. A negative duration passes them, so evaluate has to cope
// with one.
void exchangeKey(CCameraPath::SKey& key) {
    propertyFloat(&key.duration, "duration");
    propertyVector(&key.position, "position");
    propertyEulerAngles(&key.orient, "orient");
    propertyFloat(&key.focalLength, "focalLength");
    propertyFloat(&key.tension, "tension");
    propertyFloat(&key.easeIn, "easeIn");
    propertyFloat(&key.easeOut, "easeOut");
    if (propertyLoading()) {
        requireFiniteFloat(key.duration, "duration");
        requireFiniteVector(key.position, "position");
        requireFiniteVector(key.orient, "orient");
        requireFiniteFloat(key.focalLength, "focalLength");
        requireFiniteFloat(key.tension, "tension");
        requireFiniteFloat(key.easeIn, "easeIn");
        requireFiniteFloat(key.easeOut, "easeOut");
    }
}

void warnKeyCount(const char* const owner, const int32_t count) {
    propWarning("%s: keyCount %d outside 0..%d; the keys beyond are dropped", owner, count, kMaxCameraKeys);
}

}  // namespace

void CCameraPathActor::setup() {
    // The base setup below makes it again; the path is taken into the frame of the angles now.
    rotation.setAngles(angles);
    CBoundingBox3D pathBox;
    const int32_t count = path.keyCount;
    if (count > 0) {
        pathBox.clear();
        const float total = path.getDuration();
        const auto addSample = [&](const float time) {
            CCameraPath::SKey key;
            path.evaluate(time, key);
            CVector local;
            // The world offset from the actor is turned back into its local frame, where the box
            // is kept.
            rotation.transformTransposed(local, key.position - position);
            pathBox.addPoint(local);
        };
        if (!std::isfinite(total)) {
            // A total past the float range: the key times that are still numbers.
            for (int32_t i = 0; i < count; ++i) {
                if (std::isfinite(path.keyTimes[i])) {
                    addSample(path.keyTimes[i]);
                }
            }
        } else if (total < static_cast<float>(kMaxCameraPathSamples)) {
            // Every second while the time is within the path.
            for (int32_t i = 0; static_cast<float>(i) <= total; ++i) {
                // A total of 6.5 gives samples at 0 to 6; below the limit this makes 3600 samples
                // at most.
                addSample(static_cast<float>(i));
            }
        } else {
            // Long paths: as many samples, evenly spaced from the start to the end.
            for (int32_t i = 0; i < kMaxCameraPathSamples; ++i) {
                // Dividing by the sample count less one puts the last sample at the total itself.
                addSample(total * static_cast<float>(i) / static_cast<float>(kMaxCameraPathSamples - 1));
            }
        }
        // A negative total takes no samples above, so the box becomes a point at the actor.
        if (pathBox.isEmpty()) {
            pathBox.min = pathBox.max = CVector{0.0f, 0.0f, 0.0f};
        }
        // If the local box spans 2 to 6 on an axis, the actor moves 4 along that axis and the box
        // becomes -2 to 2, still covering the same place in the world.
        const CVector centre = (pathBox.min + pathBox.max) * 0.5f;
        CVector moved;
        rotation.transform(moved, centre);
        position = position + moved;
        pathBox.min = pathBox.min - centre;
        pathBox.max = pathBox.max - centre;
    } else {
        pathBox.min = pathBox.max = CVector{0.0f, 0.0f, 0.0f};
    }
    setBoundingBox(pathBox.min, pathBox.max);
    CBraskActor::setup();
    renderMain = 0;
}

void CCameraPathActor::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version != kVersion) {
        reportPropertyError("CCameraPathActor class version", "CCameraPathActor");
    }
    CBraskActor::exchangeProperties();
    // The raw count is kept apart from the clamped keyCount: a stored 45 gives 40 keys, and the
    // last loop below needs the raw value to read the other 5.
    int32_t count = path.keyCount;
    propertyInt(&count, "keyCount");
    if (propertyLoading()) {
        if (count < 0 || count > kMaxCameraKeys) {
            warnKeyCount(name, count);
        }
        path.setKeyCount(count);
    }
    for (int32_t i = 0; i < path.keyCount; ++i) {
        exchangeKey(path.keys[i]);
        path.updateTimes();
    }
    // Keys past the path's room are read and dropped, so the rest of the block still lines up.
    for (int32_t i = kMaxCameraKeys; i < count && propertyLoading(); ++i) {
        CCameraPath::SKey dropped;
        dropped.setDefaults();
        exchangeKey(dropped);
    }
    path.updateTimes();
}

bool CCameraPathActor::getCameraAt(const float time, CVector& cameraPosition, CVector& cameraAngles,
                                   float& focalLength) const {
    if (path.keyCount == 0) {
        return false;
    }
    CCameraPath::SKey key;
    path.evaluate(time, key);
    cameraPosition = key.position;
    cameraAngles = key.orient;
    // evaluate can return a key unblended, with its focal length as stored, so the minimum is
    // applied again here.
    focalLength = key.focalLength > kMinCameraFocalLength ? key.focalLength : kMinCameraFocalLength;
    return true;
}

bool CCameraPathActor::getLastKeyTime(float& time) const {
    if (path.keyCount == 0) {
        return false;
    }
    // This is not the duration: with durations 2, 3, 1 it is 5, while the path ends at 6.
    time = path.getKeyTime(path.keyCount - 1);
    return true;
}
