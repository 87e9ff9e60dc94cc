// The game's pieces of music and ambient beds, composed as loops that run into their start.
#include "tools/gamedata/musicTracks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Composes the named pieces and ambient beds as seamless loops, using the instruments of
// musicSynth. musicPieceFrames gives a length in whole MPEG frames; renderMusicPiece takes a
// length, stretches the beat to fill it, builds an SGrid and runs one compose function, which
// walks the bars, adds the notes and then the echo, before the peak is set. renderAmbientBed
// instead layers filtered noise and tones on one channel, each made to join up at the loop point.
// Calls share only constant tables, and seeds are fixed or taken from the notes, so equal
// arguments give equal loops.
constexpr double kPi = 3.14159265358979323846;
// These two repeat kMpegRate and kMpegFrameSamples of musicEncoder.h. encodeMpegLoop asks for that
// rate and a whole number of such frames, so they must change together.
constexpr int32_t kPieceRate = 44100;
constexpr int32_t kFrameSamples = 1152;

struct SPieceTempo {
    const char* name;
    double beatsPerMinute;
    int32_t beats;       // the whole piece
    int32_t smallBeats;  // the test form, 2-3 s
};

// A new name also needs a branch in renderMusicPiece, where a name without one falls through to
// the boss piece. The full beat counts match the chord tables at four beats a bar: 32 beats are 8
// bars, 48 are 12 and 64 are 16, so each progression is played once.
constexpr SPieceTempo kPieces[] = {
    {"title", 70.0, 32, 3},
    {"level", 128.0, 64, 5},
    {"boss", 100.0, 48, 4},
    {"bayou", 76.0, 48, 3},
    {"pampas", 116.0, 64, 5},
    {"front", 88.0, 48, 4},
};

const SPieceTempo* findPiece(const std::string& piece) {
    for (const SPieceTempo& tempo : kPieces) {
        if (piece == tempo.name) {
            return &tempo;
        }
    }
    // Null marks an unknown name; the callers turn it into false, 0 frames or a silent loop.
    return nullptr;
}

int32_t pieceBeats(const SPieceTempo& tempo, const bool small) {
    return small ? tempo.smallBeats : tempo.beats;
}

// The beats of a piece: where each falls in the loop.
struct SGrid {
    // Seconds from the loop's start to beat 0. It may push late notes past the loop's end, where
    // SLoopBuffer::add wraps them.
    double origin = 0.0;
    double beat = 0.5;
    int32_t beats = 0;

    double at(const double beatIndex) const { return origin + beatIndex * beat; }
    // Rounds up so that a broken last bar is played too: 5 beats make 2 bars, for which barBeats
    // gives 4 and 1. Bars from 0 to bars() - 1 have at least one beat.
    int32_t bars() const { return (beats + 3) / 4; }
    // The beats of a bar that fit in the piece.
    double barBeats(const int32_t bar) const { return std::min(4.0, static_cast<double>(beats - bar * 4)); }
};

struct SChord {
    int32_t root;  // pitch class, 0 = C
    bool minor;
};

// Root, third and fifth, then the same an octave up, above the root's pitch class.
int32_t chordStep(const SChord& chord, const int32_t index) {
    const int32_t steps[3] = {0, chord.minor ? 3 : 4, 7};
    // Index 4 in a minor chord is the third an octave up: 3 + 12 = 15 semitones. The index must
    // not be negative.
    return steps[index % 3] + 12 * (index / 3);
}

// The lowest note at or above a floor with the pitch class of value.
int32_t inOctave(const int32_t value, const int32_t floor) {
    // The added 12 repairs a negative remainder: for value 2 and floor 55, -53 % 12 is -5, which
    // becomes 7 and gives note 62. The result lies between the floor and 11 above it.
    return floor + (((value - floor) % 12) + 12) % 12;
}

// Slow and dark, in D minor: a swelling pad, a low bass, a timpani on each bar and a sparse bell
// melody through an echo.
void composeTitle(SLoopBuffer& loop, const SGrid& grid) {
    const SChord chords[8] = {{2, true}, {10, false}, {7, true}, {9, false},
                              {2, true}, {5, false},  {7, true}, {9, false}};
    const double rhythm[4] = {0.0, 1.5, 2.0, 3.0};
    CSynthNoise pick = musicNoise(11);
    for (int32_t bar = 0; bar < grid.bars(); ++bar) {
        const SChord& chord = chords[bar % 8];
        const double first = bar * 4.0;
        const double beats = grid.barBeats(bar);
        for (int32_t voice = 0; voice < 3; ++voice) {
            // The fold comes after the chord step, so each voice lands in 55 to 66 by itself and D
            // minor sounds as 62, 65 and 57. The bells fold the root first and add the step, so
            // their tones climb above it.
            const SNote pad{grid.at(first), beats * grid.beat,
                            static_cast<double>(inOctave(chord.root + chordStep(chord, voice), 55)), 0.8f,
                            -0.5f + 0.5f * static_cast<float>(voice)};
            addPadNote(loop, pad, 900.0f);
        }
        const int32_t bass = inOctave(chord.root, 36);
        addBassNote(loop, SNote{grid.at(first), std::min(beats, 2.5) * grid.beat, static_cast<double>(bass), 0.9f, 0.0f},
                    0.2f);
        // barBeats gives whole numbers here, so this asks for a full bar; a shorter one drops the
        // fifth that leads into the next bar.
        if (beats > 3.5) {
            addBassNote(loop, SNote{grid.at(first + 3.0), 0.9 * grid.beat, static_cast<double>(bass + 7), 0.6f, 0.0f},
                        0.2f);
        }
        addTom(loop, grid.at(first), 0.8f, inOctave(chord.root, 38), 0.0f);
        if (bar % 4 == 3 && beats > 3.0) {
            addTom(loop, grid.at(first + 3.0), 0.5f, inOctave(chord.root, 38), 0.2f);
        }
        for (int32_t k = 0; k < 4; ++k) {
            // Drawn before the skip test, so a skipped bell still uses up its number and the later
            // tones do not change. The % 4 folds a draw of exactly 1, which would give 4, back to
            // 0.
            const int32_t tone = static_cast<int32_t>(static_cast<double>(pick.range(0.0f, 1.0f)) * 4.0) % 4;
            // In the first two bars only the bells on beats 0 and 2 remain. Starts beyond the end
            // of a short bar are dropped as well.
            if (rhythm[k] >= beats || (bar < 2 && k % 2 == 1)) {
                continue;
            }
            const SNote bell{grid.at(first + rhythm[k]), 0.5 * grid.beat,
                             static_cast<double>(inOctave(chord.root, 69) + chordStep(chord, tone)), 0.7f,
                             k % 2 == 1 ? 0.4f : -0.4f};
            addBellNote(loop, bell);
        }
    }
    // The echo repeats what is already in the loop, so it has to come after the last note.
    addEcho(loop, 0.75 * grid.beat, 0.35f, 0.35f);
}

