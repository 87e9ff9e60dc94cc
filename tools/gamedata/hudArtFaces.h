#pragma once
#include "tools/gamedata/canvas.h"

#include <string>

// The health bars' faces. The display stretches each face over a bar 130 by 159 units, its left
// sixth under the bar itself, so faces are drawn in that shape and squeezed into the picture.

// "kessaface2.tif": 128 square, eight 32 x 64 frames (four across, two down, from texel (1, 1))
// of the heroine's face turning into her Dorid Ored face.
CCanvas heroineFaceSheet();
// One character's face over the whole canvas, labelled with who it is; false for an unknown one
// ("mentor", "butcheress", "kessa_mech", ... as the face file names give them).
bool drawCharacterFace(CCanvas& canvas, const std::string& who);
