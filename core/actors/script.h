#pragma once
#include <cstdint>
#include <cstdio>

class CCharacter;
class CInStream;
class COutStream;
class CBraskActor;

// One line of a compiled script.
struct SScriptLine {
    int32_t sourceLine;
    // NUL-terminated; begins with the keyword, the label's ':' or a brace.
    char* text;
    // The resolved target of an "if", "else", "goto" or "gosub"; 0 until first used.
    int32_t jumpTarget;
};

constexpr int32_t kScriptMaxObjectives = 8;
// A condition argument of a script command: 100 characters and the terminator.
constexpr int32_t kScriptConditionSize = 101;
constexpr int32_t kScriptTagSize = 60;
// A 59-character tag and ".wav" or ".mp3" need 64 bytes.
constexpr int32_t kScriptWavSize = 64;
constexpr int32_t kScriptSpeakerSize = 32;
constexpr int32_t kScriptDbTextSize = 400;
constexpr int32_t kScriptMaxMenuItems = 4;
constexpr int32_t kScriptMenuCommandSize = 32;
constexpr int32_t kScriptMessageSize = 1024;
constexpr int32_t kScriptCallStackSize = 8;
constexpr int32_t kScriptErrorTextSize = 1024;
// Steps one frame may run before the script is taken to loop without waiting.
constexpr int32_t kScriptMaxFrameSteps = 1550;
// The version of the script state text.
constexpr int32_t kScriptStateVersion = 7;

// One record of the script's text database: a line of dialogue or screen text keyed by its tag,
// which is also the base name of its sound.
struct SScriptDbRecord {
    char tag[kScriptTagSize];
    char wav[kScriptWavSize];
    char speaker[kScriptSpeakerSize];
    char text[kScriptDbTextSize];
};

// The level script interpreter; there is one, gScript.
class CScript {
public:
    int32_t ended = 0;
    CCharacter* whoIsSpeaking = nullptr;
    CCharacter* lastSpeaker = nullptr;
    int32_t haltState = 0;  // 0 running, 1 halt after this step, 2 halted
    int32_t dbRecordCount = 0;
    SScriptDbRecord* dbRecords = nullptr;
    int32_t objectiveCount = 0;
    char objectives[kScriptMaxObjectives][kScriptTagSize] = {};
    uint8_t menuActive = 0;
    int32_t menuItemCount = 0;
    int32_t menuSelection = 0;
    char menuTitleTag[kScriptTagSize] = {};
    char menuItemTags[kScriptMaxMenuItems][kScriptTagSize] = {};
    char menuItemCommands[kScriptMaxMenuItems][kScriptMenuCommandSize] = {};
    int32_t lineCount = 0;
    SScriptLine* lines = nullptr;
    int32_t nextCmd = 0;
    float cmdTimer = -1.0f;
    float messageTimer = -1.0f;
    char currentMessage[kScriptMessageSize] = {};
    float sayTimeOverride = -1.0f;
    int32_t skipLabelLine = -1;
    int32_t callStackCount = 0;
    int32_t callStack[kScriptCallStackSize] = {};
    char* textBlock = nullptr;
    float fadeTarget[4] = {};
    float fadeCurrent[4] = {};
    float fadeTimeLeft = 0.0f;
    float letterBoxBlackT = 0.0f;
    // The last non-zero letterbox mode, which the bars keep while they slide out.
    int32_t lastLetterboxMode = 0;

    CScript();
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // The mission's script (any extension; ".scb" is read from "world") and its text database.
    int32_t load(const char* name);
    void loadBinary(CInStream& in);
    void clear();
    void freeLines();
    void restart();
    void runInitSection();
    // The script's objective tags: added once, removed by name.
    int32_t findObjective(const char* tag) const;
    void addObjective(const char* tag);
    void removeObjective(const char* tag);
    // The index of the record whose tag is the name's base name (letter case ignored), or -1.
    int32_t findDbRecord(const char* name) const;
    // The record's text cut to the buffer, or a note that the tag is missing.
    void getDbText(const char* tag, char* buffer, int32_t size) const;
    // The check pass and the controller icons.
    void cacheTextures();
    void precache();
    void update();
    int32_t step(float& timeLeft);
    int32_t processTimer(float seconds, float& timeLeft);
    int32_t findLabel(const char* name) const;
    int32_t findEndOfCommand(int32_t start, bool elseMode) const;
    int32_t skipCinematic();

