// The actor check: live and dormant actors pass, null, destroyed and corrupt ones stop.
#include "TestActors.h"
#include "core/actors/actorCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// validateActor returns for a good actor and exits the process for a bad one, so simply reaching
// the end is the pass.
TEST(ActorCheckTest, PassesLiveAndDormantActors) {
    CBraskActor actor;
    validateActor(&actor, "here.cpp", 1);
    actor.createStatus = CREATE_DORMANT;
    std::snprintf(actor.name, sizeof(actor.name), "%s", "a name of 31 printable chars ~~");
    // Just inside the limit, which is not taken per coordinate: the "far" row below uses 60000 and
    // 80000, both smaller than this, and stops because their distance from the origin is 100000.
    actor.position = {99999.0f, 0.0f, 0.0f};
    VALIDATE_ACTOR(&actor);
}

TEST(ActorCheckTest, StopsOnNullWithTheCallersPlace) {
    // The check runs in a child process, so its exit with code 1 does not end the test program.
    EXPECT_EXIT(validateActor(nullptr, "caller.cpp", 42), ExitedWithCode(1),
                HasSubstr("NULL actor pointer detected, caller.cpp line 42"));
}

// A destroyed actor is told by its pointer alone: the memory is never read.
TEST(ActorCheckTest, StopsOnADestroyedActor) {
    CBraskActor* const actor = new TestDoor;
    destroyActor(actor);
    EXPECT_EXIT(validateActor(actor, "caller.cpp", 7), ExitedWithCode(1),
                AllOf(HasSubstr("Dangling/corrupt actor pointer detected at caller.cpp line 7:"),
                      HasSubstr("createStatus")));
}

TEST(ActorCheckTest, StopsOnACorruptActorWithItsMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row spoils one thing in an otherwise good actor and names the part of the report that
    // must show it.
    const struct {
        const char* what;
        std::function<void(CBraskActor&)> corrupt;
        const char* message;
    } cases[] = {
        {"status", [](CBraskActor& a) { a.createStatus = CREATE_DESTROYED; }, "createStatus = 76938599"},
        {"nan", [nan](CBraskActor& a) { a.position.y = nan; }, "pos = 0,nan,0"},
        {"far", [](CBraskActor& a) { a.position = {60000.0f, 0.0f, 80000.0f}; }, "pos = 60000,0,80000"},
        {"matrix", [](CBraskActor& a) { a.rotation.m[4] = 1.02f; }, "(invalid dirmat)"},
        {"control", [](CBraskActor& a) { a.name[2] = '\t'; }, "name = ok"},
        {"high", [](CBraskActor& a) { a.name[0] = '\xE9'; }, "name = "},
        {"unterminated", [](CBraskActor& a) { std::memset(a.name, 'x', sizeof(a.name)); },
         "name = xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"},
    };
    for (const auto& c : cases) {
        CBraskActor actor;
        // The "control" row writes its tab at index 2, over the terminator of "ok", so the name
        // still starts with the letters the report is expected to show.
        std::snprintf(actor.name, sizeof(actor.name), "ok");
        c.corrupt(actor);
        EXPECT_EXIT(validateActor(&actor, "caller.cpp", 9), ExitedWithCode(1),
                    AllOf(HasSubstr("Dangling/corrupt actor pointer detected at caller.cpp line 9:\nptr = "),
                          HasSubstr(c.message)))
            << c.what;
    }
}

}  // namespace
