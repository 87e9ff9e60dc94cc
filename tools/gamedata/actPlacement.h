#pragma once
#include "tools/creatures/creaturerig.h"
#include "tools/gamedata/actMission.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/missionwriter.h"

#include <array>
#include <cstdint>
#include <string>

// The pieces the act missions' levels and mission files are made of.
namespace actmission {

// The base actor's lines for an actor standing at the point, facing +z (or the heading).
missionwriter::CBlock placedAt(const Point& at, float heading = 0.0f, bool enabled = true);
// The lines every enemy starts with: base, character and enemy rows.
missionwriter::CBlock enemyAt(const Point& at, float heading, float hitPoints, const std::string& patrol,
                              bool enabled = true);
void addWayPoint(missionwriter::SMission& mission, const std::string& name, const Point& at);
// A trigger whose box stands on the point and fills a way of the width and height, raising the
// flag as she walks in.
void addFlagTrigger(missionwriter::SMission& mission, const char* name, const Point& at, float width, float height,
                    float depth, const char* flag);

// A mission of the root name in its own set, listing every actor class at its current version.
missionwriter::SMission newMission(const std::string& root);
// The heroine's start, facing +z.
void addHeroine(missionwriter::SMission& mission, const Point& at);
// The training's pistol lying on the floor at the point, with its rounds.
void addPistol(missionwriter::SMission& mission, const std::string& name, const Point& at, int32_t rounds);
// The training's health flask, good for one use.
void addFlask(missionwriter::SMission& mission, const std::string& name, const Point& at, float hitPoints);

// The training's door as a gate of the ground type that opens once the flag is raised; tried
// before, it raises the tried flag.
void addFlagGate(missionwriter::SMission& mission, const std::string& name, const Point& at, const char* openFlag,
                 const char* triedFlag, int32_t groundType);

// Still water over the pool's span at its surface.
void addWater(missionwriter::SMission& mission, const SPlaceWater& water);

// The opening from room from to the next, centred on x, from bottom up to height above it.
levelbuilder::SOpening opening(int32_t from, float x, float width, float height, float bottom = 0.0f);
levelbuilder::SRoomLight light(float x, float y, float z, uint32_t colour, float range, float intensity);

// A rig whose every unlocked motion leads straight to any state asked of it, as the game's
// creatures change motions while they walk, fight and die.
creaturerig::SCreatureRigDesc playableRig(creaturerig::SCreatureRigDesc rig);

}  // namespace actmission
