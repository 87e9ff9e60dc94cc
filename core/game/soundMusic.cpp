// Music, ambient loops, channel volumes and room reverb.
#include "core/actors/event.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "sound/sndmain.h"
#include "support/CMatrix.h"
#include "support/fatal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {


constexpr float kSpeechVolumeFactor = 7.0f;
constexpr float kMenuMusicVolumeCap = 0.3f;
constexpr float kMenuEffectsVolumeCap = 0.5f;
// updateSoundListener compares this with the straight-line distance the camera has moved since the
// listener was last set.
constexpr float kListenerMoveThreshold = 0.0001f;
// Stored as the last listener position to force a refresh. Its square, 1e20, still fits a float,
// so the distance sum cannot overflow for ordinary camera positions.
constexpr float kFarAway = 1e10f;
constexpr const char* kLoudMusic = "music_daembeatv2.wav";
constexpr float kLoudMusicVolume = 2.0f;
constexpr const char* kDefaultMenuMusic = "music_splash-44.wav";

// The EAX 1.0 environments with their published volume, decay time and damping; row 0 is off.
struct SReverbPreset {
    const char* name;
    float volume;
    float decayTime;
    float damping;
};

// A row's index is its environment number, so the order must not change: kRoomReverb's 13, 3, 8,
// 16 and 20 stand for HALLWAY, ROOM, CONCERTHALL, FOREST and PLAIN.
constexpr SReverbPreset kReverbPresets[CSound::kReverbPresetCount] = {
    {"OFF", 0.0f, 0.0f, 0.0f},
    {"GENERIC", 0.5f, 1.493f, 0.5f},
    {"PADDEDCELL", 0.25f, 0.1f, 0.0f},
    {"ROOM", 0.417f, 0.4f, 0.666f},
    {"BATHROOM", 0.653f, 1.499f, 0.166f},
    {"LIVINGROOM", 0.208f, 0.478f, 0.0f},
    {"STONEROOM", 0.5f, 2.309f, 0.888f},
    {"AUDITORIUM", 0.403f, 4.279f, 0.5f},
    {"CONCERTHALL", 0.5f, 3.961f, 0.5f},
    {"CAVE", 0.5f, 2.886f, 1.304f},
    {"ARENA", 0.361f, 7.284f, 0.332f},
    {"HANGAR", 0.5f, 10.0f, 0.3f},
    {"CARPETEDHALLWAY", 0.153f, 0.259f, 2.0f},
    {"HALLWAY", 0.361f, 1.493f, 0.0f},
    {"STONECORRIDOR", 0.444f, 2.697f, 0.638f},
    {"ALLEY", 0.25f, 1.752f, 0.776f},
    {"FOREST", 0.111f, 3.145f, 0.472f},
    {"CITY", 0.111f, 2.767f, 0.224f},
    {"MOUNTAINS", 0.194f, 7.841f, 0.472f},
    {"QUARRY", 1.0f, 1.499f, 0.5f},
    {"PLAIN", 0.097f, 2.767f, 0.224f},
    {"PARKINGLOT", 0.208f, 1.652f, 1.5f},
    {"SEWERPIPE", 0.652f, 2.886f, 0.25f},
    {"UNDERWATER", 1.0f, 1.499f, 0.0f},
    {"DRUGGED", 0.875f, 8.392f, 1.388f},
    {"DIZZY", 0.139f, 17.234f, 0.666f},
    {"PSYCHOTIC", 0.486f, 7.563f, 0.806f},
};

// The reverb of each room environment kind: InsideTight, Inside, InsideLarge, Outside, OutsideLarge.
constexpr int32_t kRoomReverb[] = {13, 3, 8, 16, 20};

// The reverb for a point: that of its room's kind, off outside every room.
int32_t roomReverbAt(const CVector& point) {
    const int32_t room = gPortalSet.findRoom(point);
    // A negative index, one past the room count and an empty room slot all count as being outside,
    // and the test must come before the room is read.
    if (room < 0 || room >= gPortalSet.roomCount || gPortalSet.rooms[room] == nullptr) {
        return 0;
    }
    const int32_t kind = gPortalSet.rooms[room]->environment;
    // Kind 2 gives 8, while kind 5 or -1 lies outside the table and gives 0.
    return kind >= 0 && kind < static_cast<int32_t>(std::size(kRoomReverb)) ? kRoomReverb[kind] : 0;
}