    // Starts a spoken line: its duration in seconds, 0 for a dropped line, -1 on an error (the
    // error text set). sound is a sound name or a number of seconds.
    float speak(const char* speakerName, const char* sound, const char* text, bool show, bool positional);
    // Forgets the character as speaker, with its message.
    void clearSpeaker(CCharacter* character);
    void stopSpeech();
    void menuReset();
    // The per-frame overlay: fade, letterbox bars, message and menu.
    void draw();
    // Height in pixels of each letterbox bar.
    int32_t computeLetterboxHeight() const;
    // The database text file in "world"; nothing when it is absent.
    void dbLoad(const char* name);
    // The database from a stream; name is used in the messages.
    void dbRead(CInStream& in, const char* name);
    void dbFree();

    // The run state as text, and back. loadState answers 0, changing nothing, for a text that is
    // damaged or does not fit the loaded script.
    void saveState(COutStream& out) const;
    int32_t loadState(CInStream& in);
    // CRC of the loaded script's line texts.
    uint32_t computeCrc() const;

private:
    int32_t dispatchKeyword(const SScriptLine& line);
};

extern CScript* gScript;

extern int32_t gScriptCheckMode;  // 0 run, 1 check pass, 2 check pass with checking off
extern bool gScriptExecute;
extern int32_t gScriptStepResult;
extern float gScriptTimeLeft;
extern const char* gScriptCursor;
extern char gScriptErrorText[kScriptErrorTextSize];
extern int32_t gScriptActorWasVariable;
extern int32_t gScriptResetInput;
extern int32_t gScriptLoopWarned;
// The line a command that returns 0 runs next (its own by default; "idle" the one after it).
extern int32_t gScriptResumeLine;

// The interpreter is built with the program; start-up restarts it, shutdown frees its script.
void initScript();
void shutdownScript();

// The script's modal boxes: kind 0 message, 1 warning, 2 error. The toolkit's boxes by default;
// tests put a recorder in place (null restores the default).
using ScriptBoxFunction = void (*)(int32_t kind, const char* text);
void setScriptBox(ScriptBoxFunction box);
void scriptShowBox(int32_t kind, const char* text);
// Formats a line to the debug output.
void scriptDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when the line begins with the keyword (letter case ignored) and no letter or digit follows.
bool matchScriptKeyword(const char* text, const char* keyword);
// The parenthesised argument at the cursor, trimmed; 1, or 0 with the error text set.
int32_t readScriptArgument(char* buffer, int32_t size);
// An argument of at most 100 characters, checked as a condition in the check pass.
int32_t readScriptCondition(char* buffer);
// Scans the pattern, which ends in "%n", at the cursor; true when it matched through the "%n", with
// the cursor moved past the match and the blanks after it.
template <typename... Args>
bool scanScriptCursor(const char* pattern, int32_t expected, Args... args) {
    int32_t used = -1;
    const int32_t got = std::sscanf(gScriptCursor, pattern, args..., &used);
    if (got < expected || used < 0) {
        return false;
    }
    gScriptCursor += used;
    while (*gScriptCursor == ' ' || *gScriptCursor == '\t') {
        ++gScriptCursor;
    }
    return true;
}
// Formats the error text (cut to its size); 0.
int32_t setScriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The actor named, of the class (or derived); null with the error text on a failure.
CBraskActor* lookUpScriptActor(const char* name, const char* className);
int32_t validateActorVariableName(const char* name);
// True for a name of letters, digits, '_', '-' and '.' without a ".." component.
bool isPlainScriptName(const char* name);

// An actor's name between double quotes ("(none)" for none) on a line of its own.
void writeStateActor(COutStream& out, const CBraskActor* actor);
// Reads such a line: false for a damaged one; "(none)" and an unknown name give null.
bool readStateActor(CInStream& in, CBraskActor*& actor);

// The text, speech, menu and fade commands: each reads its arguments at gScriptCursor and moves it
// past them; true, or false with the error text set. Built with the text database.
bool scriptCommandDbConversation();
bool scriptCommandDbSay();
bool scriptCommandDbStartSay();
bool scriptCommandDbTimedDisplay();
bool scriptCommandDisplay();
bool scriptCommandFade();
bool scriptCommandLetterbox();
bool scriptCommandMenuReset();
bool scriptCommandMenuAddItem();
bool scriptCommandMenuRun();
bool scriptCommandSay();
bool scriptCommandSetMissionDescription();
bool scriptCommandSetSayTimeOverride();
bool scriptCommandSetSpeaker();
bool scriptCommandStartSay();
bool scriptCommandTimedDisplay();
