#pragma once
#include "tools/gamedata/gameData.h"

// The heads-up display's pictures: frames, compass, weapon panel, faces, controller icons.
std::vector<SGeneratedFile> makeHudArt(const SFixedName& row, const SGenOptions& options, std::string& error);
