// Camera paths: timed keys sampled as an eased spline.
#include "core/props/cameraKeys.h"

#include "core/props/spline.h"

#include <algorithm>
#include <cmath>

namespace {

// Easing slopes above this are taken as this.
constexpr float kMaxEaseSlope = 10000.0f;

// Lengths of zero or below, or not a number, take the minimum, so the result is log(1) = 0 and not
// minus infinity.
float logFocalLength(const float focalLength) {
    return std::log(focalLength > kMinCameraFocalLength ? focalLength : kMinCameraFocalLength);
}

// The eased progress through a segment: s(0) = 0, s(0.5) = 0.5, s(1) = 1, with slope
// exp(-easeOut) at the start and exp(-easeIn) at the end; s = u without easing.
float ease(const float u, const float easeOut, const float easeIn) {
    // Each half is a cubic of its own, and both have slope 1 at u = 0.5, so they join without a
    // jump in speed. With a start slope near 0, u = 0.25 gives -0.0625 + 0.25 = 0.1875, behind the
    // uneased 0.25.
    if (u < 0.5f) {
        // A large negative ease would overflow exp to infinity, and the terms below would then
        // subtract infinities; the cap keeps them finite.
        const float e = std::min(std::exp(-easeOut), kMaxEaseSlope);
        return (4.0f * e - 4.0f) * u * u * u + (4.0f - 4.0f * e) * u * u + e * u;
    }
    const float e = std::min(std::exp(-easeIn), kMaxEaseSlope);
    return (4.0f * e - 4.0f) * u * u * u + (8.0f - 8.0f * e) * u * u + (5.0f * e - 4.0f) * u + (1.0f - e);
}

}  // namespace

void CCameraPath::SKey::setDefaults() {
    duration = 1.0f;
    position = {0.0f, 0.0f, 0.0f};
    orient = {0.0f, 0.0f, 0.0f};
    focalLength = kDefaultCameraFocalLength;
    tension = 0.0f;
    easeIn = 0.0f;
    easeOut = 0.0f;
}

// The copy constructor goes through here and the plain constructor sets nothing, so a new field
// has to be added both here and in setDefaults, or copies hold garbage.
CCameraPath::SKey& CCameraPath::SKey::operator=(const SKey& other) {
    duration = other.duration;
    position = other.position;
    orient = other.orient;
    focalLength = other.focalLength;
    tension = other.tension;
    easeIn = other.easeIn;
    easeOut = other.easeOut;
    return *this;
}

CCameraPath::CCameraPath() {
    for (SKey& key : keys) {
        key.setDefaults();
    }
    reset();
}

void CCameraPath::reset() {
    keyCount = 0;
    loop = 0;
    updateTimes();
}

// Rebuilds both caches that evaluate reads, so it has to run after any direct change to keys or
// keyCount. Durations 2, 3, 1 give start times 0, 2, 5 and a total of 6: the last key's duration
// counts too.
void CCameraPath::updateTimes() {
    float time = 0.0f;
    for (int32_t i = 0; i < keyCount; ++i) {
        keyTimes[i] = time;
        time += keys[i].duration;
        logFocalLengths[i] = logFocalLength(keys[i].focalLength);
    }
    keyTimes[keyCount] = time;
}

const CCameraPath::SKey* CCameraPath::getKey(const int32_t index) const {
    return index >= 0 && index < keyCount ? &keys[index] : nullptr;
}

float CCameraPath::getKeyTime(const int32_t index) const {
    return index >= 0 && index <= keyCount ? keyTimes[index] : 0.0f;
}

float CCameraPath::getDuration() const {
    return keyTimes[keyCount];
}

// Shrinking only lowers the count; growing again resets the slots, so dropped keys do not return.
// Until updateTimes runs, getDuration and evaluate read old times.
void CCameraPath::setKeyCount(const int32_t count) {
    const int32_t n = std::clamp(count, 0, kMaxCameraKeys);
    for (int32_t i = keyCount; i < n; ++i) {
        keys[i].setDefaults();
    }
    keyCount = n;
}

bool CCameraPath::setKey(const int32_t index, const SKey& key) {
    if (index < 0 || index >= keyCount) {
        return false;
    }
    keys[index] = key;
    updateTimes();
    return true;
}

bool CCameraPath::addKey(const SKey& key) {
    return insertKey(key, keyCount);
}

