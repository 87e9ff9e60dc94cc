// The script's text database, spoken lines, objectives, screen messages, fades, letterbox bars and
// choice menu, with the commands that drive them.
#include "core/actors/script.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/iconText.h"
#include "core/actors/mission.h"
#include "core/anim/lipsync.h"
#include "core/characters/character.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "sound/SfxOptions.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/stringops.h"
#include "wincore/CKeySource.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A database line holds three columns of at most 59, 31 and 399 characters with their blanks; a
// line that fills this buffer is longer than any valid one.
constexpr int32_t kDbLineSize = 4096;
// The scan formats that fill such a buffer spell its width out as 255, so the size and the formats
// must change together.
constexpr int32_t kArgumentSize = 256;
// Tied in the same way to the 499 widths in readSayArguments. Speaker and sound get buffers as
// large as the whole argument, so neither can be cut.
constexpr int32_t kSayArgumentSize = 500;
constexpr int32_t kScriptMenuTextSize = 256;
// Time for letterBoxBlackT to run from 0 to 1 or back; a frame of 0.035 seconds moves it by 0.1.
constexpr float kLetterboxSlideSeconds = 0.35f;
constexpr uint32_t kMenuItemColour = 0xF0E6E6u;
constexpr int32_t kInputConfirm = 524;

bool isBlank(const char c) {
    return c == ' ' || c == '\t';
}

// The name without directory and extension into a buffer of kMaxPath; false when it is too long.
bool baseNameOf(const char* const name, char* const base) {
    if (std::strlen(name) >= kMaxPath) {
        return false;
    }
    splitPath(name, nullptr, nullptr, base, nullptr);
    return true;
}

// Copies the text, cut to the destination's size.
void copyText(char* const destination, const size_t size, const char* const text) {
    const size_t length = strnlen(text, size - 1);
    std::memcpy(destination, text, length);
    destination[length] = '\0';
}

// The record of the tag as speaker, sound and text; a missing tag speaks as the hero with the tag
// as its sound and a note as its text.
struct SSpokenLine {
    // Speaker and sound are borrowed, from a database record or from the caller's buffers, while
    // the text is a copy. The line must not outlive those buffers or a reload of the database.
    const char* speaker;
    const char* sound;
    char text[kScriptDbTextSize + 64];
};

void lineOfTag(const CScript& script, const char* const tag, SSpokenLine& line) {
    const int32_t index = script.findDbRecord(tag);
    if (index < 0) {
        line.speaker = "$";
        line.sound = tag;
        std::snprintf(line.text, sizeof line.text, "[Can't find %s in database]", tag);
        return;
    }
    const SScriptDbRecord& record = script.dbRecords[index];
    line.speaker = record.speaker;
    line.sound = record.wav;
    copyText(line.text, sizeof line.text, record.text);
}

// Reads "(tag)" at the cursor, trimmed.
bool readTag(char* const tag, const char* const error) {
    // The character set needs at least one character, so an empty "()" is an error.
    if (!scanScriptCursor("(%255[^)])%n", 1, tag)) {
        return setScriptError("%s", error) != 0;
    }
    trimString(tag);
    return true;
}

// The wait of a spoken line: started once, then the timer, with the speaker's own speech time
// when asked. The speaker is forgotten when it is over.
bool waitForLine(CScript& script, const SSpokenLine& line, const bool withSpeechTime) {
    // A negative timer means that the line has not been spoken yet. Later calls for the same line
    // find it at zero or above, skip speak and only go on waiting.
    if (script.cmdTimer < 0.0f) {
        script.cmdTimer = script.speak(line.speaker, line.sound, line.text, true, false);
        // A negative result, such as the one for a speaker that can't be found, fails the command.
        // Zero is no error: it is a line that needs no waiting.
        if (script.cmdTimer < 0.0f) {
            return false;
        }
    }
    // Without execution the line has been parsed and its speaker looked up, which is all that a
    // check needs.
    if (!gScriptExecute) {
        return true;
    }
    // The character's own timer replaces the estimate, so the wait ends with the actual speech. It
    // is held at zero or above because a negative value would make the next call speak the line
    // again. The liveness test must come before the timer is read.
    if (withSpeechTime && script.whoIsSpeaking != nullptr && isLiveActor(script.whoIsSpeaking)) {
        const float left = script.whoIsSpeaking->speechTimer;
        script.cmdTimer = left > 0.0f ? left : 0.0f;
    }
    // A duration that is no number must not keep the line waiting.
    if (std::isnan(script.cmdTimer)) {
        script.cmdTimer = 0.0f;
    }
    gScriptStepResult = script.processTimer(script.cmdTimer, gScriptTimeLeft);
    if (gScriptStepResult == 1) {
        script.clearSpeaker(script.whoIsSpeaking);
    }
    return true;
}

