// The training mission as the game data writes it: its four rows, the script against its text
// database, and the mission loaded from a folder holding only generated rows and played on the
// null back end with the props struck and the heroine moved by the test.
#include "Mini3DDefaults.h"
#include "MadeRows.h"
#include "TestFolder.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/skeleton.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/saveGames.h"
#include "core/props/breakable.h"
#include "core/props/door.h"
#include "core/props/lever.h"
#include "core/props/trigger.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/wateract.h"
#include "engine/scratch.h"
#include "support/CInStreamMemory.h"
#include "support/fatal.h"
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/training.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/gamedata/trainingLayout.h"
#include "tools/script/scriptwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace traininglayout;

// The text's lines, carriage returns dropped.
std::vector<std::string> logLines(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::vector<SFixedName> trainingRows() {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::training) {
            rows.push_back(row);
        }
    }
    return rows;
}

TEST(TrainingData, MakesItsFourFilesAtTheNamesTheGameAsksFor) {
    const std::vector<SFixedName> rows = trainingRows();
    std::vector<std::string> paths;
    for (const SFixedName& row : rows) {
        std::string error;
        const std::vector<SGeneratedFile> files = makeFixedName(row, SGenOptions{}, error);
        ASSERT_EQ(files.size(), 1u) << row.name << ": " << error;
        EXPECT_EQ(files[0].archive, "");
        EXPECT_FALSE(files[0].bytes.empty()) << row.name;
        paths.push_back(files[0].path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"models/la_training.bst", "world/la_training.msn",
                                               "world/la_training.scb", "world/la_training.txt"}));
}

TEST(TrainingData, AnUnknownRecipeIsRefusedByName) {
    SFixedName row{"world", "la_other.msn", "", "nowhere", EDataFamily::training, "movie"};
    std::string error;
    EXPECT_TRUE(makeFixedName(row, SGenOptions{}, error).empty());
    EXPECT_NE(error.find("la_other.msn"), std::string::npos) << error;
}

// Every database tag the script names, from the commands that take one.
std::set<std::string> scriptTags(const std::string& source) {
    std::set<std::string> tags;
    const std::regex command(R"((addObjective|removeObjective|dbTimedDisplay|setMissionDescription)\(([^),]+)\))");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), command); it != std::sregex_iterator(); ++it) {
        tags.insert((*it)[2]);
    }
    return tags;
}

TEST(TrainingData, TheTextDatabaseHoldsEveryTagTheScriptNamesAndNoOther) {
    std::set<std::string> database;
    for (const scriptdata::SDbLine& line : training::textLines()) {
        EXPECT_TRUE(database.insert(line.tag).second) << "tag twice: " << line.tag;
        EXPECT_FALSE(line.text.empty()) << line.tag;
    }
    // The hint shown at the shut gate is the one tag reached only through a gosub.
    std::set<std::string> used = scriptTags(training::scriptSource());
    EXPECT_EQ(used, database);
    for (const char* const objective : {kObjectiveHall, kObjectiveLever, kObjectiveExit}) {
        EXPECT_EQ(used.count(objective), 1u) << objective;
    }
}

// The row of the table for a file name the game asks for, letter case ignored.
bool isRow(const std::string& name) {
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const std::string wanted = lower(name);
    return std::any_of(fixedNames().begin(), fixedNames().end(),
                       [&](const SFixedName& row) { return lower(row.name) == wanted; });
}

