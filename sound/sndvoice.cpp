// Voice helpers: gains in millibels, panning, frequency limits and reverb presets.
#include "sound/sndvoice.h"

#include <cmath>

namespace {

// Turns linear gains, pans and playback rates into the bounded integers a voice is set with, and
// holds the table of reverb presets. The functions keep no state and can be called in any order.
// Each conversion limits its result, so extreme input ends at a bound instead of overflowing the
// integer; only the way back from hundredths of a decibel to a gain is unbounded. Preset rows are
// read-only and are handed out by pointer.
const SEaxListenerProps kPresets[kNumReverbPresets] = {
    {-10000, -100, 0.0f, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 0, 7.5f, 1.0f, -5.0f, 0x3f},
    {-1000, -100, 0.0f, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 0, 7.5f, 1.0f, -5.0f, 0x3f},
    {-1000, -6000, 0.0f, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 1, 1.4f, 1.0f, -5.0f, 0x3f},
    {-1000, -454, 0.0f, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 2, 1.9f, 1.0f, -5.0f, 0x3f},
    {-1000, -1200, 0.0f, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 3, 1.4f, 1.0f, -5.0f, 0x3f},
    {-1000, -6000, 0.0f, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 4, 2.5f, 1.0f, -5.0f, 0x3f},
    {-1000, -300, 0.0f, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 5, 11.6f, 1.0f, -5.0f, 0x3f},
    {-1000, -476, 0.0f, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 6, 21.6f, 1.0f, -5.0f, 0x3f},
    {-1000, -500, 0.0f, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 7, 19.6f, 1.0f, -5.0f, 0x3f},
    {-1000, 0, 0.0f, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 8, 14.6f, 1.0f, -5.0f, 0x1f},
    {-1000, -698, 0.0f, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 9, 36.2f, 1.0f, -5.0f, 0x3f},
    {-1000, -1000, 0.0f, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 10, 50.3f, 1.0f, -5.0f, 0x3f},
    {-1000, -4000, 0.0f, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 11, 1.9f, 1.0f, -5.0f, 0x3f},
    {-1000, -300, 0.0f, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 12, 1.8f, 1.0f, -5.0f, 0x3f},
    {-1000, -237, 0.0f, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 13, 13.5f, 1.0f, -5.0f, 0x3f},
    {-1000, -270, 0.0f, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 14, 7.5f, 0.3f, -5.0f, 0x3f},
    {-1000, -3300, 0.0f, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 15, 38.0f, 0.3f, -5.0f, 0x3f},
    {-1000, -800, 0.0f, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 16, 7.5f, 0.5f, -5.0f, 0x3f},
    {-1000, -2500, 0.0f, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 17, 100.0f, 0.27f, -5.0f, 0x1f},
    {-1000, -1000, 0.0f, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 18, 17.5f, 1.0f, -5.0f, 0x3f},
    {-1000, -2000, 0.0f, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 19, 42.5f, 0.21f, -5.0f, 0x3f},
    {-1000, 0, 0.0f, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 20, 8.3f, 1.0f, -5.0f, 0x1f},
    {-1000, -1000, 0.0f, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 21, 1.7f, 0.8f, -5.0f, 0x3f},
    {-1000, -4000, 0.0f, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 22, 1.8f, 1.0f, -5.0f, 0x3f},
    {-1000, 0, 0.0f, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 23, 1.9f, 0.5f, -5.0f, 0x1f},
    {-1000, -400, 0.0f, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 24, 1.8f, 0.6f, -5.0f, 0x1f},
    {-1000, -151, 0.0f, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 25, 1.0f, 0.5f, -5.0f, 0x1f},
};

}  // namespace

int32_t gainToMillibels(const float gain) {
    // Written as a negated comparison so that NaN counts as silence too, along with zero and
    // negative gains.
    if (!(gain > 0.0f)) {
        return -10000;
    }
    if (gain >= 1.0f) {
        return 0;
    }
    // 868.589 is 2000 / ln 10, so this equals 2000 * log10(gain). A gain of 0.5 gives -602.06,
    // which floor takes down to -603.
    const double value = std::floor(868.589 * std::log(static_cast<double>(gain)));
    return value < -10000.0 ? -10000 : (value > 0.0 ? 0 : static_cast<int32_t>(value));
}

// The floor of -10000 becomes 0.00001, not zero, so silence does not survive the round trip
// exactly.
float millibelsToGain(const int32_t millibels) {
    return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

int32_t gainsToPan(const float left, const float right) {
    // Tested first so that two silent ears give the centre; the next check would otherwise put
    // them fully to the right.
    if (left == right) {
        return 0;
    }
    if (!(left > 0.0f)) {
        return 10000;
    }
    if (!(right > 0.0f)) {
        return -10000;
    }
    // The louder ear decides the sign: left 1.0 and right 0.5 give -603, while left 0.5 and right
    // 1.0 give 602, because floor rounds towards the left.
    const double value = std::floor(2000.0 * std::log10(static_cast<double>(right) / left));
    if (!(value == value)) {
        return 0;
    }
    return value < -10000.0 ? -10000 : (value > 10000.0 ? 10000 : static_cast<int32_t>(value));
}

// A rate of 22050 with factor 1.5 gives 33075; 44100 with factor 3 would be 132300 and is held at
// 100000.
int32_t clampFrequency(const int32_t rate, const float factor) {
    // Clamped as a double before converting: huge or NaN factors must not overflow.
    const double value = std::trunc(static_cast<double>(rate) * factor);
    // The negated test also sends NaN to the lower limit, before any conversion to an integer.
    if (!(value >= 100.0)) {
        return 100;
    }
    return value > 100000.0 ? 100000 : static_cast<int32_t>(value);
}

// The row points into the static table, so it stays valid for the whole run and must not be freed.
const SEaxListenerProps* getReverbPreset(const int32_t row) {
    return row >= 0 && row < kNumReverbPresets ? &kPresets[row] : nullptr;
}
