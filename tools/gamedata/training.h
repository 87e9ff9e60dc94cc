#pragma once
#include "tools/gamedata/gameData.h"

// The training mission: its level, mission file, script and text database.
std::vector<SGeneratedFile> makeTraining(const SFixedName& row, const SGenOptions& options, std::string& error);
