// The event list's commands: parsing each row and running it on actors, flags and sounds.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/motion.h"
#include "core/anim/motionController.h"
#include "core/characters/character.h"
#include "core/creatures/beliar.h"
#include "core/creatures/creature.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/props/boxActor.h"
#include "core/props/door.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "core/world/weather.h"
#include "engine/CConsole.h"
#include "sound/SfxOptions.h"
#include "support/CInStreamFile.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/finiteScan.h"

#include <strings.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Turns the level logic's command strings into changes to events, flags, actors, cameras, sounds
// and the world. CEventList::runCommandList cuts a text at semicolons, runCommand finds the
// keyword's row in kEventCommands, and the row's handler reads its arguments through a cursor into
// gCommandBuffer. A failing step writes gEventErrorText and answers 0, which ends the list in
// check-only mode and becomes a logged warning otherwise. Handlers parse first and test
// gEventCheckOnly before they act, so one path serves both the syntax check and the real run. The
// buffers are shared, so a parsed argument lasts no longer than its command.
char gEventErrorText[kEventErrorTextSize] = {};
// checkCommandSyntax() raises this around its run and puts the old value back; runCommands() sets
// it to 0 and leaves it there. A handler that changes the game has to test it itself, because
// nothing above the handlers holds the change back.
int32_t gEventCheckOnly = 0;

