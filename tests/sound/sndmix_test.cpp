// The software mixer: formats, rates, loops, ear delay and conversions.
#include "sound/sndmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Gathers what the engine logs during a test. SetUp empties it, and several assertions print it,
// so a failed start or sample creation shows the engine's own message.
std::string gLog;

void collect(const char* text) {
    gLog += text;
}

// Holds the sound lock for a scope, so it is released on every way out, including the early return
// of a failed ASSERT.
struct SLock {
    SLock() { lockSound(); }
    ~SLock() { unlockSound(); }
};

// Mixes through pollSfx with no device: the engine's format, windows of 4 blocks.
class SoundMixer : public ::testing::Test {
protected:
    // The engine's state is global, so every setting a test could have changed is put back here.
    // Output is switched off before the sample cache is emptied, and the listener sits at the
    // origin with unit axes, so positions given to a sound are also its offsets from the listener.
    void SetUp() override {
        gLog.clear();
        setSoundLogSink(collect);
        setSoundDevice(nullptr);
        setSoundOutputActive(0);
        resetSampleCache();
        setSampleMemoryBudget(0x200000, 0x400000);
        setNumberOfSfxListeners(1);
        setSfxListenerPos(0, 0, 0);
        setSfxListenerOrient(1, 0, 0, 0, 1, 0, 0, 0, 1);
        setSfxListenerVel(0, 0, 0);
        setSfxUnits(1.0f);
        resetNextSfxOptions();
        assignNextSfxFlags(0);
    }
    // Frees what format() allocated and zeroes the block length with it, so no stale length stays
    // behind without buffers. The log sink goes last, so messages from the cleanup still reach the
    // collector.
    void TearDown() override {
        resetSampleCache();
        freeMixBuffers();
        setSoundOutputActive(0);
        soundEngine().mixBlockLength = 0;
        resetNextSfxOptions();
        assignNextSfxFlags(0);
        setSoundLogSink(nullptr);
    }

    // Must run before any mixing. Output stays inactive while the mode and buffers change, and
    // turns active only once both agree on the block length. A failed ASSERT here leaves only this
    // helper: the test goes on with output still inactive.
    static void format(int32_t bits, int32_t channels, int32_t hz, int32_t block) {
        setSoundOutputActive(0);
        ASSERT_EQ(setSoundOutputMode(bits, channels, hz), 1);
        allocMixBuffers(block, 4);
        soundEngine().mixBlockLength = block;
        setSoundOutputActive(1);
    }

    // A user sample with the given frames (interleaved values; bytes for 8 bits).
    static void makeSample(const char* name, int32_t bits, int32_t channels, int32_t rate,
                           const std::vector<int32_t>& values) {
        SampleInfo info;
        std::snprintf(info.name, sizeof(info.name), "%s", name);
        info.type = 1;
        info.bits = bits;
        info.channels = channels;
        info.rate = rate;
        // Length counts frames, not values: four values on two channels make a length of 2.
        info.length = static_cast<int32_t>(values.size()) / channels;
        ASSERT_EQ(createUserSample(info), 1) << gLog;
        // Locks the whole sample, from frame 0 for its full length, since each byte is written
        // below. Every lock is paired with the unlock at the end.
        uint8_t* const p = lockSample(name, 0, info.length);
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < values.size(); ++i) {
            if (bits == 8) {
                p[i] = static_cast<uint8_t>(values[i]);
            } else {
                // Going through the unsigned type keeps the two's complement bits of negative
                // values, which are then stored low byte first: -2000 is 0xF830 and becomes 0x30,
                // 0xF8.
                const uint16_t u = static_cast<uint16_t>(values[i]);
                p[i * 2] = static_cast<uint8_t>(u);
                p[i * 2 + 1] = static_cast<uint8_t>(u >> 8);
            }
        }
        unlockSample(name);
    }

    // Mixes frames of interleaved 16-bit output.
    static std::vector<int16_t> mix16(int32_t channels, int32_t hz, int32_t frames) {
        // The fill value marks samples the mixer never wrote, which tells "wrote silence" from
        // "wrote nothing".
        std::vector<int16_t> out(static_cast<size_t>(frames) * channels, 0x5555);
        uint8_t* d[8];
        for (int32_t c = 0; c < channels; ++c) {
            // Each channel gets a pointer to its own first sample, and the stride given to pollSfx
            // is one whole frame in bytes. In stereo the pointers start at bytes 0 and 2 and both
            // advance by 4, which interleaves the output.
            d[c] = reinterpret_cast<uint8_t*>(out.data() + c);
        }
        SLock hold;
        pollSfx(d, 16, channels, hz, frames, 2 * channels);
        return out;
    }
};

