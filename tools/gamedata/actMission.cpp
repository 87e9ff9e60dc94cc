// The acts' frame: every act's mission, the game folder's rows it makes, and the files of a start.
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/creatureArt.h"

#include "tools/gamedata/arGhSlave.h"
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/gameDataWriter.h"
#include "tools/gamedata/laChurch.h"
#include "tools/gamedata/deBrokenFront.h"
#include "tools/gamedata/music.h"
#include "tools/gamedata/training.h"
#include "tools/level/levelwriter.h"
#include "tools/script/scriptwriter.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace actmission {

namespace {

// The loader strings are only text stored in each row to say which game code reads the file;
// nothing here calls or parses them.
constexpr const char* kLevelLoader = "core/world/portal.cpp: CPortalSet::load";
constexpr const char* kMissionLoader = "core/actors/mission.cpp: CBraskMission::load";
constexpr const char* kScriptLoader = "core/actors/script.cpp: CScript::load";
constexpr const char* kTextsLoader = "core/actors/scriptText.cpp: CScript::dbLoad";
constexpr const char* kPictureLoader = "core/world/portal.cpp: CPortalSet::cacheTextures";
constexpr const char* kSkeletonLoader = "core/anim/skeleton.cpp: getSkeleton";
constexpr const char* kModelLoader = "core/anim/skeleton.cpp: getDeformableModel";
constexpr const char* kSkinLoader = "engine/SMaterial.cpp: SMaterial::cacheTextures";
// The mission's script names its music.
constexpr const char* kMusicLoader = "core/actors/eventCommand.cpp: setMusic";

// The model's texture and the skin's row both take the name from here. If they differed, the model
// would ask for a picture that no row makes.
std::string skinName(const SActCreature& creature) {
    return creature.base + "_skin.tif";
}

// The rig's files by path, made once per run: a creature's skeleton, model and jug file come from
// one rig, and several missions may place the same creature. The model wears its skin picture.
const std::vector<std::pair<std::string, std::string>>& rigFiles(const SActCreature& creature) {
    // The key is base and skeleton, such as "soldier/soldier". The first creature asked for fills
    // the entry and later ones get its files, so creatures that share both names must describe the
    // same rig. Entries are never removed and map nodes do not move, so the returned reference
    // stays good.
    static std::map<std::string, std::vector<std::pair<std::string, std::string>>> made;
    const std::string key = creature.base + "/" + creature.skeleton;
    auto found = made.find(key);
    if (found == made.end()) {
        const creaturerig::SCreatureRigDesc rig = creature.rig();
        std::vector<std::pair<std::string, std::string>> files =
            creaturerig::creatureFiles(creature.base, rig, creature.skeleton);
        deformablewriter::SDeformableDesc model = creaturerig::creatureModel(rig, creature.skeleton + ".skl");
        model.material.baseTexture = skinName(creature);
        // creatureFiles already made a model, but not with this skin. Only the bytes under the
        // model's path are swapped for the one made above; skeleton and jug stay as they came.
        for (auto& [path, bytes] : files) {
            if (path == "models/" + creature.base + ".bfm") {
                bytes = deformablewriter::deformableFile(model);
            }
        }
        found = made.emplace(key, std::move(files)).first;
    }
    return found->second;
}

// The paths of a creature's files, without making them: the writer's names for the rig.
std::vector<std::string> rigPaths(const SActCreature& creature) {
    // These paths must equal those creatureFiles gives, because makeActData finds a rig file by
    // comparing its path with the row's. The skin is the exception: it is painted by the "skin"
    // branch. The rig is built here only to learn whether it has a jug bone.
    std::vector<std::string> paths = {"data/" + creature.skeleton + ".skb", "models/" + creature.base + ".bfm",
                                      "art/" + skinName(creature)};
    if (creature.rig().jugBone >= 0) {
        paths.push_back("models/" + creature.base + ".jug");
    }
    return paths;
}

// The family sends the row to the act case of startNeeds, and the recipe is what makeActData later
// splits into words.
void add(std::vector<SFixedName>& rows, const std::string& folder, const std::string& name, const char* loader,
         const std::string& recipe) {
    rows.push_back(SFixedName{folder, name, "", loader, EDataFamily::act, recipe});
}

// Cuts at the first slash: "models/soldier.bfm" gives "models" and "soldier.bfm". Every path from
// rigPaths has a folder, which this relies on.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const size_t slash = path.find('/');
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// Builds the level, then writes each patrol point's name onto a navigation cell. The error text
// must be empty on entry, since any text in it after the build counts as a failure; a failure
// returns an empty level.
levelwriter::SLevelDesc buildMissionLevel(const SActMission& mission, std::string& error) {
    // A patrol point farther than this from every cell is a mistake in the plan.
    constexpr float kMostCellDistance = 4.0f;
    // A cell's name field holds seven letters and the terminator.
    constexpr size_t kMostCellNameLength = 7;
    levelwriter::SLevelDesc level = levelbuilder::buildLevel(levelPlan(mission), error);
    if (!error.empty()) {
        return {};
    }
    for (const auto& [name, point] : mission.patrolPoints) {
        // "patrol1" has seven letters and fits; "patrol10" has eight and is refused.
        if (name.empty() || name.size() > kMostCellNameLength) {
            error = "the patrol point name \"" + name + "\" does not fit a navigation cell";
            return {};
        }
        levelwriter::SPathCellDesc* nearest = nullptr;
        // The search compares squared distances, and its starting value of 16 is also the limit. A
        // cell off by (2, 0, 3) gives 13 and is taken, a later one at (1, 1, 1) gives 3 and
        // replaces it, and (3, 0, 3) gives 18 and is passed over. At equal distance the later cell
        // wins.
        float nearestDistance = kMostCellDistance * kMostCellDistance;
        for (levelwriter::SPathCellDesc& cell : level.cells) {
            const float dx = cell.position[0] - point[0];
            const float dy = cell.position[1] - point[1];
            const float dz = cell.position[2] - point[2];
            const float squared = dx * dx + dy * dy + dz * dz;
            // A cell that already has a name is passed over, so no point overwrites another's. Of
            // two points near one cell the first listed gets it, and the second takes the next
            // nearest or fails.
            if (cell.name.empty() && squared <= nearestDistance) {
                nearest = &cell;
                nearestDistance = squared;
            }
        }
        if (nearest == nullptr) {
            error = "no navigation cell near the patrol point " + name;
            return {};
        }
        nearest->name = name;
    }
    return level;
}

const std::vector<SActMission>& actMissions() {
    // Made on the first call and kept for the run, so the pointers findActMission hands out stay
    // good. The order matters: a creature placed by several acts is listed under the first of
    // them.
    static const std::vector<SActMission> missions = {lachurch::mission(), arghslave::mission(),
                                                      debrokenfront::mission()};
    return missions;
}

// The name must match exactly. An unknown one gives null, which makeActData reports as an error
// and finish() takes as the end of the chain.
const SActMission* findActMission(const std::string& root) {
    for (const SActMission& mission : actMissions()) {
        if (mission.root == root) {
            return &mission;
        }
    }
    return nullptr;
}

void addActRows(std::vector<SFixedName>& rows) {
    // Shared by all the missions, so a creature file or a piece of music used twice gets one row.
    // Level, mission, script, text and picture rows do not pass through it, so their names must
    // differ from act to act.
    std::set<std::string> placed;
    for (const SActMission& m : actMissions()) {
        add(rows, "models", m.root + ".bst", kLevelLoader, m.root + " level");
        add(rows, "world", m.root + ".msn", kMissionLoader, m.root + " mission");
        add(rows, "world", m.root + ".scb", kScriptLoader, m.root + " script");
        add(rows, "world", m.root + ".txt", kTextsLoader, m.root + " texts");
        for (const SActPicture& picture : pictures(m)) {
            add(rows, "art", picture.name, kPictureLoader, m.root + " picture");
        }
        for (const SActCreature& creature : m.creatures) {
            for (const std::string& path : rigPaths(creature)) {
                if (placed.insert(path).second) {
                    const auto [folder, name] = splitPath(path);
                    // The folder alone decides the loader. What is neither "data" nor "art" lies
                    // in "models", the model and the jug alike.
                    const char* const loader =
                        folder == "data" ? kSkeletonLoader : folder == "art" ? kSkinLoader : kModelLoader;
                    // The recipe reads "<root> rig <base>" or "<root> skin <base>". It is split at
                    // blanks later, so neither the root nor the base may contain one.
                    add(rows, folder, name, loader, m.root + (folder == "art" ? " skin " : " rig ") + creature.base);
                }
            }
        }
        if (!m.music.empty() && placed.insert("sound/" + m.music).second) {
            add(rows, "sound", m.music, kMusicLoader, m.root + " music");
        }
    }
}

std::vector<SGeneratedFile> makeActData(const SFixedName& row, const SGenOptions& options, std::string& error) {
    // Recipes of two words, such as "<root> level", leave the base empty; only the skin and rig
    // branches use it. Level, mission, script and texts fill the bytes for the shared return at
    // the end, while the other branches return by themselves.
    std::istringstream words(row.recipe);
    std::string root;
    std::string kind;
    std::string base;
    words >> root >> kind >> base;
    const SActMission* const mission = findActMission(root);
    if (mission == nullptr) {
        error = "no act mission \"" + root + "\" for " + row.name;
        return {};
    }
    std::string bytes;
    if (kind == "level") {
        const levelwriter::SLevelDesc level = buildMissionLevel(*mission, error);
        if (!error.empty()) {
            error = mission->root + ": " + error;
            return {};
        }
        bytes = levelwriter::levelBinary(level);
    } else if (kind == "mission") {
        bytes = missionText(*mission);
    } else if (kind == "script") {
        bytes = scriptwriter::compile(scriptSource(*mission));
    } else if (kind == "texts") {
        bytes = scriptdata::writeDatabase(textLines(*mission));
    } else if (kind == "picture") {
        // The list is made again and searched by the row's file name, so the names must come out
        // the same as when the rows were added. Only the picture found is drawn.
        const std::vector<SActPicture> drawn = pictures(*mission);
        const auto found =
            std::find_if(drawn.begin(), drawn.end(), [&](const SActPicture& p) { return p.name == row.name; });
        if (found == drawn.end()) {
            error = mission->root + " draws no picture " + row.name;
            return {};
        }
        CCanvas canvas(found->size, found->size, 0xFF000000u);
        found->draw(canvas);
        return pictureFile(row, canvas, error);
    } else if (kind == "music") {
        // A copy, because the row is const: it keeps folder and name but takes the music family
        // and recipe, so makeMusic writes the piece under the act's own file name.
        SFixedName music = row;
        music.family = EDataFamily::music;
        music.recipe = "music " + mission->musicPiece;
        return makeMusic(music, options, error);
    } else if (kind == "skin") {
        const auto creature = std::find_if(mission->creatures.begin(), mission->creatures.end(),
                                           [&](const SActCreature& c) { return c.base == base; });
        if (creature == mission->creatures.end()) {
            error = mission->root + " has no creature \"" + base + "\" to skin";
            return {};
        }
        // A creature with a game look wears the look's own painted skin.
        const std::string look = creature->rig().look;
        if (!look.empty()) {
            const CCanvas canvas = creatureLookSkin(look);
            return pictureFile(row, canvas, error);
        }
        CCanvas canvas(64, 64, 0xFF000000u);
        // Reached only without a look. The seed comes from the length of the base name, so the
        // same creature is painted alike each time: seven letters give 7 * 97 + 5 = 684.
        art::skin(canvas, creature->skin, creature->accent, static_cast<uint32_t>(base.size()) * 97u + 5u);
        return pictureFile(row, canvas, error);
    } else if (kind == "rig") {
        const auto creature = std::find_if(mission->creatures.begin(), mission->creatures.end(),
                                           [&](const SActCreature& c) { return c.base == base; });
        // An unknown creature and a path its rig does not make both end in the error below. The
        // bytes are copied out, as the cache keeps its own for the next row.
        if (creature != mission->creatures.end()) {
            for (const auto& [path, fileBytes] : rigFiles(*creature)) {
                if (path == rowPath(row)) {
                    return {SGeneratedFile{path, "", fileBytes, std::nullopt}};
                }
            }
        }
        error = mission->root + " has no creature file " + rowPath(row) + " of \"" + base + "\"";
        return {};
    } else {
        error = "no act mission file " + row.name + " (recipe \"" + row.recipe + "\")";
        return {};
    }
    return {SGeneratedFile{rowPath(row), "", std::move(bytes), std::nullopt}};
}

bool startNeeds(const SActMission& mission, const SFixedName& row) {
    switch (row.family) {
        case EDataFamily::act: {
            // Asks whether the recipe starts with the root. The blank after it keeps a root from
            // matching a longer one that begins with the same letters.
            if (row.recipe.rfind(mission.root + " ", 0) == 0) {
                return true;
            }
            // A creature's files are listed once, under the first mission that places it.
            std::istringstream words(row.recipe);
            std::string root;
            std::string kind;
            std::string base;
            words >> root >> kind >> base;
            // If the first act lists "<root> rig soldier" and this act also places "soldier", the
            // prefix test fails but the base is found among this act's creatures, so the file is
            // still included.
            return (kind == "rig" || kind == "skin") &&
                   std::any_of(mission.creatures.begin(), mission.creatures.end(),
                               [&](const SActCreature& c) { return c.base == base; });
        }
        case EDataFamily::sound:
            return true;
        case EDataFamily::music:
            // The ambient beds the weather and the script play.
            return true;
        case EDataFamily::menuArt:
            // Of the menu pictures a start takes the mission's own loading screen and the two
            // in-game ones; other missions' screens stay out.
            return row.name == std::string("loadscreen_") + mission.root + ".tif" ||
                   row.name == "menu_background_ingame.tif" || row.name == "menu_overlay_ingame.tif";
        case EDataFamily::derived:
            return row.recipe != "archive";
        case EDataFamily::trainingArt:
            // The props the acts share with the training: the gun, the flask, the gate.
            return true;
        default:
            // Families not named above follow the training's own rule, except that the training
            // mission's files are left out.
            return training::startNeeds(row) && row.family != EDataFamily::training;
    }
}

bool writeStartData(const SActMission& mission, const std::string& folder, std::string& error) {
    // The callback holds the mission by reference, for use while the rows are being written.
    // Success and the error text are those of writeStartRows.
    return writeStartRows(folder, [&mission](const SFixedName& row) { return startNeeds(mission, row); }, error);
}

// A new objective gives "addObjective(tag)" and "displayObjective(icon, On)"; a finished one gives
// "removeObjective(tag)" and "displayObjective(icon, Done)". With an empty icon only the first
// line is written.
void CScriptSource::objective(const std::string& tag, const std::string& icon, const bool add) {
    line((add ? "addObjective(" : "removeObjective(") + tag + ")");
    if (!icon.empty()) {
        line("displayObjective(" + icon + (add ? ", On)" : ", Done)"));
    }
}

void CScriptSource::finish(const std::string& nextRoot) {
    // A next mission that actMissions() does not hold ends the script just as an empty name does,
    // so it chains only to a mission file these rows make.
    if (!nextRoot.empty() && findActMission(nextRoot) != nullptr) {
        line("chainToMission(" + nextRoot + ".msn)");
    } else {
        line("end");
    }
}

// The key is not tested here: scriptSource leaves the call out when the act names no officer.
void CScriptSource::eliminateOfficer(const std::string& key) {
    line("eliminateOfficer(" + key + ", true)");
}

}  // namespace actmission
