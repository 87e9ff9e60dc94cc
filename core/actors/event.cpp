// The event list: named flags, timers, counters, actor variables and tracked sounds.
#include "core/actors/event.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps packed tables of names, some with a parallel table of values, in which the first count
// rows are live. Being listed is itself the state: a timer that has run out or a counter of 0 has
// no row. Names match without regard to letter case. Raised events wait until update() makes them
// current for one step, and the same call counts the timers down. Sounds are queried through
// gEventSound, which setEventSound can replace. saveState and loadState must agree on the order
// and line form of their sections.
CEventList gEventListInstance;
CEventSound gEngineSound;
// Never null, because setEventSound falls back to gEngineSound; the sound methods below therefore
// call through it without a check.
CEventSound* gEventSound = &gEngineSound;

// The unbound-actor marker's address; nothing is ever read through it.
char gUnboundActorMarker;

constexpr const char* kEventDumpFile = "events.txt";
constexpr uint32_t kDebugWhite = 0xFFFFFF;
constexpr int32_t kEventLineSize = 512;

// Index of the first name equal to name (letter case ignored), -1 when none.
template <int32_t Size>
int32_t findName(const char (*table)[Size], const int32_t count, const char* const name) {
    if (name == nullptr) {
        return -1;
    }
    // Only the first count rows are searched, so text left in the rows above by a removal or a
    // refused name is not found.
    for (int32_t i = 0; i < count; ++i) {
        if (strcasecmp(table[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

// Removes entry index of a packed table, the later ones moving down.
template <class T>
void removeEntry(T* table, const int32_t count, const int32_t index) {
    // With count 4 and index 1, rows 2 and 3 move down to 1 and 2, which keeps the order of the
    // rest. The caller lowers count itself, and only after closing the gap in every parallel
    // table, since each call needs the count from before the removal. T may be a whole name array,
    // but must be a type that can be copied as bytes.
    for (int32_t i = index; i + 1 < count; ++i) {
        std::memcpy(&table[i], &table[i + 1], sizeof(T));
    }
}

// Copies the name, cut to the slot.
void copyName(char* const slot, const int32_t size, const char* const name) {
    // At most size - 1 characters are looked at, so the terminator always has room: with a size of
    // 8, a name of 10 characters keeps 7 and the zero goes to slot[7]. The name must not be null.
    const size_t length = strnlen(name, static_cast<size_t>(size - 1));
    std::memcpy(slot, name, length);
    slot[length] = '\0';
}

// A timer table: names with their seconds left, packed. Setting 0 removes the timer; a new name
// takes the next entry. function and noun name the table in the fatal texts.
void setTimerEntry(char (*names)[kEventNameSize], float* times, int32_t& count, const int32_t capacity,
                   const char* const name, const float seconds, const char* const function, const char* const noun) {
    if (seconds < 0.0f) {
        FATAL_ERROR("CEventList::%s - invalid duration for %s: %f", function, name, static_cast<double>(seconds));
    }
    const int32_t index = findName(names, count, name);
    if (index >= 0) {
        if (seconds == 0.0f) {
            removeEntry(names, count, index);
            removeEntry(times, count, index);
            --count;
        } else {
            // A running timer is set anew, not extended: with 2 seconds left, setting 5 gives 5
            // and not 7. Its row stays where it is.
            times[index] = seconds;
        }
        return;
    }
    // Stopping a timer that is not running is no error. It has to be caught before the capacity
    // test, or it would take a row for nothing and be fatal on a full table.
    if (seconds == 0.0f) {
        return;
    }
    if (count >= capacity) {
        FATAL_ERROR("CEventList::%s - too many %s!", function, noun);
    }
    copyName(names[count], kEventNameSize, name);
    times[count] = seconds;
    ++count;
}

// Counts every timer down by the step; those that run out leave the table.
void countDownTimers(char (*names)[kEventNameSize], float* times, int32_t& count, const float step) {
    for (int32_t i = 0; i < count;) {
        // A timer of 1.0 with a step of 0.25 goes through 0.75, 0.5 and 0.25 and leaves the table
        // on the fourth call.
        times[i] -= step;
        if (times[i] <= 0.0f) {
            // The index stays put after a removal, because the next timer has just moved into this
            // row; stepping on would skip its countdown for this call.
            removeEntry(names, count, i);
            removeEntry(times, count, i);
            --count;
        } else {
            ++i;
        }
    }
}

void upperCase(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = static_cast<char>(*text - 'a' + 'A');
        }
    }
}

// Before a table overflow stops the program, its names go to "events.txt" for the level designer.
void dumpNames(const char (*table)[kEventNameSize], const int32_t count) {
    FILE* const file = std::fopen(kEventDumpFile, "wt");
    // A file that cannot be opened is passed over quietly, so that the caller still gets to its
    // own fatal message.
    if (file == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::fprintf(file, "%s\n", table[i]);
    }
    std::fclose(file);
}

// A name set (persistent events, game flags): on adds the name in capitals unless it is there, off
// removes it. A full table is dumped to "events.txt" and is fatal with the text.
void setNameEntry(char (*names)[kEventNameSize], int32_t& count, const int32_t capacity, const char* const name,
                  const bool on, const char* const tooMany) {
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    const int32_t index = findName(names, count, name);
    if (!on) {
        if (index >= 0) {
            removeEntry(names, count, index);
            --count;
        }
        return;
    }
    if (index >= 0) {
        return;
    }
    // Removals and names already present have returned by now, so a full table still accepts both;
    // only a new name is fatal.
    if (count >= capacity) {
        dumpNames(names, count);
        FATAL_ERROR("%s", tooMany);
    }
    // Checked before the copy, so copyName cuts nothing here. A cut name would not match its full
    // spelling in the next search: it would be added again each time it is turned on, and turning
    // it off would find nothing.
    if (std::strlen(name) >= static_cast<size_t>(kEventNameSize)) {
        FATAL_ERROR("Event name %s too long!", name);
    }
    copyName(names[count], kEventNameSize, name);
    upperCase(names[count]);
    ++count;
}

// Reads one line into buffer; false at the end of the stream.
bool readStateLine(CInStream& in, char* const buffer) {
    return in.readLine(buffer, kEventLineSize) >= 0;
}

// Reads past a comment line, then a count line; the count held to 0..maximum.
int32_t readSectionCount(CInStream& in, const int32_t maximum) {
    char line[kEventLineSize];
    // A section begins with a comment line, which is read and dropped, and the number stands on
    // the second line. If the stream ends before that, the section counts as empty.
    if (!readStateLine(in, line) || !readStateLine(in, line)) {
        return 0;
    }
    const int32_t count = std::atoi(line);
    // Text that is not a number gives 0 through atoi, and a negative count such as -3 becomes 0,
    // so callers can use the result as a loop limit directly.
    return count < 0 ? 0 : (count > maximum ? maximum : count);
}

// Reads the rest of line after a prefix of the form "<number>, ".
const char* afterComma(const char* const line) {
    const char* const comma = std::strchr(line, ',');
    if (comma == nullptr) {
        return "";
    }
    // From "2.500000, ALARM" this gives "ALARM". Only the first comma divides the line, so a later
    // one stays part of the name. The result points into line and is good only until that buffer
    // is read into again.
    const char* rest = comma + 1;
    while (*rest == ' ') {
        ++rest;
    }
    return rest;
}

// Two double-quoted strings separated by a comma; false when the line is not so.
bool readQuotedPair(const char* line, char* const first, const int32_t firstSize, char* const second,
                    const int32_t secondSize) {
    char* const outs[2] = {first, second};
    const int32_t sizes[2] = {firstSize, secondSize};
    for (int32_t part = 0; part < 2; ++part) {
        // Each round looks for an opening and a closing quote and then goes on behind the closing
        // one, so "door", "Guard" gives door and Guard. What stands between the two pairs is not
        // looked at. On false the first buffer may already be filled, so callers should use
        // neither.
        line = std::strchr(line, '"');
        if (line == nullptr) {
            return false;
        }
        const char* const end = std::strchr(line + 1, '"');
        if (end == nullptr) {
            return false;
        }
        const int32_t length = static_cast<int32_t>(end - line - 1);
        // Longer text is cut to leave room for the terminator: 12 characters for a buffer of 8
        // keep 7. The search goes on from the real closing quote, so a cut first string does not
        // disturb the second.
        const int32_t kept = length < sizes[part] - 1 ? length : sizes[part] - 1;
        std::memcpy(outs[part], line + 1, static_cast<size_t>(kept));
        outs[part][kept] = '\0';
        line = end + 1;
    }
    return true;
}

}  // namespace

CEventList* gEventList = &gEventListInstance;
// The address of an object of its own, so it differs from null and from every real actor. Use it
// for comparison only.
CBraskActor* const kUnboundActor = reinterpret_cast<CBraskActor*>(&gUnboundActorMarker);

// ---- the sound engine behind the named handles ----

float CEventSound::getPlaybackPos(const uint32_t handle) {
    return getSfxPlaybackPos(handle, 1);
}

bool CEventSound::getSampleAndVolume(const uint32_t handle, char* const sampleName, const int32_t size,
                                     float* const volume) {
    SampleInfo info;
    SfxOptions options;
    // Both queries must succeed before anything is written, so on false the caller's sample name
    // and volume keep their earlier values.
    if (getSfxSampleInfo(handle, &info) == 0 || getSfxOptions(handle, &options) == 0) {
        return false;
    }
    std::snprintf(sampleName, static_cast<size_t>(size), "%s", info.name);
    *volume = options.vol;
    return true;
}

bool CEventSound::isPlaying(const uint32_t handle) {
    return isSfxPlaying(handle) != 0;
}

uint32_t CEventSound::restart(const char* const sampleName, const float position, const float volume) {
    // Position, flags and volume are set for the next start, so they must come before startSfx.
    // The push and pop around them put the earlier options back, which keeps these settings out of
    // sounds that other code starts later.
    pushSfxOptions();
    setNextSfxPlaybackPos(position, 1);
    setNextSfxFlags(1);
    setNextSfxVolume(volume);
    const uint32_t handle = startSfx(sampleName);
    popSfxOptions();
    return handle;
}

void setEventSound(CEventSound* const sound) {
    // Null brings back the real engine. The pointer is kept, not the object, so a replacement must
    // outlive its use here.
    gEventSound = sound != nullptr ? sound : &gEngineSound;
}

bool isEventNameChar(const char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// ---- reset and the per-frame step ----

void CEventList::reset(SCarryOverRecord& record) {
    raisedEventCount = 0;
    currentEventCount = 0;
    persistentEventCount = 0;
    timerCount = 0;
    counterCount = 0;
    actorVariableCount = 0;
    sfxHandleCount = 0;
    gameFlagCount = 0;
    // The count is already 0 at this point, so the flag set here survives. If the carried record
    // also lists it, the second set finds it present and adds no further row.
    if (gGame->combatDifficultyMode == 2) {
        setGameFlag("combatModeHard", true);
    }
    // The record comes from save games: its count and names are not to be trusted.
    const int32_t count = record.gameFlagCount < 0 ? 0 : (record.gameFlagCount > kCarriedGameFlags ? kCarriedGameFlags : record.gameFlagCount);
    for (int32_t i = 0; i < count; ++i) {
        // Writes into the caller's record: the forced zero in the last byte makes sure that the
        // length and compare calls inside setGameFlag stop within the slot. Empty names are
        // ignored there.
        record.gameFlags[i][kCarriedGameFlagSize - 1] = '\0';
        setGameFlag(record.gameFlags[i], true);
    }
}

// Game flags are not emptied here, unlike in reset, so they carry on from one mission to the next.
// The flag below is added to those already held.
void CEventList::clearMissionState() {
    raisedEventCount = 0;
    currentEventCount = 0;
    persistentEventCount = 0;
    timerCount = 0;
    counterCount = 0;
    actorVariableCount = 0;
    sfxHandleCount = 0;
    if (gGame->secretLevelsUnlocked != 0) {
        setGameFlag("tazrelo", true);
    }
}

void CEventList::resetGameFlags() {
    gameFlagCount = 0;
    if (gGame->combatDifficultyMode == 2) {
        setGameFlag("combatModeHard", true);
    }
}

void CEventList::storeGameFlags(SCarryOverRecord& record) const {
    // Takes the flags from the front of the table, which are those set longest ago, since new ones
    // go to the end and removals keep the order. Their names are cut to the record's shorter or
    // equal slots by copyName.
    const int32_t count = gameFlagCount < kCarriedGameFlags ? gameFlagCount : kCarriedGameFlags;
    record.gameFlagCount = count;
    for (int32_t i = 0; i < count; ++i) {
        copyName(record.gameFlags[i], kCarriedGameFlagSize, gameFlags[i]);
    }
}

void CEventList::update() {
    // Events raised since the last update become current and the raised list starts empty, so an
    // event stays current for one update and must be raised again to last longer. One raised after
    // this point in the frame is seen only after the next update. The stale rows copied along do
    // no harm, because the count limits what is read.
    std::memcpy(currentEvents, raisedEvents, sizeof(currentEvents));
    currentEventCount = raisedEventCount;
    raisedEventCount = 0;
    // The two timer tables run on different clocks of the game, so each must be counted down with
    // its own step.
    countDownTimers(timerNames, timerTimes, timerCount, gGame->frameStep);
    countDownTimers(realTimerNames, realTimerTimes, realTimerCount, gGame->realFrameStep);
    updateSfxHandles();
}

// ---- events, flags, timers, counters ----

int32_t CEventList::raiseEvent(const char* const name) {
    if (findName(raisedEvents, raisedEventCount, name) >= 0) {
        return 1;
    }
    if (std::strlen(name) > static_cast<size_t>(kMaxEventNameLength)) {
        return reportEventError("Event name %s is too long", name);
    }
    if (raisedEventCount >= kMaxEvents) {
        dumpNames(raisedEvents, raisedEventCount);
        FATAL_ERROR("Too many events - check events.txt");
    }
    // The name is built in the first free row before its characters are checked. That row is not
    // live until the count goes up, so a refused name needs no clean-up and the next one
    // overwrites it.
    char* const slot = raisedEvents[raisedEventCount];
    copyName(slot, kEventNameSize, name);
    upperCase(slot);
    for (const char* c = slot; *c != '\0'; ++c) {
        if (!isEventNameChar(*c)) {
            return reportEventError("Event name %s is not valid", name);
        }
    }
    // In check-only mode a good name passes every test and still answers 1, but the count stays as
    // it is and nothing is raised.
    if (gEventCheckOnly == 0) {
        ++raisedEventCount;
    }
    return 1;
}

void CEventList::setPersistentEvent(const char* const name, const bool on) {
    setNameEntry(persistentEvents, persistentEventCount, kMaxPersistentEvents, name, on,
                 "Too many persistent events - check events.txt");
}

void CEventList::setGameFlag(const char* const name, const bool on) {
    setNameEntry(gameFlags, gameFlagCount, kMaxGameFlags, name, on, "Too many game flags - check events.txt!");
}

void CEventList::setTimerEvent(const char* const name, const float seconds) {
    setTimerEntry(timerNames, timerTimes, timerCount, kMaxTimers, name, seconds, "setTimerEvent", "timers");
}

void CEventList::setRealTimerEvent(const char* const name, const float seconds) {
    setTimerEntry(realTimerNames, realTimerTimes, realTimerCount, kMaxRealTimers, name, seconds, "setRealTimerEvent",
                  "realTimers");
}

void CEventList::setCounter(const char* const name, const int32_t value) {
    const int32_t index = findCounter(name);
    if (index >= 0) {
        // A counter of 0 and a missing counter mean the same, since getCounter answers 0 for both.
        // Dropping the row therefore loses nothing and frees room: setting KEYS to 3 and then to 0
        // leaves the table as it was before.
        if (value == 0) {
            removeEntry(counterNames, counterCount, index);
            removeEntry(counterValues, counterCount, index);
            --counterCount;
        } else {
            counterValues[index] = value;
        }
        return;
    }
    if (value == 0) {
        return;
    }
    if (counterCount >= kMaxCounters) {
        FATAL_ERROR("CEventList::setCounter - too many counters!");
    }
    // Longer names are cut to the slot.
    copyName(counterNames[counterCount], kEventNameSize, name);
    counterValues[counterCount] = value;
    ++counterCount;
}

int32_t CEventList::getCounter(const char* const name) const {
    const int32_t index = findCounter(name);
    return index >= 0 ? counterValues[index] : 0;
}

// ---- actor variables ----

int32_t CEventList::setActorVariable(const char* const variable, CBraskActor* const actor) {
    // The variable stores the actor's name and not its pointer, so an actor without a name could
    // not be found again.
    if (actor != nullptr && actor->name[0] == '\0') {
        FATAL_ERROR("Tried to assign actor var %s an actor of type %s with no name", variable, actorClassName(actor));
    }
    // A cut name would never be found again, so every later set would add an entry.
    if (std::strlen(variable) > static_cast<size_t>(kActorVariableNameSize - 1)) {
        return reportEventError("Actor variable name %s is too long - max %d characters", variable,
                                kActorVariableNameSize - 1);
    }
    const int32_t index = findActorVariable(variable);
    if (index >= 0) {
        if (actor == nullptr) {
            removeEntry(actorVariableNames, actorVariableCount, index);
            removeEntry(actorVariableActors, actorVariableCount, index);
            --actorVariableCount;
        } else {
            // Binding again replaces the actor in the same row, so a variable refers to one actor
            // at a time.
            copyName(actorVariableActors[index], kEventNameSize, actor->name);
        }
        return 1;
    }
    if (actor == nullptr) {
        return 1;
    }
    if (actorVariableCount >= kMaxActorVariables) {
        FATAL_ERROR("CEventList::setActorVariable - already too many actor variables.  Max is %d.", kMaxActorVariables);
    }
    copyName(actorVariableNames[actorVariableCount], kActorVariableNameSize, variable);
    copyName(actorVariableActors[actorVariableCount], kEventNameSize, actor->name);
    ++actorVariableCount;
    return 1;
}

CBraskActor* CEventList::getActorVariable(const char* const variable) const {
    const int32_t index = findActorVariable(variable);
    // The stored name is looked up among the actors of the current set on each call, so no pointer
    // is held to an actor that may have gone. A variable whose actor is not in the set gives null
    // but stays bound, and finds the actor again if one of that name appears. With equal names the
    // first in the set wins.
    if (index < 0 || gSet == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < gSet->actorCount; ++i) {
        CBraskActor* const actor = gSet->actors[i];
        if (actor != nullptr && strcasecmp(actor->name, actorVariableActors[index]) == 0) {
            return actor;
        }
    }
    return nullptr;
}

// ---- named sound handles ----

int32_t CEventList::checkSfxHandleRoom(const char* const name) {
    // Dropping finished sounds first can free rows. A name that is already listed reuses its row,
    // so it passes even when the table is full.
    updateSfxHandles();
    if (findSfxHandle(name) < 0 && sfxHandleCount >= kMaxSfxHandles) {
        return reportEventError("CEventList::setSfxHandle - too many sfx!");
    }
    if (std::strlen(name) >= static_cast<size_t>(kSfxHandleNameSize)) {
        return reportEventError("CEventList::setSfxHandle - sfx handle name %s is too long - max %d characters", name,
                                kSfxHandleNameSize - 1);
    }
    return 1;
}

int32_t CEventList::setSfxHandle(const char* const name, const uint32_t handle) {
    if (checkSfxHandleRoom(name) == 0) {
        return 0;
    }
    // Searched only after the room check, because that check may remove rows and shift the later
    // ones, which would make an earlier index wrong.
    int32_t index = findSfxHandle(name);
    if (index < 0) {
        index = sfxHandleCount;
    }
    if (index == sfxHandleCount) {
        std::memset(&sfxHandles[index], 0, sizeof(SEventSfxHandle));
        ++sfxHandleCount;
    }
    copyName(sfxHandles[index].name, kSfxHandleNameSize, name);
    sfxHandles[index].handle = handle;
    // Fills in position, sample name and volume for the new handle. If the engine does not know
    // the handle, the row is dropped again at once, and the method still returns 1.
    updateSfxHandles();
    return 1;
}

uint32_t CEventList::getSfxHandle(const char* const name) {
    // A finished sound is removed before the search, so its old handle is not given out; 0 stands
    // for no sound.
    updateSfxHandles();
    const int32_t index = findSfxHandle(name);
    return index >= 0 ? sfxHandles[index].handle : 0;
}

void CEventList::removeSfxHandle(const int32_t index) {
    removeEntry(sfxHandles, sfxHandleCount, index);
    --sfxHandleCount;
}

void CEventList::updateSfxHandles() {
    for (int32_t i = 0; i < sfxHandleCount;) {
        SEventSfxHandle& entry = sfxHandles[i];
        entry.position = gEventSound->getPlaybackPos(entry.handle);
        // A negative position marks a sound as gone, and the sample is then not asked for. While
        // the sound lives, these queries keep its name, position and volume up to date, which is
        // what restartSfxHandles later starts from. After a removal the index stays, since the
        // next row has moved into this one.
        if (entry.position < 0.0f ||
            !gEventSound->getSampleAndVolume(entry.handle, entry.sampleName, kSfxSampleNameSize, &entry.volume)) {
            removeSfxHandle(i);
        } else {
            ++i;
        }
    }
}

void CEventList::restartSfxHandles() {
    for (int32_t i = 0; i < sfxHandleCount; ++i) {
        SEventSfxHandle& entry = sfxHandles[i];
        // There must be no update before this loop: it would drop the rows of stopped sounds
        // together with the details needed to start them again. Sounds still playing keep their
        // handles. The update afterwards removes those that could not be started.
        if (!gEventSound->isPlaying(entry.handle)) {
            entry.handle = gEventSound->restart(entry.sampleName, entry.position, entry.volume);
        }
    }
    updateSfxHandles();
}

// ---- look-ups ----

int32_t CEventList::findPersistentEvent(const char* const name) const {
    return findName(persistentEvents, persistentEventCount, name);
}

int32_t CEventList::findGameFlag(const char* const name) const {
    return findName(gameFlags, gameFlagCount, name);
}

int32_t CEventList::findTimer(const char* const name) const {
    return findName(timerNames, timerCount, name);
}

int32_t CEventList::findRealTimer(const char* const name) const {
    return findName(realTimerNames, realTimerCount, name);
}

int32_t CEventList::findCounter(const char* const name) const {
    return findName(counterNames, counterCount, name);
}

int32_t CEventList::findActorVariable(const char* const name) const {
    return findName(actorVariableNames, actorVariableCount, name);
}

int32_t CEventList::findSfxHandle(const char* const name) const {
    if (name == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < sfxHandleCount; ++i) {
        if (strcasecmp(sfxHandles[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

// ---- debug display ----

void CEventList::drawDebug() {
    CBitFont* const font = gDebugFont;
    if (font == nullptr) {
        return;
    }
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    CMini3D::getViewport(&left, &top, &right, &bottom);
    const int32_t x = static_cast<int32_t>(left);
    int32_t y = static_cast<int32_t>(top);
    char line[kEventLineSize];
    // White whatever the palette holds; the text colour of other callers is put back afterwards.
    const int32_t saved[3] = {CBitFont::trueRed, CBitFont::trueGreen, CBitFont::trueBlue};
    CBitFont::setTrueColor(kDebugWhite);
    // Everything is captured by reference, so each call prints what line holds at that moment and
    // moves y down one line for the next.
    const auto draw = [&]() {
        font->drawString(line, x, y, kFontTrueColour, kFontNoShadow);
        y += font->lineHeight;
    };
    for (int32_t i = 0; i < gameFlagCount; ++i) {
        std::snprintf(line, sizeof line, "Game Flag: %s", gameFlags[i]);
        draw();
    }
    for (int32_t i = 0; i < persistentEventCount; ++i) {
        std::snprintf(line, sizeof line, "Persistent: %s", persistentEvents[i]);
        draw();
    }
    for (int32_t i = 0; i < timerCount; ++i) {
        std::snprintf(line, sizeof line, "Timer: %5.2f %s", static_cast<double>(timerTimes[i]), timerNames[i]);
        draw();
    }
    for (int32_t i = 0; i < currentEventCount; ++i) {
        std::snprintf(line, sizeof line, "%s", currentEvents[i]);
        draw();
    }
    for (int32_t i = 0; i < counterCount; ++i) {
        std::snprintf(line, sizeof line, "%s=%d", counterNames[i], counterValues[i]);
        draw();
    }
    for (int32_t i = 0; i < actorVariableCount; ++i) {
        std::snprintf(line, sizeof line, "%s=%s", actorVariableNames[i], actorVariableActors[i]);
        draw();
    }
    // Sounds are refreshed just before they are listed, so the positions shown are current and
    // finished sounds are left out.
    updateSfxHandles();
    for (int32_t i = 0; i < sfxHandleCount; ++i) {
        std::snprintf(line, sizeof line, "%s=%s %.1f", sfxHandles[i].name, sfxHandles[i].sampleName,
                      static_cast<double>(sfxHandles[i].position));
        draw();
    }
    CBitFont::setTrueColorRGB(saved[0], saved[1], saved[2]);
}

// ---- event state text ----

void CEventList::saveState(COutStream& out) const {
    // Every section is a comment line, a count line and then one line for each entry, the form
    // readSectionCount expects. The version comes first because it tells the reader which later
    // sections exist. A new section therefore belongs at the end, with a higher version number.
    out.printf("// CEventList version\n%d\n", kEventStateVersion);
    out.printf("// eventCount, list\n%d\n", raisedEventCount);
    for (int32_t i = 0; i < raisedEventCount; ++i) {
        out.printf("%s\n", raisedEvents[i]);
    }
    out.printf("// currentEventCount, list\n%d\n", currentEventCount);
    for (int32_t i = 0; i < currentEventCount; ++i) {
        out.printf("%s\n", currentEvents[i]);
    }
    out.printf("// persistentEventCount, list\n%d\n", persistentEventCount);
    for (int32_t i = 0; i < persistentEventCount; ++i) {
        out.printf("%s\n", persistentEvents[i]);
    }
    out.printf("// timerCount, list(duration, name)\n%d\n", timerCount);
    for (int32_t i = 0; i < timerCount; ++i) {
        out.printf("%f, %s\n", static_cast<double>(timerTimes[i]), timerNames[i]);
    }
    out.printf("// counterCount, list(value, name)\n%d\n", counterCount);
    for (int32_t i = 0; i < counterCount; ++i) {
        out.printf("%d, %s\n", counterValues[i], counterNames[i]);
    }
    out.printf("// actorVarCount, list(varName, actorName)\n%d\n", actorVariableCount);
    for (int32_t i = 0; i < actorVariableCount; ++i) {
        // Both names are quoted, so that spaces and commas inside them survive reading; a double
        // quote within a name would end it early.
        out.printf("\"%s\", \"%s\"\n", actorVariableNames[i], actorVariableActors[i]);
    }
    out.printf("// gameFlagCount, list\n%d\n", gameFlagCount);
    for (int32_t i = 0; i < gameFlagCount; ++i) {
        out.printf("%s\n", gameFlags[i]);
    }
}

void CEventList::loadState(CInStream& in) {
    currentEventCount = 0;
    persistentEventCount = 0;
    timerCount = 0;
    counterCount = 0;
    actorVariableCount = 0;
    sfxHandleCount = 0;
    raisedEventCount = 0;
    if (gGame->secretLevelsUnlocked != 0) {
        setGameFlag("tazrelo", true);
    }
    char line[kEventLineSize];
    // The version has the same two-line form as a section count, so the same reader serves. An
    // empty stream gives version 0 and leaves the lists read below empty.
    const int32_t version = readSectionCount(in, INT32_MAX);
    if (version > kEventStateVersion) {
        FATAL_ERROR("CEventList::loadState - file version %d is newer than .EXE, which can only handle up to version %d",
                    version, kEventStateVersion);
    }
    // Names longer than their slots are cut, counts larger than the tables are held to them (the
    // lines beyond are still read, so the next section starts where it should).
    const auto readNames = [&](char (*table)[kEventNameSize], int32_t& count, const int32_t capacity) {
        const int32_t listed = readSectionCount(in, INT32_MAX);
        count = 0;
        // The order of the two conditions matters: once all listed lines are read, no further line
        // may be taken, or the next section would lose its comment line. The end of the stream
        // also stops the loop, however large the count claims to be.
        for (int32_t i = 0; i < listed && readStateLine(in, line); ++i) {
            if (count < capacity) {
                copyName(table[count], kEventNameSize, line);
                ++count;
            }
        }
    };
    readNames(raisedEvents, raisedEventCount, kMaxEvents);
    readNames(currentEvents, currentEventCount, kMaxEvents);
    readNames(persistentEvents, persistentEventCount, kMaxPersistentEvents);
    if (version >= 2) {
        const int32_t listed = readSectionCount(in, INT32_MAX);
        for (int32_t i = 0; i < listed && readStateLine(in, line); ++i) {
            if (timerCount < kMaxTimers) {
                // strtof stops at the comma, so "2.500000, ALARM" gives 2.5 here and the name
                // comes from the rest of the same line.
                timerTimes[timerCount] = std::strtof(line, nullptr);
                copyName(timerNames[timerCount], kEventNameSize, afterComma(line));
                ++timerCount;
            }
        }
    }
    if (version >= 3) {
        const int32_t listed = readSectionCount(in, INT32_MAX);
        for (int32_t i = 0; i < listed && readStateLine(in, line); ++i) {
            if (counterCount < kMaxCounters) {
                counterValues[counterCount] = static_cast<int32_t>(std::strtol(line, nullptr, 10));
                copyName(counterNames[counterCount], kEventNameSize, afterComma(line));
                ++counterCount;
            }
        }
    }
    if (version >= 4) {
        const int32_t listed = readSectionCount(in, INT32_MAX);
        for (int32_t i = 0; i < listed && readStateLine(in, line); ++i) {
            // The capacity is tested first, because the pair is read straight into the next free
            // row. A line without two quoted strings leaves the count alone, and the following
            // line reuses that row.
            if (actorVariableCount < kMaxActorVariables &&
                readQuotedPair(line, actorVariableNames[actorVariableCount], kActorVariableNameSize,
                               actorVariableActors[actorVariableCount], kEventNameSize)) {
                ++actorVariableCount;
            }
        }
    }
    // Text older than version 5 has no such section, and the game flags already held then stay.
    // Otherwise readNames starts again from 0 and the listed flags replace them.
    if (version >= 5) {
        readNames(gameFlags, gameFlagCount, kMaxGameFlags);
    }
}
