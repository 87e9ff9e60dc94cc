#include "core/game/layerLinks.h"

#include "TestFolder.h"
#include "core/game/game.h"
#include "core/game/podmain.h"
#include "engine/CPodFile.h"
#include "engine/podwriter.h"
#include "platform/ui.h"
#include "sound/sndmain.h"
#include "support/fatal.h"
#include "wincore/gameLink.h"
#include "wincore/savegame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string gDebugOutput;

class LayerLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        installLayerLinks();
        gDebugOutput.clear();
        plat::ui::setDebugSink([](const char* const text) { gDebugOutput += text; });
    }
    void TearDown() override { plat::ui::setDebugSink(nullptr); }

    CGame saved = *gGame;
};

TEST_F(LayerLinksTest, TheShellReadsTheGameObject) {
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
    folder.write("linked.pod", buildPodArchive(options, {{"a.txt", "first"}}));
    CPodFile::verifyFile("linked.pod");
    EXPECT_NE(gDebugOutput.find("Status: Verifying CRC for "), std::string::npos) << gDebugOutput;
}

// Says on the error output when the engine closes it.
class CClosingSoundDevice : public SoundDevice {
public:
    int32_t close() override {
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

}  // namespace