TEST(TrainingData, EveryFileTheMissionNamesIsARowOfTheTable) {
    std::set<std::string> names;
    // Quoted model, picture and sound names of the mission's actors.
    const std::string mission = training::missionText();
    const std::regex quoted(R"re("([^"]+\.(smf|tif|wav))")re", std::regex::icase);
    for (auto it = std::sregex_iterator(mission.begin(), mission.end(), quoted); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    // The script's music, ambience and the sky's five faces.
    const std::string script = training::scriptSource();
    const std::regex argument(R"(\(([^()]+\.wav)\))");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), argument); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    for (int32_t face = 0; face < 5; ++face) {
        names.insert(std::string(trainingart::kSkyBase) + std::to_string(face) + ".tif");
    }
    // The level's materials.
    for (const modelwriter::SMaterialDesc& material : training::levelPlan().materials) {
        names.insert(material.baseTexture);
    }
    EXPECT_GE(names.size(), 12u);
    for (const std::string& name : names) {
        EXPECT_TRUE(isRow(name)) << name;
    }
}

TEST(TrainingData, TheLevelPlanFollowsTheLayout) {
    const levelbuilder::SLevelPlan plan = training::levelPlan();
    ASSERT_EQ(plan.rooms.size(), static_cast<size_t>(kRoomCount));
    for (int32_t i = 0; i < kRoomCount; ++i) {
        EXPECT_EQ(plan.rooms[i].name, kRooms[i].name);
        EXPECT_EQ(plan.rooms[i].outdoors, std::strcmp(kRooms[i].name, "tr_hall") == 0) << kRooms[i].name;
        EXPECT_FALSE(plan.rooms[i].lights.empty()) << kRooms[i].name;
    }
    // One opening between each room and the next, on the route, as wide and high as the layout says.
    ASSERT_EQ(plan.openings.size(), static_cast<size_t>(kRoomCount - 1));
    for (size_t i = 0; i < plan.openings.size(); ++i) {
        const levelbuilder::SOpening& hole = plan.openings[i];
        EXPECT_EQ(hole.roomA, static_cast<int32_t>(i));
        EXPECT_EQ(hole.roomB, static_cast<int32_t>(i + 1));
        EXPECT_LT(hole.from, kRouteX);
        EXPECT_GT(hole.to, kRouteX);
        EXPECT_FLOAT_EQ(hole.to - hole.from, kOpeningWidth);
        EXPECT_FLOAT_EQ(hole.top - hole.bottom, kOpeningHeight);
    }
    // Every material names one of the training's own pictures.
    const std::set<std::string> pictures = {trainingart::kFloorTexture, trainingart::kWallTexture,
                                            trainingart::kCeilingTexture, trainingart::kWoodTexture,
                                            trainingart::kBasinTexture};
    for (const modelwriter::SMaterialDesc& material : plan.materials) {
        EXPECT_EQ(pictures.count(material.baseTexture), 1u) << material.baseTexture;
    }
}

// The check pass the game runs before the first frame, over the script and database as written
// (the database less the tags named), with the mission's actors loaded: its complaints.
std::string checkPassComplaints(const std::set<std::string>& leftOut) {
    TestFolder folder;
    const ScopedCurrentDir inFolder(folder.path());
    std::vector<scriptdata::SDbLine> lines = training::textLines();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const scriptdata::SDbLine& line) { return leftOut.count(line.tag) != 0; }),
                lines.end());
    folder.write("world/la_training.scb", scriptwriter::compile(training::scriptSource()));
    folder.write("world/la_training.txt", scriptdata::writeDatabase(lines));
    const std::string mission = training::missionText();
    CInStreamMemory in(mission.data(), static_cast<int32_t>(mission.size()));
    gMission.loadFromStream(in, true);
    setDebugLogFile("debug.log");
    gScript->load("la_training.scr");
    gScript->precache();
    setDebugLogFile(nullptr);
    gScript->clear();
    gScript->restart();
    gMission.freeMemory();
    std::string complaints;
    for (const std::string& line : logLines(readFile(folder.file("debug.log")))) {
        if (line.rfind("SCRIPT: ", 0) == 0 && line.find("SCRIPT: restart") == std::string::npos &&
            line.find("SCRIPT: Loaded") == std::string::npos) {
            complaints += line + "\n";
        }
    }
    return complaints;
}

