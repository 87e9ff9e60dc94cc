#pragma once
#include "support/CVector.h"
#include "support/xform.h"

#include <cstdint>

// One key of a course: where, and which way round.
struct SCourseKey {
    CVector position;
    SQuat orientation;
};

// Courses with more keys than this are taken for damaged files.
constexpr int32_t kCourseMaxKeys = 100000;

// A path through keys, sampled linearly between positions and spherically between orientations;
// an open course clamps at its ends, a closed one wraps.
class CCourse {
public:
    int32_t keyCount = 0;
    SCourseKey* keys = nullptr;
    int32_t closed = 1;

    CCourse() = default;
    ~CCourse();
    CCourse(const CCourse&) = delete;
    CCourse& operator=(const CCourse&) = delete;

    // Replaces the keys with count zeroed ones; running out of memory is fatal.
    void allocMemory(int32_t count);
    void freeMemory();
    // Reads the course text file of the name in "data"; a missing or damaged file is fatal.
    void load(const char* name);
    // The position and the orientation (as pitch, heading, bank) at t, in key units.
    void evaluate(float t, CVector& position, CVector& angles) const;
    void evaluateQuat(float t, CVector& position, SQuat& orientation) const;
};
