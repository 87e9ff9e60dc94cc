// The WAVE reader over any file, then caching it: no read outside the data, no lying size
// reaches an allocation, and a described sample is always playable geometry.
#include "tests/fuzz/fuzzfatal.h"

#include "sound/sndmain.h"
#include "support/CInStreamFile.h"

#include <cstring>
#include <filesystem>

namespace {

void quiet(const char*) {
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    enterFuzzFolder();
    std::filesystem::create_directories("sound");
    if (!writeFuzzFile("sound/f.wav", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    setSoundLogSink(quiet);
    runGuarded([&] {
        SfxSample sample;
        std::strcpy(sample.info.name, "f");
        CInStreamFile file;
        if (loadSampleFile(sample, file)) {
            int32_t frames = 0;
            int32_t bytes = 0;
            if (sample.info.rate < 1 || sample.info.rate > 65535 || sample.info.length < 0 ||
                !getSamplePacket(sample.info, &frames, &bytes) ||
                static_cast<int64_t>(sample.info.dataOffset) + sampleFramesToBytes(sample.info, sample.info.length, 0) >
                    static_cast<int64_t>(size)) {
                fuzzCheckFailed("a described sample does not fit its file");
            }
        }
        file.close();
        touchSample("f", 0);
        resetSampleCache();
    });
    return 0;
}
