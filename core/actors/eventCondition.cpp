// The event list's conditions: the predicates over actors and flags and the expressions of them.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/props/glass.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/stringops.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Evaluates the text conditions of the event list, which combine event names, flags, timers and
// predicate calls with '!', '&', '|' and parentheses. testCondition and checkConditionSyntax both
// enter through evaluateCondition, which runs a recursive descent parser that computes the result
// while it reads, so there is no separate tree. One position index is handed by reference through
// the parser and the predicates, and whoever consumes text must leave it just past what was read.
// Results are 0 or 1, and a negative value means an error that is passed straight up, with its
// message in the shared gEventErrorText. The predicates also share static argument buffers, so
// evaluation is not reentrant.
constexpr float kDefaultFacingDegrees = 45.0f;

// Argument buffers of the predicates; every scan is bounded by their size.
char gArgument1[kEventBufferSize];
// The contents last only until the next predicate scans its arguments, so nothing may keep a
// pointer into these buffers after its predicate returns.
char gArgument2[kEventBufferSize];
char gArgument3[kEventBufferSize];

bool isWhite(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skipWhite(const char* const text, int32_t& position) {
    // The terminator is not white, so the loop cannot run past the end of the string.
    while (isWhite(text[position])) {
        ++position;
    }
}

// Works in place: the tail is cut first, then the rest is moved to the front. A text of blanks
// only becomes empty in the first loop, and the second loop then stops at once on the terminator.
void trim(char* const text) {
    size_t length = std::strlen(text);
    while (length > 0 && isWhite(text[length - 1])) {
        text[--length] = '\0';
    }
    size_t start = 0;
    while (isWhite(text[start])) {
        ++start;
    }
    if (start != 0) {
        // The ranges overlap, so memmove is needed; the extra byte carries the terminator along.
        std::memmove(text, text + start, length - start + 1);
    }
}

// The actor argument: the actor, kUnboundActor, or null with the error text.
CBraskActor* lookUp(char* const name, const uint32_t classHash) {
    // The caller's buffer itself is trimmed, so a later error message that prints the argument
    // shows the trimmed name.
    trim(name);
    return lookUpCommandActor(name, classHash, nullptr);
}

// The looked-up actor as a T; null for an unbound variable and for an object that carries T's class
// name without being a T.
template <class T>
T* boundAs(CBraskActor* const actor) {
    // kUnboundActor is a marker to compare against, so it has to be sorted out before the cast
    // looks at the object. The predicates that use this have already returned on null.
    return actor == kUnboundActor ? nullptr : castActor<T>(actor);
}

// A one-argument predicate read with its pattern: the argument in gArgument1 and the position moved
// past the pattern; false when the pattern did not reach its end or its minimum.
bool scanOne(const char* const pattern, const int32_t minimum, const char* const text, int32_t& position) {
    // The pattern ends in %n, which is stored only when everything before it matched, including
    // the closing parenthesis. The count returned by sscanf leaves out %n, so a missing ')' would
    // still give 1; the untouched -1 is what reveals it.
    int32_t consumed = -1;
    if (std::sscanf(text + position, pattern, gArgument1, &consumed) != 1 || consumed < minimum) {
        return false;
    }
    position += consumed;
    return true;
}

// Same contract as scanOne with two arguments, the second in gArgument2. The position stays put on
// failure, although the buffers may already be overwritten.
bool scanTwo(const char* const pattern, const int32_t minimum, const char* const text, int32_t& position) {
    int32_t consumed = -1;
    if (std::sscanf(text + position, pattern, gArgument1, gArgument2, &consumed) != 2 || consumed < minimum) {
        return false;
    }
    position += consumed;
    return true;
}

// Letter case ignored, directory and extension removed.
void baseName(const char* const path, char* const out, const size_t size) {
    const char* start = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\' || *c == ':') {
            // Each separator moves the start, so the part after the last one wins.
            start = c + 1;
        }
    }
    std::snprintf(out, size, "%s", start);
    // The search runs on the copy without its directory, so a dot in a folder name is never taken
    // for an extension. Only the last dot cuts: "data/v1.2/manor.old.set" becomes "manor.old".
    char* const dot = std::strrchr(out, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
}

