// The music synthesiser: envelopes, oscillators and the pad, bass, pluck and bell notes.
#include "tools/gamedata/musicSynth.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws single notes and drum hits into a looping buffer by adding samples, then gives the
// finished mix an echo and a peak. Each voice turns seconds into frames with frameAt, runs its own
// oscillators, envelope and filters from a fresh state, and hands the result to SLoopBuffer::add,
// which wraps frames round the loop. The buffer must be reset first, addEcho must follow the notes
// it repeats, and normaliseLoop comes last because the sums can pass 1 until then. Noise is seeded
// from a sound's start and pitch, so the same calls give the same samples.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Attack, then full level until the release begins at the note's end.
float envelopeAt(const double t, const double attack, const double length, const double release) {
    // An attack of 0 skips this branch, so nothing is divided by zero. The attack must end before
    // the length does, or the level would jump when the release takes over; the pad and the choir
    // cap theirs at a share of the note's length.
    if (t < attack) {
        return static_cast<float>(t / attack);
    }
    if (t < length) {
        return 1.0f;
    }
    // With a length of 2 s and a release of 1.2 s, t = 2.3 gives 1 - 0.3 / 1.2 = 0.75. Callers
    // draw length + release seconds, so they stop where this reaches 0.
    const double after = t - length;
    return after >= release ? 0.0f : static_cast<float>(1.0 - after / release);
}

// A sawtooth from a phase in cycles.
float saw(const double phase) {
    // Floor, unlike a cast, keeps the fraction in 0..1 for negative phases too: 2.75 and -0.25
    // both leave 0.75 and give 0.5.
    return static_cast<float>(2.0 * (phase - std::floor(phase)) - 1.0);
}

float square(const double phase) {
    return phase - std::floor(phase) < 0.5 ? 1.0f : -1.0f;
}

// Near tanh, and flat beyond +-3.
float softClip(const float value) {
    if (value >= 3.0f) {
        return 1.0f;
    }
    if (value <= -3.0f) {
        return -1.0f;
    }
    // The curve meets the flat parts without a step: at 3 it gives 3 * 36 / 108 = 1.
    const float square = value * value;
    return value * (27.0f + square) / (27.0f + 9.0f * square);
}

// A seed from a note's place and pitch, so that the same note always sounds the same.
uint32_t noteSeed(const double start, const double pitch) {
    // The start counts in whole milliseconds and the pitch in sixteenths of a semitone: 1.5 and 38
    // give 1500 * 131 + 608 = 197108. Both must be zero or more, as a negative whole value has no
    // defined conversion from double to unsigned.
    return static_cast<uint32_t>(start * 1000.0) * 131u + static_cast<uint32_t>(pitch * 16.0);
}

}  // namespace

// Overwrites old samples with silence, so a used buffer can be drawn into afresh. A frame count of
// 0 leaves empty channels, and add then returns before it indexes them.
void SLoopBuffer::reset(const int32_t sampleRate, const int32_t channelCount, const int32_t frameCount) {
    rate = sampleRate;
    frames = frameCount;
    channels.resize(static_cast<size_t>(channelCount));
    for (std::vector<float>& channel : channels) {
        channel.assign(static_cast<size_t>(frameCount), 0.0f);
    }
}

void SLoopBuffer::add(const int64_t frame, const float value, const float pan) {
    if (frames <= 0) {
        return;
    }
    // The remainder keeps the sign of the frame, hence the correction below: in a loop of 1000
    // frames, 2500 becomes 500 and -1 becomes 999.
    int64_t at = frame % frames;
    if (at < 0) {
        at += frames;
    }
    // A mono loop takes the value as it is and ignores the pan. Otherwise only the first two
    // channels are written, so a loop needs one or two.
    if (channels.size() == 1) {
        channels[0][static_cast<size_t>(at)] += value;
        return;
    }
    float gains[2];
    panGains(pan, gains);
    channels[0][static_cast<size_t>(at)] += value * gains[0];
    channels[1][static_cast<size_t>(at)] += value * gains[1];
}

