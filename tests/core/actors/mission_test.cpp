// Missions: loading sets in file order, generated names, saving, versions and bad files.
#include "tests/core/world/LevelFixture.h"
#include "TestActors.h"
#include "TestMissionActors.h"
#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/characters/heroPlaceholder.h"
#include "core/world/set.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/random.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using missionwriter::CBlock;
using missionwriter::SBaseProps;
using missionwriter::SMission;

namespace {

// Takes class names and versions from the live registry, in registry order. A mission built with
// this list claims exactly the versions this build supports, which the save test needs: it
// compares the writer's text with the game's output byte for byte, so order and versions both
// count.
std::vector<std::pair<std::string, int32_t>> registeredClasses() {
    std::vector<std::pair<std::string, int32_t>> classes;
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
    }
    return classes;
}

// The lines of a current-version TestThing as the game writes them after loading them.
CBlock thingLines(const SBaseProps& base, const std::string& ref = "(none)", const float f = 1.5f) {
    // Every flag is 1 except entry 1, the one the loading test later expects to find false in
    // deformable.shown[1].
    std::vector<int32_t> parts(kDefaultPartCount, 1);
    parts[1] = 0;
    CBlock block;
    missionwriter::baseProps(block, kActorVersion, base);
    // The chain fixes the order of the lines, after the base properties. Saved text is compared
    // byte for byte with this output, so adding, moving or renaming an entry here must go together
    // with the same change in how TestThing is saved and loaded.
    block.floatValue(f, "f")
        .intValue(-7, "i")
        .boolValue(true, "b")
        .string("hi", "text")
        .localized("hallo", "localized")
        .vector(1.0f, 2.0f, 3.0f, nullptr)
        .quaternion(0.5f, 0.5f, 0.5f, 0.5f, "q")
        .actorRef(ref, "ref")
        .string("door.3dm", "keyModel")
        .string("body", "deformable")
        .partStatus(parts, "parts")
        .clothList({"cape.cl"}, "cloth")
        .ruleList({{"isDead(Gate)", "raise(done)"}, {"true", "lower(x)"}}, "rules")
        .open("motion")
        .line("9")
        .close()
        .open("box")
        .line("box 4")
        .close()
        .intValue(5, "extra");
    return block;
}

// A block with base properties and nothing more, for TestDoor, which adds no lines of its own.
// placeholderLines starts from the same block and appends to it.
CBlock plainLines(const SBaseProps& base) {
    CBlock block;
    missionwriter::baseProps(block, kActorVersion, base);
    return block;
}

// The index decides which hero a placeholder stands for; index 0 is the one createSingleHero looks
// for. The value between heroName and heroType is written without a name.
CBlock placeholderLines(const SBaseProps& base, const int32_t index) {
    CBlock block = plainLines(base);
    block.intValue(index, "index").string("Hero", "heroName").intValue(0, nullptr).intValue(1, "heroType");
    return block;
}

// Sets the set index and position only. The rest keeps the SBaseProps defaults, so a test states
// just the fields it is about.
SBaseProps at(const int32_t set, const float x, const float y, const float z) {
    SBaseProps base;
    base.setIndex = set;
    base.x = x;
    base.y = y;
    base.z = z;
    return base;
}

// Two sets: a thing and a door in the hall, a placeholder and a dormant thing in the yard.
SMission twoSetMission() {
    SMission mission;
    mission.rootName = "tmission";
    // The order of this list gives the set indices used below: at(0, ...) is in hall, at(1, ...)
    // is in yard.
    mission.sets = {"hall", "yard"};
    mission.classes = registeredClasses();
    SBaseProps thing = at(0, 10.0f, 2.0f, -4.0f);
    // The three angles differ in value and sign so that a mix-up shows: pitch 0.25 must arrive in
    // angles.x, heading 1.5 in angles.y and bank -0.5 in angles.z.
    thing.pitch = 0.25f;
    thing.heading = 1.5f;
    thing.bank = -0.5f;
    thing.group = "grp";
    // Gate is named here as a child, and below as the reference of Thing1, though its own block
    // comes second. Loading must therefore resolve both names to an actor that appears later in
    // the file.
    thing.attached = {"Gate"};
    missionwriter::addActor(mission, "TestThing", "Thing1", thingLines(thing, "Gate"));
    missionwriter::addActor(mission, "TestDoor", "Gate", plainLines(at(0, 1.0f, 0.0f, 1.0f)));
    missionwriter::addActor(mission, "CHeroPlaceholder", "Start", placeholderLines(at(1, 5.0f, 0.0f, 6.0f), 0));
    SBaseProps sleeper = at(1, 0.0f, 0.0f, 0.0f);
    // A disabled actor is expected to load as CREATE_DORMANT, not to be left out.
    sleeper.enabled = false;
    missionwriter::addActor(mission, "TestThing", "Sleeper", thingLines(sleeper));
    return mission;
}

// Loads from memory, so error texts that name the mission call it '(stream)'. A refused text ends
// the process with exit code 1, which is why the tests for bad input call this inside EXPECT_EXIT.
void loadText(const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
}

// Follows the nextInMission links from actorList, so the result shows the order of the list as
// well as its members. Tests compare it whole and so notice lost, extra and reordered actors at
// once.
std::vector<std::string> missionNames() {
    std::vector<std::string> names;
    for (const CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
        names.emplace_back(actor->name);
    }
    return names;
}

