// MPEG audio test streams encoders never make: Layer I frames, bare headers, chosen side data.
#include "tools/mp3/mp3writer.h"

#include "sound/Mp3Tables.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Packs fields highest bit first, as MPEG audio stores them. A partly filled last byte keeps zeros
// in its low bits, so bytes() is usable at any moment.
class CBitWriter {
public:
    void put(const uint32_t value, const int32_t bits) {
        for (int32_t i = bits - 1; i >= 0; --i) {
            // The new byte starts at zero, so the code below has to set just the one bits. With
            // bits at 0 the loop does not run, which lets zero-length scale factors pass through
            // harmlessly.
            if (mBits % 8 == 0) {
                mBytes.push_back('\0');
            }
            if ((value >> i) & 1u) {
                mBytes.back() = static_cast<char>(mBytes.back() | (0x80 >> (mBits % 8)));
            }
            ++mBits;
        }
    }
    int64_t bits() const { return mBits; }
    const std::string& bytes() const { return mBytes; }

private:
    std::string mBytes;
    int64_t mBits = 0;
};

int32_t channelsOf(const SMp3HeaderSpec& header) {
    return header.mode == 3 ? 1 : 2;
}

int32_t rateOf(const SMp3HeaderSpec& header) {
    return kMp3SampleRates[header.lsf][header.rateIndex];
}

// Scale factor layout of the lower sampling frequencies: bit lengths for four consecutive
// partitions, and the kMp3SfbPartitions row that says how many factors each partition holds.
struct SLsfLengths {
    int32_t slen[4] = {0, 0, 0, 0};
    int32_t table = 0;
    int32_t preflag = 0;
};

// Unpacks the lengths that scalefac_compress folds into one number, with a different split for
// each value range. For example 450 gives c = 50, so 50 >> 2 = 12 splits into 2 and 2, and the low
// two bits give 2: lengths 2, 2, 2, 0 with row 1.
SLsfLengths lsfLengths(const SMp3HeaderSpec& header, const int32_t compress, const int32_t channel) {
    SLsfLengths l;
    // The right channel of an intensity frame has its own split, and it drops the lowest bit
    // first. For example 300 becomes c = 150, which gives lengths 4, 1, 0, 0 with row 3.
    if (!(header.mode == 1 && (header.modeExtension & 1) && channel == 1)) {
        if (compress < 400) {
            l = {{(compress >> 4) / 5, (compress >> 4) % 5, (compress & 15) >> 2, compress & 3}, 0, 0};
        } else if (compress < 500) {
            const int32_t c = compress - 400;
            l = {{(c >> 2) / 5, (c >> 2) % 5, c & 3, 0}, 1, 0};
        } else {
            const int32_t c = compress - 500;
            l = {{c / 3, c % 3, 0, 0}, 2, 1};
        }
    } else {
        const int32_t c = compress >> 1;
        if (c < 180) {
            l = {{c / 36, (c % 36) / 6, (c % 36) % 6, 0}, 3, 0};
        } else if (c < 244) {
            const int32_t d = c - 180;
            l = {{(d % 64) >> 4, (d % 16) >> 2, d % 4, 0}, 4, 0};
        } else {
            const int32_t d = c - 244;
            l = {{d / 3, d % 3, 0, 0}, 5, 0};
        }
    }
    return l;
}

// Column of kMp3SfbPartitions: 0 for long windows, 1 for short, 2 for mixed. The mixed flag counts
// only with block type 2.
int32_t blockKind(const SMp3Layer3Part& part) {
    return part.blockType == 2 ? (part.mixedBlock ? 2 : 1) : 0;
}

