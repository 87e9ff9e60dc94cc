// The script's keywords: control flow, the lines handed to the event list and the script's own
// commands.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/motion.h"
#include "core/anim/motionController.h"
#include "core/characters/character.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/props/door.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "engine/CIniFile.h"
#include "support/COutStreamFile.h"
#include "support/angles.h"
#include "support/dosio.h"
#include "support/finiteScan.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/xform.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Every "%255[" scan in the handlers fills a buffer of this size: 255 characters and the closing
// zero. The width is written out in each pattern, so making this smaller without changing the
// patterns lets a long argument run past its buffer.
constexpr int32_t kNameSize = 256;

// The keywords whose lines the event list runs whole, in the order they are tested.
constexpr const char* kEventKeywords[] = {
    "activateLight", "addObjective", "enablePathPoint", "beginCarryItem", "controlCharacter", "createActor",
    "createActorGroup", "createExplosion", "debugCharacter", "deleteActor", "deleteActorGroup", "displayBitmap",
    "displayObjective", "dropItem", "decCounter", "dumpWeapons", "enableVolumetricFog", "enableSetGeometry",
    "fadeSfx", "fadeAmbientSound", "flagOn", "flagOff", "gameFlagOn", "gameFlagOff", "getCharacterHealth",
    "giveBeliarParts", "hurtCharacter", "hurtActor", "incCounter", "infestVictim", "insetWindowCreate",
    "insetWindowRemove", "killCharacter", "killHero", "killSfx", "lightning", "playSfx", "resetGore",
    "revealQueen", "removeObjective", "setActorBool", "setAmbientLight", "scaleBeliarFromScript",
    "setSkyBoxTextureBaseName", "setCameraModeOrbit", "setCameraModeLockOn", "setCameraModeFollow",
    "setCameraModeNormal", "setCameraPathActor", "setComboLevel", "setCounter", "setDoorState", "setFog",
    "setGroupAmbient", "setLeverState", "setLightState", "setModelState", "setMusic", "setObjectiveActor",
    "setSlowMoAvailability", "setSunlight", "setTimer", "setRealTimer", "setWaterHeight", "setWeather",
    "setZoomAvailability", "shakeCamera", "slamModelToMotion", "spitOutCigarette", "tossGrenade", "vcrPlay",
    "vcrStop", "warpTo", "heinrichStrike"};
// The same 74 stands in the sum under kScriptCommands. A new event keyword changes the count in
// both places, or the build stops.
static_assert(sizeof kEventKeywords / sizeof kEventKeywords[0] == 74);

// Trims blanks from both ends in place.
void trim(char* const text) {
    char* first = text;
    while (*first == ' ' || *first == '\t') {
        ++first;
    }
    // Measured after the leading blanks are passed, so text of nothing but blanks gives 0 here,
    // the second loop is not entered and the result is the empty string.
    size_t length = std::strlen(first);
    while (length > 0 && (first[length - 1] == ' ' || first[length - 1] == '\t')) {
        --length;
    }
    // The kept text and its new place overlap whenever fewer blanks were skipped than characters
    // are kept, which memmove allows and memcpy does not. The terminator can only be written after
    // the move, since it may land on a character still to be moved.
    std::memmove(text, first, length);
    text[length] = '\0';
}

// Runs the condition: its value, false on an error.
bool conditionValue(const char* const condition) {
    return gEventList->testCondition(condition);
}

// An actor argument: the actor, or null. A failed look-up of a variable stops the effect and is
// no error; any other failure is.
bool resolveActor(const char* name, const char* className, CBraskActor*& actor) {
    // Works on a copy, so the caller's name keeps its blanks and can still be quoted as it was
    // written.
    char trimmed[kNameSize];
    std::snprintf(trimmed, sizeof trimmed, "%s", name);
    trim(trimmed);
    actor = lookUpScriptActor(trimmed, className);
    if (actor != nullptr) {
        return true;
    }
    // An empty variable gives true with a null actor and gScriptExecute switched off. A handler
    // must therefore resolve all its actors first and test gScriptExecute afterwards; it is that
    // test that keeps the null actor from being used. A handler that touches the actor outside
    // that test has to check for null itself, as hGesture and hDismember do.
    if (gScriptActorWasVariable != 0) {
        gScriptExecute = false;
        return true;
    }
    return false;
}

// ---- control flow ----

bool hIf(CScript& script, const SScriptLine& line) {
    char condition[kScriptConditionSize];
    if (readScriptCondition(condition) == 0) {
        return false;
    }
    // When the condition holds nothing is changed: script.nextCmd already points at the following
    // line. A check passes here too, without running the condition, so the command under the "if"
    // is checked like any other line.
    if (gScriptCheckMode != 0 || conditionValue(condition)) {
        return true;
    }
    // The line comes in as const, but its jump target is kept in it once found, so the search is
    // made only the first time the condition is false. Zero means not found yet.
    SScriptLine& self = const_cast<SScriptLine&>(line);
    if (self.jumpTarget > 0) {
        script.nextCmd = self.jumpTarget;
        return true;
    }
    // Taken from the line's address, so the line handed in must be the element of script.lines
    // itself and not a copy of it.
    const int32_t index = static_cast<int32_t>(&line - script.lines);
    int32_t target = script.findEndOfCommand(index + 1, false);
    if (target <= 0) {
        return setScriptError("Can't skip next command after if statement on line %d", line.sourceLine) != 0;
    }
    // Past the last line there is no "else" to look at: the overrun follows.
    if (target < script.lineCount && strncasecmp(script.lines[target].text, "else", 4) == 0) {
        // With the "if" at index 4, its command at 5 and the "else" at 6, the search gives 6 and
        // this step makes it 7, the first line of the else branch. Landing on 6 instead would run
        // hElse, which skips that very branch.
        ++target;
    }
    self.jumpTarget = target;
    script.nextCmd = target;
    return true;
}

// At run time this line is reached by running on from the command under a true "if", because hIf
// sends a false condition to the line after the "else". All that is left to do is to jump over the
// else branch. As in hIf the target is kept in the line after the first search.
bool hElse(CScript& script, const SScriptLine& line) {
    SScriptLine& self = const_cast<SScriptLine&>(line);
    int32_t target = self.jumpTarget;
    if (target <= 0) {
        const int32_t index = static_cast<int32_t>(&line - script.lines);
        target = script.findEndOfCommand(index + 1, true);
        if (target <= 0) {
            return setScriptError("Can't skip next command after else statement on line %d", line.sourceLine) != 0;
        }
        self.jumpTarget = target;
    }
    script.nextCmd = target;
    return true;
}

// Shared by goto and gosub. All that is left of the line at the cursor is taken as the label.
// Success empties the cursor, as the whole line is used up, and returns the label's line; failure
// returns -1 with the error text set and leaves the cursor where it was.
int32_t resolveLabel(CScript& script, const SScriptLine& line, const char* what) {
    SScriptLine& self = const_cast<SScriptLine&>(line);
    if (self.jumpTarget > 0) {
        gScriptCursor = "";
        return self.jumpTarget;
    }
    const int32_t target = script.findLabel(gScriptCursor);
    if (target < 0) {
        setScriptError("Undefined label %s used in %s statement on line %d", gScriptCursor, what, line.sourceLine);
        return -1;
    }
    gScriptCursor = "";
    self.jumpTarget = target;
    return target;
}