// "say" and "startSay": (speaker, sound, text).
bool readSayArguments(char* const speaker, char* const sound, const char*& text, char* const argument) {
    if (readScriptArgument(argument, kSayArgumentSize) == 0) {
        return false;
    }
    int32_t used = -1;
    // %n is reached only when the second comma has matched, so a used of -1 reveals a missing
    // comma that the count of 2 would not show.
    if (std::sscanf(argument, "%499[^,], %499[^,], %n", speaker, sound, &used) < 2 || used < 0) {
        return setScriptError("Error parsing speaker and wav arguments") != 0;
    }
    trimString(speaker);
    trimString(sound);
    // The text points into the argument buffer, which is why the caller supplies that buffer and
    // must keep it. Only the first two commas separate: "Tom, hi.wav, Wait, stop" gives the text
    // "Wait, stop".
    text = skipWhiteSpaceConst(argument + used);
    return true;
}

}  // namespace

// ---- the text database ----

void CScript::dbFree() {
    // Pointer and count are reset together, so a lookup after this finds nothing and a second call
    // does no harm. Indices and record pointers taken earlier are void.
    std::free(dbRecords);
    dbRecords = nullptr;
    dbRecordCount = 0;
}

// The old database goes first, before the name is looked at. A refused name or a file that doesn't
// open therefore leaves an empty database, not the previous one.
void CScript::dbLoad(const char* const name) {
    dbFree();
    // Only a plain name: a path could reach outside the game's folders when read from the disk.
    if (!isPlainScriptName(name)) {
        scriptDebugPrint("SCRIPT: **WARNING** database name '%s' refused\n", name);
        return;
    }
    CInStreamFile file;
    if (file.open("world", name, 0) == 0) {
        return;
    }
    scriptDebugPrint("Loading localized database file '%s'\n", name);
    dbRead(file, name);
    file.close();
}

// Replaces the database with one record per line: tag, speaker, text. Only the first two commas
// separate, so "intro, Tom, Wait, stop" gives tag "intro", speaker "Tom" and text "Wait, stop".
// Malformed or overlong lines are fatal errors, while the end of the data is the normal way out.
void CScript::dbRead(CInStream& in, const char* const name) {
    dbFree();
    char line[kDbLineSize];
    // n counts records from zero for the error messages; blank lines do not advance it, so it is
    // not a line number.
    for (int32_t n = 0;; ++n) {
        // Blank lines between records are skipped; the data ends at its end.
        const char* cursor = nullptr;
        int32_t length = 0;
        do {
            length = in.readLine(line, sizeof line);
            if (length < 0) {
                return;
            }
            cursor = skipWhiteSpaceConst(line);
        } while (*cursor == '\0');
        if (length >= kDbLineSize - 1) {
            FATAL_ERROR("SCScipt::dbLoad - error reading %s record %d", name, n);
        }
        const char* const tagEnd = std::strchr(cursor, ',');
        if (tagEnd == nullptr || tagEnd == cursor) {
            FATAL_ERROR("SCScipt::dbLoad - error parsing %s record %d", name, n);
        }
        // The zeroed record supplies the terminators for tag and speaker, which are copied below
        // without one. The length checks leave at least one zero byte in each.
        SScriptDbRecord record = {};
        const size_t tagLength = static_cast<size_t>(tagEnd - cursor);
        if (tagLength >= static_cast<size_t>(kScriptTagSize)) {
            FATAL_ERROR("SCScipt::dbLoad - %s record %d tag\n'%.*s'\nis too long", name, n, static_cast<int>(tagLength),
                        cursor);
        }
        std::memcpy(record.tag, cursor, tagLength);
        cursor = tagEnd + 1;
        while (isBlank(*cursor)) {
            ++cursor;
        }
        // A comma straight after the blanks means an empty speaker column, which stays an empty
        // string. The cursor then already stands on the comma that the other branch has to search
        // for.
        if (*cursor != ',') {
            const char* const speakerEnd = std::strchr(cursor, ',');
            if (speakerEnd == nullptr) {
                FATAL_ERROR("SCScipt::dbLoad - error parsing %s record %d", name, n);
            }
            const size_t speakerLength = static_cast<size_t>(speakerEnd - cursor);
            if (speakerLength >= static_cast<size_t>(kScriptSpeakerSize)) {
                FATAL_ERROR("SCScipt::dbLoad - %s record %d speaker name\n'%.*s'\nis too long", name, n,
                            static_cast<int>(speakerLength), cursor);
            }
            std::memcpy(record.speaker, cursor, speakerLength);
            cursor = speakerEnd;
        }
        // The blanks after the comma are no part of the text, as with the other columns.
        ++cursor;
        while (isBlank(*cursor)) {
            ++cursor;
        }
        // The length is taken before the trailing blanks are trimmed, so they count towards the
        // limit.
        if (std::strlen(cursor) >= static_cast<size_t>(kScriptDbTextSize)) {
            FATAL_ERROR("SCScipt::dbLoad - %s record %d text\n'%s'\nis too long", name, n, cursor);
        }
        copyText(record.text, sizeof record.text, cursor);
        trimString(record.tag);
        trimString(record.speaker);
        trimString(record.text);
        char base[kMaxPath];
        // Tags are stored without directory and extension because findDbRecord reduces the name it
        // is given in the same way: "hello.wav" and "hello" reach the same record.
        baseNameOf(record.tag, base);
        copyText(record.tag, sizeof record.tag, base);
        // A duplicate is only reported and still appended. findDbRecord returns the first match,
        // so the earlier record is the one that a tag finds.
        if (findDbRecord(record.tag) >= 0) {
            char box[512];
            std::snprintf(box, sizeof box, "Warning! Duplicate wav string %s detected in %s", record.tag, name);
            scriptShowBox(2, box);
        }
        // The sound file is settled once, at load time: .wav is preferred, then .mp3. With neither
        // present the bare tag stays as the sound name, and speak can fall back on an estimated
        // length.
        std::snprintf(record.wav, sizeof record.wav, "%s.wav", record.tag);
        if (getFileSize("sound", record.wav) < 0) {
            std::snprintf(record.wav, sizeof record.wav, "%s.mp3", record.tag);
            if (getFileSize("sound", record.wav) < 0) {
                copyText(record.wav, sizeof record.wav, record.tag);
            }
        }
        // The result goes into a separate pointer because a failed realloc returns null and leaves
        // the old block allocated. A successful one may move the block, so pointers into dbRecords
        // do not survive this step.
        void* const grown = std::realloc(dbRecords, sizeof(SScriptDbRecord) * static_cast<size_t>(dbRecordCount + 1));
        if (grown == nullptr) {
            FATAL_ERROR("SCScipt::dbLoad - out of memory");
        }
        dbRecords = static_cast<SScriptDbRecord*>(grown);
        dbRecords[dbRecordCount++] = record;
    }
}

