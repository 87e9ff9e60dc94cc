#include "tools/gamedata/trainingArt.h"

std::vector<SGeneratedFile> makeTrainingArt(const SFixedName& row, const SGenOptions&, std::string& error) {
    error = "no training picture " + row.name;
    return {};
}