TEST(SoundMixConvert, LimitsAndRounding) {
    struct SCase {
        float v;
        int32_t out16;
        int32_t out8;
    };
    // 16-bit output is v x 32766 rounded, so 0.25 gives 8191.5 and then 8192, while values at or
    // beyond full scale are pinned to 32767 and -32767. The 8-bit values fit v x 127 + 128: -0.5
    // gives 64.5 and then 65, but -1.0 and below give 0. NaN must come out as silence, which is
    // 128 in unsigned 8-bit.
    const SCase cases[] = {
        {1.0f, 32767, 255},  {1.5f, 32767, 255},  {-1.0f, -32767, 0}, {-7.0f, -32767, 0},
        {0.0f, 0, 128},      {0.5f, 16383, 192},  {-0.5f, -16383, 65}, {0.25f, 8192, 160},
        {0.999f, 32733, 255}, {NAN, 0, 128},
    };
    for (const SCase& c : cases) {
        uint8_t b16[2];
        uint8_t b8 = 0;
        convertMixBufToOutput(&c.v, b16, 16, 1, 2);
        convertMixBufToOutput(&c.v, &b8, 8, 1, 1);
        EXPECT_EQ(static_cast<int16_t>(b16[0] | (b16[1] << 8)), c.out16) << c.v;
        EXPECT_EQ(b8, c.out8) << c.v;
    }
    // The stride walks the destination.
    const float v[3] = {0.5f, -0.5f, 1.0f};
    // The nines are guards: with a stride of 3 only bytes 0, 3 and 6 may change. Seven bytes are
    // just enough for three values.
    uint8_t d[7] = {9, 9, 9, 9, 9, 9, 9};
    convertMixBufToOutput(v, d, 8, 3, 3);
    EXPECT_EQ(std::vector<uint8_t>(d, d + 7), (std::vector<uint8_t>{192, 9, 9, 65, 9, 9, 255}));
}

TEST_F(SoundMixer, MonoSixteenBitComesOutScaledToBothChannels) {
    format(16, 2, 22050, 16);
    makeSample("mono", 16, 1, 22050, {1000, -2000, 32767, -32768, 16384, 1, -1, 0});
    // Flags apply to sounds started later, so they are set before startSfx. Unplaced, the sound
    // reaches both channels at full volume with no ear delay.
    assignNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t h = startSfx("mono");
    ASSERT_NE(h, 0u) << gLog;
    const std::vector<int16_t> out = mix16(2, 22050, 10);
    // Samples are divided by 32768 and multiplied by 32766, so 32767 comes out as 32765 and 16384
    // as 16383. -32768 is exactly -1.0 and hits the lower limit, -32767. The sample has eight
    // frames, so the last two are silence.
    const int16_t expected[10] = {1000, -2000, 32765, -32767, 16383, 1, -1, 0, 0, 0};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(out[i * 2], expected[i]) << i;
        EXPECT_EQ(out[i * 2 + 1], expected[i]) << i;
    }
}

TEST_F(SoundMixer, StereoSourceKeepsChannelOrderAndEightBitScale) {
    format(16, 2, 22050, 8);
    makeSample("st", 16, 2, 22050, {100, -300, 200, -400});
    makeSample("b8", 8, 1, 22050, {192, 64, 128, 255});
    assignNextSfxFlags(SFX_NON_SPATIALIZED);
    ASSERT_NE(startSfx("st"), 0u);
    std::vector<int16_t> out = mix16(2, 22050, 2);
    EXPECT_EQ(out, (std::vector<int16_t>{100, -300, 200, -400}));
    // Uses up the rest of the 8-frame block (2 + 6), so the next mix begins with the first frame
    // of the new sound.
    mix16(2, 22050, 6);
    ASSERT_NE(startSfx("b8"), 0u);
    out = mix16(2, 22050, 4);
    // (byte - 128) / 128 x 32766, rounded.
    EXPECT_EQ(out, (std::vector<int16_t>{16383, 16383, -16383, -16383, 0, 0, 32510, 32510}));
}

