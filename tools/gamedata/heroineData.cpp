#include "tools/gamedata/heroineData.h"

#include "tools/heroine/heroinegame.h"

std::vector<SGeneratedFile> makeHeroine(const SFixedName& row, const SGenOptions&, std::string& error) {
    for (const auto& [path, bytes] : heroinegame::gameHeroFiles("kessa")) {
        if (path == rowPath(row)) {
            return {SGeneratedFile{path, "", bytes, std::nullopt}};
        }
    }
    error = "no heroine file " + rowPath(row);
    return {};
}
