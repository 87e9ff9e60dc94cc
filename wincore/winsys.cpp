// System services: mutexes, threads, sleeping, running programs, the language and cutscenes.
#include "wincore/winsys.h"

#include "engine/2d.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/sysstore.h"
#include "platform/thread.h"
#include "support/newmsg.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Backs the program's system handles, sleeping, stored strings, language choice and cutscene
// playback with the platform layer. Mutex and thread handles are untyped pointers to objects with
// a common base, and a runtime cast checks the kind before use. A cutscene name is checked, turned
// into existing host paths for video and audio, and then run as a player command between a switch
// of the main window's mode and its reversal. The language number set here also picks the audio
// track.
int32_t languageNumber = 1;

namespace {

constexpr int32_t kNameFieldSize = 256;
constexpr const char* kPlayerProgram = "video\\cutscene.exe";
constexpr const char* kVideoFolder = "video";

// Mutexes and threads share one handle type; the kind says which.
struct SSysObject {
    // The virtual destructor makes the type polymorphic, which the dynamic_casts below need, and
    // lets closeHandle delete either kind through the base.
    virtual ~SSysObject() = default;
};

struct SMutexObject : SSysObject {
    plat::thread::RecursiveMutex mutex;
};

struct SThreadObject : SSysObject {
    plat::thread::Thread thread;
};

// Gives null for a null handle or one that holds a thread. The handle must still point to a live
// SSysObject, because the cast reads its type information; a library handle does not qualify.
SMutexObject* asMutex(const SysHandle handle) {
    return dynamic_cast<SMutexObject*>(static_cast<SSysObject*>(handle));
}

SThreadObject* asThread(const SysHandle handle) {
    return dynamic_cast<SThreadObject*>(static_cast<SSysObject*>(handle));
}

// A host path for a Windows program path: ".exe" dropped, resolved below the current folder.
std::string hostProgramPath(std::string program) {
    // Only a trailing ".exe" goes, in any letter case: "video\cutscene.exe" becomes
    // "video\cutscene". A name that is just ".exe" stays as it is.
    if (program.size() > 4 && ::strcasecmp(program.c_str() + program.size() - 4, ".exe") == 0) {
        program.resize(program.size() - 4);
    }
    std::string host;
    plat::fs::toHostPath(program, host);
    return plat::fs::absolute(host);
}

void copyField(char* const field, const std::string& text) {
    // Keeps one byte for the terminator, so a 300-character text is cut to 255 characters plus the
    // zero.
    const size_t length = std::min(text.size(), static_cast<size_t>(kNameFieldSize - 1));
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Cutscene names come from scripts and events: only a plain name in the video folder is played,
// so a name can neither leave that folder nor smuggle extra words to the player.
bool isPlainVideoName(const std::string& name) {
    const size_t folderLength = std::strlen(kVideoFolder);
    // Needs the folder, a separator and at least one more character: "video\intro" and
    // "VIDEO/intro" pass this test, "video\" does not.
    if (name.size() <= folderLength + 1 || ::strncasecmp(name.c_str(), kVideoFolder, folderLength) != 0 ||
        (name[folderLength] != '\\' && name[folderLength] != '/')) {
        return false;
    }
    const std::string rest = name.substr(folderLength + 1);
    if (rest.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : rest) {
        // Where char is signed, bytes above 127 would be negative and fail the "below 32" test;
        // the cast lets them through.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '"' || c == '\'' || c == '\\' || c == '/' || c == ':' || c == '`' ||
            c == ' ') {
            return false;
        }
    }
    return true;
}

// The host path of an existing file, or empty.
std::string existingFile(const std::string& windowsPath) {
    std::string host;
    if (!plat::fs::toHostPath(windowsPath, host) || !plat::fs::stat(host).isRegularFile) {
        return {};
    }
    // Opening the file proves it can be read, not just that it exists; the handle is closed at
    // once because only the path is wanted.
    FILE* const file = plat::fs::open(host, "rb");
    if (file == nullptr) {
        return {};
    }
    std::fclose(file);
    return plat::fs::absolute(host);
}

// The video's file, or empty when the name is refused or the file is missing.
std::string videoFile(const char* const name) {
    if (name == nullptr || !isPlainVideoName(name)) {
        return {};
    }
    return existingFile(std::string(name) + ".mpg");
}

// The audio track in the player's language, else the default track, else none.
std::string audioFile(const std::string& name) {
    const char* extension = ".mp2";
    switch (languageNumber) {
    case 2: extension = ".mfr"; break;
    case 3: extension = ".mit"; break;
    case 4: extension = ".mes"; break;
    default: break;
    }
    // With language 2, "video\intro" tries "video\intro.mfr" first and then "video\intro.mp2".
    // Languages without a case of their own start with ".mp2".
    std::string found = existingFile(name + extension);
    if (found.empty()) {
        found = existingFile(name + ".mp2");
    }
    return found;
}

std::vector<std::string> playerCommand(const std::string& name, const std::string& video) {
    std::vector<std::string> words = {kPlayerProgram, video};
    const std::string audio = audioFile(name);
    // Without a track the word is left out rather than passed empty, so the player gets just the
    // video path.
    if (!audio.empty()) {
        words.push_back(audio);
    }
    return words;
}

// Must be paired with leavePlayback, which sets fixed values instead of restoring saved ones;
// calls therefore don't nest.
void enterPlayback() {
    pauseWhileInactive = 0;
    setMainWindowMode(1);
    flushKeyboard();
}

void leavePlayback() {
    setMainWindowMode(0);
    pauseWhileInactive = 1;
    flushKeyboard();
}

}  // namespace

