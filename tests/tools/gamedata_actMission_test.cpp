// The acts' missions in the game data: every file an act mission names is a row, each row is made
// the same way twice, the text database holds what the script shows, the creatures' rigs come with
// their skins, and a script chains on only to a mission that exists.
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/laChurch.h"
#include "tools/level/levelbuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

std::string lower(std::string text) {
    // Taking each character as unsigned char matters because tolower is undefined for negative
    // values, which a plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Case is ignored on both sides, so a name written "MAUSER.SMF" in a mission still finds its row.
// Tests that look up a row by comparing rowPath directly are stricter than this one.
bool isRow(const std::string& path) {
    return std::any_of(fixedNames().begin(), fixedNames().end(),
                       [&](const SFixedName& row) { return lower(rowPath(row)) == lower(path); });
}

std::vector<SFixedName> rowsOf(const actmission::SActMission& mission) {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        // rfind with position 0 is a prefix test. The added space makes the whole first word of
        // the recipe match: a root "la" does not claim "la_church rig ghost", while "la_church"
        // does.
        if (row.family == EDataFamily::act && row.recipe.rfind(mission.root + " ", 0) == 0) {
            rows.push_back(row);
        }
    }
    return rows;
}

TEST(ActMissionData, EveryMissionHasItsFourFilesAndEachRowIsMadeAlikeTwice) {
    ASSERT_FALSE(actmission::actMissions().empty());
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        SCOPED_TRACE(mission.root);
        for (const std::string& path : {"models/" + mission.root + ".bst", "world/" + mission.root + ".msn",
                                        "world/" + mission.root + ".scb", "world/" + mission.root + ".txt"}) {
            EXPECT_TRUE(isRow(path)) << path;
        }
        for (const SFixedName& row : rowsOf(mission)) {
            std::string error;
            const std::vector<SGeneratedFile> first = makeFixedName(row, SGenOptions{true, false}, error);
            // The size must hold before first[0] is read. A failed ASSERT leaves the whole test,
            // so later rows and missions then go unchecked.
            ASSERT_EQ(first.size(), 1u) << row.name << ": " << error;
            EXPECT_EQ(first[0].path, rowPath(row));
            EXPECT_FALSE(first[0].bytes.empty()) << row.name;
            const std::vector<SGeneratedFile> second = makeFixedName(row, SGenOptions{true, false}, error);
            ASSERT_EQ(second.size(), 1u) << row.name;
            // The bytes are compared inside EXPECT_TRUE so that a mismatch reports the row's name
            // instead of printing both files in full.
            EXPECT_TRUE(first[0].bytes == second[0].bytes) << row.name << " differs between two runs";
        }
    }
}

TEST(ActMissionData, EachCreatureComesWithItsSkeletonModelAndSkin) {
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        for (const actmission::SActCreature& creature : mission.creatures) {
            SCOPED_TRACE(creature.base);
            EXPECT_TRUE(isRow("data/" + creature.skeleton + ".skb"));
            EXPECT_TRUE(isRow("models/" + creature.base + ".bfm"));
            EXPECT_TRUE(isRow("art/" + creature.base + "_skin.tif"));
            // The model names its skin, so the generated picture is what it wears.
            const auto row = std::find_if(fixedNames().begin(), fixedNames().end(), [&](const SFixedName& r) {
                // This match is exact in case, unlike isRow above, and the ASSERT that follows
                // must pass before the iterator is dereferenced.
                return rowPath(r) == "models/" + creature.base + ".bfm";
            });
            ASSERT_NE(row, fixedNames().end());
            std::string error;
            const std::vector<SGeneratedFile> model = makeFixedName(*row, SGenOptions{}, error);
            ASSERT_EQ(model.size(), 1u) << error;
            EXPECT_NE(model[0].bytes.find(creature.base + "_skin.tif"), std::string::npos);
        }
    }
}

