// CD audio: playing and stopping tracks and their notifications.
#include "sound/redbook.h"

#include "sound/sndmain.h"

#include <cmath>
#include <cstdio>

namespace {

// No drive: every open fails, closing every device has nothing to do, and the mixer has no CD line
// to open.
uint32_t noDriveCommand(const uint32_t device, const CdCommand command, SCdCommand* const) {
    // RedbookAudio::reset sends this from its constructor, so it has to count as success without a
    // drive.
    if (command == CdCommand::Close && device == kCdAllDevices) {
        return 0;
    }
    return kCdErrorNoDevice;
}

void noDriveErrorText(const uint32_t error, char* const text, const int32_t size) {
    if (error == kCdErrorNoDevice) {
        std::snprintf(text, static_cast<size_t>(size), "There is no CD audio drive on this system.");
    } else {
        std::snprintf(text, static_cast<size_t>(size), "Unknown CD audio error %u.", error);
    }
}

uint32_t noDriveMixer(CdMixerStep, uint32_t) {
    // Nonzero is failure, so setVolume gives up at its Open step.
    return 1;
}

// These are constant-initialised because the constructor of gRedbookAudio sends a command through
// gBackend before the program's entry runs.
constinit const SCdAudioBackend kNoDrive = {noDriveCommand, noDriveErrorText, noDriveMixer};
constinit const SCdAudioBackend* gBackend = &kNoDrive;
// A single slot shared by every device: postCdNotification fills it and RedbookAudio::checkDone
// empties it.
constinit SCdNotification gNotification;

// The plain player's device.
int32_t gPlainOpen = 0;
uint32_t gPlainDevice = 0;

// Returns 0 on success. Answers such as deviceId and result come back in the arguments.
uint32_t sendCd(const uint32_t device, const CdCommand command, SCdCommand& arguments) {
    return gBackend->command(device, command, &arguments);
}

}  // namespace

void setCdAudioBackend(const SCdAudioBackend* const backend) {
    // Only the pointer is kept, so the backend must outlive its use; null returns to the one
    // without a drive.
    gBackend = backend != nullptr ? backend : &kNoDrive;
    // A device id from the old backend means nothing to the new one, so the next playCdTrack opens
    // again.
    gPlainOpen = 0;
    gPlainDevice = 0;
}

void postCdNotification(const uint32_t deviceId, const uint32_t code) {
    // A notification that has not been consumed yet is overwritten.
    gNotification.pending = 1;
    gNotification.deviceId = deviceId;
    gNotification.code = code;
}

SCdNotification& cdNotification() {
    return gNotification;
}

// ---- plain track player ----

int32_t playCdTrack(const int32_t track, const float startSeconds) {
    // The device is opened on the first call and stays open for later ones; stopCdTrack does not
    // close it.
    if (gPlainOpen == 0) {
        SCdCommand openArgs;
        openArgs.flags = kCdOpenType | kCdShareable | kCdWait;
        openArgs.typeName = "cdaudio";
        if (sendCd(0, CdCommand::Open, openArgs) != 0) {
            soundError("Error opening CD device");
            return 0;
        }
        SCdCommand set;
        set.flags = kCdSetTimeFormat;
        // Positions in this format carry the track number, so no track offsets have to be looked
        // up.
        set.timeFormat = kCdFormatTmsf;
        if (sendCd(openArgs.deviceId, CdCommand::Set, set) != 0) {
            soundError("Error setting CD time format");
            return 0;
        }
        // Recorded only after both commands succeeded, so a failed setup is repeated by the next
        // call.
        gPlainDevice = openArgs.deviceId;
        gPlainOpen = 1;
    }
    // The fraction of a second counts in sixtieths, not in a CD second's 75 frames.
    const int32_t minutes = static_cast<int32_t>(startSeconds / 60.0f);
    // For 95.5 seconds: 1 minute, 35 seconds and a frame value of 30.
    const int32_t seconds = static_cast<int32_t>(startSeconds - static_cast<float>(minutes) * 60.0f);
    const int32_t frames = static_cast<int32_t>((startSeconds - std::floor(startSeconds)) * 60.0f);
    const uint32_t t = static_cast<uint32_t>(track);
    SCdCommand play;
    play.flags = kCdFrom | kCdTo;
    play.from = packCdTmsf(t, static_cast<uint32_t>(minutes), static_cast<uint32_t>(seconds),
                           static_cast<uint32_t>(frames));
    // The end is the start of the following track.
    play.to = packCdTmsf(t + 1, 0, 0, 0);
    if (sendCd(gPlainDevice, CdCommand::Play, play) == 0) {
        return 1;
    }
    // The last track has no next one to stop at: play to the end of the disc.
    play.flags = kCdNotify | kCdFrom;
    // Without kCdTo in the flags the end position is not part of the command.
    play.to = 0;
    if (sendCd(gPlainDevice, CdCommand::Play, play) == 0) {
        return 1;
    }
    soundError("Error starting CD playback");
    return 0;
}