// Voices call this form per sample to save a cosine and a sine; a caller whose pan moves must
// refresh the gains itself.
void SLoopBuffer::add(const int64_t frame, const float value, const float gains[2]) {
    if (frames <= 0) {
        return;
    }
    int64_t at = frame % frames;
    if (at < 0) {
        at += frames;
    }
    if (channels.size() == 1) {
        channels[0][static_cast<size_t>(at)] += value;
        return;
    }
    channels[0][static_cast<size_t>(at)] += value * gains[0];
    channels[1][static_cast<size_t>(at)] += value * gains[1];
}

void SLoopBuffer::panGains(const float pan, float gains[2]) {
    // Equal power from side to side.
    const float angle = static_cast<float>((std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi / 4.0);
    // The factor, the root of 2, makes the centre neutral: pan 0 gives gains of 1 and 1, and -1
    // gives 1.414 and 0. The squares add up to 2 at each pan.
    gains[0] = std::cos(angle) * 1.41421356f;
    gains[1] = std::sin(angle) * 1.41421356f;
}

int64_t SLoopBuffer::frameAt(const double seconds) const {
    return static_cast<int64_t>(std::llround(seconds * rate));
}

CSynthNoise musicNoise(const uint32_t seed) {
    // The product wraps at 32 bits. As the multiplier is odd, different seeds stay different, and
    // the added 1 turns seed 0 into 1.
    return CSynthNoise(seed * 2654435761u + 1u);
}

float SStateFilter::step(const float input, const float cutoff, const float damping, const int32_t rate) {
    // Kept below a sixth of the rate, where this form stays stable.
    const float limited = std::min(cutoff, static_cast<float>(rate) / 6.0f);
    // Twice the sine of x, by its series: x stays below pi / 6, where this is exact to 1e-5.
    const float x = static_cast<float>(kPi) * limited / static_cast<float>(rate);
    const float x2 = x * x;
    // At 44100 Hz the cap is 7350 Hz, where x is pi / 6 and f is 1; a 700 Hz cutoff gives an f of
    // about 0.1.
    const float f = 2.0f * x * (1.0f - x2 / 6.0f * (1.0f - x2 / 20.0f));
    // The order matters: low takes the band of the step before, high takes the new low, and band
    // takes the new high. The state carries over, so a filter must serve one signal and see its
    // samples in order.
    low += f * band;
    high = input - low - damping * band;
    band += f * high;
    return band;
}

float sineOfCycles(const double phase) {
    const double turn = phase - std::floor(phase);
    auto y = static_cast<float>(turn < 0.5 ? turn : turn - 1.0);
    // Folded into a quarter turn either side of zero.
    if (y > 0.25f) {
        y = 0.5f - y;
    } else if (y < -0.25f) {
        y = -0.5f - y;
    }
    // The short series is close only near zero, hence the fold: phase 0.3 becomes y = 0.2, which
    // has the same sine, 0.951, and z stays within pi / 2.
    const float z = static_cast<float>(2.0 * kPi) * y;
    const float z2 = z * z;
    return z * (1.0f - z2 / 6.0f * (1.0f - z2 / 20.0f * (1.0f - z2 / 42.0f * (1.0f - z2 / 72.0f))));
}

double midiToHz(const double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

void addPadNote(SLoopBuffer& loop, const SNote& note, const float cutoff) {
    const double attack = std::min(0.9, note.length * 0.4);
    const double release = 1.2;
    const int64_t start = loop.frameAt(note.start);
    const int64_t count = loop.frameAt(note.length + release);
    const double hz = midiToHz(note.pitch);
    // Offsets in semitones: 0.11 raises the pitch by about 0.6 %, so at 220 Hz the saws run near
    // 220, 221.4 and 218.4 Hz and beat slowly against each other.
    const double detune[3] = {0.0, 0.11, -0.13};
    CSynthNoise noise = musicNoise(noteSeed(note.start, note.pitch));
    double phases[3] = {static_cast<double>(noise.range(0.0f, 1.0f)), static_cast<double>(noise.range(0.0f, 1.0f)), static_cast<double>(noise.range(0.0f, 1.0f))};
    double steps[3];
    for (int32_t v = 0; v < 3; ++v) {
        steps[v] = hz * std::pow(2.0, detune[v] / 12.0) / loop.rate;
    }
    SStateFilter filter;
    float gains[2] = {1.0f, 1.0f};
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        // Frame 0 passes this test, so the gains are set before their first use; after that they
        // move every 256 frames, about 5.8 ms at 44100 Hz.
        if (i % 256 == 0) {
            // The pad breathes slowly from side to side.
            SLoopBuffer::panGains(note.pan + 0.3f * static_cast<float>(std::sin(kTwoPi * 0.25 * t)), gains);
        }
        float raw = 0.0f;
        for (int32_t v = 0; v < 3; ++v) {
            phases[v] += steps[v];
            raw += saw(phases[v]);
        }
        filter.step(raw / 3.0f, cutoff, 1.2f, loop.rate);
        const float level = envelopeAt(t, attack, note.length, release) * note.velocity * 0.22f;
        loop.add(start + i, filter.low * level, gains);
    }
}

void addBassNote(SLoopBuffer& loop, const SNote& note, const float drive) {
    const double release = 0.05;
    const int64_t start = loop.frameAt(note.start);
    const int64_t count = loop.frameAt(note.length + release);
    const double step = midiToHz(note.pitch) / loop.rate;
    // A factor per frame that makes e^-12 a second at any rate; the other voices build their falls
    // the same way. After 0.1 s sweep is about 0.30, so the cutoff has dropped from 1580 to about
    // 600 Hz.
    const float fall = static_cast<float>(std::exp(-12.0 / loop.rate));
    float sweep = 1.0f;
    double phase = 0.0;
    SStateFilter filter;
    float gains[2];
    SLoopBuffer::panGains(note.pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        phase += step;
        sweep *= fall;
        const float sub = sineOfCycles(phase);
        filter.step(saw(phase), 180.0f + 1400.0f * sweep, 0.7f, loop.rate);
        // The sine bypasses the filter, so the low end holds while the cutoff falls. A drive of
        // 0.8 multiplies the sum by 1.8 before it is clipped.
        const float body = softClip((filter.low * 0.8f + sub * 0.7f) * (1.0f + drive));
        const float level = envelopeAt(t, 0.004, note.length, release) * note.velocity * 0.45f;
        loop.add(start + i, body * level, gains);
    }
}

void addPluckNote(SLoopBuffer& loop, const SNote& note, const float brightness) {
    const int64_t start = loop.frameAt(note.start);
    const int64_t count = loop.frameAt(note.length + 0.15);
    const double step = midiToHz(note.pitch) / loop.rate;
    const float filterFall = static_cast<float>(std::exp(-18.0 / loop.rate));
    const float levelFall = static_cast<float>(std::exp(-9.0 / loop.rate));
    float sweep = 1.0f;
    float decay = 1.0f;
    double phase = 0.0;
    SStateFilter filter;
    float gains[2];
    SLoopBuffer::panGains(note.pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        // The phase must keep growing: the saw below reads it times 1.005, and wrapping it to 0..1
        // would make that detuned wave jump once a cycle.
        phase += step;
        sweep *= filterFall;
        decay *= levelFall;
        filter.step(square(phase) * 0.6f + saw(phase * 1.005) * 0.4f, 400.0f + brightness * 5000.0f * sweep, 0.5f,
                    loop.rate);
        const float level = decay * envelopeAt(t, 0.002, note.length, 0.15) * note.velocity * 0.25f;
        loop.add(start + i, filter.low * level, gains);
    }
}

void addBellNote(SLoopBuffer& loop, const SNote& note) {
    const int64_t start = loop.frameAt(note.start);
    // The bell has no release; the note's length only sets how long the decay is drawn. A length
    // of 0.43 s stops after 2.43 s at about e^-3.9, or 2 % of the level.
    const int64_t count = loop.frameAt(note.length + 2.0);
    const double hz = midiToHz(note.pitch);
    const float indexFall = static_cast<float>(std::exp(-3.0 / loop.rate));
    const float levelFall = static_cast<float>(std::exp(-1.6 / loop.rate));
    float index = 2.5f;
    float decay = 1.0f;
    float gains[2];
    SLoopBuffer::panGains(note.pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        index *= indexFall;
        decay *= levelFall;
        const float modulator = sineOfCycles(hz * 3.5 * t);
        // The index is in radians and sineOfCycles takes cycles, hence the division: 2.5 swings
        // the phase by about 0.4 of a cycle. It falls faster than the level, so the overtones die
        // first.
        const float body = sineOfCycles(hz * t + index * modulator / kTwoPi);
        const float level = decay * std::min(1.0f, static_cast<float>(t / 0.003)) * note.velocity * 0.28f;
        loop.add(start + i, body * level, gains);
    }
}

void addLeadNote(SLoopBuffer& loop, const SNote& note, const float vibrato) {
    const double release = 0.25;
    const int64_t start = loop.frameAt(note.start);
    const int64_t count = loop.frameAt(note.length + release);
    const double step = midiToHz(note.pitch) / loop.rate;
    double phase = 0.0;
    SStateFilter filter;
    float gains[2];
    SLoopBuffer::panGains(note.pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        // The vibrato grows in after the attack; a semitone is near enough ln 2 / 12 at this depth.
        const double depth = vibrato * std::min(1.0, t / 0.4);
        // Summing a varying step bends the pitch without a break in the wave. A vibrato of 0.25
        // semitone swings 440 Hz by about 6 Hz once t reaches 0.4 s.
        phase += step * (1.0 + depth * 0.05776 * sineOfCycles(5.5 * t));
        filter.step(saw(phase), 1800.0f, 0.9f, loop.rate);
        const float level = envelopeAt(t, 0.03, note.length, release) * note.velocity * 0.2f;
        loop.add(start + i, filter.low * level, gains);
    }
}

void addPowerChord(SLoopBuffer& loop, const SNote& note, const float drive) {
    const double release = 0.04;
    const int64_t start = loop.frameAt(note.start);
    const int64_t count = loop.frameAt(note.length + release);
    const double ratios[3] = {1.0, 1.4983 * 1.002, 2.0};
    double phases[3] = {0.0, 0.25, 0.5};
    const double hz = midiToHz(note.pitch);
    const float levelFall = static_cast<float>(std::exp(-6.0 / loop.rate));
    float decay = 1.0f;
    SStateFilter filter;
    float gains[2];
    SLoopBuffer::panGains(note.pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        float raw = 0.0f;
        for (int32_t v = 0; v < 3; ++v) {
            phases[v] += hz * ratios[v] / loop.rate;
            raw += saw(phases[v]);
        }
        decay *= levelFall;
        // The saws are clipped as a sum, so the notes distort each other as well as themselves.
        // The sum lies within +-3, and a drive of 1 multiplies it by 5, which flattens much of the
        // wave.
        const float crunch = softClip(raw * (1.0f + drive * 4.0f)) * 0.8f;
        filter.step(crunch, 2200.0f, 1.0f, loop.rate);
        const float level = envelopeAt(t, 0.003, note.length, release) * (0.6f + 0.4f * decay) * note.velocity * 0.3f;
        loop.add(start + i, filter.low * level, gains);
    }
}

void addChoirNote(SLoopBuffer& loop, const SNote& note) {
    const double attack = std::min(0.6, note.length * 0.3);
    const double release = 0.8;
    const int64_t start = loop.frameAt(note.start);
    const int64_t count = loop.frameAt(note.length + release);
    const double hz = midiToHz(note.pitch);
    double phases[2] = {0.0, 0.37};
    // One filter per formant: they share the input but need their own state. The low damping makes
    // each ring at its cutoff.
    SStateFilter first;
    SStateFilter second;
    float gains[2];
    SLoopBuffer::panGains(note.pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        phases[0] += hz * (1.0 + 0.004 * sineOfCycles(4.8 * t)) / loop.rate;
        phases[1] += hz * 1.006 / loop.rate;
        const float raw = (saw(phases[0]) + saw(phases[1])) * 0.5f;
        // An "ah" from two formants.
        const float vowel = first.step(raw, 700.0f, 0.25f, loop.rate) + 0.6f * second.step(raw, 1150.0f, 0.25f, loop.rate);
        const float level = envelopeAt(t, attack, note.length, release) * note.velocity * 0.12f;
        loop.add(start + i, vowel * level, gains);
    }
}

void addKick(SLoopBuffer& loop, const double start, const float velocity) {
    const int64_t first = loop.frameAt(start);
    const int64_t count = loop.frameAt(0.45);
    const float pitchFall = static_cast<float>(std::exp(-30.0 / loop.rate));
    const float levelFall = static_cast<float>(std::exp(-7.0 / loop.rate));
    float sweep = 1.0f;
    float decay = 1.0f;
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        sweep *= pitchFall;
        decay *= levelFall;
        phase += (45.0 + 110.0 * sweep) / loop.rate;
        const float body = sineOfCycles(phase) * decay;
        // The click is counted in frames, not seconds: 60 frames last about 1.4 ms at 44100 Hz and
        // longer at lower rates.
        const float click = i < 60 ? static_cast<float>(1.0 - i / 60.0) * 0.3f : 0.0f;
        loop.add(first + i, softClip((body + click) * 1.5f) * velocity * 0.7f, 0.0f);
    }
}