// A driving beat in E minor: four to the floor, a pulsing bass, a sixteenth-note arpeggio that
// comes in on the third bar and a lead over the second half.
void composeLevel(SLoopBuffer& loop, const SGrid& grid) {
    const SChord chords[16] = {{4, true},  {4, true},  {0, false}, {2, false}, {4, true}, {4, true},
                               {9, true},  {11, false}, {0, false}, {2, false}, {4, true}, {4, true},
                               {9, true},  {0, false}, {11, false}, {11, false}};
    // Chord steps for the sixteenths of a bar, where 5 is the fifth an octave up. A bar has at
    // most 4 * 4 = 16 steps, so the index below stays inside the table.
    const int32_t arpeggio[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 2, 1, 0};
    const int32_t melody[16] = {2, 1, 0, 1, 2, 4, 3, 2, 1, 0, 2, 1, 0, 2, 1, 0};
    for (int32_t bar = 0; bar < grid.bars(); ++bar) {
        const SChord& chord = chords[bar % 16];
        const double first = bar * 4.0;
        const double beats = grid.barBeats(bar);
        const int32_t root = inOctave(chord.root, 36);
        if (bar % 8 == 0) {
            addCrash(loop, grid.at(first), 0.8f);
        }
        for (int32_t beat = 0; beat < static_cast<int32_t>(std::ceil(beats)); ++beat) {
            const double at = first + beat;
            addKick(loop, grid.at(at), 1.0f);
            if (beat == 1 || beat == 3) {
                addSnare(loop, grid.at(at), 0.9f, 0.1f);
            }
            addHat(loop, grid.at(at), 0.5f, false, 0.3f);
            addHat(loop, grid.at(at + 0.5), 0.8f, beat == 3, 0.3f);
            if (bar >= 8) {
                addHat(loop, grid.at(at + 0.25), 0.3f, false, -0.3f);
                addHat(loop, grid.at(at + 0.75), 0.3f, false, -0.3f);
            }
            // The bass alternates the root and its octave on eighths. A length of 0.45 beats
            // leaves a small gap before the next note, which makes it pulse.
            addBassNote(loop, SNote{grid.at(at), 0.45 * grid.beat, static_cast<double>(root), 1.0f, 0.0f}, 0.8f);
            addBassNote(loop, SNote{grid.at(at + 0.5), 0.45 * grid.beat, static_cast<double>(root + 12), 0.7f, 0.0f},
                        0.8f);
        }
        if (bar % 4 == 3 && beats > 3.0) {
            addSnare(loop, grid.at(first + 3.75), 0.5f, -0.2f);
        }
        for (int32_t voice = 0; voice < 3; ++voice) {
            const SNote pad{grid.at(first), beats * grid.beat,
                            static_cast<double>(inOctave(chord.root + chordStep(chord, voice), 55)), 0.45f,
                            -0.4f + 0.4f * static_cast<float>(voice)};
            addPadNote(loop, pad, 1300.0f);
        }
        // The arpeggio enters at bar 2 and the lead at bar 8, counted from 0. The test form's 5
        // beats make only 2 bars, so it plays neither.
        if (bar >= 2) {
            // Grows over four bars from 0.3 to 0.9, so the filter in addPluckNote opens near 1900
            // Hz in the first bar and near 4900 Hz in the fourth.
            const float brightness = 0.3f + 0.2f * static_cast<float>(bar % 4);
            for (int32_t step = 0; step < static_cast<int32_t>(beats * 4.0); ++step) {
                const SNote pluck{grid.at(first + step * 0.25), 0.22 * grid.beat,
                                  static_cast<double>(inOctave(chord.root, 64) + chordStep(chord, arpeggio[step])),
                                  step % 4 == 0 ? 0.8f : 0.55f, step % 2 == 0 ? -0.45f : 0.45f};
                addPluckNote(loop, pluck, brightness);
            }
        }
        if (bar >= 8) {
            // The lead uses two melody entries a bar, so the 16 last eight bars: bar 8 takes
            // entries 0 and 1, and bar 15 takes 14 and 15. The entries are chord steps, so the
            // line follows the harmony.
            const int32_t lead = inOctave(chord.root, 67);
            addLeadNote(loop,
                        SNote{grid.at(first), 1.5 * grid.beat,
                              static_cast<double>(lead + chordStep(chord, melody[(bar * 2) % 16])), 0.8f, 0.1f},
                        0.25f);
            if (beats > 2.0) {
                addLeadNote(loop,
                            SNote{grid.at(first + 2.0), 1.75 * grid.beat,
                                  static_cast<double>(lead + chordStep(chord, melody[(bar * 2 + 1) % 16])), 0.8f, 0.1f},
                            0.25f);
            }
        }
    }
    addEcho(loop, 0.75 * grid.beat, 0.28f, 0.22f);
}