// Builds an actor without a mission file. The fields are filled before addActor, because addActor
// looks at the name: an empty one is replaced by a generated name, which the caller can read from
// the returned actor. A name that does not fit the field is cut by snprintf.
template <class T>
T* addNamed(const char* name, const int32_t set = 0, const CVector& position = {0.0f, 0.0f, 0.0f}) {
    T* const actor = new T();
    std::snprintf(actor->name, sizeof(actor->name), "%s", name);
    actor->setIndex = set;
    actor->position = position;
    actor->applyOrientation();
    gMission.addActor(actor);
    return actor;
}

// The placeholder is added nameless and gets a generated name. Its index is set only after the
// add, which is early enough because the tests create the hero later.
CHeroPlaceholder* addPlaceholder(const int32_t index, const int32_t set, const CVector& position) {
    CHeroPlaceholder* const placeholder = addNamed<CHeroPlaceholder>("", set, position);
    placeholder->index = index;
    return placeholder;
}

// The tests share the one global gMission, so the fixture empties it on both sides of each test
// and resets the other global state a test may leave behind: the current set, the loaded class
// versions and the finder for actor properties.
class MissionTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        gMission.init();
        gMission.freeMemory();
        // -1 stands for no current set. It is put back by hand here and in TearDown, so that a
        // test starts without the set an earlier one entered.
        gMission.currentSet = -1;
        gTestEnterCount = 0;
    }
    // Undoes SetUp in reverse: the mission is emptied first, while what LevelTest prepared is
    // still there, and the base fixture is taken down last.
    void TearDown() override {
        gMission.freeMemory();
        gMission.currentSet = -1;
        // The loaded versions are static members of the actor classes and outlive the mission.
        // Without the reset, TestThing would still count as version 1 after the test for older
        // files.
        resetLoadedVersions();
        setPropertyActorFinder(nullptr);
        LevelTest::TearDown();
    }
};

TEST_F(MissionTest, InitSetsTheStartValues) {
    // The switchmap is changed first, so that finding "fangs" afterwards shows that init put it
    // back, and not that it was there already.
    gMission.setSwitchmap("other");
    gMission.init();
    EXPECT_STREQ(gMission.getSwitchmap(), "fangs");
    EXPECT_EQ(gMission.version, -1);
    EXPECT_EQ(gMission.reservedWord, -1);
    EXPECT_FLOAT_EQ(gMission.deathAltitude, -999.9f);
    EXPECT_EQ(gMission.listsDirty, 1);
    EXPECT_EQ(gMission.sortedCount, -1);
    EXPECT_EQ(gMission.startOfPlayQuery(), 0);
}

TEST_F(MissionTest, WrittenTwoSetMissionLoadsInFileOrder) {
    loadText(missionwriter::missionText(twoSetMission()));
    EXPECT_EQ(missionNames(), (std::vector<std::string>{"Thing1", "Gate", "Start", "Sleeper"}));
    EXPECT_EQ(gMission.currentSet, -1);
    EXPECT_EQ(gMission.version, 8);
    EXPECT_EQ(gMission.setCount, 2);
    EXPECT_STREQ(gMission.setNames[0], "hall");
    EXPECT_STREQ(gMission.setNames[1], "yard");
    EXPECT_STREQ(gMission.rootName, "tmission");
    EXPECT_STREQ(gMission.rootNameCopy, "tmission");
    // These come from the class list in the file, which registeredClasses filled from the
    // registry: version 3 for TestThing and 9 for TestDoor.
    EXPECT_EQ(TestThing::loadedVersion, 3);
    EXPECT_EQ(TestDoor::loadedVersion, 9);

    // The file says Thing1 and Gate; both lookups use another case on purpose.
    auto* thing = castActor<TestThing>(gMission.findActor("thing1"));
    ASSERT_NE(thing, nullptr);
    CBraskActor* gate = gMission.findActor("GATE");
    EXPECT_FLOAT_EQ(thing->position.x, 10.0f);
    EXPECT_FLOAT_EQ(thing->angles.x, 0.25f);
    EXPECT_FLOAT_EQ(thing->angles.y, 1.5f);
    EXPECT_FLOAT_EQ(thing->angles.z, -0.5f);
    EXPECT_STREQ(thing->group, "grp");
    EXPECT_FLOAT_EQ(thing->f, 1.5f);
    EXPECT_EQ(thing->i, -7);
    EXPECT_STREQ(thing->localized, "hallo");
    // The reference and the parent link reach Gate by separate lines of the file, the ref line and
    // the attached list. Both must end at the same actor object.
    EXPECT_EQ(thing->ref, gate);
    EXPECT_EQ(gate->parent, thing);
    EXPECT_EQ(thing->rules.count, 2);
    EXPECT_STREQ(thing->rules.rules[0].action, "raise(done)");
    EXPECT_EQ(thing->motion.value, 9);
    EXPECT_EQ(thing->extra, 5);
    EXPECT_FALSE(thing->deformable.shown[1]);
    EXPECT_EQ(castActor<CHeroPlaceholder>(gMission.findActor("Start"))->setIndex, 1);
    EXPECT_EQ(gMission.findActor("Sleeper")->createStatus, CREATE_DORMANT);
}

// A nameless entry of the name list gets the class name without its C and the next number.
TEST_F(MissionTest, NamelessEntryOfTheNameListGetsAGeneratedName) {
    SMission mission = twoSetMission();
    // The name list and the blocks are filled by hand here so that they can differ: the list entry
    // is empty while the block already carries TestThing0. The number is 0 because no other actor
    // is named TestThing plus a number; Thing1 does not count.
    mission.names.emplace_back("TestThing", "");
    mission.blocks.push_back(missionwriter::actorBlock("TestThing", "TestThing0", thingLines(at(0, 0.0f, 0.0f, 0.0f))));
    loadText(missionwriter::missionText(mission));
    EXPECT_EQ(missionNames(), (std::vector<std::string>{"Thing1", "Gate", "Start", "Sleeper", "TestThing0"}));
}

