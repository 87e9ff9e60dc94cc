// Encoding music loops to MPEG audio that loops cleanly, and decoding them back.
#include "tools/gamedata/musicEncoder.h"

#include "sound/Mp3Decoder.h"
#include "support/dosio.h"
#include "tools/sound/CSoundWriter.h"
#include "wincore/wasyncio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

#ifdef VYX_HAVE_MP3LAME
#include <lame/lame.h>
#endif

namespace {

// About five seconds of waiting for one read.
constexpr int32_t kMaxReadWaits = 5000;

// Where each frame of a constant-rate MPEG-1 Layer III stream starts; stops at the first byte
// that does not begin such a frame.
std::vector<size_t> mpegFrameStarts(const std::string& bytes) {
    // Indexed by the header's four bit-rate bits, in kbit/s. The first and last entries are 0 and
    // make the scan stop, as does the fourth sample rate.
    static const int32_t kBitRates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int32_t kRates[4] = {44100, 48000, 32000, 0};
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const auto b1 = static_cast<uint8_t>(bytes[at + 1]);
        const auto b2 = static_cast<uint8_t>(bytes[at + 2]);
        // A frame begins with eleven set bits: the whole first byte and the top three bits of the
        // second.
        const bool sync = static_cast<uint8_t>(bytes[at]) == 0xFF && (b1 & 0xE0) == 0xE0;
        const bool mpeg1Layer3 = ((b1 >> 3) & 3) == 3 && ((b1 >> 1) & 3) == 1;
        const int32_t bitRate = kBitRates[b2 >> 4];
        const int32_t rate = kRates[(b2 >> 2) & 3];
        if (!sync || !mpeg1Layer3 || bitRate == 0 || rate == 0) {
            break;
        }
        starts.push_back(at);
        // A frame holds 1152 samples, or 144 bytes for each bit per sample period; the thousand
        // turns kbit into bits. At 96 kbit/s and 44100 Hz that is 313 bytes after truncation, and
        // 314 when the padding bit is set.
        at += static_cast<size_t>(144000 * bitRate / rate + ((b2 >> 1) & 1));
    }
    if (at > bytes.size() && !starts.empty()) {
        // The last frame is cut short.
        starts.pop_back();
    }
    return starts;
}

int16_t toSample(const float value) {
    // Clamping first keeps loud values from wrapping round: 2.0 gives 32767. The scale is the same
    // both ways, so -1.0 gives -32767.
    return static_cast<int16_t>(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// A file of its own in the temporary folder, removed with the object.
class CScratchFile {
public:
    explicit CScratchFile(const std::string& bytes) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vyxmusic-XXXXXX").string();
        // mkstemp creates the file and writes the chosen name over the X's in place, so the
        // pattern must be a writable string.
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) {
            return;
        }
        // The path is kept before anything is written, so the destructor also removes a file whose
        // writing failed. When no file was made it stays empty and nothing is removed.
        mPath = pattern;
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        // A short write or a failed close leaves ready() false, so a cut-off stream isn't decoded
        // as if it were whole.
        const bool whole = written == static_cast<ssize_t>(bytes.size());
        const bool closed = ::close(descriptor) == 0;
        mWritten = whole && closed;
    }
    ~CScratchFile() {
        if (!mPath.empty()) {
            // With an error code the removal doesn't throw, which matters in a destructor.
            std::error_code ignored;
            std::filesystem::remove(mPath, ignored);
        }
    }
    // A copy would remove the file while the other object still needed it.
    CScratchFile(const CScratchFile&) = delete;
    CScratchFile& operator=(const CScratchFile&) = delete;

    bool ready() const { return mWritten; }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    bool mWritten = false;
};

// The file reads the decoder needs, started here when nobody has started them.
class CAsyncReadsHeld {
public:
    // Remembers whether this object did the starting. The destructor stops the reads only in that
    // case, so a caller that had them running keeps them.
    CAsyncReadsHeld() : mStarted(!isAsyncIORunning()) {
        if (mStarted) {
            initAsyncIO();
        }
    }
    ~CAsyncReadsHeld() {
        if (mStarted) {
            killAsyncIO();
        }
    }
    CAsyncReadsHeld(const CAsyncReadsHeld&) = delete;
    CAsyncReadsHeld& operator=(const CAsyncReadsHeld&) = delete;

private:
    bool mStarted;
};

}  // namespace

bool mpegEncoderBuilt() {
#ifdef VYX_HAVE_MP3LAME
    return true;
#else
    return false;
#endif
}