TEST_F(SoundMixer, HalfRateRepeatsEachFrameAndLoopRestartsAtFrameZero) {
    format(16, 1, 22050, 8);
    // 11025 / 22050 is a step of 0.5: positions 0, 0.5, 1, 1.5 are cut to frames 0, 0, 1, 1, with
    // no interpolation. The last step lands exactly on the length, 4, and is still played.
    makeSample("slow", 16, 1, 11025, {1000, 2000, 3000, 4000});
    assignNextSfxFlags(SFX_NON_SPATIALIZED);
    ASSERT_NE(startSfx("slow"), 0u);
    EXPECT_EQ(mix16(1, 22050, 8), (std::vector<int16_t>{1000, 1000, 2000, 2000, 3000, 3000, 4000, 4000}));
    // Five frames at a step of 1.5: frames 0, 1, 3, then the buffer wraps to exactly 0.
    makeSample("loop", 16, 1, 33075, {0, 1000, 2000, 3000, 4000});
    // After frame 3 the position is 4.5, still inside the buffer, but another step of 1.5 would
    // pass the end at 5. The loop therefore restarts there, and frame 4 is never heard.
    assignNextSfxFlags(SFX_NON_SPATIALIZED | SFX_LOOP);
    const uint32_t h = startSfx("loop");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(mix16(1, 22050, 12),
              (std::vector<int16_t>{0, 1000, 3000, 0, 1000, 3000, 0, 1000, 3000, 0, 1000, 3000}));
    EXPECT_EQ(isSfxPlaying(h), 1);
}

TEST_F(SoundMixer, PlayOnceSampleIsKilledInsideItsBlock) {
    format(16, 1, 22050, 8);
    makeSample("once", 16, 1, 22050, {500, 500, 500});
    assignNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t h = startSfx("once");
    ASSERT_NE(h, 0u);
    // The sound ends after three frames of an 8-frame block. The rest must be silence, and the
    // handle must already be dead when the mix returns, not one block later.
    EXPECT_EQ(mix16(1, 22050, 8), (std::vector<int16_t>{500, 500, 500, 0, 0, 0, 0, 0}));
    EXPECT_EQ(isSfxPlaying(h), 0);
    EXPECT_EQ(getNumActiveSfx(), 0);
}

