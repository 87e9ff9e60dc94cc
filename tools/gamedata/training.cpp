// The training mission's files: level, mission, script and texts.
#include "tools/gamedata/training.h"

#include "tools/gamedata/gameDataWriter.h"
#include "tools/gamedata/trainingLayout.h"
#include "tools/level/levelwriter.h"
#include "tools/script/scriptwriter.h"

// The row's recipe names the file: "level", "mission", "script" or "texts".
std::vector<SGeneratedFile> makeTraining(const SFixedName& row, const SGenOptions&, std::string& error) {
    std::string bytes;
    if (row.recipe == "level") {
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(training::levelPlan(), error);
        // buildLevel's failure is recognised by a non-empty error, so the caller has to pass error
        // in empty; text left from an earlier row would make a good level count as failed.
        if (!error.empty()) {
            return {};
        }
        bytes = levelwriter::levelBinary(level);
    } else if (row.recipe == "mission") {
        bytes = training::missionText();
    } else if (row.recipe == "script") {
        bytes = scriptwriter::compile(training::scriptSource());
    } else if (row.recipe == "texts") {
        bytes = scriptdata::writeDatabase(training::textLines());
    } else {
        error = "no training file " + row.name + " (recipe \"" + row.recipe + "\")";
        return {};
    }
    return {SGeneratedFile{rowPath(row), "", std::move(bytes), std::nullopt}};
}

// Families not listed here are left out, so a new family the start depends on needs its own case.
bool training::startNeeds(const SFixedName& row) {
    switch (row.family) {
        case EDataFamily::training:
        case EDataFamily::trainingArt:
        case EDataFamily::heroine:
        case EDataFamily::hudArt:
        case EDataFamily::worldArt:
        case EDataFamily::effectArt:
        case EDataFamily::text:
            return true;
        case EDataFamily::menuArt:
            // Of the menu pictures only these three count; the loading screen's name is put
            // together from the layout's root name, so it follows a renaming there.
            return row.name == "menu_background_ingame.tif" || row.name == "menu_overlay_ingame.tif" ||
                   row.name == std::string("loadscreen_") + traininglayout::kRootName + ".tif";
        case EDataFamily::derived:
            return row.recipe == "language archive";
        default:
            return false;
    }
}

// Hands startNeeds over as the filter, so the choice of rows is made in that one function.
bool training::writeStartData(const std::string& folder, std::string& error) {
    return writeStartRows(folder, startNeeds, error);
}