TEST(TrainingData, TheScriptPassesTheGamesCheckAgainstItsDatabaseAndActors) {
    EXPECT_EQ(checkPassComplaints({}), "");
    // The same check finds an objective the database lacks.
    const std::string missing = checkPassComplaints({kObjectiveLever});
    EXPECT_NE(missing.find(kObjectiveLever), std::string::npos) << missing;
}

// ---- the mission played from a folder of generated rows ----

// One frame of 1/30 s on every read of the clock.
constexpr int64_t kClockTicksPerFrame = int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
int64_t gNow = 0;
int64_t testClock() {
    gNow += kClockTicksPerFrame;
    return gNow;
}
int32_t quitMenus() {
    return 6;
}

// What the test does at a frame of the mission and what it saw.
std::function<void(int32_t)> gOnFrame;
int32_t gFrame = 0;
int32_t gLoopResult = -99;
void observeLoop(const char* const step) {
    if (std::strcmp(step, "worldUpdate") == 0) {
        ++gFrame;
        if (gOnFrame) {
            gOnFrame(gFrame);
        }
    } else if (std::strcmp(step, "missionEnd") == 0 && gScript->ended != 0 && gLoopResult == -99) {
        gLoopResult = gFrame;
    }
}

// The damage type of the heroine's close-combat strikes.
constexpr int32_t kCloseCombatStrike = 116;

template <class T>
T* actorNamed(const char* const name) {
    return castActor<T>(gMission.findActor(name));
}

std::vector<std::string> objectives() {
    std::vector<std::string> tags;
    for (int32_t i = 0; i < gScript->objectiveCount; ++i) {
        tags.emplace_back(gScript->objectives[i]);
    }
    return tags;
}

class TrainingMissionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = new TestFolder();
        const ScopedCurrentDir inFolder(shared->path());
        std::vector<SFixedName> needed;
        for (const SFixedName& row : fixedNames()) {
            // Loose files the mission start loads. Sounds are found through the sample table read
            // at start-up, which these tests do not install: their names are checked against the
            // table's rows instead.
            if (row.archive.empty() && row.family != EDataFamily::derived && training::startNeeds(row)) {
                needed.push_back(row);
            }
        }
        for (const auto& [name, error] : makeRowsInto(*shared, needed, SGenOptions{true, false}).errors) {
            if (!error.empty()) {
                makeErrors += name + ": " + error + "\n";
            }
        }
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(makeErrors, "");
        initScratchMemory();
        ASSERT_TRUE(screen.open(64, 48));
        savedGame = *gGame;
        gNow = 0;
        setGameClock(testClock);
        setMenuFrameFunction(quitMenus);
        lastMissionFile[0] = '\0';
        gGame->savedRecord = SSaveRecord();
        gFrame = 0;
        gLoopResult = -99;
        gOnFrame = nullptr;
        std::remove("debug.log");
        setDebugLogFile("debug.log");
        setGameLoopStepObserver(observeLoop);
    }
    void TearDown() override {
        setGameLoopStepObserver(nullptr);
        setDebugLogFile(nullptr);
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        gOnFrame = nullptr;
        gMission.freeMemory();
        releaseKeyFramedModels();
        gScript->clear();
        gScript->restart();
        gSet->free();
        lastMissionFile[0] = '\0';
        gLoadingBar = SLoadingBar();
        *gGame = savedGame;
        menuPage = 0;
        freeScratchMemory();
        screen.close();
    }

    static std::string log() {
        std::string text = readFile(shared->file("debug.log"));
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    // The log's lines holding the text.
    static std::vector<std::string> logLinesWith(const std::string& part) {
        std::vector<std::string> lines;
        for (const std::string& line : logLines(readFile(shared->file("debug.log")))) {
            if (line.find(part) != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static TestFolder* shared;
    static std::string makeErrors;
    ScopedCurrentDir inFolder{shared->path()};
    CNullTestScreen screen;
    CGame savedGame;
};

TestFolder* TrainingMissionTest::shared = nullptr;
std::string TrainingMissionTest::makeErrors;

// What the first frame of the mission shows of its world.
struct SFirstLook {
    bool seen = false;
    std::vector<std::string> roomsFound;
    bool heroineAtStart = false;
    int32_t doorState = -1;
    float leverParam = -1.0f;
    float leverStopZ = 0.0f;  // her centre where the lever's box stops her running north at it
    CVector leverTriggerMin;  // the lever's strike trigger's box in the world
    CVector leverTriggerMax;
    std::vector<std::string> withoutModel;
    CVector exitAt;
    CVector exitSize;
    int32_t exitKind = -1;
    std::string exitRoom;
    std::string poolRoom;  // the room the pool's water is linked into, "" unlinked
};

// The name of the room holding the point, or "" outside every room.
std::string roomAt(const CVector& point) {
    const int32_t index = gPortalSet.findRoom(point);
    return index >= 0 && index < gPortalSet.roomCount ? gPortalSet.rooms[index]->name : "";
}

SFirstLook firstLook() {
    SFirstLook look;
    look.seen = true;
    for (const SRoomPlace& place : kRooms) {
        // The middle of the room, a unit above its highest floor.
        const float floor = std::strcmp(place.name, "tr_ramp") == 0 ? kUpperFloor : std::max(place.floor, 0.0f);
        look.roomsFound.push_back(
            roomAt(CVector{(place.x0 + place.x1) / 2.0f, floor + 1.0f, (place.z0 + place.z1) / 2.0f}));
    }
    const CMainCharacter* const heroine = castActor<CMainCharacter>(gHeroes[0]);
    look.heroineAtStart = heroine != nullptr && std::fabs(heroine->position.x - kStart[0]) < 0.5f &&
                          std::fabs(heroine->position.z - kStart[2]) < 0.5f;
    if (const CDoor* const door = actorNamed<CDoor>(kDoorName)) {
        look.doorState = door->doorState;
        if (door->model.modelPtr == nullptr) {
            look.withoutModel.emplace_back(kDoorName);
        }
    }
    if (const CLever* const lever = actorNamed<CLever>(kLeverName)) {
        look.leverParam = lever->param;
        look.leverStopZ = lever->position.z + lever->box.min.z - (heroine != nullptr ? heroine->radius : 0.0f);
        if (lever->model.modelPtr == nullptr) {
            look.withoutModel.emplace_back(kLeverName);
        }
    }
    for (const char* const name : kBoxNames) {
        const CBreakable* const box = actorNamed<CBreakable>(name);
        if (box == nullptr || box->model.modelPtr == nullptr) {
            look.withoutModel.emplace_back(name);
        }
    }
    if (const CTrigger* const trigger = actorNamed<CTrigger>(kLeverTrigger)) {
        look.leverTriggerMin = trigger->position + trigger->box.min;
        look.leverTriggerMax = trigger->position + trigger->box.max;
    }
    if (const CTrigger* const exit = actorNamed<CTrigger>(kExitTrigger)) {
        look.exitAt = exit->position;
        look.exitSize = exit->triggerSize;
        look.exitKind = exit->whoTriggers;
        look.exitRoom = roomAt(CVector{exit->position.x, exit->position.y + 1.0f, exit->position.z});
    }
    if (const CWaterActor* const pool = actorNamed<CWaterActor>(kPoolName)) {
        if (pool->worldNode >= 0 && pool->room >= 0 && pool->room < gPortalSet.roomCount) {
            look.poolRoom = gPortalSet.rooms[pool->room]->name;
        }
    }
    return look;
}

TEST_F(TrainingMissionTest, StartsFromTheGeneratedFilesWithEveryPropInPlace) {
    SFirstLook look;
    std::vector<std::string> objectivesAtFrame5;
    std::string messageAtFrame5;
    gOnFrame = [&](const int32_t frame) {
        if (frame == 1) {
            look = firstLook();
        } else if (frame == 5) {
            objectivesAtFrame5 = objectives();
            messageAtFrame5 = gGame->messageText;
        } else if (frame == 8) {
            gScript->ended = 1;
        }
    };

    gGame->startMission(kMissionFile);

    EXPECT_STREQ(lastMissionFile, kMissionFile);
    ASSERT_TRUE(look.seen) << log();
    std::vector<std::string> names;
    for (const SRoomPlace& place : kRooms) {
        names.emplace_back(place.name);
    }
    EXPECT_EQ(look.roomsFound, names);
    EXPECT_TRUE(look.heroineAtStart);
    EXPECT_EQ(look.doorState, kDoorClosed) << "the gate is shut until the lever";
    EXPECT_EQ(look.leverParam, 0.0f) << "the lever starts off";
    // Where the lever stops her on the route line, her strikes start inside its trigger.
    EXPECT_GT(look.leverStopZ, kRooms[kRoomCount - 2].z0);
    EXPECT_LT(look.leverTriggerMin.z, look.leverStopZ - 0.5f) << "her centre stops at z " << look.leverStopZ;
    EXPECT_LT(look.leverTriggerMin.x, kRouteX - 1.0f);
    EXPECT_GT(look.leverTriggerMax.x, kRouteX + 1.0f);
    EXPECT_EQ(look.withoutModel, std::vector<std::string>{});
    // The exit trigger: a hero trigger on the route line at the north end of the last room.
    EXPECT_EQ(look.exitKind, 0);
    EXPECT_FLOAT_EQ(look.exitAt.x, kRouteX);
    EXPECT_FLOAT_EQ(look.exitAt.z, kExit[2]);
    EXPECT_EQ(look.exitRoom, "tr_exit");
    EXPECT_GE(look.exitAt.z + look.exitSize.z / 2.0f, kRooms[kRoomCount - 1].z1 - 8.0f);
    // The pool's water, whose box hangs far below the basin, is linked into the hall.
    EXPECT_EQ(look.poolRoom, "tr_hall");

    EXPECT_EQ(objectivesAtFrame5, std::vector<std::string>{kObjectiveHall});
    EXPECT_NE(messageAtFrame5.find("Welcome"), std::string::npos) << messageAtFrame5;

    // The check pass before the first frame found nothing wrong, and nothing was missing.
    EXPECT_EQ(logLinesWith("SCRIPT: line"), std::vector<std::string>{});
    std::vector<std::string> warnings = logLinesWith("WARNING");
    warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                  [](const std::string& line) { return line.rfind("SOUND:", 0) == 0; }),
                   warnings.end());
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_EQ(logLinesWith("Can't"), std::vector<std::string>{});
    EXPECT_FALSE(fileExists(shared->file("errorlog.txt")));
}

TEST_F(TrainingMissionTest, TheScriptWalksTheObjectivesFromTheCratesToTheExitAndEnds) {
    std::vector<std::vector<std::string>> objectiveSteps;
    std::vector<std::string> messages;
    int32_t doorStateAfterLever = -1;
    float leverParamAfterStrike = -1.0f;
    bool boxesCleared = false;
    gOnFrame = [&](const int32_t frame) {
        const std::vector<std::string> now = objectives();
        if (objectiveSteps.empty() || objectiveSteps.back() != now) {
            objectiveSteps.push_back(now);
        }
        if (messages.empty() || messages.back() != gGame->messageText) {
            messages.emplace_back(gGame->messageText);
        }
        CMainCharacter* const heroine = castActor<CMainCharacter>(gHeroes[0]);
        ASSERT_NE(heroine, nullptr);
        if (frame == 3) {
            // Into the corridor's trigger.
            heroine->setPositionAndOrientation(CVector{kRouteX, 0.0f, 38.0f}, heroine->angles);
        } else if (frame == 10) {
            // The heroine's strikes break both crates on the route.
            for (int32_t i = 0; i < 2; ++i) {
                actorNamed<CBreakable>(kBoxNames[i])->damage(kCloseCombatStrike, 100.0f);
            }
            boxesCleared = actorNamed<CBreakable>(kBoxNames[0])->collisionFlag == 0 &&
                           actorNamed<CBreakable>(kBoxNames[1])->collisionFlag == 0;
        } else if (frame == 18) {
            // Up the ramp to the lever: props beyond her reach are not processed.
            heroine->setPositionAndOrientation(CVector{kRouteX, kLever[1], kLever[2] - 5.0f}, heroine->angles);
        } else if (frame == 20) {
            // A strike on the trigger around the lever.
            SDamageInfo hit;
            hit.damageType = kCloseCombatStrike;
            hit.amount = 10.0f;
            hit.source = heroine;
            actorNamed<CTrigger>(kLeverTrigger)->takeDamage(hit);
        } else if (frame == 24) {
            leverParamAfterStrike = actorNamed<CLever>(kLeverName)->param;
        } else if (frame == 90) {
            doorStateAfterLever = actorNamed<CDoor>(kDoorName)->doorState;
            heroine->setPositionAndOrientation(CVector{kExit[0], kExit[1], kExit[2]}, heroine->angles);
        } else if (frame > 400) {
            gScript->ended = 1;
        }
    };

    gGame->startMission(kMissionFile);

    EXPECT_TRUE(boxesCleared) << "broken crates no longer block the way";
    EXPECT_EQ(leverParamAfterStrike, 1.0f);
    EXPECT_EQ(doorStateAfterLever, kDoorOpen);
    // Before the script's first step the list may still be empty.
    if (!objectiveSteps.empty() && objectiveSteps.front().empty()) {
        objectiveSteps.erase(objectiveSteps.begin());
    }
    EXPECT_EQ(objectiveSteps, (std::vector<std::vector<std::string>>{
                                  {kObjectiveHall}, {kObjectiveLever}, {kObjectiveExit}, {}}));
    // The script ended the mission itself, two seconds after the exit.
    EXPECT_GT(gLoopResult, 90);
    EXPECT_LT(gLoopResult, 200);
    const auto shown = [&](const char* const part) {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(shown("Walk over the pistol"));
    EXPECT_TRUE(shown("The way is clear"));
    EXPECT_TRUE(shown("The gate is open"));
    EXPECT_TRUE(shown("Training complete"));
    EXPECT_FALSE(shown("The gate is shut")) << "no try at the shut gate, no hint";
}

TEST_F(TrainingMissionTest, TheGateStaysShutUntilTheLeverAndTheScriptHintsAtIt) {
    int32_t stateAfterTry = -1;
    std::string hint;
    bool hintCleared = false;
    gOnFrame = [&](const int32_t frame) {
        CMainCharacter* const heroine = castActor<CMainCharacter>(gHeroes[0]);
        ASSERT_NE(heroine, nullptr);
        CDoor* const gate = actorNamed<CDoor>(kDoorName);
        if (frame == 2) {
            heroine->setPositionAndOrientation(CVector{kRouteX, 0.0f, 38.0f}, heroine->angles);
        } else if (frame == 4) {
            for (int32_t i = 0; i < 2; ++i) {
                actorNamed<CBreakable>(kBoxNames[i])->damage(kCloseCombatStrike, 100.0f);
            }
        } else if (frame == 8) {
            heroine->setPositionAndOrientation(CVector{kRouteX, kLever[1], kLever[2] - 5.0f}, heroine->angles);
        } else if (frame == 10) {
            // What a character working the door does.
            gate->raiseOpenEvent();
        } else if (frame == 40) {
            stateAfterTry = gate->doorState;
            hint = gGame->messageText;
            hintCleared = !gEventList->isSet("doorTried");
            gScript->ended = 1;
        }
    };

    gGame->startMission(kMissionFile);

    EXPECT_EQ(stateAfterTry, kDoorClosed);
    EXPECT_NE(hint.find("The gate is shut"), std::string::npos) << hint;
    EXPECT_TRUE(hintCleared) << "the hint is given once per try";
}

}  // namespace
