// The actor's property block: its saved lines, round trips, older versions and bad input.
#include "TestMissionActors.h"
#include "ActorSaveText.h"
#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Actors that loaded text may refer to by name. The map owns nothing: its pointers aim at a test's
// own locals and are valid only until that test returns. SetUp empties it before the next one.
std::map<std::string, CBraskActor*> namedActors;

// Installed by SetUp as the property code's name lookup. Letter case is ignored, and an unknown
// name gives null, which the missing reference test relies on.
CBraskActor* findNamed(const char* name) {
    for (auto& [key, actor] : namedActors) {
        if (strcasecmp(key.c_str(), name) == 0) {
            return actor;
        }
    }
    return nullptr;
}

// Loads one block as if it came from a file of the given versions. These live in static members
// and not in the text: the base version picks the lines read for CBraskActor, the other those of
// TestThing. The reset comes first, since it would wipe versions set before it.
void loadText(CBraskActor& actor, const std::string& text, const int32_t baseVersion = kActorVersion,
              const int32_t propsVersion = 3) {
    resetLoadedVersions();
    CBraskActor::loadedVersion = baseVersion;
    TestThing::loadedVersion = propsVersion;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&actor, in);
}

// A base block of the given lines around the TestThing lines of version 3.
const char* const kPropsLines =
    "\t1.5\n\t-7\n\t2\n\t\"hi\"\n\t\"\"\n\t1,2,3\n\t0.5,0.5,0.5,0.5\n\t\"(NONE)\"\n\t\"door.3dm\"\n"
    "\t\"body\"\n\t{ // parts\n\t\t4\n\t\t1 0 1 0 \n\t}\n\t{ // cloth\n\t\t1 // clothCount\n\t\t\"cape.cl\"\n"
    "\t}\n\t{ // rules\n\t\t0 // ruleCount\n\t}\n\t{ // motion\n\t\t9\n\t}\n\t{ // box\n\t\tbox 4\n\t}\n\t5\n";

// Both tags must carry the same class and name, or the load stops with a tag mismatch. Callers
// give base lines that fit the version under test and may swap in altered TestThing lines.
std::string block(const std::string& baseLines, const std::string& propsLines = kPropsLines) {
    return "{ TestThing \"Thing1\"\n" + baseLines + propsLines + "} TestThing \"Thing1\"\n";
}

// The actor finder, the property state and the loaded versions are shared by the whole program and
// outlive a test. SetUp puts the first two in a known condition, and TearDown removes the finder
// and resets the versions, so no test depends on the one before.
class ActorPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        namedActors.clear();
        setPropertyActorFinder(findNamed);
        setPropertyState(SPropertyState{});
    }
    void TearDown() override {
        setPropertyActorFinder(nullptr);
        resetLoadedVersions();
    }
};

// Compares the whole text, so a change of order, tab or trailing comment fails here. A property
// without a description gets no trailing comment, as the bare "0,0,0" line of v shows.
TEST_F(ActorPropertyTest, SavedBlockHasTagsIndentAndCommentsInOrder) {
    TestThing actor;
    std::snprintf(actor.name, sizeof(actor.name), "Thing1");
    actor.position = {1.0f, 2.0f, 3.0f};
    actor.setIndex = 2;
    // Orient is written in the order x, z, y, so these angles come out as 0.1,0.2,0.3.
    actor.angles = {0.1f, 0.3f, 0.2f};
    std::snprintf(actor.group, sizeof(actor.group), "grp");
    actor.deformable.model = true;
    actor.deformable.shown[1] = false;
    actor.cloth.count = 1;
    std::snprintf(actor.cloth.names[0], kClothNameSize, "cape.cl");
    actor.rules.count = 1;
    std::snprintf(actor.rules.rules[0].condition, kRuleTextSize, "a");
    std::snprintf(actor.rules.rules[0].action, kRuleTextSize, "b");
    // A reserved reference has no actor name to save and is written as its bare hexadecimal code,
    // without quotes.
    actor.ref = reservedActorRef(0xFF000010u);
    const std::string text = saveText(actor);
    EXPECT_EQ(text,
              "{ TestThing \"Thing1\"\n"
              "\t2,1,2,3    // location\n"
              "\t0.1,0.2,0.3    // orient\n"
              "\t1    // enabled\n"
              "\t\"grp\"    // group\n"
              "\t0    // selfIlluminated\n"
              "\t0    // attachCount\n"
              "\t0    // f\n\t0    // i\n\t0    // b\n\t\"\"    // text\n\t\"\"    // localized !LOCALIZE!\n"
              "\t0,0,0\n\t0,0,0,0    // q\n\tff000010\t\t// ref\n\t\"\"    // keyModel\n\t\"\"    // deformable\n"
              "\t{ // parts\n\t\t4\n\t\t1 0 1 1 \n\t}\n"
              "\t{ // cloth\n\t\t1 // clothCount\n\t\t\"cape.cl\"\n\t}\n"
              "\t{ // rules\n\t\t1 // ruleCount\n\t\t\"a\" => \"b\"\n\t}\n"
              "\t{ // motion\n\t\t0\n\t}\n\t{ // box\n\t\tbox 0\n\t}\n"
              "\t0    // extra\n"
              "} TestThing \"Thing1\"\n");
    EXPECT_EQ(propertyState().mode, 0) << "the module state is put back";
}