// Heavy, in C minor with the flat second: chugging distorted power chords, a double kick, a
// half-time snare, tom fills, a low choir and a slow lead that climbs a semitone.
void composeBoss(SLoopBuffer& loop, const SGrid& grid) {
    const SChord chords[12] = {{0, true}, {0, true}, {1, false},  {0, true}, {8, false}, {10, false},
                               {0, true}, {1, false}, {0, true}, {0, true}, {8, false}, {7, false}};
    // One entry per eighth of a bar. The accent is read only where chug is true, so an accent on a
    // silent eighth would do nothing.
    const bool chug[8] = {true, true, false, true, true, false, true, false};
    const bool accent[8] = {true, false, false, true, false, false, true, false};
    const int32_t fill[4] = {50, 47, 43, 40};
    for (int32_t bar = 0; bar < grid.bars(); ++bar) {
        const SChord& chord = chords[bar % 12];
        const double first = bar * 4.0;
        const double beats = grid.barBeats(bar);
        // The chords' root falls in 40 to 51 and the bass an octave under it, in 28 to 39.
        const int32_t power = inOctave(chord.root, 40);
        if (bar % 4 == 0) {
            addCrash(loop, grid.at(first), 1.0f);
        }
        for (int32_t eighth = 0; eighth < 8; ++eighth) {
            // Half the eighth's index is its beat within the bar, so a bar of one beat keeps only
            // the first two eighths.
            if (!chug[eighth] || eighth * 0.5 >= beats) {
                continue;
            }
            addPowerChord(loop,
                          SNote{grid.at(first + eighth * 0.5), 0.42 * grid.beat, static_cast<double>(power),
                                accent[eighth] ? 1.0f : 0.65f, eighth % 2 == 0 ? -0.25f : 0.25f},
                          1.0f);
        }
        const bool fills = bar % 4 == 3 && beats > 3.0;
        for (int32_t beat = 0; beat < static_cast<int32_t>(std::ceil(beats)); ++beat) {
            const double at = first + beat;
            // The fill takes over the whole last beat of every fourth bar, and the continue leaves
            // out its kick and hat. It also skips the soft snare further down, which is therefore
            // heard in bars 1, 5 and 9 but not in 3, 7 and 11.
            if (fills && beat == 3) {
                for (int32_t k = 0; k < 4; ++k) {
                    addTom(loop, grid.at(at + 0.25 * k), 0.9f, fill[k], -0.4f + 0.25f * static_cast<float>(k));
                }
                continue;
            }
            if (beat % 2 == 0) {
                for (int32_t k = 0; k < 4; ++k) {
                    addKick(loop, grid.at(at + 0.25 * k), k == 0 ? 1.0f : 0.7f);
                }
                addBassNote(loop, SNote{grid.at(at), 1.8 * grid.beat, static_cast<double>(power - 12), 0.9f, 0.0f},
                            0.6f);
            } else {
                addKick(loop, grid.at(at), 0.8f);
            }
            if (beat == 2) {
                addSnare(loop, grid.at(at), 1.0f, 0.0f);
            }
            if (beat == 3 && bar % 2 == 1) {
                addSnare(loop, grid.at(at + 0.5), 0.6f, 0.2f);
            }
            addHat(loop, grid.at(at), 0.6f, false, 0.35f);
        }
        for (int32_t voice = 0; voice < 3; ++voice) {
            const SNote choir{grid.at(first), beats * grid.beat,
                              static_cast<double>(inOctave(chord.root + chordStep(chord, voice), 52)), 0.9f,
                              -0.5f + 0.5f * static_cast<float>(voice)};
            addChoirNote(loop, choir);
        }
        if (bar >= 4) {
            const int32_t lead = inOctave(chord.root, 55);
            addLeadNote(loop, SNote{grid.at(first), 1.5 * grid.beat, static_cast<double>(lead), 0.9f, -0.1f}, 0.35f);
            // The second lead note is a semitone above the root in even bars and a fifth above it
            // in odd ones.
            if (beats > 2.0) {
                addLeadNote(loop,
                            SNote{grid.at(first + 2.0), 1.5 * grid.beat,
                                  static_cast<double>(lead + (bar % 2 == 0 ? 1 : 7)), 0.9f, 0.1f},
                            0.35f);
            }
        }
    }
    addEcho(loop, 0.5 * grid.beat, 0.2f, 0.15f);
}

// ---- the acts' pieces ----

