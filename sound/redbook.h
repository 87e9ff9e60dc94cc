#pragma once
#include <cstdint>

// CD audio tracks through a CD back end shaped like a media command interface. Without a back
// end installed the system has no drive: every open fails, so both players give their failure
// answers.

enum class CdCommand : int32_t { Open, Close, Set, Play, Stop, Pause, Status };

// Command flags.
constexpr uint32_t kCdNotify = 0x1;
constexpr uint32_t kCdWait = 0x2;
constexpr uint32_t kCdFrom = 0x4;
constexpr uint32_t kCdTo = 0x8;
constexpr uint32_t kCdTrack = 0x10;
constexpr uint32_t kCdShareable = 0x100;
constexpr uint32_t kCdOpenType = 0x2000;
constexpr uint32_t kCdOpenTypeId = 0x1000;
constexpr uint32_t kCdSetTimeFormat = 0x400;
constexpr uint32_t kCdStatusItem = 0x100;

constexpr uint32_t kCdAllDevices = 0xFFFFFFFFu;
constexpr uint32_t kCdDeviceTypeAudio = 0x204;
constexpr uint32_t kCdFormatMilliseconds = 0;
constexpr uint32_t kCdFormatTmsf = 10;
constexpr uint32_t kCdStatusLength = 1;
constexpr uint32_t kCdStatusPosition = 2;
constexpr uint32_t kCdStatusMediaPresent = 5;
constexpr uint32_t kCdStatusTrackType = 0x4001;
constexpr uint32_t kCdTrackAudio = 1088;
constexpr uint32_t kCdNotifySuccessful = 1;
// The back end's error for a device it does not have.
constexpr uint32_t kCdErrorNoDevice = 263;

// Track, minutes, seconds and frames packed a byte each, track lowest.
constexpr uint32_t packCdTmsf(const uint32_t track, const uint32_t minutes, const uint32_t seconds,
                              const uint32_t frames) {
    return (track & 0xFF) | (minutes & 0xFF) << 8 | (seconds & 0xFF) << 16 | (frames & 0xFF) << 24;
}

// One command's arguments and answers.
struct SCdCommand {
    uint32_t flags = 0;
    const char* typeName = nullptr;
    uint32_t typeId = 0;
    uint32_t deviceId = 0;  // set by an open
    uint32_t timeFormat = 0;
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t item = 0;
    uint32_t track = 0;
    uint32_t result = 0;  // a status answer
};

enum class CdMixerStep : int32_t { Open, FindCdLine, FindVolumeControl, SetValue, Close };

struct SCdAudioBackend {
    // 0 on success, else an error code.
    uint32_t (*command)(uint32_t device, CdCommand command, SCdCommand* arguments);
    // The error's text, cut to size.
    void (*errorText)(uint32_t error, char* text, int32_t size);
    // 0 on success; value is the control value for SetValue.
    uint32_t (*mixer)(CdMixerStep step, uint32_t value);
};

// Null puts back the no-drive back end. The plain track player forgets its device.
void setCdAudioBackend(const SCdAudioBackend* backend);

// The last end-of-play notification the back end posted.
struct SCdNotification {
    int32_t pending = 0;
    uint32_t deviceId = 0;
    uint32_t code = 0;
};
void postCdNotification(uint32_t deviceId, uint32_t code);
SCdNotification& cdNotification();

// Plays from a point of a track to the next track's start; 1 when playback started.
int32_t playCdTrack(int32_t track, float startSeconds);
// 1 on success or when nothing is open.
int32_t stopCdTrack();

class RedbookAudio {
public:
    RedbookAudio();
    // Closes every open CD device and clears the state.
    void reset();
    int32_t open();
    int32_t close();
    // Track 0 stands for the last track played.
    int32_t play(int32_t track, float startSeconds);
    int32_t stop();
    int32_t pause();
    int32_t setTimeFormat();
    int32_t getTrackLength(int32_t track);
    int32_t getTrackPosition(int32_t track);
    int32_t isAudioTrack(int32_t track);
    int32_t setVolume(float volume);
    // 1 when nothing plays or this device's playback has just ended.
    int32_t checkDone();
    void reportError(const char* step, uint32_t error);

    int32_t deviceId;
    int32_t isOpen;
    int32_t playing;
    int32_t paused;
    int32_t track;
    int32_t from;
    int32_t to;
    float volume;

private:
    int32_t trackStatus(int32_t track, uint32_t item);
};

extern RedbookAudio gRedbookAudio;
