#pragma once
#include <cstdint>

// Conversions between the engine's gains and a voice's settings, and the reverb presets.

// A linear gain as hundredths of a decibel, -10000..0.
int32_t gainToMillibels(float gain);
// Hundredths of a decibel as a linear gain.
float millibelsToGain(int32_t millibels);
// The pan of two ear gains: -10000 (left only) .. 10000 (right only).
int32_t gainsToPan(float left, float right);
// A rate times a factor, truncated, within 100..100000 samples per second.
int32_t clampFrequency(int32_t rate, float factor);

// One reverb environment: the 14 listener fields in their order.
struct SEaxListenerProps {
    int32_t room;
    int32_t roomHF;
    float roomRolloffFactor;
    float decayTime;
    float decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    uint32_t environment;
    float environmentSize;
    float environmentDiffusion;
    float airAbsorptionHF;
    uint32_t flags;
};
constexpr int32_t kNumReverbPresets = 27;
// Row 0 switches reverb off; rows 1..26 are the environments 0..25. Null outside 0..26.
const SEaxListenerProps* getReverbPreset(int32_t row);
