#include "wincore/rendererBinding.h"

int32_t useDirect3D = 0;
