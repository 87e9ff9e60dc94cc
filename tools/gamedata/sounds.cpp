// The game's sound effects made from their recipes, with their table rows.
#include "tools/gamedata/sounds.h"

#include "tools/gamedata/soundVoices.h"
#include "tools/gamedata/synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Turns the recipe text of a game data row into a wave file and the table row that describes it.
// makeSounds splits the recipe into words, makeRecipe picks a family of sounds by the first word,
// and that family mixes tones, noise and filters into one CSynthBuffer, returned as an SMadeSound.
// Random choices start from a seed made from the row's name and handed down through the calls. The
// finishing order in makeSounds matters: one-shot sounds are trimmed and faded, then the level is
// set, and after that the samples and the row's length are taken.
constexpr int32_t kRate = 22050;

// How a sound is used decides its table row: priority and the distances of its fall-off.
enum class EUse { interface, step, effect, loud, voice };

// A made sound and whether the game plays it as a loop.
struct SMadeSound {
    CSynthBuffer buffer;
    // Picks the row's priority and distances in describeUse, and also the peak level, since
    // makeSounds keeps steps quieter than the rest.
    EUse use = EUse::effect;
    // When set, makeSounds leaves the ends untouched, because trimming or fading would spoil the
    // seam prepared by makeLoopable.
    bool loop = false;
};

// Any run of whitespace separates words, so doubled spaces add no empty entries and a blank recipe
// gives an empty list.
std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// An index past the end gives an empty string instead of failing. The recipes then find no match
// for it and fall to the default sound of their family.
std::string word(const std::vector<std::string>& words, const size_t index) {
    return index < words.size() ? words[index] : std::string();
}

// The fallback covers a missing word alone; a word that does not begin with a number makes
// std::stof throw.
float number(const std::vector<std::string>& words, const size_t index, const float fallback) {
    const std::string text = word(words, index);
    return text.empty() ? fallback : std::stof(text);
}

// ---- building blocks shared by the recipes ----

void addThump(CSynthBuffer& b, const float start, const float freq, const float decay, const float amplitude) {
    STone tone;
    tone.start = start;
    // The tone runs for five decay times and drops an octave over its length. The stamp's thump,
    // with a decay of 0.07 s, lasts 0.35 s and falls from 95 to 47.5 Hz.
    tone.length = decay * 5.0f;
    tone.freq = freq;
    tone.endFreq = freq * 0.5f;
    tone.amplitude = amplitude;
    tone.envelope = {0.002f, 0.0f, decay, 0.01f};
    addTone(b, tone);
}

void addClick(CSynthBuffer& b, const float start, const float cutoff, const float amplitude, const uint32_t seed) {
    SNoiseBurst click;
    click.start = start;
    // The length is fixed at 15 ms whatever the cutoff, so callers can place clicks close together
    // without their overlapping.
    click.length = 0.015f;
    click.amplitude = amplitude;
    click.envelope = {0.0005f, 0.0f, 0.003f, 0.002f};
    click.filter = EFilter::highPass;
    click.cutoff = cutoff;
    click.seed = seed;
    addNoise(b, click);
}

// A struck piece of metal: inharmonic FM partials ringing down.
void addClang(CSynthBuffer& b, const float start, const float freq, const float decay, const float amplitude,
              const float ratio = 1.41f) {
    STone tone;
    tone.start = start;
    tone.length = decay * 5.0f;
    tone.freq = freq;
    tone.amplitude = amplitude;
    tone.envelope = {0.001f, 0.0f, decay, 0.02f};
    tone.fmRatio = ratio;
    tone.fmIndex = 4.0f;
    // The modulation dies away faster than the tone itself, so the harsh strike clears while the
    // metal is still ringing.
    tone.fmIndexDecay = decay * 0.7f;
    addTone(b, tone);
}

void addPing(CSynthBuffer& b, const float start, const float freq, const float decay, const float amplitude) {
    STone tone;
    tone.start = start;
    tone.length = decay * 5.0f;
    tone.freq = freq;
    tone.amplitude = amplitude;
    tone.envelope = {0.0005f, 0.0f, decay, 0.005f};
    tone.fmRatio = 2.76f;
    // Much weaker modulation than in addClang, fading at the same pace as the level, gives a small
    // clear ring instead of a clash.
    tone.fmIndex = 1.2f;
    tone.fmIndexDecay = decay;
    addTone(b, tone);
}

void addSwish(CSynthBuffer& b, const float start, const float length, const float from, const float to,
              const float amplitude, const uint32_t seed) {
    SNoiseBurst swish;
    swish.start = start;
    swish.length = length;
    swish.amplitude = amplitude;
    // The envelope times are shares of the length, so a swish keeps its shape at any duration: at
    // 0.5 s they are 0.2, 0.125 and 0.1 s.
    swish.envelope = {length * 0.4f, 0.0f, length * 0.25f, length * 0.2f};
    swish.filter = EFilter::bandPass;
    swish.cutoff = from;
    swish.endCutoff = to;
    swish.resonance = 1.5f;
    swish.seed = seed;
    addNoise(b, swish);
}

void addBurst(CSynthBuffer& b, const float start, const float length, const EFilter filter, const float cutoff,
              const float endCutoff, const float decay, const float amplitude, const uint32_t seed,
              const float crackle = 0.0f) {
    SNoiseBurst burst;
    burst.start = start;
    burst.length = length;
    burst.amplitude = amplitude;
    // The closing time is capped at 30% of the burst so that it fits into short ones: 0.05 s gets
    // 0.015 s, while 0.1 s gets the full 0.02 s.
    burst.envelope = {0.002f, 0.0f, decay, std::min(0.02f, length * 0.3f)};
    burst.filter = filter;
    burst.cutoff = cutoff;
    burst.endCutoff = endCutoff;
    burst.crackle = crackle;
    burst.seed = seed;
    addNoise(b, burst);
}

void addTinkles(CSynthBuffer& b, CSynthNoise& rng, const int32_t count, const float from, const float to,
                const float lo, const float hi, const float amplitude) {
    // Start, pitch, decay and level are drawn afresh for each ping from the caller's generator.
    // Changing count therefore also changes whatever the caller draws afterwards.
    for (int32_t i = 0; i < count; ++i) {
        addPing(b, rng.range(from, to), rng.range(lo, hi), rng.range(0.03f, 0.12f), amplitude * rng.range(0.4f, 1.0f));
    }
}

// ---- interface ----

