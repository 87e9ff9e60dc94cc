#pragma once
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/gameData.h"

// The heroine's files: skeleton with motions, model, hair and the skin picture.
std::vector<SGeneratedFile> makeHeroine(const SFixedName& row, const SGenOptions& options, std::string& error);

// Her skin picture: one 64-pixel cell per material in the grid her model's texture coordinates use.
CCanvas heroineSkin();