// With every registered class at its current version, the game writes what the writer writes,
// and a second load and save changes nothing.
TEST_F(MissionTest, SaveGivesTheWritersBytesAndRoundTripsUnchanged) {
    const std::string written = missionwriter::missionText(twoSetMission());
    loadText(written);
    // Comparing with the writer's text first ties the format to something other than the game's
    // own loader. A save and a load that were wrong in the same way would pass a plain round trip.
    const std::string first = missionSavedText();
    EXPECT_EQ(first, written);
    loadText(first);
    EXPECT_EQ(missionSavedText(), first);
}

// Children are loaded, set up, moved and saved in the order the file lists them, so a mission
// loaded, set up and saved again is the same file.
TEST_F(MissionTest, AttachedChildrenKeepTheFilesOrderThroughSetUpAndSave) {
    SMission mission;
    mission.rootName = "tmission";
    mission.sets = {"hall"};
    mission.classes = registeredClasses();
    SBaseProps parent = at(0, 1.0f, 2.0f, 3.0f);
    // The order Second, Third, First differs from the order of the blocks below and from the
    // alphabet, so a child list built from either one would fail.
    parent.attached = {"Second", "Third", "First"};
    missionwriter::addActor(mission, "TestDoor", "Parent", plainLines(parent));
    missionwriter::addActor(mission, "TestDoor", "First", plainLines(at(0, 4.0f, 0.0f, 0.0f)));
    missionwriter::addActor(mission, "TestDoor", "Second", plainLines(at(0, 0.0f, 5.0f, 0.0f)));
    missionwriter::addActor(mission, "TestDoor", "Third", plainLines(at(0, 0.0f, 0.0f, 6.0f)));
    const std::string written = missionwriter::missionText(mission);
    // Looks the parent up again on each call, because each load replaces the actors and a pointer
    // kept from the round before would no longer be valid.
    const auto children = [] {
        std::vector<std::string> names;
        for (const CBraskActor* child = gMission.findActor("Parent")->firstChild; child != nullptr;
             child = child->nextSibling) {
            names.emplace_back(child->name);
        }
        return names;
    };
    const std::vector<std::string> fileOrder = {"Second", "Third", "First"};
    std::string text = written;
    // The second round loads what the first one saved after set-up, so a change that only shows in
    // reloaded text is caught too.
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        loadText(text);
        EXPECT_EQ(children(), fileOrder) << "loaded";
        // Set-up runs twice because repeating it must neither reorder the children nor move them:
        // the text saved afterwards still has to equal the written one.
        gMission.setupActors();
        gMission.setupActors();
        EXPECT_EQ(children(), fileOrder) << "set up twice";
        text = missionSavedText();
        EXPECT_EQ(text, written);
    }
    // Moving the parent carries every child along, each keeping its place in the list.
    CBraskActor* const parentActor = gMission.findActor("Parent");
    // The angles stay the same, so this is a plain shift by 10 along x, from 1 to 11. First goes
    // from x 4 to 14 and Second from 0 to 10.
    parentActor->setPositionAndOrientation({11.0f, 2.0f, 3.0f}, parentActor->angles);
    EXPECT_NEAR(gMission.findActor("First")->position.x, 14.0f, 1e-4f);
    EXPECT_NEAR(gMission.findActor("Second")->position.x, 10.0f, 1e-4f);
    EXPECT_EQ(children(), fileOrder);
}

TEST_F(MissionTest, FilesAreWrittenToWorldAndReadBack) {
    loadText(missionwriter::missionText(twoSetMission()));
    gMission.save("saved.msn");
    const std::string onDisk = readFile("world/saved.msn");
    // On disk the lines end in \r\n, while the texts built in memory use \n. That is why the
    // whole-file comparison below uses missionSavedText and not the bytes read from disk.
    EXPECT_NE(onDisk.find("// setList\r\n2\r\nhall\r\n"), std::string::npos);
    gMission.load("saved.msn", false);
    EXPECT_EQ(missionNames(), (std::vector<std::string>{"Thing1", "Gate", "Start", "Sleeper"}));
    EXPECT_EQ(missionSavedText(), missionwriter::missionText(twoSetMission()));
}

TEST_F(MissionTest, FileErrorsAreFatal) {
    EXPECT_EXIT(gMission.load("nothere.msn", true), ExitedWithCode(1),
                HasSubstr("CBraskMission::load - Unable to open file world/nothere.msn"));
    // A plain file takes the name of the folder, so nothing can be opened below world/ and the
    // save has to fail.
    folder.write("world", "a file where the folder should be");
    EXPECT_EXIT(gMission.save("x.msn"), ExitedWithCode(1), HasSubstr("CBraskMission::save - Unable to open file"));
}

