#include "tools/gamedata/music.h"

std::vector<SGeneratedFile> makeMusic(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    error = "no maker yet for " + row.name;
    return {};
}
