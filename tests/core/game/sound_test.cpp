// The game's sound settings, devices and the sound strings chosen by name.
#include "TestFolder.h"
#include "TestSounds.h"
#include "core/game/sound.h"
#include "engine/CIniFile.h"
#include "sound/sndmain.h"
#include "sound/sndrecord.h"
#include "support/random.h"
#include "tools/sound/CSoundWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives the sound settings, the device choice and the parser of sound strings through the real
// engine, whose state is global. Two fixtures therefore bring that state back to a known point
// around their tests: SoundSettings resets the settings and removes device providers, while
// SoundStrings switches output on without a device and fills a temporary folder with samples.
// Settings travel through ini files and are read back with getters or as file text. Strings go to
// gSound, and the handles it returns lead to the sample and options chosen, while a log sink
// collects the messages. Fake providers are installed before the call that needs them and removed
// before they go out of scope.
STableRow tableRow(const std::string& name) {
    STableRow row;
    row.name = name;
    row.length = 11025;
    return row;
}

class SoundSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's sound object as at program start: a level's ambient loop leaves its volume.
        gSound = CSound();
        setSoundDevice(nullptr);
        setSoundOutputActive(0);
        setSoundMute(0);
        enableHwSoundMixing(1);
        setMaxSwSoundLatency(0.5f);
        // This mode is also what the tests expect to find again when an ini value is missing or
        // refused.
        setSoundOutputMode(16, 2, 22050);
        // Covers channels beyond the three in use, because gSound.init() also changes channels 3
        // and 4.
        for (int32_t i = 0; i < 32; ++i) {
            enableSfxChannel(i, 1);
            setSfxChannelVol(i, 1.0f);
        }
        // With three channels in use, writeSoundSettings is expected to write SfxChannel0 to
        // SfxChannel2 and nothing for channel 3.
        setNumberOfSfxChannels(3);
        // The device is closed while the provider it came from is still installed; only then is
        // the provider removed.
        closeRecordingDevice();
        setRecordingDeviceProvider(nullptr);
    }
    // The settings are global, so the same reset runs afterwards to keep a test's changes from
    // reaching the next one.
    void TearDown() override { SetUp(); }

    TestFolder mFolder;
    // Must stay below mFolder: its initializer reads the folder's path, and reverse destruction
    // ends it before the folder goes.
    ScopedCurrentDir mDir{mFolder.path()};
};

// Each value differs from the one SetUp left, so a key that is ignored shows up. 0.25 and 0.75 are
// exact in binary, which allows the floats to be compared with EXPECT_EQ.
TEST_F(SoundSettings, EveryKeyRoundTrips) {
    CIniFile ini("kessa.ini", "Sound");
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
    const std::string written = readFile(mFolder.file("copy.ini"));
    // Plain substring search. SfxChannel0Vol was not in the input, so finding it shows that
    // untouched channels in use are written too.
    for (const char* key : {"DeviceName=", "Bits=8", "Channels=1", "Hz=44100", "AccelEnabled=0", "MaxSwLatency=0.25",
                            "Mute=1", "SfxChannel1Enabled=0", "SfxChannel2Vol=0.75", "SfxChannel0Vol=1"}) {
        EXPECT_NE(written.find(key), std::string::npos) << key << " in\n" << written;
    }
    EXPECT_EQ(written.find("SfxChannel3"), std::string::npos) << "only the channels in use";
    // "RecordingDeviceName=" contains "DeviceName=", so its absence also proves that the search
    // above found the playback key itself.
    EXPECT_EQ(written.find("RecordingDeviceName"), std::string::npos);

    // Back to the defaults first, so that 44100, 0.75 and the disabled channel can only come from
    // the written settings.
    SetUp();
    readSoundSettings(out);
    EXPECT_EQ(soundEngine().hz, 44100) << "written values read back the same";
    EXPECT_EQ(getSfxChannelVol(2), 0.75f);
    EXPECT_EQ(isSfxChannelEnabled(1), 0);
}

