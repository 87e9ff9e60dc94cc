// The one list of actor classes: each class registered, each class the sources register listed,
// and every class present in the built program.
#include "TestFolder.h"
#include "TestPaths.h"
#include "core/actors/actor.h"
#include "core/actors/actorClasses.h"
#include "core/actors/actorType.h"
#include "tests/common/GameClasses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::set<std::string> listedNames() {
    std::set<std::string> names;
    for (int32_t i = 0; i < actorClassCount(); ++i) {
        names.insert(actorClassRecord(i)->name);
    }
    return names;
}

TEST(ActorClassesTest, EveryListedClassIsRegisteredAndCreatable) {
    ASSERT_EQ(linkActorClasses(), actorClassCount());
    EXPECT_EQ(actorClassRecord(-1), nullptr);
    EXPECT_EQ(actorClassRecord(actorClassCount()), nullptr);
    EXPECT_EQ(listedNames().size(), static_cast<size_t>(actorClassCount())) << "a class is listed twice";
    const std::set<std::string> names = listedNames();
    for (int32_t i = 0; i < actorClassCount(); ++i) {
        const SActorType* const type = actorClassRecord(i);
        SCOPED_TRACE(type->name);
        EXPECT_EQ(findActorType(type->name), type);
        // Every ancestor is a class of the program too, and the chain ends at CBraskActor.
        const SActorType* root = type;
        while (root->parent != nullptr) {
            EXPECT_TRUE(names.count(root->parent->name) == 1) << "parent " << root->parent->name << " is not listed";
            root = root->parent;
        }
        EXPECT_EQ(root, &CBraskActor::actorType);
        if (type->factory != nullptr) {
            CBraskActor* const made = createActorByClassName(type->name);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->getActorType(), type);
            destroyActor(made);
        } else {
            EXPECT_EQ(type->size, 0) << "an abstract class has no size";
        }
    }
}

// A class whose module registers it but that the list leaves out exists only in the programs that
// happen to link its module.
TEST(ActorClassesTest, EveryClassTheSourcesRegisterIsListed) {
    std::set<std::string> registered = classesTheSourcesRegister(VYX_SOURCE_DIR);
    ASSERT_GT(registered.size(), 10u) << "the registrations were not found in the sources";
    const std::set<std::string> listed = listedNames();
    for (const std::string& name : registered) {
        EXPECT_TRUE(listed.count(name) == 1) << name << " registers itself but is not in the list";
    }
    registered.insert(CBraskActor::actorType.name);
    for (const std::string& name : listed) {
        EXPECT_TRUE(registered.count(name) == 1) << name << " is listed but nothing registers it";
    }
}

// The linker keeps a static library's module only when something uses it: the built game must hold
// every class's record all the same.
TEST(ActorClassesTest, TheBuiltProgramHoldsEveryClassRecord) {
    const ProgramRun run = runProgram({"/usr/bin/nm", "-C", "--defined-only", VYX_GAME_EXE}, {}, ".");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 500);
    for (int32_t i = 0; i < actorClassCount(); ++i) {
        const std::string symbol = std::string(actorClassRecord(i)->name) + "::actorType";
        EXPECT_NE(run.output.find(" " + symbol + "\n"), std::string::npos) << symbol << " is not in " << VYX_GAME_EXE;
    }
}

}  // namespace