namespace {

// The command being run and the arguments read from it.
char gCommandBuffer[kEventBufferSize];
// Three slots used by the handlers in turn, so text from an earlier command is still there when
// the next one starts. The scan patterns read at most 511 characters into a slot, which leaves one
// byte for the terminator; that number and kEventBufferSize have to change together.
char gArgumentBuffers[3][kEventBufferSize];

// These are the six characters isspace() accepts in the C locale. Written out, the test depends
// neither on the locale nor on whether char is signed.
bool isWhite(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Stops at the terminator without a test of its own, because '\0' is not white space. A blank text
// therefore gives a pointer to its end, never null.
const char* skipWhite(const char* text) {
    while (isWhite(*text)) {
        ++text;
    }
    return text;
}

// ASCII letters and digits alone count. An underscore does not, so for findEventCommand() it ends
// a keyword just as '(' or a space does.
bool isLetterOrDigit(const char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Works in place. The tail is cut first, so a text of nothing but blanks is already empty when
// skipWhite() looks for its start, and nothing is moved. Blanks inside the text stay: "  a b "
// becomes "a b".
void trim(char* const text) {
    size_t length = std::strlen(text);
    while (length > 0 && isWhite(text[length - 1])) {
        text[--length] = '\0';
    }
    const char* const start = skipWhite(text);
    if (start != text) {
        // Source and target overlap, which memcpy() does not allow. The extra byte carries the
        // terminator along.
        std::memmove(text, start, std::strlen(start) + 1);
    }
}

// A row of the name tables below. The code need not equal the row's position and may be negative,
// so a look-up has to report success separately from the code.
struct SNamedCode {
    const char* name;
    int32_t code;
};

// Letter case is ignored and the first match wins. On a miss *code keeps what the caller put
// there, so callers test the result before they use it. N is taken from the array itself, so a
// table can grow with no count to keep in step.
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

// The codes are written out because they do not follow the rows: 11 is absent, Water is 12 and gas
// is 105. The mixed capitals do not matter, since findCode() ignores case.
constexpr SNamedCode kDeathTypes[] = {
    {"generic", 0}, {"drown", 1},    {"fall", 2},   {"explode", 3}, {"fallApart", 4}, {"shatter", 5},   {"electrocute", 6},
    {"Chopped", 7}, {"Crushed", 8}, {"Impale", 9}, {"Fire", 10},   {"Water", 12},    {"Sunlight", 13}, {"gas", 105},
};
constexpr SNamedCode kObjectiveImages[] = {
    {"Detonator", 0}, {"Explosive", 1}, {"Turnkey", 2}, {"Document", 3}, {"Battery", 4},
};
// Off is -1, a proper result here. That is why a miss is shown by findCode() answering 0 and
// cannot be read from the code.
constexpr SNamedCode kObjectiveStates[] = {{"Off", -1}, {"On", 0}, {"Done", 1}};
constexpr SNamedCode kDoorStates[] = {{"closed", 0}, {"opening", 1}, {"open", 2}, {"closing", 3}};
constexpr SNamedCode kWeatherTypes[] = {{"none", 0}, {"rain", 1}, {"snow", 2}, {"prestorm", 3}};
// View indexes start at 0, which leaves -1 free for findViewByName() to mean a miss.
constexpr SNamedCode kViews[] = {{"player0", 0}, {"inset0", 1}};

// ---- the handlers of the event list's own rows ----

int32_t flagCommand(const char*& cursor, const bool gameFlag, const bool on) {
    char* const name = gArgumentBuffers[0];
    // The whole text up to the matching parenthesis is the name, so commas and inner parentheses
    // in it are kept as part of it.
    const char* const error = readParenthesisedArgument(cursor, name, kEventBufferSize, true);
    if (error != nullptr) {
        return reportEventError("%s", error);
    }
    // In check-only mode a flag command has proved its parentheses and nothing more; the name
    // itself is not examined.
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

// Shared by setTimer and setRealTimer, which differ in the store they write and in their messages.
// The name is trimmed before its length is measured, so blanks around it do not count against the
// 31 characters.
int32_t timerCommand(const SEventCommand& command, const char*& cursor, const bool realTime) {
    char* const name = gArgumentBuffers[0];
    float seconds = 0.0f;
    int32_t consumed = -1;
    // sscanf() does not count %n, so it answers 2 even when the closing parenthesis is missing.
    // The -1 left in consumed shows that case: for "(bomb, 5" the scan breaks off before %n, and
    // -1 < 3 fails the test.
    if (std::sscanf(cursor, command.pattern, name, &seconds, &consumed) != 2 || consumed < command.minimum) {
        return realTime ? reportEventError("Error parsing setRealTimer command parms")
                        : reportEventError("Error parsing setTimer command parms");
    }
    cursor += consumed;
    trim(name);
    if (std::strlen(name) > static_cast<size_t>(kMaxEventNameLength)) {
        return realTime ? reportEventError("RealTimer name \"%s\" is too long, (max %d chars)", name, kMaxEventNameLength)
                        : reportEventError("Timer name \"%s\" is too long, (max %d chars)", name, kMaxEventNameLength);
    }
    // Zero is accepted, a time below it is refused, and both modes apply the rule.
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

// Reads in three steps because the value is optional: the name up to a comma or parenthesis, then
// a number if a comma follows, then the closing parenthesis. "(hits)" sets hits to 0 and "(hits,
// 5)" sets it to 5.
int32_t setCounter(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    int32_t consumed = -1;
    // With the row's minimum of 5, the opening parenthesis and the name, with any blanks in
    // between, must take five characters: "(hits" passes with 5, "(hit" fails with 4.
    if (std::sscanf(cursor, command.pattern, name, &consumed) != 1 || consumed < command.minimum) {
        return reportEventError("Error parsing setCounter arguments");
    }
    cursor += consumed;
    int32_t value = 0;
    // The name pattern stops in front of ',' or ')', so the cursor stands on one of them here, or
    // on the end of the text, which the parenthesis test below turns into an error.
    if (*cursor == ',') {
        consumed = -1;
        if (std::sscanf(cursor, ",%d%n", &value, &consumed) != 1 || consumed < 1) {
            return reportEventError("Error parsing setCounter value argument");
        }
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

// The row's pattern ends the name at a blank or a parenthesis, so no trim() is needed, and it
// takes the blanks before the closing parenthesis itself. The sign of step picks the message as
// well as the direction.
int32_t stepCounter(const SEventCommand& command, const char*& cursor, const int32_t step) {
    char* const name = gArgumentBuffers[0];
    int32_t consumed = -1;
    if (std::sscanf(cursor, command.pattern, name, &consumed) != 1 || consumed < command.minimum) {
        return step > 0 ? reportEventError("Error parsing incCounter arguments")
                        : reportEventError("Error parsing decCounter arguments");
    }
    cursor += consumed;
    if (gEventCheckOnly == 0) {
        // A read and a write through the list's own methods, so whatever setCounter() does with a
        // name or a full table applies to a stepped counter too.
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

// A missing actor is judged differently in the two modes. Check-only reports it as an error, which
// brings out a misspelt name, while a real run logs a warning and counts the command as done.
int32_t activateCommand(const char*& cursor, const bool on) {
    char* const name = gArgumentBuffers[0];
    const char* const error = readParenthesisedArgument(cursor, name, kEventBufferSize, true);
    if (error != nullptr) {
        return reportEventError("%s", error);
    }
    if (gEventCheckOnly != 0) {
        // An unbound "@" variable answers kUnboundActor, which is not null, so a name that gets
        // its actor during play passes the check.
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
        // lookUpCommandActor() has left its message here. Unless it is cleared, a command that
        // answers 1 would still carry an error text.
        gEventErrorText[0] = '\0';
        return 1;
    }
    // kUnboundActor is a marker and must not reach the mission. The command then succeeds without
    // doing anything.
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

// ---- the command reference's rows ----

// Reads the row's pattern at cursor; the values must all be read and at least the row's minimum
// of characters consumed. The cursor moves past what the pattern consumed.
template <typename... T>
bool scanRow(const char* const pattern, const int32_t minimum, const char*& cursor, const int32_t expected,
             T... values) {
    // The -1 tells a pattern that broke off before %n from one that reached it. A row such as " (
    // )%n" has no conversion, so sscanf() answers 0 for a match and for a wrong character alike,
    // and this value alone decides.
    int32_t consumed = -1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // &consumed goes in last, so each pattern must end in %n and have its conversions in the order
    // of values. Targets are written as the scan proceeds: after a failure the cursor is where it
    // was, but some of the values may have changed.
    const int32_t read = std::sscanf(cursor, pattern, values..., &consumed);
#pragma GCC diagnostic pop
    if (read != expected || consumed < 0 || consumed < minimum || !scannedValuesFinite(values...)) {
        return false;
    }
    // Moved on success alone. That lets a caller try a second pattern on the same text, as
    // killCharacter(), createExplosion() and dropItem() do.
    cursor += consumed;
    return true;
}

// Takes the pattern and the minimum from the row. Handlers that pass a pattern of their own do so
// for later, optional or alternative parts of the arguments, which the row's one pattern cannot
// cover.
template <typename... T>
bool scanRow(const SEventCommand& command, const char*& cursor, const int32_t expected, T... values) {
    return scanRow(command.pattern, command.minimum, cursor, expected, values...);
}

// Skips white space, then takes the closing parenthesis; false when it is not there.
bool closeParenthesis(const char*& cursor) {
    cursor = skipWhite(cursor);
    if (*cursor != ')') {
        return false;
    }
    ++cursor;
    return true;
}

// Asked once the arguments are parsed, so a syntax check meets the same parsing errors as a real
// run.
bool running() {
    return gEventCheckOnly == 0;
}

// kUnboundActor is a marker and not an object, so it is filtered out before castActor() can look
// at it.
CCharacter* asCharacter(CBraskActor* const actor) {
    return actor == nullptr || actor == kUnboundActor ? nullptr : castActor<CCharacter>(actor);
}

// A bound result is a character object, so asCharacter never answers null for it.
CBraskActor* lookUpCharacter(const char* const name) {
    CBraskActor* const actor = lookUpCommandActor(name, CCharacter::actorType.hash, nullptr);
    // Three answers leave this method: null with the error text set, kUnboundActor when there is
    // nothing to act on, or a real character. Callers have to tell the marker apart before they
    // use asCharacter(), which turns it into null.
    if (actor == nullptr || actor == kUnboundActor || castActor<CCharacter>(actor) != nullptr) {
        return actor;
    }
    // Carries a character's class name without being one.
    reportEventError("Actor \"%s\" is of type %s, this command requires an actor of type %s.", name,
                     actorClassName(actor), CCharacter::actorType.name);
    return nullptr;
}

// File names from level logic are opened under the game's folders: a bare name only.
bool isPlainFileName(const char* const name) {
    // The empty name, a leading dot and ".." at any place are refused: "intro.dat" passes,
    // ".intro" and "a..b" do not.
    if (name[0] == '\0' || name[0] == '.' || std::strstr(name, "..") != nullptr) {
        return false;
    }
    for (const char* at = name; *at != '\0'; ++at) {
        // Either kind of slash, or a colon, would let the name pick another folder or drive.
        if (*at == '/' || *at == '\\' || *at == ':') {
            return false;
        }
    }
    return true;
}

// True for a non-empty file of that name in the folder.
bool fileExistsAndHasData(const char* const folder, const char* const name) {
    // Comes first so that a name that is not plain never reaches open().
    if (!isPlainFileName(name)) {
        return false;
    }
    CInStreamFile in;
    if (in.open(folder, name, 1) == 0) {
        return false;
    }
    const bool hasData = in.size() > 0;
    in.close();
    return hasData;
}

int32_t getCharacterHealth(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const counter = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, counter)) {
        return reportEventError("Error parsing getCharacterHealth parms");
    }
    trim(name);
    trim(counter);
    // The character is looked up in check-only mode too, so a wrong name or class is found by the
    // syntax check and not during play.
    CBraskActor* const actor = lookUpCharacter(name);
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        // The cast drops a fraction, so hit points of 0.5 would be stored as 0. A condition that
        // compares the counter with 0 has to allow for that.
        gEventList->setCounter(counter, static_cast<int32_t>(asCharacter(actor)->hitPoints));
    }
    return 1;
}

// No look-up is made here, so check-only mode accepts a group name that matches no actor.
int32_t groupCommand(const char*& cursor, const bool on) {
    char* const group = gArgumentBuffers[0];
    const char* const error = readParenthesisedArgument(cursor, group, kEventBufferSize, true);
    if (error != nullptr) {
        return reportEventError("%s", error);
    }
    if (running()) {
        gMission.activateGroup(group, on);
    }
    return 1;
}

int32_t createActorGroup(const SEventCommand&, const char*& cursor) {
    return groupCommand(cursor, true);
}

int32_t deleteActorGroup(const SEventCommand&, const char*& cursor) {
    return groupCommand(cursor, false);
}

// hurtCharacter insists on a character and goes through its hurt(); hurtActor takes an actor of
// whatever class and passes an SDamageInfo to takeDamage(). The damage type is settled before the
// actor, so when both are wrong the type is the one reported.
int32_t hurtCommand(const SEventCommand& command, const char*& cursor, const bool character) {
    const char* const keyword = character ? "hurtCharacter" : "hurtActor";
    char* const name = gArgumentBuffers[0];
    char* const type = gArgumentBuffers[1];
    float amount = 0.0f;
    if (!scanRow(command, cursor, 3, name, type, &amount)) {
        return reportEventError("Syntax error in %s() parms", keyword);
    }
    trim(name);
    trim(type);
    int32_t code = 0;
    if (parseDamageType(type, &code) == 0) {
        return reportEventError("Unknown damage type \"%s\" in %s command.", type, keyword);
    }
    CBraskActor* const actor = character ? lookUpCharacter(name) : lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        if (character) {
            asCharacter(actor)->hurt(code, amount);
        } else {
            SDamageInfo damage;
            damage.damageType = code;
            damage.amount = amount;
            actor->takeDamage(damage);
        }
    }
    return 1;
}

int32_t hurtActor(const SEventCommand& command, const char*& cursor) {
    return hurtCommand(command, cursor, false);
}

int32_t hurtCharacter(const SEventCommand& command, const char*& cursor) {
    return hurtCommand(command, cursor, true);
}

// Tries three forms from the longest to the shortest: with a point and a force, with a point, and
// with neither. A failed scan leaves the cursor at the opening parenthesis, so the next form
// starts on the same text.
int32_t killCharacter(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const type = gArgumentBuffers[1];
    CVector point;
    float force = -1.0f;
    bool hasPoint = true;
    if (scanRow(command, cursor, 6, name, type, &point.x, &point.y, &point.z, &force)) {
        // Given in degrees and handed on in radians: 90 becomes about 1.57. The -1 that stands for
        // no value given is not converted.
        force *= kDegreesToRadians;
    } else if (scanRow(" ( %511[^,], %511[^,], %f , %f , %f )%n", 0, cursor, 5, name, type, &point.x, &point.y,
                       &point.z)) {
        force = -1.0f;
    } else if (scanRow(" ( %511[^,], %511[^)])%n", 0, cursor, 2, name, type)) {
        // In this form the type runs to the closing parenthesis. A point that is one number short,
        // as in "(bob, fall, 1, 2)", therefore ends up here with the type "fall, 1, 2" and is
        // reported as an unknown death type.
        hasPoint = false;
    } else {
        return reportEventError("Syntax error in killCharacter() parms");
    }
    trim(name);
    trim(type);
    int32_t code = 0;
    if (parseDeathType(type, &code) == 0) {
        return reportEventError("Unknown death type \"%s\" in killCharacter command.", type);
    }
    CBraskActor* const actor = lookUpCharacter(name);
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        // A null point tells kill() that none was given, which a point at 0, 0, 0 could not do.
        asCharacter(actor)->kill(code, hasPoint ? &point : nullptr, force);
    }
    return 1;
}

int32_t killHero(const SEventCommand& command, const char*& cursor) {
    char* const type = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, type)) {
        return reportEventError("Syntax error in killHero() parms");
    }
    trim(type);
    int32_t code = 0;
    if (parseDeathType(type, &code) == 0) {
        return reportEventError("Unknown death type \"%s\" in killHero command.", type);
    }
    CBraskActor* const hero = gHeroes[0];
    CCharacter* const character = castActor<CCharacter>(hero);
    // A null character is no error: the command still answers 1, so it can be checked and run
    // while no player character is there.
    if (running() && character != nullptr) {
        character->kill(code, nullptr, -1.0f);
    }
    return 1;
}

int32_t controlCharacter(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    int32_t controller = 0;
    if (!scanRow(command, cursor, 2, name, &controller)) {
        return reportEventError("Error parsing controlCharacter command parms");
    }
    trim(name);
    // The character indexes the controllers' state with it.
    if (controller < -1 || controller > 3) {
        return reportEventError("Invalid controller index %d", controller);
    }
    CBraskActor* const actor = lookUpCharacter(name);
    if (actor == nullptr) {
        // Replaces the look-up's own message. The text then no longer says whether the actor was
        // missing or of the wrong class.
        return reportEventError("Invalid actor in controlCharacter command");
    }
    if (running() && actor != kUnboundActor) {
        CCharacter* const character = asCharacter(actor);
        character->controllerIndex = controller;
        character->clearControls();
    }
    return 1;
}

int32_t debugCharacter(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, name) || !closeParenthesis(cursor)) {
        return reportEventError("Error parsing debugCharacter command parms");
    }
    trim(name);
    CBraskActor* actor = nullptr;
    // "disable" is taken before the look-up and leaves actor null, so an actor of that name cannot
    // be chosen here. Null is then what gGame->debugCharacter receives.
    if (strcasecmp(name, "disable") != 0) {
        actor = lookUpCommandActor(name, 0, nullptr);
        if (actor == nullptr) {
            return reportEventError("Invalid actor in debugCharacter command");
        }
        // The pointer is kept in gGame below, beyond the life of this command, so the marker for
        // an unbound actor must not get that far.
        if (actor == kUnboundActor) {
            return 1;
        }
    }
    if (running()) {
        gGame->debugDisplayMode = 8;
        gGame->debugCharacter = actor;
    }
    return 1;
}

// How many numbers the text holds (6, 4 or 3) when all of it is used; 0 when it is not.
int32_t scanNumberList(const char* const text, float* const values) {
    // The longest list is tried first, and consumed must equal the whole length, so a longer list
    // cannot pass as a shorter one. "1,2,3,4,5" fails as six numbers, stops after 7 of its 9
    // characters as four and after 5 as three, and so gives 0.
    const size_t length = std::strlen(text);
    int32_t consumed = -1;
    // %f skips blanks before a number, but the comma in the pattern does not: "1, 2, 3" is read,
    // "1 ,2,3" is not. The text must come in trimmed, because a trailing blank would leave
    // consumed short of length.
    if (std::sscanf(text, "%f,%f,%f,%f,%f,%f%n", &values[0], &values[1], &values[2], &values[3], &values[4],
                    &values[5], &consumed) == 6 &&
        static_cast<size_t>(consumed) == length) {
        return 6;
    }
    consumed = -1;
    if (std::sscanf(text, "%f,%f,%f,%f%n", &values[0], &values[1], &values[2], &values[3], &consumed) == 4 &&
        static_cast<size_t>(consumed) == length) {
        return 4;
    }
    consumed = -1;
    if (std::sscanf(text, "%f,%f,%f%n", &values[0], &values[1], &values[2], &consumed) == 3 &&
        static_cast<size_t>(consumed) == length) {
        return 3;
    }
    return 0;
}

// The destination's numbers: all of the text must be used, and each must be finite.
int32_t scanWholeNumbers(const char* const text, float* const values) {
    const int32_t count = scanNumberList(text, values);
    for (int32_t i = 0; i < count; ++i) {
        // %f also reads "nan" and "inf". A list holding one of them counts as no list at all, and
        // warpTo() then tries the text as an actor name.
        if (!std::isfinite(values[i])) {
            return 0;
        }
    }
    return count;
}

// The destination may be three, four or six numbers, an actor name, or an actor name with an
// ignore flag. Numbers are tried first, so "1,2,3" is not read as an actor "1,2" with the flag 3.
// The row's pattern covers the first argument alone.
int32_t warpTo(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const destination = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 1, name)) {
        return reportEventError("Error parsing warpTo command parms");
    }
    // The destination runs to the closing parenthesis: a number list holds commas of its own.
    const char* const end = std::strchr(cursor, ')');
    if (end == nullptr) {
        return reportEventError("Error parsing warpTo parms, expected matching ')'");
    }
    // The cursor points into gCommandBuffer with at least the opening parenthesis behind it, so
    // length stays below kEventBufferSize and the copy fits together with its terminator.
    const size_t length = static_cast<size_t>(end - cursor);
    std::memcpy(destination, cursor, length);
    destination[length] = '\0';
    cursor = end + 1;
    trim(name);
    trim(destination);
    if (destination[0] == '\0') {
        return reportEventError("Error parsing warpTo command parms");
    }
    float numbers[6] = {};
    const int32_t count = scanWholeNumbers(destination, numbers);
    int32_t ignore = 0;
    CBraskActor* target = nullptr;
    if (count == 0) {
        // An actor name, perhaps followed by the ignore flag.
        char* const comma = std::strrchr(destination, ',');
        // The last comma splits off the flag: "gate, 1" gives ignore the value 1 and leaves the
        // name "gate". Blanks may follow the number; other characters are an error.
        if (comma != nullptr) {
            int32_t consumed = -1;
            if (std::sscanf(comma, ",%d%n", &ignore, &consumed) != 1 || consumed < 1) {
                return reportEventError("Error parsing warpTo ignore argument");
            }
            if (*skipWhite(comma + consumed) != '\0') {
                return reportEventError("Error parsing warpTo ignore argument");
            }
            *comma = '\0';
            trim(destination);
        }
        // Looked up before the actor that is to move, so a wrong destination is the one reported
        // when both names are wrong.
        target = lookUpCommandActor(destination, 0, nullptr);
        if (target == nullptr) {
            return 0;
        }
    }
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    // target is null when numbers were given, so the last comparison matters for a named
    // destination alone.
    if (!running() || actor == kUnboundActor || target == kUnboundActor) {
        return 1;
    }
    // Starts from where the actor is, so whatever the destination does not give is kept. Three
    // numbers change the position, a fourth also sets the heading, and with numbers the set stays
    // the same.
    CVector position = actor->position;
    CVector angles = actor->angles;
    int32_t set = actor->setIndex;
    if (count == 0) {
        position = target->position;
        angles = target->angles;
        set = target->setIndex;
    } else {
        position = CVector{numbers[0], numbers[1], numbers[2]};
        if (count == 6) {
            // Read pitch, bank, heading; kept as pitch, heading, bank.
            angles = CVector{numbers[3], numbers[5], numbers[4]};
        } else if (count == 4) {
            angles.y = numbers[3];
        }
    }
    // setup() runs while the actor still carries its old set index, and the new index is assigned
    // after it. An actor that stays in its set skips setup().
    if (set != actor->setIndex) {
        actor->setup();
    }
    actor->setIndex = set;
    // With the flag, the target gives nothing but its set. Position and angles are read again
    // here, after setup() and the set change, so the values applied are the ones the actor has by
    // then.
    if (ignore != 0) {
        position = actor->position;
        angles = actor->angles;
    }
    actor->setPositionAndOrientation(position, angles);
    return 1;
}

