// The sound synthesiser: sweeps, tones, noise, formants, filters, echoes and envelopes.
#include "tools/gamedata/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// A state-variable filter with a cutoff that may change every sample.
class CSvf {
public:
    // A higher resonance gives a smaller mK and so less damping; the floor of 0.05 avoids dividing
    // by zero and caps mK at 20. The coefficients start at zero, so setCutoff has to run before
    // the first process call unless the filter is none.
    CSvf(const int32_t rate, const float resonance) : mRate(static_cast<float>(rate)), mK(1.0f / std::max(resonance, 0.05f)) {}

    void setCutoff(const float cutoff) {
        // The upper limit keeps the argument of tan below a quarter turn, where it would shoot to
        // infinity. A cutoff of zero is treated as 10 Hz.
        const float clamped = std::clamp(cutoff, 10.0f, mRate * 0.45f);
        const float g = std::tan(kPi * clamped / mRate);
        mA1 = 1.0f / (1.0f + g * (g + mK));
        mA2 = g * mA1;
        mA3 = g * mA2;
    }

    float process(const EFilter filter, const float input) {
        // One step updates both stored states and yields a band signal v1 and a low signal v2.
        // Since the history lives in the states and not in the coefficients, the cutoff can move
        // mid-sound without restarting the filter.
        const float v3 = input - mIc2;
        const float v1 = mA1 * mIc1 + mA2 * v3;
        const float v2 = mIc2 + mA2 * mIc1 + mA3 * v3;
        mIc1 = 2.0f * v1 - mIc1;
        mIc2 = 2.0f * v2 - mIc2;
        switch (filter) {
            case EFilter::lowPass:
                return v2;
            case EFilter::bandPass:
                // Multiplying by mK cancels the gain that resonance adds, so the centre frequency
                // passes at unit level however narrow the band is.
                return v1 * mK;
            case EFilter::highPass:
                return input - mK * v1 - v2;
            case EFilter::none:
                break;
        }
        return input;
    }

private:
    float mRate;
    float mK;
    float mA1 = 0.0f;
    float mA2 = 0.0f;
    float mA3 = 0.0f;
    float mIc1 = 0.0f;
    float mIc2 = 0.0f;
};

// Moves by equal ratios, which the ear hears as an even glide: from 200 to 800 the midpoint is
// 400, not 500. An end of zero or less means no sweep and holds the start value.
float sweep(const float from, const float to, const float fraction) {
    if (to <= 0.0f || from <= 0.0f) {
        return from;
    }
    return from * std::pow(to / from, fraction);
}

// Moves by equal steps. Nothing is divided here, so only the end value needs the check that turns
// the sweep off.
float linearSweep(const float from, const float to, const float fraction) {
    return to <= 0.0f ? from : from + (to - from) * fraction;
}

// Phase is counted in cycles, not radians. Taking off the floor also wraps negative phases, which
// frequency modulation can produce: -0.25 becomes 0.75.
float waveValue(const EWave wave, const float phase) {
    const float p = phase - std::floor(phase);
    switch (wave) {
        case EWave::sine:
            return std::sin(kTwoPi * p);
        case EWave::square:
            return p < 0.5f ? 1.0f : -1.0f;
        case EWave::saw:
            return 2.0f * p - 1.0f;
        case EWave::triangle:
            return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
    }
    return 0.0f;
}

// The frames a sound covers inside the buffer.
struct SSpan {
    int32_t first;
    int32_t end;
};

// Both ends are clamped to the buffer, so the loops over a span index samples without further
// checks. A negative length gives an empty span. A start before zero moves to frame 0, and callers
// count time from there, so the sound isn't cut into.
SSpan spanOf(const CSynthBuffer& buffer, const float start, const float length) {
    const int32_t first = buffer.frameAt(start);
    const int32_t end = buffer.frameAt(start + length);
    return {first, std::max(first, end)};
}

}  // namespace

// There is at least one sample, even for a length of zero.
CSynthBuffer::CSynthBuffer(const int32_t rate, const float seconds)
    : mRate(rate), mSamples(static_cast<size_t>(std::max(1.0f, std::round(seconds * static_cast<float>(rate)))), 0.0f) {}

// The clamp comes before the cast because converting an out-of-range float to an integer is
// undefined. The result may equal the sample count, so it is valid as an end but not always as an
// index.
int32_t CSynthBuffer::frameAt(const float seconds) const {
    const float frame = std::round(seconds * static_cast<float>(mRate));
    return static_cast<int32_t>(std::clamp(frame, 0.0f, static_cast<float>(mSamples.size())));
}

// Hashes the text with 32-bit FNV-1a, so the same text gives the same seed on each run. The cast
// to an unsigned byte keeps characters above 127 independent of whether char is signed.
uint32_t synthSeed(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash != 0 ? hash : 1u;
}