SMadeSound interfaceSound(const std::string& kind, const uint32_t seed) {
    // Of the kinds below only "alert" draws from rng; the others use fixed values and pass the
    // seed to their noise. A kind that matches none of them gets the howl at the end, and
    // makeRecipe still counts the recipe as known.
    CSynthNoise rng(seed);
    if (kind == "slider") {
        // A step click at the start and a softer move tick from 0.717 s, which the menus play
        // from that point on.
        SMadeSound made{CSynthBuffer(kRate, 1.0f), EUse::interface, false};
        addClick(made.buffer, 0.0f, 2500.0f, 0.5f, seed);
        addTone(made.buffer, STone{0.0f, 0.05f, 1500.0f, 1300.0f, 0.5f, EWave::triangle, {0.001f, 0.0f, 0.015f, 0.005f}});
        addClick(made.buffer, 0.717f, 3500.0f, 0.25f, seed + 1);
        addTone(made.buffer, STone{0.717f, 0.08f, 900.0f, 1100.0f, 0.45f, EWave::sine, {0.002f, 0.0f, 0.025f, 0.01f}});
        return made;
    }
    if (kind == "confirm") {
        SMadeSound made{CSynthBuffer(kRate, 0.25f), EUse::interface, false};
        addTone(made.buffer, STone{0.0f, 0.08f, 660.0f, 0.0f, 0.45f, EWave::triangle, {0.002f, 0.0f, 0.04f, 0.01f}});
        // Starts 20 ms before the first note ends, so the two join without a gap; it finishes at
        // 0.22 s, inside the 0.25 s buffer.
        addTone(made.buffer, STone{0.06f, 0.16f, 990.0f, 0.0f, 0.5f, EWave::triangle, {0.002f, 0.0f, 0.06f, 0.02f}});
        addClick(made.buffer, 0.0f, 3000.0f, 0.2f, seed);
        return made;
    }
    if (kind == "cancel") {
        SMadeSound made{CSynthBuffer(kRate, 0.28f), EUse::interface, false};
        addTone(made.buffer, STone{0.0f, 0.1f, 620.0f, 560.0f, 0.45f, EWave::square, {0.002f, 0.0f, 0.04f, 0.01f}});
        addTone(made.buffer, STone{0.08f, 0.2f, 420.0f, 330.0f, 0.45f, EWave::square, {0.002f, 0.0f, 0.07f, 0.02f}});
        // Filters the whole buffer, so it has to follow both square tones to take the edge off
        // each of them.
        filterSignal(made.buffer, EFilter::lowPass, 2200.0f);
        return made;
    }
    if (kind == "cheat") {
        SMadeSound made{CSynthBuffer(kRate, 0.7f), EUse::interface, false};
        constexpr float kNotes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
        for (int32_t i = 0; i < 4; ++i) {
            // The notes start 80 ms apart but last 0.4 s each, so between 0.24 and 0.4 s all four
            // sound together. The last one ends at 0.64 s of the 0.7 s buffer.
            addTone(made.buffer, STone{0.08f * static_cast<float>(i), 0.4f, kNotes[i], 0.0f, 0.3f, EWave::sine,
                                       {0.003f, 0.0f, 0.12f, 0.05f}});
        }
        return made;
    }
    if (kind == "alert") {
        // Two rising pulses of a warning tone, each eye a little apart in pitch.
        SMadeSound made{CSynthBuffer(kRate, 0.7f), EUse::effect, false};
        // Drawn once and shared by both pulses, so they match within one sound while another seed
        // gives another pitch. Unlike the other kinds here, this one is marked as an effect, so
        // its row gets fall-off distances.
        const float base = rng.range(500.0f, 700.0f);
        // The pulses run from 0 to 0.28 s and from 0.3 to 0.58 s, leaving a 20 ms gap between
        // them.
        for (int32_t i = 0; i < 2; ++i) {
            STone tone{0.3f * static_cast<float>(i), 0.28f, base, base * 1.5f, 0.4f, EWave::triangle,
                       {0.01f, 0.0f, 0.0f, 0.05f}};
            tone.fmRatio = 2.0f;
            tone.fmIndex = 1.5f;
            addTone(made.buffer, tone);
        }
        return made;
    }
    // A wolf's howl.
    SMadeSound made{CSynthBuffer(kRate, 1.6f), EUse::interface, false};
    SFormantTone howl;
    howl.length = 1.5f;
    howl.pitch = 260.0f;
    howl.endPitch = 420.0f;
    howl.formants[0] = 350.0f;
    howl.formants[1] = 700.0f;
    howl.formants[2] = 2400.0f;
    howl.endFormants[0] = 750.0f;
    howl.endFormants[1] = 1150.0f;
    howl.endFormants[2] = 2600.0f;
    howl.envelope = {0.2f, 0.0f, 0.0f, 0.5f};
    howl.breath = 0.25f;
    howl.rasp = 0.02f;
    howl.seed = seed;
    addFormantTone(made.buffer, howl);
    return made;
}

// A typewriter that runs as long as text types: keys at uneven times, made to loop.
SMadeSound typingSound(const uint32_t seed, const float seconds) {
    // The extra 0.05 s equals the length handed to makeLoopable at the end; change the two
    // together.
    SMadeSound made{CSynthBuffer(kRate, seconds + 0.05f), EUse::interface, true};
    CSynthNoise rng(seed);
    // Strokes stop 0.1 s before the given length. The longest part of a stroke, the ping, is over
    // within 0.062 s, so no key is cut at the seam: with 2.4 s the last one starts before 2.3 s
    // and is over before 2.37 s.
    for (float t = 0.02f; t < seconds - 0.1f; t += rng.range(0.07f, 0.16f)) {
        // The time in milliseconds varies the seed. Strokes are at least 70 ms apart, so each
        // click gets noise of its own.
        addClick(made.buffer, t, 1800.0f, rng.range(0.4f, 0.7f), seed + static_cast<uint32_t>(t * 1000.0f));
        addPing(made.buffer, t + 0.002f, rng.range(2100.0f, 2900.0f), 0.012f, 0.15f);
        addThump(made.buffer, t, rng.range(140.0f, 180.0f), 0.012f, 0.3f);
    }
    makeLoopable(made.buffer, 0.05f);
    return made;
}

// The stamp: a rush of air, then the slam.
SMadeSound whooshSound(const uint32_t seed) {
    SMadeSound made{CSynthBuffer(kRate, 0.8f), EUse::interface, false};
    SNoiseBurst rush;
    rush.length = 0.38f;
    rush.amplitude = 0.8f;
    rush.envelope = {0.3f, 0.0f, 0.0f, 0.05f};
    rush.filter = EFilter::bandPass;
    rush.cutoff = 300.0f;
    rush.endCutoff = 2800.0f;
    rush.resonance = 1.2f;
    rush.seed = seed;
    addNoise(made.buffer, rush);
    // The slam lands 20 ms before the rush of air ends, so no silence comes between them. Its
    // thump and burst share the same start to be heard as one blow.
    addThump(made.buffer, 0.36f, 95.0f, 0.07f, 0.9f);
    addBurst(made.buffer, 0.36f, 0.3f, EFilter::lowPass, 1200.0f, 300.0f, 0.05f, 0.5f, seed + 1);
    return made;
}

// ---- view modes ----

