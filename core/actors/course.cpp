// Courses: keyed paths loaded from file and sampled by time.
#include "core/actors/course.h"

#include "support/CInStreamFile.h"
#include "support/fatal.h"

#include <cmath>
#include <new>

CCourse::~CCourse() {
    freeMemory();
}

// A count of 0 is accepted and leaves a course that evaluateQuat refuses to sample.
void CCourse::allocMemory(const int32_t count) {
    freeMemory();
    if (count < 0 || count > kCourseMaxKeys) {
        FATAL_ERROR("CCourse::allocMemory - bad key count %d", count);
    }
    // Zeroed, so no key is ever read uninitialised.
    keys = new (std::nothrow) SCourseKey[static_cast<size_t>(count)]();
    if (keys == nullptr) {
        FATAL_ERROR("CCourse::allocMemory - out of hunk!");
    }
    keyCount = count;
}

// Can be repeated, since delete[] on null does nothing. The closed flag keeps its value.
void CCourse::freeMemory() {
    delete[] keys;
    keys = nullptr;
    keyCount = 0;
}

void CCourse::load(const char* const name) {
    freeMemory();
    CInStreamFile in;
    if (in.open("data", name, 0) == 0) {
        FATAL_ERROR("CCourse::load - can't open data\\%s", name);
    }
    int32_t unused = 0;
    int32_t count = 0;
    int32_t closedFlag = 0;
    // The || chain reads the header strictly in file order: a skipped line, an ignored number,
    // another skipped line, then the key count and closed flag.
    if (in.skipLines(1) != 1 || in.scanf("%d\n", &unused) != 1 || in.skipLines(1) != 1 ||
        in.scanf("%d,%d\n", &count, &closedFlag) != 2) {
        FATAL_ERROR("CCourse::load - data\\%s is corrupt", name);
    }
    // Stricter than allocMemory: zero keys are refused too, since such a course could not be
    // sampled.
    if (count <= 0 || count > kCourseMaxKeys) {
        FATAL_ERROR("CCourse::load - data\\%s has a bad key count %d", name, count);
    }
    closed = closedFlag;
    allocMemory(count);
    if (in.skipLines(1) != 1) {
        FATAL_ERROR("CCourse::load - data\\%s is corrupt", name);
    }
    for (int32_t i = 0; i < keyCount; ++i) {
        SCourseKey& key = keys[i];
        // One key per line: the position, then the quaternion with w first.
        if (in.scanf("%f,%f,%f, %f,%f,%f,%f\n", &key.position.x, &key.position.y, &key.position.z,
                     &key.orientation.w, &key.orientation.x, &key.orientation.y, &key.orientation.z) != 7) {
            FATAL_ERROR("CCourse::load - data\\%s is corrupt at key %d", name, i);
        }
    }
    in.close();
}

// The whole part of t picks the key and the fraction blends towards the next one.
void CCourse::evaluateQuat(const float t, CVector& position, SQuat& orientation) const {
    if (keyCount <= 0 || keys == nullptr) {
        FATAL_ERROR("CCourse::evaluate - the course has no keys");
    }
    int32_t i = 0;
    int32_t j = 0;
    float f = 0.0f;
    if (closed != 0) {
        // The period is the key count, because the last key blends back into key 0. With 4 keys, t
        // = 9.5 wraps to 1.5, and t = -0.5 becomes 3.5, halfway from key 3 to key 0.
        const float n = static_cast<float>(keyCount);
        float w = 0.0f;
        if (t < 0.0f) {
            w = t + n * std::floor(-t / n);
            if (w < 0.0f) {
                w += n;
            }
        } else {
            w = t - n * std::floor(t / n);
        }
        // Rounding can land exactly on n (a tiny negative t) or outside 0..n (huge or NaN t):
        // that is the start of the loop again.
        if (!(w >= 0.0f && w < n)) {
            w = 0.0f;
        }
        i = static_cast<int32_t>(w);
        if (i >= keyCount) {
            i = 0;
            w = 0.0f;
        }
        f = w - static_cast<float>(i);
        j = i + 1;
        if (j >= keyCount) {
            j = 0;
        }
    } else if (t <= 0.0f) {
        i = 0;
        // Staying below the last index keeps i + 1 in range: with 4 keys, t = 2.25 blends a
        // quarter of the way from key 2 to key 3, and from 3 on the last key holds.
        j = 0;
    } else if (t < static_cast<float>(keyCount - 1)) {
        i = static_cast<int32_t>(t);
        f = t - static_cast<float>(i);
        j = i + 1;
    } else {
        i = keyCount - 1;
        j = i;
    }
    const SCourseKey& a = keys[i];
    const SCourseKey& b = keys[j];
    // Within a thousandth of a key the key is used as it stands, which also covers the clamped
    // ends, where f stays 0.
    if (f > 0.001f) {
        position = b.position * f + a.position * (1.0f - f);
        orientation = quatSlerp(a.orientation, b.orientation, f);
    } else {
        position = a.position;
        orientation = a.orientation;
    }
}

// Angles are converted after the blend, so the interpolation itself runs on quaternions and has no
// jump where an angle wraps.
void CCourse::evaluate(const float t, CVector& position, CVector& angles) const {
    SQuat orientation;
    evaluateQuat(t, position, orientation);
    quatToAngles(angles, orientation);
}
