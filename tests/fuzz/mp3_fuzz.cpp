// The MPEG audio decoder over any file: opened with or without the header probe, read in odd
// sizes, sought and counted. Nothing may read or write outside its buffers, hang or crash, and
// no read may deliver more than it was asked for.
#include "tests/fuzz/fuzzfatal.h"

#include "sound/Mp3Decoder.h"
#include "support/dosio.h"
#include "wincore/wasyncio.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Reads in sizes that cross frame boundaries; a guard frame after the buffer must stay untouched.
void readThrough(Mp3Decoder& decoder) {
    std::vector<int16_t> buffer(2 * 1500 + 2, 0x5A5A);
    const int32_t sizes[] = {1500, 100, 1152, 7};
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t count = sizes[round % 4];
        buffer[static_cast<size_t>(2 * count)] = 0x5A5A;
        buffer[static_cast<size_t>(2 * count + 1)] = 0x5A5A;
        const int32_t got = decoder.read(buffer.data(), count, round % 3 == 0);
        if (got > count || buffer[static_cast<size_t>(2 * count)] != 0x5A5A ||
            buffer[static_cast<size_t>(2 * count + 1)] != 0x5A5A) {
            fuzzCheckFailed("a read wrote past what was asked for");
        }
        if (got < 0) {
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    static const bool started = [] {
        initAsyncIO();
        return true;
    }();
    (void)started;
    enterFuzzFolder();
    if (!writeFuzzFile("f.mp3", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    runGuarded([&] {
        SFileInfo info;
        std::snprintf(info.path, sizeof(info.path), "f.mp3");
        if (!getHostFileInfo("f.mp3", &info)) {
            fuzzCheckFailed("cannot find the input");
        }
        auto decoder = std::make_unique<Mp3Decoder>();
        decoder->init();
        // Each restart waits for the reader thread, so one open per input, the probe chosen by it.
        if (decoder->openFileInfo(info, (size & 1) != 0)) {
            if (decoder->channels < 0 || decoder->channels > 2) {
                fuzzCheckFailed("a channel count outside 0..2");
            }
            readThrough(*decoder);
            decoder->seek(3000);
            readThrough(*decoder);
            decoder->countSamples();
        }
        decoder->close();
    });
    return 0;
}
