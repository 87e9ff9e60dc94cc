#pragma once
#include "tools/gamedata/gameData.h"
#include "tools/level/levelbuilder.h"
#include "tools/script/scriptdata.h"

#include <string>
#include <vector>

// The training mission: its level, mission file, script and text database.
std::vector<SGeneratedFile> makeTraining(const SFixedName& row, const SGenOptions& options, std::string& error);

namespace training {

// The level's plan: the rooms of the layout, their materials, floors, lights and openings.
levelbuilder::SLevelPlan levelPlan();
// The mission file's text: the heroine's start, the pick-ups, props, triggers and way points.
std::string missionText();
// The level script's source, compiled into the mission's ".scb".
std::string scriptSource();
// The text database: every tag the script shows or sets as an objective.
std::vector<scriptdata::SDbLine> textLines();

// Whether the mission's start and play load a row: the training mission and its art, the heroine,
// the heads-up display, the world's and effects' pictures, the fonts and message list with its
// archive, and the in-game menu and loading pictures.
bool startNeeds(const SFixedName& row);
// Writes the rows the start needs into the folder, small and without the music encoder, as tests
// and benchmarks start the mission; false and the reason in error when a file cannot be written.
bool writeStartData(const std::string& folder, std::string& error);

}  // namespace training
