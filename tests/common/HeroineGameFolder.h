#pragma once
#include "TestFolder.h"

#include <string>

// A game folder the mission loader reads from disk: a generated grid level "grid", the heroine's
// model files and the textures the level and the heroine name, in "art".
void writeHeroineGameFolder(const TestFolder& folder);
// "world/<root>.msn" with the heroine's placeholder on the grid level, and its script compiled from
// the source as "world/<root>.scb".
void writeHeroineMission(const TestFolder& folder, const std::string& root, const std::string& scriptSource);
// A 4 x 4 grey picture written by the image writer as "art/<name>" (the extension picks the format).
void writeArtPicture(const std::string& name);