int32_t setActorBool(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const variable = gArgumentBuffers[1];
    char* const condition = gArgumentBuffers[2];
    if (!scanRow(command, cursor, 3, name, variable, condition)) {
        return reportEventError("Error parsing setActorBool parms");
    }
    trim(name);
    trim(variable);
    trim(condition);
    const SBoolActorVar* const entry = findBoolActorVar(variable);
    if (entry == nullptr) {
        return reportEventError("%s is not a valid boolean actor variable name", variable);
    }
    const SActorType* const type = findActorType(entry->className);
    // When findActorType() does not know the entry's class, the hash is 0, and
    // lookUpCommandActor() then makes no class test.
    CBraskActor* const actor = lookUpCommandActor(name, type != nullptr ? type->hash : 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    int32_t value = 0;
    if (gEventList->evaluateConditionArgument(condition, &value) == 0) {
        return 0;
    }
    // member stays null in check-only mode and for an unbound actor, and entry->member() may
    // answer null for an object that lacks the member. One test below covers all three.
    int32_t* const member = running() && actor != kUnboundActor ? entry->member(actor) : nullptr;
    if (member != nullptr) {
        *member = value != 0 ? 1 : 0;
    }
    return 1;
}

int32_t vcrPlay(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const file = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, file)) {
        return reportEventError("Error parsing vcrPlay command parms");
    }
    trim(name);
    trim(file);
    CBraskActor* const actor = lookUpCharacter(name);
    if (actor == nullptr) {
        return 0;
    }
    // Tested in both modes, so a recording that is missing, empty or not a plain name fails the
    // check as well as the run.
    if (!fileExistsAndHasData("data", file)) {
        return reportEventError("Can't find vcr file '%s'", file);
    }
    if (running() && actor != kUnboundActor) {
        gVcr.play(file);
        gVcr.drivenActor = actor;
    }
    return 1;
}

int32_t vcrStop(const SEventCommand& command, const char*& cursor) {
    // The pattern holds no conversion, so 0 values are expected; consumed reaching %n is what
    // proves that both parentheses are there.
    if (!scanRow(command, cursor, 0)) {
        return reportEventError("Error vcrStop() command");
    }
    if (running()) {
        gVcr.stop();
    }
    return 1;
}

// ---- world ----

int32_t activateLight(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const state = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, state)) {
        return reportEventError("Error parsing activateLight command parms");
    }
    trim(name);
    if (!running()) {
        return 1;
    }
    if (gPortalSet.findLightByName(name) < 0) {
        return reportEventError("Can't find light '%s' in set", name);
    }
    return reportEventError("Light '%s' cannot be toggled", name);
}

int32_t enablePathPoint(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const condition = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, condition)) {
        return reportEventError("Error parsing enablePathPoint command parms");
    }
    trim(name);
    trim(condition);
    int32_t value = 0;
    if (gEventList->evaluateConditionArgument(condition, &value) == 0) {
        return 0;
    }
    // The set is consulted from here on. Check-only mode has tested the condition by now but does
    // not report an unknown path point.
    if (!running()) {
        return 1;
    }
    const int32_t point = gPortalSet.findPathCell(name);
    if (point < 0) {
        return reportEventError("Can't find pathPoint '%s' in set", name);
    }
    gPortalSet.enablePathCell(point, value != 0);
    return 1;
}

int32_t enableSetGeometry(const SEventCommand& command, const char*& cursor) {
    char* const room = gArgumentBuffers[0];
    char* const pattern = gArgumentBuffers[1];
    char* const condition = gArgumentBuffers[2];
    if (!scanRow(command, cursor, 3, room, pattern, condition)) {
        return reportEventError("Error parsing enableSetGeometry parms");
    }
    trim(room);
    trim(pattern);
    trim(condition);
    // The room is needed in both modes, because the check-only branch below tries the pattern on
    // its parts.
    const int32_t index = gPortalSet.findRoomByName(room);
    if (index < 0) {
        return reportEventError("No such room '%s'", room);
    }
    int32_t value = 0;
    if (gEventList->evaluateConditionArgument(condition, &value) == 0) {
        return 0;
    }
    if (!running()) {
        // Here -1 takes the place of the on or off value, and an answer of 0 is read as no part
        // matching. The real run further down does not look at the answer, so a pattern without a
        // match is reported at check time alone.
        if (gPortalSet.rooms[index]->enablePartsByName(pattern, -1) == 0) {
            return reportEventError("No parts in room '%s' found matching '%s'", room, pattern);
        }
        return 1;
    }
    gPortalSet.rooms[index]->enablePartsByName(pattern, value != 0 ? 1 : 0);
    // These two follow the switch because they go by which faces are hidden after it. Run earlier,
    // they would miss the parts this command has just hidden.
    gGore->removeSplatsOnHiddenFaces();
    gFire->dropChunksOnHiddenFaces();
    return 1;
}

int32_t enableVolumetricFog(const SEventCommand& command, const char*& cursor) {
    char* const condition = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, condition)) {
        return reportEventError("Error parsing enableVolumetricFog parms");
    }
    trim(condition);
    int32_t value = 0;
    if (gEventList->evaluateConditionArgument(condition, &value) == 0) {
        return 0;
    }
    if (running()) {
        // The member holds the opposite sense, so a true condition stores 0 and a false one stores
        // 1.
        gPortalSet.volumetricFogOff = value != 0 ? 0 : 1;
    }
    return 1;
}

int32_t setFog(const SEventCommand& command, const char*& cursor) {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float ramp = 0.0f;
    // The row's pattern ends at the fifth number, which leaves room for an optional ramp time
    // before the parenthesis. "(10, 20, 30, 5, 100)" keeps ramp at 0, while "(10, 20, 30, 5, 100,
    // 2)" sets it to 2.
    if (!scanRow(command, cursor, 5, &red, &green, &blue, &nearDistance, &farDistance)) {
        return reportEventError("Error parsing setFog arguments");
    }
    cursor = skipWhite(cursor);
    if (*cursor == ',' && !scanRow(",%f%n", 1, cursor, 1, &ramp)) {
        return reportEventError("Error parsing setFog rampTime argument");
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing setFog arguments");
    }
    if (running()) {
        gPortalSet.setFog(red, green, blue, nearDistance, farDistance, ramp);
    }
    return 1;
}

int32_t setAmbientLight(const SEventCommand& command, const char*& cursor) {
    float level = 0.0f;
    float seconds = 0.0f;
    if (!scanRow(command, cursor, 2, &level, &seconds)) {
        return reportEventError("Error parsing setAmbientLight parms");
    }
    if (level < 0.0f || level > 100.0f) {
        return reportEventError("Ambient value %g is out of range (1..100)", static_cast<double>(level));
    }
    if (running()) {
        // Level logic gives a percentage and the set takes a fraction, so 50 becomes 0.5. The
        // limits 0 and 100 are both accepted, and a negative time counts as 0.
        gPortalSet.setAmbient(level * 0.01f, seconds > 0.0f ? seconds : 0.0f);
    }
    return 1;
}

// The sky box's texture names are "<base><digit>.tif" in a 64-byte texture name.
constexpr size_t kMaxSkyBaseNameLength = 58;

int32_t setSkyBoxTextureBaseName(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    name[0] = '\0';
    // "()" needs a branch of its own, because %511[^)] must match at least one character and would
    // fail on it. "( )" goes through the pattern and is then emptied by trim().
    if (std::strncmp(skipWhite(cursor), "()", 2) == 0) {
        cursor = skipWhite(cursor) + 2;
    } else if (!scanRow(command, cursor, 1, name)) {
        return reportEventError("Error parsing setSkyBoxTextureBaseName parms");
    }
    trim(name);
    if (strcasecmp(name, "none") == 0) {
        name[0] = '\0';
    }
    // 58 characters, one digit, ".tif" and the terminator make 58 + 1 + 4 + 1 = 64 bytes, exactly
    // the texture name's room.
    if (std::strlen(name) > kMaxSkyBaseNameLength) {
        return reportEventError("Sky box name '%s' is too long (max %d chars)", name,
                                static_cast<int32_t>(kMaxSkyBaseNameLength));
    }
    // The empty name is let through ahead of this test, since isPlainFileName() refuses it while
    // setSky() is meant to receive it for "none" and "()".
    if (name[0] != '\0' && !isPlainFileName(name)) {
        return reportEventError("Invalid sky box name '%s'", name);
    }
    if (running()) {
        gPortalSet.setSky(name);
    }
    return 1;
}

