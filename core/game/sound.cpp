// The game's sound front end: handles, playing, following and stopping sounds.
#include "core/game/sound.h"

#include "core/game/game.h"
#include "engine/CIniFile.h"
#include "sound/sndmain.h"
#include "sound/sndrecord.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/stringops.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the game's sound strings into sounds started in the sound engine, and passes later calls
// about a sound through by its handle. The play methods end in playString, which parses the
// string, picks a random sample through findMatches and chooseMatch, and starts it with the
// next-sound options. The methods that check for an installed listener hand the call to it and not
// to the engine. Searches share matches and matchCount, so a new search overwrites the last
// result. init must run before the first search, since it loads the sample tables. Two free
// functions carry the engine settings to and from an ini file.
CSound gSound;

namespace {

CSoundCallListener* gSoundCallListener = nullptr;

// A null position becomes the origin, so a listener still gets a valid reference.
CVector valueOf(const CVector* const position) {
    return position != nullptr ? *position : CVector{0.0f, 0.0f, 0.0f};
}

// The three floats a followed sound reads.
const float* followed(const CVector* const position) {
    // The engine is handed the address of x and reads y and z behind it, so the three floats must
    // stay adjacent and in this order in CVector.
    return position != nullptr ? &position->x : nullptr;
}

}  // namespace

// Only the pointer is kept: the listener must outlive its installation. Don't switch listeners
// while a CSoundLock is held, or the lock is taken on one side and released on the other.
void setSoundCallListener(CSoundCallListener* const listener) {
    gSoundCallListener = listener;
}

