#pragma once
#include "tools/gamedata/gameData.h"

// Interface and effect sounds, synthesized as mono WAV.
std::vector<SGeneratedFile> makeSounds(const SFixedName& row, const SGenOptions& options, std::string& error);
