#pragma once
#include <cstdint>

class CCharacter;
class CInStream;
class CBraskActor;

// One line of a compiled script.
struct SScriptLine {
    int32_t sourceLine;
    // NUL-terminated; begins with the keyword, the label's ':' or a brace.
    char* text;
    // The resolved target of an "if", "else", "goto" or "gosub"; 0 until first used.
    int32_t jumpTarget;
};

// One record of the script's text database (filled by the text database's loader).
struct SScriptDbRecord;

constexpr int32_t kScriptMaxObjectives = 8;
constexpr int32_t kScriptTagSize = 60;
constexpr int32_t kScriptMaxMenuItems = 4;
constexpr int32_t kScriptMenuCommandSize = 32;
constexpr int32_t kScriptMessageSize = 1024;
constexpr int32_t kScriptCallStackSize = 8;
constexpr int32_t kScriptErrorTextSize = 1024;
// Steps one frame may run before the script is taken to loop without waiting.
constexpr int32_t kScriptMaxFrameSteps = 1550;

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
    void addObjective(const char* tag);
    void removeObjective(const char* tag);
    // The text database's record of the tag, or null.
    const char* findDbRecord(const char* tag);
    // The check pass and the controller icons.
    void cacheTextures();
    void precache();
    void update();
    int32_t step(float& timeLeft);
    int32_t processTimer(float seconds, float& timeLeft);
    int32_t findLabel(const char* name) const;
    int32_t findEndOfCommand(int32_t start, bool elseMode) const;
    int32_t skipCinematic();

    // Built with the text database and speech.
    void stopSpeech();
    void clearSpeaker();
    void draw();
    void dbLoad(const char* name);
    void dbFree();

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

// True when the line begins with the keyword (letter case ignored) and no letter or digit follows.
bool matchScriptKeyword(const char* text, const char* keyword);
// The parenthesised argument at the cursor, trimmed; 1, or 0 with the error text set.
int32_t readScriptArgument(char* buffer, int32_t size);
// An argument of at most 100 characters, checked as a condition in the check pass.
int32_t readScriptCondition(char* buffer);
// Formats the error text (cut to its size); 0.
int32_t setScriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The actor named, of the class (or derived); null with the error text on a failure.
CBraskActor* lookUpScriptActor(const char* name, const char* className);
int32_t validateActorVariableName(const char* name);
// True for a name of letters, digits, '_', '-' and '.' without a ".." component.
bool isPlainScriptName(const char* name);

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