int32_t setSunlight(const SEventCommand& command, const char*& cursor) {
    CVector direction;
    float intensity = 0.0f;
    // All four numbers are still required, so a command with a wrong argument list fails even
    // though the values are not used.
    if (!scanRow(command, cursor, 4, &direction.x, &direction.y, &direction.z, &intensity)) {
        return reportEventError("Error parsing setSunlight command parms");
    }
    if (running()) {
        // The set no longer takes a sun from level logic: the call is only reported.
        debugPrintf("Old function CBraskSet::setSunlight called\n");
    }
    return 1;
}

int32_t setWaterHeight(const SEventCommand& command, const char*& cursor) {
    float height = 0.0f;
    float seconds = 0.0f;
    if (!scanRow(command, cursor, 1, &height)) {
        return reportEventError("Error parsing setWaterHeight arguments");
    }
    // The height may stand alone: "(4)" passes 0 as the time and "(4, 2.5)" passes 2.5. The row's
    // pattern stops after the first number to make that possible.
    cursor = skipWhite(cursor);
    if (*cursor == ',' && !scanRow(", %f%n", 2, cursor, 1, &seconds)) {
        return reportEventError("Error parsing setWaterHeight arguments");
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing setWaterHeight arguments");
    }
    if (running()) {
        gPortalSet.setWaterLevel(height, seconds);
    }
    return 1;
}

int32_t setWeather(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, name)) {
        return reportEventError("Error parsing setWeather command parms");
    }
    trim(name);
    int32_t type = 0;
    if (parseWeatherType(name, &type) == 0) {
        return reportEventError("Invalid weather type: %s", name);
    }
    if (running()) {
        gWeather->setType(type);
    } else {
        // Check-only mode is not idle here: the checked type goes to cache() and not to setType(),
        // so a syntax check of the level's commands reaches the weather object too.
        gWeather->cache(type);
    }
    return 1;
}

int32_t lightning(const SEventCommand& command, const char*& cursor) {
    if (!scanRow(command, cursor, 0)) {
        return reportEventError("Error parsing lightning command");
    }
    if (running()) {
        gWeather->strike(0.1f, 1);
    }
    return 1;
}

int32_t setObjectiveActor(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const condition = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, condition)) {
        return reportEventError("Error parsing setObjectiveActor command parms");
    }
    trim(name);
    trim(condition);
    // Looked up before the condition is evaluated, so an unknown actor is reported ahead of a
    // faulty condition.
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    int32_t value = 0;
    if (gEventList->evaluateConditionArgument(condition, &value) == 0) {
        return 0;
    }
    if (!running() || actor == kUnboundActor) {
        return 1;
    }
    if (value == 0) {
        gSet->removeObjectiveActor(actor);
        return 1;
    }
    // addObjectiveActor() gets the shared text to write its own message into. sizeof gives the
    // full 304 bytes because gEventErrorText is an array here; through a pointer it would give the
    // pointer's size.
    return gSet->addObjectiveActor(actor, gEventErrorText, sizeof gEventErrorText) ? 1 : 0;
}

int32_t resetGore(const SEventCommand& command, const char*& cursor) {
    if (!scanRow(command, cursor, 0)) {
        return reportEventError("Error parsing resetGore command");
    }
    if (running()) {
        gGore->reset();
        gFire->reset();
    }
    return 1;
}

// ---- screen and game ----

int32_t insetWindowCreate(const SEventCommand& command, const char*& cursor) {
    float rect[4] = {};
    if (!scanRow(command, cursor, 4, &rect[0], &rect[1], &rect[2], &rect[3])) {
        return reportEventError("Error parsing insetWindowCreate() arguments");
    }
    if (running()) {
        gGame->openInsetWindow(rect[0], rect[1], rect[2], rect[3]);
    }
    return 1;
}

int32_t insetWindowRemove(const SEventCommand& command, const char*& cursor) {
    if (!scanRow(command, cursor, 0)) {
        return reportEventError("Error parsing insetWindowRemove() command");
    }
    if (running()) {
        gGame->closeInsetWindow();
    }
    return 1;
}

// A picture's name goes into a 64-byte texture name.
constexpr size_t kMaxPictureNameLength = 63;

int32_t displayBitmap(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    float seconds = 0.0f;
    // The name's character set leaves out the blank as well as ',' and ')', so no trim() is
    // needed. The pattern also takes the blanks after the name, which puts the cursor on the comma
    // or the parenthesis.
    if (!scanRow(command, cursor, 1, name)) {
        return reportEventError("Error parsing displayBitmap() parms");
    }
    if (*cursor == ',' && !scanRow(", %f %n", 1, cursor, 1, &seconds)) {
        return reportEventError("Error parsing displayBitmap time argument");
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Can't find matching ) in displayBitmap command");
    }
    if (std::strlen(name) > kMaxPictureNameLength) {
        return reportEventError("Picture name '%s' is too long (max %d chars)", name,
                                static_cast<int32_t>(kMaxPictureNameLength));
    }
    if (!isPlainFileName(name)) {
        return reportEventError("Invalid picture name '%s'", name);
    }
    if (running()) {
        gGame->displayBitmap(name, seconds);
    }
    return 1;
}

// Gives null when the player character is not a CMainCharacter. The commands built on it then
// succeed without effect.
CMainCharacter* heroine() {
    return castActor<CMainCharacter>(gHeroes[0]);
}

int32_t setComboLevel(const SEventCommand& command, const char*& cursor) {
    int32_t first = 0;
    if (!scanRow(command, cursor, 1, &first)) {
        return reportEventError("Error parsing setComboLevel arguments");
    }
    // One number sets both levels: "(3)" gives 3 and 3, "(3,1)" gives 3 and 1.
    int32_t second = first;
    cursor = skipWhite(cursor);
    if (*cursor == ',' && !scanRow(",%d%n", 2, cursor, 1, &second)) {
        return reportEventError("Error parsing setComboLevel arguments");
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing setComboLevel arguments");
    }
    CMainCharacter* const hero = heroine();
    if (running() && hero != nullptr) {
        hero->comboLevel[0] = first;
        hero->comboLevel[1] = second;
    }
    return 1;
}

// The condition is evaluated before the player character is fetched, so a syntax error in it is
// reported even when nobody is there to receive the setting.
int32_t availabilityCommand(const SEventCommand& command, const char*& cursor, const bool zoom) {
    char* const condition = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, condition)) {
        return zoom ? reportEventError("Error parsing setZoomAvailability parms")
                    : reportEventError("Error parsing setSlowMoAvailability parms");
    }
    trim(condition);
    int32_t value = 0;
    if (gEventList->evaluateConditionArgument(condition, &value) == 0) {
        return 0;
    }
    CMainCharacter* const hero = heroine();
    if (running() && hero != nullptr) {
        (zoom ? hero->zoomAvailable : hero->slowMoAvailable) = value != 0 ? 1 : 0;
    }
    return 1;
}

int32_t setSlowMoAvailability(const SEventCommand& command, const char*& cursor) {
    return availabilityCommand(command, cursor, false);
}

int32_t setZoomAvailability(const SEventCommand& command, const char*& cursor) {
    return availabilityCommand(command, cursor, true);
}

int32_t dumpWeapons(const SEventCommand&, const char*& cursor) {
    cursor = skipWhite(cursor);
    // closeParenthesis() takes its cursor by reference, so ++cursor hands it the handler's own
    // cursor, already past the opening parenthesis. Blanks between the two parentheses are
    // allowed.
    if (*cursor != '(' || !closeParenthesis(++cursor)) {
        return reportEventError("Error parsing dumpWeapons command");
    }
    CMainCharacter* const hero = heroine();
    if (running() && hero != nullptr) {
        hero->dumpWeapons();
    }
    return 1;
}

// ---- camera ----

// Reads ", %f %n" style options one at a time while a comma follows; 1 when all went well, else
// the index of the failing option plus 2; values keep their defaults when absent.
int32_t readFloatOptions(const char*& cursor, float* const values, const int32_t count) {
    // The options go by position: ", 5, 90)" fills values[0] and values[1], and the loop then
    // stops at the parenthesis with 1. To give a later option, the ones before it must be given as
    // well.
    for (int32_t i = 0; i < count; ++i) {
        cursor = skipWhite(cursor);
        if (*cursor != ',') {
            return 1;
        }
        // A view name may follow the numbers.
        float value = 0.0f;
        const char* probe = cursor;
        if (!scanRow(", %f %n", 2, probe, 1, &value)) {
            // Adding 2 keeps a failure of the first option, which gives 2, apart from the 1 that
            // means success. Callers subtract 2 again to index their message tables.
            return i + 2;
        }
        values[i] = value;
        cursor = probe;
    }
    return 1;
}

// An optional view name after a comma; the default "player0". The view's index or -1 with the
// error text.
int32_t readViewOption(const char*& cursor, const char* const parseError) {
    // This takes the third argument buffer, so a caller must not keep an argument of its own
    // there.
    char* const view = gArgumentBuffers[2];
    std::snprintf(view, kEventBufferSize, "%s", "player0");
    cursor = skipWhite(cursor);
    // Everything up to the parenthesis is the view name, further commas included, so a surplus
    // argument fails in findViewByName(). The parenthesis itself is left for the caller to take.
    if (*cursor == ',' && !scanRow(", %511[^)]%n", 3, cursor, 1, view)) {
        reportEventError("%s", parseError);
        return -1;
    }
    trim(view);
    return findViewByName(view);
}

int32_t setCameraModeNormal(const SEventCommand& command, const char*& cursor) {
    const char* const error = "Error parsing setCameraModeNormal() command";
    if (*cursor != '(') {
        return reportEventError("%s", error);
    }
    ++cursor;
    float blendDistance = 0.0f;
    float blendTime = 0.0f;
    int32_t view = 0;
    cursor = skipWhite(cursor);
    // Empty parentheses are allowed and leave both blend values and the view at 0.
    if (*cursor != ')') {
        if (*cursor == ',' ) {
            return reportEventError("%s", error);
        }
        // The row has a minimum of 3 but no pattern, as the numbers may be left out; "0,0" with
        // its 3 characters is the shortest pair that passes.
        if (!scanRow("%f , %f %n", command.minimum, cursor, 2, &blendDistance, &blendTime)) {
            return reportEventError("%s", error);
        }
        view = readViewOption(cursor, error);
        if (view < 0) {
            return 0;
        }
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("%s", error);
    }
    if (running()) {
        setViewFollow(view, blendDistance, blendTime);
    }
    return 1;
}

