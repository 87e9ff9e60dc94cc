#include "engine/palette.h"

void updatePaletteLookup() {
}