// Three recipes fail at different depths: an unknown mission, a known mission with an unknown
// creature, and a known mission with an unknown kind of file. Each must give no files and an error
// that holds the offending name.
TEST(ActMissionData, AnUnknownMissionOrCreatureIsRefusedByName) {
    std::string error;
    EXPECT_TRUE(makeFixedName({"world", "xx.msn", "", "", EDataFamily::act, "nowhere mission"}, {}, error).empty());
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
    // Clearing the error makes each check depend on its own call, not on a message left by the one
    // before.
    error.clear();
    EXPECT_TRUE(makeFixedName({"models", "ghost.bfm", "", "", EDataFamily::act, "la_church rig ghost"}, {}, error).empty());
    EXPECT_NE(error.find("ghost"), std::string::npos) << error;
    error.clear();
    EXPECT_TRUE(makeFixedName({"world", "la_church.xyz", "", "", EDataFamily::act, "la_church movie"}, {}, error).empty());
    EXPECT_NE(error.find("la_church.xyz"), std::string::npos) << error;
}

// Every database tag the script names, from the commands that take one.
std::set<std::string> scriptTags(const std::string& source) {
    std::set<std::string> tags;
    // Group 2 stops at the first comma or closing bracket, so a call written "dbTimedDisplay(tag,
    // 5)" yields "tag". Spaces are not trimmed, so one before the tag would become part of it. A
    // new script command that takes a tag has to be added to this list.
    const std::regex command(R"((addObjective|removeObjective|dbTimedDisplay|setMissionDescription)\(([^),]+)\))");
    // The iterator refers to both the string and the regex without copying them, so both must be
    // named objects that outlive the loop.
    for (auto it = std::sregex_iterator(source.begin(), source.end(), command); it != std::sregex_iterator(); ++it) {
        tags.insert((*it)[2]);
    }
    return tags;
}

TEST(ActMissionData, TheTextDatabaseHoldsEveryTagTheScriptNamesAndNoOther) {
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        SCOPED_TRACE(mission.root);
        std::set<std::string> database;
        for (const scriptdata::SDbLine& line : actmission::textLines(mission)) {
            // insert reports false in second when the tag is already present, which is how a
            // duplicate line is caught before the set hides it.
            EXPECT_TRUE(database.insert(line.tag).second) << "tag twice: " << line.tag;
            EXPECT_FALSE(line.text.empty()) << line.tag;
        }
        // Set equality checks both directions: a tag the script uses without a line fails, and so
        // does a line the script never uses. Repeated uses in the script count once.
        EXPECT_EQ(scriptTags(actmission::scriptSource(mission)), database);
    }
}

TEST(ActMissionData, EveryFileTheMissionAndScriptNameIsARowOfTheTable) {
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        SCOPED_TRACE(mission.root);
        std::set<std::string> names;
        const std::string text = actmission::missionText(mission);
        // The raw string needs its own delimiter because the pattern contains a bracket followed
        // by a quote, which would end a plain raw string early. Group 1 is the file name without
        // its quotes.
        const std::regex quoted(R"re("([^"]+\.(smf|tif|wav|dfm))")re", std::regex::icase);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
            std::string name = (*it)[1];
            // A ".dfm" model is read from its ".bfm" file.
            if (lower(name).size() > 4 && lower(name).substr(name.size() - 4) == ".dfm") {
                name = "models/" + name.substr(0, name.size() - 4) + ".bfm";
            } else {
                // The extension picks the folder: .smf goes to models, .wav to sound, and the
                // remaining .tif to art. The name keeps its own case, which isRow later ignores.
                name = (lower(name).find(".smf") != std::string::npos ? "models/" : lower(name).find(".wav") != std::string::npos ? "sound/" : "art/") + name;
            }
            names.insert(name);
        }
        const std::string script = actmission::scriptSource(mission);
        // Script arguments carry no quotes, so this takes everything between the brackets. It
        // suits calls whose sole argument is the sound; with a second argument the captured text
        // would not be a file name.
        const std::regex argument(R"(\(([^()]+\.wav)\))");
        for (auto it = std::sregex_iterator(script.begin(), script.end(), argument); it != std::sregex_iterator(); ++it) {
            names.insert("sound/" + std::string((*it)[1]));
        }
        for (const modelwriter::SMaterialDesc& material : actmission::levelPlan(mission).materials) {
            names.insert("art/" + material.baseTexture);
        }
        // The floor of ten keeps the loop below from passing on an empty or nearly empty set if a
        // pattern stops matching.
        EXPECT_GE(names.size(), 10u);
        for (const std::string& name : names) {
            EXPECT_TRUE(isRow(name)) << name;
        }
    }
}

