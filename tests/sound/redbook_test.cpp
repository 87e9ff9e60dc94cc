// CD audio: track play, ranges, pausing, missing discs, failed commands and volume.
#include "sound/redbook.h"

#include "sound/sndmain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string gLog;

// Appends rather than replaces, so a test sees everything logged since it last cleared gLog, in
// order.
void collect(const char* text) {
    gLog += text;
}

const char* const kNoDriveError = "There is no CD audio drive on this system.";

// Builds the full text that RedbookAudio logs for a failed step. The tests compare it whole, so
// the line breaks and the space before "Error:" matter.
std::string redbookError(const char* step, const char* text) {
    return std::string("Redbook Audio error while trying to ") + step + ".\n Error: " + text + "\n";
}

class CdAudio : public ::testing::Test {
protected:
    // The backend is removed before the player is reset, so nothing the reset does can reach a
    // drive installed by another test. The notification is cleared too, because one left pending
    // would be seen by the next checkDone.
    void SetUp() override {
        setCdAudioBackend(nullptr);
        gRedbookAudio.reset();
        cdNotification() = SCdNotification{};
        gLog.clear();
        setSoundLogSink(collect);
    }
    void TearDown() override {
        setCdAudioBackend(nullptr);
        gRedbookAudio.reset();
        setSoundLogSink(nullptr);
    }
};

// With no backend set, the track functions log a "SOUND:" line, while the RedbookAudio methods
// name the failing step. play fails under the "open" step because it has to open the device first.
TEST_F(CdAudio, WithoutADriveEveryOperationGivesItsFailureAnswer) {
    struct SCase {
        const char* what;
        std::function<int32_t()> call;
        int32_t result;
        std::string log;
    };
    RedbookAudio& cd = gRedbookAudio;
    // Closing or stopping a player that isn't open counts as success, and checkDone answers 1
    // because nothing plays. setVolume(0.0f) matches the volume already held, so it returns 0
    // without logging; 0.5 differs, so it gets as far as the mixer and fails there.
    const std::vector<SCase> cases = {
        {"playCdTrack", [] { return playCdTrack(3, 75.5f); }, 0, "SOUND: **ERROR** Error opening CD device\n"},
        {"stopCdTrack", [] { return stopCdTrack(); }, 1, ""},
        {"open", [&] { return cd.open(); }, 0, redbookError("open", kNoDriveError)},
        {"play", [&] { return cd.play(3, 0.0f); }, 0, redbookError("open", kNoDriveError)},
        {"play last", [&] { return cd.play(0, 0.0f); }, 0, redbookError("open", kNoDriveError)},
        {"setTimeFormat", [&] { return cd.setTimeFormat(); }, 0, redbookError("setTimeFormat", kNoDriveError)},
        {"close", [&] { return cd.close(); }, 1, ""},
        {"stop", [&] { return cd.stop(); }, 1, ""},
        {"pause", [&] { return cd.pause(); }, 0, ""},
        {"checkDone", [&] { return cd.checkDone(); }, 1, ""},
        {"getTrackLength", [&] { return cd.getTrackLength(1); }, 0, ""},
        {"getTrackPosition", [&] { return cd.getTrackPosition(1); }, 0, ""},
        {"isAudioTrack", [&] { return cd.isAudioTrack(1); }, 0, ""},
        {"setVolume start value", [&] { return cd.setVolume(0.0f); }, 0, ""},
        {"setVolume", [&] { return cd.setVolume(0.5f); }, 0,
         "Setting cd audio volume to: 0.500000\nCouldn't open the mixer.  Another application may be using it "
         "(e.g. Window's volume control).\n"},
    };
    // The player is not reset between rows, so the state checks also show that no earlier row left
    // it open or changed its volume.
    for (const SCase& c : cases) {
        gLog.clear();
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(gLog, c.log) << c.what;
        EXPECT_EQ(cd.isOpen, 0) << c.what;
        EXPECT_EQ(cd.volume, 0.0f) << c.what;
    }
}

// A drive with four audio tracks that records what it is sent; one command kind can be made to
// fail, and plays that run past the last track fail.
struct SSent {
    uint32_t device;
    CdCommand command;
    SCdCommand arguments;
};
std::vector<SSent> gSent;
// Holds a CdCommand value as an integer, with -1 meaning that no command is made to fail;
// gFailMixer works the same way for mixer steps.
int32_t gFailCommand = -1;
uint32_t gMediaPresent = 1;
std::vector<std::pair<CdMixerStep, uint32_t>> gMixer;
int32_t gFailMixer = -1;
constexpr uint32_t kDevice = 7;
constexpr uint32_t kFailure = 99;