// Saves an actor, loads the text into a fresh one and saves that again. Comparing the two texts
// also covers the fields not checked one by one, such as localized, v and q.
TEST_F(ActorPropertyTest, RoundTripKeepsEveryValueAndReferences) {
    TestThing door;
    std::snprintf(door.name, sizeof(door.name), "Door1");
    TestThing child;
    std::snprintf(child.name, sizeof(child.name), "Child");
    namedActors = {{"Door1", &door}, {"Child", &child}};
    TestThing actor;
    std::snprintf(actor.name, sizeof(actor.name), "Thing1");
    actor.position = {-4.5f, 0.25f, 1e6f};
    actor.setIndex = 3;
    actor.angles = {0.1f, 0.2f, 0.3f};
    actor.createStatus = CREATE_DORMANT;
    actor.selfIlluminated = 1;
    actor.f = 3.25f;
    actor.i = -12;
    actor.b = 1;
    std::snprintf(actor.text, sizeof(actor.text), "hello there");
    std::snprintf(actor.localized, sizeof(actor.localized), "loc");
    actor.v = {1.0f, -2.0f, 0.5f};
    actor.q[0] = 0.5f;
    actor.q[3] = -1.0f;
    actor.ref = &door;
    actor.extra = 77;
    actor.motion.value = 5;
    actor.box.value = 6;
    CBraskActor::attachActor(&actor, &child);
    const std::string first = saveText(actor);
    // Undoes the link before the load, so child.parent can point at copy only if the load attached
    // it.
    CBraskActor::detachActor(&child);

    TestThing copy;
    loadText(copy, first);
    EXPECT_STREQ(copy.name, "Thing1");
    EXPECT_FLOAT_EQ(copy.position.z, 1e6f);
    EXPECT_EQ(copy.setIndex, 3);
    EXPECT_FLOAT_EQ(copy.angles.y, 0.2f);
    EXPECT_EQ(copy.createStatus, CREATE_DORMANT);
    EXPECT_EQ(copy.f, 3.25f);
    EXPECT_EQ(copy.i, -12);
    EXPECT_EQ(copy.b, 1);
    EXPECT_STREQ(copy.text, "hello there");
    EXPECT_EQ(copy.ref, &door);
    EXPECT_EQ(copy.extra, 77);
    EXPECT_EQ(copy.motion.value, 5);
    EXPECT_EQ(copy.box.value, 6);
    EXPECT_EQ(child.parent, &copy) << "the attach reference attaches the child to the loaded actor";
    EXPECT_EQ(saveText(copy), first);
    // The child must not stay linked to copy when these locals are destroyed.
    CBraskActor::detachActor(&child);
}