// A number is taken literally and anything else is looked up as a counter name. Because %d accepts
// a leading number and ignores the rest, a counter whose name starts with digits cannot be reached
// here: "3kills" reads as 3.
int32_t operandValue(const char* const operand) {
    int32_t value = 0;
    if (std::sscanf(operand, "%d", &value) == 1) {
        return value;
    }
    return gEventList->getCounter(operand);
}

// ---- the predicates; each starts at the '(' and answers 0, 1 (or a member's value) or -1 ----

int32_t cmp(const char* const text, int32_t& position) {
    // The first operand and the operator are read up to white space, so blanks around the operator
    // are required. "(kills >= 3)" gives "kills", ">=" and "3" with 12 characters consumed, while
    // "(kills>=3)" is a parse error.
    int32_t consumed = -1;
    if (std::sscanf(text + position, " ( %511s %511s %511[^ )] )%n", gArgument1, gArgument2, gArgument3, &consumed) != 3 ||
        consumed < 3) {
        return setEventError("Error parsing cmp parameters.");
    }
    position += consumed;
    const int32_t left = operandValue(gArgument1);
    const int32_t right = operandValue(gArgument3);
    const char* const op = gArgument2;
    if (std::strcmp(op, "<") == 0) {
        return left < right ? 1 : 0;
    }
    if (std::strcmp(op, "<=") == 0) {
        return left <= right ? 1 : 0;
    }
    if (std::strcmp(op, "==") == 0) {
        return left == right ? 1 : 0;
    }
    if (std::strcmp(op, "!=") == 0) {
        return left != right ? 1 : 0;
    }
    if (std::strcmp(op, ">=") == 0) {
        return left >= right ? 1 : 0;
    }
    if (std::strcmp(op, ">") == 0) {
        return left > right ? 1 : 0;
    }
    return setEventError("Invalid relational operator in cmp statement");
}

int32_t exists(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing exists parameters.");
    }
    CBraskActor* const actor = lookUp(gArgument1, 0);
    if (actor == nullptr) {
        // A missing actor is an answer here, not an error.
        gEventErrorText[0] = '\0';
        return 0;
    }
    // A variable that is known but bound to nothing counts as not existing, without an error.
    return actor != kUnboundActor ? 1 : 0;
}

// Reads in two stages, the name up to ',' or ')' and then the parenthesis, so that a missing ')'
// gets its own message. An extra argument also ends there, since the second stage meets the comma.
int32_t hasWeapons(const char* const text, int32_t& position) {
    int32_t named = -1;
    int32_t consumed = -1;
    // The first %n marks the end of the name and the second the end of the blanks behind it. The
    // minimum of 2 stands for '(' and one character of name.
    if (std::sscanf(text + position, " ( %511[^,)]%n %n", gArgument1, &named, &consumed) != 1 || named < 2) {
        return setEventError("Error parsing hasWeapons parameters.");
    }
    position += consumed;
    consumed = -1;
    // Nothing is converted here, so the return value says nothing about the match; only consumed
    // leaving -1 proves that the ')' was there.
    std::sscanf(text + position, " )%n %n", &named, &consumed);
    if (consumed < 0) {
        return setEventError("Error parsing hasWeapons parameters - missing closing paren.");
    }
    position += consumed;
    CBraskActor* const actor = lookUp(gArgument1, CCharacter::actorType.hash);
    if (actor == nullptr) {
        return -1;
    }
    CCharacter* const typed = boundAs<CCharacter>(actor);
    return typed != nullptr && typed->hasWeapon() ? 1 : 0;
}

int32_t isBroken(const char* const text, int32_t& position) {
    if (!scanOne(" (%511[^)])%n", 3, text, position)) {
        return setEventError("Error parsing isBroken parameters.");
    }
    CBraskActor* const actor = lookUp(gArgument1, 0);
    if (actor == nullptr) {
        return -1;
    }
    // This has to come before the dynamic_cast, which needs a real object.
    if (actor == kUnboundActor) {
        return 0;
    }
    const CGlass* const glass = dynamic_cast<const CGlass*>(actor);
    if (glass == nullptr) {
        return reportEventError("Actor \"%s\" is of type %s, this command requires an actor of type %s.", gArgument1,
                                actorClassName(actor), "CGlass") - 1;
    }
    return glass->shattered != 0 ? 1 : 0;
}