namespace {

// Lists indices 0 and 1 and returns 0 for others, which tells the caller that there is no such
// device.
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

// Choosing a device by name needs only the list, so opening yields nothing.
SoundDevice* noOpen(int32_t) {
    return nullptr;
}

}  // namespace

TEST_F(SoundSettings, DeviceNameSelectsAListedDeviceIgnoringCase) {
    const SoundDeviceProvider provider = {twoDevices, noOpen};
    setSoundDeviceProvider(&provider);
    // No particular device is asked for; the expected result is index 0, the one twoDevices marks
    // as default.
    selectSoundDevice(-1);
    ASSERT_EQ(getSelectedSoundDevice(), 0);
    CIniFile ini("kessa.ini", "Sound");
    ini.setString("DeviceName", "audio: SPEAKERS");
    readSoundSettings(ini);
    EXPECT_EQ(getSelectedSoundDevice(), 1);
    CIniFile out("copy.ini", "Sound");
    writeSoundSettings(out);
    // The name is written as the provider spells it, not in the mixed case the ini supplied.
    EXPECT_NE(readFile(mFolder.file("copy.ini")).find("DeviceName=Audio: Speakers"), std::string::npos);
    // An unknown name, or one longer than any name can be, leaves the choice alone.
    for (const std::string& name : {std::string("Audio: Headphones"), std::string(300, 'x')}) {
        ini.setString("DeviceName", name.c_str());
        readSoundSettings(ini);
        // Still 1 rather than the default 0: a failed lookup must not fall back to the default
        // device.
        EXPECT_EQ(getSelectedSoundDevice(), 1);
    }
    setSoundDeviceProvider(nullptr);
}

namespace {

// Two listed microphones; the open one logs its close.
std::vector<std::string> gRecordingCalls;

// Only close, start and stop are logged. setFormat and read stay silent, so the test can compare
// the whole log with an exact sequence.
class CLoggedRecordingDevice : public RecordingDevice {
public:
    int32_t close() override { return log("close"); }
    int32_t start() override { return log("start"); }
    int32_t stop() override { return log("stop"); }
    int32_t setFormat(int32_t, int32_t, int32_t, int32_t) override { return 1; }
    int32_t read(int32_t, int32_t) override { return 0; }

private:
    // Returns 1 so that each override can record its call and report its result in one expression.
    static int32_t log(const char* call) {
        gRecordingCalls.emplace_back(call);
        return 1;
    }
};

CLoggedRecordingDevice gMicrophone;

int32_t twoMicrophones(const int32_t index, RecordingDeviceInfo* const info) {
    const char* const names[2] = {"Microphone", "Line In"};
    if (index < 0 || index > 1) {
        return 0;
    }
    *info = RecordingDeviceInfo{};
    info->kind = 1;
    std::snprintf(info->name, sizeof(info->name), "%s", names[index]);
    return 1;
}

// The same object serves every index. It is a global, so closing it must not free it.
RecordingDevice* openMicrophone(int32_t) {
    return &gMicrophone;
}

}  // namespace

TEST_F(SoundSettings, RecordingDeviceNameClosesTheOpenDeviceAndSelectsByName) {
    const RecordingDeviceProvider provider = {twoMicrophones, openMicrophone};
    setRecordingDeviceProvider(&provider);
    ASSERT_EQ(openRecordingDevice(), 1);
    ASSERT_EQ(getSelectedRecordingDevice(), 0);
    // Drops what opening the device logged; from here on the log holds only what reading the
    // settings causes.
    gRecordingCalls.clear();
    CIniFile ini("kessa.ini", "Sound");
    ini.setString("RecordingDeviceName", "LINE in");
    readSoundSettings(ini);
    EXPECT_EQ(isRecordingDeviceOpen(), 0);
    // The order matters: the device is stopped before it is closed.
    EXPECT_EQ(gRecordingCalls, (std::vector<std::string>{"stop", "close"}));
    EXPECT_EQ(getSelectedRecordingDevice(), 1);
    // An unknown name leaves the choice alone; the name is never written back.
    ini.setString("RecordingDeviceName", "Headset");
    readSoundSettings(ini);
    EXPECT_EQ(getSelectedRecordingDevice(), 1);
    CIniFile out("copy.ini", "Sound");
    writeSoundSettings(out);
    EXPECT_EQ(readFile(mFolder.file("copy.ini")).find("RecordingDeviceName"), std::string::npos);
    setRecordingDeviceProvider(nullptr);
    EXPECT_EQ(getNumRecordingDevices(), 0);
}