// Calls visit(scale factor reference, bit length) in the order the scale factors are stored.
template <typename Visit>
void forEachScalefactor(SMp3Layer3Part& part, const SMp3HeaderSpec& header, const int32_t granule,
                        const int32_t channel, const int32_t* scfsi, const Visit& visit) {
    // The lower rates collect the factors in storage order first, because partition borders need
    // not fall on a change from long to short bands or between windows.
    if (header.lsf) {
        const SLsfLengths l = lsfLengths(header, part.scalefacCompress, channel);
        const int32_t kind = blockKind(part);
        std::vector<int32_t*> order;
        if (kind == 0) {
            for (int32_t sfb = 0; sfb < 21; ++sfb) {
                order.push_back(&part.scalefacLong[sfb]);
            }
        } else {
            if (kind == 2) {
                for (int32_t sfb = 0; sfb < 6; ++sfb) {
                    order.push_back(&part.scalefacLong[sfb]);
                }
            }
            // A mixed block's long bands cover the lines of short bands 0 to 2, so its short bands
            // start at 3.
            for (int32_t sfb = kind == 2 ? 3 : 0; sfb < 12; ++sfb) {
                for (int32_t w = 0; w < 3; ++w) {
                    order.push_back(&part.scalefacShort[sfb][w]);
                }
            }
        }
        size_t k = 0;
        for (int32_t p = 0; p < 4; ++p) {
            // k runs on across the partitions, so each takes up where the last one stopped; the
            // size check keeps it inside order whatever the table's counts add up to.
            for (int32_t i = 0; i < kMp3SfbPartitions[l.table][kind][p] && k < order.size(); ++i) {
                visit(*order[k++], l.slen[p]);
            }
        }
        return;
    }
    // MPEG-1 has just two lengths: slen1 for the lower bands and slen2 for the upper ones. The
    // index must fit the 4 bits that addFrame writes for it.
    const int32_t slen1 = kMp3Slen[0][part.scalefacCompress];
    const int32_t slen2 = kMp3Slen[1][part.scalefacCompress];
    if (part.blockType == 2) {
        if (part.mixedBlock) {
            for (int32_t sfb = 0; sfb < 8; ++sfb) {
                visit(part.scalefacLong[sfb], slen1);
            }
        }
        for (int32_t sfb = part.mixedBlock ? 3 : 0; sfb < 12; ++sfb) {
            for (int32_t w = 0; w < 3; ++w) {
                visit(part.scalefacShort[sfb][w], sfb < 6 ? slen1 : slen2);
            }
        }
        return;
    }
    static const int32_t kGroups[5] = {0, 6, 11, 16, 21};
    for (int32_t group = 0; group < 4; ++group) {
        // A set scfsi flag means that the second granule reuses this group from the first, so
        // nothing is stored. The first granule has nothing to reuse and ignores the flags.
        if (granule == 0 || scfsi[group] == 0) {
            for (int32_t sfb = kGroups[group]; sfb < kGroups[group + 1]; ++sfb) {
                visit(part.scalefacLong[sfb], group < 2 ? slen1 : slen2);
            }
        }
    }
}

// Tables that differ only in linbits share one set of codes through reference. Callers must still
// read linbits from the table's own descriptor, not from the one returned here.
const SMp3HuffmanDescriptor& codesOf(const int32_t table) {
    const SMp3HuffmanDescriptor& d = kMp3HuffmanDescriptors[table];
    return d.reference >= 0 ? kMp3HuffmanDescriptors[d.reference] : d;
}

// Finds the lines where the second and third Huffman tables take over. With both counts at 7,
// region1 is bands[8] and region2 is bands[16]; the clamp to 22 keeps large counts on the last
// band edge.
void regions(const SMp3Layer3Part& part, const SMp3HeaderSpec& header, int32_t* region1, int32_t* region2) {
    const int16_t* const bands = kMp3LongBands[header.lsf][header.rateIndex];
    // With window switching the side information carries no region counts, so the borders are
    // fixed. region2 at 576 means that the third table is never used.
    if (part.blockType != 0) {
        *region1 = part.blockType == 2 ? 36 : bands[8];
        *region2 = 576;
    } else {
        *region1 = bands[std::min(part.region0Count + 1, 22)];
        *region2 = bands[std::min(part.region0Count + part.region1Count + 2, 22)];
    }
}

int32_t tableFor(const SMp3Layer3Part& part, const int32_t line, const int32_t region1, const int32_t region2) {
    return line < region1 ? part.tableSelect[0] : (line < region2 ? part.tableSelect[1] : part.tableSelect[2]);
}

