/*
 * Runs and checks the text commands of the event list. Text is split at semicolons; a piece
 * without an opening parenthesis raises an event by its name, any other is matched to a keyword
 * row whose handler reads the arguments and moves the cursor past them. Checking and running share
 * this path: gEventCheckOnly makes the handlers parse without changing the game. Failures leave
 * their reason in gEventErrorText; a check stops at the first one, while a run logs it and goes
 * on. Buffers, error text and mode are shared, so nested calls overwrite them.
 */
#include "core/actor.h"
#include "core/actorType.h"
#include "core/character.h"
#include "core/damage.h"
#include "core/event.h"
#include "core/mission.h"
#include "engine/CConsole.h"
#include "support/fatal.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Holds the latest error only: runCommand() empties it at its start, so copy the text if it must
// outlive the next command.
char gEventErrorText[kEventErrorTextSize] = {};
// Nonzero while commands are only checked. A new handler must parse its arguments in both modes
// and act only when this is 0.
int32_t gEventCheckOnly = 0;

namespace {

// The command being run and the arguments read from it.
char commandBuffer[kEventBufferSize];
// The scan patterns store up to 511 characters and a terminator, so each buffer needs at least 512
// bytes. The handlers here all use the first one, so a name lasts only until the next command is
// read.
char argumentBuffers[3][kEventBufferSize];

// A fixed set of characters: unlike isspace(), it does not depend on the locale and accepts
// negative char values.
bool isWhite(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skipWhite(const char* text) {
    while (isWhite(*text)) {
        ++text;
    }
    return text;
}

bool isLetterOrDigit(const char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Cuts the tail first and then moves the rest down in place, terminator included; the ranges
// overlap, hence memmove. Text of nothing but white space becomes empty.
void trim(char* const text) {
    size_t length = std::strlen(text);
    while (length > 0 && isWhite(text[length - 1])) {
        text[--length] = '\0';
    }
    const char* const start = skipWhite(text);
    if (start != text) {
        std::memmove(text, start, std::strlen(start) + 1);
    }
}

struct SNamedCode {
    const char* name;
    int32_t code;
};

// Compares without regard to case. On a miss it returns 0 and leaves the code untouched, so a
// caller's default survives.
template <size_t N>
int32_t findCode(const SNamedCode (&table)[N], const char* const name, int32_t* const code) {
    for (const SNamedCode& entry : table) {
        if (strcasecmp(entry.name, name) == 0) {
            *code = entry.code;
            return 1;
        }
    }
    return 0;
}

// The codes have gaps (10 is followed by 12, then 13 and 105), so take the stored code and not the
// row's index.
constexpr SNamedCode kDeathTypes[] = {
    {"generic", 0}, {"drown", 1},    {"fall", 2},   {"explode", 3}, {"fallApart", 4}, {"shatter", 5},   {"electrocute", 6},
    {"Chopped", 7}, {"Crushed", 8}, {"Impale", 9}, {"Fire", 10},   {"Water", 12},    {"Sunlight", 13}, {"gas", 105},
};
constexpr SNamedCode kObjectiveImages[] = {
    {"Detonator", 0}, {"Explosive", 1}, {"Turnkey", 2}, {"Document", 3}, {"Battery", 4},
};
// -1 is a valid code here, which is why findCode() reports success apart from the code.
constexpr SNamedCode kObjectiveStates[] = {{"Off", -1}, {"On", 0}, {"Done", 1}};
constexpr SNamedCode kDoorStates[] = {{"closed", 0}, {"opening", 1}, {"open", 2}, {"closing", 3}};
constexpr SNamedCode kWeatherTypes[] = {{"none", 0}, {"rain", 1}, {"snow", 2}, {"prestorm", 3}};
constexpr SNamedCode kViews[] = {{"player0", 0}, {"inset0", 1}};

// ---- the handlers of the event list's own rows ----

int32_t flagCommand(const char*& cursor, const bool gameFlag, const bool on) {
    char* const name = argumentBuffers[0];
    const char* const error = readParenthesisedArgument(cursor, name, kEventBufferSize, true);
    if (error != nullptr) {
        return reportEventError("%s", error);
    }
    // The argument has been read by now, so a check finds the same syntax errors as a run.
    if (gEventCheckOnly == 0) {
        if (gameFlag) {
            gEventList->setGameFlag(name, on);
        } else {
            gEventList->setPersistentEvent(name, on);
        }
    }
    return 1;
}

int32_t flagOn(const SEventCommand&, const char*& cursor) {
    return flagCommand(cursor, false, true);
}

int32_t flagOff(const SEventCommand&, const char*& cursor) {
    return flagCommand(cursor, false, false);
}

int32_t gameFlagOn(const SEventCommand&, const char*& cursor) {
    return flagCommand(cursor, true, true);
}

int32_t gameFlagOff(const SEventCommand&, const char*& cursor) {
    return flagCommand(cursor, true, false);
}

// Shared by both timers; the row supplies the scan pattern. For "(door, 2.5)" it reads two fields,
// and %n stores 11, the length up to and including the closing parenthesis.
int32_t timerCommand(const SEventCommand& command, const char*& cursor, const bool realTime) {
    char* const name = argumentBuffers[0];
    float seconds = 0.0f;
    int32_t consumed = -1;
    // %n is not counted in sscanf's result and is reached only after the closing parenthesis has
    // matched. Without that parenthesis both fields are still read, but consumed stays -1 and
    // falls below the minimum.
    if (std::sscanf(cursor, command.pattern, name, &seconds, &consumed) != 2 || consumed < command.minimum) {
        return realTime ? reportEventError("Error parsing setRealTimer command parms")
                        : reportEventError("Error parsing setTimer command parms");
    }
    cursor += consumed;
    // The pattern takes everything up to the comma, blanks included, so trim before measuring the
    // length.
    trim(name);
    if (std::strlen(name) > static_cast<size_t>(kMaxEventNameLength)) {
        return realTime ? reportEventError("RealTimer name \"%s\" is too long, (max %d chars)", name, kMaxEventNameLength)
                        : reportEventError("Timer name \"%s\" is too long, (max %d chars)", name, kMaxEventNameLength);
    }
    // A duration of zero is accepted.
    if (seconds < 0.0f) {
        return reportEventError(realTime ? "Invalid RealTimer duration" : "Invalid timer duration");
    }
    if (gEventCheckOnly == 0) {
        if (realTime) {
            gEventList->setRealTimerEvent(name, seconds);
        } else {
            gEventList->setTimerEvent(name, seconds);
        }
    }
    return 1;
}

int32_t setTimer(const SEventCommand& command, const char*& cursor) {
    return timerCommand(command, cursor, false);
}

int32_t setRealTimer(const SEventCommand& command, const char*& cursor) {
    return timerCommand(command, cursor, true);
}

// The value is optional and defaults to 0. The pattern stops in front of the comma or the closing
// parenthesis: for "(kills, 3)" the name is "kills", and the cursor stands on the comma after 6
// characters.
int32_t setCounter(const SEventCommand& command, const char*& cursor) {
    char* const name = argumentBuffers[0];
    int32_t consumed = -1;
    if (std::sscanf(cursor, command.pattern, name, &consumed) != 1 || consumed < command.minimum) {
        return reportEventError("Error parsing setCounter arguments");
    }
    cursor += consumed;
    int32_t value = 0;
    if (*cursor == ',') {
        consumed = -1;
        if (std::sscanf(cursor, ",%d%n", &value, &consumed) != 1 || consumed < 1) {
            return reportEventError("Error parsing setCounter value argument");
        }
        // %d skips blanks before the number but not after it, so they are skipped here to let "3
        // )" pass.
        cursor = skipWhite(cursor + consumed);
    }
    if (*cursor != ')') {
        return reportEventError("Error parsing setCounter arguments");
    }
    ++cursor;
    trim(name);
    if (gEventCheckOnly == 0) {
        gEventList->setCounter(name, value);
    }
    return 1;
}

// The pattern ends the name at a blank or a closing parenthesis and takes that parenthesis too, so
// neither trimming nor a further test is needed.
int32_t stepCounter(const SEventCommand& command, const char*& cursor, const int32_t step) {
    char* const name = argumentBuffers[0];
    int32_t consumed = -1;
    if (std::sscanf(cursor, command.pattern, name, &consumed) != 1 || consumed < command.minimum) {
        return step > 0 ? reportEventError("Error parsing incCounter arguments")
                        : reportEventError("Error parsing decCounter arguments");
    }
    cursor += consumed;
    if (gEventCheckOnly == 0) {
        gEventList->setCounter(name, gEventList->getCounter(name) + step);
    }
    return 1;
}

int32_t incCounter(const SEventCommand& command, const char*& cursor) {
    return stepCounter(command, cursor, 1);
}

int32_t decCounter(const SEventCommand& command, const char*& cursor) {
    return stepCounter(command, cursor, -1);
}

// Shared by createActor and deleteActor. A named actor that doesn't exist fails a check but only
// logs a warning in a run.
int32_t activateCommand(const char*& cursor, const bool on) {
    char* const name = argumentBuffers[0];
    const char* const error = readParenthesisedArgument(cursor, name, kEventBufferSize, true);
    if (error != nullptr) {
        return reportEventError("%s", error);
    }
    if (gEventCheckOnly != 0) {
        // An unbound variable or hero comes back as kUnboundActor, which is not null, and so
        // passes the check.
        return lookUpCommandActor(name, 0, nullptr) != nullptr ? 1 : 0;
    }
    debugPrintf(on ? "EVENT: createActor(%s)\n" : "EVENT: deleteActor(%s)\n", name);
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        // A missing actor at run time is only worth a warning: the level goes on.
        if (on) {
            debugPrintf("EVENT: **WARNING** createActor('%s') - actor doesn't exist\n", name);
        } else {
            debugPrintf("EVENT: **WARNING** deleteActor('%s') - actor doesn't exist or already deleted\n", name);
        }
        // The failed lookup left an error text; it is cleared because the command reports success.
        gEventErrorText[0] = '\0';
        return 1;
    }
    // The marker stands for no real actor and must not reach the mission; the command then does
    // nothing and still succeeds.
    if (actor != kUnboundActor) {
        gMission.activateActor(actor, on);
    }
    return 1;
}

int32_t createActor(const SEventCommand&, const char*& cursor) {
    return activateCommand(cursor, true);
}

int32_t deleteActor(const SEventCommand&, const char*& cursor) {
    return activateCommand(cursor, false);
}

// The keywords. No keyword is a prefix of another at a letter-or-digit boundary; the command
// reference adds its rows here.
constexpr SEventCommand kEventCommands[] = {
    {"flagOn", nullptr, 0, flagOn},
    {"flagOff", nullptr, 0, flagOff},
    {"gameFlagOn", nullptr, 0, gameFlagOn},
    {"gameFlagOff", nullptr, 0, gameFlagOff},
    {"setTimer", "(%511[^,], %f)%n", 3, setTimer},
    {"setRealTimer", "(%511[^,], %f)%n", 3, setRealTimer},
    {"setCounter", "( %511[^,)]%n", 5, setCounter},
    {"incCounter", "( %511[^ )] )%n", 5, incCounter},
    {"decCounter", "( %511[^ )] )%n", 5, decCounter},
    {"createActor", nullptr, 0, createActor},
    {"deleteActor", nullptr, 0, deleteActor},
};

}  // namespace

void printEventErrorOnConsole() {
    if (gConsole != nullptr) {
        gConsole->printf("%s\n", gEventErrorText);
    }
}

// Returns 0, the failure result of a command, so that a handler can report and return in one
// statement. Text that doesn't fit is cut off.
int32_t reportEventError(const char* const format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(gEventErrorText, sizeof gEventErrorText, format, args);
    va_end(args);
    return 0;
}

// Returns -1 where reportEventError() returns 0: evaluateConditionArgument() takes a negative
// result as failure, since 0 means a false condition. The text goes through "%s", so percent signs
// in it stay as they are.
int32_t setEventError(const char* const text) {
    std::snprintf(gEventErrorText, sizeof gEventErrorText, "%s", text);
    return -1;
}

int32_t parseDeathType(const char* const name, int32_t* const code) {
    return findCode(kDeathTypes, name, code);
}

// A negative lookup result means an unknown name; the code is then left untouched.
int32_t parseDamageType(const char* const name, int32_t* const code) {
    const int32_t found = findDamageType(name);
    if (found < 0) {
        return 0;
    }
    *code = found;
    return 1;
}

int32_t parseObjectiveImage(const char* const name, int32_t* const code) {
    return findCode(kObjectiveImages, name, code);
}

int32_t parseObjectiveState(const char* const name, int32_t* const code) {
    return findCode(kObjectiveStates, name, code);
}

int32_t parseDoorState(const char* const name, int32_t* const code) {
    return findCode(kDoorStates, name, code);
}

int32_t parseWeatherType(const char* const name, int32_t* const code) {
    return findCode(kWeatherTypes, name, code);
}

// The view codes start at 0, so -1 can only mean an unknown name, and the error text is then set.
int32_t findViewByName(const char* const name) {
    int32_t view = -1;
    if (findCode(kViews, name, &view) == 0) {
        reportEventError("No such view '%s'", name);
        return -1;
    }
    return view;
}

const SEventCommand* findEventCommand(const char* const command) {
    for (const SEventCommand& row : kEventCommands) {
        const size_t length = std::strlen(row.keyword);
        // The character after the keyword must not be a letter or digit: "flagOn(a)" matches
        // flagOn, "flagOnly(a)" does not. An equal comparison proves that the command is at least
        // as long as the keyword, so command[length] is at worst its terminator.
        if (strncasecmp(command, row.keyword, length) == 0 && !isLetterOrDigit(command[length])) {
            return &row;
        }
    }
    return nullptr;
}

// A name starting with '@' is an actor variable, "$" is the first hero, and anything else is
// looked up in the mission. Null means an error that has been reported; kUnboundActor means that
// there is no usable actor at present, which is no error. Callers must tell the two apart and must
// not use the marker as an actor.
CBraskActor* lookUpCommandActor(const char* const name, const uint32_t classHash, const char* const classFilter) {
    if (name == nullptr || name[0] == '\0') {
        reportEventError("Must specify actor name");
        return nullptr;
    }
    const bool variable = name[0] == '@';
    CBraskActor* actor = nullptr;
    if (variable) {
        actor = gEventList->getActorVariable(name);
        if (actor == nullptr) {
            return kUnboundActor;
        }
    } else if (std::strcmp(name, "$") == 0) {
        actor = gHeroes[0];
        if (actor == nullptr) {
            return kUnboundActor;
        }
    } else {
        actor = gMission.findActor(name);
        if (actor == nullptr) {
            reportEventError("Actor \"%s\" does not exist.", name);
            return nullptr;
        }
    }
    const char* required = nullptr;
    // A class hash takes precedence: the filter by name is looked at only when the hash is 0.
    // Either test sets required on a mismatch, so null afterwards means that the actor fits.
    if (classHash != 0) {
        if (!isActorOfType(actor, classHash)) {
            const SActorType* const type = gActorRegistry.find(classHash);
            required = type != nullptr ? type->name : "(unknown)";
        }
    } else if (classFilter != nullptr && !actorIsA(actor, classFilter)) {
        required = classFilter;
    }
    if (required == nullptr) {
        return actor;
    }
    // A variable's actor may change, so one of the wrong class counts as unbound and not as an
    // error.
    if (variable) {
        return kUnboundActor;
    }
    reportEventError("Actor \"%s\" is of type %s, this command requires an actor of type %s.", name,
                     actorClassName(actor), required);
    return nullptr;
}

// Copies the text up to the matching closing parenthesis and trims it: "(near(a) )" gives
// "near(a)". Returns null on success or else the error text, in which case neither the cursor nor
// the buffer has been changed. With needOpening false the opening parenthesis may already have
// been consumed.
const char* readParenthesisedArgument(const char*& cursor, char* const buffer, const int32_t size,
                                      const bool needOpening) {
    const char* at = cursor;
    if (*at == '(') {
        ++at;
    } else if (needOpening) {
        return "No opening parenthesis";
    }
    const char* const start = at;
    // Starts at 1 for the outer parenthesis, even if the caller has already consumed it.
    int32_t depth = 1;
    for (; *at != '\0'; ++at) {
        if (*at == '(') {
            ++depth;
        } else if (*at == ')' && --depth == 0) {
            break;
        }
    }
    if (*at == '\0') {
        return "Can't find closing parenthesis";
    }
    const size_t length = static_cast<size_t>(at - start);
    // Equality fails too, as the terminator needs a byte. The length is taken before trimming, so
    // outer blanks count.
    if (length >= static_cast<size_t>(size)) {
        return "Argument too long";
    }
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    trim(buffer);
    cursor = skipWhite(at + 1);
    return nullptr;
}

// Turns check mode off and leaves it off. The result is 1 even if commands failed; their errors
// only reach the debug output.
int32_t CEventList::runCommands(const char* const text) {
    gEventCheckOnly = 0;
    runCommandList(text);
    return 1;
}

// Splits at every semicolon, even one inside parentheses, and skips empty pieces: "flagOn(a);
// ;flagOff(b)" runs two commands. It returns 0 only in check mode, at the first error, whose text
// is then still in place.
int32_t CEventList::runCommandList(const char* const text) {
    if (text == nullptr) {
        return 1;
    }
    const char* at = text;
    for (;;) {
        at = skipWhite(at);
        if (*at == '\0') {
            return 1;
        }
        const char* end = at;
        while (*end != '\0' && *end != ';') {
            ++end;
        }
        // Steps over a semicolon but stays on the terminator, so that the loop ends there and
        // doesn't read past the text.
        const char* const next = *end == ';' ? end + 1 : end;
        while (end > at && isWhite(end[-1])) {
            --end;
        }
        const char* const start = at;
        const size_t length = static_cast<size_t>(end - at);
        at = next;
        if (length == 0) {
            continue;
        }
        int32_t ok = 0;
        if (length >= sizeof commandBuffer) {
            ok = reportEventError("Command too long (max %d characters)", kEventBufferSize - 1);
        } else {
            // The command buffer is shared with nested runs (a condition argument's predicates), so
            // each command runs from a copy of its own.
            char command[kEventBufferSize];
            std::memcpy(command, start, length);
            command[length] = '\0';
            ok = runCommand(command);
        }
        if (ok == 0) {
            if (gEventCheckOnly != 0) {
                return 0;
            }
            debugPrintf("EVENT: **WARNING** Error: %s\n", gEventErrorText);
        }
    }
}

// Runs one command without splitting it. Null, empty text and "none" succeed and do nothing.
int32_t CEventList::runCommand(const char* command) {
    gEventErrorText[0] = '\0';
    if (command == nullptr || command[0] == '\0' || strcasecmp(command, "none") == 0) {
        return 1;
    }
    // One leading dot is dropped: ".flagOn(a)" runs as "flagOn(a)".
    if (command[0] == '.') {
        ++command;
    }
    if (std::strlen(command) >= sizeof commandBuffer) {
        return reportEventError("Command too long (max %d characters)", kEventBufferSize - 1);
    }
    std::snprintf(commandBuffer, sizeof commandBuffer, "%s", command);
    // Without an opening parenthesis the whole text is an event name. raiseEvent() is called in
    // check mode as well, and its result decides whether the command passes.
    if (std::strchr(commandBuffer, '(') == nullptr) {
        return raiseEvent(commandBuffer);
    }
    const SEventCommand* const row = findEventCommand(commandBuffer);
    if (row == nullptr) {
        return reportEventError("Unknown meta-function starting at %s", commandBuffer);
    }
    // Blanks between keyword and arguments are skipped, as the handlers expect the cursor on the
    // opening parenthesis.
    const char* cursor = skipWhite(commandBuffer + std::strlen(row->keyword));
    if (row->handler(*row, cursor) == 0) {
        return 0;
    }
    cursor = skipWhite(cursor);
    // Relies on the handler having moved the cursor past its arguments: "flagOn(a) b" leaves "b"
    // and fails.
    if (*cursor != '\0') {
        return reportEventError("Extra characters found");
    }
    return 1;
}

// Returns null if the text is valid, otherwise a pointer to the shared error text, which the next
// command overwrites.
const char* CEventList::checkCommandSyntax(const char* const text) {
    if (text == nullptr || text[0] == '\0') {
        return nullptr;
    }
    // The previous mode is put back afterwards, so a check made during a run doesn't turn the rest
    // of that run into a check.
    const int32_t saved = gEventCheckOnly;
    gEventCheckOnly = 1;
    const int32_t ok = runCommandList(text);
    gEventCheckOnly = saved;
    return ok != 0 ? nullptr : gEventErrorText;
}

// Null, empty text and "none" give 0, and "true" gives 1, without any evaluation. The result tells
// whether the command may go on, not whether the condition holds; that is in value.
int32_t CEventList::evaluateConditionArgument(const char* const text, int32_t* const value) {
    *value = 0;
    if (text == nullptr || text[0] == '\0' || strcasecmp(text, "none") == 0) {
        return 1;
    }
    if (strcasecmp(text, "true") == 0) {
        *value = 1;
        return 1;
    }
    // A check asks only whether the condition can be evaluated; value stays 0 whatever the
    // outcome.
    if (gEventCheckOnly != 0) {
        return evaluateCondition(text) < 0 ? 0 : 1;
    }
    gEventErrorText[0] = '\0';
    const int32_t result = evaluateCondition(text);
    // In a run a broken condition is printed and counts as false, so the command still goes on.
    if (result < 0) {
        printEventErrorOnConsole();
        return 1;
    }
    *value = result;
    return 1;
}
