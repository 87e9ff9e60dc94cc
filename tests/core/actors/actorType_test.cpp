// The actor class registry: name hashes, creation by name, casts, filters and the class table.
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "tests/common/GameClasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Puts the hash of every name in the game table into a set, where two names with the same hash
// would collapse into one entry and bring the size below 55. The registry finds classes by hash,
// so a collision would make two classes indistinguishable. The count is asserted first because the
// last line relies on 55 being the table's length.
TEST(ActorTypeTest, TheGameClassNamesHashApart) {
    ASSERT_EQ(std::size(kGameClasses), 55u);
    std::set<uint32_t> hashes;
    for (const SGameClass& c : kGameClasses) {
        hashes.insert(hashActorTypeName(c.name));
    }
    EXPECT_EQ(hashes.size(), 55u);
}

TEST(ActorTypeTest, HashIgnoresCaseAndEverythingButLettersAndDigits) {
    // rol(0, 7) + 'a' x 0x20001, then rol(that, 7) + '1' x 0x20001.
    const uint32_t a = 0x61u * 0x20001u;
    // The state starts at 0, so rotating it adds nothing and one letter gives 0x61 * 0x20001 =
    // 0xC20061.
    EXPECT_EQ(hashActorTypeName("a"), a);
    // 'A' is folded to 'a', giving 0xC20061. Rotated left by 7 that is 0x61003080, and adding 0x31
    // * 0x20001 = 0x620031 for the '1' gives 0x616230B1.
    EXPECT_EQ(hashActorTypeName("A1"), ((a << 7) | (a >> 25)) + 0x31u * 0x20001u);
    EXPECT_EQ(hashActorTypeName("C_Door"), hashActorTypeName("cdoor"));
    EXPECT_EQ(hashActorTypeName(" CDOOR!"), hashActorTypeName("CDoor"));
    // With no letter or digit to mix in, the hash keeps its starting value of 0.
    EXPECT_EQ(hashActorTypeName("\xC3\xA9"), 0u) << "bytes above 127 are skipped";
    EXPECT_NE(hashActorTypeName("CDoor"), hashActorTypeName("CDoors"));
}

// Every game class registered so far matches the table; the rest are the tests' own.
TEST(ActorTypeTest, RegisteredClassesMatchTheGameTable) {
    ASSERT_GE(gActorRegistry.getCount(), 1);
    EXPECT_EQ(gActorRegistry.getType(0), &CBraskActor::actorType) << "CBraskActor is always first";
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        // The rest of the loop needs an entry in the game table, which the test classes do not
        // have. The prefix match is case sensitive.
        if (std::strncmp(type->name, "Test", 4) == 0) {
            continue;
        }
        const SGameClass* const expected = findGameClass(type->name);
        // The checks below dereference expected, so an unknown class has to end the test here
        // instead of merely being reported.
        ASSERT_NE(expected, nullptr) << type->name << " is not a game class";
        // A root class has a null parent on both sides. Mapping null to "(none)" lets the two be
        // compared as strings, since a std::string cannot be built from a null pointer.
        EXPECT_EQ(std::string(type->parent == nullptr ? "(none)" : type->parent->name),
                  std::string(expected->parent == nullptr ? "(none)" : expected->parent))
            << type->name;
        EXPECT_EQ(type->currentVersion, expected->version) << type->name;
        // An abstract class is registered without a factory and with size 0, so both fields must
        // agree with the table's abstract flag.
        EXPECT_EQ(type->factory == nullptr, expected->abstract) << type->name;
        EXPECT_EQ(type->size == 0, expected->abstract) << type->name;
        EXPECT_EQ(type->hash, hashActorTypeName(type->name)) << type->name;
    }
}