// Linear search by base name, without regard to case; the first match wins. A name too long for
// the buffer counts as not found. The index holds until the database is next loaded or freed.
int32_t CScript::findDbRecord(const char* const name) const {
    char base[kMaxPath];
    if (!baseNameOf(name, base)) {
        return -1;
    }
    for (int32_t i = 0; i < dbRecordCount; ++i) {
        if (strcasecmp(dbRecords[i].tag, base) == 0) {
            return i;
        }
    }
    return -1;
}

// A missing tag yields a note in place of the text, so the gap is visible where the text is shown.
// The size test matters because copyText subtracts one from an unsigned size, which would wrap at
// zero.
void CScript::getDbText(const char* const tag, char* const buffer, const int32_t size) const {
    if (size <= 0) {
        return;
    }
    const int32_t index = findDbRecord(tag);
    if (index < 0) {
        std::snprintf(buffer, static_cast<size_t>(size), "[Can't find '%s' in database]", tag);
    } else {
        copyText(buffer, static_cast<size_t>(size), dbRecords[index].text);
    }
}

// ---- objectives ----

int32_t CScript::findObjective(const char* const tag) const {
    for (int32_t i = 0; i < objectiveCount; ++i) {
        if (strcasecmp(objectives[i], tag) == 0) {
            return i;
        }
    }
    return -1;
}

// Adding an objective that is already listed changes nothing, so it keeps its place. The tag need
// not be in the database: a missing record only brings a debug warning.
void CScript::addObjective(const char* const tag) {
    if (findObjective(tag) >= 0) {
        return;
    }
    // Checked after the search for duplicates, so repeating a tag is still allowed when the list
    // is full.
    if (objectiveCount >= kScriptMaxObjectives) {
        FATAL_ERROR("Too many objectives adding '%s'", tag);
    }
    scriptDebugPrint("SCRIPT: Added objective '%s'\n", tag);
    copyText(objectives[objectiveCount++], kScriptTagSize, tag);
    const int32_t record = findDbRecord(tag);
    if (record < 0) {
        scriptDebugPrint("       **WARNING** Objective tag '%s' doesn't exist\n", tag);
    } else {
        scriptDebugPrint("       Objective text is '%s'\n", dbRecords[record].text);
    }
}

void CScript::removeObjective(const char* const tag) {
    const int32_t index = findObjective(tag);
    if (index < 0) {
        return;
    }
    // Later entries move down one place, which keeps their order. Removing A from A, B, C puts B
    // in slot 0 and C in slot 1, and slot 2 is then cleared.
    for (int32_t i = index + 1; i < objectiveCount; ++i) {
        std::memcpy(objectives[i - 1], objectives[i], kScriptTagSize);
    }
    --objectiveCount;
    std::memset(objectives[objectiveCount], 0, kScriptTagSize);
    scriptDebugPrint("SCRIPT: Objective '%s' removed\n", tag);
}

// ---- speech ----