// Text that is no number, a rate of 0 and a "nan" volume leave the old values of 16, 22050 and
// 1.0. Latency is instead pulled into 0.05 to 2.0, so 5.0 becomes 2.0 and 0.01 becomes 0.05.
TEST_F(SoundSettings, BadValuesKeepTheirSettingAndLatencyIsClamped) {
    CIniFile ini("kessa.ini", "Sound");
    ini.setString("Bits", "sixteen");
    ini.setString("Hz", "0");
    ini.setString("SfxChannel0Vol", "nan");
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

// The expected values are the ones SetUp put in place; reading an ini without any keys must leave
// them there.
TEST_F(SoundSettings, MissingSectionGivesTheDefaults) {
    CIniFile ini("empty.ini", "Sound");
    readSoundSettings(ini);
    EXPECT_EQ(soundEngine().bits, 16);
    EXPECT_EQ(soundEngine().channels, 2);
    EXPECT_EQ(soundEngine().hz, 22050);
    EXPECT_EQ(getMaxSwSoundLatency(), 0.5f);
    EXPECT_EQ(isHwSoundMixingEnabled(), 1);
    EXPECT_EQ(isSoundMuted(), 0);
}

}  // namespace

namespace {

using ::testing::HasSubstr;

std::string gSoundLog;

// Appends, so several messages from one call add up in order. Tests clear gSoundLog just before
// the step whose messages they compare.
void collectSoundLog(const char* text) {
    gSoundLog += text;
}

// A sample table from the writer, each name also a user sample so that the strings really play.
class SoundStrings : public ::testing::Test {
protected:
    void SetUp() override {
        gSoundLog.clear();
        setSoundLogSink(collectSoundLog);
        setSoundDevice(nullptr);
        setSoundMute(0);
        setSoundOutputActive(0);
        ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
        setSoundOutputActive(1);
        resetSampleCache();
        clearSampleTables();
        setSampleMemoryBudget(0x800000, 0x800000);
        // The names are near misses of one another: explode12 is one character too long for
        // "explode?", and hit8 differs in digit count from hit10 and hit11.
        std::vector<std::string> names = {"boom",    "explode1", "explode2", "explodeX", "explode12", "hit8",
                                          "hit10",   "hit11",    "rocket1",  "step1-a",  "step3-b",   "vox2-a"};
        // crowd00 to crowd44 make 45 names, five more than the 40 matches a search keeps.
        for (int32_t i = 0; i < 45; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "crowd%02d", i);
            names.emplace_back(name);
        }
        ASSERT_TRUE(writePlayableSamples(mFolder, names));
        loadSampleTable("samplelist.txt");
        ASSERT_EQ(getSampleTableCount(), static_cast<int32_t>(names.size()));
    }
    void TearDown() override {
        // Sounds are ended before the cache and tables they play from are emptied.
        killAllSfx();
        resetSampleCache();
        clearSampleTables();
        setSoundOutputActive(0);
        setSoundMute(0);
        // Options set for the next sound are global; clearing them keeps an aborted test from
        // colouring the next one's first sound.
        resetNextSfxOptions();
        assignNextSfxFlags(0);
        setSoundLogSink(nullptr);
    }