TEST_F(ActorPropertyTest, OrientIsPitchBankHeadingAndTrailingTextIsIgnored) {
    TestThing actor;
    loadText(actor, block("\t0,0,0,0 anything at all\n\t0.1,0.2,0.3 // x\n\t1\n\t\"\"\n\t0\n\t0\n"));
    EXPECT_FLOAT_EQ(actor.angles.x, 0.1f);
    EXPECT_FLOAT_EQ(actor.angles.z, 0.2f);
    EXPECT_FLOAT_EQ(actor.angles.y, 0.3f);
    EXPECT_EQ(actor.b, 1) << "a Boolean of 2 loads as 1";
    EXPECT_STREQ(actor.localized, "") << "two adjacent quotes are the empty string";
    EXPECT_EQ(actor.ref, nullptr);
    EXPECT_FALSE(actor.deformable.shown[1]);
    EXPECT_TRUE(actor.deformable.shown[2]);
    EXPECT_STREQ(actor.cloth.names[0], "cape.cl");
    EXPECT_EQ(actor.motion.value, 9);
    EXPECT_EQ(actor.box.value, 4);
    EXPECT_EQ(actor.extra, 5);
}

// The base block's lines by loaded version and what they make of the create state.
TEST_F(ActorPropertyTest, OlderBaseVersionsLoadTheirOwnLines) {
    struct Case {
        int32_t version;
        const char* lines;
        int32_t status;
    };
    // In the rows of versions 6 to 11 the event text decides the state and the number before it
    // does not: "ev" gives dormant even after a 1, while "", "None" and "TRUE" give live even
    // after a 0. From version 12 the number decides, so 0 with "none" is dormant. Version 13 still
    // has an "ev" line before the group, and version 14 has only the group.
    const Case cases[] = {
        {14, "\t0,0,0,0\n\t0,0,0\n\t2\n\t\"g\"\n\t0\n\t0\n", CREATE_DORMANT},
        {14, "\t0,0,0,0\n\t0,0,0\n\t1\n\t\"g\"\n\t0\n\t0\n", CREATE_LIVE},
        {13, "\t0,0,0,0\n\t0,0,0\n\t1\n\t\"ev\"\n\t\"g\"\n\t0\n\t0\n", CREATE_LIVE},
        {12, "\t0,0,0,0\n\t0,0,0\n\t0\n\t\"none\"\n\t0\n\t0\n", CREATE_DORMANT},
        {11, "\t0,0,0,0\n\t0,0,0\n\t1\n\t\"ev\"\n\t0\n\t0\n", CREATE_DORMANT},
        {11, "\t0,0,0,0\n\t0,0,0\n\t0\n\t\"TRUE\"\n\t0\n\t0\n", CREATE_LIVE},
        {11, "\t0,0,0,0\n\t0,0,0\n\t0\n\t\"\"\n\t0\n\t0\n", CREATE_LIVE},
        {9, "\t0,0,0,0\n\t0,0,0\n\t0\n\t0.5\n\t\"None\"\n\t0\n", CREATE_LIVE},
        {6, "\t0,0,0,0\n\t0,0,0\n\t9\n\t1\n\t0.5\n\t\"ev\"\n", CREATE_DORMANT},
        {5, "\t0,0,0,0\n\t0,0,0\n\t9\n", CREATE_LIVE},
    };
    for (const Case& c : cases) {
        TestThing actor;
        // Starts in the opposite state, so the expected one can only come from the load.
        actor.createStatus = c.status == CREATE_LIVE ? CREATE_DORMANT : CREATE_LIVE;
        // The version 5 row has no event text; its actor starts live and is checked to stay so.
        if (c.version == 5) {
            actor.createStatus = CREATE_LIVE;
        }
        // Before version 9 the part status block also holds a part texture line.
        std::string props = kPropsLines;
        if (c.version < 9) {
            // The 9 is the length of the flags line with its line end, which puts the texture line
            // right after it and before the closing brace.
            props.insert(props.find("1 0 1 0 \n") + 9, "\t\ttex.tga\n");
        }
        loadText(actor, block(c.lines, props), c.version);
        EXPECT_EQ(actor.createStatus, c.status) << c.version << ": " << c.lines;
        EXPECT_EQ(actor.extra, 5) << c.version << " reads every line in step";
    }
}

