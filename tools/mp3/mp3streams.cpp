// The MPEG audio streams the decoder is measured and pinned on.
#include "tools/mp3/mp3streams.h"

#include "tools/gamedata/musicEncoder.h"
#include "tools/gamedata/musicTracks.h"
#include "tools/mp3/mp3writer.h"

#include <lame/lame.h>

#include <cmath>
#include <vector>

namespace {

// Builds test streams by three routes and returns each with its name, rate and channel count.
// Eight come from a synthetic signal that makeSignal computes and encodeLame compresses; one is
// the game's music, rendered and encoded as a loop; two are written from a stream specification to
// get intensity stereo. makeMp3MeasuredStream picks the route from the enum value. When LAME
// fails, the stream comes back with empty bytes and no other sign of it.
constexpr double kSeconds = 60.0;
constexpr double kPi = 3.14159265358979;

enum class ESignal { kTones, kBeats };

// Two gliding tones over noise, or the same tones under a beat of decaying noise bursts, eight a
// second, whose attacks make the encoder switch to short blocks.
std::vector<int16_t> makeSignal(const ESignal signal, const int32_t rate, const int32_t channels) {
    const int32_t frames = static_cast<int32_t>(rate * kSeconds);
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    // The fixed seed and unsigned wraparound repeat the same noise sequence on each call, so the
    // encoder's input does not vary between runs.
    uint32_t noise = 1;
    const int32_t beat = rate / 8;
    for (int32_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        // Restarts at 1 on each beat and falls to about exp(-5), under 0.01, before the next one
        // an eighth of a second later.
        const double burst = std::exp(-40.0 * static_cast<double>(i % beat) / rate);
        for (int32_t ch = 0; ch < channels; ++ch) {
            const double tone = std::sin(2 * kPi * (220.0 * (ch + 1) + 30.0 * std::sin(t)) * t);
            // The noise term spans -2048 to 2047, so the sum stays within 14048 and fits 16 bits;
            // the beat form below stays within 6000 + 5 * 2048 = 16240. Louder factors must keep
            // the cast to int16_t in range.
            double value = 12000.0 * tone + static_cast<double>(noise >> 20) - 2048.0;
            if (signal == ESignal::kBeats) {
                // The channels take noise bits from windows one bit apart, so their bursts differ.
                value = 6000.0 * tone + 5.0 * burst * (static_cast<double>((noise >> (8 + ch)) & 0xFFF) - 2048.0);
            }
            pcm[static_cast<size_t>(i * channels + ch)] = static_cast<int16_t>(value);
        }
    }
    return pcm;
}

// bitRate 0: variable rate.
std::string encodeLame(const std::vector<int16_t>& pcm, const int32_t rate, const int32_t channels,
                       const MPEG_mode mode, const int32_t bitRate) {
    const int32_t frames = static_cast<int32_t>(pcm.size()) / channels;
    lame_global_flags* const flags = lame_init();
    lame_set_num_channels(flags, channels);
    lame_set_in_samplerate(flags, rate);
    // Without a set output rate LAME may pick a lower one for a low bit rate, and the stream would
    // no longer match the rate reported with it.
    lame_set_out_samplerate(flags, rate);
    lame_set_mode(flags, mode);
    if (bitRate == 0) {
        lame_set_VBR(flags, vbr_default);
        lame_set_VBR_quality(flags, 2.0f);
    } else {
        lame_set_brate(flags, bitRate);
    }
    // With the VBR tag frame and ID3 tags off, the output holds audio frames alone.
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        return {};
    }
    // LAME's worst case: 1.25 times the samples per channel plus 7200 bytes. A minute at 44100 Hz
    // gives 3314700.
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200);
    short* const samples = const_cast<short*>(pcm.data());
    int32_t written = channels == 2 ? lame_encode_buffer_interleaved(flags, samples, frames, out.data(),
                                                                     static_cast<int>(out.size()))
                                    : lame_encode_buffer(flags, samples, samples, frames, out.data(),
                                                         static_cast<int>(out.size()));
    if (written >= 0) {
        // Drains what LAME still holds, without which the end of the signal would be lost. It goes
        // behind the bytes already written, within the space left.
        const int32_t flushed =
            lame_encode_flush(flags, out.data() + written, static_cast<int>(out.size()) - written);
        written = flushed < 0 ? -1 : written + flushed;
    }
    lame_close(flags);
    if (written < 0) {
        return {};
    }
    return {reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written)};
}