void addSnare(SLoopBuffer& loop, const double start, const float velocity, const float pan) {
    const int64_t first = loop.frameAt(start);
    const int64_t count = loop.frameAt(0.3);
    const float rattleFall = static_cast<float>(std::exp(-16.0 / loop.rate));
    const float toneFall = static_cast<float>(std::exp(-25.0 / loop.rate));
    float rattleLevel = 1.0f;
    float toneLevel = 1.0f;
    // The 38 only feeds the seed. The hat and the crash pass other numbers, so drums that share a
    // start draw different noise.
    CSynthNoise noise = musicNoise(noteSeed(start, 38.0));
    SStateFilter filter;
    float gains[2];
    SLoopBuffer::panGains(pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        rattleLevel *= rattleFall;
        toneLevel *= toneFall;
        filter.step(noise.white(), 3500.0f, 1.1f, loop.rate);
        const float tone = sineOfCycles(185.0 * t) * toneLevel;
        loop.add(first + i, (filter.band * rattleLevel * 0.9f + tone * 0.5f) * velocity * 0.5f, gains);
    }
}

void addHat(SLoopBuffer& loop, const double start, const float velocity, const bool open, const float pan) {
    const int64_t first = loop.frameAt(start);
    // Both hats stop at e^-3.6, under 3 % of their level, because 9 * 0.4 equals 45 * 0.08. A new
    // fall needs a new length to match.
    const float fall = static_cast<float>(std::exp(-(open ? 9.0 : 45.0) / loop.rate));
    const int64_t count = loop.frameAt(open ? 0.4 : 0.08);
    float decay = 1.0f;
    CSynthNoise noise = musicNoise(noteSeed(start, 42.0));
    SStateFilter filter;
    float gains[2];
    SLoopBuffer::panGains(pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        decay *= fall;
        filter.step(noise.white(), 7000.0f, 1.4f, loop.rate);
        loop.add(first + i, filter.high * decay * velocity * 0.16f, gains);
    }
}

