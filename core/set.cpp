/*
 * Defines the world set's display settings with their starting values.
 */
#include "core/set.h"

int32_t gameWideScreenFlag = 0;
int32_t gameRenderShadows = 0;
float gameBrightness = 0.5f;