int32_t isCurrentRoom(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing isCurrentRoom parameters.");
    }
    // The argument is the pattern and the room name the text it is matched against, so a condition
    // can cover several rooms with one wildcard.
    return matchWildcard(gArgument1, gPortalSet.getCurrentRoomName(), 0) != 0 ? 1 : 0;
}

int32_t isCurrentSet(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing isCurrentSet parameters.");
    }
    // With no current set the answer is 0 rather than an error, so such a condition simply does
    // not hold.
    const char* const current = gMission.getCurrentSetName();
    if (current == nullptr || current[0] == '\0') {
        return 0;
    }
    char wanted[kEventBufferSize];
    char have[kEventBufferSize];
    // Both sides are reduced to their base names, so "sets/Manor.set" matches a current set called
    // "MANOR".
    baseName(gArgument1, wanted, sizeof wanted);
    baseName(current, have, sizeof have);
    return strcasecmp(wanted, have) == 0 ? 1 : 0;
}

// Takes an actor and an optional type word that selects which form of being dead is asked for. The
// word is checked before the actor is looked up, so a misspelled type is reported whatever the
// actor is.
int32_t isDead(const char* const text, int32_t& position) {
    int32_t named = -1;
    int32_t consumed = -1;
    if (std::sscanf(text + position, " ( %511[^,)]%n %n", gArgument1, &named, &consumed) != 1 || named < 2) {
        return setEventError("Error parsing isDead parameters.");
    }
    position += consumed;
    // Index into kTypes: without a second argument the question is "dead".
    int32_t type = 1;
    if (text[position] == ',') {
        named = -1;
        consumed = -1;
        if (std::sscanf(text + position, ", %511[^)]%n %n", gArgument2, &named, &consumed) != 1 || named < 1) {
            return setEventError("Error parsing isDead type parameter");
        }
        position += consumed;
        // The scan stops only at ')', so blanks before it are still part of the word.
        trim(gArgument2);
        // The order is tied to the case numbers of the switch below and to the types 0 and 3
        // tested for an unbound actor; change them together.
        static constexpr const char* kTypes[] = {"deadOrNonExist", "dead", "dying", "notAlive", "existsAndNotAlive"};
        type = -1;
        for (int32_t i = 0; i < 5; ++i) {
            if (strcasecmp(gArgument2, kTypes[i]) == 0) {
                type = i;
            }
        }
        if (type < 0) {
            return setEventError("Invalid isDead type");
        }
    }
    consumed = -1;
    std::sscanf(text + position, " )%n %n", &named, &consumed);
    if (consumed < 0) {
        return setEventError("Error parsing isDead parameters - missing closing paren.");
    }
    position += consumed;
    CBraskActor* const actor = lookUp(gArgument1, CCharacter::actorType.hash);
    if (actor == nullptr) {
        return -1;
    }
    CCharacter* const character = boundAs<CCharacter>(actor);
    if (character == nullptr) {
        // Without a character only the two types that accept an absent one hold, deadOrNonExist
        // and notAlive. "dead", "dying" and "existsAndNotAlive" need one that is there.
        return type == 0 || type == 3 ? 1 : 0;
    }
    // The death state is judged by the motion state alone: the create status is live meanwhile.
    const int32_t status = character->createStatus;
    // Read before the field is overwritten; the switch needs the real create status next to the
    // motion state.
    const bool live = status == CREATE_LIVE;
    character->createStatus = CREATE_LIVE;
    const int32_t state = character->deathState();
    // The field belongs to the character and is only borrowed for the call, so it must be put back
    // before any return.
    character->createStatus = status;
    // State 0 is alive, 1 dying and 2 dead. A live character in state 1 satisfies dying, notAlive
    // and existsAndNotAlive but neither dead nor deadOrNonExist. One that is not live but in state
    // 2 satisfies deadOrNonExist, dead and notAlive only.
    switch (type) {
        case 0:
            return !live || state == 2 ? 1 : 0;
        case 1:
            return state == 2 ? 1 : 0;
        case 2:
            return live && state == 1 ? 1 : 0;
        case 3:
            return !live || state != 0 ? 1 : 0;
        default:
            return live && state != 0 ? 1 : 0;
    }
}

