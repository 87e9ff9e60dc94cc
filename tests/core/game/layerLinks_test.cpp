// The game's links into the lower layers: the shell, save sizes, archives, fatal errors and sound.
#include "core/game/layerLinks.h"

#include "TestFolder.h"
#include "core/game/game.h"
#include "core/game/podmain.h"
#include "engine/CPodFile.h"
#include "engine/podwriter.h"
#include "platform/ui.h"
#include "shape/CEditorTools.h"
#include "shape/edSoundHooks.h"
#include "sound/sndmain.h"
#include "support/fatal.h"
#include "wincore/gameLink.h"
#include "wincore/savegame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string gDebugOutput;

class LayerLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        installLayerLinks();
        gDebugOutput.clear();
        // The lambda captures nothing, so the text has to go to a global rather than a fixture
        // member.
        plat::ui::setDebugSink([](const char* const text) { gDebugOutput += text; });
    }
    void TearDown() override {
        plat::ui::setDebugSink(nullptr);
        setEdSoundHooks(nullptr);
    }

    // Copied while the fixture is constructed, before SetUp and the test body, so it holds the
    // game's values from before a test changes them.
    CGame saved = *gGame;
};

TEST_F(LayerLinksTest, TheShellReadsTheGameObject) {
    // The two floats differ, so links swapped between the fields would fail.
    gGame->realFrameStep = 0.125f;
    gGame->timeFactor = 0.25f;
    gGame->controllerIndex = -1;
    EXPECT_FLOAT_EQ(gGameLink.realFrameStep(), 0.125f);
    EXPECT_FLOAT_EQ(gGameLink.timeFactor(), 0.25f);
    EXPECT_EQ(gGameLink.controllerIndex(), -1);
    gGame->chosenStorageDevice = 7;
    resetStorageSelection();
    EXPECT_EQ(gGame->chosenStorageDevice, kSaveDeviceDisk);
    *gGame = saved;
}

TEST_F(LayerLinksTest, SaveSizesUseTheToolkitsByteSizeText) {
    char text[32];
    // 1572864 is 1.5 * 1024 * 1024, hence "1.5MB"; 512 is below 1024 and stays in bytes.
    formatStorageSize(kSaveDeviceDisk, 1572864.0, text, sizeof(text), 0);
    EXPECT_STREQ(text, "1.5MB");
    formatStorageSize(kSaveDeviceDisk, 512.0, text, sizeof(text), 0);
    EXPECT_STREQ(text, "512b");
}

TEST_F(LayerLinksTest, TheArchiveLookUpSearchesTheProgramsArchiveSet) {
    EXPECT_EQ(gPods, &gBraskPod);
}

TEST_F(LayerLinksTest, ArchiveChecksShowTheirStatusThroughTheToolkit) {
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    SPodWriterOptions options;
    options.layout = EPodLayout::Version1;
    // The bare file name resolves inside the temporary folder because the scoped object above has
    // changed the current directory.
    folder.write("linked.pod", buildPodArchive(options, {{"a.txt", "first"}}));
    CPodFile::verifyFile("linked.pod");
    EXPECT_NE(gDebugOutput.find("Status: Verifying CRC for "), std::string::npos) << gDebugOutput;
}

// Says on the error output when the engine closes it.
class CClosingSoundDevice : public SoundDevice {
public:
    int32_t close() override {
        // Written to stderr because the death test matches its pattern against the child process's
        // error output.
        std::fputs("sound device closed\n", stderr);
        return 1;
    }
    int32_t start() override { return 1; }
    int32_t stop() override { return 1; }
    int32_t setOutputMode(int32_t, int32_t, int32_t, int32_t* block) override {
        *block = 0;
        return 1;
    }
    int32_t update() override { return 1; }
};

// The pattern fixes the order: the closing message must precede the fatal text, with anything,
// line breaks included, allowed between them.
TEST_F(LayerLinksTest, AFatalErrorShutsTheSoundFrontEndDownBeforeItsBox) {
    const DeathTestFolder folder;
    EXPECT_EXIT(
        {
            static CClosingSoundDevice device;
            setSoundDevice(&device);
            FATAL_ERROR("out of %s", "luck");
        },
        ::testing::ExitedWithCode(1), "sound device closed\n(.|\n)*out of luck");
}

