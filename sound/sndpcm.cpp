// Converting PCM samples between formats.
#include "sound/sndmain.h"

#include <cstring>

// Converts PCM data between 8 and 16 bits, mono and stereo, sample rates and signedness.
// convertPcmFormat first builds every output frame as if the samples were signed, then calls one
// of the two flip functions to change the sign convention in place. A flip moves the top byte of
// each sample by half its range, so doing it twice gives back the old data. 16-bit samples are
// read and written low byte first on every machine.
void flipPcmSign8(uint8_t* const bytes, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] - 128);
    }
}

void flipPcmSign16(uint8_t* const samples, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Only the high byte, at the odd offset, holds the sign bit: the bytes 00 80 become 00 00.
        samples[i * 2 + 1] = static_cast<uint8_t>(samples[i * 2 + 1] - 128);
    }
}

namespace {

// Samples are little-endian and read as signed values.
int32_t read16(const uint8_t* p, const int64_t index) {
    // The cast through int16_t brings back the sign: the bytes FF FF give -1, not 65535.
    return static_cast<int16_t>(static_cast<uint16_t>(p[index * 2] | (p[index * 2 + 1] << 8)));
}

void write16(uint8_t* p, const int64_t index, const int32_t value) {
    const uint16_t u = static_cast<uint16_t>(value);
    p[index * 2] = static_cast<uint8_t>(u & 0xFF);
    p[index * 2 + 1] = static_cast<uint8_t>(u >> 8);
}

}  // namespace

// frames counts destination frames, so source must hold every frame that step reaches. When the
// output takes more room than the input, the buffers must not overlap, or the loop overwrites
// source samples it has yet to read.
void convertPcmFormat(const int32_t sourceBits, const int32_t sourceChannels, const int32_t sourceRate,
                      const int32_t sourceSigned, const uint8_t* const source, const int32_t destinationBits,
                      const int32_t destinationChannels, const int32_t destinationRate,
                      const int32_t destinationSigned, uint8_t* const destination, const int32_t frames) {
    if (frames < 1) {
        return;
    }
    // Only 8 or 16 bits and 1 or 2 channels exist on either side; a zero rate has no step.
    if ((sourceBits != 8 && sourceBits != 16) || (destinationBits != 8 && destinationBits != 16) ||
        sourceChannels < 1 || sourceChannels > 2 || destinationChannels < 1 || destinationChannels > 2 ||
        sourceRate <= 0 || destinationRate <= 0) {
        return;
    }
    if (sourceRate == destinationRate && sourceBits == destinationBits && sourceChannels == destinationChannels) {
        if (source != destination) {
            std::memmove(destination, source, static_cast<size_t>(frames) * sourceChannels * sourceBits / 8);
        }
    } else {
        const float step = static_cast<float>(sourceRate) / static_cast<float>(destinationRate);
        const bool stereoIn = sourceChannels == 2;
        const bool stereoOut = destinationChannels == 2;
        for (int32_t i = 0; i < frames; ++i) {
            // Takes the frame at or before the exact position, without blending: from 22050 to
            // 44100 Hz step is 0.5 and the frames read are 0, 0, 1, 1.
            const int64_t f = static_cast<int64_t>(step * static_cast<float>(i));
            int32_t left;
            int32_t right;
            if (sourceBits == 8) {
                left = static_cast<int8_t>(source[f * sourceChannels]);
                right = stereoIn ? static_cast<int8_t>(source[f * 2 + 1]) : left;
            } else {
                left = read16(source, f * sourceChannels);
                right = stereoIn ? read16(source, f * 2 + 1) : left;
            }
            int32_t l;
            int32_t r;
            int32_t mono;
            if (sourceBits == 8 && destinationBits == 8) {
                l = left;
                r = right;
                mono = stereoIn ? (left + right) >> 1 : left;
            } else if (sourceBits == 8) {
                l = left * 256;
                r = right * 256;
                // Averages and widens in one go: 10 and 20 give 30 * 128 = 3840, which is 15 *
                // 256.
                mono = stereoIn ? (left + right) * 128 : left * 256;
            } else if (destinationBits == 8) {
                l = left >> 8;
                r = right >> 8;
                mono = stereoIn ? (left + right) >> 9 : left >> 8;
            } else {
                l = left;
                r = right;
                mono = stereoIn ? (left + right) >> 1 : left;
            }
            if (destinationBits == 8) {
                if (stereoOut) {
                    destination[i * 2] = static_cast<uint8_t>(l);
                    destination[i * 2 + 1] = static_cast<uint8_t>(r);
                } else {
                    destination[i] = static_cast<uint8_t>(mono);
                }
            } else if (stereoOut) {
                write16(destination, i * 2, l);
                write16(destination, i * 2 + 1, r);
            } else {
                write16(destination, i, mono);
            }
        }
    }
    // Runs last, over the samples of all destination channels. An unsigned 8-bit mono 0x80 bound
    // for signed 16 bits is read as -128, widened to 0x8000 and flipped here to 0.
    if ((sourceSigned != 0) != (destinationSigned != 0)) {
        const int32_t count = frames * destinationChannels;
        if (destinationBits == 8) {
            flipPcmSign8(destination, count);
        } else {
            flipPcmSign16(destination, count);
        }
    }
}
