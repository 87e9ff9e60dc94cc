// Making one row of the game's data by its fixed name, and the paths it is written to.
#include "tools/gamedata/gameData.h"

#include "tools/gamedata/actMission.h"
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/effectArt.h"
#include "tools/gamedata/heroineData.h"
#include "tools/gamedata/hudArt.h"
#include "tools/gamedata/menuArt.h"
#include "tools/gamedata/messages.h"
#include "tools/gamedata/music.h"
#include "tools/gamedata/sounds.h"
#include "tools/gamedata/training.h"
#include "tools/gamedata/trainingArt.h"
#include "tools/gamedata/worldArt.h"

std::vector<SGeneratedFile> makeFixedName(const SFixedName& row, const SGenOptions& options, std::string& error) {
    // Each maker's files and error text go back unchanged. There is no default, so a new family
    // without its own case would compile, then end in the error below, whose text fits derived
    // rows only.
    switch (row.family) {
        case EDataFamily::menuArt:
            return makeMenuArt(row, options, error);
        case EDataFamily::hudArt:
            return makeHudArt(row, options, error);
        case EDataFamily::worldArt:
            return makeWorldArt(row, options, error);
        case EDataFamily::effectArt:
            return makeEffectArt(row, options, error);
        case EDataFamily::sound:
            return makeSounds(row, options, error);
        case EDataFamily::music:
            return makeMusic(row, options, error);
        case EDataFamily::text:
            return makeMessages(row, options, error);
        case EDataFamily::heroine:
            return makeHeroine(row, options, error);
        case EDataFamily::trainingArt:
            return makeTrainingArt(row, options, error);
        case EDataFamily::training:
            return makeTraining(row, options, error);
        case EDataFamily::act:
            return actmission::makeActData(row, options, error);
        // Derived rows need the finished output of other rows, which this function does not have,
        // so they leave the switch and are refused.
        case EDataFamily::derived:
            break;
    }
    error = row.name + " is made from the other rows, not by a maker";
    return {};
}

std::string rowPath(const SFixedName& row) {
    // Folder "art" and name "x.tif" give "art/x.tif"; an empty folder gives "x.tif", with no
    // leading slash, so the path stays relative.
    return row.folder.empty() ? row.name : row.folder + "/" + row.name;
}

std::vector<SGeneratedFile> pictureFile(const SFixedName& row, const CCanvas& canvas, std::string& error) {
    std::string bytes = canvas.encode(row.name, error);
    // No bytes means the encoding failed; returning no file keeps an empty picture from being
    // written.
    if (bytes.empty()) {
        return {};
    }
    // The sample row stays unset because only sounds have one.
    return {SGeneratedFile{rowPath(row), row.archive, std::move(bytes), std::nullopt}};
}
