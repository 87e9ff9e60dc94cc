// Babbled voice lines made from vowel formants for each speaker.
#include "tools/gamedata/soundVoices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Synthesises a short wordless voice line for a named speaker in a given mood. makeVoice looks the
// speaker up, lets the mood choose between fixed cries and random babble, and builds both from
// addSyllable, which glides one vowel's formants into another's. One noise generator, seeded by
// the caller, is passed through the helpers, so the order of its draws shapes the result. The ring
// modulation and the trimming come last because they work on the whole mixed buffer.
struct SSpeaker {
    const char* name;
    float pitch;      // Hz of the speaking voice
    float tract;      // formant scale: above 1 a smaller head
    float rasp;
    float breath;
    float ringFreq;   // a creature's inhuman buzz; 0 for none
};

constexpr SSpeaker kSpeakers[] = {
    {"kessa", 230.0f, 1.15f, 0.01f, 0.12f, 0.0f},      {"mentor", 110.0f, 0.95f, 0.02f, 0.1f, 0.0f},
    {"butcheress", 175.0f, 1.05f, 0.05f, 0.2f, 0.0f},  {"soldier", 125.0f, 1.0f, 0.02f, 0.12f, 0.0f},
    {"daemite", 140.0f, 1.3f, 0.1f, 0.35f, 37.0f},     {"warrior", 80.0f, 0.85f, 0.12f, 0.3f, 29.0f},
    {"twin", 150.0f, 1.05f, 0.03f, 0.15f, 0.0f},       {"maraisreq", 95.0f, 0.9f, 0.15f, 0.4f, 23.0f},
    {"mutant", 105.0f, 0.95f, 0.08f, 0.3f, 17.0f},     {"queen", 190.0f, 1.1f, 0.06f, 0.25f, 31.0f},
    {"batcreature", 420.0f, 1.5f, 0.1f, 0.45f, 53.0f}, {"beliar", 65.0f, 0.8f, 0.15f, 0.35f, 19.0f},
    {"heinrich", 100.0f, 0.92f, 0.04f, 0.15f, 0.0f},   {"mauler", 75.0f, 0.85f, 0.1f, 0.25f, 0.0f},
    {"priest", 120.0f, 1.0f, 0.03f, 0.2f, 0.0f},       {"nest", 55.0f, 0.8f, 0.2f, 0.5f, 13.0f},
};

// The vowel formants of an adult voice; the speaker's tract scales them.
constexpr float kVowels[][3] = {
    {800.0f, 1200.0f, 2600.0f},  // a
    {500.0f, 1850.0f, 2500.0f},  // e
    {320.0f, 2250.0f, 3000.0f},  // i
    {500.0f, 900.0f, 2400.0f},   // o
    {350.0f, 700.0f, 2400.0f},   // u
};
// Must equal the number of rows in kVowels, since pickVowel's result indexes that table directly.
constexpr int32_t kVowelCount = 5;

SSpeaker speakerOf(const std::string& name, CSynthNoise& rng) {
    for (const SSpeaker& speaker : kSpeakers) {
        if (name == speaker.name) {
            return speaker;
        }
    }
    // An unknown name still gets a voice. These two draws happen for unlisted speakers alone, so
    // for them the later draws in makeVoice start further along the sequence.
    return SSpeaker{"", rng.range(90.0f, 200.0f), rng.range(0.9f, 1.2f), 0.05f, 0.2f, 0.0f};
}

int32_t pickVowel(CSynthNoise& rng) {
    // Scales the noise value to a row: 0.3 becomes 0.65, times 5 is 3.25, so row 3. A value of
    // exactly 1 would give 5, past the table, hence the clamp to 4.
    return std::min(kVowelCount - 1, static_cast<int32_t>((rng.white() * 0.5f + 0.5f) * kVowelCount));
}

// One syllable from vowel to vowel.
void addSyllable(CSynthBuffer& b, const SSpeaker& speaker, const float start, const float length, const float pitch,
                 const float endPitch, const int32_t from, const int32_t to, const float amplitude, const uint32_t seed) {
    SFormantTone tone;
    tone.start = start;
    tone.length = length;
    tone.pitch = pitch;
    tone.endPitch = endPitch;
    for (int32_t i = 0; i < 3; ++i) {
        tone.formants[i] = kVowels[from][i] * speaker.tract;
        tone.endFormants[i] = kVowels[to][i] * speaker.tract;
    }
    tone.amplitude = amplitude;
    // The edges shrink with short syllables so that they fit: at 0.1 s they take 0.02 and 0.04 s,
    // while from 0.2 s upwards both sit at their caps of 0.03 and 0.08 s.
    tone.envelope = {std::min(0.03f, length * 0.2f), 0.0f, 0.0f, std::min(0.08f, length * 0.4f)};
    tone.breath = speaker.breath;
    tone.rasp = speaker.rasp;
    tone.seed = seed;
    addFormantTone(b, tone);
}

// A few syllables of babble; loud lines shout higher.
void addBabble(CSynthBuffer& b, const SSpeaker& speaker, CSynthNoise& rng, const int32_t syllables, const float lift,
               const uint32_t seed) {
    float t = 0.02f;
    int32_t vowel = pickVowel(rng);
    for (int32_t i = 0; i < syllables; ++i) {
        const float length = rng.range(0.1f, 0.22f);
        const int32_t next = pickVowel(rng);
        const float pitch = speaker.pitch * lift * rng.range(0.9f, 1.15f);
        addSyllable(b, speaker, t, length, pitch, pitch * rng.range(0.85f, 1.05f), vowel, next, 0.6f,
                    seed + static_cast<uint32_t>(i));
        // The next syllable starts on the vowel this one ended on, so the babble glides on without
        // a jump in the formants.
        vowel = next;
        t += length + rng.range(0.01f, 0.08f);
    }
}

