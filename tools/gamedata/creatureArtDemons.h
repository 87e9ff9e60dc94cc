#pragma once
#include "tools/gamedata/canvas.h"

#include <cstdint>

// The cells of the demons' skins (Beliar, the Gemini twins, the daemite warrior, the priest), one
// 64-pixel square each, in the colours the look gives.
namespace demonart {

// Scaled hide with darker cracks between the scales.
CCanvas hide(uint32_t colour, uint32_t seed);
// A demon's head wrap: the crown at the top, the face in the middle (glowing eyes under a heavy
// brow, slit nostrils, a wide mouth) and the chin at the bottom.
CCanvas demonFace(uint32_t colour, uint32_t glow);
// Molten light: a bright core through the glow colour to dark veins.
CCanvas ember(uint32_t glow);
// Black iron or carapace plates with their seams and rivets.
CCanvas plate(uint32_t colour);
// A robe's heavy cloth in folds, its edges and the stole down its front embroidered in the trim.
CCanvas robe(uint32_t colour, uint32_t trim);

}  // namespace demonart
