#pragma once
#include "tools/gamedata/canvas.h"

#include <cstdint>
#include <string>

// The training mission's pictures: the level's surfaces (each tiles over itself), the sky box's
// five faces (one picture of the sky seen through all of them, so the faces join) and the props'
// skins laid out in the cells their models use.
namespace trainingpictures {

// The picture a recipe draws, at its size (64 or 128 square); false for an unknown recipe.
bool draw(const std::string& recipe, CCanvas& canvas);
// The side of the square picture a recipe draws; 0 for an unknown recipe.
int32_t pictureSize(const std::string& recipe);

// The direction from the camera through the point (u, v) (0..1, v down) of sky face 0..4, as the
// sky box lays its faces out: 0 ahead (+z), 1 right (+x), 2 behind, 3 left, 4 overhead.
void skyDirection(int32_t face, float u, float v, float direction[3]);

}  // namespace trainingpictures