TEST_F(SoundMixer, EarDelayGlidesToTwelveAndBack) {
    constexpr int32_t F = 32;
    format(16, 2, 22050, F);
    std::vector<int32_t> ramp(200);
    for (int32_t i = 0; i < 200; ++i) {
        ramp[i] = i * 100;
    }
    // Each ramp value names its source frame, so an output sample shows which frame it came from.
    // The three runs below consume 96 of the 200 frames, so the sample never ends during the test.
    makeSample("ramp", 16, 1, 22050, ramp);
    assignNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t h = startSfx("ramp");
    ASSERT_NE(h, 0u);
    // The slot index is the handle modulo 64. The test needs the slot itself to set its delays and
    // call its mix directly, without pollSfx.
    SfxSlot& slot = *sfxSlot(static_cast<int32_t>(h % 64));
    // Two blocks long, because a block delayed by up to 12 frames spills past the end of the
    // first.
    std::vector<float> window[2] = {std::vector<float>(2 * F), std::vector<float>(2 * F)};
    float* out[2] = {window[0].data(), window[1].data()};
    // Mixes one block into cleared windows, so nothing spilled by an earlier run shows up. Full
    // ear volume leaves the raw sample values, and only ear 1 is given a delay. The slot keeps its
    // play position and current delay between runs, so the order of the calls matters.
    auto run = [&](int32_t target) {
        window[0].assign(2 * F, 0.0f);
        window[1].assign(2 * F, 0.0f);
        SLock hold;
        slot.earVol[0] = slot.earVol[1] = 1.0f;
        slot.targetEarDelay[0] = 0;
        slot.targetEarDelay[1] = target;
        slot.mix(out, F, 2, 22050);
    };
    const float unit = 100.0f / 32768.0f;
    {
        // Both ears start at zero delay, so the first run is a true glide from 0 to 12.
        SLock hold;
        slot.curEarDelay[0] = slot.curEarDelay[1] = 0;
    }
    run(12);
    // 0 -> 12: the block is written unchanged from offset 0.
    for (int32_t j = 0; j < F; ++j) {
        EXPECT_FLOAT_EQ(window[1][j], j * unit) << j;
    }
    EXPECT_EQ(slot.curEarDelay[1], 12);
    run(12);
    // Steady at 12: the next block starts 12 frames late.
    EXPECT_FLOAT_EQ(window[1][11], 0.0f);
    // The first run took source frames 0 to 31, so this block holds 32 to 63: ear 1 has them at
    // offsets 12 to 43, while ear 0 starts at once.
    EXPECT_FLOAT_EQ(window[1][12], 32 * unit);
    EXPECT_FLOAT_EQ(window[1][12 + F - 1], 63 * unit);
    EXPECT_FLOAT_EQ(window[0][0], 32 * unit);
    run(0);
    // 12 -> 0: 32 frames squeezed into 20 from offset 12, frame j taking source j x 32 / 20.
    const int32_t picks[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {10, 16}, {19, 30}};
    for (const auto& p : picks) {
        EXPECT_FLOAT_EQ(window[1][12 + p[0]], (64 + p[1]) * unit) << p[0];
    }
    // The squeezed block ends exactly at the block length (12 + 20 = 32), so nothing spills into
    // the next one and the following block can start with no delay.
    EXPECT_FLOAT_EQ(window[1][32], 0.0f);
    EXPECT_EQ(slot.curEarDelay[1], 0);
}

// A loop shorter than one step, or one that ends mid-way, must never stall the mixer.
TEST_F(SoundMixer, LoopShorterThanOneStepStillAdvances) {
    format(16, 1, 8000, 16);
    // 192000 / 8000 is a step of 24 source frames, before the frequency is raised, over a loop of
    // only 2. Each step passes the end, so the mixer must restart the loop and still produce
    // output.
    makeSample("tiny", 16, 1, 192000, {8000, 16000});
    assignNextSfxFlags(SFX_NON_SPATIALIZED | SFX_LOOP);
    const uint32_t h = startSfx("tiny");
    ASSERT_NE(h, 0u);
    setSfxFreq(h, 20.0f);
    // 64 frames are four blocks of 16, so frame 40, checked below, lies in the third block, well
    // after the start.
    const std::vector<int16_t> out = mix16(1, 8000, 64);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_TRUE(out[i] == 8000 || out[i] == 16000 || out[i] == 0) << i << " " << out[i];
    }
    EXPECT_NE(out[40], 0) << "every frame after the first pass has sound";
    EXPECT_EQ(isSfxPlaying(h), 1);
}

TEST_F(SoundMixer, NotANumberVolumeIsSilenceAndBadFormatWritesNothing) {
    format(16, 1, 22050, 8);
    makeSample("n", 16, 1, 22050, {1000, 1000, 1000, 1000});
    assignNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t h = startSfx("n");
    ASSERT_NE(h, 0u);
    // NaN fails every ordinary comparison, so a range check written the usual way may let it
    // through to the output.
    setSfxVol(h, NAN);
    EXPECT_EQ(mix16(1, 22050, 4), (std::vector<int16_t>{0, 0, 0, 0}));
    // A caller's format that is not the engine's writes nothing.
    EXPECT_EQ(mix16(1, 44100, 2), (std::vector<int16_t>{0x5555, 0x5555}));
}

