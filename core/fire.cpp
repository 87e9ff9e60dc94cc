#include "core/fire.h"

// Nothing to draw until the fire pool exists.
void CFire::renderOpaque() {
}

void CFire::renderTransparent() {
}
