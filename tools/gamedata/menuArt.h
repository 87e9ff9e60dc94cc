#pragma once
#include "tools/gamedata/gameData.h"

// The front end's, menus', loading screens' and roster's pictures.
std::vector<SGeneratedFile> makeMenuArt(const SFixedName& row, const SGenOptions& options, std::string& error);