// Writes the pairs, then the quadruples. Values must already suit the selected tables, as
// fillMp3Values arranges, since the code index is not range-checked here.
void writeHuffman(CBitWriter& out, const SMp3Layer3Part& part, const SMp3HeaderSpec& header) {
    int32_t region1 = 0;
    int32_t region2 = 0;
    regions(part, header, &region1, &region2);
    for (int32_t line = 0; line < part.bigValues * 2; line += 2) {
        const int32_t table = tableFor(part, line, region1, region2);
        const SMp3HuffmanDescriptor& d = kMp3HuffmanDescriptors[table];
        const SMp3HuffmanDescriptor& codes = codesOf(table);
        // A table without codes stands for pairs of zeros and takes no bits.
        if (codes.codes == nullptr) {
            continue;
        }
        const int32_t x = std::abs(part.values[line]);
        const int32_t y = std::abs(part.values[line + 1]);
        // With linbits, 15 is an escape: a magnitude of 20 is coded as 15 and the remaining 5
        // follows in linbits bits.
        const int32_t xc = d.linbits > 0 ? std::min(x, 15) : x;
        const int32_t yc = d.linbits > 0 ? std::min(y, 15) : y;
        const int32_t index = xc * d.ySize + yc;
        out.put(codes.codes[index], codes.lengths[index]);
        // A magnitude of exactly 15 also needs the extra field, holding 0, because the decoder
        // reads it after any 15. The order is fixed: x's extra bits, x's sign, then the same for
        // y.
        if (d.linbits > 0 && xc == 15) {
            out.put(static_cast<uint32_t>(x - 15), d.linbits);
        }
        if (x != 0) {
            out.put(part.values[line] < 0 ? 1 : 0, 1);
        }
        if (d.linbits > 0 && yc == 15) {
            out.put(static_cast<uint32_t>(y - 15), d.linbits);
        }
        // Zero has no sign bit, so the decoder would lose its place if one were written.
        if (y != 0) {
            out.put(part.values[line + 1] < 0 ? 1 : 0, 1);
        }
    }
    // The two quadruple tables follow the 32 pair tables in the descriptor array.
    const SMp3HuffmanDescriptor& quad = kMp3HuffmanDescriptors[32 + part.count1Table];
    for (int32_t line = part.bigValues * 2; line < part.count1End; line += 4) {
        int32_t index = 0;
        for (int32_t k = 0; k < 4; ++k) {
            // The first line of the four becomes the highest index bit: values 1, 0, -1, 0 give
            // binary 1010, which is 10, followed by the sign bits 0 and 1. Lines past 575 count as
            // zero.
            index = (index << 1) | (line + k < 576 && part.values[line + k] != 0 ? 1 : 0);
        }
        out.put(quad.codes[index], quad.lengths[index]);
        for (int32_t k = 0; k < 4; ++k) {
            if (line + k < 576 && part.values[line + k] != 0) {
                out.put(part.values[line + k] < 0 ? 1 : 0, 1);
            }
        }
    }
}

// A linear congruential step whose wraparound at 32 bits is well defined for unsigned values. The
// low byte is dropped because the low bits of such a generator repeat after short periods.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

std::string mp3Header(const SMp3HeaderSpec& header) {
    CBitWriter out;
    out.put(0xFFF, 12);
    out.put(header.lsf ? 0 : 1, 1);
    out.put(static_cast<uint32_t>(4 - header.layer) & 3u, 2);
    // The protection bit is inverted: 0 announces that a CRC word follows.
    out.put(header.crc ? 0 : 1, 1);
    out.put(static_cast<uint32_t>(header.bitRateIndex), 4);
    out.put(static_cast<uint32_t>(header.rateIndex), 2);
    out.put(static_cast<uint32_t>(header.padding), 1);
    out.put(0, 1);
    out.put(static_cast<uint32_t>(header.mode), 2);
    out.put(static_cast<uint32_t>(header.modeExtension), 2);
    out.put(0, 4);
    if (header.crc) {
        out.put(0, 16);
    }
    return out.bytes();
}

