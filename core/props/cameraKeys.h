#pragma once
#include "support/CVector.h"

#include <cstdint>

constexpr int32_t kMaxCameraKeys = 40;
constexpr float kDefaultCameraFocalLength = 28.0f;
// Focal lengths below this are taken as this in the spline's log space.
constexpr float kMinCameraFocalLength = 1.0f;

// A timed list of camera keys, sampled as an eased cardinal spline: positions and angles follow
// the spline, the focal length follows it in log space, and the tension is blended between keys.
class CCameraPath {
public:
    // One camera key: eleven words.
    struct SKey {
        // Time from this key to the next.
        float duration;
        CVector position;
        // Pitch, heading, bank in radians, as actor angles (files hold pitch, bank, heading).
        CVector orient;
        float focalLength;
        // Tension of the segment that starts here, blended with the next key's.
        float tension;
        // Slow-down when arriving at and when leaving this key.
        float easeIn;
        float easeOut;

        // Sets nothing: setDefaults gives the values.
        SKey() {}
        SKey(const SKey& other) { *this = other; }
        void setDefaults();
        SKey& operator=(const SKey& other);
    };

    int32_t keyCount = 0;
    SKey keys[kMaxCameraKeys];
    // Always 0.
    int32_t loop = 0;
    // Entry i is the start time of key i; entry keyCount is the total duration.
    float keyTimes[kMaxCameraKeys + 1] = {};
    float logFocalLengths[kMaxCameraKeys] = {};

    CCameraPath();

    // No keys.
    void reset();
    void updateTimes();
    // The key; null outside 0..keyCount - 1.
    const SKey* getKey(int32_t index) const;
    // The start time of the key (keyCount gives the total); 0 outside the path.
    float getKeyTime(int32_t index) const;
    float getDuration() const;
    // Clamped to 0..kMaxCameraKeys; new keys take the defaults. The times are left alone.
    void setKeyCount(int32_t count);
    // False outside the path.
    bool setKey(int32_t index, const SKey& key);
    // Appended; false when the path is full.
    bool addKey(const SKey& key);
    // The keys from index on move up; false when the path is full or the index outside 0..keyCount.
    bool insertKey(const SKey& key, int32_t index);
    // The keys above move down; false outside the path.
    bool removeKey(int32_t index);
    // A key sampled at the time, splitting the duration of the key before it; its index, or -1
    // when the path is full.
    int32_t insertKeyAtTime(float time);
    // The position, angles, focal length and tension at the time.
    void evaluate(float time, SKey& out) const;
};
