// The game's music, ambient loops, pausing, the listener and the reverb presets.
#include "tests/core/world/LevelFixture.h"
#include "TestFolder.h"
#include "TestSounds.h"
#include "core/actors/event.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "sound/sndmain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// The tests count this text in the log to learn how many times update() restarted the level music.
// It must match the logged line character for character, line break included, or the checks for
// zero restarts would pass for the wrong reason.
const char* const kRestartNotice = "SOUND: Just letting you know here that I had to restart the level music...\n";

std::string gLog;

// Appends, so gLog holds all text since the last clear. A test that counts notices clears it just
// before the part it measures.
void collectLog(const char* text) {
    gLog += text;
}

// Counts matches that do not overlap, since the search goes on behind each match: "aa" is found
// twice in "aaaa". The part must not be empty, as the search position would then never advance.
int32_t countOf(const std::string& text, const std::string& part) {
    int32_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// The engine in a known state: every channel enabled at full volume, no listener movement, a
// fresh front end and the main view's camera at the origin.
void resetSoundState() {
    // The device goes first: tests install recording devices that are locals or fixture members,
    // and the engine must not keep a pointer to one that is about to be destroyed.
    setSoundDevice(nullptr);
    setSoundOutputActive(0);
    setSoundMute(0);
    killAllSfx();
    resetSampleCache();
    clearSampleTables();
    setSampleMemoryBudget(0x800000, 0x800000);
    // A pause disables channels 0, 2 and 3, and several tests change volumes, so the channels are
    // put back here lest one test's settings reach the next.
    for (int32_t i = 0; i < 32; ++i) {
        enableSfxChannel(i, 1);
        setSfxChannelVol(i, 1.0f);
    }
    resetNextSfxOptions();
    assignNextSfxFlags(0);
    // Replacing the whole object drops the music and ambient names, their handles and the fade in
    // one step. The old handles are lost with it, which is why killAllSfx() has to come earlier.
    gSound = CSound();
    gCameraViews[0] = SGameCameraView();
    gEventList->clearMissionState();
    gGame->frameStep = 1.0f / 30.0f;
}

// EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function that returns
// void. A handle that no longer plays is thus reported as a failure, but the caller goes on with
// options that were not filled in.
SfxOptions optionsOf(const int32_t handle) {
    SfxOptions options;
    EXPECT_NE(getSfxOptions(static_cast<uint32_t>(handle), &options), 0) << "handle " << handle << " plays";
    return options;
}

// A handle the engine does not know gives an empty name instead of a test failure, so a comparison
// with the expected sample fails at the caller, where the context is clear.
std::string sampleOf(const int32_t handle) {
    SampleInfo info;
    return getSfxSampleInfo(static_cast<uint32_t>(handle), &info) != 0 ? std::string(info.name) : std::string();
}

bool playing(const int32_t handle) {
    return isSfxPlaying(static_cast<uint32_t>(handle)) != 0;
}

// Both amb-wind names fit the pattern "amb-wind?", and the size of this list, eight, is what the
// tests expect as the sample table's count. A new name must therefore not start with "amb-wind"
// unless the pattern may pick it too.
const std::vector<std::string> kSamples = {"amb-wind1",       "amb-wind2", "boom",  "music_daembeatv2",
                                           "music_splash-44", "speech1",   "theme", "tune"};

// Running output without a device: sounds start and stop in the engine's slots.
class SoundMusic : public ::testing::Test {
protected:
    // The log sink is installed before the reset so that messages from the set-up are kept too.
    // The samples must be on disk before the table is loaded by its bare file name, which is
    // looked up in the test folder that mDir has made current.
    void SetUp() override {
        gLog.clear();
        setSoundLogSink(collectLog);
        resetSoundState();
        ASSERT_TRUE(writePlayableSamples(mFolder, kSamples));
        loadSampleTable("samplelist.txt");
        ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
        setSoundOutputActive(1);
        // Channel 0 is the base for the derived volumes: after an update the tests expect 0.4 on
        // channel 4, 0.4 * 7 = 2.8 on channel 2 and 0.4 times the fade's volume on channel 3.
        setSfxChannelVol(0, 0.4f);
    }
    void TearDown() override {
        resetSoundState();
        setSoundLogSink(nullptr);
    }

    // A sound of the string on a channel.
    static int32_t playOn(const int32_t channel, const char* sound) {
        // The push and pop confine the channel choice to this one sound. Without them it could
        // leak into the next play call of a test.
        pushSfxOptions();
        setNextSfxChannel(channel);
        const int32_t handle = gSound.play(nullptr, sound);
        popSfxOptions();
        return handle;
    }

    TestFolder mFolder;
    // Declared after mFolder because members are built in order of declaration and this one needs
    // the folder's path. It is also destroyed first, while the folder still exists.
    ScopedCurrentDir mDir{mFolder.path()};
};

TEST_F(SoundMusic, HeadlessStartUpAndLevelStartPlayMusicAndAmbientLoop) {
    // Undoes the running output that SetUp() prepared, so that init() has to open the device and
    // load the tables by itself. The samples are written again together with a voice list of one
    // entry.
    resetSoundState();
    setSoundDeviceProvider(nullptr);
    ASSERT_TRUE(writePlayableSamples(mFolder, kSamples));
    ASSERT_TRUE(writePlayableSamples(mFolder, {"vox1-a"}, "voxsamplelist.txt"));
    gSound.init();
    ASSERT_EQ(isSoundDeviceOpen(), 1) << "the dummy audio device opens\n" << gLog;
    // Eight entries from the sample list and one from the voice list make 9, so the count shows
    // that init() read both.
    EXPECT_EQ(getSampleTableCount(), static_cast<int32_t>(kSamples.size()) + 1);
    EXPECT_FLOAT_EQ(getSfxChannelVol(0), 0.5f * 0.67f);
    EXPECT_EQ(isSoundActive(), 0);

    // The name differs from the sample music_daembeatv2 in case and carries an extension, and the
    // music still has to play after the level start, so neither may matter for the lookup.
    gSound.setMusic("MUSIC_daembeatv2.wav");
    gSound.setAmbientSound("amb-wind?");
    EXPECT_EQ(gSound.musicHandle, 0) << "stored until output runs";
    EXPECT_EQ(gSound.ambientHandle, 0) << "stored until game sound runs";

    gSound.startLevel(false);
    ASSERT_EQ(isSoundActive(), 1) << gLog;
    ASSERT_TRUE(playing(gSound.musicHandle)) << gLog;
    const SfxOptions music = optionsOf(gSound.musicHandle);
    EXPECT_EQ(music.channel, 1);
    EXPECT_EQ(music.vol, 2.0f) << "this tune always plays louder";
    EXPECT_NE(music.flags & SFX_NON_SPATIALIZED, 0u);
    ASSERT_TRUE(playing(gSound.ambientHandle)) << gLog;
    const SfxOptions ambient = optionsOf(gSound.ambientHandle);
    EXPECT_EQ(ambient.channel, 3);
    EXPECT_EQ(ambient.userData[0], gSet) << "the ambient loop belongs to the current set";
    EXPECT_NE(ambient.flags & SFX_NON_SPATIALIZED, 0u);
    // The question mark may pick either wind sample, so the test can check no more than the common
    // start of the name.
    EXPECT_THAT(sampleOf(gSound.ambientHandle), ::testing::StartsWith("amb-wind"));
    EXPECT_EQ(gSound.ambientOn, 1);
    EXPECT_EQ(gSound.ambientVolume, 1.0f);
    // The ambient volume is 1 at a level start, so channel 3 ends up exactly at channel 0's
    // volume.
    EXPECT_FLOAT_EQ(getSfxChannelVol(3), getSfxChannelVol(0));
    // A depth of 0 proves that each push of sound options during the start was matched by a pop.
    EXPECT_EQ(nextSfxOptionsDepth(), 0);

    gSound.shutdown();
    EXPECT_EQ(isSoundDeviceOpen(), 0);
}

TEST_F(SoundMusic, StartLevelPausedLeavesTheAmbientLoopOff) {
    gSound.setAmbientSound("amb-wind1");
    gSound.setMusic("theme");
    gSound.startLevel(true);
    EXPECT_TRUE(playing(gSound.musicHandle));
    EXPECT_EQ(gSound.ambientHandle, 0);
    // A paused start still starts the music but leaves the effects and ambient channels disabled,
    // the same state a pause leaves behind, so a later resume can treat both alike.
    EXPECT_EQ(isSfxChannelEnabled(0), 0);
    EXPECT_EQ(isSfxChannelEnabled(3), 0);
}

TEST_F(SoundMusic, PauseKeepsTheMusicAndResumeRestartsAmbientAndKeptSounds) {
    gSound.setMusic("theme");
    gSound.setAmbientSound("amb-wind1");
    gSound.startLevel(false);
    const int32_t music = gSound.musicHandle;
    const int32_t ambient = gSound.ambientHandle;
    ASSERT_TRUE(playing(music));
    ASSERT_TRUE(playing(ambient));
    // With the music on channel 1 and the ambient loop on channel 3, these three fill channels 0,
    // 2 and 4, so one pause shows what happens to each kind of sound.
    const int32_t effect = playOn(0, "boom");
    const int32_t speech = playOn(2, "speech1");
    const int32_t menu = playOn(4, "tune");
    // Registering the handle under a name in the event list is what makes the effect a kept sound.
    // The resume finds it there and stores the handle of the new sound under the same name.
    gEventList->setSfxHandle("hum", static_cast<uint32_t>(effect));

    gSound.setPaused(true);
    EXPECT_TRUE(playing(music)) << "the music goes on through a pause";
    EXPECT_EQ(gSound.musicHandle, music);
    EXPECT_FALSE(playing(effect));
    EXPECT_FALSE(playing(speech));
    EXPECT_FALSE(playing(ambient));
    EXPECT_TRUE(playing(menu)) << "the interface sounds are not paused";
    EXPECT_EQ(gSound.ambientOn, 0);
    EXPECT_EQ(isSfxChannelEnabled(0), 0);
    EXPECT_EQ(isSfxChannelEnabled(2), 0);
    EXPECT_EQ(isSfxChannelEnabled(3), 0);

    // The game is already paused here. The second call shows that setPaused(true) looks at the
    // music each time and does not return early because the state is unchanged.
    gSound.stop(music);
    gSound.setPaused(true);
    EXPECT_TRUE(playing(gSound.musicHandle)) << "a pause starts music that had stopped";

    // Leaves a fade halfway, at 0.2 and heading for 0, so that the checks below can tell a reset
    // fade from one that was merely never touched.
    gSound.ambientVolume = 0.2f;
    gSound.ambientTarget = 0.0f;
    gSound.ambientFadeTime = 3.0f;
    gSound.setPaused(false);
    EXPECT_EQ(isSfxChannelEnabled(0), 1);
    EXPECT_EQ(isSfxChannelEnabled(2), 1);
    EXPECT_EQ(gSound.ambientOn, 1);
    ASSERT_TRUE(playing(gSound.ambientHandle)) << "the ambient loop starts again";
    EXPECT_NE(gSound.ambientHandle, ambient);
    EXPECT_EQ(gSound.ambientVolume, 1.0f) << "with its fade back at full";
    EXPECT_EQ(gSound.ambientTarget, 1.0f);
    EXPECT_EQ(gSound.ambientFadeTime, 0.0f);
    EXPECT_FLOAT_EQ(getSfxChannelVol(3), 0.4f);
    const uint32_t hum = gEventList->getSfxHandle("hum");
    EXPECT_NE(hum, 0u) << "the kept sound plays again";
    EXPECT_NE(hum, static_cast<uint32_t>(effect));
    EXPECT_EQ(sampleOf(static_cast<int32_t>(hum)), "boom");

    // Resuming twice must not disturb a loop that plays: the handle stays the same and the volume
    // of 0.5 is not set back to 1, unlike in the first resume, where the loop had been stopped.
    const int32_t restarted = gSound.ambientHandle;
    gSound.ambientVolume = 0.5f;
    gSound.setPaused(false);
    EXPECT_EQ(gSound.ambientHandle, restarted) << "a playing loop is left alone";
    EXPECT_EQ(gSound.ambientVolume, 0.5f);
}

TEST_F(SoundMusic, ResumeWithoutOutputStartsTheLevelFirst) {
    // Output that cannot start (no device): the resume still enables the game channels.
    setSoundOutputActive(0);
    gSound.setAmbientSound("amb-wind1");
    gSound.setPaused(false);
    EXPECT_EQ(isSoundActive(), 0);
    EXPECT_EQ(gSound.ambientOn, 1);
    EXPECT_EQ(isSfxChannelEnabled(0), 1);
    EXPECT_EQ(gSound.musicHandle, 0);
    EXPECT_FALSE(playing(gSound.ambientHandle)) << "nothing plays without output";

    // The device is a local, so it has to be withdrawn at the end of the test before it goes out
    // of scope. With it in place the same resume call can now start the output.
    CRecordingSoundDevice device;
    setSoundDevice(&device);
    gSound.setPaused(false);
    EXPECT_EQ(isSoundActive(), 1) << "output started by the level start";
    EXPECT_EQ(device.count("reverb"), 3) << "the room's, the stored one, the one output starts with";
    setSoundDevice(nullptr);
}

TEST_F(SoundMusic, StopAllStopsEffectsMusicAndSpeechOnly) {
    gSound.setAmbientSound("amb-wind1");
    gSound.startLevel(false);
    // Each handle's index equals its channel, so "channel >= 3" in the loop names the sounds that
    // must survive: the ambient loop on 3 and the interface sound on 4.
    const int32_t handles[5] = {playOn(0, "boom"), playOn(1, "theme"), playOn(2, "speech1"), gSound.ambientHandle,
                                playOn(4, "tune")};
    for (const bool viaClear : {false, true}) {
        // Set again for both calls, so that each has a flag to clear. Neither call may disable a
        // channel, which sets them apart from a pause.
        gSound.ambientOn = 1;
        if (viaClear) {
            gSound.clearChannels();
        } else {
            gSound.stopAll();
        }
        EXPECT_EQ(gSound.ambientOn, 0);
        for (int32_t channel = 0; channel < 5; ++channel) {
            EXPECT_EQ(playing(handles[channel]), channel >= 3) << "channel " << channel;
            EXPECT_EQ(isSfxChannelEnabled(channel), 1) << "channel " << channel;
        }
    }
}

TEST_F(SoundMusic, AmbientFadeIsLinearAndEndsOnItsTarget) {
    struct SCase {
        float volume;
        float target;
        float seconds;
        float dt;
        std::vector<float> frames;
    };
    // From 1 to 0 in 2 seconds at 0.5 seconds a frame, the volume drops by 0.25 each frame and
    // then stays at 0. A fade of 0 seconds lands on its target in the first frame, and one of 0.1
    // seconds must not overshoot when the frame is longer than the fade. A frame of no length
    // moves nothing.
    const SCase cases[] = {
        {1.0f, 0.0f, 2.0f, 0.5f, {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {0.2f, 0.8f, 0.0f, 0.5f, {0.8f, 0.8f}},
        {0.0f, 1.0f, 0.1f, 0.5f, {1.0f}},
        {0.5f, 1.0f, 1.0f, 0.0f, {0.5f, 0.5f}},
    };
    for (const SCase& c : cases) {
        gSound.ambientVolume = c.volume;
        gSound.fadeAmbientSound(c.target, c.seconds);
        gGame->frameStep = c.dt;
        gLog.clear();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            gSound.update();
            EXPECT_FLOAT_EQ(gSound.ambientVolume, c.frames[f]) << "from " << c.volume << " frame " << f;
            // With channel 0 at 0.4, a fade volume of 0.75 puts channel 3 at 0.3. The fade thus
            // acts on the channel, not on the options of the playing loop.
            EXPECT_FLOAT_EQ(getSfxChannelVol(3), 0.4f * c.frames[f]) << "the loop's channel follows";
        }
        EXPECT_EQ(countOf(gLog, kRestartNotice), 0) << "without music there is nothing to restart";
        // update() must have released any lock on the sound system by the time it returns.
        EXPECT_FALSE(isSoundLocked());
    }
}

TEST_F(SoundMusic, UpdateRestartsStoppedMusicAndDerivesTheChannels) {
    gSound.setMusic("theme");
    const int32_t first = gSound.musicHandle;
    ASSERT_TRUE(playing(first));
    // The log is cleared before the update with playing music and not again before the restart, so
    // the final count of 1 covers both updates.
    gLog.clear();
    gSound.update();
    EXPECT_EQ(gLog.find(kRestartNotice), std::string::npos) << "playing music needs no restart";
    gSound.stop(first);
    gSound.update();
    EXPECT_TRUE(playing(gSound.musicHandle));
    EXPECT_NE(gSound.musicHandle, first);
    EXPECT_EQ(countOf(gLog, kRestartNotice), 1);
    // The speech channel gets seven times the base, 2.8, so channel volumes are not capped at 1.
    EXPECT_FLOAT_EQ(getSfxChannelVol(2), 0.4f * 7.0f);
    EXPECT_FLOAT_EQ(getSfxChannelVol(4), 0.4f);
}

TEST_F(SoundMusic, MusicIsNotRestartedWhileTheSoundIsOff) {
    gSound.setMusic("theme");
    ASSERT_TRUE(playing(gSound.musicHandle));
    gSound.stop(gSound.musicHandle);
    setSoundOutputActive(0);
    gLog.clear();
    // Thirty frames, so that a retry made and logged per frame would show up as a flood of notices
    // and not as a single one.
    for (int32_t frame = 0; frame < 30; ++frame) {
        gSound.update();
    }
    EXPECT_FALSE(playing(gSound.musicHandle));
    EXPECT_EQ(countOf(gLog, kRestartNotice), 0) << gLog.substr(0, 200);
    setSoundOutputActive(1);
    gSound.update();
    EXPECT_TRUE(playing(gSound.musicHandle)) << "the sound back on restarts it";
    EXPECT_EQ(countOf(gLog, kRestartNotice), 1);
}

TEST_F(SoundMusic, SetMusicReplacesOnlyAnotherName) {
    gSound.setMusic("theme");
    const int32_t theme = gSound.musicHandle;
    ASSERT_TRUE(playing(theme));
    // Names are compared without regard to case. As the call changes nothing, the stored spelling
    // stays "theme" and the sound keeps its handle instead of starting over.
    gSound.setMusic("THEME");
    EXPECT_EQ(gSound.musicHandle, theme) << "the same name changes nothing";
    EXPECT_STREQ(gSound.musicName, "theme");
    EXPECT_EQ(optionsOf(theme).vol, 1.0f);

    // Forty characters are too long for the stored name. The refusal has to come before the old
    // music is stopped, or a bad name would leave the level silent.
    gSound.setMusic(std::string(40, 'x').c_str());
    EXPECT_TRUE(playing(theme)) << "a refused name leaves the music playing";
    EXPECT_STREQ(gSound.musicName, "theme");

    // Stopping the old music does not depend on running output, but starting the new one does. The
    // name is stored all the same, so startMusic() can pick it up once output is back.
    setSoundOutputActive(0);
    gSound.setMusic("tune");
    EXPECT_FALSE(playing(theme)) << "another name stops the old music at once";
    EXPECT_FALSE(playing(gSound.musicHandle)) << "and starts the new one only with output";
    setSoundOutputActive(1);
    gSound.startMusic();
    EXPECT_EQ(sampleOf(gSound.musicHandle), "tune");
    EXPECT_EQ(optionsOf(gSound.musicHandle).channel, 1);
    gSound.setMusic("");
    EXPECT_FALSE(playing(gSound.musicHandle));
    gSound.startMusic();
    EXPECT_FALSE(playing(gSound.musicHandle)) << "no name, no music";
}

TEST_F(SoundMusic, SetAmbientSoundStartsWhileGameSoundRuns) {
    gSound.setAmbientSound("amb-wind1");
    EXPECT_EQ(gSound.ambientHandle, 0) << "ambientOn is 0 in the menus";
    gSound.startLevel(false);
    const int32_t first = gSound.ambientHandle;
    ASSERT_TRUE(playing(first));
    // A running fade of 4 seconds with its volume at 0.6 is set up so that replacing the loop can
    // be shown to leave both values alone, unlike a level start or a resume.
    gSound.fadeAmbientSound(0.0f, 4.0f);
    gSound.ambientVolume = 0.6f;
    // The "@ 0.5" sets the volume of this one sound. It is separate from the fade's 0.6, which
    // works on channel 3, so the two multiply instead of replacing each other.
    gSound.setAmbientSound("amb-wind2 @ 0.5");
    EXPECT_FALSE(playing(first));
    ASSERT_TRUE(playing(gSound.ambientHandle));
    EXPECT_EQ(sampleOf(gSound.ambientHandle), "amb-wind2");
    EXPECT_EQ(optionsOf(gSound.ambientHandle).vol, 0.5f);
    EXPECT_EQ(optionsOf(gSound.ambientHandle).channel, 3);
    EXPECT_EQ(gSound.ambientVolume, 0.6f) << "the fade is not touched";
    EXPECT_EQ(gSound.ambientFadeTime, 4.0f);
    const int32_t second = gSound.ambientHandle;
    gSound.setAmbientSound(std::string(45, 'a').c_str());
    EXPECT_TRUE(playing(second)) << "a refused string keeps the loop";
    EXPECT_THAT(gLog, HasSubstr("Ambient name too long"));
    gSound.setAmbientSound("");
    EXPECT_FALSE(playing(second));
    EXPECT_STREQ(gSound.ambientString, "");
}

TEST_F(SoundMusic, MenuMusicCapsVolumesAndPlaysOnTheMusicChannel) {
    struct SCase {
        const char* name;
        int32_t muted;
        float effects;
        float music;
        const char* sample;
    };
    // The caps are 0.5 for channel 0 and 0.3 for channel 1: 0.8 and 0.9 are lowered to them, while
    // 0.2 and 0.1 stay as they are. A null name selects the default tune.
    const SCase cases[] = {
        {nullptr, 0, 0.8f, 0.9f, "music_splash-44"},
        {"tune.wav", 0, 0.2f, 0.1f, "tune"},
        {"tune.wav", 1, 0.8f, 0.9f, ""},
    };
    for (const SCase& c : cases) {
        setSfxChannelVol(0, c.effects);
        setSfxChannelVol(1, c.music);
        gSound.setAmbientSound("amb-wind1");
        gSound.startLevel(false);
        const int32_t ambient = gSound.ambientHandle;
        const int32_t effect = playOn(0, "boom");
        setSoundMute(c.muted);
        gSound.playMenuMusic(c.name);
        EXPECT_FLOAT_EQ(getSfxChannelVol(0), std::min(c.effects, 0.5f));
        EXPECT_FLOAT_EQ(getSfxChannelVol(1), std::min(c.music, 0.3f));
        // Only cached sample data is dropped. The table keeps its eight entries, so samples can
        // still be found by name.
        EXPECT_EQ(getSampleTableCount(), static_cast<int32_t>(kSamples.size()));
        if (c.muted != 0) {
            EXPECT_EQ(gSound.ambientOn, 1) << "muted: only the caps and the cache";
            EXPECT_EQ(getNumActiveSfx(), 0) << "no music starts";
            // Put back by hand, because the continue skips the checks and the clean-up at the end
            // of the loop.
            setSoundMute(0);
            setSoundOutputActive(1);
            continue;
        }
        EXPECT_EQ(gSound.ambientOn, 0);
        EXPECT_FALSE(playing(effect));
        EXPECT_FALSE(playing(ambient)) << "the emptied cache took the loop's sample";
        bool found = false;
        // playMenuMusic() leaves musicHandle at 0, so the test has no handle to ask about and must
        // search the active sounds by sample, channel and flags.
        for (uint32_t h = firstActiveSfx(); h != 0; h = nextActiveSfx(h)) {
            const SfxOptions options = optionsOf(static_cast<int32_t>(h));
            if (sampleOf(static_cast<int32_t>(h)) == c.sample && options.channel == 1 &&
                (options.flags & SFX_NON_SPATIALIZED) != 0) {
                found = true;
            }
        }
        EXPECT_TRUE(found) << (c.name ? c.name : "default") << " plays on channel 1\n" << gLog;
        EXPECT_EQ(gSound.musicHandle, 0) << "not kept as the level music";
        // Ends the menu music, so that the next case's search cannot find this case's sound.
        killAllSfx();
    }
}

TEST(SoundReverbPresets, NamesAndPublishedValues) {
    struct SCase {
        int32_t index;
        const char* name;
        float volume;
        float decay;
    };
    const SCase cases[] = {
        {0, "OFF", 0.0f, 0.0f},           {1, "GENERIC", 0.5f, 1.493f},   {3, "ROOM", 0.417f, 0.4f},
        {8, "CONCERTHALL", 0.5f, 3.961f}, {11, "HANGAR", 0.5f, 10.0f},    {13, "HALLWAY", 0.361f, 1.493f},
        {16, "FOREST", 0.111f, 3.145f},   {20, "PLAIN", 0.097f, 2.767f},  {25, "DIZZY", 0.139f, 17.234f},
        {26, "PSYCHOTIC", 0.486f, 7.563f},
    };
    // A local object is enough: it keeps the three values in its own fields and hands them to the
    // engine's shared device, where the test reads them back.
    CSound sound;
    EXPECT_EQ(sound.getReverbPresetCount(), 27);
    CRecordingSoundDevice device;
    setSoundDevice(&device);
    for (const SCase& c : cases) {
        EXPECT_STREQ(sound.getReverbPresetName(c.index), c.name);
        sound.setReverbPreset(c.index);
        EXPECT_EQ(sound.reverbEnvironment, static_cast<float>(c.index));
        EXPECT_EQ(sound.reverbMix, c.volume) << c.name;
        EXPECT_EQ(sound.reverbDecay, c.decay) << c.name;
        ASSERT_FALSE(device.reverbs.empty());
        EXPECT_EQ(device.reverbs.back().environment, c.index);
        EXPECT_EQ(device.reverbs.back().mix, c.volume);
        // The object keeps the exact decay and only the device gets a whole number: 17.234 arrives
        // as 17 and 0.4 as 0.
        EXPECT_EQ(device.reverbs.back().decay, static_cast<int32_t>(std::trunc(c.decay))) << "truncated";
    }
    // The name lookup answers with a placeholder outside 0 to 26, whereas setReverbPreset() ends
    // the program for such an index, as the death test below shows.
    for (const int32_t outside : {-1, 27, 1000}) {
        EXPECT_STREQ(sound.getReverbPresetName(outside), "????");
    }
    sound.setReverb(3.9f, 0.25f, 2.7f);
    EXPECT_EQ(device.reverbs.back().environment, 3);
    EXPECT_EQ(device.reverbs.back().mix, 0.25f);
    EXPECT_EQ(device.reverbs.back().decay, 2);
    // Rounding down would turn -1.5 into -2. Converting NAN to an integer directly is undefined in
    // C++, so the conversion has to handle it and yield 0.
    sound.setReverb(-1.5f, 0.0f, NAN);
    EXPECT_EQ(device.reverbs.back().environment, -1) << "toward zero";
    EXPECT_EQ(device.reverbs.back().decay, 0) << "a value no int holds gives 0";
    setSoundDevice(nullptr);
    setReverbEnvironment(0, 0.0f, 0);
}

TEST(SoundReverbPresetsDeath, IndexOutsideTheTableIsFatal) {
    DeathTestFolder folder;
    // The nearest values on either side of the valid range 0 to 26. EXPECT_EXIT runs the call in a
    // child process, so the exit does not end the test run.
    for (const int32_t index : {-1, 27}) {
        EXPECT_EXIT(gSound.setReverbPreset(index), ExitedWithCode(1),
                    HasSubstr("CSound::setReverbPreset - invalid index"));
    }
}

// A level of five rooms in a row, one of each environment kind, heard through a device that
// records the listener and reverb it is given.
class SoundListener : public LevelTest {
protected:
    static constexpr int32_t kRooms = 5;

    void SetUp() override {
        LevelTest::SetUp();
        gLog.clear();
        setSoundLogSink(collectLog);
        resetSoundState();
        levelwriter::SGridOptions options;
        options.rooms = kRooms;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        for (int32_t r = 0; r < kRooms; ++r) {
            // The environment kind is set in the level description, so it must be in place before
            // loadLevel() builds the rooms from it.
            level.rooms[r].environment = r;
        }
        loadLevel(level);
        ASSERT_EQ(gPortalSet.roomCount, kRooms);
        // The device is installed after resetSoundState(), which would otherwise take it away
        // again.
        setSoundDevice(&mDevice);
        setSoundOutputActive(1);
    }
    // The reset comes first: it detaches mDevice before the fixture destroys it and works on the
    // event list and the game while the base fixture's set-up still stands.
    void TearDown() override {
        resetSoundState();
        setSoundLogSink(nullptr);
        LevelTest::TearDown();
    }

    static CVector roomCentre(const int32_t room) { return centreOf(room, 16.0f, kRooms); }
    // Moves view 0, the one the listener follows. The engine hears of it at the next update() or
    // level start.
    static void placeCamera(const CVector& at, const float pitch, const float yaw, const float roll) {
        gCameraViews[0].position[0] = at.x;
        gCameraViews[0].position[1] = at.y;
        gCameraViews[0].position[2] = at.z;
        gCameraViews[0].angles[0] = pitch;
        gCameraViews[0].angles[1] = yaw;
        gCameraViews[0].angles[2] = roll;
    }

    CRecordingSoundDevice mDevice;
};

TEST_F(SoundListener, ListenerFollowsTheCameraAndReverbItsRoom) {
    struct SCase {
        CVector at;
        int32_t reverb;
    };
    // Room kinds 0 to 4 map to presets 13, 3, 8, 16 and 20, which are HALLWAY, ROOM, CONCERTHALL,
    // FOREST and PLAIN. The last point expects 0, the index of OFF.
    const SCase cases[] = {
        {roomCentre(0), 13}, {roomCentre(1), 3},  {roomCentre(2), 8}, {roomCentre(3), 16},
        {roomCentre(4), 20}, {CVector{32.0f, -5.0f, 32.0f}, 0},
    };
    gSound.update();  // the first run after start-up turns the reverb off
    for (const SCase& c : cases) {
        placeCamera(c.at, 0.0f, 0.0f, 0.0f);
        gSound.update();
        // Flushed before the device's records are read, so that pending listener changes have
        // reached it.
        flushSfxChanges(1);
        EXPECT_EQ(mDevice.listenerPos[0], c.at.x);
        EXPECT_EQ(mDevice.listenerPos[1], c.at.y);
        EXPECT_EQ(mDevice.listenerPos[2], c.at.z);
        ASSERT_FALSE(mDevice.reverbs.empty());
        EXPECT_EQ(mDevice.reverbs.back().environment, c.reverb) << "room at " << c.at.x << ", " << c.at.z;
        EXPECT_EQ(mDevice.reverbs.back().mix, 1.0f);
        EXPECT_EQ(mDevice.reverbs.back().decay, 0);
    }

    // Turned a quarter to the right: the ear axis points along -z, forward along +x.
    const CVector at = roomCentre(1);
    placeCamera(at, 0.0f, static_cast<float>(M_PI / 2), 0.0f);
    gSound.startLevel(false);
    flushSfxChanges(1);
    // Three axes of three values each: ear, up and forward. The comparison allows 1e-6 because the
    // cosine of a float quarter turn is not exactly 0.
    const float expected[9] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(mDevice.listenerAxes[i], expected[i], 1e-6f) << "axis value " << i;
    }
    EXPECT_EQ(mDevice.reverbs.back().environment, 3) << "a level start always places the listener";

    // Still, or moved less than the threshold: neither listener nor reverb changes.
    mDevice.calls.clear();
    gSound.update();
    // The yaw also falls back from a quarter turn to 0 here, yet no position or reverb is sent: a
    // turn does not count as a move. The threshold lies between this step of 0.00005 and the
    // 0.0002 used next.
    placeCamera(CVector{at.x + 0.00005f, at.y, at.z}, 0.0f, 0.0f, 0.0f);
    gSound.update();
    flushSfxChanges(1);
    EXPECT_EQ(mDevice.count("listenerPos"), 0);
    EXPECT_EQ(mDevice.count("reverb"), 0);
    placeCamera(CVector{at.x, at.y, at.z + 0.0002f}, 0.0f, 0.0f, 0.0f);
    gSound.update();
    flushSfxChanges(1);
    EXPECT_EQ(mDevice.count("listenerPos"), 1);
    EXPECT_EQ(mDevice.count("reverb 3"), 1);
    // The result is the squared distance, 3 * 3 + 4 * 4 = 25, with no root taken. The third offset
    // repeats the camera's last move, so it adds nothing.
    EXPECT_EQ(gSound.distSqToListener(CVector{at.x + 3.0f, at.y + 4.0f, at.z + 0.0002f}), 25.0f)
        << "distances are measured from the listener's camera";
}

TEST_F(SoundListener, FirstUpdateTurnsTheReverbOffOnce) {
    // A new object has not run update() yet, so its first call is the one that sends the reverb
    // off.
    CSound sound;
    placeCamera(CVector{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f);
    sound.update();
    ASSERT_EQ(mDevice.reverbs.size(), 1u) << "the camera did not move from the origin";
    EXPECT_EQ(mDevice.reverbs.back().environment, 0);
    EXPECT_EQ(mDevice.reverbs.back().mix, 1.0f);
    sound.update();
    EXPECT_EQ(mDevice.reverbs.size(), 1u) << "later runs leave the reverb to the listener";
}

}  // namespace
