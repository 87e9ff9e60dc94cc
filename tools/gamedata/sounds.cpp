#include "tools/gamedata/sounds.h"

std::vector<SGeneratedFile> makeSounds(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    error = "no maker yet for " + row.name;
    return {};
}
