// The mission script interpreter: loading, stepping, labels, timers and its debug box.
#include "core/actors/script.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "shape/CEditorTools.h"
#include "support/CInStreamFile.h"
#include "support/COutStreamFile.h"
#include "support/fatal.h"

#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Runs a level's script, one line per step, from a table of compiled lines. Loading fills the
// table and a restart puts the run state back to the beginning; the frame update then steps until
// the frame's time is spent, a command waits, the script halts or ends, or a step limit is hit. A
// step hands its line to the keyword dispatcher, and the cursor, time left, result and error text
// travel between them in globals. The check pass, the init section and cinematic skipping drive
// the same step with a fixed slice of time.
CScript gScriptInstance;
}  // namespace

CScript* gScript = &gScriptInstance;

int32_t gScriptCheckMode = 0;
bool gScriptExecute = true;
int32_t gScriptStepResult = 1;
float gScriptTimeLeft = 0.0f;
const char* gScriptCursor = "";
char gScriptErrorText[kScriptErrorTextSize] = {};
int32_t gScriptActorWasVariable = 0;
int32_t gScriptResetInput = 0;
int32_t gScriptLoopWarned = 0;
int32_t gScriptResumeLine = 0;

namespace {

// Put in the error text before each step, so a command that fails without setting a message does
// not show the message of an earlier line.
constexpr const char* kNoErrorText = "(no error message provided)";
constexpr int32_t kInitStepLimit = 10000;
constexpr int32_t kSkipStepLimit = 300;
// Seconds given to each step run outside the frame update. Waits still pass there, only in more
// steps: a wait of 1 second takes four.
constexpr float kFixedStep = 0.25f;

// Without the editor tools the text goes to the debug output instead. Any kind other than 0 and 1
// is shown as an error.
void toolkitBox(const int32_t kind, const char* const text) {
    if (gEditorTools == nullptr) {
        debugPrint(text);
        return;
    }
    if (kind == 0) {
        gEditorTools->message("%s", text);
    } else if (kind == 1) {
        gEditorTools->warning("%s", text);
    } else {
        gEditorTools->error("%s", text);
    }
}

ScriptBoxFunction gScriptBox = toolkitBox;

void showBox(const int32_t kind, const char* const format, ...) __attribute__((format(printf, 2, 3)));
void showBox(const int32_t kind, const char* const format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gScriptBox(kind, text);
}

void skipBlanks(const char*& cursor) {
    while (*cursor == ' ' || *cursor == '\t') {
        ++cursor;
    }
}

// Puts the value together byte by byte, so the result does not depend on the machine's byte order.
// On a short read the value is left as it was.
bool readLittle32(CInStream& in, int32_t& value) {
    uint8_t bytes[4];
    if (in.read(bytes, 4) != 4) {
        return false;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
bool isLabelChar(const char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool beginsWith(const char* const text, const char* const prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

void scriptDebugPrint(const char* const format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debugPrint(text);
}

void scriptShowBox(const int32_t kind, const char* const text) {
    gScriptBox(kind, text);
}

void setScriptBox(const ScriptBoxFunction box) {
    gScriptBox = box != nullptr ? box : toolkitBox;
}

void initScript() {
    gScript->restart();
}

void shutdownScript() {
    gScript->clear();
}

// The result is always 0, so a reader can set the text and fail in a single return statement.
int32_t setScriptError(const char* const format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(gScriptErrorText, sizeof gScriptErrorText, format, args);
    va_end(args);
    return 0;
}

// Only a letter or digit after the keyword prevents the match, so '(' , a blank, '_' or the end of
// the line all pass. Reading text[length] stays inside the string because the compare has already
// matched that many characters.
bool matchScriptKeyword(const char* const text, const char* const keyword) {
    const size_t length = std::strlen(keyword);
    if (strncasecmp(text, keyword, length) != 0) {
        return false;
    }
    return std::isalnum(static_cast<unsigned char>(text[length])) == 0;
}

// ".." is refused anywhere in the name, so "a..b" fails while "a.b" passes. Slashes, backslashes
// and colons are outside the allowed set, which keeps the name to a single path component.
bool isPlainScriptName(const char* const name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) == 0 && *c != '_' && *c != '-' && *c != '.') {
            return false;
        }
    }
    return std::strstr(name, "..") == nullptr;
}

// Nested parentheses belong to the argument: "( a (b) c ) rest" yields "a (b) c" and leaves the
// cursor at "rest". The cursor and the buffer change only on success.
int32_t readScriptArgument(char* const buffer, const int32_t size) {
    const char* cursor = gScriptCursor;
    if (*cursor != '(') {
        return setScriptError("No opening parenthesis");
    }
    ++cursor;
    const char* const start = cursor;
    int32_t depth = 0;
    for (;; ++cursor) {
        if (*cursor == '\0') {
            return setScriptError("Can't find closing parenthesis");
        }
        if (*cursor == '(') {
            ++depth;
        } else if (*cursor == ')') {
            // At depth 0 this parenthesis matches the opening one; a deeper one only closes a
            // nested pair.
            if (depth == 0) {
                break;
            }
            --depth;
        }
    }
    const char* first = start;
    const char* last = cursor;
    while (first < last && (*first == ' ' || *first == '\t')) {
        ++first;
    }
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) {
        --last;
    }
    // The untrimmed copy must fit as well: longer arguments are refused whatever their blanks.
    if (cursor - start >= size) {
        return setScriptError("Argument too long");
    }
    std::memcpy(buffer, first, static_cast<size_t>(last - first));
    buffer[last - first] = '\0';
    ++cursor;
    skipBlanks(cursor);
    gScriptCursor = cursor;
    return 1;
}

// The buffer must hold kScriptConditionSize bytes. When the syntax check fails, the cursor has
// already moved past the argument.
int32_t readScriptCondition(char* const buffer) {
    if (readScriptArgument(buffer, kScriptConditionSize) == 0) {
        return 0;
    }
    if (gScriptCheckMode != 0) {
        const char* const error = gEventList->checkConditionSyntax(buffer);
        if (error != nullptr) {
            return setScriptError("%s", error);
        }
    }
    return 1;
}

// Accepts '@' followed by at least one letter, digit or '_'. The length limit counts the '@' and
// leaves room for the terminator.
int32_t validateActorVariableName(const char* const name) {
    if (name[0] != '@') {
        return setScriptError("Actor variable name must begin with '@'");
    }
    if (std::strlen(name) > static_cast<size_t>(kActorVariableNameSize - 1)) {
        return setScriptError("Actor variable name \"%s\" is too long", name);
    }
    if (name[1] == '\0') {
        return setScriptError("Actor variable name \"%s\" is not valid", name);
    }
    for (const char* c = name + 1; *c != '\0'; ++c) {
        if (!isLabelChar(*c)) {
            return setScriptError("Actor variable name \"%s\" is not valid", name);
        }
    }
    return 1;
}

// Takes three forms of name: '@' for an actor variable, "$" for the first hero, and otherwise the
// name of an actor in the mission. gScriptActorWasVariable becomes 1 for a well-formed '@' name
// and also when the hero is missing, and stays 0 when a plain name is not found. A null className
// accepts any class.
CBraskActor* lookUpScriptActor(const char* const name, const char* const className) {
    gScriptActorWasVariable = 0;
    if (name[0] == '\0') {
        setScriptError("Must specify actor name");
        return nullptr;
    }
    CBraskActor* actor = nullptr;
    if (name[0] == '@') {
        if (validateActorVariableName(name) == 0) {
            return nullptr;
        }
        gScriptActorWasVariable = 1;
        actor = gEventList->getActorVariable(name);
        // kUnboundActor is a non-null value that stands for no actor, so it has to be stopped here
        // before the class check uses the pointer.
        if (actor == nullptr || actor == kUnboundActor) {
            setScriptError("Actor variable %s not defined, or doesn't reference an existing actor", name);
            return nullptr;
        }
    } else if (strcasecmp(name, "$") == 0) {
        actor = gHeroes[0];
        if (actor == nullptr) {
            gScriptActorWasVariable = 1;
            setScriptError("Hero doesn't exist!!?!");
            return nullptr;
        }
    } else {
        actor = gMission.findActor(name);
        if (actor == nullptr) {
            setScriptError("Actor \"%s\" does not exist.", name);
            return nullptr;
        }
    }
    // An object that carries a character's class name without being one is refused too, so a
    // character found here can be used as one.
    if (className != nullptr &&
        (!actorIsA(actor, className) ||
         (std::strcmp(className, CCharacter::actorType.name) == 0 && castActor<CCharacter>(actor) == nullptr))) {
        setScriptError("Actor \"%s\" is of type %s, this command requires an actor of type %s.", name,
                       actorClassName(actor), className);
        return nullptr;
    }
    return actor;
}

// ---- the interpreter ----

CScript::CScript() {
    restart();
}

CScript::~CScript() {
    clear();
}

// Line texts are deleted one by one only when there is no text block. With a block they point into
// it, and deleting them singly would free memory that was never allocated that way. Pointers and
// count are reset, so a second call does nothing.
void CScript::freeLines() {
    if (textBlock == nullptr && lines != nullptr) {
        for (int32_t i = 0; i < lineCount; ++i) {
            delete[] lines[i].text;
        }
    }
    delete[] lines;
    delete[] textBlock;
    lines = nullptr;
    textBlock = nullptr;
    lineCount = 0;
}

// Frees the lines and the text database but leaves run state such as nextCmd and the call stack
// alone; load follows it with restart for that.
void CScript::clear() {
    freeLines();
    dbFree();
    dbRecordCount = 0;
    objectiveCount = 0;
}

// Reads version 1, the line count, the text size, the text block, and then one source line number
// per line. The texts lie in the block one after another, each with its terminator, and must fill
// it exactly.
void CScript::loadBinary(CInStream& in) {
    clear();
    int32_t version = 0;
    if (!readLittle32(in, version) || version != 1) {
        FATAL_ERROR("CScript::loadBinary - bad version");
    }
    int32_t count = 0;
    int32_t size = 0;
    if (!readLittle32(in, count) || !readLittle32(in, size) || count < 0 || size < 0 ||
        static_cast<size_t>(count) > static_cast<size_t>(size)) {
        // Every line needs at least its terminator in the text block.
        FATAL_ERROR("CScript::loadBinary - corrupt");
    }
    // A file shorter than its counts claim is corrupt: found before anything is allocated for them.
    const int32_t position = in.tell();
    // Measures what is left by seeking to the end and back. With 2 lines and 10 bytes of text at
    // least 18 bytes must remain. A stream that cannot tell or seek skips this test and relies on
    // the reads below.
    if (position >= 0 && in.seek(0, 2) == 1) {
        const int64_t remaining = static_cast<int64_t>(in.tell()) - position;
        in.seek(position, 0);
        if (remaining < static_cast<int64_t>(size) + 4 * static_cast<int64_t>(count)) {
            FATAL_ERROR("CScript::loadBinary - corrupt");
        }
    }
    SScriptLine* const newLines = new (std::nothrow) SScriptLine[static_cast<size_t>(count)];
    // The extra byte holds a terminator after the block, beyond those of the lines.
    char* const block = new (std::nothrow) char[static_cast<size_t>(size) + 1];
    if (newLines == nullptr || block == nullptr) {
        delete[] newLines;
        delete[] block;
        FATAL_ERROR("CScript::loadBinary - out of memory");
    }
    // Leaves every jumpTarget at 0, the value for a target not yet resolved.
    std::memset(newLines, 0, sizeof(SScriptLine) * static_cast<size_t>(count));
    // From here the object owns both allocations, and freeLines can release them.
    lines = newLines;
    textBlock = block;
    lineCount = count;
    if (size > 0 && in.read(block, size) != size) {
        FATAL_ERROR("CScript::loadBinary - corrupt");
    }
    block[size] = '\0';
    size_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const void* const end = std::memchr(block + sum, '\0', static_cast<size_t>(size) - sum);
        if (end == nullptr) {
            FATAL_ERROR("CScript::loadBinary - corrupt");
        }
        lines[i].text = block + sum;
        if (!readLittle32(in, lines[i].sourceLine)) {
            FATAL_ERROR("CScript::loadBinary - corrupt");
        }
        sum = static_cast<size_t>(static_cast<const char*>(end) - block) + 1;
    }
    // Text left over after the last line means the count and the size disagree.
    if (sum != static_cast<size_t>(size)) {
        FATAL_ERROR("CScript::loadBinary - corrupt");
    }
}