TEST(ActorTypeTest, CreatesByNameInAnyCaseOrWithUnderscores) {
    for (const char* const name : {"TestQueen", "testqueen", "TESTQUEEN", "Test_Queen", "t_e_s_t_q_u_e_e_n"}) {
        // The caller owns the created actor. Lookup goes through the name hash, which drops case
        // and underscores, so all five spellings reach the same class.
        const std::unique_ptr<CBraskActor> actor(createActorByClassName(name));
        ASSERT_NE(actor, nullptr) << name;
        EXPECT_EQ(actor->getActorType(), &TestQueen::actorType) << name;
        // The reported name comes from the class record, not from the spelling that was asked for.
        EXPECT_STREQ(actorClassName(actor.get()), "TestQueen");
        EXPECT_EQ(actor->worldNode, -1) << "created unlinked";
        EXPECT_EQ(actor->nextInMission, nullptr);
    }
    EXPECT_EQ(findActorType("TEST_CONVEYOR"), &TestConveyor::actorType);
    // Looking up an unknown name just answers null, while creating an actor from one ends the
    // program, as the next test shows.
    EXPECT_EQ(findActorType("NoSuchClass"), nullptr);
    EXPECT_STREQ(actorClassName(nullptr), "(null)");
}

TEST(ActorTypeTest, CreationFailuresStopWithTheirMessages) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"NoSuchClass", "Can't create actor of unknown class type: NoSuchClass"},
        {"TestEnemy", "Can't create instance of abstract type TestEnemy"},
        {"cbraskactor", "Can't create instance of abstract type cbraskactor"},
        {"TestNoMemory", "Not enough memory to create TestNoMemory"},
    };
    for (const auto& c : cases) {
        // EXPECT_EXIT runs the call in a child process, so the exit does not end the loop. The
        // messages quote the name as requested: "cbraskactor" stays in lower case although the
        // class is registered as CBraskActor.
        EXPECT_EXIT(createActorByClassName(c.name), ExitedWithCode(1), HasSubstr(c.message)) << c.name;
    }
}

TEST(ActorTypeTest, CastsThroughTheAncestors) {
    TestConveyor conveyor;
    TestQueen queen;
    CBraskActor* const asBase = &conveyor;
    // The hash is compared with the object's own class and then with its ancestors: a conveyor
    // answers to TestConveyor, TestPlatform and CBraskActor, but not to TestDoor.
    EXPECT_EQ(castActor(asBase, TestPlatform::actorType.hash), asBase);
    EXPECT_EQ(castActor(asBase, TestConveyor::actorType.hash), asBase);
    EXPECT_EQ(castActor(asBase, CBraskActor::actorType.hash), asBase);
    EXPECT_EQ(castActor(asBase, TestDoor::actorType.hash), nullptr);
    EXPECT_EQ(castActor<TestPlatform>(asBase), &conveyor);
    EXPECT_EQ(castActor<TestQueen>(asBase), nullptr);
    EXPECT_EQ(castActor(static_cast<CBraskActor*>(nullptr), TestPlatform::actorType.hash), nullptr);
    EXPECT_TRUE(isActorOfType(&queen, TestCharacter::actorType.hash));
    EXPECT_FALSE(isActorOfType(&queen, TestPlatform::actorType.hash));
    EXPECT_FALSE(isActorOfType(nullptr, TestCharacter::actorType.hash));
    EXPECT_TRUE(typeHasHash(&TestQueen::actorType, TestEnemy::actorType.hash));
    EXPECT_FALSE(typeHasHash(nullptr, TestEnemy::actorType.hash));
}

// A stand-in that carries another class's record: by name it is that class, in C++ it is not.
class TestPlatformNamedDoor : public TestPlatform {
public:
    const SActorType* getActorType() const override { return &TestDoor::actorType; }
};

// The typed cast needs two things to agree: the class record must derive from the wanted class and
// the C++ object must really be one. The odd object passes the first test for TestDoor and the
// second for TestPlatform, so both casts give null. CBraskActor satisfies both. Going by the
// record alone would hand out a TestDoor pointer to an object with another layout.
TEST(ActorTypeTest, ACastToAClassReachesOnlyObjectsOfThatClass) {
    TestPlatformNamedDoor standIn;
    TestDoor door;
    CBraskActor* const asBase = &standIn;
    EXPECT_EQ(castActor(asBase, TestDoor::actorType.hash), asBase) << "the name alone answers by name";
    EXPECT_TRUE(isActorOfType(asBase, TestDoor::actorType.hash));
    EXPECT_EQ(castActor<TestDoor>(asBase), nullptr) << "no TestDoor object behind the name";
    EXPECT_EQ(castActor<TestPlatform>(asBase), nullptr) << "nor a platform by name";
    EXPECT_EQ(castActor<CBraskActor>(asBase), asBase);
    EXPECT_EQ(castActor<TestDoor>(&door), &door);
    EXPECT_EQ(castActor<TestDoor>(nullptr), nullptr);
}

