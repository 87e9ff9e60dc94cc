#pragma once
#include "support/CVector.h"

#include <cstdint>

class CBraskActor;
class CInStream;
class COutStream;
struct SCarryOverRecord;

constexpr int32_t kEventNameSize = 32;
constexpr int32_t kMaxEventNameLength = kEventNameSize - 1;
constexpr int32_t kMaxEvents = 100;
constexpr int32_t kGameFlagRoom = 100;
constexpr int32_t kMaxGameFlags = 40;
constexpr int32_t kMaxPersistentEvents = 100;
constexpr int32_t kMaxTimers = 20;
constexpr int32_t kMaxRealTimers = 20;
constexpr int32_t kMaxCounters = 10;
constexpr int32_t kMaxActorVariables = 25;
// Variable names hold at most 29 characters, their "@" included.
constexpr int32_t kActorVariableNameSize = 30;
constexpr int32_t kMaxSfxHandles = 20;
constexpr int32_t kSfxHandleNameSize = 20;
constexpr int32_t kSfxSampleNameSize = 256;
constexpr int32_t kEventStateVersion = 5;

// The command language's shared buffers.
constexpr int32_t kEventErrorTextSize = 304;
constexpr int32_t kEventBufferSize = 512;
// A term of a condition names at most 63 characters.
constexpr int32_t kConditionNameSize = 64;

// A sound the level logic keeps by name.
struct SEventSfxHandle {
    uint32_t handle;
    char name[kSfxHandleNameSize];
    // Refreshed from the playing sound by the upkeep.
    char sampleName[kSfxSampleNameSize];
    float position;
    float volume;
};

// What the event list asks of the sound engine about its named handles. The default forwards to
// the sound engine; tests put a scripted one in place.
class CEventSound {
public:
    virtual ~CEventSound() = default;
    // Playback position in seconds; negative when the handle is stale.
    virtual float getPlaybackPos(uint32_t handle);
    // The playing sound's sample name and volume; false when they cannot be had.
    virtual bool getSampleAndVolume(uint32_t handle, char* sampleName, int32_t size, float* volume);
    virtual bool isPlaying(uint32_t handle);
    // Starts the sample again at the position (seconds) with the volume, with the next-sound
    // options pushed around it; the new handle.
    virtual uint32_t restart(const char* sampleName, float position, float volume);
};

// Null puts the sound engine's back.
void setEventSound(CEventSound* sound);

// What actor look-ups answer for an unbound "@" variable, a variable's actor not in the set, or
// "$" without a player character. Never dereferenced.
extern CBraskActor* const kUnboundActor;

// One boolean member that commands and conditions can name.
struct SBoolActorVar {
    int32_t kind;  // 0 boolean; other kinds are skipped
    char name[30];
    char className[30];
    // The member in an actor of the class; null for an object that is not one.
    int32_t* (*member)(CBraskActor* actor);
};
constexpr int32_t kBoolActorVarCount = 2;
extern const SBoolActorVar kBoolActorVars[kBoolActorVarCount];
// The boolean entry of that name (letter case ignored), or null.
const SBoolActorVar* findBoolActorVar(const char* name);

// The one store of scripted game state: events, flags, timers, counters, actor variables and
// named sound handles, with the command strings that change it and the conditions that read it.
class CEventList {
public:
    int32_t raisedEventCount = 0;
    char raisedEvents[kMaxEvents][kEventNameSize] = {};
    int32_t currentEventCount = 0;
    char currentEvents[kMaxEvents][kEventNameSize] = {};
    int32_t gameFlagCount = 0;
    char gameFlags[kGameFlagRoom][kEventNameSize] = {};
    int32_t persistentEventCount = 0;
    char persistentEvents[kMaxPersistentEvents][kEventNameSize] = {};
    int32_t timerCount = 0;
    char timerNames[kMaxTimers][kEventNameSize] = {};
    float timerTimes[kMaxTimers] = {};
    int32_t realTimerCount = 0;
    char realTimerNames[kMaxRealTimers][kEventNameSize] = {};
    float realTimerTimes[kMaxRealTimers] = {};
    int32_t counterCount = 0;
    char counterNames[kMaxCounters][kEventNameSize] = {};
    int32_t counterValues[kMaxCounters] = {};
    int32_t actorVariableCount = 0;
    char actorVariableNames[kMaxActorVariables][kActorVariableNameSize] = {};
    char actorVariableActors[kMaxActorVariables][kEventNameSize] = {};
    int32_t sfxHandleCount = 0;
    SEventSfxHandle sfxHandles[kMaxSfxHandles] = {};

    CEventList() = default;