// A swung eighth: the second of a beat's two falls two thirds of the way through it.
constexpr double kSwing = 2.0 / 3.0;

// A slow swamp blues in E for Louisiana, shuffled: twelve bars of dominant chords, a boogie bass,
// swung guitar stabs, brushed drums, an organ under it all and a harmonica-like lead that bends
// through the blues scale from the fifth bar on.
void composeBayou(SLoopBuffer& loop, const SGrid& grid) {
    // The false entries give plain major triads. The flat seventh comes from the + 10 in the bass
    // and the 10 in the stab.
    const SChord chords[12] = {{4, false}, {4, false}, {4, false}, {4, false}, {9, false}, {9, false},
                               {4, false}, {4, false}, {11, false}, {9, false}, {4, false}, {11, false}};
    // The boogie: root, fifth, sixth, fifth on the beats; the flat seventh on the swung half of the last.
    const int32_t boogie[4] = {0, 7, 9, 7};
    // The blues scale above the key's root: 0, 3, 5, 6, 7, 10, 12.
    const int32_t blues[7] = {0, 3, 5, 6, 7, 10, 12};
    // One row per bar, each holding three indices into blues, so 6 is the highest allowed. The
    // notes count from the fixed note 64, not from the chord, so the line keeps its key while the
    // chords change.
    const int32_t phrase[12][3] = {{4, 5, 2}, {6, 4, 3}, {4, 2, 1}, {2, 1, 0}, {5, 4, 2}, {3, 2, 0},
                                   {4, 6, 5}, {4, 2, 0}, {6, 5, 4}, {5, 3, 2}, {2, 1, 0}, {4, 3, 4}};
    // Varies the snare between 0.35 and 0.45. One number is drawn per stroke, so an extra stroke
    // shifts the levels of all that follow.
    CSynthNoise brush = musicNoise(61);
    for (int32_t bar = 0; bar < grid.bars(); ++bar) {
        const SChord& chord = chords[bar % 12];
        const double first = bar * 4.0;
        const double beats = grid.barBeats(bar);
        const int32_t root = inOctave(chord.root, 40);
        for (int32_t beat = 0; beat < static_cast<int32_t>(std::ceil(beats)); ++beat) {
            const double at = first + beat;
            if (beat % 2 == 0) {
                addKick(loop, grid.at(at), 0.7f);
            } else {
                addSnare(loop, grid.at(at), 0.35f + 0.1f * brush.range(0.0f, 1.0f), 0.15f);
            }
            addHat(loop, grid.at(at), 0.35f, false, -0.3f);
            addHat(loop, grid.at(at + kSwing), 0.5f, false, -0.3f);
            addBassNote(loop, SNote{grid.at(at), 0.6 * grid.beat, static_cast<double>(root + boogie[beat]), 0.9f, 0.0f},
                        0.3f);
            // The beat's own bass note lasts 0.6 of a beat and this one starts at two thirds, so
            // it follows just after.
            if (beat == 3) {
                addBassNote(loop, SNote{grid.at(at + kSwing), 0.3 * grid.beat, static_cast<double>(root + 10), 0.6f, 0.0f},
                            0.3f);
            }
            // The guitar's stab on the swung half of each beat: the chord and its flat seventh.
            for (int32_t voice = 0; voice < 4; ++voice) {
                // The seventh is written out as 10 because index 3 of chordStep is the root's
                // octave.
                const int32_t step = voice < 3 ? chordStep(chord, voice) : 10;
                const SNote stab{grid.at(at + kSwing), 0.25 * grid.beat,
                                 static_cast<double>(inOctave(chord.root, 52) + step), beat % 2 == 1 ? 0.6f : 0.45f,
                                 0.35f};
                addPluckNote(loop, stab, 0.35f);
            }
        }
        for (int32_t voice = 0; voice < 3; ++voice) {
            const SNote organ{grid.at(first), beats * grid.beat,
                              static_cast<double>(inOctave(chord.root + chordStep(chord, voice), 48)), 0.35f,
                              -0.3f + 0.3f * static_cast<float>(voice)};
            addPadNote(loop, organ, 700.0f);
        }
        // The second condition lets the test form have its lead: its 3 beats make a single bar,
        // and bar 4 never comes.
        if (bar >= 4 || grid.bars() < 4) {
            const int32_t* const line = phrase[bar % 12];
            // Each note ends before the next begins: 1.4 lies before 1.667, and 1.667 + 0.3 =
            // 1.967 before 2. The short middle note leads into the third beat.
            const double starts[3] = {0.0, 1.0 + kSwing, 2.0};
            const double lengths[3] = {1.4, 0.3, 1.8};
            for (int32_t k = 0; k < 3; ++k) {
                if (starts[k] >= beats) {
                    continue;
                }
                addLeadNote(loop,
                            SNote{grid.at(first + starts[k]), lengths[k] * grid.beat,
                                  static_cast<double>(64 + blues[line[k]]), 0.75f, -0.2f},
                            0.45f);
            }
        }
    }
    // A delay of two thirds of a beat puts the first repeat of a note on the beat onto the swung
    // half.
    addEcho(loop, kSwing * grid.beat, 0.25f, 0.2f);
}

