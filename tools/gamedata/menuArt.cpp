#include "tools/gamedata/menuArt.h"

std::vector<SGeneratedFile> makeMenuArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    error = "no maker yet for " + row.name;
    return {};
}