// In check mode the label is still looked up, so an undefined one is reported before the script
// runs, but the jump is not made and the check goes on with the lines in order.
bool hGoto(CScript& script, const SScriptLine& line) {
    const int32_t target = resolveLabel(script, line, "goto");
    if (target < 0) {
        return false;
    }
    if (gScriptCheckMode == 0) {
        script.nextCmd = target;
    }
    return true;
}

// The return place pushed is script.nextCmd as it stands, which is already the line after the
// gosub. It must be saved before nextCmd is overwritten with the target, or hReturn would come
// back to the label.
bool hGosub(CScript& script, const SScriptLine& line) {
    const int32_t target = resolveLabel(script, line, "gosub");
    if (target < 0) {
        return false;
    }
    if (gScriptCheckMode != 0) {
        return true;
    }
    // The count is tested before the write, so the last slot used is kScriptCallStackSize - 1. A
    // full stack fails the line and leaves the stack as it was.
    if (script.callStackCount < kScriptCallStackSize) {
        script.callStack[script.callStackCount++] = script.nextCmd;
        script.nextCmd = target;
        return true;
    }
    // Writes the failing line and then the stack, newest call first, to help find the endless
    // recursion. The script fails in the same way when the file can't be opened.
    COutStreamFile out;
    if (out.openPath("stack.txt", "wt") != 0) {
        out.printf("line%6d: %s\n", line.sourceLine, line.text);
        for (int32_t i = script.callStackCount - 1; i >= 0; --i) {
            const int32_t back = script.callStack[i];
            // A return line is the line after a gosub: name that gosub line.
            const SScriptLine& caller = script.lines[back > 0 ? back - 1 : 0];
            out.printf("line%6d: %s\n", caller.sourceLine, caller.text);
        }
        out.close();
    }
    return setScriptError("Call stack overflow detected on script line %d.  Check stack.txt for details.",
                          line.sourceLine) != 0;
}

// A check never pushes anything in hGosub, so the stack is no guide there, and testing it would
// report a sound "return" as one without a gosub.
bool hReturn(CScript& script, const SScriptLine& line) {
    if (gScriptCheckMode != 0) {
        return true;
    }
    if (script.callStackCount == 0) {
        return setScriptError("Return without gosub detected on script line %d.", line.sourceLine) != 0;
    }
    script.nextCmd = script.callStack[--script.callStackCount];
    return true;
}

// The ended mark stops the script for good, while a step result of 0 by itself only stops it for
// now, as in hIdle and hWaitFor. The commands that finish the script set both.
bool hEnd(CScript& script, const SScriptLine&) {
    if (gScriptExecute) {
        script.ended = 1;
        gScriptStepResult = 0;
    }
    return true;
}

// Stops for this step and names the following line as the place to resume. Resuming on the idle
// line itself would only stop there again, and the script would never get past it.
bool hIdle(CScript& script, const SScriptLine&) {
    gScriptStepResult = 0;
    gScriptResumeLine = script.nextCmd;
    return true;
}

// ---- the script's own commands ----

bool hWait(CScript& script, const SScriptLine&) {
    float seconds = 0.0f;
    int32_t used = 0;
    // The "%n" is not counted in the result of sscanf, so the result alone can't show that the
    // closing bracket was there. "(2.5" returns 1 but leaves used at 0, while "(2.5)" returns 1
    // with used at 5. Starting used at 0 and testing it is what catches the missing bracket, here
    // and in the other scans.
    if (std::sscanf(gScriptCursor, "(%f)%n", &seconds, &used) < 1 || used == 0) {
        return setScriptError("Error parsing time value on wait statament") != 0;
    }
    gScriptCursor += used;
    // A negative time would end the program in the timer, and one that is no number (nan, inf)
    // would spoil the frame's time left: either is the line's error instead.
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        return setScriptError("Error parsing time value on wait statament") != 0;
    }
    if (gScriptExecute) {
        gScriptStepResult = script.processTimer(seconds, gScriptTimeLeft);
    }
    return true;
}

// The condition is run again on every pass through this line. While it is false the step result is
// 0; once it is true the result is left alone and the script goes on. Unlike hIdle it does not
// move the resume line.
bool hWaitFor(CScript&, const SScriptLine&) {
    char condition[kScriptConditionSize];
    if (readScriptCondition(condition) == 0) {
        return false;
    }
    if (gScriptExecute && !conditionValue(condition)) {
        gScriptStepResult = 0;
    }
    return true;
}

bool hDebug(CScript&, const SScriptLine& line) {
    char text[300];
    if (readScriptArgument(text, sizeof text) == 0) {
        return false;
    }
    if (gScriptExecute) {
        // The text can take 299 characters, and the fixed words with the longest line number need
        // about 42 more, so the message fits without being cut.
        char box[400];
        std::snprintf(box, sizeof box, "Script debug message at line %d:\n%s", line.sourceLine, text);
        scriptShowBox(0, box);
    }
    return true;
}

bool hGtfo(CScript& script, const SScriptLine& line) {
    char text[300];
    if (readScriptArgument(text, sizeof text) == 0) {
        return false;
    }
    if (gScriptExecute) {
        char box[400];
        std::snprintf(box, sizeof box, "Script GTFO at line %d:\n%s\nTerminating mission.", line.sourceLine, text);
        scriptShowBox(2, box);
        script.ended = 1;
        gScriptStepResult = 0;
    }
    return true;
}

bool hBreakPoint(CScript& script, const SScriptLine& line) {
    if (gScriptExecute) {
        char text[80];
        std::snprintf(text, sizeof text, "Script breakpoint reached at line %d", line.sourceLine);
        gGame->showMessage(text, 1.0f + 0.05f * static_cast<float>(std::strlen(text)), 0.9f, 0);
        script.haltState = 2;
    }
    return true;
}

bool hRaise(CScript&, const SScriptLine&) {
    char text[100];
    if (readScriptArgument(text, sizeof text) == 0) {
        // The reason is copied out before the call, so that the new error text is not formatted
        // from the buffer it may be written to.
        char reason[kScriptErrorTextSize];
        std::snprintf(reason, sizeof reason, "%s", gScriptErrorText);
        return setScriptError("Error parsing event expression on raise statament: %s", reason) != 0;
    }
    // There are three cases, not two: a check tests the syntax of the quoted commands, an
    // executing script runs them, and with both off the argument is read and nothing else happens.
    if (gScriptCheckMode != 0) {
        const char* const error = gEventList->checkCommandSyntax(text);
        if (error != nullptr) {
            return setScriptError("%s", error) != 0;
        }
    } else if (gScriptExecute) {
        gEventList->runCommands(text);
    }
    return true;
}

bool hRollCredits(CScript& script, const SScriptLine&) {
    int32_t used = 0;
    // The pattern converts nothing, so the result of sscanf says nothing about a match; only used
    // does. The blanks in the pattern match any number of blanks, none included, so "()" and "( )"
    // both pass.
    std::sscanf(gScriptCursor, " ( )%n", &used);
    if (used == 0) {
        return setScriptError("Error parsing rollCredits command") != 0;
    }
    gScriptCursor += used;
    if (gScriptExecute) {
        script.ended = 1;
        gScriptStepResult = 0;
    }
    return true;
}

bool hSetSkipLabel(CScript& script, const SScriptLine&) {
    char label[100];
    if (readScriptArgument(label, sizeof label) == 0) {
        return false;
    }
    const int32_t target = script.findLabel(label);
    if (target < 0) {
        return setScriptError("Undefined label '%s'", label) != 0;
    }
    if (gScriptExecute) {
        script.skipLabelLine = target;
    }
    return true;
}