// A zero state would stay zero through every shift and xor, so it is replaced.
CSynthNoise::CSynthNoise(const uint32_t seed) : mState(seed != 0 ? seed : 0x9E3779B9u) {}

float CSynthNoise::white() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // The low 24 bits are scaled to about 0 to 2 and then shifted to about -1 to 1.
    return static_cast<float>(mState & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
}

float CSynthNoise::range(const float lo, const float hi) {
    return lo + (hi - lo) * (white() * 0.5f + 0.5f);
}

// The level rises linearly, holds at 1, then decays exponentially, with decay as the time it takes
// to fall to about 37%. With attack 0.1, hold 0.2, decay 0.5, release 0.1 and length 1, the level
// is 0.37 at t = 0.8 and 0.27 * 0.5 = 0.14 at t = 0.95.
float envelopeLevel(const SEnvelope& envelope, const float t, const float length) {
    if (t < 0.0f || t >= length) {
        return 0.0f;
    }
    float level = 1.0f;
    if (envelope.attack > 0.0f && t < envelope.attack) {
        level = t / envelope.attack;
    } else if (envelope.decay > 0.0f && t > envelope.attack + envelope.hold) {
        level = std::exp(-(t - envelope.attack - envelope.hold) / envelope.decay);
    }
    const float left = length - t;
    // The release multiplies the level instead of replacing it, so the sound fades towards zero at
    // its end even if it is still in its attack or decay.
    if (envelope.release > 0.0f && left < envelope.release) {
        level *= left / envelope.release;
    }
    return level;
}

// Adds to what the buffer already holds, so sounds can be layered; the sum may exceed 1 until it
// is normalised or clipped.
void addTone(CSynthBuffer& buffer, const STone& tone) {
    std::vector<float>& out = buffer.samples();
    const float rate = static_cast<float>(buffer.rate());
    const SSpan span = spanOf(buffer, tone.start, tone.length);
    float phase = 0.0f;
    float modPhase = 0.0f;
    for (int32_t i = span.first; i < span.end; ++i) {
        const float t = static_cast<float>(i - span.first) / rate;
        // A length of zero gives an empty span, so this division isn't reached with it.
        const float fraction = t / tone.length;
        float freq = sweep(tone.freq, tone.endFreq, fraction);
        if (tone.vibratoRate > 0.0f) {
            freq *= 1.0f + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t);
        }
        float offset = 0.0f;
        if (tone.fmRatio > 0.0f) {
            const float index = tone.fmIndexDecay > 0.0f ? tone.fmIndex * std::exp(-t / tone.fmIndexDecay) : tone.fmIndex;
            // The index is in radians, and dividing by a full turn converts it to the cycles that
            // waveValue expects. An index of 3.14 shifts the phase by up to half a cycle.
            offset = index * std::sin(kTwoPi * modPhase) / kTwoPi;
            modPhase += freq * tone.fmRatio / rate;
            modPhase -= std::floor(modPhase);
        }
        out[static_cast<size_t>(i)] += tone.amplitude * envelopeLevel(tone.envelope, t, tone.length) *
                                       waveValue(tone.wave, phase + offset);
        // Phase is summed frame by frame because the frequency changes; computing it as frequency
        // times time would bend the pitch wrongly. Wrapping keeps it small, so float precision
        // holds in long sounds.
        phase += freq / rate;
        phase -= std::floor(phase);
    }
}

// Without crackle this is steady filtered noise; with it, the noise is heard only in short random
// grains. One generator supplies both the noise and the grain choices, so changing the order or
// number of draws changes the sound for a given seed.
void addNoise(CSynthBuffer& buffer, const SNoiseBurst& burst) {
    std::vector<float>& out = buffer.samples();
    const float rate = static_cast<float>(buffer.rate());
    const SSpan span = spanOf(buffer, burst.start, burst.length);
    CSynthNoise noise(burst.seed);
    CSvf filter(buffer.rate(), burst.resonance);
    // Crackle is a rate per second turned into a chance per frame: 40 at 20000 frames per second
    // gives 0.002. Grains don't overlap, so the real count is somewhat lower.
    const float grainChance = burst.crackle > 0.0f ? burst.crackle / rate : 0.0f;
    const int32_t grainFrames = std::max(1, static_cast<int32_t>(burst.grainLength * rate));
    int32_t grainLeft = 0;
    float grainGain = 0.0f;
    for (int32_t i = span.first; i < span.end; ++i) {
        const float t = static_cast<float>(i - span.first) / rate;
        const float fraction = t / burst.length;
        // The cutoff is refreshed every 16 frames to save the costly tan and pow. Counting from
        // the span's start makes the first frame set it before the filter runs.
        if (burst.filter != EFilter::none && ((i - span.first) & 15) == 0) {
            filter.setCutoff(sweep(burst.cutoff, burst.endCutoff, fraction));
        }
        float value = noise.white();
        if (grainChance > 0.0f) {
            if (grainLeft <= 0 && (noise.white() * 0.5f + 0.5f) < grainChance) {
                grainLeft = grainFrames;
                grainGain = noise.range(0.3f, 1.0f);
            }
            // Each grain starts at full gain and falls linearly: with 4 frames the shape is 1,
            // 0.75, 0.5, 0.25. Between grains the counter runs below zero, which the tests here
            // allow for.
            const float shape = grainLeft > 0 ? static_cast<float>(grainLeft) / static_cast<float>(grainFrames) : 0.0f;
            value *= grainGain * shape;
            --grainLeft;
        }
        // Filtering after the grain shaping lets a resonant filter ring on past the end of a
        // grain.
        value = filter.process(burst.filter, value);
        out[static_cast<size_t>(i)] += burst.amplitude * envelopeLevel(burst.envelope, t, burst.length) * value;
    }
}