// Hours of play at a step that does not divide the buffer: the index never leaves the buffer.
TEST_F(SoundMixer, LongPlayAtOddStepsStaysInTheBuffer) {
    format(16, 1, 22050, 1024);
    // A constant sample gives 300 at any valid position, so the check needs no knowledge of where
    // the loop stands.
    std::vector<int32_t> values(4000, 300);
    makeSample("long", 16, 1, 19845, values);
    assignNextSfxFlags(SFX_NON_SPATIALIZED | SFX_LOOP);
    const uint32_t h = startSfx("long");
    ASSERT_NE(h, 0u);
    // The step is 19845 / 22050 = 0.9, which has no exact binary form, so rounding errors build up
    // in the position. The run mixes 20.48 million frames, about 4,600 passes through the buffer.
    for (int32_t i = 0; i < 20000; ++i) {
        const std::vector<int16_t> out = mix16(1, 22050, 1024);
        ASSERT_EQ(out[1023], 300) << i;
    }
    SfxSlot& slot = *sfxSlot(static_cast<int32_t>(h % 64));
    EXPECT_GE(slot.bufferPos, 0.0f);
    EXPECT_LT(slot.bufferPos, 4000.0f);
}

// Random sounds against a plain mixer written from the rules: looping whole samples, dyadic steps
// (exact in float), fixed placements with their ear gains and delays, stereo sources unplaced.
TEST_F(SoundMixer, RandomMixesMatchAPlainReference) {
    // The fixed seed repeats the same sounds on each run. Adding, removing or reordering a
    // random() call changes all later ones.
    std::mt19937 random(60);
    // A power of two, so dividing a sample rate by it is exact. The mixer's float step and the
    // reference's double step are then the same number.
    constexpr int32_t kRate = 32768;
    constexpr int32_t kBlock = 256;
    // Counts sounds with a delay on either ear in stereo, so the last check proves that the rounds
    // did exercise delays.
    int32_t delayed = 0;
    for (int32_t round = 0; round < 12; ++round) {
        const int32_t channels = 1 + static_cast<int32_t>(random() % 2);
        format(16, channels, kRate, kBlock);
        struct SSound {
            int32_t bits, sourceChannels, rate, length;
            float freq;
            std::vector<int32_t> values;
            uint32_t handle;
            float gain[2];
            int32_t delay[2];
        };
        std::vector<SSound> sounds(1 + random() % 3);
        const float freqs[] = {0.5f, 0.75f, 1.0f, 1.25f, 2.0f};
        for (size_t s = 0; s < sounds.size(); ++s) {
            SSound& snd = sounds[s];
            snd.bits = random() % 2 ? 16 : 8;
            snd.sourceChannels = 1 + random() % 2;
            // Rates stay below 44096, so with the highest frequency of 2 the step is under 2.7,
            // far shorter than the shortest sample of 24 frames.
            snd.rate = 4096 + static_cast<int32_t>(random() % 40000);
            snd.length = 24 + static_cast<int32_t>(random() % 400);
            snd.freq = freqs[random() % 5];
            for (int32_t i = 0; i < snd.length * snd.sourceChannels; ++i) {
                snd.values.push_back(snd.bits == 8 ? static_cast<int32_t>(random() % 256)
                                                   : static_cast<int32_t>(random() % 20000) - 10000);
            }
            const std::string name = "r" + std::to_string(s);
            makeSample(name.c_str(), snd.bits, snd.sourceChannels, snd.rate, snd.values);
            // Stereo sources cannot be placed: they play unplaced at a random volume.
            assignNextSfxFlags(SFX_LOOP);
            setNextSfxVolume(0.25f + static_cast<float>(random() % 4) * 0.25f);
            setNextSfxDistances(100.0f, 1.0f, 1000.0f);
            setNextSfxFreq(snd.freq);
            // The height is fixed at 30, so a placed sound is never at the listener itself.
            const float x = static_cast<float>(random() % 200) - 100.0f;
            const float y = static_cast<float>(random() % 20);
            snd.handle = snd.sourceChannels == 2 ? startSfxNonSpatialized(name.c_str())
                                                 : startSfxAtPos(name.c_str(), x, y, 30.0f);
            ASSERT_NE(snd.handle, 0u) << gLog;
            resetNextSfxOptions();
        }
        // The first block fixes gains and delays; nothing moves afterwards.
        constexpr int32_t kFrames = kBlock * 12 + 77;
        std::vector<int16_t> got = mix16(channels, kRate, kBlock);
        {
            const std::vector<int16_t> rest = mix16(channels, kRate, kFrames - kBlock);
            got.insert(got.end(), rest.begin(), rest.end());
        }
        std::vector<double> reference(static_cast<size_t>(kFrames) * channels, 0.0);
        for (SSound& snd : sounds) {
            // The gains and delays are taken from the slot as the engine worked them out, so this
            // test checks the mixing, not the placement.
            const SfxSlot& slot = *sfxSlot(static_cast<int32_t>(snd.handle % 64));
            delayed += channels == 2 && (slot.curEarDelay[0] > 0 || slot.curEarDelay[1] > 0) ? 1 : 0;
            const double step = static_cast<double>(snd.rate) / kRate * snd.freq;
            double p = 0.0;
            for (int32_t t = 0; t < kFrames; ++t) {
                // The loop rule: if the next step would pass the end, restart at exactly 0 and
                // drop the remainder. With length 24 and a step of 2.5, frame 20 is played from
                // position 20, but 22.5 + 2.5 passes 24, so frame 0 follows.
                if (p + step > snd.length) {
                    p = 0.0;
                }
                const int32_t frame = static_cast<int32_t>(p);
                p += step;
                for (int32_t c = 0; c < channels; ++c) {
                    // A mono source feeds every channel. A stereo source on mono output gives only
                    // its left channel.
                    const int32_t sc = snd.sourceChannels == 1 ? 0 : (c & 1);
                    const int32_t raw = snd.values[frame * snd.sourceChannels + sc];
                    const double v = snd.bits == 8 ? (raw - 128) / 128.0 : raw / 32768.0;
                    const int32_t at = t + slot.curEarDelay[c];
                    if (at < kFrames) {
                        reference[static_cast<size_t>(at) * channels + c] += v * slot.earVol[c];
                    }
                }
            }
        }
        for (size_t i = 0; i < reference.size(); ++i) {
            // Several loud sounds can add up beyond full scale, so the sum is limited only after
            // all are added. The tolerance of 2 covers float sums and rounding.
            const double r = reference[i] <= -1.0 ? -32767 : (reference[i] >= 1.0 ? 32767 : reference[i] * 32766);
            ASSERT_NEAR(got[i], r, 2.0) << "round " << round << " value " << i;
        }
        // These sounds loop and would never end by themselves, and the next round uses the same
        // sample names again.
        killAllSfx();
    }
    EXPECT_GT(delayed, 0) << "some sounds reach one ear later";
}

