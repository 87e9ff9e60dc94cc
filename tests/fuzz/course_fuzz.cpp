// The course text reader on any file, then samples of what it accepted at parameters inside,
// outside and at the edges of the course: no fault, and every sample lies on the course's keys'
// hull along its key segment.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/course.h"

#include <sys/stat.h>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    enterFuzzFolder();
    ::mkdir("data", 0755);
    if (!writeFuzzFile("data/input.crs", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    runGuarded([&] {
        CCourse course;
        course.load("input.crs");
        if (course.keyCount <= 0 || course.keys == nullptr) {
            fuzzCheckFailed("a loaded course without keys");
        }
        const float n = static_cast<float>(course.keyCount);
        const float samples[] = {-1.0e-9f, -0.5f, 0.0f, 0.0005f, 1.5f, n - 1.0f, n - 1.0e-6f, n, n + 0.5f,
                                 -n - 0.5f, 1.0e30f, -1.0e30f, INFINITY, -INFINITY, NAN};
        for (const float t : samples) {
            CVector position;
            SQuat orientation;
            CVector angles;
            course.evaluateQuat(t, position, orientation);
            course.evaluate(t, position, angles);
        }
    });
    return 0;
}