namespace {

// Blank, tab, line feed, vertical tab, form feed, carriage return.
bool isBlank(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Folds ASCII letters only, whatever the locale. The sample table must be sorted under the same
// folding for the search in findMatches to work.
char lowerAscii(const char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The prefix against a name's first prefix-length characters: A-Z folded, then bytes by value.
int32_t comparePrefix(const char* const prefix, const size_t length, const char* const name) {
    for (size_t i = 0; i < length; ++i) {
        // Compared as unsigned, so bytes above 127 sort after the ASCII letters even where char is
        // signed.
        const auto a = static_cast<unsigned char>(lowerAscii(prefix[i]));
        const auto b = static_cast<unsigned char>(lowerAscii(name[i]));
        // A name shorter than the prefix ends up here too: prefix "door" against "do" compares 'o'
        // with the terminator and gives 1, while "Door_open" gives 0.
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (b == '\0') {
            return 0;
        }
    }
    return 0;
}

[[noreturn]] void invalidSoundString(const char* const sound) {
    FATAL_ERROR("Invalid sfx string: %s", sound);
}

void warnNoMatch(const char* const pattern) {
    soundLog("SOUND: **WARNING** No sound files found matching '%s'\n", pattern);
}

}  // namespace

void CSound::init() {
    sampleMemoryKB = 8192;
    setNumberOfSfxChannels(3);
    // 8192 KB times 1024 gives 8388608 bytes, passed for both arguments.
    setSampleMemoryBudget(sampleMemoryKB * 1024, sampleMemoryKB * 1024);
    initSound();
    loadSampleTable("samplelist.txt");
    loadSampleTable("voxsamplelist.txt");
    openSoundDevice();
    // Must follow the opening of the device, because resetOutputMode returns at once while none is
    // open.
    resetOutputMode();
    setSfxChannelVol(0, 0.5f * 0.67f);
    setSfxChannelVol(1, 0.3f * 0.67f);
    // Comes after the two volumes above because the other channels take theirs from the effects
    // channel.
    updateChannelVolumes();
}

void CSound::shutdown() {
    shutdownSound();
}

void CSound::resetOutputMode() {
    // Without a device (no audio on the machine) the game runs silent.
    const int32_t selected = getSelectedSoundDevice();
    if (selected < 0 || isSoundDeviceOpen() == 0) {
        return;
    }
    SoundDeviceInfo info{};
    getSoundDeviceInfo(selected, &info);
    // A device without hardware mixing keeps the output mode it was opened with.
    if (info.hwMixingLevel < 1) {
        return;
    }
    // The engine changes the mixing level only while no device is open.
    if (isHwSoundMixingEnabled() < 1) {
        closeSoundDevice();
        enableHwSoundMixing(1);
        openSoundDevice();
    }
    setSoundOutputMode(16, 2, 44100);
}

void CSound::findMatches(const char* const pattern) {
    // Reset before the checks, so a rejected pattern leaves no matches and callers need to test
    // only matchCount.
    matchCount = 0;
    if (pattern == nullptr || std::strlen(pattern) >= kPatternSize) {
        soundLog("SOUND: **WARNING** Sound name too long: '%.60s...'\n", pattern != nullptr ? pattern : "");
        return;
    }
    char name[kMaxPath];
    // Only the bare name is kept for the comparison; directory and extension, including a ".wav"
    // added by playString, are dropped.
    splitPath(pattern, nullptr, nullptr, name, nullptr);
    // The fixed part before the first wildcard narrows the search to one block of the sorted
    // table. Without it the whole table would have to be scanned, so an empty prefix is refused.
    const size_t prefixLength = std::strcspn(name, "?*");
    if (prefixLength == 0) {
        soundLog("SOUND: **ERROR** Can't start a wav string with a wildcard: '%s'\n", name);
        return;
    }
    const int32_t count = getSampleTableCount();
    int32_t lo = 0;
    int32_t hi = count - 1;
    // Every entry below lo sorts before the prefix, so no match is skipped, though lo may stop one
    // entry early. With "amb", "door1", "door2" and prefix "door", mid is 1, hi becomes 0 and the
    // scan starts at "amb", which the wildcard test then drops.
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (comparePrefix(name, prefixLength, getSampleTableName(mid)) <= 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    // Matches beyond kMaxMatches are left out in table order, so those samples can't be chosen.
    for (int32_t i = lo; i < count && matchCount < kMaxMatches; ++i) {
        const char* const candidate = getSampleTableName(i);
        // The table is sorted, so once the prefix sorts before an entry, nothing further on can
        // match. A positive result doesn't stop the scan, as the first entry may lie before the
        // block.
        if (comparePrefix(name, prefixLength, candidate) < 0) {
            break;
        }
        if (matchWildcard(name, candidate, 0) != 0) {
            std::snprintf(matches[matchCount], sizeof matches[matchCount], "%s", candidate);
            ++matchCount;
        }
    }
}

const char* CSound::chooseMatch() const {
    // An empty result would divide by zero, so callers test matchCount first. The pointer leads
    // into matches and holds only until the next search, which is why callers copy the name.
    return matches[randomNumber() % matchCount];
}

// Works in three steps: name to pattern, pattern to one sample, tail to volume and frequency. For
// "door[1,3]@0.5*1.2" the pattern is "door?.wav", the volume 0.5 and the frequency factor 1.2.
int32_t CSound::playString(const void* const owner, const char* const sound, const float x, const float y,
                           const float z, const float* const follow, const uint32_t flags) {
    if (isSoundMuted() != 0 || sound == nullptr || sound[0] == '\0') {
        return 0;
    }
    // The name part, ranges turned into one or two "?"; room is kept for ".wav".
    char pattern[kPatternSize];
    size_t length = 0;
    bool tooLong = false;
    const char* cursor = sound;
    // Here '*' ends the name and begins the frequency factor, so it can't serve as a wildcard in a
    // sound string; '?' is copied and can.
    while (*cursor != '\0' && !isBlank(*cursor) && *cursor != '@' && *cursor != '*') {
        if (*cursor == '[') {
            int32_t low = 0;
            int32_t high = 0;
            int read = 0;
            std::sscanf(cursor, "[%d,%d]%n", &low, &high, &read);
            // The shortest range, "[1,3]", has 5 characters. read stays 0 when any part is
            // missing, even the closing bracket, because %n is reached only after a full match.
            if (read < 5 || low > high) {
                invalidSoundString(sound);
            }
            cursor += read;
            const size_t marks = high > 9 ? 2 : 1;
            for (size_t i = 0; i < marks; ++i) {
                if (length + 1 < sizeof pattern) {
                    pattern[length++] = '?';
                } else {
                    // Parsing goes on after the buffer is full; the flag later rejects the string,
                    // so a cut-off name is never searched for.
                    tooLong = true;
                }
            }
            continue;
        }
        if (length + 1 < sizeof pattern) {
            pattern[length++] = *cursor;
        } else {
            tooLong = true;
        }
        ++cursor;
    }
    pattern[length] = '\0';
    if (std::strchr(pattern, '.') == nullptr) {
        // The suffix takes 5 bytes with its terminator, so a name of up to 95 characters still
        // fits the 100-byte buffer.
        if (length + 4 < sizeof pattern) {
            std::memcpy(pattern + length, ".wav", 5);
        } else {
            tooLong = true;
        }
    }
    if (tooLong) {
        soundLog("SOUND: **WARNING** Sound name too long: '%.60s...'\n", sound);
        return 0;
    }

    char chosen[kSampleNameSize];
    // Empty means no sample yet; it ends the variant loop below and decides whether anything is
    // played.
    chosen[0] = '\0';
    if (std::strchr(pattern, '!') == nullptr) {
        findMatches(pattern);
        if (matchCount == 0) {
            warnNoMatch(pattern);
        } else {
            std::snprintf(chosen, sizeof chosen, "%s", chooseMatch());
        }
    } else {
        // The lowest variant digit with samples wins: 0, 0, 1, 2, 3, 4.
        for (int32_t k = 0; k <= 4 && chosen[0] == '\0'; ++k) {
            for (const int32_t digit : {k, -k}) {
                // Skips the negative half of each pair. For k = 0 both halves are 0, so digit 0 is
                // searched twice when it has no samples.
                if (digit < 0 || digit > 5) {
                    continue;
                }
                char variant[kPatternSize];
                std::memcpy(variant, pattern, sizeof variant);
                // Every '!' gets the same digit: with digit 1, "hit!_!.wav" becomes "hit1_1.wav".
                for (char* mark = std::strchr(variant, '!'); mark != nullptr; mark = std::strchr(mark, '!')) {
                    *mark = static_cast<char>('0' + digit);
                }
                findMatches(variant);
                if (matchCount == 0) {
                    warnNoMatch(variant);
                    continue;
                }
                std::snprintf(chosen, sizeof chosen, "%s", chooseMatch());
                // Leaves only the inner loop; the outer one stops because chosen is no longer
                // empty.
                break;
            }
        }
    }
    if (chosen[0] == '\0') {
        return 0;
    }

    float volume = 1.0f;
    float frequency = 1.0f;
    // Volume and frequency may come in either order, with blanks between them; a repeated one
    // replaces the earlier value.
    while (*cursor != '\0') {
        if (isBlank(*cursor)) {
            ++cursor;
            continue;
        }
        int read = 0;
        if (*cursor == '@') {
            std::sscanf(cursor, "@%f%n", &volume, &read);
            // Written as a negated comparison so that NaN, which %f can read, fails too. Zero
            // volume is accepted, whereas the frequency factor below must be above zero.
            if (read < 2 || !(volume >= 0.0f) || !std::isfinite(volume)) {
                invalidSoundString(sound);
            }
        } else if (*cursor == '*') {
            std::sscanf(cursor, "*%f%n", &frequency, &read);
            if (read < 2 || !(frequency > 0.0f) || !std::isfinite(frequency)) {
                invalidSoundString(sound);
            }
        } else {
            invalidSoundString(sound);
        }
        cursor += read;
    }

    // The options set from here on apply to this sound alone; the pop after the start gives back
    // the caller's.
    pushSfxOptions();
    if (follow != nullptr) {
        setNextSfxPosPtrFloat(follow);
    } else {
        setNextSfxPos(x, y, z);
    }
    assignNextSfxFlags(flags);
    // stopOwnerSounds finds its sounds by this word. It only compares the pointer and never reads
    // through it.
    setNextSfxUserData(0, const_cast<void*>(owner));
    setNextSfxVolume(volume);
    setNextSfxFreq(frequency);
    const uint32_t handle = startSfx(chosen);
    popSfxOptions();
    return static_cast<int32_t>(handle);
}

int32_t CSound::playAt(const void* const owner, const char* const sound, const CVector& position) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->play(owner, sound, position, nullptr, 0.0f);
    }
    return playString(owner, sound, position.x, position.y, position.z, nullptr, 0);
}

bool CSound::isPlaying(const int32_t handle) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->isPlaying(handle);
    }
    return isSfxPlaying(static_cast<uint32_t>(handle)) != 0;
}