// "allowEnemyAttack", "allowHeroControls", "allowHeroDamage".
template <int kWhich>
bool hAllow(CScript&, const SScriptLine&) {
    char condition[kScriptConditionSize];
    if (readScriptCondition(condition) == 0) {
        return false;
    }
    if (gScriptExecute) {
        // The condition is run only when the command takes effect. As conditionValue gives false
        // on an error, a condition that fails to run forbids rather than allows.
        const int32_t value = conditionValue(condition) ? 1 : 0;
        if (kWhich == 0) {
            gGame->allowEnemyAttackFlag = value;
        } else if (kWhich == 1) {
            // This flag means the opposite of the keyword. allowHeroControls with a false
            // condition gives value 0, so the input lock becomes 1 and gScriptResetInput is set
            // with it; a true condition clears both. The other two keywords store the value as it
            // is.
            gGame->playerInputLocked = !value;
            gScriptResetInput = !value;
        } else {
            gGame->allowDamageFlag = value;
        }
    }
    return true;
}

bool hChainToMission(CScript& script, const SScriptLine&) {
    char name[200];
    if (readScriptArgument(name, sizeof name) == 0) {
        return false;
    }
    if (!isPlainScriptName(name)) {
        return setScriptError("Invalid mission name '%s'", name) != 0;
    }
    if (gScriptExecute) {
        // Set before the hero is looked at, so the script stops here in either case. When the
        // hero's deathState is not 0 the mission is not changed and the script is not marked as
        // ended. With no character in the first hero slot the change goes ahead.
        gScriptStepResult = 0;
        CCharacter* const hero = castActor<CCharacter>(gHeroes[0]);
        if (hero == nullptr || hero->deathState() == 0) {
            gGame->chainToMission(name);
            script.ended = 1;
        }
    }
    return true;
}

bool hQueueVideo(CScript&, const SScriptLine&) {
    char name[kNameSize];
    int32_t used = 0;
    // The name stops at a comma as well as at the bracket, so "(intro, 2)" matches the name, fails
    // on the ")" that must follow and leaves used at 0. An empty "()" fails too, because a
    // bracketed set has to match at least one character.
    if (std::sscanf(gScriptCursor, "(%255[^,)])%n", name, &used) < 1 || used == 0) {
        return setScriptError("Error parsing queueVideo command parms") != 0;
    }
    gScriptCursor += used;
    trim(name);
    if (!isPlainScriptName(name)) {
        return setScriptError("Invalid video name '%s'", name) != 0;
    }
    if (gScriptExecute) {
        gGame->queueVideo(name);
    }
    return true;
}

bool hSetActorVariable(CScript&, const SScriptLine&) {
    char variable[kNameSize];
    char name[kNameSize];
    int32_t used = 0;
    if (std::sscanf(gScriptCursor, "(%255[^,], %255[^)])%n", variable, name, &used) < 2 || used == 0) {
        return setScriptError("Error parsing setActorVariable command parms") != 0;
    }
    gScriptCursor += used;
    trim(variable);
    trim(name);
    if (validateActorVariableName(variable) == 0) {
        return false;
    }
    // Calls lookUpScriptActor directly and not through resolveActor, which would switch
    // gScriptExecute off for an empty variable and so drop the assignment. Here a null actor is a
    // value like any other and is stored.
    CBraskActor* const actor = lookUpScriptActor(name, "CBraskActor");
    // Only a check treats an actor that isn't found as an error, and only when it was named
    // outright. A variable need not hold an actor yet while the script is being checked.
    if (actor == nullptr && gScriptCheckMode != 0 && gScriptActorWasVariable == 0) {
        return false;
    }
    if (gScriptExecute && gEventList->setActorVariable(variable, actor) == 0) {
        return setScriptError("%s", gEventErrorText) != 0;
    }
    return true;
}

bool hSetDeathAltitude(CScript&, const SScriptLine&) {
    float height = 0.0f;
    int32_t used = 0;
    // The finite test comes last, so it looks at the height only after the scan has filled it. It
    // keeps nan and inf, which "%f" accepts, out of the mission.
    if (std::sscanf(gScriptCursor, "( %f )%n", &height, &used) < 1 || used == 0 || !std::isfinite(height)) {
        return setScriptError("Error parsing setDeathAltitude parms") != 0;
    }
    gScriptCursor += used;
    if (gScriptExecute) {
        gMission.deathAltitude = height;
    }
    return true;
}

bool hSetTimeFactor(CScript&, const SScriptLine&) {
    char factorText[64];
    int32_t used = 0;
    if (std::sscanf(gScriptCursor, "(%63[^,)]%n", factorText, &used) < 1 || used == 0) {
        return setScriptError("Error parsing setTimeFactor command parms") != 0;
    }
    // The optional part is read through a local cursor. gScriptCursor moves only once the closing
    // bracket has been found.
    const char* cursor = gScriptCursor + used;
    trim(factorText);
    char* end = nullptr;
    const float factor = std::strtof(factorText, &end);
    // The factor is read as text and converted by strtof so that all of it must be a number:
    // "1.5x" stops at the "x" and is refused, where "%f" would have taken 1.5. Written as !(factor
    // > 0.0f) the test also refuses nan, for which every comparison is false. The range is above
    // 0, up to and including 4.
    if (end == factorText || *end != '\0' || !(factor > 0.0f) || factor > 4.0f) {
        return setScriptError("Invalid time factor %s", factorText) != 0;
    }
    float ramp = 0.0f;
    used = 0;
    // A ramp that doesn't scan is not reported here. The cursor stays on the comma, and the test
    // for the closing bracket below then refuses the line. Without a ramp the value stays 0.
    if (std::sscanf(cursor, ",%f%n", &ramp, &used) >= 1 && used > 0) {
        cursor += used;
        if (!(ramp >= 0.0f) || ramp > 99.9f) {
            return setScriptError("setTimeFactor rampTime of %g is no bueno", static_cast<double>(ramp)) != 0;
        }
    }
    while (*cursor == ' ' || *cursor == '\t') {
        ++cursor;
    }
    if (*cursor != ')') {
        return setScriptError("Error parsing setTimeFactor command parms") != 0;
    }
    gScriptCursor = cursor + 1;
    if (gScriptExecute) {
        gGame->setTimeFactor(factor, ramp);
    }
    return true;
}

bool hMovePlatform(CScript&, const SScriptLine&) {
    char name[kNameSize];
    float position = 0.0f;
    float rate = 0.0f;
    int32_t used = 0;
    // Only the rate needs the finite test. A position that is nan or inf fails the range test that
    // follows.
    if (std::sscanf(gScriptCursor, "(%255[^,], %f , %f )%n", name, &position, &rate, &used) < 3 || used == 0 ||
        !std::isfinite(rate)) {
        return setScriptError("Error parsing movePlatform command parms") != 0;
    }
    gScriptCursor += used;
    if (!(position >= 0.0f && position <= 1.0f)) {
        return setScriptError("Paramater must be in range 0.0 .. 1.0") != 0;
    }
    if (!(rate > 0.0f)) {
        return setScriptError("Invalid movement rate %f", static_cast<double>(rate)) != 0;
    }
    CBraskActor* platform = nullptr;
    if (!resolveActor(name, "CPlatform", platform)) {
        return false;
    }
    if (gScriptExecute) {
        if (CPlatform* const thePlatform = castActor<CPlatform>(platform)) {
            thePlatform->moveTo(position, rate);
        }
    }
    return true;
}