int32_t setCameraModeFollow(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, name)) {
        return reportEventError("Error parsing setCameraModeFollow parms");
    }
    trim(name);
    float blendDistance = 20.0f;
    float blendTime = 0.5f;
    float angleOffset = 0.0f;
    float distanceOffset = 8.0f;
    // Records that the caller chose the blending. It cannot be read from the values, since a given
    // 20 and 0.5 look the same as the defaults.
    bool pairGiven = false;
    int32_t view = 0;
    cursor = skipWhite(cursor);
    if (*cursor == ',') {
        if (!scanRow(", %f , %f %n", 3, cursor, 2, &blendDistance, &blendTime)) {
            return reportEventError("Error parsing setCameraModeFollow parms");
        }
        pairGiven = true;
        cursor = skipWhite(cursor);
        // The two offsets are numbers at fixed places, so a view name can follow only when both
        // are there, as in "($, 20, 0.5, 0, 8, inset0)". A name given earlier is reported as a
        // faulty offset.
        if (*cursor == ',' && !scanRow(", %f %n", 2, cursor, 1, &angleOffset)) {
            return reportEventError("Error parsing setCameraModeFollow angle offset");
        }
        cursor = skipWhite(cursor);
        if (*cursor == ',' && !scanRow(", %f %n", 2, cursor, 1, &distanceOffset)) {
            return reportEventError("Error parsing setCameraModeFollow distance offset");
        }
        view = readViewOption(cursor, "Error parsing setCameraModeFollow view ID");
        if (view < 0) {
            return 0;
        }
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing setCameraModeFollow parms");
    }
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    if (!running() || actor == kUnboundActor) {
        return 1;
    }
    // "$" alone selects the plain follow view with the defaults 20 and 0.5. Once a blend pair is
    // given, "$" is followed like a named actor and the offsets are passed along.
    if (std::strcmp(name, "$") == 0 && !pairGiven) {
        setViewFollow(view, blendDistance, blendTime);
    } else {
        setViewFollowActor(view, actor, blendDistance, blendTime, angleOffset, distanceOffset);
    }
    return 1;
}

int32_t setCameraModeOrbit(const SEventCommand& command, const char*& cursor) {
    static const char* const kOptionErrors[] = {
        "Error parsing setCameraModeOrbit offsetHeight",   "Error parsing setCameraModeOrbit maxTransitionDistance",
        "Error parsing setCameraModeOrbit transitionTime", "Error parsing setCameraModeOrbit initialAngle",
        "Error parsing setCameraModeOrbit orbitTime",      "Error parsing setCameraModeOrbit timeFactor",
    };
    char* const name = gArgumentBuffers[0];
    CVector point;
    // The second scan starts where the first left the cursor, right after the name, and takes the
    // three numbers that must be there. Both failures share one message.
    if (!scanRow(command, cursor, 1, name) || !scanRow(", %f, %f, %f%n", 4, cursor, 3, &point.x, &point.y, &point.z)) {
        return reportEventError("Error parsing setCameraModeOrbit parms");
    }
    trim(name);
    // Defaults in the order of kOptionErrors, so both lists have to change together. If ", 3" is
    // the sole option, options[0] goes from 0 to 3 and the other five keep these values.
    float options[6] = {0.0f, -1.0f, 0.0f, 0.0f, -1.0f, 1.0f};
    const int32_t read = readFloatOptions(cursor, options, 6);
    if (read != 1) {
        return reportEventError("%s", kOptionErrors[read - 2]);
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing setCameraModeOrbit parms");
    }
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        setViewOrbit(0, actor, point, options);
    }
    return 1;
}

int32_t setCameraModeLockOn(const SEventCommand& command, const char*& cursor) {
    static const char* const kOptionErrors[] = {
        "Error parsing setCameraModeLockOn offsetHeight", "Error parsing setCameraModeLockOn angle offset",
        "Error parsing setCameraModeLockOn activeTime",   "Error parsing setCameraModeLockOn timeFactorTransition",
        "Error parsing setCameraModeLockOn timeFactor",
    };
    char* const name = gArgumentBuffers[0];
    float blendDistance = 0.0f;
    float blendTime = 0.0f;
    if (!scanRow(command, cursor, 1, name) || !scanRow(", %f, %f%n", 4, cursor, 2, &blendDistance, &blendTime)) {
        return reportEventError("Error parsing setCameraModeLockOn parms");
    }
    trim(name);
    // Five values in the order of the messages above. An option left out keeps its entry, so
    // activeTime stays at 100000000 unless a third option is given.
    float options[5] = {0.0f, 0.0f, 100000000.0f, 0.0f, 1.0f};
    const int32_t read = readFloatOptions(cursor, options, 5);
    if (read != 1) {
        return reportEventError("%s", kOptionErrors[read - 2]);
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing setCameraModeLockOn parms");
    }
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        setViewLockOn(0, actor, blendDistance, blendTime, options);
    }
    return 1;
}

int32_t setCameraPathActor(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    float blendTime = 0.0f;
    float start = 0.0f;
    // A negative start is refused with the same message as a syntax error; 0 is allowed.
    if (!scanRow(command, cursor, 3, name, &blendTime, &start) || start < 0.0f) {
        return reportEventError("Error parsing setCameraPathActor parms");
    }
    trim(name);
    const int32_t view = readViewOption(cursor, "Error parsing setCameraPathActor view ID");
    if (view < 0) {
        return 0;
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing setCameraPathActor parms");
    }
    // The class is given by name with a hash of 0, so lookUpCommandActor() makes the test through
    // actorIsA() and not through isActorOfType().
    CBraskActor* const actor = lookUpCommandActor(name, 0, "CCameraPathActor");
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        setViewPath(view, actor, blendTime, start, 1.0f);
    }
    return 1;
}

int32_t shakeCamera(const SEventCommand& command, const char*& cursor) {
    float amount = 0.0f;
    float seconds = 0.0f;
    if (!scanRow(command, cursor, 2, &amount, &seconds)) {
        return reportEventError("Error parsing shakeCamera command parms");
    }
    if (running()) {
        setViewShake(0, amount, seconds);
    }
    return 1;
}

// ---- sound ----

int32_t playSfx(const SEventCommand& command, const char*& cursor) {
    char* const sound = gArgumentBuffers[0];
    char* const handleName = gArgumentBuffers[1];
    // The second argument is optional and the buffer still holds text of an earlier command. Left
    // as it is, that text would be taken for a handle name.
    handleName[0] = '\0';
    if (!scanRow(command, cursor, 1, sound)) {
        return reportEventError("Error parsing playSfx parms");
    }
    if (*cursor == ',' && !scanRow(",%511[^)]%n", 3, cursor, 1, handleName)) {
        return reportEventError("Error parsing playSfx parms");
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Can't find matching ) in playSfx command");
    }
    trim(sound);
    trim(handleName);
    // 19 characters and the terminator fill the 20 bytes of SEventSfxHandle::name. The test stands
    // ahead of the mode check, so a syntax check finds a name that is too long.
    if (std::strlen(handleName) > static_cast<size_t>(kSfxHandleNameSize - 1)) {
        return reportEventError("handle name %s is too long, max %d chars", handleName, kSfxHandleNameSize - 1);
    }
    if (!running()) {
        return 1;
    }
    // A handle that cannot be kept would leave its sound playing out of reach.
    if (handleName[0] != '\0' && gEventList->checkSfxHandleRoom(handleName) == 0) {
        return 0;
    }
    int32_t handle = 0;
    // The first three letters are compared without regard to case, so "Cue_intro" counts as a cue
    // as well.
    if (strncasecmp(sound, "cue", 3) == 0) {
        // Cues belong to the music channel and are dropped while it is off.
        if (!gSound.isChannelEnabled(1)) {
            // A dropped cue counts as success, and a handle name given with it keeps whatever it
            // held before.
            return 1;
        }
        // The channel is set between push and pop, so the choice holds for this sound and the
        // options in force before it come back afterwards.
        pushSfxOptions();
        setNextSfxChannel(1);
        handle = gSound.play(gEventList, sound);
        popSfxOptions();
    } else {
        handle = gSound.play(gEventList, sound);
    }
    if (handleName[0] != '\0') {
        // The answer is passed on, so a handle that cannot be stored fails the command with the
        // message set by setSfxHandle().
        return gEventList->setSfxHandle(handleName, static_cast<uint32_t>(handle));
    }
    return 1;
}

int32_t killSfxCommand(const SEventCommand& command, const char*& cursor) {
    char* const handleName = gArgumentBuffers[0];
    float seconds = 0.0f;
    // Kept apart from seconds, so an explicit time of 0 still takes the fade path. Without a comma
    // the sound is killed directly.
    bool fade = false;
    if (!scanRow(command, cursor, 1, handleName)) {
        return reportEventError("Error parsing killSfx parms");
    }
    if (*cursor == ',') {
        if (!scanRow(",%f%n", 3, cursor, 1, &seconds)) {
            return reportEventError("Error parsing killSfx parms");
        }
        fade = true;
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Can't find matching ) in killSfx command");
    }
    trim(handleName);
    if (running()) {
        const int32_t handle = static_cast<int32_t>(gEventList->getSfxHandle(handleName));
        if (fade) {
            gSound.fadeSfx(handle, 0.0f, seconds, true);
        } else {
            gSound.killSfx(handle);
        }
    }
    return 1;
}

int32_t fadeSfxCommand(const SEventCommand& command, const char*& cursor) {
    char* const handleName = gArgumentBuffers[0];
    float volume = 0.0f;
    float seconds = 0.0f;
    if (!scanRow(command, cursor, 3, handleName, &volume, &seconds)) {
        return reportEventError("Error parsing fadeSfx parms");
    }
    trim(handleName);
    if (running()) {
        const int32_t handle = static_cast<int32_t>(gEventList->getSfxHandle(handleName));
        // With no time to spread the change over, the volume is set in one step; a negative time
        // is treated the same way.
        if (seconds <= 0.0f) {
            gSound.setSfxVol(handle, volume);
        } else {
            gSound.fadeSfx(handle, volume, seconds, false);
        }
    }
    return 1;
}

int32_t fadeAmbientSound(const SEventCommand& command, const char*& cursor) {
    float volume = 0.0f;
    float seconds = 0.0f;
    if (!scanRow(command, cursor, 2, &volume, &seconds)) {
        return reportEventError("Error parsing fadeAmbientSound parms");
    }
    if (running()) {
        gSound.fadeAmbientSound(volume, seconds);
    }
    return 1;
}

int32_t setMusic(const SEventCommand& command, const char*& cursor) {
    char* const file = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, file)) {
        return reportEventError("Error parsing setMusic parms");
    }
    trim(file);
    // Both modes test the form of the name and nothing else, so a plain name for which there is no
    // music is not reported here.
    if (!isPlainFileName(file)) {
        return reportEventError("Invalid music file name '%s'", file);
    }
    if (running()) {
        gSound.setMusic(file);
    }
    return 1;
}