// A dark tango in D minor for Argentina: the habanera's dotted bass, the bandoneon's marcato
// chords on every beat with a drag into each bar, a violin-like lead over the second half and a
// soft kick under the first and third beats.
void composePampas(SLoopBuffer& loop, const SGrid& grid) {
    const SChord chords[16] = {{2, true},  {2, true},  {9, false}, {9, false}, {2, true}, {7, true},
                               {9, false}, {9, false}, {10, false}, {7, true}, {2, true}, {4, false},
                               {9, false}, {7, true},  {9, false}, {2, true}};
    // The habanera over two beats: a dotted eighth, a sixteenth and two eighths.
    const double habanera[4] = {0.0, 0.75, 1.0, 1.5};
    // Semitones above the root: the root twice, the fifth and the octave. Both halves of the bar
    // use the same four.
    const int32_t habaneraStep[4] = {0, 0, 7, 12};
    const int32_t melody[16] = {5, 4, 2, 4, 5, 3, 4, 1, 3, 2, 0, 1, 4, 2, 3, 0};
    for (int32_t bar = 0; bar < grid.bars(); ++bar) {
        const SChord& chord = chords[bar % 16];
        const double first = bar * 4.0;
        const double beats = grid.barBeats(bar);
        const int32_t root = inOctave(chord.root, 38);
        for (int32_t half = 0; half < 2; ++half) {
            for (int32_t k = 0; k < 4; ++k) {
                // Strokes are tested one by one, so a bar of one beat keeps those at 0 and 0.75
                // and loses the other six.
                const double at = half * 2.0 + habanera[k];
                if (at >= beats) {
                    continue;
                }
                addBassNote(loop,
                            SNote{grid.at(first + at), (k == 0 ? 0.7 : 0.22) * grid.beat,
                                  static_cast<double>(root + habaneraStep[k]), k == 0 ? 1.0f : 0.7f, 0.0f},
                            0.5f);
            }
        }
        for (int32_t beat = 0; beat < static_cast<int32_t>(std::ceil(beats)); ++beat) {
            const bool strong = beat % 2 == 0;
            if (strong) {
                addKick(loop, grid.at(first + beat), 0.55f);
            } else {
                addHat(loop, grid.at(first + beat), 0.3f, false, 0.4f);
            }
            for (int32_t voice = 0; voice < 3; ++voice) {
                const SNote marcato{grid.at(first + beat), 0.3 * grid.beat,
                                    static_cast<double>(inOctave(chord.root + chordStep(chord, voice), 57)),
                                    strong ? 0.85f : 0.55f, -0.35f + 0.05f * static_cast<float>(voice)};
                addPluckNote(loop, marcato, strong ? 0.75f : 0.5f);
            }
        }
        // The drag: four climbing sixteenths into the next bar.
        if (beats > 3.5 && bar % 2 == 1) {
            // The drag comes in every second bar, given the test on bar % 2. Its steps 0 to 3 are
            // the root, third, fifth and octave, spread over the last beat from 3.0 to 3.75.
            for (int32_t k = 0; k < 4; ++k) {
                addPluckNote(loop,
                             SNote{grid.at(first + 3.0 + 0.25 * k), 0.2 * grid.beat,
                                   static_cast<double>(inOctave(chord.root, 45) + chordStep(chord, k)), 0.5f, -0.2f},
                             0.6f);
            }
        }
        // In the full piece the lead waits for bar 8. A piece of fewer than 8 bars, such as the
        // test form with 2, has it from the start.
        if (bar >= 8 || grid.bars() < 8) {
            const int32_t lead = inOctave(chord.root, 62);
            addLeadNote(loop,
                        SNote{grid.at(first), 2.5 * grid.beat,
                              static_cast<double>(lead + chordStep(chord, melody[bar % 16])), 0.8f, 0.25f},
                        0.2f);
            if (beats > 3.0) {
                // The second note reads the melody five entries further on, wrapping at 16: bar 8
                // plays entries 8 and 13, and bar 11 plays 11 and 0.
                addLeadNote(loop,
                            SNote{grid.at(first + 3.0), 0.9 * grid.beat,
                                  static_cast<double>(lead + chordStep(chord, melody[(bar + 5) % 16])), 0.7f, 0.25f},
                            0.2f);
            }
        }
    }
    addEcho(loop, 0.5 * grid.beat, 0.2f, 0.15f);
}

