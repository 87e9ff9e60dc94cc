#include "tools/gamedata/hudArt.h"

std::vector<SGeneratedFile> makeHudArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    error = "no maker yet for " + row.name;
    return {};
}