// Makes a voice-like sound by passing a pulse mixed with noise through three band filters side by
// side and summing them. The pitch moves through the source and the formants through the filters,
// so each can sweep independently.
void addFormantTone(CSynthBuffer& buffer, const SFormantTone& tone) {
    std::vector<float>& out = buffer.samples();
    const float rate = static_cast<float>(buffer.rate());
    const SSpan span = spanOf(buffer, tone.start, tone.length);
    CSynthNoise noise(tone.seed);
    CSvf bands[3] = {CSvf(buffer.rate(), 6.0f), CSvf(buffer.rate(), 8.0f), CSvf(buffer.rate(), 10.0f)};
    constexpr float kBandGains[3] = {1.0f, 0.6f, 0.3f};
    float phase = 0.0f;
    float jitter = 0.0f;
    for (int32_t i = span.first; i < span.end; ++i) {
        const float t = static_cast<float>(i - span.first) / rate;
        const float fraction = t / tone.length;
        if (((i - span.first) & 15) == 0) {
            for (int32_t b = 0; b < 3; ++b) {
                bands[b].setCutoff(linearSweep(tone.formants[b], tone.endFormants[b], fraction));
            }
            // The jitter is held for 16 frames, so rasp roughens the pitch in small steps instead
            // of a new random value on every sample.
            jitter = tone.rasp * noise.white();
        }
        float pitch = sweep(tone.pitch, tone.endPitch, fraction);
        pitch *= 1.0f + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t) + jitter;
        phase += pitch / rate;
        phase -= std::floor(phase);
        // A glottal pulse: a falling ramp with a sharp closure, rich in harmonics.
        const float source = (1.0f - 2.0f * phase) * (1.0f - tone.breath) + tone.breath * noise.white();
        float value = 0.0f;
        for (int32_t b = 0; b < 3; ++b) {
            value += kBandGains[b] * bands[b].process(EFilter::bandPass, source);
        }
        out[static_cast<size_t>(i)] += tone.amplitude * envelopeLevel(tone.envelope, t, tone.length) * value;
    }
}

// Filters the whole buffer in place, sweeping the cutoff over its full length and not over a
// single sound's span.
void filterSignal(CSynthBuffer& buffer, const EFilter filter, const float cutoff, const float endCutoff,
                  const float resonance) {
    std::vector<float>& samples = buffer.samples();
    CSvf svf(buffer.rate(), resonance);
    const float count = static_cast<float>(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        if ((i & 15) == 0) {
            svf.setCutoff(sweep(cutoff, endCutoff, static_cast<float>(i) / count));
        }
        samples[i] = svf.process(filter, samples[i]);
    }
}

// The delay line stores the dry signal plus its own fed-back echo, apart from the output, so mix
// sets the loudness without changing the decay. With feedback 0.5 and mix 0.4, a single 1 returns
// as 0.4, 0.2, then 0.1, one delay apart. The buffer doesn't grow, so echoes past its end are
// lost.
void addEcho(CSynthBuffer& buffer, const float delaySeconds, const float feedback, const float mix) {
    std::vector<float>& samples = buffer.samples();
    // At least one frame, since a delay of zero would read the line entry before it is written.
    const size_t delay = static_cast<size_t>(std::max(1.0f, delaySeconds * static_cast<float>(buffer.rate())));
    std::vector<float> line(samples.size(), 0.0f);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float delayed = i >= delay ? line[i - delay] : 0.0f;
        line[i] = samples[i] + delayed * feedback;
        samples[i] += delayed * mix;
    }
}

// Depth blends from the untouched signal at 0 to full multiplication by the carrier at 1, where
// the gain swings from -1 to 1. At 0.5 it swings from 0 to 1.
void ringModulate(CSynthBuffer& buffer, const float freq, const float depth) {
    std::vector<float>& samples = buffer.samples();
    const float step = kTwoPi * freq / static_cast<float>(buffer.rate());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float carrier = std::sin(step * static_cast<float>(i));
        samples[i] *= 1.0f - depth + depth * carrier;
    }
}