// A version 7 file with its inventory line; a class the file does not list reads as version 1.
TEST_F(MissionTest, OlderVersionsLoad) {
    SMission mission;
    mission.missionVersion = 7;
    mission.sets = {"hall"};
    // Only the base class is listed, at version 5. TestThing is missing from the list and must
    // therefore be read as version 1, whatever version the registry holds.
    mission.classes = {{"CBraskActor", 5}};
    CBlock old;
    missionwriter::baseProps(old, 5, at(0, 3.0f, 0.0f, 0.0f));
    // Two part flags here, not kDefaultPartCount of them, and the part-status entry below also
    // carries a list of textures.
    std::vector<int32_t> parts = {1, 0};
    old.floatValue(2.5f, "f")
        .intValue(1, "i")
        .boolValue(false, "b")
        .string("t", "text")
        .localized("", "localized")
        .vector(0.0f, 0.0f, 0.0f, nullptr)
        .quaternion(1.0f, 0.0f, 0.0f, 0.0f, "q")
        .actorRef("(none)", "ref")
        .string("", "keyModel")
        .string("", "deformable")
        .partStatus(parts, "parts", "tex.tif tex2.tif")
        .clothList({}, "cloth")
        .ruleList({}, "rules")
        .open("motion")
        .line("1")
        .close()
        .open("box")
        .line("box 2")
        .close()
        .intValue(77, "legacy");
    missionwriter::addActor(mission, "TestThing", "Old", old);
    loadText(missionwriter::missionText(mission));
    EXPECT_EQ(gMission.version, 7);
    EXPECT_EQ(CBraskActor::loadedVersion, 5);
    EXPECT_EQ(TestThing::loadedVersion, 1);
    auto* thing = castActor<TestThing>(gMission.findActor("Old"));
    ASSERT_NE(thing, nullptr);
    EXPECT_FLOAT_EQ(thing->f, 2.5f);
    // The block ends in legacy 77, where a current one ends in extra. The 77 must be read past
    // without landing in extra, which stays 0.
    EXPECT_EQ(thing->extra, 0);
    EXPECT_EQ(thing->motion.value, 1);
    EXPECT_EQ(thing->box.value, 2);
}

// Older base blocks of each version load their own lines.
TEST_F(MissionTest, EveryOlderBaseBlockLoads) {
    for (const int32_t version : {5, 9, 11, 12, 13}) {
        SMission mission;
        mission.sets = {"hall"};
        mission.classes = {{"CBraskActor", version}};
        // The same base values go to the writer for each version; baseProps decides which of them
        // the block of that version holds. The checks below therefore depend on the version only
        // where a line was added later.
        SBaseProps base = at(0, 7.0f, 8.0f, 9.0f);
        base.createEvent = "none";
        base.group = "g";
        base.selfIlluminated = 1;
        CBlock lines;
        missionwriter::baseProps(lines, version, base);
        missionwriter::addActor(mission, "TestDoor", "D", lines);
        loadText(missionwriter::missionText(mission));
        const CBraskActor* door = gMission.findActor("D");
        ASSERT_NE(door, nullptr) << version;
        EXPECT_FLOAT_EQ(door->position.z, 9.0f) << version;
        EXPECT_EQ(door->createStatus, CREATE_LIVE) << version;
        // The flag belongs to base blocks from version 8 on. Of the versions tried only 5 lacks
        // it, so there the actor keeps 0 although the base asks for 1.
        EXPECT_EQ(door->selfIlluminated, version >= 8 ? 1 : 0) << version;
    }
}

// The text is owned, but the message is only pointed to. A message built at run time, such as the
// corrupt text further down, must outlive the array that uses it.
struct BadCase {
    std::string text;
    const char* message;
};

// Changes the first match only. A pattern that is no longer in the text fails the expectation, and
// replace then throws out_of_range, so a case cannot run on unchanged text and pass for the wrong
// reason.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST_F(MissionTest, VersionRulesStopWithTheirMessages) {
    const std::string good = missionwriter::missionText(twoSetMission());
    SMission seven = twoSetMission();
    seven.missionVersion = 7;
    // Version 7 files still carry an inventory count. One item is refused; the same mission with a
    // count of 0 loads at the end of this test.
    seven.inventoryCount = 1;
    const std::string thingClass = "TestThing 3\n";
    // Each text changes one thing in a good mission. In "8,4" the first number is the mission
    // version and the second the actor format version; TestThing 4 is one above the version 3 this
    // build registers.
    const BadCase cases[] = {
        {replaced(good, "8,4\n", "9,4\n"),
         "Invalid mission version number: 9, current version is 8.  (You probably have an old .exe)"},
        {replaced(good, "8,4\n", "6,4\n"), "This mission uses mission version 6, which we don't support anymore!"},
        {replaced(good, "8,4\n", "8,3\n"), "This mission uses actor format version 3, which we don't support anymore!"},
        {replaced(good, "8,4\n", "8,5\n"), "This mission uses actor format version 5, which we don't support anymore!"},
        {missionwriter::missionText(seven), "Mission has items in inventory - no longer supported"},
        {replaced(good, thingClass, "TestThing 4\n"),
         "Actor type TestThing is saved in mission in format version 4, but the latest version this .EXE supports "
         "is 3!"},
    };
    // EXPECT_EXIT runs the load in a child process, so the exit does not end the loop and the
    // mission in this process stays as it was. The first 80 characters of the text identify a
    // failing case.
    for (const BadCase& c : cases) {
        EXPECT_EXIT(loadText(c.text), ExitedWithCode(1), HasSubstr(c.message)) << c.text.substr(0, 80);
    }
    seven.inventoryCount = 0;
    loadText(missionwriter::missionText(seven));
    EXPECT_EQ(gMission.actorCount(), 4);
}

