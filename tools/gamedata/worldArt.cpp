#include "tools/gamedata/worldArt.h"

std::vector<SGeneratedFile> makeWorldArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    error = "no maker yet for " + row.name;
    return {};
}