// Always returns 1: a mission without a script is normal and leaves an empty one. A name like
// "maps\one.xyz" opens "maps\one.scb" and loads the text database "one.txt".
int32_t CScript::load(const char* const name) {
    clear();
    char fileName[260];
    std::snprintf(fileName, sizeof fileName, "%s", name);
    char* const dot = std::strrchr(fileName, '.');
    char* const slash = std::strrchr(fileName, '\\');
    // A dot before the last backslash belongs to a directory name and must not be cut.
    if (dot != nullptr && (slash == nullptr || dot > slash)) {
        *dot = '\0';
    }
    char baseName[260];
    std::snprintf(baseName, sizeof baseName, "%s", slash != nullptr ? slash + 1 : fileName);
    const size_t length = std::strlen(fileName);
    // The extension and the terminator take 5 bytes, so a stem of up to 255 characters fits.
    if (length + 5 > sizeof fileName) {
        scriptDebugPrint("SCRIPT: **WARNING** %s not found - assuming no script\n", name);
        restart();
        return 1;
    }
    std::strcat(fileName, ".scb");
    CInStreamFile file;
    if (file.open("world", fileName, 1) == 0) {
        scriptDebugPrint("SCRIPT: **WARNING** %s not found - assuming no script\n", fileName);
        restart();
        return 1;
    }
    loadBinary(file);
    file.close();
    scriptDebugPrint("SCRIPT: Loaded '%s' OK\n", fileName);
    char dbName[270];
    std::snprintf(dbName, sizeof dbName, "%s.txt", baseName);
    dbLoad(dbName);
    restart();
    return 1;
}