TEST_F(MissionTest, BadInputIsRefused) {
    const std::string good = missionwriter::missionText(twoSetMission());
    SMission seventeen = twoSetMission();
    seventeen.sets.assign(17, "hall");
    SMission fewerNames = twoSetMission();
    // The count promises five names where four follow. The loader takes the next line, a comment,
    // for the fifth name, which is why the expected error complains about a class called "//".
    fewerNames.actorCount = 5;
    SMission wrongBlock = twoSetMission();
    // The name list still starts with TestThing while the first block is now TestDoor's, so the
    // opening tag does not match the class just created.
    std::swap(wrongBlock.blocks[0], wrongBlock.blocks[1]);
    const std::string longWord(300, 'a');
    const std::string corrupt = "CBraskMission::load - corrupt mission '(stream)'";
    const std::string thingClass = "TestThing 3\n";
    // Two cases change the set index of Start from 1 to 2 and to -1, just outside the valid 0 and
    // 1 of a mission with two sets. The actor count 6001 is one above the maximum of 6000.
    const BadCase cases[] = {
        {missionwriter::missionText(seventeen), corrupt.c_str()},
        {replaced(good, "2\nhall\n", "-1\nhall\n"), corrupt.c_str()},
        {replaced(good, "\nhall\n", "\n..\n"), "set name is not a plain name"},
        {replaced(good, "\nyard\n", "\nsub/yard\n"), "set name is not a plain name"},
        {replaced(good, "tmission\n", "c:mission\n"), "root name is not a plain name"},
        {replaced(good, "tmission\n", longWord + "\n"), "bad root name"},
        {replaced(good, "\nhall\n", "\n" + longWord + "\n"), "bad set name"},
        {replaced(good, thingClass, std::string(120, 'C') + " 1\n"), "class name too long"},
        {replaced(good, "TestDoor \"Gate\"", "TestDoor \"" + std::string(40, 'G') + "\""), "actor name too long"},
        {replaced(good, "TestDoor \"Gate\"", "Nobody \"Gate\""), "Can't create actor of unknown class type: Nobody"},
        {replaced(good, "TestDoor \"Gate\"", "TestCharacter \"Gate\""), "Can't create instance of abstract type"},
        {missionwriter::missionText(fewerNames), "Can't create actor of unknown class type: //"},
        {missionwriter::missionText(wrongBlock), "Start of actor file tag mismatch for class TestThing"},
        {replaced(good, "\t1,5,0,6    // location", "\t2,5,0,6    // location"), "does not have"},
        {replaced(good, "\t1,5,0,6    // location", "\t-1,5,0,6    // location"), "does not have"},
        {replaced(good, "// actor count\n4\n", "// actor count\n6001\n"), "actor count out of range"},
        {replaced(good, "1.5    // f", "x    // f"), "Property description: f"},
    };
    for (const BadCase& c : cases) {
        EXPECT_EXIT(loadText(c.text), ExitedWithCode(1), HasSubstr(c.message)) << c.message;
    }
}

// A file cut after any of its lines stops with a fatal error, never loads half.
TEST_F(MissionTest, FileCutAtEveryLineIsFatal) {
    const std::string good = missionwriter::missionText(twoSetMission());
    // The loop needs a text that ends in a newline. If the last line had none, find would return
    // npos, end + 1 would wrap to 0 and the loop would start over. The uncut text is never tried,
    // because the loop stops when the newline is the last character.
    size_t end = good.find('\n');
    int32_t cuts = 0;
    while (end + 1 < good.size()) {
        const std::string cut = good.substr(0, end + 1);
        // Cuts inside the part-status flags of a block still read as lines; each one is a case.
        EXPECT_EXIT(loadText(cut), ExitedWithCode(1), HasSubstr("")) << "cut after line " << cuts;
        ++cuts;
        end = good.find('\n', end + 1);
    }
    // Guards the loop itself: if the text shrank or the search stopped early, the test would
    // otherwise pass with few or no cuts.
    EXPECT_GT(cuts, 40);
}

TEST_F(MissionTest, FindActorIgnoresCaseAndSeesNewActors) {
    addNamed<TestDoor>("Alpha");
    addNamed<TestDoor>("beta");
    // The first actor added is the head of the list, so this also shows that adding appends at the
    // end.
    EXPECT_EQ(gMission.findActor("ALPHA"), gMission.actorList);
    EXPECT_EQ(gMission.findActor("gamma"), nullptr);
    TestDoor* const gamma = addNamed<TestDoor>("Gamma");
    EXPECT_EQ(gMission.findActor("gAMMA"), gamma);
    // The name is overwritten directly, behind the mission's back. assignUniqueName replaces even
    // this unused name by class name and number, and the lookup below shows that the name index
    // has followed.
    std::snprintf(gamma->name, sizeof(gamma->name), "Zeta");
    gMission.assignUniqueName(gamma);
    EXPECT_STREQ(gamma->name, "TestDoor0");
    EXPECT_EQ(gMission.findActor("testdoor0"), gamma);
    // An actor destroyed by other code leaves the index and the active list stale.
    gMission.listsDirty = 0;
    delete gamma;
    // A sortedCount of -1 marks the name index as stale, and the next findActor builds it again.
    // Without that mark the lookup below could meet the deleted actor.
    EXPECT_EQ(gMission.sortedCount, -1);
    EXPECT_EQ(gMission.listsDirty, 1);
    EXPECT_EQ(gMission.findActor("TestDoor0"), nullptr);
    EXPECT_EQ(gMission.actorCount(), 2);
}