    // The sample name and options of a playing sound.
    static std::string sampleOf(const int32_t handle) {
        SampleInfo info;
        return getSfxSampleInfo(static_cast<uint32_t>(handle), &info) != 0 ? std::string(info.name) : std::string();
    }
    // The result of getSfxOptions is not checked, so callers first assert that the handle is not
    // 0.
    static SfxOptions optionsOf(const int32_t handle) {
        SfxOptions options;
        getSfxOptions(static_cast<uint32_t>(handle), &options);
        return options;
    }

    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
};

TEST_F(SoundStrings, StringsChooseAmongTheirMatchesWithTheirFactors) {
    struct SCase {
        const char* sound;
        std::set<std::string> samples;
        float volume;
        float frequency;
    };
    const SCase cases[] = {
        {"explode?.wav @ 6.0", {"explode1", "explode2", "explodeX"}, 6.0f, 1.0f},
        {"explode??", {"explode12"}, 1.0f, 1.0f},
        {"rocket[1,3]", {"rocket1"}, 1.0f, 1.0f},
        {"hit[8,12]", {"hit10", "hit11"}, 1.0f, 1.0f},
        {"step!-?", {"step1-a"}, 1.0f, 1.0f},
        {"vox!-a", {"vox2-a"}, 1.0f, 1.0f},
        {"BOOM.wav\t@0", {"boom"}, 0.0f, 1.0f},
        {"sound\\boom * 2 @.5", {"boom"}, 0.5f, 2.0f},
        {"boom*0.25@1.5*4", {"boom"}, 1.5f, 4.0f},
        {"crowd??", {}, 1.0f, 1.0f},
    };
    for (const SCase& c : cases) {
        std::set<std::string> seen;
        // Sixty plays make a missed match very unlikely: for three equally likely names the chance
        // is about 3 * (2/3)^60, below one in ten billion.
        for (int32_t i = 0; i < 60; ++i) {
            const int32_t handle = gSound.playString(nullptr, c.sound, 0, 0, 0, nullptr, SFX_NON_SPATIALIZED);
            ASSERT_NE(handle, 0) << c.sound << "\n" << gSoundLog;
            seen.insert(sampleOf(handle));
            EXPECT_EQ(optionsOf(handle).vol, c.volume) << c.sound;
            EXPECT_EQ(optionsOf(handle).freq, c.frequency) << c.sound;
            // Stopped at once so that voices do not pile up over the hundreds of plays.
            gSound.stop(handle);
        }
        if (!c.samples.empty()) {
            EXPECT_EQ(seen, c.samples) << c.sound << ": every match and only the matches, uniformly";
        }
    }
    // Playing a string must leave no pushed options behind, or they would apply to later sounds.
    EXPECT_EQ(nextSfxOptionsDepth(), 0);
    // The variant digits go 0, 0, 1: the two failed tries each warn.
    gSoundLog.clear();
    ASSERT_NE(gSound.playString(nullptr, "step!-?", 0, 0, 0, nullptr, 1), 0);
    // Two warnings and no more show that the search ended at digit 1, where step1-a matches;
    // step3-b is not reached.
    EXPECT_EQ(gSoundLog, "SOUND: **WARNING** No sound files found matching 'step0-?.wav'\n"
                         "SOUND: **WARNING** No sound files found matching 'step0-?.wav'\n");
}