TEST(SoundPcm, SignFlips) {
    uint8_t bytes[3] = {0, 128, 255};
    flipPcmSign8(bytes, 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{128, 0, 127}));
    uint8_t words[4] = {0x34, 0x12, 0xFF, 0x80};
    // The count is in samples, not bytes. Only the high byte of each changes: 0x1234 becomes
    // 0x9234.
    flipPcmSign16(words, 2);
    EXPECT_EQ(std::vector<uint8_t>(words, words + 4), (std::vector<uint8_t>{0x34, 0x92, 0xFF, 0x00}));
}

TEST(SoundPcm, ConvertEveryBitsAndChannelsPair) {
    // Two signed frames: 8-bit (L, R) = (100, -100), (-64, 32); 16-bit (L, R) = (1000, -3000), (-512, 256).
    const uint8_t s8[4] = {100, static_cast<uint8_t>(-100), static_cast<uint8_t>(-64), 32};
    const int16_t s16v[4] = {1000, -3000, -512, 256};
    uint8_t s16[8];
    std::memcpy(s16, s16v, 8);
    struct SCase {
        int32_t sb, sc, db, dc;
        std::vector<int32_t> expected;  // destination samples, signed
    };
    // Mono sources read the same values as consecutive frames. Widening multiplies by 256 (100
    // gives 25600), and narrowing rounds down, so -3000 / 256 = -11.7 gives -12. Stereo to mono
    // averages before narrowing: (1000 - 3000) / 2 = -1000, then -3.9 gives -4.
    const SCase cases[] = {
        {8, 2, 8, 2, {100, -100, -64, 32}},
        {8, 2, 8, 1, {0, -16}},
        {8, 1, 8, 2, {100, 100, -100, -100}},
        {8, 1, 8, 1, {100, -100}},
        {8, 2, 16, 2, {25600, -25600, -16384, 8192}},
        {8, 2, 16, 1, {0, -4096}},
        {8, 1, 16, 2, {25600, 25600, -25600, -25600}},
        {8, 1, 16, 1, {25600, -25600}},
        {16, 2, 8, 2, {3, -12, -2, 1}},
        {16, 2, 8, 1, {-4, -1}},
        {16, 1, 8, 2, {3, 3, -12, -12}},
        {16, 1, 8, 1, {3, -12}},
        {16, 2, 16, 2, {1000, -3000, -512, 256}},
        {16, 2, 16, 1, {-1000, -128}},
        {16, 1, 16, 2, {1000, 1000, -3000, -3000}},
        {16, 1, 16, 1, {1000, -3000}},
    };
    for (const SCase& c : cases) {
        uint8_t out[16] = {};
        // A different rate forces the per-frame path; 22051 to 22050 still takes frames 0 and 1.
        convertPcmFormat(c.sb, c.sc, 22051, 1, c.sb == 8 ? s8 : s16, c.db, c.dc, 22050, 1, out, 2);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < 2 * c.dc; ++i) {
            got.push_back(c.db == 8 ? static_cast<int8_t>(out[i]) : static_cast<int16_t>(out[i * 2] | (out[i * 2 + 1] << 8)));
        }
        EXPECT_EQ(got, c.expected) << c.sb << "/" << c.sc << " -> " << c.db << "/" << c.dc;
    }
}

