// The event tests' mission: its actor classes, its text and its loading.
#include "EventMission.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/props/boxActor.h"
#include "core/props/cameraPath.h"
#include "core/props/door.h"
#include "core/world/set.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/beliarwriter.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/maraisreqwriter.h"
#include "tools/mission/boxactorwriter.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/sensorwriter.h"
#include "tools/mission/soldierwriter.h"

#include <cstdarg>
#include <strings.h>

// Builds a small mission as text, loads it through the game's own loader and supplies the test
// actor classes that it names. Registrars run at program start and enter each test class under its
// name and parent. eventMissionText then writes the registry's classes and one block per row of
// kActors, and loadMissionText feeds such a text to gMission. The test classes override game calls
// to record them as strings or counts for a test to read afterwards. Loading and freeing work on
// the global mission, so one mission is in use at a time.
SActorType TestRecorder::actorType;
int32_t TestRecorder::loadedVersion = 1;
SActorType TestCarrier::actorType;
int32_t TestCarrier::loadedVersion = 1;
SActorType TestHeroine::actorType;
int32_t TestHeroine::loadedVersion = 1;
SActorType TestSmoker::actorType;
int32_t TestSmoker::loadedVersion = 1;
SActorType TestGiver::actorType;
int32_t TestGiver::loadedVersion = 1;
SActorType TestStriker::actorType;
int32_t TestStriker::loadedVersion = 1;

namespace {

// The parent given here is the link derivesFrom follows later, so it has to be the record of a
// real base class of T.
template <class T>
SActorTypeRegistrar registerTest(const char* const name, const SActorType* const parent) {
    return SActorTypeRegistrar(T::actorType, name, newActorOfClass<T>, &T::loadedVersion, 1, parent, sizeof(T));
}

// These stand below the actorType definitions because statics of one file are initialised in the
// order they are defined, and each registrar is handed its class's record.
const SActorTypeRegistrar registerRecorder = registerTest<TestRecorder>("TestRecorder", &CCharacter::actorType);
const SActorTypeRegistrar registerCarrier = registerTest<TestCarrier>("TestCarrier", &TestRecorder::actorType);
const SActorTypeRegistrar registerHeroine = registerTest<TestHeroine>("TestHeroine", &CMainCharacter::actorType);
const SActorTypeRegistrar registerSmoker = registerTest<TestSmoker>("TestSmoker", &CSoldier::actorType);
const SActorTypeRegistrar registerGiver = registerTest<TestGiver>("TestGiver", &CBeliar::actorType);
const SActorTypeRegistrar registerStriker = registerTest<TestStriker>("TestStriker", &CHeinrich::actorType);

// Classes by their records, so that every class the mission names is linked in and registered.
struct SFixtureActor {
    // Supplies the class name written to the text and the start of the parent walk that picks the
    // property blocks.
    const SActorType* type;
    const char* name;
    // Index into the set names of eventMissionText: 0 is "hall", 2 is "yard".
    int32_t set;
    const char* group;
};

// Rows are written to the mission in this order. A class may appear more than once, as the lever
// does, but actors are looked up by name, so names must differ.
const SFixtureActor kActors[] = {
    {&TestRecorder::actorType, "guard", 0, "patrol"},
    {&TestHeroine::actorType, "kessa", 0, ""},
    {&TestCarrier::actorType, "rayne", 0, ""},
    {&CDoor::actorType, "gate", 0, ""},
    {&CLever::actorType, "lever", 0, ""},
    {&CLever::actorType, "follower", 0, ""},
    {&CBoxActor::actorType, "lamp", 0, ""},
    {&CCameraPathActor::actorType, "flyby", 0, ""},
    {&TestSmoker::actorType, "soldier", 0, ""},
    {&TestGiver::actorType, "beliar", 0, ""},
    {&CQueen::actorType, "queen", 0, ""},
    {&CDaemite::actorType, "daemite", 0, ""},
    {&TestStriker::actorType, "heinrich", 0, ""},
    {&TestRecorder::actorType, "post", 2, ""},
};

// Follows the parent links until the base or the end of the chain; a class counts as derived from
// itself. TestCarrier reaches CCharacter in two steps, through TestRecorder.
bool derivesFrom(const SActorType* type, const SActorType* const base) {
    for (; type != nullptr; type = type->parent) {
        if (type == base) {
            return true;
        }
    }
    return false;
}

}  // namespace