TEST_F(SoundStrings, MatchesStopAtFortyInTableOrder) {
    gSound.findMatches("crowd??");
    ASSERT_EQ(gSound.matchCount, 40);
    EXPECT_STREQ(gSound.matches[0], "crowd00");
    EXPECT_STREQ(gSound.matches[39], "crowd39");
    gSound.findMatches("sound/Explode*.wav");
    ASSERT_EQ(gSound.matchCount, 4) << "'*' matches any run in a search; directory and extension are ignored";
    EXPECT_STREQ(gSound.matches[0], "explode1");
    // '?' stands for exactly one character, so hit10 and hit11 stay out.
    gSound.findMatches("hit?");
    ASSERT_EQ(gSound.matchCount, 1);
    EXPECT_STREQ(gSound.matches[0], "hit8");
    gSound.findMatches("zzz");
    EXPECT_EQ(gSound.matchCount, 0);
    // The choice draws on the program's one generator, which earlier tests leave anywhere.
    seedRandom(1);
    std::set<std::string> chosen;
    // Even 400 fair draws would miss at least one of 40 names in roughly 0.16% of runs, 40 *
    // (39/40)^400. The fixed seed makes the outcome the same each time.
    for (int32_t i = 0; i < 400; ++i) {
        const int32_t handle = gSound.play(nullptr, "crowd??");
        chosen.insert(sampleOf(handle));
        gSound.stop(handle);
    }
    EXPECT_EQ(chosen.size(), 40u);
    EXPECT_EQ(chosen.count("crowd40"), 0u) << "names past the cap never play";
}

TEST_F(SoundStrings, StringsThatPlayNothingReturnZero) {
    struct SCase {
        const char* sound;
        const char* log;
    };
    const std::string longName(150, 'b');
    // 208 characters, longer than the refused 150-character name, yet it must play: the limit
    // applies to the name, not to the whole string.
    const std::string longFactor = "boom @ 1" + std::string(200, ' ');
    // Null and empty strings are silent. "nothing @" only warns although "boom @" is fatal, so
    // factors are judged after a match is found. The byte 0xE9 is negative where char is signed
    // and must pass through the search like other characters.
    const SCase cases[] = {
        {nullptr, ""},
        {"", ""},
        {"?oom", "SOUND: **ERROR** Can't start a wav string with a wildcard: '?oom'\n"
                 "SOUND: **WARNING** No sound files found matching '?oom.wav'\n"},
        {"nothing @", "SOUND: **WARNING** No sound files found matching 'nothing.wav'\n"},
        {"nothing * 0 x", "SOUND: **WARNING** No sound files found matching 'nothing.wav'\n"},
        {longName.c_str(), "SOUND: **WARNING** Sound name too long"},
        {"\xE9xplode?", "SOUND: **WARNING** No sound files found matching '\xE9xplode?.wav'\n"},
    };
    for (const SCase& c : cases) {
        gSoundLog.clear();
        EXPECT_EQ(gSound.playString(nullptr, c.sound, 0, 0, 0, nullptr, 0), 0) << (c.sound ? c.sound : "null");
        EXPECT_THAT(gSoundLog, ::testing::StartsWith(c.log)) << (c.sound ? c.sound : "null");
        // Every log starts with an empty prefix, so the silent cases need this exact comparison.
        if (c.log[0] == '\0') {
            EXPECT_EQ(gSoundLog, "");
        }
    }
    EXPECT_NE(gSound.playString(nullptr, longFactor.c_str(), 0, 0, 0, nullptr, 0), 0) << "blanks after a name";
    setSoundMute(1);
    // Parsing "boom @" would end the program, so a plain 0 proves that the mute check comes first.
    EXPECT_EQ(gSound.playString(nullptr, "boom @", 0, 0, 0, nullptr, 0), 0) << "muted: not even parsed";
    EXPECT_EQ(gSound.play(nullptr, "boom"), 0);
}

TEST_F(SoundStrings, MalformedStringsAreFatal) {
    // Volume 0 is valid but frequency 0 is not, and text after a factor is refused. "nothing[2,1]"
    // is fatal although no such sample exists, so a range is checked before the search.
    for (const char* sound : {"boom @", "boom@-1", "boom * 0", "boom *-2", "boom x", "boom @1 ,", "boom @nan",
                              "x[3,1]", "boom[1]", "boom[1,2", "nothing[2,1]"}) {
        // The exit happens in a child process, so the loop continues and the fixture's state here
        // is untouched.
        EXPECT_EXIT(gSound.playString(nullptr, sound, 0, 0, 0, nullptr, 0), ::testing::ExitedWithCode(1),
                    HasSubstr(std::string("Invalid sfx string: ") + sound))
            << sound;
    }
}