// Silences the first kMpegStartDelay frames, fades in over kMpegBreathFrames and fades out over
// the last kMpegBreathFrames. Both ends reach zero, so the loop joins in silence, where the
// encoder's delay and the turn back to the start do no harm.
void shapeLoopForMpeg(SLoopBuffer& loop) {
    const int32_t frames = loop.frames;
    for (std::vector<float>& channel : loop.channels) {
        for (int32_t i = 0; i < frames; ++i) {
            float gain = 1.0f;
            if (i < kMpegStartDelay) {
                gain = 0.0f;
            } else if (i < kMpegStartDelay + kMpegBreathFrames) {
                gain = static_cast<float>(i - kMpegStartDelay) / kMpegBreathFrames;
            } else if (i >= frames - kMpegBreathFrames) {
                // The fade ends at exactly 0 on the last frame, where i is frames - 1.
                gain = static_cast<float>(frames - 1 - i) / kMpegBreathFrames;
            }
            // Smooth ends on the fades.
            gain = gain * gain * (3.0f - 2.0f * gain);
            channel[static_cast<size_t>(i)] *= gain;
        }
    }
}

std::string encodeMpegLoop(const SLoopBuffer& loop, const int32_t kbitPerSecond, std::string& error) {
#ifdef VYX_HAVE_MP3LAME
    const int32_t channels = loop.channelCount();
    // The last condition makes sure that the silent head and the two fades fit without
    // overlapping. An empty string is the failure result throughout this function.
    if (loop.rate != kMpegRate || (channels != 1 && channels != 2) || loop.frames % kMpegFrameSamples != 0 ||
        loop.frames <= kMpegStartDelay + 2 * kMpegBreathFrames) {
        error = "an MPEG loop must be 44100 Hz, mono or stereo and a whole number of MPEG frames long";
        return {};
    }
    const int32_t wanted = loop.frames / kMpegFrameSamples;
    // The encoder puts its delay before the first sample: start it that far into the loop, and
    // go on round past the end so that the last frames are encoded with what follows them.
    const int32_t inputFrames = loop.frames - kMpegStartDelay + 3 * kMpegFrameSamples;
    std::vector<int16_t> input(static_cast<size_t>(inputFrames) * static_cast<size_t>(channels));
    for (int32_t m = 0; m < inputFrames; ++m) {
        // The remainder wraps the reading round: at m = loop.frames - kMpegStartDelay it is back
        // at the loop's first frame. The three extra MPEG frames of input keep the encoder
        // supplied past the last frame that is wanted.
        const size_t from = static_cast<size_t>((m + kMpegStartDelay) % loop.frames);
        for (int32_t c = 0; c < channels; ++c) {
            input[static_cast<size_t>(m) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                toSample(loop.channels[static_cast<size_t>(c)][from]);
        }
    }

    lame_global_flags* const flags = lame_init();
    if (flags == nullptr) {
        error = "the MPEG audio encoder did not start";
        return {};
    }
    lame_set_num_channels(flags, channels);
    lame_set_in_samplerate(flags, kMpegRate);
    lame_set_out_samplerate(flags, kMpegRate);
    lame_set_mode(flags, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, kbitPerSecond);
    // A VBR tag would take up a frame of its own at the front and shift the audio against the
    // loop. An ID3 tag would stop mpegFrameStarts at its first byte.
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);
    lame_set_quality(flags, 7);
    // Room for LAME's worst case, 1.25 bytes a sample plus 7200, and 16384 more for the flush.
    std::vector<unsigned char> out(static_cast<size_t>(inputFrames) * 5 / 4 + 7200 + 16384);
    // Stays -1 when the settings are refused, so that case ends in the same error as a failed
    // encode.
    int32_t written = -1;
    if (lame_init_params(flags) >= 0) {
        if (channels == 2) {
            written = lame_encode_buffer_interleaved(flags, input.data(), inputFrames, out.data(),
                                                     static_cast<int>(out.size()));
        } else {
            // This call takes separate left and right buffers; for mono the one channel is passed
            // as both.
            written = lame_encode_buffer(flags, input.data(), input.data(), inputFrames, out.data(),
                                         static_cast<int>(out.size()));
        }
        if (written >= 0) {
            // The flush brings out the frames still held in the encoder and must write behind the
            // bytes already there. A failure here discards the whole result.
            const int32_t tail = lame_encode_flush(flags, out.data() + written, static_cast<int>(out.size()) - written);
            written = tail >= 0 ? written + tail : -1;
        }
    }
    lame_close(flags);
    if (written < 0) {
        error = "the MPEG audio encoder failed";
        return {};
    }
    const std::string stream(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
    const std::vector<size_t> starts = mpegFrameStarts(stream);
    if (static_cast<int32_t>(starts.size()) < wanted) {
        error = "the MPEG audio encoder gave fewer frames than the loop needs";
        return {};
    }
    // A frame's data lies in it or in the frames before it, so the stream may end after any frame.
    const size_t end = static_cast<int32_t>(starts.size()) > wanted ? starts[static_cast<size_t>(wanted)] : stream.size();
    return stream.substr(0, end);
#else
    (void)loop;
    (void)kbitPerSecond;
    error = "this build has no MPEG audio encoder";
    return {};
#endif
}

bool decodeMpeg(const std::string& bytes, std::vector<int16_t>& pcm, int32_t& rate, int32_t& channels,
                std::string& error) {
    pcm.clear();
    rate = 0;
    channels = 0;
    const CScratchFile file(bytes);
    if (!file.ready()) {
        error = "no room for a scratch file to decode the MPEG audio";
        return false;
    }
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", file.path().c_str());
    if (getHostFileInfo(file.path().c_str(), &info) == 0) {
        error = "the scratch file of the MPEG audio cannot be read";
        return false;
    }
    // Declared before the decoder so that it is destroyed after it: the reads keep running for as
    // long as the decoder exists. The scratch file, declared earlier still, is removed last.
    const CAsyncReadsHeld reads;
    const auto decoder = std::make_unique<Mp3Decoder>();
    decoder->init();
    if (!decoder->openFileInfo(info, true) || decoder->sampleRate <= 0 ||
        (decoder->channels != 1 && decoder->channels != 2)) {
        decoder->close();
        error = "the game's decoder does not open the MPEG audio";
        return false;
    }
    rate = decoder->sampleRate;
    channels = decoder->channels;
    // Room for 4096 frames of two channels, the most that is accepted above.
    std::vector<int16_t> buffer(4096 * 2);
    // Reads that are not in yet are waited for here, as the game's stream does, rather than
    // inside the decoder.
    int32_t waits = 0;
    for (;;) {
        // The count is in frames, so it is multiplied by the channels when copied. A negative
        // count ends the loop, and 0 means that the data hasn't arrived yet.
        const int32_t got = decoder->read(buffer.data(), 4096, true);
        if (got < 0) {
            break;
        }
        if (got == 0) {
            if (++waits > kMaxReadWaits) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Starting the count again makes the limit apply to one stalled read and not to the whole
        // file.
        waits = 0;
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got) * channels);
    }
    decoder->close();
    // The loop ends in two ways, and only giving up leaves the count above the limit. What was
    // decoded up to then is incomplete, so it counts as a failure.
    if (waits > kMaxReadWaits) {
        error = "the MPEG audio's reads did not come in";
        return false;
    }
    if (pcm.empty()) {
        error = "the game's decoder gives no sound from the MPEG audio";
        return false;
    }
    return true;
}