bool hSetIniInt(CScript&, const SScriptLine&) {
    char key[kNameSize];
    int32_t value = 0;
    int32_t used = 0;
    if (std::sscanf(gScriptCursor, "(%255[^,], %d )%n", key, &value, &used) < 2 || used == 0) {
        return setScriptError("Error parsing setIniInt command parms") != 0;
    }
    gScriptCursor += used;
    trim(key);
    if (gScriptExecute) {
        // The file is opened for each command and only when it takes effect, so a check leaves it
        // alone and no settings are held between two commands.
        CIniFile ini("system\\quellorn.ini", "Game");
        ini.setInt(key, value);
    }
    return true;
}

bool hGetIniInt(CScript&, const SScriptLine&) {
    char key[kNameSize];
    char counter[kNameSize];
    int32_t used = 0;
    if (std::sscanf(gScriptCursor, "(%255[^,], %255[^,)] )%n", key, counter, &used) < 2 || used == 0) {
        return setScriptError("Error parsing getIniInt command parms") != 0;
    }
    gScriptCursor += used;
    trim(key);
    trim(counter);
    if (gScriptExecute) {
        // The value starts as the counter's present one, so when getInt leaves it untouched the
        // counter is written back unchanged instead of being set to some default.
        int32_t value = gEventList->getCounter(counter);
        CIniFile ini("system\\quellorn.ini", "Game");
        ini.getInt(key, &value);
        gEventList->setCounter(counter, value);
    }
    return true;
}

// Scans the pattern at the cursor; true when it matched through its final "%n" (the cursor moves on).
template <typename... Args>
bool scanAt(const char* pattern, int32_t expected, Args... args) {
    // The address of used is handed over last, so each pattern must end in "%n", and expected must
    // not count it. The buffer sizes can't be seen from here: the widths in the pattern have to
    // fit the arrays passed in. On failure the cursor stays put, though some of the arguments may
    // already have been written.
    int32_t used = 0;
    const int32_t got = std::sscanf(gScriptCursor, pattern, args..., &used);
    // Refuses a number that was scanned as nan or inf, so handlers that read through here don't
    // each need their own finite test.
    if (got < expected || used == 0 || !scannedValuesFinite(args...)) {
        return false;
    }
    gScriptCursor += used;
    return true;
}

// Only for an actor that resolveActor found as a character.
CCharacter* asCharacter(CBraskActor* actor) {
    return castActor<CCharacter>(actor);
}

// The name of the character's model for messages.
const char* characterModelName(CCharacter* const character) {
    const CDeformableModelInstance* const instance = character->getModelInstance();
    // The result goes straight into a "%s" of an error message, so a missing model must give some
    // text and not a null pointer.
    return instance != nullptr && instance->getModelName()[0] != '\0' ? instance->getModelName() : "(none)";
}

// "(name)" read whole; a character looked up.
bool characterArgument(CBraskActor*& actor, const int32_t size) {
    char name[kNameSize];
    // The caller may ask for a shorter limit than the buffer but not a longer one; the smaller of
    // the two is used, so a large size can't overrun name.
    if (readScriptArgument(name, size < kNameSize ? size : kNameSize) == 0) {
        return false;
    }
    return resolveActor(name, "CCharacter", actor);
}

bool hAddHealthBar(CScript&, const SScriptLine&) {
    CBraskActor* actor = nullptr;
    if (!characterArgument(actor, 100)) {
        return false;
    }
    // Unlike most commands this one reaches the overlay even when the script isn't executing, with
    // 2 in place of 1. That is why the actor is tested for null here: an empty variable gets this
    // far.
    if (actor != nullptr && gOverlay != nullptr) {
        gOverlay->addHealthBar(actor, gScriptExecute ? 1 : 2);
    }
    return true;
}

bool hRemoveHealthBar(CScript&, const SScriptLine&) {
    CBraskActor* actor = nullptr;
    if (!characterArgument(actor, 100)) {
        return false;
    }
    if (gScriptExecute && gOverlay != nullptr) {
        gOverlay->removeHealthBar(actor);
    }
    return true;
}

// "attachActorToActor" (kPlatform 0) and "attachActorToPlatform" (1): the second is the parent.
template <int kPlatform>
bool hAttach(CScript&, const SScriptLine&) {
    char child[kNameSize];
    char parent[kNameSize];
    if (!scanAt("(%255[^,], %255[^)])%n", 2, child, parent)) {
        return setScriptError(kPlatform ? "Error parsing attachActorToPlatform command parms"
                                        : "Error parsing attachActorToActor command parms") != 0;
    }
    CBraskActor* parentActor = nullptr;
    CBraskActor* childActor = nullptr;
    // The order of the two look-ups differs between the keywords, and with it which actor is
    // reported first when neither is found.
    if (kPlatform) {
        if (!resolveActor(parent, "CPlatform", parentActor) || !resolveActor(child, "CBraskActor", childActor)) {
            return false;
        }
    } else if (!resolveActor(child, "CBraskActor", childActor) || !resolveActor(parent, "CBraskActor", parentActor)) {
        return false;
    }
    if (gScriptExecute) {
        // The script names the child first and the parent second, while attachActor takes the
        // parent first.
        CBraskActor::attachActor(parentActor, childActor);
    }
    return true;
}

bool hDetach(CScript&, const SScriptLine&) {
    char name[kNameSize];
    if (!scanAt("(%255[^)])%n", 1, name)) {
        return setScriptError("Error parsing detachActorFromActor command parms") != 0;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CBraskActor", actor)) {
        return false;
    }
    if (gScriptExecute) {
        CBraskActor::detachActor(actor);
    }
    return true;
}

bool hCacheVcrFile(CScript&, const SScriptLine&) {
    char name[64];
    if (readScriptArgument(name, sizeof name) == 0) {
        return false;
    }
    // The name is tested before it is looked for under the data folder, and the size test refuses
    // an empty file as well as a missing one. Both run during a check, so the file has to be there
    // by then.
    if (!isPlainScriptName(name) || getFileSize("data", name) <= 0) {
        return setScriptError("No such VCR file '%s'", name) != 0;
    }
    if (gScriptExecute) {
        gVcr.cache(name);
    }
    return true;
}