void addTom(SLoopBuffer& loop, const double start, const float velocity, const double pitch, const float pan) {
    const int64_t first = loop.frameAt(start);
    const int64_t count = loop.frameAt(0.9);
    const double hz = midiToHz(pitch);
    const float bendFall = static_cast<float>(std::exp(-20.0 / loop.rate));
    const float skinFall = static_cast<float>(std::exp(-4.5 / loop.rate));
    const float hitFall = static_cast<float>(std::exp(-60.0 / loop.rate));
    float bend = 1.0f;
    float skinLevel = 1.0f;
    float hitLevel = 1.0f;
    CSynthNoise noise = musicNoise(noteSeed(start, pitch));
    double phase = 0.0;
    float gains[2];
    SLoopBuffer::panGains(pan, gains);
    for (int64_t i = 0; i < count; ++i) {
        bend *= bendFall;
        skinLevel *= skinFall;
        hitLevel *= hitFall;
        // The pitch starts near one and a half times the note and settles: after 0.1 s bend is
        // e^-2, so it is still about 7 % sharp.
        phase += hz * (1.0 + 0.5 * bend) / loop.rate;
        const float skin = sineOfCycles(phase) * skinLevel;
        const float hit = noise.white() * hitLevel * 0.3f;
        loop.add(first + i, (skin + hit) * velocity * 0.5f, gains);
    }
}