SMadeSound modeSound(const std::string& kind, const uint32_t seed) {
    if (kind == "normal") {
        SMadeSound made{CSynthBuffer(kRate, 0.45f), EUse::interface, false};
        addTone(made.buffer, STone{0.0f, 0.4f, 1200.0f, 380.0f, 0.4f, EWave::sine, {0.01f, 0.0f, 0.15f, 0.05f}});
        addSwish(made.buffer, 0.0f, 0.35f, 3000.0f, 600.0f, 0.3f, seed);
        return made;
    }
    if (kind == "aura") {
        SMadeSound made{CSynthBuffer(kRate, 0.9f), EUse::interface, false};
        constexpr float kPartials[] = {392.0f, 587.0f, 880.0f};
        for (const float partial : kPartials) {
            // Each partial rises to twice its own frequency, for instance 392 to 784 Hz, so the
            // intervals of the chord hold while it climbs.
            STone tone{0.0f, 0.85f, partial, partial * 2.0f, 0.22f, EWave::sine, {0.05f, 0.0f, 0.35f, 0.1f}};
            tone.fmRatio = 3.0f;
            tone.fmIndex = 0.8f;
            addTone(made.buffer, tone);
        }
        addSwish(made.buffer, 0.0f, 0.7f, 800.0f, 6000.0f, 0.15f, seed);
        return made;
    }
    if (kind == "zoom") {
        SMadeSound made{CSynthBuffer(kRate, 0.35f), EUse::interface, false};
        addTone(made.buffer, STone{0.0f, 0.28f, 300.0f, 900.0f, 0.35f, EWave::square, {0.01f, 0.0f, 0.0f, 0.05f}});
        // Runs before the click is added, which leaves the click bright while the square tone is
        // dulled. The click then falls at 0.28 s, exactly where the tone ends.
        filterSignal(made.buffer, EFilter::lowPass, 1500.0f);
        addClick(made.buffer, 0.28f, 2000.0f, 0.5f, seed);
        return made;
    }
    if (kind == "slowmo") {
        SMadeSound made{CSynthBuffer(kRate, 1.2f), EUse::interface, false};
        addTone(made.buffer, STone{0.0f, 1.0f, 320.0f, 55.0f, 0.6f, EWave::saw, {0.01f, 0.0f, 0.4f, 0.1f}});
        // The filter closes while the tone falls, and the echo comes after it so that the repeats
        // carry the darkened sound. The tone ends at 1.0 s, leaving 0.2 s of the buffer for them.
        filterSignal(made.buffer, EFilter::lowPass, 1200.0f, 300.0f);
        addEcho(made.buffer, 0.12f, 0.45f, 0.5f);
        return made;
    }
    // The Dorid Ored roar.
    SMadeSound made{CSynthBuffer(kRate, 1.3f), EUse::interface, false};
    // Reached for any kind not matched above, including an empty one.
    SFormantTone roar;
    roar.length = 1.1f;
    roar.pitch = 95.0f;
    roar.endPitch = 60.0f;
    roar.formants[0] = 600.0f;
    roar.formants[1] = 1000.0f;
    roar.formants[2] = 2300.0f;
    roar.endFormants[0] = 450.0f;
    roar.endFormants[1] = 800.0f;
    roar.endFormants[2] = 2200.0f;
    roar.envelope = {0.05f, 0.3f, 0.4f, 0.2f};
    roar.breath = 0.4f;
    roar.rasp = 0.12f;
    roar.seed = seed;
    addFormantTone(made.buffer, roar);
    addThump(made.buffer, 0.0f, 70.0f, 0.15f, 0.8f);
    // Comes after both the roar and the thump so that the distortion acts on their sum and binds
    // them together.
    saturate(made.buffer, 2.0f);
    return made;
}

SMadeSound modeLoop(const std::string& kind, const uint32_t seed, const float seconds) {
    // The extra 0.3 s matches the length given to makeLoopable below. The layers are made to fill
    // length, which includes it, so there is sound right up to the end.
    SMadeSound made{CSynthBuffer(kRate, seconds + 0.3f), EUse::interface, true};
    const float length = made.buffer.seconds();
    if (kind == "aura") {
        constexpr float kPartials[] = {220.0f, 330.0f, 495.0f, 660.0f};
        for (const float partial : kPartials) {
            // The envelope is all zeros on purpose, here and in the other held layers: a fade at
            // either end would be heard as a dip each time the loop comes round.
            STone tone{0.0f, length, partial, 0.0f, 0.12f, EWave::sine, {0.0f, 0.0f, 0.0f, 0.0f}};
            tone.vibratoRate = 0.5f;
            tone.vibratoDepth = 0.004f;
            addTone(made.buffer, tone);
        }
        SNoiseBurst air{0.0f, length, 0.08f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::bandPass, 3000.0f, 0.0f, 2.0f};
        air.seed = seed;
        addNoise(made.buffer, air);
        // One cycle a second fits a whole number of times into both durations that makeRecipe
        // passes, 1 s and 3 s.
        applyTremolo(made.buffer, 1.0f, 0.35f);
    } else if (kind == "slowmo") {
        addTone(made.buffer, STone{0.0f, length, 55.0f, 0.0f, 0.4f, EWave::saw, {0.0f, 0.0f, 0.0f, 0.0f}});
        addTone(made.buffer, STone{0.0f, length, 82.5f, 0.0f, 0.25f, EWave::saw, {0.0f, 0.0f, 0.0f, 0.0f}});
        filterSignal(made.buffer, EFilter::lowPass, 350.0f);
        applyTremolo(made.buffer, 1.0f, 0.5f);
    } else {
        // A racing heart under a growl.
        for (float t = 0.0f; t < length; t += 0.5f) {
            addThump(made.buffer, t, 65.0f, 0.05f, 0.8f);
            addThump(made.buffer, t + 0.16f, 55.0f, 0.05f, 0.55f);
        }
        SNoiseBurst growl{0.0f, length, 0.2f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::lowPass, 220.0f, 0.0f, 2.0f};
        growl.seed = seed;
        addNoise(made.buffer, growl);
    }
    makeLoopable(made.buffer, 0.3f);
    return made;
}

// ---- surfaces: footsteps, landings, rolls, falling parts, ricochets, bounces ----

// How a surface sounds when something lands on it.
void addSurface(CSynthBuffer& b, const std::string& code, const float start, const float weight, CSynthNoise& rng,
                const uint32_t seed) {
    // Drawn once per contact, so repeated contacts in one sound differ a little in pitch even on
    // the same surface.
    const float pitch = rng.range(0.88f, 1.12f);
    // Base level for the layers below, which scale it further. A step with weight 0.8 gives 0.44,
    // the heavier contact of a landing with 1.3 gives 0.715.
    const float a = 0.55f * weight;
    if (code == "mt" || code == "ra") {
        const float base = (code == "mt" ? 420.0f : 260.0f) * pitch;
        // Weight lengthens the ring as well as raising its level: the decay is 0.12 s at weight
        // 0.8 and 0.145 s at 1.3.
        addClang(b, start, base, 0.08f + 0.05f * weight, a * 0.7f);
        addBurst(b, start, 0.05f, EFilter::bandPass, 2500.0f, 0.0f, 0.01f, a * 0.5f, seed);
    } else if (code == "wt") {
        // Length and decay both grow with weight, so a heavy landing splashes longer: 0.25 s at
        // weight 0.8 against 0.375 s at 1.3.
        addBurst(b, start, 0.25f * weight + 0.05f, EFilter::bandPass, 1800.0f * pitch, 500.0f, 0.08f * weight, a, seed);
        // This branch and "gl" take further draws from rng, so on these surfaces later contacts in
        // the same sound get different values than elsewhere.
        addTinkles(b, rng, 3, start, start + 0.1f, 700.0f, 1500.0f, a * 0.3f);
    } else if (code == "wd") {
        addBurst(b, start, 0.1f, EFilter::bandPass, 450.0f * pitch, 0.0f, 0.03f, a, seed);
        addTone(b, STone{start, 0.15f, 190.0f * pitch, 150.0f, a * 0.6f, EWave::triangle, {0.001f, 0.0f, 0.04f, 0.01f}});
    } else if (code == "mb") {
        addClick(b, start, 2500.0f, a * 0.8f, seed);
        addPing(b, start, 1800.0f * pitch, 0.02f, a * 0.3f);
        addThump(b, start, 120.0f, 0.02f, a * 0.5f);
    } else if (code == "cp") {
        addBurst(b, start, 0.1f, EFilter::lowPass, 450.0f * pitch, 0.0f, 0.03f, a * 0.8f, seed);
    } else if (code == "bd") {
        addBurst(b, start, 0.2f, EFilter::bandPass, 900.0f * pitch, 250.0f, 0.06f, a, seed);
        addThump(b, start, 90.0f, 0.03f, a * 0.5f);
    } else if (code == "gl") {
        addBurst(b, start, 0.06f, EFilter::highPass, 3500.0f, 0.0f, 0.015f, a * 0.8f, seed);
        addTinkles(b, rng, 3, start, start + 0.05f, 3000.0f, 6000.0f, a * 0.25f);
    } else if (code == "gr") {
        // Crackle breaks the noise up here, as it does for "sn" and "dt"; these three also raise
        // the main burst above the base level, by 1.6, 1.5 and 1.2.
        addBurst(b, start, 0.18f, EFilter::lowPass, 3500.0f * pitch, 1500.0f, 0.06f, a * 1.6f, seed, 900.0f);
        addThump(b, start, 90.0f, 0.02f, a * 0.4f);
    } else if (code == "sn") {
        addBurst(b, start, 0.22f, EFilter::lowPass, 1800.0f * pitch, 900.0f, 0.08f, a * 1.5f, seed, 1400.0f);
    } else if (code == "dt") {
        addBurst(b, start, 0.14f, EFilter::lowPass, 900.0f * pitch, 400.0f, 0.04f, a * 1.2f, seed, 300.0f);
        addThump(b, start, 80.0f, 0.03f, a * 0.6f);
    } else if (code == "no") {
        addBurst(b, start, 0.06f, EFilter::lowPass, 600.0f * pitch, 0.0f, 0.015f, a * 0.4f, seed);
    } else {
        // Concrete and anything unknown: a gritty scuff on a hard floor.
        addBurst(b, start, 0.08f, EFilter::highPass, (code == "df" ? 1000.0f : 1500.0f) * pitch, 0.0f, 0.02f, a, seed);
        addThump(b, start, 110.0f * pitch, 0.025f, a * 0.6f);
    }
}