// A grim slow march in C minor for Germany: a field drum's march with a roll into every bar, low
// timpani, a choir, a bugle-like lead in dotted fanfares from the fifth bar and a bell tolled
// every four bars.
void composeFront(SLoopBuffer& loop, const SGrid& grid) {
    const SChord chords[12] = {{0, true}, {0, true}, {8, false}, {8, false}, {5, true}, {5, true},
                               {7, false}, {7, false}, {0, true}, {3, false}, {5, true}, {7, false}};
    // The fanfare's rhythm in a bar (a dotted eighth and a sixteenth, then longer notes) and its
    // chord tones.
    const double rhythm[4] = {0.0, 0.75, 1.0, 2.0};
    // Each length stops short of the next start, as 0.75 + 0.2 = 0.95 does before 1, so repeated
    // tones are heard as separate notes.
    const double lengths[4] = {0.7, 0.2, 0.9, 1.8};
    const int32_t fanfare[12][4] = {{0, 0, 1, 2}, {2, 2, 3, 2}, {0, 0, 1, 2}, {2, 1, 0, 1},
                                    {0, 0, 2, 3}, {3, 2, 1, 0}, {0, 1, 2, 3}, {2, 1, 0, 0},
                                    {0, 0, 1, 2}, {2, 3, 4, 2}, {1, 2, 3, 2}, {2, 1, 0, 0}};
    for (int32_t bar = 0; bar < grid.bars(); ++bar) {
        const SChord& chord = chords[bar % 12];
        const double first = bar * 4.0;
        const double beats = grid.barBeats(bar);
        for (int32_t beat = 0; beat < static_cast<int32_t>(std::ceil(beats)); ++beat) {
            const double at = first + beat;
            if (beat % 2 == 0) {
                addTom(loop, grid.at(at), 0.8f, inOctave(chord.root, 36), 0.0f);
                addKick(loop, grid.at(at), 0.6f);
            }
            // The field drum: a stroke on each beat, a ghost after it; the roll on the last beat.
            if (beat == 3) {
                // The strokes lie an eighth of a beat apart and climb from 0.25 to 0.74, just
                // under the 0.8 of the next bar's first stroke. Their starts differ, so addSnare
                // seeds different noise for each.
                for (int32_t k = 0; k < 8; ++k) {
                    addSnare(loop, grid.at(at + 0.125 * k), 0.25f + 0.07f * static_cast<float>(k), -0.15f);
                }
            } else {
                addSnare(loop, grid.at(at), beat == 0 ? 0.8f : 0.55f, -0.15f);
                addSnare(loop, grid.at(at + 0.75), 0.25f, -0.15f);
            }
        }
        for (int32_t voice = 0; voice < 3; ++voice) {
            const SNote choir{grid.at(first), beats * grid.beat,
                              static_cast<double>(inOctave(chord.root + chordStep(chord, voice), 50)), 0.7f,
                              -0.4f + 0.4f * static_cast<float>(voice)};
            addChoirNote(loop, choir);
        }
        addBassNote(loop,
                    SNote{grid.at(first), std::min(beats, 3.5) * grid.beat, static_cast<double>(inOctave(chord.root, 33)),
                          0.8f, 0.0f},
                    0.15f);
        if (bar % 4 == 0) {
            // addBellNote draws 2 s beyond the length, so the toll rings on into the next bar.
            addBellNote(loop, SNote{grid.at(first), 2.0 * grid.beat, static_cast<double>(inOctave(chord.root, 60)),
                                    0.6f, 0.45f});
        }
        if (bar >= 4 || grid.bars() < 4) {
            const int32_t lead = inOctave(chord.root, 60);
            for (int32_t k = 0; k < 4; ++k) {
                if (rhythm[k] >= beats) {
                    continue;
                }
                addLeadNote(loop,
                            SNote{grid.at(first + rhythm[k]), lengths[k] * grid.beat,
                                  static_cast<double>(lead + chordStep(chord, fanfare[bar % 12][k])), 0.85f, 0.2f},
                            0.08f);
            }
        }
    }
    addEcho(loop, 0.75 * grid.beat, 0.3f, 0.25f);
}

// ---- ambient beds ----

// From 1 down to the floor at the loop point and back: gusts with whole numbers of cycles over
// the loop, at their quietest where the loop closes.
double gustLevel(const double phase, const double floor) {
    // The added quarter cycle turns the sine into a cosine, so both gusts are 0 at phases 0 and 1.
    // At phase 0.25 slow is 1 and quick 0.5, which mix to 0.8; with a floor of 0.15 that gives
    // 0.83. At 0.5 slow is 0 again but quick is 1, so the level stays above the floor.
    const double slow = 0.5 - 0.5 * sineOfCycles(2.0 * phase + 0.25);
    const double quick = 0.5 - 0.5 * sineOfCycles(5.0 * phase + 0.25);
    return floor + (1.0 - floor) * (0.6 * slow + 0.4 * quick);
}

// A slow sweep between two values, whole cycles over the loop.
double sweep(const double phase, const int32_t cycles, const double offset, const double low, const double high) {
    // Whole cycles make phases 0 and 1 give the same value. With an offset of 0 the sweep starts
    // at low and, for 3 cycles, first reaches high at phase 1 / 6.
    return low + (high - low) * (0.5 - 0.5 * sineOfCycles(cycles * phase + offset + 0.25));
}

std::vector<float> whiteNoise(const int32_t frames, const uint32_t seed) {
    // The noise is stored for the whole loop because roundTheLoop visits the last frames twice and
    // must find the same samples both times.
    CSynthNoise noise = musicNoise(seed);
    std::vector<float> out(static_cast<size_t>(frames));
    for (float& value : out) {
        value = noise.white();
    }
    return out;
}

// Filters run once round the loop before the kept pass, so that the pass ends where it began.
template <typename TStep>
void roundTheLoop(const int32_t frames, TStep&& step) {
    // The lead-in covers the last 16384 frames, or the whole loop if that is shorter. With 100000
    // frames it visits 83616 to 99999 with keep false, then 0 to 99999 with keep true, so a filter
    // reaches frame 0 in nearly the state it will have at the end. A step must run its filters on
    // both passes and add only when keep is true.
    const int32_t warm = std::min(frames, 16384);
    for (int32_t k = -warm; k < frames; ++k) {
        step(k < 0 ? k + frames : k, k >= 0);
    }
}