SysHandle createMutex() {
    // The cast to the base comes before the conversion to void*, because asMutex, asThread and
    // closeHandle cast back to exactly that type.
    return static_cast<SSysObject*>(new SMutexObject);
}

bool waitMutex(const SysHandle mutex) {
    SMutexObject* const object = asMutex(mutex);
    if (object == nullptr) {
        return false;
    }
    object->mutex.lock();
    return true;
}

bool waitMutexTimeout(const SysHandle mutex, const double seconds) {
    SMutexObject* const object = asMutex(mutex);
    return object != nullptr && object->mutex.lockFor(seconds);
}

// The mutex is recursive, so each successful wait needs its own release by the same thread.
void releaseMutex(const SysHandle mutex) {
    if (SMutexObject* const object = asMutex(mutex)) {
        object->mutex.unlock();
    }
}

SysHandle createThread(const SysThreadRoutine routine, void* const parameter) {
    auto* const object = new SThreadObject;
    if (!object->thread.start(routine, parameter)) {
        // A failed start frees the object here; after a successful one the caller owns the handle
        // and has to close it, even after joinThread.
        delete object;
        return nullptr;
    }
    return static_cast<SSysObject*>(object);
}

void joinThread(const SysHandle thread) {
    if (SThreadObject* const object = asThread(thread)) {
        object->thread.join();
    }
}

bool setThreadPriorityLevel(const SysHandle thread, const int32_t level) {
    if (thread == nullptr) {
        return false;
    }
    const int hint = (level == 0 || level == 2 || level == 3) ? level : 1;
    return plat::thread::setPriorityHint(hint);
}

// Deleting null is harmless. Library handles are not SSysObject and belong to freeLibrary instead.
void closeHandle(const SysHandle handle) {
    // A thread object destroyed while its thread runs detaches it.
    delete static_cast<SSysObject*>(handle);
}

void sleepSeconds(const double seconds) {
    if (seconds <= 0.0) {
        plat::clock::sleepFor(0.0);
        return;
    }
    // The cast truncates: 0.0125 seconds gives 12 milliseconds, and anything under one millisecond
    // becomes a sleep of zero.
    const int64_t milliseconds = static_cast<int64_t>(seconds * 1000.0);
    plat::clock::sleepFor(static_cast<double>(milliseconds) / 1000.0);
}

int32_t runProgramAndWait(const std::vector<std::string>& words, const int32_t showWindow) {
    (void)showWindow;  // the player opens its own window or none
    if (words.empty() || words[0].empty()) {
        return -1;
    }
    std::vector<std::string> argv = words;
    // Only the program word is converted; arguments such as the video path must already be in the
    // form the program expects.
    argv[0] = hostProgramPath(words[0]);
    return plat::process::runAndWait(argv);
}

void getComputerAndUserName(char* const buffer512) {
    // Clears all 512 bytes first, so the rest of each field after its name is zero. The caller
    // must supply that much room.
    std::memset(buffer512, 0, 2 * kNameFieldSize);
    std::string user;
    std::string host;
    plat::process::userAndHost(user, host);
    copyField(buffer512, user);
    copyField(buffer512 + kNameFieldSize, host);
}

int32_t getLanguage() {
    return languageNumber;
}

void setLanguage(const int32_t number) {
    languageNumber = number;
}

void setLanguageByCode(const char* const code) {
    for (int32_t number = 1; number <= 6; ++number) {
        if (::strcasecmp(code, getLanguageCode(number)) == 0) {
            languageNumber = number;
            return;
        }
    }
}

void readRegistryString(const char* const keyPath, const char* const valueName, char* const buffer,
                        const int32_t bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) {
        return;
    }
    std::string text;
    plat::sysstore::readString(keyPath, valueName, text);
    // A buffer of 8 bytes takes at most 7 characters and the terminator; longer text is cut
    // silently.
    const size_t length = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void writeRegistryString(const char* const keyPath, const char* const valueName, const char* const text) {
    plat::sysstore::writeString(keyPath, valueName, text);
}

SysHandle loadLibrary(const char* const fileName) {
    return plat::library::open(fileName);
}

void freeLibrary(const SysHandle library) {
    if (library != nullptr) {
        plat::library::close(library);
    }
}

void* getProcAddress(const SysHandle library, const char* const exportName) {
    return library == nullptr ? nullptr : plat::library::symbol(library, exportName);
}

int32_t playCutscene(const char* const name) {
    const std::string video = videoFile(name);
    if (video.empty()) {
        return 0;
    }
    // The name can't be null here, since videoFile gives an empty path for null and the function
    // has already returned.
    const std::vector<std::string> command = playerCommand(name, video);
    enterPlayback();
    runProgramAndWait(command, 0);
    leavePlayback();
    return 1;
}

int32_t playCutscenePair(const char* const firstName, const char* const secondName) {
    const std::string firstVideo = videoFile(firstName);
    const std::string secondVideo = videoFile(secondName);
    // Both videos are looked up before anything plays, so a missing second one also keeps the
    // first from starting and leaves the window untouched.
    if (firstVideo.empty() || secondVideo.empty()) {
        return 0;
    }
    const std::vector<std::string> first = playerCommand(firstName, firstVideo);
    const std::vector<std::string> second = playerCommand(secondName, secondVideo);
    enterPlayback();
    if (runProgramAndWait(first, 0) == 0) {
        runProgramAndWait(second, 0);
    }
    // Waiting messages are handled while pauseWhileInactive is still 0; leavePlayback sets it back
    // to 1 afterwards.
    pumpMessages();
    leavePlayback();
    return 1;
}