SMadeSound surfaceSound(const std::string& action, const std::string& code, const uint32_t seed) {
    // One generator serves all contacts of a sound, while each addSurface call gets its own seed
    // offset. Without the offsets the contacts would repeat the same noise.
    CSynthNoise rng(seed);
    if (action == "step") {
        SMadeSound made{CSynthBuffer(kRate, 0.4f), EUse::step, false};
        addSurface(made.buffer, code, 0.0f, 0.8f, rng, seed);
        return made;
    }
    if (action == "jump") {
        SMadeSound made{CSynthBuffer(kRate, 0.6f), EUse::step, false};
        addSurface(made.buffer, code, 0.0f, 1.0f, rng, seed);
        // The second, heavier contact follows 30 ms after the first, close enough to be heard as
        // one landing on two feet.
        addSurface(made.buffer, code, 0.03f, 1.3f, rng, seed + 1);
        addThump(made.buffer, 0.0f, 70.0f, 0.06f, 0.5f);
        return made;
    }
    if (action == "roll") {
        SMadeSound made{CSynthBuffer(kRate, 0.8f), EUse::step, false};
        addSurface(made.buffer, code, 0.0f, 1.2f, rng, seed);
        addSwish(made.buffer, 0.05f, 0.45f, 500.0f, 1200.0f, 0.3f, seed + 1);
        // The contacts at 0, 0.22 and 0.4 s weigh 1.2, 0.7 and 0.5, so the roll loses force as it
        // goes, with the swish bridging the gaps.
        addSurface(made.buffer, code, 0.22f, 0.7f, rng, seed + 2);
        addSurface(made.buffer, code, 0.4f, 0.5f, rng, seed + 3);
        return made;
    }
    if (action == "part") {
        SMadeSound made{CSynthBuffer(kRate, 0.5f), EUse::effect, false};
        addBurst(made.buffer, 0.0f, 0.2f, EFilter::bandPass, 700.0f, 250.0f, 0.05f, 0.6f, seed);
        addThump(made.buffer, 0.0f, 75.0f, 0.05f, 0.6f);
        // The surface answers 10 ms after the soft thud of the part itself, so both can be made
        // out.
        addSurface(made.buffer, code, 0.01f, 0.8f, rng, seed + 1);
        return made;
    }
    if (action == "ric") {
        SMadeSound made{CSynthBuffer(kRate, 0.6f), EUse::effect, false};
        addSurface(made.buffer, code, 0.0f, 0.9f, rng, seed);
        // The whine slides down from a random high pitch to a random lower one. The two ranges do
        // not overlap, so it can never rise.
        STone whine{0.01f, 0.5f, rng.range(2200.0f, 3200.0f), rng.range(700.0f, 1100.0f), 0.3f, EWave::sine,
                    {0.005f, 0.0f, 0.18f, 0.05f}};
        whine.fmRatio = 0.05f;
        whine.fmIndex = 8.0f;
        addTone(made.buffer, whine);
        return made;
    }
    if (action == "harpoon") {
        SMadeSound made{CSynthBuffer(kRate, 0.7f), EUse::effect, false};
        addClang(made.buffer, 0.0f, rng.range(800.0f, 1000.0f), 0.08f, 0.45f, 2.2f);
        addSurface(made.buffer, code, 0.0f, 1.0f, rng, seed);
        // Four pings at 0.1, 0.18, 0.26 and 0.34 s rattle after the strike; the last has rung out
        // by 0.44 s.
        for (int32_t i = 0; i < 4; ++i) {
            addPing(made.buffer, 0.1f + 0.08f * static_cast<float>(i), rng.range(1800.0f, 3000.0f), 0.02f, 0.2f);
        }
        return made;
    }
    // A thrown grenade bouncing.
    SMadeSound made{CSynthBuffer(kRate, 0.5f), EUse::effect, false};
    // Any action not matched above ends here. The clang is the thrown object and is the same for
    // every surface; the code changes just the layer added after it.
    addClang(made.buffer, 0.0f, rng.range(500.0f, 650.0f), 0.05f, 0.4f, 1.7f);
    addSurface(made.buffer, code, 0.0f, 0.8f, rng, seed);
    return made;
}

// ---- blows and cuts ----

SMadeSound swishSound(const float seconds, const float from, const float to, const uint32_t seed) {
    SMadeSound made{CSynthBuffer(kRate, seconds + 0.05f), EUse::effect, false};
    CSynthNoise rng(seed);
    // One factor moves both ends of the sweep, so its span is kept: at 1.1 a sweep from 800 to
    // 3000 Hz becomes 880 to 3300 Hz.
    const float shift = rng.range(0.85f, 1.15f);
    addSwish(made.buffer, 0.0f, seconds, from * shift, to * shift, 0.8f, seed);
    return made;
}

void addSquelch(CSynthBuffer& b, const float start, const float amplitude, CSynthNoise& rng, const uint32_t seed) {
    // The wet layer shared by the flesh and blade hits below. Its start varies between 1000 and
    // 1500 Hz but it closes on 250 Hz, so the band falls every time.
    addBurst(b, start, 0.25f, EFilter::bandPass, rng.range(1000.0f, 1500.0f), 250.0f, 0.07f, amplitude, seed);
}