void CSound::cacheSamples(const char* const sound) {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->cacheSamples(sound);
        return;
    }
    if (sound == nullptr || sound[0] == '\0') {
        return;
    }
    // The text is searched as it stands: '*' is a wildcard here, and ranges, '!' and volume tails
    // are not parsed as in playString.
    findMatches(sound);
    for (int32_t i = 0; i < matchCount; ++i) {
        touchSample(matches[i], 2);
    }
}

void CSound::pickSampleName(char* const out, const char* const pattern) {
    out[0] = '\0';
    findMatches(pattern);
    if (matchCount == 0) {
        warnNoMatch(pattern != nullptr ? pattern : "");
        return;
    }
    std::snprintf(out, kSampleNameSize, "%s", chooseMatch());
}

// Left squared to save the root, so compare it with a squared radius: offsets 3, 4 and 0 give 25.
float CSound::distSqToListener(const CVector& point) {
    // The listener's point: the main view's camera.
    const float* const camera = gCameraViews[0].position;
    const float dx = point.x - camera[0];
    const float dy = point.y - camera[1];
    const float dz = point.z - camera[2];
    return dx * dx + dy * dy + dz * dz;
}

int32_t CSound::playAttached(const void* const owner, const char* const sound, const CVector* const position) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->play(owner, sound, valueOf(position), position, 0.0f);
    }
    // A null position makes follow null, and playString then uses the fixed point 0, 0, 0.
    return playString(owner, sound, 0.0f, 0.0f, 0.0f, followed(position), 0);
}