// ---- objectives, explosions, models and carried items ----

int32_t displayObjective(const SEventCommand& command, const char*& cursor) {
    char* const image = gArgumentBuffers[0];
    char* const state = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, image, state)) {
        return reportEventError("Error parsing displayObjective() parms");
    }
    trim(image);
    trim(state);
    int32_t imageCode = 0;
    int32_t stateCode = 0;
    if (parseObjectiveImage(image, &imageCode) == 0) {
        return reportEventError("Unknown objective image \"%s\" in displayObjective command.", image);
    }
    if (parseObjectiveState(state, &stateCode) == 0) {
        return reportEventError("Unknown objective state \"%s\" in displayObjective command.", state);
    }
    if (running() && gOverlay != nullptr) {
        // imageCode comes from kObjectiveImages and lies in 0 to 4, so objectiveState needs at
        // least five entries. A new row in that table needs a matching entry there.
        gOverlay->objectiveState[imageCode] = stateCode;
    }
    return 1;
}

// The script keeps objective tags in 60-byte slots.
constexpr size_t kMaxObjectiveTagLength = 59;

int32_t objectiveCommand(const SEventCommand& command, const char*& cursor, const bool add) {
    char* const tag = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, tag)) {
        return add ? reportEventError("Error parsing addObjective arguments")
                   : reportEventError("Error parsing removeObjective arguments");
    }
    trim(tag);
    if (std::strlen(tag) > kMaxObjectiveTagLength) {
        return reportEventError("Objective tag '%s' is too long (max %d chars)", tag,
                                static_cast<int32_t>(kMaxObjectiveTagLength));
    }
    if (!running()) {
        // The syntax check asks whether the tag is in the database. A real run hands the tag
        // straight to the script without that question.
        if (gScript->findDbRecord(tag) < 0) {
            return reportEventError("Unknown dbtag '%s'", tag);
        }
        return 1;
    }
    if (add) {
        gScript->addObjective(tag);
    } else {
        gScript->removeObjective(tag);
    }
    return 1;
}

int32_t addObjective(const SEventCommand& command, const char*& cursor) {
    return objectiveCommand(command, cursor, true);
}

int32_t removeObjective(const SEventCommand& command, const char*& cursor) {
    return objectiveCommand(command, cursor, false);
}

int32_t createExplosion(const SEventCommand& command, const char*& cursor) {
    float size = 0.0f;
    CVector position;
    char* const name = gArgumentBuffers[0];
    char* const type = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 1, &size)) {
        return reportEventError("Error parsing createExplosion() parms");
    }
    bool fromActor = false;
    // Either three numbers or an actor name may follow the size. When the numbers do not fit, the
    // cursor has not moved and the name is read from the same spot. Whatever the failed scan left
    // in position is replaced by the actor's position further down.
    if (!scanRow("%f , %f , %f %n", 0, cursor, 3, &position.x, &position.y, &position.z)) {
        if (!scanRow(" %511[^,)] %n", 0, cursor, 1, name)) {
            return reportEventError("Error parsing createExplosion() parms");
        }
        trim(name);
        fromActor = true;
    }
    // The third value is read and not used.
    float third = 0.0f;
    if (*cursor == ',') {
        // No test of the answer is needed. If the text after the comma is not a number, the cursor
        // stays on the comma and the next scan reads the same text as the damage type, which makes
        // the third value optional in front of the type.
        scanRow(", %f %n", 0, cursor, 1, &third);
    }
    // With no damage type the explosion does generic damage.
    int32_t damageType = kDamageGeneric;
    if (*cursor == ',') {
        if (!scanRow(", %511[^,)] %n", 0, cursor, 1, type)) {
            return reportEventError("Error parsing createExplosion() damageType parm");
        }
        trim(type);
        if (parseDamageType(type, &damageType) == 0) {
            return reportEventError("Unknown damage type \"%s\" in createExplosion command.", type);
        }
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing createExplosion() parms, expected matching ')'");
    }
    if (fromActor) {
        CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
        if (actor == nullptr) {
            return 0;
        }
        // Has to come before the position is read, because the marker must not be dereferenced.
        // The read itself happens in check-only mode as well.
        if (actor == kUnboundActor) {
            return 1;
        }
        position = actor->position;
    }
    if (running()) {
        // The third argument grows with the size, so a size of 2 gives 50. Of the damage type a
        // single fact is handed on: whether it is kDamageGeneric.
        gFire->createExplosion(position, size, 25.0f * size, 0.0f, damageType == kDamageGeneric ? 1 : 0,
                               CVector{0.0f, 0.0f, 0.0f});
    }
    return 1;
}

// Searches the character's own motion list in both modes, so the syntax check finds a motion or
// state the model does not have. slamModelToMotion looks for a motion, setModelState for a state.
int32_t modelCommand(const SEventCommand& command, const char*& cursor, const bool slam) {
    char* const name = gArgumentBuffers[0];
    char* const target = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, target)) {
        return slam ? reportEventError("Error parsing slamModelToMotion command parms")
                    : reportEventError("Error parsing setModelState command parms");
    }
    trim(name);
    trim(target);
    CBraskActor* const actor = lookUpCharacter(name);
    if (actor == nullptr) {
        return 0;
    }
    // Leaves before the mode is tested, because the steps below use the actor in check-only mode
    // too.
    if (actor == kUnboundActor) {
        return 1;
    }
    CMotionController* const controller = asCharacter(actor)->getMotionController();
    CMotionList* const list = controller != nullptr ? controller->getMotionList() : nullptr;
    // A missing controller or list also gives -1. Such a character is reported like one that lacks
    // the motion, and past the test below both pointers are known to be set.
    const int32_t index =
        list == nullptr ? -1 : (slam ? list->findMotion(target, 0) : list->findState(target, 0));
    if (index < 0) {
        return slam ? reportEventError("Model %s does not have motion %s", actor->name, target)
                    : reportEventError("Model %s does not have state %s", actor->name, target);
    }
    if (running()) {
        if (slam) {
            controller->setMotion(index, 0.0f);
            // The desired state is taken from the motion just forced. Otherwise the controller
            // would keep the state asked for earlier as its goal.
            controller->setDesiredState(list->motion(index)->state);
        } else {
            controller->setDesiredState(index);
        }
    }
    return 1;
}

int32_t setModelState(const SEventCommand& command, const char*& cursor) {
    return modelCommand(command, cursor, false);
}

int32_t slamModelToMotion(const SEventCommand& command, const char*& cursor) {
    return modelCommand(command, cursor, true);
}

int32_t beginCarryItem(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const itemName = gArgumentBuffers[1];
    char* const hand = gArgumentBuffers[2];
    CVector offset;
    float pitch = 0.0f;
    float bank = 0.0f;
    float heading = 0.0f;
    if (!scanRow(command, cursor, 9, name, itemName, hand, &offset.x, &offset.y, &offset.z, &pitch, &bank, &heading)) {
        return reportEventError("Error parsing beginCarryItem() parms");
    }
    trim(name);
    trim(itemName);
    trim(hand);
    CBraskActor* const actor = lookUpCharacter(name);
    if (actor == nullptr) {
        debugPrintf("EVENT: **WARNING** beginCarryItem: character '%s doesn't exist or already deleted\n", name);
        return 0;
    }
    CBraskActor* const item = lookUpCommandActor(itemName, 0, nullptr);
    if (item == nullptr) {
        debugPrintf("EVENT: **WARNING** beginCarryItem: actor '%s doesn't exist or already deleted\n", itemName);
        return 0;
    }
    // Both actors are looked up before either is used, so a wrong name is reported for each; one
    // unbound actor is then enough to make the command do nothing.
    if (actor == kUnboundActor || item == kUnboundActor) {
        return 1;
    }
    CCharacter* const character = asCharacter(actor);
    // The hand is searched for in check-only mode too, so a wrong hand name does not wait for the
    // real run to be reported.
    const int32_t handIndex = character->findHand(hand);
    if (handIndex < 0) {
        return reportEventError("%s doesn't have hand '%s'", actor->name, hand);
    }
    if (running()) {
        SXform transform;
        // Read pitch, bank, heading; angles are kept as pitch, heading, bank.
        transformFromAngles(transform, offset, CVector{pitch, heading, bank});
        character->pickupObjectNow(item, handIndex, transform);
    }
    return 1;
}

int32_t dropItem(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const carried = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 1, name)) {
        return reportEventError("Error parsing dropItem() parms");
    }
    int32_t hand = -1;
    bool byName = false;
    // A number with nothing but blanks before the parenthesis is a hand index. "2ndGun)" reads 2
    // and breaks off at the 'n' before %n, so this scan fails and the name pattern takes the text
    // from the same spot.
    if (!scanRow("%d )%n", 1, cursor, 1, &hand)) {
        if (!scanRow("%511[^)])%n", 0, cursor, 1, carried)) {
            return reportEventError("Error parsing dropItem() parms");
        }
        trim(carried);
        byName = true;
    }
    trim(name);
    // The lower limit can be tested at once; the upper one needs the character's hand count and
    // follows after the look-up.
    if (!byName && hand < 0) {
        return reportEventError("Invalid hand index: %d", hand);
    }
    CBraskActor* const actor = lookUpCharacter(name);
    if (actor == nullptr) {
        return 0;
    }
    if (actor == kUnboundActor) {
        return 1;
    }
    CCharacter* const character = asCharacter(actor);
    const int32_t hands = character->handCount();
    if (byName) {
        // The failed number scan may have left a value here, such as the 2 of "2ndGun". Without
        // the reset the loop, which runs while hand is below 0, would not start and the wrong hand
        // would be released.
        hand = -1;
        for (int32_t i = 0; i < hands && hand < 0; ++i) {
            CBraskActor* const held = character->handItem(i);
            // Empty hands are skipped and letter case is ignored. The first hand holding an item
            // of that name ends the search.
            if (held != nullptr && strcasecmp(held->name, carried) == 0) {
                hand = i;
            }
        }
        if (hand < 0) {
            return reportEventError("%s doesn't have a hand carrying %s", actor->name, carried);
        }
    } else if (hand >= hands) {
        return reportEventError("%s doesn't have hand %d", actor->name, hand);
    }
    if (running()) {
        character->releaseHand(hand, nullptr);
    }
    return 1;
}

// ---- doors, levers, box actors and creatures ----

int32_t setDoorState(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const state = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, state)) {
        return reportEventError("Error parsing setDoorState command parms");
    }
    trim(name);
    trim(state);
    int32_t code = 0;
    if (parseDoorState(state, &code) == 0) {
        return reportEventError("Invalid door state '%s'", state);
    }
    CBraskActor* const actor = lookUpCommandActor(name, CDoor::actorType.hash, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        // The look-up has matched the class hash, but the cast still decides whether there is a
        // door to call; a null result leaves the command without effect.
        if (CDoor* const door = castActor<CDoor>(actor)) {
            door->setDoorState(code);
        }
    }
    return 1;
}

