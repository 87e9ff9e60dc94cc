// The mission: its actor list, unique names, sets, heroes and loading a mission file.
#include "core/actors/mission.h"

#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/script.h"
#include "core/anim/bonesim.h"
#include "core/anim/dmodel.h"
#include "core/anim/lipsync.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/characters/heroPlaceholder.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "core/world/weather.h"
#include "engine/package.h"
#include "engine/texture.h"
#include "platform/ui.h"
#include "sound/sndmain.h"
#include "support/CInStreamFile.h"
#include "support/COutStreamFile.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Keeps the mission's actors in one linked list and derives two views from it: a name index,
// sortedActors, and the current set's array in gSet. The list owns the order; sortedCount at -1 or
// listsDirty at 1 marks a view as stale, and it is rebuilt on demand. Loading creates and names
// the actors first and reads their data second, leaving no set current. Heroes must then be made
// from their placeholders before run, which enters hero 0's set, sets the actors up and starts the
// script.
CBraskMission gMission;

namespace {

// Stands for "no altitude given"; init and freeMemory both put deathAltitude back to it.
constexpr float kNoDeathAltitude = -999.9f;
// Tied to the "%100s" and "%100[" widths in loadBody: buffers there have one byte more, and a
// class name that fills all 100 characters is refused, so 99 is the longest accepted.
constexpr int32_t kClassNameBufferSize = 100;
// Size of the pool pickSpawnActor draws from, which bounds its arrays however many live actors
// qualify.
constexpr int32_t kSpawnCandidates = 12;
// Live pooled actors nearer than 40 units to the hero or a camera are not respawned.
constexpr float kSpawnMinDistanceSquared = 1600.0f;
// Room for a decimal number of any size after a generated name's base.
constexpr int32_t kNameNumberRoom = 11;

// Kept at file level, not in the class, so there is one switchmap name for the whole program; init
// puts the same default back.
char gSwitchmapName[kMissionNameSize] = "fangs";
char gCurrentSetName[kMissionNameSize] = {};

// Cuts a long name to size - 1 characters and always terminates it; a null name becomes "". The
// two buffers must not overlap, since snprintf does not allow that.
void copyName(char* const out, const size_t size, const char* const name) {
    std::snprintf(out, size, "%s", name != nullptr ? name : "");
}

// Must order names exactly as the strcasecmp in findActor's binary search does. A case-sensitive
// order here would make that search miss actors.
bool nameLess(const CBraskActor* const a, const CBraskActor* const b) {
    return strcasecmp(a->name, b->name) < 0;
}

// A negative worldNode means the actor is not in the world; checks on it keep an actor from being
// linked twice.
bool isLinked(const CBraskActor* const actor) {
    return actor->worldNode >= 0;
}

void errorBox(const char* const text) {
    plat::ui::messageBox("Error", text, plat::ui::BoxKind::Error, plat::ui::BoxButtons::Ok);
}

// The class name without a leading upper-case C: CDoor gives Door.
const char* generatedNameBase(const CBraskActor* const actor) {
    const char* const className = actor->getActorType()->name;
    return className[0] == 'C' ? className + 1 : className;
}

// The reference finder of the property reader.
CBraskActor* findForProperty(const char* const name) {
    return gMission.findActor(name);
}

// What a load of a mission file reads from, for the refusal messages.
const char* gLoadingFile = "(stream)";

// Being noreturn lets the readers below go on without an error path: code after a failed check may
// take the value as good.
[[noreturn]] void corruptMission(const char* const what) {
    FATAL_ERROR("CBraskMission::load - corrupt mission '%s': %s", gLoadingFile, what);
}

// Section headings are skipped by position and their text is not compared, so a section added to
// saveToStream needs a matching skip in loadBody.
void skipComment(CInStream& in, const char* const section) {
    if (in.skipLines(1) != 1) {
        corruptMission(section);
    }
}

// One line of the class or name list; false at the end. A line too long for any valid entry is
// refused rather than cut.
constexpr int32_t kListLineSize = 512;
bool readListLine(CInStream& in, char (&line)[kListLineSize]) {
    const int32_t length = in.readLine(line, kListLineSize);
    if (length < 0) {
        // Leaves an empty string behind, so a caller that goes on after the end parses nothing
        // instead of stale text.
        line[0] = '\0';
        return false;
    }
    // With a buffer of 512, a length of 511 means the buffer is full and the line may have been
    // cut. The longest line accepted is 510.
    if (length >= kListLineSize - 1) {
        corruptMission("list line too long");
    }
    return true;
}

// Checks only that a number is there. A negative or huge value comes back as it is, so range
// checks are left to the caller.
int32_t readCount(CInStream& in, const char* const what) {
    int32_t value = 0;
    if (in.scanf("%d\n", &value) != 1) {
        corruptMission(what);
    }
    return value;
}

// One word into a field of outSize bytes; a word that does not fit is refused.
void readWord(CInStream& in, char* const out, const size_t outSize, const char* const what) {
    // The buffer has to hold the 256 characters of the "%256s" below plus the terminator, so that
    // width and kMissionNameSize must change together.
    char word[kMissionNameSize + 1] = {};
    // The comparison is >= because the terminator needs a byte too: a 16-byte field takes a word
    // of 15 characters and refuses one of 16.
    if (in.scanf("%256s\n", word) != 1 || std::strlen(word) >= outSize) {
        corruptMission(what);
    }
    std::memcpy(out, word, std::strlen(word) + 1);
}

}  // namespace