void addCrash(SLoopBuffer& loop, const double start, const float velocity) {
    const int64_t first = loop.frameAt(start);
    const int64_t count = loop.frameAt(2.0);
    const float fall = static_cast<float>(std::exp(-2.2 / loop.rate));
    float decay = 1.0f;
    CSynthNoise noise = musicNoise(noteSeed(start, 49.0));
    SStateFilter filter;
    float gains[2] = {1.0f, 1.0f};
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / loop.rate;
        if (i % 256 == 0) {
            SLoopBuffer::panGains(static_cast<float>(std::sin(t * 3.0)) * 0.5f, gains);
        }
        decay *= fall;
        filter.step(noise.white(), 5200.0f, 1.6f, loop.rate);
        loop.add(first + i, filter.high * decay * velocity * 0.14f, gains);
    }
}

void addEcho(SLoopBuffer& loop, const double delaySeconds, const float feedback, const float mix) {
    const int64_t delay = std::max<int64_t>(1, loop.frameAt(delaySeconds));
    const int64_t frames = loop.frames;
    if (frames <= 0) {
        return;
    }
    // Enough turns round the loop for the repeats to die away, so the last turn is the steady one.
    const int32_t turns = 4;
    const size_t count = loop.channels.size();
    // The wet signal is built apart and the dry one stays unchanged until the last loop; mixing
    // earlier would send repeats through the feedback a second time.
    std::vector<std::vector<float>> wet(count);
    for (std::vector<float>& channel : wet) {
        channel.assign(static_cast<size_t>(frames), 0.0f);
    }
    const int64_t shift = delay % frames;
    for (int32_t turn = 0; turn < turns; ++turn) {
        for (int64_t i = 0; i < frames; ++i) {
            // In the first turn, frames before the shift read wet samples not yet written, which
            // are 0. Later turns find the tail from the loop's end there.
            const int64_t from = i >= shift ? i - shift : i - shift + frames;
            for (size_t c = 0; c < count; ++c) {
                // Each repeat crosses to the other side.
                const size_t other = count == 2 ? 1 - c : c;
                // The feedback must stay below 1 for the repeats to shrink. With feedback and mix
                // both 0.35, the first repeat is heard at 0.12 and the second at 0.043.
                wet[c][static_cast<size_t>(i)] =
                    feedback * (loop.channels[other][static_cast<size_t>(from)] + wet[other][static_cast<size_t>(from)]);
            }
        }
    }
    for (size_t c = 0; c < count; ++c) {
        for (int64_t i = 0; i < frames; ++i) {
            loop.channels[c][static_cast<size_t>(i)] += mix * wet[c][static_cast<size_t>(i)];
        }
    }
}

void normaliseLoop(SLoopBuffer& loop, const float peak) {
    float largest = 0.0f;
    for (const std::vector<float>& channel : loop.channels) {
        for (const float value : channel) {
            largest = std::max(largest, std::fabs(value));
        }
    }
    // A silent loop is left as it is; the division below would be by 0. The peak is taken over all
    // channels, so one scale keeps the balance between them.
    if (largest <= 0.0f) {
        return;
    }
    const float scale = peak / largest;
    for (std::vector<float>& channel : loop.channels) {
        for (float& value : channel) {
            value *= scale;
        }
    }
}
