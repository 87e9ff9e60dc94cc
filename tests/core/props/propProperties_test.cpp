// Props' text properties too long for their fields, and reserved references in handles.
#include "core/actors/actorHandle.h"
#include "core/props/door.h"
#include "core/props/flies.h"
#include "core/props/lever.h"
#include "core/props/platform.h"
#include "core/props/trigger.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/sensorwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// A mission of one actor "Prop" of the class, every registered class at its current version.
std::string propMission(const char* const className, const missionwriter::CBlock& lines) {
    missionwriter::SMission mission;
    mission.sets = {"grid"};
    // The class list comes from the registry, so it holds the parent classes as well as the
    // actor's own and a new test case needs no edit here. Name and version come from the same
    // entry, which keeps each pair matched.
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        mission.classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
    }
    missionwriter::addActor(mission, className, "Prop", lines);
    return missionwriter::missionText(mission);
}

// Loads over the global gMission, so what an earlier load left there is the caller's concern. The
// stream gets an explicit length and doesn't depend on a terminator; the text has to stay alive
// until the load returns.
void loadMissionText(const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
}

// After the save the stream's position is the number of bytes written, so it serves as the length.
// Building the string from pointer and length keeps the comparison byte for byte, even across a
// zero byte.
std::string savedMissionText() {
    COutStreamMemory out;
    gMission.saveToStream(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

class PropPropertiesTest : public PropFixture {
protected:
    // The mission is global and would carry over into the next test, so its actors are freed and
    // the set index goes back to -1. This comes before the base TearDown, while what the fixture
    // provides is still in place.
    void TearDown() override {
        gMission.freeMemory();
        gMission.currentSet = -1;
        PropFixture::TearDown();
    }
};

// A text longer than its field stops the load with the property error naming the actor and the
// property, whichever prop reads it: none cuts it and runs on.
TEST_F(PropPropertiesTest, OverLongTextsStopTheMissionLoadWithThePropertyError) {
    // One row per overlong property. The description has to match the loader's wording exactly,
    // since it is pasted into the expected message, and props appends just the class's own lines
    // to a block that already has its base lines.
    struct Case {
        const char* className;
        const char* description;
        std::function<void(missionwriter::CBlock&)> props;
    };
    const Case cases[] = {
        {"CTrigger", "onName",
         [](missionwriter::CBlock& lines) {
             missionwriter::STriggerProps props;
             // Six characters of "raise(", 93 letters and the closing bracket make 100 characters,
             // or 101 bytes with the terminator.
             props.onName = "raise(" + std::string(93, 'a') + ")";
             missionwriter::triggerProps(lines, CTrigger::kVersion, props);
         }},
        {"CTrigger", "damageActorWildcard",
         [](missionwriter::CBlock& lines) {
             missionwriter::STriggerProps props;
             props.damageActorWildcard = std::string(200, 'w');
             missionwriter::triggerProps(lines, CTrigger::kVersion, props);
         }},
        {"CFlies", "loopWavName",
         [](missionwriter::CBlock& lines) {
             // The loop name is the long one here: 20 characters, 21 bytes with the terminator.
             // The other values are ordinary, so the error has to name loopWavName.
             missionwriter::fliesProps(lines, CFlies::kVersion,
                                       missionwriter::SFliesProps{"buzzing-loud-fly.wav", "bzzzzt.tif", 4, {1, 1, 1}});
         }},
        {"CLever", "onEvent",
         [](missionwriter::CBlock& lines) {
             missionwriter::SLeverProps props;
             props.onEvent = std::string(180, 'o');
             missionwriter::leverProps(lines, CLever::kVersion, props);
         }},
        {"CLever", "modelName",
         [](missionwriter::CBlock& lines) {
             missionwriter::SLeverProps props;
             props.modelName = std::string(100, 'm') + ".smf";
             missionwriter::leverProps(lines, CLever::kVersion, props);
         }},
        {"CPlatform", "startSound",
         [](missionwriter::CBlock& lines) {
             missionwriter::SPlatformProps props;
             // 60 letters and the four of ".wav" make 64 characters, which need 65 bytes once
             // terminated.
             props.startSound = std::string(60, 's') + ".wav";
             missionwriter::platformProps(lines, CPlatform::kVersion, props);
         }},
        {"CDoor", "openSound",
         [](missionwriter::CBlock& lines) {
             missionwriter::SDoorProps props;
             props.openSound = std::string(150, 's');
             missionwriter::doorProps(lines, CDoor::kVersion, props);
         }},
    };
    for (const Case& c : cases) {
        // A fresh block for each case, with the base lines first because the class's lines follow
        // them in the file.
        missionwriter::CBlock lines = propBaseLines(10.0f, 0.0f, 10.0f);
        c.props(lines);
        const std::string text = propMission(c.className, lines);
        // The actor name is the fixed "Prop" that propMission gives. Class and description vary by
        // row, so an error raised for another property of the same actor doesn't match.
        const std::string message = std::string("Error loading actor property.\nActor name: Prop\nActor type: ") +
                                    c.className + "\nProperty description: " + c.description +
                                    "\nProperty type: String\n";
        // The load runs in a child process, because the expected outcome is the end of the
        // program. It must exit with code 1 and print the message to stderr; a load that returns,
        // or a crash by signal, fails the case. The parent's gMission stays untouched, so the
        // cases can't disturb one another.
        EXPECT_EXIT(loadMissionText(text), ExitedWithCode(1), HasSubstr(message)) << c.className << " " << c.description;
    }
}

// A reserved value in a reference that the prop keeps as a handle is no actor, but the file's
// value comes back from a save.
TEST_F(PropPropertiesTest, ReservedReferencesInHandlesSurviveLoadAndSave) {
    struct Case {
        const char* className;
        const char* code;
        std::function<void(missionwriter::CBlock&)> props;
        // Returns a reference to the handle inside the prop. The lambdas spell out their return
        // type for this: without it they would return a copy, and the reference would point to a
        // dead temporary. Each one casts to its row's class, so className and the cast must be
        // changed together.
        std::function<const SActorHandle&(CBraskActor&)> handle;
    };
    const Case cases[] = {
        {"CTrigger", "ff0000ab",
         [](missionwriter::CBlock& lines) {
             missionwriter::STriggerProps props;
             props.hiliteActor = "ff0000ab";
             missionwriter::triggerProps(lines, CTrigger::kVersion, props);
         },
         [](CBraskActor& actor) -> const SActorHandle& { return static_cast<CTrigger&>(actor).hiliteActor; }},
        {"CLever", "ffffffff",
         [](missionwriter::CBlock& lines) {
             missionwriter::SLeverProps props;
             props.linkedLever = "ffffffff";
             missionwriter::leverProps(lines, CLever::kVersion, props);
         },
         [](CBraskActor& actor) -> const SActorHandle& { return static_cast<CLever&>(actor).linkedLever; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        missionwriter::CBlock lines = propBaseLines(10.0f, 0.0f, 10.0f);
        c.props(lines);
        // The writer quotes references; a reserved value stands bare in the file.
        std::string text = propMission(c.className, lines);
        // Searching with the quotes included finds the value as the writer put it. If it isn't
        // there the test stops, since replacing at npos would throw.
        const size_t quoted = text.find(std::string("\"") + c.code + "\"");
        ASSERT_NE(quoted, std::string::npos);
        // The two extra characters are the quotes: ten characters, such as "ff0000ab" with its
        // quotes, give way to the bare eight.
        text.replace(quoted, std::strlen(c.code) + 2, c.code);
        loadMissionText(text);
        CBraskActor* const prop = gMission.findActor("Prop");
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(c.handle(*prop).get(), nullptr) << "a marker is no actor";
        const std::string saved = savedMissionText();
        // The whole text is compared, so a marker turned into a null reference or a quoted name
        // would show up, as would a change anywhere else in the mission.
        EXPECT_EQ(saved, text);
        // The second round starts from the saved text, which shows that the program can read back
        // its own output and that the marker doesn't fade after one save.
        loadMissionText(saved);
        EXPECT_EQ(savedMissionText(), text);
        // Leaves the next case an empty mission. When an assertion returns early, TearDown does
        // this instead.
        gMission.freeMemory();
    }
}

}  // namespace
