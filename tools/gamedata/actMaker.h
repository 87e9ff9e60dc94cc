#pragma once
#include "tools/gamedata/actMission.h"

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The one maker of the acts' missions: an act's data turned into its level plan, its pictures,
// its mission file and its script, and the pieces the acts' data is written with.
namespace actmission {

// The level's plan: the rooms in order, each open to the next on the way.
levelbuilder::SLevelPlan levelPlan(const SActMission& mission);
// Every picture of the mission's own: the surfaces, the sky box's faces and the rooms' light maps.
std::vector<SActPicture> pictures(const SActMission& mission);
// The mission file's text: every actor of the placements in their order.
std::string missionText(const SActMission& mission);
// The script's source, compiled into the mission's ".scb".
std::string scriptSource(const SActMission& mission);
// The text database: every tag the script shows or sets as an objective, with its text.
std::vector<scriptdata::SDbLine> textLines(const SActMission& mission);

// A soldier model on a skeleton of its own name, so that no other mission's rows are needed to
// start the mission, wearing the model's game look.
SActCreature soldierCreature(const std::string& base, uint32_t skin, uint32_t accent);
// The plain soldier's model "soldier", as every act that places it dresses it.
SActCreature plainSoldier();
// A creature on a skeleton of its own name from the rig, wearing the game look of that name.
SActCreature lookCreature(const std::string& base, const std::function<creaturerig::SCreatureRigDesc()>& rig,
                          uint32_t skin, uint32_t accent);
// Where the right hand of the soldier model rests, in his own frame from his feet: a gun he
// carries lies there when the mission starts, pointing his way.
Point soldierRightHand(const std::string& model);
// The points named "<prefix>1", "<prefix>2", ... in order.
std::vector<std::pair<std::string, Point>> numbered(const std::string& prefix, std::span<const Point> points);

}  // namespace actmission
