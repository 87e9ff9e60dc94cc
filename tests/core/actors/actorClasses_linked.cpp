// A program of its own, linked from the game's libraries alone (none of the tests' sources or
// helpers), that holds only what the game's entry holds: programMain. The linker keeps and drops
// the class modules here as it does for the game, so a class that registers itself only when
// something happens to link its module is missing here as it is in the game.
#include "core/actors/actor.h"
#include "TestPaths.h"
#include "core/actors/actorType.h"
#include "core/game/main.h"
#include "tests/common/GameClasses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(LinkedActorClassesTest, EveryClassTheSourcesRegisterIsRegisteredWithItsParentAndVersion) {
    const std::set<std::string> registered = classesTheSourcesRegister(VYX_SOURCE_DIR);
    ASSERT_GT(registered.size(), 10u) << "the registrations were not found in the sources";
    for (const std::string& name : registered) {
        SCOPED_TRACE(name);
        const SGameClass* const expected = findGameClass(name.c_str());
        ASSERT_NE(expected, nullptr) << "not a class of the game";
        const SActorType* const type = findActorType(name.c_str());
        if (type == nullptr) {
            ADD_FAILURE() << name << " is not registered in a program linked like the game";
            continue;
        }
        ASSERT_NE(type->parent, nullptr);
        EXPECT_STREQ(type->parent->name, expected->parent);
        EXPECT_EQ(type->currentVersion, expected->version);
        EXPECT_EQ(type->factory == nullptr, expected->abstract);
        if (type->factory != nullptr) {
            CBraskActor* const made = createActorByClassName(name.c_str());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->getActorType(), type);
            destroyActor(made);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // What the game's entry calls; holding its address links the same modules as the game.
    void (*volatile const entry)(int, char**) = programMain;
    static_cast<void>(entry);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