bool hCancelWalkTo(CScript&, const SScriptLine&) {
    char name[200];
    if (readScriptArgument(name, sizeof name) == 0) {
        return false;
    }
    // Tested before any look-up and without regard to case, so an actor named "all" can't be
    // picked out by this command.
    if (strcasecmp(name, "all") == 0) {
        if (gScriptExecute && gSet != nullptr) {
            for (int32_t i = 0; i < gSet->actorCount; ++i) {
                CBraskActor* const actor = gSet->actors[i];
                // The list may have empty slots and holds actors of other kinds, so each one is
                // tested before it is used as a character.
                if (actor != nullptr && actorIsA(actor, "CCharacter")) {
                    asCharacter(actor)->setFollowTarget(nullptr, 0.0f, 0.0f);
                }
            }
        }
        return true;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    if (gScriptExecute) {
        asCharacter(actor)->setFollowTarget(nullptr, 0.0f, 0.0f);
    }
    return true;
}

bool hWalkTo(CScript&, const SScriptLine&) {
    char name[kNameSize];
    char target[kNameSize];
    if (!scanAt("(%255[^,], %255[^,)] %n", 2, name, target)) {
        return setScriptError("Error parsing walkTo command parms") != 0;
    }
    float distance = 0.0f;
    // So large that it amounts to no limit when the script gives none. The two numbers are taken
    // in order, so a limit needs a distance before it: "(guard, gate, 2.5)" sets the distance to
    // 2.5 and leaves the limit as it is here.
    float limit = 10000000000.0f;
    if (*gScriptCursor == ',' && !scanAt(",%f %n", 1, &distance)) {
        return setScriptError("Error parsing walkTo command parms") != 0;
    }
    if (*gScriptCursor == ',' && !scanAt(",%f %n", 1, &limit)) {
        return setScriptError("Error parsing walkTo command parms") != 0;
    }
    // The blank before "%n" in the scans has already skipped the blanks after the last argument,
    // so the bracket must be right at the cursor. A third number would leave a comma here and is
    // refused.
    if (*gScriptCursor != ')') {
        return setScriptError("Missing closing parenthesis on walkTo parms") != 0;
    }
    ++gScriptCursor;
    CBraskActor* actor = nullptr;
    CBraskActor* goal = nullptr;
    if (!resolveActor(name, "CCharacter", actor) || !resolveActor(target, "CBraskActor", goal)) {
        return false;
    }
    if (gScriptExecute) {
        asCharacter(actor)->setFollowTarget(goal, distance, limit);
    }
    return true;
}

bool hSetWalkTimeout(CScript&, const SScriptLine&) {
    char name[kNameSize];
    float seconds = 0.0f;
    if (!scanAt("(%255[^,], %f)%n", 2, name, &seconds)) {
        return setScriptError("Error parsing setWalkTimeout parms") != 0;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    if (gScriptExecute) {
        asCharacter(actor)->setScriptWalkTimer(seconds);
    }
    return true;
}

bool hOpenDoor(CScript& script, const SScriptLine&) {
    char name[kNameSize];
    char door[kNameSize];
    if (!scanAt("(%255[^,], %255[^)])%n", 2, name, door)) {
        return setScriptError("Error parsing openDoor command parms") != 0;
    }
    CBraskActor* doorActor = nullptr;
    CBraskActor* actor = nullptr;
    if (!resolveActor(door, "CDoor", doorActor) || !resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    if (gScriptExecute) {
        // The command takes several passes. The first finds cmdTimer below 0, hands the door to
        // the character and sets the timer to 1, which serves here only as a mark that the request
        // was made. Later passes ask whether the door is cleared, and the result stays 0 until it
        // is.
        gScriptStepResult = 0;
        if (script.cmdTimer < 0.0f) {
            asCharacter(actor)->setDoorToOpen(doorActor);
            script.cmdTimer = 1.0f;
        } else if (asCharacter(actor)->isDoorCleared()) {
            gScriptStepResult = 1;
        }
    }
    return true;
}

bool hChangeSetFilename(CScript&, const SScriptLine&) {
    int32_t index = 0;
    char name[200];
    // The width of 195 leaves room for the extension added below: 195 characters, 4 for ".pst" and
    // the closing zero make exactly 200. A longer extension or a wider scan needs a larger buffer.
    if (!scanAt("(%d , %195[^)])%n", 2, &index, name)) {
        return setScriptError("Error parsing changeSetFilename command parms") != 0;
    }
    trim(name);
    // Both ends are tested, as the index comes straight from the script and is used to pick a set
    // of the mission.
    if (index < 0 || index >= gMission.setCount) {
        return setScriptError("Invalid set index") != 0;
    }
    if (std::strchr(name, '.') == nullptr) {
        std::strcat(name, ".pst");
    }
    if (!isPlainScriptName(name) || getFileSize("models", name) <= 0) {
        return setScriptError("File models\\%s doesn't exist", name) != 0;
    }
    if (gScriptExecute) {
        gMission.changeSetName(index, name);
    }
    return true;
}

bool hHolsterWeapon(CScript&, const SScriptLine&) {
    char name[kNameSize];
    if (!scanAt("(%255[^,)]%n", 1, name)) {
        return setScriptError("Error parsing holsterWeapon command parms") != 0;
    }
    // Without a second argument the condition is this text, so "(name)" alone puts the weapons
    // away.
    char condition[kScriptConditionSize] = "true";
    if (*gScriptCursor == ',') {
        const char* const start = gScriptCursor + 1;
        const size_t length = std::strlen(start);
        // The condition runs to the last bracket of the line and not to the first, since it may
        // hold brackets and commas of its own. For "(hero, a(b))" start is " a(b))" with length 6;
        // 5 characters are copied, and trimmed they are "a(b)". The closing bracket must therefore
        // be the very last character, with no blank after it.
        if (length == 0 || start[length - 1] != ')') {
            return setScriptError("Missing closing ')' in holsterWeapon command") != 0;
        }
        // Length - 1 characters are copied and a zero is added, so a condition of exactly the
        // buffer's size is already too long.
        if (length - 1 >= sizeof condition) {
            return setScriptError("Error parsing holsterWeapon command parms") != 0;
        }
        std::memcpy(condition, start, length - 1);
        condition[length - 1] = '\0';
        trim(condition);
        gScriptCursor = start + length;
        if (gScriptCheckMode != 0) {
            // At run time conditionValue turns an error into false, which would quietly act as a
            // real answer, so the syntax is tested while the script is being checked.
            const char* const error = gEventList->checkConditionSyntax(condition);
            if (error != nullptr) {
                return setScriptError("%s", error) != 0;
            }
        }
    } else if (*gScriptCursor == ')') {
        ++gScriptCursor;
    } else {
        return setScriptError("Error parsing holsterWeapon command parms") != 0;
    }
    CBraskActor* hero = nullptr;
    if (!resolveActor(name, "CHero", hero)) {
        return false;
    }
    if (gScriptExecute) {
        // A true condition puts the weapons away.
        if (CHero* const theHero = castActor<CHero>(hero)) {
            theHero->holsterWeapon(conditionValue(condition));
        }
    }
    return true;
}

bool hLookAt(CScript&, const SScriptLine&) {
    char name[kNameSize];
    char target[kNameSize] = "";
    if (!scanAt("(%255[^,)]%n", 1, name)) {
        return setScriptError("Error parsing lookAt command parms") != 0;
    }
    if (*gScriptCursor == ',' && !scanAt(", %255[^)]%n", 1, target)) {
        return setScriptError("Error parsing lookAt command parms") != 0;
    }
    if (*gScriptCursor != ')') {
        return setScriptError("Missing closing ')' in lookAt command") != 0;
    }
    ++gScriptCursor;
    CBraskActor* actor = nullptr;
    CBraskActor* goal = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    // An omitted target skips the look-up and leaves goal null, which is passed on to
    // setLookAtTarget. Looking up the empty name would treat the short form as a failed search.
    if (target[0] != '\0' && !resolveActor(target, "CBraskActor", goal)) {
        return false;
    }
    if (gScriptExecute) {
        asCharacter(actor)->setLookAtTarget(goal);
    }
    return true;
}

bool hSetAmbientSound(CScript&, const SScriptLine&) {
    char sound[100];
    if (readScriptArgument(sound, sizeof sound) == 0) {
        return false;
    }
    if (gScriptExecute) {
        gSound.setAmbientSound(sound);
    }
    return true;
}

bool hSetCharacterHealth(CScript&, const SScriptLine&) {
    char name[kNameSize];
    // A share of the full health and not a number of points: 0.25 with a maximum of 80 gives 20.
    // Values outside 0 to 1 are no error but are held to that range, so 1.5 gives the full 80.
    float fraction = 0.0f;
    if (!scanAt("(%255[^,], %f)%n", 2, name, &fraction)) {
        return setScriptError("Error parsing setCharacterHealth parms") != 0;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    if (gScriptExecute) {
        // Between none and the character's full health.
        asCharacter(actor)->hitPoints = asCharacter(actor)->maxHitPoints * std::clamp(fraction, 0.0f, 1.0f);
    }
    return true;
}

bool hSetEyes(CScript&, const SScriptLine&) {
    char name[kNameSize];
    int32_t left = 0;
    int32_t right = 0;
    float blend = 0.0f;
    if (!scanAt("(%255[^,], %d, %d, %f)%n", 4, name, &left, &right, &blend)) {
        return setScriptError("Error parsing setEyes parms") != 0;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    if (gScriptExecute) {
        asCharacter(actor)->setEyes(0, left, blend);
        asCharacter(actor)->setEyes(1, right, blend);
    }
    return true;
}

bool hSetMouth(CScript&, const SScriptLine&) {
    char name[kNameSize];
    int32_t frame = 0;
    float blend = 0.0f;
    if (!scanAt("(%255[^,], %d, %f)%n", 3, name, &frame, &blend)) {
        return setScriptError("Error parsing setMouth parms") != 0;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    if (gScriptExecute) {
        asCharacter(actor)->setMouth(frame, blend);
    }
    return true;
}

bool hSetHero(CScript&, const SScriptLine&) {
    char name[100];
    if (readScriptArgument(name, sizeof name) == 0) {
        return false;
    }
    // A check accepts this name without a look-up, so the script passes even when no such actor
    // can be found at that time. When the script runs, the name is looked up like any other.
    if (gScriptCheckMode != 0 && strcasecmp(name, "maincharacter0") == 0) {
        return true;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    if (gScriptExecute) {
        makeHero(asCharacter(actor));
    }
    return true;
}

bool hSetSwitchmap(CScript&, const SScriptLine&) {
    char name[200];
    if (readScriptArgument(name, sizeof name) == 0) {
        return false;
    }
    if (gScriptExecute) {
        gMission.setSwitchmap(name);
    }
    return true;
}

bool hSetVictim(CScript&, const SScriptLine&) {
    char name[kNameSize];
    char victim[kNameSize] = "";
    if (!scanAt("(%255[^,)]%n", 1, name)) {
        return setScriptError("Error parsing setVictim command parms") != 0;
    }
    if (*gScriptCursor == ',' && !scanAt(", %255[^)]%n", 1, victim)) {
        return setScriptError("Error parsing setVictim command parms") != 0;
    }
    if (*gScriptCursor != ')') {
        return setScriptError("Missing closing ')' in setVictim command") != 0;
    }
    ++gScriptCursor;
    trim(victim);
    CBraskActor* enemy = nullptr;
    if (!resolveActor(name, "CEnemy", enemy)) {
        return false;
    }
    CBraskActor* target = nullptr;
    // The second argument has three forms. Left out, it gives a null target; "disable" gives the
    // separate value kNoVictim; anything else must be a character. The word is tested before the
    // look-up, so a character of that name can't be chosen.
    if (strcasecmp(victim, "disable") == 0) {
        target = kNoVictim;
    } else if (victim[0] != '\0' && !resolveActor(victim, "CCharacter", target)) {
        return false;
    }
    if (gScriptExecute) {
        if (CEnemy* const theEnemy = castActor<CEnemy>(enemy)) {
            theEnemy->setScriptVictim(target);
        }
    }
    return true;
}

bool hSnapToFace(CScript&, const SScriptLine&) {
    char name[kNameSize];
    char target[kNameSize];
    if (!scanAt("(%255[^,], %255[^)])%n", 2, name, target)) {
        return setScriptError("Error snaping snapToFace command parms") != 0;
    }
    CBraskActor* actor = nullptr;
    CBraskActor* goal = nullptr;
    if (!resolveActor(name, "CBraskActor", actor) || !resolveActor(target, "CBraskActor", goal)) {
        return false;
    }
    if (gScriptExecute) {
        CVector angles;
        directionToAngles(angles, goal->position - actor->position);
        // Only the turn about the y axis is taken over. The angles about x and z stay as they
        // were, so the actor doesn't tilt toward a goal that stands higher or lower. The new angle
        // is set before applyOrientation, which is called to bring it into effect.
        actor->angles.y = angles.y;
        actor->applyOrientation();
    }
    return true;
}

bool hTurnToFace(CScript&, const SScriptLine&) {
    char name[kNameSize];
    char target[kNameSize];
    if (!scanAt("(%255[^,], %255[^,)]%n", 2, name, target)) {
        return setScriptError("Error parsing turnToFace command parms") != 0;
    }
    // A negative value means no limit was given, which is why a negative number in the script has
    // to be refused. Zero is allowed and gives a step of 0.
    float degrees = -1.0f;
    if (*gScriptCursor == ',' && (!scanAt(",%f %n", 1, &degrees) || degrees < 0.0f)) {
        return setScriptError("Error parsing turnToFace command parms") != 0;
    }
    while (*gScriptCursor == ' ' || *gScriptCursor == '\t') {
        ++gScriptCursor;
    }
    if (*gScriptCursor != ')') {
        return setScriptError("Error parsing turnToFace command parms") != 0;
    }
    ++gScriptCursor;
    while (*gScriptCursor == ' ' || *gScriptCursor == '\t') {
        ++gScriptCursor;
    }
    CBraskActor* actor = nullptr;
    CBraskActor* goal = nullptr;
    if (!resolveActor(name, "CBraskActor", actor) || !resolveActor(target, "CBraskActor", goal)) {
        return false;
    }
    // The actor may be null here, from an empty variable, and this runs before the test of
    // gScriptExecute. Both kinds are worked out this early so that a limit given for a character
    // or a spotlight is reported during a check as well.
    const bool character = actor != nullptr && actorIsA(actor, "CCharacter");
    const bool spotLight = actor != nullptr && actorIsA(actor, "CSpotLight");
    if (degrees >= 0.0f && (character || spotLight)) {
        return setScriptError("turnToFace maxDegPerSec parm not allowed for characters") != 0;
    }
    if (!gScriptExecute) {
        return true;
    }
    if (character) {
        asCharacter(actor)->walkToActor(goal);
    } else if (spotLight) {
        if (CSpotLight* const spotLight = castActor<CSpotLight>(actor)) {
            spotLight->trackedActor = goal;
        }
    } else {
        CVector wanted;
        directionToAngles(wanted, goal->worldCenter - actor->position);
        // Turns degrees per second into radians for this frame: with a frame step of 0.05 and 90
        // degrees the step is about 0.0785. Without a limit the step is so large that the whole
        // turn is made at once.
        const float step = degrees >= 0.0f ? gGame->frameStep * degrees * 3.14159265f / 180.0f : 1.0e30f;
        CVector angles = actor->angles;
        // Each axis is limited on its own. The command makes one step and does not hold the
        // script, so a limited turn is finished only if the script runs this line again on later
        // frames.
        angles.x += clampAngle(wanted.x - angles.x, step);
        angles.y += clampAngle(wanted.y - angles.y, step);
        angles.z += clampAngle(wanted.z - angles.z, step);
        actor->setPositionAndOrientation(actor->position, angles);
    }
    return true;
}

bool hGetTriggerActor(CScript&, const SScriptLine&) {
    char variable[kNameSize];
    char trigger[kNameSize];
    if (!scanAt("(%255[^,], %255[^)])%n", 2, variable, trigger)) {
        return setScriptError("Error parsing getTriggerActor command parms") != 0;
    }
    trim(variable);
    if (validateActorVariableName(variable) == 0) {
        return false;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(trigger, "CTrigger", actor)) {
        return false;
    }
    // Null stands both for a script that isn't executing and for a failed cast. In either case the
    // variable is left alone and the line counts as done.
    CTrigger* const theTrigger = gScriptExecute ? castActor<CTrigger>(actor) : nullptr;
    if (theTrigger != nullptr && gEventList->setActorVariable(variable, theTrigger->getTriggerActor()) == 0) {
        return setScriptError("%s", gEventErrorText) != 0;
    }
    return true;
}

bool hFireWeapon(CScript&, const SScriptLine&) {
    char name[kNameSize];
    if (!scanAt("(%255[^)])%n", 1, name)) {
        return setScriptError("Error parsing fireWeapon parameters.") != 0;
    }
    CBraskActor* weapon = nullptr;
    if (!resolveActor(name, "CWeapon", weapon)) {
        return false;
    }
    if (gScriptExecute) {
        if (CWeapon* const theWeapon = castActor<CWeapon>(weapon)) {
            theWeapon->fire();
        }
    }
    return true;
}

bool hEliminateOfficer(CScript&, const SScriptLine&) {
    char tag[kNameSize];
    char condition[kScriptConditionSize];
    // The condition stops at the first comma or bracket, so unlike the one of holsterWeapon it can
    // contain neither. Its width of 100 is written out in the pattern and must stay below
    // kScriptConditionSize.
    if (!scanAt("(%255[^,], %100[^,)])%n", 2, tag, condition)) {
        return setScriptError("Error parsing eliminateOfficer command parms") != 0;
    }
    trim(tag);
    trim(condition);
    int32_t index = -1;
    for (int32_t i = 0; i < CGame::kOfficerCount && index < 0; ++i) {
        // Empty slots are passed over because a tag of nothing but blanks is trimmed to the empty
        // string and would match one of them. The loop ends at the first match, so of two equal
        // tags the lower index wins.
        if (gGame->officerTags[i][0] != '\0' && strcasecmp(gGame->officerTags[i], tag) == 0) {
            index = i;
        }
    }
    if (index < 0) {
        return setScriptError("No such target officer tag '%s'", tag) != 0;
    }
    if (gScriptCheckMode != 0) {
        const char* const error = gEventList->checkConditionSyntax(condition);
        if (error != nullptr) {
            return setScriptError("%s", error) != 0;
        }
    }
    if (gScriptExecute) {
        gGame->eliminateOfficer(index, conditionValue(condition));
    }
    return true;
}

bool hGesture(CScript&, const SScriptLine&) {
    char name[kNameSize];
    char gesture[kNameSize];
    if (!scanAt("(%255[^,], %255[^,)]%n", 2, name, gesture)) {
        return setScriptError("Error parsing gesture command parms") != 0;
    }
    trim(gesture);
    int32_t loop = 0;
    if (*gScriptCursor == ',' && !scanAt(", %d %n", 1, &loop)) {
        return setScriptError("Error parsing gesture loop parms") != 0;
    }
    if (*gScriptCursor != ')') {
        return setScriptError("Error parsing gesture command parms - eating last paren") != 0;
    }
    ++gScriptCursor;
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    // The gesture is compared with the character's own motions even when the script isn't
    // executing, so an empty variable has to leave before the actor is used.
    if (actor == nullptr) {
        return true;
    }
    CCharacter* const character = asCharacter(actor);
    CMotionController* const controller = character->getMotionController();
    CMotionList* const list = controller != nullptr ? controller->getMotionList() : nullptr;
    // A character without a motion controller or a motion list is reported in the same way as an
    // unknown gesture, and nothing is started.
    if (list == nullptr || list->findMotion(gesture, 0) < 0) {
        return setScriptError("Gesture name %s is not valid for actor %s, model %s", gesture, actor->name,
                              characterModelName(character)) != 0;
    }
    if (gScriptExecute) {
        character->startGesture(gesture);
        character->gestureLoop = loop;
    }
    return true;
}

// The size of the flag array and so the bound for part indices. A part that the model has at index
// 100 or above is refused with the same message as one it lacks.
constexpr int32_t kDismemberParts = 100;

// The part names, each ending at a blank, tab, ')' or ',', as flags by part index of the
// character's model; false with the error text when the model lacks one.
bool parsePartList(CCharacter* const character, const char* list, bool (&flags)[kDismemberParts]) {
    const CDeformableModelInstance* const instance = character->getModelInstance();
    const CDeformableModel* const model = instance != nullptr ? instance->getModelPtr() : nullptr;
    char part[kNameSize];
    int32_t used = 0;
    // Each pass takes one name and moves list past it; the leading blank in the pattern skips the
    // gap before the next. "head arm" sets two flags, and the third scan finds nothing and ends
    // the loop. Blanks alone set no flag and still succeed, and a name given twice sets the same
    // flag again.
    while (std::sscanf(list, " %255[^ \t),]%n", part, &used) >= 1 && used > 0) {
        list += used;
        const int32_t index = model != nullptr ? model->findPart(part, 0) : -1;
        if (index < 0 || index >= kDismemberParts) {
            return setScriptError("Character %s model %s does not have a part '%s'", character->name,
                                  characterModelName(character), part) != 0;
        }
        flags[index] = true;
        used = 0;
    }
    return true;
}

bool hDismember(CScript&, const SScriptLine&) {
    char name[kNameSize];
    char parts[kNameSize];
    if (!scanAt("(%255[^,], %255[^,)]%n", 2, name, parts)) {
        return setScriptError("Error parsing dismember command parms") != 0;
    }
    // Three parts of a velocity and a spread in degrees. They come all together or not at all:
    // after a comma the scan needs all four numbers.
    float speed[4] = {};
    const bool hasSpeed = *gScriptCursor == ',';
    if (hasSpeed && !scanAt(",%f ,%f ,%f ,%f %n", 4, &speed[0], &speed[1], &speed[2], &speed[3])) {
        return setScriptError("Error parsing dismember command parms near '%s'", gScriptCursor) != 0;
    }
    if (*gScriptCursor != ')') {
        return setScriptError("Error parsing dismember command parms near '%s'", gScriptCursor) != 0;
    }
    ++gScriptCursor;
    while (*gScriptCursor == ' ' || *gScriptCursor == '\t') {
        ++gScriptCursor;
    }
    CBraskActor* actor = nullptr;
    if (!resolveActor(name, "CCharacter", actor)) {
        return false;
    }
    // The part names are compared with the character's model before gScriptExecute is tested, so
    // that a check finds wrong ones. An empty variable has no model to compare with and is done
    // here.
    if (actor == nullptr) {
        return true;
    }
    CCharacter* const character = asCharacter(actor);
    bool flags[kDismemberParts] = {};
    if (!parsePartList(character, parts, flags)) {
        return false;
    }
    if (!gScriptExecute) {
        return true;
    }
    CVector velocity{speed[0], speed[1], speed[2]};
    if (speed[3] > 0.0f) {
        // The spread counts to both sides: 10 degrees is about 0.175 radians, and yaw and pitch
        // are each drawn between -0.175 and 0.175. The velocity is only turned, so its speed stays
        // the same. A spread of 0 or less leaves the direction exact.
        const float spread = speed[3] * 3.14159265f / 180.0f;
        const float yaw = randomFloat(-spread, spread);
        const float pitch = randomFloat(-spread, spread);
        SXform turn;
        transformFromAngles(turn, CVector{0.0f, 0.0f, 0.0f}, CVector{pitch, yaw, 0.0f});
        // The source is a copy, so rotateVector doesn't read from the vector it is writing.
        const CVector straight = velocity;
        rotateVector(turn, velocity, straight);
    }
    CBodyPart* const bodyPart =
        spawnBodyPart(character->position, character->angles, hasSpeed ? &velocity : nullptr, character, 1);
    for (int32_t part = 0; part < kDismemberParts; ++part) {
        if (flags[part]) {
            // Only the named parts go, not those hanging from them.
            character->severPart(bodyPart, part, 1, 0);
        }
    }
    // The named parts all go to the one body part, which is launched once, after the loop has
    // finished. Launching inside the loop would start it before the rest were handed over.
    if (bodyPart != nullptr) {
        CBodyPart::launch(bodyPart);
    }
    return true;
}

// The text-and-speech commands go to their own handlers.
template <bool (*kHandler)()>
bool hText(CScript&, const SScriptLine&) {
    // These handlers take neither the script nor the line. This wrapper only gives them the
    // signature that the command table needs.
    return kHandler();
}

// Joins a keyword to its handler. Before the call dispatchKeyword sets gScriptCursor to the first
// character after the keyword and its blanks, so a handler starts at its arguments. It returns
// true when the line is done and false when it failed with the error text set.
struct SScriptCommand {
    const char* keyword;
    bool (*handler)(CScript& script, const SScriptLine& line);
};

// The script's own keywords in the order they are tested.
const SScriptCommand kScriptCommands[] = {
    {"addCharacterHealthBar", hAddHealthBar},
    {"allowEnemyAttack", hAllow<0>},
    {"allowHeroControls", hAllow<1>},
    {"allowHeroDamage", hAllow<2>},
    {"attachActorToActor", hAttach<0>},
    {"attachActorToPlatform", hAttach<1>},
    {"breakPoint", hBreakPoint},
    {"cacheVcrFile", hCacheVcrFile},
    {"cancelWalkTo", hCancelWalkTo},
    {"chainToMission", hChainToMission},
    {"changeSetFilename", hChangeSetFilename},
    {"dbConversation", hText<scriptCommandDbConversation>},
    {"dbSay", hText<scriptCommandDbSay>},
    {"dbStartSay", hText<scriptCommandDbStartSay>},
    {"dbTimedDisplay", hText<scriptCommandDbTimedDisplay>},
    {"debug", hDebug},
    {"detachActorFromActor", hDetach},
    {"dismember", hDismember},
    {"display", hText<scriptCommandDisplay>},
    {"eliminateOfficer", hEliminateOfficer},
    {"else", hElse},
    {"end", hEnd},
    {"fade", hText<scriptCommandFade>},
    {"fireweapon", hFireWeapon},
    {"gesture", hGesture},
    {"getIniInt", hGetIniInt},
    {"getTriggerActor", hGetTriggerActor},
    {"gosub", hGosub},
    {"goto", hGoto},
    {"gtfo", hGtfo},
    {"holsterWeapon", hHolsterWeapon},
    {"idle", hIdle},
    {"letterbox", hText<scriptCommandLetterbox>},
    {"lookAt", hLookAt},
    {"menuReset", hText<scriptCommandMenuReset>},
    {"menuAddItem", hText<scriptCommandMenuAddItem>},
    {"menuRun", hText<scriptCommandMenuRun>},
    {"movePlatform", hMovePlatform},
    {"openDoor", hOpenDoor},
    {"queueVideo", hQueueVideo},
    {"return", hReturn},
    {"rollCredits", hRollCredits},
    {"raise", hRaise},
    {"removeCharacterHealthBar", hRemoveHealthBar},
    {"say", hText<scriptCommandSay>},
    {"setActorVariable", hSetActorVariable},
    {"setAmbientSound", hSetAmbientSound},
    {"setCharacterHealth", hSetCharacterHealth},
    {"setDeathAltitude", hSetDeathAltitude},
    {"setEyes", hSetEyes},
    {"setHero", hSetHero},
    {"setIniInt", hSetIniInt},
    {"setMissionDescription", hText<scriptCommandSetMissionDescription>},
    {"setMouth", hSetMouth},
    {"setSayTimeOverride", hText<scriptCommandSetSayTimeOverride>},
    {"setSkipLabel", hSetSkipLabel},
    {"setSpeaker", hText<scriptCommandSetSpeaker>},
    {"setSwitchmap", hSetSwitchmap},
    {"setTimeFactor", hSetTimeFactor},
    {"setVictim", hSetVictim},
    {"setWalkTimeout", hSetWalkTimeout},
    {"snapToFace", hSnapToFace},
    {"startSay", hText<scriptCommandStartSay>},
    {"timedDisplay", hText<scriptCommandTimedDisplay>},
    {"turnToFace", hTurnToFace},
    {"wait", hWait},
    {"waitFor", hWaitFor},
    {"walkTo", hWalkTo},
};
// The 74 are the event keywords, and the 3 are "if", "syntaxCheckOn" and "syntaxCheckOff", which
// dispatchKeyword tests by itself. That leaves 68 entries for this table. Adding or removing a
// command means changing the total.
static_assert(sizeof kScriptCommands / sizeof kScriptCommands[0] + 74 + 3 == 145);

// The text must begin with the keyword, as its length is skipped without another look; the callers
// match it first. The cursor then points into the line's own text, so that text has to stay in
// place while the handler reads it.
void placeCursor(const char* text, const char* keyword) {
    text += std::strlen(keyword);
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    gScriptCursor = text;
}

}  // namespace

// 1 handled, 0 failed (the error text set), 2 skipped by "syntaxCheckOff" (no further checks).
int32_t CScript::dispatchKeyword(const SScriptLine& line) {
    const char* const text = line.text;
    // These two are tested before the test for mode 2. Below it "syntaxCheckOn" would be skipped
    // with the other lines, and a check once switched off could never be switched on again.
    if (matchScriptKeyword(text, "syntaxCheckOn") || matchScriptKeyword(text, "syntaxCheckOff")) {
        const bool on = matchScriptKeyword(text, "syntaxCheckOn");
        placeCursor(text, on ? "syntaxCheckOn" : "syntaxCheckOff");
        // At run time the mode is 0 and must stay 0, or the switch would turn a running script
        // into a check. The two keywords then do nothing.
        if (gScriptCheckMode != 0) {
            gScriptCheckMode = on ? 1 : 2;
        }
        return 1;
    }
    if (gScriptCheckMode == 2) {
        return 2;
    }
    if (matchScriptKeyword(text, "if")) {
        placeCursor(text, "if");
        return hIf(*this, line) ? 1 : 0;
    }
    for (const char* const keyword : kEventKeywords) {
        if (!matchScriptKeyword(text, keyword)) {
            continue;
        }
        // The event list gets the whole line with its keyword, so nothing is left at the cursor
        // for the script to read.
        gScriptCursor = "";
        if (gScriptCheckMode == 0) {
            gEventList->runCommands(text);
            return 1;
        }
        // A check only tests the syntax and runs nothing. The text it gets is the same whole line
        // that runCommands would get.
        const char* const error = gEventList->checkCommandSyntax(text);
        if (error != nullptr) {
            setScriptError("%s", error);
            return 0;
        }
        return 1;
    }
    for (const SScriptCommand& command : kScriptCommands) {
        if (matchScriptKeyword(text, command.keyword)) {
            placeCursor(text, command.keyword);
            return command.handler(*this, line) ? 1 : 0;
        }
    }
    // Reached only when neither table nor the keywords tested above know the line. In mode 2 the
    // function has returned before this, so unknown words between the two switches are not
    // reported.
    setScriptError("Unknown command on line %d: %s", line.sourceLine, text);
    return 0;
}