// Version 1 ends with the legacy line alone, version 2 has extra and then the legacy line, and
// version 3 has extra alone.
TEST_F(ActorPropertyTest, ClassVersionDecidesItsOwnLines) {
    TestThing actor;
    const std::string base = "\t0,0,0,0\n\t0,0,0\n\t1\n\t\"\"\n\t0\n\t0\n";
    std::string v1 = kPropsLines;
    // The last three characters are a tab, the 5 and the line end, which is the whole extra line.
    // This must stay true if the end of kPropsLines changes.
    v1.replace(v1.size() - 3, 3, "\t8\n");  // version 1: no "extra", a "legacy" line instead
    loadText(actor, block(base, v1), kActorVersion, 1);
    EXPECT_EQ(actor.extra, 0);
    // The 8 must be consumed as the legacy line, or the load would meet it where the closing tag
    // belongs and stop.
    loadText(actor, block(base, std::string(kPropsLines) + "\t8\n"), kActorVersion, 2);
    EXPECT_EQ(actor.extra, 5);
}

TEST_F(ActorPropertyTest, MissingActorReferenceWarnsAndLoadsNull) {
    TestThing actor;
    std::string props = kPropsLines;
    // The 8 is the length of "(NONE)" with its quotes. SetUp has left namedActors empty, so Ghost
    // cannot be found.
    props.replace(props.find("\"(NONE)\""), 8, "\"Ghost\"");
    actor.ref = &actor;
    loadText(actor, block("\t0,0,0,0\n\t0,0,0\n\t1\n\t\"\"\n\t0\n\t0\n", props));
    EXPECT_EQ(actor.ref, nullptr);
}

TEST_F(ActorPropertyTest, ReservedReferencesKeepTheirCode) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(noVictimActor()), UINTPTR_MAX);
    EXPECT_TRUE(isReservedActorRef(reservedActorRef(0xFF000000u)));
    // With 64-bit pointers the same number merely widened is an ordinary address: the reserved
    // form differs in its upper bits, and for the code ffffffff it is all ones.
    EXPECT_FALSE(isReservedActorRef(reinterpret_cast<CBraskActor*>(uintptr_t{0xFF000000u})));
    TestThing actor;
    std::string props = kPropsLines;
    props.replace(props.find("\"(NONE)\""), 8, "ffffffff");
    loadText(actor, block("\t0,0,0,0\n\t0,0,0\n\t1\n\t\"\"\n\t0\n\t0\n", props));
    EXPECT_EQ(actor.ref, noVictimActor());
}

// A value that is not a number or infinite would be written as text no load reads: the save
// stops with the property error naming the actor and the property.
TEST_F(ActorPropertyTest, NonFiniteValuesAreNotSaved) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::function<void(TestThing&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {[&](TestThing& t) { t.f = nan; }, "Property description: f\nProperty type: Floating point value"},
        {[&](TestThing& t) { t.f = -inf; }, "Property description: f\nProperty type: Floating point value"},
        {[&](TestThing& t) { t.v.y = inf; }, "Property description: (unknown)\nProperty type: 3D vector"},
        {[&](TestThing& t) { t.q[2] = nan; }, "Property description: q\nProperty type: Quaternion"},
        {[&](TestThing& t) { t.position.z = nan; }, "Property description: location\nProperty type: 4D location"},
        {[&](TestThing& t) { t.angles.y = inf; }, "Property description: orient\nProperty type: Euler PBH orientation"},
    };
    for (const Case& c : cases) {
        TestThing actor;
        std::snprintf(actor.name, sizeof(actor.name), "Spoilt");
        c.spoil(actor);
        // The save runs in a child process that must exit with code 1, so the loop goes on to the
        // next row. The property v has no description and is therefore reported as (unknown).
        EXPECT_EXIT(saveText(actor), ExitedWithCode(1),
                    HasSubstr(std::string("Error saving actor property.\nActor name: Spoilt\nActor type: TestThing\n") +
                              c.message))
            << c.message;
    }
}

TEST_F(ActorPropertyTest, SaveWithoutNameIsFatal) {
    TestThing actor;
    EXPECT_EXIT(saveText(actor), ExitedWithCode(1),
                HasSubstr("CBraskActor::save - tried to save actor of class TestThing with no name"));
}