std::string encodeGameMusic() {
    const double firstBeat = static_cast<double>(kMpegStartDelay + kMpegBreathFrames) / kMpegRate;
    SLoopBuffer loop = renderMusicPiece("level", musicPieceFrames("level", false), firstBeat);
    shapeLoopForMpeg(loop);
    std::string error;
    return encodeMpegLoop(loop, 96, error);
}

// Frames of random lines in both channels, the right one's stopping early so that the bands above
// it carry intensity positions.
std::string writeIntensity(const bool lowerRate) {
    SMp3StreamSpec spec;
    spec.header.lsf = lowerRate ? 1 : 0;
    spec.header.mode = 1;
    spec.header.bitRateIndex = 14;
    if (lowerRate) {
        spec.header.modeExtension = 1;
        spec.header.rateIndex = 0;
        // A frame holds 576 samples per channel at the lower rate and 1152 at the higher, so both
        // cases come to 2296 frames, the fraction of 2296.875 being dropped.
        spec.frames = static_cast<int32_t>(22050 * kSeconds / 576);
        spec.blockType = 2;
        spec.tables[0] = 7;
        spec.tables[1] = 13;
        spec.bigValues = 80;
        spec.count1End = 200;
        spec.rightBigValues = 20;
        spec.rightCount1End = 60;
        spec.scalefacCompress = 2 * 129;
    } else {
        spec.header.modeExtension = 3;
        spec.frames = static_cast<int32_t>(44100 * kSeconds / 1152);
        spec.bigValues = 70;
        spec.count1End = 240;
        spec.rightBigValues = 30;
        spec.rightCount1End = 100;
    }
    return makeMp3Layer3Stream(spec);
}

}  // namespace

const char* mp3MeasuredStreamName(const EMp3MeasuredStream which) {
    // Indexed by enum value, so the names must stand in the enum's order.
    static const char* const kNames[kMp3MeasuredStreamCount] = {
        "GameMusic",       "Mono64",           "JointStereo128",   "VariableRate",
        "LowRateMono32",   "Stereo48k320",     "JointStereo32k",   "LowRateStereo24k",
        "LowRateStereo16k", "Intensity",       "IntensityShort"};
    return which >= 0 && which < kMp3MeasuredStreamCount ? kNames[which] : "";
}

SMp3MeasuredStream makeMp3MeasuredStream(const EMp3MeasuredStream which) {
    SMp3MeasuredStream stream;
    stream.name = mp3MeasuredStreamName(which);
    // Records the same rate and channel count that it encodes with, so description and bytes
    // agree.
    const auto lame = [&](const ESignal signal, const int32_t rate, const int32_t channels,
                          const MPEG_mode mode, const int32_t bitRate) {
        stream.rate = rate;
        stream.channels = channels;
        stream.bytes = encodeLame(makeSignal(signal, rate, channels), rate, channels, mode, bitRate);
    };
    switch (which) {
    case kMp3GameMusic:
        stream.rate = kMpegRate;
        stream.channels = 2;
        stream.bytes = encodeGameMusic();
        break;
    case kMp3Mono64:
        lame(ESignal::kTones, 44100, 1, MONO, 64);
        break;
    case kMp3JointStereo128:
        lame(ESignal::kTones, 44100, 2, JOINT_STEREO, 128);
        break;
    case kMp3VariableRate:
        lame(ESignal::kTones, 44100, 2, JOINT_STEREO, 0);
        break;
    case kMp3LowRateMono32:
        lame(ESignal::kTones, 22050, 1, MONO, 32);
        break;
    case kMp3Stereo48k320:
        lame(ESignal::kBeats, 48000, 2, STEREO, 320);
        break;
    case kMp3JointStereo32k:
        lame(ESignal::kBeats, 32000, 2, JOINT_STEREO, 96);
        break;
    case kMp3LowRateStereo24k:
        lame(ESignal::kBeats, 24000, 2, JOINT_STEREO, 64);
        break;
    case kMp3LowRateStereo16k:
        lame(ESignal::kBeats, 16000, 2, STEREO, 48);
        break;
    case kMp3Intensity:
        stream.rate = 44100;
        stream.channels = 2;
        stream.bytes = writeIntensity(false);
        break;
    // Serves the short-block intensity stream, and also values outside the name table, whose name
    // is empty.
    default:
        stream.rate = 22050;
        stream.channels = 2;
        stream.bytes = writeIntensity(true);
        break;
    }
    return stream;
}
