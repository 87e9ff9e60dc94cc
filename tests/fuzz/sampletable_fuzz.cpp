// The sample table reader over any file: a damaged table is refused or loads sorted entries
// whose fields every later division can use.
#include "tests/fuzz/fuzzfatal.h"

#include "sound/sndmain.h"

#include <filesystem>

namespace {

void quiet(const char*) {
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    enterFuzzFolder();
    std::filesystem::create_directories("sound");
    if (!writeFuzzFile("sound/t.txt", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    setSoundLogSink(quiet);
    clearSampleTables();
    runGuarded([&] { loadSampleTable("t.txt"); });
    const int32_t count = getSampleTableCount();
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && compareSampleNames(getSampleTableName(i - 1), getSampleTableName(i)) > 0) {
            fuzzCheckFailed("the table is not sorted");
        }
        SampleInfo info;
        unpackSampleTableEntry(*findSampleTableEntry(getSampleTableName(i)), info);
        if (info.rate < 1 || info.length < 1 || !getSamplePacket(info, nullptr, nullptr)) {
            fuzzCheckFailed("an entry with unusable fields was loaded");
        }
    }
    return 0;
}