TEST_F(SoundStrings, PlayFamilySetsPositionOwnerFlagsAndDelay) {
    int owner = 0;
    const CVector at{1.0f, 2.0f, 3.0f};
    const int32_t fixed = gSound.playAt(&owner, "boom", at);
    // The attached forms keep a pointer to the caller's vector, seen below as posPtr == &at.x,
    // while playAt copies the coordinates into pos.
    const int32_t attached = gSound.playAttached(&owner, "boom", &at);
    const int32_t plain = gSound.play(&owner, "boom");
    const int32_t delayed = gSound.playDelayed(&owner, "boom", 0.5f);
    const int32_t atDelayed = gSound.playAtDelayed(&owner, "boom", at, 0.25f);
    const int32_t attachedDelayed = gSound.playAttachedDelayed(&owner, "boom", &at, 0.75f);
    struct SCase {
        int32_t handle;
        uint32_t flags;
        const void* posPtr;
        float delay;
    };
    const SCase cases[] = {
        {fixed, 0, nullptr, 0.0f},          {attached, 0, &at.x, 0.0f},      {plain, SFX_NON_SPATIALIZED, nullptr, 0.0f},
        {delayed, SFX_NON_SPATIALIZED, nullptr, 0.5f}, {atDelayed, 0, nullptr, 0.25f}, {attachedDelayed, 0, &at.x, 0.75f},
    };
    for (const SCase& c : cases) {
        ASSERT_NE(c.handle, 0);
        const SfxOptions options = optionsOf(c.handle);
        EXPECT_EQ(options.userData[0], &owner);
        // Masked, so other flag bits do not affect the comparison.
        EXPECT_EQ(options.flags & SFX_NON_SPATIALIZED, c.flags);
        EXPECT_EQ(options.posPtr, c.posPtr);
        if (c.delay > 0.0f) {
            EXPECT_EQ(options.delay, c.delay);
        }
        // Selects the two sounds at a fixed position: spatialized, but without a pointer to
        // follow.
        if (c.posPtr == nullptr && c.flags == 0) {
            EXPECT_EQ(options.pos[0], 1.0f);
            EXPECT_EQ(options.pos[2], 3.0f);
        }
        EXPECT_TRUE(gSound.isPlaying(c.handle));
    }
    EXPECT_EQ(nextSfxOptionsDepth(), 0);
    EXPECT_EQ(nextSfxOptions().delay, SfxOptions().delay) << "the delay does not leak into later sounds";
}

TEST_F(SoundStrings, StopOwnerSoundsStopsOnlyThatOwnersSounds) {
    int first = 0;
    int second = 0;
    const int32_t a1 = gSound.play(&first, "boom");
    const int32_t a2 = gSound.play(&first, "explode1");
    const int32_t b = gSound.play(&second, "boom");
    const int32_t menu = gSound.play(nullptr, "boom");
    int nobody = 0;
    // An owner without sounds stops nothing, so all four remain active.
    gSound.stopOwnerSounds(&nobody);
    EXPECT_EQ(getNumActiveSfx(), 4);
    gSound.stopOwnerSounds(&first);
    EXPECT_FALSE(gSound.isPlaying(a1));
    EXPECT_FALSE(gSound.isPlaying(a2));
    EXPECT_TRUE(gSound.isPlaying(b));
    EXPECT_TRUE(gSound.isPlaying(menu));
    // Null counts as an owner of its own: it stops the menu sound but not the one owned by second.
    gSound.stopOwnerSounds(nullptr);
    EXPECT_FALSE(gSound.isPlaying(menu));
    EXPECT_TRUE(gSound.isPlaying(b));
    // stopOwnerSounds must leave the sound lock released.
    EXPECT_FALSE(isSoundLocked());
    gSound.stop(b);
    EXPECT_FALSE(gSound.isPlaying(b));
}