int32_t CSound::playDelayed(const void* const owner, const char* const sound, const float delay) {
    // The delay is set outside playString, which pushes a level of its own. This outer level keeps
    // the delay from reaching later sounds.
    pushSfxOptions();
    setNextSfxDelay(delay);
    const int32_t handle = playString(owner, sound, 0.0f, 0.0f, 0.0f, nullptr, SFX_NON_SPATIALIZED);
    popSfxOptions();
    return handle;
}

int32_t CSound::playAtDelayed(const void* const owner, const char* const sound, const CVector& position,
                              const float delay) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->play(owner, sound, position, nullptr, delay);
    }
    pushSfxOptions();
    setNextSfxDelay(delay);
    const int32_t handle = playString(owner, sound, position.x, position.y, position.z, nullptr, 0);
    popSfxOptions();
    return handle;
}

int32_t CSound::playAttachedDelayed(const void* const owner, const char* const sound, const CVector* const position,
                                    const float delay) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->play(owner, sound, valueOf(position), position, delay);
    }
    pushSfxOptions();
    setNextSfxDelay(delay);
    const int32_t handle = playString(owner, sound, 0.0f, 0.0f, 0.0f, followed(position), 0);
    popSfxOptions();
    return handle;
}

int32_t CSound::play(const void* const owner, const char* const sound) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->playWithoutPosition(owner, sound);
    }
    return playString(owner, sound, 0.0f, 0.0f, 0.0f, nullptr, SFX_NON_SPATIALIZED);
}

void CSound::stop(const int32_t handle) {
    // Inside the class this names the member, so a listener sees the stop as well. The engine
    // function of the same name needs the leading "::".
    killSfx(handle);
}

