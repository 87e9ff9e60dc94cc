// Courses: loading their keys, sampling open and closed courses, and damaged files.
#include "core/actors/course.h"

#include "MathsExpect.h"
#include "TestFolder.h"
#include "support/angles.h"
#include "tools/course/coursewriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using coursewriter::EDamage;

namespace {

// A turn of the angle about z: (cos a/2, 0, 0, sin a/2).
SQuat turnAboutZ(const float degrees) {
    // A quaternion holds half the turn, so 60 degrees gives w = cos 30 = 0.866 and z = sin 30 =
    // 0.5.
    return SQuat{std::cos(degrees * kDegreesToRadians / 2.0f), 0.0f, 0.0f,
                 std::sin(degrees * kDegreesToRadians / 2.0f)};
}

// Key i sits at a corner of a 10-unit square, turned 20 degrees times i.
std::vector<coursewriter::SKey> squareKeys(const int32_t count) {
    // Neighbouring corners are 10 units apart along one axis, so the expected positions can be
    // worked out by hand: halfway from key 2 to key 3 is (5, 10). With more than four keys the
    // corners repeat while the turn goes on growing.
    const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<coursewriter::SKey> keys;
    for (int32_t i = 0; i < count; ++i) {
        const SQuat q = turnAboutZ(20.0f * static_cast<float>(i));
        keys.push_back({{corners[i % 4][0], corners[i % 4][1], 1.0f}, {q.w, q.x, q.y, q.z}});
    }
    return keys;
}

class CourseTest : public ::testing::Test {
protected:
    // Writes the keys through the course writer and reads them back. The file goes under data/
    // while the course is given the bare name, because load looks in that directory itself.
    void load(const std::vector<coursewriter::SKey>& keys, const bool closed, const EDamage damage = EDamage::none) {
        folder.write("data/path.crs", coursewriter::courseText(keys, closed, damage));
        course.load("path.crs");
    }
    // The sample at t: its position and its quaternion.
    void sample(const float t, CVector& position, SQuat& q) const { course.evaluateQuat(t, position, q); }