TEST_F(MissionTest, NamelessActorsTakeTheNumberAfterTheLargest) {
    // Case is ignored and the largest number wins, so 3 and 7 lead to TestDoor8. TestDoorway
    // starts with the class name but has no number after it and does not count.
    addNamed<TestDoor>("TestDoor3");
    addNamed<TestDoor>("testdoor7");
    addNamed<TestDoor>("TestDoorway");
    // Numbers too large to count on from are left out.
    addNamed<TestDoor>("TestDoor2147483646");
    addNamed<TestDoor>("TestDoor99999999999999999999");
    EXPECT_STREQ(addNamed<TestDoor>("")->name, "TestDoor8");
    EXPECT_STREQ(addNamed<TestDoor>("")->name, "TestDoor9");
    // Numbers are counted per class: no TestThing has one yet, so it starts at 0 whatever the
    // doors have reached.
    EXPECT_STREQ(addNamed<TestThing>("")->name, "TestThing0");
    // The leading C of a class name is dropped.
    EXPECT_STREQ(addNamed<CHeroPlaceholder>("")->name, "HeroPlaceholder0");
    char name[kActorNameSize];
    gMission.makeUniqueName(name, sizeof(name), "AVeryLongClassNameForAnActorKind");
    // A long class name is cut so that the number still fits: 21 of its 32 characters remain,
    // followed by 0.
    EXPECT_STREQ(name, "AVeryLongClassNameFor0");
    // Adding null has to be harmless; reaching the end of the test is the check.
    gMission.addActor(nullptr);
}

TEST_F(MissionTest, RemoveActorUnlinksWithoutDestroying) {
    TestDoor* const a = addNamed<TestDoor>("A");
    addNamed<TestDoor>("B");
    gMission.listsDirty = 0;
    gMission.removeActor(a);
    // Removing only unlinks: the actor stays alive and the caller now has to delete it. The delete
    // below must not touch the mission again, so B is still counted.
    EXPECT_TRUE(isLiveActor(a));
    EXPECT_EQ(gMission.actorCount(), 1);
    EXPECT_EQ(gMission.findActor("A"), nullptr);
    EXPECT_EQ(gMission.listsDirty, 1);
    delete a;
    EXPECT_EQ(gMission.actorCount(), 1);
}

TEST_F(MissionTest, MoreThanTheMaximumOfActorsIsFatal) {
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kMaxMissionActors; ++i) {
                char name[16];
                std::snprintf(name, sizeof(name), "N%d", i);
                TestDoor* const door = new TestDoor();
                std::snprintf(door->name, sizeof(door->name), "%s", name);
                // Links the door straight into the list instead of going through addActor. The
                // limit is checked when the name index is built, so the index is then marked stale
                // and a lookup sets off the build with 6001 actors. All of it happens in the child
                // process.
                door->linkToMissionList(&gMission.actorList);
            }
            gMission.sortedCount = -1;
            gMission.findActor("N1");
        },
        ExitedWithCode(1), HasSubstr("Too many actors in mission (max is 6000)"));
}

TEST_F(MissionTest, ActorsAndGroupsSwitchBetweenLiveAndDormant) {
    TestDoor* const a = addNamed<TestDoor>("A");
    TestDoor* const b = addNamed<TestDoor>("B");
    // The group names differ in case from each other and from the calls below, which must match
    // them all the same.
    std::snprintf(a->group, sizeof(a->group), "Guards");
    std::snprintf(b->group, sizeof(b->group), "guards");
    addNamed<TestDoor>("C");
    gMission.listsDirty = 0;
    gMission.activateActor(a, true);
    // The actor was live already. Only a real change of state may mark the lists as stale; the
    // same is checked below for putting a dormant actor to sleep again.
    EXPECT_EQ(gMission.listsDirty, 0);
    gMission.activateGroup("GUARDS", false);
    EXPECT_EQ(a->createStatus, CREATE_DORMANT);
    EXPECT_EQ(b->createStatus, CREATE_DORMANT);
    EXPECT_EQ(gMission.findActor("C")->createStatus, CREATE_LIVE);
    EXPECT_EQ(gMission.listsDirty, 1);
    gMission.listsDirty = 0;
    gMission.activateActor(a, false);
    EXPECT_EQ(gMission.listsDirty, 0);
    gMission.activateGroup("guards", true);
    EXPECT_EQ(a->createStatus, CREATE_LIVE);
    EXPECT_EQ(b->createStatus, CREATE_LIVE);
    EXPECT_EQ(gMission.listsDirty, 1);
}

TEST_F(MissionTest, SingleHeroTakesPlaceholderZeroAndPlaceholdersGo) {
    gMission.setCount = 2;
    // Index 1 is added before index 0, so taking the first placeholder in the list instead of the
    // one with index 0 would give the wrong position and set.
    addPlaceholder(1, 0, {9.0f, 0.0f, 9.0f});
    CHeroPlaceholder* const zero = addPlaceholder(0, 1, {4.0f, 1.0f, 2.0f});
    zero->angles = {0.0f, 1.0f, 0.0f};
    addNamed<TestDoor>("Door");
    TestHero* const hero = new TestHero();
    EXPECT_TRUE(gMission.createSingleHero(hero));
    EXPECT_EQ(gHeroes[0], hero);
    EXPECT_EQ(gNumHeroes, 1);
    EXPECT_FLOAT_EQ(hero->position.x, 4.0f);
    EXPECT_FLOAT_EQ(hero->angles.y, 1.0f);
    EXPECT_EQ(hero->setIndex, 1);
    // Both placeholders are gone, the unused one too. The hero had no name and was added last, as
    // TestHero0.
    EXPECT_EQ(missionNames(), (std::vector<std::string>{"Door", "TestHero0"}));
    EXPECT_EXIT(gMission.createOneHero(0, nullptr), ExitedWithCode(1),
                HasSubstr("CBraskMission::createOneHero - hero already created!"));
    EXPECT_EXIT(gMission.createOneHero(1, nullptr), ExitedWithCode(1),
                HasSubstr("CBraskMission::createOneHero - too many heros!"));
}

