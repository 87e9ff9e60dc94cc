// The drawing options from the set-up options dialog.
#include "engine/drawSettings.h"

int32_t textureDetail = 0;
int32_t bumpMapFlag = 0;
int32_t reflectionFlag = 0;