// Wraps the text in matching brackets: nested(2, "X") gives "((X))". The depth must not be
// negative, because the conversion to size_t would turn it into a huge length.
std::string nested(const int32_t depth, const char* const inner) {
    return std::string(static_cast<size_t>(depth), '(') + inner + std::string(static_cast<size_t>(depth), ')');
}

// The operators have no precedence over one another. For a door,
// "TestDoor|TestPlatform&TestConveyor" is (true or false) and false, hence false. A leading
// operator acts as if false stood before it, so "&TestQueen" fails and "|TestQueen" holds. A
// syntax error makes the whole filter false even when the left side already matched, as in
// "TestQueen|_x".
TEST(ActorTypeTest, FiltersEvaluateLeftToRight) {
    TestQueen queen;
    TestSoldier soldier;
    TestDoor door;
    TestPlatform platform;
    TestConveyor conveyor;
    TestBreakable breakable;
    // The depth limit is inclusive: kMaxFilterDepth brackets still evaluate, and one more makes
    // the filter false although the name inside matches.
    const std::string deepOk = nested(kMaxFilterDepth, "TestQueen");
    const std::string tooDeep = nested(kMaxFilterDepth + 1, "TestQueen");
    // 100000 is even, so the negations cancel and a queen matches.
    const std::string manyNots = std::string(100000, '!') + "TestQueen";
    // An unknown name is merely false, not a syntax error, whatever its length. Alone it fails,
    // but after "TestQueen|" the result stays true.
    const std::string longName = std::string(100000, 'A');
    const struct {
        std::string filter;
        const CBraskActor* actor;
        bool expected;
    } cases[] = {
        {"TestCharacter|TestBreakable", &queen, true},
        {"TestCharacter|TestBreakable", &breakable, true},
        {"TestCharacter|TestBreakable", &door, false},
        {"TestEnemy&!TestQueen", &soldier, true},
        {"TestEnemy&!TestQueen", &queen, false},
        {"TestEnemy&!TestQueen|TestQueen", &queen, true},
        // (door or platform) and conveyor.
        {"TestDoor|TestPlatform&TestConveyor", &door, false},
        {"TestDoor|TestPlatform&TestConveyor", &conveyor, true},
        {"TestDoor|TestPlatform&TestConveyor", &platform, false},
        {"TestDoor TestQueen", &queen, true},
        {"TestQueen&&TestEnemy", &queen, true},
        {"TestDoor||TestQueen", &queen, true},
        {" \t TestQueen\r\n", &queen, true},
        {"testqueen", &queen, true},
        {"!TestDoor", &queen, true},
        {"! ( TestDoor | TestPlatform )", &queen, true},
        {"!!TestQueen", &queen, true},
        {"&TestQueen", &queen, false},
        {"|TestQueen", &queen, true},
        {"TestQueen)anything at all", &queen, true},
        {"(TestDoor|TestQueen)&TestEnemy", &queen, true},
        {deepOk, &queen, true},
        {manyNots, &queen, true},
        // Syntax errors and names of no class.
        {"", &queen, false},
        {"()", &queen, false},
        {"(TestQueen", &queen, false},
        {"TestQueen|", &queen, false},
        {"TestQueen&", &queen, false},
        {"TestQueen&&&TestEnemy", &queen, false},
        {"TestQueen&|TestEnemy", &queen, false},
        {"TestQueen|_x", &queen, false},
        {"Test-Queen", &queen, false},
        {"TestQueen|\xC3\xA9", &queen, false},
        {"!", &queen, false},
        {tooDeep, &queen, false},
        {longName, &queen, false},
        {"TestQueen|" + longName, &queen, true},
    };
    for (const auto& c : cases) {
        // The message shows at most 60 characters of the filter, since some of them run to 100000.
        EXPECT_EQ(actorIsA(c.actor, c.filter.c_str()), c.expected)
            << "filter \"" << c.filter.substr(0, 60) << "\" on " << actorClassName(c.actor);
    }
    EXPECT_FALSE(actorIsA(nullptr, "TestQueen"));
    EXPECT_FALSE(actorIsA(&queen, nullptr));
    EXPECT_FALSE(typeMatchesFilter(&TestQueen::actorType, nullptr));
    EXPECT_TRUE(typeMatchesFilter(&TestQueen::actorType, "TestCharacter"));
    EXPECT_TRUE(typeMatchesFilter(nullptr, "!TestQueen")) << "a null class derives from nothing";
}

