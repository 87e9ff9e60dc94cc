#pragma once
#include "tools/level/levelwriter.h"

#include <cstdint>
#include <vector>

// A BSP over rooms that are boxes aligned with the axes and do not overlap: every node splits on
// a face plane of a room, so each leaf is one room's box (or a slice of it) and any point outside
// every box falls on a missing child (-1).
namespace levelbuilder {

// Appends the tree's nodes (parents before children); the root's index, -1 without rooms.
int32_t buildRoomBsp(const std::vector<levelwriter::SBox>& rooms, std::vector<levelwriter::SBspNodeDesc>& nodes);

}  // namespace levelbuilder
