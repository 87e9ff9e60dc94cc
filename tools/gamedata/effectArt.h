#pragma once
#include "tools/gamedata/gameData.h"

// The effects' and props' pictures: fire, debris strips, sparks, blood, splats, glass, chains.
std::vector<SGeneratedFile> makeEffectArt(const SFixedName& row, const SGenOptions& options, std::string& error);