// Reads two locations and a distance, each location being either a literal vector or an actor name
// as parseLocation accepts them.
int32_t isInRange(const char* const text, int32_t& position) {
    int32_t consumed = -1;
    std::sscanf(text + position, " ( %n", &consumed);
    if (consumed < 1) {
        return setEventError("Error parsing isInRange parameters.");
    }
    position += consumed;
    CVector first;
    const int32_t firstValid = parseLocation(text, position, first);
    if (firstValid < 0) {
        return -1;
    }
    consumed = -1;
    std::sscanf(text + position, " , %n", &consumed);
    if (consumed < 1) {
        return setEventError("Error parsing isInRange parameters.");
    }
    position += consumed;
    CVector second;
    const int32_t secondValid = parseLocation(text, position, second);
    if (secondValid < 0) {
        return -1;
    }
    float distance = 0.0f;
    consumed = -1;
    if (std::sscanf(text + position, " , %f )%n", &distance, &consumed) != 1 || consumed < 3) {
        return setEventError("Error parsing isInRange parameters.");
    }
    position += consumed;
    // Unbound locations are answered only now, after the whole call has been read: returning
    // earlier would leave the position inside the parentheses and break the parse of what follows.
    // The vectors must not be used before this test, because parseLocation does not fill them in
    // that case.
    if (firstValid == 0 || secondValid == 0) {
        return 0;
    }
    const float dx = first.x - second.x;
    const float dy = first.y - second.y;
    const float dz = first.z - second.z;
    // Comparing squares avoids the square root, and the limit itself counts as in range: offsets
    // 3, 4 and 0 give 25, which passes for a distance of 5.
    return dx * dx + dy * dy + dz * dz <= distance * distance ? 1 : 0;
}

int32_t isOfType(const char* const text, int32_t& position) {
    if (!scanTwo(" ( %511[^ ,] , %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing isOfType parameters.");
    }
    CBraskActor* const actor = lookUp(gArgument1, 0);
    if (actor == nullptr) {
        return -1;
    }
    // The class name needs no trimming, since the pattern stops it at a blank.
    return actor != kUnboundActor && actorIsA(actor, gArgument2) ? 1 : 0;
}

int32_t isInRoom(const char* const text, int32_t& position) {
    if (!scanTwo(" (%511[^,], %511[^,)])%n", 3, text, position)) {
        return setEventError("Error parsing isInRoom parameters.");
    }
    // The names are taken as read.
    CBraskActor* const actor = lookUpCommandActor(gArgument1, 0, nullptr);
    if (actor == nullptr) {
        return -1;
    }
    if (actor == kUnboundActor) {
        return 0;
    }
    const int32_t room = gPortalSet.findRoom(actor->position);
    // A position outside the known rooms, or an empty slot in the table, is an answer of 0 and not
    // an error.
    if (room < 0 || room >= gPortalSet.roomCount || gPortalSet.rooms[room] == nullptr) {
        return 0;
    }
    return matchWildcard(gArgument2, gPortalSet.rooms[room]->name, 0) != 0 ? 1 : 0;
}

int32_t isInSunlight(const char* const text, int32_t& position) {
    if (!scanOne(" (%511[^,)])%n", 2, text, position)) {
        return setEventError("Error parsing isInSunlight parameters.");
    }
    // The argument only has to resolve; the answer is read from gHeroes[0] whichever actor it
    // names.
    if (lookUpCommandActor(gArgument1, 0, nullptr) == nullptr) {
        return -1;
    }
    const CMainCharacter* const heroine = castActor<CMainCharacter>(gHeroes[0]);
    return heroine != nullptr && heroine->inSunlight != 0 ? 1 : 0;
}

