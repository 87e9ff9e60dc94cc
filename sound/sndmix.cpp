// The software mixer: mixing sources into the ears and converting to output.
#include "sound/sndmain.h"

#include "support/fatal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Mixes the sound slots block by block into one float window per ear and turns the result into
// 8-bit or 16-bit output. pollSfx drives it under the sound lock: when no mixed frames are
// pending, nextMixingBuffer slides the windows on by one block and has each slot add itself
// through SfxSlot::mix, and convertMixBufToOutput then writes what the caller asked for. Frames
// left over wait in gMix for the next call. allocMixBuffers has to run first, since pollSfx writes
// nothing without windows.
struct SMixState {
    int32_t blockLength = 0;
    int32_t blockCount = 0;
    int32_t channels = 0;
    std::vector<float> windows;
    std::vector<float> scratch;
    std::vector<float> work;
    float* window[kMaxOutputChannels] = {};
    float* scratchBlock[kMaxOutputChannels] = {};
    float* workRe[kMaxOutputChannels] = {};
    float* workIm[kMaxOutputChannels] = {};
    // pending counts the mixed frames of the first block that are not yet converted, and
    // readOffset says where they begin; after a block is mixed the two add up to blockLength.
    int32_t pending = 0;
    int32_t readOffset = 0;
    std::atomic<int32_t> mixedBlocks{0};
};
SMixState gMix;

// Ear volumes up to this level, about 0.0078, count as silence: SfxSlot::mix then moves the
// positions on but adds no frames.
constexpr float kSilentLevel = 1.0f / 128.0f;

void requireMixLock(const char* operation) {
    if (!isSoundLocked()) {
        FATAL_ERROR("%s - must be locked!", operation);
    }
}

void nextMixingBuffer(const int32_t channels) {
    requireMixLock("nextMixingBuffer");
    if (gMix.pending != 0) {
        FATAL_ERROR("nextMixingBuffer - shouldn't have any data pending!");
    }
    const int32_t f = gMix.blockLength;
    const size_t windowLength = static_cast<size_t>(gMix.blockCount) * f;
    for (int32_t c = 0; c < channels; ++c) {
        float* const w = gMix.window[c];
        // Drops the block already output and brings the next one to the front. That one may hold
        // the ends of delayed sounds, so only the newly opened last block is zeroed. The ranges
        // can overlap, hence memmove.
        std::memmove(w, w + f, (windowLength - f) * sizeof(float));
        std::memset(w + windowLength - f, 0, f * sizeof(float));
    }
    const SSoundEngineState& engine = soundEngine();
    const float seconds = static_cast<float>(f) / static_cast<float>(engine.hz);
    for (int32_t i = 0; i < kNumSfxSlots; ++i) {
        sfxSlot(i)->compute(seconds);
    }
    for (int32_t i = 0; i < kNumSfxSlots; ++i) {
        sfxSlot(i)->mix(gMix.window, f, channels, engine.hz);
    }
    gMix.pending = f;
    gMix.readOffset = 0;
    gMix.mixedBlocks.fetch_add(1, std::memory_order_relaxed);
}

// Adds n frames of one source to the ears; each index comes from the block's start so that
// rounding never builds up, and never passes the buffer's last frame.
template <typename Read>
void addFrames(float* const* write, const int32_t ears, const float* gain, const int32_t n, const double b0,
               const double step, const int32_t last, const int32_t sourceChannels, Read read) {
    // With b0 = 10 and step = 0.5 the frames read are 10, 10, 11, 11: the fraction is cut off,
    // with no blending between neighbours.
    for (int32_t j = 0; j < n; ++j) {
        int64_t index = static_cast<int64_t>(b0 + j * step);
        index = index > last ? last : (index < 0 ? 0 : index);
        for (int32_t c = 0; c < ears; ++c) {
            const int32_t sc = sourceChannels == 1 ? 0 : (c & 1);
            write[c][j] += read(index * sourceChannels + sc) * gain[c];
        }
    }
}