    // ---- state ----
    // A new mission: everything but the real-time timers emptied, then "combatModeHard" and the
    // record's game flags turned on.
    void reset(SCarryOverRecord& record);
    // A mission starts running: everything but the game flags and real-time timers emptied.
    void clearMissionState();
    void resetGameFlags();
    void storeGameFlags(SCarryOverRecord& record) const;
    // Once a frame: raised events become current, timers count down, sound handles refresh.
    void update();
    // 1, or 0 with the error text set for a name too long or not valid.
    int32_t raiseEvent(const char* name);
    void setPersistentEvent(const char* name, bool on);
    void setGameFlag(const char* name, bool on);
    void setTimerEvent(const char* name, float seconds);
    void setRealTimerEvent(const char* name, float seconds);
    void setCounter(const char* name, int32_t value);
    int32_t getCounter(const char* name) const;
    // 1, or 0 with the error text set for a variable name too long.
    int32_t setActorVariable(const char* variable, CBraskActor* actor);
    CBraskActor* getActorVariable(const char* variable) const;
    // 1 when the name can take a handle (it has one, or the table has room, and it is not too
    // long), else 0 with the error text set. Runs the upkeep first.
    int32_t checkSfxHandleRoom(const char* name);
    // 1, or 0 with the error text set as checkSfxHandleRoom.
    int32_t setSfxHandle(const char* name, uint32_t handle);
    uint32_t getSfxHandle(const char* name);
    int32_t findPersistentEvent(const char* name) const;
    int32_t findGameFlag(const char* name) const;
    int32_t findTimer(const char* name) const;
    int32_t findRealTimer(const char* name) const;
    int32_t findCounter(const char* name) const;
    int32_t findActorVariable(const char* name) const;
    int32_t findSfxHandle(const char* name) const;
    void updateSfxHandles();
    void restartSfxHandles();
    void drawDebug();
    void saveState(COutStream& out) const;
    void loadState(CInStream& in);

    // ---- commands ----
    // Runs a command string outside check-only mode; always 1.
    int32_t runCommands(const char* text);
    // Under the current check-only flag: 1 when all ran, 0 at the first failure in check-only mode.
    int32_t runCommandList(const char* text);
    // One command; 1, or 0 with the error text set.
    int32_t runCommand(const char* command);
    // Null when every command parses and looks its actors up; else the error text.
    const char* checkCommandSyntax(const char* text);
    // A condition given as a command argument: 1 with the value, or 0 with the error text for a
    // syntax error in check-only mode.
    int32_t evaluateConditionArgument(const char* text, int32_t* value);

    // ---- conditions ----
    bool testCondition(const char* text);
    const char* checkConditionSyntax(const char* text);
    // The value, or -1 with the error text set.
    int32_t evaluateCondition(const char* text);
    int32_t parseCondition(const char* text, int32_t& position);
    int32_t parseConditionTerm(const char* text, int32_t& position);
    bool isSet(const char* name) const;

private:
    void removeSfxHandle(int32_t index);
};

extern CEventList* gEventList;

// The text of the last failing command or condition.
extern char gEventErrorText[kEventErrorTextSize];
// While set, commands and conditions are parsed and looked up but change nothing.
extern int32_t gEventCheckOnly;

bool isEventNameChar(char c);

// Command and condition arguments.
// The actor named: an "@" variable, "$" or a mission actor name; the class hash (when non-zero)
// or else the class filter (when not null) must match. Null with the error text on a failure;
// kUnboundActor for an unbound variable.
CBraskActor* lookUpCommandActor(const char* name, uint32_t classHash, const char* classFilter);
// The text between the parenthesis at cursor and its match, trimmed; the cursor moves past the
// closing one and the white space after it. Null on success, else the error text.
const char* readParenthesisedArgument(const char*& cursor, char* buffer, int32_t size, bool needOpening);
// 1 with the point, 0 for an unbound actor, -1 with the error text.
int32_t parseLocation(const char* text, int32_t& position, CVector& out);
int32_t parseDeathType(const char* name, int32_t* code);
int32_t parseDamageType(const char* name, int32_t* code);
int32_t parseObjectiveImage(const char* name, int32_t* code);
int32_t parseObjectiveState(const char* name, int32_t* code);
int32_t parseDoorState(const char* name, int32_t* code);
int32_t parseWeatherType(const char* name, int32_t* code);
// The view's index (0 "player0", 1 "inset0"), or -1 with "No such view '%s'".
int32_t findViewByName(const char* name);
// Formats into the error text (cut to its size); 0.
int32_t reportEventError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copies the text into the error text (cut to its size); -1.
int32_t setEventError(const char* text);
// The error text and a line feed on the console.
void printEventErrorOnConsole();

// One keyword of the command language. The handler reads from cursor (the white space after the
// keyword skipped) and leaves it after what it consumed; 1, or 0 with the error text.
struct SEventCommand {
    const char* keyword;
    // The scanf pattern its arguments are read with; null for a parenthesised argument.
    const char* pattern;
    // Characters the pattern must consume; 0 when it only has to match.
    int32_t minimum;
    int32_t (*handler)(const SEventCommand& command, const char*& cursor);
};
const SEventCommand* findEventCommand(const char* command);