// For depths from 0 to 1 the gain moves between 1 - depth and 1, so it only lowers the level.
void applyTremolo(CSynthBuffer& buffer, const float rate, const float depth) {
    std::vector<float>& samples = buffer.samples();
    const float step = kTwoPi * rate / static_cast<float>(buffer.rate());
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] *= 1.0f - depth * (0.5f + 0.5f * std::sin(step * static_cast<float>(i)));
    }
}

// The curve bends peaks smoothly towards 1 or -1, while quiet samples are scaled by roughly drive.
void saturate(CSynthBuffer& buffer, const float drive) {
    for (float& sample : buffer.samples()) {
        sample = std::tanh(sample * drive);
    }
}

// Frames are added one for one without resampling, so both buffers need the same rate. What runs
// past the target's end is dropped.
void mixInto(CSynthBuffer& target, const CSynthBuffer& source, const float startSeconds, const float gain) {
    std::vector<float>& out = target.samples();
    const std::vector<float>& in = source.samples();
    const size_t first = static_cast<size_t>(target.frameAt(startSeconds));
    for (size_t i = 0; i < in.size() && first + i < out.size(); ++i) {
        out[first + i] += gain * in[i];
    }
}

void normalise(CSynthBuffer& buffer, const float peak) {
    float loudest = 0.0f;
    for (const float sample : buffer.samples()) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    // A silent buffer is left alone, which avoids dividing by zero.
    if (loudest <= 1e-9f) {
        return;
    }
    const float scale = peak / loudest;
    for (float& sample : buffer.samples()) {
        sample *= scale;
    }
}

// The first sample becomes exactly zero; four frames get gains of 0, 0.25, 0.5 and 0.75. A fade
// longer than the buffer is cut to its length.
void fadeIn(CSynthBuffer& buffer, const float seconds) {
    std::vector<float>& samples = buffer.samples();
    const size_t frames = std::min(samples.size(), static_cast<size_t>(seconds * static_cast<float>(buffer.rate())));
    for (size_t i = 0; i < frames; ++i) {
        samples[i] *= static_cast<float>(i) / static_cast<float>(frames);
    }
}

void fadeOut(CSynthBuffer& buffer, const float seconds) {
    std::vector<float>& samples = buffer.samples();
    const size_t frames = std::min(samples.size(), static_cast<size_t>(seconds * static_cast<float>(buffer.rate())));
    for (size_t i = 0; i < frames; ++i) {
        // Counts back from the end, so the last sample becomes zero.
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(frames);
    }
}

// Shortens the buffer by the crossfade: 1000 samples with a fade of 100 leave 900, and the new
// sample 0 is nearly the old sample 900, which used to follow 899. Any fade applied to the ends
// afterwards would bring back a dip at the seam.
void makeLoopable(CSynthBuffer& buffer, const float crossfadeSeconds) {
    std::vector<float>& samples = buffer.samples();
    // Limiting the fade to half the buffer keeps the head and tail from overlapping, so no tail
    // sample is overwritten before it is read.
    const size_t fade = std::min(samples.size() / 2, static_cast<size_t>(crossfadeSeconds * static_cast<float>(buffer.rate())));
    if (fade == 0) {
        return;
    }
    const size_t kept = samples.size() - fade;
    // The head takes over from the tail: played in a loop, sample kept-1 is followed by what
    // followed it in the long signal.
    for (size_t i = 0; i < fade; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
        // The squares of the two gains add up to 1, which keeps the loudness even where head and
        // tail are unrelated, as in noise.
        const float headGain = std::sin(0.5f * kPi * x);
        const float tailGain = std::cos(0.5f * kPi * x);
        samples[i] = samples[i] * headGain + samples[kept + i] * tailGain;
    }
    samples.resize(kept);
}

// Returns bare sample data without a header. Values beyond full scale are clipped, and the scale
// is symmetric, so -1 becomes -32767.
std::string toPcm16(const CSynthBuffer& buffer) {
    std::string out;
    out.reserve(buffer.samples().size() * 2);
    for (const float sample : buffer.samples()) {
        const float clipped = std::clamp(sample, -1.0f, 1.0f);
        const int32_t value = static_cast<int32_t>(std::lround(clipped * 32767.0f));
        const uint16_t bits = static_cast<uint16_t>(static_cast<int16_t>(value));
        // The low byte goes first, as WAV expects, whatever the machine's byte order: 0.5 rounds
        // to 16384 and is written as 0x00, 0x40.
        out += static_cast<char>(bits & 0xFF);
        out += static_cast<char>(bits >> 8);
    }
    return out;
}