// Each bad block and the message it stops with.
TEST_F(ActorPropertyTest, BadInputStopsWithItsMessage) {
    const std::string base = "\t0,0,0,0\n\t0,0,0\n\t1\n\t\"\"\n\t0\n\t0\n";
    // Swaps the first occurrence of a text in a copy of kPropsLines. It must occur there exactly,
    // because a failed find returns npos and replace then throws std::out_of_range.
    auto props = [](const char* from, const char* to) {
        std::string text = kPropsLines;
        text.replace(text.find(from), std::strlen(from), to);
        return text;
    };
    struct Case {
        std::string text;
        const char* message;
    };
    // A load stops at its first bad line, so a row needs good text only up to that point. The
    // "Other" row changes just the last Thing1, the one in the closing tag, so its whole block is
    // read before the mismatch.
    const Case cases[] = {
        {"{ TestDoor \"Thing1\"\n" + base, "Start of actor file tag mismatch for class TestThing"},
        {block(base).replace(block(base).rfind("Thing1"), 6, "Other"),
         "End of actor file tag mismatch for class TestThing name \"Thing1\""},
        {block("\t0,0,x,0\n"), "Property description: location\nProperty type: 4D location"},
        {block(base, props("\"hi\"", "\"a text far too long for it\"")), "Property description: text\nProperty type: String"},
        {"{ TestThing \"Thing1\"\n" + base + "\t1.5\n\t-7\n\t2\n\t\"open", "Property description: text"},
        {block(base, props("\"(NONE)\"", "\"\"")), "Error reading actor pointer.\nOwner: Thing1\nDescription: ref"},
        {block(base, props("\"(NONE)\"", "12345678")), "Error reading actor pointer."},
        {block(base, props("\"(NONE)\"", "zz")), "Error reading actor pointer."},
        {block(base, props("1 // clothCount", "2 // clothCount")), "Property type: cloth count"},
        {block(base, props("\"cape.cl\"", "\"a-cloth-name-longer-than-forty-characters.cl\"")),
         "Property type: cloth filename entry"},
        {block(base, props("0 // ruleCount", "6 // ruleCount")), "Property type: rule count"},
        {block(base, props("0 // ruleCount", "1 // ruleCount\n\t\t\"a\" =>")), "Property type: rule"},
        {"{ TestThing \"a-name-that-is-longer-than-31-chars\"\n", "Property description: name"},
        {"{ TestThing \"Thing1\"\n\t0,0,0,0", "Property description: location"},
        // A rule list without its closing brace would take the next property's line for it.
        {block(base, props("\t\t0 // ruleCount\n\t}\n", "\t\t0 // ruleCount\n")),
         "Property description: rules\nProperty type: Rule list closing brace"},
        {block(base, props("\t{ // rules\n", "")), "Property description: rules\nProperty type: Rule list opening brace"},
        {block(base, props("\t\t\"cape.cl\"\n\t}\n", "\t\t\"cape.cl\"\n")), "Property type: Cloth list closing brace"},
        {block(base, props("\t\t9\n\t}\n", "\t\t9\n\t]\n")), "Property type: motion state info closing brace"},
        {block(base, props("\t\t1 0 1 0 \n\t}\n", "\t\t1 0 1 0 \n")), "Property type: part status info closing brace"},
        // Text that "%g" writes for values no load may take.
        {block(base, props("\t1.5\n", "\tnan\n")), "Property description: f\nProperty type: Floating point value"},
        {block(base, props("\t1,2,3\n", "\t1,inf,3\n")), "Property type: 3D vector"},
        {block("\t0,0,-inf,0\n"), "Property description: location\nProperty type: 4D location"},
        {block(base, props("0.5,0.5,0.5,0.5", "0.5,0.5,0.5,nan")), "Property type: Quaternion"},
    };
    for (const Case& c : cases) {
        TestThing actor;
        EXPECT_EXIT(loadText(actor, c.text), ExitedWithCode(1), HasSubstr(c.message)) << c.text;
    }
}

}  // namespace