int32_t stopCdTrack() {
    if (gPlainOpen == 0) {
        return 1;
    }
    SCdCommand stop;
    stop.flags = kCdWait;
    if (sendCd(gPlainDevice, CdCommand::Stop, stop) != 0) {
        soundError("Error stopping CD device");
        return 0;
    }
    return 1;
}

// ---- the player object ----

// Built before the program's entry runs, closing any CD device left open.
RedbookAudio gRedbookAudio;

// The initialisers give deviceId its only default, as reset leaves that field alone.
RedbookAudio::RedbookAudio() : deviceId(0), isOpen(0), playing(0), paused(0), track(0), from(0), to(0), volume(0.0f) {
    reset();
}

void RedbookAudio::reset() {
    SCdCommand closeAll;
    closeAll.flags = kCdWait;
    // The result is ignored: reset also runs while an error is being handled and must not report
    // another.
    sendCd(kCdAllDevices, CdCommand::Close, closeAll);
    isOpen = 0;
    playing = 0;
    paused = 0;
    // Forgetting the track means that play with track 0 has nothing to repeat after an error.
    track = 0;
    from = 0;
    to = 0;
    volume = 0.0f;
}

// Any error reported here puts the player back to closed, so callers only return 0 and the next
// play opens the device afresh.
void RedbookAudio::reportError(const char* const step, const uint32_t error) {
    char text[256];
    gBackend->errorText(error, text, static_cast<int32_t>(sizeof(text)));
    soundLog("Redbook Audio error while trying to %s.\n Error: %s\n", step, text);
    reset();
}

int32_t RedbookAudio::setTimeFormat() {
    SCdCommand set;
    set.flags = kCdSetTimeFormat;
    // play computes its start and end in milliseconds and relies on this format.
    set.timeFormat = kCdFormatMilliseconds;
    const uint32_t error = sendCd(static_cast<uint32_t>(deviceId), CdCommand::Set, set);
    if (error != 0) {
        reportError("setTimeFormat", error);
        return 0;
    }
    return 1;
}

int32_t RedbookAudio::open() {
    if (isOpen != 0) {
        return 1;
    }
    SCdCommand openArgs;
    openArgs.flags = kCdOpenType | kCdOpenTypeId | kCdShareable;
    openArgs.typeId = kCdDeviceTypeAudio;
    // No device is open yet, so the command goes to device 0 and the new id comes back in
    // openArgs.
    const uint32_t error = sendCd(0, CdCommand::Open, openArgs);
    if (error != 0) {
        reportError("open", error);
        return 0;
    }
    deviceId = static_cast<int32_t>(openArgs.deviceId);
    // deviceId has to be stored before this call, which sends to it. On failure reportError has
    // already reset the player.
    if (setTimeFormat() == 0) {
        return 0;
    }
    isOpen = 1;
    return 1;
}

int32_t RedbookAudio::close() {
    if (isOpen == 0) {
        return 1;
    }
    // Playback is stopped before the device is closed.
    if (playing != 0) {
        SCdCommand stopArgs;
        const uint32_t error = sendCd(static_cast<uint32_t>(deviceId), CdCommand::Stop, stopArgs);
        if (error != 0) {
            reportError("stop", error);
        } else {
            playing = 0;
            paused = 0;
        }
    }
    SCdCommand closeArgs;
    const uint32_t error = sendCd(static_cast<uint32_t>(deviceId), CdCommand::Close, closeArgs);
    if (error != 0) {
        reportError("close", error);
        return 0;
    }
    isOpen = 0;
    return 1;
}

int32_t RedbookAudio::play(int32_t trackNumber, const float startSeconds) {
    if (isOpen == 0 && open() == 0) {
        return 0;
    }
    // A running track is left as it is, whatever track was asked for; call stop first to change
    // tracks.
    if (playing != 0) {
        return 1;
    }
    // Track 0 means the last one started, which is 0 itself until a play has succeeded.
    if (trackNumber == 0) {
        trackNumber = track;
        if (trackNumber == 0) {
            return 0;
        }
    }
    if (isAudioTrack(trackNumber) == 0) {
        soundLog("Cannot play background music.  Either there is no cd present or no audio track was found.\n");
        return 0;
    }
    SCdCommand playArgs;
    if (paused != 0) {
        // Resuming sends no range, so startSeconds has no effect after a pause.
        playArgs.flags = kCdNotify;
    } else {
        // For a track at 180000 ms lasting 200000 ms and startSeconds 10, from is 190000 and to is
        // 378000.
        const int32_t start = getTrackPosition(trackNumber);
        // Stop 2 seconds before the track's end.
        from = start + static_cast<int32_t>(startSeconds * 1000.0f);
        to = start + getTrackLength(trackNumber) - 2000;
        playArgs.flags = kCdNotify | kCdFrom | kCdTo;
        playArgs.from = static_cast<uint32_t>(from);
        playArgs.to = static_cast<uint32_t>(to);
    }
    const uint32_t error = sendCd(static_cast<uint32_t>(deviceId), CdCommand::Play, playArgs);
    if (error != 0) {
        reportError("play", error);
        return 0;
    }
    // State changes only once the device has accepted the command. playing and paused are never
    // both 1.
    playing = 1;
    paused = 0;
    track = trackNumber;
    return 1;
}