// An actor of the class and a condition; the condition's value, or -1 when the command fails
// and -2 when it must do nothing.
int32_t actorAndCondition(const SEventCommand& command, const char*& cursor, const uint32_t classHash,
                          const char* const parseError, CBraskActor** const out) {
    char* const name = gArgumentBuffers[0];
    char* const condition = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, condition)) {
        // reportEventError() answers 0, so the subtraction yields the -1 that marks a failure.
        return reportEventError("%s", parseError) - 1;
    }
    trim(name);
    trim(condition);
    CBraskActor* const actor = lookUpCommandActor(name, classHash, nullptr);
    if (actor == nullptr) {
        return -1;
    }
    int32_t value = 0;
    if (gEventList->evaluateConditionArgument(condition, &value) == 0) {
        return -1;
    }
    if (!running() || actor == kUnboundActor) {
        // *out is not written on this path, so a caller may use its actor pointer for a result of
        // 0 or 1 and not otherwise.
        return -2;
    }
    *out = actor;
    // Folded to 0 or 1, so a condition's value cannot collide with the two negative answers.
    return value != 0 ? 1 : 0;
}

int32_t setLeverState(const SEventCommand& command, const char*& cursor) {
    CBraskActor* actor = nullptr;
    const int32_t value =
        actorAndCondition(command, cursor, CLever::actorType.hash, "Error parsing setLeverState command parms", &actor);
    if (value == -1) {
        return 0;
    }
    // A value of -2 meets neither this test nor the one above, so the command ends in success
    // without touching the lever.
    if (value >= 0) {
        if (CLever* const lever = castActor<CLever>(actor)) {
            lever->setParam(value != 0 ? 1.0f : 0.0f, true);
        }
    }
    return 1;
}

int32_t setLightState(const SEventCommand& command, const char*& cursor) {
    CBraskActor* actor = nullptr;
    const int32_t value = actorAndCondition(command, cursor, CBoxActor::actorType.hash,
                                            "Error parsing setLightState command parms", &actor);
    if (value == -1) {
        return 0;
    }
    if (value >= 0) {
        if (CBoxActor* const boxActor = castActor<CBoxActor>(actor)) {
            boxActor->lightState = value;
        }
    }
    return 1;
}

// One creature argument and its closing parenthesis; the actor, kUnboundActor or null.
CBraskActor* creatureArgument(const SEventCommand& command, const char*& cursor, const uint32_t classHash,
                              const char* const keyword) {
    char* const name = gArgumentBuffers[0];
    if (!scanRow(command, cursor, 1, name)) {
        reportEventError("Error parsing %s parms", keyword);
        return nullptr;
    }
    // The patterns of the rows that come here end the name at a comma or a parenthesis. A second
    // argument is therefore reported as a missing closing parenthesis.
    if (!closeParenthesis(cursor)) {
        reportEventError("Error parsing %s parameters - missing closing paren.", keyword);
        return nullptr;
    }
    trim(name);
    return lookUpCommandActor(name, classHash, nullptr);
}

int32_t giveBeliarParts(const SEventCommand& command, const char*& cursor) {
    CBraskActor* const actor = creatureArgument(command, cursor, CBeliar::actorType.hash, "giveBeliarParts");
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        if (CBeliar* const beliar = castActor<CBeliar>(actor)) {
            beliar->giveParts();
        }
    }
    return 1;
}

int32_t revealQueen(const SEventCommand& command, const char*& cursor) {
    CBraskActor* const actor = creatureArgument(command, cursor, CQueen::actorType.hash, "revealQueen");
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        if (CQueen* const queen = castActor<CQueen>(actor)) {
            queen->reveal();
        }
    }
    return 1;
}

int32_t spitOutCigarette(const SEventCommand& command, const char*& cursor) {
    CBraskActor* const actor = creatureArgument(command, cursor, CSoldier::actorType.hash, "spitOutCigarette");
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        if (CSoldier* const soldier = castActor<CSoldier>(actor)) {
            soldier->spitOutCigarette();
        }
    }
    return 1;
}

int32_t scaleBeliarFromScript(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    int32_t size = 0;
    if (!scanRow(command, cursor, 1, name)) {
        return reportEventError("Error parsing scaleBeliarFromScript() parms");
    }
    // Scanned apart from the name so that a bad size gets its own message. The pattern takes the
    // closing parenthesis too, which leaves nothing for a closeParenthesis() call.
    if (!scanRow("%d )%n", 0, cursor, 1, &size)) {
        return reportEventError("Invalid scale size for scaleBeliarFromScript()");
    }
    trim(name);
    CBraskActor* const actor = lookUpCommandActor(name, CBeliar::actorType.hash, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    if (running() && actor != kUnboundActor) {
        if (CBeliar* const beliar = castActor<CBeliar>(actor)) {
            beliar->scaleFromScript(size);
        }
    }
    return 1;
}

int32_t infestVictim(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const victim = gArgumentBuffers[1];
    char* const variant = gArgumentBuffers[2];
    // The third argument is optional, so text from an earlier command has to go; an empty variant
    // compares as different from "true".
    variant[0] = '\0';
    if (!scanRow(command, cursor, 2, name, victim)) {
        return reportEventError("Error parsing infectVictim parms");
    }
    if (*cursor == ',' && !scanRow(", %511[^)]%n", 0, cursor, 1, variant)) {
        return reportEventError("Error parsing infectVictim parms");
    }
    if (!closeParenthesis(cursor)) {
        return reportEventError("Error parsing infectVictim parameters - missing closing paren.");
    }
    trim(name);
    trim(victim);
    trim(variant);
    CBraskActor* const daemite = lookUpCommandActor(name, CDaemite::actorType.hash, nullptr);
    if (daemite == nullptr) {
        return 0;
    }
    CBraskActor* const soldier = lookUpCommandActor(victim, CSoldier::actorType.hash, nullptr);
    if (soldier == nullptr) {
        return 0;
    }
    // Both names have been looked up by now, so the syntax check covers each of them, and a single
    // unbound one makes the command do nothing.
    if (running() && daemite != kUnboundActor && soldier != kUnboundActor) {
        if (CDaemite* const theDaemite = castActor<CDaemite>(daemite)) {
            // This argument is a plain word and not a condition: "TRUE" counts as true, while "1"
            // or the name of an event that is set gives false.
            theDaemite->infectVictim(soldier, strcasecmp(variant, "true") == 0);
        }
    }
    return 1;
}

int32_t tossGrenade(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const target = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, target)) {
        return reportEventError("Error parsing tossGrenade parms");
    }
    trim(name);
    trim(target);
    CBraskActor* const soldier = lookUpCommandActor(name, CSoldier::actorType.hash, nullptr);
    if (soldier == nullptr) {
        return 0;
    }
    CBraskActor* const character = lookUpCharacter(target);
    if (character == nullptr) {
        return 0;
    }
    if (running() && soldier != kUnboundActor && character != kUnboundActor) {
        if (CSoldier* const theSoldier = castActor<CSoldier>(soldier)) {
            theSoldier->tossGrenade(asCharacter(character));
        }
    }
    return 1;
}

int32_t heinrichStrike(const SEventCommand& command, const char*& cursor) {
    char* const name = gArgumentBuffers[0];
    char* const target = gArgumentBuffers[1];
    if (!scanRow(command, cursor, 2, name, target)) {
        return reportEventError("Error parsing heinrichStrike command parms");
    }
    trim(name);
    trim(target);
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return 0;
    }
    CBraskActor* const where = lookUpCommandActor(target, 0, nullptr);
    if (where == nullptr) {
        return 0;
    }
    if (!running() || actor == kUnboundActor || where == kUnboundActor) {
        return 1;
    }
    // The striker is found under a fixed mission name, while the two arguments supply what the
    // strike is given. The search is made in a real run alone, so a level without that actor still
    // passes the syntax check.
    CBraskActor* const heinrich = gMission.findActor("heinrich");
    CHeinrich* const theHeinrich = heinrich != nullptr ? castActor<CHeinrich>(heinrich) : nullptr;
    if (theHeinrich == nullptr) {
        return reportEventError("Error: Heinrich not found.");
    }
    theHeinrich->strike(castActor<CCharacter>(actor), where->position);
    return 1;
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
    {"getCharacterHealth", "( %511[^,] , %511[^)] )%n", 5, getCharacterHealth},
    {"createActorGroup", nullptr, 0, createActorGroup},
    {"deleteActorGroup", nullptr, 0, deleteActorGroup},
    {"hurtActor", " ( %511[^,], %511[^,],%f)%n", 2, hurtActor},
    {"hurtCharacter", " ( %511[^,], %511[^,],%f)%n", 2, hurtCharacter},
    {"killCharacter", " ( %511[^,], %511[^,], %f , %f , %f , %f)%n", 0, killCharacter},
    {"killHero", " ( %511[^)])%n", 2, killHero},
    {"controlCharacter", "(%511[^,], %d )%n", 2, controlCharacter},
    {"debugCharacter", "(%511[^,)]%n", 2, debugCharacter},
    {"warpTo", "(%511[^,], %n", 4, warpTo},
    {"setActorBool", "(%511[^,], %511[^,], %511[^)])%n", 3, setActorBool},
    {"vcrPlay", "(%511[^,], %511[^)])%n", 5, vcrPlay},
    {"vcrStop", " ( )%n", 2, vcrStop},
    {"activateLight", "(%511[^,], %511[^)])%n", 5, activateLight},
    {"enablePathPoint", "(%511[^,], %511[^)])%n", 5, enablePathPoint},
    {"enableSetGeometry", "( %511[^,], %511[^,], %511[^)] )%n", 0, enableSetGeometry},
    {"enableVolumetricFog", "( %511[^)] )%n", 0, enableVolumetricFog},
    {"setFog", "( %d , %d , %d , %f , %f%n", 5, setFog},
    {"setAmbientLight", "(%f, %f)%n", 3, setAmbientLight},
    {"setSkyBoxTextureBaseName", "(%511[^)])%n", 2, setSkyBoxTextureBaseName},
    {"setSunlight", "(%f , %f , %f , %f )%n", 5, setSunlight},
    {"setWaterHeight", "( %f%n", 1, setWaterHeight},
    {"setWeather", "(%511[^)])%n", 3, setWeather},
    {"lightning", "( )%n", 2, lightning},
    {"setObjectiveActor", "(%511[^,], %511[^)])%n", 5, setObjectiveActor},
    {"resetGore", "( )%n", 2, resetGore},
    {"insetWindowCreate", "( %f , %f , %f , %f )%n", 5, insetWindowCreate},
    {"insetWindowRemove", "( )%n", 2, insetWindowRemove},
    {"displayBitmap", "( %511[^ ,)] %n", 0, displayBitmap},
    {"setComboLevel", "(%d%n", 2, setComboLevel},
    {"setSlowMoAvailability", "( %511[^)] )%n", 0, setSlowMoAvailability},
    {"setZoomAvailability", "( %511[^)] )%n", 0, setZoomAvailability},
    {"dumpWeapons", nullptr, 0, dumpWeapons},
    {"setCameraModeNormal", nullptr, 3, setCameraModeNormal},
    {"setCameraModeFollow", "(%511[^,)]%n", 1, setCameraModeFollow},
    {"setCameraModeOrbit", "(%511[^,)]%n", 2, setCameraModeOrbit},
    {"setCameraModeLockOn", "(%511[^,)]%n", 2, setCameraModeLockOn},
    {"setCameraPathActor", "(%511[^,], %f, %f %n", 3, setCameraPathActor},
    {"shakeCamera", "( %f, %f )%n", 5, shakeCamera},
    {"playSfx", "(%511[^,)]%n", 3, playSfx},
    {"killSfx", "(%511[^,)]%n", 3, killSfxCommand},
    {"fadeSfx", "(%511[^,], %f, %f )%n", 0, fadeSfxCommand},
    {"fadeAmbientSound", "(%f, %f )%n", 0, fadeAmbientSound},
    {"setMusic", "(%511[^)])%n", 3, setMusic},
    {"displayObjective", "(%511[^,], %511[^)])%n", 0, displayObjective},
    {"addObjective", "(%511[^)])%n", 3, addObjective},
    {"removeObjective", "(%511[^)])%n", 3, removeObjective},
    {"createExplosion", "( %f , %n", 0, createExplosion},
    {"setModelState", "(%511[^,], %511[^)])%n", 5, setModelState},
    {"slamModelToMotion", "(%511[^,], %511[^)])%n", 5, slamModelToMotion},
    {"beginCarryItem", "( %511[^,], %511[^,], %511[^,], %f , %f , %f , %f , %f , %f )%n", 0, beginCarryItem},
    {"dropItem", "( %511[^,],%n", 0, dropItem},
    {"setDoorState", "(%511[^,], %511[^)])%n", 5, setDoorState},
    {"setLeverState", "(%511[^,], %511[^)])%n", 5, setLeverState},
    {"setLightState", "(%511[^,], %511[^)])%n", 5, setLightState},
    {"giveBeliarParts", "(%511[^,)]%n", 2, giveBeliarParts},
    {"scaleBeliarFromScript", "( %511[^,],%n", 0, scaleBeliarFromScript},
    {"revealQueen", "(%511[^,)]%n", 2, revealQueen},
    {"infestVictim", "(%511[^,], %511[^,)]%n", 3, infestVictim},
    {"spitOutCigarette", "(%511[^,)]%n", 2, spitOutCigarette},
    {"tossGrenade", "(%511[^,], %511[^,)])%n", 3, tossGrenade},
    {"heinrichStrike", "(%511[^,], %511[^,)])%n", 4, heinrichStrike},
};

}  // namespace