TEST(ActMissionLevel, PatrolPointsNameTheNearestCellsAndBadOnesAreRefused) {
    const actmission::SActMission* const church = actmission::findActMission(lachurch::kRootName);
    ASSERT_NE(church, nullptr);
    ASSERT_FALSE(church->patrolPoints.empty());
    std::string error;
    const levelwriter::SLevelDesc level = actmission::buildMissionLevel(*church, error);
    ASSERT_EQ(error, "");
    for (const auto& patrolPoint : church->patrolPoints) {
        const std::string& name = patrolPoint.first;
        const auto& point = patrolPoint.second;
        const auto cell = std::find_if(level.cells.begin(), level.cells.end(),
                                       [&](const levelwriter::SPathCellDesc& c) { return c.name == name; });
        ASSERT_NE(cell, level.cells.end()) << name;
        // Only x and z are compared, so a difference in height does not count. The limit is a
        // squared distance: offsets of 2 and 2 give 8 and pass, while 3 and 0 give 9 and fail, so
        // a cell may lie about 2.83 units away.
        const float dx = cell->position[0] - point[0];
        const float dz = cell->position[2] - point[2];
        EXPECT_LE(dx * dx + dz * dz, 8.0f) << name << " names a cell beside its point";
    }

    // Changes are made to a copy, leaving the shared mission untouched. The position comes from
    // the church's own patrol, so the eight-letter name is what sets this case apart.
    actmission::SActMission tooLong = *church;
    tooLong.patrolPoints = {{"eightlet", lachurch::kPatrol[0]}};
    EXPECT_TRUE(actmission::buildMissionLevel(tooLong, error).cells.empty());
    EXPECT_NE(error.find("eightlet"), std::string::npos) << error;

    actmission::SActMission outside = *church;
    // Here the name is short and the position lies far off, so the refusal must come from the
    // place. The error has to name the point in both cases.
    outside.patrolPoints = {{"far", {1000.0f, 0.0f, 1000.0f}}};
    error.clear();
    EXPECT_TRUE(actmission::buildMissionLevel(outside, error).cells.empty());
    EXPECT_NE(error.find("far"), std::string::npos) << error;
}

TEST(ActMissionScript, FinishChainsOnlyToAMissionThatIsMade) {
    {
        actmission::CScriptSource s;
        s.finish(lachurch::kRootName);
        EXPECT_EQ(s.text(), std::string("chainToMission(") + lachurch::kRootName + ".msn)\n");
    }
    // A name that belongs to no mission, such as "de_nowhere", gives a plain "end", so the script
    // never asks for a mission file that is not made.
    for (const std::string next : {"", "de_nowhere"}) {
        actmission::CScriptSource s;
        s.finish(next);
        EXPECT_EQ(s.text(), "end\n") << next;
    }
}

}  // namespace

