#pragma once
#include "tools/models/modelwriter.h"

#include <string>
#include <vector>

// The keyframed models the effects load at fixed names (muzzle flash, shell, tracer, missile, the
// two grenades), built from simple solids and skinned from one atlas picture.
namespace effectmodels {

// The picture every effect model is skinned from: a 4 x 4 grid of 64-texel cells.
constexpr const char* kSkinName = "effectmodels.tif";
constexpr int32_t kSkinSize = 256;
constexpr int32_t kSkinCells = 4;

// Cells of the skin.
enum ESkinCell : int32_t {
    kBrassCell = 0,    // shell casing
    kCopperCell = 1,   // shell and bullet tip
    kOliveCell = 2,    // missile body
    kWarheadCell = 3,  // missile nose and fins
    kFlashCell = 4,    // muzzle flash, drawn additively: light on black
    kTrailCell = 5,    // tracer streak, light on black
    kGreenCell = 6,    // stick grenade head
    kWoodCell = 7,     // stick grenade handle
    kPaperCell = 8,    // dynamite wrapping
    kFuseCell = 9,     // dynamite ends and fuse
    kSkinCellCount = 10
};

// "newflash.smf", "bullet.smf", "bullettrail.smf", "pansc_missle.smf", "tatermasher.smf", "dynamite.smf".
const std::vector<std::string>& modelNames();

// The model of one of those names; no parts for any other name.
modelwriter::SModelDesc model(const std::string& name);

// The file the model loader reads for the name: the text form, at the name itself.
std::string modelFile(const std::string& name);

}  // namespace effectmodels