// Toward zero; a value no int holds (or NaN) gives 0 rather than undefined behaviour.
int32_t truncateToInt(const float value) {
    // The test is negated because a comparison with NaN is false, which sends NaN to the 0 branch
    // too. The limit is the largest float below 2^31, and reaching it also gives 0.
    if (!(std::fabs(value) < 2147483520.0f)) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

// The text fits a 40-byte field, or a warning says it was refused.
bool fitsTextField(const char* const text, const char* const what) {
    // Strictly less, to leave a byte for the terminator: with a 40-byte field, 39 characters fit
    // and 40 are refused.
    if (std::strlen(text) < CSound::kTextSize) {
        return true;
    }
    soundLog("SOUND: **WARNING** %s name too long, ignored: '%.60s...'\n", what, text);
    return false;
}

// Disabling a channel stops its sounds; it is enabled again for the next ones.
void stopChannelSounds(const int32_t channel) {
    enableSfxChannel(channel, 0);
    enableSfxChannel(channel, 1);
}

}  // namespace

void CSound::updateChannelVolumes() {
    const float effects = getSfxChannelVol(kEffectsChannel);
    // The ambient loop follows the effects channel, both on or off and in volume: effects at 0.8
    // with ambientVolume 0.5 sets the ambient channel to 0.4. Call this after changing either, or
    // the ambient channel keeps its old setting.
    if (isSfxChannelEnabled(kEffectsChannel) != 0) {
        enableSfxChannel(kAmbientChannel, 1);
        setSfxChannelVol(kAmbientChannel, effects * ambientVolume);
    } else {
        enableSfxChannel(kAmbientChannel, 0);
    }
    setSfxChannelVol(kSpeechChannel, effects * kSpeechVolumeFactor);
    setSfxChannelVol(kInterfaceChannel, effects);
}

void CSound::stopAll() {
    // With this at 0, setAmbientSound only stores a name. The loop waits until setPaused(false)
    // sets it to 1.
    ambientOn = 0;
    stopChannelSounds(kEffectsChannel);
    stopChannelSounds(kMusicChannel);
    stopChannelSounds(kSpeechChannel);
}

void CSound::clearChannels() {
    stopAll();
}

void CSound::applyStoredReverb() {
    // The stored settings are floats, but environment and decay are passed on as whole numbers, so
    // a decay of 2.9 goes out as 2.
    setReverbEnvironment(truncateToInt(reverbEnvironment), reverbMix, truncateToInt(reverbDecay));
}

void CSound::startMusic() {
    // Safe to call repeatedly: music that is still playing is left to go on, and without a name or
    // an active output nothing starts.
    if (isSoundActive() == 0 || isSfxPlaying(static_cast<uint32_t>(musicHandle)) != 0 || musicName[0] == '\0') {
        return;
    }
    // The push and pop bracket the channel and volume chosen for this one sound. A return added
    // between them would leave the pair unbalanced.
    pushSfxOptions();
    setNextSfxChannel(kMusicChannel);
    if (::strcasecmp(musicName, kLoudMusic) == 0) {
        setNextSfxVolume(kLoudMusicVolume);
    }
    musicHandle = static_cast<int32_t>(startSfxNonSpatialized(musicName));
    popSfxOptions();
}

void CSound::startAmbientLoop() {
    pushSfxOptions();
    setNextSfxChannel(kAmbientChannel);
    ambientHandle = playString(gSet, ambientString, 0.0f, 0.0f, 0.0f, nullptr, SFX_NON_SPATIALIZED);
    popSfxOptions();
}

void CSound::startLevel(const bool paused) {
    stopAll();
    // These values put the camera far beyond the move threshold, so the updateSoundListener call
    // below sets position, orientation and room reverb even if the camera stands where the last
    // level left it.
    lastListenerPos[0] = kFarAway;
    lastListenerPos[1] = kFarAway;
    lastListenerPos[2] = kFarAway;
    setSfxListenerVel(0.0f, 0.0f, 0.0f);
    updateSoundListener();
    if (isSoundActive() == 0) {
        // Comes after the listener update, so the stored reverb replaces the room reverb just set
        // there.
        applyStoredReverb();
        startSoundOutput();
    }
    // Asked again because the output may not have started. The test also ends the mutual calls
    // with setPaused, which calls startLevel when the sound is inactive: without it, a failed
    // start would recurse without end.
    if (isSoundActive() != 0) {
        setPaused(paused);
    }
}