uint32_t driveCommand(const uint32_t device, const CdCommand command, SCdCommand* const arguments) {
    // Recorded before the failure check, so refused commands show up in gSent too. The arguments
    // are copied before any result is written into them, so the record holds the request as it was
    // sent.
    gSent.push_back({device, command, *arguments});
    if (static_cast<int32_t>(command) == gFailCommand) {
        return kFailure;
    }
    switch (command) {
        case CdCommand::Open:
            arguments->deviceId = kDevice;
            break;
        case CdCommand::Play:
            // Refuses an end point that is a bare track number above 4, such as 5 when track 4 is
            // played to its end. The test against 256 lets millisecond end points through: 298000
            // has a low byte of 16 and would otherwise be refused as well.
            if ((arguments->flags & kCdTo) != 0 && (arguments->to & 0xFF) > 4 && arguments->to < 256) {
                return kFailure;
            }
            break;
        case CdCommand::Status:
            if (arguments->item == kCdStatusMediaPresent) {
                arguments->result = gMediaPresent;
            } else if (arguments->item == kCdStatusTrackType) {
                // Tracks 1 to 4 are audio; a higher number gets another type, which is how track 5
                // serves as a data track.
                arguments->result = arguments->track <= 4 ? kCdTrackAudio : 1089;
            } else if (arguments->item == kCdStatusPosition) {
                // Track n starts at n x 60000 ms and each track reports a length of 180000 ms. The
                // tracks overlap on paper, but expected ranges are easy to work out: track 2 runs
                // from 120000 to 300000.
                arguments->result = arguments->track * 60000;
            } else if (arguments->item == kCdStatusLength) {
                arguments->result = 180000;
            }
            break;
        default:
            break;
    }
    return 0;
}

void driveErrorText(const uint32_t error, char* const text, const int32_t size) {
    std::snprintf(text, static_cast<size_t>(size), "drive error %u", error);
}

// Logs each step with its value before answering, so a failing step is recorded as well. A nonzero
// answer means failure.
uint32_t driveMixer(const CdMixerStep step, const uint32_t value) {
    gMixer.emplace_back(step, value);
    return static_cast<int32_t>(step) == gFailMixer ? 1 : 0;
}

const SCdAudioBackend kDrive = {driveCommand, driveErrorText, driveMixer};

class CdDrive : public CdAudio {
protected:
    // The base set-up must run first because it removes the backend; installing kDrive before it
    // would leave the test without a drive.
    void SetUp() override {
        CdAudio::SetUp();
        gSent.clear();
        gMixer.clear();
        gFailCommand = -1;
        gFailMixer = -1;
        gMediaPresent = 1;
        setCdAudioBackend(&kDrive);
    }
    // The sent commands of a kind.
    static std::vector<SSent> sent(const CdCommand command) {
        std::vector<SSent> found;
        for (const SSent& s : gSent) {
            if (s.command == command) {
                found.push_back(s);
            }
        }
        return found;
    }
};

// 75.5 seconds splits into 1 minute, 15 seconds and half a second, which is 30 sixtieths. With the
// track in the lowest byte, the bytes 0x03, 0x01, 0x0F and 0x1E pack into 0x1E0F0103.
TEST_F(CdDrive, TrackPlayerSeeksInSixtiethsAndFallsBackToTheDiscEnd) {
    ASSERT_EQ(playCdTrack(3, 75.5f), 1);
    ASSERT_EQ(sent(CdCommand::Open).size(), 1u);
    EXPECT_STREQ(sent(CdCommand::Open)[0].arguments.typeName, "cdaudio");
    ASSERT_EQ(sent(CdCommand::Set).size(), 1u);
    EXPECT_EQ(sent(CdCommand::Set)[0].arguments.timeFormat, kCdFormatTmsf);
    std::vector<SSent> plays = sent(CdCommand::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].device, kDevice);
    EXPECT_EQ(plays[0].arguments.flags, kCdFrom | kCdTo);
    // Track 3, 1 minute, 15 seconds, 30 sixtieths; to the start of track 4.
    EXPECT_EQ(plays[0].arguments.from, 0x1E0F0103u);
    EXPECT_EQ(plays[0].arguments.to, 0x00000004u);

    gSent.clear();
    ASSERT_EQ(playCdTrack(4, 0.0f), 1);
    EXPECT_TRUE(sent(CdCommand::Open).empty()) << "the player stays open";
    plays = sent(CdCommand::Play);
    // Playing track 4 first asks for an end at track 5, which the drive refuses. The second
    // attempt drops the end point and plays from the start of track 4 with a notification.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].arguments.flags, kCdNotify | kCdFrom);
    EXPECT_EQ(plays[1].arguments.from, 0x00000004u);
    EXPECT_EQ(stopCdTrack(), 1);
    gFailCommand = static_cast<int32_t>(CdCommand::Stop);
    EXPECT_EQ(stopCdTrack(), 0);
    // gLog has not been cleared since SetUp, so comparing it whole also shows that the refused
    // first play of track 4 logged nothing.
    EXPECT_EQ(gLog, "SOUND: **ERROR** Error stopping CD device\n");
}

