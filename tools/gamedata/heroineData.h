#pragma once
#include "tools/gamedata/gameData.h"

// The heroine's files: skeleton with motions, model, hair and the skin picture.
std::vector<SGeneratedFile> makeHeroine(const SFixedName& row, const SGenOptions& options, std::string& error);