void CSound::setPaused(const bool paused) {
    if (paused) {
        enableSfxChannel(kEffectsChannel, 0);
        enableSfxChannel(kSpeechChannel, 0);
        ambientOn = 0;
        // Must follow the disabling of the effects channel, since that is what makes this call
        // switch the ambient channel off.
        updateChannelVolumes();
        // The music goes on through a pause.
        startMusic();
        return;
    }
    if (isSoundActive() == 0) {
        startLevel(false);
    }
    enableSfxChannel(kEffectsChannel, 1);
    enableSfxChannel(kSpeechChannel, 1);
    if (gEventList != nullptr) {
        gEventList->restartSfxHandles();
    }
    ambientOn = 1;
    // A loop that is still playing keeps its handle and its running fade. One that has to be
    // started again drops the fade and begins at full ambient volume.
    const bool restartAmbient = ambientString[0] != '\0' && isSfxPlaying(static_cast<uint32_t>(ambientHandle)) == 0;
    if (restartAmbient) {
        ambientFadeTime = 0.0f;
        ambientVolume = 1.0f;
        ambientTarget = 1.0f;
    }
    // The loop's channel, switched off by a pause, must be on before the loop can start on it.
    updateChannelVolumes();
    if (restartAmbient) {
        startAmbientLoop();
    }
    startMusic();
}

void CSound::update() {
    // The lock is held to the end of the frame's work, so a return added in between would have to
    // release it.
    lockSound();
    updateSoundListener();
    // Sounds tied to moving things take their positions here, on the thread that moves them.
    followSfxPositions();
    // Only music that can play is restarted: with the sound off or no music named there is
    // nothing to restart, and no notice frame after frame.
    if (isSoundActive() != 0 && musicName[0] != '\0' && isSfxPlaying(static_cast<uint32_t>(musicHandle)) == 0) {
        startMusic();
        soundLog("SOUND: Just letting you know here that I had to restart the level music...\n");
    }
    const float dt = gGame->frameStep;
    // The step is a share of what remains, which makes the fade linear: from 0 to 1 over 1 second
    // with steps of 0.25, the first adds 0.25 and leaves 0.75 seconds, and the next adds 0.75 *
    // 0.25 / 0.75, again 0.25. The last step lands on the target exactly, and a fade time of zero
    // never reaches the division.
    if (ambientFadeTime > dt) {
        ambientVolume += (ambientTarget - ambientVolume) * dt / ambientFadeTime;
        ambientFadeTime -= dt;
    } else {
        ambientVolume = ambientTarget;
        ambientFadeTime = 0.0f;
    }
    updateChannelVolumes();
    // A negative value is a one-time request to switch the reverb off; resetting it to 0 keeps the
    // next frame from repeating it.
    if (updateReverbEnvironment < 0) {
        setReverbEnvironment(0, 1.0f, 0);
        updateReverbEnvironment = 0;
    }
    unlockSound();
}