TEST_F(CdDrive, PlaysARangeEndingTwoSecondsEarlyPausesResumesAndHearsItsEnd) {
    RedbookAudio& cd = gRedbookAudio;
    // Track 0 asks for the last track played. There is none yet, so the call fails, but only after
    // opening the device, which stays open.
    EXPECT_EQ(cd.play(0, 0.0f), 0) << "no last track yet";
    EXPECT_EQ(cd.isOpen, 1);
    // Track 2 starts at 120000 ms and 1.5 seconds adds 1500, giving 121500. The end is 120000 +
    // 180000 - 2000 = 298000.
    ASSERT_EQ(cd.play(2, 1.5f), 1);
    EXPECT_EQ(cd.from, 121500);
    EXPECT_EQ(cd.to, 120000 + 180000 - 2000);
    std::vector<SSent> plays = sent(CdCommand::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].arguments.flags, kCdNotify | kCdFrom | kCdTo);
    EXPECT_EQ(plays[0].arguments.from, 121500u);
    // A play during a play answers 1 without sending a command, and the request for track 3 is
    // dropped: the track is still 2 further down.
    EXPECT_EQ(cd.play(3, 0.0f), 1) << "already playing";
    EXPECT_EQ(sent(CdCommand::Play).size(), 1u);

    ASSERT_EQ(cd.pause(), 1);
    EXPECT_EQ(cd.paused, 1);
    EXPECT_EQ(cd.playing, 0);
    EXPECT_EQ(cd.checkDone(), 1) << "nothing plays";
    // After a pause, track 0 resumes. The Play command carries neither a start nor an end, so the
    // drive goes on from where it stopped.
    ASSERT_EQ(cd.play(0, 0.0f), 1);
    plays = sent(CdCommand::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].arguments.flags, kCdNotify) << "a resume does not seek";
    EXPECT_EQ(cd.track, 2);

    // Three notices show the rules of checkDone: one for another device is left pending, one for
    // this device with another status is consumed without ending the play, and only a successful
    // one for this device ends it.
    postCdNotification(kDevice + 1, kCdNotifySuccessful);
    EXPECT_EQ(cd.checkDone(), 0);
    EXPECT_EQ(cdNotification().pending, 1) << "another device's notice stays";
    postCdNotification(kDevice, kCdNotifySuccessful + 1);
    EXPECT_EQ(cd.checkDone(), 0);
    EXPECT_EQ(cdNotification().pending, 0);
    gLog.clear();
    postCdNotification(kDevice, kCdNotifySuccessful);
    EXPECT_EQ(cd.checkDone(), 1);
    EXPECT_EQ(cd.playing, 0);
    EXPECT_EQ(gLog, "Done.\n");

    EXPECT_EQ(cd.close(), 1);
    EXPECT_EQ(cd.isOpen, 0);
}

TEST_F(CdDrive, RefusesAMissingDiscAndADataTrack) {
    RedbookAudio& cd = gRedbookAudio;
    for (const uint32_t present : {0u, 1u}) {
        gMediaPresent = present;
        gLog.clear();
        // Track 1 is an audio track, so with no disc only the missing disc can cause the refusal;
        // with a disc present, track 5 is refused for its type. Both give the same message, and no
        // Play is sent.
        EXPECT_EQ(cd.play(present == 0 ? 1 : 5, 0.0f), 0) << present;
        EXPECT_EQ(gLog, "Cannot play background music.  Either there is no cd present or no audio track was found.\n");
    }
    EXPECT_TRUE(sent(CdCommand::Play).empty());
}