TEST_F(MissionTest, NoPlaceholderMeansNoHero) {
    addPlaceholder(1, 0, {0.0f, 0.0f, 0.0f});
    TestHero* const hero = new TestHero();
    // Without a placeholder of index 0 the hero is not taken over, so the test still owns it and
    // deletes it. The placeholder with index 1 is removed all the same, which leaves no actors.
    EXPECT_FALSE(gMission.createSingleHero(hero));
    delete hero;
    EXPECT_EQ(gHeroes[0], nullptr);
    EXPECT_EQ(gMission.actorCount(), 0);
    EXPECT_FALSE(gMission.run());
}

TEST_F(MissionTest, PlaceholderMakesTheHeroine) {
    CHeroPlaceholder* const placeholder = addPlaceholder(0, 0, {3.0f, 0.0f, 1.0f});
    placeholder->setIndex = 0;
    CHero* const hero = placeholder->createHero();
    EXPECT_EQ(hero->getActorType(), &CMainCharacter::actorType);
    EXPECT_FLOAT_EQ(hero->position.x, 3.0f);
    // The hero that createHero returns belongs to the caller here.
    delete hero;
}

// run: hero 0's set becomes current, every actor is set up, the live actors of the set enter it.
TEST_F(MissionTest, RunMakesTheHerosSetCurrent) {
    EXPECT_FALSE(gMission.run());
    loadLevel(grid(1), "yard");
    writeLevel(levelwriter::levelBinary(grid(1)), "hall");
    gMission.rootName[0] = '\0';
    std::snprintf(gMission.rootName, sizeof(gMission.rootName), "tmission");
    gMission.setCount = 2;
    std::snprintf(gMission.setNames[0], sizeof(gMission.setNames[0]), "hall");
    std::snprintf(gMission.setNames[1], sizeof(gMission.setNames[1]), "yard");
    const CVector inside = centreOf(0, 16.0f, 1);
    TestPooled* const first = addNamed<TestPooled>("First", 1, inside);
    // Same position as First, so only the set index can keep this actor out of the yard.
    TestPooled* const elsewhere = addNamed<TestPooled>("Elsewhere", 0, inside);
    TestPooled* const asleep = addNamed<TestPooled>("Asleep", 1, inside);
    asleep->createStatus = CREATE_DORMANT;
    TestPooled* const second = addNamed<TestPooled>("Second", 1, inside);
    addPlaceholder(0, 1, inside);
    // A hero count of 1 without a hero in slot 0 is not enough; run must still refuse.
    gNumHeroes = 1;
    EXPECT_FALSE(gMission.run());
    ASSERT_TRUE(gMission.createSingleHero(new TestHero()));
    ASSERT_TRUE(gMission.run());
    EXPECT_EQ(gMission.currentSet, 1);
    EXPECT_STREQ(gMission.getCurrentSetName(), "yard");
    EXPECT_STREQ(gSet->name, "yard");
    for (const TestPooled* actor : {first, elsewhere, asleep, second}) {
        // Set-up reaches every actor, also the dormant one and the one in the other set. Entering
        // is narrower, as the next checks show.
        EXPECT_EQ(actor->setups, 1) << actor->name;
    }
    EXPECT_EQ(first->enterOrder, 0);
    EXPECT_EQ(second->enterOrder, 1);
    EXPECT_EQ(elsewhere->entered, 0);
    EXPECT_EQ(asleep->entered, 0);
    EXPECT_GE(first->worldNode, 0);
    EXPECT_LT(elsewhere->worldNode, 0);
    EXPECT_LT(asleep->worldNode, 0);
    // First, Second and the hero.
    EXPECT_EQ(gSet->actorCount, 3);
    EXPECT_EQ(gMission.listsDirty, 0);
    EXPECT_EQ(gMission.reservedWord, -1);

    // The same set again still sets up and enters every active actor.
    gMission.setCurrentSet(1);
    EXPECT_EQ(first->setups, 2);
    EXPECT_EQ(first->entered, 2);
    EXPECT_EQ(asleep->entered, 0);

    // Changes take effect at the next refresh.
    gMission.activateActor(asleep, true);
    gMission.activateActor(first, false);
    gMission.refreshActiveSetActorList();
    // Still three: Asleep has come in and First has gone out, beside Second and the hero.
    EXPECT_EQ(gSet->actorCount, 3);
    EXPECT_LT(first->worldNode, 0);
    EXPECT_GE(asleep->worldNode, 0);
    gMission.buildSetActorList();
    // Building the list takes in the set's dormant actors as well, so First counts again and only
    // Elsewhere is left out. The lists stay marked as stale, so that the next refresh can narrow
    // them to the active actors.
    EXPECT_EQ(gSet->actorCount, 4);
    EXPECT_EQ(gMission.listsDirty, 1);

    // Destroying every actor leaves no hero, so the mission refuses to run.
    gMission.destroyAllActors();
    EXPECT_EQ(gNumHeroes, 0);
    EXPECT_EQ(gHeroes[0], nullptr);
    EXPECT_FALSE(gMission.run());
}

TEST_F(MissionTest, SetIndexAndSetNameChangesAreChecked) {
    gMission.setCount = 2;
    EXPECT_EXIT(gMission.setCurrentSet(2), ExitedWithCode(1),
                HasSubstr("CBraskMission::setCurrentSet - invalid set index: 2, count = 2"));
    EXPECT_EXIT(gMission.changeSetName(-1, "x"), ExitedWithCode(1),
                HasSubstr("CBraskMission::changeSetName - invalid index: -1, count = 2"));
    gMission.changeSetName(1, "other");
    EXPECT_STREQ(gMission.setNames[1], "other");
    gMission.currentSet = 1;
    EXPECT_EXIT(gMission.changeSetName(1, "x"), ExitedWithCode(1),
                HasSubstr("Tried to change the set file for the set we are currently in.  Let's not allow this, OK?"));
    // Writes the name straight into the table, past changeSetName, to show that setCurrentSet
    // checks the name itself before a file is opened by it.
    std::snprintf(gMission.setNames[0], sizeof(gMission.setNames[0]), "../up");
    EXPECT_EXIT(gMission.setCurrentSet(0), ExitedWithCode(1), HasSubstr("refused set name '../up'"));
}

