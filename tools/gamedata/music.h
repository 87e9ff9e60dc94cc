#pragma once
#include "tools/gamedata/gameData.h"

// Music and ambient loops, encoded as MPEG audio (WAV without the encoder).
std::vector<SGeneratedFile> makeMusic(const SFixedName& row, const SGenOptions& options, std::string& error);