SMadeSound hitSound(const std::string& material, const uint32_t seed) {
    CSynthNoise rng(seed);
    SMadeSound made{CSynthBuffer(kRate, 0.6f), EUse::effect, false};
    CSynthBuffer& b = made.buffer;
    // Most branches scale their main layer by this factor. "metal" draws its own frequency
    // instead, from a wider range.
    const float pitch = rng.range(0.9f, 1.1f);
    if (material == "flesh") {
        addThump(b, 0.0f, 85.0f * pitch, 0.05f, 0.7f);
        addBurst(b, 0.0f, 0.1f, EFilter::lowPass, 700.0f, 0.0f, 0.03f, 0.5f, seed);
        addSquelch(b, 0.01f, 0.4f, rng, seed + 1);
    } else if (material == "punch") {
        addThump(b, 0.0f, 110.0f * pitch, 0.04f, 0.8f);
        addBurst(b, 0.0f, 0.05f, EFilter::highPass, 1200.0f, 0.0f, 0.01f, 0.5f, seed);
    } else if (material == "blade") {
        addClang(b, 0.0f, 1200.0f * pitch, 0.09f, 0.4f, 2.7f);
        addClick(b, 0.0f, 3000.0f, 0.5f, seed);
        addSquelch(b, 0.005f, 0.3f, rng, seed + 1);
    } else if (material == "cut") {
        addSwish(b, 0.0f, 0.15f, 2500.0f * pitch, 5000.0f, 0.5f, seed);
        // Starts at 0.08 s, while the swish is still sounding, so the blade is heard to arrive
        // before it cuts.
        addSquelch(b, 0.08f, 0.5f, rng, seed + 1);
    } else if (material == "dismember") {
        addSwish(b, 0.0f, 0.12f, 2500.0f * pitch, 5000.0f, 0.4f, seed);
        // The tearing burst and the thump below start together at 0.08 s and the squelch 20 ms
        // later, all before the 0.12 s swish has ended.
        addBurst(b, 0.08f, 0.4f, EFilter::lowPass, 2500.0f, 600.0f, 0.12f, 0.8f, seed + 1, 700.0f);
        addSquelch(b, 0.1f, 0.6f, rng, seed + 2);
        addThump(b, 0.08f, 70.0f, 0.06f, 0.5f);
    } else if (material == "limb") {
        addBurst(b, 0.0f, 0.35f, EFilter::lowPass, 2200.0f * pitch, 500.0f, 0.1f, 0.8f, seed, 600.0f);
        addSquelch(b, 0.02f, 0.6f, rng, seed + 1);
    } else if (material == "cloth") {
        addBurst(b, 0.0f, 0.12f, EFilter::bandPass, 1400.0f * pitch, 700.0f, 0.04f, 0.7f, seed);
        addThump(b, 0.0f, 120.0f, 0.02f, 0.3f);
    } else if (material == "metal") {
        addClang(b, 0.0f, rng.range(280.0f, 520.0f), 0.12f, 0.55f);
        addClick(b, 0.0f, 2500.0f, 0.4f, seed);
    } else if (material == "wood") {
        addBurst(b, 0.0f, 0.12f, EFilter::bandPass, 520.0f * pitch, 0.0f, 0.035f, 0.8f, seed);
        addTone(b, STone{0.0f, 0.2f, 220.0f * pitch, 180.0f, 0.4f, EWave::triangle, {0.001f, 0.0f, 0.05f, 0.01f}});
    } else {
        // A swung body part striking: a heavy slap.
        addThump(b, 0.0f, 95.0f * pitch, 0.06f, 0.8f);
        // Serves every material without a branch of its own, an empty one included.
        addBurst(b, 0.0f, 0.08f, EFilter::highPass, 900.0f, 0.0f, 0.02f, 0.5f, seed);
    }
    return made;
}

// ---- guns ----

SMadeSound gunSound(const std::string& kind, const std::string& sound, const uint32_t seed) {
    CSynthNoise rng(seed);
    const float pitch = rng.range(0.85f, 1.15f);
    if (sound == "load") {
        SMadeSound made{CSynthBuffer(kRate, 0.6f), EUse::effect, false};
        const int32_t clicks = kind == "pistol" ? 2 : 3;
        for (int32_t i = 0; i < clicks; ++i) {
            // Here pitch stretches the spacing of the clicks and not their tone. At most the third
            // falls at 0.388 s, which leaves its sounds room in the 0.6 s buffer.
            const float t = 0.02f + 0.16f * static_cast<float>(i) * pitch;
            addClick(made.buffer, t, 2000.0f, 0.6f, seed + static_cast<uint32_t>(i));
            addPing(made.buffer, t, rng.range(2200.0f, 3800.0f), 0.025f, 0.3f);
            addThump(made.buffer, t, 180.0f, 0.015f, 0.3f);
            // The sliding noise fills the gaps between clicks, so none follows the last. It ends
            // 0.13 s after its click, and the next comes no sooner than 0.136 s after, so the two
            // stay apart.
            if (i + 1 < clicks) {
                addBurst(made.buffer, t + 0.03f, 0.1f, EFilter::bandPass, 1800.0f, 2600.0f, 0.0f, 0.12f, seed + 9);
            }
        }
        return made;
    }
    if (sound == "dry") {
        SMadeSound made{CSynthBuffer(kRate, 0.2f), EUse::effect, false};
        addClick(made.buffer, 0.0f, 2500.0f, 0.6f, seed);
        addPing(made.buffer, 0.0f, 3100.0f, 0.015f, 0.25f);
        return made;
    }
    if (sound == "tail") {
        // The echo left in the room after a burst.
        SMadeSound made{CSynthBuffer(kRate, 1.0f), EUse::loud, false};
        addBurst(made.buffer, 0.0f, 0.9f, EFilter::lowPass, 1500.0f * pitch, 300.0f, 0.25f, 0.5f, seed);
        addEcho(made.buffer, 0.11f, 0.4f, 0.5f);
        return made;
    }
    // One row per kind of gun. seconds sets both the buffer and, at 70% of it, the length of the
    // noise layers; decay is shared by the crack, the deeper burst and the thump, so raising it
    // makes the whole shot longer.
    struct SShot {
        const char* kind;
        float seconds;
        // High-pass cutoff of the crack: the lower it is, the more low noise the shot keeps.
        float crackCut;
        float decay;
        float thump;
        float echo;
    };
    static constexpr SShot kShots[] = {
        {"pistol", 0.6f, 900.0f, 0.06f, 150.0f, 0.08f},   {"rifle", 1.0f, 1600.0f, 0.12f, 110.0f, 0.13f},
        {"auto", 0.35f, 1200.0f, 0.045f, 130.0f, 0.06f},  {"heavy", 0.45f, 700.0f, 0.06f, 90.0f, 0.07f},
        {"shotgun", 1.1f, 500.0f, 0.16f, 80.0f, 0.12f},    {"launcher", 0.9f, 300.0f, 0.2f, 60.0f, 0.1f},
    };
    // The first row stands in for a kind that the table does not hold, so such a gun sounds like
    // the pistol.
    SShot shot = kShots[0];
    for (const SShot& candidate : kShots) {
        if (kind == candidate.kind) {
            shot = candidate;
        }
    }
    SMadeSound made{CSynthBuffer(kRate, shot.seconds), EUse::loud, false};
    addBurst(made.buffer, 0.0f, shot.seconds * 0.7f, EFilter::highPass, shot.crackCut * pitch, 0.0f, shot.decay, 0.9f,
             seed);
    // The deep layer outlasts the crack because its decay is 1.8 times as long: for the rifle
    // 0.216 s against 0.12 s.
    addBurst(made.buffer, 0.0f, shot.seconds * 0.7f, EFilter::lowPass, 2500.0f, 400.0f, shot.decay * 1.8f, 0.6f, seed + 1);
    addThump(made.buffer, 0.0f, shot.thump * pitch, shot.decay, 0.9f);
    if (kind == "launcher") {
        addSwish(made.buffer, 0.02f, 0.6f, 600.0f, 2200.0f, 0.5f, seed + 2);
    }
    // The order counts: the echo is added first so that saturation squeezes the shot and its
    // repeats together, and the fade comes last so that neither can lift the end of the sound
    // again.
    addEcho(made.buffer, shot.echo, 0.3f, 0.35f);
    saturate(made.buffer, 1.5f);
    fadeOut(made.buffer, 0.05f);
    return made;
}

// ---- explosions, thunder, rockets, fire ----