// Tests whether the target lies within an angle to either side of the looker's forward direction.
// The angle is an optional third argument in degrees.
int32_t isFacing(const char* const text, int32_t& position) {
    int32_t consumed = -1;
    if (std::sscanf(text + position, " (%511[^,], %511[^,)]%n", gArgument1, gArgument2, &consumed) != 2 || consumed < 5) {
        return setEventError("Error parsing isFacing parameters.");
    }
    position += consumed;
    // Used when no angle is given. The limit applies to both sides, so 45 accepts a sector 90
    // degrees wide.
    float degrees = kDefaultFacingDegrees;
    if (text[position] == ',') {
        consumed = -1;
        if (std::sscanf(text + position, ",%f %n", &degrees, &consumed) != 1 || consumed < 2) {
            return setEventError("Error parsing isFacing parameters.");
        }
        position += consumed;
    }
    if (text[position] != ')') {
        return setEventError("Error parsing isFacing parameters.");
    }
    ++position;
    // Written as a negated range so that a NaN, which %f can read, is rejected too; it would pass
    // a plain "below 0 or above 180" test.
    if (!(degrees >= 0.0f && degrees <= 180.0f)) {
        return setEventError("isFacing() angle must be in range 0..180.");
    }
    CBraskActor* const looker = lookUp(gArgument1, 0);
    if (looker == nullptr) {
        return -1;
    }
    CBraskActor* const target = lookUp(gArgument2, 0);
    if (target == nullptr) {
        return -1;
    }
    if (looker == kUnboundActor || target == kUnboundActor) {
        return 0;
    }
    const CVector delta = {target->position.x - looker->position.x, target->position.y - looker->position.y,
                           target->position.z - looker->position.z};
    CVector local;
    // Turns the world offset into the looker's own frame, so the resulting angle is relative to
    // where the looker points.
    looker->rotation.transformTransposed(local, delta);
    // Dropping the local y leaves only the turn to the side, so a target higher or lower along
    // that axis is judged as if it were level.
    local.y = 0.0f;
    CVector angles;
    directionToAngles(angles, local);
    return std::fabs(angles.y) <= degrees * kDegreesToRadians ? 1 : 0;
}

int32_t isLightOn(const char*, int32_t&) {
    // Level data must not be able to stop the program: this is an error of the condition.
    return setEventError("isLightOn - This code was whacked");
}

int32_t isNudityEnabled(const char* const text, int32_t& position) {
    int32_t consumed = -1;
    // The pattern converts nothing, so success shows only in consumed, which stays -1 unless the
    // ')' was reached.
    std::sscanf(text + position, " ( )%n", &consumed);
    if (consumed < 2) {
        return setEventError("Error parsing isNudityEnabled().");
    }
    position += consumed;
    return gGame->nudityEnabled != 0 ? 1 : 0;
}

int32_t isSfxActive(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing isSfxActive parameters.");
    }
    // The handles are updated before the search so that neither the index nor the handle read
    // below is from before the update.
    gEventList->updateSfxHandles();
    const int32_t index = gEventList->findSfxHandle(gArgument1);
    // A name without a handle entry is simply not active, not an error.
    return index >= 0 && gEventList->sfxHandles[index].handle != 0 ? 1 : 0;
}

int32_t isTalking(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing isTalking parameters.");
    }
    CBraskActor* const actor = lookUp(gArgument1, CCharacter::actorType.hash);
    if (actor == nullptr) {
        return -1;
    }
    CCharacter* const typed = boundAs<CCharacter>(actor);
    return typed != nullptr && typed->isSpeaking() ? 1 : 0;
}

int32_t isVcrPlaying(const char* const text, int32_t& position) {
    int32_t consumed = -1;
    std::sscanf(text + position, " ( )%n", &consumed);
    if (consumed < 1) {
        return setEventError("Error parsing isVcrPlaying()");
    }
    position += consumed;
    return gVcr.state == CVcr::kPlaying ? 1 : 0;
}

// True while at least one enemy of the current set has this character as its victim. Enemies that
// are dying, dead or hidden do not count, even if they still hold the victim pointer.
int32_t isVictim(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing isVictim parameters.");
    }
    CBraskActor* const actor = lookUp(gArgument1, CCharacter::actorType.hash);
    if (actor == nullptr) {
        return -1;
    }
    if (actor == kUnboundActor || gSet == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < gSet->enemyCount; ++i) {
        CEnemy* const enemy = castActor<CEnemy>(gSet->enemies[i]);
        // Compared by identity, so two characters of the same name are not confused.
        if (enemy != nullptr && enemy->victimInfo.victim == actor && enemy->deathState() == 0 &&
            enemy->isHidden() == 0) {
            return 1;
        }
    }
    return 0;
}