void TestRecorder::log(const char* const format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    // Cuts an entry at 199 characters and always ends it with a zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    calls.emplace_back(text);
}

// Only records: the base class's version is not called, so the hit has no further effect through
// this call. Type 3 and amount 12.5 give "hurt 3 12.50".
void TestRecorder::hurt(const int32_t type, const float amount) {
    log("hurt %d %.2f", type, static_cast<double>(amount));
}

// A kill without a point is told apart from one at the origin: "kill 4 none 0.500000" against
// "kill 4 0.0,0.0,0.0 0.500000".
void TestRecorder::kill(const int32_t type, const CVector* const point, const float force) {
    if (point == nullptr) {
        log("kill %d none %.6f", type, static_cast<double>(force));
    } else {
        log("kill %d %.1f,%.1f,%.1f %.6f", type, static_cast<double>(point->x), static_cast<double>(point->y),
            static_cast<double>(point->z), static_cast<double>(force));
    }
}

// Reads the damage and leaves it unchanged for the caller.
void TestRecorder::takeDamage(SDamageInfo& damage) {
    log("damage %d %.2f", damage.damageType, static_cast<double>(damage.amount));
}

// The base class's setup is not run, so a recorder has only what its constructor and the loader
// gave it.
void TestRecorder::setup() {
    log("setup");
}

// Records the request without moving the actor, so a test must look in calls and not at the
// actor's position.
void TestRecorder::setPositionAndOrientation(const CVector& p, const CVector& a) {
    log("place %.1f,%.1f,%.1f %.1f,%.1f,%.1f", static_cast<double>(p.x), static_cast<double>(p.y),
        static_cast<double>(p.z), static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z));
}

// Each motion's state is an index into stateNames, tying "stand" to "idle" and "sprint" to "run".
// stateCount and getMotionCount must be kept in step with the two arrays.
TestMotionList::TestMotionList() {
    stateCount = 2;
    std::snprintf(stateNames[0], sizeof stateNames[0], "%s", "idle");
    std::snprintf(stateNames[1], sizeof stateNames[1], "%s", "run");
    std::snprintf(motions[0].name, sizeof motions[0].name, "%s", "stand");
    std::snprintf(motions[1].name, sizeof motions[1].name, "%s", "sprint");
    motions[0].state = 0;
    motions[1].state = 1;
}

TestCarrier::TestCarrier() {
    // Hands over the address of this actor's own member, which is already built when the
    // constructor's body runs.
    controller.setMotionList(&motions);
}

// Case does not matter: "LEFT" gives 0 and "Right" gives 1. Any other name gives -1, which
// handItem answers with null.
int32_t TestCarrier::findHand(const char* const hand) {
    return strcasecmp(hand, "left") == 0 ? 0 : strcasecmp(hand, "right") == 0 ? 1 : -1;
}

CBraskActor* TestCarrier::handItem(const int32_t hand) {
    return hand >= 0 && hand < 2 ? held[hand] : nullptr;
}

// The hand is used as an index unchecked, so it must be 0 or 1, and the item must not be null
// because its name is recorded. An item already in that hand is replaced without a release entry.
void TestCarrier::pickupObjectNow(CBraskActor* const item, const int32_t hand, const SXform& offset) {
    held[hand] = item;
    lastOffset = offset;
    handCalls.push_back(std::string("pick ") + item->name + " " + std::to_string(hand));
}

void TestCarrier::releaseHand(const int32_t hand, const CVector* const throwVelocity) {
    // Only whether a velocity was given is kept, not its value: "release 1 throw" or "release 1".
    handCalls.push_back("release " + std::to_string(hand) + (throwVelocity != nullptr ? " throw" : ""));
    held[hand] = nullptr;
}