float CScript::speak(const char* const speakerName, const char* const sound, const char* const text, const bool show,
                     bool positional) {
    // The duration comes from the first source that applies: the override, a number at the start
    // of the sound name, the length of the sound, or an estimate from the text. The first two play
    // no sound, so "2.5" as the sound means a silent line of 2.5 seconds.
    float duration = 0.0f;
    float number = 0.0f;
    bool playSound = false;
    CLipSyncData* track = nullptr;
    const bool noSpeaker = strcasecmp(speakerName, "none") == 0;
    if (sayTimeOverride >= 0.0f) {
        duration = sayTimeOverride;
    } else if (std::sscanf(sound, "%f", &number) == 1) {
        duration = number;
    } else {
        duration = gSound.getSoundLength(sound);
        if (duration < 0.0f) {
            // An estimate for sounds of unknown length: a text of 50 characters gets 50 * 0.04 + 1
            // = 3 seconds.
            duration = static_cast<float>(std::strlen(text)) * 0.04f + 1.0f;
        }
        if (gScriptCheckMode != 0) {
            track = getLipSyncData(sound, 1);
            if (track == nullptr && !noSpeaker) {
                scriptDebugPrint("SCRIPT: **WARNING** No lip sync data for '%s'\n", sound);
            }
        } else {
            track = getLipSyncData(sound, 0);
            if (track == nullptr) {
                scriptDebugPrint("SCRIPT: **WARNING** Lip sync data for '%s' is missing or not cached\n", sound);
            }
        }
        playSound = true;
    }
    if (noSpeaker) {
        whoIsSpeaking = nullptr;
        positional = false;
    } else {
        CBraskActor* const actor = lookUpScriptActor(speakerName, "CCharacter");
        if (actor == nullptr) {
            // An unbound variable gives a line of zero length, so the script goes on; a name that
            // can't be found gives -1, which the commands treat as an error. In both cases
            // whoIsSpeaking is left as it was.
            return gScriptActorWasVariable != 0 ? 0.0f : -1.0f;
        }
        CCharacter* const character = castActor<CCharacter>(actor);
        // A character past this death state says nothing: the zero duration lets a waiting command
        // finish at once, and the current message is not replaced.
        if (character->deathState() > 1) {
            whoIsSpeaking = nullptr;
            return 0.0f;
        }
        whoIsSpeaking = character;
        // Kept apart from whoIsSpeaking because clearSpeaker resets only the latter when the line
        // is over.
        lastSpeaker = character;
    }
    // Checking stops here, after the speaker and the lip sync data have been looked up but before
    // a message is set or a sound is played.
    if (gScriptCheckMode != 0) {
        return duration;
    }
    if (show) {
        copyText(currentMessage, sizeof currentMessage, text);
        messageTimer = duration;
    }
    // Fast forward drops only the sound; the message is set and the full duration is still
    // returned.
    if (playSound && (gGame == nullptr || gGame->fastForwardFlag == 0)) {
        pushSfxOptions();
        setNextSfxChannel(2);
        if (whoIsSpeaking != nullptr) {
            CCharacter* const speaker = whoIsSpeaking;
            // While the character starts to speak, whoIsSpeaking is null. A clearSpeaker call made
            // in the meantime, as when an earlier line is cut off, then finds no match and can't
            // wipe the message set above.
            whoIsSpeaking = nullptr;
            speaker->speak(sound, duration, track, positional);
            whoIsSpeaking = speaker;
        } else {
            gSound.play(this, sound);
        }
        popSfxOptions();
    }
    return duration;
}

// Acts only for the character who is speaking now, so the late end of an older line can't remove a
// newer speaker's message. A null character is ignored, which leaves the message of a line without
// a speaker alone.
void CScript::clearSpeaker(CCharacter* const character) {
    if (character == nullptr || character != whoIsSpeaking) {
        return;
    }
    whoIsSpeaking = nullptr;
    messageTimer = -1.0f;
    currentMessage[0] = '\0';
}

void CScript::stopSpeech() {
    // Held in a local so that clearSpeaker gets the same character even if stopSpeaking changes
    // whoIsSpeaking.
    CCharacter* const speaker = whoIsSpeaking;
    if (speaker != nullptr) {
        speaker->stopSpeaking();
        clearSpeaker(speaker);
    }
    // Zero and not -1: waitForLine takes a negative timer as a line not yet started and would
    // speak it again.
    cmdTimer = 0.0f;
}

// Empties the whole menu, including the items gathered by scriptCommandMenuAddItem. The input mode
// is not touched; scriptCommandMenuRun switches that back itself.
void CScript::menuReset() {
    menuActive = 0;
    menuItemCount = 0;
    menuSelection = 0;
    std::memset(menuTitleTag, 0, sizeof menuTitleTag);
    std::memset(menuItemTags, 0, sizeof menuItemTags);
    std::memset(menuItemCommands, 0, sizeof menuItemCommands);
}

// ---- the overlay ----

int32_t CScript::computeLetterboxHeight() const {
    // Wide screen mode has no bars, and a height of zero would be a division by zero below.
    if (gameWideScreenFlag != 0 || screenHeight <= 0) {
        return 0;
    }
    const int32_t glyph = gMediumFont != nullptr ? gMediumFont->glyphs[static_cast<uint8_t>('X')].height : 0;
    const int32_t margin = gGame != nullptr ? gGame->getSafeAreaMargin() : 0;
    // Three glyph heights, scaled from a screen of 480 lines, plus the margin. A glyph of 12 on a
    // screen of 960 lines with a margin of 10 gives 3 * 12 * 960 / 480 + 10 = 82 pixels.
    const float bar = 3.0f * static_cast<float>(glyph) * static_cast<float>(screenHeight) / 480.0f +
                      static_cast<float>(margin);
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    CMini3D::getViewport(&left, &top, &right, &bottom);
    // Shrinks the bar for a viewport that covers only part of the screen: at half the height, 82
    // pixels become 41. letterBoxBlackT then scales the result, which makes the bar slide in and
    // out.
    const float share = (bottom - top) / static_cast<float>(screenHeight);
    return static_cast<int32_t>(share * bar * letterBoxBlackT);
}