SMadeSound blastSound(const std::string& kind, const uint32_t seed, const bool small) {
    // small shortens thunder and the plain explosion to cut the size of the output; "rocket"
    // ignores it and stays at 1 s.
    CSynthNoise rng(seed);
    if (kind == "thunder") {
        SMadeSound made{CSynthBuffer(kRate, small ? 1.5f : 4.0f), EUse::loud, false};
        const float length = made.buffer.seconds();
        addBurst(made.buffer, 0.0f, 0.3f, EFilter::highPass, 1500.0f, 0.0f, 0.06f, 0.6f, seed);
        // Starts 20 ms after the crack and fills the rest of the buffer. Its decay follows the
        // length, 1.2 s for the full 4 s, so the short form dies away in proportion.
        addBurst(made.buffer, 0.02f, length - 0.02f, EFilter::lowPass, rng.range(500.0f, 700.0f), 120.0f, length * 0.3f,
                 1.0f, seed + 1);
        // Applied before the echo, so the repeats carry the same rolling swell at a delay and blur
        // it.
        applyTremolo(made.buffer, rng.range(2.0f, 4.0f), 0.5f);
        addEcho(made.buffer, 0.33f, 0.45f, 0.5f);
        fadeOut(made.buffer, 0.3f);
        return made;
    }
    if (kind == "rocket") {
        SMadeSound made{CSynthBuffer(kRate, 1.0f), EUse::loud, false};
        addThump(made.buffer, 0.0f, 70.0f, 0.08f, 0.8f);
        addSwish(made.buffer, 0.0f, 0.9f, 700.0f * rng.range(0.9f, 1.1f), 2600.0f, 0.8f, seed);
        addBurst(made.buffer, 0.0f, 0.9f, EFilter::lowPass, 900.0f, 400.0f, 0.4f, 0.4f, seed + 1, 400.0f);
        return made;
    }
    SMadeSound made{CSynthBuffer(kRate, small ? 1.2f : 2.5f), EUse::loud, false};
    const float length = made.buffer.seconds();
    addThump(made.buffer, 0.0f, rng.range(60.0f, 80.0f), 0.35f, 1.0f);
    // The decay is a quarter of the buffer, 0.625 s at full size and 0.3 s when small, so both
    // sizes have died down by a similar amount at their end.
    addBurst(made.buffer, 0.0f, length, EFilter::lowPass, 2000.0f, 150.0f, length * 0.25f, 1.0f, seed);
    addBurst(made.buffer, 0.05f, length * 0.7f, EFilter::highPass, 1500.0f, 0.0f, length * 0.2f, 0.5f, seed + 1, 250.0f);
    addEcho(made.buffer, 0.19f, 0.4f, 0.4f);
    saturate(made.buffer, 1.8f);
    fadeOut(made.buffer, 0.2f);
    return made;
}

SMadeSound loopSound(const std::string& kind, const uint32_t seed, const bool small) {
    const float seconds = small ? 0.8f : 2.0f;
    // The spare 0.2 s is the length passed to makeLoopable at the end, and the layers run through
    // it as well.
    SMadeSound made{CSynthBuffer(kRate, seconds + 0.2f), EUse::effect, true};
    const float length = made.buffer.seconds();
    if (kind == "torch") {
        SNoiseBurst roar{0.0f, length, 0.35f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::lowPass, 900.0f, 0.0f, 0.7f};
        roar.seed = seed;
        addNoise(made.buffer, roar);
        SNoiseBurst crackle{0.0f, length, 0.6f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::highPass, 1800.0f, 0.0f, 0.7f, 40.0f};
        crackle.grainLength = 0.003f;
        crackle.seed = seed + 1;
        addNoise(made.buffer, crackle);
        applyTremolo(made.buffer, 1.5f, 0.3f);
    } else if (kind == "disc") {
        // A spinning blade: a whirr that beats against its own echo.
        SNoiseBurst whirr{0.0f, length, 0.5f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::bandPass, 1800.0f, 0.0f, 4.0f};
        whirr.seed = seed;
        addNoise(made.buffer, whirr);
        addTone(made.buffer, STone{0.0f, length, 660.0f, 0.0f, 0.15f, EWave::triangle, {0.0f, 0.0f, 0.0f, 0.0f}});
        applyTremolo(made.buffer, 12.0f, 0.6f);
    } else if (kind == "engine") {
        // The saw's second harmonic lies at 76 Hz and the square at 76.5 Hz, so they beat slowly,
        // once every two seconds, which keeps the drone from sounding static.
        addTone(made.buffer, STone{0.0f, length, 38.0f, 0.0f, 0.5f, EWave::saw, {0.0f, 0.0f, 0.0f, 0.0f}});
        addTone(made.buffer, STone{0.0f, length, 76.5f, 0.0f, 0.3f, EWave::square, {0.0f, 0.0f, 0.0f, 0.0f}});
        // Filters the two tones alone. The rattle is added afterwards because its band around 1200
        // Hz lies well above this 500 Hz cutoff and would be mostly lost.
        filterSignal(made.buffer, EFilter::lowPass, 500.0f);
        SNoiseBurst rattle{0.0f, length, 0.2f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::bandPass, 1200.0f, 0.0f, 1.0f};
        rattle.seed = seed;
        addNoise(made.buffer, rattle);
        applyTremolo(made.buffer, 9.0f, 0.3f);
    } else if (kind == "chaingun") {
        // Shots at a steady rate; the loop holds a whole number of them.
        const float period = 0.08f;
        // At 0.08 s a shot, the 2 s loop holds 25 shots and the small 0.8 s one holds 10. A
        // different period must divide both lengths, or the rhythm will stumble at the seam.
        for (float t = 0.0f; t < length; t += period) {
            addBurst(made.buffer, t, period, EFilter::highPass, 900.0f, 0.0f, 0.02f, 0.8f,
                     seed + static_cast<uint32_t>(t * 1000.0f));
            addThump(made.buffer, t, 110.0f, 0.015f, 0.7f);
        }
        SNoiseBurst whine{0.0f, length, 0.1f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::bandPass, 2500.0f, 0.0f, 6.0f};
        whine.seed = seed + 1;
        addNoise(made.buffer, whine);
    } else {
        // A rocket's motor.
        SNoiseBurst motor{0.0f, length, 0.6f, {0.0f, 0.0f, 0.0f, 0.0f}, EFilter::lowPass, 700.0f, 0.0f, 1.2f};
        motor.seed = seed;
        addNoise(made.buffer, motor);
        addTone(made.buffer, STone{0.0f, length, 70.0f, 0.0f, 0.25f, EWave::saw, {0.0f, 0.0f, 0.0f, 0.0f}});
        // Placed last so that it softens the motor noise and the saw tone together.
        filterSignal(made.buffer, EFilter::lowPass, 1500.0f);
    }
    makeLoopable(made.buffer, 0.2f);
    return made;
}

// ---- things in the world ----