int32_t mp3FrameBytes(const SMp3HeaderSpec& header) {
    if (header.layer < 1 || header.layer > 3 || header.bitRateIndex == 0 || header.bitRateIndex == 15) {
        return 0;
    }
    const int32_t bitRate = kMp3BitRates[header.lsf][header.layer - 1][header.bitRateIndex];
    if (header.layer == 1) {
        return (12000 * bitRate / rateOf(header) + header.padding) * 4;
    }
    // A Layer III frame of the lower rates holds one granule instead of two, so it has half the
    // samples and half the factor.
    const int32_t factor = (header.layer == 3 && header.lsf) ? 72000 : 144000;
    return factor * bitRate / rateOf(header) + header.padding;
}

std::string mp3EmptyFrame(const SMp3HeaderSpec& header) {
    std::string frame = mp3Header(header);
    // Free format reports a length of 0; taking the larger size keeps the header from being cut
    // off.
    frame.resize(static_cast<size_t>(std::max<int32_t>(mp3FrameBytes(header), static_cast<int32_t>(frame.size()))),
                 '\0');
    return frame;
}

// Returns an empty string for another layer or for free format. Samples that do not fill a last
// block of 384 per channel are dropped.
std::string encodeLayer1(const std::vector<int16_t>& pcm, const SMp3HeaderSpec& header) {
    const int32_t channels = channelsOf(header);
    const int32_t frameBytes = mp3FrameBytes(header);
    if (header.layer != 1 || frameBytes == 0) {
        return {};
    }
    // First subband whose samples both channels share. For joint stereo, extensions 0 to 3 give 4,
    // 8, 12 and 16; 32 means that no subband is shared.
    const int32_t bound = header.mode == 1 ? (header.modeExtension + 1) * 4 : 32;
    double window[512];
    for (int32_t i = 0; i < 512; ++i) {
        // The prototype is stored up to its centre at 256 and mirrored beyond it, so entry 257
        // reads 255. Every second run of 64 changes sign, and the division by 32 turns synthesis
        // scaling into analysis scaling.
        const int32_t mirrored = i <= 256 ? i : 512 - i;
        window[i] = (((i / 64) & 1) ? -1.0 : 1.0) * kMp3SynthesisPrototype[mirrored] / 65536.0 / 32.0;
    }
    // The filter history lives outside the frame loop: clearing it for each frame would break the
    // signal at every frame border.
    double fifo[2][512] = {};
    const int32_t frames = static_cast<int32_t>(pcm.size()) / channels / 384;
    std::string stream;
    for (int32_t f = 0; f < frames; ++f) {
        double subbands[2][12][32] = {};
        for (int32_t ch = 0; ch < channels; ++ch) {
            for (int32_t g = 0; g < 12; ++g) {
                double* const x = fifo[ch];
                // Moves 480 samples up by 32. The ranges overlap and the target lies higher, so
                // the copy has to run from the back. The newest sample then lands in x[0].
                std::move_backward(x, x + 480, x + 512);
                for (int32_t i = 0; i < 32; ++i) {
                    x[31 - i] = pcm[static_cast<size_t>(((f * 12 + g) * 32 + i) * channels + ch)] / 32768.0;
                }
                double y[64] = {};
                for (int32_t i = 0; i < 64; ++i) {
                    for (int32_t j = 0; j < 8; ++j) {
                        y[i] += window[i + 64 * j] * x[i + 64 * j];
                    }
                }
                // Matrixing: each of the 32 subbands gets one sample from the 64 folded sums, so
                // 32 input samples yield 32 outputs.
                for (int32_t k = 0; k < 32; ++k) {
                    double sum = 0.0;
                    for (int32_t i = 0; i < 64; ++i) {
                        sum += std::cos((2 * k + 1) * (i - 16) * kPi / 64) * y[i];
                    }
                    subbands[ch][g][k] = sum;
                }
            }
        }
        int32_t scalefactor[2][32] = {};
        double level[2][32] = {};
        for (int32_t ch = 0; ch < channels; ++ch) {
            for (int32_t sb = 0; sb < 32; ++sb) {
                double peak = 0.0;
                for (int32_t g = 0; g < 12; ++g) {
                    peak = std::max(peak, std::fabs(subbands[ch][g][sb]));
                }
                int32_t index = 0;
                // Picks the smallest scale factor 2^(1 - index / 3) that still covers the peak. A
                // peak of 0.5 stops at index 6, which is exactly 0.5. Silence ends at 62, the last
                // usable index.
                while (index < 62 && std::pow(2.0, 1.0 - (index + 1) / 3.0) >= peak) {
                    ++index;
                }
                scalefactor[ch][sb] = index;
                level[ch][sb] = peak;
            }
        }
        // Greedy allocation: one more bit to the loudest band per bit while the frame has room.
        int32_t allocation[2][32] = {};
        // What remains after the header, the CRC word and the 4-bit allocation fields is shared
        // out among scale factors and samples.
        int64_t budget = frameBytes * 8 - 32 - (header.crc ? 16 : 0);
        for (int32_t sb = 0; sb < 32; ++sb) {
            budget -= sb < bound ? 4 * channels : 4;
        }
        for (;;) {
            int32_t bestCh = -1;
            int32_t bestSb = -1;
            double bestScore = 0.0;
            for (int32_t sb = 0; sb < 32; ++sb) {
                for (int32_t ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                    // A shared subband is judged by the louder channel, as one allocation serves
                    // both.
                    const double peak = sb < bound ? level[ch][sb] : std::max(level[0][sb], level[channels - 1][sb]);
                    const int32_t a = allocation[ch][sb];
                    // Allocation 14 means 15 bits per sample and is the highest allowed. Peaks
                    // below 1e-5, or -100 dB, get nothing.
                    if (a >= 14 || peak < 1e-5) {
                        continue;
                    }
                    const int32_t scaleBits = sb < bound ? 6 : 6 * channels;
                    // Allocation a means a + 1 bits, so the first step buys 2 bits for 12 samples
                    // plus the scale factors; each later step adds one bit to 12 samples. A
                    // separate subband costs 30 bits at first, then 12.
                    const int64_t cost = a == 0 ? scaleBits + 24 : 12;
                    // Each step lowers the score by 6.02 dB, roughly what one more bit gains. At a
                    // peak of 0.1 the score starts at 80, so a band at full scale gets about three
                    // steps before this one gets its first.
                    const double score = 20 * std::log10(peak) + 100 - 6.02 * a;
                    if (cost <= budget && score > bestScore) {
                        bestScore = score;
                        bestCh = ch;
                        bestSb = sb;
                    }
                }
            }
            // No band is both affordable and above the score floor, so the allocation is done.
            if (bestSb < 0) {
                break;
            }
            int32_t& a = allocation[bestCh][bestSb];
            budget -= a == 0 ? (bestSb < bound ? 6 : 6 * channels) + 24 : 12;
            a = a == 0 ? 1 : a + 1;
            // Mirrored into the second channel so that both rows of a shared subband agree.
            if (bestSb >= bound) {
                allocation[1][bestSb] = a;
            }
        }
        CBitWriter out;
        const std::string head = mp3Header(header);
        for (const char c : head) {
            out.put(static_cast<uint8_t>(c), 8);
        }
        for (int32_t sb = 0; sb < 32; ++sb) {
            for (int32_t ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                out.put(static_cast<uint32_t>(allocation[ch][sb]), 4);
            }
        }
        for (int32_t sb = 0; sb < 32; ++sb) {
            for (int32_t ch = 0; ch < channels; ++ch) {
                // Shared subbands still store a scale factor for each channel, although they have
                // one allocation and one set of samples.
                if (allocation[sb < bound ? ch : 0][sb] != 0) {
                    out.put(static_cast<uint32_t>(scalefactor[ch][sb]), 6);
                }
            }
        }
        for (int32_t g = 0; g < 12; ++g) {
            for (int32_t sb = 0; sb < 32; ++sb) {
                for (int32_t ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                    const int32_t a = allocation[ch][sb];
                    if (a == 0) {
                        continue;
                    }
                    const int32_t bits = a + 1;
                    const double steps = static_cast<double>(1 << bits);
                    const double normal = subbands[ch][g][sb] / std::pow(2.0, 1.0 - scalefactor[ch][sb] / 3.0);
                    // Quantises to the midpoints the decoder rebuilds. With 2 bits, a normalised 0
                    // gives j = 1, which decodes to 0 again.
                    int32_t j = static_cast<int32_t>(
                        std::lround((normal * (steps - 1) / steps + 1.0) * steps / 2 - 1.0));
                    // The highest code is left out because a run of all ones is reserved. With 2
                    // bits, a full-scale 1.0 rounds to 3 and is clamped to 2.
                    j = std::clamp(j, 0, (1 << bits) - 2);
                    const int32_t v = j - (1 << (bits - 1));
                    const uint32_t code = (static_cast<uint32_t>(v) & ((1u << bits) - 1u)) ^ (1u << (bits - 1));
                    out.put(code, bits);
                }
            }
        }
        std::string frame = out.bytes();
        // Bits that the allocation could not spend become zero padding, so the next header falls
        // where the frame length says.
        frame.resize(static_cast<size_t>(frameBytes), '\0');
        stream += frame;
    }
    return stream;
}

