#pragma once
#include "tools/gamedata/gameData.h"

// The training mission's pictures (walls, floors, props, sky) and its props' models.
std::vector<SGeneratedFile> makeTrainingArt(const SFixedName& row, const SGenOptions& options, std::string& error);
