#pragma once
#include "tools/level/levelwriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Levels of axis-aligned box rooms built from a plan: walls with openings, floors with ramps,
// steps and sunken basins, render packets matching the collision faces, doorways from the
// openings, lights, a BSP that finds every room and a navigation graph through the openings.
namespace levelbuilder {

using levelwriter::Vec3;

// A piece of a room's floor: a rectangle in x and z whose height runs from yAtZ0 (at z0) to
// yAtZ1 (at z1), so a ramp climbs along z. Where two pieces or a piece and the room's wall meet
// at different heights the builder closes the gap with upright faces.
struct SFloorPiece {
    float x0 = 0.0f, x1 = 0.0f, z0 = 0.0f, z1 = 0.0f;
    float yAtZ0 = 0.0f, yAtZ1 = 0.0f;
    int32_t material = -1;    // -1: the room's floor material
    int32_t groundType = -1;  // -1: the room's ground type
};

// A light of a room; the builder lists every room it reaches.
struct SRoomLight {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    uint32_t colour = 0x00FFFFFFu;
    float range = 64.0f;
    float intensity = 0.5f;
};

struct SRoomPlan {
    std::string name;
    levelwriter::SBox box;    // world box: min = (x0, floor, z0), max = (x1, ceiling, z1)
    bool outdoors = false;    // open roof: no ceiling, the sky shows
    int32_t floorMaterial = 0;
    int32_t wallMaterial = 0;
    int32_t ceilingMaterial = 0;
    int32_t groundType = 0;
    // Where no piece lies the floor is flat at box.min[1]; empty: one flat floor over the whole
    // room. Pieces must not overlap; they may sink below box.min[1] (a basin) but stay under the
    // ceiling.
    std::vector<SFloorPiece> floor;
    // How far the room's region (where points and actors count as inside it) reaches below its
    // lowest floor, with no faces there: a pool's water, whose box hangs far below its surface,
    // belongs to the room whose region holds the box's centre. Regions must not overlap.
    float regionBelow = 0.0f;
    // Empty: one light under the middle of the ceiling reaching the farthest floor corner.
    std::vector<SRoomLight> lights;
    // Above 0: this far over the floor, a flier's lattice of cells at twice the walking cells'
    // step, each joined to the walking cell under it; it must stay under the ceiling.
    float flightHeight = 0.0f;
    // The room's light map in "art" (its colour multiplies the room's faces); empty for none.
    std::string lightMap;
};

// A hole in the wall two rooms share, as a rectangle in world units: along the wall (x for a
// wall of constant z, z for one of constant x) and in height.
struct SOpening {
    int32_t roomA = 0;
    int32_t roomB = 0;
    float from = 0.0f, to = 0.0f;
    float bottom = 0.0f, top = 0.0f;
};

struct SLevelPlan {
    levelwriter::SHeaderDesc header;
    std::vector<modelwriter::SMaterialDesc> materials;
    std::vector<SRoomPlan> rooms;
    std::vector<SOpening> openings;
    float cellSpacing = 4.0f;  // the navigation lattice's step
    float texelsPerUnit = 0.125f;  // texture repeats per world unit on walls and floors
};

// The level for the plan. Each room's origin is its box's minimum corner; its faces look into
// it (but for the roof over a closed room's ceiling, which faces up and is never drawn); a render
// part per kind of face (floor, side, wall, ceiling) and material, a collision part per kind
// (the roof too) and ground type. A doorway per opening (its index), with the opening's hole as the
// polygon. On a plan it cannot build (rooms overlapping, an opening on no wall its rooms share or
// outside it, a floor piece outside its room, a material out of range, a room too large for the
// collision coordinates, more than the game's reader holds) an empty level and the reason in
// error.
levelwriter::SLevelDesc buildLevel(const SLevelPlan& plan, std::string& error);

}  // namespace levelbuilder