// Codes the main data first, since the side information needs its bit lengths and its start. On
// failure it returns before any member changes, so the frames added so far stay intact.
bool CMp3Layer3Writer::addFrame(const SMp3Layer3Frame& source) {
    // Works on a copy because forEachScalefactor hands out writable references, while the caller's
    // frame is const.
    SMp3Layer3Frame frame = source;
    const SMp3HeaderSpec& header = frame.header;
    const int32_t channels = channelsOf(header);
    const int32_t granules = header.lsf ? 1 : 2;
    CBitWriter main;
    int32_t part23[2][2] = {};
    for (int32_t gr = 0; gr < granules; ++gr) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            SMp3Layer3Part& part = frame.parts[gr][ch];
            const int64_t start = main.bits();
            forEachScalefactor(part, header, gr, ch, frame.scfsi[ch],
                               [&](const int32_t& value, const int32_t bits) { main.put(static_cast<uint32_t>(value), bits); });
            writeHuffman(main, part, header);
            // The length covers scale factors and Huffman data together, in bits. Parts follow
            // each other without byte alignment; only the frame's whole main data is rounded up to
            // bytes.
            part23[gr][ch] = static_cast<int32_t>(main.bits() - start);
        }
    }
    const int32_t mainBytes = static_cast<int32_t>(main.bytes().size());
    const int32_t sideBytes = header.lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    // The slot is what a frame has left for main data. A 417-byte MPEG-1 stereo frame without CRC
    // leaves 417 - 4 - 32 = 381 bytes.
    const int32_t slotBytes = mp3FrameBytes(header) - 4 - (header.crc ? 2 : 0) - sideBytes;
    // The back pointer has 8 bits at the lower rates and 9 in MPEG-1, so a larger maxReach cannot
    // be expressed.
    const int32_t limit = std::min(mMaxReach, header.lsf ? 255 : 511);
    // Positions count main data bytes alone, without headers. If the first frame uses 300 of its
    // 381 bytes, the second begins at 300 and points back 81.
    const int32_t begin = std::max(mMainEnd, mSlotEnd - limit);
    // Main data may begin in earlier slots but must end within the frame's own, which also keeps
    // mMainEnd from passing mSlotEnd and the back pointer from going negative.
    if (slotBytes < 0 || begin + mainBytes > mSlotEnd + slotBytes) {
        return false;
    }
    // Grows to the end of the new slot, so finish can cut it out whole; bytes no frame claims stay
    // zero.
    mMainData.resize(static_cast<size_t>(std::max(begin + mainBytes, mSlotEnd + slotBytes)), '\0');
    std::copy(main.bytes().begin(), main.bytes().end(), mMainData.begin() + begin);
    mMainEnd = begin + mainBytes;

    CBitWriter side;
    const std::string head = mp3Header(header);
    for (const char c : head) {
        side.put(static_cast<uint8_t>(c), 8);
    }
    const int32_t mainDataBegin = mSlotEnd - begin;
    if (header.lsf) {
        side.put(static_cast<uint32_t>(mainDataBegin), 8);
        // Private bits, whose number makes the side information come out at whole bytes.
        side.put(0, channels == 1 ? 1 : 2);
    } else {
        side.put(static_cast<uint32_t>(mainDataBegin), 9);
        side.put(0, channels == 1 ? 5 : 3);
        for (int32_t ch = 0; ch < channels; ++ch) {
            for (int32_t i = 0; i < 4; ++i) {
                side.put(static_cast<uint32_t>(frame.scfsi[ch][i]), 1);
            }
        }
    }
    for (int32_t gr = 0; gr < granules; ++gr) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            const SMp3Layer3Part& part = frame.parts[gr][ch];
            side.put(static_cast<uint32_t>(part23[gr][ch]), 12);
            side.put(static_cast<uint32_t>(part.sideBigValues >= 0 ? part.sideBigValues : part.bigValues), 9);
            side.put(static_cast<uint32_t>(part.globalGain), 8);
            side.put(static_cast<uint32_t>(part.scalefacCompress), header.lsf ? 9 : 4);
            const int32_t switching = part.windowSwitching >= 0 ? part.windowSwitching : (part.blockType != 0 ? 1 : 0);
            side.put(static_cast<uint32_t>(switching), 1);
            // Both branches write 22 bits, so the part has the same size either way. The block
            // type is lost when the flag is forced to 0, because only the first branch stores it.
            if (switching) {
                side.put(static_cast<uint32_t>(part.blockType), 2);
                side.put(static_cast<uint32_t>(part.mixedBlock), 1);
                side.put(static_cast<uint32_t>(part.tableSelect[0]), 5);
                side.put(static_cast<uint32_t>(part.tableSelect[1]), 5);
                for (int32_t w = 0; w < 3; ++w) {
                    side.put(static_cast<uint32_t>(part.subblockGain[w]), 3);
                }
            } else {
                for (int32_t r = 0; r < 3; ++r) {
                    side.put(static_cast<uint32_t>(part.tableSelect[r]), 5);
                }
                side.put(static_cast<uint32_t>(part.region0Count), 4);
                side.put(static_cast<uint32_t>(part.region1Count), 3);
            }
            // The lower rates have no preflag bit; their longer scalefac_compress field implies
            // it.
            if (!header.lsf) {
                side.put(static_cast<uint32_t>(part.preflag), 1);
            }
            side.put(static_cast<uint32_t>(part.scalefacScale), 1);
            side.put(static_cast<uint32_t>(part.count1Table), 1);
        }
    }
    SFrame written;
    written.headerAndSide = side.bytes();
    written.slotStart = mSlotEnd;
    written.slotBytes = slotBytes;
    mFrames.push_back(written);
    mSlotEnd += slotBytes;
    return true;
}