// Advances the fade and the bars by the real frame time and then draws, so a second call in one
// frame would run both too fast. The fade is drawn first; bars, message and menu lie over it and
// stay visible on a fully faded screen.
void CScript::draw() {
    float viewLeft = 0.0f;
    float viewTop = 0.0f;
    float viewRight = 0.0f;
    float viewBottom = 0.0f;
    CMini3D::getViewport(&viewLeft, &viewTop, &viewRight, &viewBottom);
    const int32_t left = static_cast<int32_t>(std::lround(viewLeft));
    const int32_t top = static_cast<int32_t>(std::lround(viewTop));
    const int32_t right = static_cast<int32_t>(std::lround(viewRight));
    const int32_t bottom = static_cast<int32_t>(std::lround(viewBottom));
    const float t = gGame != nullptr ? gGame->getRealFrameTime() : 0.0f;

    // Each frame covers the share t / fadeTimeLeft of the remaining distance, which makes the fade
    // linear. From 0 to 1 with 1 second left, frames of 0.25 seconds give 0.25, then 0.25 + 0.75 /
    // 3 = 0.5. The last frame takes the other branch, which lands exactly on the target and avoids
    // dividing by zero.
    if (fadeTimeLeft > t) {
        const float k = t / fadeTimeLeft;
        fadeTimeLeft -= t;
        for (int32_t i = 0; i < 4; ++i) {
            fadeCurrent[i] += (fadeTarget[i] - fadeCurrent[i]) * k;
        }
    } else {
        fadeTimeLeft = 0.0f;
        for (int32_t i = 0; i < 4; ++i) {
            fadeCurrent[i] = fadeTarget[i];
        }
    }

    const int32_t mode = gGame != nullptr ? gGame->letterboxMode : 0;
    if (mode != 0) {
        // Remembered for the time after the mode returns to 0: the bars are still sliding out
        // then, and a bottom-only bar must not gain a top one on its way.
        lastLetterboxMode = mode;
        letterBoxBlackT += t / kLetterboxSlideSeconds;
    } else {
        letterBoxBlackT -= t / kLetterboxSlideSeconds;
    }
    letterBoxBlackT = letterBoxBlackT < 0.0f ? 0.0f : (letterBoxBlackT > 1.0f ? 1.0f : letterBoxBlackT);

    // A nearly transparent fade is skipped, which spares blending the whole viewport. The drawing
    // colour is shared state, so it is saved and put back.
    if (fadeCurrent[3] > 1.0f / 254.0f) {
        const uint32_t saved = CMini3D::getARGB();
        CMini3D::enableAlphaBlend();
        // setColor takes alpha first, while the fade arrays hold it last, after red, green and
        // blue.
        CMini3D::setColor(fadeCurrent[3], fadeCurrent[0], fadeCurrent[1], fadeCurrent[2]);
        CMini3D::fillViewport();
        CMini3D::disableAlphaBlend();
        CMini3D::setARGB(saved);
    }

    const int32_t bar = computeLetterboxHeight();
    if (bar > 0) {
        const uint32_t saved = CMini3D::getARGB();
        CMini3D::setARGB(0xFF000000u);
        // Mode 2 is the bottom bar alone. The rectangles include their last row and column, hence
        // the subtractions of one.
        if (lastLetterboxMode != 2) {
            CMini3D::fillRect(left, top, right - 1, bar - 1);
        }
        CMini3D::fillRect(left, bottom - bar, right - 1, bottom - 1);
        CMini3D::setARGB(saved);
    }

    if (currentMessage[0] != '\0' && gGame != nullptr && gGame->subtitleMode != 0 && gMediumFont != nullptr) {
        SIconTextLayout layout;
        layout.setFont(gMediumFont);
        // Letterboxed text may use 84 percent of the screen width, other text half: 537 or 320
        // pixels on a screen 640 wide. Multiplying before dividing keeps the integer result from
        // becoming zero.
        const int32_t width = mode != 0 ? screenWidth * 84 / 100 : screenWidth / 2;
        char error[256] = {};
        const int32_t count =
            layout.layout(currentMessage, width, gIconTextRuns, kIconTextStaticRuns, error, sizeof error);
        // A negative count means that the layout failed, and its error text is drawn in place of
        // the message.
        if (count < 0) {
            gMediumFont->printCentered((left + right) / 2, screenHeight - bar, 255, kFontNoShadow, error);
        } else {
            const int32_t height = iconTextHeight(gIconTextRuns, count);
            const int32_t margin = gGame->getSafeAreaMargin();
            const int32_t boxBottom = bottom - margin;
            // The text starts at the bar's upper edge unless it is too tall. With a screen and
            // viewport of 480, a bar of 72 and no margin, a height of 40 starts at min(408, 440) =
            // 408, but a height of 100 moves up to 380 to end at the bottom.
            const int32_t boxTop = std::min(screenHeight - bar, boxBottom - height);
            alignIconTextRuns(layout, gIconTextRuns, count, left, boxTop, right, boxBottom, 0, 0);
            for (int32_t i = 0; i < count; ++i) {
                gIconTextRuns[i].draw();
            }
        }
    }

    if (menuActive != 0 && gTitleFont != nullptr) {
        advanceMenuPulse();
        const int32_t spacing = gTitleFont->lineHeight;
        // Centres the block of items vertically: three items of 20 pixels in a view from 0 to 480
        // start at (480 - 60) / 2 = 210.
        int32_t y = (top + bottom - spacing * menuItemCount) / 2;
        const int32_t x = (left + right) / 2;
        // The font colour is shared by everything that prints, so it is restored after the items.
        const int32_t savedColour[3] = {CBitFont::trueRed, CBitFont::trueGreen, CBitFont::trueBlue};
        for (int32_t i = 0; i < menuItemCount; ++i) {
            char text[kScriptMenuTextSize];
            getDbText(menuItemTags[i], text, sizeof text);
            CBitFont::setTrueColor(i == menuSelection ? pulseColour(kPulseDark, kPulseLight)
                                                      : kMenuItemColour);
            gTitleFont->printCentered(x, y, kFontTrueColour, kFontNoShadow, text);
            y += spacing;
        }
        CBitFont::setTrueColorRGB(savedColour[0], savedColour[1], savedColour[2]);
    }
}

