#pragma once
#include "tools/gamedata/gameData.h"

// The world's pictures: water, sky, moon, fog, aura, weather, lights.
std::vector<SGeneratedFile> makeWorldArt(const SFixedName& row, const SGenOptions& options, std::string& error);
