#pragma once
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/gameData.h"

#include <string>
#include <utility>
#include <vector>

// The creatures' game looks as files for the game folder: the skeleton with its motions, the
// skinned model with its parts, the bone-simulation file where the rig has one, and the skin
// picture the model names, painted cell by cell in the look's colours.

// The look's skin picture (creaturerig::kLookSkinSize square); a black picture for an unknown look.
CCanvas creatureLookSkin(const std::string& look);

// Every file of the creature model "<base>.dfm" (a look of creaturerig::gameLooks()) by its path
// below the game folder: "data/<base>.skb", "models/<base>.bfm", the rig's ".jug" under the name
// its class loads ("models/vampire.jug" for "vamp"), the twins' "models/twin_blade.smb" and the
// priest's "models/ThulePulpit.smb", and "art/<base>_skin.tif". Empty, with the
// reason in error, for a base without a look or a picture that cannot be encoded.
std::vector<std::pair<std::string, std::string>> creatureLookFiles(const std::string& base, std::string& error);

// A fixed-name row's file of a looked creature: the row's recipe names the model's base
// ("soldier"), the row's path one of that base's files (each base's files are made once).
std::vector<SGeneratedFile> makeCreatureLook(const SFixedName& row, const SGenOptions& options, std::string& error);
