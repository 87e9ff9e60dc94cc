#include "tools/gamedata/training.h"

std::vector<SGeneratedFile> makeTraining(const SFixedName& row, const SGenOptions&, std::string& error) {
    error = "no training file " + row.name;
    return {};
}
