// Voice conversions: gain to millibels, ear gains to pan, frequency limits and reverb presets.
#include "sound/sndvoice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SoundVoiceConversions, GainBecomesMillibels) {
    struct SCase {
        float gain;
        int32_t millibels;
    };
    // Fractions round down, not toward zero: 2000 * log10(0.5) is about -602.06 and gives -603.
    // Gains above 1 clamp to 0, while zero, negative and NaN gains give the -10000 floor.
    const SCase cases[] = {{1.0f, 0},        {2.0f, 0},        {0.5f, -603},      {0.25f, -1205},
                           {0.00001f, -10000}, {0.0f, -10000}, {-1.0f, -10000}, {NAN, -10000}};
    for (const SCase& c : cases) {
        EXPECT_EQ(gainToMillibels(c.gain), c.millibels) << c.gain;
    }
    EXPECT_FLOAT_EQ(millibelsToGain(0), 1.0f);
    EXPECT_FLOAT_EQ(millibelsToGain(-2000), 0.1f);
}

TEST(SoundVoiceConversions, EarGainsBecomePan) {
    struct SCase {
        float left, right;
        int32_t pan;
    };
    // Pan is the right-to-left ratio in the same units, also rounded down, so swapping the ears
    // turns 602 into -603 rather than -602. Two silent ears must give centre, and a NaN ear counts
    // as silent.
    const SCase cases[] = {{0.5f, 1.0f, 602},  {1.0f, 0.5f, -603},     {0.0f, 1.0f, 10000},  {1.0f, 0.0f, -10000},
                           {0.3f, 0.3f, 0},     {0.0f, 0.0f, 0},        {1e-9f, 1.0f, 10000}, {1.0f, 1e-9f, -10000},
                           {NAN, 1.0f, 10000}};
    for (const SCase& c : cases) {
        EXPECT_EQ(gainsToPan(c.left, c.right), c.pan) << c.left << " " << c.right;
    }
}

TEST(SoundVoiceConversions, FrequencyIsClampedToTheVoiceRange) {
    struct SCase {
        int32_t rate;
        float factor;
        int32_t hz;
    };
    // 44100 * 1e30 does not fit an int32_t, so the limit has to apply before the conversion to
    // integer. NaN lands on the lower limit, 100.
    const SCase cases[] = {{22050, 10.0f, 100000}, {22050, 0.001f, 100}, {22050, 1.0f, 22050},
                           {22050, 0.5f, 11025},   {44100, 1e30f, 100000}, {22050, NAN, 100},
                           {11025, 1.00001f, 11025}};
    for (const SCase& c : cases) {
        EXPECT_EQ(clampFrequency(c.rate, c.factor), c.hz) << c.rate << " x " << c.factor;
    }
}

TEST(SoundVoiceConversions, ReverbPresetsAreTheListenerRows) {
    // ASSERT stops the test here, since the next line dereferences the pointer.
    ASSERT_NE(getReverbPreset(0), nullptr);
    EXPECT_EQ(getReverbPreset(0)->room, -10000) << "row 0 switches reverb off";
    EXPECT_EQ(getReverbPreset(1)->room, -1000);
    EXPECT_EQ(getReverbPreset(0)->environment, getReverbPreset(1)->environment);
    // Row 0 shares environment 0 with row 1, so numbering lags the row by one from there on.
    for (int32_t row = 1; row < kNumReverbPresets; ++row) {
        EXPECT_EQ(getReverbPreset(row)->environment, static_cast<uint32_t>(row - 1)) << row;
    }
    EXPECT_FLOAT_EQ(getReverbPreset(25)->decayTime, 17.23f);
    EXPECT_EQ(getReverbPreset(19)->reflections, -10000);
    EXPECT_EQ(getReverbPreset(26)->flags, 0x1fu);
    EXPECT_EQ(getReverbPreset(27), nullptr);
    EXPECT_EQ(getReverbPreset(-1), nullptr);
}

}  // namespace