// ---- the commands ----

bool scriptCommandDbSay() {
    char tag[kArgumentSize];
    if (!readTag(tag, "Error parsing dbSay arguments")) {
        return false;
    }
    SSpokenLine line;
    lineOfTag(*gScript, tag, line);
    // The tag is read and looked up again on each call, but waitForLine speaks the line only once.
    // With true, the wait follows the character's speech timer.
    return waitForLine(*gScript, line, true);
}

namespace {

// "dbStartSay" shows its line, "dbConversation" plays it at the speaker without a subtitle.
bool startTaggedLine(const char* const error, const bool show) {
    char tag[kArgumentSize];
    if (!readTag(tag, error)) {
        return false;
    }
    SSpokenLine line;
    lineOfTag(*gScript, tag, line);
    // The command does not wait, so cmdTimer stays untouched. A duration of zero, as for a dead
    // speaker or an unbound variable, counts as success; only a negative one is an error.
    return gScript->speak(line.speaker, line.sound, line.text, show, !show) >= 0.0f;
}

}  // namespace

bool scriptCommandDbStartSay() {
    return startTaggedLine("Error parsing dbSay arguments", true);
}

bool scriptCommandDbConversation() {
    return startTaggedLine("Error parsing dbConversation arguments", false);
}

bool scriptCommandSay() {
    char argument[kSayArgumentSize];
    char speaker[kSayArgumentSize];
    char sound[kSayArgumentSize];
    SSpokenLine line;
    const char* text = nullptr;
    if (!readSayArguments(speaker, sound, text, argument)) {
        return false;
    }
    line.speaker = speaker;
    line.sound = sound;
    copyText(line.text, sizeof line.text, text);
    // With false, the wait counts down the duration returned by speak, not the character's own
    // speech timer.
    return waitForLine(*gScript, line, false);
}

bool scriptCommandStartSay() {
    char argument[kSayArgumentSize];
    char speaker[kSayArgumentSize];
    char sound[kSayArgumentSize];
    const char* text = nullptr;
    if (!readSayArguments(speaker, sound, text, argument)) {
        return false;
    }
    // No execution test is needed here, because speak itself returns before showing or playing
    // anything in check mode.
    return gScript->speak(speaker, sound, text, true, false) >= 0.0f;
}

bool scriptCommandSetSpeaker() {
    char name[100];
    if (readScriptArgument(name, sizeof name) == 0) {
        return false;
    }
    CCharacter* character = nullptr;
    // An empty argument leaves the character null, which clears the speaker. A given name is
    // looked up even when the command is not executed, so a check reports unknown actors.
    if (name[0] != '\0') {
        CBraskActor* const actor = lookUpScriptActor(name, "CCharacter");
        if (actor == nullptr) {
            // An unbound variable leaves the speaker as it is.
            return gScriptActorWasVariable != 0;
        }
        character = castActor<CCharacter>(actor);
    }
    if (gScriptExecute) {
        gScript->whoIsSpeaking = character;
        gScript->lastSpeaker = character;
    }
    return true;
}

bool scriptCommandSetSayTimeOverride() {
    int32_t used = -1;
    // sscanf returns no count for a bare %n, so used staying at -1 is the only sign that the
    // opening bracket is missing.
    std::sscanf(gScriptCursor, " (%n", &used);
    if (used < 0) {
        return setScriptError("Error parsing setSayTimeOverride parameters.") != 0;
    }
    const char* cursor = gScriptCursor + used;
    while (isBlank(*cursor)) {
        ++cursor;
    }
    // The value for an empty "()": speak uses the override only from zero upwards, so -1 switches
    // it off.
    float seconds = -1.0f;
    if (*cursor == ')') {
        gScriptCursor = cursor + 1;
    } else {
        gScriptCursor = cursor;
        if (!scanScriptCursor("%f )%n", 1, &seconds)) {
            return setScriptError("Error parsing setSayTimeOverride parameters.") != 0;
        }
    }
    while (isBlank(*gScriptCursor)) {
        ++gScriptCursor;
    }
    if (gScriptExecute) {
        gScript->sayTimeOverride = seconds;
    }
    return true;
}

