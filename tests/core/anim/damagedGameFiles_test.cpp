// Damaged files in the game folder, loaded the way the game loads them: the level by its set
// name, the skeleton and the deformable model through the model manager, the bone simulation
// through its cache. Each stops with the loader's fatal error naming the file, never a crash.
#include "core/anim/bonesim.h"
#include "core/anim/skeleton.h"
#include "tests/core/world/LevelFixture.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/level/levelwriter.h"
#include "tools/physics/jugwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Sets a little-endian word inside the bytes.
void putWord(std::string& bytes, const size_t at, const uint32_t value) {
    // Byte i takes bits 8i to 8i+7, so 0x7FFFFFFF is stored as FF FF FF 7F. The string keeps its
    // length, which keeps offsets taken from the level layout valid after a patch. The four bytes
    // must lie inside the string, because operator[] does not check.
    for (int32_t i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

std::string asString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

using DamagedLevelTest = LevelTest;

// The whole level is loaded in this process first, so a refusal below can be put down to the
// damage and not to the writer or the test folder. The cases are then written one after another
// over the same file and loaded in a child process.
TEST_F(DamagedLevelTest, EveryRefusalNamesTheLevelFile) {
    levelwriter::SLevelLayout layout;
    const levelwriter::SLevelDesc level = grid(4);
    const std::string good = levelwriter::levelBinary(level, &layout);
    writeLevel(good, "la_training");
    gPortalSet.load("la_training");
    ASSERT_EQ(gPortalSet.roomCount, 4) << "the undamaged level loads";
    // Freed so that the refused loads start from an empty portal set and not on top of the good
    // level's four rooms.
    gPortalSet.free();

    struct SCase {
        std::string what;
        std::string bytes;
        std::string message;
    };
    std::vector<SCase> cases;
    levelwriter::SLevelDesc old = level;
    old.version = 16;
    cases.push_back({"wrong version", levelwriter::levelBinary(old), "Wrong .BST version"});
    cases.push_back({"empty file", std::string(), "version"});
    // The cuts come from the layout the writer reported, so they move with the format. A "+ 4"
    // steps over the count word that opens a section and the rest ends inside its records: for
    // materials the count and 200 bytes of records survive.
    const struct {
        const char* what;
        size_t cut;
    } cuts[] = {
        {"header", layout.header + 50},
        {"materials", layout.materials + 4 + 200},
        {"rooms", layout.rooms + 4 + 100},
        {"lights", layout.lights + 10},
        {"doorways", layout.doorways + 4 + 187},
        {"BSP", layout.bsp + 4},
        {"navigation", layout.cells + 4 + 67},
        {"packet headers", layout.packetHeaders + 10},
        {"packet data", layout.packetData + 10},
        {"last byte", layout.end - 1},
    };
    for (const auto& cut : cuts) {
        cases.push_back({std::string("truncated in the ") + cut.what, good.substr(0, cut.cut), ""});
    }
    // The writer builds this level with 301 real room records, so the file is complete and
    // consistent. It has to be refused for its count, not for data that runs out.
    levelwriter::SLevelDesc many = level;
    many.rooms.resize(301);
    cases.push_back({"301 rooms", levelwriter::levelBinary(many), "bad rooms"});
    // Each patch below begins from a new copy of the good bytes, so a file carries one kind of
    // damage at a time. 0x7FFFFFFF is the largest signed 32-bit count, and 0xFFFFFFFF reads back
    // as -1.
    std::string bytes = good;
    putWord(bytes, layout.lights, 0x7FFFFFFFu);
    cases.push_back({"absurd light count", bytes, "bad lights"});
    bytes = good;
    putWord(bytes, layout.doorways, 0xFFFFFFFFu);
    cases.push_back({"negative doorway count", bytes, "bad doorways"});
    bytes = good;
    // The packet header is a run of 32-bit words: the version is at offset 0, patched further
    // down, and the vertex count is the fourth word, at offset 12.
    putWord(bytes, layout.packetHeaders + 12, 0x7FFFFFFFu);
    cases.push_back({"absurd packet vertex count", bytes, "CRenderPacket::loadBinary - corrupt header"});
    bytes = good;
    putWord(bytes, layout.packetHeaders, 99);
    cases.push_back({"packet version", bytes, "CRenderPacket::loadBinary - Unknown version"});
    bytes = good;
    // The file ends with packet index data, so two bytes of FF make a last 16-bit index of 65535.
    // The length is unchanged, which means the data has to be refused by its value.
    bytes[bytes.size() - 1] = '\xFF';
    bytes[bytes.size() - 2] = '\xFF';
    cases.push_back({"packet index past the vertices", bytes, "CRenderPacket::loadData - corrupt packet data"});

    for (const SCase& c : cases) {
        writeLevel(c.bytes, "la_training");
        // EXPECT_EXIT runs the load in a child process and matches what it wrote to stderr.
        // Requiring exit code 1 is what tells a reported error from a crash, since a process
        // killed by a signal has no exit code.
        EXPECT_EXIT(gPortalSet.load("la_training"), ExitedWithCode(1),
                    AllOf(HasSubstr(c.message), HasSubstr("la_training.bst")))
            << c.what;
    }
}

// A skeleton of two bones, two states and two keyed motions.
skeletonwriter::SSkeletonDesc smallSkeleton() {
    skeletonwriter::SSkeletonDesc s;
    // A parent must come before its children: spine names bone 0, which is already listed. One of
    // the damage cases turns this order round.
    s.bones = {{"root", -1}, {"spine", 0}};
    s.states = {"STAND", "WALK"};
    for (int32_t m = 0; m < 2; ++m) {
        skeletonwriter::SAnimationDesc a;
        a.motion.name = m == 0 ? "stand" : "walk";
        a.motion.state = m;
        a.motion.signals = {{2, 1}};
        a.motion.phases = {0, 5};
        // A motion needs one track per bone. With two rotation keys in each of two tracks a motion
        // holds 4 rotation keys, so the later claim of 40 for a single track cannot be met.
        for (int32_t b = 0; b < 2; ++b) {
            skeletonwriter::STrackDesc track;
            track.rotation = {{0, 0, 0, 0}, {9, 100, 0, 0}};
            track.translation = {{0, 0.0f, 1.0f, 0.0f}};
            a.tracks.push_back(track);
        }
        a.root = {{0, 0.0f, 0.0f, 0.0f}, {9, 0.0f, 0.0f, 3.0f}};
        s.motions.push_back(a);
    }
    return s;
}

// Gives a test its own current folder and drops the loaded skeletons and models afterwards, since
// the managers are global and outlive a test. The folder is declared before inFolder, which needs
// its path and is destroyed first, so the current directory is restored before the folder object
// goes.
class DamagedSkeletonTest : public ::testing::Test {
protected:
    void TearDown() override { resetSkeletonAndModelManagers(); }
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(DamagedSkeletonTest, EveryRefusalNamesTheSkeletonFile) {
    const skeletonwriter::SSkeletonDesc whole = smallSkeleton();
    const std::string good = asString(skeletonwriter::skeletonFile(whole));
    folder.write("data/kessa.skb", good);
    CSkeleton* const loaded = getSkeleton("kessa.skl");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->motionCount, 2) << "the undamaged skeleton loads";
    // The manager is emptied so that the cases below read the file again. With the good skeleton
    // still held, asking for the same name could return it without looking at the damaged bytes.
    resetSkeletonAndModelManagers();

    // Section offsets: the state count follows the bones, the motion count the states, and the
    // second motion's record ends the file.
    skeletonwriter::SSkeletonDesc part = whole;
    // Writing the skeleton without motions makes the motion count its last word, hence size - 4.
    // Dropping the states as well leaves the two counts at the end, hence size - 8 for the state
    // count. The order matters: the states must still be there when motionCountAt is measured.
    part.motions.clear();
    const size_t motionCountAt = skeletonwriter::skeletonFile(part).size() - 4;
    part.states.clear();
    const size_t stateCountAt = skeletonwriter::skeletonFile(part).size() - 8;
    const size_t lastRecord = good.size() - skeletonwriter::animationRecord(whole.motions[1]).size();
    const size_t motionHeader = skeletonwriter::motionRecord(whole.motions[1].motion).size();

    struct SCase {
        std::string what;
        std::string bytes;
    };
    std::vector<SCase> cases;
    skeletonwriter::SSkeletonDesc d = whole;
    d.version = 3;
    cases.push_back({"wrong version", asString(skeletonwriter::skeletonFile(d))});
    // The cuts land inside a field or record: 2 bytes is half the version word, and stateCountAt +
    // 6 keeps the state count with two bytes of the first name. In the second motion, motionHeader
    // skips the motion record, and the 12 after it skips the key totals.
    const struct {
        const char* what;
        size_t cut;
    } cuts[] = {
        {"version", 2},
        {"bones", 12},
        {"states", stateCountAt + 6},
        {"motion count", motionCountAt + 2},
        {"first motion", motionCountAt + 4 + 20},
        {"second motion's record", lastRecord + 40},
        {"second motion's key totals", lastRecord + motionHeader + 6},
        {"second motion's keys", lastRecord + motionHeader + 12 + 10},
        {"root count", good.size() - 2},
    };
    for (const auto& cut : cuts) {
        cases.push_back({std::string("truncated in the ") + cut.what, good.substr(0, cut.cut)});
    }
    // Edits a copy of the whole skeleton and lets the writer produce the file, so cases do not
    // build on each other. The edit is a plain function pointer, so the lambdas passed in cannot
    // capture anything.
    const auto counted = [&](const char* what, void (*edit)(skeletonwriter::SSkeletonDesc&)) {
        skeletonwriter::SSkeletonDesc damaged = whole;
        edit(damaged);
        cases.push_back({what, asString(skeletonwriter::skeletonFile(damaged))});
    };
    counted("absurd bone count", [](skeletonwriter::SSkeletonDesc& s) { s.boneCountOverride = 1000000; });
    counted("negative state count", [](skeletonwriter::SSkeletonDesc& s) { s.stateCountOverride = -1; });
    counted("absurd motion count", [](skeletonwriter::SSkeletonDesc& s) { s.motionCountOverride = 0x7FFFFFFF; });
    counted("absurd signal count",
            [](skeletonwriter::SSkeletonDesc& s) { s.motions[0].motion.signalCountOverride = 100000; });
    counted("absurd transition count",
            [](skeletonwriter::SSkeletonDesc& s) { s.motions[0].motion.transitionCountOverride = 0x7FFFFFFF; });
    counted("absurd key total", [](skeletonwriter::SSkeletonDesc& s) { s.motions[1].rotationTotalOverride = 0x7FFFFFFF; });
    counted("absurd track count", [](skeletonwriter::SSkeletonDesc& s) { s.motions[1].trackCountOverride = 5000; });
    counted("track keys past the block",
            [](skeletonwriter::SSkeletonDesc& s) { s.motions[0].tracks[1].rotationCountOverride = 40; });
    // The last two cases keep the counts right and break references instead. Only states 0 and 1
    // exist, so state 7 is out of range. Giving root the parent 1 while spine keeps parent 0 also
    // makes the two bones each other's parent.
    counted("motion of no state", [](skeletonwriter::SSkeletonDesc& s) { s.motions[1].motion.state = 7; });
    counted("bone whose parent follows it", [](skeletonwriter::SSkeletonDesc& s) { s.bones[0].parent = 1; });

    for (const SCase& c : cases) {
        folder.write("data/kessa.skb", c.bytes);
        EXPECT_EXIT(getSkeleton("kessa.skl"), ExitedWithCode(1), HasSubstr("kessa.skb")) << c.what;
    }
}

// The damaged models come from the writer together with the message each should give. The game
// asks for the .dfm name, while the file read and named in the error is the .bfm one.
TEST_F(DamagedSkeletonTest, EveryRefusalNamesTheModelFile) {
    for (const deformablewriter::SDamagedModel& model : deformablewriter::damagedRigModels()) {
        folder.write("models/kessa.bfm", model.bytes);
        EXPECT_EXIT(getDeformableModel("kessa.dfm"), ExitedWithCode(1),
                    AllOf(HasSubstr(model.message), HasSubstr("kessa.bfm")))
            << model.what;
    }
}

TEST_F(DamagedSkeletonTest, EveryRefusalNamesTheBoneSimulationFile) {
    const std::string good = jugwriter::jugFile(jugwriter::rigJug(7));
    jugwriter::SJugDesc many = jugwriter::rigJug(7);
    many.jointCountOverride = 1000000;
    // The three files are one cut after 18 characters, one missing its last 12, and one complete
    // but claiming 1000000 joints.
    const std::string cases[] = {good.substr(0, 18), good.substr(0, good.size() - 12), jugwriter::jugFile(many)};
    for (const std::string& text : cases) {
        // The simulation cache is global, so it is flushed before each file to have the new text
        // read. The cases have no label, which is why a failure prints the length of the text.
        flushJugCache();
        folder.write("models/kessa.jug", text);
        EXPECT_EXIT(
            {
                CBoneSim sim;
                sim.load("kessa.jug");
            },
            ExitedWithCode(1), HasSubstr("kessa.jug"))
            << text.size();
    }
    // TearDown resets only the skeleton and model managers, so this cache has to be flushed here.
    flushJugCache();
}

}  // namespace