// Each frame's header is followed by its own slot, which may hold main data of later frames.
// Nothing is consumed, so frames can still be added afterwards.
std::string CMp3Layer3Writer::finish() const {
    std::string stream;
    for (const SFrame& frame : mFrames) {
        stream += frame.headerAndSide;
        stream += mMainData.substr(static_cast<size_t>(frame.slotStart), static_cast<size_t>(frame.slotBytes));
    }
    return stream;
}

// The block type, tables and region counts must be set beforehand, since they decide which table,
// and so which range, applies to each line.
void fillMp3Values(SMp3Layer3Part& part, const SMp3HeaderSpec& header, const uint32_t seed, const int32_t bigValues,
                   const int32_t count1End, const int32_t maxValue) {
    uint32_t state = seed;
    std::fill(part.values, part.values + 576, 0);
    part.bigValues = std::min(bigValues, 288);
    part.count1End = std::min(count1End, 576);
    int32_t region1 = 0;
    int32_t region2 = 0;
    regions(part, header, &region1, &region2);
    for (int32_t line = 0; line < part.bigValues * 2; ++line) {
        // Both lines of a pair take the table of the even line, as the writer does.
        const SMp3HuffmanDescriptor& d = kMp3HuffmanDescriptors[tableFor(part, line & ~1, region1, region2)];
        if (codesOf(d.number).codes == nullptr) {
            continue;
        }
        // With linbits the largest magnitude is the escape 15 plus a full extra field: 4 linbits
        // reach 15 + 15 = 30.
        const int32_t range = d.linbits > 0 ? 15 + (1 << d.linbits) - 1 : d.xSize - 1;
        const int32_t top = std::min(range, maxValue);
        const int32_t magnitude = top > 0 ? static_cast<int32_t>(nextRandom(state) % static_cast<uint32_t>(top + 1)) : 0;
        part.values[line] = (nextRandom(state) & 1) ? -magnitude : magnitude;
    }
    // Half of these lines come out zero on average. A last quadruple that runs past count1End
    // finds the zeros from the fill above.
    for (int32_t line = part.bigValues * 2; line < part.count1End; ++line) {
        const uint32_t r = nextRandom(state) % 4;
        part.values[line] = r == 0 ? -1 : (r == 1 ? 1 : 0);
    }
}