TEST_F(MissionTest, NewMissionHasOneCurrentSet) {
    writeLevel(levelwriter::levelBinary(grid(1)), "fresh");
    std::snprintf(gMission.rootName, sizeof(gMission.rootName), "tmission");
    // The old actor and the hero count are leftovers that newMission has to clear. The level file
    // of the new set must exist before the call.
    addNamed<TestDoor>("Old");
    gNumHeroes = 1;
    gMission.newMission("fresh");
    EXPECT_EQ(gMission.setCount, 1);
    EXPECT_EQ(gMission.currentSet, 0);
    EXPECT_STREQ(gMission.setNames[0], "fresh");
    EXPECT_EQ(gMission.actorCount(), 0);
    EXPECT_EQ(gNumHeroes, 0);
}

// A dormant pooled match comes first; a live one nearer than 40 units to the hero never comes.
TEST_F(MissionTest, PickSpawnActorKeepsAwayFromTheHero) {
    EXPECT_EQ(gMission.pickSpawnActor("TestPooled"), nullptr);
    TestHero* const hero = addNamed<TestHero>("Hero", 0, {0.0f, 0.0f, 0.0f});
    gHeroes[0] = hero;
    gNumHeroes = 1;
    EXPECT_EQ(gMission.pickSpawnActor("TestPooled"), nullptr);
    addNamed<TestDoor>("NotPooled", 0, {100.0f, 0.0f, 0.0f});
    // 39 units from the hero is just inside the forbidden 40, and Far at 41 is just outside.
    TestPooled* const near = addNamed<TestPooled>("Near", 0, {39.0f, 0.0f, 0.0f});
    EXPECT_EQ(gMission.pickSpawnActor("TestPooled"), nullptr);
    TestPooled* const far = addNamed<TestPooled>("Far", 0, {0.0f, 0.0f, 41.0f});
    // The pick is random, so it is repeated. NotPooled matches the second name of the pattern and
    // stands far enough away, yet it must never come because its class is not pooled.
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(gMission.pickSpawnActor("TestPooled|TestDoor"), far);
    }
    // Beyond twelve candidates every pick is still a far one.
    for (int32_t i = 0; i < 20; ++i) {
        // Twenty more at distances 50 to 69 make 21 far candidates together with Far.
        addNamed<TestPooled>("", 0, {50.0f + static_cast<float>(i), 0.0f, 0.0f});
    }
    seedRandom(7);
    for (int32_t i = 0; i < 50; ++i) {
        const CBraskActor* picked = gMission.pickSpawnActor("TestPooled");
        ASSERT_NE(picked, nullptr);
        EXPECT_NE(picked, near);
    }
    TestPooled* const dormant = addNamed<TestPooled>("Dormant", 0, {1.0f, 0.0f, 0.0f});
    dormant->createStatus = CREATE_DORMANT;
    // Dormant stands only 1 unit from the hero and is picked all the same: the distance rule is
    // for live actors.
    EXPECT_EQ(gMission.pickSpawnActor("TestPooled"), dormant);
}

TEST_F(MissionTest, ActorMemoryReportCountsEachClass) {
    addNamed<TestDoor>("A");
    addNamed<TestDoor>("B");
    addNamed<TestHero>("H");
    COutStreamMemory out;
    gMission.reportActorMemory(out);
    // The length comes from tell, so the buffer need not end in a zero.
    const std::string text(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    char door[100];
    char hero[100];
    char total[100];
    const int32_t doorSize = static_cast<int32_t>(sizeof(TestDoor));
    const int32_t heroSize = static_cast<int32_t>(sizeof(TestHero));
    // The expected rows are computed from sizeof, so they follow the classes when these grow. Two
    // doors and one hero must add up to 2 * doorSize + heroSize in the total.
    std::snprintf(door, sizeof(door), "%-20s%5d @ %6dea = %7d bytes\n", "TestDoor", 2, doorSize, 2 * doorSize);
    std::snprintf(hero, sizeof(hero), "%-20s%5d @ %6dea = %7d bytes\n", "TestHero", 1, heroSize, heroSize);
    std::snprintf(total, sizeof(total), "%-20s%5d              %7d bytes\n", "TOTAL", 3, 2 * doorSize + heroSize);
    const size_t doorAt = text.find(door);
    const size_t heroAt = text.find(hero);
    ASSERT_NE(doorAt, std::string::npos) << text;
    ASSERT_NE(heroAt, std::string::npos) << text;
    EXPECT_LT(doorAt, heroAt);
    EXPECT_NE(text.find(std::string("---------------------------------------\n") + total), std::string::npos) << text;
    EXPECT_EQ(text.find("TestQueen"), std::string::npos);
}

TEST(MissionNames, OnlyPlainNamesArePaths) {
    // Dots are fine inside a name, as in "x..y"; only "." and ".." as whole names are refused,
    // together with the empty name, separators, colons and spaces.
    for (const char* name : {"hall", "LA_SWAMP", "a-b.c", "x..y"}) {
        EXPECT_TRUE(isPlainMissionName(name)) << name;
    }
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "c:x", "a b"}) {
        EXPECT_FALSE(isPlainMissionName(name)) << name;
    }
}

}  // namespace