// Wind: noise through a band that sweeps with the gusts.
void addWind(SLoopBuffer& loop, const uint32_t seed, const double lowHz, const double highHz, const float damping,
             const float level, const double gustFloor, const int32_t sweepCycles) {
    const std::vector<float> white = whiteNoise(loop.frames, seed);
    std::vector<float>& out = loop.channels[0];
    SStateFilter band;
    roundTheLoop(loop.frames, [&](const int32_t i, const bool keep) {
        const double phase = static_cast<double>(i) / loop.frames;
        const double gust = gustLevel(phase, gustFloor);
        // The gust also moves the centre, by 0.8 to 1.2 times: from 250 Hz and a floor of 0.15,
        // the loop point gets 0.86 * 250 = 215 Hz. Both curves close there, so the filter's tuning
        // does too.
        const double centre = sweep(phase, sweepCycles, 0.0, lowHz, highHz) * (0.8 + 0.4 * gust);
        const float value = band.step(white[static_cast<size_t>(i)], static_cast<float>(centre), damping, loop.rate);
        if (keep) {
            out[static_cast<size_t>(i)] += value * level * static_cast<float>(gust);
        }
    });
}

// Noise under a low pass: rumble and distant surf.
void addRumble(SLoopBuffer& loop, const uint32_t seed, const float cutoff, const float level) {
    const std::vector<float> white = whiteNoise(loop.frames, seed);
    std::vector<float>& out = loop.channels[0];
    SStateFilter filter;
    roundTheLoop(loop.frames, [&](const int32_t i, const bool keep) {
        // Runs before the keep test so that the lead-in settles the filter. The result is read
        // from low, as the return value is the band.
        filter.step(white[static_cast<size_t>(i)], cutoff, 1.0f, loop.rate);
        if (keep) {
            const double phase = static_cast<double>(i) / loop.frames;
            out[static_cast<size_t>(i)] += filter.low * level * static_cast<float>(gustLevel(phase, 0.4));
        }
    });
}

void renderRain(SLoopBuffer& loop) {
    const std::vector<float> hissNoise = whiteNoise(loop.frames, 21);
    const std::vector<float> patterNoise = whiteNoise(loop.frames, 22);
    std::vector<float>& out = loop.channels[0];
    SStateFilter hiss;
    SStateFilter sizzle;
    SStateFilter patter;
    roundTheLoop(loop.frames, [&](const int32_t i, const bool keep) {
        // Hiss and sizzle filter the same noise, while the patter has its own and moves
        // independently of them.
        const float h = hiss.step(hissNoise[static_cast<size_t>(i)], 2500.0f, 1.8f, loop.rate);
        sizzle.step(hissNoise[static_cast<size_t>(i)], 5000.0f, 1.4f, loop.rate);
        patter.step(patterNoise[static_cast<size_t>(i)], 300.0f, 1.0f, loop.rate);
        if (keep) {
            const double phase = static_cast<double>(i) / loop.frames;
            // Swells between 0.7 and 1 three times round the loop, with 0.7 at the loop point.
            const double level = 0.7 + 0.3 * (0.5 - 0.5 * std::cos(2.0 * kPi * 3.0 * phase));
            out[static_cast<size_t>(i)] +=
                (h * 0.9f + sizzle.high * 0.2f + patter.low * 0.8f) * static_cast<float>(level);
        }
    });
    // Drops on roofs and leaves.
    CSynthNoise drops = musicNoise(23);
    // Seventy drops for each second: 1400 in 20 s and 175 in 2.5 s. The four draws per drop have a
    // fixed order, so adding or moving one changes the drops after it.
    const int32_t count = static_cast<int32_t>(loop.seconds() * 70.0);
    for (int32_t d = 0; d < count; ++d) {
        const int64_t start = static_cast<int64_t>(static_cast<double>(drops.range(0.0f, 1.0f)) * loop.frames);
        const double hz = 1200.0 + 4000.0 * static_cast<double>(drops.range(0.0f, 1.0f));
        const double decay = 200.0 + 400.0 * static_cast<double>(drops.range(0.0f, 1.0f));
        const float amplitude = static_cast<float>(0.1 + 0.3 * static_cast<double>(drops.range(0.0f, 1.0f)));
        // Five time constants end the drop at e^-5, under 1 % of its level: a decay of 200 lasts
        // 25 ms and one of 600 about 8 ms. A drop near the loop's end runs on into its start
        // through add.
        const int64_t length = loop.frameAt(5.0 / decay);
        for (int64_t k = 0; k < length; ++k) {
            const double t = static_cast<double>(k) / loop.rate;
            loop.add(start + k, amplitude * sineOfCycles(hz * t) * static_cast<float>(std::exp(-t * decay)), 0.0f);
        }
    }
}

// Chirps of a cricket: pulses of a high tone in groups, a whole number of groups over the loop.
void addCricket(SLoopBuffer& loop, const double hz, const double groupSeconds, const int32_t pulses,
                const double offsetSeconds, const float level) {
    // Rounding to whole groups shifts the spacing a little: 20 s at 0.55 s gives 36 groups of
    // 0.556 s. The minimum of 1 keeps a very short loop from dividing by 0 below.
    const int32_t groups = std::max(1, static_cast<int32_t>(std::lround(loop.seconds() / groupSeconds)));
    const double period = loop.seconds() / groups;
    const double pulseSeconds = 0.018;
    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t p = 0; p < pulses; ++p) {
            const int64_t start = loop.frameAt(offsetSeconds + g * period + p * 0.032);
            const int64_t length = loop.frameAt(pulseSeconds);
            for (int64_t k = 0; k < length; ++k) {
                const double t = static_cast<double>(k) / loop.rate;
                // The squared half sine begins and ends at 0, so a pulse makes no click. With 18
                // ms of tone every 32 ms, 14 ms of silence separate the pulses.
                const double shape = std::sin(kPi * t / pulseSeconds);
                loop.add(start + k, level * static_cast<float>(shape * shape) * sineOfCycles(hz * t), 0.0f);
            }
        }
    }
}

}  // namespace