int32_t isWeaponDrawn(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing isWeaponDrawn parameters.");
    }
    CBraskActor* const actor = lookUp(gArgument1, CHero::actorType.hash);
    if (actor == nullptr) {
        return -1;
    }
    CHero* const typed = boundAs<CHero>(actor);
    return typed != nullptr && typed->isWeaponDrawn() ? 1 : 0;
}

// Every evaluation draws anew, so the same condition can answer differently each time.
// parseCondition evaluates both sides, so the draw happens even when the left side has already
// decided the result.
int32_t randBool(const char* const text, int32_t& position) {
    float probability = 0.0f;
    int32_t consumed = -1;
    if (std::sscanf(text + position, " ( %f )%n", &probability, &consumed) != 1 || consumed < 3) {
        return setEventError("Error parsing randBool parameters.");
    }
    position += consumed;
    return randomChance(probability) ? 1 : 0;
}

int32_t reachedDest(const char* const text, int32_t& position) {
    if (!scanOne(" ( %511[^ )] )%n", 3, text, position)) {
        return setEventError("Error parsing reachedDest parameters.");
    }
    CBraskActor* const actor = lookUp(gArgument1, CCharacter::actorType.hash);
    if (actor == nullptr) {
        return -1;
    }
    CCharacter* const typed = boundAs<CCharacter>(actor);
    // As in the other character predicates, an unbound variable gives 0, while a failed lookup
    // gave -1 above.
    return typed != nullptr && typed->isScriptWalkDone() ? 1 : 0;
}

int32_t testActorBool(const char* const text, int32_t& position) {
    if (!scanTwo("(%511[^,], %511[^)])%n", 3, text, position)) {
        return setEventError("Error parsing testActorBool parameters.");
    }
    trim(gArgument2);
    // The variable is resolved before the actor because its entry names the class that the actor
    // lookup asks for. An unknown variable is therefore reported first.
    const SBoolActorVar* const entry = findBoolActorVar(gArgument2);
    if (entry == nullptr) {
        return reportEventError("%s is not a valid boolean actor variable name", gArgument2) - 1;
    }
    const SActorType* const type = findActorType(entry->className);
    CBraskActor* const actor = lookUp(gArgument1, type != nullptr ? type->hash : 0);
    if (actor == nullptr) {
        return -1;
    }
    // A member holding a negative value must not read as a parse error.
    const int32_t* const member = actor != kUnboundActor ? entry->member(actor) : nullptr;
    return member != nullptr && *member != 0 ? 1 : 0;
}

// A row binds a condition name to its function. The function gets the position on the '(' and must
// leave it behind the ')' on success; on failure it returns a negative value and the position no
// longer matters.
struct SPredicate {
    const char* name;
    int32_t (*evaluate)(const char* text, int32_t& position);
};

// Searched from the top, ignoring letter case. A new predicate needs a row here, and its name must
// be shorter than kConditionNameSize, or the parser rejects it before searching.
constexpr SPredicate kPredicates[] = {
    {"cmp", cmp},
    {"exists", exists},
    {"hasWeapons", hasWeapons},
    {"isBroken", isBroken},
    {"isCurrentRoom", isCurrentRoom},
    {"isCurrentSet", isCurrentSet},
    {"isDead", isDead},
    {"isInRange", isInRange},
    {"isOfType", isOfType},
    {"isInRoom", isInRoom},
    {"isInSunlight", isInSunlight},
    {"isFacing", isFacing},
    {"isLightOn", isLightOn},
    {"isNudityEnabled", isNudityEnabled},
    {"isSfxActive", isSfxActive},
    {"isTalking", isTalking},
    {"isVcrPlaying", isVcrPlaying},
    {"isVictim", isVictim},
    {"isWeaponDrawn", isWeaponDrawn},
    {"randBool", randBool},
    {"reachedDest", reachedDest},
    {"testActorBool", testActorBool},
};

