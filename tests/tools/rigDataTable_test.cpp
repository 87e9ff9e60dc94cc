// The table of the shipped rigs' faults: the game folder's rig files read as the tools make them,
// and a folder whose rig is missing or damaged named as such.
#include "TestFolder.h"
#include "TestPaths.h"
#include "tests/tools/RigDataRules.h"
#include "tests/tools/RigDataTable.h"
#include "tools/gamedata/actMission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the table twice, once from the rigs the tools make and once from the game folder, and
// requires both to give the same text.
TEST(RigDataTable, TheGameFolderShipsTheRigsTheToolsMake) {
    std::vector<rigdata::SRigRow> made;
    std::vector<rigdata::SRigRow> shipped;
    std::string error;
    // An empty folder name selects the rigs the tools make instead of files on disk.
    ASSERT_TRUE(rigdata::shippedRows("", made, error)) << error;
    ASSERT_TRUE(rigdata::shippedRows(VYX_GAME_DIR, shipped, error)) << error;
    ASSERT_EQ(shipped.size(), made.size());
    EXPECT_EQ(rigdata::tableText(shipped), rigdata::tableText(made));
    // Two tables of rigs without states would still compare equal, so each row must also count at
    // least one.
    for (const rigdata::SRigRow& row : shipped) {
        EXPECT_GT(row.stateCount, 0) << row.base;
    }
}

// The first soldier the acts ship: his skeleton's file.
std::string firstSoldierSkeleton() {
    const std::string& base = rigdata::shippedSoldiers().front();
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        for (const actmission::SActCreature& creature : mission.creatures) {
            if (creature.base == base) {
                return "data/" + creature.skeleton + ".skb";
            }
        }
    }
    // No act creature uses that base; the caller asserts on the empty string before building any
    // path from it.
    return "";
}

TEST(RigDataTable, AMissingOrDamagedRigIsAnError) {
    const std::string skeleton = firstSoldierSkeleton();
    ASSERT_FALSE(skeleton.empty());
    const std::string model = "models/" + rigdata::shippedSoldiers().front() + ".bfm";
    // The model is a good copy from the game folder, which leaves the skeleton as the only bad
    // file.
    const std::string modelBytes = readFile(std::string(VYX_GAME_DIR) + "/" + model);
    ASSERT_FALSE(modelBytes.empty());
    struct SCase {
        const char* what;
        bool write;
        std::string bytes;
        std::string says;
    };
    // The explicit length 5 keeps the zero bytes; built from the bare literal, the string would
    // end after its first byte.
    const SCase cases[] = {
        {"missing", false, "", "cannot read"},
        {"empty", true, "", "cannot read"},
        {"cut short", true, std::string("\x02\x00\x00\x00\x05", 5), "corrupt"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one case's skeleton out of the next.
        TestFolder folder;
        folder.write(model, modelBytes);
        if (c.write) {
            folder.write(skeleton, c.bytes);
        }
        std::vector<rigdata::SRigRow> rows;
        std::string error;
        EXPECT_FALSE(rigdata::shippedRows(folder.path(), rows, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