std::vector<int16_t> loopToPcm(const SLoopBuffer& loop) {
    const size_t channels = loop.channels.size();
    std::vector<int16_t> pcm(static_cast<size_t>(loop.frames) * channels);
    for (size_t i = 0; i < static_cast<size_t>(loop.frames); ++i) {
        for (size_t c = 0; c < channels; ++c) {
            // Interleaves the channels: in stereo, the right sample of frame 3 goes to index 3 * 2
            // + 1 = 7.
            pcm[i * channels + c] = toSample(loop.channels[c][i]);
        }
    }
    return pcm;
}

std::string loopToWave(const SLoopBuffer& loop) {
    const std::vector<int16_t> pcm = loopToPcm(loop);
    SWaveSpec spec;
    // Format tag 1 is plain PCM.
    spec.tag = 1;
    spec.channels = static_cast<uint16_t>(loop.channels.size());
    spec.rate = static_cast<uint32_t>(loop.rate);
    spec.bits = 16;
    spec.data.reserve(pcm.size() * 2);
    for (const int16_t sample : pcm) {
        const auto value = static_cast<uint16_t>(sample);
        // Wave data is stored low byte first whatever the host's order: -2 is 0xFFFE and is
        // written as FE, FF. Going through the unsigned type makes the shift bring down plain
        // bits.
        spec.data += static_cast<char>(value & 0xFF);
        spec.data += static_cast<char>(value >> 8);
    }
    return makeWave(spec);
}