// Matches a word exactly or with any single character before it. "ghurt" is one longer than "hurt"
// and equals it from index 1; the length test runs first, so compare is never given a start beyond
// the end of an empty mood.
bool isOneOf(const std::string& mood, std::initializer_list<const char*> words) {
    for (const char* const w : words) {
        // Soldiers' lines carry a one-letter prefix ("ghurt", "oalert").
        if (mood == w || (mood.size() == std::strlen(w) + 1 && mood.compare(1, std::string::npos, w) == 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace

CSynthBuffer makeVoice(const std::string& speakerName, const std::string& mood, const uint32_t seed, const int32_t rate) {
    CSynthNoise rng(seed);
    // Must come before the other draws: for an unlisted speaker it takes the first two values from
    // rng.
    const SSpeaker speaker = speakerOf(speakerName, rng);
    const float p = speaker.pitch;
    CSynthBuffer b(rate, 1.6f);
    if (isOneOf(mood, {"grunt", "attack"})) {
        const float length = rng.range(0.15f, 0.28f);
        const int32_t vowel = rng.white() > 0.0f ? 0 : 4;
        addSyllable(b, speaker, 0.0f, length, p * 0.95f, p * 0.8f, vowel, vowel, 0.8f, seed);
        SNoiseBurst push;
        push.length = length;
        push.amplitude = 0.1f;
        push.filter = EFilter::lowPass;
        push.cutoff = 1500.0f;
        push.seed = seed + 7;
        addNoise(b, push);
    } else if (isOneOf(mood, {"hurt", "hurtresponse", "lostBodyPart", "fedon"})) {
        const float length = rng.range(0.25f, 0.45f);
        addSyllable(b, speaker, 0.0f, length, p * 1.4f, p * 0.9f, 0, 1, 0.9f, seed);
    } else if (isOneOf(mood, {"die", "dieresponse"})) {
        const float length = rng.range(0.8f, 1.2f);
        addSyllable(b, speaker, 0.0f, length, p * 1.25f, p * 0.45f, 0, 3, 0.9f, seed);
        SNoiseBurst gasp;
        // The gasp overlaps the last 40% of the cry and outlasts it by a tenth of its length. With
        // the longest cry of 1.2 s it ends at 1.32 s, inside the 1.6 s buffer.
        gasp.start = length * 0.6f;
        gasp.length = length * 0.5f;
        gasp.amplitude = 0.15f;
        gasp.envelope = {0.1f, 0.0f, 0.2f, 0.1f};
        gasp.filter = EFilter::bandPass;
        gasp.cutoff = 1200.0f * speaker.tract;
        gasp.seed = seed + 3;
        addNoise(b, gasp);
    } else if (mood == "surprise") {
        // This mood and "feed" are compared exactly, so a prefixed form of either falls through to
        // the babble at the end.
        addSyllable(b, speaker, 0.0f, 0.35f, p, p * 1.5f, 3, 3, 0.8f, seed);
    } else if (mood == "feed") {
        for (int32_t i = 0; i < 3; ++i) {
            const float t = 0.25f * static_cast<float>(i);
            addSyllable(b, speaker, t, 0.12f, p * 0.7f, p * 0.6f, 4, 4, 0.5f, seed + static_cast<uint32_t>(i));
            SNoiseBurst slurp;
            slurp.start = t + 0.08f;
            slurp.length = 0.15f;
            slurp.amplitude = 0.5f;
            slurp.envelope = {0.01f, 0.0f, 0.05f, 0.02f};
            slurp.filter = EFilter::bandPass;
            slurp.cutoff = 1400.0f;
            slurp.endCutoff = 500.0f;
            slurp.resonance = 3.0f;
            slurp.seed = seed + 11 + static_cast<uint32_t>(i);
            addNoise(b, slurp);
        }
    } else if (isOneOf(mood, {"alert", "panic", "attacksuccess", "missed", "panicresponse", "alertresponse"})) {
        // The cast drops the fraction, so 0 to 2.99 adds 0, 1 or 2 and the line has two to four
        // syllables, spoken at 1.35 times the usual pitch.
        addBabble(b, speaker, rng, 2 + static_cast<int32_t>(rng.range(0.0f, 2.99f)), 1.35f, seed);
    } else {
        // Taunts, ambient mutters, curious and answering lines.
        addBabble(b, speaker, rng, 3 + static_cast<int32_t>(rng.range(0.0f, 3.99f)), 1.0f, seed);
    }
    if (speaker.ringFreq > 0.0f) {
        ringModulate(b, speaker.ringFreq, 0.35f);
    }
    // Trim the silence after the voice, keeping a short tail.
    std::vector<float>& samples = b.samples();
    size_t last = samples.size();
    // Stopping at 1 keeps one sample even when the whole buffer is silent.
    while (last > 1 && std::abs(samples[last - 1]) < 1e-4f) {
        --last;
    }
    // Keeps a fiftieth of a second after the voice, 441 samples at 22050 Hz; the min stops resize
    // from lengthening the buffer.
    samples.resize(std::min(samples.size(), last + static_cast<size_t>(rate / 50)));
    return b;
}