    TestFolder folder;
    // Must stay below folder: members are built in the order they are declared, and this one needs
    // folder's path. They are destroyed in reverse, so this object ends before the folder does.
    ScopedCurrentDir inFolder{folder.path()};
    CCourse course;
};

// One expected sample. The whole part of t picks a key and the fraction is the way to the next
// one; degrees is the turn about z at that point.
struct SSample {
    float t;
    CVector position;
    float degrees;
};

TEST_F(CourseTest, ANewCourseIsClosedWithoutKeys) {
    const CCourse fresh;
    EXPECT_EQ(fresh.keyCount, 0);
    EXPECT_EQ(fresh.keys, nullptr);
    EXPECT_EQ(fresh.closed, 1);
}

TEST_F(CourseTest, LoadReadsCountClosedFlagAndKeys) {
    load(squareKeys(4), false);
    ASSERT_EQ(course.keyCount, 4);
    EXPECT_EQ(course.closed, 0);
    EXPECT_TRUE(vectorNear(course.keys[2].position, {10.0f, 10.0f, 1.0f}));
    EXPECT_TRUE(quatNear(course.keys[2].orientation, turnAboutZ(40.0f)));
    // The second load goes into the same object, so it must replace the four keys and the flag,
    // not add to them.
    load(squareKeys(2), true);
    EXPECT_EQ(course.keyCount, 2);
    EXPECT_EQ(course.closed, 1);
}

TEST_F(CourseTest, ClosedCourseWrapsAndJoinsTheLastKeyToTheFirst) {
    load(squareKeys(4), true);
    // Four keys on a closed course give a period of 4. At 3.5 the sample is halfway from key 3 (0,
    // 10, 60 degrees) back to key 0, so (0, 5) at 30 degrees; -0.5 and -4.5 wrap to the same
    // place, and 9 wraps to key 1. The tiny negative t plus 4 rounds to exactly 4.0 in float, so
    // the wrap must still end at key 0 and not one past the last key.
    const SSample cases[] = {
        {4.0f, {0, 0, 1}, 0.0f},    {3.5f, {0, 5, 1}, 30.0f},  {-0.5f, {0, 5, 1}, 30.0f},
        {-4.5f, {0, 5, 1}, 30.0f},  {1.5f, {10, 5, 1}, 30.0f}, {9.0f, {10, 0, 1}, 20.0f},
        {-1.0e-9f, {0, 0, 1}, 0.0f},
    };
    for (const SSample& c : cases) {
        CVector position;
        SQuat q;
        sample(c.t, position, q);
        EXPECT_TRUE(vectorNear(position, c.position, 1e-4f)) << "t = " << c.t;
        EXPECT_TRUE(quatNear(q, turnAboutZ(c.degrees), 1e-4f)) << "t = " << c.t;
    }
}

TEST_F(CourseTest, OpenCourseClampsAtItsEnds) {
    load(squareKeys(4), false);
    // An open course has no stretch after key 3: -1 holds key 0, while 3 and 7 hold key 3. Inside,
    // 2.5 lies between 40 and 60 degrees and gives 50, and 0.25 gives a quarter of the first side
    // and of its 20 degrees.
    const SSample cases[] = {
        {-1.0f, {0, 0, 1}, 0.0f},   {0.0f, {0, 0, 1}, 0.0f},   {2.5f, {5, 10, 1}, 50.0f},
        {3.0f, {0, 10, 1}, 60.0f},  {7.0f, {0, 10, 1}, 60.0f}, {0.25f, {2.5f, 0, 1}, 5.0f},
    };
    for (const SSample& c : cases) {
        CVector position;
        SQuat q;
        sample(c.t, position, q);
        EXPECT_TRUE(vectorNear(position, c.position, 1e-4f)) << "t = " << c.t;
        EXPECT_TRUE(quatNear(q, turnAboutZ(c.degrees), 1e-4f)) << "t = " << c.t;
    }
}

TEST_F(CourseTest, FractionsOfAThousandthOrLessSnapToTheKey) {
    for (const bool closed : {false, true}) {
        load(squareKeys(4), closed);
        CVector position;
        SQuat q;
        // Without the snap, the 0.0005 left over would move y by about 0.005 towards key 2, which
        // the zero tolerance below would reject.
        sample(1.0005f, position, q);
        EXPECT_TRUE(vectorNear(position, course.keys[1].position, 0.0f)) << "closed " << closed;
        EXPECT_TRUE(quatNear(q, course.keys[1].orientation, 0.0f)) << "closed " << closed;
    }
}

TEST_F(CourseTest, OneKeyGivesThatKeyEverywhere) {
    for (const bool closed : {false, true}) {
        load(squareKeys(1), closed);
        // With a single key there is no neighbour to blend with, so times before, on, between and
        // after whole numbers must give its exact position.
        for (const float t : {-3.0f, 0.0f, 0.7f, 5.5f}) {
            CVector position;
            SQuat q;
            sample(t, position, q);
            EXPECT_TRUE(vectorNear(position, course.keys[0].position, 0.0f)) << "t = " << t;
        }
    }
}

TEST_F(CourseTest, EvaluateGivesTheSampleAsAngles) {
    load(squareKeys(4), true);
    CVector position;
    CVector angles;
    SQuat q;
    course.evaluate(2.5f, position, angles);
    // The quaternion sample at the same t, turned into angles here, is the reference, so the two
    // ways of sampling have to agree.
    sample(2.5f, position, q);
    CVector expected;
    quatToAngles(expected, q);
    EXPECT_TRUE(vectorNear(angles, expected));
    EXPECT_TRUE(vectorNear(position, {5, 10, 1}, 1e-4f));
}

using CourseDeathTest = CourseTest;

TEST_F(CourseDeathTest, MissingOrDamagedFilesAreFatal) {
    // EXPECT_EXIT runs its statement in a child process, so the exit doesn't end the test run.
    EXPECT_EXIT(course.load("missing.crs"), ExitedWithCode(1), HasSubstr("CCourse::load - can't open data\\missing.crs"));
    struct SCase {
        EDamage damage;
        const char* message;
    } cases[] = {
        {EDamage::zeroCount, "bad key count 0"},       {EDamage::negativeCount, "bad key count -3"},
        {EDamage::hugeCount, "bad key count 2000000000"}, {EDamage::shortFile, "corrupt at key 3"},
        {EDamage::shortKeyLine, "corrupt at key 3"},   {EDamage::badKeyLine, "corrupt at key 3"},
        {EDamage::noCountLine, "is corrupt"},
    };
    // The count cases are refused by the number read, the damaged key cases by the index of the
    // key. The writing of the damaged file happens inside the checked statement too, as part of
    // load.
    for (const SCase& c : cases) {
        EXPECT_EXIT(load(squareKeys(4), true, c.damage), ExitedWithCode(1), HasSubstr(c.message))
            << static_cast<int>(c.damage);
    }
}

TEST_F(CourseDeathTest, SamplingAnEmptyCourseIsRefused) {
    CVector position;
    SQuat q;
    // Nothing was loaded in this test, so the key count is still 0 and there is no key to clamp or
    // wrap to.
    EXPECT_EXIT(sample(1.0f, position, q), ExitedWithCode(1), HasSubstr("the course has no keys"));
}

}  // namespace
