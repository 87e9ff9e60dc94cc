#pragma once
#include "tools/gamedata/synth.h"

#include <cstdint>
#include <vector>

// The instruments of the game's music and ambient beds. Everything is drawn into a loop: a sound
// that rings past the loop's end comes back in at its start, so the loop has no seam.

// A loop of float samples (-1..1), one vector per channel.
struct SLoopBuffer {
    int32_t rate = 44100;
    int32_t frames = 0;
    std::vector<std::vector<float>> channels;

    void reset(int32_t sampleRate, int32_t channelCount, int32_t frameCount);
    int32_t channelCount() const { return static_cast<int32_t>(channels.size()); }
    // Adds a value at a frame (taken round the loop) with a pan from -1 (left) to 1 (right).
    void add(int64_t frame, float value, float pan);
    // The same with the pan's gains worked out once (panGains).
    void add(int64_t frame, float value, const float gains[2]);
    static void panGains(float pan, float gains[2]);
    int64_t frameAt(double seconds) const;
    double seconds() const { return static_cast<double>(frames) / rate; }
};

// The synthesizer's noise from a small seed (a note's, a track's), spread over the generator's state.
CSynthNoise musicNoise(uint32_t seed);

// A state-variable filter (low, band and high pass at once).
struct SStateFilter {
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;

    // One step at a cutoff (Hz) and damping (2: none, small: sharp resonance); the band output.
    float step(float input, float cutoff, float damping, int32_t rate);
};

// One note of a pitched instrument: start and length in seconds, pitch as a MIDI note number.
struct SNote {
    double start = 0.0;
    double length = 0.0;
    double pitch = 60.0;
    float velocity = 1.0f;
    float pan = 0.0f;
};

double midiToHz(double note);
// sin(2 pi phase) by a series, exact to 1e-6: the loops take millions of them.
float sineOfCycles(double phase);

// Pitched voices.
void addPadNote(SLoopBuffer& loop, const SNote& note, float cutoff);           // detuned saws, slow swell
void addBassNote(SLoopBuffer& loop, const SNote& note, float drive);           // saw and sub sine, plucked filter
void addPluckNote(SLoopBuffer& loop, const SNote& note, float brightness);     // square, short filtered pluck
void addBellNote(SLoopBuffer& loop, const SNote& note);                        // two-operator FM bell
void addLeadNote(SLoopBuffer& loop, const SNote& note, float vibrato);         // sawtooth lead with vibrato
void addPowerChord(SLoopBuffer& loop, const SNote& note, float drive);         // root, fifth, octave, distorted
void addChoirNote(SLoopBuffer& loop, const SNote& note);                       // saws through vowel formants

// Drums: a start in seconds and a level.
void addKick(SLoopBuffer& loop, double start, float velocity);
void addSnare(SLoopBuffer& loop, double start, float velocity, float pan);
void addHat(SLoopBuffer& loop, double start, float velocity, bool open, float pan);
void addTom(SLoopBuffer& loop, double start, float velocity, double pitch, float pan);
void addCrash(SLoopBuffer& loop, double start, float velocity);

// A feedback echo that alternates sides; its repeats run round the loop.
void addEcho(SLoopBuffer& loop, double delaySeconds, float feedback, float mix);
// Scales the loop so that its largest sample is the peak.
void normaliseLoop(SLoopBuffer& loop, float peak);
