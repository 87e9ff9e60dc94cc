// Playable samples with their table loaded, unloaded again, and the sound channels reset.
#include "PlayableSamples.h"

#include "TestFolder.h"
#include "TestSounds.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"

#include <gtest/gtest.h>

namespace {

void quiet(const char*) {
}

}  // namespace

void loadPlayableSamples(const TestFolder& folder, const std::vector<std::string>& names) {
    setSoundLogSink(quiet);
    setSoundMute(0);
    // Output is off while the mode changes and comes on again once the mode is accepted.
    setSoundOutputActive(0);
    ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
    setSoundOutputActive(1);
    resetSfxChannels();
    // Samples and tables of an earlier test are dropped first; otherwise the count checked at the
    // end would include their entries.
    resetSampleCache();
    clearSampleTables();
    // The files must be written before the table is loaded by its bare name from the current
    // folder.
    ASSERT_TRUE(writePlayableSamples(folder, names));
    loadSampleTable("samplelist.txt");
    ASSERT_EQ(getSampleTableCount(), static_cast<int32_t>(names.size()));
}

void unloadPlayableSamples() {
    // Sounds stop before the samples and tables they play from go away.
    killAllSfx();
    resetSampleCache();
    clearSampleTables();
    setSoundOutputActive(0);
    resetNextSfxOptions();
    setSoundLogSink(nullptr);
}

void resetSfxChannels() {
    for (int32_t channel = 0; channel < kNumSfxChannels; ++channel) {
        enableSfxChannel(channel, 1);
        setSfxChannelVol(channel, 1.0f);
        setSfxChannelFreq(channel, 1.0f);
    }
}

std::string playingSampleName(const int32_t handle) {
    SampleInfo info;
    return getSfxSampleInfo(static_cast<uint32_t>(handle), &info) != 0 ? std::string(info.name) : std::string();
}