TEST_F(SoundStrings, LengthPickAndCache) {
    // The volume factor is accepted and has no effect on the length.
    EXPECT_FLOAT_EQ(gSound.getSoundLength("boom @ 3"), 0.5f);
    EXPECT_EQ(gSound.getSoundLength("explode?"), -1.0f) << "no wildcard conversion";
    EXPECT_EQ(gSound.getSoundLength(std::string(300, 'b').c_str()), -1.0f);
    char name[64];
    gSound.pickSampleName(name, "hit1?");
    EXPECT_TRUE(std::string(name) == "hit10" || std::string(name) == "hit11") << name;
    gSoundLog.clear();
    gSound.pickSampleName(name, "zzz?");
    EXPECT_STREQ(name, "");
    // The buffer becomes an empty string, and the warning quotes the pattern as given, whereas
    // playString adds ".wav".
    EXPECT_EQ(gSoundLog, "SOUND: **WARNING** No sound files found matching 'zzz?'\n");
    gSoundLog.clear();
    gSound.cacheSamples("");
    gSound.cacheSamples("explode?");
    EXPECT_EQ(gSoundLog, "") << "resident samples are touched without loading";
    // 3*3 + 4*4 + 12*12 = 9 + 16 + 144 = 169; the value stays squared.
    EXPECT_EQ(gSound.distSqToListener(CVector{3.0f, -4.0f, 12.0f}), 169.0f) << "no view: the camera at the origin";
}

TEST_F(SoundStrings, AmbientAndMusicNamesAreBounded) {
    gSound.setMusic("music_daembeatv2.wav");
    // The ambient string is stored whole, wildcard and factor included.
    gSound.setAmbientSound("wind?.wav @ 0.5");
    const std::string tooLong(40, 'm');
    gSound.setMusic(tooLong.c_str());
    gSound.setAmbientSound(tooLong.c_str());
    EXPECT_STREQ(gSound.musicName, "music_daembeatv2.wav") << "a name that does not fit keeps the old one";
    EXPECT_STREQ(gSound.ambientString, "wind?.wav @ 0.5");
    EXPECT_THAT(gSoundLog, HasSubstr("name too long"));
    // The longest name that fits: 39 characters are kept, while the 40 above were refused.
    gSound.setMusic(std::string(39, 'm').c_str());
    EXPECT_EQ(std::string(gSound.musicName), std::string(39, 'm'));
    gSound.setMusic("");
    gSound.setAmbientSound("");
    EXPECT_STREQ(gSound.musicName, "");
}

}  // namespace

namespace {

// A device with hardware voices that only counts its opens and closes.
class CVoiceDevice : public SoundDevice {
public:
    // Static, so the test can reset and read the counts without holding the device.
    static int32_t opens;
    static int32_t closes;
    int32_t close() override {
        ++closes;
        return 1;
    }
    int32_t start() override { return 1; }
    int32_t stop() override { return 1; }
    int32_t setOutputMode(int32_t, int32_t, int32_t, int32_t* block) override {
        *block = 0;
        return 1;
    }
    int32_t update() override { return 1; }
    int32_t getHwMixingLevel() override { return 1; }
};
int32_t CVoiceDevice::opens = 0;
int32_t CVoiceDevice::closes = 0;

int32_t voiceDeviceInfo(const int32_t index, SoundDeviceInfo* info) {
    if (index != 0) {
        return 0;
    }
    *info = SoundDeviceInfo{};
    std::snprintf(info->name, sizeof(info->name), "Voices");
    info->kind = 1;
    info->hwMixingLevel = 1;
    info->isDefault = 1;
    return 1;
}

// One static device serves every open, so a reopen is visible only in the counters.
SoundDevice* openVoiceDevice(int32_t) {
    static CVoiceDevice device;
    ++CVoiceDevice::opens;
    return &device;
}

// Lists no device at all. Paired with openVoiceDevice, it lets the count of 0 opens prove that
// none was attempted.
int32_t noDeviceInfo(int32_t, SoundDeviceInfo*) {
    return 0;
}

}  // namespace

