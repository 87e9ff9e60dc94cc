#include "tools/gamedata/effectArt.h"

std::vector<SGeneratedFile> makeEffectArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    error = "no maker yet for " + row.name;
    return {};
}