bool scriptCommandDisplay() {
    char text[256];
    if (readScriptArgument(text, sizeof text) == 0) {
        // Copied out first because the new message is built from the old one, and gScriptErrorText
        // would otherwise be read while it is being rewritten.
        char reason[kScriptErrorTextSize];
        copyText(reason, sizeof reason, gScriptErrorText);
        return setScriptError("Error parsing message text on display statament: %s", reason) != 0;
    }
    if (gScriptExecute) {
        copyText(gScript->currentMessage, sizeof gScript->currentMessage, text);
        gScript->messageTimer = -1.0f;
    }
    return true;
}

// The text after the comma is read but not shown: the message area's text is.
bool scriptCommandTimedDisplay() {
    char argument[300];
    if (readScriptArgument(argument, sizeof argument) == 0) {
        return false;
    }
    float seconds = 0.0f;
    int32_t used = -1;
    // %n is stored only after the comma, so a time without a comma is refused although the number
    // itself was read.
    if (std::sscanf(argument, "%f,%n", &seconds, &used) < 1 || used < 0) {
        return setScriptError("Error parsing time value") != 0;
    }
    if (gScriptExecute) {
        gGame->showMessage(gScript->currentMessage, seconds, 0.6f, 1);
    }
    return true;
}

// The time argument is read and checked but the time shown comes from the text's length.
bool scriptCommandDbTimedDisplay() {
    char tag[kArgumentSize];
    // Stops in front of the comma or bracket, whichever comes first, and leaves it for the tests
    // below. That allows (tag), (tag, position) and (tag, position, time), with 1 as the position
    // when none is given.
    if (!scanScriptCursor("(%255[^,)]%n", 1, tag)) {
        return setScriptError("Error parsing dbTimedDisplay dbString") != 0;
    }
    trimString(tag);
    float position = 1.0f;
    float timeAmount = 0.0f;
    if (*gScriptCursor == ',') {
        if (!scanScriptCursor(",%f%n", 1, &position)) {
            return setScriptError("Error parsing dbTimedDisplay vertPct") != 0;
        }
        if (*gScriptCursor == ',') {
            if (!scanScriptCursor(",%f )%n", 1, &timeAmount)) {
                return setScriptError("Error parsing dbTimedDisplay timeAmount") != 0;
            }
        } else if (*gScriptCursor == ')') {
            ++gScriptCursor;
        } else {
            return setScriptError("Error parsing dbTimedDisplay vertPct") != 0;
        }
    } else if (*gScriptCursor == ')') {
        ++gScriptCursor;
    } else {
        return setScriptError("Error parsing dbTimedDisplay dbString") != 0;
    }
    while (isBlank(*gScriptCursor)) {
        ++gScriptCursor;
    }
    if (gScriptExecute) {
        SSpokenLine line;
        lineOfTag(*gScript, tag, line);
        // A text of 40 characters is shown for 40 * 0.05 + 1 = 3 seconds. For a missing tag,
        // lineOfTag supplies its note, which is shown in the same way.
        gGame->showMessage(line.text, static_cast<float>(std::strlen(line.text)) * 0.05f + 1.0f, position, 1);
    }
    return true;
}

bool scriptCommandSetMissionDescription() {
    char tag[kArgumentSize];
    if (!readTag(tag, "Error parsing setMissionDescription arguments")) {
        return false;
    }
    if (gScriptExecute) {
        // A tag that is not in the database falls back on the mission's root name, with no error.
        const int32_t index = gScript->findDbRecord(tag);
        // The description holds 255 characters: a longer text is cut.
        copyText(gMission.rootNameCopy, sizeof gMission.rootNameCopy,
                 index >= 0 ? gScript->dbRecords[index].text : gMission.rootName);
    }
    return true;
}

bool scriptCommandFade() {
    float alpha = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float seconds = 0.0f;
    if (!scanScriptCursor("(%f ,%f ,%f ,%f ,%f )%n", 5, &alpha, &red, &green, &blue, &seconds)) {
        return setScriptError("Error parsing fade parameters.") != 0;
    }
    for (const float component : {alpha, red, green, blue}) {
        // The condition is written as a negated range because every comparison with NaN is false,
        // so this form refuses NaN as well.
        if (!(component >= 0.0f && component <= 255.0f)) {
            return setScriptError("Invalid parameters to fade()") != 0;
        }
    }
    // An infinite time would make the share in CScript::draw zero on each frame, and the fade
    // would not move.
    if (!(seconds >= 0.0f) || std::isinf(seconds)) {
        return setScriptError("Invalid parameters to fade()") != 0;
    }
    if (gScriptExecute) {
        // The script gives alpha first and in the range 0 to 255; the target holds alpha last and
        // in the range 0 to 1. The fade starts from the current colour, so it can take over from
        // one still running, and zero seconds reaches the target at the next draw.
        gScript->fadeTarget[0] = red / 255.0f;
        gScript->fadeTarget[1] = green / 255.0f;
        gScript->fadeTarget[2] = blue / 255.0f;
        gScript->fadeTarget[3] = alpha / 255.0f;
        gScript->fadeTimeLeft = seconds;
    }
    return true;
}

