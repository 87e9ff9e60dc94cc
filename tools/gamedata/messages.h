#pragma once
#include "tools/gamedata/gameData.h"

// The texts: the message list for the language archive, the credits.
std::vector<SGeneratedFile> makeMessages(const SFixedName& row, const SGenOptions& options, std::string& error);