// These names are put into file names such as "<root>.scr", so slashes, colons, spaces and the
// directory names "." and ".." are refused, as are null and empty names. "level_2.b" passes and
// "a/b" does not. The ranges are spelled out so that the answer does not depend on the locale.
bool isPlainMissionName(const char* const name) {
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '-' || *c == '.';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Meant for a mission that holds no actors: the list pointer is simply set to null and nothing is
// destroyed. Emptying a mission in use is the job of freeMemory.
void CBraskMission::init() {
    editMode = 0;
    actorList = nullptr;
    reserved0 = 0;
    reservedCounters[0] = reservedCounters[1] = reservedCounters[2] = 0;
    reservedWord = -1;
    markerDisplay = 0;
    rootName[0] = '\0';
    rootNameCopy[0] = '\0';
    version = -1;
    deathAltitude = kNoDeathAltitude;
    listsDirty = 1;
    // -1 means the name index must be built; 0 would mean a valid index of an empty list.
    sortedCount = -1;
    setSwitchmap("fangs");
    // From here on, names in actor properties are resolved through gMission.findActor. loadBody
    // installs the same finder again before it reads.
    setPropertyActorFinder(findForProperty);
}

void CBraskMission::shutdown() {
    resetCaches();
    freeMemory();
}

void CBraskMission::freeMemory() {
    debugPrint("MISSION: freeMemory()\n");
    // Takes the head anew on each pass, so the loop ends only if destroyActor removes the actor
    // from the mission list.
    while (actorList != nullptr) {
        destroyActor(actorList);
    }
    // With the list now empty this brings gSet's actor count to 0, so the set no longer counts
    // pointers to destroyed actors.
    buildSetActorList();
    gNumHeroes = 0;
    // The destroyed heroes must not stay reachable.
    for (CBraskActor*& hero : gHeroes) {
        hero = nullptr;
    }
    gGame->playerControl.character = nullptr;
    gSet->actorListChanged();
    // Unlike destroyAllActors, this also drops the set list and the root name, so a load or
    // newMission has to supply sets before setCurrentSet can accept an index.
    setCount = 0;
    rootName[0] = '\0';
    rootNameCopy[0] = '\0';
    deathAltitude = kNoDeathAltitude;
    listsDirty = 1;
    sortedCount = -1;
}

void CBraskMission::resetCaches() {
    debugPrint("MISSION: Reseting caches...\n");
    resetTextureCache();
    releaseKeyFramedModels();
    resetSkeletonAndModelManagers();
    resetSampleCache();
    gVcr.resetCache();
    resetLipSyncCache();
    gWeather->freeMemory();
    flushJugCache();
}

// An actor that already has a name keeps it, even if another one in the list has the same. Only an
// empty name is filled in, and that happens before linking, so the new actor is not yet among
// those searched.
void CBraskMission::addActor(CBraskActor* const actor) {
    if (actor == nullptr) {
        return;
    }
    if (actor->name[0] == '\0') {
        makeUniqueName(actor->name, sizeof(actor->name), generatedNameBase(actor));
    }
    linkNewActor(actor);
}

void CBraskMission::assignUniqueName(CBraskActor* const actor) {
    if (actor == nullptr) {
        return;
    }
    // Emptied first so that the actor's old number does not count towards the highest one: if
    // "Door7" is the only door, it becomes "Door0", not "Door8".
    actor->name[0] = '\0';
    makeUniqueName(actor->name, sizeof(actor->name), generatedNameBase(actor));
    // The index is sorted by name, so a rename makes its order stale even though the list has the
    // same members.
    sortedCount = -1;
}

// Continues from the highest number in use after the base, ignoring case. With "Door0" and "door3"
// in the list, base "Door" finds n = 3 and gives "Door4"; with no match n stays -1 and the result
// is "Door0". Gaps are not filled. outSize must be above 11, or there is no room for a base at
// all.
void CBraskMission::makeUniqueName(char* const out, const int32_t outSize, const char* const base) {
    char prefix[kMissionNameSize];
    copyName(prefix, sizeof(prefix), base);
    if (outSize <= kNameNumberRoom) {
        FATAL_ERROR("CBraskMission::makeUniqueName - no room for a name");
    }
    // The number must fit after the base, or two actors could end up with the same name.
    const size_t keep = static_cast<size_t>(outSize - kNameNumberRoom);
    // In a 32-byte field, for example, 21 characters of the base are kept, leaving 11 bytes for a
    // ten-digit number and the terminator.
    if (std::strlen(prefix) > keep) {
        prefix[keep] = '\0';
    }
    const size_t length = std::strlen(prefix);
    int64_t n = -1;
    for (const CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        if (strncasecmp(actor->name, prefix, length) != 0) {
            continue;
        }
        const char* const digits = actor->name + length;
        // Only names with a digit right after the base count: for "Door", "DoorFrame2" is skipped,
        // while "Door12b" counts as 12 because strtol stops at the letter.
        if (*digits < '0' || *digits > '9') {
            continue;
        }
        errno = 0;
        const long value = std::strtol(digits, nullptr, 10);
        // Numbers too large to count on from are not taken.
        if (errno == ERANGE || value >= INT_MAX - 1) {
            continue;
        }
        n = std::max<int64_t>(n, value);
    }
    // Built apart: out may be the name of an actor in the list, which must not meet itself.
    char name[kMissionNameSize + kNameNumberRoom];
    // Normally passes once, as n is already past the highest number counted. The check still
    // matters for names that were left out of the count, such as those with very large numbers.
    do {
        ++n;
        std::snprintf(name, sizeof(name), "%s%lld", prefix, static_cast<long long>(n));
    } while (nameTaken(name));
    copyName(out, static_cast<size_t>(outSize), name);
}

// Uses the index if it is current and otherwise walks the list. Both compare without regard to
// case, so the answer does not depend on which path is taken.
bool CBraskMission::nameTaken(const char* const name) {
    // A stale index would be rebuilt for every name a load generates; a scan answers the same.
    if (sortedCount != -1) {
        return findActor(name) != nullptr;
    }
    for (const CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        if (strcasecmp(actor->name, name) == 0) {
            return true;
        }
    }
    return false;
}

// Looks the name up by binary search, ignoring case, and rebuilds the index first if it is stale.
// Any code that links, unlinks or renames an actor must therefore set sortedCount to -1. If
// several actors share a name, whichever the search meets first is returned. Null gives null.
CBraskActor* CBraskMission::findActor(const char* const name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (sortedCount == -1) {
        int32_t count = 0;
        for (CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
            // Checked before the write, since sortedActors is filled by position and must not run
            // past kMaxMissionActors.
            if (count >= kMaxMissionActors) {
                FATAL_ERROR("Too many actors in mission (max is %d)", kMaxMissionActors);
            }
            sortedActors[count++] = actor;
        }
        std::sort(sortedActors, sortedActors + count, nameLess);
        sortedCount = count;
    }
    int32_t low = 0;
    // For an empty index this is -1, so the loop is skipped and null is returned.
    int32_t high = sortedCount - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t order = strcasecmp(sortedActors[middle]->name, name);
        if (order == 0) {
            return sortedActors[middle];
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

// Takes the actor off the mission list without destroying it. The list is walked first so that an
// actor that is not a member is not unlinked from it.
void CBraskMission::removeActor(CBraskActor* const actor) {
    if (actor == nullptr) {
        return;
    }
    for (CBraskActor* member = actorList; member != nullptr; member = member->nextInMission) {
        if (member == actor) {
            actor->unlinkFromMissionList();
            break;
        }
    }
    noteActorListChanged();
}

int32_t CBraskMission::actorCount() const {
    int32_t count = 0;
    for (const CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        ++count;
    }
    return count;
}

// Marks both derived views stale at once. The rebuild waits until a view is needed, so adding many
// actors in a row costs no sorting in between.
void CBraskMission::noteActorListChanged() {
    listsDirty = 1;
    sortedCount = -1;
}

// Does no naming, unlike addActor; loadBody uses it directly because it reads the name afterwards.
void CBraskMission::linkNewActor(CBraskActor* const actor) {
    actor->linkToMissionList(&actorList);
    noteActorListChanged();
}

// Switches between live and dormant only. An actor in any other state, or already in the state
// asked for, is left alone, so repeated calls do no harm. The actor stays in the mission list, and
// the name index stays valid because no name or member changes.
void CBraskMission::activateActor(CBraskActor* const actor, const bool on) {
    if (actor == nullptr) {
        return;
    }
    if (actor->createStatus == CREATE_LIVE && !on) {
        actor->createStatus = CREATE_DORMANT;
        actor->unlinkFromWorld();
        actor->stopSounds();
        listsDirty = 1;
    } else if (actor->createStatus == CREATE_DORMANT && on) {
        actor->createStatus = CREATE_LIVE;
        // Links without looking at the actor's set. If it belongs to another set, the rebuild that
        // listsDirty asks for takes it out of the world again.
        actor->linkIntoWorld();
        listsDirty = 1;
    }
}

void CBraskMission::activateGroup(const char* const group, const bool on) {
    if (group == nullptr) {
        return;
    }
    for (CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        if (strcasecmp(actor->group, group) == 0) {
            activateActor(actor, on);
        }
    }
}

// Loads the common package and then the mission's own before any actor's setup runs. Called on
// each setCurrentSet, even when the set stays the same, so setup can run more than once for one
// actor.
void CBraskMission::setupActors() {
    debugPrint("CBraskMission::setupActors {\n");
    char package[2 * kMissionNameSize];
    updateLoadingBar(&gLoadingBar, translateMessage("Loading common package"));
    std::snprintf(package, sizeof(package), "%s_%s.pkg", "win", "common");
    loadPackage(package);
    updateLoadingBar(&gLoadingBar, translateMessage("Loading mission package"));
    // The root name becomes part of a package file name. An empty name is refused too, so rootName
    // must be filled before this is reached.
    if (!isPlainMissionName(rootName)) {
        FATAL_ERROR("CBraskMission::setupActors - refused mission name '%s'", rootName);
    }
    std::snprintf(package, sizeof(package), "%s_%s.pkg", "win", rootName);
    loadPackage(package);
    updateLoadingBar(&gLoadingBar, translateMessage("Setting up actors"));
    for (CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        actor->setup();
        // Tested after setup, so the set and status that setup leaves behind decide whether the
        // actor is in the world.
        if (actor->setIndex != currentSet || actor->createStatus != CREATE_LIVE) {
            actor->unlinkFromWorld();
        } else if (!isLinked(actor)) {
            actor->linkIntoWorld();
        }
    }
    debugPrint("} CBraskMission::setupActors\n");
}

// Makes a set current, sets the actors up and tells those listed that the set is entered. The
// set's data must be in place before setup, and the list must be rebuilt before enterSet is called
// on it. The same index again skips the set data but repeats the rest.
void CBraskMission::setCurrentSet(const int32_t index) {
    // The index comes from a hero's setIndex, which a file gives.
    if (index < 0 || index >= setCount) {
        FATAL_ERROR("CBraskMission::setCurrentSet - invalid set index: %d, count = %d", index, setCount);
    }
    if (index != currentSet) {
        if (!isPlainMissionName(setNames[index])) {
            FATAL_ERROR("CBraskMission::setCurrentSet - refused set name '%s'", setNames[index]);
        }
        currentSet = index;
        setCurrentSetName(setNames[index]);
        // gSet may already hold this set although currentSet says otherwise, as after a reload of
        // the mission, which puts currentSet at -1. It is then reset instead of being read again.
        if (strcasecmp(setNames[index], gSet->name) != 0) {
            gSet->load(setNames[index]);
        } else {
            gSet->reset();
        }
    }
    setupActors();
    // Without this, buildActiveSetActorList could return early and keep a list made for the
    // previous set.
    listsDirty = 1;
    buildActiveSetActorList();
    for (int32_t i = 0; i < gSet->actorCount; ++i) {
        gSet->actors[i]->enterSet();
    }
    killAllSfx();
}

// Rebuilds gSet's array and brings the world into line with it: a listed actor ends up linked and
// an unlisted one unlinked. With liveOnly false, dormant actors of the set are listed, and thereby
// linked, as well.
void CBraskMission::fillSetActorList(const bool liveOnly, const char* const overflowMessage) {
    gSet->actorCount = 0;
    for (CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        const bool listed = actor->setIndex == currentSet && (!liveOnly || actor->createStatus == CREATE_LIVE);
        if (listed) {
            // The limit applies to one set, not to the mission, and is tested before the write so
            // that the array is never overrun.
            if (gSet->actorCount >= kMaxSetActors) {
                FATAL_ERROR("%s", overflowMessage);
            }
            gSet->actors[gSet->actorCount++] = actor;
            if (!isLinked(actor)) {
                actor->linkIntoWorld();
            }
        } else if (isLinked(actor)) {
            actor->unlinkFromWorld();
        }
    }
    gSet->sortActors();
}

void CBraskMission::buildActiveSetActorList() {
    if (listsDirty == 0) {
        return;
    }
    // Cleared before the fill, so that a change which sets the flag while actors are being linked
    // is kept for the next rebuild.
    listsDirty = 0;
    fillSetActorList(true, "CBraskMission::buildActiveSetActorList - Too many actors in current set!");
}

void CBraskMission::refreshActiveSetActorList() {
    buildActiveSetActorList();
}

// Lists dormant actors too, so it marks the lists dirty when done: the next
// buildActiveSetActorList must replace this fuller list with the live one.
void CBraskMission::buildSetActorList() {
    fillSetActorList(false, "CBraskMission::buildSetActorList - Too many actors in current set!");
    listsDirty = 1;
}

// Meant for sets other than the current one, because gSet and gCurrentSetName were filled from the
// old name.
void CBraskMission::changeSetName(const int32_t index, const char* const name) {
    if (index < 0 || index >= setCount) {
        FATAL_ERROR("CBraskMission::changeSetName - invalid index: %d, count = %d", index, setCount);
    }
    copyName(setNames[index], sizeof(setNames[index]), name);
    if (index == currentSet) {
        FATAL_ERROR("Tried to change the set file for the set we are currently in.  Let's not allow this, OK?");
    }
}

void CBraskMission::newMission(const char* const setName) {
    // The one-entry set list has to exist before setCurrentSet(0), which checks the index against
    // setCount.
    setCount = 1;
    copyName(setNames[0], sizeof(setNames[0]), setName);
    currentSet = 0;
    destroyAllActors();
    gScript->clear();
    // setCurrentSet loads set data only if the index differs from currentSet. -1 matches no valid
    // index, so set 0 is sure to be loaded.
    currentSet = -1;
    setCurrentSet(0);
}

// Empties the mission of actors and heroes but keeps the set list and root name; newMission relies
// on this, having written its set list just before.
void CBraskMission::destroyAllActors() {
    while (actorList != nullptr) {
        destroyActor(actorList);
    }
    buildSetActorList();
    gNumHeroes = 0;
    for (CBraskActor*& hero : gHeroes) {
        hero = nullptr;
    }
    gSet->actorListChanged();
}

// Puts a hero where the placeholder with the same index stands, using the character given or, for
// null, one the placeholder creates. gNumHeroes must already cover the index and the slot must be
// empty, or it is fatal. A missing placeholder shows a message and returns false with the slot
// still empty.
bool CBraskMission::createOneHero(const int32_t index, CBraskActor* const character) {
    if (index < 0 || index >= gNumHeroes || index >= kMaxHeroes) {
        FATAL_ERROR("CBraskMission::createOneHero - too many heros!");
    }
    if (gHeroes[index] != nullptr) {
        FATAL_ERROR("CBraskMission::createOneHero - hero already created!");
    }
    CHeroPlaceholder* placeholder = nullptr;
    for (CBraskActor* actor = actorList; actor != nullptr && placeholder == nullptr; actor = actor->nextInMission) {
        CHeroPlaceholder* const candidate = castActor<CHeroPlaceholder>(actor);
        if (candidate != nullptr && candidate->index == index) {
            placeholder = candidate;
        }
    }
    if (placeholder == nullptr) {
        char text[80];
        std::snprintf(text, sizeof(text), "Can't find hero placeholder for hero %d", index);
        errorBox(text);
        return false;
    }
    CBraskActor* hero = character;
    if (hero != nullptr) {
        hero->setPositionAndOrientation(placeholder->position, placeholder->angles);
        // The hero takes over the placeholder's set as well as its place; run later reads hero 0's
        // setIndex to choose the set to start in.
        hero->setIndex = placeholder->setIndex;
        prepareCharacterAsHero(hero);
    } else {
        hero = placeholder->createHero();
    }
    addActor(hero);
    gHeroes[index] = hero;
    setCharacterPlayer(hero, index);
    // Hero 0 is the character the player's input drives, as the script's "setHero" makes it.
    CCharacter* const driven = index == 0 ? castActor<CCharacter>(hero) : nullptr;
    if (driven != nullptr) {
        makeHero(driven);
    }
    return true;
}

bool CBraskMission::createSingleHero(CBraskActor* const character) {
    // createOneHero refuses a slot that is filled, so old pointers are cleared first. The heroes
    // they pointed to are not destroyed here.
    for (CBraskActor*& hero : gHeroes) {
        hero = nullptr;
    }
    gNumHeroes = 1;
    const bool created = createOneHero(0, character);
    CBraskActor* actor = actorList;
    while (actor != nullptr) {
        // Placeholders are removed whether or not the hero was made. They must outlast
        // createOneHero, which takes the position and set from one of them.
        if (actorIsA(actor, "CHeroPlaceholder")) {
            destroyActor(actor);
            // The destroyed actor's next pointer must not be read, so the walk starts again at the
            // head.
            actor = actorList;
        } else {
            actor = actor->nextInMission;
        }
    }
    buildSetActorList();
    return created;
}

// Needs hero 0 to exist and returns false before changing anything if it does not. Setting the
// current set comes before the script, so the script's init section runs with the set loaded and
// its actors set up.
bool CBraskMission::run() {
    if (gNumHeroes <= 0) {
        errorBox("Can't run mission - no heros");
        return false;
    }
    if (gHeroes[0] == nullptr) {
        errorBox("Can't run mission - no local hero");
        return false;
    }
    reservedCounters[0] = reservedCounters[1] = reservedCounters[2] = 0;
    reservedWord = -1;
    gEventList->clearMissionState();
    gOverlay->resetForMission();
    setCurrentSet(gHeroes[0]->setIndex);
    updateLoadingBar(&gLoadingBar, translateMessage("Loading script"));
    loadScript();
    gScript->restart();
    gScript->runInitSection();
    gGore->reset();
    gFire->reset();
    return true;
}

void CBraskMission::loadScript() {
    if (!isPlainMissionName(rootName)) {
        FATAL_ERROR("CBraskMission::loadScript - refused mission name '%s'", rootName);
    }
    // Eight spare bytes hold ".scr" and leave room to spare, so even the longest root name is not
    // cut.
    char path[kMissionNameSize + 8];
    std::snprintf(path, sizeof(path), "%s.scr", rootName);
    gScript->load(path);
}

// Finds a pooled actor of the class given that can be used again. A dormant one is returned at
// once, wherever it is; otherwise the choice is random among up to 12 live ones that are far
// enough away. Null means no hero 0 or no candidate. The actor is only chosen, not moved or
// activated.
CBraskActor* CBraskMission::pickSpawnActor(const char* const filter) {
    const CBraskActor* const hero = gHeroes[0];
    if (hero == nullptr) {
        return nullptr;
    }
    CBraskActor* held[kSpawnCandidates] = {};
    float heldDistance[kSpawnCandidates] = {};
    int32_t count = 0;
    for (CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        if (!actorIsA(actor, filter) || !actor->isPooled()) {
            continue;
        }
        if (actor->createStatus == CREATE_DORMANT) {
            return actor;
        }
        float d = distanceSquared(actor->position, hero->position);
        const int32_t views = getActiveViewCount();
        for (int32_t i = 0; i < views; ++i) {
            // Keeps the smallest squared distance to the hero or any active camera, so being near
            // just one of them rules the actor out. At 39 units it is 1521, below 1600, and the
            // actor is skipped; at exactly 40 it is kept.
            d = std::min(d, distanceSquared(actor->position, getActiveViewCameraPosition(i)));
        }
        if (d < kSpawnMinDistanceSquared) {
            continue;
        }
        if (count < kSpawnCandidates) {
            held[count] = actor;
            heldDistance[count] = d;
            ++count;
        } else {
            // Once 12 are held, a later actor challenges one random slot and wins if it is at
            // least as far away. Against a held 2500 (50 units), 3600 replaces it and 2025 does
            // not, so the pool drifts towards distant actors.
            const int32_t slot = randomNumber() % kSpawnCandidates;
            if (heldDistance[slot] <= d) {
                held[slot] = actor;
                heldDistance[slot] = d;
            }
        }
    }
    if (count == 0) {
        return nullptr;
    }
    // count is at least 1 here, so the remainder is defined and picks one of the filled slots.
    return held[randomNumber() % count];
}

void CBraskMission::reportActorMemory(COutStream& out) {
    int32_t totalCount = 0;
    int32_t totalBytes = 0;
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        int32_t count = 0;
        for (const CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
            // Compares the exact type, so an actor of a derived class counts under its own type
            // and not also under its base. Three actors of 200 bytes give a line of 600 bytes.
            // Memory that actors hold elsewhere is not included.
            if (actor->getActorType() == type) {
                ++count;
            }
        }
        if (count > 0) {
            out.printf("%-20s%5d @ %6dea = %7d bytes\n", type->name, count, type->size, count * type->size);
            totalCount += count;
            totalBytes += count * type->size;
        }
    }
    out.printf("---------------------------------------\n");
    out.printf("%-20s%5d              %7d bytes\n", "TOTAL", totalCount, totalBytes);
}

int32_t CBraskMission::startOfPlayQuery() const {
    return 0;
}

void CBraskMission::setSwitchmap(const char* const name) {
    copyName(gSwitchmapName, sizeof(gSwitchmapName), name);
}

const char* CBraskMission::getSwitchmap() const {
    return gSwitchmapName;
}

// Returns the shared buffer itself, so the text changes with the next setCurrentSetName. It is
// empty between a load and the first setCurrentSet.
const char* CBraskMission::getCurrentSetName() const {
    return gCurrentSetName;
}

void CBraskMission::setCurrentSetName(const char* const name) {
    copyName(gCurrentSetName, sizeof(gCurrentSetName), name);
}

// A null name becomes "" because loadBody prints the name and opens the file with it.
void CBraskMission::load(const char* const fileName, const bool keepCaches) {
    loadBody(nullptr, keepCaches, fileName != nullptr ? fileName : "");
}

void CBraskMission::loadFromStream(CInStream& in, const bool keepCaches) {
    loadBody(&in, keepCaches, nullptr);
}

// From the stream given, or from the named file of "world" when there is none.
void CBraskMission::loadBody(CInStream* const given, const bool keepCaches, const char* const fileName) {
    // The old mission is gone before the new file is even opened, so a load cannot fall back to
    // it. Failures below are therefore fatal and not returned.
    freeMemory();
    if (!keepCaches) {
        resetCaches();
    }
    CInStreamFile file;
    CInStream* inPointer = given;
    if (given == nullptr) {
        debugPrintf("MISSION: load '%s' {\n", fileName);
        if (file.open("world", fileName, 0) == 0) {
            FATAL_ERROR("CBraskMission::load - Unable to open file world/%s", fileName);
        }
        inPointer = &file;
    }
    CInStream& in = *inPointer;
    // Points at the caller's string without copying it, which is why it is set back to the literal
    // at the end of the load.
    gLoadingFile = given == nullptr ? fileName : "(stream)";
    setPropertyActorFinder(findForProperty);

    skipComment(in, "no version line");
    int32_t missionVersion = 0;
    int32_t actorFormat = 0;
    if (in.scanf("%d,%d\n", &missionVersion, &actorFormat) != 2) {
        corruptMission("unreadable versions");
    }
    // Both ends of the version range are checked, but the actor format must match exactly: there
    // is no conversion for older formats here.
    if (missionVersion > kMissionVersion) {
        FATAL_ERROR("Invalid mission version number: %d, current version is %d.  (You probably have an old .exe)",
                    missionVersion, kMissionVersion);
    }
    if (missionVersion < kOldestMissionVersion) {
        FATAL_ERROR("This mission uses mission version %d, which we don't support anymore!", missionVersion);
    }
    if (actorFormat != kMissionActorFormat) {
        FATAL_ERROR("This mission uses actor format version %d, which we don't support anymore!", actorFormat);
    }
    version = missionVersion;

    skipComment(in, "no root name");
    readWord(in, rootName, sizeof(rootName), "bad root name");
    if (!isPlainMissionName(rootName)) {
        corruptMission("root name is not a plain name");
    }
    copyName(rootNameCopy, sizeof(rootNameCopy), rootName);

    skipComment(in, "no set list");
    const int32_t sets = readCount(in, "unreadable set count");
    if (sets < 0 || sets > kMaxMissionSets) {
        corruptMission("set count out of range");
    }
    for (int32_t i = 0; i < sets; ++i) {
        readWord(in, setNames[i], sizeof(setNames[i]), "bad set name");
        if (!isPlainMissionName(setNames[i])) {
            corruptMission("set name is not a plain name");
        }
        // Raised one name at a time, so setCount never covers an entry that has not been read and
        // checked.
        setCount = i + 1;
    }

    // Comes before the class list, whose entries then overwrite the loaded version of the types
    // they name.
    setLoadedVersionsToOne();
    skipComment(in, "no class list");
    const int32_t classes = readCount(in, "unreadable class count");
    for (int32_t i = 0; i < classes; ++i) {
        char line[kListLineSize];
        if (!readListLine(in, line)) {
            corruptMission("class list cut short");
        }
        char className[kClassNameBufferSize + 1] = "corrupt!";
        int32_t classVersion = 0;
        const int32_t read = std::sscanf(line, "%100s %d", className, &classVersion);
        if (std::strlen(className) >= kClassNameBufferSize) {
            corruptMission("class name too long");
        }
        const SActorType* const type = findActorType(className);
        // Unknown classes are passed over because saveToStream lists each registered type, whether
        // or not the mission has an actor of it. A line without a version is skipped too.
        if (type == nullptr || read != 2) {
            continue;
        }
        // An older version is accepted and recorded for the type; a newer one is fatal, since this
        // build cannot know its layout.
        if (classVersion > type->currentVersion) {
            FATAL_ERROR(
                "Actor type %s is saved in mission in format version %d, but the latest version this .EXE supports "
                "is %d!",
                type->name, classVersion, type->currentVersion);
        }
        *type->loadedVersion = classVersion;
    }

    skipComment(in, "no actor count");
    const int32_t actors = readCount(in, "unreadable actor count");
    if (actors < 0 || actors > kMaxMissionActors) {
        corruptMission("actor count out of range");
    }
    // Only version 7 has an inventory count at this point. It must be read to keep the stream in
    // step, and zero is the only value accepted.
    if (missionVersion == 7) {
        skipComment(in, "no inventory");
        if (readCount(in, "unreadable inventory count") != 0) {
            FATAL_ERROR("Mission has items in inventory - no longer supported");
        }
    }

    skipComment(in, "no actor name list");
    for (int32_t i = 0; i < actors; ++i) {
        char className[kClassNameBufferSize + 1] = {};
        char actorName[kClassNameBufferSize + 1] = {};
        // One line each, so that an empty name ("") leaves the next line where it is.
        char line[kListLineSize] = {};
        if (readListLine(in, line)) {
            // A line such as CDoor "gate" gives "CDoor" and "gate". For CDoor "" the second
            // conversion matches nothing and actorName stays empty, so a name is generated below.
            std::sscanf(line, "%100s \"%100[^\"]\"", className, actorName);
        }
        if (std::strlen(className) >= kClassNameBufferSize || std::strlen(actorName) >= kActorNameSize) {
            corruptMission("class or actor name too long");
        }
        CBraskActor* const actor = createActorByClassName(className);
        // In the list first, so that whatever fails next, the mission frees it.
        linkNewActor(actor);
        copyName(actor->name, sizeof(actor->name), actorName);
        if (actor->name[0] == '\0') {
            makeUniqueName(actor->name, sizeof(actor->name), generatedNameBase(actor));
        }
    }
    sortedCount = -1;

    skipComment(in, "no actor data list");
    // Data blocks carry on in the order of the name list, so block i belongs to actor i of the
    // mission list. As all actors are created and named by now, a property can refer to one whose
    // data comes later in the file.
    CBraskActor* actor = actorList;
    for (int32_t i = 0; i < actors; ++i, actor = actor->nextInMission) {
        if (actor == nullptr) {
            FATAL_ERROR("CBraskMission::load - actor list count mismatch #1!");
        }
        CBraskActor::load(actor, in);
        // The block's tag may rename the actor.
        sortedCount = -1;
        // Checked here because setIndex is later used as an index into setNames.
        if (actor->setIndex < 0 || actor->setIndex >= setCount) {
            corruptMission("actor in a set the mission does not have");
        }
    }

    // No set is current after a load, so the next setCurrentSet sees a change for any valid index,
    // even the one used before.
    currentSet = -1;
    setCurrentSetName("");
    gGore->reset();
    // Versions up to 6 end with the actor data; reading on would run past the end, so for them the
    // gore stays freshly reset.
    if (missionVersion > 6) {
        gGore->loadState(in);
    }
    listsDirty = 1;
    if (given == nullptr) {
        file.close();
        debugPrintf("MISSION: } Loaded '%s'\n", fileName);
    }
    gLoadingFile = "(stream)";
}

// A failed open or close is fatal. The result of close is checked because buffered output may only
// reach the disk then.
void CBraskMission::save(const char* const fileName) {
    COutStreamFile out;
    if (out.open("world", fileName, "wt") == 0) {
        FATAL_ERROR("CBraskMission::save - Unable to open file");
    }
    saveToStream(out);
    if (out.close() == 0) {
        FATAL_ERROR("CBraskMission::save - Unable to write file %s", fileName);
    }
}

// Writes the sections in the order loadBody reads them, with one heading line before each, except
// that the gore state at the end has none from here. A change of order or layout has to be made on
// both sides, with a new version number for old files to be told apart.
void CBraskMission::saveToStream(COutStream& out) {
    version = kMissionVersion;
    out.printf("// mission version, actor version\n");
    out.printf("%d,%d\n", kMissionVersion, kMissionActorFormat);
    out.printf("// Root name of mission\n");
    out.printf("%s\n", rootName);
    out.printf("// setList\n");
    out.printf("%d\n", setCount);
    for (int32_t i = 0; i < setCount; ++i) {
        out.printf("%s\n", setNames[i]);
    }
    out.printf("// actorTypeList\n");
    resetLoadedVersions();
    out.printf("%d\n", gActorRegistry.getCount());
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        out.printf("%s %d\n", type->name, type->currentVersion);
    }
    out.printf("// actor count\n");
    // Must equal the number of lines and blocks written by the two loops below, since loadBody
    // uses this one count for both; the list must not change in between.
    out.printf("%d\n", actorCount());
    out.printf("// actor name list\n");
    for (const CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        out.printf("%s \"%s\"\n", actor->getActorType()->name, actor->name);
    }
    out.printf("// actor data list\n");
    // Walks the same list as the name loop, which is what lets the loader pair names and data by
    // position alone.
    for (CBraskActor* actor = actorList; actor != nullptr; actor = actor->nextInMission) {
        CBraskActor::save(actor, out);
    }
    gGore->saveState(out);
}