void CSound::fadeSfx(const int32_t handle, const float target, const float seconds, const bool killAtEnd) {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->fadeSfx(handle, target, seconds, killAtEnd);
        return;
    }
    ::fadeSfx(static_cast<uint32_t>(handle), target, seconds, killAtEnd ? 1 : 0);
}

void CSound::setSfxVol(const int32_t handle, const float volume) {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->setSfxVol(handle, volume);
        return;
    }
    ::setSfxVol(static_cast<uint32_t>(handle), volume);
}

bool CSound::isChannelEnabled(const int32_t channel) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->isChannelEnabled(channel);
    }
    return isSfxChannelEnabled(channel) != 0;
}

void CSound::stopOwnerSounds(const void* const owner) {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->stopOwnerSounds(owner);
        return;
    }
    // Held until the function returns, so that the list of active sounds stays stable between
    // finding the next handle and using it.
    CSoundLock held;
    uint32_t handle = firstActiveSfx();
    while (handle != 0) {
        // The next one is found before this one is stopped, which frees its slot.
        const uint32_t next = nextActiveSfx(handle);
        SfxOptions options;
        if (getSfxOptions(handle, &options) != 0 && options.userData[0] == owner) {
            ::killSfx(handle);
        }
        handle = next;
    }
}

void CSound::killSfx(const int32_t handle) {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->killSfx(handle);
        return;
    }
    ::killSfx(static_cast<uint32_t>(handle));
}

void CSound::setSfxPos(const int32_t handle, const CVector& position) {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->setSfxPos(handle, position);
        return;
    }
    ::setSfxPos(static_cast<uint32_t>(handle), position.x, position.y, position.z);
}

bool CSound::isNearListener(const float x, const float y, const float z, const float radius) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->isNearListener(CVector{x, y, z}, radius);
    }
    // Without the "::" this would call the member again and never end.
    return ::isNearListener(x, y, z, radius) != 0;
}

void CSound::lock() {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->lock();
        return;
    }
    lockSound();
}

void CSound::unlock() {
    if (gSoundCallListener != nullptr) {
        gSoundCallListener->unlock();
        return;
    }
    unlockSound();
}