// Keeps the target's name and only the x of the point, cut toward zero: 12.9 becomes "kessa at
// 12". A null target is recorded as "none".
void TestStriker::strike(CCharacter* const target, const CVector& p) {
    strikes.push_back(std::string(target != nullptr ? target->name : "none") + " at " +
                      std::to_string(static_cast<int32_t>(p.x)));
}

std::string eventMissionText() {
    missionwriter::SMission mission;
    mission.rootName = "events";
    mission.sets = {"hall", "cellar", "yard"};
    // Lists every registered class, not just those in kActors, each with its current version.
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        mission.classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
    }
    for (const SFixtureActor& actor : kActors) {
        missionwriter::SBaseProps base;
        base.setIndex = actor.set;
        base.group = actor.group;
        // Only "post" stands in set 2. Its six values all differ, so two swapped fields would
        // show.
        if (actor.set == 2) {
            base.x = 1.0f;
            base.y = 2.0f;
            base.z = 3.0f;
            base.pitch = 0.1f;
            base.heading = 0.2f;
            base.bank = 0.3f;
        }
        missionwriter::CBlock block;
        // Properties go into the block from the base class down to the derived one, and an actor
        // collects a part for each class on its parent chain. "rayne" gets the base part and then
        // the character part, because TestCarrier leads to CCharacter.
        missionwriter::baseProps(block, kActorVersion, base);
        if (derivesFrom(actor.type, &CCharacter::actorType)) {
            missionwriter::characterProps(block, CCharacter::actorType.currentVersion, {});
        }
        if (derivesFrom(actor.type, &CEnemy::actorType)) {
            missionwriter::enemyProps(block, CEnemy::actorType.currentVersion, {});
        }
        if (derivesFrom(actor.type, &CDaemite::actorType)) {
            missionwriter::daemiteProps(block, CDaemite::kVersion, {});
        }
        if (derivesFrom(actor.type, &CBeliar::actorType)) {
            missionwriter::beliarProps(block, CBeliar::kVersion, {});
        }
        if (derivesFrom(actor.type, &CQueen::actorType)) {
            // No model: the queen stands in without one.
            missionwriter::SQueenProps queen;
            queen.modelName = "";
            missionwriter::queenProps(block, CQueen::kVersion, queen);
        }
        if (derivesFrom(actor.type, &CHero::actorType)) {
            missionwriter::heroProps(block, "\"stand\",0", {}, 0);
        }
        if (derivesFrom(actor.type, &CMainCharacter::actorType)) {
            // Follows the hero part and marks the main character as the heroine.
            block.intValue(kHeroHeroine, "heroType");
        }
        if (derivesFrom(actor.type, &CSoldier::actorType)) {
            // No model: the soldier stands in without one.
            missionwriter::SSoldierProps soldier;
            soldier.modelName = "";
            missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
        }
        // From here the class is compared directly, since kActors names these game classes
        // themselves and no test class stands in for them.
        if (actor.type == &CLever::actorType) {
            missionwriter::leverProps(block, CLever::kVersion, {});
        }
        if (actor.type == &CBoxActor::actorType) {
            missionwriter::boxActorProps(block, CBoxActor::kVersion, {});
        }
        if (actor.type == &CCameraPathActor::actorType) {
            // A path without keys.
            block.intValue(0, "keyCount");
        }
        if (actor.type == &CDoor::actorType) {
            missionwriter::doorProps(block, CDoor::kVersion, {});
        }
        missionwriter::addActor(mission, actor.type->name, actor.name, block);
    }
    return missionwriter::missionText(mission);
}

void loadEventMission() {
    loadMissionText(eventMissionText());
}

// The text has to hold an actor called "kessa", as hero 0 is looked up by that name after loading
// and the hero count is set to 1 in any case. The current set is chosen before the set's actor
// list is built, because that call is given no set of its own.
void loadMissionText(const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    gMission.currentSet = 0;
    gMission.buildSetActorList();
    gHeroes[0] = gMission.findActor("kessa");
    gNumHeroes = 1;
}

// Pointers obtained through eventActor must not be used after this, since the actors are gone.
void freeEventMission() {
    gMission.freeMemory();
    gMission.currentSet = -1;
}