// Gives the address of the member instead of its value, so null can tell an object that is no
// CCharacter from a flag that is 0.
int32_t* spectralFlagOf(CBraskActor* const actor) {
    CCharacter* const character = castActor<CCharacter>(actor);
    return character != nullptr ? &character->spectralFlag : nullptr;
}

int32_t* invulnerableFlagOf(CBraskActor* const actor) {
    CCharacter* const character = castActor<CCharacter>(actor);
    return character != nullptr ? &character->invulnerableFlag : nullptr;
}

}  // namespace

// The class name serves the actor lookup by hash, and the accessor then checks the object's real
// type by itself.
const SBoolActorVar kBoolActorVars[kBoolActorVarCount] = {
    {0, "spectralFlag", "CCharacter", spectralFlagOf},
    {0, "invulnerableFlag", "CCharacter", invulnerableFlagOf},
};

const SBoolActorVar* findBoolActorVar(const char* const name) {
    for (const SBoolActorVar& entry : kBoolActorVars) {
        // Only entries of kind 0 are found. The pointer returned leads into the static table, so
        // it stays valid and must not be freed.
        if (entry.kind == 0 && strcasecmp(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// Accepts "{ x, y, z }" or an actor name and returns 1 with out filled, 0 for an unbound variable
// with out left alone, or -1 with an error. The position has moved past the text for both 1 and 0,
// so the caller can go on reading.
int32_t parseLocation(const char* const text, int32_t& position, CVector& out) {
    int32_t consumed = -1;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // The shortest literal, "{1,2,3}", has 7 characters, hence the bound. A failed attempt leaves
    // the position alone, so the name scan starts at the same place. A broken literal such as "{1,
    // 2}" fails there as well, because a name cannot contain a brace.
    if (std::sscanf(text + position, " { %f, %f, %f }%n", &x, &y, &z, &consumed) == 3 && consumed > 6) {
        position += consumed;
        out = {x, y, z};
        return 1;
    }
    char name[kEventBufferSize];
    consumed = -1;
    if (std::sscanf(text + position, " %511[^ ,(){}]%n", name, &consumed) != 1 || consumed < 1) {
        return setEventError("Error parsing vector location");
    }
    position += consumed;
    CBraskActor* const actor = lookUpCommandActor(name, 0, nullptr);
    if (actor == nullptr) {
        return -1;
    }
    if (actor == kUnboundActor) {
        return 0;
    }
    // A copy of the position at this moment; later movement of the actor does not show in it.
    out = actor->position;
    return 1;
}

// Looks a bare name up among the current events, persistent events, game flags and both kinds of
// timer. A name found nowhere is false, not an error, so a misspelled flag goes unreported.
bool CEventList::isSet(const char* const name) const {
    if (strcasecmp(name, "TRUE") == 0) {
        return true;
    }
    for (int32_t i = 0; i < currentEventCount; ++i) {
        if (strcasecmp(currentEvents[i], name) == 0) {
            return true;
        }
    }
    return findPersistentEvent(name) >= 0 || findGameFlag(name) >= 0 || findTimer(name) >= 0 ||
           findRealTimer(name) >= 0;
}

// Reads terms joined by operators and stops at the first character that is no operator, which the
// caller has to judge: ')' for a group, the terminator for the whole text. It relies on each term
// having skipped the blanks behind it.
int32_t CEventList::parseCondition(const char* const text, int32_t& position) {
    int32_t result = parseConditionTerm(text, position);
    if (result < 0) {
        return -1;
    }
    // Strictly left to right, and both sides always evaluated.
    for (;;) {
        const char op = text[position];
        if (op != '&' && op != '|') {
            return result;
        }
        ++position;
        // "&&" and "&" mean the same, as do "||" and "|". Mixed forms such as "&|" fail in the
        // next term as a syntax error.
        if (text[position] == op) {
            ++position;
        }
        // The right side must be parsed even when the result is already settled, since parsing is
        // what moves the position past it and finds its errors.
        const int32_t right = parseConditionTerm(text, position);
        if (right < 0) {
            return -1;
        }
        // There is no precedence: "a | b & c" is (a | b) & c. With a true and b and c false that
        // gives 0, where the usual C rules would give 1.
        result = op == '&' ? (result != 0 && right != 0 ? 1 : 0) : (result != 0 || right != 0 ? 1 : 0);
    }
}

// Reads one operand: a group in parentheses, a negation, a predicate call or a bare name. On
// success the position rests on the next character that is not blank.
int32_t CEventList::parseConditionTerm(const char* const text, int32_t& position) {
    skipWhite(text, position);
    // One leading dot is accepted and has no effect on the result. Blanks are skipped before it
    // but not after it.
    if (text[position] == '.') {
        ++position;
    }
    const char first = text[position];
    if (first == '\0') {
        return setEventError("Unexpected end of string");
    }
    if (first == '(') {
        ++position;
        const int32_t result = parseCondition(text, position);
        if (result < 0) {
            return -1;
        }
        if (text[position] != ')') {
            return setEventError("Matching ')' is missing");
        }
        ++position;
        skipWhite(text, position);
        return result;
    }
    if (first == '!') {
        ++position;
        // Negates the next term only, so "!a & b" is (!a) & b; a whole expression needs
        // parentheses.
        const int32_t result = parseConditionTerm(text, position);
        // An error is passed on and not negated, otherwise a failed predicate under '!' would
        // count as true.
        return result < 0 ? -1 : (result == 0 ? 1 : 0);
    }
    const int32_t start = position;
    while (isEventNameChar(text[position])) {
        ++position;
    }
    const int32_t length = position - start;
    if (length == 0) {
        return setEventError("Syntax error");
    }
    // The name needs one byte more for its terminator, so a length equal to the buffer size is
    // already too long.
    if (length >= kConditionNameSize) {
        return setEventError("Name too long in condition");
    }
    char name[kConditionNameSize];
    std::memcpy(name, text + start, static_cast<size_t>(length));
    name[length] = '\0';
    // The parenthesis must follow the name directly. With a blank between them the word is treated
    // as a flag, and the '(' left over makes the expression fail.
    if (text[position] == '(') {
        for (const SPredicate& predicate : kPredicates) {
            if (strcasecmp(predicate.name, name) == 0) {
                const int32_t result = predicate.evaluate(text, position);
                if (result < 0) {
                    return -1;
                }
                skipWhite(text, position);
                return result;
            }
        }
        return setEventError("Invalid meta-function");
    }
    skipWhite(text, position);
    return isSet(name) ? 1 : 0;
}

int32_t CEventList::evaluateCondition(const char* const text) {
    int32_t position = 0;
    const int32_t result = parseCondition(text, position);
    if (result < 0) {
        return -1;
    }
    // The parser stops quietly at whatever it cannot continue with, so leftovers such as a surplus
    // ')' or a second name without an operator are caught only here.
    if (text[position] != '\0') {
        return setEventError("Syntax error");
    }
    return result;
}

// An error is printed and counts as false, so a broken condition never fires its event. Missing,
// empty and "none" conditions are false as well, without being parsed.
bool CEventList::testCondition(const char* const text) {
    if (text == nullptr || text[0] == '\0' || strcasecmp(text, "none") == 0) {
        return false;
    }
    if (strcasecmp(text, "true") == 0) {
        return true;
    }
    // Cleared and not restored: a test runs in earnest whatever mode was set before, and a
    // leftover error text must not be mistaken for one of this run.
    gEventCheckOnly = 0;
    gEventErrorText[0] = '\0';
    const int32_t result = evaluateCondition(text);
    if (result < 0) {
        printEventErrorOnConsole();
        return false;
    }
    return result != 0;
}

// Returns null when there is nothing to report, also for an empty text, or else a pointer to the
// shared gEventErrorText. Use or copy that message before the next check or test clears it.
const char* CEventList::checkConditionSyntax(const char* const text) {
    if (text == nullptr || text[0] == '\0') {
        return nullptr;
    }
    const int32_t saved = gEventCheckOnly;
    // The check runs the full evaluation with this flag raised, so the predicates are really
    // called. The previous value is restored on both outcomes because there is no return in
    // between.
    gEventCheckOnly = 1;
    gEventErrorText[0] = '\0';
    const int32_t result = evaluateCondition(text);
    gEventCheckOnly = saved;
    return result < 0 ? gEventErrorText : nullptr;
}