namespace {

// A creature two acts place has its rows under the first act's recipe; the second act's start
// still needs them.
TEST(ActMissionData, AMissionStartsWithTheFilesOfEveryCreatureItPlaces) {
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        SCOPED_TRACE(mission.root);
        for (const actmission::SActCreature& creature : mission.creatures) {
            for (const std::string& path : {"data/" + creature.skeleton + ".skb", "models/" + creature.base + ".bfm",
                                            "art/" + creature.base + "_skin.tif"}) {
                // The search covers the whole table, not rowsOf(mission), since a shared
                // creature's row may carry another mission's recipe. One row with this path that
                // startNeeds accepts is enough.
                const bool needed = std::any_of(fixedNames().begin(), fixedNames().end(), [&](const SFixedName& row) {
                    return rowPath(row) == path && actmission::startNeeds(mission, row);
                });
                EXPECT_TRUE(needed) << path;
            }
        }
    }
}

}  // namespace

namespace {

// The mean of each channel of a picture, 0..1: red, green, blue.
std::array<float, 3> meanColour(const actmission::SActPicture& picture) {
    CCanvas canvas(picture.size, picture.size);
    picture.draw(canvas);
    // The sums are doubles because a float counts whole numbers exactly only up to 16,777,216, and
    // one full channel of a 512 by 512 picture adds up to 66,846,720.
    std::array<double, 3> sum = {};
    for (int32_t y = 0; y < picture.size; ++y) {
        for (int32_t x = 0; x < picture.size; ++x) {
            const uint32_t p = canvas.pixel(x, y);
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00804020 adds
            // 128, 64 and 32. The top byte is ignored.
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
        }
    }
    // Starting with 255.0 keeps the product in floating point. A 2 by 2 picture gives 1020, so two
    // pixels of full red and two of none sum to 510 and a mean of 0.5.
    const double n = 255.0 * picture.size * picture.size;
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n)};
}

TEST(ActMissionLevel, TheChurchIsLitAsANightOfMoonAndCandles) {
    const auto& missions = actmission::actMissions();
    const auto church = std::find_if(missions.begin(), missions.end(),
                                     [](const actmission::SActMission& m) { return m.root == lachurch::kRootName; });
    ASSERT_TRUE(church != missions.end());
    const levelbuilder::SLevelPlan plan = actmission::levelPlan(*church);
    const std::vector<actmission::SActPicture> pictures = actmission::pictures(*church);
    std::map<std::string, std::array<float, 3>> light;
    for (const levelbuilder::SRoomPlan& room : plan.rooms) {
        SCOPED_TRACE(room.name);
        ASSERT_FALSE(room.lightMap.empty()) << "unlit faces show at full daylight";
        EXPECT_TRUE(isRow("art/" + room.lightMap)) << room.lightMap;
        // The light map's name must match a picture as well as a row, because the brightness is
        // measured by drawing that picture here.
        const auto picture = std::find_if(pictures.begin(), pictures.end(),
                                          [&](const actmission::SActPicture& p) { return p.name == room.lightMap; });
        ASSERT_TRUE(picture != pictures.end()) << room.lightMap;
        light[room.name] = meanColour(*picture);
        // The bounds hold for each channel separately, so a strong tint fails even when the
        // average is moderate: a red of 0.7 is too bright whatever the other two are.
        for (const float channel : light[room.name]) {
            EXPECT_LT(channel, 0.6f) << "a night's light, not a day's";
            EXPECT_GT(channel, 0.1f) << "dark, but the way can be seen";
        }
    }
    // operator[] adds zeros for a missing room name, and the strict comparisons below then fail
    // instead of reading something invalid. The second lookup cannot invalidate this reference,
    // since map entries stay in place on insertion.
    const std::array<float, 3>& yard = light[lachurch::kRooms[lachurch::kYard].name];
    const std::array<float, 3>& nave = light[lachurch::kRooms[lachurch::kNave].name];
    EXPECT_GT(yard[2], yard[0]) << "the churchyard lies under a cold moon";
    EXPECT_GT(nave[0], nave[2]) << "the nave burns with warm candles";
    // Only red is compared between the two rooms, the channel in which candlelight should stand
    // out most from moonlight.
    EXPECT_GT(nave[0], yard[0]) << "the candle-lit nave is brighter than the yard";
}

}  // namespace