// Resets the run state only. The loaded lines, the jump targets already resolved in them and the
// text database stay, so the same script can run again without loading.
void CScript::restart() {
    debugPrint("SCRIPT: restart\n");
    nextCmd = 0;
    currentMessage[0] = '\0';
    // Negative means no wait has started; processTimer relies on this to tell a new wait from one
    // in progress.
    cmdTimer = -1.0f;
    ended = 0;
    whoIsSpeaking = nullptr;
    messageTimer = -1.0f;
    // The constructor calls restart during program start-up, when there may be no game object yet.
    if (gGame != nullptr) {
        gGame->allowDamageFlag = 1;
        gGame->allowEnemyAttackFlag = 1;
        gGame->letterboxMode = 0;
    }
    sayTimeOverride = -1.0f;
    skipLabelLine = -1;
    callStackCount = 0;
    objectiveCount = 0;
    for (int32_t i = 0; i < 4; ++i) {
        fadeTarget[i] = 0.0f;
        fadeCurrent[i] = 0.0f;
    }
    fadeTimeLeft = 0.0f;
    letterBoxBlackT = 0.0f;
    lastLetterboxMode = 0;
    gScriptLoopWarned = 0;
    menuActive = 0;
    menuItemCount = 0;
    menuSelection = 0;
    std::memset(menuTitleTag, 0, sizeof menuTitleTag);
    std::memset(menuItemTags, 0, sizeof menuItemTags);
    std::memset(menuItemCommands, 0, sizeof menuItemCommands);
    gSound.setAmbientSound("");
    haltState = 0;
}

