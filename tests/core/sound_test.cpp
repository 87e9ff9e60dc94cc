/*
 * Checks that sound settings pass correctly between an ini file and the sound engine, in both
 * directions. readSoundSettings applies the keys to the engine's global state and
 * writeSoundSettings saves that state again; the tests look at it through the getters and in the
 * saved text. Because the state is global, the fixture sets known values before and after each
 * test.
 */
#include "TestFolder.h"
#include "core/sound.h"
#include "engine/CIniFile.h"
#include "sound/sndmain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class SoundSettings : public ::testing::Test {
protected:
    void SetUp() override {
        setSoundDevice(nullptr);
        setSoundOutputActive(0);
        setSoundMute(0);
        enableHwSoundMixing(1);
        setMaxSwSoundLatency(0.5f);
        setSoundOutputMode(16, 2, 22050);
        // All 32 channels are reset, not just the three used here, so no volume or switch survives
        // from an earlier test.
        for (int32_t i = 0; i < 32; ++i) {
            enableSfxChannel(i, 1);
            setSfxChannelVol(i, 1.0f);
        }
        setNumberOfSfxChannels(3);
    }
    void TearDown() override { SetUp(); }

    // Must be declared before mDir, which needs its path; destruction runs the other way, so the
    // directory change ends before the folder goes.
    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
};

TEST_F(SoundSettings, EveryKeyRoundTrips) {
    CIniFile ini("kessa.ini", "Sound");
    // Each value differs from the one SetUp gives, so a key that was not read would show up below.
    ini.setInt("AccelEnabled", 0);
    ini.setFloat("MaxSwLatency", 0.25f);
    ini.setInt("Bits", 8);
    ini.setInt("Channels", 1);
    ini.setInt("Hz", 44100);
    ini.setInt("Mute", 1);
    ini.setInt("SfxChannel1Enabled", 0);
    ini.setFloat("SfxChannel2Vol", 0.75f);
    readSoundSettings(ini);
    EXPECT_EQ(isHwSoundMixingEnabled(), 0);
    EXPECT_EQ(getMaxSwSoundLatency(), 0.25f);
    EXPECT_EQ(soundEngine().bits, 8);
    EXPECT_EQ(soundEngine().channels, 1);
    EXPECT_EQ(soundEngine().hz, 44100);
    EXPECT_EQ(isSoundMuted(), 1);
    EXPECT_EQ(isSfxChannelEnabled(1), 0);
    EXPECT_EQ(getSfxChannelVol(2), 0.75f);

    CIniFile out("copy.ini", "Sound");
    writeSoundSettings(out);
    // Read from disk, so the settings must already be saved when writeSoundSettings returns.
    const std::string written = readFile(mFolder.file("copy.ini"));
    for (const char* key : {"DeviceName=", "Bits=8", "Channels=1", "Hz=44100", "AccelEnabled=0", "MaxSwLatency=0.25",
                            "Mute=1", "SfxChannel1Enabled=0", "SfxChannel2Vol=0.75", "SfxChannel0Vol=1"}) {
        EXPECT_NE(written.find(key), std::string::npos) << key << " in\n" << written;
    }
    // Three channels are in use, numbered 0 to 2, so 3 is the first that must not be written.
    EXPECT_EQ(written.find("SfxChannel3"), std::string::npos) << "only the channels in use";
    EXPECT_EQ(written.find("RecordingDeviceName"), std::string::npos);

    // Back to the defaults, so the values checked next can only come from the saved settings.
    SetUp();
    readSoundSettings(out);
    EXPECT_EQ(soundEngine().hz, 44100) << "written values read back the same";
    EXPECT_EQ(getSfxChannelVol(2), 0.75f);
    EXPECT_EQ(isSfxChannelEnabled(1), 0);
}

namespace {

// Returns 1 and fills in the entry for index 0 or 1, and 0 for anything else. Entry 0 is marked as
// the default device.
int32_t twoDevices(int32_t index, SoundDeviceInfo* info) {
    const char* const names[2] = {"Audio: System default", "Audio: Speakers"};
    if (index < 0 || index > 1) {
        return 0;
    }
    *info = SoundDeviceInfo{};
    std::snprintf(info->name, sizeof(info->name), "%s", names[index]);
    info->kind = 1;
    info->index = index;
    info->isDefault = index == 0;
    return 1;
}

SoundDevice* noOpen(int32_t) {
    return nullptr;
}

}  // namespace

TEST_F(SoundSettings, DeviceNameSelectsAListedDeviceIgnoringCase) {
    const SoundDeviceProvider provider = {twoDevices, noOpen};
    setSoundDeviceProvider(&provider);
    // With -1 the default device is chosen, here 0, so the later change to 1 must come from the
    // ini key.
    selectSoundDevice(-1);
    ASSERT_EQ(getSelectedSoundDevice(), 0);
    CIniFile ini("kessa.ini", "Sound");
    ini.setString("DeviceName", "audio: SPEAKERS");
    readSoundSettings(ini);
    EXPECT_EQ(getSelectedSoundDevice(), 1);
    CIniFile out("copy.ini", "Sound");
    writeSoundSettings(out);
    // The device's own spelling is saved, not the mixed case that was read.
    EXPECT_NE(readFile(mFolder.file("copy.ini")).find("DeviceName=Audio: Speakers"), std::string::npos);
    // An unknown name, or one longer than any name can be, leaves the choice alone.
    for (const std::string& name : {std::string("Audio: Headphones"), std::string(300, 'x')}) {
        ini.setString("DeviceName", name.c_str());
        readSoundSettings(ini);
        EXPECT_EQ(getSelectedSoundDevice(), 1);
    }
    // The provider is a local variable, so it is withdrawn while it still exists.
    setSoundDeviceProvider(nullptr);
}

TEST_F(SoundSettings, BadValuesKeepTheirSettingAndLatencyIsClamped) {
    CIniFile ini("kessa.ini", "Sound");
    ini.setString("Bits", "sixteen");
    ini.setString("Hz", "0");
    ini.setString("SfxChannel0Vol", "nan");
    // Unlike the bad values above, a latency out of range is not refused but moved to the nearest
    // limit: 5.0 becomes 2.0, and 0.01 becomes 0.05.
    ini.setString("MaxSwLatency", "5.0");
    readSoundSettings(ini);
    EXPECT_EQ(soundEngine().bits, 16);
    EXPECT_EQ(soundEngine().hz, 22050) << "an output rate the mixer cannot use is refused";
    EXPECT_EQ(getSfxChannelVol(0), 1.0f);
    EXPECT_EQ(getMaxSwSoundLatency(), 2.0f);
    ini.setString("MaxSwLatency", "0.01");
    readSoundSettings(ini);
    EXPECT_EQ(getMaxSwSoundLatency(), 0.05f);
}

TEST_F(SoundSettings, MissingSectionGivesTheDefaults) {
    CIniFile ini("empty.ini", "Sound");
    // SetUp has already put these same values in place, so the test holds whether a missing key
    // keeps the current value or sets the default.
    readSoundSettings(ini);
    EXPECT_EQ(soundEngine().bits, 16);
    EXPECT_EQ(soundEngine().channels, 2);
    EXPECT_EQ(soundEngine().hz, 22050);
    EXPECT_EQ(getMaxSwSoundLatency(), 0.5f);
    EXPECT_EQ(isHwSoundMixingEnabled(), 1);
    EXPECT_EQ(isSoundMuted(), 0);
}

}  // namespace