TEST_F(CdDrive, AFailedCommandIsReportedWithItsStepAndClosesEverything) {
    struct SCase {
        CdCommand failing;
        const char* step;
        std::function<int32_t(RedbookAudio&)> call;
    };
    const std::vector<SCase> cases = {
        {CdCommand::Open, "open", [](RedbookAudio& cd) { return cd.open(); }},
        {CdCommand::Set, "setTimeFormat", [](RedbookAudio& cd) { return cd.open(); }},
        {CdCommand::Play, "play", [](RedbookAudio& cd) { return cd.play(1, 0.0f); }},
        {CdCommand::Stop, "stop", [](RedbookAudio& cd) { return cd.stop(); }},
        {CdCommand::Pause, "pause", [](RedbookAudio& cd) { return cd.pause(); }},
        {CdCommand::Close, "close", [](RedbookAudio& cd) { return cd.close(); }},
    };
    for (const SCase& c : cases) {
        RedbookAudio& cd = gRedbookAudio;
        cd.reset();
        gFailCommand = -1;
        // The Open and Set rows fail while the device is being opened, so they start from a closed
        // player. The other rows need a device that is open and playing.
        if (c.failing != CdCommand::Open && c.failing != CdCommand::Set) {
            ASSERT_EQ(cd.play(1, 0.0f), 1) << c.step;
            // A play that is already running would answer 1 without sending a command, so it is
            // stopped first to make the next play reach the drive.
            if (c.failing == CdCommand::Play) {
                ASSERT_EQ(cd.stop(), 1);
            }
        }
        // Set only after the preparation, so that the steps leading up to the call under test
        // succeed.
        gFailCommand = static_cast<int32_t>(c.failing);
        gSent.clear();
        gLog.clear();
        EXPECT_EQ(c.call(cd), 0) << c.step;
        // The whole log is compared, so a second error logged by the clean-up would fail the row.
        EXPECT_EQ(gLog, redbookError(c.step, "drive error 99")) << c.step;
        EXPECT_EQ(cd.isOpen, 0) << c.step;
        EXPECT_EQ(cd.playing, 0) << c.step;
        EXPECT_EQ(cd.track, 0) << c.step;
        ASSERT_FALSE(gSent.empty());
        // The last command sent must address all devices, even when the open itself failed and
        // gave no device id.
        EXPECT_EQ(gSent.back().device, kCdAllDevices) << c.step << ": every device closed";
    }
}

TEST_F(CdDrive, VolumeGoesThroughTheMixerAndEachFailureHasItsText) {
    RedbookAudio& cd = gRedbookAudio;
    const char* const texts[] = {
        "Couldn't open the mixer.  Another application may be using it (e.g. Window's volume control).\n",
        "Couldn't get the mixer line.\n", "Couldn't get the control.\n", "Couldn't set the current volume.\n"};
    // The step number serves both as the mixer step to fail and as the index of its text, so the
    // order of texts must match the values of CdMixerStep.
    for (int32_t step = 0; step < 4; ++step) {
        gFailMixer = step;
        gMixer.clear();
        gLog.clear();
        EXPECT_EQ(cd.setVolume(0.25f), 0) << step;
        EXPECT_EQ(gLog, std::string("Setting cd audio volume to: 0.250000\n") + texts[step]) << step;
        // A failed change must not be stored. If it were, the next round's 0.25 would count as
        // unchanged and never reach the mixer.
        EXPECT_EQ(cd.volume, 0.0f) << step;
        // When opening fails there is nothing to close, so Open is the last step; after any later
        // failure the mixer must still be closed.
        EXPECT_EQ(gMixer.back().first, step == 0 ? CdMixerStep::Open : CdMixerStep::Close) << step;
    }
    gFailMixer = -1;
    gMixer.clear();
    EXPECT_EQ(cd.setVolume(0.25f), 1);
    EXPECT_EQ(cd.volume, 0.25f);
    // Open, line, control, set and close make five steps, so index 3 is the set step, the one that
    // carries the volume. 0.25 x 65535 is 16383.75, cut to 16383.
    ASSERT_EQ(gMixer.size(), 5u);
    EXPECT_EQ(gMixer[3].second, 16383u) << "trunc(0.25 x 65535)";
    gMixer.clear();
    // The 0 here means that nothing was done, not that a step failed: the mixer is not touched at
    // all.
    EXPECT_EQ(cd.setVolume(0.25f), 0) << "unchanged";
    EXPECT_TRUE(gMixer.empty());
    EXPECT_EQ(cd.setVolume(-3.0f), 1);
    EXPECT_EQ(gMixer[3].second, 0u) << "out-of-range volumes are held to the control's range";
}

}  // namespace
