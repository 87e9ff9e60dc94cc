#include "PlayableSamples.h"

#include "TestFolder.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "tools/sound/CSoundWriter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void quiet(const char*) {
}

}  // namespace

void loadPlayableSamples(const TestFolder& folder, const std::vector<std::string>& names) {
    setSoundLogSink(quiet);
    setSoundMute(0);
    setSoundOutputActive(0);
    ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
    setSoundOutputActive(1);
    resetSampleCache();
    clearSampleTables();
    std::vector<STableRow> rows;
    for (const std::string& name : names) {
        STableRow row;
        row.name = name;
        row.length = 1000;
        rows.push_back(row);
        SampleInfo info;
        std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
        info.type = 1;
        info.bits = 16;
        info.channels = 1;
        info.rate = 22050;
        info.length = 1000;
        ASSERT_EQ(createUserSample(info), 1) << name;
    }
    folder.write("sound/samplelist.txt", makeSampleTable(rows));
    loadSampleTable("samplelist.txt");
    ASSERT_EQ(getSampleTableCount(), static_cast<int32_t>(names.size()));
}

void unloadPlayableSamples() {
    killAllSfx();
    resetSampleCache();
    clearSampleTables();
    setSoundOutputActive(0);
    resetNextSfxOptions();
    setSoundLogSink(nullptr);
}

std::string playingSampleName(const int32_t handle) {
    SampleInfo info;
    return getSfxSampleInfo(static_cast<uint32_t>(handle), &info) != 0 ? std::string(info.name) : std::string();
}