bool scriptCommandLetterbox() {
    char mode[100];
    if (readScriptArgument(mode, sizeof mode) == 0) {
        return false;
    }
    int32_t value = 0;
    if (strcasecmp(mode, "false") == 0) {
        value = 0;
    } else if (strcasecmp(mode, "true") == 0) {
        value = 1;
    } else if (strcasecmp(mode, "bottom") == 0) {
        value = 2;
    } else {
        return setScriptError("Invalid letterBox mode: %s", mode) != 0;
    }
    if (gScriptExecute) {
        gGame->letterboxMode = value;
        // With either kind of bar, damage and enemy attacks are off and the player's input is
        // locked; mode 0 reverses all three. The lock receives the mode itself, so it is 2 for
        // "bottom".
        gGame->allowDamageFlag = value == 0 ? 1 : 0;
        gGame->allowEnemyAttackFlag = value == 0 ? 1 : 0;
        gGame->playerInputLocked = value;
        gScriptResetInput = 1;
        gScript->skipLabelLine = -1;
    }
    return true;
}

bool scriptCommandMenuReset() {
    if (!scanScriptCursor(" ( )%n", 0)) {
        return setScriptError("Error parsing menuReset command") != 0;
    }
    if (gScriptExecute) {
        gScript->menuReset();
    }
    return true;
}

bool scriptCommandMenuAddItem() {
    char tag[kScriptTagSize];
    char command[kScriptMenuCommandSize];
    // The widths 59 and 31 are one less than the two buffer sizes and must change with them. The
    // command ends at the first closing bracket, so it can't contain one itself.
    if (!scanScriptCursor("(%59[^,], %31[^)] )%n", 2, tag, command)) {
        return setScriptError("Error parsing menuAddItem command parms") != 0;
    }
    trimString(tag);
    trimString(command);
    // Tag and command are tested while the script is checked, so a mistake shows up then and not
    // when the player reaches the menu.
    if (gScriptCheckMode != 0) {
        if (gScript->findDbRecord(tag) < 0) {
            return setScriptError("Bogus db tag '%s'", tag) != 0;
        }
        const char* const error = gEventList->checkCommandSyntax(command);
        if (error != nullptr) {
            return setScriptError("%s", error) != 0;
        }
    }
    if (gScript->menuItemCount >= kScriptMaxMenuItems) {
        return setScriptError("Too many menu items - max is %d", kScriptMaxMenuItems) != 0;
    }
    if (gScriptExecute) {
        copyText(gScript->menuItemTags[gScript->menuItemCount], kScriptTagSize, tag);
        copyText(gScript->menuItemCommands[gScript->menuItemCount], kScriptMenuCommandSize, command);
        ++gScript->menuItemCount;
    }
    return true;
}

bool scriptCommandMenuRun() {
    char tag[kScriptTagSize];
    if (readScriptArgument(tag, sizeof tag) == 0) {
        return false;
    }
    if (gScriptCheckMode != 0) {
        if (gScript->findDbRecord(tag) < 0) {
            return setScriptError("Bogus db tag '%s'", tag) != 0;
        }
        return true;
    }
    // A menu without items returns at once, as there would be nothing to choose.
    if (!gScriptExecute || gScript->menuItemCount <= 0) {
        return true;
    }
    CScript& script = *gScript;
    // The result is 0 on the step that makes a choice too. The reset below empties the menu, so
    // another call would leave by the return above without setting 0.
    gScriptStepResult = 0;
    // The second key is looked at only when Enter was not pressed, so one step consumes at most
    // one of them. Without a key source nothing is chosen.
    const bool chosen = gKeySource != nullptr &&
                        (gKeySource->consumeKey(kKeyEnter) != 0 || gKeySource->consumeKey(kInputConfirm) != 0);
    if (chosen) {
        char command[kScriptMenuCommandSize];
        const int32_t selected = script.menuSelection < script.menuItemCount ? script.menuSelection : 0;
        // Copied because the command may itself change the menu while it runs, and the string must
        // last until it has finished.
        copyText(command, sizeof command, script.menuItemCommands[selected]);
        gEventList->runCommands(command);
        // Comes after the command, so items that the command itself adds to the menu are dropped
        // too.
        script.menuReset();
        setMenuInputMode(0);
        return true;
    }
    setMenuInputMode(1);
    script.menuActive = 1;
    copyText(script.menuTitleTag, sizeof script.menuTitleTag, tag);
    // The key is consumed before the selection is tested, so it is used up even at the top of the
    // list. The selection stops at either end and does not wrap round.
    if (gKeySource != nullptr && gKeySource->consumeKey(kKeyUp) != 0 && script.menuSelection > 0) {
        --script.menuSelection;
    }
    if (gKeySource != nullptr && gKeySource->consumeKey(kKeyDown) != 0 &&
        script.menuSelection < script.menuItemCount - 1) {
        ++script.menuSelection;
    }
    return true;
}