namespace {

// A key's text; empty when absent.
void readText(CIniFile& ini, const char* key, char* text, const size_t size) {
    text[0] = '\0';
    ini.getString(key, text, size);
}

// False when the key is absent or is not a whole number: the caller keeps its value.
bool readInt(CIniFile& ini, const char* key, int32_t* value) {
    char text[100];
    readText(ini, key, text, sizeof(text));
    char* end = nullptr;
    // strtol reports overflow only through errno, so it must be cleared first. The range test
    // further down covers platforms where long is wider than 32 bits.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    // The whole text must be a number: "44100 " is accepted, "44100Hz" is not.
    if (text[0] == '\0' || end == text || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(parsed);
    return true;
}

bool readFloat(CIniFile& ini, const char* key, float* value) {
    char text[100];
    readText(ini, key, text, sizeof(text));
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    // Overflow gives infinity, so the finite test rejects it along with the texts "inf" and "nan".
    if (text[0] == '\0' || end == text || *end != '\0' || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

}  // namespace

// Closes the output and recording devices, since a selection changes only while its device is
// closed. It makes no call to open them again. Keys that are absent or malformed leave the current
// setting.
void readSoundSettings(CIniFile& ini) {
    char deviceName[256];
    readText(ini, "DeviceName", deviceName, sizeof(deviceName));
    closeSoundDevice();
    // An unknown name leaves the selection as it is.
    if (soundEngine().device == nullptr) {
        selectSoundDeviceByName(deviceName);
    }
    char recordingName[256];
    readText(ini, "RecordingDeviceName", recordingName, sizeof(recordingName));
    closeRecordingDevice();
    // As for output: an unknown name leaves the selection as it is.
    if (isRecordingDeviceOpen() == 0) {
        selectRecordingDeviceByName(recordingName);
    }
    SSoundEngineState& engine = soundEngine();
    int32_t accel = engine.accelEnabled;
    if (readInt(ini, "AccelEnabled", &accel) && engine.device == nullptr) {
        enableHwSoundMixing(accel);
    }
    float latency = engine.maxSwLatency;
    if (readFloat(ini, "MaxSwLatency", &latency) && !engine.outputActive) {
        setMaxSwSoundLatency(latency);
    }
    int32_t bits = engine.bits;
    int32_t channels = engine.channels;
    int32_t hz = engine.hz;
    const bool b = readInt(ini, "Bits", &bits);
    const bool c = readInt(ini, "Channels", &channels);
    const bool h = readInt(ini, "Hz", &hz);
    // One valid key is enough; the others keep the engine's values. With 16 bits and 2 channels
    // set, "Hz" alone at 22050 gives 16, 2, 22050.
    if ((b || c || h) && !engine.outputActive) {
        setSoundOutputMode(bits, channels, hz);
    }
    int32_t mute = isSoundMuted();
    if (readInt(ini, "Mute", &mute)) {
        setSoundMute(mute);
    }
    // The channel count is not read from the file, so it must be set before; keys for higher
    // channels are ignored.
    const int32_t count = getNumberOfSfxChannels();
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "SfxChannel%dEnabled", i);
        int32_t enabled = isSfxChannelEnabled(i);
        if (readInt(ini, key, &enabled)) {
            enableSfxChannel(i, enabled);
        }
        std::snprintf(key, sizeof(key), "SfxChannel%dVol", i);
        float volume = getSfxChannelVol(i);
        if (readFloat(ini, key, &volume)) {
            setSfxChannelVol(i, volume);
        }
    }
}

void writeSoundSettings(CIniFile& ini) {
    const SSoundEngineState& engine = soundEngine();
    const int32_t selected = getSelectedSoundDevice();
    SoundDeviceInfo device{};
    // Without a valid selection the empty struct is used, so no entry outside the device list is
    // asked for.
    if (selected >= 0 && selected < getNumSoundDevices()) {
        getSoundDeviceInfo(selected, &device);
    }
    ini.setString("DeviceName", device.name);
    ini.setInt("Bits", engine.bits);
    ini.setInt("Channels", engine.channels);
    ini.setInt("Hz", engine.hz);
    ini.setInt("AccelEnabled", engine.accelEnabled);
    ini.setFloat("MaxSwLatency", engine.maxSwLatency);
    ini.setInt("Mute", isSoundMuted());
    const int32_t count = getNumberOfSfxChannels();
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        // The key names must match those in readSoundSettings, or the values are not found on the
        // next read.
        std::snprintf(key, sizeof(key), "SfxChannel%dEnabled", i);
        ini.setInt(key, isSfxChannelEnabled(i));
        std::snprintf(key, sizeof(key), "SfxChannel%dVol", i);
        ini.setFloat(key, getSfxChannelVol(i));
    }
}

float CSound::getSoundLength(const char* const sound) {
    if (gSoundCallListener != nullptr) {
        return gSoundCallListener->getSoundLength(sound);
    }
    // The name runs to the volume, a wildcard or a blank.
    char name[kSampleNameSize];
    // Ranges, '?' and '!' are not expanded, so the string must start with one exact sample name.
    // It must not be null here.
    const size_t length = std::strcspn(sound, "@* \t");
    if (length >= sizeof name) {
        return -1.0f;
    }
    std::memcpy(name, sound, length);
    name[length] = '\0';
    const SampleTableEntry* const entry = findSampleTableEntry(name);
    if (entry == nullptr) {
        return -1.0f;
    }
    // Length over rate gives seconds: 22050 at a rate of 44100 is 0.5. A rate of zero or less
    // gives 0, which sets it apart from the -1 of an unknown name.
    return entry->rate > 0 ? static_cast<float>(entry->length) / static_cast<float>(entry->rate) : 0.0f;
}