TEST_F(SoundSettings, InitSetsUpChannelsTablesDeviceAndVolumes) {
    mFolder.write("sound/samplelist.txt", makeSampleTable({tableRow("boom")}));
    mFolder.write("sound/voxsamplelist.txt", makeSampleTable({tableRow("vox1")}));
    struct SCase {
        SoundDeviceProvider provider;
        int32_t opens;
        int32_t hz;
    };
    const SCase cases[] = {
        {{voiceDeviceInfo, openVoiceDevice}, 2, 44100},
        {{noDeviceInfo, openVoiceDevice}, 0, 22050},
    };
    for (const SCase& c : cases) {
        SetUp();
        CVoiceDevice::opens = 0;
        CVoiceDevice::closes = 0;
        setSoundDeviceProvider(&c.provider);
        // These three values are deliberately unlike what init() must set. With mixing off, the
        // first open has no hardware voices, which forces the close and second open counted below.
        enableHwSoundMixing(0);
        enableSfxChannel(0, 0);
        setSfxChannelVol(2, 0.1f);
        gSound.init();
        EXPECT_EQ(CVoiceDevice::opens, c.opens) << "reopened once to switch hardware mixing on";
        // One close for two opens, none for none: 2 / 2 = 1 and 0 / 2 = 0.
        EXPECT_EQ(CVoiceDevice::closes, c.opens / 2);
        EXPECT_EQ(isHwSoundMixingEnabled(), c.opens > 0 ? 1 : 0);
        EXPECT_EQ(soundEngine().hz, c.hz);
        EXPECT_EQ(soundEngine().bits, 16);
        EXPECT_EQ(soundEngine().channels, 2);
        EXPECT_EQ(gSound.sampleMemoryKB, 8192);
        EXPECT_EQ(getNumberOfSfxChannels(), 3);
        EXPECT_EQ(getSampleTableCount(), 2);
        EXPECT_EQ(isSfxChannelEnabled(0), 1) << "every run starts with the front end's channels";
        EXPECT_FLOAT_EQ(getSfxChannelVol(0), 0.5f * 0.67f);
        EXPECT_FLOAT_EQ(getSfxChannelVol(1), 0.3f * 0.67f);
        // 0.5 * 0.67 * 7 = 2.345, so a channel volume above 1 must be kept and not clamped.
        EXPECT_FLOAT_EQ(getSfxChannelVol(2), 0.5f * 0.67f * 7.0f);
        // Channels 3 and 4 are set up as well, although the channel count stays at 3.
        EXPECT_EQ(isSfxChannelEnabled(3), 1);
        EXPECT_EQ(getSfxChannelVol(3), 0.0f) << "silent until the ambient loop starts";
        EXPECT_FLOAT_EQ(getSfxChannelVol(4), 0.5f * 0.67f);
        // Reopened with software mixing: the reset switches it back on through a reopen.
        closeSoundDevice();
        enableHwSoundMixing(0);
        openSoundDevice();
        setSoundOutputMode(16, 2, 22050);
        gSound.resetOutputMode();
        EXPECT_EQ(isHwSoundMixingEnabled(), c.opens > 0 ? 1 : 0) << "only a device with voices switches";
        EXPECT_EQ(soundEngine().hz, c.hz);
        // Shutdown runs while the provider is still installed, and it must also empty the sample
        // tables so that the next case counts from zero.
        gSound.shutdown();
        EXPECT_EQ(getSampleTableCount(), 0);
        setSoundDeviceProvider(nullptr);
    }
}