SMadeSound thingSound(const std::string& kind, const uint32_t seed) {
    CSynthNoise rng(seed);
    if (kind == "shatter" || kind == "glass") {
        // Both words share one recipe; the larger break gets a longer buffer, 14 tinkles instead
        // of 6, and more time to spread them over.
        const bool big = kind == "shatter";
        SMadeSound made{CSynthBuffer(kRate, big ? 1.0f : 0.5f), EUse::effect, false};
        addBurst(made.buffer, 0.0f, 0.3f, EFilter::highPass, 2800.0f, 0.0f, 0.08f, 0.8f, seed);
        addTinkles(made.buffer, rng, big ? 14 : 6, 0.0f, big ? 0.6f : 0.25f, 2500.0f, 7500.0f, 0.3f);
        addBurst(made.buffer, 0.05f, big ? 0.7f : 0.3f, EFilter::highPass, 3500.0f, 0.0f, 0.15f, 0.3f, seed + 1, 500.0f);
        return made;
    }
    if (kind == "splinter") {
        SMadeSound made{CSynthBuffer(kRate, 0.8f), EUse::effect, false};
        addBurst(made.buffer, 0.0f, 0.1f, EFilter::highPass, 800.0f, 0.0f, 0.02f, 0.9f, seed);
        addBurst(made.buffer, 0.02f, 0.6f, EFilter::lowPass, 2800.0f, 900.0f, 0.15f, 1.2f, seed + 1, 500.0f);
        for (int32_t i = 0; i < 3; ++i) {
            // The three cracks start at random points in the first 0.3 s, so they scatter over the
            // burst; the latest ends by 0.45 s.
            addTone(made.buffer, STone{rng.range(0.0f, 0.3f), 0.15f, rng.range(150.0f, 320.0f), 0.0f, 0.3f,
                                       EWave::triangle, {0.001f, 0.0f, 0.04f, 0.01f}});
        }
        return made;
    }
    if (kind == "lever") {
        SMadeSound made{CSynthBuffer(kRate, 0.7f), EUse::effect, false};
        // The ratchet clicks fall at 0, 0.06, 0.12 and 0.18 s, and the clang follows at 0.26 s
        // after a slightly longer pause.
        for (int32_t i = 0; i < 4; ++i) {
            addClick(made.buffer, 0.06f * static_cast<float>(i), 1800.0f, 0.4f, seed + static_cast<uint32_t>(i));
        }
        addClang(made.buffer, 0.26f, 210.0f, 0.1f, 0.6f, 1.3f);
        addThump(made.buffer, 0.26f, 90.0f, 0.05f, 0.5f);
        return made;
    }
    if (kind == "chain-in" || kind == "chain-out" || kind == "chain-pull" || kind == "chain-move") {
        const float seconds = kind == "chain-move" ? 1.0f : (kind == "chain-pull" ? 0.8f : 0.6f);
        // The additional 0.1 s is exactly what the last link needs, since a ping with a decay of
        // 0.02 s rings for five times that.
        SMadeSound made{CSynthBuffer(kRate, seconds + 0.1f), EUse::effect, false};
        const float spacing = kind == "chain-out" ? 0.035f : 0.05f;
        // Each gap varies by 30% either way, so links come 35 to 65 ms apart, or about 25 to 46 ms
        // for "chain-out", and never in an even beat.
        for (float t = 0.0f; t < seconds; t += spacing * rng.range(0.7f, 1.3f)) {
            addPing(made.buffer, t, rng.range(1800.0f, 3600.0f), 0.02f, 0.25f);
            addClick(made.buffer, t, 2200.0f, 0.15f, seed + static_cast<uint32_t>(t * 1000.0f));
        }
        if (kind == "chain-out") {
            addSwish(made.buffer, 0.0f, seconds, 600.0f, 2500.0f, 0.4f, seed);
        }
        return made;
    }
    if (kind == "clink") {
        // A spent cartridge on the floor.
        SMadeSound made{CSynthBuffer(kRate, 0.4f), EUse::step, false};
        // Each bounce is softer and shorter than the one before and drawn from a higher range. The
        // time ranges do not overlap, so the order is fixed.
        addPing(made.buffer, 0.0f, rng.range(4000.0f, 5200.0f), 0.04f, 0.4f);
        addPing(made.buffer, rng.range(0.06f, 0.1f), rng.range(4200.0f, 5600.0f), 0.03f, 0.25f);
        addPing(made.buffer, rng.range(0.14f, 0.2f), rng.range(4400.0f, 6000.0f), 0.02f, 0.15f);
        return made;
    }
    if (kind == "cook") {
        SMadeSound made{CSynthBuffer(kRate, 0.6f), EUse::effect, false};
        addClick(made.buffer, 0.0f, 2000.0f, 0.6f, seed);
        addPing(made.buffer, 0.0f, 2600.0f, 0.03f, 0.3f);
        // A decay of zero keeps the hiss from dying down by itself, so the fade below is what
        // brings it to an end.
        addBurst(made.buffer, 0.08f, 0.5f, EFilter::highPass, 3000.0f, 0.0f, 0.0f, 0.2f, seed + 1, 600.0f);
        fadeOut(made.buffer, 0.1f);
        return made;
    }
    if (kind == "fuse") {
        SMadeSound made{CSynthBuffer(kRate, 1.5f), EUse::effect, false};
        addBurst(made.buffer, 0.0f, 1.5f, EFilter::highPass, 3200.0f, 0.0f, 0.0f, 0.3f, seed);
        addBurst(made.buffer, 0.0f, 1.5f, EFilter::highPass, 1500.0f, 0.0f, 0.0f, 0.7f, seed + 1, 120.0f);
        // The two bursts span the whole buffer without decaying, so the fades shape both ends of
        // the fuse.
        fadeIn(made.buffer, 0.02f);
        fadeOut(made.buffer, 0.05f);
        return made;
    }
    if (kind == "sizzle") {
        SMadeSound made{CSynthBuffer(kRate, 1.2f), EUse::effect, false};
        addBurst(made.buffer, 0.0f, 1.2f, EFilter::highPass, 4000.0f, 2500.0f, 0.5f, 0.4f, seed);
        addBurst(made.buffer, 0.0f, 1.2f, EFilter::highPass, 2000.0f, 0.0f, 0.5f, 0.6f, seed + 1, 900.0f);
        fadeOut(made.buffer, 0.1f);
        return made;
    }
    if (kind == "splash") {
        SMadeSound made{CSynthBuffer(kRate, 0.9f), EUse::effect, false};
        addBurst(made.buffer, 0.0f, 0.7f, EFilter::bandPass, 2200.0f, 400.0f, 0.2f, 0.9f, seed);
        addThump(made.buffer, 0.0f, 90.0f, 0.05f, 0.4f);
        // Each drop is a short tone that rises, as its end range lies above its start range. They
        // begin between 0.1 and 0.6 s, after the main splash has opened.
        for (int32_t i = 0; i < 6; ++i) {
            const float t = rng.range(0.1f, 0.6f);
            addTone(made.buffer, STone{t, 0.06f, rng.range(700.0f, 1300.0f), rng.range(1400.0f, 2200.0f), 0.15f,
                                       EWave::sine, {0.002f, 0.0f, 0.02f, 0.01f}});
        }
        return made;
    }
    if (kind == "frog") {
        SMadeSound made{CSynthBuffer(kRate, 0.5f), EUse::effect, false};
        for (int32_t i = 0; i < 3; ++i) {
            addTone(made.buffer, STone{0.11f * static_cast<float>(i), 0.09f, 120.0f, 100.0f, 0.5f, EWave::saw,
                                       {0.005f, 0.0f, 0.0f, 0.02f}});
        }
        // The three croaks, 0.11 s apart and 0.09 s long, are already in the buffer, so one pass
        // gives them the same hollow colour.
        filterSignal(made.buffer, EFilter::bandPass, 650.0f, 0.0f, 3.0f);
        normalise(made.buffer, 0.7f);
        return made;
    }
    if (kind == "zap") {
        SMadeSound made{CSynthBuffer(kRate, 0.7f), EUse::effect, false};
        addTone(made.buffer, STone{0.0f, 0.6f, 120.0f, 0.0f, 0.5f, EWave::square, {0.005f, 0.0f, 0.0f, 0.05f}});
        addBurst(made.buffer, 0.0f, 0.6f, EFilter::highPass, 2500.0f, 0.0f, 0.0f, 0.6f, seed, 300.0f);
        // Follows both layers so that hum and crackle are chopped by the same 60 Hz and sound like
        // one source.
        ringModulate(made.buffer, 60.0f, 0.8f);
        return made;
    }
    if (kind == "servo") {
        SMadeSound made{CSynthBuffer(kRate, 0.9f), EUse::effect, false};
        addTone(made.buffer, STone{0.0f, 0.8f, 220.0f, 330.0f, 0.4f, EWave::saw, {0.05f, 0.0f, 0.0f, 0.1f}});
        // Must precede the low burst below, which this band around 900 Hz would otherwise thin
        // out.
        filterSignal(made.buffer, EFilter::bandPass, 900.0f, 0.0f, 2.0f);
        addBurst(made.buffer, 0.0f, 0.8f, EFilter::lowPass, 600.0f, 0.0f, 0.0f, 0.15f, seed, 60.0f);
        return made;
    }
    if (kind == "powerdown") {
        SMadeSound made{CSynthBuffer(kRate, 1.2f), EUse::effect, false};
        addTone(made.buffer, STone{0.0f, 1.1f, 160.0f, 30.0f, 0.5f, EWave::saw, {0.01f, 0.0f, 0.5f, 0.1f}});
        // The cutoff sinks along with the tone, from 1500 to 200 Hz; the swish comes after it and
        // keeps its higher frequencies.
        filterSignal(made.buffer, EFilter::lowPass, 1500.0f, 200.0f);
        addSwish(made.buffer, 0.0f, 0.6f, 2000.0f, 300.0f, 0.3f, seed);
        return made;
    }
    // A blade drawn across another.
    SMadeSound made{CSynthBuffer(kRate, 0.5f), EUse::effect, false};
    addSwish(made.buffer, 0.0f, 0.2f, 2000.0f, 5000.0f, 0.5f, seed);
    // Sweeps back the way the first swish came and overlaps it by 80 ms, giving a stroke there and
    // back before the clang at 0.2 s.
    addSwish(made.buffer, 0.12f, 0.2f, 5000.0f, 2000.0f, 0.5f, seed + 1);
    addClang(made.buffer, 0.2f, 1500.0f, 0.06f, 0.3f, 2.9f);
    return made;
}

