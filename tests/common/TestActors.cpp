// Actor classes registered only in the test programs, mirroring the game's class chains.
#include "TestActors.h"

#include <cstring>

// The registrar is a namespace-scope object, so registration happens during static initialisation,
// before main. The base's record is passed by address and need not be filled in yet. #Class makes
// the registered name the C++ name, so renaming a class also renames its type.
#define DEFINE_TEST_ACTOR(Class, Base, version, factory)                                  \
    SActorType Class::actorType;                                                          \
    int32_t Class::loadedVersion = version;                                               \
    namespace {                                                                           \
    const SActorTypeRegistrar register##Class(Class::actorType, #Class, factory,          \
                                              &Class::loadedVersion, version,             \
                                              &Base::actorType, sizeof(Class));           \
    }

namespace {

CBraskActor* failingFactory() {
    return nullptr;
}

}  // namespace

// The abstract classes pass a null factory. The versions differ between most classes, which helps
// a mix-up of two classes show.
DEFINE_TEST_ACTOR(TestCharacter, CBraskActor, 3, nullptr)
DEFINE_TEST_ACTOR(TestEnemy, TestCharacter, 5, nullptr)
DEFINE_TEST_ACTOR(TestQueen, TestEnemy, 2, newActorOfClass<TestQueen>)
DEFINE_TEST_ACTOR(TestSoldier, TestEnemy, 7, newActorOfClass<TestSoldier>)
DEFINE_TEST_ACTOR(TestPlatform, CBraskActor, 4, newActorOfClass<TestPlatform>)
DEFINE_TEST_ACTOR(TestConveyor, TestPlatform, 1, newActorOfClass<TestConveyor>)
DEFINE_TEST_ACTOR(TestDoor, CBraskActor, 9, newActorOfClass<TestDoor>)
DEFINE_TEST_ACTOR(TestBreakable, CBraskActor, 6, newActorOfClass<TestBreakable>)
DEFINE_TEST_ACTOR(TestNoMemory, CBraskActor, 1, failingFactory)

SActorType unregisteredTypeRecord(const char* const name, const SActorType* const parent) {
    SActorType record{};
    // The record starts zeroed and at most size - 1 characters are copied, so the name stays
    // terminated even when cut. The hash below is taken from the full name.
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    // Kept as a pointer, so the parent record must outlive this one.
    record.parent = parent;
    record.hash = hashActorTypeName(name);
    return record;
}