// 16-bit sources to two ears: the position as 32.32 fixed point.
void addFrames16Stereo(float* const* write, const float* gain, const int32_t n, const double b0, const double step,
                       const int32_t last, const int16_t* data, const int32_t sourceChannels) {
    // The upper 32 bits hold the frame and the lower 32 the fraction, so from 0 a step of 1.5
    // reads frames 0, 1, 3, 4. b0 and step must not be negative, as both become unsigned.
    uint64_t position = static_cast<uint64_t>(b0 * 4294967296.0);
    const uint64_t increment = static_cast<uint64_t>(step * 4294967296.0);
    float* const left = write[0];
    float* const right = write[1];
    for (int32_t j = 0; j < n; ++j) {
        int64_t index = static_cast<int64_t>(position >> 32);
        index = index > last ? last : index;
        if (sourceChannels == 1) {
            const float v = data[index];
            left[j] += v * gain[0];
            right[j] += v * gain[1];
        } else {
            left[j] += data[index * 2] * gain[0];
            right[j] += data[index * 2 + 1] * gain[1];
        }
        position += increment;
    }
}

float clampedVolume(const float v) {
    // NaN or infinite volumes are silence.
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

void allocMixBuffers(const int32_t frames, const int32_t blocks) {
    // Rounds the block up to a power of two, such as 1000 frames to 1024, because the transform in
    // getMixSpectrumLevel works only on such lengths.
    int32_t length = 1;
    while (length < frames && length < (1 << 24)) {
        length <<= 1;
    }
    const int32_t channels = soundEngine().channels;
    const int32_t count = blocks > 1 ? blocks : 1;
    try {
        gMix.windows.assign(static_cast<size_t>(channels) * count * length, 0.0f);
        gMix.scratch.assign(static_cast<size_t>(channels) * length, 0.0f);
        gMix.work.assign(static_cast<size_t>(channels) * length * 2, 0.0f);
    } catch (...) {
        FATAL_ERROR("allocMixBuffers - out of memory");
    }
    gMix.blockCount = count;
    gMix.blockLength = length;
    gMix.channels = channels;
    // The pointers are taken after the vectors have their final size, since assign may move the
    // storage. Ears past the channel count get null, which pollSfx and the meters test for.
    for (int32_t c = 0; c < kMaxOutputChannels; ++c) {
        const bool used = c < channels;
        gMix.window[c] = used ? gMix.windows.data() + static_cast<size_t>(c) * count * length : nullptr;
        gMix.scratchBlock[c] = used ? gMix.scratch.data() + static_cast<size_t>(c) * length : nullptr;
        gMix.workRe[c] = used ? gMix.work.data() + static_cast<size_t>(c) * length * 2 : nullptr;
        gMix.workIm[c] = used ? gMix.workRe[c] + length : nullptr;
    }
    gMix.pending = 0;
    gMix.readOffset = 0;
}

void freeMixBuffers() {
    gMix.windows = {};
    gMix.scratch = {};
    gMix.work = {};
    for (int32_t c = 0; c < kMaxOutputChannels; ++c) {
        gMix.window[c] = gMix.scratchBlock[c] = gMix.workRe[c] = gMix.workIm[c] = nullptr;
    }
    gMix.blockCount = 0;
    gMix.blockLength = 0;
    gMix.channels = 0;
    gMix.pending = 0;
    gMix.readOffset = 0;
}

bool hasMixBuffers() {
    return gMix.blockLength > 0;
}

void clearMixBuffers() {
    std::fill(gMix.windows.begin(), gMix.windows.end(), 0.0f);
    gMix.pending = 0;
    gMix.readOffset = 0;
}

int32_t getMixBlockLength() {
    return gMix.blockLength;
}

int32_t getMixBlockCount() {
    return gMix.mixedBlocks.load(std::memory_order_relaxed);
}

const float* mixBlock(const int32_t channel) {
    return channel >= 0 && channel < kMaxOutputChannels ? gMix.window[channel] : nullptr;
}

float* mixWorkArea(const int32_t channel, const int32_t which) {
    if (channel < 0 || channel >= kMaxOutputChannels) {
        return nullptr;
    }
    return which == 0 ? gMix.workRe[channel] : gMix.workIm[channel];
}

// Writes one channel, moving on by stride bytes per sample, so channels can be interleaved: for
// 16-bit stereo the stride is 4 and the second channel starts 2 bytes in.
void convertMixBufToOutput(const float* v, uint8_t* destination, const int32_t bits, const int32_t count,
                           const int32_t stride) {
    if (bits == 8) {
        for (int32_t i = 0; i < count; ++i, destination += stride) {
            const float x = v[i];
            uint8_t out;
            // Clipping comes before rounding so that the cast stays in range. NaN fails both
            // comparisons and reaches the x == x test, which gives the midpoint 128.
            if (x <= -1.0f) {
                out = 0;
            } else if (x >= 1.0f) {
                out = 255;
            } else if (!(x == x)) {
                out = 128;
            } else {
                out = static_cast<uint8_t>(std::lround(x * 127.0f + 128.0f));
            }
            *destination = out;
        }
    } else if (bits == 16) {
        for (int32_t i = 0; i < count; ++i, destination += stride) {
            const float x = v[i];
            int32_t out;
            if (x <= -1.0f) {
                out = -32767;
            } else if (x >= 1.0f) {
                out = 32767;
            } else if (!(x == x)) {
                out = 0;
            } else {
                out = static_cast<int32_t>(std::lround(x * 32766.0f));
            }
            const uint16_t u = static_cast<uint16_t>(out);
            destination[0] = static_cast<uint8_t>(u & 0xFF);
            destination[1] = static_cast<uint8_t>(u >> 8);
        }
    } else {
        FATAL_ERROR("convertMixBufToOutput - invalid bits: %d", bits);
    }
}

void pollSfx(uint8_t* const* destinations, const int32_t bits, const int32_t channels, const int32_t rate,
             int32_t frames, const int32_t stride) {
    requireMixLock("pollSfx");
    const SSoundEngineState& engine = soundEngine();
    // The request must match the engine's format and the allocated buffers; otherwise the call
    // returns with the destinations untouched.
    if (channels < 1 || channels > kMaxOutputChannels || bits != engine.bits || channels != engine.channels ||
        rate != engine.hz || channels > gMix.channels || gMix.blockLength <= 0) {
        return;
    }
    for (int32_t c = 0; c < channels; ++c) {
        if (gMix.window[c] == nullptr) {
            return;
        }
    }
    updateSfxEars();
    uint8_t* out[kMaxOutputChannels];
    for (int32_t c = 0; c < channels; ++c) {
        out[c] = destinations[c];
    }
    // One call can span several blocks or use part of one. With blocks of 512 and nothing pending,
    // 700 frames take 512 and then 188 of the next block, leaving 324 pending at offset 188.
    while (frames > 0) {
        if (gMix.pending == 0) {
            nextMixingBuffer(channels);
        }
        const int32_t n = frames < gMix.pending ? frames : gMix.pending;
        for (int32_t c = 0; c < channels; ++c) {
            convertMixBufToOutput(gMix.window[c] + gMix.readOffset, out[c], bits, n, stride);
            out[c] += static_cast<ptrdiff_t>(n) * stride;
        }
        gMix.pending -= n;
        gMix.readOffset += n;
        frames -= n;
    }
}

void SfxSlot::mix(float* const* out, const int32_t frames, const int32_t channels, const int32_t rate) {
    requireMixLock("SfxSlot::mix");
    if (generation == 0 || frames <= 0 || channels < 1 || channels > kMaxOutputChannels || rate <= 0) {
        return;
    }
    bool silent = sample != nullptr;
    for (int32_t c = 0; c < channels; ++c) {
        if (clampedVolume(earVol[c]) > kSilentLevel) {
            silent = false;
        }
    }
    float* write[kMaxOutputChannels];
    float* real[kMaxOutputChannels];
    bool glide[kMaxOutputChannels];
    for (int32_t c = 0; c < channels; ++c) {
        // -1 marks a delay not set yet. Then, or when nothing can be heard, the delay jumps
        // straight to its target instead of gliding there.
        if (silent || curEarDelay[c] == -1) {
            curEarDelay[c] = targetEarDelay[c];
        }
        // Keeping the delay below one block limits the output to this block and the next. With 512
        // frames and a delay of 20, the last 20 frames fall into the next block, which
        // nextMixingBuffer later brings to the front.
        curEarDelay[c] = curEarDelay[c] > frames - 1 ? frames - 1 : (curEarDelay[c] < 0 ? 0 : curEarDelay[c]);
        write[c] = out[c] + curEarDelay[c];
        const int32_t difference = curEarDelay[c] - targetEarDelay[c];
        // A difference of one frame is left as it is. From two on, the ear is mixed into a scratch
        // block, zeroed because frames are added to it, and real keeps the place where the result
        // goes.
        glide[c] = difference >= 2 || difference <= -2;
        real[c] = write[c];
        if (glide[c]) {
            write[c] = mixScratchBlock(c);
            std::memset(write[c], 0, frames * sizeof(float));
        }
    }
    float gain[kMaxOutputChannels] = {};
    if (sample != nullptr) {
        // Brings integer samples into the range -1 to 1: the scale is 1/32768 for 16 bits and
        // 1/128 for 8.
        const float scale = std::ldexp(1.0f, -(sample->info.bits - 1));
        for (int32_t c = 0; c < channels; ++c) {
            gain[c] = clampedVolume(earVol[c]) * scale;
        }
    }
    int32_t left = frames;
    int32_t zeroPasses = 0;
    // Each pass handles a run of n output frames, cut short by the end of the block, the loop
    // region or the sample buffer. playbackPos is the place in the sound, bufferPos the place in
    // the buffer. step, the source frames per output frame, is 0.5 for a 22050 Hz sample at a rate
    // of 44100 and effFreq 1.
    while (generation != 0 && sample != nullptr && options.playbackPos >= 0.0f && left > 0) {
        const SfxSample& s = *sample;
        const double step = static_cast<double>(s.info.rate) / rate * effFreq;
        if (!(step > 0.0) || !std::isfinite(step)) {
            break;
        }
        const int32_t length = s.bufferLength;
        if (length <= 0) {
            break;
        }
        int32_t n = left;
        bool jump = false;
        const int32_t r0 = region >= 0 && region < kMaxLoopRegions ? region : 0;
        if (s.info.length > 0) {
            const int32_t end = s.info.loopEnd[r0] < 0 ? s.info.length : s.info.loopEnd[r0];
            // k is the number of whole steps before the loop end. With end 1000, playbackPos 990
            // and step 3 it is 3, so a longer run is cut to 3 frames and followed by the jump.
            const double k = std::floor((end - static_cast<double>(options.playbackPos)) / step);
            if (k < n) {
                n = k > 0.0 ? static_cast<int32_t>(k) : 0;
                jump = true;
            }
        }
        double b = bufferPos;
        // r counts the whole steps left in the buffer. Below one, the position goes back by a
        // buffer length, so b = length becomes frame 0, and r is counted again.
        double r = std::floor((length - b) / step);
        if (r < 1.0) {
            b -= length;
            b = b < 0.0 ? 0.0 : b;
            r = std::floor((length - b) / step);
        }
        bool wrap = false;
        // Here the buffer ends before the loop does, so the jump is dropped and a later pass works
        // it out again. When r equals n, a jump and a wrap can both follow the same run.
        if (r < n) {
            n = static_cast<int32_t>(r);
            jump = false;
            wrap = true;
        } else if (r == n) {
            wrap = true;
        }
        bool forced = false;
        // One empty pass is normal, as when playbackPos already stands at the loop end: that pass
        // only makes the jump.
        if (n == 0) {
            // A second pass without a frame means a loop or buffer shorter than one step:
            // take one frame and wrap the positions, so that the mix always moves on.
            if (++zeroPasses >= 2) {
                n = 1;
                forced = true;
            }
        } else {
            zeroPasses = 0;
        }
        const uint8_t* const data = s.info.data;
        const int32_t sourceChannels = s.info.channels == 2 ? 2 : 1;
        // A silent slot skips only the adding; its positions still move on, so it comes back at
        // the place it would have reached.
        if (!silent && n > 0 && data != nullptr) {
            if (s.info.bits == 16 && channels == 2) {
                addFrames16Stereo(write, gain, n, b, step, length - 1, reinterpret_cast<const int16_t*>(data),
                                  sourceChannels);
            } else if (s.info.bits == 16) {
                const int16_t* const d = reinterpret_cast<const int16_t*>(data);
                addFrames(write, channels, gain, n, b, step, length - 1, sourceChannels,
                          [d](int64_t i) { return static_cast<float>(d[i]); });
            } else {
                addFrames(write, channels, gain, n, b, step, length - 1, sourceChannels,
                          [data](int64_t i) { return static_cast<float>(static_cast<int32_t>(data[i]) - 128); });
            }
        }
        if (forced) {
            b = std::fmod(b + step, static_cast<double>(length));
            // The forced step may pass the end of a tiny loop, so it is folded back into it: with
            // start 100, end 103, playbackPos 100 and step 5, the remainder is 2 and playbackPos
            // is set to 102. Clearing jump keeps the code below from putting it back to the start.
            if (jump) {
                const double end = s.info.loopEnd[r0] < 0 ? s.info.length : s.info.loopEnd[r0];
                const double start = s.info.loopStart[r0];
                if (start < 0.0 || end <= start) {
                    options.playbackPos = static_cast<float>(start < 0.0 ? -1.0 : start);
                } else {
                    const double into = std::fmod(options.playbackPos + step - start, end - start);
                    options.playbackPos = static_cast<float>(start + (into < 0.0 ? 0.0 : into));
                }
                jump = false;
            }
            updatePlaybackPos(static_cast<float>(b));
        } else {
            b += n * step;
            if (wrap) {
                // The wrap is counted as reaching the buffer's end: the position moves on by the
                // whole rest of the buffer, and the next pass starts at frame 0 (r < 1 above).
                b = length;
            } else if (b >= length) {
                b -= length;
            }
            updatePlaybackPos(static_cast<float>(b));
        }
        // Comes after updatePlaybackPos so that the loop start is the value that stays. A negative
        // loopStart ends the sound: the while condition fails and the slot is killed below.
        if (jump) {
            options.playbackPos = static_cast<float>(s.info.loopStart[r0]);
            const int32_t regions = s.info.numLoopRegions;
            region = r0 + 1 < regions && r0 + 1 < kMaxLoopRegions ? r0 + 1 : 0;
        }
        left -= n;
        for (int32_t c = 0; c < channels; ++c) {
            write[c] += n;
        }
    }
    if (generation == 0 || sample == nullptr || options.playbackPos < 0.0f) {
        if (generation != 0) {
            kill();
        }
    }
    for (int32_t c = 0; c < channels; ++c) {
        if (!glide[c]) {
            continue;
        }
        // The scratch frames are resampled onto the m frames that start at the old delay, with m
        // capped so that they stay inside this block. For 512 frames, an old delay of 10 and a
        // target of 30, m is cut from 532 to 502, and frame 501 reads scratch frame 510.
        int32_t m = frames + targetEarDelay[c] - curEarDelay[c];
        if (m > frames - curEarDelay[c]) {
            m = frames - curEarDelay[c];
        }
        const float* const from = mixScratchBlock(c);
        for (int32_t j = 0; j < m; ++j) {
            real[c][j] += from[static_cast<int64_t>(j) * frames / m];
        }
        curEarDelay[c] = targetEarDelay[c];
    }
}

float* mixScratchBlock(const int32_t channel) {
    return gMix.scratchBlock[channel];
}
