#pragma once
#include "tools/level/levelbuilder.h"
#include "tools/level/roomfaces.h"
#include "tools/level/roomfloor.h"

#include <cstdint>
#include <string>
#include <vector>

// The navigation graph of a planned level: a lattice of cells on each room's floor, joined to
// their eight neighbours where no height step lies between, and across the openings only; in a
// room that asks for it, a flier's lattice above the floor joined to the walking cells below.
namespace levelbuilder {

// What the game's navigation reader holds.
constexpr int32_t kMaxLevelPathCells = 2000;
// A height change a walker steps over; a larger one parts two cells.
constexpr float kWalkableStep = 1.5f;
// The flag of a flier's cell; walking cells carry the game's ground flag.
constexpr int32_t kFlyingCell = 0x08;
// Cells crossing an opening keep this far from its sides.
constexpr float kOpeningClearance = 0.5f;

// The cells in the engine's k-d order; false with the reason when the plan needs more cells
// than the reader holds.
bool buildPathCells(const SLevelPlan& plan, const std::vector<CRoomFloor>& floors,
                    const std::vector<SOpeningPlace>& places, std::vector<levelwriter::SPathCellDesc>& cells,
                    std::string& error);

}  // namespace levelbuilder