TEST(ActorTypeTest, LoadedVersionsResetToCurrentOrToOne) {
    // The loaded versions are static members shared by the whole test program. Ending with the
    // reset leaves them at the current versions for whatever test runs next.
    setLoadedVersionsToOne();
    EXPECT_EQ(CBraskActor::loadedVersion, 1);
    EXPECT_EQ(TestSoldier::loadedVersion, 1);
    resetLoadedVersions();
    EXPECT_EQ(CBraskActor::loadedVersion, 14);
    EXPECT_EQ(TestSoldier::loadedVersion, 7);
    EXPECT_EQ(TestDoor::loadedVersion, 9);
}

TEST(ActorTypeTest, ARegistryHoldsTwoHundredClasses) {
    // The records and names are complete before the first registration, so no vector growth can
    // move a record or a string whose address has been handed out. The loop runs to kMaxActorTypes
    // inclusive to provide the one that does not fit.
    std::vector<SActorType> records(kMaxActorTypes + 1);
    std::vector<std::string> names;
    for (int32_t i = 0; i <= kMaxActorTypes; ++i) {
        names.push_back("Limit" + std::to_string(i));
    }
    int32_t version = 1;
    EXPECT_EXIT(
        {
            CActorRegistry registry;
            for (int32_t i = 0; i < kMaxActorTypes; ++i) {
                registry.registerType(records[i], names[i].c_str(), nullptr, &version, 1, nullptr, 0);
            }
            if (registry.getCount() == kMaxActorTypes && registry.find(hashActorTypeName("limit199")) == &records[199]) {
                // This runs only if the registry took the full 200 and still finds the last one by
                // hash. Otherwise the block ends without exiting and EXPECT_EXIT fails, so an
                // earlier limit cannot pass for the right one.
                registry.registerType(records[kMaxActorTypes], names[kMaxActorTypes].c_str(), nullptr, &version, 1,
                                      nullptr, 0);
            }
        },
        ExitedWithCode(1), HasSubstr("Too many actor types!"));
}

TEST(ActorTypeTest, RegisteringFillsTheRecord) {
    // A registry of its own keeps this record out of gActorRegistry, whose contents other tests
    // check.
    CActorRegistry registry;
    SActorType record = {};
    int32_t version = 0;
    registry.registerType(record, "CSomething", newActorOfClass<TestDoor>, &version, 5, &CBraskActor::actorType, 12);
    EXPECT_STREQ(record.name, "CSomething");
    EXPECT_EQ(record.parent, &CBraskActor::actorType);
    EXPECT_EQ(record.currentVersion, 5);
    EXPECT_EQ(record.hash, hashActorTypeName("CSomething"));
    EXPECT_EQ(record.size, 12);
    EXPECT_EQ(registry.getCount(), 1);
    EXPECT_EQ(registry.find(record.hash), &record);
    // The registry holds the address of version, so the reset brings the variable to the
    // registered current version, 5.
    registry.resetLoadedVersions();
    EXPECT_EQ(version, 5);
}

TEST(ActorTypeTest, ASecondClassWithAHashAlreadyHeldIsFatal) {
    CActorRegistry registry;
    SActorType first = {};
    SActorType second = {};
    int32_t version = 1;
    registry.registerType(first, "CSomething", nullptr, &version, 1, nullptr, 0);
    // Case and underscores do not count in the hash, so "c_some_thing" collides with "CSomething".
    // The attempt happens in a child process, which leaves this registry and the second record
    // untouched for the check below.
    EXPECT_EXIT(registry.registerType(second, "c_some_thing", nullptr, &version, 1, nullptr, 0), ExitedWithCode(1),
                HasSubstr("c_some_thing"));
    // A name of exactly kActorTypeNameSize characters is already rejected.
    const std::string tooLong(kActorTypeNameSize, 'x');
    EXPECT_EXIT(registry.registerType(second, tooLong.c_str(), nullptr, &version, 1, nullptr, 0), ExitedWithCode(1),
                HasSubstr("too long"));
}

}  // namespace