// Plays the engine's mix: every poll mixes a stretch of output, so sounds run to their end; logs
// its starts with whether they keep sounding in the background.
class CMixingSoundDevice : public SoundDevice {
public:
    int32_t close() override { return 1; }
    int32_t start() override {
        // The background flag is noted at the moment of the start, since by the time the preview
        // returns it is off again.
        calls.push_back(std::string("start ") + (getKeepSoundInBackground() ? "kept" : "focused"));
        return 1;
    }
    int32_t stop() override {
        calls.emplace_back("stop");
        return 1;
    }
    int32_t setOutputMode(int32_t, int32_t, int32_t, int32_t* block) override {
        *block = kFrames;
        return 1;
    }
    int32_t update() override {
        calls.emplace_back("update");
        std::vector<uint8_t> out(kFrames * 4);
        // Output is interleaved 16-bit stereo: the right channel begins two bytes in, and each
        // frame takes 4 bytes, so 256 frames fill 1024 bytes.
        uint8_t* channels[2] = {out.data(), out.data() + 2};
        pollSfx(channels, 16, 2, 22050, kFrames, 4);
        for (int32_t f = 0; f < kFrames; ++f) {
            // Joins the low byte and the high byte, then restores the sign: 0x40 and 0x1F give
            // 0x1F40, which is 8000.
            const int16_t left = static_cast<int16_t>(out[f * 4] | out[f * 4 + 1] << 8);
            loudest = std::max(loudest, std::abs(static_cast<int32_t>(left)));
        }
        return 1;
    }

    static constexpr int32_t kFrames = 256;
    std::vector<std::string> calls;
    int32_t loudest = 0;
};

CMixingSoundDevice gMixingDevice;

// Returns 1 for index 0 alone, so the provider offers a single device.
int32_t oneDevice(const int32_t index, SoundDeviceInfo* const info) {
    if (index != 0) {
        return 0;
    }
    *info = SoundDeviceInfo{};
    std::snprintf(info->name, sizeof(info->name), "Mixer");
    info->kind = 1;
    return 1;
}

SoundDevice* openMixingDevice(int32_t) {
    return &gMixingDevice;
}

TEST_F(LayerLinksTest, TheToolkitsSoundPreviewPlaysThroughTheSoundEngine) {
    const SoundDeviceProvider provider = {oneDevice, openMixingDevice};
    setSoundLogSink([](const char*) {});
    setSoundMute(0);
    closeSoundDevice();
    setSoundDeviceProvider(&provider);
    enableHwSoundMixing(0);
    initSound();
    ASSERT_EQ(openSoundDevice(), 1);
    ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
    SampleInfo s;
    std::snprintf(s.name, sizeof(s.name), "chirp");
    s.type = 1;
    s.bits = 16;
    s.channels = 1;
    s.rate = 22050;
    // At the output's own rate, 1000 samples outlast three polls of 256 (768) and end within the
    // fourth (1024).
    s.length = 1000;
    ASSERT_EQ(createUserSample(s), 1);
    int16_t* const data = reinterpret_cast<int16_t*>(lockSample("chirp", 0, 1000));
    ASSERT_NE(data, nullptr);
    // A constant non-zero level is enough, as the test only asks whether the mix was louder than
    // silence.
    std::fill(data, data + 1000, static_cast<int16_t>(8000));
    unlockSample("chirp");
    struct SCase {
        int32_t activeBefore;
        const char* lastCall;
    };
    // The preview must leave the output as it found it: if running, its last call is a start
    // without the background flag; if stopped, a stop.
    for (const SCase& c : {SCase{1, "start focused"}, SCase{0, "stop"}}) {
        if (c.activeBefore != 0) {
            ASSERT_EQ(startSoundOutput(), 1);
        } else {
            ASSERT_EQ(stopSoundOutput(), 1);
        }
        // Cleared after the output is put in its initial state, so the first logged call belongs
        // to the preview.
        gMixingDevice.calls.clear();
        gMixingDevice.loudest = 0;
        gEditorTools->previewSound("chirp");
        // Fatal on failure, because the checks below index into the log.
        ASSERT_GE(gMixingDevice.calls.size(), 3u) << "output active " << c.activeBefore;
        EXPECT_EQ(gMixingDevice.calls[0], "stop");
        EXPECT_EQ(gMixingDevice.calls[1], "start kept") << "the preview sounds in the background too";
        EXPECT_EQ(gMixingDevice.calls.back(), c.lastCall);
        EXPECT_GT(gMixingDevice.loudest, 0) << "the sound was mixed";
        EXPECT_EQ(getNumActiveSfx(), 0) << "the preview waited for its end";
        EXPECT_FALSE(getKeepSoundInBackground());
        EXPECT_EQ(isSoundActive(), c.activeBefore);
    }
    // The engine shuts down while the provider is still set; the global settings are then changed
    // back for tests that follow in the same process.
    shutdownSound();
    setSoundDeviceProvider(nullptr);
    enableHwSoundMixing(1);
    setSoundLogSink(nullptr);
}

}  // namespace