void fillMp3Scalefactors(SMp3Layer3Part& part, const SMp3HeaderSpec& header, const int32_t channel, const uint32_t seed) {
    uint32_t state = seed;
    const int32_t noScfsi[4] = {0, 0, 0, 0};
    // Granule 0 with cleared scfsi visits every stored group, so the values fit the lengths
    // addFrame later uses.
    forEachScalefactor(part, header, 0, channel, noScfsi, [&](int32_t& value, const int32_t bits) {
        value = bits > 0 ? static_cast<int32_t>(nextRandom(state) % (1u << bits)) : 0;
    });
}

// Each fill takes the next seed, so parts differ while the whole stream repeats for the same spec.
// One frame that does not fit discards the stream.
std::string makeMp3Layer3Stream(const SMp3StreamSpec& spec) {
    CMp3Layer3Writer writer(spec.maxReach);
    const int32_t channels = channelsOf(spec.header);
    const int32_t granules = spec.header.lsf ? 1 : 2;
    uint32_t seed = spec.seed;
    for (int32_t f = 0; f < spec.frames; ++f) {
        auto frame = std::make_unique<SMp3Layer3Frame>();
        frame->header = spec.header;
        for (int32_t ch = 0; ch < channels; ++ch) {
            for (int32_t i = 0; i < 4; ++i) {
                frame->scfsi[ch][i] = spec.scfsi;
            }
        }
        for (int32_t gr = 0; gr < granules; ++gr) {
            for (int32_t ch = 0; ch < channels; ++ch) {
                SMp3Layer3Part& part = frame->parts[gr][ch];
                part.blockType = spec.blockType;
                part.mixedBlock = spec.mixedBlock;
                std::copy(spec.tables, spec.tables + 3, part.tableSelect);
                part.subblockGain[0] = part.subblockGain[1] = part.subblockGain[2] = spec.subblockGain;
                part.region0Count = spec.region0Count;
                part.region1Count = spec.region1Count;
                part.globalGain = spec.globalGain;
                part.scalefacCompress = spec.scalefacCompress;
                part.scalefacScale = spec.scalefacScale;
                part.preflag = spec.preflag;
                part.count1Table = spec.count1Table;
                part.windowSwitching = spec.windowSwitching;
                part.sideBigValues = spec.sideBigValues;
                const bool right = ch == 1 && spec.rightBigValues >= 0;
                fillMp3Values(part, spec.header, seed++, right ? spec.rightBigValues : spec.bigValues,
                              right ? spec.rightCount1End : spec.count1End, spec.maxValue);
                // The writer stores nothing for reused groups; copying keeps the second granule
                // equal to what a decoder will use.
                if (gr == 1 && spec.scfsi) {
                    std::copy(frame->parts[0][ch].scalefacLong, frame->parts[0][ch].scalefacLong + 22,
                              part.scalefacLong);
                } else {
                    fillMp3Scalefactors(part, spec.header, ch, seed++);
                }
            }
        }
        if (!writer.addFrame(*frame)) {
            return {};
        }
    }
    return writer.finish();
}
