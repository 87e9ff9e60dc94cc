// The check that a mission storing a class one version past its latest is refused.
#include "NewerClassVersion.h"

#include "core/actors/mission.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// The version must be exactly one above the class's latest, since the expected message derives the
// latest as version - 1: for a class at 3, pass 4.
void expectNewerClassVersionRefused(const char* const className, const int32_t version) {
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    mission.classes = {{className, version}};
    const std::string text = missionwriter::missionText(mission);
    // The load runs in the death test's child process, so neither the exit nor the half-loaded
    // gMission reaches the tests that follow.
    EXPECT_EXIT(
        {
            CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
            gMission.loadFromStream(in, true);
        },
        ::testing::ExitedWithCode(1),
        ::testing::HasSubstr(std::string("Actor type ") + className + " is saved in mission in format version " +
                             std::to_string(version) + ", but the latest version this .EXE supports is " +
                             std::to_string(version - 1) + "!"));
}