int32_t RedbookAudio::stop() {
    // Nothing playing counts as success and sends no command.
    if (playing == 0) {
        return 1;
    }
    SCdCommand stopArgs;
    const uint32_t error = sendCd(static_cast<uint32_t>(deviceId), CdCommand::Stop, stopArgs);
    if (error != 0) {
        reportError("stop", error);
        return 0;
    }
    paused = 0;
    playing = 0;
    return 1;
}

int32_t RedbookAudio::pause() {
    // Unlike stop, a pause with nothing playing returns 0.
    if (playing == 0) {
        return 0;
    }
    SCdCommand pauseArgs;
    const uint32_t error = sendCd(static_cast<uint32_t>(deviceId), CdCommand::Pause, pauseArgs);
    if (error != 0) {
        reportError("pause", error);
        return 0;
    }
    paused = 1;
    playing = 0;
    return 1;
}

int32_t RedbookAudio::trackStatus(const int32_t trackNumber, const uint32_t item) {
    SCdCommand status;
    status.flags = kCdStatusItem | kCdTrack;
    status.item = item;
    status.track = static_cast<uint32_t>(trackNumber);
    // A failure is neither logged nor does it reset the player; it returns 0, which the caller
    // cannot tell from a real 0.
    if (sendCd(static_cast<uint32_t>(deviceId), CdCommand::Status, status) != 0) {
        return 0;
    }
    return static_cast<int32_t>(status.result);
}

int32_t RedbookAudio::getTrackLength(const int32_t trackNumber) {
    return trackStatus(trackNumber, kCdStatusLength);
}

int32_t RedbookAudio::getTrackPosition(const int32_t trackNumber) {
    return trackStatus(trackNumber, kCdStatusPosition);
}

int32_t RedbookAudio::isAudioTrack(const int32_t trackNumber) {
    SCdCommand present;
    present.flags = kCdStatusItem;
    present.item = kCdStatusMediaPresent;
    // The disc is checked before the track, so an empty drive answers 0 without a track query.
    if (sendCd(static_cast<uint32_t>(deviceId), CdCommand::Status, present) != 0 || present.result == 0) {
        return 0;
    }
    return static_cast<uint32_t>(trackStatus(trackNumber, kCdStatusTrackType)) == kCdTrackAudio ? 1 : 0;
}

int32_t RedbookAudio::setVolume(const float newVolume) {
    // Returns 0 for an unchanged volume as well as for a failure; 1 means that a new value was
    // set. After a reset the remembered volume is 0.
    if (newVolume == volume) {
        return 0;
    }
    soundLog("Setting cd audio volume to: %f\n", static_cast<double>(newVolume));
    if (gBackend->mixer(CdMixerStep::Open, 0) != 0) {
        soundLog("Couldn't open the mixer.  Another application may be using it (e.g. Window's volume control).\n");
        return 0;
    }
    // Out-of-range and NaN volumes would not convert to a control value.
    const float clamped = !(newVolume > 0.0f) ? 0.0f : (newVolume < 1.0f ? newVolume : 1.0f);
    // Failures are noted instead of returned at once, so that the mixer opened above is closed on
    // every path.
    const char* failure = nullptr;
    // The steps run in order and the chain stops at the first failure. A volume of 0.5 is sent as
    // 32767, the fraction of 32767.5 being cut off.
    if (gBackend->mixer(CdMixerStep::FindCdLine, 0) != 0) {
        failure = "Couldn't get the mixer line.\n";
    } else if (gBackend->mixer(CdMixerStep::FindVolumeControl, 0) != 0) {
        failure = "Couldn't get the control.\n";
    } else if (gBackend->mixer(CdMixerStep::SetValue, static_cast<uint32_t>(clamped * 65535.0f)) != 0) {
        failure = "Couldn't set the current volume.\n";
    }
    gBackend->mixer(CdMixerStep::Close, 0);
    if (failure != nullptr) {
        soundLog("%s", failure);
        return 0;
    }
    // Keeps the value as passed, not the clamped one, so a repeated 1.5 is recognised as
    // unchanged.
    volume = newVolume;
    return 1;
}

int32_t RedbookAudio::checkDone() {
    // Not playing counts as done, which includes a paused player and one that never started.
    if (playing == 0) {
        return 1;
    }
    // A notification for another device stays pending for its own reader.
    if (gNotification.pending == 0 || gNotification.deviceId != static_cast<uint32_t>(deviceId)) {
        return 0;
    }
    // Consumed before the code is looked at, so one with any other code is dropped and playback
    // still counts as running.
    gNotification.pending = 0;
    if (gNotification.code != kCdNotifySuccessful) {
        return 0;
    }
    // track keeps its value, so play with track 0 can start the same track again.
    playing = 0;
    soundLog("Done.\n");
    return 1;
}