bool isMusicPiece(const std::string& piece) {
    return findPiece(piece) != nullptr;
}

int32_t musicPieceFrames(const std::string& piece, const bool small) {
    const SPieceTempo* const tempo = findPiece(piece);
    if (tempo == nullptr) {
        return 0;
    }
    const double seconds = pieceBeats(*tempo, small) * 60.0 / tempo->beatsPerMinute;
    // Rounds to the nearest whole MPEG frame, with a minimum of 2. The title's test form lasts 3 *
    // 60 / 70 = 2.571 s, or 98.4 frames, and becomes 98 * 1152 = 112896 samples.
    const int32_t mpegFrames = std::max<int32_t>(2, static_cast<int32_t>(std::lround(seconds * kPieceRate / kFrameSamples)));
    return mpegFrames * kFrameSamples;
}

SLoopBuffer renderMusicPiece(const std::string& piece, const int32_t frames, const double firstBeat) {
    SLoopBuffer loop;
    loop.reset(kPieceRate, 2, frames);
    const SPieceTempo* const tempo = findPiece(piece);
    // An unknown name yields a silent loop of the requested length, not an error; isMusicPiece
    // tells the two cases apart.
    if (tempo == nullptr || frames <= 0) {
        return loop;
    }
    // The tempo gives a little so that the beats fill the loop exactly.
    const int32_t beats = std::max(1, static_cast<int32_t>(std::lround(loop.seconds() * tempo->beatsPerMinute / 60.0)));
    SGrid grid;
    grid.origin = firstBeat;
    grid.beats = beats;
    // For the 112896 samples of the title's test form, 2.56 s at 70 beats a minute is 2.99 beats.
    // That rounds to 3, and each lasts 0.8533 s instead of 0.8571.
    grid.beat = loop.seconds() / beats;
    if (piece == "title") {
        composeTitle(loop, grid);
    } else if (piece == "level") {
        composeLevel(loop, grid);
    } else if (piece == "bayou") {
        composeBayou(loop, grid);
    } else if (piece == "pampas") {
        composePampas(loop, grid);
    } else if (piece == "front") {
        composeFront(loop, grid);
    } else {
        composeBoss(loop, grid);
    }
    // The compose functions have already added their echo, so this peak is the final one.
    normaliseLoop(loop, 0.89f);
    return loop;
}

bool isAmbientBed(const std::string& bed) {
    // These names must match the branches of renderAmbientBed, which returns silence for a bed it
    // does not know.
    return bed == "rain" || bed == "germany" || bed == "eerie" || bed == "lou";
}

double ambientBedSeconds(const bool small) {
    return small ? 2.5 : 20.0;
}

SLoopBuffer renderAmbientBed(const std::string& bed, const int32_t rate, const int32_t frames) {
    SLoopBuffer loop;
    // A bed has one channel: the layers write to channel 0, and the pans given to add have no
    // effect.
    loop.reset(rate, 1, frames);
    if (frames <= 0) {
        return loop;
    }
    if (bed == "rain") {
        renderRain(loop);
    } else if (bed == "germany") {
        addWind(loop, 31, 250.0, 800.0, 0.5f, 1.0f, 0.15, 3);
        addWind(loop, 32, 120.0, 300.0, 1.0f, 0.6f, 0.3, 2);
        addRumble(loop, 33, 70.0f, 1.2f);
    } else if (bed == "eerie") {
        addWind(loop, 41, 200.0, 450.0, 0.8f, 0.6f, 0.2, 2);
        // A damping of 0.04 makes the band narrow enough to whistle and lifts its centre about 1 /
        // 0.04 = 25 times, hence the low level. The next layer works the same way.
        addWind(loop, 42, 520.0, 880.0, 0.04f, 0.05f, 0.1, 3);
        addWind(loop, 43, 700.0, 1250.0, 0.03f, 0.035f, 0.1, 5);
        // A low drone under the howl, swelling twice round the loop.
        std::vector<float>& out = loop.channels[0];
        // A whole number of cycles over the loop keeps the drone seamless.
        const double hz = std::round(55.0 * loop.seconds()) / loop.seconds();
        // In 20 s the drone fits 1100 cycles at exactly 55 Hz; in 2.5 s its 137.5 cycles round to
        // 138 and it moves to 55.2 Hz. It has no filter to settle, so it needs no lead-in.
        for (int32_t i = 0; i < frames; ++i) {
            const double phase = static_cast<double>(i) / frames;
            const double t = static_cast<double>(i) / rate;
            out[static_cast<size_t>(i)] +=
                0.12f * sineOfCycles(hz * t) * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * 2.0 * phase));
        }
    } else if (bed == "lou") {
        addWind(loop, 51, 180.0, 420.0, 1.0f, 0.7f, 0.35, 2);
        // Over 20 s this cricket gets 36 groups and the next one 25, so their chirps keep shifting
        // against each other.
        addCricket(loop, 4700.0, 0.55, 3, 0.11, 0.09f);
        addCricket(loop, 5300.0, 0.8, 4, 0.37, 0.06f);
    }
    normaliseLoop(loop, 0.7f);
    return loop;
}