void printEventErrorOnConsole() {
    // Without a console the message is not shown, but it stays in gEventErrorText for whoever asks
    // next.
    if (gConsole != nullptr) {
        gConsole->printf("%s\n", gEventErrorText);
    }
}

int32_t reportEventError(const char* const format, ...) {
    va_list args;
    va_start(args, format);
    // Cuts the message to 303 characters and a terminator. None of the arguments may point into
    // gEventErrorText itself, because vsnprintf() must not read from the buffer it is writing.
    std::vsnprintf(gEventErrorText, sizeof gEventErrorText, format, args);
    va_end(args);
    // The constant 0 lets a handler report an error and fail in a single return statement.
    return 0;
}

int32_t setEventError(const char* const text) {
    // Passing the text through "%s" keeps percent signs in it literal. As above, text must not
    // point into the error buffer.
    std::snprintf(gEventErrorText, sizeof gEventErrorText, "%s", text);
    // The condition functions use -1 for failure, since 0 is already their value for false.
    return -1;
}

int32_t parseDeathType(const char* const name, int32_t* const code) {
    return findCode(kDeathTypes, name, code);
}

int32_t parseDamageType(const char* const name, int32_t* const code) {
    const int32_t found = findDamageType(name);
    // findDamageType() shows a miss by a negative number. This turns it into the found-or-not
    // answer of the other parsers, and *code is left alone on a miss as it is there.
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
        // Comparing the keyword's length alone would let "createActorGroup(" match the row
        // createActor. The character after the match, 'G', is a letter, so that row is passed over
        // and the search goes on. Reading command[length] stays inside the string, since the
        // characters before it have just matched.
        if (strncasecmp(command, row.keyword, length) == 0 && !isLetterOrDigit(command[length])) {
            return &row;
        }
    }
    return nullptr;
}

// Tells a mistake from a name with nothing behind it yet. A missing mission actor is an error and
// gives null; an unset variable or an absent player gives kUnboundActor, which callers treat as
// nothing to do. Callers must test for both before they use the pointer.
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
    // A hash outranks the filter: when both are given, classFilter is not looked at. With neither,
    // an actor of whatever class passes.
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
    // A variable can hold different actors in the course of play, so one of the wrong class counts
    // as unbound and is no error. A fixed name or "$" with the wrong class is reported.
    if (variable) {
        return kUnboundActor;
    }
    reportEventError("Actor \"%s\" is of type %s, this command requires an actor of type %s.", name,
                     actorClassName(actor), required);
    return nullptr;
}

const char* readParenthesisedArgument(const char*& cursor, char* const buffer, const int32_t size,
                                      const bool needOpening) {
    const char* at = cursor;
    if (*at == '(') {
        ++at;
    } else if (needOpening) {
        return "No opening parenthesis";
    }
    const char* const start = at;
    // Starts at 1 for the parenthesis already passed, so inner pairs balance out: "(a(b)c)" gives
    // "a(b)c". When needOpening is false and no '(' is found, the text is read as if one had been
    // passed.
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
    // One byte is needed for the terminator, so a 512-byte buffer takes 511 characters. Blanks at
    // the ends count here, because the trimming follows the copy.
    if (length >= static_cast<size_t>(size)) {
        return "Argument too long";
    }
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    trim(buffer);
    // The caller's cursor is moved here alone, so it still points to the start of the argument
    // after each of the errors above.
    cursor = skipWhite(at + 1);
    return nullptr;
}

int32_t CEventList::runCommands(const char* const text) {
    // The flag is not put back afterwards. A call made while a syntax check is under way would
    // turn the rest of that check into a real run.
    gEventCheckOnly = 0;
    runCommandList(text);
    return 1;
}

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
        // Semicolons split the text wherever they stand, inside parentheses too, so an argument
        // cannot contain one.
        while (*end != '\0' && *end != ';') {
            ++end;
        }
        const char* const next = *end == ';' ? end + 1 : end;
        // The blanks before a semicolon are taken off. This cannot run below at, which stands on a
        // character that is not white space.
        while (end > at && isWhite(end[-1])) {
            --end;
        }
        const char* const start = at;
        const size_t length = static_cast<size_t>(end - at);
        // Advanced before the empty test, so the continue for an empty command, as in "a;;b", goes
        // on behind the semicolon and does not loop on the same spot.
        at = next;
        if (length == 0) {
            continue;
        }
        int32_t ok = 0;
        if (length >= sizeof gCommandBuffer) {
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
            // The syntax check stops at the first failure so that gEventErrorText still holds its
            // message. A real run logs the failure and goes on with the next command, because one
            // bad command should not cancel the others.
            if (gEventCheckOnly != 0) {
                return 0;
            }
            debugPrintf("EVENT: **WARNING** Error: %s\n", gEventErrorText);
        }
    }
}

int32_t CEventList::runCommand(const char* command) {
    // Cleared for each command, so text found here afterwards belongs to this command and not to
    // an earlier one.
    gEventErrorText[0] = '\0';
    if (command == nullptr || command[0] == '\0' || strcasecmp(command, "none") == 0) {
        return 1;
    }
    // One leading dot is dropped, and the rest is treated as if it had been written without it.
    if (command[0] == '.') {
        ++command;
    }
    if (std::strlen(command) >= sizeof gCommandBuffer) {
        return reportEventError("Command too long (max %d characters)", kEventBufferSize - 1);
    }
    // The handlers' cursor will point into this copy. The command must not lie in gCommandBuffer
    // itself, since snprintf() may not copy within one buffer; runCommandList() passes an array of
    // its own.
    std::snprintf(gCommandBuffer, sizeof gCommandBuffer, "%s", command);
    // Text without an opening parenthesis is an event name and not a command: "doorOpened" raises
    // an event, while "flagOn(x)" goes to the keyword table.
    if (std::strchr(gCommandBuffer, '(') == nullptr) {
        return raiseEvent(gCommandBuffer);
    }
    const SEventCommand* const row = findEventCommand(gCommandBuffer);
    if (row == nullptr) {
        return reportEventError("Unknown meta-function starting at %s", gCommandBuffer);
    }
    // White space after the keyword is skipped, so "flagOn (x)" works like "flagOn(x)". Handlers
    // can count on the cursor standing on the first character that is not blank.
    const char* cursor = skipWhite(gCommandBuffer + std::strlen(row->keyword));
    if (row->handler(*row, cursor) == 0) {
        return 0;
    }
    cursor = skipWhite(cursor);
    // The rest of the text is tested after the handler has returned. In a real run the command has
    // then already taken effect, and the failure adds the warning.
    if (*cursor != '\0') {
        return reportEventError("Extra characters found");
    }
    return 1;
}

const char* CEventList::checkCommandSyntax(const char* const text) {
    if (text == nullptr || text[0] == '\0') {
        return nullptr;
    }
    // The old value is restored afterwards, so a check made inside another check leaves the outer
    // one in check-only mode.
    const int32_t saved = gEventCheckOnly;
    gEventCheckOnly = 1;
    const int32_t ok = runCommandList(text);
    gEventCheckOnly = saved;
    // The pointer leads into the shared error text, so the caller has to use or copy it before the
    // next command or condition runs.
    return ok != 0 ? nullptr : gEventErrorText;
}

int32_t CEventList::evaluateConditionArgument(const char* const text, int32_t* const value) {
    *value = 0;
    if (text == nullptr || text[0] == '\0' || strcasecmp(text, "none") == 0) {
        return 1;
    }
    if (strcasecmp(text, "true") == 0) {
        *value = 1;
        return 1;
    }
    if (gEventCheckOnly != 0) {
        // A syntax check is interested in whether the condition parses. *value stays 0 even when
        // the condition holds at the moment.
        return evaluateCondition(text) < 0 ? 0 : 1;
    }
    gEventErrorText[0] = '\0';
    const int32_t result = evaluateCondition(text);
    // A faulty condition does not stop a command in a real run: the message goes to the console
    // and the value stays 0. enablePathPoint with a broken condition, for example, switches its
    // point off.
    if (result < 0) {
        printEventErrorOnConsole();
        return 1;
    }
    *value = result;
    return 1;
}
