#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A small synthesizer for the game's sounds: oscillators, noise, envelopes, state-variable
// filters with sweeps, formant voices, echoes and mixing into a mono float signal, written out
// as 16-bit PCM. Everything is deterministic: noise comes from seeded generators.

// A mono signal being built, samples in -1..1 at a fixed rate.
class CSynthBuffer {
public:
    CSynthBuffer(int32_t rate, float seconds);

    int32_t rate() const { return mRate; }
    int32_t frames() const { return static_cast<int32_t>(mSamples.size()); }
    float seconds() const { return static_cast<float>(frames()) / static_cast<float>(mRate); }
    std::vector<float>& samples() { return mSamples; }
    const std::vector<float>& samples() const { return mSamples; }
    // The frame at a time, clamped into the buffer.
    int32_t frameAt(float seconds) const;

private:
    int32_t mRate;
    std::vector<float> mSamples;
};

// A seed from a text, so that every named sound has its own noise.
uint32_t synthSeed(const std::string& text);

// White noise in -1..1 from a xorshift generator.
class CSynthNoise {
public:
    explicit CSynthNoise(uint32_t seed);
    float white();
    // Uniform in lo..hi.
    float range(float lo, float hi);

private:
    uint32_t mState;
};

// Attack to full level, hold, then an exponential decay; the last release seconds fade to 0.
struct SEnvelope {
    float attack = 0.002f;
    float hold = 0.0f;
    float decay = 0.1f;  // seconds for the level to fall to 1/e; 0 keeps full level
    float release = 0.005f;
};
// The level at t seconds into a sound of the length.
float envelopeLevel(const SEnvelope& envelope, float t, float length);

enum class EWave { sine, square, saw, triangle };

// A tone, its frequency swept exponentially from freq to endFreq over its length, optionally
// frequency-modulated (metal, bells) and with vibrato.
struct STone {
    float start = 0.0f;
    float length = 0.2f;
    float freq = 440.0f;
    float endFreq = 0.0f;  // 0: no sweep
    float amplitude = 0.5f;
    EWave wave = EWave::sine;
    SEnvelope envelope;
    float fmRatio = 0.0f;  // modulator frequency / carrier frequency; 0 for none
    float fmIndex = 0.0f;
    float fmIndexDecay = 0.0f;  // seconds for the modulation to fall to 1/e; 0 keeps it
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f;  // fraction of the frequency
};
void addTone(CSynthBuffer& buffer, const STone& tone);

enum class EFilter { none, lowPass, highPass, bandPass };

// Noise through a swept state-variable filter. With crackle above 0 the noise comes in sparse
// grains (fire, gravel, debris) at that many grains per second.
struct SNoiseBurst {
    float start = 0.0f;
    float length = 0.2f;
    float amplitude = 0.5f;
    SEnvelope envelope;
    EFilter filter = EFilter::none;
    float cutoff = 1000.0f;
    float endCutoff = 0.0f;  // 0: no sweep
    float resonance = 0.7f;  // the filter's Q
    float crackle = 0.0f;
    float grainLength = 0.004f;
    uint32_t seed = 1;
};
void addNoise(CSynthBuffer& buffer, const SNoiseBurst& burst);

// A voiced sound: a pulse train at the pitch through three formant band-passes, gliding from
// one vowel to another; breath mixes in noise, rasp roughens the pitch.
struct SFormantTone {
    float start = 0.0f;
    float length = 0.3f;
    float pitch = 200.0f;
    float endPitch = 0.0f;  // 0: steady
    float formants[3] = {700.0f, 1200.0f, 2600.0f};
    float endFormants[3] = {0.0f, 0.0f, 0.0f};  // 0: steady
    float amplitude = 0.5f;
    SEnvelope envelope{0.03f, 0.0f, 0.0f, 0.06f};
    float breath = 0.1f;
    float rasp = 0.0f;
    float vibratoRate = 5.0f;
    float vibratoDepth = 0.01f;
    uint32_t seed = 1;
};
void addFormantTone(CSynthBuffer& buffer, const SFormantTone& tone);

// Whole-signal filters; the cutoff sweeps linearly from cutoff to endCutoff (0: no sweep).
void filterSignal(CSynthBuffer& buffer, EFilter filter, float cutoff, float endCutoff = 0.0f, float resonance = 0.7f);
// A feedback echo: the signal delayed and fed back, for rooms, thunder and explosions.
void addEcho(CSynthBuffer& buffer, float delaySeconds, float feedback, float mix);
// Multiplies by a sine at the frequency (depth 1: full ring modulation).
void ringModulate(CSynthBuffer& buffer, float freq, float depth);
// Amplitude wobble at the rate (depth 0..1).
void applyTremolo(CSynthBuffer& buffer, float rate, float depth);
// Soft saturation for grit; drive 1 leaves small signals unchanged.
void saturate(CSynthBuffer& buffer, float drive);
// Adds the source at the time with the gain; whatever runs past the end is dropped.
void mixInto(CSynthBuffer& target, const CSynthBuffer& source, float startSeconds, float gain);
// Scales the loudest sample to the peak (a silent signal stays silent).
void normalise(CSynthBuffer& buffer, float peak);
void fadeIn(CSynthBuffer& buffer, float seconds);
void fadeOut(CSynthBuffer& buffer, float seconds);
// Shortens the signal by the crossfade and blends its tail into its head, so that it loops
// without a seam: the last sample leads smoothly into the first.
void makeLoopable(CSynthBuffer& buffer, float crossfadeSeconds);
// Little-endian 16-bit PCM, clipped.
std::string toPcm16(const CSynthBuffer& buffer);