bool CCameraPath::insertKey(const SKey& key, const int32_t index) {
    if (keyCount >= kMaxCameraKeys || index < 0 || index > keyCount) {
        return false;
    }
    // The key may be one of the path's own.
    const SKey copy = key;
    for (int32_t i = keyCount; i > index; --i) {
        keys[i] = keys[i - 1];
    }
    keys[index] = copy;
    ++keyCount;
    updateTimes();
    return true;
}

bool CCameraPath::removeKey(const int32_t index) {
    if (index < 0 || index >= keyCount) {
        return false;
    }
    for (int32_t i = index; i + 1 < keyCount; ++i) {
        keys[i] = keys[i + 1];
    }
    --keyCount;
    updateTimes();
    return true;
}

// With durations 2, 3, 1, time 3 falls between the starts 2 and 5: the new key goes in at index 2
// with duration 5 - 3 = 2 and key 1 is cut to 1, so later keys keep their times. Time 8 stretches
// the last key to 8 - 5 = 3.
int32_t CCameraPath::insertKeyAtTime(float time) {
    if (keyCount >= kMaxCameraKeys) {
        return -1;
    }
    int32_t index = keyCount;
    while (index > 0 && time < keyTimes[index - 1]) {
        --index;
    }
    if (keyCount == 0) {
        time = 0.0f;
    }
    SKey key;
    evaluate(time, key);
    // evaluate may hand back a whole key with its own eases and duration, so these are cleared.
    key.easeIn = 0.0f;
    key.easeOut = 0.0f;
    key.duration = 0.0f;
    if (index > 0) {
        if (index < keyCount) {
            key.duration = keyTimes[index] - time;
            keys[index - 1].duration -= key.duration;
        } else {
            keys[index - 1].duration = time - keyTimes[index - 1];
        }
    }
    insertKey(key, index);
    return index;
}

void CCameraPath::evaluate(float time, SKey& out) const {
    if (keyCount == 0) {
        out.setDefaults();
        return;
    }
    const float total = keyTimes[keyCount];
    if (keyCount == 1 || !(total > 0.0f)) {
        out = keys[0];
        return;
    }
    time = time > 0.0f ? std::min(time, total) : 0.0f;

    // Finds the last key that starts at or before the time. hi begins at keyCount, so the final
    // key can be found too, even at the very end of the path.
    int32_t lo = 0;
    int32_t hi = keyCount;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (time < keyTimes[mid]) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    const int32_t b = std::min(hi, keyCount - 1);
    const SKey& keyA = keys[lo];
    const SKey& keyB = keys[b];
    if (!(keyA.duration > 0.0f)) {
        out = keyA;
        return;
    }
    // Durations that overflow or keys out of order could leave the segment: stay within it.
    float u = (time - keyTimes[lo]) / keyA.duration;
    u = u > 0.0f ? std::min(u, 1.0f) : 0.0f;
    const float tension = (1.0f - u) * keyA.tension + u * keyB.tension;
    const float s = ease(u, keyA.easeOut, keyB.easeIn);

    // At either end of the path the segment's own end key stands in for the neighbour that does
    // not exist.
    const int32_t p0 = lo > 0 ? lo - 1 : lo;
    const int32_t p3 = b + 1 < keyCount ? b + 1 : b;
    const SKey& keyP0 = keys[p0];
    const SKey& keyP3 = keys[p3];

    SSplineBasis basis;
    basis.set(s, tension);
    // out must not be one of the path's own keys, since this would wipe a key that is still to be
    // read.
    out.setDefaults();
    basis.point(out.position, keyP0.position, keyA.position, keyB.position, keyP3.position);
    out.orient.x = basis.angle(keyP0.orient.x, keyA.orient.x, keyB.orient.x, keyP3.orient.x);
    out.orient.y = basis.angle(keyP0.orient.y, keyA.orient.y, keyB.orient.y, keyP3.orient.y);
    out.orient.z = basis.angle(keyP0.orient.z, keyA.orient.z, keyB.orient.z, keyP3.orient.z);
    // Blending logarithms works in ratios: midway between 25 and 100 lies 50, not 62.5.
    out.focalLength = std::exp(
        basis.scalar(logFocalLengths[p0], logFocalLengths[lo], logFocalLengths[b], logFocalLengths[p3]));
    out.tension = tension;
}
