// Camera paths: keys, evaluation, focal lengths, angles, easing, tension and key editing.
#include "core/props/cameraPath.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/camerapathwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Key = CCameraPath::SKey;
using missionwriter::SCameraKeyProps;

// The defaults go in first because only three fields are set here. Tests that need an orientation,
// tension or ease value change the returned key before it goes into a path.
Key key(const float duration, const CVector& position, const float focalLength = 28.0f) {
    Key k;
    k.setDefaults();
    k.duration = duration;
    k.position = position;
    k.focalLength = focalLength;
    return k;
}

// The keys are added in list order. EXPECT_TRUE does not stop the test, so a refused key is
// reported and the path comes back without it.
CCameraPath pathOf(const std::vector<Key>& keys) {
    CCameraPath path;
    for (const Key& k : keys) {
        EXPECT_TRUE(path.addKey(k));
    }
    return path;
}

// The output key holds the defaults before evaluate runs. That is why the empty path in the table
// below can expect a focal length of 28 without evaluate having to report whether it wrote
// anything.
Key at(const CCameraPath& path, const float time) {
    Key out;
    out.setDefaults();
    path.evaluate(time, out);
    return out;
}

TEST(CameraKey, DefaultsAndCopyOfAllElevenWords) {
    Key k;
    k.setDefaults();
    EXPECT_FLOAT_EQ(k.duration, 1.0f);
    EXPECT_TRUE(vectorNear(k.position, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(k.orient, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_FLOAT_EQ(k.focalLength, 28.0f);
    EXPECT_FLOAT_EQ(k.tension, 0.0f);
    EXPECT_FLOAT_EQ(k.easeIn, 0.0f);
    EXPECT_FLOAT_EQ(k.easeOut, 0.0f);
    Key full;
    full.duration = 2.0f;
    full.position = {1.0f, 2.0f, 3.0f};
    full.orient = {4.0f, 5.0f, 6.0f};
    full.focalLength = 7.0f;
    full.tension = 8.0f;
    full.easeIn = 9.0f;
    full.easeOut = 10.0f;
    Key copy;
    copy = full;
    // The values follow the field order of the got list, so the index in a failure message names
    // the field. Only duration and position.y share a value, 2; a mix-up between any other two
    // fields shows at once.
    const float want[] = {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const float got[] = {copy.duration,  copy.position.x, copy.position.y, copy.position.z,
                         copy.orient.x,  copy.orient.y,   copy.orient.z,   copy.focalLength,
                         copy.tension,   copy.easeIn,     copy.easeOut};
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_FLOAT_EQ(got[i], want[i]) << "word " << i;
    }
}

TEST(CameraPath, TimesAndLogFocalLengthsFollowTheKeys) {
    // Each key's time is the sum of the durations before it: 0, then 2, then 2 + 0.5 = 2.5. The
    // third duration of 1.5 sets the end at 4.
    CCameraPath path = pathOf({key(2.0f, {}, 20.0f), key(0.5f, {}, 80.0f), key(1.5f, {})});
    EXPECT_EQ(path.keyCount, 3);
    EXPECT_FLOAT_EQ(path.getKeyTime(0), 0.0f);
    EXPECT_FLOAT_EQ(path.getKeyTime(1), 2.0f);
    EXPECT_FLOAT_EQ(path.getKeyTime(2), 2.5f);
    // The index one past the last key is valid for times and gives the end of the path, whereas
    // getKey returns null for that same index.
    EXPECT_FLOAT_EQ(path.getKeyTime(3), 4.0f);
    EXPECT_FLOAT_EQ(path.getDuration(), 4.0f);
    EXPECT_FLOAT_EQ(path.logFocalLengths[0], std::log(20.0f));
    EXPECT_FLOAT_EQ(path.logFocalLengths[1], std::log(80.0f));
    EXPECT_EQ(path.getKey(3), nullptr);
    EXPECT_EQ(path.getKey(-1), nullptr);
    ASSERT_NE(path.getKey(1), nullptr);
    EXPECT_FLOAT_EQ(path.getKey(1)->focalLength, 80.0f);

    // Insert, remove and replace keep the times; a key count alone leaves them.
    EXPECT_TRUE(path.insertKey(key(1.0f, {5, 0, 0}), 1));
    // The durations are now 2, 1, 0.5 and 1.5, so the key with focal length 80 has moved from
    // index 1 to 2 and starts at 2 + 1 = 3.
    EXPECT_FLOAT_EQ(path.getKeyTime(2), 3.0f);
    EXPECT_FLOAT_EQ(path.getKey(2)->focalLength, 80.0f);
    // Dropping the 2 second key moves the inserted one to the front and leaves 1 + 0.5 + 1.5 = 3
    // seconds.
    EXPECT_TRUE(path.removeKey(0));
    EXPECT_TRUE(vectorNear(path.getKey(0)->position, CVector{5, 0, 0}));
    EXPECT_FLOAT_EQ(path.getDuration(), 3.0f);
    // The first key grows from 1 to 3 seconds, so the total becomes 3 + 0.5 + 1.5 = 5.
    EXPECT_TRUE(path.setKey(0, key(3.0f, {})));
    EXPECT_FLOAT_EQ(path.getDuration(), 5.0f);
    // With three keys the last usable index is 2, and both replace and remove report a bad index
    // by returning false.
    EXPECT_FALSE(path.setKey(3, key(1.0f, {})));
    EXPECT_FALSE(path.removeKey(3));
    path.setKeyCount(5);
    EXPECT_EQ(path.keyCount, 5);
    EXPECT_FLOAT_EQ(path.getKey(4)->duration, 1.0f) << "new keys take the defaults";
    EXPECT_FLOAT_EQ(path.getKeyTime(3), 5.0f) << "times are left until the next update";
    // A count outside the range is cut to the nearest limit, not refused: 99 becomes the maximum
    // and -3 becomes 0.
    path.setKeyCount(99);
    EXPECT_EQ(path.keyCount, kMaxCameraKeys);
    path.setKeyCount(-3);
    EXPECT_EQ(path.keyCount, 0);
    path.reset();
    EXPECT_FLOAT_EQ(path.getDuration(), 0.0f);
}

TEST(CameraPath, AFullPathRefusesMoreKeys) {
    CCameraPath path;
    for (int32_t i = 0; i < kMaxCameraKeys; ++i) {
        ASSERT_TRUE(path.addKey(key(1.0f, {static_cast<float>(i), 0, 0})));
    }
    EXPECT_FALSE(path.addKey(key(1.0f, {})));
    EXPECT_FALSE(path.insertKey(key(1.0f, {}), 0));
    // This call returns the new index, so it signals a full path with -1 where the others return
    // false. The time 3.5 lies inside the path, which leaves the lack of room as the only reason.
    EXPECT_EQ(path.insertKeyAtTime(3.5f), -1);
    // Refused calls must leave the path untouched. Had the insert at index 0 shifted the keys, the
    // last one would no longer be at x = 39.
    EXPECT_EQ(path.keyCount, kMaxCameraKeys);
    EXPECT_FLOAT_EQ(path.getDuration(), 40.0f);
    EXPECT_FLOAT_EQ(path.getKey(39)->position.x, 39.0f);
    // This path has plenty of room, so the two refusals below come from the index alone.
    CCameraPath some = pathOf({key(1.0f, {})});
    EXPECT_FALSE(some.insertKey(key(1.0f, {}), 2)) << "past the end";
    EXPECT_FALSE(some.insertKey(key(1.0f, {}), -1));
}

TEST(CameraPath, EvaluateTable) {
    const CCameraPath empty;
    const CCameraPath single = pathOf({key(3.0f, {1, 2, 3}, 50.0f)});
    const CCameraPath zeroLength = pathOf({key(0.0f, {1, 0, 0}), key(0.0f, {2, 0, 0})});
    // Four keys along x at 0, 10, 20, 30, one second apart; the last key has no duration.
    const CCameraPath line = pathOf({key(1.0f, {0, 0, 0}), key(1.0f, {10, 0, 0}), key(1.0f, {20, 0, 0}),
                                     key(0.0f, {30, 0, 0})});
    // A zero-duration key inside the path is passed over by the search.
    const CCameraPath withStop = pathOf({key(1.0f, {0, 0, 0}), key(0.0f, {5, 0, 0}), key(1.0f, {10, 0, 0}),
                                         key(0.0f, {20, 0, 0})});
    // The last key still has a duration: after its start the path stays on it.
    const CCameraPath openEnd = pathOf({key(1.0f, {0, 0, 0}), key(2.0f, {10, 0, 0})});
    struct SCase {
        const char* what;
        const CCameraPath* path;
        float time;
        float x;
        float focalLength;
    };
    // Two rows settle which key wins. In withStop the second and third keys both start at time 1,
    // and the later one at x = 10 is expected, not the stop at 5. With no total duration the first
    // key is expected, not the last.
    const SCase cases[] = {
        {"no keys", &empty, 5.0f, 0.0f, 28.0f},
        {"one key", &single, 2.0f, 1.0f, 50.0f},
        {"no duration", &zeroLength, 0.5f, 1.0f, 28.0f},
        {"before the start", &line, -4.0f, 0.0f, 28.0f},
        {"at a key", &line, 1.0f, 10.0f, 28.0f},
        {"evenly spaced keys move evenly", &line, 1.5f, 15.0f, 28.0f},
        {"at the end", &line, 3.0f, 30.0f, 28.0f},
        {"past the end", &line, 9.0f, 30.0f, 28.0f},
        {"stop key passed over", &withStop, 1.0f, 10.0f, 28.0f},
        {"open end", &openEnd, 3.0f, 10.0f, 28.0f},
    };
    for (const SCase& c : cases) {
        const Key k = at(*c.path, c.time);
        EXPECT_NEAR(k.position.x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(k.focalLength, c.focalLength, 1e-3f) << c.what;
        // Only the single key lies off y = 0. Making one side a std::string compares the text; two
        // plain char pointers would compare addresses.
        EXPECT_FLOAT_EQ(k.position.y, c.what == std::string("one key") ? 2.0f : 0.0f) << c.what;
    }
    // The default duration is 1, so reading 3 shows that evaluate copies the whole key here and
    // not just the blended fields.
    EXPECT_FLOAT_EQ(at(single, 0.0f).duration, 3.0f) << "a copy of the one key";
}

TEST(CameraPath, FocalLengthsBlendInLogSpace) {
    // Halfway between 20 and 80 the log blend gives sqrt(20 * 80) = 40, where a plain average
    // would give 50.
    const CCameraPath path = pathOf({key(1.0f, {}, 20.0f), key(0.0f, {10, 0, 0}, 80.0f)});
    EXPECT_NEAR(at(path, 0.5f).focalLength, 40.0f, 1e-3f) << "the geometric mean";
    EXPECT_NEAR(at(path, 0.0f).focalLength, 20.0f, 1e-3f);
    EXPECT_NEAR(at(path, 1.0f).focalLength, 80.0f, 1e-3f);

    // Focal lengths of 0 or below blend as a number, never NaN.
    for (const float bad : {0.0f, -5.0f}) {
        // The logarithm of 0 is minus infinity and that of -5 is NaN, and either would spread
        // through a blend. The bad value sits at both ends, so the times below cover leaving it,
        // reaching the good key and heading back to it.
        const CCameraPath odd = pathOf({key(1.0f, {}, bad), key(1.0f, {}, 30.0f), key(0.0f, {}, bad)});
        for (const float t : {0.2f, 0.5f, 1.0f, 1.7f}) {
            const float f = at(odd, t).focalLength;
            EXPECT_TRUE(std::isfinite(f) && f > 0.0f) << bad << " at " << t;
        }
        // At the end time no blend takes place and the key's own value may come back, even 0 or
        // -5. Hence this checks only for NaN and not for a positive number.
        EXPECT_FALSE(std::isnan(at(odd, 2.0f).focalLength)) << "the last key as it is";
    }
}

TEST(CameraPath, AnglesTakeTheShortWayRoundThroughPi) {
    Key a = key(1.0f, {});
    Key b = key(0.0f, {});
    // Going straight from 3 to -3 would turn by 6 radians. The short way crosses pi and turns by
    // only 2 * pi - 6, about 0.283, so the middle is 3 + 0.1416 = pi.
    a.orient = {0.0f, 3.0f, 0.0f};
    b.orient = {0.0f, -3.0f, 0.0f};
    const CCameraPath path = pathOf({a, b});
    const float middle = at(path, 0.5f).orient.y;
    EXPECT_NEAR(std::fabs(middle), 3.14159265f, 1e-3f);
    float previous = 3.0f;
    // The loop stops at 0.9 because time 1 returns the last key's stored -3, which would break the
    // rising sequence.
    for (int32_t i = 1; i < 10; ++i) {
        const float y = at(path, 0.1f * static_cast<float>(i)).orient.y;
        EXPECT_GE(y, previous - 1e-5f) << "the angle keeps turning one way";
        previous = y;
    }
    // Just before the end the angle is about 3.283, the same direction as -3 but a full turn
    // higher. Code that subtracts successive angles must allow for that jump at the last key.
    EXPECT_NEAR(at(path, 0.9999f).orient.y, 2.0f * 3.14159265f - 3.0f, 1e-3f) << "not wrapped back";
    EXPECT_FLOAT_EQ(at(path, 1.0f).orient.y, -3.0f) << "the last key itself";
}

TEST(CameraPath, EasingSlowsAtTheKeysAndKeepsTheMiddle) {
    Key start = key(1.0f, {0, 0, 0});
    Key end = key(0.0f, {10, 0, 0});
    start.easeOut = 5.0f;
    end.easeIn = 5.0f;
    const CCameraPath eased = pathOf({start, end});
    const CCameraPath plain = pathOf({key(1.0f, {0, 0, 0}), key(0.0f, {10, 0, 0})});
    // Equal ease values at both ends act symmetrically, so the middle of the segment stays where
    // it was.
    EXPECT_NEAR(at(eased, 0.5f).position.x, 5.0f, 1e-4f) << "half way at half time";
    // Both ends are measured against the uneased path instead of fixed numbers. Near the start the
    // eased camera must have covered less than half the plain distance, and near the end less than
    // half the plain distance may remain.
    EXPECT_LT(at(eased, 0.1f).position.x, at(plain, 0.1f).position.x * 0.5f) << "a slow start";
    EXPECT_GT(at(eased, 0.9f).position.x, 10.0f - (10.0f - at(plain, 0.9f).position.x) * 0.5f) << "a slow end";
    // Huge ease values and negative ones stay finite.
    start.easeOut = -50.0f;
    // Only finite results are required of such values; the shape of the curve is left open.
    end.easeIn = 1e6f;
    const CCameraPath wild = pathOf({start, end});
    for (const float t : {0.1f, 0.4f, 0.6f, 0.9f}) {
        EXPECT_TRUE(std::isfinite(at(wild, t).position.x)) << t;
    }
}

TEST(CameraPath, TensionIsBlendedAlongTheSegment) {
    Key a = key(1.0f, {0, 0, 0});
    Key b = key(0.0f, {10, 0, 0});
    a.tension = 0.0f;
    b.tension = 1.0f;
    const CCameraPath path = pathOf({a, b});
    // Tension runs linearly from 0 to 1 over the one second segment, so its value equals the time.
    EXPECT_NEAR(at(path, 0.25f).tension, 0.25f, 1e-5f);
    EXPECT_NEAR(at(path, 0.75f).tension, 0.75f, 1e-5f);
    // Full tension: flat tangents at the keys, so a curve through a bend keeps to the straight line.
    Key p = key(1.0f, {0, 0, 0});
    Key q = key(1.0f, {10, 0, 0});
    Key r = key(0.0f, {10, 0, 10});
    p.tension = q.tension = r.tension = 1.0f;
    const CCameraPath bend = pathOf({p, q, r});
    EXPECT_NEAR(at(bend, 0.5f).position.z, 0.0f, 1e-4f);
    // In a textbook Catmull-Rom spline the tangent at q has z = (10 - 0) / 2 = 5. Its Hermite
    // weight at half way is -1/8, which puts z near -0.6, well beyond the limit of -0.1. The
    // tension of r stays at 1.
    q.tension = 0.0f;
    p.tension = 0.0f;
    const CCameraPath loose = pathOf({p, q, r});
    EXPECT_LT(at(loose, 0.5f).position.z, -0.1f) << "a Catmull-Rom curve swings out before the bend";
}

TEST(CameraPath, InsertKeyAtTimeSplitsTheSegment) {
    CCameraPath path = pathOf({key(2.0f, {0, 0, 0}), key(2.0f, {20, 0, 0}), key(0.0f, {40, 0, 0})});
    // The sample is taken before the insert, as the new key must lie on the curve as it was.
    const Key before = at(path, 1.5f);
    // The keys start at 0, 2 and 4, so 1.5 falls in the first segment. Its 2 seconds are divided
    // into 1.5 and 0.5, which leaves the later keys at their times.
    EXPECT_EQ(path.insertKeyAtTime(1.5f), 1);
    EXPECT_EQ(path.keyCount, 4);
    EXPECT_FLOAT_EQ(path.getKey(0)->duration, 1.5f);
    EXPECT_FLOAT_EQ(path.getKey(1)->duration, 0.5f);
    EXPECT_TRUE(vectorNear(path.getKey(1)->position, before.position, 1e-5f));
    EXPECT_FLOAT_EQ(path.getKey(1)->easeIn, 0.0f);
    EXPECT_FLOAT_EQ(path.getDuration(), 4.0f) << "the total stays";

    // Past the end: the last key reaches to it, the new key has no duration.
    EXPECT_EQ(path.insertKeyAtTime(6.0f), 4);
    // The old last key ended the path at 4 with no duration. It now gets 6 - 4 = 2 seconds so that
    // the new key starts at the requested time.
    EXPECT_FLOAT_EQ(path.getKey(3)->duration, 2.0f);
    EXPECT_FLOAT_EQ(path.getKey(4)->duration, 0.0f);
    EXPECT_FLOAT_EQ(path.getDuration(), 6.0f);

    // Before the start and into an empty path: index 0 without duration.
    EXPECT_EQ(path.insertKeyAtTime(-1.0f), 0);
    // Having no duration, the new first key does not delay the keys behind it.
    EXPECT_FLOAT_EQ(path.getKey(0)->duration, 0.0f);
    CCameraPath empty;
    // An empty path has no earlier key to stretch, so the requested time of 7 is not kept: the key
    // lands at the start with the default values.
    EXPECT_EQ(empty.insertKeyAtTime(7.0f), 0);
    EXPECT_EQ(empty.keyCount, 1);
    EXPECT_FLOAT_EQ(empty.getKey(0)->focalLength, 28.0f);
    EXPECT_FLOAT_EQ(empty.getKey(0)->duration, 0.0f);
}

class CameraPathActorTest : public PropFixture {
protected:
    // The key count is passed separately from the key list, so a test can write a count that
    // disagrees with the keys. The base lines go into the block before the key lines.
    CCameraPathActor& pathActor(const std::vector<SCameraKeyProps>& keys, const CVector& at = {0.0f, 0.0f, 0.0f},
                                const float heading = 0.0f, const int32_t keyCount = -1) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z, heading);
        missionwriter::cameraPathProps(block, keys, keyCount);
        return loadProp<CCameraPathActor>("CCameraPathActor", block);
    }
    static SCameraKeyProps keyAt(const float duration, const float x, const float y, const float z) {
        SCameraKeyProps k;
        k.duration = duration;
        k.position[0] = x, k.position[1] = y, k.position[2] = z;
        return k;
    }
};

TEST_F(CameraPathActorTest, PropertiesLoadAndSaveTheKeys) {
    SCameraKeyProps a = keyAt(2.0f, 1.0f, 2.0f, 3.0f);
    // The property order is pitch, bank, heading, while the loaded vector holds pitch in x,
    // heading in y and bank in z. The three different values expose a swap of the last two.
    a.orient[0] = 0.1f, a.orient[1] = 0.2f, a.orient[2] = 0.3f;
    a.focalLength = 35.0f, a.tension = 0.5f, a.easeIn = 1.0f, a.easeOut = 2.0f;
    SCameraKeyProps b = keyAt(0.0f, 4.0f, 5.0f, 6.0f);
    // The expected text must use the same position and heading as the defaults of pathActor, since
    // the saved block is compared with it as a whole string.
    missionwriter::CBlock block = propBaseLines(0.0f, 0.0f, 0.0f);
    missionwriter::cameraPathProps(block, {a, b});
    const std::string text = missionwriter::actorBlock("CCameraPathActor", "Prop", block);
    CCameraPathActor& actor = pathActor({a, b});
    EXPECT_EQ(savedBlock(actor), text);
    ASSERT_EQ(actor.path.keyCount, 2);
    const Key& k = *actor.path.getKey(0);
    EXPECT_FLOAT_EQ(k.orient.x, 0.1f) << "pitch";
    EXPECT_FLOAT_EQ(k.orient.z, 0.2f) << "bank";
    EXPECT_FLOAT_EQ(k.orient.y, 0.3f) << "heading";
    EXPECT_FLOAT_EQ(k.focalLength, 35.0f);
    EXPECT_FLOAT_EQ(k.easeOut, 2.0f);
    // Loading must also bring the derived key times and log focal lengths up to date, as the
    // duration and the logarithm show.
    EXPECT_FLOAT_EQ(actor.path.getDuration(), 2.0f);
    EXPECT_FLOAT_EQ(actor.path.logFocalLengths[0], std::log(35.0f));

    // A second load with fewer keys drops the rest.
    missionwriter::CBlock shorter = propBaseLines(0.0f, 0.0f, 0.0f);
    missionwriter::cameraPathProps(shorter, {b});
    const std::string shortText = missionwriter::actorBlock("CCameraPathActor", "Prop", shorter);
    CInStreamMemory in(shortText.data(), static_cast<int32_t>(shortText.size()));
    // This loads into the same actor on purpose: a key surviving from the first load would leave a
    // count of 2 or a duration of 2 seconds.
    CBraskActor::load(&actor, in);
    EXPECT_EQ(actor.path.keyCount, 1);
    EXPECT_FLOAT_EQ(actor.path.getDuration(), 0.0f);
}

TEST_F(CameraPathActorTest, KeyCountsOutsideThePathAreCutAndTheBlockStillReads) {
    std::vector<SCameraKeyProps> many;
    // The block lists five keys more than a path holds. The first 40 are kept, so the last one is
    // at x = 39 and the path lasts 40 seconds.
    for (int32_t i = 0; i < 45; ++i) {
        many.push_back(keyAt(1.0f, static_cast<float>(i), 0.0f, 0.0f));
    }
    CCameraPathActor& full = pathActor(many);
    EXPECT_EQ(full.path.keyCount, kMaxCameraKeys);
    EXPECT_FLOAT_EQ(full.path.getKey(39)->position.x, 39.0f);
    EXPECT_FLOAT_EQ(full.path.getDuration(), 40.0f);
    CCameraPathActor& negative = pathActor({}, {0.0f, 0.0f, 0.0f}, 0.0f, -7);
    EXPECT_EQ(negative.path.keyCount, 0);
}

TEST_F(CameraPathActorTest, SetupCentresTheActorOnItsPathAndHidesIt) {
    // A path from (10, 0, 0) to (30, 4, 0) over 2 s, the actor at (0, 0, 5) turned a quarter.
    CCameraPathActor& actor =
        pathActor({keyAt(2.0f, 10.0f, 0.0f, 0.0f), keyAt(0.0f, 30.0f, 4.0f, 0.0f)}, {0.0f, 0.0f, 5.0f}, 1.5707964f);
    actor.setup();
    // The keys are in world coordinates: the middle is (10 + 30) / 2 = 20 and (0 + 4) / 2 = 2, and
    // the actor's former z of 5 has no influence on it.
    EXPECT_TRUE(vectorNear(actor.position, CVector{20.0f, 2.0f, 0.0f}, 1e-3f)) << "the middle of the path";
    const CVector halfSize = (actor.box.max - actor.box.min) * 0.5f;
    EXPECT_TRUE(vectorNear(actor.box.min + halfSize, CVector{0.0f, 0.0f, 0.0f}, 1e-3f)) << "the box is centred";
    // In the actor's turned frame the path runs along its z axis.
    EXPECT_NEAR(halfSize.z, 10.0f, 1e-3f);
    // A heading turn leaves heights alone, so the 4 units of climb give a half size of 2. The path
    // has no extent along world z, which leaves the box flat in its own x.
    EXPECT_NEAR(halfSize.y, 2.0f, 1e-3f);
    EXPECT_NEAR(halfSize.x, 0.0f, 1e-3f);
    EXPECT_EQ(actor.renderMain, 0);

    CCameraPathActor& bare = pathActor({}, {3.0f, 0.0f, 3.0f});
    // Without keys there is no middle to move to: the actor keeps its place with an empty box, but
    // is still hidden.
    bare.setup();
    EXPECT_TRUE(vectorNear(bare.box.min, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(bare.box.max, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(bare.position, CVector{3.0f, 0.0f, 3.0f}, 0.0f));
    EXPECT_EQ(bare.renderMain, 0);
}

// A path lasting longer than a float can count in seconds ends setup all the same.
TEST_F(CameraPathActorTest, HugeDurationsKeepSetupBounded) {
    // Near 1e9 neighbouring floats are 64 apart, so adding a small time step changes nothing and a
    // loop counting that way would never end. Two durations of 3e38 add up to more than a float
    // can hold and become infinity.
    for (const float duration : {1e9f, 3e38f}) {
        CCameraPathActor& actor = pathActor(
            {keyAt(duration, 0.0f, 0.0f, 0.0f), keyAt(duration, 100.0f, 0.0f, 0.0f), keyAt(0.0f, 0.0f, 0.0f, 8.0f)});
        actor.setup();
        EXPECT_TRUE(std::isfinite(actor.position.x)) << duration;
        // The middle key is at x = 100 and both others at 0, so a wide box proves that setup still
        // reached the middle of the path.
        EXPECT_GT(actor.box.max.x - actor.box.min.x, 50.0f) << duration;
    }
}

TEST_F(CameraPathActorTest, GetCameraAtSamplesThePath) {
    SCameraKeyProps a = keyAt(1.0f, 0.0f, 0.0f, 0.0f);
    SCameraKeyProps b = keyAt(0.0f, 10.0f, 0.0f, 0.0f);
    a.orient[2] = 1.0f;  // heading
    b.orient[2] = 2.0f;
    a.focalLength = 20.0f;
    b.focalLength = 0.0f;
    CCameraPathActor& actor = pathActor({a, b});
    CVector position;
    CVector angles;
    // The negative start value would fail the check for a positive focal length if the call
    // succeeded without writing it.
    float focalLength = -1.0f;
    ASSERT_TRUE(actor.getCameraAt(0.5f, position, angles, focalLength));
    EXPECT_NEAR(position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(angles.y, 1.5f, 1e-4f);
    EXPECT_TRUE(std::isfinite(focalLength) && focalLength > 0.0f);
    ASSERT_TRUE(actor.getCameraAt(1.0f, position, angles, focalLength));
    // The end time falls on the last key, whose stored focal length is 0, so the actor has to
    // apply the lower limit to unblended keys too.
    EXPECT_GE(focalLength, kMinCameraFocalLength) << "a key's focal length of 0 is raised";
    float last = -1.0f;
    // The last key's time is its start, here the 1 second duration of the key before it.
    ASSERT_TRUE(actor.getLastKeyTime(last));
    EXPECT_FLOAT_EQ(last, 1.0f);

    CCameraPathActor& bare = pathActor({});
    // With no keys both calls return false, so callers must check the result before they use the
    // outputs.
    EXPECT_FALSE(bare.getCameraAt(0.5f, position, angles, focalLength));
    EXPECT_FALSE(bare.getLastKeyTime(last));
}

}  // namespace