// Returns the index of the first match, or -1. Blanks after the ':' are skipped and case is
// ignored, so ": Start" is found as "start". The rest of the line must match in full.
int32_t CScript::findLabel(const char* const name) const {
    for (int32_t i = 0; i < lineCount; ++i) {
        const char* text = lines[i].text;
        if (text[0] != ':') {
            continue;
        }
        ++text;
        skipBlanks(text);
        if (strcasecmp(text, name) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t CScript::findEndOfCommand(int32_t a, const bool elseMode) const {
    int32_t depth = 0;
    // True until one line has been taken. A plain line seen first is the command itself, so the
    // answer is the line after it; seen later at depth 0, it is already the line that follows.
    bool first = true;
    while (a < lineCount) {
        const char* const text = lines[a].text;
        if (text[0] == '{') {
            ++depth;
            ++a;
        } else if (text[0] == '}') {
            if (depth == 0) {
                return first ? a + 1 : a;
            }
            --depth;
            ++a;
        } else if (beginsWith(text, "if") && (depth > 0 || first)) {
            // The body of a nested "if" may itself be a block or another "if", so the call skips
            // it whole and the loop goes on behind it.
            a = findEndOfCommand(a + 1, true);
            if (a == -1) {
                return -1;
            }
        } else if (beginsWith(text, "else") && (depth > 0 || elseMode)) {
            a = findEndOfCommand(a + 1, true);
            if (a == -1) {
                return -1;
            }
        } else {
            if (depth == 0) {
                return first ? a + 1 : a;
            }
            ++a;
        }
        first = false;
    }
    return -1;
}

// Returns 1 once the wait is over and 0 while it lasts, keeping the remainder in cmdTimer between
// steps. A wait of 1 second with 0.4 per frame leaves 0.6, then 0.2, and ends in the third frame
// with 0.2 seconds handed back for the lines that follow.
int32_t CScript::processTimer(const float seconds, float& timeLeft) {
    if (seconds < 0.0f) {
        FATAL_ERROR("CScript::processTimer - invalidTimeToWait");
    }
    if (cmdTimer < 0.0f) {
        cmdTimer = seconds;
    }
    if (cmdTimer > timeLeft) {
        cmdTimer -= timeLeft;
        timeLeft = 0.0f;
        return 0;
    }
    timeLeft -= cmdTimer;
    // Zero rather than -1, so another call within the same command finishes at once instead of
    // starting a new wait. step sets -1 when the line is done.
    cmdTimer = 0.0f;
    return 1;
}

// Returns 1 when the line is finished, 0 when it must be run again later, and -1 on an error with
// the error text set. nextCmd must be a valid line on entry.
int32_t CScript::step(float& timeLeft) {
    if (nextCmd < 0 || nextCmd >= lineCount) {
        FATAL_ERROR("CScript::step - Invalid instruction pointer!\n(This is an internal script processing error,\nand "
                    "doesn't mean there's anything wrong with the\nscript file.)");
    }
    std::snprintf(gScriptErrorText, sizeof gScriptErrorText, "%s", kNoErrorText);
    const int32_t index = nextCmd;
    const SScriptLine& line = lines[index];
    gScriptStepResult = 1;
    // Moved on before the command is dispatched, so a jump made by the command is not overwritten
    // afterwards.
    nextCmd = index + 1;
    gScriptTimeLeft = timeLeft;
    gScriptExecute = gScriptCheckMode == 0;
    gScriptResumeLine = index;
    bool skipChecks = false;
    const char* const text = line.text;
    // Braces and labels do nothing when run. The empty cursor lets them pass the test for extra
    // characters below.
    if (text[0] == '{' || text[0] == '}') {
        gScriptCursor = "";
    } else if (text[0] == ':') {
        const char* label = text + 1;
        skipBlanks(label);
        gScriptCursor = "";
        if (gScriptCheckMode != 0) {
            bool valid = label[0] != '\0';
            for (const char* c = label; *c != '\0'; ++c) {
                valid = valid && isLabelChar(*c);
            }
            if (!valid) {
                setScriptError("Invalid label \"%s\" on line", label);
                gScriptStepResult = -1;
            } else {
                const int32_t found = findLabel(label);
                if (found < 0) {
                    FATAL_ERROR("Internal script error checking for duplicate label.");
                }
                if (found != index) {
                    setScriptError("Duplicate label %s on lines %d and %d", label, line.sourceLine,
                                   lines[found].sourceLine);
                    gScriptStepResult = -1;
                }
            }
        }
    } else {
        const int32_t dispatched = dispatchKeyword(line);
        // A result of 2 bypasses the whole block below: the test for extra characters, the timer
        // reset, the overrun test and the return to the resume line.
        if (dispatched == 2) {
            skipChecks = true;
        } else if (dispatched == 0) {
            gScriptStepResult = -1;
        }
    }
    if (gScriptStepResult != -1 && !skipChecks) {
        // Applies to a command that is still waiting as well, so it has to read all its arguments
        // on each step, not just the first.
        if (gScriptCheckMode != 2 && gScriptCursor[0] != '\0') {
            setScriptError("Extra characters \"%s\" on line %d", gScriptCursor, line.sourceLine);
            gScriptStepResult = -1;
        } else if (gScriptStepResult == 1) {
            // The line is finished, so the next one that waits must start its own timer.
            cmdTimer = -1.0f;
            // In a run, the last line must not simply fall through to nothing. The check pass
            // visits that line like the others, so it is exempt.
            if (gScriptCheckMode == 0 && nextCmd >= lineCount) {
                setScriptError("Overrun past the end of the script.");
                gScriptStepResult = -1;
            }
        } else if (gScriptStepResult == 0) {
            nextCmd = gScriptResumeLine;
        }
    }
    timeLeft = gScriptTimeLeft;
    return gScriptStepResult;
}

// Each step takes what it needs from t, so several waits can end in one frame. Without a game t is
// 0 and no line runs.
void CScript::update() {
    gScriptCheckMode = 0;
    float t = gGame != nullptr ? gGame->frameStep : 0.0f;
    if (lineCount == 0) {
        return;
    }
    if (gGame != nullptr && gGame->fastForwardFlag != 0) {
        haltState = 0;
    }
    if (messageTimer >= 0.0f) {
        // A negative timer means the message has no time limit here, so it is left alone.
        messageTimer -= t;
        if (messageTimer <= 0.0f) {
            messageTimer = -1.0f;
            currentMessage[0] = '\0';
        }
    }
    gScriptResetInput = 0;
    int32_t count = 0;
    // Past an overrun there is no line to run: the script stays halted even when fast-forward clears it.
    while (t > 0.0f && haltState != 2 && ended == 0 && nextCmd >= 0 && nextCmd < lineCount) {
        // Kept because step moves nextCmd, and the boxes below must name the line that was run.
        const int32_t index = nextCmd;
        const int32_t result = step(t);
        // The command is waiting; the same loop picks it up again next frame.
        if (result == 0) {
            break;
        }
        if (result == -1) {
            // Lines have no length limit: the box shows the start of a long one and the whole message.
            showBox(2, "Error processing script.\nLine: %d\nText: %.300s\nWhat's wrong: %.1000s\n",
                    lines[index].sourceLine, lines[index].text, gScriptErrorText);
            haltState = 2;
        } else if (haltState == 1) {
            haltState = 2;
        }
        // Lines that take no time leave t unchanged, so a "goto" loop without a wait would never
        // leave this loop. Reaching the limit only ends the frame: the script goes on in the next
        // one, and the warning appears once per restart.
        if (++count > kScriptMaxFrameSteps) {
            if (gScriptLoopWarned == 0) {
                showBox(2, "!WARNING!  Infinite loop detected in script at line %d", lines[index].sourceLine);
                gScriptLoopWarned = 1;
            }
            break;
        }
    }
    // Commands only raise the flag, so the input is reset at most once per frame, after the last
    // step.
    if (gScriptResetInput != 0) {
        // The pads' latched button presses are kept.
        if (gGame != nullptr) {
            gGame->resetInput(true);
        }
        gScriptResetInput = 0;
    }
}

// Runs the lines from "initSection" to "initSectionEnd" in one go, apart from the normal flow. A
// script without the first label is fine; one with the first but not the second is a fatal error.
void CScript::runInitSection() {
    gScriptCheckMode = 0;
    if (lineCount == 0) {
        return;
    }
    const int32_t start = findLabel("initSection");
    if (start < 0) {
        return;
    }
    const int32_t end = findLabel("initSectionEnd");
    if (end < 0) {
        FATAL_ERROR("Script has \"initSection\" label, but no \"initSectionEnd\" label.");
    }
    const int32_t saved = nextCmd;
    gScriptResetInput = 0;
    nextCmd = start;
    int32_t count = 0;
    while (nextCmd != end) {
        if (++count > kInitStepLimit) {
            FATAL_ERROR("Infinite loop detected in initSection.\n");
        }
        const int32_t index = nextCmd;
        // A fresh slice for each step, so waits inside the section use up steps, not frames.
        float t = kFixedStep;
        if (step(t) == -1) {
            FATAL_ERROR("Error processing script.\nLine: %d\nText: %.300s\nWhat's wrong: %.1000s\n",
                        lines[index].sourceLine, lines[index].text, gScriptErrorText);
        }
        // A script that ended or ran off its end inside the section never reaches its end label.
        if (ended != 0 && nextCmd == index) {
            FATAL_ERROR("Infinite loop detected in initSection.\n");
        }
    }
    if (gScriptResetInput != 0) {
        // The pads' latched button presses are kept.
        if (gGame != nullptr) {
            gGame->resetInput(true);
        }
        gScriptResetInput = 0;
    }
    // The normal run continues where it stood; other state changed by the section is kept.
    nextCmd = saved;
}

// Steps through each line once in file order, ignoring jumps, with gScriptExecute false. Errors
// are printed and the pass goes on, so one run lists them all. The restarts before and after
// discard the current position, so this must not be called while a script is under way.
void CScript::precache() {
    gScriptCheckMode = 1;
    restart();
    for (int32_t i = nextCmd; i < lineCount; ++i) {
        // Set for each line, because step may leave nextCmd elsewhere.
        nextCmd = i;
        float t = kFixedStep;
        if (step(t) == -1) {
            scriptDebugPrint("SCRIPT: line %d: %s\nSCRIPT:   %s\n", lines[i].sourceLine, lines[i].text, gScriptErrorText);
        }
    }
    gScriptCheckMode = 0;
    restart();
}

void CScript::cacheTextures() {
    precache();
    if (gGame != nullptr) {
        gGame->cacheControllerIcons();
    }
}

// Returns 0 when no skip label is set. Otherwise it jumps there and runs lines without waiting for
// frames until letterbox mode is off or the script ends, so the lines after the label still take
// effect.
int32_t CScript::skipCinematic() {
    if (skipLabelLine < 0) {
        return 0;
    }
    stopSpeech();
    nextCmd = skipLabelLine;
    int32_t count = 0;
    while (gGame != nullptr && gGame->letterboxMode != 0 && ended == 0) {
        // At a quarter of a second each, 300 steps cover at most 75 seconds of script time.
        if (++count > kSkipStepLimit) {
            FATAL_ERROR("Infinite loop detected trying to skip cinematic, at script line %d",
                        nextCmd >= 0 && nextCmd < lineCount ? lines[nextCmd].sourceLine : -1);
        }
        if (nextCmd < 0 || nextCmd >= lineCount) {
            break;
        }
        const int32_t index = nextCmd;
        float t = kFixedStep;
        // Unlike in update, an error does not halt the script: after the box the loop goes on from
        // nextCmd.
        if (step(t) == -1) {
            showBox(2, "Error processing script to skip cinematic.\nLine: %d\nText: %.300s\nWhat's wrong: %.1000s\n",
                    lines[index].sourceLine, lines[index].text, gScriptErrorText);
        }
    }
    if (gGame != nullptr) {
        gGame->showMessage(nullptr, 0.0f, 0.0f, 0);
    }
    return 1;
}
