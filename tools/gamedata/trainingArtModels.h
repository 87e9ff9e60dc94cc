#pragma once
#include "tools/models/modelwriter.h"

#include <string>
#include <vector>

// The training props' keyframed models (crate, lever, door, health flask, the pick-up pistol),
// built from boxes and prisms; each is skinned from its own picture, a 2 x 2 grid of cells.
namespace trainingmodels {

constexpr int32_t kSkinCells = 2;

// The crate's part names as the breakable sorts them: intact, damaged, then the loose planks.
constexpr const char* kCrateIntactPart = "crate_intact";
constexpr const char* kCrateDamagedPart = "crate_damaged";
constexpr int32_t kCratePlanks = 6;

// The model names, in the order of the rows.
const std::vector<std::string>& modelNames();

// The model of one of those names; no parts for any other name.
modelwriter::SModelDesc model(const std::string& name);

// The file the model loader reads for the name: the text form, at the name itself.
std::string modelFile(const std::string& name);

}  // namespace trainingmodels