SMadeSound makeRecipe(const std::vector<std::string>& words, const uint32_t seed, const SGenOptions& options,
                      bool& known) {
    // Decided by the first word alone. A wrong later word is not reported: each family answers it
    // with its default, so "hit" with an unlisted material still yields a slap.
    known = true;
    const std::string kind = word(words, 0);
    if (kind == "ui") {
        return interfaceSound(word(words, 1), seed);
    }
    if (kind == "typing") {
        // The small option shortens the loops here and in the families below, and some of the
        // blasts, while other sounds keep their length.
        return typingSound(seed, options.small ? 1.0f : 2.4f);
    }
    if (kind == "whoosh") {
        return whooshSound(seed);
    }
    if (kind == "mode") {
        return modeSound(word(words, 1), seed);
    }
    if (kind == "modeloop") {
        return modeLoop(word(words, 1), seed, options.small ? 1.0f : 3.0f);
    }
    if (kind == "surface") {
        return surfaceSound(word(words, 1), word(words, 2), seed);
    }
    if (kind == "swish") {
        return swishSound(number(words, 1, 0.3f), number(words, 2, 800.0f), number(words, 3, 3000.0f), seed);
    }
    if (kind == "hit") {
        return hitSound(word(words, 1), seed);
    }
    if (kind == "gun") {
        return gunSound(word(words, 1), word(words, 2), seed);
    }
    if (kind == "blast") {
        return blastSound(word(words, 1), seed, options.small);
    }
    if (kind == "loop") {
        return loopSound(word(words, 1), seed, options.small);
    }
    if (kind == "thing") {
        return thingSound(word(words, 1), seed);
    }
    if (kind == "voice") {
        SMadeSound made{makeVoice(word(words, 1), word(words, 2), seed, kRate), EUse::voice, false};
        return made;
    }
    known = false;
    // An empty buffer just to have something to return; makeSounds checks known before it touches
    // it.
    return SMadeSound{CSynthBuffer(kRate, 0.0f), EUse::effect, false};
}

// The distances grow with how far a sound should carry, from a step's 300 to 5000 for loud ones.
void describeUse(const EUse use, STableRow& row) {
    switch (use) {
        case EUse::interface:
            // Sets no distances, so the row keeps those that STableRow starts with.
            row.priority = 2000;
            break;
        case EUse::step:
            row.priority = 500;
            row.refDist = 8.0f;
            row.minDist = 2.0f;
            row.maxDist = 300.0f;
            break;
        case EUse::effect:
            row.priority = 1000;
            row.refDist = 20.0f;
            row.minDist = 5.0f;
            row.maxDist = 1000.0f;
            break;
        case EUse::loud:
            row.priority = 1500;
            row.refDist = 60.0f;
            row.minDist = 15.0f;
            row.maxDist = 5000.0f;
            break;
        case EUse::voice:
            row.priority = 1500;
            row.refDist = 15.0f;
            row.minDist = 4.0f;
            row.maxDist = 500.0f;
            break;
    }
}

// Drops the inaudible tail after the last sound, keeping a few milliseconds of it.
void trimSilence(CSynthBuffer& buffer) {
    std::vector<float>& samples = buffer.samples();
    // The threshold is relative to the loudest sample because this runs before the level is set,
    // when a quiet sound may have a low peak. With a peak of 0.5, samples up to 0.001 count as
    // silence.
    float peak = 0.0f;
    for (const float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    size_t last = samples.size();
    // In a silent buffer the peak is 0 and the equality still trims it, down to the one sample
    // that the first test keeps.
    while (last > 1 && std::fabs(samples[last - 1]) <= peak * 0.002f) {
        --last;
    }
    // Adds back a hundredth of a second, 220 samples at 22050 Hz, but never more than the buffer
    // held before.
    samples.resize(std::min(samples.size(), last + static_cast<size_t>(buffer.rate() / 100)));
}

// Cuts at the last dot, so "a.b.wav" gives "a.b"; a name without a dot is returned whole.
std::string stem(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::vector<SGeneratedFile> makeSounds(const SFixedName& row, const SGenOptions& options, std::string& error) {
    const std::vector<std::string> words = splitWords(row.recipe);
    bool known = false;
    // Seeding from the row's name gives each row its own variation even where recipes are the
    // same, and renaming a row changes its sound.
    SMadeSound made = makeRecipe(words, synthSeed(row.name), options, known);
    if (!known) {
        // On failure the list is empty and error says why; on success error is left as it was, so
        // callers should not expect it to be cleared.
        error = "unknown sound recipe '" + row.recipe + "' for " + row.name;
        return {};
    }
    if (!made.loop) {
        trimSilence(made.buffer);
        // A short fade keeps the last sample at rest, so nothing clicks when the sound ends.
        fadeOut(made.buffer, 0.004f);
    }
    // Comes after the fade and before the conversion, so the recipes may mix at any level. Steps
    // peak at 0.6 and everything else at 0.85.
    normalise(made.buffer, made.use == EUse::step ? 0.6f : 0.85f);

    SWaveSpec wave;
    wave.channels = 1;
    wave.rate = static_cast<uint32_t>(made.buffer.rate());
    wave.bits = 16;
    wave.data = toPcm16(made.buffer);

    STableRow sample;
    sample.name = stem(row.name);
    sample.type = 1;
    sample.bits = 16;
    sample.channels = 1;
    sample.rate = made.buffer.rate();
    // Read after trimming, so the row agrees with the number of samples in the file; taking it
    // earlier would count the silence that was cut.
    sample.length = made.buffer.frames();
    sample.loop = made.loop ? 1 : 0;
    sample.cacheControl = 0;
    // The samples of a plain PCM wave file start here: 12 bytes of RIFF header, 24 of format chunk
    // and 8 of data chunk header. It has to change if further chunks are ever written before the
    // data.
    sample.dataOffset = 44;
    describeUse(made.use, sample);

    SGeneratedFile file;
    file.path = rowPath(row);
    file.archive = row.archive;
    file.bytes = makeWave(wave);
    file.sample = sample;
    return {file};
}
