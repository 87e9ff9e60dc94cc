// Act 2's first mission in the game data: Act 1 chains to it, its name puts it in the second act,
// it places the camp's soldiers by their models (grenades on the elite trooper only), each with a
// pistol in his hand, and the vampire with the bone springs its class reads, its rooms have cells
// for the jet pack trooper to fly by, and its script marks an officer of the act's target list
// eliminated.
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/officerRoster.h"
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/arGhSlave.h"
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/laChurch.h"
#include "tools/level/levelbuilder.h"
#include "tools/level/roompaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// The lines of the actor of the name in the mission text, between its braces.
std::string actorBlock(const std::string& text, const std::string& className, const std::string& name) {
    const std::string open = "{ " + className + " \"" + name + "\"\n";
    const size_t at = text.find(open);
    const size_t close = text.find("} " + className + " \"" + name + "\"", at);
    if (at == std::string::npos || close == std::string::npos) {
        return {};
    }
    return text.substr(at + open.size(), close - at - open.size());
}

// The block's last value: the soldier's grenade count.
std::string lastValue(const std::string& block) {
    const size_t end = block.find_last_not_of(" \t\n");
    const size_t newline = block.find_last_of('\n', end);
    const size_t start = block.find_first_not_of(" \t", newline == std::string::npos ? 0 : newline + 1);
    return block.substr(start, end + 1 - start);
}

TEST(ArGhSlaveData, ActOneChainsToItAndItsNameOpensTheSecondAct) {
    const actmission::SActMission* const church = actmission::findActMission(lachurch::kRootName);
    ASSERT_NE(church, nullptr);
    EXPECT_EQ(church->next, arghslave::kRootName);
    EXPECT_NE(actmission::scriptSource(*church).find(std::string("chainToMission(") + arghslave::kMissionFile + ")"),
              std::string::npos);
    EXPECT_EQ(getMissionAct(arghslave::kMissionFile), 2);
    ASSERT_NE(actmission::findActMission(arghslave::kRootName), nullptr);
    // The act's first mission ends the run of missions made so far.
    EXPECT_NE(actmission::scriptSource(arghslave::mission()).find("\nend\n"), std::string::npos);
}

TEST(ArGhSlaveData, TheCampsSoldiersWearTheirModelsAndOnlyTheEliteCarriesGrenades) {
    const std::string text = actmission::missionText(arghslave::mission());
    struct SCase {
        const char* name;
        const char* model;
        bool grenades;
    };
    const SCase cases[] = {
        {arghslave::kOfficerName, "ggg_hazmat.dfm", false},
        {arghslave::kGuardName, "argslaveshirt.dfm", false},
        {arghslave::kEliteName, "ggg_elite.dfm", true},
        {arghslave::kJetpackName, "ggg_jetpack.dfm", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string block = actorBlock(text, "CSoldier", c.name);
        ASSERT_FALSE(block.empty());
        EXPECT_NE(block.find(std::string("\"") + c.model + "\""), std::string::npos) << block;
        EXPECT_EQ(lastValue(block) != "0", c.grenades) << block;
    }
    EXPECT_NE(actorBlock(text, "CVampire", arghslave::kVampireName).find("\"vamp.dfm\""), std::string::npos);
}

// Each soldier holds his own pistol in his right hand: the gun names him as its carrier and lies
// at his right hand facing his way, and his carry hand names the gun.
TEST(ArGhSlaveData, EverySoldierHoldsAPistolInHisRightHand) {
    const std::string text = actmission::missionText(arghslave::mission());
    for (const char* const name :
         {arghslave::kOfficerName, arghslave::kGuardName, arghslave::kEliteName, arghslave::kJetpackName}) {
        SCOPED_TRACE(name);
        const std::string gunName = std::string(name) + arghslave::kSoldierGunSuffix;
        const std::string gun = actorBlock(text, "CGun", gunName);
        ASSERT_FALSE(gun.empty());
        EXPECT_TRUE(std::regex_search(gun, std::regex("\"" + std::string(name) + "\"\\s*// carriedByActor")))
            << gun;
        EXPECT_TRUE(std::regex_search(gun, std::regex("\"MAUSER\\.SMF\"\\s*// modelName"))) << gun;
        const std::string soldier = actorBlock(text, "CSoldier", name);
        EXPECT_TRUE(std::regex_search(soldier, std::regex("1\\s*// carry hand\\s*\"" + gunName +
                                                          "\"\\s*// carry actor")))
            << soldier;
    }
    // The hand of the rig the game binds, above his feet.
    const arghslave::Point hand = actmission::soldierRightHand("ggg_elite");
    EXPECT_GT(hand[1], 1.0f);
}

// Every room of the camp gives the jet pack trooper cells to fly by, above its floor and under its
// ceiling, and his script greets her in the quarry with the elite trooper's grenade.
TEST(ArGhSlaveData, EveryRoomHasFlyingCellsAndTheEliteThrowsAsSheEntersTheQuarry) {
    std::string error;
    const levelwriter::SLevelDesc level = levelbuilder::buildLevel(actmission::levelPlan(arghslave::mission()), error);
    ASSERT_EQ(error, "");
    for (const arghslave::SRoomPlace& room : arghslave::kRooms) {
        SCOPED_TRACE(room.name);
        int32_t flying = 0;
        for (const levelwriter::SPathCellDesc& cell : level.cells) {
            const bool inside = cell.position[0] > room.x0 && cell.position[0] < room.x1 &&
                                cell.position[2] > room.z0 && cell.position[2] < room.z1;
            if (inside && cell.flags == levelbuilder::kFlyingCell) {
                ++flying;
                EXPECT_FLOAT_EQ(cell.position[1], room.floor + arghslave::kFlightHeight);
                EXPECT_LT(cell.position[1], room.ceiling);
            }
        }
        EXPECT_GT(flying, 0);
    }
    const std::string script = actmission::scriptSource(arghslave::mission());
    const size_t entered = script.find(std::string("waitFor(") + arghslave::kQuarryFlag + ")");
    const size_t thrown = script.find(std::string("tossGrenade(") + arghslave::kEliteName + ", $)");
    ASSERT_NE(thrown, std::string::npos) << script;
    EXPECT_LT(entered, thrown);
}

TEST(ArGhSlaveData, TheVampiresBoneSpringsAndEveryModelAreRowsOfTheMission) {
    for (const std::string path : {"models/vamp.bfm", "models/vampire.jug", "models/ggg_jetpack.bfm",
                                   "models/ggg_elite.bfm", "models/ggg_hazmat.bfm", "models/argslaveshirt.bfm"}) {
        const auto row = std::find_if(fixedNames().begin(), fixedNames().end(),
                                      [&](const SFixedName& r) { return rowPath(r) == path; });
        ASSERT_NE(row, fixedNames().end()) << path;
        EXPECT_EQ(row->recipe.rfind(std::string(arghslave::kRootName) + " ", 0), 0u) << path << ": " << row->recipe;
    }
}

TEST(ArGhSlaveData, TheScriptEliminatesAnOfficerOfTheSecondActsTargetList) {
    initOfficerRoster();
    const std::string script = actmission::scriptSource(arghslave::mission());
    const std::regex eliminate(R"(eliminateOfficer\(([^,]+),)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(script, match, eliminate)) << script;
    const auto officer = std::find_if(std::begin(gOfficerRoster), std::end(gOfficerRoster),
                                      [&](const SOfficer& o) { return match[1] == o.pictureKey; });
    ASSERT_NE(officer, std::end(gOfficerRoster)) << match[1];
    EXPECT_EQ(officer->act, 2);
}

}  // namespace
