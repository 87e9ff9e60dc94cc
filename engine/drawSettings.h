#pragma once
#include <cstdint>

// Drawing options chosen in the set-up options dialog and kept in the main settings file; the
// drawing code reads them.
extern int32_t textureDetail;   // 0 normal (the top mip level is dropped), 1 high
extern int32_t bumpMapFlag;     // bump-mapped passes and basis vertices on the card
extern int32_t reflectionFlag;  // water reflections
