#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorType.h"

// Actor classes registered only in the test programs, under names no game class uses. They
// mirror the game's chains for the class filters:
//   TestCharacter (abstract) <- TestEnemy (abstract) <- TestQueen, TestSoldier
//   TestPlatform <- TestConveyor;  TestDoor;  TestBreakable
#define DECLARE_TEST_ACTOR(Class, Base)                                         \
    class Class : public Base {                                                 \
    public:                                                                     \
        static SActorType actorType;                                            \
        static int32_t loadedVersion;                                           \
        const SActorType* getActorType() const override { return &actorType; } \
    };

DECLARE_TEST_ACTOR(TestCharacter, CBraskActor)
DECLARE_TEST_ACTOR(TestEnemy, TestCharacter)
DECLARE_TEST_ACTOR(TestQueen, TestEnemy)
DECLARE_TEST_ACTOR(TestSoldier, TestEnemy)
DECLARE_TEST_ACTOR(TestPlatform, CBraskActor)
DECLARE_TEST_ACTOR(TestConveyor, TestPlatform)
DECLARE_TEST_ACTOR(TestDoor, CBraskActor)
DECLARE_TEST_ACTOR(TestBreakable, CBraskActor)
// Its factory answers null, as when memory runs out.
DECLARE_TEST_ACTOR(TestNoMemory, CBraskActor)

#undef DECLARE_TEST_ACTOR

// A class record under a game class's name, kept out of the registry so that the game's own class
// can register that name later; casts walk the records, not the registry.
SActorType unregisteredTypeRecord(const char* name, const SActorType* parent);