void CSound::playMenuMusic(const char* const name) {
    resetSampleCache();
    // The caps only lower a volume, so a music volume of 0.2 stays. They come before the mute test
    // and therefore apply to muted sound as well.
    if (getSfxChannelVol(kMusicChannel) > kMenuMusicVolumeCap) {
        setSfxChannelVol(kMusicChannel, kMenuMusicVolumeCap);
    }
    if (getSfxChannelVol(kEffectsChannel) > kMenuEffectsVolumeCap) {
        setSfxChannelVol(kEffectsChannel, kMenuEffectsVolumeCap);
    }
    if (isSoundMuted() != 0) {
        return;
    }
    stopAll();
    setReverbEnvironment(0, 0.0f, 0);
    // lastListenerPos is not updated here; startLevel overwrites it, so the next level moves the
    // listener away from the origin again.
    setSfxListenerPos(0.0f, 0.0f, 0.0f);
    setSfxListenerOrient(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    setSfxListenerVel(0.0f, 0.0f, 0.0f);
    if (isSoundActive() == 0) {
        startSoundOutput();
    }
    pushSfxOptions();
    setNextSfxChannel(kMusicChannel);
    setNextSfxFlags(SFX_NON_SPATIALIZED);
    // The handle is not kept in musicHandle, so this music is stopped through its channel, as
    // stopAll does.
    startSfx(name != nullptr ? name : kDefaultMenuMusic);
    popSfxOptions();
}

void CSound::setAmbientSound(const char* const sound) {
    const char* const text = sound != nullptr ? sound : "";
    // A refused name returns before the kill, so the old loop plays on under its old name. A null
    // or empty name passes and simply stops the loop.
    if (!fitsTextField(text, "Ambient")) {
        return;
    }
    ::killSfx(static_cast<uint32_t>(ambientHandle));
    std::snprintf(ambientString, sizeof ambientString, "%s", text);
    if (ambientOn == 1 && ambientString[0] != '\0') {
        startAmbientLoop();
    }
}

void CSound::fadeAmbientSound(const float target, const float seconds) {
    // Only records the goal; update moves the volume. With seconds at 0 the next update jumps
    // straight to the target.
    ambientTarget = target;
    ambientFadeTime = seconds;
}

void CSound::setMusic(const char* const file) {
    const char* const name = file != nullptr ? file : "";
    // Names are compared without regard to case, and naming the current music again does not
    // restart it. For a new name the old sound is killed first, because startMusic returns early
    // while the old handle is playing.
    if (::strcasecmp(name, musicName) != 0) {
        if (!fitsTextField(name, "Music")) {
            return;
        }
        ::killSfx(static_cast<uint32_t>(musicHandle));
        std::snprintf(musicName, sizeof musicName, "%s", name);
    }
    startMusic();
}

void CSound::updateSoundListener() {
    const float* const camera = gCameraViews[0].position;
    const float dx = camera[0] - lastListenerPos[0];
    const float dy = camera[1] - lastListenerPos[1];
    const float dz = camera[2] - lastListenerPos[2];
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < kListenerMoveThreshold) {
        return;
    }
    const float* const angles = gCameraViews[0].angles;
    CMatrix rotation;
    rotation.setAngles(CVector{angles[0], angles[1], angles[2]});
    CVector ear;
    CVector up;
    CVector forward;
    // The rotated unit axes are the listener's orientation: x gives the ear direction, y up and z
    // forward.
    rotation.transform(ear, CVector{1.0f, 0.0f, 0.0f});
    rotation.transform(up, CVector{0.0f, 1.0f, 0.0f});
    rotation.transform(forward, CVector{0.0f, 0.0f, 1.0f});
    setSfxListenerPos(camera[0], camera[1], camera[2]);
    setSfxListenerOrient(ear.x, ear.y, ear.z, up.x, up.y, up.z, forward.x, forward.y, forward.z);
    lastListenerPos[0] = camera[0];
    lastListenerPos[1] = camera[1];
    lastListenerPos[2] = camera[2];
    // Replaces any environment applied through setReverb or setReverbPreset.
    setReverbEnvironment(roomReverbAt(CVector{camera[0], camera[1], camera[2]}), 1.0f, 0);
}

int32_t CSound::getReverbPresetCount() const {
    return kReverbPresetCount;
}

const char* CSound::getReverbPresetName(const int32_t index) const {
    return index >= 0 && index < kReverbPresetCount ? kReverbPresets[index].name : "????";
}

void CSound::setReverb(const float environment, const float mix, const float decay) {
    reverbEnvironment = environment;
    reverbMix = mix;
    reverbDecay = decay;
    // The stored values are also what startLevel applies when it has to start the output.
    applyStoredReverb();
}

void CSound::setReverbPreset(const int32_t index) {
    if (index < 0 || index >= kReverbPresetCount) {
        FATAL_ERROR("CSound::setReverbPreset - invalid index");
    }
    // Choosing GENERIC stores 1, 0.5 and 1.493; applyStoredReverb then passes environment 1, mix
    // 0.5 and decay 1.
    reverbEnvironment = static_cast<float>(index);
    reverbMix = kReverbPresets[index].volume;
    reverbDecay = kReverbPresets[index].decayTime;
    applyStoredReverb();
}