TEST(SoundPcm, RateStepSameBufferAndSignFlip) {
    // The last argument counts destination frames: six are made from three at a step of 0.5, so
    // each is repeated. The opposite case below steps by 2 and keeps frames 0, 2 and 4.
    const int16_t up[3] = {1, 2, 3};
    int16_t out[6] = {};
    convertPcmFormat(16, 1, 22050, 1, reinterpret_cast<const uint8_t*>(up), 16, 1, 44100, 1,
                     reinterpret_cast<uint8_t*>(out), 6);
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{1, 1, 2, 2, 3, 3}));
    const int16_t down[6] = {1, 2, 3, 4, 5, 6};
    convertPcmFormat(16, 1, 44100, 1, reinterpret_cast<const uint8_t*>(down), 16, 1, 22050, 1,
                     reinterpret_cast<uint8_t*>(out), 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{1, 3, 5}));
    // The same format in place only flips; signed 16-bit stereo to unsigned 8-bit flips both channels.
    uint8_t same[2] = {0, 200};
    // The flag after each rate is 1 for signed and 0 for unsigned. Flipping the top bit turns 0
    // into 128 and 200 into 72.
    convertPcmFormat(8, 1, 8000, 0, same, 8, 1, 8000, 1, same, 2);
    EXPECT_EQ(same[0], 128);
    EXPECT_EQ(same[1], 72);
    // Narrowing gives 1 and -1, and the flip to unsigned moves them to 129 and 127, around the
    // midpoint of 128.
    const int16_t st[2] = {256, -256};
    uint8_t u8[2] = {};
    convertPcmFormat(16, 2, 8000, 1, reinterpret_cast<const uint8_t*>(st), 8, 2, 8000, 0, u8, 1);
    EXPECT_EQ(u8[0], 129);
    EXPECT_EQ(u8[1], 127);
    // Nothing for no frames or formats outside 8/16 bits and 1/2 channels.
    uint8_t untouched[4] = {7, 7, 7, 7};
    // Each call has one argument that must stop it: zero frames, then 24 bits, then three
    // channels. The differing rates ask for a real conversion, so untouched bytes show that it was
    // refused.
    convertPcmFormat(8, 1, 8000, 1, same, 8, 1, 4000, 1, untouched, 0);
    convertPcmFormat(24, 1, 8000, 1, same, 8, 1, 4000, 1, untouched, 2);
    convertPcmFormat(8, 3, 8000, 1, same, 8, 1, 4000, 1, untouched, 2);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[1], 7);
}

}  // namespace
